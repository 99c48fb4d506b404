#include "io/DigitalOutputLayout.h"

namespace {

using G = GroupShow;

// clang-format off
constexpr FunctionLayout kLayouts[] = {
    // covered source switch overfeed high          low           status caption timer  manual freeze
    {true,   false, false, false,   G::Hidden,    G::Hidden,    true,  false,  false, false, false},  // none
    {false,  true,  true,  true,    G::Shown,     G::Hidden,    false, false,  false, false, false},  // high
    {false,  true,  true,  true,    G::Hidden,    G::Shown,     false, false,  false, false, false},  // low
    {false,  true,  true,  true,    G::Shown,     G::Shown,     false, false,  false, false, false},  // window
    {true,   false, true,  false,   G::Unchanged, G::Unchanged, true,  true,   false, false, false},  // status bits
    {true,   false, true,  false,   G::Unchanged, G::Unchanged, true,  true,   false, false, false},
    {true,   false, true,  false,   G::Unchanged, G::Unchanged, true,  true,   false, false, false},
    {true,   false, true,  false,   G::Unchanged, G::Unchanged, false, false,  true,  false, true},   // timer
    {true,   false, true,  false,   G::Unchanged, G::Unchanged, false, false,  true,  true,  true},   // manual
};
// clang-format on

}  // namespace

const FunctionLayout& LayoutOfFunction(int index) {
    if (index < 0 || index >= OutputFunction::Count) return kLayouts[OutputFunction::StatusBitFirst];
    return kLayouts[index];
}
