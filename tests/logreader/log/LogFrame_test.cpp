/*
 * Checks how single log frames are validated, summed, timed and converted from the older type to
 * the current one, mostly on bytes written out by hand. The expected bytes rest on one layout:
 * type, kind, length, sub-second, four runtime bytes with the lowest first, the payload, and a
 * check byte holding the low byte of the sum of all before it. A one-byte payload therefore gives
 * a frame of 10 bytes. Conversion keeps the runtime but rewrites the type, the sub-second and the
 * head of a data payload, so length and sum have to follow.
 */
#include "logreader/log/LogFrame.h"

#include <gtest/gtest.h>

#include <vector>

#include "logreader/FrameBuilder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(IsValidFrame, ChecksTypeKindLengthAndSum) {
    struct Case {
        const char* what;
        Bytes bytes;
        bool valid;
    };
    // The type and kind rows carry the right sum for their bytes, 0C + 01 + 0A = 17 and 0B + 03 +
    // 0A = 18, so the sum cannot be what rejects them.
    const Case cases[] = {
        {"shortest event", {0x0B, 0x01, 0x0A, 0, 0, 0, 0, 0, 0, 0x16}, true},
        {"older type", {0x0A, 0x02, 0x0A, 0, 0, 0, 0, 0, 0, 0x16}, true},
        {"length 0", {0x0B, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0x16}, false},
        {"type 0x0C", {0x0C, 0x01, 0x0A, 0, 0, 0, 0, 0, 0, 0x17}, false},
        {"kind 3", {0x0B, 0x03, 0x0A, 0, 0, 0, 0, 0, 0, 0x18}, false},
        {"wrong sum", {0x0B, 0x01, 0x0A, 0, 0, 0, 0, 0, 0, 0x17}, false},
        {"length past the end", {0x0B, 0x01, 0x0B, 0, 0, 0, 0, 0, 0, 0x17}, false},
        {"two bytes", {0x0B, 0x01}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IsValidFrame(c.bytes, 0, c.bytes.size()), c.valid);
    }
}

TEST(IsValidFrame, AFrameCutShortBecomesValidWhenTheRestArrives) {
    Bytes stream = {0xFF, 0xFF, 0x0B, 0x02, 0x0A, 0x00, 0x64, 0x00, 0x00, 0x00, 0x00};
    // The frame starts at index 2 and its length of 10 needs indexes 2 to 11, but the stream still
    // ends at index 10.
    EXPECT_FALSE(IsValidFrame(stream, 2, stream.size()));
    stream.push_back(0x7B);  // 0B + 02 + 0A + 64
    EXPECT_TRUE(IsValidFrame(stream, 2, stream.size()));
    EXPECT_FALSE(IsValidFrame(stream, 2, stream.size() - 1)) << "end limits the frame, not the buffer";
}

