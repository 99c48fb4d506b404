// The pseudo-terminal server with a reader that stops reading its USB stream, and the test
// programs' children when the program that started them is killed.

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "TestPaths.h"
#include "sim/NkSimProcess.h"
#include "sim/PtyServer.h"
#include "sim/Simulator.h"

namespace {

using namespace std::chrono_literals;

volatile std::sig_atomic_t stopServing = 0;
extern "C" void OnStop(int) {
    stopServing = 1;
}

// A server thread over a simulator whose USB stream holds far more than a pseudo-terminal takes.
class StalledReader : public testing::Test {
protected:
    void SetUp() override {
        stopServing = 0;
        struct sigaction sa {};
        sa.sa_handler = OnStop;
        sigaction(SIGTERM, &sa, &previous_);
        std::string error;
        ASSERT_TRUE(server_.open(error)) << error;
        slave_ = open(server_.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(slave_, 0);
        termios t{};
        tcgetattr(slave_, &t);
        cfmakeraw(&t);
        tcsetattr(slave_, TCSANOW, &t);
    }

    void TearDown() override {
        if (thread_.joinable()) {
            stopServing = 1;
            pthread_kill(thread_.native_handle(), SIGTERM);
            thread_.join();
        }
        if (slave_ >= 0) close(slave_);
        sigaction(SIGTERM, &previous_, nullptr);
    }

    void stream(std::size_t bytes, std::int64_t inMs) {
        sim::LogMemory& m = sim_.state().logger.log;
        m.usbPending.assign(bytes, 0x5A);
        m.usbNextMs = platform::SystemClock().nowMs() + inMs;
    }

    void serve() {
        thread_ = std::thread([this] {
            pthread_getcpuclockid(pthread_self(), &cpuClock_);
            started_ = true;
            server_.serve(stopServing);
        });
        while (!started_) std::this_thread::sleep_for(1ms);
    }

    std::int64_t cpuMs() const {
        timespec t{};
        clock_gettime(cpuClock_, &t);
        return std::int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
    }

    int stops() {
        std::lock_guard lock(server_.mutex());
        return sim_.state().logger.log.stops;
    }

    sim::Simulator sim_;
    sim::PtyServer server_{sim_};
    int slave_ = -1;
    std::thread thread_;
    std::atomic<bool> started_ = false;
    clockid_t cpuClock_{};
    struct sigaction previous_ {};
};

TEST_F(StalledReader, WaitsForRoomReadsTheStopRequestAndEndsOnASignal) {
    stream(1 << 16, -10000);  // all of it due at once
    serve();
    // The line fills at once; from then on the server sleeps.
    pollfd filled{slave_, POLLIN, 0};
    ASSERT_EQ(poll(&filled, 1, 5000), 1);
    std::this_thread::sleep_for(200ms);
    const std::int64_t before = cpuMs();
    std::this_thread::sleep_for(500ms);
    EXPECT_LT(cpuMs() - before, 100) << "the server spins while the line is full";

    // The reader's stop request still gets through.
    const std::uint8_t stop[] = {0xD2, 0xD4};
    ASSERT_EQ(write(slave_, stop, sizeof stop), 2);
    const auto until = std::chrono::steady_clock::now() + 2s;
    while (stops() == 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(stops(), 1);

    // And a signal ends it at once.
    const auto asked = std::chrono::steady_clock::now();
    stopServing = 1;
    pthread_kill(thread_.native_handle(), SIGTERM);
    thread_.join();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);
}

TEST_F(StalledReader, AStreamDueLaterComesWithoutARequest) {
    stream(64, 200);
    serve();
    std::size_t got = 0;
    const auto until = std::chrono::steady_clock::now() + 2s;
    while (got < 64 && std::chrono::steady_clock::now() < until) {
        pollfd p{slave_, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        std::uint8_t buf[128];
        const ssize_t n = read(slave_, buf, sizeof buf);
        if (n > 0) got += std::size_t(n);
    }
    EXPECT_EQ(got, 64u);
}

// A test program killed outright (a time limit, Ctrl+C) takes its nk-sim with it. The killed
// program here is a child of this one, which adopts the orphans so that it can see them end.
TEST(TiedChild, NkSimEndsWithTheProgramThatStartedIt) {
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t program = fork();
    if (program == 0) {
        close(fds[0]);
        sim::NkSimProcess nkSim(TEST_BINARY_DIR "/bin/nk-sim");
        pid_t pid = nkSim.start({"--no-link"}) ? nkSim.pid() : -1;
        if (write(fds[1], &pid, sizeof pid) != sizeof pid) _exit(1);
        for (;;) pause();
    }
    close(fds[1]);
    pid_t nkSim = -1;
    ASSERT_EQ(read(fds[0], &nkSim, sizeof nkSim), ssize_t(sizeof nkSim));
    close(fds[0]);
    ASSERT_GT(nkSim, 0);
    kill(program, SIGKILL);
    waitpid(program, nullptr, 0);

    int status = 0;
    pid_t ended = 0;
    const auto until = std::chrono::steady_clock::now() + 5s;
    while ((ended = waitpid(nkSim, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(20ms);
    if (ended == 0) {
        kill(nkSim, SIGKILL);
        waitpid(nkSim, nullptr, 0);
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    ASSERT_EQ(ended, nkSim) << "nk-sim outlived the program that started it";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "it ends as on SIGTERM";
}

}  // namespace
