// Transmitter memory through haHGSData against the simulated transmitter: values written land
// in its image least significant byte first and read back as the same text; refusals send
// nothing; a failed read keeps what the caller had; the record codecs agree with the
// transmitter's own layout; command 204 decodes what the transmitter answers.

#include <gmock/gmock.h>

#include "link/MemoryMap.h"
#include "link/SimLinkFixture.h"
#include "sim/MemoryRecords.h"

using namespace linktest;
using testing::ElementsAre;
using testing::ElementsAreArray;

// Readable failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The helpers drive haHGSData from our side, while image() looks straight into the simulated
// transmitter's memory, so a test can judge a transfer without relying on a second transfer.
class MemoryAccess : public SimLink {
protected:
    // The first argument 1 asks haHGSData to write, 0 to read. The text is taken by value, so
    // whatever the call does to it stays out of the caller's hands.
    HartResult write(const MemoryValue& at, QString value) {
        std::int32_t address = at.address;
        return ctx->comm().haHGSData(1, at.area, address, value, at.format);
    }
    // The text comes back through the reference; a test that expects failure presets it to see
    // whether it was touched.
    HartResult read(const MemoryValue& at, QString& value) {
        std::int32_t address = at.address;
        return ctx->comm().haHGSData(0, at.area, address, value, at.format);
    }
    // A raw block of `size` x `count` through HgsBuffer.
    HartResult block(int write, int area, std::int32_t address, int size, int count) {
        // A block's shape travels through the live transfer record, not through arguments, so size
        // and count must be set before the call. Its length is their product: 5 x 13 is 65 bytes.
        // For a write the caller must have filled HgsBuffer first.
        HgsTransfer& t = ctx->live().HgsTransfer;
        t.HgsElemSize = static_cast<std::int16_t>(size);
        t.HgsElemCount = static_cast<std::int16_t>(count);
        QString unused;
        return ctx->comm().haHGSData(static_cast<std::int16_t>(write), static_cast<std::int16_t>(area),
                                     address, unused, HgsFormat::Block);
    }
    Bytes image(int area, int address, std::size_t n) const {
        return sim.state().memory.bytes(area, address, n);
    }

    // Reads or writes a whole record in blocks that fit one frame.
    Bytes readRecord(std::int32_t address, std::size_t size) {
        Bytes out;
        // The last block takes what is left: a record of 100 bytes would be read as 64 and then
        // 36.
        for (std::size_t at = 0; at < size; at += 64) {
            const int n = static_cast<int>(std::min<std::size_t>(64, size - at));
            // ASSERT_EQ returns void and cannot stand in a function that returns Bytes, so a
            // failed block is reported and the loop goes on.
            EXPECT_EQ(block(0, MemArea::Config, address + static_cast<std::int32_t>(at), 1, n), 0);
            const auto& buffer = ctx->live().HgsTransfer.HgsBuffer;
            // The next block lands at the start of the same buffer, so these bytes must be copied
            // out before the loop goes round.
            out.insert(out.end(), buffer.begin(), buffer.begin() + n);
        }
        return out;
    }
    void writeRecord(std::int32_t address, const Bytes& bytes) {
        // Writes go in smaller steps than reads: a later test shows 25 bytes passing and 26
        // refused, while a read may bring 65.
        for (std::size_t at = 0; at < bytes.size(); at += kHgsMaxWriteData) {
            const std::size_t n = std::min(kHgsMaxWriteData, bytes.size() - at);
            // block() sets size and count but not the data, so the piece has to be in the buffer
            // before the call.
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), n,
                        ctx->live().HgsTransfer.HgsBuffer.begin());
            EXPECT_EQ(
                block(1, MemArea::Config, address + static_cast<std::int32_t>(at), 1, static_cast<int>(n)),
                0);
        }
    }
};

struct FormatCase {
    MemoryValue at;
    const char* written;
    // Its length also sets how many bytes are compared, so a case can include a byte past the
    // value to show that it stayed as it was.
    Bytes image;  // little-endian, as the transmitter keeps it
    QString readBack;
};

