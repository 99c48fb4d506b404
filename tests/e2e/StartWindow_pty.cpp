// The user's first path: the simulated transmitter on a pseudo-terminal behind ports/COMn,
// setup.stp naming that port, and the start window's Start button.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstdio>
#include <string>
#include <vector>

#include "link/modCOMM.h"
#include "shell/StartupFiles.h"
#include "shell/frmAlku.h"
#include "support/kalvento/KalventoTest.h"

extern char** environ;

namespace {

constexpr int kPort = 7;

class StartOnPseudoTerminal : public testkit::KalventoTest {
protected:
    // Starts nk-sim and waits for its first line: by then its port link exists.
    void startSimulator() {
        QDir().mkpath(dataFolder());
        std::vector<std::string> args = {TEST_BINARY_DIR "/bin/nk-sim", "--data-folder",
                                         dataFolder().toStdString(), "--port", std::to_string(kPort)};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        ASSERT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        output_ = fdopen(out[0], "r");
        char line[256] = {};
        ASSERT_NE(fgets(line, sizeof line, output_), nullptr) << "nk-sim printed nothing";
    }

    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        if (output_) fclose(output_);
    }

    pid_t pid_ = -1;
    FILE* output_ = nullptr;
};

TEST_F(StartOnPseudoTerminal, StartConnectsTheSimulatedTransmitter) {
    startSimulator();
    ASSERT_TRUE(WriteSetupStp(dataFolder(), QString::number(kPort), 0));
    auto* alku = ctx->windows().show<frmAlku>();
    alku->findChild<QPushButton*>("cmdLe_Smart")->click();

    EXPECT_EQ(alku->startStatus().PortStatus, "ok");
    EXPECT_EQ(alku->startStatus().IdentStatus, "ok");
    EXPECT_TRUE(alku->findChild<QPushButton*>("cmdConfiguration")->isVisible());
    EXPECT_TRUE(alku->txtResponse->toPlainText().contains("NKM,  Serial no.  74565. COM7"))
        << alku->txtResponse->toPlainText().toStdString();
    EXPECT_TRUE(ctx->serial().IsMarkedOpen(kPort));
}

}  // namespace
