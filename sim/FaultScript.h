#pragma once

// Faults written as text, one a line, for nk-sim's fault script:
//   <fault> [value] [cmd=N] [mem=AREA:ADDRESS] [nth=N | first=N | from=N]
// Faults: silent, too-short N, truncated N, bad-checksum, garbage HEX.., late-start MS,
// gap MS [at=N], response-code N, comm-error N, device-status N, other-command N,
// address-byte N, burst-before, raw HEX.., busy-first MS, chatter MS
// (HEX bytes separated by commas, like 00,86,13).
// Numbers may be decimal or 0x hexadecimal; "#" starts a comment.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/Fault.h"

namespace sim {

struct ScriptedFault {
    Fault fault;
    Trigger trigger;
};

// False with a message naming the line when the text is not understood; nothing is returned then.
bool ParseFaultScript(std::string_view text, std::vector<ScriptedFault>& out, std::string& error);

// The script of the file at `path`, read through the programs' one door of files (a regular file
// of at most its cap). False with a message that names the file and says why: missing, no
// regular file, too large, unreadable, or not understood.
bool ReadFaultScript(const std::string& path, std::vector<ScriptedFault>& out, std::string& error);

}  // namespace sim
