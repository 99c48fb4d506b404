/*
 * Received bytes go to the boot loader while it is active, and otherwise through the request
 * reader into the log. Each accepted request is matched against the injected faults, run by its
 * command handler, encoded and put in one outgoing queue with a due time per byte. Bursts, the log
 * stream and line noise join that same queue, and lineFreeMs_ keeps them from overlapping. Time
 * comes in only as an argument, so callers must pass times that do not run backwards and must call
 * runBursts to have unrequested output queued.
 */
#include "sim/Simulator.h"

#include <algorithm>

#include "sim/LogMemory.h"

namespace sim {

namespace {

// A pause this long between received bytes ends a partly received frame, as a slave's
// receiver gives up on a broken request.
constexpr std::int64_t kReceiveGapMs = 100;
// A boot loader without modem lines takes this much silence as the start of a new session.
constexpr std::int64_t kStmBootRestartMs = 1000;

constexpr int kMemoryRead = 151;
constexpr int kMemoryWrite = 150;

}  // namespace

// A memory request starts with eight header bytes: the area in byte 0, the address in bytes 2 and
// 3 with the low byte first, the element size in byte 6 and the count in byte 7.
int LoggedRequest::area() const {
    return frame.data.size() >= 8 ? frame.data[0] : -1;
}
int LoggedRequest::address() const {
    return frame.data.size() >= 8 ? frame.data[2] | (frame.data[3] << 8) : -1;
}
// The length wraps like a single byte: 4 x 70 = 280 gives 24.
int LoggedRequest::length() const {
    return frame.data.size() >= 8 ? (frame.data[6] * frame.data[7]) % 256 : -1;
}
std::vector<std::uint8_t> LoggedRequest::written() const {
    if (frame.data.size() <= 8) return {};
    return {frame.data.begin() + 8, frame.data.end()};
}

int PortLog::count(const std::string& event) const {
    return static_cast<int>(std::count(events.begin(), events.end(), event));
}

Simulator::Simulator() : Simulator(Profile::nk()) {}

Simulator::Simulator(TransmitterState state) : state_(std::move(state)), handlers_(CommandTable()) {}

// Handlers, faults, the log and bytes already queued stay as they are. Only the burst schedule is
// dropped, so the new profile's first burst comes a full period after the next runBursts.
void Simulator::useProfile(TransmitterState state) {
    state_ = std::move(state);
    nextBurstMs_.reset();
}

// The counter only goes up, so the id of a removed fault is not given out again.
int Simulator::inject(Fault fault, Trigger trigger) {
    faults_.push_back({nextFaultId_, std::move(fault), trigger});
    return nextFaultId_++;
}

void Simulator::removeFault(int id) {
    std::erase_if(faults_, [id](const ActiveFault& f) { return f.id == id; });
}

bool Simulator::addressed(const Request& r) const {
    // Bit 7 (master) and bit 6 (burst) of the first address byte are not part of the address.
    if (!r.longFrame) return (r.address[0] & 0x3F) == state_.pollingAddress;
    const Identity& id = state_.identity;
    // The first byte carries just the low six bits of the manufacturer, since the two flag bits
    // share it. The device id follows in three bytes, highest first.
    return (r.address[0] & 0x3F) == (id.manufacturer & 0x3F) && r.address[1] == id.deviceType &&
           r.address[2] == ((id.deviceId >> 16) & 0xFF) && r.address[3] == ((id.deviceId >> 8) & 0xFF) &&
           r.address[4] == (id.deviceId & 0xFF);
}

// Always enters the boot loader at once. The other two modes leave it, and ResetLines then waits
// for the modem lines to enter it again.
void Simulator::setStmBootMode(StmBootMode mode) {
    stmBootMode_ = mode;
    inStmBoot_ = mode == StmBootMode::Always;
    stmBoot_.restart();
}

void Simulator::lineChanged(bool dtr, bool on) {
    if (stmBootMode_ != StmBootMode::ResetLines) return;
    // The release is the falling edge of DTR, so it must be worked out before the stored line
    // state is overwritten. RTS is sampled at that moment: it has to be raised before DTR drops,
    // and changing it later has no effect until the next reset.
    const bool released = dtr && dtr_ && !on;
    (dtr ? dtr_ : rts_) = on;
    if (dtr && on) inStmBoot_ = false;  // held in reset
    if (released) {
        inStmBoot_ = rts_;
        stmBoot_.restart();
    }
}

void Simulator::receive(std::span<const std::uint8_t> bytes, std::int64_t nowMs) {
    if (inStmBoot_) {
        if (stmBootMode_ == StmBootMode::Always && nowMs - lastReceiveMs_ > kStmBootRestartMs) stmBoot_.restart();
        lastReceiveMs_ = nowMs;
        queue(stmBoot_.feed(bytes), nowMs);
        return;
    }
    // The silence is measured against the previous arrival, so this test must come before
    // lastReceiveMs_ is updated. Without the reset, the start of a broken request would swallow
    // the first bytes of the next one.
    if (reader_.pending() && nowMs - lastReceiveMs_ > kReceiveGapMs) reader_.reset();
    lastReceiveMs_ = nowMs;
    // Bursts due by now are queued before the request is answered, so they leave the line ahead of
    // its answer.
    runBursts(nowMs, nowMs);
    LogStreamControl(state_, bytes, nowMs);
    for (Request& r : reader_.feed(bytes)) {
        // The entry is logged before it is answered because answer() marks the last log entry as
        // answered. It also works on a reference into the log, so nothing may be appended to the
        // log until it returns.
        LoggedRequest entry{nowMs, std::move(r)};
        entry.addressed = addressed(entry.frame);
        log_.push_back(std::move(entry));
        // A slave ignores a broken frame and frames for other addresses.
        if (!log_.back().accepted()) continue;
        answer(log_.back().frame, nowMs);
    }
}

// Gives copies of the faults that hit this request and advances their counters, so it must run
// exactly once per accepted request.
std::vector<Fault> Simulator::faultsFor(const Request& r) {
    std::vector<Fault> hit;
    for (ActiveFault& f : faults_) {
        const Trigger& t = f.trigger;
        if (t.command >= 0 && t.command != r.command) continue;
        if (t.area >= 0) {
            if ((r.command != kMemoryRead && r.command != kMemoryWrite) || r.data.size() < 8) continue;
            const int area = r.data[0];
            const int address = r.data[2] | (r.data[3] << 8);
            // A length of zero is treated as one, so a trigger on the start address still matches.
            const int length = std::max((r.data[6] * r.data[7]) % 256, 1);
            if (area != t.area || t.address < address || t.address >= address + length) continue;
        }
        // With first 2 and count 3 the fault hits on the 2nd, 3rd and 4th matching request. A
        // count of 0 leaves it on from the first hit.
        ++f.seen;
        // seen - first: first + count may pass the largest int.
        if (f.seen >= t.first && (t.count == 0 || f.seen - t.first < t.count)) hit.push_back(f.fault);
    }
    return hit;
}

// Write protection is tested before the lookup, so a protected command is refused as such even
// when it has no handler.
Reply Simulator::dispatch(const Request& r) {
    if (state_.writeProtected() && state_.protectedCommands.contains(r.command))
        return {rc::kWriteProtected, {}};
    const auto it = handlers_.find(r.command);
    if (it == handlers_.end()) return {rc::kNotImplemented, {}};
    return it->second(state_, r);
}

// Faults act in stages: some stop the request before it runs, some change fields of the answer,
// some change its encoded bytes, and the rest change what is sent around it and when. Within a
// stage they apply in the order they were injected.
void Simulator::answer(const Request& r, std::int64_t nowMs) {
    using K = Fault::Kind;
    const std::vector<Fault> faults = faultsFor(r);
    const auto has = [&](K k) {
        return std::any_of(faults.begin(), faults.end(), [k](const Fault& f) { return f.kind == k; });
    };
    // A silent fault loses the request: nothing is carried out.
    if (has(K::Silent)) return;
    // The request is not carried out and noise takes the place of its answer. The noise goes on
    // after this request, until clearFaults sets the interval back to zero.
    for (const Fault& f : faults) {
        if (f.kind != K::Chatter) continue;
        chatterEveryMs_ = std::max(f.value, 1);
        nextChatterMs_ = nowMs + pacing_.turnaroundMs;
        return;
    }

    LogBeforeRequest(state_, nowMs);
    const Reply reply = dispatch(r);
    // The status is read after the handler has run, so it includes any change the command made to
    // it.
    AnswerFrame frame{r.longFrame,           false,     r.address, r.command, reply.responseCode,
                      state_.answerStatus(), reply.data};
    if (state_.burstMode) frame.address[0] |= kBurstBit;
    // These change the frame before it is encoded, so the master gets a well-formed answer with
    // the wrong content.
    for (const Fault& f : faults) {
        const auto v = static_cast<std::uint8_t>(f.value);
        switch (f.kind) {
            case K::ResponseCode:
                frame.responseCode = v, frame.data.clear();
                break;
            case K::CommError:
                frame.responseCode = v, frame.deviceStatus = 0, frame.data.clear();
                break;
            case K::DeviceStatus:
                frame.deviceStatus = v;
                break;
            case K::OtherCommand:
                frame.command = v;
                break;
            case K::AddressByte:
                frame.address[0] = v;
                break;
            default:
                break;
        }
    }

    std::vector<std::uint8_t> bytes = frame.encode(state_.answerPreambles);
    std::vector<std::uint8_t> prefix;
    std::int64_t start = nowMs + pacing_.turnaroundMs;
    int gapMs = 0, gapAt = -1;
    // From here the faults work on finished bytes and order matters: a Raw fault after BadChecksum
    // replaces the spoiled answer altogether.
    for (const Fault& f : faults) {
        const auto n = static_cast<std::size_t>(std::max(f.value, 0));
        switch (f.kind) {
            case K::BadChecksum:
                // An answer cut to nothing has no check byte left to spoil.
                if (!bytes.empty()) bytes.back() ^= 0xFF;
                break;
            case K::Truncated:
                // The smaller of the two is taken because the sizes are unsigned: cutting 20 bytes
                // from a 12-byte answer must leave none, not wrap to a huge size.
                bytes.resize(bytes.size() - std::min(n, bytes.size()));
                break;
            case K::TooShort:
                bytes.resize(std::min(n, bytes.size()));
                break;
            case K::Raw:
                bytes = f.bytes;
                break;
            case K::Garbage:
                prefix.insert(prefix.begin(), f.bytes.begin(), f.bytes.end());
                break;
            case K::LateStart:
                start += f.value;
                break;
            case K::Gap:
                gapMs = f.value, gapAt = f.at;
                break;
            default:
                break;
        }
    }
    // The busy answer goes out whole. Queueing it moves lineFreeMs_ to its last byte, and the real
    // answer starts f.value milliseconds after that.
    for (const Fault& f : faults) {
        if (f.kind != K::BusyFirst) continue;
        AnswerFrame busy = frame;
        busy.responseCode = rc::kBusy;
        busy.data.clear();
        queue(busy.encode(state_.answerPreambles), start);
        start = lineFreeMs_ + f.value;
    }
    if (has(K::BurstBefore)) {
        const auto burst = burstFrame();
        prefix.insert(prefix.end(), burst.begin(), burst.end());
    }
    bytes.insert(bytes.begin(), prefix.begin(), prefix.end());
    // Set even when a fault has cut the answer to no bytes at all.
    log_.back().answered = true;
    if (gapMs > 0 && bytes.size() > 1) {
        // A given gap position counts from the start of the answer, not of the prefix: position 5
        // behind a 3-byte prefix splits after 8 bytes. A negative one splits the whole in half.
        const std::size_t at = gapAt < 0
                                   ? bytes.size() / 2
                                   : std::min(static_cast<std::size_t>(gapAt) + prefix.size(), bytes.size());
        queue(std::span(bytes).first(at), start);
        queue(std::span(bytes).subspan(at), lineFreeMs_ + gapMs);
    } else {
        queue(bytes, start);
    }
    // By now lineFreeMs_ is the time the answer's last byte is out, which is what the log code
    // receives as the end.
    if (reply.responseCode == rc::kSuccess) LogAfterRequest(state_, r, nowMs, lineFreeMs_);
}

// Each time is computed from the start rather than added up, so rounding does not build up. At
// 1200 baud and 11 bits, byte 1 falls at 9 ms and byte 12 at 110 ms, where twelve steps of 9 would
// give 108. Baud 0 must return early, as it would divide by zero.
std::int64_t Simulator::byteTime(std::int64_t startMs, std::size_t index) const {
    if (pacing_.baud <= 0) return startMs;
    return startMs + static_cast<std::int64_t>(index) * pacing_.bitsPerCharacter * 1000 / pacing_.baud;
}

// Since no start lies before lineFreeMs_, the due times in out_ never decrease. takeDue relies on
// that when it stops at the first byte not yet due.
void Simulator::queue(std::span<const std::uint8_t> bytes, std::int64_t startMs) {
    if (bytes.empty()) return;
    // One line: a frame starts only after the bytes queued before it have gone out.
    const std::int64_t start = std::max(startMs, lineFreeMs_);
    // A paced byte is there once its last bit has arrived.
    const std::size_t arrival = pacing_.baud > 0 ? 1 : 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) out_.push_back({byteTime(start, i + arrival), bytes[i]});
    lineFreeMs_ = byteTime(start, bytes.size() - (pacing_.baud > 0 ? 0 : 1));
}

