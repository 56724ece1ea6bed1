// The dialog that draws or modifies a helix.
//
// One instance, Form_Helix, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_Helix : public TFormShell<TForm_Helix> {
    Q_OBJECT
public:
    explicit TForm_Helix(QWidget* parent = nullptr);
};

extern TForm_Helix* Form_Helix;
