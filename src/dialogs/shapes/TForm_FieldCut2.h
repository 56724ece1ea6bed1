// The dialog that chooses two far-field pattern slices.
//
// One instance, Form_FieldCut2, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_FieldCut2 : public TDialogForm {
    Q_OBJECT
public:
    explicit TForm_FieldCut2(QWidget* parent = nullptr);
    ~TForm_FieldCut2() override;
};

extern TForm_FieldCut2* Form_FieldCut2;
