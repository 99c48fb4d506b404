#pragma once

#include <cstdint>

#include "link/HartResult.h"
#include "platform/UserAction.h"

class LinkContext;

// Whether an exchange ended without an answer of the transmitter: nothing, too little or a broken
// frame came back (results 1001, 1002 and 1005). A response code is an answer, and a refused call
// (1003) or a request that could not be built (1004) sent nothing.
bool IsUnanswered(HartResult r);

// Whether a failed read or write of the port says that the device is gone: it vanished (EIO,
// ENXIO, ENODEV) or the line hung up (reported as EIO).
bool IsPortGone(int error);

// The link to the transmitter is lost when the port is gone or the transmitter stayed silent
// through three exchanges in a row, each with its own tries; it is found again at the first
// exchange that the transmitter answers. The port module's read-error box appears once per lost
// link.
//
// The lost link belongs to the link, not to the code that meets it: once it is lost, one action
// (a click, a key, a menu choice, one step of a loop, a step sequence across all its steps:
// platform::UserAction) sends at most its first exchange, and once one of its exchanges went
// unanswered every further exchange of that action is refused at once (result 1002, nothing
// sent), so that the action ends and says so. Other actions' exchanges do not count in it.
class LostLink {
public:
    static constexpr int kUnansweredExchanges = 3;

    LostLink();
    // Counts the exchange that ended in the link and in the running action.
    void exchangeEnded(HartResult r);
    void portGone() { gone_ = true; }
    bool lost() const { return gone_ || unanswered_ >= kUnansweredExchanges; }
    // Exchanges without an answer since the last answer.
    int unanswered() const { return unanswered_; }
    // True for the first failed read of a lost link: whether its box is to be shown.
    bool takeReadErrorBox();
    // Whether an exchange of the running action went unanswered since the last answer (the link
    // may not be lost yet).
    bool actionUnanswered() const;
    // Whether the running action lost the link: the link is lost and one of the action's own
    // exchanges went unanswered since the last answer. Its further exchanges are refused.
    bool actionLostIt() const;

private:
    int unanswered_ = 0;
    bool gone_ = false;
    bool boxShown_ = false;
    // Begun by each answer: an action's count of an earlier era is no count.
    std::uint64_t era_;
};

// What a sequence of exchanges that ends by itself (a read-out, a download, an upload) knows of
// the lost link: whether the action it runs in lost it (stopped()). Code driven from outside any
// event (a test that calls it directly) runs as an action of its own while it lives.
class LinkSequence {
public:
    explicit LinkSequence(LinkContext& ctx);
    LinkSequence(const LinkSequence&) = delete;
    LinkSequence& operator=(const LinkSequence&) = delete;
    // The link was lost on one of this action's exchanges.
    bool stopped() const;

private:
    LinkContext& ctx_;
    platform::ActionHere action_;
};
