#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

// The next pass of a polling window: a zero-interval timer of the window's own, so that the
// pending window events, user input included, run between two passes and a pass never waits
// inside a handler. The timer is the window's child: a window that goes takes its pending pass
// with it.
class NextPass : public QObject {
    Q_OBJECT
public:
    explicit NextPass(QObject* window);
    // Runs `pass` once the event loop has handled what is pending; replaces a pass not yet run.
    void schedule(std::function<void()> pass);
    void cancel();
    bool pending() const { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> pass_;
};
