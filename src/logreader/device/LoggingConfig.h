#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "logreader/link/LinkState.h"
#include "logreader/log/ItemNames.h"

// The transmitter's logging configuration as Fervelo holds it: a 45-byte image of device memory
// 3:868 (LinkState::LoggingConfig), and the per-item rate table through which the windows edit
// it. Firmware after 20120614 has the long configuration (up to 24 items in three rate classes,
// an interval per class); older firmware the short one (one interval, a 32-bit item mask).

using LoggingConfigImage = std::array<std::uint8_t, kLoggingConfigSize>;

// Offsets in the image (all little-endian).
namespace cfg {
inline constexpr std::size_t kEventMemoryPages = 0;  // u16, read only
inline constexpr std::size_t kDataMemoryPages = 2;   // u16, read only
inline constexpr std::size_t kStorageMode = 5;
inline constexpr std::size_t kStorageInterval = 6;  // short configuration
inline constexpr std::size_t kItemMask = 8;         // u32, short configuration
inline constexpr std::size_t kItemIds = 12;         // 24 slots, 255 unused
inline constexpr std::size_t kItemRateBits = 36;    // 6 bytes, 2 bits a slot
inline constexpr std::size_t kFastInterval = 42;
inline constexpr std::size_t kMediumInterval = 43;
inline constexpr std::size_t kSlowInterval = 44;
inline constexpr int kSlots = 24;
inline constexpr std::uint8_t kUnusedSlot = 255;
}  // namespace cfg

// Storage modes.
inline constexpr std::uint8_t kStorageOff = 0, kStorageCyclic = 1, kStorageDigitalIo = 2, kStorageTrigger = 3;

// Rate classes of an item.
inline constexpr std::uint8_t kRateFast = 0, kRateMedium = 1, kRateSlow = 2, kRateOff = 3;
using ItemRates = std::array<std::uint8_t, kItemCount>;

// Interval codes: 0..14 whole seconds and up (1 s .. 1 day), 15..20 sub-second (500 ms .. 10 ms).
inline constexpr int kPlainIntervals = 15;
inline constexpr int kLastIntervalCode = 20;
// Milliseconds of an interval code; -1 for a code that is none.
int IntervalMs(int code);
// Position of a code in an interval list: the plain list (codes 0..14), or the fast list with the
// sub-second entries first (from "10 ms" withFastest, else from "100 ms"); -1 when not listed.
int IntervalToListIndex(int code, bool withSubSecond, bool withFastest);
std::uint8_t ListIndexToInterval(int index, bool withSubSecond, bool withFastest);
// The list's texts, in list order.
const std::array<const char*, kPlainIntervals>& PlainIntervalTexts();
const std::array<const char*, 6>& SubSecondIntervalTexts();  // "10 ms" .. "500 ms"

// The items dialog's rows: the item of each row (0 = unused) and the firmware date it needs.
struct ItemRow {
    int RowItem = 0;
    std::uint32_t MinFirmware = 0;
};
inline constexpr int kItemRows = 112;
using ItemRowTable = std::array<ItemRow, kItemRows>;
const ItemRowTable& ItemRowTable126();
const ItemRowTable& ItemRowTableOther();
inline const ItemRowTable& ItemRowTableFor(bool isType126) {
    return isType126 ? ItemRowTable126() : ItemRowTableOther();
}

// Whether the device can log the item: never 0, 255 or -1; never D3..D5R (75..80) on type 126
// with the short configuration; not below the row table's firmware date.
bool ItemAllowed(int item, bool isType126, bool longConfiguration, std::uint32_t firmwareDate);

// The device and the configuration kind the conversions and the estimate depend on.
struct ConfigDevice {
    bool LongConfiguration = false;
    bool Type126 = false;
    std::uint32_t FirmwareDate = 0;
};

// After a read: every item off, then the items of the configuration with their class (long) or
// medium (short, through the short configuration's bit map).
void ConfigToItemRates(const LoggingConfigImage& config, ItemRates& rates, const ConfigDevice& device);
// Before a write: the logged items that the device allows into the slots in ascending order
// (never more than 24; the rest unused), or into the item mask.
void ItemRatesToConfig(LoggingConfigImage& config, const ItemRates& rates, const ConfigDevice& device);

struct ItemTotals {
    int Count = 0;
    int Bytes = 0;
};
// Items whose class bit (1 << class) is in classMask: their number and value bytes.
ItemTotals CountLoggedItems(const ItemRates& rates, unsigned classMask);
// Fast items only, or all; the long configuration adds a byte per item.
ItemTotals LoggedItemTotals(const ItemRates& rates, bool fastOnly, bool longConfiguration);

// How long the data memory lasts: "%ld days %ld hours", or "%ld hours %ld minutes" under a day.
std::string FormatStorageTime(const LoggingConfigImage& config, const ItemRates& rates, bool longConfiguration);

inline std::uint16_t ConfigU16(const LoggingConfigImage& c, std::size_t at) {
    return static_cast<std::uint16_t>(c[at] | c[at + 1] << 8);
}
