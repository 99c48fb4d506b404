#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "logreader/link/CompanionPort.h"
#include "logreader/link/HartRecords.h"
#include "platform/Clock.h"

// The companion's HART master: a secondary master at polling address 0 that sends one command
// at a time over either link of the port and stores the answer's data in the command's answer
// record. Runs on the device-link thread only.
class CompanionHart {
public:
    CompanionHart(CompanionPort& port, platform::Clock& clock) : port_(port), clock_(clock) {}

    // 0 when the transmitter answered the command (response codes 1 to 31 count as success),
    // 1 when every attempt failed; the answer records then keep what they held.
    int HartTransaction(int command);
    // The last transaction's response code: that of the answer taken, or, when every attempt
    // failed, that of the last answer to the command passed by for it (busy, not implemented, a
    // read without its data); -1 when no answer to the command came at all.
    int ResponseCode = -1;
    // The last transaction carried its command out: answered with response code 0. A write
    // needs this; a warning or an error code is a refusal, whatever the data.
    bool Done() const { return ResponseCode == 0; }
    // Why the last transaction did not carry its command out, for a message: "no answer from the
    // device (COM5)", "the device (COM5) answered response code 7 (in write protect mode)", or
    // "the port COM5 is gone" when the port went.
    std::string FailureText(int portNumber) const;

    // The request frame as the next attempt sends it, from the request records; empty when the
    // records do not fit a frame.
    std::vector<std::uint8_t> BuildRequest(int command) const;

    // Address of the long frames: manufacturer and device identifier from the answer to
    // command 0, the device type set by the link once it accepted that answer.
    std::uint8_t ManufacturerId = 0;
    std::uint32_t DeviceId = 0;  // 24 bits
    std::uint8_t DeviceType = 0;

    MemoryWriteRequest MemoryWrite;  // 150
    MemoryReadRequest MemoryRead;    // 151
    MemoryReadAnswer ReadResult;
    IdentificationRecord Identification;  // 199
    LogChunkRequest ChunkRequest;         // 200
    LogChunkAnswer Chunk;
    DeviceQuery Query;               // 206
    IdentityRecord Identity;         // answer to 0
    DynamicVariablesRecord Dynamic;  // answer to 3

private:
    // True when the received bytes hold the answer to `command`; its data is then stored.
    bool takeAnswer(int command, std::span<const std::uint8_t> received);
    // Stores the answer's data; false when the data is too short for what the command needs.
    bool store(int command, std::span<const std::uint8_t> data);

    CompanionPort& port_;
    platform::Clock& clock_;
};
