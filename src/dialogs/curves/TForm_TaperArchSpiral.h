// The dialog that draws a tapered Archimedean spiral.
//
// One instance, Form_TaperArchSpiral, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_TaperArchSpiral : public TFormShell<TForm_TaperArchSpiral> {
    Q_OBJECT
public:
    explicit TForm_TaperArchSpiral(QWidget* parent = nullptr);
};

extern TForm_TaperArchSpiral* Form_TaperArchSpiral;
