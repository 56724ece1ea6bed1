// The About box, also shown as the start-up display.
//
// One instance, Form_About, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_About : public TFormShell<TForm_About> {
    Q_OBJECT
public:
    explicit TForm_About(QWidget* parent = nullptr);
};

extern TForm_About* Form_About;
