// The tables in which straight wires, sources and loads are typed.
//
// One instance, Form_TabularInput, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_TabularInput : public TFormShell<TForm_TabularInput> {
    Q_OBJECT
public:
    explicit TForm_TabularInput(QWidget* parent = nullptr);
};

extern TForm_TabularInput* Form_TabularInput;
