/*
 * Checks that a 24-character selection code is either decoded into construction codes and a model
 * name, or refused with both outputs unchanged. Each test starts from fields with earlier values,
 * so that set, reset and kept fields can be told apart.
 */
#include <gtest/gtest.h>

#include "image/SelectionCode.h"

namespace {

// The earlier decoding (or command 132) left these codes.
SelectionCodeFields Earlier() {
    SelectionCodeFields f;
    f.SealCode = 3;
    f.DetectorCode = 2;
    f.LedCode = 9;
    return f;
}

TEST(SelectionCode, ACurrentCodeSpellsTheConstruction) {
    SelectionCodeFields f = Earlier();
    QString model = "NQF";
    // The model passed in, "NQF", must be replaced by the one the code begins with.
    ASSERT_TRUE(DecodeCurrentSelectionCode("NKMNS211H0T137TA12345678", f, model));
    EXPECT_EQ(model, "NKM");
    EXPECT_EQ(f.ProcessTempCode, 1);
    EXPECT_EQ(f.BodyMatCode, 2);
    EXPECT_EQ(f.LensCode, 1);
    EXPECT_EQ(f.SealCode, 1);
    EXPECT_EQ(f.HousingCode, 1);
    EXPECT_EQ(f.RemoteProbe, 0);
    EXPECT_EQ(f.ConnectionCode, 2);
    EXPECT_EQ(f.CableMaterialCode, 1);
    EXPECT_EQ(f.CableLengthCode, 3);
    EXPECT_EQ(f.LedCode, 7);
    EXPECT_EQ(f.ProcessConnectionCode, 1);
    EXPECT_EQ(f.DetectorCode, 0);  // the current form carries none
}

struct Variant {
    const char* code;
    const char* model;
    std::int16_t lens, seal;
    std::uint8_t led, connection, remote, housing;
};

TEST(SelectionCode, PositionsTheTableDoesNotListGiveTheirDefault) {
    // Defaults differ by position: the unlisted model QRX becomes "NK", an unlisted seal keeps the
    // earlier 3, but the blank LED position of the last row gives 0 and not the earlier 9.
    const Variant cases[] = {
        {"QRXNS211H0T137TA        ", "NK", 1, 1, 7, 1, 0, 1},
        {"NQLNS214H0T137TA        ", "NQL", 1, 3, 7, 1, 0, 1},  // seal "4": the earlier code stays
        {"NKDNS241LRV13 G2        ", "NKD", 0, 1, 0, 5, 1, 5},  // lens "4" is none
    };
    for (const Variant& c : cases) {
        SCOPED_TRACE(c.code);
        SelectionCodeFields f = Earlier();
        QString model;
        ASSERT_TRUE(DecodeCurrentSelectionCode(c.code, f, model));
        EXPECT_EQ(model, c.model);
        EXPECT_EQ(f.LensCode, c.lens);
        EXPECT_EQ(f.SealCode, c.seal);
        EXPECT_EQ(f.LedCode, c.led);
        EXPECT_EQ(f.ProcessConnectionCode, c.connection);
        EXPECT_EQ(f.RemoteProbe, c.remote);
        EXPECT_EQ(f.HousingCode, c.housing);
    }
}

TEST(SelectionCode, OnlyACapitalConnectionLetterMakesACurrentCode) {
    // The eleventh character decides: a small t in the first code, a blank in the other two. The
    // second is the text a failed read leaves behind.
    for (const char* code :
         {"NKMNS211H0t137TA        ", "?                       ", "                        "}) {
        SelectionCodeFields f = Earlier();
        QString model = "NQT";
        EXPECT_FALSE(DecodeCurrentSelectionCode(code, f, model)) << code;
        EXPECT_EQ(f, Earlier());
        EXPECT_EQ(model, "NQT");
    }
}

}  // namespace
