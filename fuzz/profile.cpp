// Profile (INI) files: any bytes read as a profile, its keys looked up, one written and one
// removed; the bytes of every other line stay as they were.

#include <QString>
#include <cstdlib>

#include "platform/Profile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    platform::ProfileFile profile = platform::ProfileFile::fromBytes(bytes);
    if (profile.toBytes() != bytes) std::abort();

    // Names from the file itself, so that lookups hit.
    QString section = QStringLiteral("S");
    QString key = QStringLiteral("k");
    const QString text = QString::fromLatin1(bytes);
    if (const auto open = text.indexOf('['), close = text.indexOf(']', open + 1); open >= 0 && close > open)
        section = text.mid(open + 1, close - open - 1);
    if (const auto equals = text.indexOf('='); equals > 0) key = text.left(equals).section('\n', -1);

    profile.getString(section, key, u"default ", 255);
    profile.getString(section, key, u"", 1);
    profile.getInt(section, key, -1);
    profile.writeString(section, key, u"value");
    // A key just written under plain names reads back, wherever the file had that section.
    profile.writeString(u"Fz", u"Key1", u"value");
    if (profile.getString(u"fz", u"KEY1", u"") != QStringLiteral("value")) std::abort();
    profile.removeKey(section, key);
    profile.writeString(u"New", u"key", QStringView(text).left(40));
    profile.toBytes();
    return 0;
}
