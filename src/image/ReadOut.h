#pragma once

class ProgramContext;
class BusySteps;
struct LinkWatch;

struct ReadOutOutcome {
    // The link failed (no answer, a broken frame) on at least one exchange: the image holds
    // values of an earlier read-out where this one could not read them.
    bool linkFailed = false;
    // The link was lost: the exchanges after the loss were not sent.
    bool linkLost = false;
};

// Reads the whole configuration and identity of the connected transmitter, in one fixed
// sequence of exchanges, into the live device data and the configuration image, with the busy
// window's progress. Every exchange is made whatever the earlier ones returned, until the link is
// lost (the rest then fail at once); nothing is shown.
ReadOutOutcome ReadAllFromDevice(ProgramContext& ctx, BusySteps& busy);

// The second output's PV2 recipe (the one Cmd204Values.Pv2ActiveRecipe names, 5 or 6): its
// range, offset, gain and unit text, with a busy gauge of its own. A step of the read-out.
void ReadUserFunctionData(ProgramContext& ctx, BusySteps& busy, LinkWatch& watch);