// googletest finds this through the argument's namespace, so it has to stay beside FormatCase;
// otherwise a failing case would be printed as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.at.area << ':' << c.at.address << " format " << c.at.format << " \"" << c.written << '"';
}

class MemoryFormats : public MemoryAccess, public testing::WithParamInterface<FormatCase> {};

TEST_P(MemoryFormats, WrittenValuesLandLittleEndianAndReadBack) {
    const FormatCase& c = GetParam();
    ASSERT_EQ(write(c.at, c.written), 0);
    // The image is compared before reading back, because a byte order that was wrong in both
    // directions would cancel out in the round trip.
    EXPECT_EQ(image(c.at.area, c.at.address, c.image.size()), c.image);
    QString value;
    ASSERT_EQ(read(c.at, value), 0);
    EXPECT_EQ(value, c.readBack);
}

// Sixteen characters less the five written leaves eleven. They are built by count because a
// QString made from a literal ends at its first NUL.
const QString kZeros11(11, QChar(0));

// Most numbers sit on the edge of their width, where a wrong sign or size shows. For the others
// the bytes can be worked out: 20161214 is 0x0133A2BE, so BE comes first, and 50 as a float is
// 0x42480000, so 48 42 come last.
INSTANTIATE_TEST_SUITE_P(
    Link, MemoryFormats,
    testing::Values(
        FormatCase{Mem::WriteProtect, "0", {0x00}, "0"}, FormatCase{Mem::MeasCycles, "255", {0xFF}, "255"},
        FormatCase{Mem::MeasCycles, "2.5", {0x02}, "2"},  // halves to even
        FormatCase{Mem::FlushTime, "-32768", {0x00, 0x80}, "-32768"},
        FormatCase{Mem::FlushInterval, "32767", {0xFF, 0x7F}, "32767"},
        FormatCase{Mem::FirmwareDate, "20161214", {0xBE, 0xA2, 0x33, 0x01}, "20161214"},
        FormatCase{Mem::AlarmCurrentMask, "-2147483648", {0x00, 0x00, 0x00, 0x80}, "-2147483648"},
        FormatCase{Mem::ManualRev, "2147483647", {0xFF, 0xFF, 0xFF, 0x7F}, "2147483647"},
        FormatCase{Mem::LedCurrent, "50", {0x00, 0x00, 0x48, 0x42}, "50"},
        FormatCase{Mem::LowerRangeValue2, "-1.5", {0x00, 0x00, 0xC0, 0xBF}, "-1.5"},
        FormatCase{Mem::DampingValue2, "1E-05", {0xAC, 0xC5, 0x27, 0x37}, "1E-05"},
        // Five characters go in, blank-filled; sixteen come back, here five and eleven zeros.
        FormatCase{
            {MemArea::Config, 3000, HgsFormat::Text}, "AB", {'A', 'B', ' ', ' ', ' ', 0}, "AB   " + kZeros11},
        FormatCase{{MemArea::Config, 3000, HgsFormat::Text},
                   "ABCDEFG",
                   {'A', 'B', 'C', 'D', 'E', 0},
                   "ABCDE" + kZeros11}));

TEST_F(MemoryAccess, ValuesThatDoNotFitTheirFormatAreRefusedWithoutAFrame) {
    struct Case {
        MemoryValue at;
        const char* value;
    };
    // 256 and -1 miss an unsigned byte, 32768 is one past a signed 16-bit value and 2147483648 one
    // past a signed 32-bit value. "fifty" is no number, and the last two rows have a good value
    // but a format of 9 or an area of 300.
    const Case cases[] = {{Mem::MeasCycles, "256"},          {Mem::MeasCycles, "-1"},
                          {Mem::FlushTime, "32768"},         {Mem::FirmwareDate, "2147483648"},
                          {Mem::LedCurrent, "fifty"},        {{MemArea::Config, 525, 9}, "1"},
                          {{300, 525, HgsFormat::Byte}, "1"}};
    const auto before = image(MemArea::Config, 0, 4096);
    for (const Case& c : cases) EXPECT_EQ(write(c.at, c.value), hart::FRAME_ERROR) << c.value;
    // Both ends are checked, so the FRAME_ERROR must come from our side before sending and not
    // from an answer.
    EXPECT_TRUE(sim.requests().empty());
    EXPECT_TRUE(tap->writes.empty());
    EXPECT_EQ(image(MemArea::Config, 0, 4096), before);
}

