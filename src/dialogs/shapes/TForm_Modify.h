// The dialog that changes attributes of many wires at once.
//
// One instance, Form_Modify, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_Modify : public TFormShell<TForm_Modify> {
    Q_OBJECT
public:
    explicit TForm_Modify(QWidget* parent = nullptr);
};

extern TForm_Modify* Form_Modify;
