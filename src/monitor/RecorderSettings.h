#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <span>

class BusySteps;
class ProgramContext;

// What the recorder's read-outs show in the recorder window, without knowing the window.
class RecorderPanel {
public:
    virtual ~RecorderPanel() = default;
    // A box or label by its control name ("txtURange", "lblLogFile", ...).
    virtual void setText(const char* control, const QString& text) = 0;
    // "Show all available data" is the selected display option.
    virtual bool allDataShown() const = 0;
    // The cover frames of the second loop's display and scale rows go.
    virtual void uncoverLoop2() = 0;
    // The cover frames of the digital check boxes, strip labels and strips go.
    virtual void uncoverDigital() = 0;
    // The online labels: the scale heading shown, "OFFLINE" hidden.
    virtual void showOnline() = 0;
    // The transmitter could not be read: Start and "Save to file..." disabled.
    virtual void disableRecording() = 0;
    // The interval list refilled with `items`, the first selected as the user would select it.
    virtual void setIntervals(std::span<const char* const> items) = 0;
    virtual void hideRefresh() = 0;
};

// The recording intervals the list offers, the first (1 s) selected after every read-out.
inline constexpr std::array<const char*, 13> kTimeScaleItems = {
    "1 sec.", "2 sec.",  "5 sec.",  "10 sec.", "20 sec.", "1 min.", "2 min.",
    "5 min.", "10 min.", "30 min.", "1 h",     "2 h",     "5 h"};

inline constexpr std::int16_t kRecipeKindPv = 1;   // rows 1 to 4
inline constexpr std::int16_t kRecipeKindPv2 = 2;  // rows 5 and 6

// Reads from the transmitter every setting recording and display need: temperature unit, the
// second loop's source, unit and range, tag, descriptor, message, and the active PV recipe
// with its record. A failed first exchange is the only failure reported: a box, then Start and
// Save disabled.
void ReadRecorderSettings(ProgramContext& ctx, RecorderPanel& panel, BusySteps& busy);

// Reads the record of recipe CurrentRecipe into its row of the recipe table and shows its unit
// and range in the boxes of loop 1 (kind 1) or loop 2 (kind 2). A recipe number without a row
// reads nothing and shows "-".
void ReadRecipeRecord(ProgramContext& ctx, RecorderPanel& panel, BusySteps& busy, std::int16_t kind);

// The unit text of a PV recipe with a unit of its own: the HART unit's text, or for CUSTOM the
// transmitter's custom unit text (command 176, its result not checked).
QString PvRecipeUnitText(ProgramContext& ctx, std::int16_t unitCode);

// "Show all available data": the I/O variant, the second loop and the four PV recipes' rows;
// uncovers the controls the transmitter has.
void ShowAllAvailableData(ProgramContext& ctx, RecorderPanel& panel, BusySteps& busy);
