// The dialog that rotates the selected wires about an axis.
//
// One instance, Form_Rotate, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_Rotate : public TFormShell<TForm_Rotate> {
    Q_OBJECT
public:
    explicit TForm_Rotate(QWidget* parent = nullptr);
};

extern TForm_Rotate* Form_Rotate;
