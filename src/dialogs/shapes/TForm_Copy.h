// The dialog that copies the selected wires.
//
// One instance, Form_Copy, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_Copy : public TDialogForm {
    Q_OBJECT
public:
    explicit TForm_Copy(QWidget* parent = nullptr);
    ~TForm_Copy() override;
};

extern TForm_Copy* Form_Copy;
