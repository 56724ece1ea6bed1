// The dialog that stacks copies of the selected wires.
//
// One instance, Form_Stack, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_Stack : public TFormShell<TForm_Stack> {
    Q_OBJECT
public:
    explicit TForm_Stack(QWidget* parent = nullptr);
};

extern TForm_Stack* Form_Stack;
