#pragma once

#include "ui/UiPictureForm.h"

// Example 2: the connection for the 4 to 20 mA output trim.
class frmEx2 : public PictureForm {
    Q_OBJECT
public:
    explicit frmEx2(ProgramContext& ctx);
};
