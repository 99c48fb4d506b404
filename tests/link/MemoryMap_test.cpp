/*
 * Checks address arithmetic, firmware date limits and record layouts with plain function calls,
 * without a link or a simulated transmitter. Expected addresses and record bytes are mostly
 * written out by hand, so a changed constant in the map shows up here. The codec tests unpack a
 * fixture, check its fields and pack them into a block whose unused bytes already hold the
 * fixture's filler. Comparing whole blocks then proves both that the fields return to their places
 * and that the other bytes are left alone. The tests share no changing state and can run in any
 * order.
 */
#include "link/MemoryMap.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "common/RuntimeError.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(MemoryAddresses, RecordsPinsAndSamples) {
    // The first date on which recipes have samples of their own, followed by the day before it.
    constexpr std::int32_t kNew = 20130611;
    constexpr std::int32_t kOld = 20130610;
    struct Case {
        const char* what;
        std::int32_t address, want;
    };
    // Recipes 1 to 4 lie 192 bytes apart from 944, so recipe 4 is at 944 + 3 x 192 = 1520. Recipes
    // 5 and 6 form a second run from 3504: 3504 + 192 + 10 gives 3706. Samples take 32 bytes, ten
    // to a recipe, from 1712, so recipe 2 starts at 2032. Pins are 28 bytes apart.
    const Case cases[] = {
        {"recipe 1", RecipeAddress(1), 944},
        {"recipe 4", RecipeAddress(4), 1520},
        {"recipe 3 name", RecipeAddress(3, RecipeOffset::RecipeName), 1328},
        {"recipe 3 gain", RecipeAddress(3, RecipeOffset::GainValue), 1356},
        {"recipe 5", RecipeAddress(5), 3504},
        {"recipe 6 transfer function", RecipeAddress(6, RecipeOffset::TransferFunctionCode), 3706},
        {"recipe 2 last Y", RecipeAddress(2, RecipeOffset::CurveY(16)), 1136 + 164},
        {"sample 0 of recipe 2", SampleAddress(2, 0, kNew), 2032},
        {"its lab value", SampleAddress(2, 0, kNew, SampleOffset::LabValue), 2052},
        {"water sample of recipe 4, lab value", SampleAddress(4, kWaterSample, kNew, SampleOffset::LabValue),
         2980},
        {"old firmware: recipe 3 uses recipe 1's samples", SampleAddress(3, 1, kOld), 1744},
        {"pin 1", PinAddress(1), 758},
        {"pin 2 source", PinAddress(2, PinOffset::Source), 789},
        {"pin 3 overfeed timer", PinAddress(3, PinOffset::OverFeedTimer), 834},
    };
    for (const Case& c : cases) EXPECT_EQ(c.address, c.want) << c.what;
}

TEST(MemoryAddresses, NumbersOutsideTheMapAreSubscriptErrors) {
    // Recipes run to 6 but those with samples stop at 4, so 5 is refused here although
    // RecipeAddress accepts it. Samples run from 0 to 9. Recipe 0 is refused even with date 0,
    // which falls under the old layout.
    const std::function<void()> bad[] = {
        [] { RecipeAddress(0); },
        [] { RecipeAddress(7); },
        [] { PinAddress(0); },
        [] { PinAddress(4); },
        [] { SampleAddress(5, 0, 20200101); },
        [] { SampleAddress(0, 0, 0); },
        [] { SampleAddress(1, 10, 20200101); },
        [] { SampleAddress(1, -1, 20200101); },
    };
    for (const auto& f : bad) {
        try {
            f();
            // Without this a call that returned normally would pass unnoticed. It records the
            // failure and lets the loop try the remaining calls.
            ADD_FAILURE() << "no error";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), RuntimeError::SubscriptOutOfRange);
        }
    }
}

// Dates are whole numbers in year, month, day order, so comparing them as integers follows the
// calendar. The pairs show that a feature starts on its date and is absent the day before.
TEST(FirmwareGates, BoundariesAreAsTheDatesSay) {
    EXPECT_FALSE(HasFlushing(20101104));
    EXPECT_TRUE(HasFlushing(20101105));
    EXPECT_FALSE(HasIOVariant(20130908));
    EXPECT_TRUE(HasIOVariant(20130909));
    EXPECT_FALSE(HasAppType(20120822));
    EXPECT_TRUE(HasAppType(20120823));
    EXPECT_FALSE(HasPerRecipeSamples(20130610));
    EXPECT_TRUE(HasPerRecipeSamples(20130611));
    EXPECT_FALSE(HasSampleFuValue(20130513));
    EXPECT_TRUE(HasSampleFuValue(20130514));
    EXPECT_FALSE(HasAppUnit(20151222));
    EXPECT_TRUE(HasAppUnit(20151223));
}

