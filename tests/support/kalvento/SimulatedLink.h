#pragma once

// A program context already talking with long frames to the simulated transmitter in process, as
// after the start of communication, without running the identification. For tests of windows
// that a connected transmitter opens; the test program links the simulator.

#include <gtest/gtest.h>

#include "link/clsComm.h"
#include "link/modCOMM.h"
#include "platform/Clock.h"
#include "program/ProgramContext.h"
#include "sim/InProcessSerial.h"
#include "sim/Simulator.h"

namespace testkit {

inline void ConnectSimulator(ProgramContext& ctx, sim::Simulator& sim, platform::VirtualClock& clock,
                             std::int16_t port = 5) {
    ctx.services().serialPorts.registerPort(port, sim::InProcessSerial::factory(sim, clock));
    QString portText = QString("COM%1").arg(port);
    EXPECT_EQ(ctx.serial().CommOpen(port, portText, "baud=1200 parity=O data=8 stop=1"), 0);
    ctx.ComPort = port;
    ctx.comm().haInitCommunication(port);
    ctx.linkState().AddrMode = 2;
    const sim::Identity& id = sim.state().identity;
    auto& address = ctx.live().HartIdentity.UniqueAddress;
    address[1] = id.manufacturer;
    address[2] = id.deviceType;
    address[3] = static_cast<std::int16_t>((id.deviceId >> 16) & 0xFF);
    address[4] = static_cast<std::int16_t>((id.deviceId >> 8) & 0xFF);
    address[5] = static_cast<std::int16_t>(id.deviceId & 0xFF);
}

}  // namespace testkit
