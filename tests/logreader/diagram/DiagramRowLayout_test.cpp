// The diagram rows' columns: the layout's widths while the texts fit them, wider boxes for wider
// numbers, and a label that keeps what it needs while the boxes have room to give back.

#include "logreader/diagram/DiagramRowLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(DiagramRowLayout, BoxesTakeTheirTextsWidthAndTheLabelKeepsItsOwn) {
    struct Case {
        const char* what;
        int labelNeed;
        std::array<int, 3> boxNeed;
        int label;
        std::array<int, 3> box;
    };
    // A span of 300 pixels with a gap of 10 and boxes of at least 60: the layout's label is 110.
    const Case cases[] = {
        {"texts that fit the layout", 50, {40, 60, 55}, 110, {60, 60, 60}},
        {"wider numbers, room beside the label", 50, {70, 80, 60}, 80, {70, 80, 60}},
        {"the label's need taken from the widest box first", 90, {70, 80, 60}, 90, {70, 70, 60}},
        {"boxes of one need give back alike", 95, {80, 80, 80}, 95, {65, 65, 65}},
        {"never below the layout's width", 200, {90, 90, 90}, 110, {60, 60, 60}},
    };
    for (const Case& c : cases) {
        const RowColumns columns = LayRowColumns(300, 10, 60, c.labelNeed, c.boxNeed);
        EXPECT_EQ(columns.Label, c.label) << c.what;
        EXPECT_EQ(columns.Box, c.box) << c.what;
        EXPECT_EQ(columns.Label + 10 + columns.Box[0] + columns.Box[1] + columns.Box[2], 300) << c.what;
    }
}

}  // namespace
