// The dialog that chooses one far-field pattern slice.
//
// One instance, Form_FieldCut, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_FieldCut : public TFormShell<TForm_FieldCut> {
    Q_OBJECT
public:
    explicit TForm_FieldCut(QWidget* parent = nullptr);
};

extern TForm_FieldCut* Form_FieldCut;
