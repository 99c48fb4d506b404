/*
 * Turns a value id into the bytes of that item in two steps. The id first picks a layout, which is
 * a kind and, for text, a width; the reader for that kind then takes the value from the
 * transmitter state. The layout table and the readers must be kept in step, because an id with a
 * layout but no case of its own falls into its reader's default branch. The state is only read,
 * and nothing is kept between calls.
 */
#include "sim/SelectedValues.h"

#include <QtEndian>
#include <string>

namespace sim {

namespace {

enum class Kind { Nothing, Byte, Text, Date, Int32, Float };

struct Layout {
    Kind kind = Kind::Nothing;
    std::size_t chars = 0;
};

bool in(int id, int first, int last) {
    return id >= first && id <= last;
}

// An id missing here gives the Nothing layout and so an empty answer, even if the state's maps
// hold a value for it.
Layout layoutOf(int id) {
    switch (id) {
        case 3:
        case 55:
        case 168:
            return {Kind::Byte};
        case 4:
        case 8:
            return {Kind::Text, 8};
        case 5:
            return {Kind::Text, 32};
        case 6:
        case 10:
            return {Kind::Text, 16};
        case 9:
            return {Kind::Text, 23};
        case 7:
            return {Kind::Date};
        case 34:
        case 35:
        case 36:  // the firmware date, an integer the master shows as a float
        case 38:
        case 39:
            return {Kind::Int32};
        default:
            break;
    }
    // Both ends of a range count, so 63 to 66 covers four ids.
    if (id == 13 || id == 14 || id == 48 || id == 58 || id == 61 || in(id, 63, 66) || in(id, 75, 80) ||
        in(id, 87, 163) || id == 167 || id == 169)
        return {Kind::Float};
    return {};
}

std::string textOf(const TransmitterState& s, int id) {
    switch (id) {
        case 4:
            return s.tag;
        case 5:
            return s.message;
        case 6:
            return s.descriptor;
        case 9:
            return s.selectionCode;
        default:  // 8 device code, 10 model
            return s.model;
    }
}

// Ids 34 and 35 have no case here and come from the itemInts map. An id the map lacks reads as 0,
// so the answer keeps its four bytes.
std::int32_t intOf(const TransmitterState& s, int id) {
    switch (id) {
        case 36:
            return s.firmwareDate();
        case 38:
            return static_cast<std::int32_t>(s.identity.deviceId);
        case 39:
            return static_cast<std::int32_t>(s.sensor.finalAssemblyNumber);
        default: {
            const auto it = s.itemInts.find(id);
            return it == s.itemInts.end() ? 0 : it->second;
        }
    }
}

float floatOf(const TransmitterState& s, int id) {
    switch (id) {
        case 13:
            return s.dynamic.sv;  // sensor temperature
        case 14:
            return s.dynamic.tv;  // electronics temperature
        case 167:
            return s.loop2.pv2;
        default: {
            const auto it = s.itemFloats.find(id);
            return it == s.itemFloats.end() ? 0.0f : it->second;
        }
    }
}

std::uint8_t byteOf(const TransmitterState& s, int id) {
    switch (id) {
        case 3:
            return s.dynamic.svUnit;
        case 55:
            return s.memory.byte(addr::kActiveRecipeArea, addr::kActiveRecipe);
        default: {  // 168: the PV2 recipe in use, fixed or chosen by a digital input
            const std::uint8_t control = s.memory.byte(addr::kPv2RecipeArea, addr::kPv2Recipe);
            // The control byte is normally the recipe number itself. The one value kRecipeByInput
            // is a marker instead, and then the recipe the input selected is reported.
            return control == addr::kRecipeByInput ? s.loop2.recipeByInput : control;
        }
    }
}

}  // namespace

std::vector<std::uint8_t> SelectedValue(const TransmitterState& s, int id) {
    const Layout l = layoutOf(id);
    std::vector<std::uint8_t> out;
    switch (l.kind) {
        case Kind::Nothing:
            break;
        case Kind::Byte:
            out.push_back(byteOf(s, id));
            break;
        case Kind::Text: {
            // The characters, blank-filled, then a terminating zero byte.
            std::string t = textOf(s, id).substr(0, l.chars);
            // A 3-character tag in its 8-character field gets 5 blanks, and the zero byte makes 9
            // bytes in all. Longer text was already cut to the width above.
            t.resize(l.chars, ' ');
            out.assign(t.begin(), t.end());
            out.push_back(0);
            break;
        }
        case Kind::Date:
            out = {s.date.day, s.date.month, s.date.year};
            break;
        case Kind::Int32:
            // The conversion writes through a bare pointer and does not grow the vector, so the
            // four bytes must exist first.
            out.resize(4);
            qToLittleEndian<std::int32_t>(intOf(s, id), out.data());
            break;
        case Kind::Float:
            out.resize(4);
            qToLittleEndian<float>(floatOf(s, id), out.data());
            break;
    }
    return out;
}

}  // namespace sim
