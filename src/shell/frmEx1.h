#pragma once

#include "ui/UiPictureForm.h"

// Example 1: the connection for the basic configuration and setup.
class frmEx1 : public PictureForm {
    Q_OBJECT
public:
    explicit frmEx1(ProgramContext& ctx);
};
