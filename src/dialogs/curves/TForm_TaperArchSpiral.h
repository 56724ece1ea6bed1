// The dialog that draws a tapered Archimedean spiral, approximated piece by
// piece by arcs.
//
// One instance, Form_TaperArchSpiral, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "dialogs/curves/CurveForms.h"
#include "widgets/Widgets.h"

class TForm_TaperArchSpiral : public TFormShell<TForm_TaperArchSpiral>, public TaperRoundForm {
    Q_OBJECT
public:
    explicit TForm_TaperArchSpiral(QWidget* parent = nullptr);
};

extern TForm_TaperArchSpiral* Form_TaperArchSpiral;
