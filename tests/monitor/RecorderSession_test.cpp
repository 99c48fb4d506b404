// What a recorder file's header takes from the program's state and gives back to it.

#include <gtest/gtest.h>

#include "monitor/RecorderSession.h"
#include "support/kalvento/KalventoTest.h"

namespace {

using RecorderSession = testkit::KalventoTest;

// A round trip through the program's state: TakeRecorderHeader puts the header into ctx and
// RecorderHeaderOf builds a new one from it. A field that one of them forgets or swaps comes back
// different.
TEST_F(RecorderSession, AnOpenedHeaderIsTheHeaderTheNextSaveWrites) {
    RecorderFileHeader h;
    h.Tag = "TAG 1";
    h.Descriptor = "DESCRIPTOR";
    h.Message = "A MESSAGE";
    h.ModelCode = "NK-3";
    h.SerialNoText = "12345";
    h.SampleIntervalSecs = 20;
    h.TempUnitText = "°F";
    h.LowerRangeValue2 = 1.5f;
    h.UpperRangeValue2 = 9.5f;
    h.Units2Text = "%Cs";
    h.Offset2 = 0.25f;
    h.Gain2 = 1.125f;
    h.TransferFunctionCode2 = 3;
    h.CalibCurvePoints2 = 4;
    // The four recipes differ in most fields, so mixed-up rows are noticed. For r = 2 the range is
    // 2 to 12, the unit 3, the offset 1.0 and the point count 4.
    for (std::size_t r = 0; r < 4; ++r) {
        RecorderRecipe& recipe = h.Recipes[r];
        recipe.RecipeName = QString("Recipe %1").arg(r + 1);
        recipe.LRV = float(r);
        recipe.URV = float(r + 10);
        recipe.UnitLoop = std::int16_t(r + 1);
        recipe.Offset = 0.5f * float(r);
        recipe.Gain = 2.0f;
        recipe.TransferFunctionCode = 1;
        recipe.CalibCurvePoints = std::int16_t(r + 2);
    }
    TakeRecorderHeader(*ctx, h);

    const RecorderFileHeader back = RecorderHeaderOf(*ctx);
    // These three texts may come back padded with blanks, so they are trimmed before comparing;
    // the other texts must match exactly.
    EXPECT_EQ(back.Tag.trimmed(), h.Tag);
    EXPECT_EQ(back.Descriptor.trimmed(), h.Descriptor);
    EXPECT_EQ(back.Message.trimmed(), h.Message);
    EXPECT_EQ(back.ModelCode, h.ModelCode);
    EXPECT_EQ(back.SerialNoText, h.SerialNoText);
    EXPECT_EQ(back.SampleIntervalSecs, h.SampleIntervalSecs);
    EXPECT_EQ(back.TempUnitText, h.TempUnitText);
    // Exact comparison works because 1.5, 9.5, 0.25 and 1.125 have exact binary values.
    EXPECT_EQ(back.LowerRangeValue2, h.LowerRangeValue2);
    EXPECT_EQ(back.UpperRangeValue2, h.UpperRangeValue2);
    EXPECT_EQ(back.Units2Text, h.Units2Text);
    EXPECT_EQ(back.Offset2, h.Offset2);
    EXPECT_EQ(back.Gain2, h.Gain2);
    EXPECT_EQ(back.TransferFunctionCode2, h.TransferFunctionCode2);
    EXPECT_EQ(back.CalibCurvePoints2, h.CalibCurvePoints2);
    EXPECT_EQ(back.Recipes, h.Recipes);
}

}  // namespace
