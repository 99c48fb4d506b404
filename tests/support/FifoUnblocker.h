#pragma once

#include <fcntl.h>
#include <unistd.h>
#include <QFile>
#include <QString>
#include <atomic>
#include <chrono>
#include <thread>

namespace testkit {

// Should a reader block on the FIFO after all, its other end is opened after `patience`, so that
// the test fails (released()) instead of hanging. An empty name does nothing.
class FifoUnblocker {
public:
    FifoUnblocker(const QString& fifo, std::chrono::milliseconds patience) : fifo_(QFile::encodeName(fifo)) {
        if (fifo.isEmpty()) return;
        thread_ = std::thread([this, patience] {
            const auto end = std::chrono::steady_clock::now() + patience;
            while (!done_ && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (done_) return;
            // The opening succeeds only while a reader holds the other end: one was waiting.
            const int fd = ::open(fifo_.constData(), O_WRONLY | O_NONBLOCK);
            if (fd < 0) return;
            released_ = true;
            ::close(fd);
        });
    }
    // Ends the watch: whether a reader was still waiting on the FIFO when the patience ran out.
    bool released() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
        return released_;
    }
    ~FifoUnblocker() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
    }
    FifoUnblocker(const FifoUnblocker&) = delete;
    FifoUnblocker& operator=(const FifoUnblocker&) = delete;

private:
    QByteArray fifo_;
    std::atomic<bool> done_ = false;
    std::atomic<bool> released_ = false;
    std::thread thread_;
};

}  // namespace testkit
