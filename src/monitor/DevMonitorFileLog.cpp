/*
 * Writes monitor readings to a text file as lines of semicolon-separated fields. The free
 * functions build the lines and the file name, and the class owns the file. The order of calls is
 * open, writeHeader, startLogging, then writeRow for each reading; rows are refused until logging
 * has started. A failed write closes the file, which also ends logging, so later rows are refused
 * until open is called again.
 */
#include "monitor/DevMonitorFileLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "common/NumberText.h"
#include "platform/Ansi.h"
#include "platform/RegularFile.h"

namespace {

const QString kSeparator = QStringLiteral(";");
const QString kLineEnd = QStringLiteral("\r\n");

// The 17 names stand in the order in which DevMonitorRowLine lists its fields; a change to one
// needs the same change in the other.
const char* const kColumns[] = {"Note",   "NkD1",    "NkD1R", "NkD2",  "NkD2R", "NkRCV",
                                "NkAV",   "StempAD", "NkCV",  "NkFT",  "NkUT",  "NkPV",
                                "Et_Ad ", "Ad1_T",   "Iout1", "Iout2", "time"};

}  // namespace

// Keeps a text from splitting its field or its line. The pair CR LF is replaced before the single
// characters, so it becomes one space and not two: "A;B", CR LF, "C" gives "A_B C".
QString DevMonitorFieldText(QString text) {
    text.replace(QLatin1Char(';'), QLatin1Char('_'));
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QString DevMonitorTitleLine(const QString& title) {
    return QStringLiteral("Title: ") + kSeparator + DevMonitorFieldText(title);
}

QString DevMonitorIdentityLine(const DevMonitorIdentity& id, const platform::Locale& locale) {
    const auto number = [&](float v) { return SingleText(v, locale.decimalSeparator); };
    const std::pair<const char*, QString> pairs[] = {
        {"Tag: ", id.Tag},
        {"Description: ", id.Descriptor},
        {"Message: ", id.Message},
        {"Type: ", id.ModelCode},
        {"Sno: ", id.SerialNoText},
        {"LoRange1: ", number(id.LowerRangeValue)},
        {"UpRange1: ", number(id.UpperRangeValue)},
        {"Unit_R1", id.RangeUnitText},
        {"LoRange2: ", number(id.LowerRangeValue2)},
        {"UpRange2: ", number(id.UpperRangeValue2)},
        {"Unit_R2", id.Units2Text},
    };
    QStringList fields;
    // Label and value are separate fields, so the 11 pairs make 22 fields.
    for (const auto& [label, value] : pairs) {
        fields << QString::fromLatin1(label);
        fields << DevMonitorFieldText(value);
    }
    return fields.join(kSeparator);
}

QString DevMonitorColumnLine() {
    QStringList names;
    for (const char* name : kColumns) names << QString::fromLatin1(name);
    return names.join(kSeparator);
}

QString DevMonitorTimeText(const QDateTime& time, const platform::Locale& locale) {
    const QString date = time.date().toString(locale.shortDateFormat);
    const QTime t = time.time();
    // At exactly midnight, to the second, the date stands alone without a time.
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0) return date;
    return date + QLatin1Char(' ') + t.toString(locale.timeFormat);
}

QString DevMonitorRowLine(const DevMonitorRow& row, const platform::Locale& locale) {
    const auto number = [&](float v) { return SingleText(v, locale.decimalSeparator); };
    // A row without FT gets an empty field there, which keeps the later values under their column
    // names.
    QStringList fields{DevMonitorFieldText(row.Note),
                       number(row.D1),
                       number(row.D1R),
                       number(row.D2),
                       number(row.D2R),
                       number(row.RCV),
                       number(row.AV),
                       number(row.SensorTempAd),
                       number(row.CV),
                       row.FT ? number(*row.FT) : QString(),
                       number(row.UT),
                       number(row.PV),
                       number(row.QVValue),
                       number(row.SVValue),
                       number(row.LoopCurrent),
                       number(row.Loop2Current),
                       DevMonitorTimeText(row.Time, locale)};
    return fields.join(kSeparator);
}

