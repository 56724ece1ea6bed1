// The preferences dialog of the program.
//
// One instance, Form_Preferences, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_Preferences : public TFormShell<TForm_Preferences> {
    Q_OBJECT
public:
    explicit TForm_Preferences(QWidget* parent = nullptr);
};

extern TForm_Preferences* Form_Preferences;
