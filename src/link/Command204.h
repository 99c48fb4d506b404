#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Command 204 reads values chosen by one-byte value ids (the transmitter's data-item numbers);
// the answer carries them one after the other, least significant byte first.

struct Cmd204Request {
    std::uint8_t Cmd204Format = 0;  // 1: a list of one-byte ids
    std::uint8_t Cmd204Count = 0;   // number of ids sent
    std::vector<std::uint8_t> Cmd204Ids;
    bool operator==(const Cmd204Request&) const = default;
};

// The values an answer carried. A member keeps its value until an answer carries its id again.
// Texts are the transmitter's bytes (the system's 8-bit code page), trailing blanks removed.
struct Cmd204Values {
    std::uint8_t TUnit = 0;                  // id 3
    std::string Tag;                         // id 4, 8 characters
    std::string Message;                     // id 5, 32
    std::string Description;                 // id 6, 16
    std::array<std::uint8_t, 3> HartDate{};  // id 7: day, month, year - 1900
    std::string DeviceCode;                  // id 8, 8
    std::string SelectionCode;               // id 9, 23
    std::string Model;                       // id 10, 16
    std::int32_t RTC = 0;                    // id 34
    std::int32_t OpTime = 0;                 // id 35
    float Firmware = 0;                      // id 36, the integer held as a float
    std::int32_t DeviceID = 0;               // id 38
    std::int32_t FinalAssemblyNumber = 0;    // id 39
    std::uint8_t Recipe = 0;                 // id 55
    std::uint8_t Pv2ActiveRecipe = 0;        // id 168: the active PV2 recipe, 5 or 6
    std::array<float, 170> FloatValue{};     // the float ids (13, 14, 48, ..., 167, 169), by id

    bool operator==(const Cmd204Values&) const = default;
};

// What an id takes from the answer.
enum class Cmd204Kind { Nothing, Byte, Text, Date, Int32, Int32AsFloat, Float };
struct Cmd204Layout {
    Cmd204Kind kind;
    int chars = 0;  // characters of a text; the answer holds one byte more
};
Cmd204Layout Cmd204LayoutOf(std::uint8_t id);

constexpr std::uint8_t kPv2ActiveRecipeId = 168;
constexpr std::size_t kCmd204SkippedBytes = 6;  // answer data bytes before the first value

// The program's one selection: format 1, one id, 168.
void SetCmd204Selection(Cmd204Request& request);

// Appends the request data: format, count, then `Cmd204Count` ids. False, nothing appended,
// when the request names more ids than it holds or more than a request carries.
bool AppendCmd204RequestData(const Cmd204Request& request, std::vector<std::uint8_t>& data);

// Decodes a command-204 answer standing in the received frame from `parsePos` (the answer's
// data byte 6) for every id of `Cmd204Ids`, and leaves `parsePos` behind the last value.
// A value whose bytes lie beyond the frame is not stored (a text keeps what lies within), nor a
// 32-bit integer whose most significant byte is 0x80 or more; the position still advances.
// Returns the date of id 7 when one was stored, for the caller's HART date.
std::optional<std::array<std::uint8_t, 3>> ReadHartCommand204SelectedValues(
    std::span<const std::uint8_t> rxFrame, int& parsePos, const Cmd204Request& request, Cmd204Values& values);
