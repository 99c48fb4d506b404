#pragma once

#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

// One row of the recorder's recipe table, as the settings read-out fills it from the recipe's
// record in transmitter memory.
struct RecorderRecipe {
    QString RecipeName;  // the 8 name bytes, NULs kept
    std::int16_t UnitLoop = 0;
    std::int16_t TransferFunctionCode = 0;  // 0 linear, any other value a curve
    std::int16_t CalibCurvePoints = 0;      // read for a curve only
    float RecordURV = 0;
    float RecordLRV = 0;
    float Offset = 0;
    float Gain = 0;
    float URV = 0;  // the range shown and scaled with
    float LRV = 0;
    bool operator==(const RecorderRecipe&) const = default;
};

// The chart's scale limits, which the scale panel fills (storage order).
struct RecScale {
    float Loop1URV = 0;
    float Loop1LRV = 0;
    float SenTempHi = 0;
    float SenTempLo = 0;
    float EleTempHi = 0;
    float EleTempLo = 0;
    float Loop1mAHi = 0;
    float Loop1mALo = 0;
    float Loop2URV = 0;
    float Loop2LRV = 0;
    float Loop2mAHi = 0;
    float Loop2mALo = 0;
    bool operator==(const RecScale&) const = default;
};

// The highest and lowest loop-1 value and sensor temperature since their reset.
struct RecorderExtremes {
    float PvMax = -100000000.0f;
    float PvMin = 100000000.0f;
    float TempMax = -9999.0f;
    float TempMin = 9999.0f;

    void resetPv() {
        PvMax = -100000000.0f;
        PvMin = 100000000.0f;
    }
    void reset() { *this = RecorderExtremes{}; }
};

// The recorder window's own variables. They outlive the window: an unload destroys its
// controls only, and the next load finds what the last one left.
struct RecorderState {
    static constexpr int kRecipeRows = 7;  // rows 0 to 6: 1..4 PV recipes, 5 and 6 PV2 recipes

    std::int16_t CloseMarker = 0;  // 4 after the Close button, until Start or Stop
    std::array<RecorderRecipe, kRecipeRows> RecorderRecipes{};
    std::int16_t CurrentRecipe = 0;
    float Offset2 = 0;
    float Gain2 = 0;
    std::int16_t TransferFunctionCode2 = 0;
    std::int16_t CalibCurvePoints2 = 0;

    // The recording flags (-1 set, 0 clear).
    std::int16_t LoopRunning = 0;
    std::int16_t CloseRequested = 0;
    std::int16_t LoggingActive = 0;
    std::int16_t SettingsStale = 0;  // a recorder file was opened since the last read-out
    std::uint8_t Paused = 0;         // 255 while paused

    // The running recording.
    std::int32_t NewestIndex = -1;        // the newest sample's index, -1 before the first
    std::int16_t SampleIntervalSecs = 1;  // seconds between samples
    double LastSampleTime = 0;            // OLE date: when the last wait ended
    QString LastSampleStamp;              // "yyyy-mm-dd hh:mm:ss" of the last exchange

    ::RecScale RecScale;
    RecorderExtremes Extremes;

    // The chart: twelve plot positions a sample (six traces, six strips), by store index, and
    // the newest sample the history view draws.
    std::vector<std::array<std::int16_t, 12>> RecPlotY = std::vector<std::array<std::int16_t, 12>>(33001);
    std::int32_t HistoryEndIndex = 0;

    // The window's message texts from the language table.
    std::array<QString, 14> RecorderTexts{};

    static bool IsRecipeRow(int r) { return r >= 0 && r < kRecipeRows; }
};

// The program-wide sample store: a time stamp and the live values of each sample, by index,
// and the newest index. The recorder appends to it and its file refills it; the device monitor
// only reads it. Each array is allocated once, for the program's run.
struct RecSamples {
    static constexpr std::size_t kSlots = 33001;
    std::vector<float> L1Value = std::vector<float>(kSlots);
    std::vector<float> L1_mA = std::vector<float>(kSlots);
    std::vector<float> L2Value = std::vector<float>(kSlots);
    std::vector<float> L2_mA = std::vector<float>(kSlots);
    std::vector<float> SenTemp = std::vector<float>(kSlots);
    std::vector<float> EleTemp = std::vector<float>(kSlots);
    std::vector<std::uint8_t> DI1 = std::vector<std::uint8_t>(kSlots);
    std::vector<std::uint8_t> DI2 = std::vector<std::uint8_t>(kSlots);
    std::vector<std::uint8_t> DI3 = std::vector<std::uint8_t>(kSlots);
    std::vector<std::uint8_t> DO1 = std::vector<std::uint8_t>(kSlots);
    std::vector<std::uint8_t> DO2 = std::vector<std::uint8_t>(kSlots);
    std::vector<std::uint8_t> DO3 = std::vector<std::uint8_t>(kSlots);
    std::vector<std::uint8_t> RspInx = std::vector<std::uint8_t>(kSlots);
};

struct SampleStore {
    static constexpr int kLastSlot = 33000;
    // Recording stops once the sample at this index is stored.
    static constexpr int kLastRecorded = 32760;

    std::vector<double> RecTime = std::vector<double>(kLastSlot + 1, 0.0);  // OLE dates, 0 = none
    ::RecSamples RecSamples;
    std::int32_t RecLastIndex = 0;  // 0 also when the store is empty

    static bool IsSlot(std::int64_t i) { return i >= 0 && i <= kLastSlot; }

    // Loading and unloading the recorder forget a recording's stamps and length; the values
    // stay until overwritten.
    void clearStamps() {
        std::fill(RecTime.begin(), RecTime.end(), 0.0);
        RecLastIndex = 0;
    }
};
