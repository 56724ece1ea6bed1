// The dialog that copies the selected wires.
//
// One instance, Form_Copy, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_Copy : public TFormShell<TForm_Copy> {
    Q_OBJECT
public:
    explicit TForm_Copy(QWidget* parent = nullptr);
};

extern TForm_Copy* Form_Copy;
