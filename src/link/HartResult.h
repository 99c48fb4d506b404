#pragma once

#include <cstdint>

// The result of one HART exchange: 0 success, a response code of the transmitter mapped by
// command, or one of the link's own codes from 1000 on. Never an exception.
using HartResult = std::int16_t;

namespace hart {

inline constexpr HartResult SUCCESS = 0;
inline constexpr HartResult INVALID_SELECTION = 2;
inline constexpr HartResult PASSED_PARAMETER_TOO_LARGE = 3;
inline constexpr HartResult PASSED_PARAMETER_TOO_SMALL = 4;
inline constexpr HartResult SAMPLE_NOT_TAKEN = 5;
inline constexpr HartResult EE_BUSY = 11;
inline constexpr HartResult CORR_TOO_BIG = 12;
inline constexpr HartResult BOTH_RANGE_VALUES_OUT_OF_LIMITS = 13;
inline constexpr HartResult CALIB_OUT = 61;
inline constexpr HartResult TRANSMITTER_SPECIFIC_COMMAND_ERROR = 62;
inline constexpr HartResult COMMAND_NOT_IMPLEMENTED = 64;
inline constexpr HartResult REPEAT_CAL = 71;
inline constexpr HartResult IN_WRITE_PROTECT_MODE = 72;
inline constexpr HartResult EEPROM_BUSY = 81;
inline constexpr HartResult PULP_NOT_ALLOWED = 82;
inline constexpr HartResult RECIPE_NOT_CALIBRATED = 83;
inline constexpr HartResult APPLIED_PROCESS_TOO_HIGH = 91;
inline constexpr HartResult LOWER_RANGE_VALUE_TOO_HIGH = 92;
inline constexpr HartResult APPLIED_PROCESS_TOO_LOW = 101;
inline constexpr HartResult LOWER_RANGE_VALUE_TOO_LOW = 102;
inline constexpr HartResult IN_MULTIDROP_MODE = 111;
inline constexpr HartResult UPPER_RANGE_VALUE_TOO_HIGH = 112;
inline constexpr HartResult CHECKSUM_ERROR = 136;
inline constexpr HartResult SPAN_TOO_SMALL = 141;
inline constexpr HartResult INVALID_TRANFER_FUNCTION = 142;
inline constexpr HartResult FRAMING_ERROR = 144;
inline constexpr HartResult UNKNOWNERROR = 1000;
inline constexpr HartResult TOO_MANY_CHARS = 1001;
inline constexpr HartResult TOO_FEW_CHARS = 1002;
// No exchange yields it: a call made while another exchange runs, or after the program began
// to end, is refused with it.
inline constexpr HartResult NO_ANSWER = 1003;
// No exchange yields it: a request whose data cannot be built is refused with it, unsent.
inline constexpr HartResult FRAME_ERROR = 1004;
inline constexpr HartResult CSUM_ERROR = 1005;
inline constexpr HartResult OVERFLOW = 1006;

// Device status in an answer without response code: 0xF00 plus the status byte, until
// ClassifyResult has counted its bits.
inline constexpr int DEVICE_STATUS_BASE = 0xF00;

}  // namespace hart
