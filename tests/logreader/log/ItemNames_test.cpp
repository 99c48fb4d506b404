/*
 * Checks the item table by lookup: an item number gives a display name and a short name, and the
 * class predicates decide the value size and whether an item can be plotted.
 */
#include "logreader/log/ItemNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ItemNames, EntriesWithTheirDisplayAndShortNames) {
    struct Row {
        int item;
        const char* display;
        const char* shortName;
    };
    // Numbers outside the table, 170 and -1, give empty names just as the unnamed items 56 and 70
    // do, so an empty name does not prove that a number is out of range.
    const Row rows[] = {
        {0, "-none-", "-----"},
        {11, "PV", "PV"},
        {18, "%-range", "PRCNT"},
        {37, "Sensor snro.", "SENSN"},
        {54, "DI/DO", "NKDIO"},
        {56, "", ""},
        {70, "", ""},
        {82, "P NoFilt", "PNF"},
        {145, "FuD", "FUD"},
        {168, "Recipe2", "NKRI2"},
        {169, "FTV3", "FTV3"},
        {170, "", ""},
        {-1, "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.item);
        EXPECT_EQ(ItemNames(r.item).DisplayName, r.display);
        EXPECT_EQ(ItemNames(r.item).ShortName, r.shortName);
    }
}

TEST(ItemNames, NamesFitTheirFields) {
    for (int i = 0; i < kItemCount; ++i) {
        EXPECT_LE(ItemNames(i).DisplayName.size(), 29u) << i;
        EXPECT_LE(ItemNames(i).ShortName.size(), 10u) << i;
    }
}

TEST(ItemNames, ClassesDecideTheValueSize) {
    EXPECT_EQ(ItemValueSize(54), 1);
    EXPECT_EQ(ItemValueSize(168), 1);
    EXPECT_EQ(ItemValueSize(32), 4);
    EXPECT_EQ(ItemValueSize(11), 4);
    EXPECT_TRUE(IsHexItem(33));
    EXPECT_TRUE(IsDigitalChannelItem(47));
    EXPECT_FALSE(IsDigitalChannelItem(48));
    // Classes may overlap: item 73 belongs to two of them.
    EXPECT_TRUE(IsTemperatureItem(73) && IsPressureItem(73));
    EXPECT_FALSE(IsPlottableItem(32) || IsPlottableItem(33) || IsPlottableItem(54) || IsPlottableItem(170));
    EXPECT_TRUE(IsPlottableItem(0) && IsPlottableItem(55) && IsPlottableItem(169));
}

}  // namespace
