// The device-link thread's stream buffer: any bytes as a log read brings them, over USB as the
// stream itself (in reads of any size), over HART as command-200 answers whose chunks (with any
// count, true or not) the thread appends and cuts into frames. Every frame that reaches the queue
// must be a whole, well-formed log frame; nothing may be read or written outside the buffer.

#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "logreader/device/LinkThread.h"
#include "logreader/log/LogFrame.h"
#include "platform/Clock.h"

namespace {

constexpr int kPort = 9;
constexpr int kPasses = 64;
// Small, so that a stream without frames fills it and the chunks that no longer fit arrive.
constexpr std::size_t kStreamBuffer = 1024;

constexpr std::uint8_t kPreamble = 0xFF;
constexpr std::uint8_t kLongAnswer = 0x86;
constexpr std::size_t kAddressAt = 6;  // after five preambles and the delimiter
constexpr std::size_t kCommandAt = 11;

// Over HART each request gets its answer from the input: a wrapped chunk (an answer frame around
// a status byte, a count byte and the bytes that follow, the count as the input says) or, now
// and then, raw bytes as they come.
class HartLine : public fuzz::ScriptedPort {
public:
    HartLine(fuzz::Input& input, platform::Clock& clock) : ScriptedPort(input, clock), input_(input) {}

    int write(std::span<const std::uint8_t> data, std::size_t& written) override {
        const int result = ScriptedPort::write(data, written);
        answer_.clear();
        if (result != 0 || data.size() <= kCommandAt || input_.empty()) return result;
        const std::uint8_t how = input_.byte();
        if (how % 8 == 0) {
            const auto raw = input_.take(input_.byte());
            answer_.assign(raw.begin(), raw.end());
            return result;
        }
        const auto chunk = input_.take(input_.byte());
        std::vector<std::uint8_t> body{0, 0, static_cast<std::uint8_t>(how & 1), input_.byte()};
        body.insert(body.end(), chunk.begin(), chunk.end());
        answer_.assign(5, kPreamble);
        answer_.push_back(kLongAnswer);
        answer_.insert(answer_.end(), data.begin() + kAddressAt, data.begin() + kCommandAt);
        answer_.push_back(data[kCommandAt]);
        answer_.push_back(static_cast<std::uint8_t>(body.size()));
        answer_.insert(answer_.end(), body.begin(), body.end());
        std::uint8_t check = 0;
        for (std::size_t i = 5; i < answer_.size(); ++i) check ^= answer_[i];
        answer_.push_back(check);
        return result;
    }
    int read(std::span<std::uint8_t> data, std::size_t& got, const platform::ReadTimeouts&) override {
        got = std::min(data.size(), answer_.size());
        std::copy_n(answer_.begin(), got, data.begin());
        answer_.erase(answer_.begin(), answer_.begin() + static_cast<std::ptrdiff_t>(got));
        return isOpen() ? 0 : EBADF;
    }

private:
    fuzz::Input& input_;
    std::vector<std::uint8_t> answer_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input({data, size});
    const bool usb = input.byte() & 1;
    platform::VirtualClock clock;
    platform::SerialPorts ports;
    ports.registerPort(kPort, [&]() -> std::unique_ptr<platform::SerialDevice> {
        if (usb) return std::make_unique<fuzz::ScriptedPort>(input, clock);
        return std::make_unique<HartLine>(input, clock);
    });
    LinkState state;
    FrameQueue queue(256);
    LinkThread link(state, queue, ports, clock, ByteTrace(fuzz::ScratchFolder(), false),
                    fuzz::ScratchFolder(), "1.0", kStreamBuffer);
    link.Port().PortIndex = kPort - 1;
    if (!link.Port().OpenPort(usb)) std::abort();
    state.PortIndex = kPort - 1;
    state.UseUsb = usb;
    state.FirmwareDate = 20170109;
    state.Connected = true;
    state.Reading = true;
    for (int pass = 0; pass < kPasses && !input.empty(); ++pass) {
        link.RunPass();
        if (link.StreamFill() > kStreamBuffer) std::abort();
        LogFrame frame;
        while (queue.TakeFrame(frame))
            if (!IsValidFrame(frame, 0, frame.size())) std::abort();
    }
    return 0;
}
