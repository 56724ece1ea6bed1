// The dialog that places a source on a segment of the selected wire.
//
// One instance, Form_Source, is created at start and kept until the program
// ends, so its fields keep their values between openings. Its callers set
// the caption ("Add Source" or "Modify") and, for Modify, fill the fields.
#pragma once

#include "widgets/Widgets.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

class TForm_Source : public TFormShell<TForm_Source> {
    Q_OBJECT
public:
    explicit TForm_Source(QWidget* parent = nullptr);

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    TRadioGroup* RadioGroup_Source = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label_Amplitude = nullptr;
    QLineEdit* Edit_Amplitude = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* Edit_Phase = nullptr;
    TRadioGroup* RadioGroup_Load = nullptr;
    QLabel* Label_Resistance = nullptr;
    QLineEdit* Edit_R = nullptr;
    QLabel* Label_Ohm = nullptr;
    QLabel* Label_LC = nullptr;
    QLineEdit* Edit_LC = nullptr;
    QLabel* Label_LCUnit = nullptr;
    QPushButton* Button_OK = nullptr;
    QPushButton* Button_Cancel = nullptr;
};

extern TForm_Source* Form_Source;