TEST_F(MemoryAccess, BlocksUpToTheFrameLimitsPassAndLongerOnesAreRefused) {
    // The limit applies to size times count, not to either alone: 5 x 13 passes with 65 bytes, 4 x
    // 17 fails with 68.
    EXPECT_EQ(block(0, MemArea::Config, 944, 5, 13), 0) << "65 bytes, the transfer block";
    EXPECT_EQ(block(0, MemArea::Config, 944, 4, 17), hart::FRAME_ERROR) << "68 bytes";
    // This must follow the reads, which deliver into the same buffer. The values run from 1 to 26,
    // so none equals the zero expected where byte 26 would have landed.
    for (std::size_t i = 0; i < 26; ++i)
        ctx->live().HgsTransfer.HgsBuffer[i] = static_cast<std::uint8_t>(i + 1);
    EXPECT_EQ(block(1, MemArea::Config, 3000, 1, 25), 0);
    EXPECT_EQ(block(1, MemArea::Config, 3100, 1, 26), hart::FRAME_ERROR);
    // These are the 65-byte read and the 25-byte write; the two refused blocks add no request.
    EXPECT_EQ(sim.requests().size(), 2u);
    EXPECT_EQ(image(MemArea::Config, 3000, 26).back(), 0) << "byte 26 was not written";
    EXPECT_EQ(image(MemArea::Config, 3000, 25), Bytes(ctx->live().HgsTransfer.HgsBuffer.begin(),
                                                      ctx->live().HgsTransfer.HgsBuffer.begin() + 25));
}

TEST_F(MemoryAccess, AWriteUnderWriteProtectionReturns72AndLeavesTheImage) {
    sim.state().setWriteProtected(true);
    const Bytes before = image(MemArea::Config, 526, 4);
    EXPECT_EQ(write(Mem::LedCurrent, "75"), 72);
    // The one request shows that 72 is the transmitter's own answer: the write was sent and then
    // turned down, unlike a value that does not fit, which is refused before sending.
    EXPECT_EQ(sim.requestsFor(150), 1);
    EXPECT_EQ(image(MemArea::Config, 526, 4), before);
}

TEST_F(MemoryAccess, AFailedReadLeavesTheValueAndTheBufferAsTheyWere) {
    struct Case {
        sim::Fault fault;
        HartResult result;
    };
    // A silent transmitter gives our own error for a missing answer, while a response code is
    // handed on as it came, here 2.
    const Case cases[] = {{sim::Fault::silent(), hart::TOO_FEW_CHARS}, {sim::Fault::responseCode(2), 2}};
    for (const Case& c : cases) {
        // Reads go out as command 151, so the fault hits both the formatted read and the block
        // read below.
        const int id = sim.inject(151, c.fault);
        QString value = "kept";
        EXPECT_EQ(read(Mem::FirmwareDate, value), c.result);
        EXPECT_EQ(value, "kept");

        auto& buffer = ctx->live().HgsTransfer.HgsBuffer;
        // A filler other than zero also reveals a buffer that was merely cleared, and the check
        // covers all of it, not just the nine bytes asked for.
        buffer.fill(0xA5);
        EXPECT_EQ(block(0, MemArea::Config, 718, 1, 9), c.result);
        EXPECT_THAT(buffer, testing::Each(0xA5));
        // Without this the silent fault would still be active when the response code case runs.
        sim.removeFault(id);
    }
}

