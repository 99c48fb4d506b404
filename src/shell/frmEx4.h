#pragma once

#include "ui/UiPictureForm.h"

// Example 4: the connection of a transmitter that stays on its automation system.
class frmEx4 : public PictureForm {
    Q_OBJECT
public:
    explicit frmEx4(ProgramContext& ctx);
};
