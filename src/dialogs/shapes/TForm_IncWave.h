// The window that previews the incident plane wave.
//
// One instance, Form_IncWave, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_IncWave : public TDialogForm {
    Q_OBJECT
public:
    explicit TForm_IncWave(QWidget* parent = nullptr);
    ~TForm_IncWave() override;
};

extern TForm_IncWave* Form_IncWave;
