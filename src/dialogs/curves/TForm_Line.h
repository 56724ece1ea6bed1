// The dialog that draws or modifies a straight wire.
//
// One instance, Form_Line, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_Line : public TFormShell<TForm_Line> {
    Q_OBJECT
public:
    explicit TForm_Line(QWidget* parent = nullptr);
};

extern TForm_Line* Form_Line;
