#pragma once

// The byte level of HART as a slave sees it: finding request frames in the received bytes,
// building answer frames, the XOR check byte and packed ASCII.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

inline constexpr std::uint8_t kPreamble = 0xFF;
inline constexpr std::uint8_t kShortRequest = 0x02;
inline constexpr std::uint8_t kLongRequest = 0x82;
inline constexpr std::uint8_t kShortAnswer = 0x06;
inline constexpr std::uint8_t kLongAnswer = 0x86;
inline constexpr std::uint8_t kShortBurst = 0x01;
inline constexpr std::uint8_t kLongBurst = 0x81;
inline constexpr std::uint8_t kBurstBit = 0x40;

std::uint8_t XorOf(std::span<const std::uint8_t> bytes);

// Packed ASCII: four six-bit characters in three bytes. The text is cut or padded with blanks
// to `characters` (a multiple of four).
std::vector<std::uint8_t> PackAscii(std::string_view text, std::size_t characters);
std::string UnpackAscii(std::span<const std::uint8_t> bytes);

// One request frame as received, from its delimiter through its check byte.
struct Request {
    bool longFrame = false;
    std::array<std::uint8_t, 5> address{};  // short frames use element 0 (the polling address)
    std::uint8_t command = 0;
    std::vector<std::uint8_t> data;
    bool checksumOk = false;
    std::vector<std::uint8_t> raw;
};

// Collects received bytes and takes complete requests out of them. A request counts only after
// at least two preambles, so the byte the master sends after each frame is skipped.
class RequestReader {
  public:
    std::vector<Request> feed(std::span<const std::uint8_t> bytes);
    // Forgets a partly received frame (a pause on the line ends it).
    void reset() { buffer_.clear(); }
    bool pending() const { return !buffer_.empty(); }
    std::size_t buffered() const { return buffer_.size(); }

  private:
    std::vector<std::uint8_t> buffer_;
};

struct AnswerFrame {
    bool longFrame = false;
    bool burst = false;  // a burst frame (0x01 / 0x81) instead of an answer
    std::array<std::uint8_t, 5> address{};
    std::uint8_t command = 0;
    std::uint8_t responseCode = 0;
    std::uint8_t deviceStatus = 0;
    std::vector<std::uint8_t> data;

    // Preambles, delimiter, address, command, byte count, the two status bytes, data, check byte.
    std::vector<std::uint8_t> encode(int preambles) const;
};

}  // namespace sim
