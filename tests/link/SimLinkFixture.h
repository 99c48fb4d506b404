#pragma once

// The HART master of a fresh program context against the simulated NK transmitter in process,
// on the virtual clock: port 5 opened, the request header prepared, long frames addressed to
// the transmitter.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "link/clsComm.h"
#include "link/modCOMM.h"
#include "program/ProgramContext.h"
#include "sim/InProcessSerial.h"
#include "sim/Simulator.h"
#include "support/kalvento/KalventoTest.h"

namespace linktest {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::int16_t kPort = 5;
inline const QString kSettings = QStringLiteral("baud=1200 parity=O data=8 stop=1");

// What the simulated transmitter cannot show or do: the bytes and settings exactly as the port
// got them (its request log keeps whole frames, not the byte sent after each), and a system
// call of the port that fails.
struct PortTap {
    std::vector<Bytes> writes;
    std::vector<platform::SerialSettings> configured;
    int configureError = 0;  // every configure fails with this
    int readError = 0;       // the next read fails with this
};

class TappedPort : public platform::SerialDevice {
public:
    TappedPort(std::unique_ptr<platform::SerialDevice> port, std::shared_ptr<PortTap> tap)
        : port_(std::move(port)), tap_(std::move(tap)) {}
    int open() override { return port_->open(); }
    int close() override { return port_->close(); }
    bool isOpen() const override { return port_->isOpen(); }
    int configure(const platform::SerialSettings& s) override {
        tap_->configured.push_back(s);
        return tap_->configureError ? tap_->configureError : port_->configure(s);
    }
    int purge() override { return port_->purge(); }
    int setLine(platform::SerialLine line, bool on) override { return port_->setLine(line, on); }
    int write(std::span<const std::uint8_t> data, std::size_t& written) override {
        tap_->writes.emplace_back(data.begin(), data.end());
        return port_->write(data, written);
    }
    int read(std::span<std::uint8_t> data, std::size_t& got, const platform::ReadTimeouts& t) override {
        if (const int err = std::exchange(tap_->readError, 0)) {
            got = 0;
            return err;
        }
        return port_->read(data, got, t);
    }
    int clearErrors(std::uint32_t& flags) override { return port_->clearErrors(flags); }

private:
    std::unique_ptr<platform::SerialDevice> port_;
    std::shared_ptr<PortTap> tap_;
};

class SimLink : public testkit::KalventoTest {
protected:
    SimLink() {
        registerSimPort(kPort);
        QString portText = "COM5";
        EXPECT_EQ(ctx->serial().CommOpen(kPort, portText, kSettings), 0);
        ctx->ComPort = kPort;
        ctx->comm().haInitCommunication(kPort);
        addressTheTransmitter();
    }
    // The open port refers to the simulator, which goes before the context.
    ~SimLink() override { ctx->serial().CommClose(kPort); }

    void registerSimPort(std::int16_t port) {
        ctx->services().serialPorts.registerPort(port, [this] {
            return std::make_unique<TappedPort>(std::make_unique<sim::InProcessSerial>(sim, *clock), tap);
        });
    }
    // Long frames with the transmitter's unique address, as after its identification.
    void addressTheTransmitter() {
        ctx->linkState().AddrMode = 2;
        auto& a = ctx->live().HartIdentity.UniqueAddress;
        for (std::size_t i = 0; i < 5; ++i) a[i + 1] = address()[i];
    }
    Bytes address() const {
        const sim::Identity& id = sim.state().identity;
        return {id.manufacturer, id.deviceType, static_cast<std::uint8_t>(id.deviceId >> 16),
                static_cast<std::uint8_t>(id.deviceId >> 8), static_cast<std::uint8_t>(id.deviceId)};
    }

    HartResult exchange(std::int16_t command) { return ctx->comm().haCommand(command); }
    std::int32_t counter(HartCounter c) const { return ctx->counters().value(c); }

    sim::Simulator sim;
    std::shared_ptr<PortTap> tap = std::make_shared<PortTap>();
};

}  // namespace linktest
