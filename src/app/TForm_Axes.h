// The dialog that chooses the axes drawn in the workspace.
//
// One instance, Form_Axes, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "app/Widgets.h"

class TForm_Axes : public TDialogForm {
    Q_OBJECT
public:
    explicit TForm_Axes(QWidget* parent = nullptr);
    ~TForm_Axes() override;
};

extern TForm_Axes* Form_Axes;
