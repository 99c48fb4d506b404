#include "platform/UserAction.h"

#include <vector>

namespace platform {

namespace {

// Which action runs is a property of the user-interface thread's stack, like the windows whose
// code is on it: each scope restores what it found.
thread_local UserAction* current = nullptr;
thread_local std::vector<UserAction*> aside;

}  // namespace

UserAction::UserAction() {
    static std::uint64_t last = 0;
    serial = ++last;
}

UserAction* CurrentAction() {
    return current;
}

ActionScope::ActionScope(UserAction* action, bool join)
    : action_(action), previous_(current), join_(action && join) {
    if (join_) {
        joinedBefore_ = action_->joined;
        action_->joined = previous_;
    }
    current = action_;
}

ActionScope::~ActionScope() {
    if (join_) action_->joined = joinedBefore_;
    current = previous_;
}

ActionHere::ActionHere() {
    if (current) return;
    own_.emplace();
    scope_.emplace(&*own_, false);
}

void PutActionAside() {
    aside.push_back(current);
    current = nullptr;
}

void TakeActionBack() {
    if (aside.empty()) return;
    current = aside.back();
    aside.pop_back();
}

}  // namespace platform
