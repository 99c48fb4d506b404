#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "io/PinTypes.h"

namespace {

// Characters 9 to 11 of the order code decide; the first rule that matches holds.
TEST(HousingPicture, FollowsTheOrderCodeFromItsNinthCharacter) {
    struct Case {
        const char* from9;
        std::optional<bool> shown;
    };
    const Case cases[] = {
        {"NRT", true}, {"N0T", true},       {"NRS", false},     {"N0S", false}, {"PR", true},
        {"NT", true},  {"NS", false},       {"NR", false},      {"NX", false},  // only "N" at 9 matches
        {"PX", true},  {"H", std::nullopt}, {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::string code = std::string("NKMNS211") + c.from9;
        EXPECT_EQ(HousingPictureShown(code), c.shown) << code;
    }
    EXPECT_EQ(HousingPictureShown("NKM"), std::nullopt);  // shorter than eight characters
}

TEST(PinTypes, EachPinOffersItsCodesAndItsEditors) {
    EXPECT_TRUE(PinTypeOffered(1, 2));
    EXPECT_FALSE(PinTypeOffered(1, 3));
    EXPECT_TRUE(PinTypeOffered(2, 3));
    EXPECT_FALSE(PinTypeOffered(3, 4));
    EXPECT_FALSE(PinTypeOffered(2, -9999));
    EXPECT_EQ(PinEditorName(1, 1), "frmDigInput");
    EXPECT_EQ(PinEditorName(2, 2), "frmDigOutput");
    EXPECT_EQ(PinEditorName(3, 3), "frmIout2");
    EXPECT_EQ(PinEditorName(2, 3), "");  // the loop over pins 2 and 3 is set from pin 3
    EXPECT_EQ(PinEditorName(1, 0), "");
}

}  // namespace
