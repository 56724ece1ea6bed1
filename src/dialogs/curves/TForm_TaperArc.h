// The dialog that draws a tapered arc.
//
// One instance, Form_TaperArc, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_TaperArc : public TFormShell<TForm_TaperArc> {
    Q_OBJECT
public:
    explicit TForm_TaperArc(QWidget* parent = nullptr);
};

extern TForm_TaperArc* Form_TaperArc;
