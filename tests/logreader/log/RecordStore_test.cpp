/*
 * Checks a record store of fixed capacity: appending until it is full, reading by index, and
 * finding the records of a time span. The range search relies on time keys in milliseconds that do
 * not decrease from record to record, as the frames are appended here.
 */
#include "logreader/log/RecordStore.h"

#include <gtest/gtest.h>

#include "logreader/FrameBuilder.h"

namespace {

TEST(RecordStore, AppendsUpToItsCapacity) {
    RecordStore store(3);
    for (std::uint32_t r = 0; r < 3; ++r) EXPECT_TRUE(store.Append(testframes::Data(r, {{11, 1.0f}})));
    // A full store refuses the frame and keeps its count, so valid indexes stay 0 to 2.
    EXPECT_FALSE(store.Append(testframes::Data(3, {{11, 1.0f}})));
    EXPECT_EQ(store.RecordCount(), 3);

    LogFrame f;
    ASSERT_TRUE(store.GetRecord(2, f));
    EXPECT_EQ(FrameRuntime(f), 2u);
    EXPECT_FALSE(store.GetRecord(3, f));
    EXPECT_FALSE(store.GetRecord(-1, f));

    store.Clear();
    EXPECT_EQ(store.RecordCount(), 0);
    EXPECT_FALSE(store.GetRecord(0, f));
}

TEST(RecordStore, FindRecordRange) {
    RecordStore store(16);
    // Time keys 1000, 2000, 2000, 2500, 5000.
    const std::pair<std::uint32_t, std::uint8_t> times[] = {{1, 0}, {2, 0}, {2, 0}, {2, 100}, {5, 0}};
    for (auto [runtime, sub] : times) store.Append(testframes::Data(runtime, {{11, 1.0f}}, sub));

    struct Case {
        std::int64_t start, span;
        bool found;
        long first, end;
    };
    // The range is half open: first is the first key at or after start, end the first key at or
    // after start + span. From 2000, a span of 500 stops before key 2500, and 501 takes it in.
    const Case cases[] = {
        {-5000, 1000, true, 0, 0},  // nothing before the first record, yet a record after the start
        {0, 1500, true, 0, 1},     {1000, 1000, true, 0, 1},    {2000, 500, true, 1, 3},
        {2000, 501, true, 1, 4},   {2001, 100'000, true, 3, 5}, {5000, 0, true, 4, 4},
        {5000, 1, true, 4, 5},     {5001, 10, false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.span);
        // Starting from 7 shows that both results are written on failure too, as -1.
        long first = 7, end = 7;
        EXPECT_EQ(store.FindRecordRange(c.start, c.span, first, end), c.found);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(end, c.end);
    }

    RecordStore empty(4);
    long first = 0, end = 0;
    EXPECT_FALSE(empty.FindRecordRange(0, 10, first, end));
    EXPECT_EQ(first, -1);
    EXPECT_EQ(end, -1);
}

}  // namespace
