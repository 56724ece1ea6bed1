// The dialog that draws a tapered logarithmic spiral, approximated piece by
// piece by arcs.
//
// One instance, Form_TaperLogSpiral, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "dialogs/curves/CurveForms.h"
#include "widgets/Widgets.h"

class TForm_TaperLogSpiral : public TFormShell<TForm_TaperLogSpiral>, public TaperRoundForm {
    Q_OBJECT
public:
    explicit TForm_TaperLogSpiral(QWidget* parent = nullptr);
};

extern TForm_TaperLogSpiral* Form_TaperLogSpiral;