std::vector<std::uint8_t> Simulator::burstFrame() {
    AnswerFrame f;
    f.longFrame = state_.burstLongFrames;
    f.burst = true;
    const Identity& id = state_.identity;
    if (f.longFrame) {
        f.address = {static_cast<std::uint8_t>(id.manufacturer | kBurstBit), id.deviceType,
                     static_cast<std::uint8_t>(id.deviceId >> 16),
                     static_cast<std::uint8_t>(id.deviceId >> 8), static_cast<std::uint8_t>(id.deviceId)};
    } else {
        f.address[0] = static_cast<std::uint8_t>(state_.pollingAddress | kBurstBit);
    }
    f.command = state_.burstCommand;
    f.deviceStatus = state_.answerStatus();
    f.data = BurstData(state_.burstCommand, state_.dynamic);
    return f.encode(state_.answerPreambles);
}

void Simulator::runChatter(std::int64_t untilMs) {
    if (chatterEveryMs_ <= 0) return;
    // Only what a receive buffer would still hold matters after a long time unread.
    constexpr std::int64_t kKeptBytes = 4096;
    // With a byte every 10 ms, noise older than 40960 ms is skipped instead of being queued.
    nextChatterMs_ = std::max(nextChatterMs_, untilMs - kKeptBytes * chatterEveryMs_);
    for (; nextChatterMs_ <= untilMs; nextChatterMs_ += chatterEveryMs_) {
        // The seed starts at a fixed value, so each run gives the same noise. The unsigned product
        // wraps by design, and the byte is taken from the higher bits, which vary better than the
        // low ones.
        chatterSeed_ = chatterSeed_ * 1103515245u + 12345u;
        const auto noise = static_cast<std::uint8_t>(chatterSeed_ >> 16);
        queue(std::span(&noise, 1), nextChatterMs_);
    }
}

