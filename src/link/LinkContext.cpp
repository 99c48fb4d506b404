/*
 * Owns the HART master and queues steps until its exchange ends. The constructor and destructor
 * stand here because the unique_ptr members need the complete types that the header only declares.
 */
#include "link/LinkContext.h"

#include "link/LinkEvents.h"
#include "link/clsComm.h"
#include "link/modCOMM.h"

LinkContext::LinkContext(platform::Services services)
    : services_(std::move(services)), serial_(std::make_unique<modCOMM>(*this)) {}

LinkContext::~LinkContext() = default;

clsComm& LinkContext::comm() {
    if (!comm_) return newComm();
    return *comm_;
}

clsComm& LinkContext::newComm() {
    // References obtained from comm() earlier dangle after this assignment.
    comm_ = std::make_unique<clsComm>(*this);
    lostLink_ = {};
    return *comm_;
}

void LinkContext::whenLinkFree(QObject* owner, std::function<void()> step) {
    if (ending_) return;
    waitingSteps_.push_back({owner, std::move(step)});
    if (!comm().busy()) linkFreed();
}

void LinkContext::linkFreed() {
    std::vector<WaitingStep> steps;
    // Emptying the queue first lets each step run once; those of destroyed owners are dropped.
    steps.swap(waitingSteps_);
    for (WaitingStep& s : steps)
        if (s.owner) clock().startTimer(0, s.owner, std::move(s.step));
}

void LinkContext::setLinkEvents(std::unique_ptr<LinkEvents> events) {
    linkEvents_ = std::move(events);
}
