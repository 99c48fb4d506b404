#include "logreader/diagram/DiagramRowLayout.h"

#include <algorithm>
#include <numeric>

RowColumns LayRowColumns(int span, int gap, int boxMinimum, int labelNeed,
                         const std::array<int, 3>& boxNeed) {
    RowColumns c;
    for (std::size_t i = 0; i < c.Box.size(); ++i) c.Box[i] = std::max(boxMinimum, boxNeed[i]);
    const auto label = [&] { return span - gap - std::accumulate(c.Box.begin(), c.Box.end(), 0); };
    // The label's shortfall comes back a pixel at a time from the widest box, down to the boxes'
    // layout width, so that boxes of one need end up equal.
    for (int shortfall = labelNeed - label(); shortfall > 0; --shortfall) {
        int& widest = *std::max_element(c.Box.begin(), c.Box.end());
        if (widest <= boxMinimum) break;
        --widest;
    }
    c.Label = label();
    return c;
}
