// The dialog that chooses one slice of the far-field pattern for the polar
// plot of one slice and the rectangular plot: a cut at a fixed theta (phi
// varies) or at a fixed phi (theta varies), the fixed angle chosen among the
// grid's angles. The choice is a grid index; the command reads the radio
// item and the list's index after OK and stores them.
//
// One instance, Form_FieldCut, is created at start and kept until the
// program ends, so the radio choice stays between openings.
//
// The selected index always lies within the list: a stored index beyond a
// smaller grid selects the first angle, and OK is disabled while the list
// is empty.
#pragma once

#include "widgets/Widgets.h"

#include <cstdint>

class QComboBox;
class QLabel;
class QPushButton;

// Fills one slice's controls by its radio item (0 "Fixed Theta", 1 "Fixed
// Phi"): the label "Theta [deg]" or "Phi [deg]", the list of the fixed
// angle's grid values in degrees ("%g"), item i standing for grid index i,
// and the stored index of that angle selected (the first item when the
// stored index is not in the list). Returns whether the list has items.
bool FillCutAngleList(int item, QLabel* label, QComboBox* list, std::int32_t thetaIndex,
                      std::int32_t phiIndex);

class TForm_FieldCut : public TFormShell<TForm_FieldCut> {
    Q_OBJECT
public:
    explicit TForm_FieldCut(QWidget* parent = nullptr);

    // Modal, in front of the frequency dialog when that opened it
    // (dialogs/shapes/FrontDialog.h).
    int exec() override;

    TRadioGroup* RadioGroup_CutOptions = nullptr;  // 0 "Fixed Theta", 1 "Fixed Phi"
    QLabel* Label_Fixed = nullptr;
    QComboBox* ComboBox_Angles = nullptr;
    QPushButton* Button_OK = nullptr;
    QPushButton* Button_Cancel = nullptr;

    // Rebuilds the list for the radio item with CutThetaIndex or CutPhiIndex
    // selected; the callers run it before showing the dialog.
    void RadioGroup_CutOptionsClick(QObject* Sender = nullptr);
};

extern TForm_FieldCut* Form_FieldCut;
