// The dialog that draws a disc as a wire grid.
//
// One instance, Form_Disc, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_Disc : public TFormShell<TForm_Disc> {
    Q_OBJECT
public:
    explicit TForm_Disc(QWidget* parent = nullptr);
};

extern TForm_Disc* Form_Disc;