// Pin block in memory order: Type, Function, Switch, Source, three floats, three 16-bit values,
// the two input bytes, four unused bytes.
const Bytes kPinFixture = {
    0x02, 0x05, 0x01, 0x03,  // digital output, function 5, switch 1, source 3
    0x00, 0x00, 0x48, 0x42,  // HiLimit 50
    0x00, 0x00, 0x20, 0xC1,  // LoLimit -10
    0x00, 0x00, 0x80, 0x3F,  // DeadBand 1
    0x0A, 0x00,              // OnDelay 10
    0xFF, 0xFF,              // OffDelay -1
    0x2C, 0x01,              // OverFeedTimer 300
    0x04, 0xFE,              // InFunction 4, InSwitch 254
    0xAA, 0xBB, 0xCC, 0xDD,  // not the program's
};

TEST(PinBlock, UnpacksIntoTheLiveOrderAndPacksBack) {
    const IOPinSettings pin = UnpackPinBlock(std::span<const std::uint8_t, kPinBlockSize>(kPinFixture));
    EXPECT_EQ(pin.Type, 2);
    EXPECT_EQ(pin.Function, 5);
    EXPECT_EQ(pin.Switch, 1);
    EXPECT_EQ(pin.Source, 3);
    EXPECT_EQ(pin.HiLimit, 50.0f);
    EXPECT_EQ(pin.LoLimit, -10.0f);
    EXPECT_EQ(pin.DeadBand, 1.0f);
    EXPECT_EQ(pin.OnDelay, 10);
    // FF FF is read as signed and gives -1, while the byte FE in InSwitch is read as unsigned and
    // gives 254.
    EXPECT_EQ(pin.OffDelay, -1);
    EXPECT_EQ(pin.OverFeedTimer, 300);
    EXPECT_EQ(pin.InFunction, 4);
    EXPECT_EQ(pin.InSwitch, 254);

    Bytes block(kPinBlockSize, 0);
    // The last four bytes, from 24 on, are put in before packing; PackPinBlock must leave them
    // alone for the whole block to match.
    std::copy(kPinFixture.begin() + 24, kPinFixture.end(), block.begin() + 24);
    ASSERT_TRUE(PackPinBlock(pin, std::span<std::uint8_t, kPinBlockSize>(block)));
    EXPECT_EQ(block, kPinFixture);
}

TEST(PinBlock, AByteMemberOutOfRangeIsRefused) {
    IOPinSettings pin;
    // Cut to a byte, 256 would quietly become 0. The refusal must come before anything is written,
    // as the untouched 0x33 filler shows.
    pin.Source = 256;
    Bytes block(kPinBlockSize, 0x33);
    EXPECT_FALSE(PackPinBlock(pin, std::span<std::uint8_t, kPinBlockSize>(block)));
    EXPECT_EQ(block, Bytes(kPinBlockSize, 0x33));
    // Back in range, so that the -1 below is the sole reason for the second refusal.
    pin.Source = 0;
    pin.InSwitch = -1;
    EXPECT_FALSE(PackPinBlock(pin, std::span<std::uint8_t, kPinBlockSize>(block)));
}

Bytes RecipeFixture() {
    Bytes b(kRecipeRecordSize, 0x77);  // 0x77: bytes the program leaves alone
    const Bytes head = {
        'P',  'u',  'l',  'p',  ' ',  '1',  0x00, 0xE4,  // name, a NUL and an 8-bit character included
        0x77,                                            // unused
        0xF1, 0x04, 0x10, 0x01,                          // unit 241, point table, 16 points, flag 1
        0x77, 0x77, 0x77,                                // unused
        0x00, 0x00, 0xC8, 0x42,                          // URV 100
        0x00, 0x00, 0x00, 0x00,                          // LRV 0
        0x00, 0x00, 0x00, 0xBF,                          // offset -0.5
        0x00, 0x00, 0x80, 0x3F,                          // gain 1
        0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40,  // point 0: X 1, Y 2
    };
    std::copy(head.begin(), head.end(), b.begin());
    // Point i starts at 32 + 8i, so this clears bytes 40 to 167. Point 0 came with the head, and
    // point 16, at 160, is filled in afterwards, so the order matters.
    for (int i = 1; i < 17; ++i) std::fill_n(b.begin() + 32 + 8 * i, 8, 0);
    const Bytes last = {0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0xA0, 0x41};  // point 16: X 10, Y 20
    std::copy(last.begin(), last.end(), b.begin() + 160);
    return b;
}

