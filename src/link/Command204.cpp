/*
 * Builds the request data of command 204 and decodes its answer, in which values follow one
 * another without ids or lengths. The position of a value therefore depends on the widths of those
 * before it, and the decoder must be given the same id list that was sent. Cmd204LayoutOf()
 * classifies an id, WidthOf() turns the layout into a byte count, and the member functions pick
 * the field that receives the value.
 */
#include "link/Command204.h"

#include "link/CommandCatalogue.h"

#include "common/ByteOrder.h"
#include "link/HartUnits.h"

namespace {


bool In(int id, int first, int last) {
    return id >= first && id <= last;
}

// The sign test comes first because a negative position would turn into a huge unsigned number in
// the comparison.
bool Within(std::span<const std::uint8_t> frame, int pos, int width) {
    return pos >= 0 && static_cast<std::size_t>(pos) + width <= frame.size();
}

// Bytes a value occupies in the answer, which for a text is one more than its characters: id 4
// with 8 characters takes 9 bytes. An id without a layout takes none.
int WidthOf(const Cmd204Layout& layout) {
    switch (layout.kind) {
        case Cmd204Kind::Nothing:
            return 0;
        case Cmd204Kind::Byte:
            return 1;
        case Cmd204Kind::Text:
            return layout.chars + 1;
        case Cmd204Kind::Date:
            return 3;
        default:
            return 4;
    }
}

// Text of `chars` bytes from `pos`, as far as the frame reaches, trailing blanks removed.
std::string TextAt(std::span<const std::uint8_t> frame, int pos, int chars) {
    std::string text;
    // Stops at the first byte beyond the frame, so a cut-off text keeps its beginning.
    for (int i = 0; i < chars && Within(frame, pos + i, 1); ++i) text += static_cast<char>(frame[pos + i]);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Call only for ids that Cmd204LayoutOf() classes as Text; the default then stands for id 10
// alone.
std::string* TextMember(std::uint8_t id, Cmd204Values& v) {
    switch (id) {
        case 4:
            return &v.Tag;
        case 5:
            return &v.Message;
        case 6:
            return &v.Description;
        case 8:
            return &v.DeviceCode;
        case 9:
            return &v.SelectionCode;
        default:
            return &v.Model;
    }
}

// Valid for Byte ids only, where the default is id 168.
std::uint8_t& ByteMember(std::uint8_t id, Cmd204Values& v) {
    switch (id) {
        case 3:
            return v.TUnit;
        case 55:
            return v.Recipe;
        default:
            return v.Pv2ActiveRecipe;
    }
}

// Valid for Int32 ids only, where the default is id 39.
std::int32_t& Int32Member(std::uint8_t id, Cmd204Values& v) {
    switch (id) {
        case 34:
            return v.RTC;
        case 35:
            return v.OpTime;
        case 38:
            return v.DeviceID;
        default:
            return v.FinalAssemblyNumber;
    }
}

}  // namespace

// A new id needs its entry here and, unless it is a float, a case in the matching member function;
// otherwise it lands in that function's default field.
Cmd204Layout Cmd204LayoutOf(std::uint8_t id) {
    switch (id) {
        case 3:
        case 55:
        case 168:
            return {Cmd204Kind::Byte};
        case 4:
            return {Cmd204Kind::Text, 8};
        case 5:
            return {Cmd204Kind::Text, 32};
        case 6:
            return {Cmd204Kind::Text, 16};
        case 7:
            return {Cmd204Kind::Date};
        case 8:
            return {Cmd204Kind::Text, 8};
        case 9:
            return {Cmd204Kind::Text, 23};
        case 10:
            return {Cmd204Kind::Text, 16};
        case 34:
        case 35:
        case 38:
        case 39:
            return {Cmd204Kind::Int32};
        case 36:
            return {Cmd204Kind::Int32AsFloat};
        default:
            break;
    }
    // The highest id here is 169, which is the last index of the 170 elements of FloatValue.
    if (id == 13 || id == 14 || id == 48 || id == 58 || id == 61 || In(id, 63, 66) || In(id, 75, 80) ||
        In(id, 87, 163) || id == 167 || id == 169)
        return {Cmd204Kind::Float};
    return {Cmd204Kind::Nothing};
}

void SetCmd204Selection(Cmd204Request& request) {
    request.Cmd204Format = 1;
    request.Cmd204Count = 1;
    request.Cmd204Ids = {kPv2ActiveRecipeId};
}

// The selection of SetCmd204Selection() gives the three bytes 1, 1, 168.
bool AppendCmd204RequestData(const Cmd204Request& request, std::vector<std::uint8_t>& data) {
    // The 2 counts the format and count bytes in front of the ids.
    if (request.Cmd204Count > request.Cmd204Ids.size() || request.Cmd204Count + 2u > kMaxRequestData)
        return false;
    data.push_back(request.Cmd204Format);
    data.push_back(request.Cmd204Count);
    data.insert(data.end(), request.Cmd204Ids.begin(), request.Cmd204Ids.begin() + request.Cmd204Count);
    return true;
}

std::optional<std::array<std::uint8_t, 3>> ReadHartCommand204SelectedValues(
    std::span<const std::uint8_t> rxFrame, int& parsePos, const Cmd204Request& request,
    Cmd204Values& values) {
    std::optional<std::array<std::uint8_t, 3>> date;
    for (const std::uint8_t id : request.Cmd204Ids) {
        const Cmd204Layout layout = Cmd204LayoutOf(id);
        const int width = WidthOf(layout);
        const int pos = parsePos;
        // Advances before any check, so a value that is not stored still leaves the next one at
        // its right place.
        parsePos += width;
        if (layout.kind == Cmd204Kind::Text) {
            *TextMember(id, values) = TextAt(rxFrame, pos, layout.chars);
            continue;
        }
        // Guards the fixed-width reads below; texts were handled above because they may be stored
        // in part.
        if (layout.kind == Cmd204Kind::Nothing || !Within(rxFrame, pos, width)) continue;
        const auto at = rxFrame.subspan(pos, width);
        switch (layout.kind) {
            case Cmd204Kind::Byte:
                ByteMember(id, values) = at[0];
                break;
            case Cmd204Kind::Date: {
                // The same rule as command 13's date: a year byte of 255 stands for 155.
                values.HartDate = {at[0], at[1], static_cast<std::uint8_t>(at[2] == 255 ? 155 : at[2])};
                date = values.HartDate;
                break;
            }
            case Cmd204Kind::Int32:
            case Cmd204Kind::Int32AsFloat: {
                // at[3] is the most significant byte, so the integers stored are never negative.
                // The bytes 10 27 00 00 (hex) give 10000.
                if (at[3] >= 0x80) break;
                const auto n = static_cast<std::int32_t>(bytes::GetU32LE(at));
                if (layout.kind == Cmd204Kind::Int32)
                    Int32Member(id, values) = n;
                else
                    values.Firmware = static_cast<float>(n);
                break;
            }
            case Cmd204Kind::Float:
                // The id itself is the index into FloatValue.
                GetFloatLE(rxFrame, pos, values.FloatValue[id]);
                break;
            default:
                break;
        }
    }
    return date;
}
