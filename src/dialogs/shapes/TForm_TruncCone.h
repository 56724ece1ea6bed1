// The dialog that draws a truncated cone as a wire grid.
//
// One instance, Form_TruncCone, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_TruncCone : public TFormShell<TForm_TruncCone> {
    Q_OBJECT
public:
    explicit TForm_TruncCone(QWidget* parent = nullptr);
};

extern TForm_TruncCone* Form_TruncCone;
