// The dialog that draws or modifies a circle, given by its centre, radius and
// orientation (angles or a normal vector) or by three points.
//
// One instance, Form_Circle, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "dialogs/curves/CurveForms.h"
#include "widgets/Widgets.h"

class TForm_Circle : public TFormShell<TForm_Circle>, public CircleForm {
    Q_OBJECT
public:
    explicit TForm_Circle(QWidget* parent = nullptr);
};

extern TForm_Circle* Form_Circle;
