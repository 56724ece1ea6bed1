// The dialog that chooses a line through the near-field grid for the 2D
// plots of the near fields: two coordinates fixed, each chosen among the
// grid's values on its axis, the line running along the third. The command
// reads the visible radio group's item and the two list indices after OK.
//
// One instance, Form_NearFieldCut, is created at start and kept until the
// program ends. Each coordinate system has its radio group (only the present
// one is visible), which keeps its item between openings; both lists start
// at their first value at every opening. OK is disabled while a list is
// empty.
#pragma once

#include "widgets/Widgets.h"

class QComboBox;
class QLabel;
class QPushButton;

class TForm_NearFieldCut : public TFormShell<TForm_NearFieldCut> {
    Q_OBJECT
public:
    explicit TForm_NearFieldCut(QWidget* parent = nullptr);

    // Modal, in front of the frequency dialog when that opened it
    // (dialogs/shapes/FrontDialog.h).
    int exec() override;

    // Item 0 fixes the first and second axes, 1 the second and third, 2 the
    // first and third.
    TRadioGroup* RadioGroup_CutCartesian = nullptr;
    TRadioGroup* RadioGroup_CutCylindrical = nullptr;
    TRadioGroup* RadioGroup_CutSpherical = nullptr;
    QLabel* Label_Coord1 = nullptr;
    QComboBox* ComboBox_Coord1 = nullptr;  // the lower-numbered fixed axis
    QLabel* Label_Coord2 = nullptr;
    QComboBox* ComboBox_Coord2 = nullptr;  // the higher-numbered fixed axis
    QPushButton* Button_OK = nullptr;
    QPushButton* Button_Cancel = nullptr;

    // Each time the dialog is shown: shows the group of the present
    // coordinate system, hides the other two and fills the lists for its
    // item.
    void FormActivate(QObject* Sender = nullptr);
    // Labels and lists of the two fixed axes of the group's item, both at
    // their first value.
    void RadioGroup_CutCartesianClick(QObject* Sender = nullptr);
    void RadioGroup_CutCylindricalClick(QObject* Sender = nullptr);
    void RadioGroup_CutSphericalClick(QObject* Sender = nullptr);
    // The group of the present coordinate system.
    TRadioGroup* VisibleGroup() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Fill(const TRadioGroup* group);
};

extern TForm_NearFieldCut* Form_NearFieldCut;
