// nk-sim on its pseudo-terminal, driven with request bytes written by hand.

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TestPaths.h"
#include "sim/FaultScript.h"
#include "sim/NkSimProcess.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class NkSimProgram : public testing::Test {
protected:
    void start(const std::vector<std::string>& args) {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(nkSim.start(args)) << nkSim.error();
        slave = nkSim.slavePath();
        fd = open(slave.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0) << slave;
        termios t{};
        tcgetattr(fd, &t);
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
    }

    void TearDown() override {
        if (fd >= 0) close(fd);
        if (!slave.empty()) {
            EXPECT_TRUE(nkSim.stop()) << "ends cleanly on SIGTERM";
        }
    }

    // Reads until a whole answer frame is in, 300 ms pass without a byte, or 2 s in all.
    Bytes exchange(const Bytes& request) {
        EXPECT_EQ(write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
        Bytes got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!isWholeFrame(got) && std::chrono::steady_clock::now() < end) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 300) <= 0) break;
            std::uint8_t buf[256];
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0) break;
            got.insert(got.end(), buf, buf + n);
        }
        return got;
    }

    // Preambles, delimiter, address (1 or 5 bytes), command, byte count, its data, check byte.
    static bool isWholeFrame(const Bytes& b) {
        std::size_t d = 0;
        while (d < b.size() && b[d] == 0xFF) ++d;
        const std::size_t count = d + ((d < b.size() && (b[d] & 0x80)) ? 7 : 3);
        return count < b.size() && b.size() >= count + b[count] + 2;
    }

    QTemporaryDir dir;
    sim::NkSimProcess nkSim{TEST_BINARY_DIR "/bin/nk-sim"};
    std::string slave;
    int fd = -1;
};

// The NK profile: the maker's code (build setting, 0xB1 by default), device type 0x51, id 01 23 45.
// The check bytes below were worked out for 0xB1; another code changes each of them by M ^ 0xB1.
constexpr std::uint8_t M = KALVENTO_MAKER_CODE;
constexpr std::uint8_t D = M ^ 0xB1;
TEST_F(NkSimProgram, AnswersHandWrittenRequestsAndLinksThePort) {
    const std::string folder = dir.path().toStdString();
    start({"--data-folder", folder, "--port", "12"});
    EXPECT_EQ(std::filesystem::read_symlink(folder + "/ports/COM12"), slave);

    // Short poll of address 0 and its trailing byte.
    const Bytes poll = exchange({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00});
    const Bytes pollAnswer{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x06, 0x00, 0x00, 0x0E, 0x00, 0x00, 0xFE,
                           M,    0x51, 0x05, 0x05, 0x02, 0x03, 0x01, 0x00, 0x01, 0x23, 0x45, 0x71 ^ D};
    EXPECT_EQ(poll, pollAnswer);

    // Long frame: read 12:0 (the firmware date 20161214 = 0x0133A2BE) with command 151.
    const Bytes read = exchange({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x82, M,    0x51, 0x01, 0x23,     0x45, 0x97,
                                 0x08, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x01, 0x93 ^ D, 0x00});
    const Bytes readAnswer{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x86, M,    0x51, 0x01, 0x23,
                           0x45, 0x97, 0x06, 0x00, 0x00, 0xBE, 0xA2, 0x33, 0x01, 0xBE ^ D};
    EXPECT_EQ(read, readAnswer);

    // A wrong check byte gets no answer.
    EXPECT_TRUE(exchange({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00}).empty());
}

// How often the process went to sleep of its own accord and how much processor time it used,
// from its own accounting. Switches forced on it (another process taking the processor, as on a
// loaded test machine) are not counted: they say nothing of how it waits.
struct Activity {
    long wakeUps = 0;
    long cpuTicks = 0;
};

Activity ActivityOf(pid_t pid) {
    Activity a;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) a.wakeUps = std::stol(line.substr(line.find(':') + 1));
    std::ifstream statFile("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    // After the command name in parentheses: state is field 3, utime 14, stime 15.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15) a.cpuTicks += std::stol(field);
    return a;
}

