#pragma once

#include <QChar>
#include <QString>
#include <cstdint>
#include <optional>

#include "link/HartResult.h"
#include "program/UnwrittenWrites.h"

class ProgramContext;
class BusySteps;

// The second current loop between its window and the transmitter: the control sources, the
// temperature rule of the range values, the damping rule and the download with its firmware
// gates and write rule.

namespace Loop2Source {
constexpr int None = 0, PV = 1, TemperatureSV = 4, TemperatureQV = 5, FactoryFirst = 6, FactoryLast = 8,
              FactoryUnit = 9, NoSourceA = 10, NoSourceB = 11, PV2 = 12;
constexpr int Count = 13;
}  // namespace Loop2Source

// The first firmware that accepts PV2 as the control source.
constexpr std::int32_t kPv2SourceFrom = 20161214;

// Whether the range values of a source are shown in °F: the temperature sources while the
// secondary variable's unit is °F (code 33); the transmitter keeps them in °C.
bool Loop2Fahrenheit(int source, std::int16_t svUnitsCode);
// A range value as the window shows it: in °F "##0.0" with the locale's separator, otherwise as
// plain text.
QString Loop2RangeText(float celsiusOrValue, bool fahrenheit, QChar decimalSeparator);
// The value a range box writes (its trimmed text, "," read as "."; converted from °F), or none
// when the text is no number.
std::optional<float> Loop2RangeToWrite(const QString& text, bool fahrenheit);
// The number a damping box holds (either separator), or none.
std::optional<float> Loop2DampingNumber(const QString& text);
// Whether a damping is written: 0 < d <= 60 seconds.
bool Loop2DampingWritable(float seconds);

// What the window's fields hold for a download.
struct SecondLoopFields {
    int source = -1;  // the list position; -1 when none is selected
    QString lrv, urv, damping;
};

// What became of a box in a download.
enum class Loop2Box {
    Untouched,   // not written and not looked at
    NotANumber,  // shows "?" now
    Written,     // light cyan
    Failed,      // three tries failed (or write protection ended it): stays white
    OutOfRange,  // a damping outside 0 < d <= 60: not written
};

struct SecondLoopDownload {
    bool refused = false;               // a firmware gate refused the source with its box; nothing written
    bool noSource = false;              // no source selected; nothing written
    HartResult result = hart::SUCCESS;  // the first failed write; 72 when write protection ended it
    Loop2Box lrv = Loop2Box::Untouched, urv = Loop2Box::Untouched, damping = Loop2Box::Untouched;
    UnwrittenWrites unwritten;  // every write and its result, for what a lost link left unwritten
};

// The download: the firmware gates ("PV2 NA!", "NA!"), the source written once (busy gauge 25),
// then, only after a good source write and not for sources 0 and 12, the lower and upper range
// values (gauge 50, 75, 100), then the damping when 0 < d <= 60. Each value is tried three times
// one second apart (WaitSeconds); write protection (72) shows the "Note" box and ends the
// download. The written values go into the live second-loop settings and Signal2.
SecondLoopDownload DownloadSecondLoop(ProgramContext& ctx, BusySteps& busy, const SecondLoopFields& fields);
