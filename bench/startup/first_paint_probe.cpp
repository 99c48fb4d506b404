// Loaded into a program with LD_PRELOAD by the start-up benchmark: at the first paint of any of its
// windows it writes the monotonic time (nanoseconds) into the file FIRST_PAINT_FILE names, then
// ends the program as if the user closed it at once: its event loop ends and it tears down as
// usual. A program that paints before its event loop runs (Fervelo's splash, which its set-up keeps
// up for four seconds) ends there through exit(). With FIRST_PAINT_EXIT=now set every program ends
// at once after its first paint, without tearing down: what ran is then what its first paint
// took. The programs themselves are not changed.

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

namespace {

class FirstPaint : public QObject {
protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::Paint && receiver->isWidgetType() && !seen_) {
            seen_ = true;
            // After the paint: by then the window's picture has gone to the X server.
            QTimer::singleShot(0, QCoreApplication::instance(), [] {
                timespec now{};
                clock_gettime(CLOCK_MONOTONIC, &now);
                if (const char* path = std::getenv("FIRST_PAINT_FILE")) {
                    if (FILE* f = std::fopen(path, "w")) {
                        std::fprintf(f, "%lld\n",
                                     static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
                        std::fclose(f);
                    }
                }
                const char* exit = std::getenv("FIRST_PAINT_EXIT");
                if (exit && std::string_view(exit) == "now")
                    std::_Exit(0);
                else if (QThread::currentThread()->loopLevel() > 0)
                    QCoreApplication::exit(0);
                else
                    std::exit(0);
            });
        }
        return false;
    }

private:
    bool seen_ = false;
};

void Install() {
    QCoreApplication::instance()->installEventFilter(new FirstPaint);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(Install)
