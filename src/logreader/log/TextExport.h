#pragma once

#include <QString>
#include <vector>

#include "logreader/log/LogFileHost.h"
#include "logreader/log/SampleText.h"

namespace platform {
struct Services;
}

// The export modes of the File.. menu: 12325 events, 12324 data, 12326 both, 12327 samples.
enum ExportMode : int { kExportEvents = 1, kExportData = 2, kExportDataAndEvents = 3, kExportSamples = 4 };

// The log page's text export: the rows as semicolon-separated lines for spreadsheets, or a table of
// the laboratory samples the transmitter recorded as text events. Lines end in CR LF.
class TextExport {
public:
    TextExport(LogFileHost& page, platform::Services& services);

    // Menu commands 12324 to 12327: the save dialog, then the file.
    void ExportText(int mode);

    // The export itself, whole or not at all: false, with *error saying why, when the file cannot
    // be created, written or closed. Numbers of data lines use `decimalSeparator`.
    bool WriteExport(const QString& path, int mode, char decimalSeparator, QString* error = nullptr);

    // The samples of the last sample export, closed ones first, then the one that was being filled.
    static constexpr int kMaxSamples = 1000;
    std::vector<ExportSample> Samples;
    int ExportSampleCount = 0;

private:
    // Reads one sample event into the samples; false when the store of samples is full.
    bool TakeSampleEvent(long row, int& state, std::array<bool, kSampleExtraColumns>& used);
    void Average(long row, ExportSample& sample, std::array<bool, kSampleExtraColumns>& used);
    // Closes the sample being filled; false when the store of samples is full.
    bool CloseSample();
    void AppendSampleTable(std::string& out, const std::array<bool, kSampleExtraColumns>& used) const;

    LogFileHost& page_;
    platform::Services& services_;
};
