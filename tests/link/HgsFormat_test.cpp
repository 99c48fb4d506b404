/*
 * Follows a value through an HgsTransfer in both directions. PrepareHgsRequest lays out an
 * eight-byte header, followed by the data for a write, and returns the command to send, or no
 * value when it refuses. For a read, StoreHgsReadAnswer then puts the answer into the same
 * transfer and FinishHgsRead turns it into text, so the calls must come in that order and with the
 * same format. HgsEncodeValue and HgsDecodeValue are also tested alone, since they need no
 * transfer.
 */
#include "link/HgsFormat.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::ElementsAreArray;

// Latin-1 stands in for the system code page: the conversion itself is tested where it lives.
const TextCodePage kCodePage{
    [](QStringView t) { return t.toLatin1().toStdString(); },
    [](std::string_view b) { return QString::fromLatin1(b.data(), static_cast<qsizetype>(b.size())); }};

// Cuts the fixed array to HgsFrameLength, so bytes left behind by an earlier, longer request do
// not enter the comparison.
Bytes FrameData(const HgsTransfer& t) {
    return Bytes(t.HgsFrameData.begin(), t.HgsFrameData.begin() + t.HgsFrameLength);
}

// The header is the area in byte 0, the address low byte first in bytes 2 and 3, then element size
// 4 and count 1 in bytes 6 and 7. The answer BE A2 33 01 is 0x0133A2BE, which is 20161214 in
// decimal, and it replaces the old text.
TEST(HgsRequest, ReadOfTheFirmwareDate) {
    HgsTransfer t;
    EXPECT_EQ(PrepareHgsRequest(t, 0, 12, 0, "", HgsFormat::Int32, '.', kCodePage), kHgsCommandRead);
    EXPECT_EQ(FrameData(t), (Bytes{0x0C, 0, 0, 0, 0, 0, 4, 1}));

    StoreHgsReadAnswer(t, Bytes{0xBE, 0xA2, 0x33, 0x01});
    QString value = "old";
    FinishHgsRead(t, HgsFormat::Int32, value, '.', kCodePage);
    EXPECT_EQ(value, "20161214");
}

// Address 526 is 0x020E and goes out as 0E 02; 50.0 is 0x42480000 and goes out as 00 00 48 42,
// making 8 + 4 = 12 bytes. The second request reuses the transfer and must shrink the length to 8
// + 1 = 9.
TEST(HgsRequest, WritesCarryTheValueLittleEndian) {
    HgsTransfer t;
    EXPECT_EQ(PrepareHgsRequest(t, 1, 3, 526, "50", HgsFormat::Float, '.', kCodePage), kHgsCommandWrite);
    EXPECT_EQ(FrameData(t), (Bytes{0x03, 0, 0x0E, 0x02, 0, 0, 4, 1, 0x00, 0x00, 0x48, 0x42}));
    EXPECT_EQ(t.HgsFrameLength, 12);

    EXPECT_EQ(PrepareHgsRequest(t, 1, 3, 241, "1", HgsFormat::Byte, '.', kCodePage), kHgsCommandWrite);
    EXPECT_EQ(FrameData(t), (Bytes{0x03, 0, 0xF1, 0x00, 0, 0, 1, 1, 0x01}));
}

// With a flag of 2 or -1 the value "1" is ignored and only the eight header bytes are made. A text
// read asks for 16 elements of one byte, although a text write encodes just five characters.
TEST(HgsRequest, AnyWriteFlagButOneReads) {
    HgsTransfer t;
    EXPECT_EQ(PrepareHgsRequest(t, 2, 3, 241, "1", HgsFormat::Byte, '.', kCodePage), kHgsCommandRead);
    EXPECT_EQ(t.HgsFrameLength, 8);
    EXPECT_EQ(PrepareHgsRequest(t, -1, 3, 241, "1", HgsFormat::Text, '.', kCodePage), kHgsCommandRead);
    EXPECT_EQ(FrameData(t), (Bytes{3, 0, 0xF1, 0, 0, 0, 1, 16}));
}