// Idle, nk-sim sleeps until a request comes; in burst mode it wakes for each frame, not more.
TEST_F(NkSimProgram, SleepsWhileIdleAndWakesForItsBurstFrames) {
    start({"--no-link"});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // done with starting up
    const Activity before = ActivityOf(nkSim.pid());
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    const Activity after = ActivityOf(nkSim.pid());
    EXPECT_LE(after.wakeUps - before.wakeUps, 3) << "a loop that wakes on a time-out";
    const long fiftyMs = sysconf(_SC_CLK_TCK) / 20;
    EXPECT_LE(after.cpuTicks - before.cpuTicks, fiftyMs) << "a loop that never sleeps";

    // Still awake to a request after the long sleep.
    const Bytes poll{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00};
    EXPECT_FALSE(exchange(poll).empty());
}

TEST_F(NkSimProgram, BurstFramesComeOnTimeWithoutPolling) {
    start({"--no-link", "--burst", "3", "--burst-period", "200"});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // done with starting up
    const Activity before = ActivityOf(nkSim.pid());
    Bytes got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        std::uint8_t buf[256];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) got.insert(got.end(), buf, buf + n);
    }
    // Four or five frames in a second, each a wake-up or two, not one every few milliseconds.
    long frames = 0;  // preambles followed by a burst frame's delimiter
    for (std::size_t i = 1; i < got.size(); ++i)
        frames += got[i - 1] == 0xFF && (got[i] == 0x01 || got[i] == 0x81);
    EXPECT_GE(frames, 4);
    const Activity after = ActivityOf(nkSim.pid());
    EXPECT_LE(after.wakeUps - before.wakeUps, 15);
    EXPECT_LE(after.cpuTicks - before.cpuTicks, sysconf(_SC_CLK_TCK) / 10) << "a loop that never sleeps";
}

TEST_F(NkSimProgram, TakesWriteProtectionBurstAndAFaultScript) {
    const std::string script = dir.filePath("faults.txt").toStdString();
    FILE* f = fopen(script.c_str(), "w");
    fputs("# the first poll goes unanswered\nsilent cmd=0 nth=1\n", f);
    fclose(f);
    start({"--no-link", "--write-protect", "--burst", "3", "--burst-period", "5000", "--faults", script});

    const Bytes poll{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00};
    EXPECT_TRUE(exchange(poll).empty());
    const Bytes answer = exchange(poll);
    ASSERT_GE(answer.size(), 7u);
    EXPECT_EQ(answer[6], 0x40) << "burst bit in the short answer";

    // Write 1 to 3:525: response code 7 while protected.
    Bytes write{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x82, M,    0x51, 0x01, 0x23, 0x45,
                0x96, 0x09, 0x03, 0x00, 0x0D, 0x02, 0x00, 0x00, 0x01, 0x01, 0x01};
    std::uint8_t x = 0;
    for (std::size_t i = 5; i < write.size(); ++i) x ^= write[i];
    write.push_back(x);
    write.push_back(0x00);
    const Bytes refused = exchange(write);
    ASSERT_EQ(refused.size(), 5u + 6 + 2 + 2 + 1);
    EXPECT_EQ(refused[13], 7);
}

// The help names the fault script's format, and its example is a script the program takes.
TEST_F(NkSimProgram, HelpExplainsTheFaultScriptWithAnExampleThatParses) {
    FILE* p = popen(TEST_BINARY_DIR "/bin/nk-sim --help", "r");
    ASSERT_NE(p, nullptr);
    std::string help;
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) help.append(buf, n);
    EXPECT_EQ(WEXITSTATUS(pclose(p)), 0);

    for (const char* word :
         {"--faults FILE", "silent",        "too-short",    "truncated",     "bad-checksum",
          "garbage",       "late-start",    "gap",          "response-code", "comm-error",
          "device-status", "other-command", "address-byte", "burst-before",  "raw",
          "cmd=",          "mem=",          "nth=",         "first=",        "from="})
        EXPECT_NE(help.find(word), std::string::npos) << word;
    const auto example = help.find("Example:\n");
    ASSERT_NE(example, std::string::npos) << help;
    std::vector<sim::ScriptedFault> faults;
    std::string error;
    EXPECT_TRUE(sim::ParseFaultScript(help.substr(example + 9), faults, error)) << error;
    EXPECT_EQ(faults.size(), 4u);
}

TEST_F(NkSimProgram, RefusesUnknownOptionsAndAFolderAsFaultScript) {
    for (const std::string& args : {std::string("--profile nx --no-link"), "--no-link --faults " + dir.path().toStdString()}) {
        const std::string exe = TEST_BINARY_DIR "/bin/nk-sim " + args + " 2>/dev/null";
        EXPECT_EQ(WEXITSTATUS(std::system(exe.c_str())), 2) << args;
    }
}

}  // namespace
