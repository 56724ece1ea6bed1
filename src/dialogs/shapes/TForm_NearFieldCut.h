// The dialog that chooses a line through the near-field grid.
//
// One instance, Form_NearFieldCut, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_NearFieldCut : public TFormShell<TForm_NearFieldCut> {
    Q_OBJECT
public:
    explicit TForm_NearFieldCut(QWidget* parent = nullptr);
};

extern TForm_NearFieldCut* Form_NearFieldCut;
