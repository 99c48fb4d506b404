#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>

#include "monitor/DevMonitorLog.h"
#include "platform/Locale.h"

// The device monitor's log as a text file: Windows-1252, CR LF after every line, ";" between
// the fields. A header of two or three lines, then one row per written cycle.

// What the identity line says about the transmitter, as held when the file is opened.
struct DevMonitorIdentity {
    QString Tag;         // all 8 characters, blanks included
    QString Descriptor;  // all 16 characters
    QString Message;     // all 32 characters
    QString ModelCode;
    QString SerialNoText;
    float LowerRangeValue = 0;
    float UpperRangeValue = 0;
    QString RangeUnitText;
    float LowerRangeValue2 = 0;
    float UpperRangeValue2 = 0;
    QString Units2Text;
};

// A free text made fit for one field: ";" becomes "_" and a line break a blank, so that the
// text stays one field of one line.
QString DevMonitorFieldText(QString text);

QString DevMonitorTitleLine(const QString& title);
QString DevMonitorIdentityLine(const DevMonitorIdentity& identity, const platform::Locale& locale);
QString DevMonitorColumnLine();
// The short date, a blank and the long time; at exactly midnight the date alone.
QString DevMonitorTimeText(const QDateTime& time, const platform::Locale& locale);
QString DevMonitorRowLine(const DevMonitorRow& row, const platform::Locale& locale);

// The proposed file name: the trimmed tag, "-", the stamp as "yyyy-mm-dd hhmmss" and ".txt".
// Characters that would make the tag a path or a broken name ("/", "\", ":" and control
// characters) become "_".
QString DevMonitorLogName(const QString& tag, const QDateTime& stamp);

// The log file. Every line goes into the chosen file as it is written, so that a log kept for
// hours can be read while it grows and a crash loses at most the line being written.
class DevMonitorFileLog : public DevMonitorLog {
public:
    DevMonitorFileLog(QString path, platform::Locale locale);

    // Creates the chosen file or empties it; false with *error when that fails.
    bool open(QString* error);
    // Writes header lines, each plain or between double quotes (quotes inside are kept as they
    // are). False with *error on failure; the log is then closed.
    bool writeHeader(const QStringList& lines, bool quoted, QString* error);
    // From now on the log takes rows.
    void startLogging();
    // The reason of the last failure.
    const QString& error() const { return error_; }

    bool isOpen() const override { return file_ != nullptr; }
    bool logging() const override { return isOpen() && logging_; }
    QString fileName() const override { return path_; }
    bool writeRow(const DevMonitorRow& row) override;
    std::int32_t rowCount() const override { return rows_; }
    void close() override;

private:
    bool writeLine(const QString& line);

    QString path_;
    platform::Locale locale_;
    std::unique_ptr<QFile> file_;
    bool logging_ = false;
    std::int32_t rows_ = 0;
    QString error_;
};
