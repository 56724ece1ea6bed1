// The window of the field result lists.
//
// One instance, Form_DataList, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class TForm_DataList : public TFormShell<TForm_DataList> {
    Q_OBJECT
public:
    explicit TForm_DataList(QWidget* parent = nullptr);
};

extern TForm_DataList* Form_DataList;