// 0x12345 loses its top digit and becomes 0x2345, sent as 45 23; the request is not refused for
// it.
TEST(HgsRequest, OnlyTheLowSixteenBitsOfTheAddressAreSent) {
    HgsTransfer t;
    PrepareHgsRequest(t, 0, 3, 0x12345, "", HgsFormat::Byte, '.', kCodePage);
    EXPECT_EQ(t.HgsFrameData[2], 0x45);
    EXPECT_EQ(t.HgsFrameData[3], 0x23);
}

// A block takes its size and count from the transfer and its data from HgsBuffer, not from the
// value text. 8 + 25 gives length 33, so the last data byte sits at index 32.
TEST(HgsRequest, BlockWriteTakesTheBufferUpToTwentyFiveBytes) {
    HgsTransfer t;
    for (int i = 0; i < 25; ++i) t.HgsBuffer[i] = static_cast<std::uint8_t>(0xA0 + i);
    t.HgsElemSize = 1;
    t.HgsElemCount = 25;
    EXPECT_EQ(PrepareHgsRequest(t, 1, 3, 758, "", HgsFormat::Block, '.', kCodePage), kHgsCommandWrite);
    EXPECT_EQ(t.HgsFrameLength, 33);
    EXPECT_EQ(t.HgsFrameData[6], 1);
    EXPECT_EQ(t.HgsFrameData[7], 25);
    EXPECT_EQ(t.HgsFrameData[8], 0xA0);
    EXPECT_EQ(t.HgsFrameData[32], 0xA0 + 24);
}

// The limits apply to size times count: 2 * 13 = 26 is one too many for a write, and 66 one too
// many for a read. Size 256 with count 0 makes no data at all, yet is refused because the size
// must fit its single header byte.
TEST(HgsRequest, RefusedRequestsLeaveTheTransferAsItWas) {
    struct Case {
        const char* what;
        std::int16_t write, area, format, elemSize, elemCount;
        const char* value;
    };
    const Case cases[] = {
        {"write of 26 bytes", 1, 3, HgsFormat::Block, 2, 13, ""},
        {"read of 66 bytes", 0, 3, HgsFormat::Block, 1, 66, ""},
        {"element size beyond a byte", 0, 3, HgsFormat::Block, 256, 0, ""},
        {"negative element count", 0, 3, HgsFormat::Block, 1, -1, ""},
        {"area beyond a byte", 0, 256, HgsFormat::Byte, 0, 0, ""},
        {"negative area", 0, -1, HgsFormat::Byte, 0, 0, ""},
        {"unknown format", 0, 3, 6, 0, 0, ""},
        {"byte out of range", 1, 3, HgsFormat::Byte, 0, 0, "256"},
        {"float that is no number", 1, 3, HgsFormat::Float, 0, 0, "fifty"},
    };
    for (const Case& c : cases) {
        HgsTransfer t;
        // Marker values that no case would produce, so a refusal that had already begun writing
        // the header or the length is noticed.
        t.HgsFrameData.fill(0x5A);
        t.HgsFrameLength = 99;
        t.HgsElemSize = c.elemSize;
        t.HgsElemCount = c.elemCount;
        EXPECT_EQ(PrepareHgsRequest(t, c.write, c.area, 526, c.value, c.format, '.', kCodePage), std::nullopt)
            << c.what;
        EXPECT_EQ(t.HgsFrameLength, 99) << c.what;
        EXPECT_EQ(t.HgsFrameData[0], 0x5A) << c.what;
    }
    // 13 * 5 = 65 sits exactly on the read limit and must pass.
    HgsTransfer t;
    t.HgsElemSize = 13;
    t.HgsElemCount = 5;
    EXPECT_EQ(PrepareHgsRequest(t, 0, 12, 92, "", HgsFormat::Block, '.', kCodePage), kHgsCommandRead)
        << "65 bytes is the largest read";
}

struct EncodeCase {
    std::int16_t format;
    const char* value;
    char separator;
    std::optional<Bytes> bytes;  // none: refused
};

// Each EncodeCase runs as a test of its own, so one failing row does not hide the others.
class HgsEncode : public testing::TestWithParam<EncodeCase> {};

TEST_P(HgsEncode, ValueTextToLittleEndianBytes) {
    const EncodeCase& c = GetParam();
    EXPECT_EQ(HgsEncodeValue(c.format, QString::fromUtf8(c.value), QChar(c.separator), kCodePage), c.bytes);
}

