// The dialog that draws a tapered helix, approximated piece by piece by arcs.
//
// One instance, Form_TaperHelix, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "dialogs/curves/CurveForms.h"
#include "widgets/Widgets.h"

class TForm_TaperHelix : public TFormShell<TForm_TaperHelix>, public TaperRoundForm {
    Q_OBJECT
public:
    explicit TForm_TaperHelix(QWidget* parent = nullptr);
};

extern TForm_TaperHelix* Form_TaperHelix;
