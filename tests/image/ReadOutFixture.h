#pragma once

// A program context talking with long frames to a simulated NK transmitter on port 5, whose
// memory holds a distinct value at every address the full read-out reads, and a busy window
// that records what the read-out does to it.

#include <gtest/gtest.h>
#include <QStringList>

#include "link/clsComm.h"
#include "link/modCOMM.h"
#include "program/ConfigImage.h"
#include "program/ProgramContext.h"
#include "sim/InProcessSerial.h"
#include "sim/Simulator.h"
#include "support/kalvento/KalventoTest.h"
#include "ui/BusySteps.h"

namespace imagetest {

// "begin n", "step k", "end", "write done".
class RecordingBusy : public BusySteps {
public:
    void begin(int steps) override { events << QString("begin %1").arg(steps); }
    void step(int k) override { events << QString("step %1").arg(k); }
    void end() override { events << "end"; }
    void hideAfterWrite() override { events << "write done"; }
    QStringList events;
};

inline constexpr std::int16_t kPort = 5;
inline constexpr int kCustomUnit = 247;
inline constexpr int kNtu = 241;

inline int RecipeBase(int r) {
    return r <= 4 ? 944 + 192 * (r - 1) : (r == 5 ? 3504 : 3696);
}
inline int PinBase(int n) {
    return 758 + 28 * (n - 1);
}

// What the simulator's commands answer, where the read-out's tests need values of their own: an
// order code of the current form, a custom unit and values the profile leaves round.
inline void FillReadOutAnswers(sim::TransmitterState& s) {
    s.selectionCode = "NKMNS211H0T137TA12345678";
    s.sensor.finalAssemblyNumber = 765432;
    s.customUnit = "MYUNIT";
    s.opTime = "12345H";
    s.extremes = {11.5f, 30.25f, -20.0f, 70.5f, -10.0f, 60.0f};
    s.memory.setByte(3, 914, 5);  // the PV2 recipe in use
}

// A value at every address the read-out reads.
inline void FillReadOutMemory(sim::MemoryImage& m) {
    m.setByte(3, 525, 20);  // averaging
    for (int n = 1; n <= 3; ++n) {
        const int b = PinBase(n);
        m.setByte(3, b + 0, static_cast<std::uint8_t>(n));        // type
        m.setByte(3, b + 1, static_cast<std::uint8_t>(10 + n));   // function
        m.setByte(3, b + 2, static_cast<std::uint8_t>(20 + n));   // switch
        m.setByte(3, b + 3, static_cast<std::uint8_t>(30 + n));   // source
        m.setF32(3, b + 4, 100.5f * n);                           // high limit
        m.setF32(3, b + 8, 10.25f * n);                           // low limit
        m.setF32(3, b + 12, 1.5f * n);                            // dead band
        m.setI16(3, b + 16, static_cast<std::int16_t>(5 * n));    // on delay
        m.setI16(3, b + 18, static_cast<std::int16_t>(6 * n));    // off delay
        m.setI16(3, b + 20, static_cast<std::int16_t>(700 * n));  // overfeed timer
        m.setByte(3, b + 22, static_cast<std::uint8_t>(40 + n));  // input function
        m.setByte(3, b + 23, static_cast<std::uint8_t>(50 + n));  // input switch
    }
    m.setByte(3, 539, 3);       // second output: current
    m.setF32(3, 550, 4.0f);     // loop 2 lower range
    m.setF32(3, 546, 20.0f);    // loop 2 upper range
    m.setF32(3, 542, 2.5f);     // loop 2 damping
    m.setByte(3, 541, 1);       // LinFunc2
    m.setByte(3, 538, 2);       // Mode2
    m.setByte(3, 241, 0);       // write protection off
    m.setF32(3, 526, 44.5f);    // LED current
    m.setByte(3, 370, 3);       // burst option
    m.setI32(3, 306, 1234567);  // CPU id
    m.setByte(3, 524, 27);      // measurement type
    m.setByte(3, 730, 1);       // integrated I/O
    m.setI16(7, 52, 3);         // remote board revision
    m.setI32(7, 56, 98765);     // I/O module number
    m.setI32(3, 404, 7);        // manual revision
    m.setByte(3, 533, 5);       // flushing flags
    m.setI16(3, 534, 30);       // flushing time
    m.setI16(3, 536, 60);       // flushing interval
    m.setByte(12, 182, 2);      // active recipe
    m.setByte(3, 531, 128);     // recipe control
    m.setByte(3, 728, 7);       // old order code: LED
    m.setByte(3, 729, 2);       // old order code: detector
    m.setByte(1, 319, 3);       // old order code: lens
    m.setByte(1, 320, 2);       // old order code: seal
    for (int r = 1; r <= 6; ++r) {
        const int b = RecipeBase(r);
        m.setText(3, b, std::string("RCP") + char('0' + r) + std::string(4, '\0'));
        m.setByte(3, b + 9, r == 2 ? kCustomUnit : kNtu);
        m.setByte(3, b + 10, r % 2 ? 0 : 4);  // odd recipes linear, even ones a point table
        m.setByte(3, b + 11, static_cast<std::uint8_t>(2 + r));
        m.setByte(3, b + 12, static_cast<std::uint8_t>(r == 2 ? 1 : 0));
        m.setF32(3, b + 16, 1000.0f * r);  // upper range
        m.setF32(3, b + 20, 1.0f * r);     // lower range
        m.setF32(3, b + 24, 0.5f * r);     // offset
        m.setF32(3, b + 28, 1.25f * r);    // gain
        for (int i = 0; i <= 16; ++i) {
            m.setF32(3, b + 32 + 8 * i, 10.0f * i + r);  // X
            m.setF32(3, b + 36 + 8 * i, 20.0f * i + r);  // Y
        }
    }
}

// Outlives the program context, whose serial port refers to it.
struct SimulatedTransmitter {
    sim::Simulator sim{sim::Profile::nk()};
};

class ReadOutFixture : protected SimulatedTransmitter, public testkit::KalventoTest {
protected:
    ReadOutFixture() {
        FillReadOutAnswers(sim.state());
        FillReadOutMemory(sim.state().memory);
        ctx->services().serialPorts.registerPort(kPort, sim::InProcessSerial::factory(sim, *clock));
        QString portText = "COM5";
        EXPECT_EQ(ctx->serial().CommOpen(kPort, portText, "baud=1200 parity=O data=8 stop=1"), 0);
        ctx->ComPort = kPort;
        ctx->comm().haInitCommunication(kPort);
        ctx->linkState().AddrMode = 2;
        const sim::Identity& id = sim.state().identity;
        auto& address = ctx->live().HartIdentity.UniqueAddress;
        address[1] = id.manufacturer;
        address[2] = id.deviceType;
        address[3] = static_cast<std::int16_t>((id.deviceId >> 16) & 0xFF);
        address[4] = static_cast<std::int16_t>((id.deviceId >> 8) & 0xFF);
        address[5] = static_cast<std::int16_t>(id.deviceId & 0xFF);
    }

    // The accepted requests: "c<command>" for a command, "<area>:<address>x<bytes>" for a
    // memory read.
    QStringList exchanges() const {
        QStringList out;
        for (const auto& r : sim.requests()) {
            if (!r.accepted()) continue;
            if (r.command() == 151)
                out << QString("%1:%2x%3").arg(r.area()).arg(r.address()).arg(r.length());
            else
                out << QString("c%1").arg(r.command());
        }
        return out;
    }

    ConfigImage& image() { return ctx->image(); }
    ReadOutValues& values() { return ctx->image().Values; }
    DeviceMemoryValues& memory() { return ctx->memoryValues(); }

    RecordingBusy busy;
};

}  // namespace imagetest
