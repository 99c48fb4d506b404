#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

namespace platform {

// The write sequences into the transmitter that a window runs now (a download, a write-all, a
// range write), kept on the window itself. While one is in flight the window registry puts off
// the window's unload, whoever asks for it (its Close, the frame, another window), until the
// last of them ends: a write is never cut by a close.
class WriteMark : public QObject {
    Q_OBJECT
public:
    // The window's mark; null when none of its write sequences is in flight.
    static WriteMark* of(const QObject& window);
    // A write sequence of `window`, named by `what`, begins: its mark, made when needed.
    static WriteMark& begin(QObject& window, const QString& what);
    // One of the window's write sequences ended. When it was the last one and an unload was put
    // off meanwhile, gives that unload, which the caller runs once it has said what it must.
    static std::function<void()> end(QObject& window, const QString& what);

    // The sequences in flight, the outermost first.
    const QStringList& sequences() const { return sequences_; }
    // Whether an unload of the window waits for the writes' end.
    bool closePending() const { return static_cast<bool>(unload_); }

signals:
    // An unload of the window was put off until the writes end.
    void closePutOff();

private:
    explicit WriteMark(QObject& window);
    friend bool PutOffUnload(QObject& window, std::function<void()> unload);

    QStringList sequences_;
    std::function<void()> unload_;
};

// Whether a write sequence of `window` is in flight: an unload of it now is put off.
bool WritesInFlight(const QObject& window);

// The registry's hook in its unload: true when `window` has writes in flight, so that `unload`
// is kept and runs when they end (a second request while one waits changes nothing).
bool PutOffUnload(QObject& window, std::function<void()> unload);

}  // namespace platform
