// The dialog that draws a plate as a wire grid.
//
// One instance, Form_Plate, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_Plate : public TFormShell<TForm_Plate> {
    Q_OBJECT
public:
    explicit TForm_Plate(QWidget* parent = nullptr);
};

extern TForm_Plate* Form_Plate;