TEST(LogFrame, ChecksumAndTimeKey) {
    LogFrame f = testframes::Frame(kFrameTypeCurrent, kFrameKindData, 100, 199, {0});
    // Clears the check byte at index 9, so the value found there afterwards must come from
    // SetFrameChecksum.
    f[f[2] - 1] = 0;
    EXPECT_EQ(SetFrameChecksum(f), 10);
    EXPECT_EQ(f[9], (0x0B + 0x02 + 0x0A + 199 + 100) & 0xFF);
    // A current frame counts its sub-second in steps of 5 ms: 100 * 1000 + 199 * 5 = 100995.
    EXPECT_EQ(RecordTimeKey(f), 100'995);

    // In the older type 0x90 stands for nine tenths, 900 ms. Under a type that is neither of the
    // two, the same byte adds nothing to the key.
    f[0] = kFrameTypeOld;
    f[3] = 0x90;
    EXPECT_EQ(RecordTimeKey(f), 100'900);
    f[0] = 0x0C;
    EXPECT_EQ(RecordTimeKey(f), 100'000);

    SetFrameRuntime(f, 0xFFFFFFFFu);
    EXPECT_EQ(RecordTimeKey(f), 4'294'967'295'000LL);
}

// An older data frame: the 27-bit mask in bytes 8..11, then the values.
LogFrame OldData(std::uint32_t mask, const Bytes& values, std::uint8_t subSecond = 0) {
    Bytes payload = {static_cast<std::uint8_t>(mask), static_cast<std::uint8_t>(mask >> 8),
                     static_cast<std::uint8_t>(mask >> 16), static_cast<std::uint8_t>(mask >> 24)};
    payload.insert(payload.end(), values.begin(), values.end());
    return testframes::Frame(kFrameTypeOld, kFrameKindData, 77, subSecond, payload);
}

TEST(ConvertOldFrame, DataFramesListTheMappedItemsOfTheirDeviceType) {
    const Bytes values = {0x00, 0x00, 0x48, 0x41, 0x03};  // 12.5 and a byte
    struct Case {
        bool type126;
        std::uint32_t mask;
        Bytes items;
    };
    // The same bit names different items by device type: bit 0 is 44 for type 126 and 59
    // otherwise. A bit below 27 without an item still takes a place in the list, as 255.
    const Case cases[] = {
        {true, (1u << 0) | (1u << 15), {44, 54}},
        {false, (1u << 0) | (1u << 24), {59, 28}},
        {true, (1u << 12) | (1u << 26), {255, 255}},
        {true, (1u << 10) | (1u << 27) | (1u << 31), {11}},  // bits above 26 name nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.mask);
        LogFrame f = OldData(c.mask, values, 0x90);
        ASSERT_TRUE(ConvertOldFrame(f, c.type126));
        const int n = static_cast<int>(c.items.size());
        EXPECT_EQ(f[0], kFrameTypeCurrent);
        EXPECT_EQ(f[3], 180);
        EXPECT_EQ(RecordTimeKey(f), 77'900);
        // Eight header bytes, the item count, n item numbers, 5 value bytes and the check byte
        // make n + 15. The old frame took 18 bytes, so the new one is shorter and index f[2] used
        // to hold old content.
        EXPECT_EQ(f[2], n + 5 + 10);
        EXPECT_EQ(f[8], n);
        EXPECT_EQ(Bytes(f.begin() + 9, f.begin() + 9 + n), c.items);
        EXPECT_EQ(Bytes(f.begin() + 9 + n, f.begin() + 14 + n), values);
        EXPECT_TRUE(IsValidFrame(f, 0, f.size()));
        EXPECT_EQ(f[f[2]], 0) << "nothing of the old frame is left past the end";
    }
}

// Three tenths, 0x30, become 60 steps of 5 ms. Comparing whole frames also covers the runtime, the
// payload and the bytes past the end.
TEST(ConvertOldFrame, EventFramesChangeOnlyTypeSubSecondAndSum) {
    const Bytes payload = {3, 6, 3, 2, 2, 0, 'h', 'i'};
    LogFrame f = testframes::Frame(kFrameTypeOld, kFrameKindEvent, 500, 0x30, payload);
    LogFrame want = testframes::Frame(kFrameTypeCurrent, kFrameKindEvent, 500, 60, payload);
    ASSERT_TRUE(ConvertOldFrame(f, true));
    EXPECT_EQ(f, want);
}

TEST(ConvertOldFrame, CurrentFramesStayAsTheyAre) {
    const LogFrame before = testframes::Data(5, {{11, 1.0f}});
    LogFrame f = before;
    EXPECT_TRUE(ConvertOldFrame(f, false));
    EXPECT_EQ(f, before);
}

TEST(ConvertOldFrame, MalformedFramesAreDropped) {
    // A frame too short to hold its mask.
    LogFrame tooShort = testframes::Frame(kFrameTypeOld, kFrameKindData, 1, 0, {0x01, 0x00});
    EXPECT_FALSE(ConvertOldFrame(tooShort, true));
    // 27 items and 225 value bytes would make a frame of 262 bytes.
    LogFrame tooLong = OldData((1u << 27) - 1, Bytes(233, 0));
    // The old frame itself has a legal length, 4 + 233 + 9. Conversion replaces 4 mask bytes by a
    // count and 27 item numbers, which adds 24 bytes and passes the 255 that the length byte can
    // hold.
    ASSERT_EQ(tooLong[2], 246);
    EXPECT_FALSE(ConvertOldFrame(tooLong, true));
    // The longest that fits.
    LogFrame longest = OldData((1u << 27) - 1, Bytes(218, 0));
    EXPECT_TRUE(ConvertOldFrame(longest, true));
    EXPECT_EQ(longest[2], 255);
}

TEST(OldItemMaps, ReverseMapsGiveEachItemItsBit) {
    EXPECT_EQ(OldItemBit(44, true), 0);
    EXPECT_EQ(OldItemBit(54, true), 15);
    EXPECT_EQ(OldItemBit(28, false), 24);
    EXPECT_EQ(OldItemBit(54, false), kNoItem);
    EXPECT_EQ(OldItemBit(170, true), kNoItem);
    // Going from bit to item and back must return the same bit, which also proves that no item
    // stands twice in one map.
    for (bool type126 : {true, false}) {
        for (int bit = 0; bit < kOldItemBits; ++bit) {
            const int item = OldItemMap(type126)[bit];
            if (item != kNoItem) {
                EXPECT_EQ(OldItemBit(item, type126), bit);
            }
        }
    }
}

}  // namespace
