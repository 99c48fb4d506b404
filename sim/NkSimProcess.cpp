/*
 * Starts the program with its output on a pipe and reads lines until one contains "serving". The
 * object then holds the child and the pipe until stop, which the destructor also calls, ends both.
 */
#include "sim/NkSimProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sim/TiedChild.h"

namespace sim {

NkSimProcess::~NkSimProcess() {
    stop();
}

bool NkSimProcess::start(const std::vector<std::string>& args) {
    std::vector<std::string> all{program_};
    all.insert(all.end(), args.begin(), args.end());
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        error_ = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    pid_ = StartTiedChild(all, {{pipeFds[1], 1}});
    // Kept before close, which may change errno.
    const int spawnError = errno;
    // With this copy of the write end open, fgets would wait forever on a child that died instead
    // of seeing the end.
    close(pipeFds[1]);
    if (pid_ < 0) {
        close(pipeFds[0]);
        error_ = std::string("nk-sim did not start: ") + std::strerror(spawnError);
        return false;
    }
    out_ = fdopen(pipeFds[0], "r");

    char line[512];
    while (fgets(line, sizeof line, out_)) {
        output_ += line;
        if (slavePath_.empty()) {
            slavePath_ = line;
            slavePath_.erase(slavePath_.find_last_not_of('\n') + 1);
        }
        if (std::strstr(line, "serving")) return true;
    }
    error_ = "nk-sim stopped before serving: " + output_;
    return false;
}

bool NkSimProcess::stop() {
    bool clean = false;
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        // A second call, such as the destructor's after an explicit stop, then signals nothing and
        // returns false.
        pid_ = -1;
    }
    if (out_) {
        fclose(out_);
        out_ = nullptr;
    }
    return clean;
}

}  // namespace sim
