#pragma once

#include <array>
#include <string>

// The program's start arguments as Fervelo keeps them: the program path, the port ("COM" and a
// number) and the connection type ("HART" or "USB"), each cut to 32 characters; the count is the
// argument count as passed, program path included. Further arguments are not kept.
struct StartArguments {
    static constexpr std::size_t kEntryLength = 32;

    std::array<std::string, 3> Entry;
    int Count = 0;

    static StartArguments FromArgv(int argc, const char* const* argv);
};
