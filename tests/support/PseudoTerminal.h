#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace testkit {

// A pseudo-terminal pair for tests of code that opens a serial port by path.
//
// The code under test opens slavePath() as its port; the test plays the far end through the
// master side with write() and read(). Both sides start in raw mode, so bytes pass unchanged
// (no echo, no line editing). The helper keeps a slave descriptor of its own open, so the pair
// survives while the code under test closes and reopens the port. It takes no lock, so an
// exclusive open of slavePath() still succeeds.
class PseudoTerminal {
  public:
    PseudoTerminal();  // check isOpen(); on failure error() holds the errno value
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool isOpen() const { return master_ >= 0 || hungUp_; }
    int error() const { return error_; }
    const std::string& slavePath() const { return slavePath_; }
    int masterFd() const { return master_; }

    // Sends bytes as the far end; true when all were written.
    bool write(std::span<const std::uint8_t> bytes);
    bool write(std::string_view text);
    // Receives what the code under test sent: returns once `count` bytes have arrived or
    // `timeoutMs` have passed since the call, with what arrived by then.
    std::vector<std::uint8_t> read(std::size_t count, int timeoutMs);
    // Discards whatever waits in both directions.
    void flush();
    // Closes the far end, as a USB modem pulled out: the port hangs up.
    void hangUp();

  private:
    int master_ = -1;
    int slave_ = -1;
    int error_ = 0;
    bool hungUp_ = false;
    std::string slavePath_;
};

}  // namespace testkit
