#include "sim/Commands.h"

#include "common/ByteOrder.h"

namespace sim {

AnswerData& AnswerData::byte(std::uint8_t b) {
    data_.push_back(b);
    return *this;
}

AnswerData& AnswerData::u24(std::uint32_t v) {
    std::uint8_t b[3];
    bytes::PutBE(b, 3, v);
    data_.insert(data_.end(), b, b + 3);
    return *this;
}

AnswerData& AnswerData::f32(float v) {
    std::uint8_t b[4];
    bytes::PutFloatBE(b, v);
    data_.insert(data_.end(), b, b + 4);
    return *this;
}

AnswerData& AnswerData::packed(const std::string& text, std::size_t characters) {
    const auto p = PackAscii(text, characters);
    data_.insert(data_.end(), p.begin(), p.end());
    return *this;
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
    return dynamicVariables(s.nextDynamic());
}

Reply readMessage(TransmitterState& s, const Request&) {
    return AnswerData().packed(s.message, 32).done();
}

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

Reply writeMemory(TransmitterState& s, const Request& r) {
    if (r.data.size() < kMemoryHeaderSize) return {rc::kTooFewBytes, {}};
    const MemoryHeader h = memoryHeader(r);
    if (r.data.size() != kMemoryHeaderSize + h.length) return {rc::kTooFewBytes, {}};
    if (!s.memory.write(h.area, h.address, std::span(r.data).subspan(kMemoryHeaderSize)))
        return {rc::kInvalidSelection, {}};
    return {};
}

Reply readMemory(TransmitterState& s, const Request& r) {
    if (r.data.size() < kMemoryHeaderSize) return {rc::kTooFewBytes, {}};
    const MemoryHeader h = memoryHeader(r);
    if (h.length > kMaxAnswerData) return {rc::kTooLarge, {}};
    Reply reply;
    reply.data.resize(h.length);
    if (!s.memory.read(h.area, h.address, reply.data)) return {rc::kInvalidSelection, {}};
    return reply;
}

}  // namespace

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

const std::map<int, CommandHandler>& CommandTable() {
    static const std::map<int, CommandHandler> table{
        {0, readUniqueIdentifier},   {3, readDynamicVariables}, {12, readMessage},
        {13, readTagDescriptorDate}, {15, readOutputInfo},      {132, readConstruction},
        {150, writeMemory},          {151, readMemory},         {174, readModel},
    };
    return table;
}

}  // namespace sim
