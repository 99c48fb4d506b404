/*
 * Counts how exchanges with the transmitter ended, one counter per result code or status bit, plus
 * totals, and derives an error sum and a success percentage. A result code is turned into its
 * counter by ForResult() and a status byte by the StatusBits() table; increment() then adds one.
 * Single changes pass through set(), which caps Total and emits changed(), while clearAll() writes
 * the counts directly. The constant tables tie each counter to its name, result and role, and
 * compile-time checks keep the main table in step with the enum.
 */
#include "link/HartMonitorCounters.h"

#include <limits>

namespace {

// One counter with its display name and the result code that ForResult() maps to it.
struct CounterRow {
    HartCounter counter;
    const char* name;
    int result;  // 0 for the status bits and the totals
};

// Name() uses the counter as an index into this table, so a new counter needs its row at the same
// position as in the enum. The nonzero results are all different, so a code leads to one counter
// at most.
constexpr CounterRow kRows[] = {
    {HartCounter::INVALID_SELECTION, "INVALID_SELECTION", 2},
    {HartCounter::PASSED_PARAMETER_TOO_LARGE, "PASSED_PARAMETER_TOO_LARGE", 3},
    {HartCounter::PASSED_PARAMETER_TOO_SMALL, "PASSED_PARAMETER_TOO_SMALL", 4},
    {HartCounter::SAMPLE_NOT_TAKEN, "SAMPLE_NOT_TAKEN", 5},
    {HartCounter::EE_BUSY, "EE_BUSY", 11},
    {HartCounter::CORR_TOO_BIG, "CORR_TOO_BIG", 12},
    {HartCounter::BOTH_RANGE_VALUES_OUT_OF_LIMITS, "BOTH_RANGE_VALUES_OUT_OF_LIMITS", 13},
    {HartCounter::CALIB_OUT, "CALIB_OUT", 61},
    {HartCounter::TRANSMITTER_SPECIFIC_COMMAND_ERROR, "TRANSMITTER_SPECIFIC_COMMAND_ERROR", 62},
    {HartCounter::COMMAND_NOT_IMPLEMENTED, "COMMAND_NOT_IMPLEMENTED", 64},
    {HartCounter::REPEAT_CAL, "REPEAT_CAL", 71},
    {HartCounter::IN_WRITE_PROTECT_MODE, "IN_WRITE_PROTECT_MODE", 72},
    {HartCounter::EEPROM_BUSY, "EEPROM_BUSY", 81},
    {HartCounter::PULP_NOT_ALLOWED, "PULP_NOT_ALLOWED", 82},
    {HartCounter::RECIPE_NOT_CALIBRATED, "RECIPE_NOT_CALIBRATED", 83},
    {HartCounter::APPLIED_PROCESS_TOO_HIGH, "APPLIED_PROCESS_TOO_HIGH", 91},
    {HartCounter::LOWER_RANGE_VALUE_TOO_HIGH, "LOWER_RANGE_VALUE_TOO_HIGH", 92},
    {HartCounter::APPLIED_PROCESS_TOO_LOW, "APPLIED_PROCESS_TOO_LOW", 101},
    {HartCounter::LOWER_RANGE_VALUE_TOO_LOW, "LOWER_RANGE_VALUE_TOO_LOW", 102},
    {HartCounter::IN_MULTIDROP_MODE, "IN_MULTIDROP_MODE", 111},
    {HartCounter::UPPER_RANGE_VALUE_TOO_HIGH, "UPPER_RANGE_VALUE_TOO_HIGH", 112},
    {HartCounter::CHECKSUM_ERROR, "CHECKSUM_ERROR", 136},
    {HartCounter::SPAN_TOO_SMALL, "SPAN_TOO_SMALL", 141},
    {HartCounter::INVALID_TRANFER_FUNCTION, "INVALID_TRANFER_FUNCTION", 142},
    {HartCounter::FRAMING_ERROR, "FRAMING_ERROR", 144},
    {HartCounter::UNKNOWNERROR, "UNKNOWNERROR", 1000},
    {HartCounter::TOO_MANY_CHARS, "TOO_MANY_CHARS", 1001},
    {HartCounter::TOO_FEW_CHARS, "TOO_FEW_CHARS", 1002},
    {HartCounter::NO_ANSWER, "NO_ANSWER", 1003},
    {HartCounter::FRAME_ERROR, "FRAME_ERROR", 1004},
    {HartCounter::CSUM_ERROR, "CSUM_ERROR", 1005},
    {HartCounter::OVERFLOW, "OVERFLOW", 1006},
    {HartCounter::DEVICE_MALFUNCTION, "DEVICE_MALFUNCTION", 0},
    {HartCounter::CONFIGURATION_CHANGED, "CONFIGURATION_CHANGED", 0},
    {HartCounter::COLD_START, "COLD_START", 0},
    {HartCounter::MORE_STATUS_AVAILABLE, "MORE_STATUS_AVAILABLE", 0},
    {HartCounter::OUTPUT_CURRENT_FIXED, "OUTPUT_CURRENT_FIXED", 0},
    {HartCounter::ANALOG_OUTPUT_SATURATED, "ANALOG_OUTPUT_SATURATED", 0},
    {HartCounter::NON_PRIM_VAR_OUT_OF_LMTS, "NON_PRIM_VAR_OUT_OF_LMTS", 0},
    {HartCounter::PRIMARY_VAR_OUT_OF_LIMITS, "PRIMARY_VAR_OUT_OF_LIMITS", 0},
    {HartCounter::Re, "Re", 0},
    {HartCounter::Total, "Total", 0},
};
// With a row missing, Name() would read past the end of the table for the last counters.
static_assert(std::size(kRows) == kHartCounterCount);
// Compares each row's counter with its position. Two swapped rows would keep the size right but
// give both counters the wrong name.
constexpr bool RowsInEnumOrder() {
    for (std::size_t i = 0; i < std::size(kRows); ++i)
        if (kRows[i].counter != static_cast<HartCounter>(i)) return false;
    return true;
}
static_assert(RowsInEnumOrder());

// Each bit has its own counter, so one status byte can stand for several: 0x48 is
// CONFIGURATION_CHANGED (0x40) together with OUTPUT_CURRENT_FIXED (0x08).
constexpr std::pair<std::uint8_t, HartCounter> kStatusBits[] = {
    {0x80, HartCounter::DEVICE_MALFUNCTION},
    {0x40, HartCounter::CONFIGURATION_CHANGED},
    {0x20, HartCounter::COLD_START},
    {0x10, HartCounter::MORE_STATUS_AVAILABLE},
    {0x08, HartCounter::OUTPUT_CURRENT_FIXED},
    {0x04, HartCounter::ANALOG_OUTPUT_SATURATED},
    {0x02, HartCounter::NON_PRIM_VAR_OUT_OF_LMTS},
    {0x01, HartCounter::PRIMARY_VAR_OUT_OF_LIMITS},
};

// The counters that Err() adds up and that therefore lower OkPercent(). Refused commands, such as
// COMMAND_NOT_IMPLEMENTED, are not among them.
constexpr HartCounter kErrorCounters[] = {
    HartCounter::FRAMING_ERROR, HartCounter::CHECKSUM_ERROR, HartCounter::TOO_MANY_CHARS,
    HartCounter::TOO_FEW_CHARS, HartCounter::NO_ANSWER,      HartCounter::FRAME_ERROR,
    HartCounter::CSUM_ERROR,    HartCounter::OVERFLOW,       HartCounter::UNKNOWNERROR,
};

using C = HartCounter;
// SAMPLE_NOT_TAKEN, EE_BUSY, CORR_TOO_BIG, CALIB_OUT and REPEAT_CAL are not listed and keep their
// counts through Reset(). Total comes last, so it reaches zero only after the error counters have.
constexpr HartCounter kResetOrder[] = {
    C::FRAMING_ERROR,
    C::CHECKSUM_ERROR,
    C::INVALID_SELECTION,
    C::PASSED_PARAMETER_TOO_LARGE,
    C::PASSED_PARAMETER_TOO_SMALL,
    C::TRANSMITTER_SPECIFIC_COMMAND_ERROR,
    C::IN_WRITE_PROTECT_MODE,
    C::COMMAND_NOT_IMPLEMENTED,
    C::EEPROM_BUSY,
    C::PULP_NOT_ALLOWED,
    C::RECIPE_NOT_CALIBRATED,
    C::APPLIED_PROCESS_TOO_HIGH,
    C::LOWER_RANGE_VALUE_TOO_HIGH,
    C::APPLIED_PROCESS_TOO_LOW,
    C::LOWER_RANGE_VALUE_TOO_LOW,
    C::IN_MULTIDROP_MODE,
    C::UPPER_RANGE_VALUE_TOO_HIGH,
    C::BOTH_RANGE_VALUES_OUT_OF_LIMITS,
    C::SPAN_TOO_SMALL,
    C::INVALID_TRANFER_FUNCTION,
    C::DEVICE_MALFUNCTION,
    C::CONFIGURATION_CHANGED,
    C::COLD_START,
    C::MORE_STATUS_AVAILABLE,
    C::OUTPUT_CURRENT_FIXED,
    C::ANALOG_OUTPUT_SATURATED,
    C::NON_PRIM_VAR_OUT_OF_LMTS,
    C::PRIMARY_VAR_OUT_OF_LIMITS,
    C::TOO_MANY_CHARS,
    C::TOO_FEW_CHARS,
    C::NO_ANSWER,
    C::FRAME_ERROR,
    C::CSUM_ERROR,
    C::OVERFLOW,
    C::UNKNOWNERROR,
    C::Re,
    C::Total,
};
static_assert(std::size(kResetOrder) == 35 + 2);

}  // namespace

