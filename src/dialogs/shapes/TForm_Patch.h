// The dialog that draws a patch as a wire grid.
//
// One instance, Form_Patch, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_Patch : public TDialogForm {
    Q_OBJECT
public:
    explicit TForm_Patch(QWidget* parent = nullptr);
    ~TForm_Patch() override;
};

extern TForm_Patch* Form_Patch;
