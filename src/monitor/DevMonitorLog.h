#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// The device monitor's text log, as the monitor window sees it. The window builds one row per
// written cycle and hands it over; how the file is chosen, what its header holds and how the
// values become text belong to the implementation.

// One written cycle: the note, the fifteen numbers in their column order, and the time.
struct DevMonitorRow {
    QString Note;  // the note box's text when the cycle ran, untrimmed
    float D1 = 0;
    float D1R = 0;
    float D2 = 0;
    float D2R = 0;
    float RCV = 0;
    float AV = 0;
    float SensorTempAd = 0;
    float CV = 0;
    std::optional<float> FT;  // none until the first successful read since Start
    float UT = 0;
    float PV = 0;
    float QVValue = 0;  // electronics temperature
    float SVValue = 0;  // sensor temperature
    float LoopCurrent = 0;
    float Loop2Current = 0;
    QDateTime Time;  // local time when the row was built
};

class DevMonitorLog {
public:
    virtual ~DevMonitorLog() = default;

    // A file is open (from its opening until close()).
    virtual bool isOpen() const = 0;
    // The file takes rows: the window's `Logging` flag is 1 exactly while this holds. An open
    // file may take none (its header only, after the recorder warning was answered OK).
    virtual bool logging() const = 0;
    // The chosen file's full path; empty before the first file was chosen.
    virtual QString fileName() const = 0;
    // Appends one row. False when the row could not be written; the window then ends logging.
    virtual bool writeRow(const DevMonitorRow& row) = 0;
    // Rows written since the file was opened.
    virtual std::int32_t rowCount() const = 0;
    // Closes the file; afterwards isOpen() and logging() are false. Harmless when closed.
    virtual void close() = 0;
};

// The monitor's own cycle stamps, kept apart from the recorder's store: each cycle's start time
// at its cycle number (OLE dates, 0 = none), and the last index. The log's opening reads them
// for its recorder-data warning and its default file name.
struct DevMonitorStamps {
    static constexpr int kLastSlot = 33000;
    std::vector<double> RecTime = std::vector<double>(kLastSlot + 1, 0.0);
    std::int32_t RecLastIndex = 0;

    void clear() {
        RecTime.assign(RecTime.size(), 0.0);
        RecLastIndex = 0;
    }
};
