#pragma once

#include "ui/UiPictureForm.h"

// Example 3: the connection for the range settings.
class frmEx3 : public PictureForm {
    Q_OBJECT
public:
    explicit frmEx3(ProgramContext& ctx);
};
