#pragma once

// What the simulated transmitter knows and answers with. Tests set and read it directly.

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>

#include "sim/LoggerState.h"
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

// Command 14 and the final assembly number of 16.
struct SensorData {
    std::uint32_t serialNo = 0;  // 24 bits
    std::uint8_t limitsUnit = 0;
    float upperLimit = 0.0f;
    float lowerLimit = 0.0f;
    float minSpan = 0.0f;
    std::uint32_t finalAssemblyNumber = 0;  // 24 bits
};

// Recorded extremes of command 180, in answer order.
struct Extremes {
    float sensorMin = 0.0f, sensorMax = 0.0f;
    float sensorTempMin = 0.0f, sensorTempMax = 0.0f;
    float caseTempMin = 0.0f, caseTempMax = 0.0f;
};

// The second current loop: its values (194, 198) and fixed current (171, 0 = not fixed).
struct SecondLoop {
    float pv2 = 0.0f;
    float current = 4.0f;
    float percent = 0.0f;
    float fixedCurrent = 0.0f;
    // A transmitter without a second loop refuses command 194.
    bool present = true;
    // The PV2 recipe in use (5 or 6) while a digital input chooses it (PV2 recipe control 64).
    std::uint8_t recipeByInput = 5;
};

// The reference values the trims and fixed-current commands received last (0 until then).
struct TrimLog {
    float loopZero = 0.0f;          // 45
    float loopGain = 0.0f;          // 46
    float loop2Zero = 0.0f;         // 172
    float loop2Gain = 0.0f;         // 173
    float sensorLow = 0.0f;         // 136
    float sensorHigh = 0.0f;        // 137
    std::uint8_t tempSelector = 0;  // 141
    float tempReference = 0.0f;     // 141
};

// Command 207: the last request. The transmitter checks each request against its lab samples
// and a fetch (action 2) answers with the offset and gain it works out; a test may script the
// answers of the next fetches instead, one taken per fetch.
struct RecipeCalibration {
    struct Answer {
        std::uint8_t status = 2;
        float offset = 0.0f;
        float gain = 1.0f;
    };
    std::array<std::uint8_t, 5> lastRequest{};
    std::deque<Answer> scriptedFetches;
};

// Command 198's measured values.
struct MonitorValues {
    float pv = 0.0f;
    float loopCurrent = 4.0f;
    float pv2 = 0.0f;
    float loop2Current = 4.0f;
    float sv = 0.0f;
    float tv = 0.0f;
};

// Command 198's states: digital inputs 1 to 3, outputs 1 to 3; the active recipe is 12:182.
// The same states read as bits 0 to 2 of 12:180 (inputs) and 12:181 (relays); a relay test mode
// with bit 7 set (13:75) forces the relays to its low three bits, 0 returns them.
struct DigitalStates {
    std::array<std::uint8_t, 3> inputs{};
    std::array<std::uint8_t, 3> outputs{};
};

