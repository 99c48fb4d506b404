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

    // The window's message texts from the language table.
    std::array<QString, 14> RecorderTexts{};

    static bool IsRecipeRow(int r) { return r >= 0 && r < kRecipeRows; }
};

// The program-wide sample store's time stamps and length, which the recorder and the device
// monitor both reset when they open and close.
struct SampleStore {
    static constexpr int kLastSlot = 33000;
    std::vector<double> RecTime = std::vector<double>(kLastSlot + 1, 0.0);  // OLE dates, 0 = none
    std::int32_t RecLastIndex = 0;

    void clearStamps() {
        std::fill(RecTime.begin(), RecTime.end(), 0.0);
        RecLastIndex = 0;
    }
};
