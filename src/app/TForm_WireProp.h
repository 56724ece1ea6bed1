// The window that summarises the selected wire.
//
// One instance, Form_WireProp, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_WireProp : public TFormShell<TForm_WireProp> {
    Q_OBJECT
public:
    explicit TForm_WireProp(QWidget* parent = nullptr);
};

extern TForm_WireProp* Form_WireProp;
