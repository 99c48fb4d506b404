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

std::int64_t LogDecodeState::RtcOffsetAt(std::uint32_t runtime) const {
    if (anchorsInOrder_) {
        const auto after =
            std::upper_bound(anchors_.begin(), anchors_.end(), runtime,
                             [](std::uint32_t r, const ClockAnchor& a) { return r < a.Runtime; });
        return after == anchors_.begin() ? 0 : std::prev(after)->Offset;
    }
    for (auto a = anchors_.rbegin(); a != anchors_.rend(); ++a)
        if (a->Runtime <= runtime) return a->Offset;
    return 0;
}

std::int64_t LogDecodeState::PcTimeOfRuntime(std::uint32_t runtime) const {
    const std::int64_t offset = RtcOffsetAt(runtime);
    return std::int64_t{runtime} + (offset != 0 ? offset : TimeOffset);
}

void LogDecodeState::MarkLogged(int item) {
    if (!ItemLogged[item]) {
        ItemLogged[item] = true;
        ++LoggedItemCount;
    }
    if (LoggedItemCount <= kDiagramRows) ItemShownOnDiagram[item] = true;
}
