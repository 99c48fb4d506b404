#include "common/InputFields.h"

// The text is read through a const reference: QString's other operator[] checks at every
// character whether the text must be copied first.

bool InputFields::atEnd() {
    const QString& s = s_;
    while (pos_ < s.size() && (s[pos_] == ' ' || s[pos_] == '\r' || s[pos_] == '\n')) ++pos_;
    return pos_ >= s_.size();
}

QString InputFields::next() {
    const QString& s = s_;
    while (pos_ < s.size() && s[pos_] == ' ') ++pos_;
    QString field;
    quoteOpen_ = false;
    if (pos_ < s.size() && s[pos_] == '"') {
        const qsizetype close = s.indexOf('"', pos_ + 1);
        quoteOpen_ = close < 0;
        const qsizetype end = close < 0 ? s.size() : close;
        field = s.mid(pos_ + 1, end - pos_ - 1);
        pos_ = end + 1;
        while (pos_ < s.size() && !isSeparator(s[pos_])) ++pos_;
    } else {
        const qsizetype start = pos_;
        while (pos_ < s.size() && !isSeparator(s[pos_])) ++pos_;
        field = s.mid(start, pos_ - start);
        while (field.endsWith(' ')) field.chop(1);
    }
    // One separator ends the field; CR LF counts as one.
    if (pos_ < s.size()) {
        pos_ += (s[pos_] == '\r' && pos_ + 1 < s.size() && s[pos_ + 1] == '\n') ? 2 : 1;
    }
    return field;
}
