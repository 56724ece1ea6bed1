// The window that previews the incident plane wave.
//
// One instance, Form_IncWave, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_IncWave : public TFormShell<TForm_IncWave> {
    Q_OBJECT
public:
    explicit TForm_IncWave(QWidget* parent = nullptr);
};

extern TForm_IncWave* Form_IncWave;
