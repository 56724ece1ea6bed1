// The window that shows the results of the wire checks.
//
// One instance, Form_Check, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_Check : public TFormShell<TForm_Check> {
    Q_OBJECT
public:
    explicit TForm_Check(QWidget* parent = nullptr);
};

extern TForm_Check* Form_Check;
