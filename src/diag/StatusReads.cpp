/*
 * Fetches the device's status over the link and turns it into texts. A command leaves its flags in
 * the live DeviceStatus, from where they are matched with the texts of StatusTexts; a result other
 * than 0 ends the read before any flag is looked at. Selectors and the reset word go into the same
 * DeviceStatus, so they are set before their command is sent.
 */
#include "diag/StatusReads.h"

#include "common/NumberText.h"
#include "link/LinkContext.h"
#include "link/LiveDeviceData.h"
#include "link/MemoryMap.h"
#include "link/clsComm.h"

namespace {

int ReadSourceByte(LinkContext& ctx, int address) {
    std::int32_t at = address;
    QString text;
    // A failed read counts as source 0, which has no prefix; the flag's text is still shown and
    // the overall result stays a success.
    if (ctx.comm().haHGSData(0, MemArea::Live, at, text, HgsFormat::Byte) != 0) return 0;
    return RoundToInteger<int>(LeadingNumber(text));
}

}  // namespace

HartResult ReadFlagWord(LinkContext& ctx, std::int16_t selector) {
    ctx.live().DeviceStatus.StatusFlagSelector = selector;
    const std::int16_t command = 153;
    return ctx.comm().haCommand(command);
}

FlagTexts ReadFlagTexts(LinkContext& ctx, std::int16_t selector, FlagWord word) {
    FlagTexts out;
    out.result = ReadFlagWord(ctx, selector);
    if (out.result != 0) return out;
    // Copied first: the source reads go through the same link.
    const auto flags = ctx.live().DeviceStatus.StatusFlags;
    for (int bit = 0; bit < 16; ++bit) {
        if (flags[static_cast<std::size_t>(bit)] != 1) continue;
        const int address = FlagSourceAddress(bit);
        // Only bits 9 to 11 cost a further read. Bit 10 with source 2, for example, becomes
        // "ADC-EEPROM write error".
        const int source = address < 0 ? 0 : ReadSourceByte(ctx, address);
        out.texts[static_cast<std::size_t>(bit)] = FlagText(word, bit, source);
    }
    return out;
}

DeviceStatusTexts ReadDeviceStatusTexts(LinkContext& ctx) {
    DeviceStatusTexts out;
    const std::int16_t command = 144;
    out.result = ctx.comm().haCommand(command);
    if (out.result != 0) return out;
    const auto& bits = ctx.live().DeviceStatus.DeviceStatusBits;
    for (const DeviceStatusRow& row : DeviceStatusRows()) {
        // Byte and field numbers differ: byte 5 of the answer fills field 0.
        if (bits[static_cast<std::size_t>(row.byte)] != 1) continue;
        out.fields[static_cast<std::size_t>(row.field)] = row.text;
        out.anySet = true;
    }
    return out;
}

HartResult ResetStatusFlags(LinkContext& ctx) {
    ctx.live().DeviceStatus.StatusWord = 1;
    const std::int16_t command = 145;
    return ctx.comm().haCommand(command);
}

QString ErrorNumberText(HartResult result) {
    return "Error no. " + QString::number(result);
}

QString StillFixedText(int loop, HartResult result) {
    return QString("Loop %1 did not return to normal mode (%2). It may still be held at a fixed current.")
        .arg(loop)
        .arg(ErrorNumberText(result));
}
