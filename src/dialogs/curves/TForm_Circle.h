// The dialog that draws or modifies a circle.
//
// One instance, Form_Circle, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_Circle : public TFormShell<TForm_Circle> {
    Q_OBJECT
public:
    explicit TForm_Circle(QWidget* parent = nullptr);
};

extern TForm_Circle* Form_Circle;
