#include "platform/LineLayout.h"

#include <algorithm>

namespace platform {

namespace {
// Positions are sums of widths; equal columns must not differ by rounding.
constexpr double kSlack = 1e-6;
}  // namespace

void LineLayout::reset() {
    x_ = lineStartX_;
    y_ = top_;
    page_ = 1;
}

void LineLayout::setLineStart(double x, double top) {
    // Only a position still at the start of its line or page follows the new start.
    if (x_ == lineStartX_) x_ = x;
    if (y_ == top_) y_ = top;
    lineStartX_ = x;
    top_ = top;
}

void LineLayout::setFont(double columnWidth, double lineHeight) {
    columnWidth_ = columnWidth;
    lineHeight_ = lineHeight;
}

void LineLayout::tab(int column) {
    const double target = (std::max(column, 1) - 1) * columnWidth_;
    if (target < x_ - kSlack) newLine();
    x_ = target;
}

LineLayout::Spot LineLayout::place(double width) {
    Spot spot;
    if (y_ > top_ + kSlack && y_ + lineHeight_ > pageHeight_ + kSlack) {
        y_ = top_;
        ++page_;
        spot.pageBreak = true;
    }
    spot.x = x_;
    spot.y = y_;
    x_ += width;
    return spot;
}

void LineLayout::newLine() {
    x_ = lineStartX_;
    y_ += lineHeight_;
}

void LineLayout::newPage() {
    x_ = lineStartX_;
    y_ = top_;
    ++page_;
}

}  // namespace platform
