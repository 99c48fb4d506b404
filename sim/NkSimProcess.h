#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

namespace sim {

// The nk-sim program as a child process, for the tests and benchmarks on real
// pseudo-terminals. It is ended with SIGTERM when the object goes.
class NkSimProcess {
public:
    explicit NkSimProcess(std::string program) : program_(std::move(program)) {}
    ~NkSimProcess();
    NkSimProcess(const NkSimProcess&) = delete;
    NkSimProcess& operator=(const NkSimProcess&) = delete;

    // Starts nk-sim with `args` and reads its output up to the line that says it serves: by then
    // its pseudo-terminal and its port link exist. False, with the reason in error(), when it did
    // not start or stopped before serving.
    bool start(const std::vector<std::string>& args);
    // Ends it with SIGTERM and waits; true when it then exited with status 0.
    bool stop();

    // The pseudo-terminal's path: nk-sim's first line.
    const std::string& slavePath() const { return slavePath_; }
    // What it printed before it served.
    const std::string& output() const { return output_; }
    const std::string& error() const { return error_; }
    pid_t pid() const { return pid_; }

private:
    std::string program_;
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
    std::string slavePath_;
    std::string output_;
    std::string error_;
};

}  // namespace sim
