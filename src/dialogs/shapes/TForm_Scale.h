// The dialog that scales the selected wires.
//
// One instance, Form_Scale, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_Scale : public TFormShell<TForm_Scale> {
    Q_OBJECT
public:
    explicit TForm_Scale(QWidget* parent = nullptr);
};

extern TForm_Scale* Form_Scale;
