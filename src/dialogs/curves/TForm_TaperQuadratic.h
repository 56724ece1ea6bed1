// The dialog that draws a tapered second-order curve through three points.
//
// One instance, Form_TaperQuadratic, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "dialogs/curves/CurveForms.h"
#include "widgets/Widgets.h"

class TForm_TaperQuadratic : public TFormShell<TForm_TaperQuadratic>, public TaperThreePointForm {
    Q_OBJECT
public:
    explicit TForm_TaperQuadratic(QWidget* parent = nullptr);
};

extern TForm_TaperQuadratic* Form_TaperQuadratic;
