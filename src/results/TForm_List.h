// The window of the result lists.
//
// One instance, Form_List, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_List : public TDialogForm {
    Q_OBJECT
public:
    explicit TForm_List(QWidget* parent = nullptr);
    ~TForm_List() override;
};

extern TForm_List* Form_List;
