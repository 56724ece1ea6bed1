// The dialog that draws a paraboloid as a wire grid.
//
// One instance, Form_Paraboloid, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_Paraboloid : public TFormShell<TForm_Paraboloid> {
    Q_OBJECT
public:
    explicit TForm_Paraboloid(QWidget* parent = nullptr);
};

extern TForm_Paraboloid* Form_Paraboloid;
