// The dialog that draws a tapered straight wire: a line cut into pieces whose
// radius and coating change linearly from the first to the last.
//
// One instance, Form_TaperLine, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "dialogs/curves/CurveForms.h"
#include "widgets/Widgets.h"

class TForm_TaperLine : public TFormShell<TForm_TaperLine>, public TaperLineForm {
    Q_OBJECT
public:
    explicit TForm_TaperLine(QWidget* parent = nullptr);
};

extern TForm_TaperLine* Form_TaperLine;