// Rounding comes before the range check: 254.5 goes to the even 254 and passes, while 255.5 goes
// to 256 and is refused. Integer formats are two's complement, so -300 is 0xFED4 and is stored as
// D4 FE. Float is stricter than Byte about its text: "abc" encodes as byte 0, but an empty float
// is refused, and so is "2.5" when the separator is a comma. A block has no value text to encode.
INSTANTIATE_TEST_SUITE_P(
    Formats, HgsEncode,
    testing::Values(
        // Byte: the leading number, halves to even, 0 to 255.
        EncodeCase{HgsFormat::Byte, "0", '.', Bytes{0}}, EncodeCase{HgsFormat::Byte, "255", '.', Bytes{0xFF}},
        EncodeCase{HgsFormat::Byte, "12abc", '.', Bytes{12}},
        EncodeCase{HgsFormat::Byte, "abc", '.', Bytes{0}}, EncodeCase{HgsFormat::Byte, "2.5", '.', Bytes{2}},
        EncodeCase{HgsFormat::Byte, "3.5", '.', Bytes{4}},
        EncodeCase{HgsFormat::Byte, "254.5", '.', Bytes{254}},
        EncodeCase{HgsFormat::Byte, "12,7", ',', Bytes{12}},  // the point is the only separator here
        EncodeCase{HgsFormat::Byte, "255.5", '.', std::nullopt},
        EncodeCase{HgsFormat::Byte, "256", '.', std::nullopt},
        EncodeCase{HgsFormat::Byte, "-1", '.', std::nullopt},
        EncodeCase{HgsFormat::Byte, "1e400", '.', std::nullopt},
        // 16-bit.
        EncodeCase{HgsFormat::Int16, "-1", '.', Bytes{0xFF, 0xFF}},
        EncodeCase{HgsFormat::Int16, "-300", '.', Bytes{0xD4, 0xFE}},
        EncodeCase{HgsFormat::Int16, "32767", '.', Bytes{0xFF, 0x7F}},
        EncodeCase{HgsFormat::Int16, "-32768", '.', Bytes{0x00, 0x80}},
        EncodeCase{HgsFormat::Int16, "32768", '.', std::nullopt},
        EncodeCase{HgsFormat::Int16, "-32769", '.', std::nullopt},
        // 32-bit.
        EncodeCase{HgsFormat::Int32, "20161214", '.', Bytes{0xBE, 0xA2, 0x33, 0x01}},
        EncodeCase{HgsFormat::Int32, "-1", '.', Bytes{0xFF, 0xFF, 0xFF, 0xFF}},
        EncodeCase{HgsFormat::Int32, "-2147483648", '.', Bytes{0x00, 0x00, 0x00, 0x80}},
        EncodeCase{HgsFormat::Int32, "2147483647", '.', Bytes{0xFF, 0xFF, 0xFF, 0x7F}},
        EncodeCase{HgsFormat::Int32, "2147483648", '.', std::nullopt},
        // Float: the whole text, the locale's separator.
        EncodeCase{HgsFormat::Float, "50", '.', Bytes{0x00, 0x00, 0x48, 0x42}},
        EncodeCase{HgsFormat::Float, "-2,5", ',', Bytes{0x00, 0x00, 0x20, 0xC0}},
        EncodeCase{HgsFormat::Float, "1E-05", '.', Bytes{0xAC, 0xC5, 0x27, 0x37}},
        EncodeCase{HgsFormat::Float, "2.5", ',', std::nullopt},
        EncodeCase{HgsFormat::Float, "", '.', std::nullopt},
        EncodeCase{HgsFormat::Float, "1e39", '.', std::nullopt},
        // Text: five characters, blanks filling a shorter one.
        EncodeCase{HgsFormat::Text, "NTU", '.', Bytes{'N', 'T', 'U', ' ', ' '}},
        EncodeCase{HgsFormat::Text, "ABCDEFG", '.', Bytes{'A', 'B', 'C', 'D', 'E'}},
        EncodeCase{HgsFormat::Text, "", '.', Bytes{' ', ' ', ' ', ' ', ' '}},
        EncodeCase{HgsFormat::Block, "", '.', std::nullopt}));

