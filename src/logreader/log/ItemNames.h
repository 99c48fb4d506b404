#pragma once

#include <string_view>

// The transmitter's 170 loggable data items: the names shown to the user and written to the
// settings file, and the classes that decide how a value is stored in a frame and shown.

inline constexpr int kItemCount = 170;

struct ItemName {
    std::string_view DisplayName;  // items dialog and diagram page (at most 29 characters)
    std::string_view ShortName;    // decoded texts and settings file (at most 10 characters)
};

// Item `item` (0 to 169). A number outside the table gives empty names.
const ItemName& ItemNames(int item);

// Item classes; numbers of 170 and more (and negative ones) belong to none.
// The three that decide a value's size and form are tested for every value decoded.
inline bool IsHexItem(int item) {  // 4 bytes shown as "%08X"
    return item == 32 || item == 33;
}
inline bool IsDigitalChannelItem(int item) {  // 4 bytes, signed integer, "%ld"
    return item >= 44 && item <= 47;
}
inline bool IsByteItem(int item) {  // 1 byte, "%d"
    return item == 54 || item == 55 || item == 168;
}
bool IsTemperatureItem(int item);     // in the unit of the secondary variable
bool IsPressureItem(int item);        // in the pressure unit of the primary variable
bool IsPlottableItem(int item);       // may have a trace on the diagram

// The number of bytes the item's value takes in a data frame.
inline int ItemValueSize(int item) {
    return IsByteItem(item) ? 1 : 4;
}
