// The dialog that chooses one direction of the far-field grid.
//
// One instance, Form_FarFieldPoint, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_FarFieldPoint : public TFormShell<TForm_FarFieldPoint> {
    Q_OBJECT
public:
    explicit TForm_FarFieldPoint(QWidget* parent = nullptr);
};

extern TForm_FarFieldPoint* Form_FarFieldPoint;
