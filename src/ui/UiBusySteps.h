#pragma once

#include <optional>

#include "image/BusySteps.h"
#include "shell/frmWait.h"

class ProgramContext;

// The read-out's busy steps on the shell's busy window.
class UiBusySteps : public BusySteps {
public:
    explicit UiBusySteps(ProgramContext& ctx);
    void begin(int steps) override;
    void step(int k) override;
    void end() override;
    void hideAfterWrite() override;

private:
    ProgramContext& ctx_;
    std::optional<BusyTransfer> transfer_;
};
