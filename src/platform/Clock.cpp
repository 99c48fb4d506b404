#include "platform/Clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <thread>

namespace platform {

std::int64_t SystemClock::nowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QDateTime SystemClock::wallClock() const { return QDateTime::currentDateTime(); }

void SystemClock::sleepMs(std::int64_t ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SystemClock::runPendingEvents() {
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

VirtualClock::VirtualClock(QDateTime start) : start_(std::move(start)) {}

void VirtualClock::sleepMs(std::int64_t ms) {
    if (ms > 0) now_ += ms;
}

}  // namespace platform
