/*
 * Finds, reads and writes the settings file, and converts its port, range and colour texts to
 * numbers and back. LoadSettings expects IniPath to be set already, for instance from
 * ChooseSettingsFolder, and takes the port and the connection from the start arguments before the
 * file. Texts that do not parse fall back to a default instead of failing the load. SaveSettings
 * loads the file again and replaces its own keys in it.
 */
#include "logreader/program/FerveloSettings.h"

#include <fcntl.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>

#include "logreader/program/StartArguments.h"
#include "platform/Profile.h"
#include "platform/RegularFile.h"

// Two places state the size limit of this file; a change to just one of them stops the build.
static_assert(platform::ProfileFile::kMaxFileBytes ==
              platform::InfoOf(platform::FileKind::FerveloSettings).cap);

namespace {

// Values are read into a buffer of 33 characters: 32 characters and the terminating NUL.
constexpr int kValueBuffer = 33;
const QString kSettings = QStringLiteral("Settings");

QString ItemSection(int item) {
    return QStringLiteral("DataItem%1").arg(item);
}

bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// One "%f" conversion: blanks, a sign, a decimal number. Only finite numbers count, as the
// Windows run-time library's conversion knows no infinities or NaNs.
const char* ScanDouble(const char* p, const char* end, double& value) {
    while (p < end && IsSpace(*p)) ++p;
    // from_chars takes a minus but no plus, so the plus is skipped by hand. "+-5" must then be
    // refused here, or it would pass as -5.
    if (p < end && *p == '+') {
        ++p;
        if (p < end && *p == '-') return nullptr;
    }
    // from_chars also accepts "inf" and "nan", hence the finite test. The position returned lets
    // the caller read the next number from there.
    const auto [next, ec] = std::from_chars(p, end, value, std::chars_format::general);
    if (ec != std::errc() || !std::isfinite(value)) return nullptr;
    return next;
}

// One "%d" conversion kept modulo 256 (only the low byte of each colour part counts).
const char* ScanByte(const char* p, const char* end, unsigned& value) {
    while (p < end && IsSpace(*p)) ++p;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    if (p == end || *p < '0' || *p > '9') return nullptr;
    unsigned byte = 0;
    // Masking at each digit keeps the value small however long the number is: "300" goes 3, 30,
    // 44. A minus wraps round, so "-1" gives 255.
    for (; p < end && *p >= '0' && *p <= '9'; ++p) byte = (byte * 10 + unsigned(*p - '0')) & 0xFF;
    value = negative ? (256 - byte) & 0xFF : byte;
    return p;
}

// A missing key reads as "NO", and any value but "yes" in some mix of cases counts as no.
bool IsYes(const platform::ProfileFile& profile, QStringView key) {
    return profile.getString(kSettings, key, u"NO", kValueBuffer).compare(u"YES", Qt::CaseInsensitive) == 0;
}

// An argument with a control character (a line break above all) is no port name: it is
// ignored, and nothing of it reaches the settings file.
bool IsPlainText(QStringView text) {
    return std::none_of(text.begin(), text.end(),
                        [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// "Can be opened for reading", through the one door of files: a FIFO, a folder or a device
// under the name is no settings file, and a FIFO would hold the start for ever.
bool CanRead(const QString& path) {
    const int fd = platform::OpenRegularFile(QFile::encodeName(path).constData(), O_RDONLY).fd;
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace

DiagramItemSettings::DiagramItemSettings() {
    // The general range of 0 to 100 comes first, and the groups below overwrite it for their
    // items. LoadSettings leaves these values standing where the file has no valid range.
    RangeLow.fill(0.0);
    RangeHigh.fill(100.0);
    for (const int item : {13, 14, 28, 29, 83, 84}) {  // temperatures
        RangeLow[item] = -20;
        RangeHigh[item] = 80;
    }
    for (const int item : {19, 30}) {  // loop currents
        RangeLow[item] = 3;
        RangeHigh[item] = 23;
    }
    for (const int item : {44, 45, 46, 47, 59, 60, 61, 62}) {  // digital channels and raw values
        RangeLow[item] = 7000000;
        RangeHigh[item] = 17000000;
    }
    SavedRangeLow = RangeLow;
    SavedRangeHigh = RangeHigh;
}

// A readable file in the data folder wins over one in the current folder. With neither, the data
// folder is created and its path returned, though the file itself does not exist yet.
SettingsFolder ChooseSettingsFolder(const QString& dataFolder, const QString& currentFolder) {
    const QString dataIni = QDir(dataFolder).filePath(QStringLiteral("Fervelo.ini"));
    if (CanRead(dataIni)) return {dataIni, dataFolder};
    const QString currentIni = QDir(currentFolder).filePath(QStringLiteral("Fervelo.ini"));
    if (CanRead(currentIni)) return {currentIni, currentFolder};
    QDir().mkpath(dataFolder);
    return {dataIni, dataFolder};
}

// Gives a zero-based index: "COM3" and "COM 3" give 2, and text after the digits is ignored.
// Without the capital prefix "COM" or a usable number the result is 0, which is COM1.
int PortIndexOf(QStringView value) {
    if (!value.startsWith(u"COM")) return 0;
    qsizetype i = 3;
    while (i < value.size() && value[i].unicode() < 128 && IsSpace(char(value[i].unicode()))) ++i;
    const bool negative = i < value.size() && value[i] == u'-';
    if (i < value.size() && (value[i] == u'-' || value[i] == u'+')) ++i;
    long long number = 0;
    for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9'; ++i) {
        number = number * 10 + (value[i].unicode() - u'0');
        // Stopping here also keeps the next multiplication by ten from ever overflowing the long
        // long.
        if (number > INT_MAX) break;  // far outside the ports already
    }
    if (negative) number = -number;
    // Outside 1 to 256 no port exists: COM1 rather than an index beyond the port list.
    return number >= 1 && number <= 256 ? int(number) - 1 : 0;
}

// Both numbers or nothing: "3 23" gives 3 and 23, while "5" or an empty text gives no range. Text
// after the second number is ignored, and low may exceed high.
std::optional<std::pair<double, double>> ParseRange(QStringView value) {
    const std::string text = value.toLatin1().toStdString();
    const char* end = text.data() + text.size();
    double low = 0;
    double high = 0;
    const char* p = ScanDouble(text.data(), end, low);
    if (!p || !ScanDouble(p, end, high)) return std::nullopt;
    return std::pair{low, high};
}

// Red sits in the lowest byte: "255,128,0" gives 255 + 256 * 128 = 33023. Blanks may precede a
// number but not a comma. A malformed text gives 0, the same as black.
std::uint32_t ParseColor(QStringView value) {
    const std::string text = value.toLatin1().toStdString();
    const char* p = text.data();
    const char* end = p + text.size();
    unsigned parts[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (p == end || *p != ',') return 0;
            ++p;
        }
        p = ScanByte(p, end, parts[i]);
        if (!p) return 0;
    }
    return parts[0] + 256u * parts[1] + 65536u * parts[2];
}

QString FormatRange(double low, double high) {
    // to_chars, unlike printf, never follows the C library's locale (which Qt sets from the user's).
    char buffer[2 * 330];
    // The largest double takes 317 characters in this form, so each half of the buffer holds one
    // number and the blank. The widest default range, "7000000.000000 17000000.000000", has 30
    // characters, within the 32 that LoadSettings reads.
    char* p = std::to_chars(buffer, buffer + sizeof buffer / 2, low, std::chars_format::fixed, 6).ptr;
    *p++ = ' ';
    p = std::to_chars(p, buffer + sizeof buffer, high, std::chars_format::fixed, 6).ptr;
    return QString::fromLatin1(buffer, p - buffer);
}

QString FormatColor(std::uint32_t color) {
    const unsigned red = color & 0xFF;
    const unsigned green = (color >> 8) & 0xFF;
    const unsigned blue = (color >> 16) & 0xFF;
    // Black is stored as an empty text, which ParseColor reads back as 0. Bits above the three
    // colour bytes are dropped.
    if (red == 0 && green == 0 && blue == 0) return {};
    return QStringLiteral("%1,%2,%3").arg(red).arg(green).arg(blue);
}

// Fills both structures even when it returns a message, so the caller has usable values as well as
// the reason to show.
std::optional<QString> LoadSettings(const StartArguments& args, FerveloSettings& settings,
                                    DiagramItemSettings& items) {
    platform::ProfileFile profile;
    // An unreadable file reads as an empty one, and is never written over.
    QString unreadable;
    const bool readable = profile.load(settings.IniPath, &unreadable);
    bool written = false;

    const QString portArgument = QString::fromLocal8Bit(args.Entry[1]);
    QString port;
    // If a condition fails, the refusal of the value by writeString included, the port comes from
    // the file.
    if (args.Count >= 2 && portArgument.startsWith(u"COM") && IsPlainText(portArgument) &&
        profile.writeString(kSettings, u"Port", portArgument)) {
        written = true;
        port = portArgument;
    } else {
        port = profile.getString(kSettings, u"Port", u"COM1", kValueBuffer);
    }
    settings.PortIndex = PortIndexOf(port);

    const QString connectionArgument = QString::fromLocal8Bit(args.Entry[2]);
    QString connection;
    // An argument must match in capitals, while the file's value is compared in any case. Whatever
    // is not HART means USB.
    if (args.Count >= 3 && (connectionArgument == u"HART" || connectionArgument == u"USB")) {
        profile.writeString(kSettings, u"Connection", connectionArgument);
        written = true;
        connection = connectionArgument;
    } else {
        connection = profile.getString(kSettings, u"Connection", u"USB", kValueBuffer);
    }
    settings.UseUsb = connection.compare(u"HART", Qt::CaseInsensitive) != 0;

    settings.EventsEraseEnabled = IsYes(profile, u"EventsEraseEnabled");
    settings.HartOnlineEnabled = IsYes(profile, u"HartOnlineEnabled");

    for (int n = 0; n < kItemCount; ++n) {
        const QString section = ItemSection(n);
        const std::size_t i = std::size_t(n);
        const QString range = profile.getString(section, u"Range", u"", kValueBuffer);
        // An invalid range keeps what `items` held before; the colour below is replaced in any
        // case, by 0 when absent.
        if (const auto r = ParseRange(range)) {
            items.RangeLow[i] = r->first;
            items.RangeHigh[i] = r->second;
        }
        items.ItemColor[i] = ParseColor(profile.getString(section, u"Color", u"", kValueBuffer));
    }
    // Current and saved ranges start out equal, with no item marked as changed.
    items.SavedRangeLow = items.RangeLow;
    items.SavedRangeHigh = items.RangeHigh;
    items.RangeChanged.fill(false);

    settings.Dump = IsYes(profile, u"Dump");
    settings.RawReadEnabled = IsYes(profile, u"RawReadEnabled");
    settings.STMFWUpdateEnabled = IsYes(profile, u"STMFWUpdateEnabled");

    // Written back only when an argument changed something. What was read from the file does not
    // need saving.
    if (written && readable) profile.save(settings.IniPath);
    // A refused folder is reported ahead of an unreadable file, since only one message can be
    // returned.
    if (auto folder = platform::FolderRefusal(QFileInfo(settings.IniPath).absolutePath())) return folder;
    if (!readable) return unreadable;
    return std::nullopt;
}

bool SaveSettings(const FerveloSettings& settings, const DiagramItemSettings& items) {
    platform::ProfileFile profile;
    // Loading first carries over keys that are not written here, such as Dump. If it fails,
    // nothing is saved.
    if (!profile.load(settings.IniPath)) return false;
    // The index counts from zero: 2 is written as "COM3", which PortIndexOf turns back into 2.
    profile.writeString(kSettings, u"Port", QStringLiteral("COM%1").arg(settings.PortIndex + 1));
    profile.writeString(kSettings, u"Connection", settings.UseUsb ? u"USB" : u"HART");
    for (int n = 0; n < kItemCount; ++n) {
        const QString section = ItemSection(n);
        const std::size_t i = std::size_t(n);
        const std::string_view name = ItemNames(n).ShortName;
        profile.writeString(section, u"Name", QString::fromLatin1(name.data(), qsizetype(name.size())));
        // The saved ranges are stored, not the current ones, so a change to RangeLow or RangeHigh
        // alone does not reach the file. The name written above is not read by LoadSettings.
        profile.writeString(section, u"Range", FormatRange(items.SavedRangeLow[i], items.SavedRangeHigh[i]));
        profile.writeString(section, u"Color", FormatColor(items.ItemColor[i]));
    }
    return profile.save(settings.IniPath);
}
