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
#include "support/TappedPort.h"
#include "support/kalvento/KalventoTest.h"

namespace linktest {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::int16_t kPort = 5;
inline const QString kSettings = QStringLiteral("baud=1200 parity=O data=8 stop=1");

using testkit::PortTap;
using testkit::TappedPort;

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
