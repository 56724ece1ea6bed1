// The progress window of a simulation step.
//
// One instance, Form_Processing, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_Processing : public TDialogForm {
    Q_OBJECT
public:
    explicit TForm_Processing(QWidget* parent = nullptr);
    ~TForm_Processing() override;
};

extern TForm_Processing* Form_Processing;
