// The dialog that draws a cone as a wire grid.
//
// One instance, Form_Cone, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_Cone : public TFormShell<TForm_Cone> {
    Q_OBJECT
public:
    explicit TForm_Cone(QWidget* parent = nullptr);
};

extern TForm_Cone* Form_Cone;
