#pragma once

#include <cstdint>
#include <optional>

namespace platform {

// One action as the program runs it: the delivery of one event (a click, a key, a menu choice)
// with everything it calls, one timer step, or a step sequence across all its steps. What runs in
// a pass of events on top of it (a wait, a box, the link's pass inside an exchange) is an action
// of its own. The link keeps in it what the action met on the link.
struct UserAction {
    UserAction();
    // Tells one action from another, also one that runs where an ended one ran.
    std::uint64_t serial;
    // The action's exchanges that went unanswered since the link's last answer, which began
    // `era`; counted afresh in a later era.
    std::uint64_t era = 0;
    int unanswered = 0;
    // The action's exchanges that the link refused (another exchange held it).
    long long refused = 0;
    // A step sequence's action while a step of it runs: the action of the code that steps it. What
    // the one meets, the other meets too.
    UserAction* joined = nullptr;
};

// The action running now; none in code that runs outside any event (before the event loop, or a
// test that calls it directly).
UserAction* CurrentAction();

// While it lives, `action` runs; the one that ran before runs again after. With `join`, `action`
// runs as a part of the one that ran before (a step sequence stepped by it).
class ActionScope {
public:
    ActionScope(UserAction* action, bool join);
    ~ActionScope();
    ActionScope(const ActionScope&) = delete;
    ActionScope& operator=(const ActionScope&) = delete;

private:
    UserAction* action_;
    UserAction* previous_;
    bool join_;
    UserAction* joinedBefore_ = nullptr;
};

// A new action runs while it lives: a timer step.
class NewAction {
public:
    NewAction() : scope_(&action_, false) {}

private:
    UserAction action_;
    ActionScope scope_;
};

// Where an event is delivered: it is an action of its own unless it comes from inside the code of
// the action running now (an event sent from a handler, a window shown by it).
class ActionHere {
public:
    ActionHere();

private:
    std::optional<UserAction> own_;
    std::optional<ActionScope> scope_;
};

// A pass of events runs on top of the action that calls it: the action is put aside until the
// pass ends, so that each event delivered in it is an action of its own.
void PutActionAside();
void TakeActionBack();
class ActionAside {
public:
    ActionAside() { PutActionAside(); }
    ~ActionAside() { TakeActionBack(); }
    ActionAside(const ActionAside&) = delete;
    ActionAside& operator=(const ActionAside&) = delete;
};

}  // namespace platform
