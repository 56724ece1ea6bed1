// The dialog that chooses one direction of the far-field grid.
//
// One instance, Form_FarFieldPoint, is created at start and kept until the
// program ends. Item i of ComboBox_Theta stands for theta index i of the
// grid and item i of ComboBox_Phi for phi index i; the commands that open it
// refill both lists first (FillAngleLists), and the chosen indices stay
// readable after it closes (the data list window's Plot reads them again).
#pragma once

#include "widgets/Widgets.h"

class QComboBox;
class QLabel;
class QPushButton;

class TForm_FarFieldPoint : public TFormShell<TForm_FarFieldPoint> {
    Q_OBJECT
public:
    explicit TForm_FarFieldPoint(QWidget* parent = nullptr);

    QLabel* Label_Theta = nullptr;
    QLabel* Label_Phi = nullptr;
    QComboBox* ComboBox_Theta = nullptr;
    QComboBox* ComboBox_Phi = nullptr;
    QPushButton* Button_OK = nullptr;
    QPushButton* Button_Cancel = nullptr;

    // Refills both lists with the "%g" texts in degrees of the angles of the
    // far-field grid in force (as many as the far-field records hold) and
    // selects their first items.
    void FillAngleLists();
};

extern TForm_FarFieldPoint* Form_FarFieldPoint;
