/*
 * Checks how an order code is turned into the descriptive texts of the info boxes. Code() supplies
 * a complete code and With() overwrites some of its characters, so that each table row differs
 * from a valid code only where it matters. RX418rev9Texts() decodes the result, and the row's
 * member pointer picks the one text to compare.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "image/ConstructionTexts.h"
#include "image/QStringPrinter.h"

namespace {

// A full current-form code; tests change single positions of it.
std::string Code(std::string_view head = "NKMNS211H0T137TA") {
    // Brings the code to 24 characters: the default head has 16, so 8 blanks follow. A longer head
    // would be cut.
    std::string code(head);
    code.resize(24, ' ');
    return code;
}

// Positions count from 1, as in the order code, and must not be less than 1. Calls nest to change
// two places: With(14, "4", With(1, "NKF")) first sets the model prefix and then the LED
// character.
std::string With(int position, std::string_view chars, std::string code = Code()) {
    // Copied over, not replace(): GCC 12 at -O3 warns falsely (-Wrestrict) on replace here.
    const std::size_t at = std::size_t(position - 1);
    // Grows the string only if the new characters reach past its end; copying beyond the end would
    // write outside the string. For "G1" at position 15 of a 24-character code, 14 + 2 = 16, so
    // nothing changes.
    code.resize(std::max(code.size(), at + chars.size()), ' ');
    std::copy(chars.begin(), chars.end(), code.begin() + std::ptrdiff_t(at));
    return code;
}

TEST(ConstructionTexts, DecodesEveryPositionOfACurrentCode) {
    // The code NKMNS211H0T137TA splits into the model NKM at positions 1 to 3, then one character
    // for each box from N at position 4 to 7 at position 14, and finally the pair TA at 15 and 16.
    const ConstructionTexts t = RX418rev9Texts(Code());
    EXPECT_EQ(t.ProcessTemp, QString::fromUtf8("N:  Normal version -5... +100°C"));
    EXPECT_EQ(t.Output, "S:  4... 20mA DC + HART (230VAC 50Hz)");
    EXPECT_EQ(t.BodyMat, "2:  AISI316L");
    EXPECT_EQ(t.LensMat, "1:  Quartz glass");
    EXPECT_EQ(t.Seal, "1:  EPDM");
    EXPECT_EQ(t.Housing, "H:  No display (Only one mA output)");
    // The blank at the end belongs to the text, as it does for the remote probe.
    EXPECT_EQ(t.ProbeType, "0:  No remote probe ");
    EXPECT_EQ(t.CableInlet, "T:  M12, IP67");
    EXPECT_EQ(t.CableMat, "1:  PUR cable");
    EXPECT_EQ(t.CableLength, "3:  15 meter");
    EXPECT_EQ(t.LedType, "7:  880nm");
    EXPECT_EQ(t.ProcessConnection, "TA:  Tri-Clamp 25/38 (ISO 2852)");
}

// The member pointer lets one test body check whichever box a row names.
struct Case {
    std::string code;
    QString ConstructionTexts::*box;
    const char* want;  // UTF-8
};

class PositionTexts : public testing::TestWithParam<Case> {};

TEST_P(PositionTexts, GiveTheirTableText) {
    const Case& c = GetParam();
    // Only the named box is compared, so a row says nothing about a change's effect on other
    // boxes. The code is printed on failure because the rows have no names of their own.
    EXPECT_EQ(RX418rev9Texts(c.code).*c.box, QString::fromUtf8(c.want)) << c.code;
}

using T = ConstructionTexts;
// Each table gets known characters and some it doesn't know. Unknown ones give an empty text, and
// so do small letters such as "n" at position 4 or "t" at 11, although the model prefix is
// accepted in either case. "BX" and "HX" lie in between: they give the code and a colon with no
// description, unlike "G2" and "TN", which give nothing.
INSTANTIATE_TEST_SUITE_P(
    Tables, PositionTexts,
    testing::Values(
        // The model group chooses the temperature texts; the prefix counts in capitals.
        Case{With(1, "NKD"), &T::ProcessTemp, "N:  Normal version -5... +100°C"},
        Case{With(1, "nkm"), &T::ProcessTemp, "N:  Normal version -5... +100°C"},
        Case{With(1, "NQT"), &T::ProcessTemp, "N:  Normal version 0... +100°C"},
        Case{With(4, "H"), &T::ProcessTemp, "H:  High temperature -5... +140°C"},
        Case{With(4, "H", With(1, "NKF")), &T::ProcessTemp, "H:  High temperature 0... +140°C"},
        Case{With(4, "n"), &T::ProcessTemp, ""},
        Case{With(5, "J"), &T::Output, "J:  4... 20mA DC + HART (110VAC 60Hz)"},
        Case{With(6, "3"), &T::BodyMat, "3:  Hastelloy_C276"},
        Case{With(6, "6"), &T::BodyMat, "6:  Titanium"},
        Case{With(6, "8"), &T::BodyMat, "8:  Duplex (En 1.4462)"},
        Case{With(6, "9"), &T::BodyMat, "9:  PEEK"}, Case{With(6, "4"), &T::BodyMat, ""},
        Case{With(6, "5"), &T::BodyMat, ""}, Case{With(7, "2"), &T::LensMat, "2:  Sapphire glass"},
        Case{With(7, "3"), &T::LensMat, "3:  PC plastic"}, Case{With(7, "4"), &T::LensMat, "4:  Spinel"},
        Case{With(7, "5"), &T::LensMat, ""}, Case{With(8, "2"), &T::Seal, "2:  FPM (Viton)"},
        Case{With(8, "3"), &T::Seal, "3:  FFPM(Kalrez)"}, Case{With(8, "4"), &T::Seal, ""},
        Case{With(9, "N"), &T::Housing, "N:  Display and pushbuttons"},
        Case{With(9, "L"), &T::Housing, "L:  Remote electronics housing with display"},
        Case{With(9, "E"), &T::Housing, ""},
        Case{With(10, "R"), &T::ProbeType, "R:  Remote measuring probe "},
        Case{With(11, "S"), &T::CableInlet, "S:  DIN43650 with PG9, IP66"},
        Case{With(11, "U"), &T::CableInlet, "U:  M12 & USB, IP67"},
        Case{With(11, "V"), &T::CableInlet, "V:  PG9, IP66"}, Case{With(11, "t"), &T::CableInlet, ""},
        Case{With(12, "0"), &T::CableMat, "0:  No NKD, L or R selected"},
        Case{With(12, "2"), &T::CableMat, "2:  AISI316L braided PTFE hose"},
        Case{With(12, "3"), &T::CableMat, "3:  Steel reinforced PUR hose"},
        Case{With(12, "4"), &T::CableMat, "4:  PVC cable"},
        Case{With(13, "0"), &T::CableLength, "0:  No L or R option selected"},
        Case{With(13, "1"), &T::CableLength, "1:  5 meter"},
        Case{With(13, "5"), &T::CableLength, "5:  25 meter"}, Case{With(13, "6"), &T::CableLength, ""},
        // LED codes 4 and 7 name three wavelengths for the multi-wavelength models only.
        Case{With(14, "4", With(1, "NKF")), &T::LedType, "4:  540nm"},
        Case{With(14, "4", With(1, "NQA")), &T::LedType, "4:  880nm / 640nm / 540nm"},
        Case{With(14, "7", With(1, "NKA")), &T::LedType, "7:  880nm / 640nm / 465nm"},
        Case{With(14, "7", With(1, "nqk")), &T::LedType, "7:  880nm / 640nm / 465nm"},
        Case{With(14, "1"), &T::LedType, "1:  320nm"},
        Case{With(14, "9", With(1, "NQB")), &T::LedType, "9:  1300nm"}, Case{With(14, " "), &T::LedType, ""},
        Case{With(15, "G1"), &T::ProcessConnection, "G1:  Standard G1 thread + O-ring"},
        Case{With(15, "TB"), &T::ProcessConnection, "TB:  Tri-Clamp 40/51 (ISO 2852)"},
        Case{With(15, "B1"), &T::ProcessConnection, "B1:  G1A ball valve insertion"},
        Case{With(15, "BX"), &T::ProcessConnection, "BX:"},
        Case{With(15, "HX"), &T::ProcessConnection, "HX:"}, Case{With(15, "G2"), &T::ProcessConnection, ""},
        Case{With(15, "TN"), &T::ProcessConnection, ""}));

TEST(ConstructionTexts, BlankOrFailedCodesGiveNoTexts) {
    // Three ways of having no code: all blanks, a question mark followed by blanks, and an empty
    // string. The last has no characters at all, so the decoder can't count on 24 being there.
    for (const std::string& code : {std::string(24, ' '), "?" + std::string(23, ' '), std::string()})
        EXPECT_EQ(RX418rev9Texts(code), ConstructionTexts{}) << '"' << code << '"';
}

}  // namespace
