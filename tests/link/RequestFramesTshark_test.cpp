// An independent check of our request frames: what the HART master sent for commands 0, 3,
// 12, 13, 15 and 17, wrapped in HART-IP, decodes in tshark to the command, address and data
// we meant.

#include <gtest/gtest.h>

#include <QStandardPaths>

#include "link/SimLinkFixture.h"
#include "support/HartIpCapture.h"

using namespace linktest;

// Readable failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

QString Hex(const Bytes& b) {
    return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size())).toHex();
}

class RequestFramesInTshark : public SimLink {};

TEST_F(RequestFramesInTshark, DecodeToTheCommandAddressAndDataWeMeant) {
    if (QStandardPaths::findExecutable("tshark").isEmpty()) GTEST_SKIP() << "tshark is not installed";

    // Every packed-ASCII character above the blank's half; tshark would trim trailing blanks.
    std::string message;
    for (char c = 0x40; c < 0x60; ++c) message += c;
    ctx->linkState().AddrMode = 1;
    ASSERT_EQ(exchange(0), 0);
    addressTheTransmitter();
    const int commands[] = {0, 3, 12, 13, 15, 17};
    for (int c : std::span(commands).subspan(1)) {
        // Set after the read of 12, which stores the transmitter's message.
        if (c == 17) ctx->live().HartTextInfo.Message = message;
        ASSERT_EQ(exchange(static_cast<std::int16_t>(c)), 0) << c;
    }
    ASSERT_EQ(tap->writes.size(), std::size(commands));

    std::vector<testkit::FrameBytes> frames;
    for (const Bytes& w : tap->writes) frames.push_back(testkit::BareHartFrame(w));
    const auto decoded = testkit::DecodeWithTshark(
        frames, false,
        {"hart_ip.message_type", "hart_ip.pt.delimiter", "hart_ip.pt.short_addr", "hart_ip.pt.long_address",
         "hart_ip.pt.command", "hart_ip.pt.length", "hart_ip.pt.payload", "hart_ip.pt.rsp.message"});
    ASSERT_TRUE(decoded.error.isEmpty()) << decoded.error.toStdString();
    ASSERT_EQ(decoded.rows.size(), std::size(commands));

    for (std::size_t i = 0; i < decoded.rows.size(); ++i) {
        auto row = decoded.rows[i];
        SCOPED_TRACE(commands[i]);
        EXPECT_EQ(row["message_type"], "0") << "a request";
        EXPECT_EQ(row["command"], QString::number(commands[i]));
        if (i == 0) {
            EXPECT_EQ(row["delimiter"], "0x02");
            EXPECT_EQ(row["short_addr"], "0");
        } else {
            EXPECT_EQ(row["delimiter"], "0x82");
            EXPECT_EQ(row["long_address"], Hex(address()));
        }
        // Only 17 carries data: tshark unpacks it into the message itself.
        EXPECT_EQ(row["length"], commands[i] == 17 ? "24" : "0");
        EXPECT_EQ(row["message"], commands[i] == 17 ? QString::fromStdString(message) : "");
        EXPECT_EQ(row["payload"], "");
    }
}

}  // namespace
