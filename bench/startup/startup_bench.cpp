// How long Kalvento and Fervelo take to show their first window, against a bare Qt window
// (bare_window: a QApplication and one empty QWidget) on the same X server.
//
//   startup_bench [--runs N] [--display :D] [--instructions]
//
// Starts its own Xvfb unless a display is given. Each program is started N times (after one
// start that is not counted), the three in turn, with first_paint_probe preloaded: the probe ends
// each program at its first paint. Wall time is from the start of the process to its exit; first
// paint from the start of the process to the end of its first paint. Prints the fastest, median
// and slowest run and each program's medians as multiples of the bare window's.
//
// Times depend on what else the machine does; --instructions instead starts each program twice
// under valgrind's callgrind and prints the instructions it ran up to its first paint (ended
// there at once) and up to its exit, which do not.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

double NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Program {
    std::string name;
    std::string path;
    std::vector<double> wall;
    std::vector<double> firstPaint;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Starts Xvfb on the first free display; its process and the display's name.
bool StartXvfb(pid_t& pid, std::string& display) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args{"Xvfb", "-displayfd",   fd,          "-screen",
                                  "0",    "1280x1024x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return false;
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return false;
    display = ":" + number;
    return true;
}

// One start, after the words of `before` (a program that runs it) when given: the wall time and
// the first paint in milliseconds, or false when the program failed or did not paint within 60 s.
// The program's error output goes to `errors`.
bool Run(const Program& p, const std::vector<std::string>& env, const std::string& paintFile, double& wall,
         double& firstPaint, std::vector<std::string> before = {}, const std::string& errors = "/dev/null") {
    fs::remove(paintFile);
    std::vector<char*> envp;
    std::vector<std::string> envCopy = env;
    for (std::string& e : envCopy) envp.push_back(e.data());
    envp.push_back(nullptr);
    before.push_back(p.path);
    std::vector<char*> argv;
    for (std::string& a : before) argv.push_back(a.data());
    argv.push_back(nullptr);

    sigset_t child, none;
    sigemptyset(&child);
    sigaddset(&child, SIGCHLD);
    sigemptyset(&none);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setsigmask(&attributes, &none);  // this process blocks SIGCHLD to wait for it
    const double start = NowMs();
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) return false;
    timespec limit{60, 0};
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (sigtimedwait(&child, nullptr, &limit) < 0 && errno == EAGAIN) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return false;
        }
    }
    wall = NowMs() - start;
    std::ifstream in(paintFile);
    long long ns = 0;
    if (!(in >> ns) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    firstPaint = double(ns) / 1e6 - start;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 20;
    bool instructions = false;
    std::string display;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--display" && i + 1 < argc) {
            display = argv[++i];
        } else if (a == "--instructions") {
            instructions = true;
        } else {
            std::fprintf(stderr, "usage: startup_bench [--runs N] [--display :D] [--instructions]\n");
            return 2;
        }
    }
    const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    const fs::path probe = bin.parent_path() / "lib" / "libfirst_paint_probe.so";
    std::vector<Program> programs{{"bare window", (bin / "bare_window").string(), {}, {}},
                                  {"Kalvento", (bin / "kalvento").string(), {}, {}},
                                  {"Fervelo", (bin / "fervelo").string(), {}, {}}};
    for (const Program& p : programs)
        if (!fs::exists(p.path)) {
            std::fprintf(stderr, "startup_bench: %s is missing\n", p.path.c_str());
            return 1;
        }

    pid_t xvfb = -1;
    if (display.empty() && !StartXvfb(xvfb, display)) {
        std::fprintf(stderr, "startup_bench: Xvfb did not start (install xvfb, or give --display)\n");
        return 1;
    }
    sigset_t child;
    sigemptyset(&child);
    sigaddset(&child, SIGCHLD);
    sigprocmask(SIG_BLOCK, &child, nullptr);

    char folderTemplate[] = "/tmp/startup_bench.XXXXXX";
    const fs::path folder = mkdtemp(folderTemplate);
    const std::string paintFile = (folder / "first-paint").string();
    std::vector<std::string> env;
    const auto setHere = [](const std::string& entry) {
        for (const char* name : {"DISPLAY=", "QT_QPA_PLATFORM=", "LD_PRELOAD=", "NKAPPDATA=",
                                 "FERVELOAPPDATA=", "XDG_RUNTIME_DIR="})
            if (entry.rfind(name, 0) == 0) return true;
        return false;
    };
    for (char** e = environ; *e; ++e)
        if (!setHere(*e)) env.push_back(*e);
    env.push_back("DISPLAY=" + display);
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back("LD_PRELOAD=" + probe.string());
    env.push_back("FIRST_PAINT_FILE=" + paintFile);
    env.push_back("NKAPPDATA=" + (folder / "NkAppData").string());
    env.push_back("FERVELOAPPDATA=" + (folder / "FerveloAppData").string());
    fs::create_directory(folder / "runtime");
    fs::permissions(folder / "runtime", fs::perms::owner_all);
    env.push_back("XDG_RUNTIME_DIR=" + (folder / "runtime").string());

    int failed = 0;
    double wall = 0, paint = 0;
    // The first start makes the data folders and fills the system's caches.
    for (Program& p : programs)
        if (!Run(p, env, paintFile, wall, paint)) {
            std::fprintf(stderr, "startup_bench: %s did not start and paint\n", p.name.c_str());
            ++failed;
        }
    // Instructions up to the first paint and up to the exit, for each program.
    std::vector<std::pair<long long, long long>> counts;
    const std::string callgrindLog = (folder / "callgrind.log").string();
    const auto countInstructions = [&](const Program& p, const std::vector<std::string>& runEnv) {
        long long count = -1;
        if (Run(p, runEnv, paintFile, wall, paint,
                {"valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"}, callgrindLog)) {
            std::ifstream log(callgrindLog);
            std::string line;
            while (std::getline(log, line))
                if (const auto at = line.find("Collected : "); at != std::string::npos)
                    count = std::atoll(&line[at + 12]);
        }
        if (count < 0) {
            std::fprintf(stderr, "startup_bench: %s did not run under valgrind\n", p.name.c_str());
            ++failed;
        }
        return count;
    };
    std::vector<std::string> endAtPaint = env;
    endAtPaint.push_back("FIRST_PAINT_EXIT=now");
    for (Program& p : programs) {
        if (!instructions || failed) break;
        counts.emplace_back(countInstructions(p, endAtPaint), countInstructions(p, env));
    }
    for (int r = 0; r < runs && failed == 0 && !instructions; ++r)
        for (Program& p : programs) {
            if (!Run(p, env, paintFile, wall, paint)) {
                std::fprintf(stderr, "startup_bench: %s did not start and paint\n", p.name.c_str());
                ++failed;
                continue;
            }
            p.wall.push_back(wall);
            p.firstPaint.push_back(paint);
        }
    if (xvfb > 0) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
    fs::remove_all(folder);
    if (failed) return 1;

    if (instructions) {
        std::printf("instructions in millions, up to the first paint and up to the exit\n");
        std::printf("%-12s %12s %8s %12s %8s\n", "program", "first paint", "x bare", "exit", "x bare");
        for (std::size_t i = 0; i < programs.size(); ++i)
            std::printf("%-12s %12.1f %8.2f %12.1f %8.2f\n", programs[i].name.c_str(),
                        double(counts[i].first) / 1e6, double(counts[i].first) / double(counts[0].first),
                        double(counts[i].second) / 1e6, double(counts[i].second) / double(counts[0].second));
        return 0;
    }
    const double bareWall = Median(programs[0].wall), barePaint = Median(programs[0].firstPaint);
    std::printf("%d starts each on %s; milliseconds, min / median / max, and the medians as multiples\n",
                runs, display.c_str());
    std::printf("of the bare window's\n");
    std::printf("%-12s %22s %8s %22s %8s\n", "program", "wall", "x bare", "first paint", "x bare");
    const auto spread = [](const std::vector<double>& v) {
        char text[64];
        std::snprintf(text, sizeof text, "%6.1f /%6.1f /%6.1f", *std::min_element(v.begin(), v.end()),
                      Median(v), *std::max_element(v.begin(), v.end()));
        return std::string(text);
    };
    for (const Program& p : programs)
        std::printf("%-12s %22s %8.2f %22s %8.2f\n", p.name.c_str(), spread(p.wall).c_str(),
                    Median(p.wall) / bareWall, spread(p.firstPaint).c_str(), Median(p.firstPaint) / barePaint);
    return 0;
}
