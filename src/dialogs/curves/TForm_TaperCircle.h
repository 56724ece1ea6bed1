// The dialog that draws a tapered circle.
//
// One instance, Form_TaperCircle, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "dialogs/curves/CurveForms.h"
#include "widgets/Widgets.h"

class TForm_TaperCircle : public TFormShell<TForm_TaperCircle>, public TaperRoundForm {
    Q_OBJECT
public:
    explicit TForm_TaperCircle(QWidget* parent = nullptr);
};

extern TForm_TaperCircle* Form_TaperCircle;
