#pragma once

#include <array>

// The columns of the diagram page's item rows, in pixels: the item's check box, then its value
// box, a gap, and its two range boxes side by side, all within the row's span. The boxes are at
// least their layout width and as wide as the widest text they show needs; the check box keeps
// the rest, but never less than its widest label needs while a box still has room to give back.
// A box left narrower than its text shows the text's start, the number's leading digits.
struct RowColumns {
    int Label = 0;
    std::array<int, 3> Box{};  // value, range low, range high
};

RowColumns LayRowColumns(int span, int gap, int boxMinimum, int labelNeed, const std::array<int, 3>& boxNeed);
