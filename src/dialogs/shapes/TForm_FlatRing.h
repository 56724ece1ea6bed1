// The dialog that draws a flat ring as a wire grid.
//
// One instance, Form_FlatRing, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_FlatRing : public TDialogForm {
    Q_OBJECT
public:
    explicit TForm_FlatRing(QWidget* parent = nullptr);
    ~TForm_FlatRing() override;
};

extern TForm_FlatRing* Form_FlatRing;
