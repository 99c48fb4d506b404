#pragma once

// The companion's port and HART master against the simulated transmitter in process, on the
// virtual clock, with the byte trace in a temporary working folder.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "logreader/link/CompanionHart.h"
#include "logreader/link/CompanionPort.h"
#include "sim/InProcessSerial.h"
#include "sim/Simulator.h"
#include "support/TappedPort.h"

namespace companiontest {

using Bytes = std::vector<std::uint8_t>;

inline constexpr int kPortNumber = 4;

using testkit::PortTap;
using testkit::TappedPort;

// A frame as the transmitter would answer a secondary master.
inline Bytes answerFrame(const sim::Identity& id, std::uint8_t command, const Bytes& data,
                         std::uint8_t responseCode = 0) {
    sim::AnswerFrame f;
    f.longFrame = command != 0;
    f.address = {static_cast<std::uint8_t>(id.manufacturer & 0x3F), id.deviceType,
                 static_cast<std::uint8_t>(id.deviceId >> 16), static_cast<std::uint8_t>(id.deviceId >> 8),
                 static_cast<std::uint8_t>(id.deviceId)};
    if (!f.longFrame) f.address[0] = 0;
    f.command = command;
    f.responseCode = responseCode;
    f.data = data;
    return f.encode(5);
}

class CompanionLink : public testing::Test {
protected:
    explicit CompanionLink(sim::TransmitterState profile = sim::Profile::logging(126))
        : sim(std::move(profile)) {
        ports.registerPort(kPortNumber, [this] {
            return std::make_unique<TappedPort>(std::make_unique<sim::InProcessSerial>(sim, clock), tap);
        });
        port.PortIndex = kPortNumber - 1;
    }

    // The port opened for the modem, and the master addressing the transmitter as after its
    // identification.
    void openHart() {
        ASSERT_TRUE(port.OpenPort(false));
        const sim::Identity& id = sim.state().identity;
        hart.ManufacturerId = id.manufacturer;
        hart.DeviceType = id.deviceType;
        hart.DeviceId = id.deviceId;
    }

    // DU.TXT, one record a line without its CR LF; empty when there is no file.
    std::vector<std::string> traceLines() const {
        QFile file(port.trace().path());
        std::vector<std::string> lines;
        if (!file.open(QIODevice::ReadOnly)) return lines;
        const QByteArray all = file.readAll();
        for (const QByteArray& line : all.split('\n')) {
            if (line.isEmpty()) continue;
            EXPECT_TRUE(line.endsWith('\r')) << "CR LF line ends";
            lines.push_back(line.chopped(1).toStdString());
        }
        return lines;
    }

    QTemporaryDir folder;
    platform::VirtualClock clock;
    sim::Simulator sim;
    std::shared_ptr<PortTap> tap = std::make_shared<PortTap>();
    platform::SerialPorts ports;
    CompanionPort port{ports, clock, ByteTrace(folder.path(), true)};
    CompanionHart hart{port, clock};
};

}  // namespace companiontest
