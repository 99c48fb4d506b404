#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <utility>

#include "platform/UserAction.h"

// A sequence of exchanges written as one function that stops after each exchange, so that a
// window runs it one exchange per step of its cycle and the user's input gets its turn between
// two of them. The function is a coroutine returning ExchangeSteps: `co_yield Exchanged{}`
// after an exchange, `co_yield` another sequence to run that one's exchanges as its own.
// Nothing runs before the first next(). The whole sequence is one action on the link across its
// steps (platform::UserAction), and a part of the action that runs each step.
//
// Dropping the sequence mid-way, or an error it raises, ends every frame it holds there: none
// resumes, and each handed-over frame ends before the frame that handed it over, whose locals
// it may use.
struct Exchanged {};

class ExchangeSteps {
public:
    struct promise_type {
        ExchangeSteps get_return_object() { return ExchangeSteps(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(Exchanged) noexcept { return {}; }
        std::suspend_always yield_value(ExchangeSteps&& inner) noexcept {
            inner_ = std::make_unique<ExchangeSteps>(std::move(inner));
            return {};
        }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error_ = std::current_exception(); }

        std::unique_ptr<ExchangeSteps> inner_;
        std::exception_ptr error_;
        platform::UserAction action_;
    };
    using Handle = std::coroutine_handle<promise_type>;

    ExchangeSteps() = default;
    ExchangeSteps(ExchangeSteps&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    ExchangeSteps& operator=(ExchangeSteps&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~ExchangeSteps() { reset(); }

    // Runs up to the end of the next exchange; false once the sequence has ended. An error the
    // sequence raised reaches the caller here, and the sequence has ended. A sequence dropped
    // during its own step (its window stopped or closed meanwhile) ends when the step returns,
    // and the step returns false. Called again from within its own step (a pass of events under
    // it), it runs nothing and returns true: that step goes on.
    bool next() {
        if (!handle_) return false;
        if (stepping_) return true;
        const Handle running = handle_;
        // Declared first, so that it runs last: the frames end once nothing of them runs.
        struct StepEnd {
            ExchangeSteps& steps;
            Handle running;
            ~StepEnd() {
                steps.stepping_ = false;
                if (steps.handle_ != running) Destroy(running);
            }
        } end{*this, running};
        stepping_ = true;
        const platform::ActionScope action(&running.promise().action_, true);
        const auto dropped = [this, running] { return handle_ != running; };
        try {
            return step(running, dropped) && !dropped();
        } catch (...) {
            handle_ = {};
            throw;
        }
    }
    // Runs the whole sequence at once, for callers that have nothing to do between exchanges.
    void runToEnd() {
        while (next()) {
        }
    }
    // Whether a sequence was started and has not ended yet.
    bool running() const { return handle_ && !handle_.done(); }
    // Drops the sequence where it stands; during its own step, once that step returns.
    void reset() {
        if (handle_ && !stepping_) Destroy(handle_);
        handle_ = {};
    }

private:
    explicit ExchangeSteps(Handle h) : handle_(h) {}

    // The frame that `h` handed over ends first: it may use the locals of `h`'s frame.
    static void Destroy(Handle h) {
        h.promise().inner_.reset();
        h.destroy();
    }

    // Runs `h` (the sequence or one handed over) up to the end of its next exchange: true then,
    // false once it has ended or the sequence was dropped meanwhile.
    template <class Dropped>
    static bool step(Handle h, const Dropped& dropped) {
        while (h && !h.done()) {
            promise_type& p = h.promise();
            if (p.inner_) {
                if (step(p.inner_->handle_, dropped)) return true;
                if (dropped()) return false;
                p.inner_.reset();
            }
            h.resume();
            if (p.error_) std::rethrow_exception(std::exchange(p.error_, {}));
            if (h.done() || dropped()) return false;
            // A sequence just handed over runs its first exchange in this step.
            if (!p.inner_) return true;
        }
        return false;
    }

    Handle handle_;
    bool stepping_ = false;
};
