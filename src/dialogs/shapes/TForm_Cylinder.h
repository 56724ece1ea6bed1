// The dialog that draws a cylinder as a wire grid.
//
// One instance, Form_Cylinder, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_Cylinder : public TFormShell<TForm_Cylinder> {
    Q_OBJECT
public:
    explicit TForm_Cylinder(QWidget* parent = nullptr);
};

extern TForm_Cylinder* Form_Cylinder;
