// An independent check of our packed texts: answers to commands 12 and 13 that carry the bytes
// our requests 17 and 18 send are wrapped in HART-IP and decoded by tshark's dissector.

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/LiveDeviceData.h"
#include "link/CommandCatalogue.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void PutBE(Bytes& b, std::uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutLE(Bytes& b, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A long-frame answer from delimiter to check byte, wrapped in a HART-IP pass-through response
// inside an IPv4/UDP packet to port 5094.
Bytes Packet(std::uint16_t sequence, std::uint8_t command, const Bytes& data) {
    Bytes frame{0x86, 0xB1, 0x05, 0x12, 0x34, 0x56, command, static_cast<std::uint8_t>(data.size() + 2),
                0,    0};
    frame.insert(frame.end(), data.begin(), data.end());
    std::uint8_t check = 0;
    for (std::uint8_t b : frame) check ^= b;
    frame.push_back(check);

    Bytes hartIp{1, 1, 3, 0};
    PutBE(hartIp, sequence, 2);
    PutBE(hartIp, static_cast<std::uint32_t>(8 + frame.size()), 2);
    hartIp.insert(hartIp.end(), frame.begin(), frame.end());

    Bytes udp;
    PutBE(udp, 5094, 2);
    PutBE(udp, 5094, 2);
    PutBE(udp, static_cast<std::uint32_t>(8 + hartIp.size()), 2);
    PutBE(udp, 0, 2);
    udp.insert(udp.end(), hartIp.begin(), hartIp.end());

    Bytes ip{0x45, 0};
    PutBE(ip, static_cast<std::uint32_t>(20 + udp.size()), 2);
    ip.insert(ip.end(), {0, 0, 0, 0, 64, 17, 0, 0, 127, 0, 0, 1, 127, 0, 0, 1});
    ip.insert(ip.end(), udp.begin(), udp.end());
    return ip;
}

void WritePcap(const std::filesystem::path& path, const std::vector<Bytes>& packets) {
    Bytes file;
    PutLE(file, 0xA1B2C3D4, 4);
    PutLE(file, 2, 2);
    PutLE(file, 4, 2);
    PutLE(file, 0, 4);
    PutLE(file, 0, 4);
    PutLE(file, 65535, 4);
    PutLE(file, 101, 4);  // raw IP
    for (const Bytes& p : packets) {
        PutLE(file, 0, 4);
        PutLE(file, 0, 4);
        PutLE(file, static_cast<std::uint32_t>(p.size()), 4);
        PutLE(file, static_cast<std::uint32_t>(p.size()), 4);
        file.insert(file.end(), p.begin(), p.end());
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

std::vector<std::string> OutputLines(const std::string& command) {
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return lines;
    std::string line;
    for (int c; (c = std::fgetc(pipe)) != EOF;) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(c);
        }
    }
    pclose(pipe);
    return lines;
}

TEST(PackedTextsInTshark, DecodeToTheTextsWeSent) {
    if (OutputLines("command -v tshark").empty()) GTEST_SKIP() << "tshark is not installed";

    LiveDeviceData live;
    std::string low, high;
    for (char c = 0x20; c < 0x40; ++c) low += c;
    for (char c = 0x40; c < 0x60; ++c) high += c;
    live.HartTextInfo.Tag = "TAG-1";
    live.HartTextInfo.Descriptor = high.substr(0, 16);
    live.HartTextInfo.Hadate = {31, 12, 124};

    std::vector<Bytes> packets;
    std::uint16_t sequence = 1;
    for (const std::string& message : {low, high}) {
        live.HartTextInfo.Message = message;
        Bytes data;
        ASSERT_TRUE(BuildRequestData(17, live, data));
        packets.push_back(Packet(sequence++, 12, data));
    }
    Bytes data;
    ASSERT_TRUE(BuildRequestData(18, live, data));
    packets.push_back(Packet(sequence++, 13, data));

    const auto pcap =
        std::filesystem::temp_directory_path() / ("catalogue-" + std::to_string(getpid()) + ".pcap");
    WritePcap(pcap, packets);
    const auto lines =
        OutputLines("tshark -r '" + pcap.string() +
                    "' -T fields -E separator='|' -e hart_ip.pt.command -e hart_ip.pt.rsp.message"
                    " -e hart_ip.pt.rsp.tag -e hart_ip.pt.rsp.descriptor 2>/dev/null");
    std::filesystem::remove(pcap);

    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "12|" + low + "||");
    EXPECT_EQ(lines[1], "12|" + high + "||");
    EXPECT_EQ(lines[2], "13||TAG-1   |" + high.substr(0, 16));
}

}  // namespace
