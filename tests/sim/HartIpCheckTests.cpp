// An independent check of our answers: tshark's HART-IP dissector decodes the simulator's
// answers to commands 0, 3, 12, 13 and 15, wrapped in HART-IP pass-through messages on UDP
// port 5094, and must find what the simulator was set to.

#include <gmock/gmock.h>

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <fstream>

#include "SimFixture.h"

using namespace simtest;

// Readable failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

void put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}
void put32le(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// One raw IPv4 packet: UDP from port 5094 carrying a HART-IP pass-through response.
Bytes hartIpPacket(const Bytes& frame, std::uint16_t sequence) {
    Bytes hartIp{1, 1, 3, 0};  // version 1, response, pass-through, status 0
    put16(hartIp, sequence);
    put16(hartIp, static_cast<std::uint16_t>(8 + frame.size()));
    hartIp.insert(hartIp.end(), frame.begin(), frame.end());

    Bytes udp;
    put16(udp, 5094);
    put16(udp, 50000);
    put16(udp, static_cast<std::uint16_t>(8 + hartIp.size()));
    put16(udp, 0);  // no checksum
    udp.insert(udp.end(), hartIp.begin(), hartIp.end());

    Bytes ip{0x45, 0};
    put16(ip, static_cast<std::uint16_t>(20 + udp.size()));
    const Bytes rest{0, 1, 0, 0, 64, 17, 0, 0, 10, 0, 0, 2, 10, 0, 0, 1};
    ip.insert(ip.end(), rest.begin(), rest.end());
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < 20; i += 2) sum += (ip[i] << 8) | ip[i + 1];
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    ip[10] = static_cast<std::uint8_t>(~sum >> 8);
    ip[11] = static_cast<std::uint8_t>(~sum);
    ip.insert(ip.end(), udp.begin(), udp.end());
    return ip;
}

Bytes pcap(const std::vector<Bytes>& packets) {
    Bytes file;
    put32le(file, 0xA1B2C3D4);
    const Bytes version{2, 0, 4, 0};
    file.insert(file.end(), version.begin(), version.end());
    put32le(file, 0);
    put32le(file, 0);
    put32le(file, 65535);
    put32le(file, 101);  // raw IP
    std::uint32_t second = 1700000000;
    for (const Bytes& p : packets) {
        put32le(file, second++);
        put32le(file, 0);
        put32le(file, static_cast<std::uint32_t>(p.size()));
        put32le(file, static_cast<std::uint32_t>(p.size()));
        file.insert(file.end(), p.begin(), p.end());
    }
    return file;
}

// The frame without its preambles: delimiter through check byte.
Bytes withoutPreambles(const Bytes& answer) {
    std::size_t i = 0;
    while (i < answer.size() && answer[i] == 0xFF) ++i;
    return Bytes(answer.begin() + static_cast<std::ptrdiff_t>(i), answer.end());
}

class HartIpCheck : public SimFixture {};

TEST_F(HartIpCheck, TsharkDecodesWhatTheSimulatorWasSetTo) {
    const QString tshark = QStandardPaths::findExecutable("tshark");
    if (tshark.isEmpty())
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

    std::vector<Bytes> packets;
    const int commands[] = {0, 3, 12, 13, 15};
    for (int c : commands)
        packets.push_back(
            hartIpPacket(withoutPreambles(ask(static_cast<std::uint8_t>(c))), static_cast<std::uint16_t>(c)));
    QTemporaryDir dir;
    const std::string file = dir.filePath("answers.pcap").toStdString();
    const Bytes bytes = pcap(packets);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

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
    QStringList args{"-r", QString::fromStdString(file), "-T", "fields", "-E", "separator=|"};
    for (const QString& f : fields) args << "-e" << f;
    QProcess p;
    p.start(tshark, args);
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split('\n');
    ASSERT_EQ(lines.size(), 5) << lines.join('\n').toStdString();

    std::vector<std::map<QString, QString>> rows;
    for (const QString& line : lines) {
        const QStringList values = line.split('|');
        std::map<QString, QString> row;
        for (int i = 0; i < fields.size() && i < values.size(); ++i)
            row[fields[i].section('.', -1)] = values[i].trimmed();
        rows.push_back(row);
    }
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
