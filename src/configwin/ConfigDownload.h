#pragma once

#include <QString>
#include <optional>

#include "link/HartResult.h"
#include "program/UnwrittenWrites.h"

class ProgramContext;
struct CfgFileValues;

// The download of an opened configuration file into the connected transmitter, without the
// window: the type check's text, the check of the file's values, their copy into the live
// device data, and the write sequence with the recipes.

// What the download shows while it writes: its texts, the lists whose write succeeded, the busy
// window's steps, and the two reads of the system settings window it runs in between.
class DownloadView {
public:
    enum class List { BurstOption, Burst, PollAddress, WriteProtect };
    virtual ~DownloadView() = default;
    virtual void response(const QString& text) = 0;
    virtual void written(List list) = 0;
    // Steps done so far of kDownloadStepTotal; a step past the total keeps the gauge full.
    virtual void step(int stepCount) = 0;
    virtual void readWriteProtect() = 0;
    virtual void readLedCurrent() = 0;
};

inline constexpr int kDownloadStepTotal = 80;

// The name of an I/O variant (0 none, 1 integrated display and I/O, 2 remote display); empty for
// another value.
QString IOVariantText(int variant);
// The type check's text for a file of `fileVariant` on a transmitter of `variant`; empty when no
// test holds.
QString TypeCheckText(int fileVariant, int variant);

// A value of the file that does not fit the byte it is written as: its key and value.
struct DownloadRefusal {
    QString key;
    int value = 0;
};
// The first value of the file image bound for a byte of memory or of a request that does not
// fit; none when all fit. A pin whose keys are missing from the file is no refusal: the download
// leaves that pin as the transmitter has it.
std::optional<DownloadRefusal> CheckDownloadValues(const CfgFileValues& file);

// Copies the file image into the live device data, IOVariant included. Pins whose keys are
// missing from the file keep their live values. Call it only after CheckDownloadValues passed.
void GetValuesForDownload(ProgramContext& ctx);

// The writes that failed.
struct DownloadReport {
    int failures = 0;
    QString first;  // what the first failed write wrote
    HartResult firstResult = hart::SUCCESS;
    // The link was lost: the download stopped there.
    bool linkLost = false;
    // Every write and its result, for what a lost link left unwritten.
    UnwrittenWrites unwritten;
    void note(const QString& what, HartResult r);
};

// The write sequence from the copied live values: the commands with their tries, the two reads,
// the pins, flushing (later firmware), the second output and the recipes, with the busy steps.
DownloadReport WriteDownload(ProgramContext& ctx, DownloadView& view);

// The four recipes, each into its own record, then the recipe control byte; the steps continue
// from `stepCount`.
void WriteUserPValues(ProgramContext& ctx, DownloadView& view, int& stepCount, DownloadReport& report);

// What a download that ran to its end says: "Values downloaded to the connected transmitter..."
// when every write succeeded, otherwise how many failed and the first.
QString DownloadReportText(const DownloadReport& report);
