// The option dialog of the Stack command: the stacking axis (X, Y, Z or a
// custom direction given by theta and phi in degrees), the spacing in the
// length unit, the number of elements and where the stack lies against the
// original wires. OK refuses a spacing or a number the stack cannot have.
//
// One instance, Form_Stack, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TForm_Stack : public TFormShell<TForm_Stack> {
    Q_OBJECT
public:
    explicit TForm_Stack(QWidget* parent = nullptr);

    TRadioGroup* RadioGroup_StackAxis = nullptr;  // "X", "Y", "Z", "Custom"
    QGroupBox* GroupBox_AxisOrientation = nullptr;
    QLabel* Label_theta = nullptr;
    QLineEdit* Edit_theta = nullptr;
    QLabel* Label_phi = nullptr;
    QLineEdit* Edit_phi = nullptr;
    QGroupBox* GroupBox_StackDistance = nullptr;
    QLineEdit* Edit_StackDistance = nullptr;
    QGroupBox* GroupBox_StackNumber = nullptr;
    QLineEdit* Edit_StackNumber = nullptr;
    // 0 " Center the Stack", 1 " Stack Forward", 2 " Stack Backward"
    TRadioGroup* RadioGroup_StackPosition = nullptr;
    QPushButton* Button_OK = nullptr;
    QPushButton* Button_Cancel = nullptr;

    // X, Y and Z write their theta and phi and disable both edits; Custom
    // keeps the angles shown and enables them.
    void RadioGroup_StackAxisClick(QObject* Sender = nullptr);
    // Refuses a spacing <= 0, then a number <= 1, each with its error box;
    // otherwise closes with OK. A text that is no number raises
    // ConversionError and the dialog stays open.
    void Button_OKClick(QObject* Sender = nullptr);
    // Writes the length unit into the caption of the spacing.
    void UpdateUnitCaptions();
};

extern TForm_Stack* Form_Stack;