// Noise and the log stream are queued whether or not burst mode is on; only the frames depend on
// it.
void Simulator::runBursts(std::int64_t nowMs, std::int64_t untilMs, int maxFrames) {
    runChatter(untilMs);
    for (const StreamChunk& c : LogTakeUsbStream(state_, untilMs)) queue(c.bytes, c.atMs);
    if (!state_.burstMode) {
        nextBurstMs_.reset();
        return;
    }
    // At least 1, because the period is a divisor below and the step of the loop. Skipping ahead
    // moves by whole periods to keep the rhythm: with period 500, a frame due at 1000 and now
    // 3700, the next one is due at 3500.
    const std::int64_t period = std::max(state_.burstPeriodMs, 1);
    if (!nextBurstMs_) nextBurstMs_ = nowMs + period;
    // After a long idle time only the recent frames matter.
    if (*nextBurstMs_ < nowMs - 2 * period) *nextBurstMs_ += (nowMs - *nextBurstMs_) / period * period;
    // Frames beyond maxFrames are not lost: nextBurstMs_ stays at the first one not queued, and
    // the next call goes on from there.
    for (int n = 0; n < maxFrames && *nextBurstMs_ <= untilMs; ++n) {
        queue(burstFrame(), *nextBurstMs_);
        *nextBurstMs_ += period;
    }
}

