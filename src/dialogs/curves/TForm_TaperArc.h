// The dialog that draws a tapered circular arc through three points.
//
// One instance, Form_TaperArc, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "dialogs/curves/CurveForms.h"
#include "widgets/Widgets.h"

class TForm_TaperArc : public TFormShell<TForm_TaperArc>, public TaperThreePointForm {
    Q_OBJECT
public:
    explicit TForm_TaperArc(QWidget* parent = nullptr);
};

extern TForm_TaperArc* Form_TaperArc;
