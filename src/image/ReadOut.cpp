/*
 * Reads the transmitter by walking a table of rows: each row is a command, a memory read, a gauge
 * step or an action, and RunRow carries it out. Results go through the shared Run into the live
 * data, the configuration image, the memory values and the program state. Row order matters,
 * because gates and actions further down test values that earlier rows stored, such as Signal2,
 * FirmwareDate and IOVariant. When the second output is PV2, one row hands over to
 * ReadUserFunctionData, which reads that output's recipe under its own gauge, and the table then
 * goes on under a new one.
 */
#include "image/ReadOut.h"

#include <tuple>
#include <vector>

#include "common/ByteOrder.h"
#include "common/NumberText.h"
#include "image/DeviceExchange.h"
#include "image/SelectionCode.h"
#include "link/DeviceMemoryValues.h"
#include "link/HartUnits.h"
#include "platform/Ansi.h"
#include "program/ConfigImage.h"
#include "program/ProgramContext.h"
#include "ui/BusySteps.h"

namespace {

constexpr int kReadOutSteps = 72;
// Length of the gauge begun anew after the PV2 branch, since the first one is ended before that
// branch reads its recipe.
constexpr int kStepsAfterPv2 = 40;
constexpr int kPv2Steps = 10;
constexpr std::int16_t kPv2Signal = 12;
constexpr std::int16_t kConsistency = 28;
// Compared with "greater than", so a FirmwareDate equal to this number does not pass.
constexpr std::int32_t kPv2RangeGateAfter = 20121114;
constexpr std::int16_t kRemoteDisplay = 2;

// The state of one pass over the table. The records are held by reference, so a value stored by
// one row is at once visible to the gates of the rows after it. The single watch gathers link
// failures over all exchanges of the pass.
struct Run {
    ProgramContext& ctx;
    BusySteps& busy;
    ReadOutValues& v;
    DeviceMemoryValues& m;  // the device values' one home
    ProgramState& state;    // IOVariant
    LinkWatch watch;
    int k = 0;
    bool pv2 = false;  // the PV2 branch ran: it set both range values of the second output

