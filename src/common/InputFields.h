#pragma once

#include <QString>

// Reads the fields of the small text files the programs share with their Windows versions
// (language files, setup.stp, NK_defdir.txt): fields are separated by commas or line ends
// alike; blanks before a field are skipped; a field that begins with a double quote runs to
// the next double quote (commas and blanks inside belong to it) and whatever follows the
// closing quote up to the separator is skipped; an unquoted field ends at the next comma or
// line end, without its trailing blanks.
class InputFields {
public:
    explicit InputFields(QString text) : s_(std::move(text)) {}

    // True when no further record starts (blank lines hold no fields).
    bool atEnd();
    // True when not even an empty field is left.
    bool exhausted() const { return pos_ >= s_.size(); }
    QString next();
    // Where the next field begins, as an index into the text.
    qsizetype position() const { return pos_; }
    // Whether the field last read began with a double quote that no double quote closes: the
    // text was cut inside it.
    bool lastQuoteOpen() const { return quoteOpen_; }

private:
    static bool isSeparator(QChar c) { return c == ',' || c == '\r' || c == '\n'; }

    QString s_;
    qsizetype pos_ = 0;
    bool quoteOpen_ = false;
};
