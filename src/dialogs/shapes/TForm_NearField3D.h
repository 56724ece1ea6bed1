// The dialog that chooses a plane of the near-field grid.
//
// One instance, Form_NearField3D, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_NearField3D : public TFormShell<TForm_NearField3D> {
    Q_OBJECT
public:
    explicit TForm_NearField3D(QWidget* parent = nullptr);
};

extern TForm_NearField3D* Form_NearField3D;
