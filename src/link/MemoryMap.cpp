/*
 * Turns pin, recipe and sample numbers into transmitter addresses and converts their fixed-size
 * blocks to and from the program's records. The address functions check their numbers first and
 * then add a fixed stride per record to a base. The codecs take the field positions from the
 * offset namespaces and go through two small little-endian views, one for reading and one for
 * writing. Packing touches only the bytes of known fields, so the caller decides what the gaps
 * hold by what it puts into the block beforehand. No state is kept between calls.
 */
#include "link/MemoryMap.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "common/ByteOrder.h"
#include "common/RuntimeError.h"

namespace {

// Both bounds are inclusive. The offsets that callers add later are not checked here.
void RequireIndex(int value, int first, int last) {
    if (value < first || value > last) throw RuntimeError(RuntimeError::SubscriptOutOfRange);
}

// Guards Writer::byte, which keeps only the low eight bits: without this test 256 would be stored
// as 0 and -1 as 255.
bool FitByte(std::initializer_list<std::int16_t> values) {
    return std::all_of(values.begin(), values.end(), [](std::int16_t v) { return v >= 0 && v <= 255; });
}

// Views on a record block: values at an offset, little-endian as all memory values.
struct Reader {
    std::span<const std::uint8_t> b;
    // Widens without sign, so a stored 0xFF reads as 255, whereas i16 turns the bytes FF FF into
    // -1.
    std::int16_t byte(int at) const { return b[at]; }
    std::int16_t i16(int at) const { return static_cast<std::int16_t>(bytes::GetU16LE(b.subspan(at))); }
    std::int32_t i32(int at) const { return static_cast<std::int32_t>(bytes::GetU32LE(b.subspan(at))); }
    float f(int at) const { return bytes::GetFloatLE(b.subspan(at)); }
};
struct Writer {
    std::span<std::uint8_t> b;
    void byte(int at, std::int16_t v) const { b[at] = static_cast<std::uint8_t>(v); }
    // The cast to unsigned keeps the bit pattern, so -2 goes out as FE FF and i16 of Reader gives
    // -2 back.
    void i16(int at, std::int16_t v) const { bytes::PutLE(b.subspan(at), 2, static_cast<std::uint16_t>(v)); }
    void i32(int at, std::int32_t v) const { bytes::PutLE(b.subspan(at), 4, static_cast<std::uint32_t>(v)); }
    void f(int at, float v) const { bytes::PutFloatLE(b.subspan(at), v); }
};

}  // namespace

std::int32_t PinAddress(int pin, int offset) {
    RequireIndex(pin, 1, kPinCount);
    // Blocks lie 28 bytes apart: pin 2 with offset 4 gives 758 + 28 + 4 = 790.
    return 758 + 28 * (pin - 1) + offset;
}

std::int32_t RecipeAddress(int recipe, int offset) {
    RequireIndex(recipe, 1, kRecipeCount);
    constexpr std::int32_t kPv2Bases[] = {3504, 3696};
    // Recipes 1 to 4 lie in one run, 944 to 1711, directly below the samples at 1712. Recipes 5
    // and 6 lie apart from them and need their own bases, so recipe 4 starts at 1520 but recipe 5
    // at 3504.
    const std::int32_t base = recipe <= 4 ? 944 + 192 * (recipe - 1) : kPv2Bases[recipe - 5];
    return base + offset;
}

std::int32_t SampleAddress(int recipe, int sample, std::int32_t firmwareDate, int offset) {
    RequireIndex(recipe, 1, 4);
    RequireIndex(sample, 0, kSamplesPerRecipe - 1);
    // The number is checked before it is replaced, so recipe 5 raises the error with old firmware
    // too. Recipe 2, sample 9 gives 1712 + 320 + 288 = 2320 with per-recipe samples, and 2000
    // without.
    const int blockRecipe = HasPerRecipeSamples(firmwareDate) ? recipe : 1;
    return 1712 + 320 * (blockRecipe - 1) + 32 * sample + offset;
}

