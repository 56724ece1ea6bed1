// The dialog that moves the selected wires.
//
// One instance, Form_Move, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_Move : public TFormShell<TForm_Move> {
    Q_OBJECT
public:
    explicit TForm_Move(QWidget* parent = nullptr);
};

extern TForm_Move* Form_Move;
