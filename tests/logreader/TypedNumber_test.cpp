// How the companion's boxes read a typed number: the leading number, "," for the point.

#include "logreader/TypedNumber.h"

#include <gtest/gtest.h>

namespace {

TEST(TypedNumber, ReadsTheLeadingNumberWithACommaForThePoint) {
    struct Case {
        const char* text;
        std::optional<double> want;
    };
    const Case cases[] = {
        {"12,5", 12.5}, {"12.7 bar", 12.7}, {"  +3", 3.0}, {"-4e1", -40.0}, {"1,2,3", 1.2}, {"abc", {}},
        {"", {}},       {"+-3", {}},        {", 5", {}},   {"inf", {}},     {"1e999", {}},  {"nan", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadTypedDouble(QString::fromLatin1(c.text), 80), c.want) << c.text;
    EXPECT_EQ(ReadTypedDouble(QString(80, u' ') + "5", 80), std::nullopt) << "only the first 80 characters";
    // A single holds less: what it cannot hold is no number, never a 0 nobody typed.
    EXPECT_EQ(ReadTypedFloat("2,5 mA", 128), 2.5f);
    EXPECT_EQ(ReadTypedFloat("1e39", 128), std::nullopt);
}

}  // namespace
