#pragma once

#include "link/HartResult.h"

// Whether the link itself failed on any exchange of a sequence: no answer or a broken frame
// (results 1001 to 1005). A response code of the transmitter is an answer, not a lost link.
struct LinkWatch {
    bool linkFailed = false;
    HartResult note(HartResult r) {
        if (r >= hart::TOO_MANY_CHARS && r <= hart::CSUM_ERROR) linkFailed = true;
        return r;
    }
};
