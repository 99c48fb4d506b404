/*
 * Opens a pseudo-terminal pair in raw mode, so that a test can play the device on the master side
 * while other code opens the slave by its path. If any step of the setup fails, the error number
 * is kept and both descriptors become -1, which the other methods check before they act.
 */
#include "support/PseudoTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace testkit {

namespace {
// Raw mode stops the terminal from echoing, translating or line-buffering bytes, which would
// corrupt binary data.
bool MakeRaw(int fd) {
    termios t{};
    if (tcgetattr(fd, &t) < 0) return false;
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    return tcsetattr(fd, TCSANOW, &t) == 0;
}
}  // namespace

PseudoTerminal::PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) < 0 || unlockpt(master_) < 0) {
        error_ = errno;
    } else if (const char* name = ptsname(master_)) {
        slavePath_ = name;
        // Holding the slave open here keeps the master readable on Linux even when no other code
        // has the slave open.
        slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave_ < 0 || !MakeRaw(slave_) || !MakeRaw(master_)) error_ = errno ? errno : EIO;
    } else {
        error_ = errno;
    }
    if (error_ != 0) {
        if (slave_ >= 0) ::close(slave_);
        if (master_ >= 0) ::close(master_);
        slave_ = master_ = -1;
    }
}

PseudoTerminal::~PseudoTerminal() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
}

bool PseudoTerminal::write(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (master_ >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        done += static_cast<std::size_t>(n);
    }
    // After a hang-up this is false even for an empty write.
    return master_ >= 0 && done == bytes.size();
}

bool PseudoTerminal::write(std::string_view text) {
    return write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Returns what has arrived by the deadline, which may be fewer than `count` bytes or none.
std::vector<std::uint8_t> PseudoTerminal::read(std::size_t count, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<std::uint8_t> got;
    while (master_ >= 0 && got.size() < count) {
        // Rounding up matters: with 0.4 ms left, poll waits 1 ms, where rounding down would end
        // the read early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) break;
        pollfd p{master_, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || !(p.revents & POLLIN)) break;
        std::uint8_t buffer[256];
        // Never takes more than asked for, so surplus bytes remain for the next read.
        const std::size_t want = std::min(sizeof buffer, count - got.size());
        const ssize_t n = ::read(master_, buffer, want);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got.insert(got.end(), buffer, buffer + n);
    }
    return got;
}

void PseudoTerminal::flush() {
    // Discards waiting bytes in both directions.
    if (master_ >= 0) tcflush(master_, TCIOFLUSH);
}

void PseudoTerminal::hangUp() {
    if (master_ < 0) return;
    ::close(master_);
    // Marks the master as gone, so later reads return nothing and the destructor does not close it
    // twice.
    master_ = -1;
    hungUp_ = true;
}

}  // namespace testkit
