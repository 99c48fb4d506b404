#include "sim/PtyServer.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

namespace sim {

namespace {
// A master side without any slave open reports a hang-up at once: this long between looks.
constexpr std::int64_t kHangUpPauseMs = 20;
}  // namespace

PtyServer::~PtyServer() {
    if (requestLog_) std::fclose(requestLog_);
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
}

bool PtyServer::open(std::string& error) {
    const auto fail = [&](const char* step) {
        error = std::string(step) + ": " + std::strerror(errno);
        return false;
    };
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) return fail("posix_openpt");
    if (::grantpt(master_) != 0) return fail("grantpt");
    if (::unlockpt(master_) != 0) return fail("unlockpt");
    const char* name = ::ptsname(master_);
    if (!name) return fail("ptsname");
    slavePath_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) return fail("open slave");
    termios t{};
    if (::tcgetattr(slave_, &t) != 0) return fail("tcgetattr");
    ::cfmakeraw(&t);
    if (::tcsetattr(slave_, TCSANOW, &t) != 0) return fail("tcsetattr");
    const int flags = ::fcntl(master_, F_GETFL);
    if (flags < 0 || ::fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0) return fail("fcntl");
    return true;
}

bool PtyServer::logRequestsTo(const std::string& path) {
    if (requestLog_) std::fclose(requestLog_);
    requestLog_ = std::fopen(path.c_str(), "a");
    return requestLog_ != nullptr;
}

void PtyServer::sendUnsent() {
    while (!unsent_.empty()) {
        // A deque is not contiguous: hand over its front run by run.
        std::uint8_t run[4096];
        const std::size_t count = std::min(unsent_.size(), sizeof run);
        std::copy_n(unsent_.begin(), count, run);
        const ssize_t n = ::write(master_, run, count);
        if (n > 0) {
            unsent_.erase(unsent_.begin(), unsent_.begin() + n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            return;  // the line is full: ppoll wakes us when it has room
        } else {
            unsent_.clear();  // nobody can take them; the answer is lost as on a broken line
            return;
        }
    }
}

void PtyServer::step(const sigset_t* waitMask) {
    // Idle, nothing is due: sleep until the master writes or a signal comes.
    std::int64_t waitMs = -1;
    {
        std::lock_guard lock(mutex_);
        const std::int64_t now = clock_.nowMs();
        sim_.runBursts(now, now);
        const std::vector<std::uint8_t> due = sim_.takeDue(now);
        // A reader that stopped reading for good must not make us hold its bytes without end:
        // past this much a real line would have lost them too.
        constexpr std::size_t kMostUnsent = 1 << 20;
        const std::size_t room = kMostUnsent - std::min(unsent_.size(), kMostUnsent);
        unsent_.insert(unsent_.end(), due.begin(), due.begin() + std::ptrdiff_t(std::min(room, due.size())));
        sendUnsent();
        std::optional<std::int64_t> next;
        const std::optional<TimedByte> byte = sim_.peekByte();
        for (const std::optional<std::int64_t> at :
             {byte ? std::optional(byte->atMs) : std::nullopt, sim_.nextBurstMs(), sim_.nextStreamMs()})
            if (at) next = std::min(next.value_or(*at), *at);
        if (next) waitMs = std::clamp<std::int64_t>(*next - now, 0, std::numeric_limits<int>::max());
    }
    pollfd p{master_, static_cast<short>(POLLIN | (unsent_.empty() ? 0 : POLLOUT)), 0};
    timespec timeout{static_cast<time_t>(waitMs / 1000), static_cast<long>(waitMs % 1000) * 1'000'000};
    const int ready = ::ppoll(&p, 1, waitMs < 0 ? nullptr : &timeout, waitMask);
    if (ready <= 0) return;  // a byte is due, or a signal: the next round sees to it
    if (p.revents & POLLIN) {
        std::uint8_t buf[512];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) {
            std::lock_guard lock(mutex_);
            // A pseudo-terminal hands over a whole write at once; on a paced line those bytes
            // are complete only after their wire time, and the answer follows from there.
            const Pacing& pacing = sim_.pacing();
            const std::int64_t wireMs =
                pacing.baud > 0 ? std::int64_t(n) * pacing.bitsPerCharacter * 1000 / pacing.baud : 0;
            const std::int64_t arrived = clock_.nowMs();
            const std::size_t logged = sim_.requests().size();
            sim_.receive(std::span(buf, static_cast<std::size_t>(n)), arrived + wireMs);
            if (requestLog_) {
                for (std::size_t i = logged; i < sim_.requests().size(); ++i) {
                    const LoggedRequest& r = sim_.requests()[i];
                    std::fprintf(requestLog_, "%lld %d", static_cast<long long>(arrived), r.command());
                    if (r.command() == 150 || r.command() == 151)
                        std::fprintf(requestLog_, " %d:%d", r.area(), r.address());
                    std::fputc('\n', requestLog_);
                }
                std::fflush(requestLog_);
            }
        }
    } else if (p.revents & (POLLHUP | POLLERR)) {
        clock_.sleepMs(kHangUpPauseMs);  // no reader on the slave side: do not spin
    }
}

void PtyServer::serve(const volatile std::sig_atomic_t& stop) {
    // The stopping signals are held back except while the server sleeps in ppoll, so one that
    // comes between the test of `stop` and the sleep still ends the sleep.
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGINT);
    sigaddset(&stopping, SIGTERM);
    sigset_t waitMask;
    pthread_sigmask(SIG_BLOCK, &stopping, &waitMask);
    sigdelset(&waitMask, SIGINT);
    sigdelset(&waitMask, SIGTERM);
    while (!stop) step(&waitMask);
    pthread_sigmask(SIG_UNBLOCK, &stopping, nullptr);
}

}  // namespace sim
