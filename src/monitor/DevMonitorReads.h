#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "link/ExchangeSteps.h"

class BusySteps;
class ProgramContext;
struct DevMonitorIdentity;

// The device monitor's exchanges with the transmitter, without the window: the settings read
// before the first cycle (Upload, the active recipes' records) and the six exchanges of one
// cycle. What they show goes through DevMonitorPanel by control name.

class DevMonitorPanel {
public:
    virtual ~DevMonitorPanel() = default;
    virtual void setText(const char* control, const QString& text) = 0;
};

// What a label or box shows where the value behind it could not be read.
inline const QString kUnreadMark = QStringLiteral("?");
// What a box of a failed cycle exchange shows.
inline const QString kFailedMark = QStringLiteral("XXXXXXXXXX");

// Where recipe r's record lies for the given loop: 1 to 4 on loop 1, 5 and 6 on loop 2; any
// other pairing reads the place of recipe 1.
std::int32_t MonitorRecipeBase(int loop, int recipe);

// The settings the display needs: firmware date, measurement type, the second output's source,
// unit and range, the LED current, and both loops' active recipes (second loop first), one
// exchange per step. A read that fails shows "?" in its label and skips what depends on it; the
// second loop's two range reads keep their fallbacks (upper 0, lower -1). Once the link is lost
// the remaining reads end at once, and `linkLost` says so at the end.
ExchangeSteps MonitorUpload(ProgramContext& ctx, DevMonitorPanel& panel, BusySteps& busy, bool& linkLost);

// The record of recipe `recipe` for `loop` (1 or 2): its name (loop 1), unit and range.
ExchangeSteps MonitorReadRecipeRecord(ProgramContext& ctx, DevMonitorPanel& panel, BusySteps& busy, int loop,
                                      int recipe);

// The values of the last successful reads of the cycle.
struct CycleValues {
    float RCV = 0, D1 = 0, D1R = 0, D2 = 0, D2R = 0;
    float AV = 0, CV = 0, FV = 0, UT = 0, PV = 0;
    std::optional<float> FT;  // none until the first successful read since Start
    float SensorTempAd = 0;
};

// The six exchanges of a cycle, in order.
inline constexpr int kCycleExchanges = 6;

struct CycleStepResult {
    bool ok = false;
    // The boxes with their new texts, in the order they are written.
    std::vector<std::pair<const char*, QString>> texts;
};

// Exchange `step` (0 to 5) of a cycle: command 3, command 194, 2:32, the blocks 12:92 and
// 12:112, and 12:204. A success stores its values into `values` (and the live device data); a
// failure marks its boxes and keeps the values.
CycleStepResult RunMonitorExchange(ProgramContext& ctx, int step, CycleValues& values);

// What the log file's identity line says about the transmitter, from the values held now.
DevMonitorIdentity DevMonitorIdentityOf(ProgramContext& ctx);

// What the monitor reads as it opens: tag, descriptor and date (13), the message (12) and the
// second loop's signal.
void ReadMonitorOpening(ProgramContext& ctx);
