// The dialog that draws or modifies a second-order curve through a start, a
// second and an end point.
//
// One instance, Form_Quadratic, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "dialogs/curves/CurveForms.h"
#include "widgets/Widgets.h"

class TForm_Quadratic : public TFormShell<TForm_Quadratic>, public ThreePointForm {
    Q_OBJECT
public:
    explicit TForm_Quadratic(QWidget* parent = nullptr);
};

extern TForm_Quadratic* Form_Quadratic;
