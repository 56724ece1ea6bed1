// The dialog that draws or modifies a circular arc through three points, or
// from its start about a centre towards an end direction.
//
// One instance, Form_Arc, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "dialogs/curves/CurveForms.h"
#include "widgets/Widgets.h"

class TForm_Arc : public TFormShell<TForm_Arc>, public ThreePointForm {
    Q_OBJECT
public:
    explicit TForm_Arc(QWidget* parent = nullptr);
};

extern TForm_Arc* Form_Arc;
