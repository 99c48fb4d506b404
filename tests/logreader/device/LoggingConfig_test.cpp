// The logging configuration's conversions between the device image and the per-item rates, the
// items a device may log, the interval lists and the storage-time estimate.

#include "logreader/device/LoggingConfig.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace {

// Converts logging settings in both directions between the device's byte image and an array of
// rates indexed by item number, and compares the results with hand-made values. Rates builds such
// an array with the items not named set to off, while SetSlot and Mask write and read the packed
// fields of the image. The long image holds 24 slots with an item number and a two-bit rate; the
// short one has a bit mask whose meaning depends on the device type. The later tests check the
// firmware limits, the interval lists and the storage time, which rest on the same item numbers
// and interval codes.
ItemRates Rates(std::initializer_list<std::pair<int, std::uint8_t>> logged) {
    ItemRates r{};
    r.fill(kRateOff);
    for (auto [item, rate] : logged) r[static_cast<std::size_t>(item)] = rate;
    return r;
}

// Four slots share one rate byte, two bits each, lowest slot first. Slot 5 lies in byte 5 / 4 = 1
// at bits 2 and 3, so medium (1) puts 0x04 there. The old bits are cleared first, because slots
// are set to 3 before some are set again.
void SetSlot(LoggingConfigImage& c, int slot, int item, int bits) {
    c[cfg::kItemIds + static_cast<std::size_t>(slot)] = static_cast<std::uint8_t>(item);
    std::uint8_t& b = c[cfg::kItemRateBits + static_cast<std::size_t>(slot / 4)];
    b = static_cast<std::uint8_t>((b & ~(3 << 2 * (slot % 4))) | bits << 2 * (slot % 4));
}

// The mask is stored lowest byte first. The top byte is widened to unsigned before its shift,
// since shifting it as an int could run into the sign bit.
std::uint32_t Mask(const LoggingConfigImage& c) {
    return c[8] | c[9] << 8 | c[10] << 16 | std::uint32_t{c[11]} << 24;
}

TEST(LoggingConfig, LongImageAndRatesConvertBothWays) {
    LoggingConfigImage c{};
    // Marks the slots unused first. In a zeroed image they would hold item 0 at rate 0, and rate 0
    // means fast.
    for (int s = 0; s < cfg::kSlots; ++s) SetSlot(c, s, 255, 3);
    SetSlot(c, 0, 19, kRateFast);
    SetSlot(c, 1, 11, kRateSlow);
    SetSlot(c, 5, 116, kRateMedium);
    SetSlot(c, 6, 200, kRateFast);  // no item: ignored
    const ConfigDevice device{true, true, 20161214};
    // The array comes in with an item the image does not hold. Reading has to clear it, or a
    // setting from an earlier device would live on.
    ItemRates r = Rates({{13, kRateMedium}});  // forgotten by the read
    ConfigToItemRates(c, r, device);
    EXPECT_EQ(r, Rates({{19, kRateFast}, {11, kRateSlow}, {116, kRateMedium}}));

    // Written back in ascending item order, the rest of the slots unused.
    LoggingConfigImage out{};
    ItemRatesToConfig(out, r, device);
    EXPECT_EQ(out[cfg::kItemIds + 0], 11);
    EXPECT_EQ(out[cfg::kItemIds + 1], 19);
    EXPECT_EQ(out[cfg::kItemIds + 2], 116);
    EXPECT_EQ(out[cfg::kItemIds + 3], 255);
    EXPECT_EQ(out[cfg::kItemIds + 23], 255);
    // Slot 0 slow (2), 1 fast (0), 2 medium (1), 3 unused (3).
    EXPECT_EQ(out[cfg::kItemRateBits], 2 | 0 << 2 | 1 << 4 | 3 << 6);
    // Byte 5 covers slots 20 to 23, all unused: four times 3 is 0xFF.
    EXPECT_EQ(out[cfg::kItemRateBits + 5], 0xFF);
}

TEST(LoggingConfig, LongWriteLeavesOutItemsTheFirmwareCannotLogAndNeverPassesTwentyFourSlots) {
    // FuA (116) needs firmware 20150526.
    LoggingConfigImage out{};
    // One day too old for item 116. It is left out without a gap: item 11 takes slot 0 and slot 1
    // is unused.
    ItemRatesToConfig(out, Rates({{116, kRateMedium}, {11, kRateMedium}}), {true, true, 20150525});
    EXPECT_EQ(out[cfg::kItemIds], 11);
    EXPECT_EQ(out[cfg::kItemIds + 1], 255);

    ItemRates many = Rates({});
    for (int item = 102; item < 132; ++item) many[static_cast<std::size_t>(item)] = kRateSlow;  // 30 items
    LoggingConfigImage image{};
    image[cfg::kFastInterval] = 17;
    image[cfg::kMediumInterval] = 2;
    image[cfg::kSlowInterval] = 5;
    ItemRatesToConfig(image, many, {true, true, 20161214});
    // Items 102 to 131 are wanted, but 24 slots starting at 102 end with 125, so the last six are
    // dropped.
    EXPECT_EQ(image[cfg::kItemIds + 23], 125) << "the 24th item in ascending order";
    // Slow is 2, binary 10, and four of them make 10101010.
    EXPECT_EQ(image[cfg::kItemRateBits + 5], 0xAA) << "all slow";
    // A 25th slot would run into the rate bits and the intervals.
    EXPECT_EQ(image[cfg::kFastInterval], 17);
    EXPECT_EQ(image[cfg::kMediumInterval], 2);
    EXPECT_EQ(image[cfg::kSlowInterval], 5);
}

