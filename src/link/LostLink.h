#pragma once

#include "link/HartResult.h"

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
class LostLink {
public:
    static constexpr int kUnansweredExchanges = 3;

    void exchangeEnded(HartResult r);
    void portGone() { gone_ = true; }
    bool lost() const { return gone_ || unanswered_ >= kUnansweredExchanges; }
    // Exchanges without an answer since the last answer.
    int unanswered() const { return unanswered_; }
    // True for the first failed read of a lost link: whether its box is to be shown.
    bool takeReadErrorBox();
    // The outermost sequence begins: its own exchanges count from here, or from the next answer.
    void sequenceBegins() { unansweredBeforeSequence_ = unanswered_; }
    // Whether the running sequence lost the link: the link is lost and one of its own exchanges
    // went unanswered since its start or since the last answer, whichever came later.
    bool sequenceLostIt() const { return lost() && unanswered_ > unansweredBeforeSequence_; }

private:
    int unanswered_ = 0;
    // Reset with the count by an answer: silence is counted from the last answer.
    int unansweredBeforeSequence_ = 0;
    bool gone_ = false;
    bool boxShown_ = false;
};

// A sequence of exchanges that ends by itself (a read-out, a download, an upload), while it
// lives: once the link is lost on one of its exchanges, the master refuses its further
// exchanges without sending anything (result 1002, no counter moved), so the sequence ends at
// once and says so through stopped(). A sequence started on a lost link still tries its first
// exchange. Sequences may nest; the outermost one counts.
class LinkSequence {
public:
    explicit LinkSequence(LinkContext& ctx);
    ~LinkSequence();
    LinkSequence(const LinkSequence&) = delete;
    LinkSequence& operator=(const LinkSequence&) = delete;
    // The link was lost on one of this sequence's exchanges.
    bool stopped() const;

private:
    LinkContext& ctx_;
};
