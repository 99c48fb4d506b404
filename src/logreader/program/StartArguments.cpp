/*
 * Copies up to three arguments into their slots, cutting long ones; a null or missing argument
 * leaves its slot empty.
 */
#include "logreader/program/StartArguments.h"

#include <cstring>

StartArguments StartArguments::FromArgv(int argc, const char* const* argv) {
    StartArguments args;
    args.Count = argc;
    for (int i = 0; i < argc && i < int(args.Entry.size()); ++i) {
        if (argv[i]) args.Entry[std::size_t(i)].assign(argv[i], strnlen(argv[i], kEntryLength));
    }
    return args;
}
