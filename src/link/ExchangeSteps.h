#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <utility>

// A sequence of exchanges written as one function that stops after each exchange, so that a
// window runs it one exchange per step of its cycle and the user's input gets its turn between
// two of them. The function is a coroutine returning ExchangeSteps: `co_yield Exchanged{}`
// after an exchange, `co_yield` another sequence to run that one's exchanges as its own.
// Nothing runs before the first next(). Dropping the sequence mid-way ends it there: the locals
// of the coroutine (a LinkSequence among them) are destroyed as at its end.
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
    // sequence raised reaches the caller here. A sequence dropped during its own step (its window
    // stopped or closed meanwhile) ends when the step returns, and the step returns false.
    bool next() {
        if (!handle_) return false;
        const Handle running = handle_;
        stepping_ = true;
        struct StepEnd {
            ExchangeSteps& steps;
            Handle running;
            ~StepEnd() {
                steps.stepping_ = false;
                if (steps.handle_ != running) running.destroy();
            }
        } end{*this, running};
        return step(running) && handle_ == running;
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
        if (handle_ && !stepping_) handle_.destroy();
        handle_ = {};
    }

private:
    explicit ExchangeSteps(Handle h) : handle_(h) {}

    static bool step(Handle h) {
        while (!h.done()) {
            promise_type& p = h.promise();
            if (p.inner_) {
                if (p.inner_->next()) return true;
                p.inner_.reset();
            }
            h.resume();
            if (p.error_) std::rethrow_exception(std::exchange(p.error_, {}));
            if (h.done()) return false;
            // A sequence just handed over runs its first exchange in this step.
            if (!p.inner_) return true;
        }
        return false;
    }

    Handle handle_;
    bool stepping_ = false;
};