// Memory addresses the commands are tied to.
namespace addr {
inline constexpr int kWriteProtectArea = 3, kWriteProtect = 241;
inline constexpr int kBurstStateArea = 3, kBurstState = 369;
inline constexpr int kBurstOptionArea = 3, kBurstOption = 370;  // the burst command, 1 to 3
inline constexpr int kFirmwareDateArea = 12, kFirmwareDate = 0;
inline constexpr int kActiveRecipeArea = 12, kActiveRecipe = 182;
inline constexpr int kPv2RecipeArea = 3, kPv2Recipe = 914;
inline constexpr int kUserGainArea = 1, kUserGain = 358;      // turbidity trim, factory value 1
inline constexpr int kUserOffsetArea = 1, kUserOffset = 362;  // turbidity trim, factory value 0
inline constexpr int kLiveFuArea = 12, kLiveFu = 124;         // the live sensor value in FU
inline constexpr int kRecipeByInput = 64;  // a recipe control's value: a digital input chooses
inline constexpr int kInputStatesArea = 12, kInputStates = 180;
inline constexpr int kRelayStatesArea = 12, kRelayStates = 181;
inline constexpr int kRelayTestArea = 13, kRelayTest = 75;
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
    SensorData sensor;
    std::string customUnit;  // commands 176 and 177, 8 characters
    std::string opTime;      // command 179, 8 characters
    Extremes extremes;
    float fixedCurrent = 0.0f;  // command 40; 0: the loop follows the measurement
    SecondLoop loop2;
    TrimLog trims;
    DigitalStates digital;
    // Values that successive command-198 answers take in turn; the last one stays, unless the
    // script cycles. Without a script 198 answers the command-3 and second-loop values.
    std::deque<MonitorValues> monitorScript;
    bool monitorScriptCycles = false;
    RecipeCalibration recipeCal;
    std::array<std::uint8_t, 8> rtc{};           // commands 202 and 203, in wire order
    std::array<std::uint8_t, 12> statusBytes{};  // command 144
    // Command 153: 16 flag bytes per selector (1 alarm, 11 error, 12 second error word).
    std::map<int, std::array<std::uint8_t, 16>> statusFlags{{1, {}}, {11, {}}, {12, {}}};
    // Command-204 items that have no other home in the state, by value id.
    std::map<int, std::int32_t> itemInts;
    std::map<int, float> itemFloats;
    int resets = 0;           // command 42
    int statusResets = 0;     // command 145
    int factoryRestores = 0;  // command 175
    std::uint8_t pollingAddress = 0;
    std::uint8_t deviceStatus = 0;  // the device status byte of every answer
    // The status byte an answer carries: bit 3 (0x08) is set while the loop current is fixed.
    std::uint8_t answerStatus() const {
        return static_cast<std::uint8_t>(deviceStatus | (fixedCurrent != 0.0f ? 0x08 : 0));
    }
    int answerPreambles = 5;
    MemoryImage memory;
    LoggerState logger;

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
    // Command 108: the burst frames' command, also kept as the burst variable option (3:370).
    void setBurstCommand(std::uint8_t command);
    // The user curve of commands 142, 143, 165 and 166 is the curve in the record of the active
    // recipe (12:182). There is none while that byte names no recipe of the first loop (1 to
    // 4): the accessors then read 0 and write nothing.
    bool hasUserCurve() const;
    std::uint8_t curvePoints() const;
    void setCurvePoints(std::uint8_t count);
    // Point p, 1 to 17: X and Y.
    std::array<float, 2> curvePoint(int p) const;
    void setCurvePoint(int p, float x, float y);
    std::int32_t firmwareDate() const;
    void setFirmwareDate(std::int32_t yyyymmdd);
    // The transmitter's own device-specific layouts (the maker's and NORLAN's codes).
    bool makersLayout() const;
    // Command 141: the sensor temperature (selector 1, SV) or the housing temperature (3, QV)
    // reads `reference` from now on, scripted values included.
    void trimTemperature(std::uint8_t selector, float reference);
    // The values for the next command-3 answer: the next scripted ones when a script is set.
    const DynamicValues& nextDynamic();
    // The values for the next command-198 answer.
    MonitorValues nextMonitor();
};

// `count` values from `from`, each `step` further than the one before.
std::deque<MonitorValues> MonitorRamp(const MonitorValues& from, const MonitorValues& step, int count);

// Ready-made transmitters.
struct Profile {
    static TransmitterState nk();
    static TransmitterState nq();
    static TransmitterState norlan();
    // Another maker's transmitter, for example code 17 or 38.
    static TransmitterState otherMaker(std::uint8_t code = 17);
    // An NK transmitter with firmware of the given date and the alarm-current mask of old firmware.
    static TransmitterState oldFirmware(std::int32_t yyyymmdd = 20090101);
    // A transmitter whose logs the companion reads: device type 125, 126 or 127, its hardware
    // revision (the upper five bits of identity byte 7), firmware date and letter (12:0 to 12:4).
    static TransmitterState logging(std::uint8_t deviceType = 126, int hardwareRevision = 2,
                                    std::int32_t firmwareDate = 20161214, std::uint8_t firmwareLetter = 'A');
};

}  // namespace sim
