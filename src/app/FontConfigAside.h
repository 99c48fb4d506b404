#pragma once

#include <fontconfig/fontconfig.h>

#include <thread>

// Fontconfig reads its whole configuration when a window first lays out text: most of what a
// program's first window costs beyond a bare one. Made before the QApplication, this reads it on
// a thread of its own while Qt loads its platform plugin and connects to the display.
class FontConfigAside {
public:
    FontConfigAside() : reading_([] { FcInit(); }) {}
    ~FontConfigAside() { wait(); }
    FontConfigAside(const FontConfigAside&) = delete;
    FontConfigAside& operator=(const FontConfigAside&) = delete;

    // Called before the first text is laid out: Qt then finds the configuration read, where it
    // would otherwise read a second copy side by side.
    void wait() {
        if (reading_.joinable()) reading_.join();
    }

private:
    std::thread reading_;
};
