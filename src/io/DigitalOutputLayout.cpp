/*
 * Looks up which field groups the window shows for an output function, and computes the curve of
 * the relay sketch. The table rows stand in the order of the OutputFunction positions, so a new
 * position needs its row at the same index. The curve runs through fixed knots taken from the
 * RelaySketch constants, so moving a limit or a pulse edge there moves the curve with it.
 */
#include "io/DigitalOutputLayout.h"

#include <array>
#include <cmath>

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

// The reference points into the constant table and stays valid for the whole run.
const FunctionLayout& LayoutOfFunction(int index) {
    if (index < 0 || index >= OutputFunction::Count) return kLayouts[OutputFunction::StatusBitFirst];
    return kLayouts[index];
}

namespace RelaySketch {

std::vector<QPointF> MeasuredValue() {
    // Through these points, monotone between each two (a cubic that keeps to the order of its
    // points), so that the value crosses each level only where a relay switches.
    constexpr std::array<QPointF, 8> knots = {{{TraceStart, NormalLevel},
                                               {PulseAStart, HighLimit},
                                               {2950, 480},
                                               {PulseAEnd, HighLimitOff},
                                               {PulseBStart, LowLimit},
                                               {5450, 1600},
                                               {PulseBEnd, LowLimitOff},
                                               {TraceEnd, NormalLevel}}};
    constexpr std::size_t n = knots.size();
    std::array<double, n - 1> slope{};
    for (std::size_t k = 0; k + 1 < n; ++k)
        slope[k] = (knots[k + 1].y() - knots[k].y()) / (knots[k + 1].x() - knots[k].x());
    std::array<double, n> tangent{};
    tangent[0] = slope[0];
    tangent[n - 1] = slope[n - 2];
    // At a turn the two slopes differ in sign and the tangent is 0, which keeps the peak at 480
    // and the trough at 1600. Elsewhere it is the mean: at PulseBStart (0.573 + 0.225) / 2, about
    // 0.399.
    for (std::size_t k = 1; k + 1 < n; ++k)
        tangent[k] = slope[k - 1] * slope[k] <= 0 ? 0 : (slope[k - 1] + slope[k]) / 2;
    for (std::size_t k = 0; k + 1 < n; ++k) {
        // A flat segment would divide by zero below; its end tangents are already 0.
        if (slope[k] == 0) continue;
        const double a = tangent[k] / slope[k], b = tangent[k + 1] / slope[k];
        // Tangents too steep for their segment would make the cubic overshoot its knots, so both
        // are scaled back to a radius of 3. From PulseBStart on, a is about 1.8 and b is 0, which
        // passes unchanged.
        if (a * a + b * b > 9) {
            const double tau = 3 / std::sqrt(a * a + b * b);
            tangent[k] = tau * a * slope[k];
            tangent[k + 1] = tau * b * slope[k];
        }
    }
    constexpr int kSamples = 16;
    std::vector<QPointF> points{knots[0]};
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const double h = knots[k + 1].x() - knots[k].x();
        // Starting at 1 leaves out the knot the segment before has already added; t = 1 lands
        // exactly on the next knot. Seven segments of 16 samples and the first knot give 113
        // points.
        for (int i = 1; i <= kSamples; ++i) {
            const double t = double(i) / kSamples, t2 = t * t, t3 = t2 * t;
            const double y = (2 * t3 - 3 * t2 + 1) * knots[k].y() + (t3 - 2 * t2 + t) * h * tangent[k] +
                             (-2 * t3 + 3 * t2) * knots[k + 1].y() + (t3 - t2) * h * tangent[k + 1];
            points.emplace_back(knots[k].x() + t * h, y);
        }
    }
    return points;
}

}  // namespace RelaySketch
