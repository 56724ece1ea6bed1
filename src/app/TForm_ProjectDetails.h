// The window that summarises the project.
//
// One instance, Form_ProjectDetails, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_ProjectDetails : public TFormShell<TForm_ProjectDetails> {
    Q_OBJECT
public:
    explicit TForm_ProjectDetails(QWidget* parent = nullptr);
};

extern TForm_ProjectDetails* Form_ProjectDetails;
