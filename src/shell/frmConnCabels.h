#pragma once

#include "ui/UiPictureForm.h"

// How to connect the cables for a firmware update.
class frmConnCabels : public PictureForm {
    Q_OBJECT
public:
    explicit frmConnCabels(ProgramContext& ctx);
    void Form_Load() override;
};
