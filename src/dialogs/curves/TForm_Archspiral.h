// The dialog that draws or modifies an Archimedean spiral.
//
// One instance, Form_Archspiral, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "dialogs/curves/CurveForms.h"
#include "widgets/Widgets.h"

class TForm_Archspiral : public TFormShell<TForm_Archspiral>, public SpiralForm {
    Q_OBJECT
public:
    explicit TForm_Archspiral(QWidget* parent = nullptr);
};

extern TForm_Archspiral* Form_Archspiral;
