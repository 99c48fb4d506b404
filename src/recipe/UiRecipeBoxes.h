#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <span>

#include "image/DeviceExchange.h"

// True when the trimmed text of each box, in order, is a number (as the memory write reads
// one); the first box that holds none shows "?" and the rest are not looked at.
inline bool AllNumbers(std::span<QLineEdit* const> boxes) {
    for (QLineEdit* box : boxes) {
        if (!TextToSingle(box->text().trimmed())) {
            box->setText("?");
            return false;
        }
    }
    return true;
}

// The text a unit list shows: its entry, or with none selected the text written over it.
inline QString ListText(const QComboBox& list) {
    return list.currentIndex() >= 0 ? list.currentText() : list.placeholderText();
}

// A box's trimmed text as a number; 0 when it holds none.
inline float NumberOf(const QLineEdit& box) {
    return TextToSingle(box.text().trimmed()).value_or(0.0f);
}
