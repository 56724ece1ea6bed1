// The dialog that chooses two far-field pattern slices.
//
// One instance, Form_FieldCut2, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_FieldCut2 : public TFormShell<TForm_FieldCut2> {
    Q_OBJECT
public:
    explicit TForm_FieldCut2(QWidget* parent = nullptr);
};

extern TForm_FieldCut2* Form_FieldCut2;
