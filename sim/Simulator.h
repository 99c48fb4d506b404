#pragma once

// The simulated transmitter's frame engine: it takes the bytes the master sends, finds the
// requests, answers them from the state through the command table, applies the faults asked
// for, and queues the answer bytes with the time each one reaches the master. The adapters
// (in process and the pseudo-terminal) move bytes and time; the engine itself never waits.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sim/Commands.h"
#include "sim/Fault.h"
#include "sim/Frame.h"
#include "sim/StmBootloader.h"
#include "sim/TransmitterState.h"

namespace sim {

// Line speed of the answers. Baud 0: every answer arrives at once (the default).
struct Pacing {
    int baud = 0;
    int bitsPerCharacter = 11;  // start, 8 data, parity, stop
    int turnaroundMs = 0;       // from the end of a request to the start of its answer
    static Pacing modem(int turnaroundMs = 20) { return {1200, 11, turnaroundMs}; }
};

struct LoggedRequest {
    std::int64_t timeMs = 0;
    Request frame;
    bool addressed = false;  // its address is this transmitter's
    bool answered = false;

    int command() const { return frame.command; }
    bool accepted() const { return frame.checksumOk && addressed; }
    // Memory requests (150, 151): the header fields; -1 when the request is too short.
    int area() const;
    int address() const;
    int length() const;                         // element size x count, modulo 256
    std::vector<std::uint8_t> written() const;  // the data bytes of a 150
};

// Whether the transmitter has an STM32 boot loader and how it gets there.
enum class StmBootMode {
    None,        // no boot loader; the modem lines change nothing
    ResetLines,  // DTR holds the processor in reset; released with RTS raised it starts the boot loader
    Always,      // only the boot loader (a pseudo-terminal has no modem lines): it starts again
                 // after a second of silence, as for each new session of a flashing tool
};

struct TimedByte {
    std::int64_t atMs = 0;
    std::uint8_t value = 0;
};

// What the adapters did to the port, in order ("open", "close", "purge", "rts 1", "dtr 0",
// "break 1", "write", "configure baud=1200 parity=O data=8 stop=1"), for tests to assert.
struct PortLog {
    std::vector<std::string> events;
    int count(const std::string& event) const;
};

class Simulator {
  public:
    Simulator();
    explicit Simulator(TransmitterState state);

    TransmitterState& state() { return state_; }
    const TransmitterState& state() const { return state_; }
    void useProfile(TransmitterState state);
    // Adds or replaces a command for this simulator only.
    void setHandler(int command, CommandHandler handler) { handlers_[command] = std::move(handler); }
    void setPacing(const Pacing& p) { pacing_ = p; }
    const Pacing& pacing() const { return pacing_; }

    // Returns an id for removeFault.
    int inject(Fault fault, Trigger trigger = Trigger::always());
    int inject(int command, Fault fault) { return inject(std::move(fault), Trigger::onCommand(command)); }
    void removeFault(int id);
    // Also ends a chattering line.
    void clearFaults() {
        faults_.clear();
        chatterEveryMs_ = 0;
    }

    // --- the STM32 boot loader ---
    void setStmBootMode(StmBootMode mode);
    StmBootloader& stmBoot() { return stmBoot_; }
    bool inStmBoot() const { return inStmBoot_; }

    // --- the line, for the adapters ---
    // A modem line changed (the in-process port; a pseudo-terminal has none).
    void lineChanged(bool dtr, bool on);
    // Bytes from the master that arrived at `nowMs`.
    void receive(std::span<const std::uint8_t> bytes, std::int64_t nowMs);
    // Queues the burst frames due up to `untilMs` (burst mode only); the first one goes out
    // one period after `nowMs` when burst mode was off before. At most `maxFrames` are queued.
    void runBursts(std::int64_t nowMs, std::int64_t untilMs, int maxFrames = 1000);
    // When the next burst frame is due; none while burst mode is off.
    std::optional<std::int64_t> nextBurstMs() const { return nextBurstMs_; }
    // When the USB log stream has bytes due that runBursts has not queued yet.
    std::optional<std::int64_t> nextStreamMs() const;
    std::optional<TimedByte> peekByte() const;
    void popByte();
    // Takes every byte due by `nowMs`.
    std::vector<std::uint8_t> takeDue(std::int64_t nowMs);
    // Discards the bytes that have arrived by `nowMs` (what a purge of the port finds there).
    void purge(std::int64_t nowMs);
    PortLog& portLog() { return portLog_; }
    const PortLog& portLog() const { return portLog_; }

    // --- the request log ---
    const std::vector<LoggedRequest>& requests() const { return log_; }
    // Commands of the accepted requests (good check byte, this transmitter's address), in order.
    std::vector<int> commands() const;
    // The same, each as text; memory requests (150, 151) with their area and address: "151 3:525".
    std::vector<std::string> requestLines() const;
    int requestsFor(int command) const;
    void clearLog() { log_.clear(); }

    // A burst frame of the current burst command, as it would go out now.
    std::vector<std::uint8_t> burstFrame();

    // Expires when this simulator is destroyed, so that a port bound to it can outlive it.
    std::weak_ptr<const bool> lifetime() const { return alive_.token; }

  private:
    struct ActiveFault {
        int id;
        Fault fault;
        Trigger trigger;
        int seen = 0;
    };

    bool addressed(const Request& r) const;
    std::vector<Fault> faultsFor(const Request& r);
    void answer(const Request& r, std::int64_t nowMs);
    Reply dispatch(const Request& r);
    void queue(std::span<const std::uint8_t> bytes, std::int64_t startMs);
    std::int64_t byteTime(std::int64_t startMs, std::size_t index) const;
    // Queues the noise bytes of a chattering line due up to `untilMs`.
    void runChatter(std::int64_t untilMs);

    TransmitterState state_;
    Pacing pacing_;
    std::map<int, CommandHandler> handlers_;
    std::vector<ActiveFault> faults_;
    int nextFaultId_ = 1;
    RequestReader reader_;
    std::int64_t lastReceiveMs_ = 0;
    std::deque<TimedByte> out_;
    std::int64_t lineFreeMs_ = 0;  // when the last queued byte has left
    std::optional<std::int64_t> nextBurstMs_;
    int chatterEveryMs_ = 0;  // 0: the line is quiet between answers
    std::int64_t nextChatterMs_ = 0;
    std::uint32_t chatterSeed_ = 1;
    std::vector<LoggedRequest> log_;
    PortLog portLog_;
    StmBootMode stmBootMode_ = StmBootMode::None;
    StmBootloader stmBoot_;
    bool inStmBoot_ = false;
    bool dtr_ = false;
    bool rts_ = false;
    // Each simulator, a copy too, has a token of its own.
    struct Alive {
        std::shared_ptr<const bool> token = std::make_shared<const bool>(true);
        Alive() = default;
        Alive(const Alive&) : Alive() {}
        Alive& operator=(const Alive&) { return *this; }
    } alive_;
};

}  // namespace sim
