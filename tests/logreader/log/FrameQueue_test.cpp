/*
 * Drives a FrameQueue through its public calls: StoreFrame returns how many frames it stored, and
 * TakeFrame hands them out oldest first until it returns false. A packed frame is split into plain
 * data frames as it is stored, so one call can add several. Malformed input and a full ring both
 * give 0, and DroppedFrames tells them apart. One test stores from a second thread.
 */
#include "logreader/log/FrameQueue.h"

#include <gtest/gtest.h>

#include <new>
#include <thread>
#include <vector>

#include "logreader/FrameBuilder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A packed frame: items 11 and 54, `count` samples of `size` bytes filled with their index.
LogFrame Packed(std::uint32_t runtime, std::uint8_t subSecond, int step, int size, int count) {
    // The high bit of the first payload byte marks the frame as packed, the low bits count its
    // items. The payload starts at byte 8 of the frame, so the sample count lands at byte 13.
    Bytes payload = {0x80 + 2,
                     11,
                     54,
                     static_cast<std::uint8_t>(step),
                     static_cast<std::uint8_t>(size),
                     static_cast<std::uint8_t>(count)};
    for (int i = 0; i < count; ++i) payload.insert(payload.end(), size, static_cast<std::uint8_t>(0xA0 + i));
    return testframes::Frame(kFrameTypeCurrent, kFrameKindData, runtime, subSecond, payload);
}

std::vector<LogFrame> TakeAll(FrameQueue& q) {
    std::vector<LogFrame> frames;
    LogFrame f;
    while (q.TakeFrame(f)) frames.push_back(f);
    return frames;
}

TEST(FrameQueue, FramesComeOutAsTheyWentIn) {
    FrameQueue q(16);
    const LogFrame a = testframes::Data(1, {{11, 1.0f}});
    const LogFrame b = testframes::Event(2, 3, 6, 3, "hello");
    EXPECT_EQ(q.StoreFrame(a), 1);
    EXPECT_EQ(q.StoreFrame(std::span(b).first(b[2])), 1) << "the frame's own bytes are enough";
    const auto frames = TakeAll(q);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], a);
    EXPECT_EQ(frames[1], b) << "the slot past the frame is zero";
}

TEST(FrameQueue, PackedSamplesBecomeOneDataFrameEach) {
    FrameQueue q(16);
    EXPECT_EQ(q.StoreFrame(Packed(1000, 0, 20, 8, 5)), 5);
    const auto frames = TakeAll(q);
    ASSERT_EQ(frames.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const LogFrame& f = frames[i];
        // 8 header bytes, 1 item count, 2 item numbers, 8 value bytes and 1 checksum make 20; the
        // step, also 20, plays no part.
        EXPECT_EQ(f[2], 20);
        EXPECT_EQ(f[3], 20 * i);
        EXPECT_EQ(FrameRuntime(f), 1000u);
        EXPECT_EQ(Bytes(f.begin() + 8, f.begin() + 11), (Bytes{2, 11, 54}));
        EXPECT_EQ(Bytes(f.begin() + 11, f.begin() + 19), Bytes(8, static_cast<std::uint8_t>(0xA0 + i)));
        EXPECT_TRUE(IsValidFrame(f, 0, f.size()));
    }
}

TEST(FrameQueue, PackedSampleTimesCarryIntoTheRuntime) {
    FrameQueue q(16);
    EXPECT_EQ(q.StoreFrame(Packed(1000, 150, 30, 4, 5)), 5);
    const auto frames = TakeAll(q);
    ASSERT_EQ(frames.size(), 5u);
    // A sub-second unit is 5 ms, 200 to the second. Sample 2 is at 150 + 2 * 30 = 210 units, so
    // the runtime becomes 1001 with 10 left over: 1001 * 1000 + 10 * 5 = 1001050.
    const std::int64_t keys[] = {1'000'750, 1'000'900, 1'001'050, 1'001'200, 1'001'350};
    for (int i = 0; i < 5; ++i) {
        EXPECT_LT(frames[i][3], 200);
        EXPECT_EQ(RecordTimeKey(frames[i]), keys[i]) << i;
        EXPECT_TRUE(IsValidFrame(frames[i], 0, frames[i].size()));
    }
}