TEST(RecipeRecordCodec, UnpacksAndPacksTheFixture) {
    const Bytes fixture = RecipeFixture();
    const RecipeRecord r = UnpackRecipeRecord(std::span<const std::uint8_t, kRecipeRecordSize>(fixture));
    // The length is given because the name holds a NUL, at which a plain literal would end.
    EXPECT_EQ(r.RecipeName, std::string("Pulp 1\0\xE4", 8));
    EXPECT_EQ(r.ReadPvUnitsCode, 241);
    EXPECT_EQ(r.TransferFunctionCode, 4);
    EXPECT_EQ(r.CalibCurvePoints, 16);
    EXPECT_EQ(r.RecipePActive, 1);
    EXPECT_EQ(r.UpperRangeValue, 100.0f);
    EXPECT_EQ(r.LowerRangeValue, 0.0f);
    EXPECT_EQ(r.OffsetValue, -0.5f);
    EXPECT_EQ(r.GainValue, 1.0f);
    EXPECT_EQ(r.CalibCurve[0], (std::array<float, 2>{1.0f, 2.0f}));
    EXPECT_EQ(r.CalibCurve[8], (std::array<float, 2>{0.0f, 0.0f}));
    EXPECT_EQ(r.CalibCurve[16], (std::array<float, 2>{10.0f, 20.0f}));

    Bytes block(kRecipeRecordSize, 0x77);
    ASSERT_TRUE(PackRecipeRecord(r, std::span<std::uint8_t, kRecipeRecordSize>(block)));
    EXPECT_EQ(block, fixture);
}

TEST(RecipeRecordCodec, NameIsFittedToEightBytesAndBytesAreChecked) {
    RecipeRecord r;
    r.RecipeName = "AB";
    Bytes block(kRecipeRecordSize, 0);
    ASSERT_TRUE(PackRecipeRecord(r, std::span<std::uint8_t, kRecipeRecordSize>(block)));
    // The ninth byte is compared too, to show that the padding stops after eight.
    EXPECT_EQ(Bytes(block.begin(), block.begin() + 9), (Bytes{'A', 'B', ' ', ' ', ' ', ' ', ' ', ' ', 0}));
    r.RecipeName = "Recipe 12345";
    ASSERT_TRUE(PackRecipeRecord(r, std::span<std::uint8_t, kRecipeRecordSize>(block)));
    EXPECT_EQ(std::string(block.begin(), block.begin() + 9), std::string("Recipe 1\0", 9));

    r.CalibCurvePoints = 300;
    // The earlier packs have filled the block, so it gets a fresh pattern; 300 does not fit a
    // byte, and the refusal must leave that pattern whole.
    block.assign(kRecipeRecordSize, 0x55);
    EXPECT_FALSE(PackRecipeRecord(r, std::span<std::uint8_t, kRecipeRecordSize>(block)));
    EXPECT_EQ(block, Bytes(kRecipeRecordSize, 0x55));
}

TEST(SampleRecordCodec, UnpacksAndPacksTheFixture) {
    const Bytes fixture = {
        0x02, 0x77, 0x77, 0x77,  // taken with a lab value
        0x10, 0x0E, 0x00, 0x00,  // run time 3600 s
        0x00, 0x2F, 0x68, 0x59,  // time stamp 1500000000
        0x00, 0x00, 0x48, 0x41,  // display value 12.5
        0x77, 0x77, 0x77, 0x77,  // unused
        0x00, 0x00, 0x50, 0x41,  // lab value 13
        0x00, 0x00, 0xC0, 0xBF,  // FU value -1.5
        0x77, 0x77, 0x77, 0x77,  // unused
    };
    const SampleRecord s = UnpackSampleRecord(std::span<const std::uint8_t, kSampleRecordSize>(fixture));
    EXPECT_EQ(s.State, 2);
    EXPECT_EQ(s.RunTime, 3600);
    // The bytes 00 2F 68 59 read from the low end are 0x59682F00, which is 1500000000.
    EXPECT_EQ(s.TimeStamp, 1500000000);
    EXPECT_EQ(s.DisplayValue, 12.5f);
    EXPECT_EQ(s.LabValue, 13.0f);
    EXPECT_EQ(s.FuValue, -1.5f);

    Bytes block(kSampleRecordSize, 0x77);
    // State takes one byte of the first four, so the three after it must keep their filler, as
    // must the two unused groups further on.
    PackSampleRecord(s, std::span<std::uint8_t, kSampleRecordSize>(block));
    EXPECT_EQ(block, fixture);
}

}  // namespace
