/*
 * The axis, angle and centre of a rotation are collected here, but no wire is turned: the fields
 * are left for the command to read once the dialog has closed with mrOk. Choosing an axis goes
 * through RadioGroup_RotAxisClick to ApplyAxisPreset, which works on the two orientation edits. OK
 * closes the dialog only when AcceptNumbers agrees, and Cancel closes it without that check.
 */
#include "dialogs/shapes/TForm_Rotate.h"

#include "dialogs/shapes/EditDialogSupport.h"
#include "settings/AppSettings.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace editdialogs;

TForm_Rotate* Form_Rotate = nullptr;

TForm_Rotate::TForm_Rotate(QWidget* parent)
    : TFormShell(Form_Rotate, this, "Form_Rotate", QStringLiteral("Rotate Wires"), parent)
{
    auto* layout = new QVBoxLayout(this);

    RadioGroup_RotAxis =
        new TRadioGroup(QStringLiteral(" Rotation Axis "), {"X", "Y", "Z", "Custom"}, 4, this);
    RadioGroup_RotAxis->setObjectName(QStringLiteral("RadioGroup_RotAxis"));
    // This choice is made before the Click handler is connected, so the orientation edits below
    // are given the matching state by hand.
    RadioGroup_RotAxis->SetItemIndex(0);
    layout->addWidget(RadioGroup_RotAxis);

    GroupBox_AxisOrientation = new QGroupBox(QStringLiteral(" Axis Orientation [deg] "), this);
    GroupBox_AxisOrientation->setObjectName(QStringLiteral("GroupBox_AxisOrientation"));
    auto* axis = new QGridLayout(GroupBox_AxisOrientation);
    Label_theta = MakeLabel(GroupBox_AxisOrientation, "Label_theta", QStringLiteral("Theta"));
    // Theta 90 and phi 0 point along +X, in agreement with the preselected "X" item. Changing the
    // default item means changing these two texts as well.
    Edit_theta = MakeEdit(GroupBox_AxisOrientation, "Edit_theta", QStringLiteral("90"));
    Label_phi = MakeLabel(GroupBox_AxisOrientation, "Label_phi", QStringLiteral("Phi"));
    Edit_phi = MakeEdit(GroupBox_AxisOrientation, "Edit_phi", QStringLiteral("0"));
    // The angles can be typed only under "Custom", so they start disabled while "X" is chosen.
    Edit_theta->setEnabled(false);
    Edit_phi->setEnabled(false);
    axis->addWidget(Label_theta, 0, 0);
    axis->addWidget(Edit_theta, 0, 1);
    axis->addWidget(Label_phi, 0, 2);
    axis->addWidget(Edit_phi, 0, 3);
    layout->addWidget(GroupBox_AxisOrientation);

    GroupBox_RotAmount = new QGroupBox(QStringLiteral(" Rotation Amount [deg] "), this);
    GroupBox_RotAmount->setObjectName(QStringLiteral("GroupBox_RotAmount"));
    auto* amount = new QGridLayout(GroupBox_RotAmount);
    Label_rotangle = MakeLabel(GroupBox_RotAmount, "Label_rotangle", QStringLiteral("Angle"));
    Edit_rotangle = MakeEdit(GroupBox_RotAmount, "Edit_rotangle", QStringLiteral("0"));
    amount->addWidget(Label_rotangle, 0, 0);
    amount->addWidget(Edit_rotangle, 0, 1);
    // Column 2 holds no widget; it takes the spare width so that the single edit is not pulled
    // across the whole box.
    amount->setColumnStretch(2, 1);
    layout->addWidget(GroupBox_RotAmount);

    // The box is created without a title because the title contains the length unit;
    // UpdateUnitCaptions supplies it before the constructor ends.
    GroupBox_RotCenter = new QGroupBox(this);
    GroupBox_RotCenter->setObjectName(QStringLiteral("GroupBox_RotCenter"));
    auto* center = new QGridLayout(GroupBox_RotCenter);
    Label_X0 = MakeLabel(GroupBox_RotCenter, "Label_X0", QStringLiteral("X0"));
    Edit_X0 = MakeEdit(GroupBox_RotCenter, "Edit_X0", QStringLiteral("0"));
    Label_Y0 = MakeLabel(GroupBox_RotCenter, "Label_Y0", QStringLiteral("Y0"));
    Edit_Y0 = MakeEdit(GroupBox_RotCenter, "Edit_Y0", QStringLiteral("0"));
    Label_Z0 = MakeLabel(GroupBox_RotCenter, "Label_Z0", QStringLiteral("Z0"));
    Edit_Z0 = MakeEdit(GroupBox_RotCenter, "Edit_Z0", QStringLiteral("0"));
    center->addWidget(Label_X0, 0, 0);
    center->addWidget(Edit_X0, 0, 1);
    center->addWidget(Label_Y0, 0, 2);
    center->addWidget(Edit_Y0, 0, 3);
    center->addWidget(Label_Z0, 0, 4);
    center->addWidget(Edit_Z0, 0, 5);
    layout->addWidget(GroupBox_RotCenter);
    // Spare height collects between the last box and the buttons instead of spreading the boxes
    // apart.
    layout->addStretch(1);

    Button_OK = MakeDialogButton(this, "Button_OK", QStringLiteral("OK"));
    Button_Cancel = MakeDialogButton(this, "Button_Cancel", QStringLiteral("Cancel"));
    layout->addWidget(ButtonRow(this, Button_OK, Button_Cancel));

    UpdateUnitCaptions();

    connect(RadioGroup_RotAxis, &TRadioGroup::Click, this,
            [this] { RunGuarded([this] { RadioGroup_RotAxisClick(RadioGroup_RotAxis); }); });
    connect(Button_OK, &QPushButton::clicked, this, [this] {
        // The command reads the numbers after the dialog closed: only
        // numbers it can store may close it.
        if (AcceptNumbers(this))
            done(mrOk);
    });
    // Cancel skips the number check, so a bad entry cannot hold the dialog open. The fields are
    // not restored either: what was typed is still there at the next opening.
    connect(Button_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

// The item index is passed on as it is, so the order of the captions "X", "Y", "Z", "Custom" in
// the constructor has to match the order ApplyAxisPreset expects.
void TForm_Rotate::RadioGroup_RotAxisClick(QObject*)
{
    ApplyAxisPreset(RadioGroup_RotAxis->ItemIndex(), Edit_theta, Edit_phi);
}

// The title holds a copy of the unit text, so this must run again after the length unit changes,
// or the box goes on showing the former unit. The numbers in the edits are left as typed and are
// not converted.
void TForm_Rotate::UpdateUnitCaptions()
{
    GroupBox_RotCenter->setTitle(QStringLiteral(" Rotation Center [") +
                                 UnitText(AppSettings.LengthUnitText) + QStringLiteral("] "));
}
