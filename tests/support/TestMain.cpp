// The main of every test program: the programs' offscreen application, then GoogleTest.
#include <gmock/gmock.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Application.h"

namespace {

// The offscreen platform's one screen, whose work area the windows fit: TEST_SCREEN names its size
// ("1920x1040"); by default the work area of a 1366 x 768 screen less a 40-px task bar, the
// smallest screen every window must serve. Written to a configuration file for the platform, which
// reads it while the application starts; the file goes once it is read.
std::string OffscreenScreen() {
    int width = 1366, height = 768 - 40;
    if (const char* size = std::getenv("TEST_SCREEN"); size && *size) {
        if (std::sscanf(size, "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
            std::fprintf(stderr, "TEST_SCREEN=%s is no size such as 1920x1040\n", size);
            std::exit(2);
        }
    }
    const char* folder = std::getenv("TMPDIR");
    std::string path = std::string(folder && *folder ? folder : "/tmp") + "/test-screen.XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) return {};
    const std::string json =
        "{\"screens\": [{\"name\": \"test\", \"x\": 0, \"y\": 0, \"width\": " + std::to_string(width) +
        ", \"height\": " + std::to_string(height) +
        ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}";
    const bool written = write(fd, json.data(), json.size()) == ssize_t(json.size());
    close(fd);
    if (!written) {
        unlink(path.c_str());
        return {};
    }
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    std::string screen;
    if (!platform || std::string(platform) == "offscreen") {
        screen = OffscreenScreen();
        setenv("QT_QPA_PLATFORM", (screen.empty() ? "offscreen" : "offscreen:configfile=" + screen).c_str(),
               1);
    }
    platform::Application app(argc, argv);
    if (!screen.empty()) {
        unlink(screen.c_str());
        setenv("QT_QPA_PLATFORM", "offscreen", 1);  // for the programs a test starts
    }
    QApplication::setQuitOnLastWindowClosed(false);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
