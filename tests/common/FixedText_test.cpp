/*
 * Checks that a FixedText holds exactly as many characters as its template argument says: shorter
 * values get trailing blanks, longer ones lose their end, and a new one is all blanks.
 */
#include "common/FixedText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FixedText, KeepsItsLengthWhateverIsAssigned) {
    struct Case {
        std::string assigned;
        std::string want;
    };
    const Case cases[] = {
        {"", "        "},
        {"ABCDE", "ABCDE   "},
        {"ABCDEFGH", "ABCDEFGH"},
        {"ABCDEFGHIJK", "ABCDEFGH"},
    };
    for (const Case& c : cases) {
        FixedText<8> t;
        t = c.assigned;
        EXPECT_EQ(t, c.want) << c.assigned;
        EXPECT_EQ(t.str().size(), 8u);
    }
}

TEST(FixedText, StartsAsBlanks) {
    EXPECT_EQ(FixedText<4>(), "    ");
}

}  // namespace
