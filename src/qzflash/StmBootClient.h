#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/Clock.h"
#include "platform/serial/SerialDevice.h"
#include "qzflash/QzFlash.h"

namespace qzflash {

inline constexpr std::uint8_t kAck = 0x79;
inline constexpr std::uint8_t kNack = 0x1F;

inline constexpr std::uint32_t kFlashBase = 0x08000000;
inline constexpr std::uint32_t kWindowEnd = 0x08040000;  // the first 256 KiB are programmable
inline constexpr std::uint32_t kBlock = 256;

// Results of the six functions.
inline constexpr std::int32_t kDone = 0;
inline constexpr std::int32_t kNoPort = -1;
inline constexpr std::int32_t kFileOpen = -7;
inline constexpr std::int32_t kFileUnusable = -8;
inline constexpr std::int32_t kOutsideWindow = -9;
inline constexpr std::int32_t kBadAnswer = -10;
inline constexpr std::int32_t kAnsweredNack = 246;
inline constexpr std::int32_t kWrongAnswer = 251;
inline constexpr std::int32_t kNoAnswer = 254;

// The XOR of the bytes, from 0.
std::uint8_t BootChecksum(std::span<const std::uint8_t> bytes);

// Whether an access of `length` bytes from `start` lies in the programmable window with both
// on 256-byte boundaries. Written so that no sum can wrap.
bool InWindow(std::uint32_t start, std::uint32_t length);

// One connection to the STM32 system-memory boot loader over a serial port (the USART
// protocol of ST's AN3155, the part of it we use: sync, Get, Get Version, Get ID, Extended
// Erase of bank 1, Read Memory and Write Memory in 256-byte blocks).
class StmBootClient {
public:
    StmBootClient(const platform::SerialPorts& ports, platform::Clock& clock)
        : ports_(&ports), clock_(&clock) {}
    void UseServices(const platform::SerialPorts& ports, platform::Clock& clock) {
        ports_ = &ports;
        clock_ = &clock;
    }

    std::int32_t Connect(std::int32_t port);
    std::int32_t Disconnect();
    std::int32_t Erase();
    std::int32_t Read(std::uint32_t start, std::uint32_t length, std::uint8_t* buffer,
                      FlashProgress progress);
    std::int32_t Write(std::uint32_t start, std::uint32_t length, const std::uint8_t* buffer,
                       FlashProgress progress);
    bool PortOpen() const { return port_ != nullptr; }

    // Drops what waits in the input, then writes the bytes.
    void StmSend(std::span<const std::uint8_t> bytes);
    // Reads an answer of at most `count` bytes into the receive buffer: reads every 1 ms, ends
    // when the count is reached, at the third empty read after the first byte, or at the first
    // empty read after 1000 pauses without a byte. The answer's length (0 when a read failed).
    std::size_t StmReceive(std::size_t count);
    // For the connection's answers: 254 none, 246 NACK, 251 when `expected` (0 any) differs from
    // the length, 0 when it begins with ACK, else 251.
    std::int32_t StmAnswerCode(std::size_t expected) const;

    std::span<const std::uint8_t> Answer() const { return std::span(receive_).first(received_); }

private:
    static constexpr std::size_t kMaxAnswer = 512;

    // Sends `bytes` and tells whether the answer is exactly one ACK.
    bool Acked(std::span<const std::uint8_t> bytes);
    bool SendAddress(std::uint32_t address);
    void ClosePort();
    void SetLine(platform::SerialLine line, bool on);

    const platform::SerialPorts* ports_;
    platform::Clock* clock_;
    std::unique_ptr<platform::SerialDevice> port_;
    std::array<std::uint8_t, 1024> send_{};
    std::array<std::uint8_t, 1024> receive_{};
    std::size_t received_ = 0;
};

}  // namespace qzflash
