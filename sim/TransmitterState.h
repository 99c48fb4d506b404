#pragma once

// What the simulated transmitter knows and answers with. Tests set and read it directly.

#include <array>
#include <cstdint>
#include <deque>
#include <set>
#include <string>

#include "sim/MemoryImage.h"

namespace sim {

// The fields of the command-0 answer.
struct Identity {
    std::uint8_t manufacturer = 0;
    std::uint8_t deviceType = 0;
    std::uint8_t requestPreambles = 5;
    std::uint8_t universalRev = 5;
    std::uint8_t transmitterRev = 1;
    std::uint8_t softwareRev = 1;
    std::uint8_t hardwareRev = 1;
    std::uint8_t flags = 0;
    std::uint32_t deviceId = 0;  // 24 bits; the transmitter's serial number
};

struct DynamicValues {
    float loopCurrent = 4.0f;  // mA
    float percentOfRange = 0.0f;
    std::uint8_t pvUnit = 0;
    float pv = 0.0f;
    std::uint8_t svUnit = 32;  // degrees Celsius
    float sv = 0.0f;
    std::uint8_t tvUnit = 32;
    float tv = 0.0f;
    std::uint8_t qvUnit = 32;
    float qv = 0.0f;
};

// Command 15 without the write protection, which lives in memory (3:241).
struct OutputInfo {
    std::uint8_t alarmSelect = 0;
    std::uint8_t transferFunction = 0;
    std::uint8_t rangeUnit = 0;
    float upperRange = 0.0f;
    float lowerRange = 0.0f;
    float damping = 0.0f;
    std::uint8_t privateLabel = 0;
};

struct HartDate {
    std::uint8_t day = 1;
    std::uint8_t month = 1;
    std::uint8_t year = 100;  // years since 1900
};

// Memory addresses the commands are tied to.
namespace addr {
inline constexpr int kWriteProtectArea = 3, kWriteProtect = 241;
inline constexpr int kBurstStateArea = 3, kBurstState = 369;
inline constexpr int kFirmwareDateArea = 12, kFirmwareDate = 0;
}  // namespace addr

struct TransmitterState {
    Identity identity;
    std::string model;          // command 174, 8 characters packed
    std::string selectionCode;  // 24 characters
    std::string message;        // command 12, 32 characters
    std::string tag;            // command 13, 8 characters
    std::string descriptor;     // command 13, 16 characters
    HartDate date;
    std::array<std::uint8_t, 10> construction{};  // command 132
    OutputInfo output;
    DynamicValues dynamic;
    // Values that successive command-3 answers take in turn; the last one stays.
    std::deque<DynamicValues> dynamicScript;
    std::uint8_t pollingAddress = 0;
    std::uint8_t deviceStatus = 0;  // the device status byte of every answer
    int answerPreambles = 5;
    MemoryImage memory;

    bool burstMode = false;
    std::uint8_t burstCommand = 3;  // 1, 2 or 3
    int burstPeriodMs = 1000;
    bool burstLongFrames = true;

    // Commands refused with response code 7 while write protection is on.
    std::set<int> protectedCommands{6,   17,  18,  34,  35,  40,  44,  45,  46,  47,  108, 109, 133, 136,
                                    137, 141, 143, 145, 150, 166, 171, 172, 173, 175, 177, 203, 207};

    bool writeProtected() const;
    void setWriteProtected(bool on);
    void setBurstMode(bool on);
    std::int32_t firmwareDate() const;
    void setFirmwareDate(std::int32_t yyyymmdd);
    // The values for the next command-3 answer: the next scripted ones when a script is set.
    const DynamicValues& nextDynamic();
};

// Ready-made transmitters.
struct Profile {
    static TransmitterState nk();
    static TransmitterState nq();
    static TransmitterState norlan();
    // Another maker's transmitter, for example code 17 or 38.
    static TransmitterState otherMaker(std::uint8_t code = 17);
    // An NK transmitter with firmware of the given date and the alarm-current mask of old firmware.
    static TransmitterState oldFirmware(std::int32_t yyyymmdd = 20090101);
};

}  // namespace sim
