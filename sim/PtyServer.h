#pragma once

// The simulated transmitter on a pseudo-terminal: the master side is ours, the programs open
// the slave side as their serial port. We keep a descriptor of the slave open ourselves, so
// the programs never see a hang-up between one close of the port and the next open.

#include <atomic>
#include <csignal>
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

    // Serves until `stop` is set (checked at least every 20 ms).
    void serve(const std::atomic<bool>& stop);
    // Serves until the flag a signal handler sets.
    void serve(const volatile std::sig_atomic_t& stop);

    // Held while serving each step; take it to read or change the simulator from another thread.
    std::mutex& mutex() { return mutex_; }

  private:
    template <class StopFlag>
    void serveUntil(const StopFlag& stop);
    void step();

    Simulator& sim_;
    platform::SystemClock clock_;
    std::mutex mutex_;
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

}  // namespace sim
