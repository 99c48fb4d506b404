/*
 * Turns an item number, as a data frame carries it, into its pair of display texts and answers
 * which group the number belongs to. The texts come from one constant table indexed directly by
 * the number, while the group tests compare the number with short literal sets and never read the
 * table. Both therefore rest on the same numbering and have to be changed together. Nothing here
 * is modified after initialisation, so calls need no order and no lock.
 */
#include "logreader/log/ItemNames.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace {

// A row's position is its item number, and the trailing numbers are only a reading aid. Inserting
// or removing a row would shift every later item: with one more row before 63, "D1" would answer
// to 64, and the sets below and kLastOldFirmwareItem would point at the wrong rows. Numbers
// without a name keep a blank row (56 to 58, 69, 70) to hold the places after them. Too many rows
// fail to compile, but too few leave the last ones blank without an error. DecodeDataList copies
// ShortName into a buffer with room for 10 characters, so a longer one would overrun its share.
const std::array<ItemName, kItemCount> kItems = {{
    {"-none-", "-----"},          // 0
    {"PV Unit", "PVUNT"},         // 1
    {"P Unit", "PUNIT"},          // 2
    {"T Unit", "TUNIT"},          // 3
    {"Tag", "TAG"},               // 4
    {"Message", "MSG"},           // 5
    {"Description", "DESC"},      // 6
    {"HART Date", "HDATE"},       // 7
    {"Device Code", "DEVCO"},     // 8
    {"Selection Code", "SELCO"},  // 9
    {"Model", "MODEL"},           // 10
    {"PV", "PV"},                 // 11
    {"P", "P"},                   // 12
    {"ST", "ST"},                 // 13
    {"ET", "ET"},                 // 14
    {"SV", "SV"},                 // 15
    {"TV", "TV"},                 // 16
    {"FV", "FV"},                 // 17
    {"%-range", "PRCNT"},         // 18
    {"mA", "MA"},                 // 19
    {"LRV", "LRV"},               // 20
    {"URV", "URV"},               // 21
    {"Date", "DATE"},             // 22
    {"Time", "TIME"},             // 23
    {"Blink", "BLINK"},           // 24
    {"!Blink", "BLINN"},          // 25
    {"Itest", "ITEST"},           // 26
    {"P2", "P2"},                 // 27
    {"ST2", "ST2"},               // 28
    {"ET2", "ET2"},               // 29
    {"mA2", "MA2"},               // 30
    {"Value2", "VALU2"},          // 31
    {"EFlags", "EF"},             // 32
    {"AFlags", "AF"},             // 33
    {"RTC", "RTC"},               // 34
    {"Op Time", "OPTIM"},         // 35
    {"Firmware", "FW"},           // 36
    {"Sensor snro.", "SENSN"},    // 37
    {"Device ID", "DEVID"},       // 38
    {"Final anro.", "FASMN"},     // 39
    {"SensorMin", "SENMI"},       // 40
    {"SensorMax", "SENMA"},       // 41
    {"SensorMinSpan", "SENMS"},   // 42
    {"Damping", "DAMP"},          // 43
    {"D1i", "D1i"},               // 44
    {"D1Ri", "D1Ri"},             // 45
    {"D2i", "D2i"},               // 46
    {"D2Ri", "D2Ri"},             // 47
    {"Raw", "NKR"},               // 48
    {"Averaged", "NKA"},          // 49
    {"CV", "NKC"},                // 50
    {"FTV", "NKFT"},              // 51
    {"UTV", "NKUT"},              // 52
    {"FU", "NKF"},                // 53
    {"DI/DO", "NKDIO"},           // 54
    {"Recipe", "NKRI"},           // 55
    {"", ""},                     // 56
    {"", ""},                     // 57
    {"", ""},                     // 58
    {"P1 Raw", "P1RAW"},          // 59
    {"P2 Raw", "P2RAW"},          // 60
    {"ST1 Raw", "ST1RA"},         // 61
    {"ST2 Raw", "ST2RA"},         // 62
    {"D1", "D1"},                 // 63
    {"D1R", "D1R"},               // 64
    {"D2", "D2"},                 // 65
    {"D2R", "D2R"},               // 66
    {"Damping2", "DAMP2"},        // 67
    {"Value2 Unit", "VAL2U"},     // 68
    {"", ""},                     // 69
    {"", ""},                     // 70
    {"LRV2", "LRV2"},             // 71
    {"URV2", "URV2"},             // 72
    {"PT", "PT"},                 // 73
    {"PT2", "PT2"},               // 74
    {"D3", "D3"},                 // 75
    {"D4", "D4"},                 // 76
    {"D5", "D5"},                 // 77
    {"D3R", "D3R"},               // 78
    {"D4R", "D4R"},               // 79
    {"D5R", "D5R"},               // 80
    {"P1", "P1"},                 // 81
    {"P NoFilt", "PNF"},          // 82
    {"ST1 NoFilt", "ST1NF"},      // 83
    {"ST2 NoFilt", "ST2NF"},      // 84
    {"OC", "OC"},                 // 85
    {"OCCD", "OCCD"},             // 86
    {"D1Z", "D1Z"},               // 87
    {"D2Z", "D2Z"},               // 88
    {"D3Z", "D3Z"},               // 89
    {"D4Z", "D4Z"},               // 90
    {"D5Z", "D5Z"},               // 91
    {"D1B", "D1B"},               // 92
    {"D2B", "D2B"},               // 93
    {"D3B", "D3B"},               // 94
    {"D4B", "D4B"},               // 95
    {"D5B", "D5B"},               // 96
    {"D1BZ", "D1BZ"},             // 97
    {"D2BZ", "D2BZ"},             // 98
    {"D3BZ", "D3BZ"},             // 99
    {"D4BZ", "D4BZ"},             // 100
    {"D5BZ", "D5BZ"},             // 101
    {"D1C", "D1C"},               // 102
    {"D2C", "D2C"},               // 103
    {"D3C", "D3C"},               // 104
    {"D4C", "D4C"},               // 105
    {"D5C", "D5C"},               // 106
    {"D1CZ", "D1CZ"},             // 107
    {"D2CZ", "D2CZ"},             // 108
    {"D3CZ", "D3CZ"},             // 109
    {"D4CZ", "D4CZ"},             // 110
    {"D5CZ", "D5CZ"},             // 111
    {"RawA", "RAWA"},             // 112
    {"RawB", "RAWB"},             // 113
    {"RawC", "RAWC"},             // 114
    {"FTV2", "FTV2"},             // 115
    {"FuA", "FUA"},               // 116
    {"FuB", "FUB"},               // 117
    {"FuC", "FUC"},               // 118
    {"D1ZF", "D1ZF"},             // 119
    {"D2ZF", "D2ZF"},             // 120
    {"D3ZF", "D3ZF"},             // 121
    {"D4ZF", "D4ZF"},             // 122
    {"D5ZF", "D5ZF"},             // 123
    {"D1BZF", "D1BZF"},           // 124
    {"D2BZF", "D2BZF"},           // 125
    {"D3BZF", "D3BZF"},           // 126
    {"D4BZF", "D4BZF"},           // 127
    {"D5BZF", "D5BZF"},           // 128
    {"D1CZF", "D1CZF"},           // 129
    {"D2CZF", "D2CZF"},           // 130
    {"D3CZF", "D3CZF"},           // 131
    {"D4CZF", "D4CZF"},           // 132
    {"D5CZF", "D5CZF"},           // 133
    {"D6", "D6"},                 // 134
    {"D6R", "D6R"},               // 135
    {"D6Z", "D6Z"},               // 136
    {"D6B", "D6B"},               // 137
    {"D6C", "D6C"},               // 138
    {"D6BZ", "D6BZ"},             // 139
    {"D6CZ", "D6CZ"},             // 140
    {"D6ZF", "D6ZF"},             // 141
    {"D6BZF", "D6BZF"},           // 142
    {"D6CZF", "D6CZF"},           // 143
    {"RawD", "RAWD"},             // 144
    {"FuD", "FUD"},               // 145
    {"D1D", "D1D"},               // 146
    {"D2D", "D2D"},               // 147
    {"D3D", "D3D"},               // 148
    {"D4D", "D4D"},               // 149
    {"D5D", "D5D"},               // 150
    {"D6D", "D6D"},               // 151
    {"D1DZ", "D1DZ"},             // 152
    {"D2DZ", "D2DZ"},             // 153
    {"D3DZ", "D3DZ"},             // 154
    {"D4DZ", "D4DZ"},             // 155
    {"D5DZ", "D5DZ"},             // 156
    {"D6DZ", "D6DZ"},             // 157
    {"D1DZF", "D1DZF"},           // 158
    {"D2DZF", "D2DZF"},           // 159
    {"D3DZF", "D3DZF"},           // 160
    {"D4DZF", "D4DZF"},           // 161
    {"D5DZF", "D5DZF"},           // 162
    {"D6DZF", "D6DZF"},           // 163
    {"CALC1", "CALC1"},           // 164
    {"CALC2", "CALC2"},           // 165
    {"CALC3", "CALC3"},           // 166
    {"PV2", "PV2"},               // 167
    {"Recipe2", "NKRI2"},         // 168
    {"FTV3", "FTV3"},             // 169
}};

