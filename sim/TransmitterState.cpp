/*
 * Holds the simulated transmitter's behaviour around its memory image and builds the ready-made
 * transmitters. Settings that a host can also reach through memory are read from or written to
 * that image, so both ways show the same value. Burst mode and command are kept twice, as members
 * and as memory bytes, and agree only when changed through their setters. nextDynamic() and
 * nextMonitor() step through the scripts, and the second falls back on what the first left in
 * `dynamic`. The profiles start from a common base and then override single values.
 */
#include "sim/TransmitterState.h"

#include "sim/MemoryRecords.h"

namespace sim {

bool TransmitterState::writeProtected() const {
    // Any value but 0 counts as on, so a host that writes 5 there also switches protection on.
    return memory.byte(addr::kWriteProtectArea, addr::kWriteProtect) != 0;
}

void TransmitterState::setWriteProtected(bool on) {
    memory.setByte(addr::kWriteProtectArea, addr::kWriteProtect, on ? 1 : 0);
}

void TransmitterState::setBurstMode(bool on) {
    burstMode = on;
    memory.setByte(addr::kBurstStateArea, addr::kBurstState, on ? 1 : 0);
}

void TransmitterState::setBurstCommand(std::uint8_t command) {
    burstCommand = command;
    memory.setByte(addr::kBurstOptionArea, addr::kBurstOption, command);
}

namespace {

// The active recipe's record, or -1 when 12:182 names no recipe of the first loop.
int UserCurveBase(const TransmitterState& s) {
    // Looked up at each call, so the curve accessors follow at once when the active recipe
    // changes.
    const int recipe = s.memory.byte(addr::kActiveRecipeArea, addr::kActiveRecipe);
    return recipe >= 1 && recipe <= 4 ? RecipeBase(recipe) : -1;
}

// Offsets in a recipe record: the point count, then X and Y of each point.
constexpr int kPointCount = 11, kFirstPoint = 32, kPointSize = 8;

}  // namespace

bool TransmitterState::hasUserCurve() const {
    return UserCurveBase(*this) >= 0;
}

std::uint8_t TransmitterState::curvePoints() const {
    const int base = UserCurveBase(*this);
    // A result of 0 means either no curve or a curve with no points; hasUserCurve() tells them
    // apart.
    return base < 0 ? 0 : memory.byte(kConfigArea, base + kPointCount);
}

void TransmitterState::setCurvePoints(std::uint8_t count) {
    if (const int base = UserCurveBase(*this); base >= 0)
        memory.setByte(kConfigArea, base + kPointCount, count);
}

std::array<float, 2> TransmitterState::curvePoint(int p) const {
    const int base = UserCurveBase(*this);
    if (base < 0) return {};
    // Points count from 1 and take 8 bytes each, X then Y as floats: point 3 lies at base + 32 +
    // 16 = base + 48, its Y at base + 52. `p` is not checked here.
    const int at = base + kFirstPoint + kPointSize * (p - 1);
    return {memory.f32(kConfigArea, at), memory.f32(kConfigArea, at + 4)};
}

void TransmitterState::setCurvePoint(int p, float x, float y) {
    const int base = UserCurveBase(*this);
    if (base < 0) return;
    const int at = base + kFirstPoint + kPointSize * (p - 1);
    memory.setF32(kConfigArea, at, x);
    memory.setF32(kConfigArea, at + 4, y);
}

std::int32_t TransmitterState::firmwareDate() const {
    return memory.i32(addr::kFirmwareDateArea, addr::kFirmwareDate);
}

void TransmitterState::setFirmwareDate(std::int32_t yyyymmdd) {
    // The date is kept as one decimal number: 14 December 2016 is 20161214.
    memory.setI32(addr::kFirmwareDateArea, addr::kFirmwareDate, yyyymmdd);
}

bool TransmitterState::makersLayout() const {
    return identity.manufacturer == KALVENTO_MAKER_CODE || identity.manufacturer == KALVENTO_NORLAN_CODE;
}

const DynamicValues& TransmitterState::nextDynamic() {
    if (!dynamicScript.empty()) {
        // The scripted values are copied into `dynamic`, so whatever else reads it sees the values
        // of the latest answer.
        dynamic = dynamicScript.front();
        // The last entry is never removed, so it repeats and overwrites `dynamic` at each call.
        if (dynamicScript.size() > 1) dynamicScript.pop_front();
    }
    return dynamic;
}

MonitorValues TransmitterState::nextMonitor() {
    if (monitorScript.empty()) {
        // A fixed current of 0 means not fixed, so the measured loop current is used then.
        return {dynamic.pv, fixedCurrent != 0.0f ? fixedCurrent : dynamic.loopCurrent,
                loop2.pv2,  loop2.fixedCurrent != 0.0f ? loop2.fixedCurrent : loop2.current,
                dynamic.sv, dynamic.tv};
    }
    // Copied first, because pop_front() below destroys the entry.
    const MonitorValues v = monitorScript.front();
    if (monitorScriptCycles) {
        // A script A, B, C answers A and becomes B, C, A.
        monitorScript.pop_front();
        monitorScript.push_back(v);
    } else if (monitorScript.size() > 1) {
        monitorScript.pop_front();
    }
    return v;
}

std::deque<MonitorValues> MonitorRamp(const MonitorValues& from, const MonitorValues& step, int count) {
    std::deque<MonitorValues> out;
    for (int i = 0; i < count; ++i) {
        const auto f = float(i);
        // Each value is worked out from the start, not from the one before, so rounding errors do
        // not add up. From 10 with step 2 and count 3 come 10, 12, 14; a count of 0 gives an empty
        // script.
        out.push_back({from.pv + f * step.pv, from.loopCurrent + f * step.loopCurrent,
                       from.pv2 + f * step.pv2, from.loop2Current + f * step.loop2Current,
                       from.sv + f * step.sv, from.tv + f * step.tv});
    }
    return out;
}

void TransmitterState::trimTemperature(std::uint8_t selector, float reference) {
    // Selector 1 sets SV, any other selector sets QV.
    const auto trim = [selector, reference](DynamicValues& v) { (selector == 1 ? v.sv : v.qv) = reference; };
    trim(dynamic);
    // Without this the next scripted entry would bring the old temperature back.
    for (DynamicValues& v : dynamicScript) trim(v);
}

namespace {

constexpr int kAlarmMaskNew = 133664;
constexpr int kAlarmMaskOld = 134688;

TransmitterState makerTransmitter(std::string model) {
    TransmitterState s;
    s.identity.manufacturer = KALVENTO_MAKER_CODE;
    s.identity.deviceType = 0x51;
    s.identity.transmitterRev = 2;
    s.identity.softwareRev = 3;
    s.identity.hardwareRev = 1;
    s.identity.deviceId = 0x012345;
    s.model = std::move(model);
    s.selectionCode = "NKM-T1A2B3C4D5E6F7G8H9";
    s.message = "SIMULATED TRANSMITTER";
    s.tag = "NK-SIM";
    s.descriptor = "TURBIDITY";
    s.date = {15, 1, 126};
    s.construction = {0, 2, 3, 4, 0, 0, 0, 7, 0, 0};
    s.output = {0, 0, 241, 100.0f, 0.0f, 2.0f, 0};
    // The values agree with each other: 50 in a range of 0 to 100 is 50 %, and 4 + 0.5 * 16 = 12
    // mA.
    s.dynamic = {12.0f, 50.0f, 241, 50.0f, 32, 24.5f, 32, 30.0f, 32, 28.0f};
    s.sensor = {0x00A1B2, 241, 4000.0f, 0.0f, 10.0f, 0x000123};
    s.customUnit = "NTU";
    s.opTime = "12345 H";
    s.extremes = {0.5f, 812.0f, 4.0f, 61.5f, 12.0f, 48.25f};
    s.loop2 = {25.0f, 8.0f, 25.0f, 0.0f};
    // The year is two bytes, the low one first: 0x07EA = 2026.
    s.rtc = {1, 0xEA, 0x07, 1, 15, 12, 30, 0};  // enabled, 2026-01-15 12:30:00
    s.itemInts = {{34, 1768480200}, {35, 44444}};
    // Filled first, so that the single settings below win over what it wrote.
    FillMakersMemory(s.memory);
    // Identification: integrated I/O board and variant, recent firmware, application type
    // with its own unit, burst off, the repaired alarm mask.
    s.memory.setByte(1, 291, 3);
    s.memory.setByte(3, 730, 1);
    s.setFirmwareDate(20161214);
    s.memory.setByte(3, 943, 63);
    s.memory.setByte(3, 3293, 241);
    s.memory.setI32(3, 262, kAlarmMaskNew);
    // Factory trim of both loops: offset 0, gain 1.
    s.memory.setF32(3, 356, 1.0f);
    s.memory.setF32(3, 516, 1.0f);
    // These setters bring the members and their memory bytes into step after the fill.
    s.setBurstMode(false);
    s.setBurstCommand(3);
    s.setWriteProtected(false);
    return s;
}

}  // namespace

TransmitterState Profile::nk() {
    return makerTransmitter("NKM");
}

TransmitterState Profile::nq() {
    TransmitterState s = makerTransmitter("NQ2");
    s.selectionCode = "NQ2-T1A2B3C4D5E6F7G8H9";
    s.memory.setByte(3, 524, 28);  // consistency
    return s;
}

TransmitterState Profile::norlan() {
    TransmitterState s = makerTransmitter("NORLAN");
    s.identity.manufacturer = KALVENTO_NORLAN_CODE;
    return s;
}

TransmitterState Profile::otherMaker(std::uint8_t code) {
    // Starts from the plain defaults, without the maker's memory contents.
    TransmitterState s;
    s.identity.manufacturer = code;
    s.identity.deviceType = 0x0A;
    s.identity.deviceId = 0x00ABCD;
    s.model = "XT100";
    s.message = "OTHER MAKER";
    s.tag = "XT-100";
    s.descriptor = "PRESSURE";
    s.output = {0, 0, 7, 10.0f, 0.0f, 1.0f, 0};
    s.dynamic = {8.0f, 25.0f, 7, 2.5f, 32, 21.0f, 32, 0.0f, 32, 0.0f};
    return s;
}

TransmitterState Profile::oldFirmware(std::int32_t yyyymmdd) {
    TransmitterState s = nk();
    s.setFirmwareDate(yyyymmdd);
    // Replaces the mask that nk() has set. It does not depend on the date: a recent one gets the
    // old mask too.
    s.memory.setI32(3, 262, kAlarmMaskOld);
    return s;
}

}  // namespace sim