// At its limit a count stays as it is, but changed() is still emitted. Total stops earlier, at
// kTotalCap, because set() cuts it back.
void HartMonitorCounters::increment(HartCounter counter) {
    const std::int32_t v = value(counter);
    // Saturate rather than overflow: a count near the limit must not break an exchange.
    set(counter, v == std::numeric_limits<std::int32_t>::max() ? v : v + 1);
}

// Only Total is capped; other counters take the value as given. Listeners are told even when the
// value is the same as before.
void HartMonitorCounters::set(HartCounter counter, std::int32_t value) {
    if (counter == HartCounter::Total && value > kTotalCap) value = kTotalCap;
    counts_[index(counter)] = value;
    emit changed();
}

// Summed in 64 bits, since two counters at the 32-bit limit would already overflow a 32-bit sum.
std::int64_t HartMonitorCounters::Err() const {
    std::int64_t sum = 0;
    for (HartCounter c : kErrorCounters) sum += value(c);
    return sum;
}

// With Total 200 and an error sum of 5 the result is (200 - 5) / 200 * 100 = 97.5.
std::optional<float> HartMonitorCounters::OkPercent() const {
    const std::int32_t total = value(HartCounter::Total);
    // Nothing counted yet means no percentage, and the division below never sees a zero.
    if (total == 0) return std::nullopt;
    const float t = static_cast<float>(total);
    return (t - static_cast<float>(Err())) / t * 100.0f;
}

