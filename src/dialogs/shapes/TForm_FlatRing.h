// The dialog that draws a flat ring as a wire grid.
//
// One instance, Form_FlatRing, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_FlatRing : public TFormShell<TForm_FlatRing> {
    Q_OBJECT
public:
    explicit TForm_FlatRing(QWidget* parent = nullptr);
};

extern TForm_FlatRing* Form_FlatRing;