TEST_F(MemoryAccess, RecordCodecsAgreeWithTheTransmittersLayout) {
    sim::MemoryImage& m = sim.state().memory;
    // The simulator's own Put functions lay out the records and our codecs read them, so the two
    // layouts are checked against each other. Neighbouring fields get different values, so that
    // swapped ones are noticed.
    sim::RecipeBlock recipe;
    recipe.name = "LIMESTN";
    recipe.unit = 57;
    recipe.transferFunction = 4;
    recipe.points = 16;
    recipe.activeFlag = 1;
    recipe.upperRange = 900.0f;
    recipe.lowerRange = -10.0f;
    recipe.offset = 0.5f;
    recipe.gain = 1.25f;
    // Point i is (i, -2i), so the last one, 16, must read (16, -32); X and Y exchanged would not
    // match.
    for (int i = 0; i < 17; ++i) recipe.curve[i] = {static_cast<float>(i), static_cast<float>(-i) * 2.0f};
    sim::PutRecipe(m, 3, recipe);
    sim::PutSample(m, 2, 9, {2, 3600, 1700000000, 12.5f, 13.0f, -0.25f});
    // The first four numbers stand in memory order: type 2, function 5, switch 1, source 3. The
    // check further down names source before function, so there they appear as 2, 3, 5, 1.
    sim::PutPin(m, 2, {2, 5, 1, 3, 80.0f, -20.0f, 1.5f, 10, 20, 300, 4, 1});

    // The span has a fixed size and needs exactly that many bytes. It views a temporary that lives
    // until the end of this statement, so it must not be kept.
    const RecipeRecord r = UnpackRecipeRecord(
        std::span<const std::uint8_t, kRecipeRecordSize>(readRecord(RecipeAddress(3), kRecipeRecordSize)));
    // The seven letters fill an eight-byte field, and the blank that pads it is kept on reading.
    EXPECT_EQ(r.RecipeName, "LIMESTN ");
    EXPECT_EQ(r.ReadPvUnitsCode, 57);
    EXPECT_EQ(r.TransferFunctionCode, 4);
    EXPECT_EQ(r.CalibCurvePoints, 16);
    EXPECT_EQ(r.RecipePActive, 1);
    EXPECT_EQ(r.UpperRangeValue, 900.0f);
    EXPECT_EQ(r.LowerRangeValue, -10.0f);
    EXPECT_EQ(r.OffsetValue, 0.5f);
    EXPECT_EQ(r.GainValue, 1.25f);
    EXPECT_THAT(r.CalibCurve[16], ElementsAre(16.0f, -32.0f));

    // The firmware date takes part in the address, because older firmware does not keep separate
    // samples for each recipe.
    const auto sampleAt = SampleAddress(2, kWaterSample, sim.state().firmwareDate());
    const SampleRecord s = UnpackSampleRecord(
        std::span<const std::uint8_t, kSampleRecordSize>(readRecord(sampleAt, kSampleRecordSize)));
    EXPECT_EQ(s.State, 2);
    EXPECT_EQ(s.RunTime, 3600);
    EXPECT_EQ(s.TimeStamp, 1700000000);
    EXPECT_EQ(s.DisplayValue, 12.5f);
    EXPECT_EQ(s.LabValue, 13.0f);
    EXPECT_EQ(s.FuValue, -0.25f);

    const IOPinSettings pin = UnpackPinBlock(
        std::span<const std::uint8_t, kPinBlockSize>(readRecord(PinAddress(2), kPinBlockSize)));
    EXPECT_EQ(std::tuple(pin.Type, pin.Source, pin.Function, pin.Switch), std::tuple(2, 3, 5, 1));
    EXPECT_EQ(std::tuple(pin.HiLimit, pin.LoLimit, pin.DeadBand), std::tuple(80.0f, -20.0f, 1.5f));
    EXPECT_EQ(std::tuple(pin.OnDelay, pin.OffDelay, pin.OverFeedTimer), std::tuple(10, 20, 300));
    EXPECT_EQ(std::tuple(pin.InFunction, pin.InSwitch), std::tuple(4, 1));

    // Packed by our codecs and written back, the records come out in the transmitter's layout.
    Bytes block = readRecord(RecipeAddress(3), kRecipeRecordSize);
    // Packing goes over the bytes just read from recipe 3, so those the codec does not own are
    // carried along to recipe 1.
    RecipeRecord changed = r;
    changed.RecipeName = "CHALK";
    changed.GainValue = -3.0f;
    ASSERT_TRUE(PackRecipeRecord(changed, std::span<std::uint8_t, kRecipeRecordSize>(block)));
    writeRecord(RecipeAddress(1), block);
    recipe.name = "CHALK";
    recipe.gain = -3.0f;
    // A second, empty image filled by the simulator's own writer gives the reference.
    sim::MemoryImage expected;
    sim::PutRecipe(expected, 1, recipe);
    // Area and address are written out, so the place checked does not depend on RecipeAddress,
    // which chose where the record was written.
    EXPECT_EQ(image(3, 944, kRecipeRecordSize), expected.bytes(3, 944, kRecipeRecordSize));
}

