// The dialog that draws or modifies a helix, given by its start, radius,
// pitch and turns about an axis (angles or a vector), or by its start and end.
//
// One instance, Form_Helix, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "dialogs/curves/CurveForms.h"
#include "widgets/Widgets.h"

class TForm_Helix : public TFormShell<TForm_Helix>, public HelixForm {
    Q_OBJECT
public:
    explicit TForm_Helix(QWidget* parent = nullptr);
};

extern TForm_Helix* Form_Helix;
