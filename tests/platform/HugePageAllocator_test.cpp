// The allocator of the diagram's large columns: a vector that grows from the ordinary heap into
// mapped memory and on keeps every value, copies, and gives its memory back.

#include "platform/HugePageAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace platform {
namespace {

using Column = std::vector<std::int64_t, HugePageAllocator<std::int64_t>>;

bool HoldsItsIndexes(const Column& c) {
    for (std::size_t i = 0; i < c.size(); ++i)
        if (c[i] != static_cast<std::int64_t>(i)) return false;
    return true;
}

TEST(HugePageAllocator, AColumnGrowsFromTheHeapIntoMappedMemoryAndKeepsItsValues) {
    constexpr std::size_t kLarge = HugePageAllocator<std::int64_t>::kLargeBytes / sizeof(std::int64_t);
    Column c;
    for (std::size_t i = 0; i < 3 * kLarge + 7; ++i) c.push_back(static_cast<std::int64_t>(i));
    EXPECT_TRUE(HoldsItsIndexes(c)) << "through every move, heap to mapped and mapped to mapped";

    Column copy = c;
    copy.back() = -1;
    EXPECT_TRUE(HoldsItsIndexes(Column(c.begin(), c.end() - 1)));
    EXPECT_EQ(c.back(), static_cast<std::int64_t>(c.size() - 1)) << "the copy has memory of its own";

    c.resize(kLarge / 2);
    c.shrink_to_fit();  // back to the heap, the mapped memory given back
    EXPECT_TRUE(HoldsItsIndexes(c));
    c.reserve(2 * kLarge);
    EXPECT_TRUE(HoldsItsIndexes(c));
}

}  // namespace
}  // namespace platform
