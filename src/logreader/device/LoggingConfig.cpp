/*
 * Translates between the logging configuration as the transmitter holds it and the rate chosen for
 * each item, and estimates how long the log memory will last. The configuration has two forms: the
 * long one lists items in slots with two rate bits each, the old one has a 32-bit mask with one
 * bit per item. Interval codes, list positions and the firmware dates of items come from constant
 * tables. The functions keep no state of their own and work on the images and rates they are
 * given.
 */
#include "logreader/device/LoggingConfig.h"

#include <cstdio>

#include "logreader/log/LogFrame.h"

namespace {

// The index is the interval code. Codes 0 to 14 rise from 1 s to 1 day, and 15 to 20 fall from 500
// ms to 10 ms, so a higher code does not always mean a longer interval.
constexpr std::array<int, kLastIntervalCode + 1> kIntervalMs = {
    1000,    2000,     5000,     10000,    30000, 60000, 120000, 300000, 600000, 1800000, 3600000,
    7200000, 21600000, 43200000, 86400000, 500,   200,   100,    50,     20,     10};

constexpr std::array<const char*, kPlainIntervals> kPlainTexts = {
    "1 s",   "2 s",    "5 s",    "10 s",   "30 s",   "1 min",   "2 min",  "5 min",
    "10 min", "30 min", "1 hour", "2 hour", "6 hour", "12 hour", "1 day"};
// Shortest first, the reverse of codes 15 to 20; the index conversions below turn the order round.
constexpr std::array<const char*, 6> kSubSecondTexts = {"10 ms", "20 ms", "50 ms", "100 ms", "200 ms", "500 ms"};

// Sub-second entries the fast list leaves out when it starts at "100 ms".
constexpr int kFastestEntries = 3;
// What a list position that names no code gives.
constexpr std::uint8_t kNoListCode = 11;

struct RowRun {
    std::uint32_t minFirmware;
    std::initializer_list<int> items;
};

// Lays the runs out one after another, keeping the order of the items. at() throws if the runs
// hold more items than the table has rows.
ItemRowTable MakeTable(std::initializer_list<RowRun> runs) {
    ItemRowTable table{};
    std::size_t r = 0;
    for (const RowRun& run : runs)
        for (int item : run.items) table.at(r++) = {item, run.minFirmware};
    return table;
}

// The runs follow the order of the rows and not that of the dates, so the same date appears in
// several runs. Date 0 means that no minimum applies.
const ItemRowTable kTable126 = MakeTable({
    {0, {11, 19, 18, 13, 14, 31, 30, 33, 32, 29, 55, 54, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53}},
    {20150506, {112, 113, 114}},
    {20151223, {144}},
    {20150526, {116, 117, 118}},
    {20151223, {145}},
    {20150519, {115}},
    {20161116, {167, 169, 168}},
    {0, {64, 66, 78}},
    {20150929, {79, 80, 135}},
    {0, {63, 65, 75}},
    {20150929, {76, 77, 134}},
    {20150421, {87, 88, 89}},
    {20150415, {90, 91}},
    {20150929, {136}},
    {20150603, {119, 120, 121}},
    {20150604, {122, 123}},
    {20150929, {141}},
    {20150421, {92, 93, 94}},
    {20150929, {95, 96, 137}},
    {20150421, {97, 98, 99}},
    {20150929, {100, 101, 139}},
    {20150603, {124, 125, 126}},
    {20150929, {127, 128, 142}},
    {20150506, {102, 103, 104, 105, 106}},
    {20150929, {138}},
    {20150506, {107, 108, 109, 110, 111}},
    {20150929, {140}},
    {20150603, {129, 130, 131, 132, 133}},
    {20150929, {143}},
    {20151223, {146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163}},
});

const ItemRowTable kTableOther = MakeTable({
    {0, {11, 19, 18, 13, 14, 31, 30, 33, 32, 12, 27, 28, 59, 60, 61, 62}},
    {20130111, {81, 82, 83, 84}},
});

// Four slots share a byte, the lowest bits first. Slot 6 lies in byte 1 at shift 4, so the value 2
// sets 0x20 there and the three neighbours keep their bits.
void SetSlotBits(LoggingConfigImage& c, int slot, std::uint8_t bits) {
    std::uint8_t& b = c[cfg::kItemRateBits + static_cast<std::size_t>(slot / 4)];
    const int shift = 2 * (slot % 4);
    b = static_cast<std::uint8_t>((b & ~(3u << shift)) | ((bits & 3u) << shift));
}

int SlotBits(const LoggingConfigImage& c, int slot) {
    return (c[cfg::kItemRateBits + static_cast<std::size_t>(slot / 4)] >> (2 * (slot % 4))) & 3;
}

// From one day up the minutes are dropped: 100,000 s gives "1 days 3 hours", and 9,000 s gives "2
// hours 30 minutes".
std::string HoursText(long long seconds) {
    char text[64];
    const long long d = seconds / 86400, h = seconds % 86400 / 3600, m = seconds % 3600 / 60;
    if (d > 0)
        std::snprintf(text, sizeof text, "%lld days %lld hours", d, h);
    else
        std::snprintf(text, sizeof text, "%lld hours %lld minutes", h, m);
    return text;
}

}  // namespace

