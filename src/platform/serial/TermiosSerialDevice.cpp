#include "platform/serial/TermiosSerialDevice.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

namespace platform {

namespace {

// The most bytes one read waits for in the driver: Linux's terminal layer hands a read its
// bytes in chunks of 64 and returns after the first chunk that meets VMIN, so a larger VMIN
// would end the run early and look like a gap.
constexpr std::size_t kMaxRun = 64;
// The driver's gap timer during a run: one tenth of a second, its smallest step.
constexpr int kRunGapMs = 100;

// Unix98 pseudo-terminal slaves use majors 136 to 143.
constexpr unsigned kPtySlaveMajorFirst = 136;
constexpr unsigned kPtySlaveMajorLast = 143;

// The communication error flags the callers know (as ClearCommError reports them).
constexpr std::uint32_t kErrRxOver = 0x01;
constexpr std::uint32_t kErrOverrun = 0x02;
constexpr std::uint32_t kErrParity = 0x04;
constexpr std::uint32_t kErrFrame = 0x08;
constexpr std::uint32_t kErrBreak = 0x10;

bool TermiosSpeed(int baud, speed_t& speed) {
    static constexpr std::pair<int, speed_t> kSpeeds[] = {
        {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
        {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
        {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
        {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
    };
    for (const auto& [rate, value] : kSpeeds) {
        if (rate == baud) {
            speed = value;
            return true;
        }
    }
    return false;
}

// The character format of `settings` into `t`; false for a combination no UART runs.
bool ApplyFormat(const SerialSettings& settings, termios& t) {
    speed_t speed = 0;
    if (!TermiosSpeed(settings.baud, speed)) return false;
    tcflag_t size = 0;
    switch (settings.dataBits) {
        case 5:
            size = CS5;
            break;
        case 6:
            size = CS6;
            break;
        case 7:
            size = CS7;
            break;
        case 8:
            size = CS8;
            break;
        default:
            return false;
    }
    tcflag_t parity = 0;
    switch (settings.parity) {
        case 'N':
            break;
        case 'O':
            parity = PARENB | PARODD;
            break;
        case 'E':
            parity = PARENB;
            break;
        case 'M':
            parity = PARENB | CMSPAR | PARODD;
            break;
        case 'S':
            parity = PARENB | CMSPAR;
            break;
        default:
            return false;
    }
    // A UART sends 1.5 stop bits for CSTOPB with five data bits and 2 otherwise.
    const bool fiveBits = settings.dataBits == 5;
    if (settings.stopBits10 != 10 && settings.stopBits10 != (fiveBits ? 15 : 20)) return false;
    const tcflag_t stop = settings.stopBits10 == 10 ? 0 : CSTOPB;

    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    t.c_cflag |= size | parity | stop | CLOCAL | CREAD;
    // Parity is generated but not checked on input, as the callers' device-control flags ask.
    t.c_iflag &= ~(INPCK | IXOFF | IXANY);
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    return true;
}

// Applies `t`. glibc reads the settings back after a successful set and reports EINVAL when the
// parity bit is missing; a pseudo-terminal always clears it, so there that report is no failure.
int SetTermios(int fd, const termios& t, bool pseudoTerminal) {
    if (tcsetattr(fd, TCSANOW, &t) == 0) return 0;
    return pseudoTerminal && errno == EINVAL ? 0 : errno;
}

int Retry(int (*call)(int), int fd) {
    while (call(fd) < 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

}  // namespace

TermiosSerialDevice::TermiosSerialDevice(std::string path) : path_(std::move(path)) {}

TermiosSerialDevice::~TermiosSerialDevice() {
    if (fd_ >= 0) close();
}

int TermiosSerialDevice::open() {
    if (fd_ >= 0) return EBUSY;
    if (path_.empty()) return ENOENT;
    const int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    bool exclusive = false;
    auto fail = [&](int error) {
        if (exclusive) ioctl(fd, TIOCNXCL);
        ::close(fd);
        return error;
    };

    struct stat st {};
    if (fstat(fd, &st) < 0) return fail(errno);
    termios t{};
    if (!S_ISCHR(st.st_mode) || tcgetattr(fd, &t) < 0) return fail(ENOTTY);
    // TIOCEXCL alone does not stop root; the lock does. Lock first, so that a port someone
    // else holds is never marked exclusive by us.
    if (flock(fd, LOCK_EX | LOCK_NB) < 0) return fail(errno == EWOULDBLOCK ? EBUSY : errno);
    if (ioctl(fd, TIOCEXCL) < 0) return fail(errno);
    exclusive = true;

    cfmakeraw(&t);
    t.c_cc[VMIN] = 0;  // reads follow poll(); each read sets how long it may wait in the driver
    t.c_cc[VTIME] = 0;
    if (!ApplyFormat(settings_, t)) return fail(EINVAL);
    const bool pseudoTerminal =
        major(st.st_rdev) >= kPtySlaveMajorFirst && major(st.st_rdev) <= kPtySlaveMajorLast;
    if (const int error = SetTermios(fd, t, pseudoTerminal)) return fail(error);
    const int fileFlags = fcntl(fd, F_GETFL);
    if (fileFlags < 0 || fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK) < 0) return fail(errno);

    fd_ = fd;
    pseudoTerminal_ = pseudoTerminal;
    settingsSet_ = std::make_unique<termios>(t);
    readMin_ = 0;
    readTenths_ = 0;
    dtr_.reset();
    rts_.reset();
    noErrorCounters_ = false;
    pendingError_ = 0;
    // Linux raises RTS on open. A HART modem sends its carrier while RTS is up and would
    // drown the transmitter's answer, so RTS stays down unless the settings keep it up.
    if (!settings_.rtsOn || settings_.rtsToggle) {
        if (const int error = switchLine(SerialLine::Rts, false)) {
            close();
            return error;
        }
    }
    std::uint32_t earlier = 0;
    clearErrors(earlier);  // errors from before this open are not ours to report
    return 0;
}

int TermiosSerialDevice::close() {
    if (fd_ < 0) return EBADF;
    ioctl(fd_, TIOCNXCL);
    const int result = ::close(fd_);
    const int error = result < 0 && errno != EINTR ? errno : 0;  // after EINTR it is closed
    fd_ = -1;
    pseudoTerminal_ = false;
    return error;
}

int TermiosSerialDevice::configure(const SerialSettings& settings) {
    if (fd_ < 0) return EBADF;
    termios t{};
    if (tcgetattr(fd_, &t) < 0) return errno;
    if (!ApplyFormat(settings, t)) return EINVAL;
    if (const int error = SetTermios(fd_, t, pseudoTerminal_)) return error;
    *settingsSet_ = t;
    // A new speed may move the modem lines in the driver.
    dtr_.reset();
    rts_.reset();
    settings_ = settings;
    if (const int error = switchLine(SerialLine::Dtr, settings.dtrOn)) return error;
    if (settings.rtsToggle) return switchLine(SerialLine::Rts, false);
    if (settings.rtsOn) return switchLine(SerialLine::Rts, true);
    return 0;
}

int TermiosSerialDevice::purge() {
    if (fd_ < 0) return EBADF;
    return tcflush(fd_, TCIOFLUSH) < 0 ? errno : 0;
}

int TermiosSerialDevice::setLine(SerialLine line, bool on) {
    if (fd_ < 0) return EBADF;
    return switchLine(line, on);
}

int TermiosSerialDevice::switchLine(SerialLine line, bool on) {
    int result = 0;
    if (line == SerialLine::Break) {
        result = ioctl(fd_, on ? TIOCSBRK : TIOCCBRK);
    } else if (std::optional<bool>& state = line == SerialLine::Dtr ? dtr_ : rts_;
               !pseudoTerminal_ && state != on) {
        // A pseudo-terminal has no modem lines, and a line already as asked needs no call: the
        // change is only counted then.
        int bits = line == SerialLine::Dtr ? TIOCM_DTR : TIOCM_RTS;
        result = ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits);
        if (result == 0) state = on;
    }
    if (result < 0) {
        const int error = errno;
        // A break that a pseudo-terminal refuses is only counted there.
        if (!pseudoTerminal_ || (error != ENOTTY && error != EINVAL)) return error;
    }
    switch (line) {
        case SerialLine::Break:
            ++(on ? counts_.breakSet : counts_.breakCleared);
            break;
        case SerialLine::Dtr:
            ++(on ? counts_.dtrRaised : counts_.dtrDropped);
            break;
        case SerialLine::Rts:
            ++(on ? counts_.rtsRaised : counts_.rtsDropped);
            break;
    }
    return 0;
}

int TermiosSerialDevice::write(std::span<const std::uint8_t> data, std::size_t& written) {
    written = 0;
    if (fd_ < 0) return EBADF;
    if (!settings_.rtsToggle) return writeAll(data, written);
    if (const int error = switchLine(SerialLine::Rts, true)) return error;
    const int error = writeAll(data, written);
    // RTS drops only after the drain, once the last stop bit has left, and also after a
    // failed write so the modem does not stay keyed.
    const int dropError = switchLine(SerialLine::Rts, false);
    return error ? error : dropError;
}

int TermiosSerialDevice::writeAll(std::span<const std::uint8_t> data, std::size_t& written) {
    while (written < data.size()) {
        const ssize_t n = ::write(fd_, data.data() + written, data.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        written += static_cast<std::size_t>(n);
    }
    return Retry(tcdrain, fd_);
}

int TermiosSerialDevice::read(std::span<std::uint8_t> data, std::size_t& got, const ReadTimeouts& timeouts) {
    using Clock = std::chrono::steady_clock;
    using std::chrono::milliseconds;
    got = 0;
    if (fd_ < 0) return EBADF;
    // A hang-up that ended the previous read after it had bytes to hand back.
    if (const int error = std::exchange(pendingError_, 0)) return error;
    if (timeouts.returnsAtOnce()) return readWaiting(data, got);
    const auto lineGone = [&](int error) {
        if (got == 0) return error;
        pendingError_ = error;
        return 0;
    };
    // As with the Windows time-outs, a limit of 0 is not used.
    const Clock::time_point start = Clock::now();
    const bool totalLimit = timeouts.totalMs > 0;
    const bool intervalLimit = timeouts.intervalMs > 0;
    const Clock::time_point totalEnd = start + milliseconds(timeouts.totalMs);
    Clock::time_point intervalEnd = Clock::time_point::max();
    // Between bytes the driver waits for the next one with a timer of a tenth of a second, so
    // that a run of bytes costs one wake-up; the rest of the interval is waited for here.
    const bool driverRuns = intervalLimit && timeouts.intervalMs >= kRunGapMs;
    while (got < data.size()) {
        Clock::time_point end = Clock::time_point::max();
        if (totalLimit) end = totalEnd;
        if (intervalLimit && got > 0 && intervalEnd < end) end = intervalEnd;
        int waitMs = -1;
        if (end != Clock::time_point::max()) {
            const Clock::time_point now = Clock::now();
            if (now >= end) break;
            // Rounded up, so that poll never returns early and the loop never spins.
            const auto left = std::chrono::ceil<milliseconds>(end - now).count();
            waitMs = static_cast<int>(left);
        }
        pollfd p{fd_, POLLIN, 0};
        ++waitCounts_.polls;
        const int ready = poll(&p, 1, waitMs);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (ready == 0) continue;
        if (p.revents & POLLNVAL) return EBADF;
        if (!(p.revents & POLLIN)) return lineGone(EIO);  // hung up or failed with nothing to read

        // A run of bytes in one wake-up: the driver returns after `want` bytes or after a gap of
        // a tenth of a second. Each byte of the run comes at most that long after the one before,
        // so a run is kept to what the time left can hold: it ends by the total limit. A new run
        // is one byte shorter than what fits, so that it still fits as the time left shrinks over
        // an answer, and the run set before stays while it fits with at most that byte to spare:
        // the driver's settings then change seldom, not at every read.
        std::size_t fits = std::min(data.size() - got, kMaxRun);
        if (totalLimit) {
            const auto left = std::chrono::duration_cast<milliseconds>(totalEnd - Clock::now()).count();
            fits = std::min<std::size_t>(
                fits, static_cast<std::size_t>(std::max<std::int64_t>(left, 0) / kRunGapMs));
        }
        const bool run = driverRuns && fits > 1;
        std::size_t want = 1;  // without a run: take what is there, without waiting in the driver
        if (run) {
            const std::size_t set = readTenths_ > 0 ? static_cast<std::size_t>(readMin_) : 0;
            want = set >= 2 && set <= fits && set + 1 >= fits ? set : std::max<std::size_t>(2, fits - 1);
        }
        if (const int error = setReadRun(static_cast<int>(want), run ? 1 : 0)) return lineGone(error);
        ++waitCounts_.reads;
        const ssize_t n = ::read(fd_, data.data() + got, data.size() - got);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return lineGone(errno);
        }
        if (n == 0) return lineGone(EIO);  // readable yet empty: the line is gone
        got += static_cast<std::size_t>(n);
        const Clock::time_point now = Clock::now();
        // A short run ended on the driver's gap timer: the last byte came that long ago.
        const bool gapSeen = run && static_cast<std::size_t>(n) < want;
        intervalEnd = now + milliseconds(timeouts.intervalMs - (gapSeen ? kRunGapMs : 0));
    }
    return 0;
}

int TermiosSerialDevice::setReadRun(int minBytes, int tenths) {
    if (minBytes == readMin_ && tenths == readTenths_) return 0;
    termios& t = *settingsSet_;
    t.c_cc[VMIN] = static_cast<cc_t>(minBytes);
    t.c_cc[VTIME] = static_cast<cc_t>(tenths);
    if (const int error = SetTermios(fd_, t, pseudoTerminal_)) {
        readMin_ = readTenths_ = -1;  // not known: the next read sets them again
        return error;
    }
    readMin_ = minBytes;
    readTenths_ = tenths;
    ++waitCounts_.runChanges;
    return 0;
}

int TermiosSerialDevice::readWaiting(std::span<std::uint8_t> data, std::size_t& got) {
    // What waits, without waiting in the driver for more.
    if (const int error = setReadRun(1, 0)) return error;
    while (got < data.size()) {
        pollfd p{fd_, POLLIN, 0};
        const int ready = poll(&p, 1, 0);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (ready == 0) break;
        if (p.revents & POLLNVAL) return EBADF;
        if (!(p.revents & POLLIN)) return EIO;
        const ssize_t n = ::read(fd_, data.data() + got, data.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) break;
            return errno;
        }
        if (n == 0) return EIO;
        got += static_cast<std::size_t>(n);
    }
    return 0;
}

int TermiosSerialDevice::clearErrors(std::uint32_t& flags) {
    flags = 0;
    if (fd_ < 0) return EBADF;
    if (noErrorCounters_) return 0;
    serial_icounter_struct c{};
    if (ioctl(fd_, TIOCGICOUNT, &c) < 0) {
        noErrorCounters_ = true;  // this driver keeps none
        return 0;
    }
    if (c.buf_overrun != errorCounts_.bufOverrun) flags |= kErrRxOver;
    if (c.overrun != errorCounts_.overrun) flags |= kErrOverrun;
    if (c.parity != errorCounts_.parity) flags |= kErrParity;
    if (c.frame != errorCounts_.frame) flags |= kErrFrame;
    if (c.brk != errorCounts_.brk) flags |= kErrBreak;
    errorCounts_ = {c.frame, c.overrun, c.parity, c.brk, c.buf_overrun};
    return 0;
}

}  // namespace platform
