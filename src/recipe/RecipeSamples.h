#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "link/HartResult.h"
#include "platform/Locale.h"

// The lab samples a consistency transmitter keeps for each recipe, as the recipe window shows
// and changes them, the transmitter's own offset-and-gain calculation from them, and the
// three-point recipe built from one reference value.

// What the window knows of a stored sample. A row is unknown until a read of its state byte
// succeeded; only rows whose state is known are ever written back.
enum class SampleFlag : std::int8_t { Unknown = 0, Taken = -1, Empty = 1 };

// The sample record shown in a row of the view: row 0 is the water (H2O) sample, record 9;
// rows 1 to 9 are samples 1 to 9, records 0 to 8.
int SampleRecordOfRow(int row);

// The rows an entry of the delete list empties, in the order they are emptied: entry 0 the
// H2O sample, 1 to 9 that sample, 10 samples 1 to 9, 11 all ten with H2O first. Nothing for any
// other entry.
std::vector<int> RowsToDelete(int listIndex);

// The rows of the sample view that an upload, download or delete could not complete, and the
// first result that failed one, for the note that ends the action.
struct SampleRowFailures {
    std::vector<int> rows;
    HartResult first = hart::SUCCESS;
    void note(int row, HartResult r);
    bool any() const { return !rows.empty(); }
    // `what` and the rows by their sample names: "Not deleted: samples H2O, 3 (result 72)."
    QString text(const QString& what) const;
};

// What the download writes for a row: the state byte, and whether the lab value is the lab
// box's number (otherwise 0). None for a row whose state is unknown: it is left alone.
struct SampleWrite {
    std::uint8_t state = 255;
    bool labValueFromBox = false;
};
std::optional<SampleWrite> SampleWriteFor(SampleFlag flag, bool labBoxIsNumber);

// Seconds as "h:m:s", each part without leading zeros, parts truncated toward zero (3725 gives
// "1:2:5", -3725 "-1:-2:-5"). A text that is no 32-bit integer counts as 0.
QString FormatRunTime(const QString& seconds);
// Seconds since 1970-01-01 00:00:00 as that date and time, without any time-zone conversion:
// the locale's short date, then a blank and the time unless it is exactly midnight.
QString FormatTimeStamp(const QString& seconds, const platform::Locale& locale);

// The sample record a calibration list entry names, from its last character: "O" (of
// "SampleH2O") the H2O sample 9, a digit d sample d - 1. None for anything else.
std::optional<int> SampleIndexOfEntry(const QString& entry);

// The text the window shows for a status of the transmitter's calibration (3 to 9); empty for
// every other status.
QString RecipeCalStatusText(int status);

// The ends of a one-reference recipe, in single precision: the FU values R + R·m/100 and
// R + R·p/100, the display values D + m and D + p.
struct ReferenceEnds {
    float minusFu = 0, plusFu = 0, minusDisplay = 0, plusDisplay = 0;
};
ReferenceEnds ReferenceEndsOf(float reference, float minusPercent, float plusPercent, float display);
// The references the window accepts: above 0, at most 10000 FU.
bool ReferenceInLimits(float reference);