struct SelectedCase {
    // This also becomes the test's name in googletest, so it may hold just letters, digits and
    // underscores and must differ between cases.
    const char* name;
    std::vector<std::uint8_t> ids;
    std::function<void(sim::TransmitterState&)> set;
    std::function<void(const LiveDeviceData&)> check;
};

void PrintTo(const SelectedCase& c, std::ostream* os) {
    *os << c.name;
}

class SelectedValues : public SimLink, public testing::WithParamInterface<SelectedCase> {};

TEST_P(SelectedValues, DecodeWhatTheTransmitterAnswers) {
    const SelectedCase& c = GetParam();
    c.set(sim.state());
    Cmd204Request& request = ctx->live().Cmd204Request;
    // The count is taken from the list itself, so the two cannot disagree; being one byte, it can
    // express at most 255 ids.
    request = {1, static_cast<std::uint8_t>(c.ids.size()), c.ids};
    ctx->live().Cmd204Values.RTC = -7;  // what an id that cannot be stored keeps
    ASSERT_EQ(exchange(204), 0);
    c.check(ctx->live());
}

using St = sim::TransmitterState;
using Lv = LiveDeviceData;

// Values of different lengths follow one another in the answer. Several cases therefore end with
// id 168: it decodes correctly only if the decoder stepped over the right number of bytes for the
// id before it.
INSTANTIATE_TEST_SUITE_P(
    Link, SelectedValues,
    testing::Values(SelectedCase{"pv2_recipe",
                                 {168},
                                 [](St& s) { s.memory.setByte(3, 914, 5); },
                                 [](const Lv& l) { EXPECT_EQ(l.Cmd204Values.Pv2ActiveRecipe, 5); }},
                    SelectedCase{"tag_then_recipe",
                                 {4, 168},
                                 [](St& s) {
                                     s.tag = "ABC";
                                     s.memory.setByte(3, 914, 6);
                                 },
                                 [](const Lv& l) {
                                     EXPECT_EQ(l.Cmd204Values.Tag, "ABC");
                                     EXPECT_EQ(l.Cmd204Values.Pv2ActiveRecipe, 6);
                                 }},
                    SelectedCase{"an_id_of_nothing_takes_no_bytes",
                                 {1, 168},
                                 [](St& s) { s.memory.setByte(3, 914, 6); },
                                 [](const Lv& l) { EXPECT_EQ(l.Cmd204Values.Pv2ActiveRecipe, 6); }},
                    SelectedCase{"texts",
                                 {5, 6, 9, 10},
                                 [](St& s) {
                                     s.message = "HELLO WORLD";
                                     s.descriptor = "DESC";
                                     // These are 24 characters, of which the first 23 are expected
                                     // back.
                                     s.selectionCode = "NKM-12345678901234567890";
                                     s.model = "NKM";
                                 },
                                 [](const Lv& l) {
                                     EXPECT_EQ(l.Cmd204Values.Message, "HELLO WORLD");
                                     EXPECT_EQ(l.Cmd204Values.Description, "DESC");
                                     EXPECT_EQ(l.Cmd204Values.SelectionCode, "NKM-1234567890123456789");
                                     EXPECT_EQ(l.Cmd204Values.Model, "NKM");
                                 }},
                    SelectedCase{"date_also_into_the_hart_date",
                                 {7},
                                 [](St& s) {
                                     s.date = {14, 2, 255};
                                 },
                                 [](const Lv& l) {
                                     // One answer fills two places, and both must hold the same
                                     // three numbers.
                                     EXPECT_THAT(l.Cmd204Values.HartDate, ElementsAre(14, 2, 155));
                                     EXPECT_THAT(l.HartTextInfo.Hadate, ElementsAre(14, 2, 155));
                                 }},
                    SelectedCase{"integers_and_the_firmware_as_float",
                                 {34, 35, 36, 38, 39},
                                 [](St& s) {
                                     s.itemInts = {{34, 1000}, {35, 0x7FFFFFFF}};
                                     // The top bit of these 24 bits is set, so a decoder that
                                     // extended the sign would give a negative number.
                                     s.sensor.finalAssemblyNumber = 0xABCDEF;
                                 },
                                 [](const Lv& l) {
                                     EXPECT_EQ(l.Cmd204Values.RTC, 1000);
                                     EXPECT_EQ(l.Cmd204Values.OpTime, 0x7FFFFFFF);
                                     // Above 16777216 a float can hold just even whole numbers;
                                     // this date is even, so exact comparison works.
                                     EXPECT_EQ(l.Cmd204Values.Firmware, 20161214.0f);
                                     EXPECT_EQ(l.Cmd204Values.DeviceID, 0x012345);
                                     EXPECT_EQ(l.Cmd204Values.FinalAssemblyNumber, 0xABCDEF);
                                 }},
                    SelectedCase{"a_negative_integer_is_not_stored_and_the_next_value_still_decodes",
                                 {34, 168},
                                 [](St& s) {
                                     // The value is dropped but its bytes must still be passed
                                     // over, or the recipe after it would be decoded from the
                                     // wrong place.
                                     s.itemInts = {{34, -1}};
                                     s.memory.setByte(3, 914, 6);
                                 },
                                 [](const Lv& l) {
                                     EXPECT_EQ(l.Cmd204Values.RTC, -7);
                                     EXPECT_EQ(l.Cmd204Values.Pv2ActiveRecipe, 6);
                                 }},
                    SelectedCase{"floats_and_bytes",
                                 {13, 14, 167, 100, 3, 55},
                                 [](St& s) {
                                     s.dynamic.sv = -12.5f;
                                     s.dynamic.tv = 41.0f;
                                     s.loop2.pv2 = 1e-6f;
                                     // Id 100 comes after 167 in the request, so values must be
                                     // matched to ids by request order and not by rising number.
                                     // Each float is then stored under its id as the index.
                                     s.itemFloats = {{100, -3.0f}};
                                     s.dynamic.svUnit = 33;
                                     s.memory.setByte(12, 182, 4);
                                 },
                                 [](const Lv& l) {
                                     const Cmd204Values& v = l.Cmd204Values;
                                     EXPECT_EQ(v.FloatValue[13], -12.5f);
                                     EXPECT_EQ(v.FloatValue[14], 41.0f);
                                     EXPECT_EQ(v.FloatValue[167], 1e-6f);
                                     EXPECT_EQ(v.FloatValue[100], -3.0f);
                                     EXPECT_EQ(v.TUnit, 33);
                                     EXPECT_EQ(v.Recipe, 4);
                                 }}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
