#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

namespace platform {

// Windows-1252, the code page of the files and texts the Windows programs exchange with ours.
// The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1
// controls of the same number, so every byte sequence survives a round trip unchanged.

char16_t AnsiCharToUnicode(unsigned char byte);
// The byte of a character; '?' for a character the code page lacks.
unsigned char UnicodeCharToAnsi(char16_t character);

QString AnsiToUnicode(std::string_view bytes);
QString AnsiToUnicode(const QByteArray& bytes);
inline QString AnsiToUnicode(const char* bytes) {
    return AnsiToUnicode(std::string_view(bytes));
}

// Each character the code page lacks becomes one '?' (a surrogate pair counts as one character).
std::string UnicodeToAnsi(QStringView text);
QByteArray UnicodeToAnsiBytes(QStringView text);

}  // namespace platform
