// An independent check of our answers: tshark's HART-IP dissector decodes the simulator's
// answers to commands 0, 3, 12, 13 and 15, wrapped in HART-IP pass-through messages on UDP
// port 5094, and must find what the simulator was set to.

#include <gmock/gmock.h>

#include <QStandardPaths>

#include "SimFixture.h"
#include "support/HartIpCapture.h"

using namespace simtest;

// Readable failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

class HartIpCheck : public SimFixture {};

TEST_F(HartIpCheck, TsharkDecodesWhatTheSimulatorWasSetTo) {
    if (QStandardPaths::findExecutable("tshark").isEmpty())
        GTEST_SKIP() << "tshark is not installed (scripts/setup installs it): check skipped";

    sim::TransmitterState& s = sim.state();
    s.identity.manufacturer = 0x26;
    s.identity.deviceType = 0x51;
    s.identity.deviceId = 0x0A0B0C;
    s.deviceStatus = 0x10;
    s.dynamic = {12.5f, 0, 241, 33.25f, 32, 21.5f, 33, -1.5f, 32, 40.0f};
    s.message = "SIMULATED MESSAGE";
    s.tag = "TAG-42";
    s.descriptor = "TURBIDITY";
    s.date = {14, 2, 117};
    s.output = {1, 0, 241, 500.0f, 10.0f, 3.5f, 0};
    s.setWriteProtected(true);

    std::vector<testkit::FrameBytes> frames;
    const int commands[] = {0, 3, 12, 13, 15};
    for (int c : commands) frames.push_back(testkit::BareHartFrame(ask(static_cast<std::uint8_t>(c))));
    const QStringList fields{"hart_ip.pt.command",       "hart_ip.pt.response_code",
                             "hart_ip.pt.device_status", "hart_ip.pt.rsp.expanded_device_type",
                             "hart_ip.pt.rsp.device_id", "hart_ip.pt.rsp.pv_loop_current",
                             "hart_ip.pt.rsp.pv_units",  "hart_ip.pt.rsp.pv",
                             "hart_ip.pt.rsp.sv_units",  "hart_ip.pt.rsp.sv",
                             "hart_ip.pt.rsp.tv_units",  "hart_ip.pt.rsp.tv",
                             "hart_ip.pt.rsp.qv",        "hart_ip.pt.rsp.message",
                             "hart_ip.pt.rsp.tag",       "hart_ip.pt.rsp.descriptor",
                             "hart_ip.pt.rsp.day",       "hart_ip.pt.rsp.month",
                             "hart_ip.pt.rsp.year",      "hart_ip.pt.length",
                             "hart_ip.pt.payload"};
    const testkit::TsharkResult decoded = testkit::DecodeWithTshark(frames, true, fields);
    ASSERT_TRUE(decoded.error.isEmpty()) << decoded.error.toStdString();
    auto rows = decoded.rows;
    ASSERT_EQ(rows.size(), 5u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]["command"], QString::number(commands[i]));
        EXPECT_EQ(rows[i]["response_code"], "0");
        EXPECT_EQ(rows[i]["device_status"], "0x10");
        EXPECT_TRUE(rows[i]["payload"].isEmpty() == (i != 4));
    }
    // Command 0: expanded device type = manufacturer x 256 + device type.
    EXPECT_EQ(rows[0]["expanded_device_type"], "0x" + QString::number(0x26 * 256 + 0x51, 16));
    EXPECT_EQ(rows[0]["device_id"], "0a0b0c");
    // Command 3.
    EXPECT_EQ(rows[1]["pv_loop_current"], "12.5");
    EXPECT_EQ(rows[1]["pv_units"], "241");
    EXPECT_EQ(rows[1]["pv"], "33.25");
    EXPECT_EQ(rows[1]["sv_units"], "32");
    EXPECT_EQ(rows[1]["sv"], "21.5");
    EXPECT_EQ(rows[1]["tv_units"], "33");
    EXPECT_EQ(rows[1]["tv"], "-1.5");
    EXPECT_EQ(rows[1]["qv"], "40");
    // Commands 12 and 13.
    EXPECT_EQ(rows[2]["message"], "SIMULATED MESSAGE");
    EXPECT_EQ(rows[3]["tag"], "TAG-42");
    EXPECT_EQ(rows[3]["descriptor"], "TURBIDITY");
    EXPECT_EQ(rows[3]["day"], "14");
    EXPECT_EQ(rows[3]["month"], "2");
    EXPECT_EQ(rows[3]["year"], "117");
    // Command 15: tshark decodes its fields only in the 18-byte layout of later HART revisions;
    // the transmitter's answer has 17 bytes, so the payload is compared with bytes written
    // here by hand: alarm 1, transfer 0, unit 241, 500.0, 10.0, 3.5, protected, label 0.
    EXPECT_EQ(rows[4]["length"], "19");
    EXPECT_EQ(rows[4]["payload"],
              "0100f143fa00004120000040600000"
              "0100");
}

}  // namespace
