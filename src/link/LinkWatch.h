#pragma once

#include "link/HartResult.h"
#include "link/LostLink.h"

// Whether the link itself failed on any exchange of a sequence: no answer or a broken frame
// (results 1001, 1002 and 1005). A response code of the transmitter is an answer, and a refused
// nested call (1003) or a request that could not be built (1004) sent nothing: not a lost link.
struct LinkWatch {
    bool linkFailed = false;
    HartResult note(HartResult r) {
        if (IsUnanswered(r)) linkFailed = true;
        return r;
    }
};
