// The dialog that chooses a plane of the near-field grid for the 3D plots
// of the near fields: one axis fixed at one of its grid values. The values
// of the Cartesian axes and of the cylindrical Z are listed relative to the
// grid origin. The command reads the radio item (item k fixes axis k + 1)
// and the list index after OK.
//
// One instance, Form_NearField3D, is created at start and kept until the
// program ends; each time it is shown it starts at the first axis and its
// first value. OK is disabled while the list is empty.
#pragma once

#include "widgets/Widgets.h"

class QComboBox;
class QLabel;
class QPushButton;

class TForm_NearField3D : public TFormShell<TForm_NearField3D> {
    Q_OBJECT
public:
    explicit TForm_NearField3D(QWidget* parent = nullptr);

    TRadioGroup* RadioGroup_Options = nullptr;
    QLabel* Label_Coord = nullptr;
    QComboBox* ComboBox_Coord = nullptr;
    QPushButton* Button_OK = nullptr;
    QPushButton* Button_Cancel = nullptr;

    // Each time the dialog is shown: the three items of the present
    // coordinate system ("Fixed X", "Fixed Y", "Fixed Z"; "Fixed R",
    // "Fixed Phi", "Fixed Z"; "Fixed R", "Fixed Theta", "Fixed Phi"), item 0
    // chosen and its list filled.
    void FormActivate(QObject* Sender = nullptr);
    // Label and list of the fixed axis, at its first value.
    void RadioGroup_OptionsClick(QObject* Sender = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
};

extern TForm_NearField3D* Form_NearField3D;