std::optional<std::int64_t> Simulator::nextStreamMs() const {
    return LogNextStreamMs(state_);
}

std::optional<TimedByte> Simulator::peekByte() const {
    if (out_.empty()) return std::nullopt;
    return out_.front();
}

void Simulator::popByte() {
    if (!out_.empty()) out_.pop_front();
}

std::vector<std::uint8_t> Simulator::takeDue(std::int64_t nowMs) {
    std::vector<std::uint8_t> due;
    while (!out_.empty() && out_.front().atMs <= nowMs) {
        due.push_back(out_.front().value);
        out_.pop_front();
    }
    return due;
}

// Bytes with a later due time are still on their way and arrive after the purge.
void Simulator::purge(std::int64_t nowMs) {
    takeDue(nowMs);
}

std::vector<int> Simulator::commands() const {
    std::vector<int> c;
    for (const LoggedRequest& r : log_)
        if (r.accepted()) c.push_back(r.command());
    return c;
}

// A memory request too short for its header shows as "151 -1:-1".
std::vector<std::string> Simulator::requestLines() const {
    std::vector<std::string> lines;
    for (const LoggedRequest& r : log_) {
        if (!r.accepted()) continue;
        std::string line = std::to_string(r.command());
        // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on " " + string.
        if (r.command() == 150 || r.command() == 151)
            line.append(" ").append(std::to_string(r.area())).append(":").append(std::to_string(r.address()));
        lines.push_back(line);
    }
    return lines;
}

int Simulator::requestsFor(int command) const {
    return static_cast<int>(std::count_if(log_.begin(), log_.end(), [command](const LoggedRequest& r) {
        return r.accepted() && r.command() == command;
    }));
}

}  // namespace sim
