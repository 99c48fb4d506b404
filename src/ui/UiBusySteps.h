#pragma once

#include <optional>

#include "ui/BusySteps.h"
#include "ui/frmWait.h"

class ProgramContext;

// The read-out's busy steps on the window kit's busy window.
class UiBusySteps : public BusySteps {
public:
    explicit UiBusySteps(ProgramContext& ctx);
    void begin(int steps) override;
    void step(int k) override;
    void stepWrite(int k) override;
    void end() override;
    void hideAfterWrite() override;

private:
    ProgramContext& ctx_;
    std::optional<BusyTransfer> transfer_;
};
