#include "sim/NkSimProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

extern char** environ;

namespace sim {

NkSimProcess::~NkSimProcess() {
    stop();
}

bool NkSimProcess::start(const std::vector<std::string>& args) {
    std::vector<std::string> all{program_};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        error_ = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        pid_ = -1;
        error_ = std::string("nk-sim did not start: ") + std::strerror(spawned);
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
        pid_ = -1;
    }
    if (out_) {
        fclose(out_);
        out_ = nullptr;
    }
    return clean;
}

}  // namespace sim
