#pragma once

#include <QObject>
#include <functional>

#include "link/HartResult.h"

class LinkContext;

// Whether the master refused the exchange: another one was running (its read-error box may be
// open) or the program is ending. Nothing was sent, so it says nothing about the transmitter.
bool IsRefused(HartResult r);

// One step of a polling loop (recorder, monitors, measuring and test loops), as the link saw it.
// A step whose exchange was refused learnt nothing: it counts no failed try, shows no error and
// stores nothing, and runs again once the exchange that held the link has ended.
class RefusedStep {
public:
    explicit RefusedStep(LinkContext& ctx);
    // Whether an exchange was refused since the step began.
    bool refused() const;
    // When refused: `again` runs from the event loop once the link is free (never once the
    // program is ending, nor when `owner` is gone), and the step is to end here. Returns whether
    // it was refused.
    bool retry(QObject* owner, std::function<void()> again);
    // The same for a step of a run that a stop or a newer start ends: `again` runs only while
    // `run` (the owner's count of its runs) still has the value it has now.
    template <class Run>
    bool retry(QObject* owner, const Run& run, std::function<void()> again) {
        return retry(owner, [&run, at = run, again = std::move(again)] {
            if (run == at) again();
        });
    }

private:
    LinkContext& ctx_;
    long long refusalsAtStart_;
};
