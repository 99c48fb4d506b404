#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

class CompanionHart;
class RecordStore;
struct LogDecodeState;

// The parameters of the transmitter's output functions FTV, FTV2 and FTV3: five singles each,
// FuA..FuD (the coefficients of the logged items FuA..FuD) and FuN (the constant).
inline constexpr int kOutputFunctions = 3;
inline constexpr int kFunctionParameters = 5;
inline constexpr int kParamFuN = 4;  // 0..3 FuA..FuD
using FunctionParameterTable = std::array<std::array<float, kFunctionParameters>, kOutputFunctions>;

// Area 3 addresses, by function and parameter (FuA, FuB, FuC, FuD, FuN).
inline constexpr std::uint16_t kFunctionArea = 3;
inline constexpr std::array<std::array<std::uint32_t, kFunctionParameters>, kOutputFunctions>
    SpecialFunctionAddresses = {{{3276, 3280, 3284, 3390, 3296},
                                 {916, 920, 924, 3414, 3300},
                                 {3896, 3900, 3904, 3908, 3912}}};

// Items the functions read and the items they are simulated into.
inline constexpr std::array<int, 4> kFunctionVariableItems = {116, 117, 118, 145};
inline constexpr int kFirstCalcItem = 164;

// What the output simulation dialog and the link thread share for words 246 and 247.
struct SpecialFunctionState {
    FunctionParameterTable FunctionParameters{};
    // Which parameters the last word 247 read; one whose read failed keeps its old value.
    std::array<std::array<bool, kFunctionParameters>, kOutputFunctions> ParameterRead{};
    std::atomic<int> SelectedFunction{0};
    std::atomic<int> MismatchCount{0};
    // The first parameter a word could not write or read, and why ("FuAM1: the device (COM5)
    // answered response code 7 (in write protect mode)"); empty when every one went through.
    // Written by the link thread before it clears the word.
    std::string Failure;
    // The link thread carried the last word out (a word handed back unconnected is not).
    std::atomic<bool> Carried{false};
};

// The link thread's part: 246 writes the selected function's five parameters and reads them
// back, counting every one that was refused, differs or cannot be read back; 247 reads all
// fifteen (a parameter whose read fails keeps its value and is marked not read).
void CarrySpecialFunctionWord(std::int32_t commandWord, CompanionHart& hart, int portNumber,
                              SpecialFunctionState& state);

// The message name of parameter p (FuA..FuD, FuN) of function f: "FuAM1" .. "FuN3".
std::string FunctionParameterName(int f, int p);

// Simulates function parameters (FuA..FuD, FuN) into item `calcItem` of every data record:
// FuN + FuA x FuA-item + ..., in single precision; a coefficient of 0 makes its variable
// optional. The item is added to a record that lacks it while the record has room (fewer than
// 24 items, at most 255 bytes); records without a needed variable stay as they are. The
// checksum is made again. Returns the number of records changed.
long RecalculateCalcItem(RecordStore& store, LogDecodeState& decode,
                         const std::array<float, kFunctionParameters>& parameters, int calcItem);
