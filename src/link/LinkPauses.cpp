/*
 * Matches the command number as exact text, so "03" would get the default 300 ms, not 500.
 */
#include "link/LinkPauses.h"

#include "platform/Clock.h"

int PauseAfterAnswerMs(std::string_view cmdText) {
    if (cmdText == "3" || cmdText == "12" || cmdText == "15" || cmdText == "204") return 500;
    if (cmdText == "18" || cmdText == "20" || cmdText == "22") return 1000;
    return 300;
}

void WaitMs(platform::Clock& clock, std::int32_t ms) {
    clock.sleepMs(ms);
}
