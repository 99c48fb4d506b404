#include "support/HartIpCapture.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <fstream>

namespace testkit {

namespace {

using Bytes = FrameBytes;

void put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}
void put32le(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

constexpr std::uint16_t kHartIpPort = 5094;
constexpr std::uint16_t kClientPort = 50000;

// One raw IPv4 packet: UDP carrying a HART-IP pass-through message.
Bytes hartIpPacket(const Bytes& frame, std::uint16_t sequence, bool response) {
    Bytes hartIp{1, static_cast<std::uint8_t>(response ? 1 : 0), 3, 0};  // version, type, pass-through
    put16(hartIp, sequence);
    put16(hartIp, static_cast<std::uint16_t>(8 + frame.size()));
    hartIp.insert(hartIp.end(), frame.begin(), frame.end());

    Bytes udp;
    put16(udp, response ? kHartIpPort : kClientPort);
    put16(udp, response ? kClientPort : kHartIpPort);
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

}  // namespace

FrameBytes BareHartFrame(const FrameBytes& sent) {
    std::size_t d = 0;
    while (d < sent.size() && sent[d] == 0xFF) ++d;
    if (d + 3 >= sent.size()) return {};
    const bool isLong = (sent[d] & 0x80) != 0;
    const std::size_t countAt = d + (isLong ? 7 : 3);
    const std::size_t end = std::min(sent.size(), countAt + sent[countAt] + 2);
    return {sent.begin() + static_cast<std::ptrdiff_t>(d), sent.begin() + static_cast<std::ptrdiff_t>(end)};
}

TsharkResult DecodeWithTshark(const std::vector<FrameBytes>& frames, bool response,
                              const QStringList& fields) {
    TsharkResult result;
    const QString tshark = QStandardPaths::findExecutable("tshark");
    if (tshark.isEmpty()) return result;
    result.available = true;

    std::vector<Bytes> packets;
    std::uint16_t sequence = 1;
    for (const Bytes& f : frames) packets.push_back(hartIpPacket(f, sequence++, response));
    QTemporaryDir dir;
    const std::string file = dir.filePath("frames.pcap").toStdString();
    const Bytes bytes = pcap(packets);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    QStringList args{"-r", QString::fromStdString(file), "-T", "fields", "-E", "separator=|"};
    for (const QString& f : fields) args << "-e" << f;
    QProcess p;
    p.start(tshark, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        result.error = "tshark failed: " + QString::fromUtf8(p.readAllStandardError());
        return result;
    }
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
        const QStringList values = line.split('|');
        TsharkRow row;
        for (int i = 0; i < fields.size() && i < values.size(); ++i)
            row[fields[i].section('.', -1)] = values[i].trimmed();
        result.rows.push_back(row);
    }
    return result;
}

}  // namespace testkit