    // Counts up before reporting, so the first step of a gauge is 1; whoever begins a new gauge
    // must set k back to 0.
    void step() { busy.step(++k); }
};

// ---- The sequence as data -------------------------------------------------------------------

struct Row;
using Gate = bool (*)(const Run&);
using Action = void (*)(Run&, const Row&);
using Store = void (*)(Run&, const QString&);
using BlockStore = void (*)(Run&, const Row&, std::span<const std::uint8_t>);

// One entry of the sequence. It holds only plain data and function pointers, so the table can be
// shared between passes; whatever belongs to a pass comes in through Run, and the pin or recipe
// number through arg.
struct Row {
    enum class Kind { Command, Read, Block, Step, Do };
    Kind kind = Kind::Step;
    std::int16_t command = 0;
    MemoryValue mem{0, 0, 0};
    std::int16_t elemSize = 0;
    std::int16_t elemCount = 0;
    int arg = 0;                 // the pin or recipe a block belongs to
    Store store = nullptr;       // Read: what a successful read sets
    BlockStore block = nullptr;  // Block: what a successful read sets
    Action action = nullptr;     // Do: the action; Command and Read: what a failure sets
    Gate gate = nullptr;         // the row runs only when this holds
};

Row Cmd(std::int16_t command, Action onFailure = nullptr) {
    return {.kind = Row::Kind::Command, .command = command, .action = onFailure};
}
Row Read(MemoryValue m, Store store, Action onFailure = nullptr) {
    return {.kind = Row::Kind::Read, .mem = m, .store = store, .action = onFailure};
}
// The store function is handed the row as well as the bytes, because it needs the address and arg
// to tell which part of which pin or recipe it got.
Row Block(std::int32_t address, std::int16_t size, std::int16_t count, BlockStore store, int arg) {
    return {.kind = Row::Kind::Block,
            .mem = {MemArea::Config, address, HgsFormat::Block},
            .elemSize = size,
            .elemCount = count,
            .arg = arg,
            .block = store};
}
// A default Row is already a gauge step.
Row Step() {
    return {};
}
Row Do(Action action, int arg = 0) {
    return {.kind = Row::Kind::Do, .arg = arg, .action = action};
}
// The gate is asked when the row is reached, not when the table is built, so it may depend on
// earlier rows. A second When around the same row would replace the first gate.
Row When(Gate gate, Row row) {
    row.gate = gate;
    return row;
}

// ---- What the rows store --------------------------------------------------------------------

// The record a value of the sequence lives in.
template <class M>
struct MemberOf;
// Matches a pointer to member and recovers the class it belongs to, which Home needs to choose the
// record.
template <class C, class T>
struct MemberOf<T C::*> {
    using Class = C;
};
template <auto Member>
auto& Home(Run& r) {
    using C = typename MemberOf<decltype(Member)>::Class;
    // The choice is made at compile time. A member of any class but the first two is looked up in
    // ReadOutValues, so one from a fourth record does not compile until a branch is added here.
    if constexpr (std::is_same_v<C, DeviceMemoryValues>)
        return r.m.*Member;
    else if constexpr (std::is_same_v<C, ProgramState>)
        return r.state.*Member;
    else
        return r.v.*Member;
}

// A failed read of a value the sequence tests leaves this mark.
template <auto Member, auto Mark>
void SetMark(Run& r, const Row&) {
    Home<Member>(r) = Mark;
}

// An integer value from its value text.
template <auto Member>
void StoreInt(Run& r, const QString& text) {
    auto& home = Home<Member>(r);
    using T = std::remove_reference_t<decltype(home)>;
    // The width of the target decides the parser: a four-byte home takes the 32-bit one, as a
    // value like 20121114 is beyond 16 bits. Narrower homes take the 16-bit parser, after blanks
    // are trimmed.
    if constexpr (sizeof(T) == 4)
        home = TextToInt32(text);
    else
        home = static_cast<T>(TextToInt16(text.trimmed()));
}

// Text that is no number gives the same value as a failed read: -1 for the lower range, 0 for the
// upper range and the damping below.
void StoreLowerRange2(Run& r, const QString& text) {
    r.ctx.live().Loop2Settings.LowerRangeValue2 = TextToSingle(text).value_or(-1.0f);
}
void StoreUpperRange2(Run& r, const QString& text) {
    r.ctx.live().Loop2Settings.UpperRangeValue2 = TextToSingle(text).value_or(0.0f);
}
void StoreDamping2(Run& r, const QString& text) {
    r.ctx.live().Loop2Settings.DampingValue2 = TextToSingle(text).value_or(0.0f);
}
void MarkLowerRange2(Run& r, const Row&) {
    r.ctx.live().Loop2Settings.LowerRangeValue2 = -1.0f;
}
void MarkUpperRange2(Run& r, const Row&) {
    r.ctx.live().Loop2Settings.UpperRangeValue2 = 0.0f;
}
void MarkDamping2(Run& r, const Row&) {
    r.ctx.live().Loop2Settings.DampingValue2 = 0.0f;
}

void StoreWriteProtect(Run& r, const QString& text) {
    r.ctx.live().PrimaryOutputInfo.WriteProtectCode = TextToInt16(text);
}
// The mark -1 replaces the value of an earlier read-out when this read fails.
void MarkWriteProtect(Run& r, const Row&) {
    r.ctx.live().PrimaryOutputInfo.WriteProtectCode = -1;
}

// A LED current that is no number or does not fit its 16-bit value reads as a failed read.
void StoreLedCurrent(Run& r, const QString& text) {
    // Set first, so that both ways out without a value leave the mark: no number in the text, or a
    // rounding that throws, as 40000 would for a type that ends at 32767.
    r.v.LedCurrent = -1;
    if (const auto v = TextToSingle(text)) {
        try {
            r.v.LedCurrent = RoundToInteger<std::int16_t>(*v);
        } catch (const RuntimeError&) {
        }
    }
}

// The mark has no S, T, U or V at position 11, so the Decode row that follows takes the code for
// an old-form one and reads the construction codes from memory.
void FailSelectionCode(Run& r, const Row&) {
    r.ctx.live().DeviceInfo.SelectionCode = "?";
}

void Decode(Run& r, const Row&) {
    // The callback moves the gauge one extra step, and only for an old-form code, where the
    // decoding makes exchanges of its own.
    DecodeSelectionCode(r.ctx, r.watch, [&r] { r.step(); });
}

// FirmwareDate, then Signal2.
void Signal2(Run& r, const Row&) {
    // Must come before SetUnits2Text and the IsPv2 gate, which both work from Signal2.
    ReadSignal2(r.ctx, &r.watch);
}

// Uses the unit codes as they stand after the command 3 row just before it. For a PV2 output this
// text is provisional: ReadUserFunctionData replaces it when it finds a unit.
void SetUnits2Text(Run& r, const Row&) {
    const DynamicVariables& dv = r.ctx.live().DynamicVariables;
    r.v.Units2Text =
        VarTypeUnitText(r.ctx, r.m.Signal2, dv.PVUnitsCode, dv.SVUnitsCode, dv.QVUnitsCode, &r.watch);
}

// Sets the flag first, which switches off the NotPv2 rows for the rest of the pass, even if the
// recipe then yields no range. The selection must be in the request before command 204 is sent.
// The running gauge is ended before ReadUserFunctionData begins its own, and the count restarts
// with the gauge for the remaining rows.
void Pv2Branch(Run& r, const Row&) {
    r.pv2 = true;
    SetCmd204Selection(r.ctx.live().Cmd204Request);
    SendCommand(r.ctx, 204, r.watch);
    r.busy.end();
    ReadUserFunctionData(r.ctx, r.busy, r.watch);
    r.k = 0;
    r.busy.begin(kStepsAfterPv2);
}

// Runs as an action of its own after command 16, so the fixed text is set whatever that command
// returned.
void SetManufacturer(Run& r, const Row&) {
    r.ctx.live().DeviceInfo.Manufacturer = "TERVIK  ";
}

// The rows that use this have no failure action, so a failed read keeps the text held before.
template <auto Member>
void StoreTrimmedText(Run& r, const QString& text) {
    r.ctx.live().DeviceInfo.*Member = text.trimmed().toStdString();
}

// Runs without a gate, ahead of the two gated board reads. A transmitter without the remote
// display therefore ends with -1 and not with the board of an earlier one, and a failed read
// leaves -1 too.
void ResetRemoteBoard(Run& r, const Row&) {
    r.ctx.live().DeviceInfo.RDUIOBoardRevision = -1;
    r.ctx.live().DeviceInfo.RDUIOBoardSerial = -1;
}
void StoreBoardRevision(Run& r, const QString& text) {
    r.ctx.live().DeviceInfo.RDUIOBoardRevision = TextToInt16(text);
}
void StoreBoardSerial(Run& r, const QString& text) {
    r.ctx.live().DeviceInfo.RDUIOBoardSerial = TextToInt16(text.trimmed());
}

void StoreFlushFlags(Run& r, const QString& text) {
    // Only the low eight bits of the parsed number are kept.
    r.v.IOChannelConfig.FlushFlags = static_cast<std::uint8_t>(TextToInt16(text));
}
void StoreFlushTime(Run& r, const QString& text) {
    r.v.IOChannelConfig.FlushTime = TextToInt16(text);
}
void StoreFlushInterval(Run& r, const QString& text) {
    r.v.IOChannelConfig.FlushInterval = TextToInt16(text);
}
void StoreActiveRecipe(Run& r, const QString& text) {
    r.ctx.image().UserFunctionRecipes.ActiveRecipeIndex = TextToInt16(text.trimmed());
}
void StoreRecipeControl(Run& r, const QString& text) {
    r.ctx.image().UserFunctionRecipes.RecipeControlMode = TextToInt16(text);
}

// Whether the bytes [offset, offset + length) of a piece read hold the field at `at`.
struct Piece {
    int offset;
    int length;
    // The whole field must lie inside. A piece at offset 8 with 16 bytes ends at 24: it holds a
    // four-byte field at 20, but not one at 22, which would end at 26.
    bool holds(int at, int width) const { return at >= offset && at + width <= offset + length; }
};

// A piece of a pin block: the members it holds, decoded by the pin codec.
void StorePinPiece(Run& r, const Row& row, std::span<const std::uint8_t> bytes) {
    // Pins count from 1 and the array from 0. The codec gets the piece's distance from the start
    // of the pin's block, so it can tell which members the bytes cover.
    CopyPinPiece(r.v.IOChannelConfig.Pin[static_cast<std::size_t>(row.arg - 1)],
                 static_cast<int>(row.mem.address - PinAddress(row.arg)), bytes);
}

// A piece of a recipe record: the members it holds, decoded by the recipe codec.
void StoreRecipePiece(Run& r, const Row& row, std::span<const std::uint8_t> bytes) {
    const Piece piece{static_cast<int>(row.mem.address - RecipeAddress(row.arg)),
                      static_cast<int>(bytes.size())};
    // The codec decodes whole records, so the piece is laid at its own offset in a zeroed one.
    // Fields outside the piece then decode from zeros and must not be stored, which is why each
    // copy below asks holds first. The piece must end within kRecipeRecordSize.
    std::array<std::uint8_t, kRecipeRecordSize> block{};
    std::copy(bytes.begin(), bytes.end(), block.begin() + piece.offset);
    const RecipeRecord read = UnpackRecipeRecord(block);
    // Recipes are indexed by their own number, unlike the pins, so slot 0 is not filled by the
    // read-out.
    UserFunctionRecipe& recipe = r.ctx.image().UserFunctionRecipes.Recipe[static_cast<std::size_t>(row.arg)];
    using namespace RecipeOffset;
    if (piece.holds(RecipeName, static_cast<int>(kRecipeNameSize)))
        recipe.RecipeName = platform::AnsiToUnicode(read.RecipeName);
    // These codes take one byte each in the record although their members are 16 bits wide, hence
    // the width 1 in the test.
    const std::tuple<int, std::int16_t RecipeRecord::*, std::int16_t UserFunctionRecipe::*> codes[] = {
        {ReadPvUnitsCode, &RecipeRecord::ReadPvUnitsCode, &UserFunctionRecipe::ReadPvUnitsCode},
        {TransferFunctionCode, &RecipeRecord::TransferFunctionCode,
         &UserFunctionRecipe::TransferFunctionCode},
        {CalibCurvePoints, &RecipeRecord::CalibCurvePoints, &UserFunctionRecipe::CalibCurvePoints},
        {RecipePActive, &RecipeRecord::RecipePActive, &UserFunctionRecipe::RecipePActive},
    };
    for (const auto& [at, from, to] : codes)
        if (piece.holds(at, 1)) recipe.*to = read.*from;
    const std::tuple<int, float RecipeRecord::*, float UserFunctionRecipe::*> ranges[] = {
        {UpperRangeValue, &RecipeRecord::UpperRangeValue, &UserFunctionRecipe::UpperRangeValue},
        {LowerRangeValue, &RecipeRecord::LowerRangeValue, &UserFunctionRecipe::LowerRangeValue},
        {OffsetValue, &RecipeRecord::OffsetValue, &UserFunctionRecipe::OffsetValue},
        {GainValue, &RecipeRecord::GainValue, &UserFunctionRecipe::GainValue},
    };
    for (const auto& [at, from, to] : ranges)
        if (piece.holds(at, 4)) recipe.*to = read.*from;
    // A piece of four floats brings two points: the one read at CurveX(2) fills X and Y of points
    // 2 and 3 and leaves the other points alone.
    for (int i = 0; i < kRecipeCurvePoints; ++i) {
        if (piece.holds(CurveX(i), 4))
            recipe.CalibCurve[static_cast<std::size_t>(i)].X = read.CalibCurve[i][0];
        if (piece.holds(CurveY(i), 4))
            recipe.CalibCurve[static_cast<std::size_t>(i)].Y = read.CalibCurve[i][1];
    }
}

// A recipe whose unit is the custom unit takes the PV custom unit text (command 176).
void RecipeUnitText(Run& r, const Row& row) {
    // Its row follows the block with the recipe's codes, so the unit code tested is the one just
    // read, or the earlier one if that read failed. The text is emptied first, so a recipe with a
    // standard unit keeps no custom text. The result of command 176 is not tested: the text is
    // taken from UserUnit_text as it then stands.
    UserFunctionRecipes& recipes = r.ctx.image().UserFunctionRecipes;
    QString& text = recipes.RecipeUnitText[static_cast<std::size_t>(row.arg)];
    text = QString("");
    if (HartUnitText(recipes.Recipe[static_cast<std::size_t>(row.arg)].ReadPvUnitsCode) != "CUSTOM") return;
    SendCommand(r.ctx, 176, r.watch);
    text = platform::AnsiToUnicode(r.ctx.live().UserUnit_text.view());
}

// Placed at the end of each recipe, so that waiting events get their turn several times during the
// long run of block reads.
void RunEvents(Run& r, const Row&) {
    r.ctx.clock().runPendingEvents();
}

bool IsPv2(const Run& r) {
    return r.m.Signal2 == kPv2Signal;
}
// Asks whether the branch ran, not what Signal2 holds, so exactly one of the two ways sets the
// range of the second output.
bool NotPv2(const Run& r) {
    return !r.pv2;
}
bool WithIOVariant(const Run& r) {
    return HasIOVariant(r.m.FirmwareDate);
}
// The date is tested again because the IOVariant row is skipped for other firmware, and the state
// would then still hold the variant of an earlier transmitter.
bool WithRemoteDisplay(const Run& r) {
    return HasIOVariant(r.m.FirmwareDate) && r.state.IOVariant == kRemoteDisplay;
}
bool WithFlushing(const Run& r) {
    return HasFlushing(r.m.FirmwareDate);
}

constexpr MemoryValue kIOModuleNo{MemArea::RemoteIO, 56, HgsFormat::Int32};

// clang-format off
std::vector<Row> BuildReadOut() {
    using RV = ReadOutValues;
    using DV = DeviceMemoryValues;
    // Command 139 must precede Decode, which works on the order code. It is sent again further
    // down without a failure action, so a failure there does not overwrite the code with the mark.
    std::vector<Row> rows = {
        Cmd(15), Step(),
        Cmd(3), Step(),
        Cmd(12), Step(),
        Cmd(13), Step(),
        Cmd(14), Step(),
        Read(Mem::MeasCycles, StoreInt<&RV::MeasCycles>),
        Cmd(139, FailSelectionCode),
        Do(Decode), Step(),
    };
    for (int pin = 1; pin <= kPinCount; ++pin) {
        // A block row has one element size, so a pin is read in four pieces: 4 and 2 single bytes,
        // 3 four-byte values and 3 two-byte values, 24 bytes in all with three gauge steps.
        rows.insert(rows.end(), {
            Block(PinAddress(pin, PinOffset::Type), 1, 4, StorePinPiece, pin),
            Block(PinAddress(pin, PinOffset::InFunction), 1, 2, StorePinPiece, pin), Step(),
            Block(PinAddress(pin, PinOffset::HiLimit), 4, 3, StorePinPiece, pin), Step(),
            Block(PinAddress(pin, PinOffset::OnDelay), 2, 3, StorePinPiece, pin), Step(),
        });
    }
    // Several rows here rely on those above them: Signal2 before the units and the PV2 branch, the
    // branch before the NotPv2 rows, FirmwareDate before the IOVariant and flush gates, and
    // IOVariant before the board reads. Reads without a failure action keep the earlier value when
    // they fail.
    rows.insert(rows.end(), {
        Do(Signal2),
        Cmd(3), Do(SetUnits2Text),
        When(IsPv2, Do(Pv2Branch)),
        When(NotPv2, Step()), When(NotPv2, Read(Mem::LowerRangeValue2, StoreLowerRange2, MarkLowerRange2)),
        When(NotPv2, Step()), When(NotPv2, Read(Mem::UpperRangeValue2, StoreUpperRange2, MarkUpperRange2)),
        Read(Mem::DampingValue2, StoreDamping2, MarkDamping2), Step(),
        Read(Mem::LinFunc2, StoreInt<&RV::LinFunc2>, SetMark<&RV::LinFunc2, std::int16_t{0}>),
        Read(Mem::Mode2, StoreInt<&RV::Mode2>, SetMark<&RV::Mode2, std::int16_t{0}>),
        Read(Mem::WriteProtect, StoreWriteProtect, MarkWriteProtect), Step(),
        Read(Mem::LedCurrent, StoreLedCurrent, SetMark<&RV::LedCurrent, std::int16_t{-1}>), Step(),
        Read(Mem::BurstOption, StoreInt<&RV::BurstOption>, SetMark<&RV::BurstOption, std::int16_t{-1}>),
        Cmd(0), Step(),
        Cmd(139),
        Cmd(14),
        Cmd(15), Step(),
        Cmd(16), Do(SetManufacturer),
        Read(Mem::CpuId, StoreTrimmedText<&DeviceInfo::CPU_ID>),
        Read(Mem::MeasType, StoreInt<&DV::MeasType>, SetMark<&DV::MeasType, std::int16_t{6}>),
        Read(Mem::FirmwareDate, StoreInt<&DV::FirmwareDate>),
        When(WithIOVariant, Read(Mem::IOVariant, StoreInt<&ProgramState::IOVariant>)),
        Do(ResetRemoteBoard),
        When(WithRemoteDisplay, Read(Mem::RDUIOBoardRevision, StoreBoardRevision)),
        When(WithRemoteDisplay, Read(Mem::RDUIOBoardSerial, StoreBoardSerial)),
        Read(kIOModuleNo, StoreTrimmedText<&DeviceInfo::IOModuleNoText>), Step(),
        Read(Mem::ManualRev, StoreTrimmedText<&DeviceInfo::Manual_Rev>),
        When(WithFlushing, Read(Mem::FlushFlags, StoreFlushFlags)),
        When(WithFlushing, Read(Mem::FlushTime, StoreFlushTime)),
        When(WithFlushing, Read(Mem::FlushInterval, StoreFlushInterval)),
        Cmd(179),
        Cmd(180), Step(),
        Read(Mem::ActiveRecipeIndex, StoreActiveRecipe),
        Read(Mem::RecipeControlMode, StoreRecipeControl),
    });
    // Each recipe: its codes, unit text, ranges, name and curve points 0 to 16, five steps.
    for (int r = 1; r <= kPvRecipes; ++r) {
        using namespace RecipeOffset;
        auto block = [r](int offset, std::int16_t size, std::int16_t count) {
            return Block(RecipeAddress(r, offset), size, count, StoreRecipePiece, r);
        };
        // The codes come first because RecipeUnitText tests the unit code among them.
        rows.insert(rows.end(), {
            block(ReadPvUnitsCode, 1, 4), Do(RecipeUnitText, r), block(UpperRangeValue, 4, 4),
            block(RecipeName, 1, 8), block(CurveX(0), 4, 4), Step(),
        });
        // Runs for points 2, 6 and 10. Each round reads two pieces of two points, so the first
        // covers 2 to 5 and the last 10 to 13; points 14 to 16 follow in a full and a half piece.
        for (int point = 2; point <= 10; point += 4)
            rows.insert(rows.end(), {block(CurveX(point), 4, 4), block(CurveX(point + 2), 4, 4), Step()});
        rows.insert(rows.end(), {block(CurveX(14), 4, 4), block(CurveX(16), 4, 2), Step(), Do(RunEvents)});
    }
    return rows;
}
// clang-format on

const std::vector<Row>& ReadOutTable() {
    // Built on the first call and then reused by every pass, which works because no row changes
    // while it runs.
    static const std::vector<Row> table = BuildReadOut();
    return table;
}

// A row whose gate fails does nothing at all; a gated step does not move the gauge either.
void RunRow(Run& r, const Row& row) {
    if (row.gate && !row.gate(r)) return;
    switch (row.kind) {
        case Row::Kind::Command:
            // The command is sent in any case; the action runs only if it did not succeed, and a
            // row without one ignores the failure.
            if (SendCommand(r.ctx, row.command, r.watch) != hart::SUCCESS && row.action) row.action(r, row);
            break;
        case Row::Kind::Read:
            if (const auto text = ReadMemoryText(r.ctx, row.mem, r.watch))
                row.store(r, *text);
            else if (row.action)
                row.action(r, row);
            break;
        case Row::Kind::Block:
            // Blocks have no failure action: a piece that cannot be read leaves its members in the
            // image as they were.
            if (const auto bytes = ReadMemoryBlock(r.ctx, row.mem.area, row.mem.address, row.elemSize,
                                                   row.elemCount, r.watch))
                row.block(r, row, *bytes);
            break;
        case Row::Kind::Step:
            r.step();
            break;
        case Row::Kind::Do:
            row.action(r, row);
            break;
    }
}

}  // namespace

