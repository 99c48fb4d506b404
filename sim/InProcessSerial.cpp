#include "sim/InProcessSerial.h"

#include <cerrno>
#include <string>

namespace sim {

InProcessSerial::~InProcessSerial() {
    if (open_) close();
}

platform::SerialPorts::Factory InProcessSerial::factory(Simulator& simulator, platform::Clock& clock) {
    return [&simulator, &clock] { return std::make_unique<InProcessSerial>(simulator, clock); };
}

int InProcessSerial::open() {
    if (open_) return EBUSY;
    if (simGone()) return ENODEV;
    // The port is held exclusively, as the real layer locks it.
    if (sim_.portLog().count("open") > sim_.portLog().count("close")) return EBUSY;
    open_ = true;
    sim_.portLog().events.push_back("open");
    return 0;
}

int InProcessSerial::close() {
    if (!open_) return EBADF;
    open_ = false;
    if (!simGone()) sim_.portLog().events.push_back("close");
    return 0;
}

int InProcessSerial::configure(const platform::SerialSettings& s) {
    if (!open_) return EBADF;
    if (simGone()) return EIO;
    sim_.portLog().events.push_back("configure baud=" + std::to_string(s.baud) + " parity=" + s.parity +
                                    " data=" + std::to_string(s.dataBits) +
                                    " stop=" + std::to_string(s.stopBits10 / 10));
    return 0;
}

int InProcessSerial::purge() {
    if (!open_) return EBADF;
    if (simGone()) return EIO;
    sim_.purge(clock_.nowMs());
    sim_.portLog().events.push_back("purge");
    return 0;
}

int InProcessSerial::setLine(platform::SerialLine line, bool on) {
    if (!open_) return EBADF;
    if (simGone()) return EIO;
    const char* name = line == platform::SerialLine::Rts   ? "rts"
                       : line == platform::SerialLine::Dtr ? "dtr"
                                                           : "break";
    sim_.portLog().events.push_back(std::string(name) + (on ? " 1" : " 0"));
    if (line != platform::SerialLine::Break) sim_.lineChanged(line == platform::SerialLine::Dtr, on);
    return 0;
}

int InProcessSerial::write(std::span<const std::uint8_t> data, std::size_t& written) {
    written = 0;
    if (!open_) return EBADF;
    if (simGone()) return EIO;
    // A paced line takes the request's own transmission time before the slave has it.
    const Pacing& p = sim_.pacing();
    if (p.baud > 0)
        clock_.sleepMs(static_cast<std::int64_t>(data.size()) * p.bitsPerCharacter * 1000 / p.baud);
    sim_.portLog().events.push_back("write");
    sim_.receive(data, clock_.nowMs());
    written = data.size();
    return 0;
}

int InProcessSerial::read(std::span<std::uint8_t> data, std::size_t& got, const platform::ReadTimeouts& t) {
    got = 0;
    if (!open_) return EBADF;
    if (simGone()) return EIO;
    const std::int64_t start = clock_.nowMs();
    // A read at once takes what has arrived by now, whatever the gaps between those bytes.
    const bool atOnce = t.returnsAtOnce();
    const std::int64_t deadline = atOnce ? start : start + t.totalMs;
    std::int64_t last = start;
    while (got < data.size()) {
        // A burst frame is made only when this read would take it, so that burst mode
        // switched off later leaves none waiting.
        if (!sim_.peekByte())
            sim_.runBursts(start, got == 0 ? deadline : std::min(last + t.intervalMs, deadline), 1);
        const auto next = sim_.peekByte();
        if (!next) break;
        // Bytes that arrived before the read wait in the buffer.
        const std::int64_t at = std::max(next->atMs, start);
        if (at > deadline) break;
        if (got > 0 && !atOnce && at - last > t.intervalMs) break;
        data[got++] = next->value;
        last = at;
        sim_.popByte();
    }
    std::int64_t end = deadline;
    if (got == data.size()) {
        end = last;
    } else if (got > 0 && !atOnce) {
        end = std::min(last + t.intervalMs, deadline);
    }
    clock_.sleepMs(end - clock_.nowMs());
    sim_.portLog().events.push_back("read");
    return 0;
}

int InProcessSerial::clearErrors(std::uint32_t& flags) {
    flags = 0;
    return open_ ? 0 : EBADF;
}

}  // namespace sim
