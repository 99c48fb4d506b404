/*
 * Answers three log commands from the logger state. readLogChunk drains streamQueue, which
 * LogMemory.cpp fills while the output is not switched to USB.
 */
#include "sim/LogCommands.h"

#include <algorithm>

namespace sim {

Reply logIdentification(TransmitterState& s, const Request& r) {
    if (r.data.size() < kIdentificationSize) return {rc::kTooFewBytes, {}};
    s.logger.identifications.emplace_back(r.data.begin(), r.data.begin() + kIdentificationSize);
    return {};
}

Reply readLogChunk(TransmitterState& s, const Request& r) {
    if (r.data.empty()) return {rc::kTooFewBytes, {}};
    LoggerState& l = s.logger;
    // The same sequence number again: the master lost the answer, so the chunk goes again.
    if (r.data[0] != l.lastSequence) {
        // A changed number is enough, it need not count up. With 300 bytes queued the first chunk
        // takes 251 and the next 49; bytes taken live on in lastChunk for a repeat.
        const std::size_t n = std::min(l.streamQueue.size(), kMaxChunk);
        l.lastChunk.assign(l.streamQueue.begin(), l.streamQueue.begin() + static_cast<std::ptrdiff_t>(n));
        l.streamQueue.erase(l.streamQueue.begin(), l.streamQueue.begin() + static_cast<std::ptrdiff_t>(n));
        l.lastSequence = r.data[0];
    }
    // An empty chunk, answered with status 0, tells the master that the queue had run dry.
    const bool any = !l.lastChunk.empty();
    return AnswerData()
        .byte(any ? kChunkFollows : 0)
        .byte(static_cast<std::uint8_t>(l.lastChunk.size()))
        .bytes(l.lastChunk)
        .done();
}

Reply deviceQuery(TransmitterState& s, const Request& r) {
    if (r.data.empty()) return {rc::kTooFewBytes, {}};
    if (r.data[0] != 1) return {rc::kInvalidSelection, {}};
    return AnswerData().bytes(s.logger.deviceQuery).done();
}

}  // namespace sim
