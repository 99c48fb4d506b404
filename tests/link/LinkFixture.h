/*
 * Gives a test everything it needs to run an exchange and look at the result. The constructor
 * fills a Services object, moves it into the ProgramContext, then opens the port and sets up the
 * communication. Tests steer the modem through the shared script and send with exchange().
 */
#pragma once

// A program context with a scripted modem on port 5, opened, on a virtual clock, addressing a
// transmitter with long frames.

#include <gtest/gtest.h>

#include "common/ProgramContext.h"
#include "link/ScriptedSerial.h"
#include "link/clsComm.h"
#include "link/modCOMM.h"
#include "support/ScriptedDialogs.h"

namespace linktest {

inline constexpr std::int16_t kPort = 5;

class LinkFixture : public testing::Test {
  protected:
    LinkFixture() {
        platform::Services s;
        // The raw pointer is taken before the owner is moved away; it is valid only while the new
        // owner lives.
        auto clockOwner = std::make_unique<platform::VirtualClock>();
        clock = clockOwner.get();
        s.clock = std::move(clockOwner);
        auto dialogsOwner = std::make_unique<testkit::ScriptedDialogs>();
        dialogs = dialogsOwner.get();
        s.dialogs = std::move(dialogsOwner);
        script = std::make_shared<SerialScript>(*clock);
        // The factory holds its own share of the script, so a port opened later still works on the
        // one the test sees.
        s.serialPorts.registerPort(kPort, [sc = script] { return std::make_unique<ScriptedSerial>(sc); });
        ctx = std::make_unique<ProgramContext>(std::move(s));

        QString portText = "COM5";
        EXPECT_EQ(ctx->serial().CommOpen(kPort, portText, "baud=1200 parity=O data=8 stop=1"), 0);
        ctx->ComPort = kPort;
        ctx->comm().haInitCommunication(kPort);
        ctx->linkState().AddrMode = 2;
        auto& address = ctx->live().HartIdentity.UniqueAddress;
        // The address is stored from index 1; element 0 is not written.
        for (std::size_t i = 0; i < kAddress.size(); ++i) address[i + 1] = kAddress[i];
    }

    HartResult exchange(std::int16_t command) { return ctx->comm().haCommand(command); }
    // Counts writes, so a repeated request counts again.
    int attempts() const { return static_cast<int>(script->writes.size()); }
    std::int32_t counter(HartCounter c) const { return ctx->counters().value(c); }

    platform::VirtualClock* clock = nullptr;
    testkit::ScriptedDialogs* dialogs = nullptr;
    std::shared_ptr<SerialScript> script;
    std::unique_ptr<ProgramContext> ctx;
};

}  // namespace linktest
