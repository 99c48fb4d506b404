#include "sim/TiedChild.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace sim {

void TieToParent(pid_t parent) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent may have gone before the request took effect.
    if (getppid() != parent) _exit(127);
}

pid_t StartTiedChild(const std::vector<std::string>& argv, const std::vector<std::pair<int, int>>& dups) {
    if (argv.empty()) {
        errno = EINVAL;
        return -1;
    }
    // Everything the child needs is made before the fork: after it only async-signal-safe calls.
    std::vector<const char*> args;
    for (const std::string& a : argv) args.push_back(a.c_str());
    args.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    TieToParent(parent);
    for (const auto& [from, to] : dups)
        if (dup2(from, to) < 0) _exit(127);
    execv(args[0], const_cast<char* const*>(args.data()));
    _exit(127);
}

}  // namespace sim
