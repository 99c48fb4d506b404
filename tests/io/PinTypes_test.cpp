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

// A wiring picture reads one line per pin: a caption without a pin number belongs to the pin
// line before it; one before any pin is a line of its own.
TEST(WiringPicture, EachPinIsOneLineWithItsOtherTerminals) {
    const auto lines = [](const QStringList& captions) {
        QStringList out;
        for (const WiringPin& p : WiringPins(captions))
            out << QString("%1|%2|%3|%4")
                       .arg(p.line.pin, p.line.transmitterSide, p.line.systemSide, p.notes.join(","));
        return out;
    };
    EXPECT_EQ(lines({"1.", "+24 V", "150 mA min", "2. Iout1        Isig1 IN", "3.", "0 V"}),
              (QStringList{"1.|||+24 V,150 mA min", "2.|Iout1|Isig1 IN|", "3.|||0 V"}));
    EXPECT_EQ(lines({"2. Dig In     Dig Out", "+Vi", "0 V"}), (QStringList{"2.|Dig In|Dig Out|+Vi,0 V"}));
    EXPECT_EQ(lines({"Housing with M12 connectors"}), (QStringList{"||Housing with M12 connectors|"}));
}

}  // namespace