TEST(LoggingConfig, ShortImageUsesTheBitMapOfTheDeviceType) {
    struct Case {
        bool type126;
        std::uint32_t mask;
        ItemRates rates;
    };
    // Type 126: PV bit 10, mA bit 13, DI/DO bit 15. Others: PV bit 10, P bit 7.
    const Case cases[] = {
        {true, 1u << 10 | 1u << 13, Rates({{11, kRateMedium}, {19, kRateMedium}})},
        {true, 1u << 15 | 1u << 30, Rates({{54, kRateMedium}})},  // bit 30 names no item
        {false, 1u << 10 | 1u << 7, Rates({{11, kRateMedium}, {12, kRateMedium}})},
    };
    for (const Case& k : cases) {
        LoggingConfigImage c{};
        // Splits the mask into four bytes, lowest first, the order in which Mask puts it together
        // again.
        for (std::size_t i = 0; i < 4; ++i) c[cfg::kItemMask + i] = static_cast<std::uint8_t>(k.mask >> 8 * i);
        ItemRates r{};
        ConfigToItemRates(c, r, {false, k.type126, 20120601});
        // The short image has no rate per item, so an item whose bit is set reads as medium.
        EXPECT_EQ(r, k.rates) << k.mask;
        LoggingConfigImage out{};
        ItemRatesToConfig(out, r, {false, k.type126, 20120601});
        // Bit 30 names no item, so it is lost on the way through the rates; the expected mask
        // keeps bits 0 to 26.
        EXPECT_EQ(Mask(out), k.mask & ((1u << 27) - 1));
    }
    // An item of the other map stays unlogged: P1 Raw (59) has no bit on type 126.
    LoggingConfigImage out{};
    // Fast and slow cannot be told apart in the short image: item 11 just sets its bit, whatever
    // its rate.
    ItemRatesToConfig(out, Rates({{59, kRateFast}, {11, kRateSlow}}), {false, true, 20120601});
    EXPECT_EQ(Mask(out), 1u << 10);
}

TEST(LoggingConfig, ItemAllowed) {
    struct Case {
        int item;
        bool type126, longConfig;
        std::uint32_t date;
        bool allowed;
    };
    // Numbers that are not items are refused under any firmware. On type 126, items 75 and 80 need
    // the long configuration, whatever the date, while 74 does not. Firmware limits are tried on
    // the day before and on the day itself, as with 20150928 and 20150929 for item 79. An item
    // missing from the type's table has no limit there, as 81 on type 126.
    const Case cases[] = {
        {0, true, true, 20991231, false},       {255, true, true, 20991231, false},
        {-1, false, true, 20991231, false},     {11, true, false, 0, true},
        {75, true, false, 20991231, false},     {80, true, false, 20991231, false},
        {75, true, true, 0, true},              {74, true, false, 0, true},
        {79, true, true, 20150928, false},      {79, true, true, 20150929, true},
        {75, false, false, 0, true},            {81, false, true, 20130110, false},
        {81, false, true, 20130111, true},      {81, true, true, 0, true},  // not in the 126 table
        {167, true, true, 20161115, false},     {167, true, true, 20161116, true},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ItemAllowed(k.item, k.type126, k.longConfig, k.date), k.allowed)
            << k.item << " " << k.type126 << " " << k.longConfig << " " << k.date;
}

TEST(LoggingConfig, RowTablesHoldTheirItems) {
    const ItemRowTable& t126 = ItemRowTable126();
    EXPECT_EQ(t126[0].RowItem, 11);
    EXPECT_EQ(t126[21].RowItem, 53);
    EXPECT_EQ(t126[22].RowItem, 112);
    EXPECT_EQ(t126[22].MinFirmware, 20150506u);
    EXPECT_EQ(t126[111].RowItem, 163);
    // An item number of 0 marks an unused row; the table for type 126 has none, while the other
    // table has one at row 20.
    for (const ItemRow& r : t126) EXPECT_NE(r.RowItem, 0);
    const ItemRowTable& other = ItemRowTableOther();
    EXPECT_EQ(other[19].RowItem, 84);
    EXPECT_EQ(other[19].MinFirmware, 20130111u);
    EXPECT_EQ(other[20].RowItem, 0);
}

