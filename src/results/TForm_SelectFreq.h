// The dialog that chooses one frequency of a result.
//
// One instance, Form_SelectFreq, is created at start and kept until the
// program ends; its caption, set by the command that opens it, names the
// command, and its list keeps the frequency chosen last.
#pragma once

#include "widgets/Widgets.h"

class QComboBox;
class QLabel;
class QPushButton;

class TForm_SelectFreq : public TFormShell<TForm_SelectFreq> {
    Q_OBJECT
public:
    explicit TForm_SelectFreq(QWidget* parent = nullptr);

    QLabel* Label_SelectFreq = nullptr;
    QComboBox* ComboBox_ListFreq = nullptr;
    QPushButton* Button_OK = nullptr;
    QPushButton* Button_Cancel = nullptr;
};

extern TForm_SelectFreq* Form_SelectFreq;
