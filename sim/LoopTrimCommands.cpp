#include "sim/LoopTrimCommands.h"

namespace sim {

namespace {

// The answer to a trim of a loop that follows the measurement: not in the proper current mode.
constexpr std::uint8_t kLoopNotFixed = 9;

struct TrimPoint {
    float nominal;       // the point's current, mA
    int address;         // offset or gain
    bool gain;
    float TrimLog::*log;
};

TrimPoint PointOf(int command) {
    switch (command) {
        case 45: return {4.0f, addr::kLoop1Offset, false, &TrimLog::loopZero};
        case 46: return {20.0f, addr::kLoop1Gain, true, &TrimLog::loopGain};
        case 172: return {4.0f, addr::kLoop2Offset, false, &TrimLog::loop2Zero};
        default: return {20.0f, addr::kLoop2Gain, true, &TrimLog::loop2Gain};
    }
}

}  // namespace

CommandHandler LoopTrimCommand(int command) {
    const TrimPoint point = PointOf(command);
    const bool firstLoop = command == 45 || command == 46;
    return Writes(4, [point, firstLoop](TransmitterState& s, RequestFields& f) {
        // The first loop trims only while it is held at a fixed current.
        if (firstLoop && s.fixedCurrent == 0.0f) return kLoopNotFixed;
        const float reference = f.f32();
        s.trims.*point.log = reference;
        // A gain point with a reference of no current leaves the gain as it was.
        if (point.gain && !(reference > 0.0f)) return rc::kSuccess;
        const float trim = s.memory.f32(addr::kLoopTrimArea, point.address);
        // The output moves by the trim: the offset shifts it, the gain scales it.
        s.memory.setF32(addr::kLoopTrimArea, point.address,
                        point.gain ? trim * point.nominal / reference : trim + (point.nominal - reference));
        return rc::kSuccess;
    });
}

}  // namespace sim
