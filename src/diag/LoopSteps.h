#pragma once

// The levels of the loop step test: an integer step index runs 0 → count → 0 and on, and each
// level is Min + index × (Max − Min) / count, so no level leaves Min..Max however many turns.
class LoopSteps {
public:
    LoopSteps(float min, float max, int count) : min_(min), max_(max), count_(count < 1 ? 1 : count) {}

    // The level of the current step; then moves to the next step.
    float next() {
        const float level = levelAt(index_);
        if (index_ >= count_) direction_ = -1;
        if (index_ <= 0) direction_ = 1;
        index_ += direction_;
        return level;
    }
    float levelAt(int index) const {
        if (index >= count_) return max_;
        return min_ + static_cast<float>(index) * (max_ - min_) / static_cast<float>(count_);
    }

private:
    float min_, max_;
    int count_;
    int index_ = 0;
    int direction_ = 1;
};
