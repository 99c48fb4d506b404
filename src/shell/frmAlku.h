#pragma once

#include "platform/WindowRegistry.h"

class ProgramContext;

// The start window of Kalvento.
class frmAlku : public platform::Form {
    Q_OBJECT
public:
    explicit frmAlku(ProgramContext& context);
    void Form_Load() override;

private:
    ProgramContext& ctx_;
};
