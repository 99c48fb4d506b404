#include "logreader/link/CompanionHart.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr std::uint8_t kPreamble = 0xFF;
constexpr int kPreambles = 5;
constexpr std::uint8_t kShortRequest = 0x02;
constexpr std::uint8_t kLongRequest = 0x82;
constexpr std::uint8_t kShortAnswer = 0x06;
constexpr std::uint8_t kLongAnswer = 0x86;
constexpr std::uint8_t kPrimaryMasterBit = 0x80;
constexpr std::uint8_t kAddressBits = 0x3F;  // without the master and burst bits
// Busy and every communication error (bit 7) and up: the real answer may still follow.
constexpr std::uint8_t kFirstRetryCode = 32;

constexpr int kAttempts = 4;
// The longest answer: 20 preambles, delimiter, address, command, byte count, 255 counted bytes
// and the check byte; a full log chunk takes all of that.
constexpr std::size_t kAnswerBuffer = 20 + 1 + 5 + 1 + 1 + 255 + 1;
constexpr int kEmptyReadPauseMs = 50;
// Rejected frames are read for at most this long after a request: a running stream or a
// chattering line must not hold the link for ever.
constexpr std::int64_t kRejectedReadMs = 2000;

constexpr std::size_t kMaxByteCount = 255;

// The common response codes by their HART names; bit 7 marks an error the device found in the
// request's transmission.
std::string ResponseCodeName(int code) {
    if (code & 0x80) return "communication error";
    static constexpr std::pair<int, const char*> kNames[] = {
        {2, "invalid selection"},
        {3, "passed parameter too large"},
        {4, "passed parameter too small"},
        {5, "too few data bytes received"},
        {6, "device-specific command error"},
        {7, "in write protect mode"},
        {16, "access restricted"},
        {32, "busy"},
        {64, "command not implemented"},
    };
    for (const auto& [number, name] : kNames)
        if (number == code) return name;
    return {};
}

void PutMemoryAccess(std::vector<std::uint8_t>& out, const MemoryAccess& a) {
    out.push_back(static_cast<std::uint8_t>(a.Area));
    out.push_back(static_cast<std::uint8_t>(a.Area >> 8));
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(a.Address >> shift));
    out.push_back(a.ElementSize);
    out.push_back(a.ElementCount);
}

}  // namespace

std::vector<std::uint8_t> CompanionHart::BuildRequest(int command) const {
    std::vector<std::uint8_t> data;
    switch (command) {
        case 150: {
            const std::size_t covered = MemoryWrite.Access.coveredBytes();
            PutMemoryAccess(data, MemoryWrite.Access);
            data.insert(data.end(), MemoryWrite.Payload.begin(),
                        MemoryWrite.Payload.begin() + static_cast<std::ptrdiff_t>(covered));
            break;
        }
        case 151:
            PutMemoryAccess(data, MemoryRead.Access);
            break;
        case 199: {
            const IdentificationRecord& r = Identification;
            data = {r.EventClass,
                    r.ChangeSource,
                    r.EventType,
                    r.PayloadKind,
                    static_cast<std::uint8_t>(r.TextLength),
                    static_cast<std::uint8_t>(r.TextLength >> 8)};
            // Byte by byte: GCC 12 at -O3 takes a range insert here for an overflow.
            for (const auto c : r.Text) data.push_back(static_cast<std::uint8_t>(c));
            break;
        }
        case 200:
            data.push_back(ChunkRequest.Sequence);
            break;
        case 206:
            data.push_back(Query.Request);
            break;
        default:
            break;
    }
    // A byte count that does not fit its byte is never sent cut short.
    if (data.size() > kMaxByteCount) return {};

    std::vector<std::uint8_t> frame(kPreambles, kPreamble);
    if (command == 0) {
        frame.insert(frame.end(), {kShortRequest, 0x00});  // polling address 0, secondary master
    } else {
        frame.insert(frame.end(),
                     {kLongRequest, static_cast<std::uint8_t>(ManufacturerId & kAddressBits), DeviceType,
                      static_cast<std::uint8_t>(DeviceId >> 16), static_cast<std::uint8_t>(DeviceId >> 8),
                      static_cast<std::uint8_t>(DeviceId)});
    }
    frame.push_back(static_cast<std::uint8_t>(command));
    frame.push_back(static_cast<std::uint8_t>(data.size()));
    frame.insert(frame.end(), data.begin(), data.end());
    std::uint8_t check = 0;
    for (std::size_t i = kPreambles; i < frame.size(); ++i) check ^= frame[i];
    frame.push_back(check);
    return frame;
}