int IntervalMs(int code) {
    return code >= 0 && code <= kLastIntervalCode ? kIntervalMs[static_cast<std::size_t>(code)] : -1;
}

// The full list holds the six sub-second entries before the plain ones: code 20 is at 0, code 15
// at 5 and code 0 at 6. Without the three fastest entries all moves up by three, so code 17 (100
// ms) is at 0, code 0 at 3, and codes 18 to 20 give -1.
int IntervalToListIndex(int code, bool withSubSecond, bool withFastest) {
    if (!withSubSecond) return code >= 0 && code < kPlainIntervals ? code : -1;
    const int d = withFastest ? 0 : kFastestEntries;
    if (code >= 0 && code < kPlainIntervals) return code + 6 - d;
    if (code >= kPlainIntervals && code <= kLastIntervalCode) {
        const int index = kLastIntervalCode - code - d;
        return index >= 0 ? index : -1;
    }
    return -1;
}

// Moves a position in the shortened list back to the full one first: 3 becomes 6, which is code 0.
// The fallback 11 is itself a valid code, 2 hours, so a caller cannot tell it from a choice.
std::uint8_t ListIndexToInterval(int index, bool withSubSecond, bool withFastest) {
    if (!withSubSecond) return index >= 0 && index < kPlainIntervals ? static_cast<std::uint8_t>(index) : kNoListCode;
    if (!withFastest) index += kFastestEntries;
    if (index >= 6 && index <= kLastIntervalCode) return static_cast<std::uint8_t>(index - 6);
    if (index >= 0 && index <= 5) return static_cast<std::uint8_t>(kLastIntervalCode - index);
    return kNoListCode;
}

const std::array<const char*, kPlainIntervals>& PlainIntervalTexts() {
    return kPlainTexts;
}

const std::array<const char*, 6>& SubSecondIntervalTexts() {
    return kSubSecondTexts;
}

const ItemRowTable& ItemRowTable126() {
    return kTable126;
}

const ItemRowTable& ItemRowTableOther() {
    return kTableOther;
}

// An item that has no row in the table is allowed. With a firmware date of 0, each item that has a
// minimum is refused.
bool ItemAllowed(int item, bool isType126, bool longConfiguration, std::uint32_t firmwareDate) {
    if (item == 0 || item == 255 || item == -1) return false;
    if (isType126 && !longConfiguration && item >= 75 && item <= 80) return false;
    for (const ItemRow& row : ItemRowTableFor(isType126))
        if (row.RowItem == item && row.MinFirmware != 0 && row.MinFirmware > firmwareDate) return false;
    return true;
}

// Items that the image does not name end up off. If two slots name the same item, the later slot
// decides.
void ConfigToItemRates(const LoggingConfigImage& config, ItemRates& rates, const ConfigDevice& device) {
    rates.fill(kRateOff);
    if (device.LongConfiguration) {
        for (int slot = 0; slot < cfg::kSlots; ++slot) {
            const int item = config[cfg::kItemIds + static_cast<std::size_t>(slot)];
            if (item < kItemCount) rates[static_cast<std::size_t>(item)] = static_cast<std::uint8_t>(SlotBits(config, slot));
        }
        return;
    }
    // The top byte is widened before the shift, since as a plain int it would run into the sign
    // bit. The mask has no room for a rate, so each item found in it becomes medium.
    const std::uint32_t mask = config[cfg::kItemMask] | config[cfg::kItemMask + 1] << 8 |
                               config[cfg::kItemMask + 2] << 16 | std::uint32_t{config[cfg::kItemMask + 3]} << 24;
    const auto& map = OldItemMap(device.Type126);
    for (int bit = 0; bit < kOldItemBits; ++bit)
        if ((mask & (1u << bit)) && map[static_cast<std::size_t>(bit)] < kItemCount)
            rates[map[static_cast<std::size_t>(bit)]] = kRateMedium;
}

