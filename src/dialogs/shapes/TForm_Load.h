// The dialog that places a lumped load on a segment of the selected wire.
//
// One instance, Form_Load, is created at start and kept until the program
// ends, so its fields keep their values between openings. Its callers set
// the caption ("Add Load" or "Modify") and, for Modify, fill the fields.
#pragma once

#include "widgets/Widgets.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TForm_Load : public TFormShell<TForm_Load> {
    Q_OBJECT
public:
    explicit TForm_Load(QWidget* parent = nullptr);

    TRadioGroup* RadioGroup_Type = nullptr;
    QLabel* Label_Resistance = nullptr;
    QLineEdit* Edit_R = nullptr;
    QLabel* Label_Ohm = nullptr;
    QLabel* Label_LC = nullptr;
    QLineEdit* Edit_LC = nullptr;
    QLabel* Label_LCUnit = nullptr;
    QPushButton* Button_OK = nullptr;
    QPushButton* Button_Cancel = nullptr;
};

extern TForm_Load* Form_Load;