std::string CompanionHart::FailureText(int portNumber) const {
    if (port_.Lost()) return "the port COM" + std::to_string(portNumber) + " is gone";
    const std::string port = "(COM" + std::to_string(portNumber) + ")";
    if (ResponseCode < 0) return "no answer from the device " + port;
    std::string text = "the device " + port + " answered response code " + std::to_string(ResponseCode);
    if (const std::string name = ResponseCodeName(ResponseCode); !name.empty()) text += " (" + name + ")";
    return text;
}

int CompanionHart::HartTransaction(int command) {
    ResponseCode = -1;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        if (port_.Lost()) return 1;  // no attempt can reach a device that is gone
        const std::vector<std::uint8_t> request = BuildRequest(command);
        if (request.empty()) return 1;
        port_.PortWrite(request);
        const std::int64_t sentMs = clock_.nowMs();
        while (true) {
            std::array<std::uint8_t, kAnswerBuffer> answer{};
            std::size_t count = 0;
            port_.PortRead(answer, count);
            if (count == 0) {
                clock_.sleepMs(kEmptyReadPauseMs);
                break;
            }
            if (takeAnswer(command, std::span(answer).first(count))) return 0;
            if (clock_.nowMs() - sentMs >= kRejectedReadMs) break;
        }
    }
    return 1;
}

bool CompanionHart::takeAnswer(int command, std::span<const std::uint8_t> b) {
    const std::uint8_t wanted = command == 0 ? kShortAnswer : kLongAnswer;
    // Each frame start in turn: two preambles, then a byte that is none. A frame that is not
    // the answer (a burst frame, an echo, another command's answer, a busy answer) is passed by.
    std::size_t j = 2;
    while (j < b.size()) {
        if (b[j - 2] != kPreamble || b[j - 1] != kPreamble || b[j] == kPreamble) {
            ++j;
            continue;
        }
        const std::uint8_t delimiter = b[j];
        const std::size_t h = delimiter == kShortAnswer ? 2 : 6;
        const std::size_t length =
            j + h + 1 < b.size() ? h + b[j + h + 1] + 2 : b.size();  // delimiter to the last data byte
        if (j + length >= b.size()) {
            ++j;
            continue;
        }
        std::uint8_t check = 0;
        for (std::size_t i = j; i < j + length; ++i) check ^= b[i];
        if (check != b[j + length]) {
            ++j;
            continue;
        }
        const std::size_t byteCount = b[j + h + 1];
        const bool ours =
            delimiter == wanted && !(b[j + 1] & kPrimaryMasterBit) && b[j + h] == command && byteCount >= 2;
        if (ours) {
            const std::uint8_t code = b[j + h + 2];
            if (code < kFirstRetryCode && store(command, b.subspan(j + h + 4, byteCount - 2))) {
                ResponseCode = code;
                return true;
            }
            // Passed by; should nothing better come, the code says what the device answered.
            if (code != 0) ResponseCode = code;
        }
        j += length + 1;
    }
    return false;
}

bool CompanionHart::store(int command, std::span<const std::uint8_t> data) {
    const auto fill = [&data](auto& record) {
        if (data.size() < record.size()) return false;
        std::copy_n(data.begin(), record.size(), record.begin());
        return true;
    };
    switch (command) {
        case 0:
            if (!fill(Identity.Bytes)) return false;
            ManufacturerId = data[1];
            DeviceId = std::uint32_t{data[9]} << 16 | std::uint32_t{data[10]} << 8 | data[11];
            return true;
        case 3:
            return fill(Dynamic.Bytes);
        case 151: {
            const std::size_t covered = MemoryRead.Access.coveredBytes();
            if (data.size() < covered) return false;
            const std::uint8_t low = data.empty() ? 0 : data[0];
            const std::uint8_t high = data.size() < 2 ? 0 : data[1];
            ReadResult.Word = static_cast<std::uint16_t>(low | high << 8);
            std::copy_n(data.begin(), covered, ReadResult.Data.begin());
            return true;
        }
        case 200: {
            if (data.size() < 2) return false;
            const std::size_t count =
                std::min({std::size_t{data[1]}, data.size() - 2, LogChunkAnswer::kMaxChunk});
            Chunk.Status = data[0];
            Chunk.Count = static_cast<std::uint8_t>(count);
            std::copy_n(data.begin() + 2, count, Chunk.Chunk.begin());
            return true;
        }
        case 206:
            return fill(Query.Answer);
        default:
            return true;
    }
}