// In the long form, items fill the slots by rising number, and those beyond the last slot are left
// out. Slots that remain are marked unused, so that no item of an earlier configuration survives.
// In the old form fast, medium and slow all become one set bit, and a bit number of 32 or more
// means the item has no place in the mask.
void ItemRatesToConfig(LoggingConfigImage& config, const ItemRates& rates, const ConfigDevice& device) {
    if (device.LongConfiguration) {
        int n = 0;
        for (int item = 0; item < kItemCount && n < cfg::kSlots; ++item) {
            const std::uint8_t rate = rates[static_cast<std::size_t>(item)];
            if (rate == kRateOff || !ItemAllowed(item, device.Type126, true, device.FirmwareDate)) continue;
            config[cfg::kItemIds + static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(item);
            SetSlotBits(config, n, rate);
            ++n;
        }
        for (; n < cfg::kSlots; ++n) {
            config[cfg::kItemIds + static_cast<std::size_t>(n)] = cfg::kUnusedSlot;
            SetSlotBits(config, n, kRateOff);
        }
        return;
    }
    std::uint32_t mask = 0;
    for (int item = 0; item < kItemCount; ++item) {
        if (rates[static_cast<std::size_t>(item)] == kRateOff) continue;
        const std::uint8_t bit = OldItemBit(item, device.Type126);
        if (bit < 32) mask |= 1u << bit;
    }
    for (std::size_t i = 0; i < 4; ++i) config[cfg::kItemMask + i] = static_cast<std::uint8_t>(mask >> (8 * i));
}

// Bit c of the mask selects rate class c: 1 is fast, 2 medium, 4 slow, and 7 all three. An item
// takes 4 bytes, except item 54 with 1.
ItemTotals CountLoggedItems(const ItemRates& rates, unsigned classMask) {
    ItemTotals t;
    for (int item = 0; item < kItemCount; ++item) {
        const std::uint8_t c = rates[static_cast<std::size_t>(item)];
        if (c >= kRateOff || !(classMask & (1u << c))) continue;
        ++t.Count;
        t.Bytes += item == 54 ? 1 : 4;
    }
    return t;
}

ItemTotals LoggedItemTotals(const ItemRates& rates, bool fastOnly, bool longConfiguration) {
    ItemTotals t = CountLoggedItems(rates, fastOnly ? 1u : 7u);
    // The long form stores one more byte per item: two 4-byte items take 8 + 2 = 10.
    if (longConfiguration) t.Bytes += t.Count;
    return t;
}

std::string FormatStorageTime(const LoggingConfigImage& config, const ItemRates& rates, bool longConfiguration) {
    const long long pages = ConfigU16(config, cfg::kDataMemoryPages);
    if (!longConfiguration) {
        const long long bytes = LoggedItemTotals(rates, false, false).Bytes;
        const int ms = IntervalMs(config[cfg::kStorageInterval]);
        // Only whole records count per page. With 12 bytes, 100 pages and 10 s this is 4096 / 12 =
        // 341 records, so 341 * 100 * 10 = 341,000 s, shown as 3 days 22 hours.
        const long long seconds = (bytes > 0 ? 4096 / bytes : 0) * pages * (ms > 0 ? ms / 1000 : 0);
        return HoursText(seconds);
    }
    const int fastCode = config[cfg::kFastInterval];
    const int msF = IntervalMs(fastCode), msM = IntervalMs(config[cfg::kMediumInterval]),
              msS = IntervalMs(config[cfg::kSlowInterval]);
    // Medium and slow count in whole seconds: a sub-second or unknown code there (which the
    // windows never offer) has no estimate.
    if (msF <= 0 || msM < 1000 || msS < 1000) return HoursText(0);
    auto [nF, bF] = CountLoggedItems(rates, 1);
    auto [nM, bM] = CountLoggedItems(rates, 2);
    auto [nS, bS] = CountLoggedItems(rates, 4);
    // A sub-second fast interval counts as 1 s here, because bF is scaled to the bytes of a whole
    // second below.
    const long long tF = fastCode >= kPlainIntervals ? 1 : msF / 1000, tM = msM / 1000, tS = msS / 1000;
    if (bF > 0) {
        // Two 4-byte items at 100 ms give 10 * 8 + 3 = 83, and the next line makes it 95 bytes per
        // second.
        if (fastCode >= kPlainIntervals) bF = (1000 / msF) * bF + 3;
        bF += 10 + nF;
    }
    if (bM > 0) {
        // Medium values that do not fall on a fast record cost 5 bytes more: 5 s does not divide
        // by 2 s, but 10 s does. Slow is compared with medium in the same way.
        if (msM % msF != 0) bM += 5;
        bM += nM;
    }
    if (bS > 0) {
        if (msS % msM != 0) bS += 5;
        bS += nS;
    }
    // Each whole-second interval in the table divides 86,400, so these divisions lose nothing.
    const long long perDay = (86400 / tF) * bF + (86400 / tM) * bM + (86400 / tS) * bS;
    const double days = perDay > 0 ? static_cast<double>(pages) * 4032.0 / static_cast<double>(perDay) : 0.0;
    long long seconds = static_cast<long long>(days * 86400.0);
    // Takes a tenth off the computed time, so the text shows less than the plain division gives.
    seconds = static_cast<long long>(static_cast<double>(seconds) * 0.9);
    return HoursText(seconds);
}
