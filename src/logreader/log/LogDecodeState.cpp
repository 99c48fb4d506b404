/*
 * Holds the clock anchors that turn a runtime into PC time, and marks the items met in a log.
 * AddClockAnchor tracks whether runtimes have stayed in order, and RtcOffsetAt picks its search by
 * that flag. PcTimeOfRuntime builds on the result, with 0 meaning that no anchor applies.
 */
#include "logreader/log/LogDecodeState.h"

#include <algorithm>

void LogDecodeState::AddClockAnchor(std::uint32_t runtime, std::int64_t offset) {
    if (anchors_.size() >= kMaxClockAnchors) return;
    if (!anchors_.empty() && runtime < anchors_.back().Runtime) anchorsInOrder_ = false;
    anchors_.push_back({runtime, offset});
}

void LogDecodeState::ClearClockAnchors() {
    anchors_.clear();
    anchorsInOrder_ = true;
}

std::int64_t LogDecodeState::RtcOffsetAt(std::int64_t runtime) const {
    if (anchors_.empty()) return 0;
    // Records are mostly dated in order, after the last anchor met so far.
    if (anchorsInOrder_ && runtime >= std::int64_t{anchors_.back().Runtime}) return anchors_.back().Offset;
    if (anchorsInOrder_) {
        // With anchors at 100 and 200, runtime 150 stops at 200 and takes the one before it, 100;
        // runtime 50 stops at the first and gives 0.
        const auto after = std::upper_bound(
            anchors_.begin(), anchors_.end(), runtime,
            [](std::int64_t r, const ClockAnchor& a) { return r < std::int64_t{a.Runtime}; });
        return after == anchors_.begin() ? 0 : std::prev(after)->Offset;
    }
    // Runtimes have fallen somewhere, so the newest listed anchor that fits wins.
    for (auto a = anchors_.rbegin(); a != anchors_.rend(); ++a)
        if (std::int64_t{a->Runtime} <= runtime) return a->Offset;
    return 0;
}

std::int64_t LogDecodeState::PcTimeOfRuntime(std::int64_t runtime) const {
    const std::int64_t offset = RtcOffsetAt(runtime);
    return runtime + (offset != 0 ? offset : TimeOffset);
}

void LogDecodeState::MarkLogged(int item) {
    if (!ItemLogged[item]) {
        ItemLogged[item] = true;
        ++LoggedItemCount;
    }
    if (LoggedItemCount <= kDiagramRows) ItemShownOnDiagram[item] = true;
}