TEST(LoggingConfig, IntervalListPositions) {
    struct Case {
        int code;
        bool sub, fastest;
        int index;
    };
    // Codes 0 to 14 run from 1 s to one day, and 15 to 20 go below a second, getting shorter. The
    // fastest list starts with 20 down to 15, so code 3 lands at 6 + 3 = 9. The other list with
    // sub-second entries starts with 17 down to 15, so code 3 lands at 3 + 3 = 6. A code that is
    // not in the list gives -1.
    const Case toIndex[] = {
        {0, false, false, 0},  {14, false, false, 14}, {15, false, false, -1}, {3, true, true, 9},
        {3, true, false, 6},   {20, true, true, 0},    {15, true, true, 5},    {17, true, false, 0},
        {18, true, false, -1}, {21, true, true, -1},   {255, false, false, -1},
    };
    for (const Case& k : toIndex)
        EXPECT_EQ(IntervalToListIndex(k.code, k.sub, k.fastest), k.index) << k.code << k.sub << k.fastest;
    struct Back {
        int index;
        bool sub, fastest;
        int code;
    };
    // The way back undoes those shifts: position 6 in the fastest list is code 0. A position
    // outside the list, -1 included, falls back to code 11.
    const Back toCode[] = {
        {0, false, false, 0}, {14, false, false, 14}, {15, false, false, 11}, {-1, false, false, 11},
        {0, true, true, 20},  {5, true, true, 15},    {6, true, true, 0},     {0, true, false, 17},
        {3, true, false, 0},  {20, true, true, 14},   {17, true, false, 14},  {18, true, false, 11},
    };
    for (const Back& k : toCode)
        EXPECT_EQ(ListIndexToInterval(k.index, k.sub, k.fastest), k.code) << k.index << k.sub << k.fastest;
    EXPECT_EQ(IntervalMs(0), 1000);
    EXPECT_EQ(IntervalMs(14), 86400000);
    EXPECT_EQ(IntervalMs(20), 10);
    EXPECT_EQ(IntervalMs(21), -1);
}

TEST(LoggingConfig, StorageTimeEstimate) {
    struct Case {
        const char* what;
        bool longConfig;
        int pages, interval, fast, medium, slow;
        ItemRates rates;
        const char* text;
    };
    // Where no time can be worked out, because nothing is logged or an interval is not usable, the
    // text is "0 hours 0 minutes". Below one day it gives hours and minutes, otherwise days and
    // hours: 90 % of 56000 s is 50400 s, exactly 14 hours.
    const Case cases[] = {
        {"short, PV and mA every 10 s", false, 750, 3, 0, 0, 0,
         Rates({{11, kRateMedium}, {19, kRateMedium}}), "44 days 10 hours"},
        {"short, nothing logged", false, 750, 3, 0, 0, 0, Rates({}), "0 hours 0 minutes"},
        {"short, sub-second", false, 750, 15, 0, 0, 0, Rates({{11, kRateMedium}}), "0 hours 0 minutes"},
        {"long, PV medium, all 1 s", true, 750, 0, 0, 0, 0, Rates({{11, kRateMedium}}), "6 days 7 hours"},
        // Fast 100 ms: 10 x 4 + 3 + 10 + 1 = 54 bytes a second, 750 x 4032 / (86400 x 54) days =
        // 56000 s, of which 90 %.
        {"long, PV fast at 100 ms", true, 750, 0, 17, 0, 0, Rates({{11, kRateFast}}), "14 hours 0 minutes"},
        {"long, medium sub-second", true, 750, 0, 18, 16, 0, Rates({{11, kRateMedium}}), "0 hours 0 minutes"},
        {"long, slow unknown", true, 750, 0, 0, 0, 40, Rates({{11, kRateSlow}}), "0 hours 0 minutes"},
    };
    for (const Case& k : cases) {
        LoggingConfigImage c{};
        // The page count takes two bytes, low one first: 750 is stored as 238 and 2, as 2 x 256 +
        // 238 = 750.
        c[cfg::kDataMemoryPages] = static_cast<std::uint8_t>(k.pages);
        c[cfg::kDataMemoryPages + 1] = static_cast<std::uint8_t>(k.pages >> 8);
        c[cfg::kStorageInterval] = static_cast<std::uint8_t>(k.interval);
        c[cfg::kFastInterval] = static_cast<std::uint8_t>(k.fast);
        c[cfg::kMediumInterval] = static_cast<std::uint8_t>(k.medium);
        c[cfg::kSlowInterval] = static_cast<std::uint8_t>(k.slow);
        EXPECT_EQ(FormatStorageTime(c, k.rates, k.longConfig), k.text) << k.what;
    }
}

}  // namespace
