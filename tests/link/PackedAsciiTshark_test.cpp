// An independent check of our packed texts: answers to commands 12 and 13 that carry the bytes
// our requests 17 and 18 send are wrapped in HART-IP and decoded by tshark's dissector.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/CommandCatalogue.h"
#include "link/LiveDeviceData.h"
#include "support/HartIpCapture.h"

namespace {

using testkit::FrameBytes;

// A long-frame answer from delimiter to check byte.
FrameBytes Answer(std::uint8_t command, const FrameBytes& data) {
    FrameBytes frame{0x86, 0xB1, 0x05, 0x12, 0x34, 0x56, command, static_cast<std::uint8_t>(data.size() + 2),
                     0,    0};
    for (std::uint8_t b : data) frame.push_back(b);
    std::uint8_t check = 0;
    for (std::uint8_t b : frame) check ^= b;
    frame.push_back(check);
    return frame;
}

TEST(PackedTextsInTshark, DecodeToTheTextsWeSent) {
    LiveDeviceData live;
    // Every character packed ASCII carries; the blank inside, where the decoder's trimming
    // cannot hide it.
    std::string low, high;
    for (char c = 0x21; c < 0x40; ++c) {
        low += c;
        if (c == '*') low += ' ';
    }
    for (char c = 0x40; c < 0x60; ++c) high += c;
    live.HartTextInfo.Tag = "TAG-1";
    live.HartTextInfo.Descriptor = high.substr(0, 16);
    live.HartTextInfo.Hadate = {31, 12, 124};

    std::vector<FrameBytes> frames;
    for (const std::string& message : {low, high}) {
        live.HartTextInfo.Message = message;
        FrameBytes data;
        ASSERT_TRUE(BuildRequestData(17, live, data));
        frames.push_back(Answer(12, data));
    }
    FrameBytes data;
    ASSERT_TRUE(BuildRequestData(18, live, data));
    frames.push_back(Answer(13, data));

    const testkit::TsharkResult decoded = testkit::DecodeWithTshark(
        frames, true,
        {"hart_ip.pt.command", "hart_ip.pt.rsp.message", "hart_ip.pt.rsp.tag", "hart_ip.pt.rsp.descriptor"});
    if (!decoded.available) GTEST_SKIP() << "tshark is not installed";
    ASSERT_TRUE(decoded.error.isEmpty()) << decoded.error.toStdString();

    ASSERT_EQ(decoded.rows.size(), 3u);
    EXPECT_EQ(decoded.rows[0].at("command"), "12");
    EXPECT_EQ(decoded.rows[0].at("message"), QString::fromStdString(low));
    EXPECT_EQ(decoded.rows[1].at("message"), QString::fromStdString(high));
    EXPECT_EQ(decoded.rows[2].at("command"), "13");
    EXPECT_EQ(decoded.rows[2].at("tag"), "TAG-1");  // blank-padded to 8 on the wire
    EXPECT_EQ(decoded.rows[2].at("descriptor"), QString::fromStdString(high.substr(0, 16)));
    EXPECT_EQ(decoded.rows[0].at("tag"), "");
}

}  // namespace
