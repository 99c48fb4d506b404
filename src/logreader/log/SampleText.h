#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Laboratory samples as the transmitter records them: a handful of text events (type LabSample)
// per sample, read back into one record for the sample table of the text export.

// Markers of values a sample's lines did not give.
inline constexpr float kSampleAbsentHigh = 1.1e9f;  // PV2
inline constexpr float kSampleAbsentLow = -1.1e9f;  // Lab ("---"), PV1_0, PV2_0

// The data items averaged over a sample's window: the extra columns of the sample table.
inline constexpr int kSampleExtraColumns = 24;
inline constexpr std::array<int, kSampleExtraColumns> kSampleExtraItems = {
    119, 120, 121, 122, 123, 141, 124, 125, 126, 127, 128, 142,
    129, 130, 131, 132, 133, 143, 158, 159, 160, 161, 162, 163};

struct ExportSample {
    std::uint32_t Runtime = 0;  // runtime of the event that completed the sample
    std::int64_t Time = 0;      // that runtime on the PC time scale, before the zone correction
    std::string Name1, Name2;   // at most 32 characters each
    float PV = 0;
    float PV2 = kSampleAbsentHigh;
    float Lab = 0;
    float Lab2 = 0;  // never filled
    float FTV = 0, FTV2 = 0;
    float FuA = 0, FuB = 0, FuC = 0, FuD = 0;
    float RawA = 0, RawB = 0, RawC = 0, RawD = 0;
    float PV1_0 = kSampleAbsentLow, PV2_0 = kSampleAbsentLow;
    bool Missing = false;  // cut short by the next sample
    std::array<bool, kSampleExtraColumns> Present{};
    std::array<float, kSampleExtraColumns> Average{};
    std::uint32_t Start = 0, Stop = 0;  // runtimes of SAMPLESTART and SAMPLESTOP; 0 = not seen
};

// What a sample text gave.
enum SampleCode : int {
    kSampleNothing = 0,
    kSampleFu = 1,
    kSamplePv = 2,
    kSampleFuA = 4,
    kSampleRawA = 8,
    kSampleLab = 16,
    kSampleStart = 32,
    kSampleStop = 64,
};
// The four lines that make a sample complete.
inline constexpr int kSampleComplete = kSampleFu | kSamplePv | kSampleFuA | kSampleRawA;

// Reads one sample text into `sample`, the sample being filled. A "LAB" line looks its sample up
// among `closed` (those not closed as missing) by the two names and copies it into `sample` with
// the laboratory value.
int ParseSampleEvent(std::string_view text, std::span<const ExportSample> closed, ExportSample& sample);

// A sample text laid out as export cells: from three words before the word "FU" (any case) on,
// each word is followed by ";" (but the second word after "FU"), every word by one blank. A text
// without that word comes back unchanged.
std::string FormatSampleText(std::string_view text);