IOPinSettings UnpackPinBlock(std::span<const std::uint8_t, kPinBlockSize> block) {
    const Reader r{block};
    using namespace PinOffset;
    IOPinSettings p;
    p.Type = r.byte(Type);
    p.Source = r.byte(Source);
    p.Function = r.byte(Function);
    p.Switch = r.byte(Switch);
    p.HiLimit = r.f(HiLimit);
    p.LoLimit = r.f(LoLimit);
    p.DeadBand = r.f(DeadBand);
    p.OnDelay = r.i16(OnDelay);
    p.OffDelay = r.i16(OffDelay);
    p.OverFeedTimer = r.i16(OverFeedTimer);
    p.InFunction = r.byte(InFunction);
    p.InSwitch = r.byte(InSwitch);
    return p;
}

bool PackPinBlock(const IOPinSettings& p, std::span<std::uint8_t, kPinBlockSize> block) {
    // This test has to stay ahead of the first write, so that a refused pin leaves the block
    // untouched.
    if (!FitByte({p.Type, p.Source, p.Function, p.Switch, p.InFunction, p.InSwitch})) return false;
    const Writer w{block};
    using namespace PinOffset;
    w.byte(Type, p.Type);
    w.byte(Function, p.Function);
    w.byte(Switch, p.Switch);
    w.byte(Source, p.Source);
    w.f(HiLimit, p.HiLimit);
    w.f(LoLimit, p.LoLimit);
    w.f(DeadBand, p.DeadBand);
    w.i16(OnDelay, p.OnDelay);
    w.i16(OffDelay, p.OffDelay);
    w.i16(OverFeedTimer, p.OverFeedTimer);
    w.byte(InFunction, p.InFunction);
    w.byte(InSwitch, p.InSwitch);
    return true;
}

void CopyPinPiece(IOPinSettings& pin, int offset, std::span<const std::uint8_t> bytes) {
    // A piece that reaches outside the block is ignored and the pin stays as it was. The sign is
    // tested first because a negative offset would turn into a huge unsigned number in the cast.
    if (offset < 0 || static_cast<std::size_t>(offset) + bytes.size() > kPinBlockSize) return;
    // The zeros around the piece only let the normal unpacking run on a full block; they never
    // reach the pin, because each member is copied only if holds() accepts it.
    std::array<std::uint8_t, kPinBlockSize> block{};
    std::copy(bytes.begin(), bytes.end(), block.begin() + offset);
    const IOPinSettings read = UnpackPinBlock(block);
    // True when the whole field lies inside the piece. For 12 bytes at offset 4, DeadBand (12 to
    // 15) passes, while OnDelay (16 to 17) fails since 18 is beyond 16.
    const auto holds = [&](int at, int width) {
        return at >= offset && at + width <= offset + static_cast<int>(bytes.size());
    };
    using namespace PinOffset;
    const std::pair<int, std::int16_t IOPinSettings::*> bytesAndWords[] = {
        {Type, &IOPinSettings::Type},
        {Function, &IOPinSettings::Function},
        {Switch, &IOPinSettings::Switch},
        {Source, &IOPinSettings::Source},
        {InFunction, &IOPinSettings::InFunction},
        {InSwitch, &IOPinSettings::InSwitch},
    };
    for (const auto& [at, member] : bytesAndWords)
        if (holds(at, 1)) pin.*member = read.*member;
    const std::pair<int, std::int16_t IOPinSettings::*> words[] = {
        {OnDelay, &IOPinSettings::OnDelay},
        {OffDelay, &IOPinSettings::OffDelay},
        {OverFeedTimer, &IOPinSettings::OverFeedTimer},
    };
    for (const auto& [at, member] : words)
        if (holds(at, 2)) pin.*member = read.*member;
    const std::pair<int, float IOPinSettings::*> floats[] = {{HiLimit, &IOPinSettings::HiLimit},
                                                             {LoLimit, &IOPinSettings::LoLimit},
                                                             {DeadBand, &IOPinSettings::DeadBand}};
    for (const auto& [at, member] : floats)
        if (holds(at, 4)) pin.*member = read.*member;
}

