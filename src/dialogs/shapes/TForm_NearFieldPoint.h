// The dialog that chooses one point of the near-field grid.
//
// One instance, Form_NearFieldPoint, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_NearFieldPoint : public TFormShell<TForm_NearFieldPoint> {
    Q_OBJECT
public:
    explicit TForm_NearFieldPoint(QWidget* parent = nullptr);
};

extern TForm_NearFieldPoint* Form_NearFieldPoint;