// The separator changes only the float text: the same four bytes give "-2.5" or "-2,5", and a
// whole number such as 50 shows none. Text keeps its zero bytes, so the expected string is built
// with an explicit length of 16; without it, it would end after "NTU".
TEST(HgsDecode, BytesToValueText) {
    struct Case {
        std::int16_t format;
        Bytes bytes;
        char separator;
        QString text;
    };
    const Case cases[] = {
        {HgsFormat::Byte, {0xFF}, '.', "255"},
        {HgsFormat::Int16, {0xFF, 0xFF}, '.', "-1"},
        {HgsFormat::Int16, {0x00, 0x80}, '.', "-32768"},
        {HgsFormat::Int16, {0xFF, 0x7F}, '.', "32767"},
        {HgsFormat::Int32, {0xBE, 0xA2, 0x33, 0x01}, '.', "20161214"},
        {HgsFormat::Int32, {0x00, 0x00, 0x00, 0x80}, '.', "-2147483648"},
        {HgsFormat::Float, {0x00, 0x00, 0x20, 0xC0}, '.', "-2.5"},
        {HgsFormat::Float, {0x00, 0x00, 0x20, 0xC0}, ',', "-2,5"},
        {HgsFormat::Float, {0x00, 0x00, 0x48, 0x42}, ',', "50"},
        {HgsFormat::Float, {0xAC, 0xC5, 0x27, 0x37}, '.', "1E-05"},
        {HgsFormat::Text,
         {'N', 'T', 'U', 0, ' ', 0, ' ', 0, 'x', 'y', 'z', 'a', 'b', 'c', 'd', 'e'},
         '.',
         QString::fromLatin1("NTU\0 \0 \0xyzabcde", 16)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HgsDecodeValue(c.format, c.bytes, QChar(c.separator), kCodePage), c.text);
}

// The nine bytes must arrive unchanged, zeros included, and the caller's value stays "kept"
// because a block has no text form here.
TEST(HgsRead, ABlockGoesToTheBufferAndLeavesTheValue) {
    HgsTransfer t;
    t.HgsElemSize = 1;
    t.HgsElemCount = 9;
    ASSERT_EQ(PrepareHgsRequest(t, 0, 3, 718, "", HgsFormat::Block, '.', kCodePage), kHgsCommandRead);
    const Bytes answer{'N', 'T', 'U', 0, ' ', 0, ' ', 0, ' '};
    StoreHgsReadAnswer(t, answer);
    QString value = "kept";
    FinishHgsRead(t, HgsFormat::Block, value, '.', kCodePage);
    EXPECT_EQ(value, "kept");
    EXPECT_THAT(Bytes(t.HgsBuffer.begin(), t.HgsBuffer.begin() + 9), ElementsAreArray(answer));
}

TEST(HgsRead, TheAnswerFillsOnlyWhatTheRequestAskedFor) {
    HgsTransfer t;
    PrepareHgsRequest(t, 0, 12, 0, "", HgsFormat::Int32, '.', kCodePage);
    // Set after PrepareHgsRequest, which writes a zero into byte 4 itself. The request asks for 4
    // * 1 bytes, so the answer may touch bytes 0 to 3 and this marker must survive.
    t.HgsFrameData[4] = 0x77;
    StoreHgsReadAnswer(t, Bytes{0x01, 0x02});  // short: the rest of the value is zero
    EXPECT_THAT(Bytes(t.HgsFrameData.begin(), t.HgsFrameData.begin() + 5),
                ElementsAreArray({1, 2, 0, 0, 0x77}));

    PrepareHgsRequest(t, 0, 12, 0, "", HgsFormat::Byte, '.', kCodePage);
    // Byte 1 still holds the zero from the request header, which shows that the surplus 0x08 was
    // dropped.
    StoreHgsReadAnswer(t, Bytes{0x09, 0x08, 0x07});  // long: only the asked byte
    EXPECT_EQ(t.HgsFrameData[0], 0x09);
    EXPECT_EQ(t.HgsFrameData[1], 0);
}

}  // namespace