RecipeRecord UnpackRecipeRecord(std::span<const std::uint8_t, kRecipeRecordSize> block) {
    const Reader r{block};
    using namespace RecipeOffset;
    RecipeRecord rec;
    // Takes exactly eight bytes, so trailing blanks and zero bytes stay part of the name.
    rec.RecipeName.assign(reinterpret_cast<const char*>(block.data()) + RecipeName, kRecipeNameSize);
    rec.ReadPvUnitsCode = r.byte(ReadPvUnitsCode);
    rec.TransferFunctionCode = r.byte(TransferFunctionCode);
    rec.CalibCurvePoints = r.byte(CalibCurvePoints);
    rec.RecipePActive = r.byte(RecipePActive);
    rec.UpperRangeValue = r.f(UpperRangeValue);
    rec.LowerRangeValue = r.f(LowerRangeValue);
    rec.OffsetValue = r.f(OffsetValue);
    rec.GainValue = r.f(GainValue);
    // X and Y alternate, eight bytes per point: the last point, index 16, has X at 160 and Y at
    // 164. All 17 points are read, whatever CalibCurvePoints says.
    for (int i = 0; i < kRecipeCurvePoints; ++i) rec.CalibCurve[i] = {r.f(CurveX(i)), r.f(CurveY(i))};
    return rec;
}

bool PackRecipeRecord(const RecipeRecord& rec, std::span<std::uint8_t, kRecipeRecordSize> block) {
    if (!FitByte({rec.ReadPvUnitsCode, rec.TransferFunctionCode, rec.CalibCurvePoints, rec.RecipePActive}))
        return false;
    const Writer w{block};
    using namespace RecipeOffset;
    // Works on a copy, so the record keeps its own name: "AB" is stored as AB and six blanks, with
    // no terminating zero.
    std::string name = rec.RecipeName.substr(0, kRecipeNameSize);
    name.resize(kRecipeNameSize, ' ');
    std::copy(name.begin(), name.end(), block.begin() + RecipeName);
    w.byte(ReadPvUnitsCode, rec.ReadPvUnitsCode);
    w.byte(TransferFunctionCode, rec.TransferFunctionCode);
    w.byte(CalibCurvePoints, rec.CalibCurvePoints);
    w.byte(RecipePActive, rec.RecipePActive);
    w.f(UpperRangeValue, rec.UpperRangeValue);
    w.f(LowerRangeValue, rec.LowerRangeValue);
    w.f(OffsetValue, rec.OffsetValue);
    w.f(GainValue, rec.GainValue);
    // Points beyond CalibCurvePoints are written too, so stale values in the array reach the
    // block.
    for (int i = 0; i < kRecipeCurvePoints; ++i) {
        w.f(CurveX(i), rec.CalibCurve[i][0]);
        w.f(CurveY(i), rec.CalibCurve[i][1]);
    }
    return true;
}

SampleRecord UnpackSampleRecord(std::span<const std::uint8_t, kSampleRecordSize> block) {
    const Reader r{block};
    using namespace SampleOffset;
    // The values are matched to the members by position, so this list must follow the declaration
    // order of SampleRecord. Swapping RunTime and TimeStamp there would still compile and mix up
    // the two.
    return SampleRecord{block[State],      r.i32(RunTime), r.i32(TimeStamp),
                        r.f(DisplayValue), r.f(LabValue),  r.f(FuValue)};
}

void PackSampleRecord(const SampleRecord& s, std::span<std::uint8_t, kSampleRecordSize> block) {
    const Writer w{block};
    using namespace SampleOffset;
    // State is already a single byte, so nothing can fall out of range and this function, unlike
    // the other two packers, has no failure to report.
    block[State] = s.State;
    w.i32(RunTime, s.RunTime);
    w.i32(TimeStamp, s.TimeStamp);
    w.f(DisplayValue, s.DisplayValue);
    w.f(LabValue, s.LabValue);
    // Written whatever the firmware date, which this function does not know; HasSampleFuValue
    // tells a caller whether the field exists.
    w.f(FuValue, s.FuValue);
}
