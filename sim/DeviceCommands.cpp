#include "sim/DeviceCommands.h"

#include <optional>
#include <utility>

#include "sim/MemoryRecords.h"
#include "sim/SelectedValues.h"

namespace sim {

namespace {

// Memory requests: area, 0, address low, address high, 0, 0, element size, element count.
struct MemoryHeader {
    int area = 0;
    int address = 0;
    std::size_t length = 0;  // size x count, modulo 256 as the master computes it
};

MemoryHeader memoryHeader(const Request& r) {
    return {r.data[0], r.data[2] | (r.data[3] << 8), static_cast<std::size_t>((r.data[6] * r.data[7]) % 256)};
}

constexpr std::size_t kMemoryHeaderSize = 8;
constexpr std::size_t kMaxAnswerData = 253;  // byte count 255 less the two status bytes
constexpr int kCurvePoints = 17;

// The transmitter's check of a calibration request against its samples, and its result: one
// sample moves the display value onto the lab value (gain 1), two give the line through both.
RecipeCalibration::Answer RecipeCalAnswer(const TransmitterState& s, int format, int recipe, int s1, int s2) {
    if (format != 1 || recipe < 1 || recipe > 4) return {3};
    if (s1 > 9) return {4};
    if (s2 > 9 && s2 != 255) return {5};
    if (s1 == s2) return {6};
    const int block = s.firmwareDate() >= 20130611 ? recipe : 1;
    const auto labOf = [&](int sample) -> std::optional<std::pair<float, float>> {
        const int at = SampleBase(block, sample);
        if (s.memory.byte(3, at) != 2) return std::nullopt;
        return std::pair{s.memory.f32(3, at + 12), s.memory.f32(3, at + 20)};
    };
    const auto first = labOf(s1);
    if (!first) return {7};
    if (s2 == 255) return {2, first->second - first->first, 1.0f};
    const auto second = labOf(s2);
    if (!second) return {8};
    const float span = second->first - first->first;
    if (span == 0.0f) return {9};
    const float gain = (second->second - first->second) / span;
    return {2, first->second - gain * first->first, gain};
}

Reply tooFew() {
    return {rc::kTooFewBytes, {}};
}

std::uint8_t Bits(const std::array<std::uint8_t, 3>& states) {
    return std::uint8_t((states[0] ? 1 : 0) | (states[1] ? 2 : 0) | (states[2] ? 4 : 0));
}

// The relays as they are: forced by the relay test mode, else as the outputs' functions set them.
std::uint8_t RelayBits(const TransmitterState& s) {
    const std::uint8_t test = s.memory.byte(addr::kRelayTestArea, addr::kRelayTest);
    return (test & 0x80) ? std::uint8_t(test & 7) : Bits(s.digital.outputs);
}

// 12:180 and 12:181 show the states before every memory read.
void RefreshStateBytes(TransmitterState& s) {
    s.memory.setByte(addr::kInputStatesArea, addr::kInputStates, Bits(s.digital.inputs));
    s.memory.setByte(addr::kRelayStatesArea, addr::kRelayStates, RelayBits(s));
}

}  // namespace

Reply writeMemory(TransmitterState& s, const Request& r) {
    if (r.data.size() < kMemoryHeaderSize) return tooFew();
    const MemoryHeader h = memoryHeader(r);
    if (r.data.size() != kMemoryHeaderSize + h.length) return tooFew();
    // Refused singles keep their value: saved here, put back after the write.
    std::vector<std::pair<int, std::vector<std::uint8_t>>> kept;
    if (h.area == 3)
        for (int a : s.logger.refusedSingles)
            if (a + 4 > h.address && a < h.address + int(h.length)) kept.push_back({a, s.memory.bytes(3, a, 4)});
    if (!s.memory.write(h.area, h.address, std::span(r.data).subspan(kMemoryHeaderSize)))
        return {rc::kInvalidSelection, {}};
    for (const auto& [a, bytes] : kept) s.memory.write(3, a, bytes);
    // A fixed recipe chosen by the recipe control becomes the active recipe at once.
    constexpr int kRecipeControl = 531, kActiveRecipe = 182;
    if (h.area == 3 && h.address <= kRecipeControl && kRecipeControl < h.address + int(h.length)) {
        const std::uint8_t control = s.memory.byte(3, kRecipeControl);
        if (control >= 1 && control <= 4) s.memory.setByte(12, kActiveRecipe, control);
    }
    return {};
}

Reply readMemory(TransmitterState& s, const Request& r) {
    if (r.data.size() < kMemoryHeaderSize) return tooFew();
    const MemoryHeader h = memoryHeader(r);
    if (h.length > kMaxAnswerData) return {rc::kTooLarge, {}};
    RefreshStateBytes(s);
    Reply reply;
    reply.data.resize(h.length);
    if (!s.memory.read(h.area, h.address, reply.data)) return {rc::kInvalidSelection, {}};
    return reply;
}

Reply readUserPoint(TransmitterState& s, const Request& r) {
    if (r.data.empty()) return tooFew();
    const int p = r.data[0];
    if (p < 1 || p > kCurvePoints || !s.hasUserCurve()) return {rc::kInvalidSelection, {}};
    const auto [x, y] = s.curvePoint(p);
    return AnswerData().byte(r.data[0]).f32(x).f32(y).done();
}

Reply writeUserPoint(TransmitterState& s, const Request& r) {
    return Writes(9, [](TransmitterState& st, RequestFields& f) {
        const int p = f.byte();
        if (p < 1 || p > kCurvePoints || !st.hasUserCurve()) return rc::kInvalidSelection;
        const float x = f.f32();
        st.setCurvePoint(p, x, f.f32());
        return rc::kSuccess;
    })(s, r);
}

Reply resetStatusFlags(TransmitterState& s, const Request& r) {
    // The maker's layout carries one byte, 0; other makers' transmitters take none.
    if (s.makersLayout() && r.data.size() != 1) return tooFew();
    s.statusBytes.fill(0);
    for (auto& [selector, flags] : s.statusFlags) flags.fill(0);
    ++s.statusResets;
    return {};
}

Reply readStatusFlags(TransmitterState& s, const Request& r) {
    if (r.data.empty()) return tooFew();
    const auto it = s.statusFlags.find(r.data[0]);
    if (it == s.statusFlags.end()) return {rc::kInvalidSelection, {}};
    return AnswerData().bytes(it->second).done();
}

Reply readSecondLoop(TransmitterState& s, const Request&) {
    const SecondLoop& l = s.loop2;
    if (!l.present) return {rc::kNotImplemented, {}};
    const float current = l.fixedCurrent != 0.0f ? l.fixedCurrent : l.current;
    static constexpr std::uint8_t kUnused[11]{};
    return AnswerData().f32(l.pv2).f32(current).f32(l.percent).bytes(kUnused).done();
}

Reply readMonitorValues(TransmitterState& s, const Request&) {
    const MonitorValues v = s.nextMonitor();
    std::array<std::uint8_t, 3> relays = s.digital.outputs;
    if (s.memory.byte(addr::kRelayTestArea, addr::kRelayTest) & 0x80) {
        const std::uint8_t bits = RelayBits(s);
        relays = {std::uint8_t(bits & 1), std::uint8_t((bits >> 1) & 1), std::uint8_t((bits >> 2) & 1)};
    }
    return AnswerData()
        .f32(v.pv)
        .f32(v.loopCurrent)
        .f32(v.pv2)
        .f32(v.loop2Current)
        .f32(v.sv)
        .f32(v.tv)
        .bytes(s.digital.inputs)
        .bytes(relays)
        .byte(s.memory.byte(addr::kActiveRecipeArea, addr::kActiveRecipe))
        .done();
}

Reply readSelectedValues(TransmitterState& s, const Request& r) {
    // Format 1: a count, then that many one-byte ids.
    if (r.data.size() < 2) return tooFew();
    if (r.data[0] != 1) return {rc::kInvalidSelection, {}};
    const std::size_t count = r.data[1];
    if (r.data.size() != count + 2) return tooFew();
    Reply reply;
    reply.data.assign(6, 0);  // six bytes ahead of the values, which carry nothing here
    for (std::size_t i = 0; i < count; ++i) {
        const auto value = SelectedValue(s, r.data[2 + i]);
        reply.data.insert(reply.data.end(), value.begin(), value.end());
    }
    if (reply.data.size() > kMaxAnswerData) return {rc::kTooLarge, {}};
    return reply;
}

Reply recipeCalibration(TransmitterState& s, const Request& r) {
    // Format, action (1 start, 2 fetch the result), recipe 1 to 4, two sample records (the second
    // 255 when one sample is used).
    if (r.data.size() < 5) return tooFew();
    const int action = r.data[1];
    if (action < 1 || action > 2) return {rc::kInvalidSelection, {}};
    std::copy_n(r.data.begin(), 5, s.recipeCal.lastRequest.begin());
    RecipeCalibration::Answer answer = RecipeCalAnswer(s, r.data[0], r.data[2], r.data[3], r.data[4]);
    if (action == 1 && answer.status == 2) answer = {1, 0.0f, 0.0f};  // started, not finished
    if (action == 2 && !s.recipeCal.scriptedFetches.empty()) {
        answer = s.recipeCal.scriptedFetches.front();
        s.recipeCal.scriptedFetches.pop_front();
    }
    return AnswerData().byte(r.data[0]).byte(answer.status).f32(answer.offset).f32(answer.gain).done();
}

}  // namespace sim
