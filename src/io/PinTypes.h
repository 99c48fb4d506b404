#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "link/HartResult.h"
#include "link/MemoryMap.h"

class UnwrittenWrites;

class ProgramContext;
class BusySteps;

// The types of the three I/O pins of a transmitter with integrated I/O: which codes each pin
// offers, the housing picture its order code asks for, and the transfers of the pin-selection
// window. A pin's list position is its type code.

namespace PinType {
constexpr int NotUsed = 0;
constexpr int DigitalInput = 1;
constexpr int DigitalOutput = 2;
constexpr int SecondLoop = 3;  // on pin 2 the loop over pins 2 and 3, on pin 3 over pin 3 alone
}  // namespace PinType

// The number of type codes pin n (1 to 3) offers: pin 1 has no second loop.
int PinTypeCount(int pin);
bool PinTypeOffered(int pin, int type);

// Whether the housing picture shows for a selection code (characters 9 to 11 decide); none when
// no rule matches and the picture keeps its state.
std::optional<bool> HousingPictureShown(std::string_view selectionCode);

// One line of a wiring picture: "1. Dig In     Dig Out" is pin "1.", the transmitter's side
// "Dig In" and the automation system's side "Dig Out" (the parts apart by two or more blanks). A
// line without a pin number and a second part ("+Vi", "0 V") is a system side alone.
struct WiringLine {
    QString pin, transmitterSide, systemSide;
};
WiringLine SplitWiringLine(const QString& caption);

// A wiring picture as one line per pin, so that all a pin's terminals read on its row: the
// captions that follow a pin's line and name no pin of their own ("+Vi" and "0 V" after
// "1. Dig In     Dig Out", "0 V" after "3.") stand on that pin's line after the system's side.
// Captions before any pin ("Housing with M12 connectors") make a line of their own.
struct WiringPin {
    WiringLine line;
    QStringList notes;
};
std::vector<WiringPin> WiringPins(const QStringList& captions);

// The registered name of the editor for a pin's type; empty when the type has none on that pin.
QString PinEditorName(int pin, int type);

// The ten members a file's pin settings give the live pin (its input function and switch stay).
void CopyFilePinSettings(const IOPinSettings& file, IOPinSettings& live);

// Upload of the three pins: command 139 (its result does not matter), then pieces a, b and c of
// each pin into the live pin settings, busy steps 1 to 9. `selectionCodeRead` runs after command
// 139, `pinRead` after a pin's last piece (it may throw to end the upload there). A failed read
// ends the upload with its result and leaves that pin's members as they were.
HartResult UploadPinTypes(ProgramContext& ctx, BusySteps& busy,
                          const std::function<void()>& selectionCodeRead,
                          const std::function<void(int pin)>& pinRead);

// Download of the pin types: for each pin in turn `beforePin` runs, then a pin with a type gets it
// as its live Type and its type byte written (a pin without one is skipped); busy steps 1 to 3 of
// 6. Write protection (72) ends the download at once and is the result; after any other failure
// the next pins are still written and the first failure is the result; 0 when all went well.
// `unwritten` (when given) gets every write and its result.
HartResult DownloadPinTypes(ProgramContext& ctx, BusySteps& busy,
                            const std::array<std::optional<int>, kPinCount>& types,
                            const std::function<void(int pin)>& beforePin,
                            UnwrittenWrites* unwritten = nullptr);

// The load of the remote display unit's pin window: the four pieces a, b, c and d of pins 1, 2
// and 3 in turn into the live pin settings, each after its busy step k of 12. No result stops it:
// a piece that cannot be read keeps what the pin held.
void ReadRemotePinBlocks(ProgramContext& ctx, BusySteps& busy);

// What set-parameters does with the transmitter before a pin's editor opens: command 15 first for
// pin 3, the three pieces of the pin (busy steps 1 to 4), SelectedPin, then the pin's Type := `type`
// written as its type byte. The write's result. The busy window stays shown for the editor's load.
HartResult PreparePinEditor(ProgramContext& ctx, BusySteps& busy, int pin, int type);
