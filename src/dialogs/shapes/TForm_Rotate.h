// The dialog that rotates the selected wires about an axis.
//
// One instance, Form_Rotate, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_Rotate : public TDialogForm {
    Q_OBJECT
public:
    explicit TForm_Rotate(QWidget* parent = nullptr);
    ~TForm_Rotate() override;
};

extern TForm_Rotate* Form_Rotate;
