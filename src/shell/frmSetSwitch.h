#pragma once

#include "ui/UiPictureForm.h"

// How to set the transmitter's switch for a firmware update.
class frmSetSwitch : public PictureForm {
    Q_OBJECT
public:
    explicit frmSetSwitch(ProgramContext& ctx);
};