QString DevMonitorLogName(const QString& tag, const QDateTime& stamp) {
    QString name = tag.trimmed();
    for (QChar& c : name) {
        const char16_t u = c.unicode();
        // Path separators, colons and control characters become underscores, so the tag cannot
        // lead into another folder: "P/1" starts the name as "P_1-". An empty tag leaves a name
        // that begins with the hyphen.
        if (u == '/' || u == '\\' || u == ':' || u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0))
            c = QLatin1Char('_');
    }
    return name + QLatin1Char('-') + stamp.toString(QStringLiteral("yyyy-MM-dd HHmmss")) +
           QStringLiteral(".txt");
}

DevMonitorFileLog::DevMonitorFileLog(QString path, platform::Locale locale)
    : path_(std::move(path)), locale_(std::move(locale)) {}

bool DevMonitorFileLog::open(QString* error) {
    // Any file still open is let go first, even if the new opening then fails.
    close();
    const auto refuse = [&](const QString& reason) {
        error_ = path_ + ": " + reason;
        if (error) *error = error_;
        return false;
    };
    // A FIFO, device or folder is never a log: a FIFO without a reader would block the opening
    // for ever.
    const platform::RegularFileOpen opened =
        platform::OpenRegularFile(QFile::encodeName(path_).constData(), O_WRONLY | O_CREAT);
    if (opened.notRegular) return refuse(QStringLiteral("this is not a regular file"));
    if (opened.fd < 0) return refuse(QString::fromLocal8Bit(std::strerror(opened.error)));
    const int fd = opened.fd;
    // Until QFile has taken the descriptor over, each way out must close it here; the leading
    // colons pick the system call and not this class's close.
    const auto fail = [&](const QString& reason) {
        ::close(fd);
        return refuse(reason);
    };
    // Emptied only now, once it is known to be a regular file; whatever an earlier log of this
    // name held is lost.
    if (::ftruncate(fd, 0) != 0) return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // Unbuffered: each line reaches the file when it is written.
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle))
        return fail(file->errorString());
    file_ = std::move(file);
    // The header comes first: rows are refused until startLogging is called.
    logging_ = false;
    rows_ = 0;
    return true;
}

bool DevMonitorFileLog::writeLine(const QString& line) {
    if (!file_) return false;
    const QByteArray bytes = platform::UnicodeToAnsiBytes(line + kLineEnd);
    // A partial write counts as a failure too, since the byte count must match. The error text is
    // fetched before close destroys the file object that holds it.
    if (file_->write(bytes) == bytes.size()) return true;
    // The lines before stay in the file; nothing more is written to it.
    error_ = path_ + ": " + file_->errorString();
    close();
    return false;
}

bool DevMonitorFileLog::writeHeader(const QStringList& lines, bool quoted, QString* error) {
    for (const QString& line : lines) {
        // The quotes go around the whole line, semicolons included, not around each field.
        if (!writeLine(quoted ? QLatin1Char('"') + line + QLatin1Char('"') : line)) {
            if (error) *error = error_;
            return false;
        }
    }
    return true;
}

void DevMonitorFileLog::startLogging() {
    // Stays off when no file is open, for instance after a header line failed.
    logging_ = isOpen();
}

bool DevMonitorFileLog::writeRow(const DevMonitorRow& row) {
    if (!logging()) return false;
    if (!writeLine(DevMonitorRowLine(row, locale_))) return false;
    // Counts only rows written in full; close leaves the count, and open sets it back to 0.
    ++rows_;
    return true;
}

void DevMonitorFileLog::close() {
    logging_ = false;
    // Destroying the QFile also closes the descriptor, which it took over in open; with no file
    // open this does nothing.
    file_.reset();
}
