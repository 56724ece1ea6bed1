// The dialog that draws or modifies a logarithmic spiral.
//
// One instance, Form_Logspiral, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "dialogs/curves/CurveForms.h"
#include "widgets/Widgets.h"

class TForm_Logspiral : public TFormShell<TForm_Logspiral>, public SpiralForm {
    Q_OBJECT
public:
    explicit TForm_Logspiral(QWidget* parent = nullptr);
};

extern TForm_Logspiral* Form_Logspiral;
