// The option dialog of the Rotate command: the rotation axis (X, Y, Z or a
// custom direction given by theta and phi in degrees), the angle in degrees
// and the centre of rotation in the length unit. OK closes without a check;
// the command reads the numbers.
//
// One instance, Form_Rotate, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TForm_Rotate : public TFormShell<TForm_Rotate> {
    Q_OBJECT
public:
    explicit TForm_Rotate(QWidget* parent = nullptr);

    TRadioGroup* RadioGroup_RotAxis = nullptr;  // "X", "Y", "Z", "Custom"
    QGroupBox* GroupBox_AxisOrientation = nullptr;
    QLabel* Label_theta = nullptr;
    QLineEdit* Edit_theta = nullptr;
    QLabel* Label_phi = nullptr;
    QLineEdit* Edit_phi = nullptr;
    QGroupBox* GroupBox_RotAmount = nullptr;
    QLabel* Label_rotangle = nullptr;
    QLineEdit* Edit_rotangle = nullptr;
    QGroupBox* GroupBox_RotCenter = nullptr;
    QLabel* Label_X0 = nullptr;
    QLineEdit* Edit_X0 = nullptr;
    QLabel* Label_Y0 = nullptr;
    QLineEdit* Edit_Y0 = nullptr;
    QLabel* Label_Z0 = nullptr;
    QLineEdit* Edit_Z0 = nullptr;
    QPushButton* Button_OK = nullptr;
    QPushButton* Button_Cancel = nullptr;

    // X, Y and Z write their theta and phi and disable both edits; Custom
    // keeps the angles shown and enables them.
    void RadioGroup_RotAxisClick(QObject* Sender = nullptr);
    // Writes the length unit into the caption of the rotation centre.
    void UpdateUnitCaptions();
};

extern TForm_Rotate* Form_Rotate;
