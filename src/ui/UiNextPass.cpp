/*
 * Holds one pending callback behind a zero-interval single-shot timer, where scheduling again
 * replaces it and cancelling drops it.
 */
#include "ui/UiNextPass.h"

NextPass::NextPass(QObject* window) : QObject(window) {
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // The pass may schedule the next one.
        const std::function<void()> pass = std::move(pass_);
        // A moved-from function has no defined content, so it is emptied explicitly.
        pass_ = nullptr;
        if (pass) pass();
    });
}

void NextPass::schedule(std::function<void()> pass) {
    pass_ = std::move(pass);
    timer_.start();
}

void NextPass::cancel() {
    timer_.stop();
    pass_ = nullptr;
}
