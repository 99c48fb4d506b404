#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

// The HART statistics counters: one per named result, one per device-status bit, the frames
// (Total) and the repeated attempts (Re). The link counts here; the statistics window shows
// them and derives the error total and the OK percentage.
enum class HartCounter {
    INVALID_SELECTION,
    PASSED_PARAMETER_TOO_LARGE,
    PASSED_PARAMETER_TOO_SMALL,
    SAMPLE_NOT_TAKEN,
    EE_BUSY,
    CORR_TOO_BIG,
    BOTH_RANGE_VALUES_OUT_OF_LIMITS,
    CALIB_OUT,
    TRANSMITTER_SPECIFIC_COMMAND_ERROR,
    COMMAND_NOT_IMPLEMENTED,
    REPEAT_CAL,
    IN_WRITE_PROTECT_MODE,
    EEPROM_BUSY,
    PULP_NOT_ALLOWED,
    RECIPE_NOT_CALIBRATED,
    APPLIED_PROCESS_TOO_HIGH,
    LOWER_RANGE_VALUE_TOO_HIGH,
    APPLIED_PROCESS_TOO_LOW,
    LOWER_RANGE_VALUE_TOO_LOW,
    IN_MULTIDROP_MODE,
    UPPER_RANGE_VALUE_TOO_HIGH,
    CHECKSUM_ERROR,
    SPAN_TOO_SMALL,
    INVALID_TRANFER_FUNCTION,
    FRAMING_ERROR,
    UNKNOWNERROR,
    TOO_MANY_CHARS,
    TOO_FEW_CHARS,
    NO_ANSWER,
    FRAME_ERROR,
    CSUM_ERROR,
    OVERFLOW,
    DEVICE_MALFUNCTION,
    CONFIGURATION_CHANGED,
    COLD_START,
    MORE_STATUS_AVAILABLE,
    OUTPUT_CURRENT_FIXED,
    ANALOG_OUTPUT_SATURATED,
    NON_PRIM_VAR_OUT_OF_LMTS,
    PRIMARY_VAR_OUT_OF_LIMITS,
    Re,
    Total,
    Count_
};

inline constexpr std::size_t kHartCounterCount = static_cast<std::size_t>(HartCounter::Count_);

class HartMonitorCounters : public QObject {
    Q_OBJECT
  public:
    // The frame total never passes this: two below the largest 32-bit value.
    static constexpr std::int32_t kTotalCap = 2147483645;

    std::int32_t value(HartCounter counter) const { return counts_[index(counter)]; }
    // Adds 1; a counter at the 32-bit limit stays there, the total at its cap.
    void increment(HartCounter counter);
    void set(HartCounter counter, std::int32_t value);
    // Total transmission errors: the nine link-error counters.
    std::int64_t Err() const;
    // (Total - Err) / Total x 100 in single precision; nullopt while Total is 0.
    std::optional<float> OkPercent() const;
    // The Reset of the statistics window: 35 counters and the totals to 0, in its order;
    // EE_BUSY, CORR_TOO_BIG, CALIB_OUT, REPEAT_CAL and SAMPLE_NOT_TAKEN keep their counts.
    void Reset();
    // Every count back to 0, as when the statistics window is unloaded.
    void clearAll();

    // The counter's name as the statistics window names its field after "txt".
    static const char* Name(HartCounter counter);
    // The counter of a result code that has one of its own.
    static std::optional<HartCounter> ForResult(int code);
    // The device-status bits, most significant first, with their counters.
    static std::span<const std::pair<std::uint8_t, HartCounter>> StatusBits();
    // The counters whose sum is the total of transmission errors.
    static std::span<const HartCounter> ErrorCounters();

  signals:
    void changed();

  private:
    static std::size_t index(HartCounter c) { return static_cast<std::size_t>(c); }
    std::array<std::int32_t, kHartCounterCount> counts_{};
};
