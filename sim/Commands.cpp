/*
 * Turns a request's data bytes into changes of the simulated transmitter's state and into answer
 * bytes, one handler for each command number. CommandTable maps the numbers to handlers: reads
 * build their answer with the chained AnswerData calls, while most writes are wrapped by Writes,
 * which checks the size, hands a RequestFields cursor to the field code and echoes the data. The
 * handlers keep nothing themselves; everything that lasts is in the TransmitterState passed in.
 * The order of the builder or cursor calls is the byte layout on the line, so moving one changes
 * the protocol.
 */
#include "sim/Commands.h"

#include <QtEndian>

#include "sim/DeviceCommands.h"
#include "sim/LogCommands.h"
#include "sim/LoopTrimCommands.h"

namespace sim {

AnswerData& AnswerData::byte(std::uint8_t b) {
    data_.push_back(b);
    return *this;
}

// The value is laid out as four big-endian bytes and the first is dropped: 0x00123456 goes out as
// 12 34 56. Anything above 0xFFFFFF loses its top byte without notice.
AnswerData& AnswerData::u24(std::uint32_t v) {
    std::uint8_t b[4];
    qToBigEndian<std::uint32_t>(v, b);
    data_.insert(data_.end(), b + 1, b + 4);
    return *this;
}

// The float goes out as its bit pattern, most significant byte first, so 1.0 becomes 3F 80 00 00.
AnswerData& AnswerData::f32(float v) {
    std::uint8_t b[4];
    qToBigEndian<float>(v, b);
    data_.insert(data_.end(), b, b + 4);
    return *this;
}

AnswerData& AnswerData::packed(const std::string& text, std::size_t characters) {
    const auto p = PackAscii(text, characters);
    data_.insert(data_.end(), p.begin(), p.end());
    return *this;
}

AnswerData& AnswerData::bytes(std::span<const std::uint8_t> b) {
    data_.insert(data_.end(), b.begin(), b.end());
    return *this;
}

// Hands out the next n bytes as a view, not a copy, and moves the cursor past them. The other
// readers of this class all come through here, so this is their one bounds check.
std::span<const std::uint8_t> RequestFields::take(std::size_t n) {
    // Callers check the size first; a short request reads zeros rather than past its end.
    static constexpr std::uint8_t kZeros[32]{};
    // The cursor stays where it is on this path: with two bytes left, a float reads as 0 and a
    // later byte() still gets the first of the two. n must not exceed the 32 zeros; the largest
    // field read in this file is 24 bytes.
    if (pos_ + n > data_.size()) return std::span(kZeros, n);
    const auto field = data_.subspan(pos_, n);
    pos_ += n;
    return field;
}

std::uint8_t RequestFields::byte() {
    return take(1)[0];
}

std::uint32_t RequestFields::u24() {
    const auto f = take(3);
    // A zero is put in front so that the three bytes can be read as one 32-bit big-endian number,
    // the reverse of AnswerData::u24.
    const std::uint8_t b[4] = {0, f[0], f[1], f[2]};
    return qFromBigEndian<std::uint32_t>(b);
}

float RequestFields::f32() {
    return qFromBigEndian<float>(take(4).data());
}

std::string RequestFields::packed(std::size_t characters) {
    // Four characters share three bytes, so 8 characters take 6 bytes and 32 take 24. The count
    // should be a multiple of 4, since the division drops a remainder.
    return UnpackAscii(take(characters / 4 * 3));
}

// Wraps field code into a handler for a write of fixed size. The size must equal the sum of the
// fields that apply reads: if it were smaller, a short request would pass the check and the
// missing fields would be stored as zeros.
CommandHandler Writes(std::size_t size, WriteFields apply) {
    return [size, apply = std::move(apply)](TransmitterState& s, const Request& r) -> Reply {
        if (r.data.size() < size) return {rc::kTooFewBytes, {}};
        RequestFields f(r);
        // A refusal carries the code and no data. Nothing is rolled back, so field code has to
        // check a value before it stores it.
        if (const std::uint8_t code = apply(s, f); code != rc::kSuccess) return {code, {}};
        // The echo holds just the first size bytes; a longer request is accepted and its surplus
        // ignored.
        return {rc::kSuccess, {r.data.begin(), r.data.begin() + static_cast<std::ptrdiff_t>(size)}};
    };
}

namespace {

Reply readUniqueIdentifier(TransmitterState& s, const Request&) {
    const Identity& id = s.identity;
    return AnswerData()
        .byte(0xFE)
        .byte(id.manufacturer)
        .byte(id.deviceType)
        .byte(id.requestPreambles)
        .byte(id.universalRev)
        .byte(id.transmitterRev)
        .byte(id.softwareRev)
        .byte(id.hardwareRev)
        .byte(id.flags)
        .u24(id.deviceId)
        .done();
}

// Lays out the 24 bytes shared by the answer to command 3 and the burst data: the loop current,
// then four pairs of unit and value.
Reply dynamicVariables(const DynamicValues& v) {
    return AnswerData()
        .f32(v.loopCurrent)
        .byte(v.pvUnit)
        .f32(v.pv)
        .byte(v.svUnit)
        .f32(v.sv)
        .byte(v.tvUnit)
        .f32(v.tv)
        .byte(v.qvUnit)
        .f32(v.qv)
        .done();
}

Reply readDynamicVariables(TransmitterState& s, const Request&) {
    // v is a local copy, so putting the fixed current into it changes this answer and leaves the
    // state's own dynamic values alone.
    DynamicValues v = s.nextDynamic();
    // A fixed loop current replaces the measured one until it is left with 0.
    if (s.fixedCurrent != 0.0f) v.loopCurrent = s.fixedCurrent;
    return dynamicVariables(v);
}

Reply readMessage(TransmitterState& s, const Request&) {
    return AnswerData().packed(s.message, 32).done();
}

// The 21 bytes (6 + 12 + 3) have the layout that command 18 takes, so what was written there can
// be compared directly with this answer.
Reply readTagDescriptorDate(TransmitterState& s, const Request&) {
    return AnswerData()
        .packed(s.tag, 8)
        .packed(s.descriptor, 16)
        .byte(s.date.day)
        .byte(s.date.month)
        .byte(s.date.year)
        .done();
}

Reply readOutputInfo(TransmitterState& s, const Request&) {
    const OutputInfo& o = s.output;
    return AnswerData()
        .byte(o.alarmSelect)
        .byte(o.transferFunction)
        .byte(o.rangeUnit)
        .f32(o.upperRange)
        .f32(o.lowerRange)
        .f32(o.damping)
        .byte(s.writeProtected() ? 1 : 0)
        .byte(o.privateLabel)
        .done();
}

Reply readConstruction(TransmitterState& s, const Request&) {
    return {rc::kSuccess, {s.construction.begin(), s.construction.end()}};
}

Reply readModel(TransmitterState& s, const Request&) {
    return AnswerData().packed(s.model, 8).done();
}

}  // namespace

// Gives the data bytes of a burst frame without a request. Command 108 lets only 1, 2 and 3
// through, so for a command set there the default branch means 3. The values go out as given: the
// fixed loop current that readDynamicVariables puts in is not applied here.
std::vector<std::uint8_t> BurstData(int command, const DynamicValues& v) {
    switch (command) {
        case 1:
            return AnswerData().byte(v.pvUnit).f32(v.pv).done().data;
        case 2:
            return AnswerData().f32(v.loopCurrent).f32(v.percentOfRange).done().data;
        default:
            return dynamicVariables(v).data;
    }
}

namespace {

using S = TransmitterState;
using F = RequestFields;

Reply readSensor(S& s, const Request&) {
    const SensorData& d = s.sensor;
    return AnswerData()
        .u24(d.serialNo)
        .byte(d.limitsUnit)
        .f32(d.upperLimit)
        .f32(d.lowerLimit)
        .f32(d.minSpan)
        .done();
}

Reply readExtremes(S& s, const Request&) {
    const Extremes& e = s.extremes;
    return AnswerData()
        .f32(e.sensorMin)
        .f32(e.sensorMax)
        .f32(e.sensorTempMin)
        .f32(e.sensorTempMax)
        .f32(e.caseTempMin)
        .f32(e.caseTempMax)
        .done();
}

// A write of one float into the field `field` gives.
CommandHandler WritesFloat(std::function<float&(S&)> field) {
    // The field is looked up in the state passed with each request. A stored pointer would not do,
    // because the table is static and serves whichever TransmitterState is handed in.
    return Writes(4, [field = std::move(field)](S& s, F& f) {
        field(s) = f.f32();
        return rc::kSuccess;
    });
}

// The turbidity trims: the live value in FU (12:124) is user gain x raw + user offset. The zero
// trim moves the offset so that the value now reads the reference; the span trim then moves the
// gain so that it reads that reference, and refuses a raw value of 0, which no gain can move.
std::uint8_t sensorZeroTrim(S& s, F& f) {
    const float reference = f.f32();
    s.trims.sensorLow = reference;
    MemoryImage& m = s.memory;
    const float live = m.f32(addr::kLiveFuArea, addr::kLiveFu);
    m.setF32(addr::kUserOffsetArea, addr::kUserOffset,
             m.f32(addr::kUserOffsetArea, addr::kUserOffset) + reference - live);
    // The stored live value must follow the new offset. Left at the old reading, a repeated trim
    // would subtract the same difference again, and the span trim would work out a wrong raw
    // value.
    m.setF32(addr::kLiveFuArea, addr::kLiveFu, reference);
    return rc::kSuccess;
}

// Works the raw value back out of the live one, then solves for the gain with the offset held.
// With offset 1, gain 2 and live 7, raw is 3; a reference of 10 gives a gain of (10 - 1) / 3 = 3.
// It relies on live, gain and offset agreeing in memory when it starts.
std::uint8_t sensorSpanTrim(S& s, F& f) {
    const float reference = f.f32();
    s.trims.sensorHigh = reference;
    MemoryImage& m = s.memory;
    const float offset = m.f32(addr::kUserOffsetArea, addr::kUserOffset);
    const float gain = m.f32(addr::kUserGainArea, addr::kUserGain);
    // A gain of 0 would divide by zero here, so it counts as a raw value of 0 and is refused
    // below.
    const float raw = gain != 0.0f ? (m.f32(addr::kLiveFuArea, addr::kLiveFu) - offset) / gain : 0.0f;
    if (raw == 0.0f) return rc::kTooSmall;
    m.setF32(addr::kUserGainArea, addr::kUserGain, (reference - offset) / raw);
    m.setF32(addr::kLiveFuArea, addr::kLiveFu, reference);
    return rc::kSuccess;
}

// Callers test the result as a condition and return it when it is nonzero, which works only while
// kSuccess is 0.
std::uint8_t oneOf(std::uint8_t v, std::initializer_list<int> allowed) {
    for (int a : allowed)
        if (v == a) return rc::kSuccess;
    return rc::kInvalidSelection;
}

}  // namespace

// The map is built on the first call and shared by all later ones. It is const, so handlers cannot
// be added or swapped at run time.
const std::map<int, CommandHandler>& CommandTable() {
    static const std::map<int, CommandHandler> table{
        {0, readUniqueIdentifier},
        {3, readDynamicVariables},
        {6, Writes(1,
                   [](S& s, F& f) {
                       const std::uint8_t a = f.byte();
                       // Addresses 0 to 15 are taken; 16 is refused before the state is touched.
                       if (a > 15) return rc::kInvalidSelection;
                       s.pollingAddress = a;
                       return rc::kSuccess;
                   })},
        {12, readMessage},
        {13, readTagDescriptorDate},
        {14, readSensor},
        {15, readOutputInfo},
        {16, [](S& s, const Request&) { return AnswerData().u24(s.sensor.finalAssemblyNumber).done(); }},
        {17, Writes(24,
                    [](S& s, F& f) {
                        s.message = f.packed(32);
                        return rc::kSuccess;
                    })},
        {18, Writes(21,
                    [](S& s, F& f) {
                        // Each read moves the cursor, so the statements must stay in this order: 6
                        // bytes of tag, 12 of descriptor, then day, month and year.
                        s.tag = f.packed(8);
                        s.descriptor = f.packed(16);
                        s.date.day = f.byte();
                        s.date.month = f.byte();
                        s.date.year = f.byte();
                        return rc::kSuccess;
                    })},
        {34, WritesFloat([](S& s) -> float& { return s.output.damping; })},
        {35, Writes(9,
                    [](S& s, F& f) {
                        s.output.rangeUnit = f.byte();
                        // The upper limit comes before the lower one, as in the answer to command
                        // 15.
                        s.output.upperRange = f.f32();
                        s.output.lowerRange = f.f32();
                        return rc::kSuccess;
                    })},
        {40, WritesFloat([](S& s) -> float& { return s.fixedCurrent; })},
        {42,
         [](S& s, const Request&) {
             // The request is only counted; this handler puts no other field back.
             ++s.resets;
             return Reply{};
         }},
        {44, Writes(1,
                    [](S& s, F& f) {
                        // One byte sets both units, so the range in command 15 and the primary
                        // value in command 3 are reported in the same unit. Command 35 changes the
                        // range unit alone.
                        s.output.rangeUnit = s.dynamic.pvUnit = f.byte();
                        return rc::kSuccess;
                    })},
        {45, LoopTrimCommand(45)},
        {46, LoopTrimCommand(46)},
        {47, Writes(1,
                    [](S& s, F& f) {
                        s.output.transferFunction = f.byte();
                        return rc::kSuccess;
                    })},
        {108, Writes(1,
                     [](S& s, F& f) {
                         // Only the commands whose burst frames this transmitter sends.
                         const std::uint8_t c = f.byte();
                         // The value is checked before it is stored, so a refused command leaves
                         // the current burst command in force.
                         if (const auto code = oneOf(c, {1, 2, 3})) return code;
                         s.setBurstCommand(c);
                         return rc::kSuccess;
                     })},
        {109, Writes(1,
                     [](S& s, F& f) {
                         const std::uint8_t on = f.byte();
                         if (const auto code = oneOf(on, {0, 1})) return code;
                         s.setBurstMode(on == 1);
                         return rc::kSuccess;
                     })},
        {132, readConstruction},
        {133, Writes(2,
                     [](S& s, F& f) {
                         s.dynamic.svUnit = f.byte();
                         s.output.alarmSelect = f.byte();
                         return rc::kSuccess;
                     })},
        {136, Writes(4, sensorZeroTrim)},
        {137, Writes(4, sensorSpanTrim)},
        {139, [](S& s, const Request&) { return AnswerData().packed(s.selectionCode, 24).done(); }},
        {141, Writes(5,
                     [](S& s, F& f) {
                         const std::uint8_t which = f.byte();  // 1 sensor, 3 housing
                         if (const auto code = oneOf(which, {1, 3})) return code;
                         // The selector and the reference are recorded as well as applied; a
                         // selector other than 1 or 3 has been turned away by now and leaves both
                         // untouched.
                         s.trims.tempSelector = which;
                         s.trims.tempReference = f.f32();
                         s.trimTemperature(which, s.trims.tempReference);
                         return rc::kSuccess;
                     })},
        {142, readUserPoint},
        {143, writeUserPoint},
        {144, [](S& s, const Request&) { return AnswerData().bytes(s.statusBytes).done(); }},
        {145, resetStatusFlags},
        {149, Writes(1,
                     [](S& s, F& f) {
                         const std::uint8_t on = f.byte();
                         if (const auto code = oneOf(on, {0, 1})) return code;
                         s.setWriteProtected(on == 1);
                         return rc::kSuccess;
                     })},
        {150, writeMemory},
        {151, readMemory},
        {153, readStatusFlags},
        {165,
         [](S& s, const Request&) -> Reply {
             if (!s.hasUserCurve()) return {rc::kInvalidSelection, {}};
             return AnswerData().byte(s.curvePoints()).done();
         }},
        {166, Writes(1,
                     [](S& s, F& f) {
                         const std::uint8_t n = f.byte();
                         // A missing user curve is reported ahead of a bad count, so without a
                         // curve even a count of 17 answers kInvalidSelection. With one, 2 to 16
                         // are accepted.
                         if (!s.hasUserCurve()) return rc::kInvalidSelection;
                         if (n > 16) return rc::kTooLarge;
                         if (n < 2) return rc::kTooSmall;
                         s.setCurvePoints(n);
                         return rc::kSuccess;
                     })},
        {171, WritesFloat([](S& s) -> float& { return s.loop2.fixedCurrent; })},
        {172, LoopTrimCommand(172)},
        {173, LoopTrimCommand(173)},
        {174, readModel},
        {175,
         [](S& s, const Request&) {
             // Like the reset of command 42, this raises a counter and restores no values here.
             ++s.factoryRestores;
             return Reply{};
         }},
        {176, [](S& s, const Request&) { return AnswerData().packed(s.customUnit, 8).done(); }},
        {177, Writes(6,
                     [](S& s, F& f) {
                         s.customUnit = f.packed(8);
                         return rc::kSuccess;
                     })},
        {179, [](S& s, const Request&) { return AnswerData().packed(s.opTime, 8).done(); }},
        {180, readExtremes},
        {194, readSecondLoop},
        {198, readMonitorValues},
        {199, logIdentification},
        {200, readLogChunk},
        {202, [](S& s, const Request&) { return AnswerData().bytes(s.rtc).done(); }},
        {203, Writes(8,
                     [](S& s, F& f) {
                         // The loop runs over the clock field's own length, which has to agree
                         // with the 8 bytes demanded above; any element beyond them would be
                         // filled with zero.
                         for (std::uint8_t& b : s.rtc) b = f.byte();
                         return rc::kSuccess;
                     })},
        {204, readSelectedValues},
        {206, deviceQuery},
        {207, recipeCalibration},
    };
    return table;
}

}  // namespace sim
