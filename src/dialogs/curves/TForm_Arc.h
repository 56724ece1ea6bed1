// The dialog that draws or modifies an arc.
//
// One instance, Form_Arc, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_Arc : public TFormShell<TForm_Arc> {
    Q_OBJECT
public:
    explicit TForm_Arc(QWidget* parent = nullptr);
};

extern TForm_Arc* Form_Arc;
