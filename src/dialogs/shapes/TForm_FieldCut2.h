// The dialog that chooses two slices of the far-field pattern for the polar
// plot of two slices: for each a cut at a fixed theta or a fixed phi, the
// fixed angle chosen among the grid's angles. The command reads both radio
// items and list indices after OK and stores them.
//
// One instance, Form_FieldCut2, is created at start and kept until the
// program ends, so the radio choices stay between openings.
//
// The selected indices always lie within their lists: a stored index beyond
// a smaller grid selects the first angle, and OK is disabled while a list is
// empty.
#pragma once

#include "widgets/Widgets.h"

class QComboBox;
class QLabel;
class QPushButton;

class TForm_FieldCut2 : public TFormShell<TForm_FieldCut2> {
    Q_OBJECT
public:
    explicit TForm_FieldCut2(QWidget* parent = nullptr);

    // Modal, in front of the frequency dialog when that opened it
    // (dialogs/shapes/FrontDialog.h).
    int exec() override;

    TRadioGroup* RadioGroup_Slice1 = nullptr;  // 0 "Fixed Theta", 1 "Fixed Phi"
    QLabel* Label_Fixed1 = nullptr;
    QComboBox* ComboBox_Angles1 = nullptr;
    TRadioGroup* RadioGroup_Slice2 = nullptr;
    QLabel* Label_Fixed2 = nullptr;
    QComboBox* ComboBox_Angles2 = nullptr;
    QPushButton* Button_OK = nullptr;
    QPushButton* Button_Cancel = nullptr;

    // Rebuild the list of a slice for its radio item with the slice's stored
    // theta or phi index selected; the callers run both before showing.
    void RadioGroup_Slice1Click(QObject* Sender = nullptr);
    void RadioGroup_Slice2Click(QObject* Sender = nullptr);

private:
    void UpdateOK();
    bool filled1_ = false;
    bool filled2_ = false;
};

extern TForm_FieldCut2* Form_FieldCut2;
