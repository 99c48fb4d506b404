#pragma once

#include <QObject>
#include <functional>

#include "link/HartResult.h"
#include "platform/UserAction.h"

class LinkContext;

// Whether the master refused the exchange: another one was running (its read-error box may be
// open) or the program is ending. Nothing was sent, so it says nothing about the transmitter.
bool IsRefused(HartResult r);

// The master refused an exchange of the running action.
void NoteRefusal();

// One step of a polling loop (recorder, monitors, measuring and test loops), as the link saw it.
// A step whose exchange was refused learnt nothing: it counts no failed try, shows no error and
// stores nothing, and runs again once the exchange that held the link has ended. The refusal
// belongs to the step's own action: one met by another step, in a box this step's exchange
// opened, is not this step's.
class RefusedStep {
public:
    explicit RefusedStep(LinkContext& ctx);
    // Whether an exchange of this step was refused since the step began.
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
    platform::ActionHere here_;
    platform::UserAction* action_;
    long long refusalsAtStart_;
};

// Whether an exchange holds the link now, so that a step begun here would find every exchange of
// it refused: a step of several exchanges (one of a step sequence) waits instead. `again` runs
// once the link is free, as a refused step's retry does; the step is to end here when it returns
// true.
bool WaitForLink(LinkContext& ctx, QObject* owner, std::function<void()> again);
template <class Run>
bool WaitForLink(LinkContext& ctx, QObject* owner, const Run& run, std::function<void()> again) {
    return WaitForLink(ctx, owner, [&run, at = run, again = std::move(again)] {
        if (run == at) again();
    });
}
