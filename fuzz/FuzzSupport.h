#pragma once

// What the fuzz targets share: a scratch folder for parsers that read files, a program context
// on a virtual clock, and a serial port whose answers come from the fuzzer's bytes.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "program/ProgramContext.h"
#include "platform/serial/SerialDevice.h"

namespace fuzz {

// A folder of this process that lives until it ends.
const QString& ScratchFolder();
void WriteFile(const QString& path, const QByteArray& bytes);

// A Kalvento context with the scratch folder as program and data folder, a virtual clock and a
// point locale; the link shows nothing.
std::unique_ptr<ProgramContext> MakeContext();

// Takes input from the front of the fuzzer's bytes.
class Input {
public:
    explicit Input(std::span<const std::uint8_t> bytes) : rest_(bytes) {}
    std::uint8_t byte() {
        if (rest_.empty()) return 0;
        const std::uint8_t b = rest_.front();
        rest_ = rest_.subspan(1);
        return b;
    }
    std::span<const std::uint8_t> take(std::size_t n) {
        n = std::min(n, rest_.size());
        const auto taken = rest_.first(n);
        rest_ = rest_.subspan(n);
        return taken;
    }
    std::span<const std::uint8_t> rest() const { return rest_; }
    bool empty() const { return rest_.empty(); }

private:
    std::span<const std::uint8_t> rest_;
};

// Answers every read from the input: a length byte, then up to that many bytes (no more than
// the read asks for); with the input used up a read gets nothing and takes its whole time-out.
class ScriptedPort : public platform::SerialDevice {
public:
    ScriptedPort(Input& input, platform::Clock& clock) : input_(input), clock_(clock) {}
    int open() override;
    int close() override;
    bool isOpen() const override { return open_; }
    int configure(const platform::SerialSettings&) override { return open_ ? 0 : EBADF; }
    int purge() override { return open_ ? 0 : EBADF; }
    int setLine(platform::SerialLine, bool) override { return open_ ? 0 : EBADF; }
    int write(std::span<const std::uint8_t> data, std::size_t& written) override;
    int read(std::span<std::uint8_t> data, std::size_t& got, const platform::ReadTimeouts& timeouts) override;
    int clearErrors(std::uint32_t& flags) override;

private:
    Input& input_;
    platform::Clock& clock_;
    bool open_ = false;
};

}  // namespace fuzz
