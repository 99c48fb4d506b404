/*
 * Moves output function parameters between the shared state and the transmitter's memory, and
 * replays such a function on records already in the store. The two halves share only the
 * conversion between a float and its four bytes, lowest byte first. Words 246 and 247 carry one
 * parameter per transaction and go on after a failure, keeping the first failure's text. The
 * recalculation maps each data frame's values, makes room for the result item where it is absent,
 * then stores the new value and renews the checksum.
 */
#include "logreader/device/SpecialFunctions.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "logreader/link/CompanionHart.h"
#include "logreader/log/ItemNames.h"
#include "logreader/log/LogDecodeState.h"
#include "logreader/log/RecordStore.h"

namespace {

constexpr int kMaxRecordItems = 24;
constexpr int kItemCountAt = 8;
// A data frame holds the item count at byte 8, the item numbers from byte 9, their values in the
// same order, and the check byte last.
constexpr int kItemsAt = 9;

float SingleAt(const std::uint8_t* bytes) {
    std::uint32_t bits = 0;
    // Taking the highest byte first undoes the little-endian order: 00 00 80 3F becomes
    // 0x3F800000, which is 1.0.
    for (int i = 3; i >= 0; --i) bits = bits << 8 | bytes[i];
    return std::bit_cast<float>(bits);
}

void PutSingle(std::uint8_t* bytes, float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// `value` is assigned only after a successful transaction; word 247 relies on this to keep a
// parameter whose read failed.
bool ReadSingle(CompanionHart& hart, std::uint32_t address, float& value) {
    hart.MemoryRead.Access = {kFunctionArea, address, 4, 1};
    if (hart.HartTransaction(151) != 0) return false;
    value = SingleAt(hart.ReadResult.Data.data());
    return true;
}

// Where a data record's values lie: the value offset of each listed item, -1 when absent.
struct RecordLayout {
    int valuesAt = 0;   // first value byte (right after the item numbers)
    int valuesEnd = 0;  // one past the last value byte
    int count = 0;
    std::array<int, kItemCount> at{};
};

// False for a record whose items or values do not fit its length.
bool ReadLayout(const LogFrame& f, RecordLayout& layout) {
    const int end = FrameLength(f) - 1;  // the check byte
    layout.count = f[kItemCountAt];
    layout.valuesAt = kItemsAt + layout.count;
    // The count byte and the whole item list must lie before the check byte: with 3 items the
    // values begin at 12, so a frame shorter than 13 bytes is rejected.
    if (end <= kItemCountAt || layout.valuesAt > end) return false;
    layout.at.fill(-1);
    int position = layout.valuesAt;
    for (int i = 0; i < layout.count; ++i) {
        const int item = f[static_cast<std::size_t>(kItemsAt + i)];
        // A number beyond the item table has no entry in `at` and is passed over without moving
        // the value position.
        if (item >= kItemCount) continue;
        const int size = ItemValueSize(item);
        if (position + size > end) return false;
        // Of an item listed twice the first value counts, but the second still takes up its bytes.
        if (layout.at[static_cast<std::size_t>(item)] < 0) layout.at[static_cast<std::size_t>(item)] = position;
        position += size;
    }
    layout.valuesEnd = position;
    return true;
}

// Adds item `calc` with the value 0 after the last item number and the last value.
bool InsertItem(LogFrame& f, const RecordLayout& layout, int calc) {
    const int length = FrameLength(f);
    // The new item needs one byte for its number and four for its value, and the total length must
    // still fit the single length byte.
    if (layout.count >= kMaxRecordItems || length + 5 > 255) return false;
    std::vector<std::uint8_t> out(f.begin(), f.begin() + length - 1);
    out.insert(out.begin() + layout.valuesAt, static_cast<std::uint8_t>(calc));
    // The inserted item number has moved every value up by one, hence the + 1. With two 4-byte
    // values the number goes to byte 11 and the new value to bytes 20..23.
    out.insert(out.begin() + layout.valuesEnd + 1, 4, std::uint8_t{0});
    out[kItemCountAt] = static_cast<std::uint8_t>(layout.count + 1);
    out[2] = static_cast<std::uint8_t>(length + 5);
    // The copy left the old check byte out, so the frame stays without a valid one until the
    // caller sets the checksum.
    std::fill(f.begin(), f.end(), 0);
    std::copy(out.begin(), out.end(), f.begin());
    return true;
}

}  // namespace

std::string FunctionParameterName(int f, int p) {
    static constexpr const char* kNames[] = {"FuAM", "FuBM", "FuCM", "FuDM", "FuN"};
    return kNames[std::clamp(p, 0, kFunctionParameters - 1)] + std::to_string(f + 1);
}

void CarrySpecialFunctionWord(std::int32_t commandWord, CompanionHart& hart, int portNumber,
                              SpecialFunctionState& state) {
    state.Failure.clear();
    const auto failed = [&](int f, std::size_t p) {
        if (state.Failure.empty())
            state.Failure = FunctionParameterName(f, int(p)) + ": " + hart.FailureText(portNumber);
    };
    if (commandWord == 246) {
        const int f = std::clamp(state.SelectedFunction.load(), 0, kOutputFunctions - 1);
        const auto& written = state.FunctionParameters[static_cast<std::size_t>(f)];
        const auto& addresses = SpecialFunctionAddresses[static_cast<std::size_t>(f)];
        // A refused write counts even when the value read back happens to be the one sent.
        std::array<bool, kFunctionParameters> refused{};
        for (std::size_t p = 0; p < kFunctionParameters; ++p) {
            hart.MemoryWrite.Access = {kFunctionArea, addresses[p], 4, 1};
            PutSingle(hart.MemoryWrite.Payload.data(), written[p]);
            // `Done` is asked only after a transaction that returned 0; either failure marks the
            // parameter as refused, and the remaining ones are still sent.
            refused[p] = hart.HartTransaction(150) != 0 || !hart.Done();
            if (refused[p]) failed(f, p);
        }
        for (std::size_t p = 0; p < kFunctionParameters; ++p) {
            float back = 0;
            const bool read = ReadSingle(hart, addresses[p], back);
            if (!read) failed(f, p);
            // Comparing bits rather than floats lets a NaN match itself and tells -0 from 0. Each
            // parameter adds at most one to the count, which is not reset here.
            if (refused[p] || !read ||
                std::bit_cast<std::uint32_t>(back) != std::bit_cast<std::uint32_t>(written[p]))
                ++state.MismatchCount;
        }
    } else if (commandWord == 247) {
        for (std::size_t f = 0; f < kOutputFunctions; ++f)
            for (std::size_t p = 0; p < kFunctionParameters; ++p) {
                state.ParameterRead[f][p] =
                    ReadSingle(hart, SpecialFunctionAddresses[f][p], state.FunctionParameters[f][p]);
                if (!state.ParameterRead[f][p]) failed(int(f), p);
            }
    }
}

long RecalculateCalcItem(RecordStore& store, LogDecodeState& decode,
                         const std::array<float, kFunctionParameters>& parameters, int calcItem) {
    const float a = parameters[0], b = parameters[1], c = parameters[2], d = parameters[3];
    const float n = parameters[kParamFuN];
    // The first variable is required whatever its coefficient, the other three only when theirs is
    // not zero.
    const bool needed[4] = {true, b != 0.0f, c != 0.0f, d != 0.0f};
    const float coefficient[4] = {a, b, c, d};
    long changed = 0;
    RecordLayout layout;
    for (long i = 0; i < store.RecordCount(); ++i) {
        LogFrame& f = store.Record(i);
        if (f[1] != kFrameKindData || !ReadLayout(f, layout)) continue;
        bool complete = true;
        for (std::size_t v = 0; v < 4; ++v)
            if (needed[v] && layout.at[static_cast<std::size_t>(kFunctionVariableItems[v])] < 0) complete = false;
        if (!complete) continue;
        if (layout.at[static_cast<std::size_t>(calcItem)] < 0) {
            // Inserting shifts the values, so the layout has to be read again before any offset in
            // it is used.
            if (!InsertItem(f, layout, calcItem) || !ReadLayout(f, layout)) continue;
            decode.MarkLogged(calcItem);
            // A row more than the diagram has would have no place.
            if (std::count(decode.ItemShownOnDiagram.begin(), decode.ItemShownOnDiagram.end(), true) < kDiagramRows)
                decode.ItemShownOnDiagram[static_cast<std::size_t>(calcItem)] = true;
        }
        // The sum starts at the constant and stays in single precision: FuN 1, FuA 2 and an item
        // value of 3 give 7.
        float value = n;
        for (std::size_t v = 0; v < 4; ++v) {
            const int at = layout.at[static_cast<std::size_t>(kFunctionVariableItems[v])];
            if (at >= 0) value = value + coefficient[v] * SingleAt(&f[static_cast<std::size_t>(at)]);
        }
        PutSingle(&f[static_cast<std::size_t>(layout.at[static_cast<std::size_t>(calcItem)])], value);
        // The checksum comes last because it has to cover the value just stored.
        SetFrameChecksum(f);
        ++changed;
    }
    return changed;
}
