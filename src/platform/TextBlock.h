#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <span>

namespace platform {

// One numbered text of a window's text block and the control (by objectName) it captions.
// The window itself is named by its own objectName and gets the text as its title.
struct TextItem {
    int number;
    const char* objectName;
};

// Captions each named control with text(number): buttons, labels, group boxes, check and
// option boxes, menu entries and the window title. An empty text gives an empty caption.
// Returns the objectNames that were not found, so a window test can assert none is missing.
QStringList ApplyTextBlock(QWidget& window, std::span<const TextItem> items,
                           const std::function<QString(int)>& text);

// Sets the caption of one control, whatever kind it is.
bool SetCaption(QObject& control, const QString& caption);

}  // namespace platform