// A linear search is enough for sets this small, the largest having eight numbers, and they need
// no sorting. A number outside the table is simply not found, so callers that want membership need
// no range check; one that negates the result does.
bool InSet(int item, std::initializer_list<int> set) {
    return std::find(set.begin(), set.end(), item) != set.end();
}

}  // namespace

// Accepts any int and returns a reference that stays valid for the rest of the program, so callers
// may keep it and need not test the number first. An unnamed row and a number out of range can't
// be told apart by their texts alone.
const ItemName& ItemNames(int item) {
    static const ItemName none{};
    // The range is tested before the cast, since -1 as a size_t would become a huge index; -1
    // gives the shared blank entry instead.
    return item >= 0 && item < kItemCount ? kItems[std::size_t(item)] : none;
}

// Membership goes by the listed numbers and not by the name: ST (13) is in the set, while "ST1
// Raw" (61) and "ST1 NoFilt" (83) give false.
bool IsTemperatureItem(int item) {
    return InSet(item, {13, 14, 28, 29, 73, 74});
}
// 73 and 74 are in this set and in the temperature set too, so the two tests don't exclude each
// other, and code that asks them in turn gets a result for PT and PT2 that depends on which it
// asks first. LRV and URV (20, 21) belong here, LRV2 and URV2 (71, 72) do not.
bool IsPressureItem(int item) {
    return InSet(item, {12, 20, 21, 27, 73, 74, 81, 82});
}
// True for every number in the table except EFlags, AFlags and DI/DO (32, 33, 54). The name plays
// no part, so item 0 and the blank rows pass as well: 56 gives true, and a caller that wants named
// items only has to look at the text too.
bool IsPlottableItem(int item) {
    // The set lists exclusions, so the range test is needed here: without it -1, being in no set,
    // would count as plottable.
    return item >= 0 && item < kItemCount && !InSet(item, {32, 33, 54});
}
