/*
 * Converts text between UTF-16 and Windows-1252. Decoding looks each byte up in a 256-entry table
 * built at compile time. Encoding passes the ranges shared with Latin-1 straight through and
 * searches the 32 exceptions for the rest; both output types share one template.
 */
#include "platform/Ansi.h"

#include <array>

namespace platform {

namespace {

// 0x80-0x9F are the only bytes where Windows-1252 differs from Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

constexpr std::array<char16_t, 256> MakeTable() {
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b) table[b] = char16_t(b);
    for (int i = 0; i < 32; ++i) table[0x80 + i] = kHighControls[i];
    return table;
}

constexpr std::array<char16_t, 256> kToUnicode = MakeTable();

template <typename Out>
void EncodeInto(QStringView text, Out& out) {
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Skips the low half of a pair. The high half is not in the code page, so the pair yields
        // a single '?'; an unpaired half yields one too.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
        out.push_back(char(UnicodeCharToAnsi(c.unicode())));
    }
}

}  // namespace

char16_t AnsiCharToUnicode(unsigned char byte) {
    return kToUnicode[byte];
}

unsigned char UnicodeCharToAnsi(char16_t character) {
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return static_cast<unsigned char>(character);
    // The position in the table gives the byte: 0x20AC stands at index 0 and becomes 0x80, 0x2122
    // at index 25 becomes 0x99.
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == character) return static_cast<unsigned char>(0x80 + i);
    }
    return '?';
}

QString AnsiToUnicode(std::string_view bytes) {
    QString text(qsizetype(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    // Without the cast, a signed char such as 0xE4 would become a negative index.
    for (const char b : bytes) *out++ = QChar(kToUnicode[static_cast<unsigned char>(b)]);
    return text;
}

QString AnsiToUnicode(const QByteArray& bytes) {
    return AnsiToUnicode(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

std::string UnicodeToAnsi(QStringView text) {
    std::string out;
    EncodeInto(text, out);
    return out;
}

QByteArray UnicodeToAnsiBytes(QStringView text) {
    QByteArray out;
    EncodeInto(text, out);
    return out;
}

}  // namespace platform