ReadOutOutcome ReadAllFromDevice(ProgramContext& ctx, BusySteps& busy) {
    Run run{ctx, busy, ctx.image().Values, ctx.memoryValues(), ctx.state(), {}};
    // Must exist before the first exchange and last past the final one, since it is asked at the
    // end whether the link was lost.
    const LinkSequence sequence(ctx);
    busy.begin(kReadOutSteps);
    // Once the link is lost the master refuses the remaining exchanges at once: their rows end
    // as failed reads (with the marks a failed read leaves) without sending anything.
    for (const Row& row : ReadOutTable()) RunRow(run, row);
    busy.end();
    return {run.watch.linkFailed, sequence.stopped()};
}

// Collects what it reads in optional values and stores range and unit only at the end, so one
// failed read does not disturb the others. Offset, gain and recipe number are stored on the way.
void ReadUserFunctionData(ProgramContext& ctx, BusySteps& busy, LinkWatch& watch) {
    ReadOutValues& v = ctx.image().Values;
    DeviceMemoryValues& m = ctx.memoryValues();
    int k = 1;
    busy.begin(kPv2Steps);
    busy.step(k);
    auto step = [&] { busy.step(++k); };

    // Only the PV2 recipes 5 and 6 exist; another number reads as a failed read.
    const int recipe = ctx.live().Cmd204Values.Pv2ActiveRecipe;
    if (recipe != 5 && recipe != 6) {
        // The gauge must be ended on this way out too, as the caller begins the next one. Range,
        // unit and recipe number stay as they were.
        busy.end();
        return;
    }
    auto byteAt = [&](int offset) -> std::optional<std::int16_t> {
        if (auto t =
                ReadMemoryText(ctx, {MemArea::Config, RecipeAddress(recipe, offset), HgsFormat::Byte}, watch))
            return TextToInt16(*t);
        return std::nullopt;
    };
    auto floatAt = [&](int offset) -> std::optional<float> {
        if (auto b = ReadMemoryBlock(ctx, MemArea::Config, RecipeAddress(recipe, offset), 4, 1, watch))
            return bytes::GetFloatLE(*b);
        return std::nullopt;
    };

    using namespace RecipeOffset;
    const auto transfer = byteAt(TransferFunctionCode);
    step();
    const auto unit = byteAt(ReadPvUnitsCode);
    step();
    std::optional<RecipeRecord> ranges;
    if (auto b = ReadMemoryBlock(ctx, MemArea::Config, RecipeAddress(recipe, UpperRangeValue), 4, 4, watch)) {
        // The 16 bytes are laid where the record has its four range values, so that the recipe
        // codec can decode them. The other fields come from zeros, and only these four are used.
        std::array<std::uint8_t, kRecipeRecordSize> block{};
        std::copy(b->begin(), b->end(), block.begin() + UpperRangeValue);
        ranges = UnpackRecipeRecord(block);
        v.OffsetValue2 = ranges->OffsetValue;
        v.GainValue2 = ranges->GainValue;
    }
    step();

    // A value that could not be read leaves its member as it was.
    std::optional<float> lower;
    std::optional<float> upper;
    // A nonzero transfer function means the range comes from the calibration curve. If the code
    // could not be read, neither branch below runs and no unit is set.
    const bool curve = transfer && *transfer != 0;
    if (curve) {
        const auto points = byteAt(CalibCurvePoints);
        step();
        // The curve holds points 0 to 16; another count reads as a failed read.
        const bool inCurve = points && *points >= 1 && *points <= kRecipeCurvePoints;
        // The range is the Y of the first and the last point in use: with 5 points, CurveY(0) and
        // CurveY(4). With a single point both ends are the same.
        if (inCurve) lower = floatAt(CurveY(0));
        step();
        if (inCurve) upper = floatAt(CurveY(*points - 1));
        step();
    } else if (transfer && ranges) {
        lower = ranges->LowerRangeValue;
        upper = ranges->UpperRangeValue;
    }
    // For this measurement type and later firmware the recipe's own range replaces the curve's. If
    // that range was not read, the curve's values are dropped as well and the stored range stays.
    if (m.FirmwareDate > kPv2RangeGateAfter && m.MeasType == kConsistency) {
        lower = ranges ? std::optional(ranges->LowerRangeValue) : std::nullopt;
        upper = ranges ? std::optional(ranges->UpperRangeValue) : std::nullopt;
    }
    v.RecipeNumber2 = static_cast<std::int16_t>(recipe);
    step();

    // Gives no value when the unit code was not read. For the custom unit the second output has a
    // text of its own, apart from the one command 176 serves.
    auto recipeUnit = [&]() -> std::optional<QString> {
        if (!unit) return std::nullopt;
        const QString text = HartUnitText(*unit);
        if (text != "CUSTOM") return text;
        ReadUnitsTxt2(ctx, &watch);
        return m.UnitsTxt2;
    };
    std::optional<QString> units;
    if (curve) {
        units = recipeUnit();
    } else if (transfer) {
        // Without a curve the unit is "FU", except for consistency, which takes the recipe's unit.
        // If that unit code was not read, "FU" is dropped too and Units2Text keeps its earlier
        // text.
        units = QString("FU");
        // A failed read hands back no text and keeps the type.
        if (const QString type = ReadMeasType(ctx, &watch); !type.isEmpty()) m.MeasType = TextToInt16(type);
        if (m.MeasType == kConsistency) units = recipeUnit();
    }
    step();

    Loop2Settings& loop2 = ctx.live().Loop2Settings;
    if (upper) loop2.UpperRangeValue2 = *upper;
    if (lower) loop2.LowerRangeValue2 = *lower;
    if (units) v.Units2Text = *units;
    busy.end();
}
