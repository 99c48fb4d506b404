/*
 * Reads single values of transmitter memory over the link, keeps them in ctx.memoryValues(), and
 * turns type and unit codes into display text. Scalars come back from haHGSData as text and are
 * rounded to integers, while blocks travel through the one HgsTransfer buffer in ctx.live(), so
 * each block transfer overwrites the one before. A failed read leaves the kept value alone, so a
 * later decision may rest on an older value. The firmware date decides which further values exist,
 * so sequences read it first.
 */
#include "link/DeviceMemoryValues.h"

#include <algorithm>
#include <array>

#include "common/NumberText.h"
#include "link/HartUnits.h"
#include "link/LanguageTable.h"
#include "link/LinkContext.h"
#include "link/LinkWatch.h"
#include "link/MemoryMap.h"
#include "link/clsComm.h"
#include "platform/Ansi.h"

namespace {

// Eight characters and the zero that ends them.
constexpr std::int16_t kUnitsTxt2Bytes = 9;

// One memory read; `text` keeps what it held when the read fails.
bool Read(LinkContext& ctx, const MemoryValue& v, QString& text, LinkWatch* watch) {
    std::int32_t address = v.address;
    const HartResult r = ctx.comm().haHGSData(0, v.area, address, text, v.format);
    if (watch) watch->note(r);
    return r == 0;
}

template <class T>
T IntegerOf(const QString& text) {
    return RoundToInteger<T>(LeadingNumber(text));
}

// Clears the whole buffer, so no bytes of an earlier block transfer remain in it.
void PrepareUnitsTxt2Block(HgsTransfer& t) {
    t.HgsElemSize = 1;
    t.HgsElemCount = kUnitsTxt2Bytes;
    t.HgsBuffer.fill(0);
}

}  // namespace

bool GetFirmwareDate(LinkContext& ctx, LinkWatch* watch) {
    QString text;
    if (!Read(ctx, Mem::FirmwareDate, text, watch)) return false;
    ctx.memoryValues().FirmwareDate = IntegerOf<std::int32_t>(text);
    return true;
}

// Firmware without application types gets 255 with no exchange, and `watch` then notes nothing.
void ReadAppTypeCode(LinkContext& ctx, std::int32_t firmwareDate, LinkWatch* watch) {
    if (!HasAppType(firmwareDate)) {
        ctx.memoryValues().AppTypeCode = 255;
        return;
    }
    QString text;
    if (Read(ctx, Mem::AppTypeCode, text, watch))
        ctx.memoryValues().AppTypeCode = IntegerOf<std::int16_t>(text);
}

// The coroutine holds `ctx` and `unit` by reference between steps, so both must outlive it. Type
// 29 on firmware with application units takes three steps; type 5 takes two and leaves "?".
ExchangeSteps AppTypeUnitTextSteps(LinkContext& ctx, LinkWatch* watch, QString& unit) {
    DeviceMemoryValues& m = ctx.memoryValues();
    unit = "?";
    GetFirmwareDate(ctx, watch);
    co_yield Exchanged{};
    // A failed type read must not leave an older 29 or 63 here, which would start the unit read
    // below.
    m.AppTypeCode = -1;
    ReadAppTypeCode(ctx, m.FirmwareDate, watch);
    // The step ends here even for old firmware, where no exchange took place.
    co_yield Exchanged{};
    if (HasAppUnit(m.FirmwareDate) && (m.AppTypeCode == 29 || m.AppTypeCode == 63)) {
        QString text;
        if (Read(ctx, Mem::AppTypeUnit, text, watch)) unit = HartUnitText(IntegerOf<std::int16_t>(text));
        co_yield Exchanged{};
    }
}

QString AppTypeUnitText(LinkContext& ctx, LinkWatch* watch) {
    QString unit;
    AppTypeUnitTextSteps(ctx, watch, unit).runToEnd();
    return unit;
}

// A failed date read does not stop the Signal2 read.
void ReadSignal2(LinkContext& ctx, LinkWatch* watch) {
    GetFirmwareDate(ctx, watch);
    ReadSignal2Alone(ctx, watch);
}

void ReadSignal2Alone(LinkContext& ctx, LinkWatch* watch) {
    QString text;
    if (Read(ctx, Mem::Signal2, text, watch)) ctx.memoryValues().Signal2 = IntegerOf<std::int16_t>(text);
}

