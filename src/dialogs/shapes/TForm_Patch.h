// The dialog that draws a patch as a wire grid.
//
// One instance, Form_Patch, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_Patch : public TFormShell<TForm_Patch> {
    Q_OBJECT
public:
    explicit TForm_Patch(QWidget* parent = nullptr);
};

extern TForm_Patch* Form_Patch;
