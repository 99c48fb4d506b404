#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The request and answer records of the companion's HART master, one each. The device-link
// thread fills a request record, runs the transaction and reads the answer record. Multi-byte
// values of the memory commands travel least significant byte first.

// A transmitter memory access: area, address, element size and count.
struct MemoryAccess {
    std::uint16_t Area = 0;
    std::uint32_t Address = 0;
    std::uint8_t ElementSize = 0;
    std::uint8_t ElementCount = 0;

    // The bytes the access covers (element size x count, modulo 256).
    std::size_t coveredBytes() const { return (std::size_t{ElementSize} * ElementCount) % 256; }
};

// Command 150.
struct MemoryWriteRequest {
    MemoryAccess Access;
    std::array<std::uint8_t, 256> Payload{};
};

// Command 151 and its answer.
struct MemoryReadRequest {
    MemoryAccess Access;
};
struct MemoryReadAnswer {
    std::uint16_t Word = 0;  // data bytes 0 and 1
    std::array<std::uint8_t, 255> Data{};
};

// Command 199: an event the transmitter enters into its own event log (71 bytes).
struct IdentificationRecord {
    static constexpr std::size_t kTextSize = 65;
    std::uint8_t EventClass = 3;    // Info
    std::uint8_t ChangeSource = 6;  // this program
    std::uint8_t EventType = 3;     // HART message
    std::uint8_t PayloadKind = 2;   // text
    std::uint16_t TextLength = 0;
    std::array<std::uint8_t, kTextSize> Text{};
};

// Command 200: one chunk of the log stream.
struct LogChunkRequest {
    std::uint8_t Sequence = 0;
};
struct LogChunkAnswer {
    static constexpr std::size_t kMaxChunk = 251;
    std::uint8_t Status = 0;  // 1: a chunk follows
    std::uint8_t Count = 0;   // the chunk's bytes, never more than the frame carried
    std::array<std::uint8_t, kMaxChunk> Chunk{};
};

// Command 206.
struct DeviceQuery {
    std::uint8_t Request = 0;
    std::array<std::uint8_t, 16> Answer{};
};

// The answers of commands 0 and 3 as they came.
struct IdentityRecord {
    std::array<std::uint8_t, 12> Bytes{};  // 1 manufacturer, 2 device type, 7 hardware revision << 3
};
struct DynamicVariablesRecord {
    std::array<std::uint8_t, 24> Bytes{};  // 4 unit of the primary variable, 9 of the secondary one
};