TEST(FrameQueue, MalformedFramesAreDropped) {
    FrameQueue q(16);
    LogFrame overrun = Packed(1, 0, 20, 8, 5);
    overrun[13] = 6;  // six samples declared, five present
    // A fresh checksum leaves the wrong count as the cause of the refusal.
    SetFrameChecksum(overrun);
    EXPECT_EQ(q.StoreFrame(overrun), 0);

    LogFrame cut = Packed(1, 0, 20, 8, 5);
    cut[2] = 12;  // ends inside the packed header
    SetFrameChecksum(cut);
    EXPECT_EQ(q.StoreFrame(cut), 0);

    const LogFrame noHeader = testframes::Frame(kFrameTypeCurrent, kFrameKindEvent, 0, 0, {});
    EXPECT_EQ(q.StoreFrame(std::span(noHeader).first(5)), 0) << "fewer bytes than the length byte says";

    EXPECT_TRUE(TakeAll(q).empty());
    EXPECT_EQ(q.DroppedFrames(), 0u) << "only a full ring counts drops";
}

TEST(FrameQueue, AFullRingDropsNewFramesAndCountsThem) {
    // A ring of 4 holds 3 frames, so two of the five are dropped. The packed frame then counts as
    // its three samples: 2 + 3 = 5.
    FrameQueue q(4);
    for (std::uint32_t r = 0; r < 5; ++r) q.StoreFrame(testframes::Data(r, {{11, 1.0f}}));
    EXPECT_EQ(q.DroppedFrames(), 2u);
    EXPECT_EQ(q.StoreFrame(Packed(9, 0, 20, 8, 3)), 0);
    EXPECT_EQ(q.DroppedFrames(), 5u);

    LogFrame f;
    for (std::uint32_t r = 0; r < 3; ++r) {
        ASSERT_TRUE(q.TakeFrame(f));
        EXPECT_EQ(FrameRuntime(f), r);
    }
    EXPECT_FALSE(q.TakeFrame(f));

    EXPECT_EQ(q.StoreFrame(Packed(9, 0, 20, 8, 3)), 3) << "room again once taken";
    q.ClearStore();
    EXPECT_FALSE(q.TakeFrame(f));
}

TEST(FrameQueue, FramesStoredByAnotherThreadArriveInOrder) {
    constexpr std::uint32_t kFrames = 200'000;
    FrameQueue q(4096);
    std::uint64_t refused = 0;
    std::thread link([&] {
        for (std::uint32_t r = 0; r < kFrames; ++r) {
            const LogFrame f = testframes::Data(r, {{11, static_cast<float>(r)}});
            // A refused try counts as a drop, so both counters must agree at the end. `refused` is
            // a plain integer, which the main thread may read only after the join.
            while (q.StoreFrame(f) == 0) {
                ++refused;
                std::this_thread::yield();
            }
        }
    });
    std::uint32_t next = 0;
    LogFrame f;
    while (next < kFrames) {
        if (!q.TakeFrame(f)) continue;
        ASSERT_EQ(FrameRuntime(f), next);
        ASSERT_TRUE(IsValidFrame(f, 0, f.size()));
        ++next;
    }
    link.join();
    EXPECT_FALSE(q.TakeFrame(f));
    EXPECT_EQ(q.DroppedFrames(), refused);
}

TEST(FrameSlots, ABlockThatCannotBeReservedThrows) {
    // Even at one byte a slot, 2^50 slots would take a pebibyte.
    EXPECT_THROW(FrameSlots(std::size_t{1} << 50), std::bad_alloc);
    FrameSlots reserved(1024);
    EXPECT_EQ(reserved[1023][255], 0) << "reserved pages read as zero";
}

}  // namespace
