#pragma once

#include <QString>
#include <optional>

#include "link/HartResult.h"
#include "link/MemoryMap.h"

class UnwrittenWrites;

class ProgramContext;
class BusySteps;

// The settings of one digital output between the digital output window and the transmitter:
// the function table, the limit rule and the two transfers of the pin SelectedPin.

// The function code the download writes for a list position: 1 to 6 their own, 7 and 8 the
// flushing code 15, any other position (none selected included) 0.
int FunctionCodeOfIndex(int index);
// The list position an uploaded function code selects; code 15 by the flushing flags.
int FunctionIndexOfCode(int code, int flushFlags);
// The flushing flags of timer flushing and of manual flushing from the window's options.
int TimerFlushFlags(bool freezeOutput);
int ManualFlushFlags(bool flushingOn, bool freezeOutput);

// The limit rule of the download. A blank box becomes "0" (in `boxText` too); a temperature
// shown in °F is written in °C rounded to a tenth. The value to write, or none when the text is
// no number.
std::optional<float> LimitToWrite(QString& boxText, bool fahrenheit);
// A limit read in °C as the window shows it in °F, rounded to a tenth.
float FahrenheitOfCelsius(float celsius);

// What the window's fields hold, as the download reads them and leaves them.
struct DigitalOutputFields {
    int function = -1;  // list positions; -1 when none is selected
    int switchMode = -1;
    int source = -1;
    QString hiLimit, loLimit;
    QString deadBand, onDelay, offDelay;     // the high-limit group
    QString deadBand2, onDelay2, offDelay2;  // the low-limit group
    QString overfeed;
    QString flushTime, flushInterval;
    bool freezeOutput = false;  // "Freeze Output" chosen
    bool flushingOn = false;    // "Set Flushing ON" chosen
};

// Writes the fields to pin SelectedPin in nine steps (busy steps 1 to 9 of 10, the send arrow),
// the flushing values within step 1. The flushing functions first set the limit, dead-band, delay
// and overfeed boxes to "0". A value that cannot be written shows the input-error box and is
// skipped; the next steps still run. Result 72 (write protection) ends the download and is the
// result; after another failure the steps go on and the first failure is the result.
// `unwritten` (when given) gets every write and its result.
HartResult DownloadDigitalOutput(ProgramContext& ctx, BusySteps& busy, DigitalOutputFields& fields,
                                 UnwrittenWrites* unwritten = nullptr);

// What an upload gives the window: each field that was read, in the window's form; a field that
// is not given keeps what it shows (its read failed).
struct DigitalOutputShown {
    std::optional<int> function, switchMode, source;
    std::optional<QString> hiLimit, loLimit, deadBand, onDelay, offDelay, overfeed;
    std::optional<QString> flushTime, flushInterval;
    std::optional<bool> freezeOutput, flushingOn;
};

// Reads pin SelectedPin: command 3 (the temperature unit), the nine members (busy steps 1 to 9
// of 10, the receive arrow) and, for the flushing code, the flushing values; each member read is
// kept in the live pin settings and given for showing. The first failed exchange in `result`.
DigitalOutputShown UploadDigitalOutput(ProgramContext& ctx, BusySteps& busy, HartResult& result);

// A pin of the configuration file as the window shows it, every list and box given: function
// codes 0 to 6 their own position, 15 timer flushing, others none; a switch mode or source the
// lists do not hold the first entry. The flushing values are not shown.
DigitalOutputShown FileDigitalOutput(const IOPinSettings& pin, QChar decimalSeparator);
