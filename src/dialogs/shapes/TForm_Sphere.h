// The dialog that draws a sphere as a wire grid.
//
// One instance, Form_Sphere, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_Sphere : public TFormShell<TForm_Sphere> {
    Q_OBJECT
public:
    explicit TForm_Sphere(QWidget* parent = nullptr);
};

extern TForm_Sphere* Form_Sphere;