QString ReadMeasType(LinkContext& ctx, LinkWatch* watch) {
    QString text;
    Read(ctx, Mem::MeasType, text, watch);
    return text.trimmed();
}

bool ReadUnitsTxt2(LinkContext& ctx, LinkWatch* watch) {
    HgsTransfer& t = ctx.live().HgsTransfer;
    PrepareUnitsTxt2Block(t);
    QString unused;
    if (!Read(ctx, Mem::UnitsTxt2, unused, watch)) return false;
    // The explicit length keeps zero bytes as characters; left(8) then drops the ninth.
    const std::string_view bytes(reinterpret_cast<const char*>(t.HgsBuffer.data()), kUnitsTxt2Bytes);
    ctx.memoryValues().UnitsTxt2 = platform::AnsiToUnicode(bytes).left(8);
    return true;
}

// `size` must not be zero, and `data` must fit the transfer buffer. Eight bytes with size 4 go out
// as two elements.
HartResult WriteConfigBlock(LinkContext& ctx, std::int32_t address, std::int16_t size,
                            std::span<const std::uint8_t> data) {
    HgsTransfer& t = ctx.live().HgsTransfer;
    t.HgsElemSize = size;
    t.HgsElemCount = std::int16_t(data.size() / std::size_t(size));
    std::copy(data.begin(), data.end(), t.HgsBuffer.begin());
    QString unused;
    std::int32_t a = address;
    return ctx.comm().haHGSData(1, MemArea::Config, a, unused, HgsFormat::Block);
}

// "kg" becomes k, g, 0 and then 00 20 00 20 00 20 from position 3 on. The kept UnitsTxt2 is not
// updated here.
void WriteUnitsTxt2(LinkContext& ctx, const QString& text) {
    HgsTransfer& t = ctx.live().HgsTransfer;
    PrepareUnitsTxt2Block(t);
    const std::string chars = platform::UnicodeToAnsi(text.trimmed());
    // The text, a zero, then the transmitter's filler: blanks at even and zeros at odd positions.
    for (std::size_t i = 0; i < kUnitsTxt2Bytes; ++i) {
        if (i < chars.size())
            t.HgsBuffer[i] = static_cast<std::uint8_t>(chars[i]);
        else if (i == chars.size())
            t.HgsBuffer[i] = 0;
        else
            t.HgsBuffer[i] = i % 2 == 0 ? 0x20 : 0x00;
    }
    QString unused;
    std::int32_t address = Mem::UnitsTxt2.address;
    ctx.comm().haHGSData(1, Mem::UnitsTxt2.area, address, unused, Mem::UnitsTxt2.format);
}

QString VarTypeUnitText(LinkContext& ctx, std::int16_t type, std::int16_t unitCode, std::int16_t tempUnitA,
                        std::int16_t tempUnitB, LinkWatch* watch) {
    // A code other than 32 or 33 gives an empty text, not "?".
    const auto temperature = [](std::int16_t code) -> QString {
        if (code == 32) return QStringLiteral("\u00B0C");
        if (code == 33) return QStringLiteral("\u00B0F");
        return {};
    };
    switch (type) {
        case 0:
            return {};
        case 1:
            return HartUnitText(unitCode);
        case 2:
            return "%";
        case 3:
            return "mA";
        case 4:
            return temperature(tempUnitA);
        case 5:
            return temperature(tempUnitB);
        case 6:
        case 7:
        case 8:
            return "FU";
        case 9:
            return "FU (Factory Unit)";
        // The one type that may use the link: without a PV2 unit it runs the whole application
        // type sequence, which also renews FirmwareDate and AppTypeCode.
        case 12:
            return HasPv2Unit(ctx.memoryValues().FirmwareDate) ? QString() : AppTypeUnitText(ctx, watch);
        default:
            return "?";
    }
}

// Types 0 to 9 lie in a row in the language table, so type 3 is text 518. Types 10 and 11 have no
// name.
QString VarTypeName(const LanguageTable& language, std::int16_t type) {
    if (type >= 0 && type <= 9) return language.text(515 + type);
    if (type == 12) return language.text(1136);
    return "UNKNOWN";
}