// Goes through set(), so changed() is emitted once per listed counter and a listener can see a
// half-finished reset in between.
void HartMonitorCounters::Reset() {
    for (HartCounter c : kResetOrder) set(c, 0);
}

// Unlike Reset(), this zeroes every counter and emits changed() just once, after all of them are
// zero.
void HartMonitorCounters::clearAll() {
    counts_.fill(0);
    emit changed();
}

// The name is a string literal, so the pointer stays valid and the caller must not free it.
const char* HartMonitorCounters::Name(HartCounter counter) {
    return kRows[index(counter)].name;
}

std::optional<HartCounter> HartMonitorCounters::ForResult(int code) {
    // Zero marks the rows without a result code, so without this test a successful exchange would
    // match DEVICE_MALFUNCTION, the first such row.
    if (code == 0) return std::nullopt;
    for (const CounterRow& row : kRows)
        if (row.result == code) return row.counter;
    // A code with no row, such as 7, has no counter; the caller must handle the empty result.
    return std::nullopt;
}

// The span refers to a constant table that lasts as long as the program, so callers may keep it.
std::span<const std::pair<std::uint8_t, HartCounter>> HartMonitorCounters::StatusBits() {
    return kStatusBits;
}

std::span<const HartCounter> HartMonitorCounters::ErrorCounters() {
    return kErrorCounters;
}
