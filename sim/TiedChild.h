#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace sim {

// Children of the test programs (nk-sim, an X server, the program under test) end with the
// program that started them: the kernel sends them SIGTERM when it goes, also when it is killed
// (a time limit, Ctrl+C), so a stopped test run leaves no servers behind.

// To call in the child between fork and exec (async-signal-safe): asks for SIGTERM when the
// parent `parent` goes, and ends the child at once when it is already gone.
void TieToParent(pid_t parent);

// Starts `argv` (argv[0] a path) as such a child, its descriptors `dups` (from, to) set first.
// The child's pid, or -1 with errno set.
pid_t StartTiedChild(const std::vector<std::string>& argv, const std::vector<std::pair<int, int>>& dups = {});

}  // namespace sim
