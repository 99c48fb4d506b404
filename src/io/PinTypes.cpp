/*
 * Reads and writes the type and settings blocks of the I/O pins, and prepares what the pin windows
 * show: editor names, the housing picture and the wiring lines. Block reads go through ReadPiece,
 * which fills the live pin from the transfer buffer, and type writes go through WriteType. Callers
 * differ in how they take a failure: the upload stops at the first, while the remote blocks and
 * the editor preparation read on.
 */
#include "io/PinTypes.h"

#include <QRegularExpression>
#include <QStringList>

#include <iterator>
#include <span>

#include "link/clsComm.h"
#include "program/ConfigImage.h"
#include "program/ProgramContext.h"
#include "program/UnwrittenWrites.h"
#include "ui/BusySteps.h"

namespace {

constexpr int kUploadSteps = 9;
constexpr int kDownloadSteps = 6;
// One step for each of the three pieces and one for the type write.
constexpr int kEditorSteps = 4;
constexpr std::int16_t kSelectionCodeCommand = 139;
constexpr std::int16_t kPrimaryOutputCommand = 15;
// Pieces a, b and c of a pin block: type, function, switch and source; the limits and dead band;
// the delays and the overfeed timer.
constexpr std::span<const PinSubBlock> kPinPieces{kPinSubBlocks, 3};

IOPinSettings& LivePin(ProgramContext& ctx, int pin) {
    return ctx.image().Values.IOChannelConfig.Pin[static_cast<std::size_t>(pin - 1)];
}

HartResult ReadPiece(ProgramContext& ctx, int pin, const PinSubBlock& piece) {
    HgsTransfer& transfer = ctx.live().HgsTransfer;
    // Size and count must be set before the call, as they describe the block to be read. The data
    // comes back in the transfer's buffer, not in the text argument, and is copied at once because
    // the next piece uses the same buffer.
    transfer.HgsElemSize = piece.elemSize;
    transfer.HgsElemCount = piece.elemCount;
    std::int32_t address = PinAddress(pin, piece.offset);
    QString unused;
    const HartResult r = ctx.comm().haHGSData(0, MemArea::Config, address, unused, HgsFormat::Block);
    if (r == hart::SUCCESS) {
        const auto bytes = std::span<const std::uint8_t>(transfer.HgsBuffer)
                               .first(static_cast<std::size_t>(piece.elemSize * piece.elemCount));
        CopyPinPiece(LivePin(ctx, pin), piece.offset, bytes);
    }
    return r;
}

// The three pieces of a pin, each after its busy step; the first failure ends the reading.
HartResult ReadPinPieces(ProgramContext& ctx, BusySteps& busy, int pin, int& step) {
    for (const PinSubBlock& piece : kPinPieces) {
        busy.step(++step);
        if (const HartResult r = ReadPiece(ctx, pin, piece); r != hart::SUCCESS) return r;
    }
    return hart::SUCCESS;
}

HartResult WriteType(ProgramContext& ctx, int pin, int type) {
    // The live pin takes the type before the write, whatever its result.
    LivePin(ctx, pin).Type = static_cast<std::int16_t>(type);
    std::int32_t address = PinAddress(pin, PinOffset::Type);
    QString value = QString::number(type);
    return ctx.comm().haHGSData(1, MemArea::Config, address, value, HgsFormat::Byte);
}

}  // namespace

int PinTypeCount(int pin) {
    return pin == 1 ? 3 : 4;
}

bool PinTypeOffered(int pin, int type) {
    return pin >= 1 && pin <= kPinCount && type >= 0 && type < PinTypeCount(pin);
}

std::optional<bool> HousingPictureShown(std::string_view code) {
    const auto at = [&](std::size_t length) {
        // A code of eight characters or fewer gives an empty piece, which matches no rule; the
        // test also keeps substr from throwing.
        return code.size() > 8 ? code.substr(8, length) : std::string_view{};
    };
    struct Rule {
        std::string_view text;
        bool shown;
    };
    // The first match wins, so longer texts must stand before their own beginnings: "NRT" gives
    // true, but would give false if "NR" came earlier.
    constexpr Rule kRules[] = {{"NRS", false}, {"N0S", false}, {"NRT", true}, {"N0T", true}, {"NS", false},
                               {"NR", false},  {"NT", true},   {"PR", true},  {"N", false},  {"P", true}};
    for (const Rule& rule : kRules)
        if (at(rule.text.size()) == rule.text) return rule.shown;
    return std::nullopt;
}

QString PinEditorName(int pin, int type) {
    switch (type) {
        case PinType::DigitalInput:
            return "frmDigInput";
        case PinType::DigitalOutput:
            return "frmDigOutput";
        case PinType::SecondLoop:
            return pin == 3 ? "frmIout2" : QString();
        default:
            return {};
    }
}

void CopyFilePinSettings(const IOPinSettings& file, IOPinSettings& live) {
    // The whole struct is overwritten, so these two are saved and put back; a member added later
    // comes from the file unless it is saved here too.
    const std::int16_t inFunction = live.InFunction;
    const std::int16_t inSwitch = live.InSwitch;
    live = file;
    live.InFunction = inFunction;
    live.InSwitch = inSwitch;
}

