/*
 * Gives the fuzz targets a program context with silent link events and a serial port that is fed
 * from input bytes. Trouble with the scratch folder or a file written to it aborts the process,
 * because a run without them would test nothing. A ScriptedPort holds its Input by reference, so
 * bytes one read consumes are gone for everyone else who draws on that Input. Its reads let time
 * pass on the clock the port was given.
 */
#include "FuzzSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdlib>

#include "link/LinkEvents.h"
#include "platform/Clock.h"
#include "platform/Locale.h"

namespace fuzz {

namespace {

class SilentLinkEvents : public LinkEvents {
public:
    void hideSendArrow() override {}
    void statisticsCounting() override {}
    void repaintStatistics() override {}
    void showReadError() override {}
    void runPendingEvents() override {}
    void runPendingInput() override {}
};

}  // namespace

const QString& ScratchFolder() {
    static QTemporaryDir folder;
    static const QString path = folder.path();
    if (path.isEmpty()) std::abort();  // nothing can be fuzzed without it
    return path;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

std::unique_ptr<ProgramContext> MakeContext() {
    platform::Services s;
    s.programFolder = ScratchFolder();
    s.dataFolder = ScratchFolder();
    s.locale = platform::Locale::point();
    s.clock = std::make_unique<platform::VirtualClock>();
    auto ctx = std::make_unique<ProgramContext>(std::move(s));
    ctx->setLinkEvents(std::make_unique<SilentLinkEvents>());
    return ctx;
}

int ScriptedPort::open() {
    if (open_) return EBUSY;
    open_ = true;
    return 0;
}

int ScriptedPort::close() {
    if (!open_) return EBADF;
    open_ = false;
    return 0;
}

int ScriptedPort::write(std::span<const std::uint8_t> data, std::size_t& written) {
    written = 0;
    if (!open_) return EBADF;
    written = data.size();
    return 0;
}

int ScriptedPort::read(std::span<std::uint8_t> data, std::size_t& got,
                       const platform::ReadTimeouts& timeouts) {
    got = 0;
    if (!open_) return EBADF;
    if (input_.empty()) {
        // Without this sleep the clock would stand still once the input is used up, and a loop
        // waiting on it for a deadline might never end.
        clock_.sleepMs(timeouts.totalMs);
        return 0;
    }
    // The length byte is spent before the data is taken. With a length of 10 and room for 4, four
    // bytes go out and the following byte becomes the next read's length.
    const auto chunk = input_.take(std::min<std::size_t>(input_.byte(), data.size()));
    std::copy(chunk.begin(), chunk.end(), data.begin());
    got = chunk.size();
    clock_.sleepMs(timeouts.intervalMs);
    return 0;
}

int ScriptedPort::clearErrors(std::uint32_t& flags) {
    flags = 0;
    return open_ ? 0 : EBADF;
}

}  // namespace fuzz
