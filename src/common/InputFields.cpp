#include "common/InputFields.h"

bool InputFields::atEnd() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\r' || s_[pos_] == '\n')) ++pos_;
    return pos_ >= s_.size();
}

QString InputFields::next() {
    while (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
    QString field;
    if (pos_ < s_.size() && s_[pos_] == '"') {
        const qsizetype close = s_.indexOf('"', pos_ + 1);
        const qsizetype end = close < 0 ? s_.size() : close;
        field = s_.mid(pos_ + 1, end - pos_ - 1);
        pos_ = end + 1;
        while (pos_ < s_.size() && !isSeparator(s_[pos_])) ++pos_;
    } else {
        const qsizetype start = pos_;
        while (pos_ < s_.size() && !isSeparator(s_[pos_])) ++pos_;
        field = s_.mid(start, pos_ - start);
        while (field.endsWith(' ')) field.chop(1);
    }
    // One separator ends the field; CR LF counts as one.
    if (pos_ < s_.size()) {
        pos_ += (s_[pos_] == '\r' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '\n') ? 2 : 1;
    }
    return field;
}