HartResult UploadPinTypes(ProgramContext& ctx, BusySteps& busy,
                          const std::function<void()>& selectionCodeRead,
                          const std::function<void(int pin)>& pinRead) {
    busy.begin(kUploadSteps);
    // The result is not looked at: the callback runs either way, and the pin reads decide the
    // outcome.
    ctx.comm().haCommand(kSelectionCodeCommand);
    selectionCodeRead();
    int step = 0;
    for (int pin = 1; pin <= kPinCount; ++pin) {
        if (const HartResult r = ReadPinPieces(ctx, busy, pin, step); r != hart::SUCCESS) {
            busy.end();
            return r;
        }
        // Called once all three pieces of a pin are in the live image. Pins reported before a
        // later failure stay read.
        pinRead(pin);
    }
    busy.end();
    return hart::SUCCESS;
}

HartResult DownloadPinTypes(ProgramContext& ctx, BusySteps& busy,
                            const std::array<std::optional<int>, kPinCount>& types,
                            const std::function<void(int pin)>& beforePin, UnwrittenWrites* unwritten) {
    busy.begin(kDownloadSteps);
    HartResult first = hart::SUCCESS;
    for (int pin = 1; pin <= kPinCount; ++pin) {
        busy.step(pin);
        // Runs for each pin reached, also for one without a type to write.
        beforePin(pin);
        const std::optional<int>& type = types[static_cast<std::size_t>(pin - 1)];
        if (!type) continue;
        const HartResult r = WriteType(ctx, pin, *type);
        if (unwritten) unwritten->note(QString("the type of pin %1").arg(pin), r);
        // Write protection replaces an earlier failure: if pin 1 fails otherwise and pin 2 gives
        // 72, the result is 72.
        if (r == hart::IN_WRITE_PROTECT_MODE) {
            first = r;
            break;
        }
        if (first == hart::SUCCESS) first = r;
    }
    busy.end();
    return first;
}

// Reads all the sub-blocks of each pin, not just the first three. Results are dropped, so a piece
// that fails leaves the live values as they were.
void ReadRemotePinBlocks(ProgramContext& ctx, BusySteps& busy) {
    constexpr int kRemoteSteps = kPinCount * int(std::size(kPinSubBlocks));
    busy.begin(kRemoteSteps);
    int step = 0;
    for (int pin = 1; pin <= kPinCount; ++pin) {
        for (const PinSubBlock& piece : kPinSubBlocks) {
            busy.step(++step);
            ReadPiece(ctx, pin, piece);
        }
    }
    busy.end();
}

HartResult PreparePinEditor(ProgramContext& ctx, BusySteps& busy, int pin, int type) {
    busy.begin(kEditorSteps);
    if (pin == 3) ctx.comm().haCommand(kPrimaryOutputCommand);
    // A piece that cannot be read keeps what the pin held; the type write below tells whether the
    // transmitter is there at all.
    int step = 0;
    for (const PinSubBlock& piece : kPinPieces) {
        busy.step(++step);
        ReadPiece(ctx, pin, piece);
    }
    busy.step(kEditorSteps);
    // The editor's transfers take their pin from here, so it is set even if the type write then
    // fails. That write follows the reads because the first piece would bring the transmitter's
    // old type back into the live pin.
    ctx.state().SelectedPin = static_cast<std::int16_t>(pin);
    return WriteType(ctx, pin, type);
}

// Two or more spaces separate columns and a single space belongs to the text: "2. IO2  DI  common"
// gives pin "2.", transmitter side "IO2" and system side "DI common".
WiringLine SplitWiringLine(const QString& caption) {
    static const QRegularExpression kPin("^\\s*(\\d+\\.)\\s*(.*)$");
    static const QRegularExpression kGap("\\s{2,}");
    WiringLine line;
    QString rest = caption.trimmed();
    if (const QRegularExpressionMatch m = kPin.match(rest); m.hasMatch()) {
        line.pin = m.captured(1);
        rest = m.captured(2);
    }
    const QStringList parts = rest.split(kGap, Qt::SkipEmptyParts);
    // A lone text goes to the transmitter side when the line has a pin number, otherwise to the
    // system side.
    if (parts.size() >= 2) {
        line.transmitterSide = parts.front();
        line.systemSide = parts.mid(1).join(' ');
    } else if (!parts.isEmpty()) {
        (line.pin.isEmpty() ? line.systemSide : line.transmitterSide) = parts.front();
    }
    return line;
}

std::vector<WiringPin> WiringPins(const QStringList& captions) {
    std::vector<WiringPin> pins;
    for (const QString& caption : captions) {
        const WiringLine line = SplitWiringLine(caption);
        // A line without a number continues the pin above it as a note; at the very start there is
        // none, so it opens an entry of its own.
        if (line.pin.isEmpty() && !pins.empty())
            pins.back().notes << (line.systemSide.isEmpty() ? line.transmitterSide : line.systemSide);
        else
            pins.push_back({line, {}});
    }
    return pins;
}
