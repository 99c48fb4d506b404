#pragma once

// The simulated transmitter on a pseudo-terminal: the master side is ours, the programs open
// the slave side as their serial port. We keep a descriptor of the slave open ourselves, so
// the programs never see a hang-up between one close of the port and the next open.

#include <csignal>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>

#include "platform/Clock.h"
#include "sim/Simulator.h"

namespace sim {

class PtyServer {
public:
    explicit PtyServer(Simulator& simulator) : sim_(simulator) {}
    ~PtyServer();
    PtyServer(const PtyServer&) = delete;
    PtyServer& operator=(const PtyServer&) = delete;

    // Opens the pair in raw mode. False with the system's text in `error`.
    bool open(std::string& error);
    const std::string& slavePath() const { return slavePath_; }

    // Serves until the flag that a handler of SIGINT or SIGTERM sets. Between requests and burst
    // frames it sleeps: it wakes only for the master's bytes, a byte, frame or stream chunk that
    // is due, room on the line for bytes it could not hand over yet, or one of those signals.
    void serve(const volatile std::sig_atomic_t& stop);

    // Held while serving each step; take it to read or change the simulator from another thread.
    std::mutex& mutex() { return mutex_; }

    // Appends a line for each request that arrives from now on to the file at `path`: the
    // monotonic clock's milliseconds at its arrival, its command number and, for a memory
    // request, its area and address ("151 12:124"). False when the file cannot be opened.
    bool logRequestsTo(const std::string& path);

private:
    // One round: sends what is due, as far as the line takes it, then sleeps with the signal mask
    // `waitMask` until bytes come, the line has room again or the next byte is due.
    void step(const sigset_t* waitMask);
    // Hands what waits in `unsent_` to the line without blocking; what it does not take stays.
    void sendUnsent();

    Simulator& sim_;
    platform::SystemClock clock_;
    std::mutex mutex_;
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
    std::FILE* requestLog_ = nullptr;
    // Bytes that were due while the reader took none; they go out in order once it reads again.
    std::deque<std::uint8_t> unsent_;
};

}  // namespace sim
