/*
 * Builds the dialog that gathers the options for stacking wires: axis, spacing, number and
 * position. It changes no wire itself; OK only checks the spacing and the number and closes,
 * leaving the choices in the controls. The axis group works through the two angle edits, so the
 * direction can be read from theta and phi whichever axis is chosen.
 */
#include "dialogs/shapes/TForm_Stack.h"

#include "dialogs/shapes/EditDialogSupport.h"
#include "platform/Dialogs.h"
#include "settings/AppSettings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace editdialogs;

TForm_Stack* Form_Stack = nullptr;

TForm_Stack::TForm_Stack(QWidget* parent)
    : TFormShell(Form_Stack, this, "Form_Stack", QStringLiteral("Stack Wires..."), parent)
{
    auto* layout = new QVBoxLayout(this);

    RadioGroup_StackAxis =
        new TRadioGroup(QStringLiteral(" Stacking Axis "), {"X", "Y", "Z", "Custom"}, 4, this);
    RadioGroup_StackAxis->setObjectName(QStringLiteral("RadioGroup_StackAxis"));
    RadioGroup_StackAxis->SetItemIndex(0);
    layout->addWidget(RadioGroup_StackAxis);

    GroupBox_AxisOrientation = new QGroupBox(QStringLiteral(" Axis Orientation [deg] "), this);
    GroupBox_AxisOrientation->setObjectName(QStringLiteral("GroupBox_AxisOrientation"));
    auto* axis = new QGridLayout(GroupBox_AxisOrientation);
    Label_theta = MakeLabel(GroupBox_AxisOrientation, "Label_theta", QStringLiteral("Theta"));
    Edit_theta = MakeEdit(GroupBox_AxisOrientation, "Edit_theta", QStringLiteral("90"));
    Label_phi = MakeLabel(GroupBox_AxisOrientation, "Label_phi", QStringLiteral("Phi"));
    Edit_phi = MakeEdit(GroupBox_AxisOrientation, "Edit_phi", QStringLiteral("0"));
    // The constructor does not run the axis handler, so the start state is set by hand and has to
    // match index 0: X is theta 90 and phi 0, with both edits locked. Another default axis would
    // need other texts here.
    Edit_theta->setEnabled(false);
    Edit_phi->setEnabled(false);
    axis->addWidget(Label_theta, 0, 0);
    axis->addWidget(Edit_theta, 0, 1);
    axis->addWidget(Label_phi, 0, 2);
    axis->addWidget(Edit_phi, 0, 3);
    layout->addWidget(GroupBox_AxisOrientation);

    auto* sizes = new QHBoxLayout;
    layout->addLayout(sizes);
    // Made without a title because the title carries the length unit; UpdateUnitCaptions writes it
    // below.
    GroupBox_StackDistance = new QGroupBox(this);
    GroupBox_StackDistance->setObjectName(QStringLiteral("GroupBox_StackDistance"));
    auto* distance = new QVBoxLayout(GroupBox_StackDistance);
    Edit_StackDistance = MakeEdit(GroupBox_StackDistance, "Edit_StackDistance", "1");
    distance->addWidget(Edit_StackDistance);
    GroupBox_StackNumber = new QGroupBox(QStringLiteral(" Number of Elements "), this);
    GroupBox_StackNumber->setObjectName(QStringLiteral("GroupBox_StackNumber"));
    auto* number = new QVBoxLayout(GroupBox_StackNumber);
    Edit_StackNumber = MakeEdit(GroupBox_StackNumber, "Edit_StackNumber", "2");
    number->addWidget(Edit_StackNumber);
    sizes->addWidget(GroupBox_StackDistance);
    sizes->addWidget(GroupBox_StackNumber);

    RadioGroup_StackPosition =
        new TRadioGroup(QStringLiteral(" Position "),
                        {" Center the Stack", " Stack Forward", " Stack Backward"}, 1, this);
    RadioGroup_StackPosition->setObjectName(QStringLiteral("RadioGroup_StackPosition"));
    RadioGroup_StackPosition->SetItemIndex(0);
    layout->addWidget(RadioGroup_StackPosition);
    layout->addStretch(1);

    Button_OK = MakeDialogButton(this, "Button_OK", QStringLiteral("OK"));
    Button_Cancel = MakeDialogButton(this, "Button_Cancel", QStringLiteral("Cancel"));
    layout->addWidget(ButtonRow(this, Button_OK, Button_Cancel));

    // Needs GroupBox_StackDistance to exist, and has to be called again whenever the length unit
    // changes, since the title is a fixed text in between.
    UpdateUnitCaptions();

    connect(RadioGroup_StackAxis, &TRadioGroup::Click, this,
            [this] { RunGuarded([this] { RadioGroup_StackAxisClick(RadioGroup_StackAxis); }); });
    connect(Button_OK, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { Button_OKClick(Button_OK); }); });
    // Closes without checks, so entries that OK would refuse do not prevent leaving the dialog.
    connect(Button_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TForm_Stack::RadioGroup_StackAxisClick(QObject*)
{
    // The edits are both the output of a preset and the input for Custom: after Y, a switch to
    // Custom starts from the angles of Y.
    ApplyAxisPreset(RadioGroup_StackAxis->ItemIndex(), Edit_theta, Edit_phi);
}

void TForm_Stack::Button_OKClick(QObject*)
{
    // These two edits are paired with messages of their own, the same ones used by the range
    // checks below, so the user reads one wording for each field.
    if (!AcceptNumbers(
            this,
            {{Edit_StackDistance, QStringLiteral("Invalid Spacing between wires in the stack.")},
             {Edit_StackNumber, QStringLiteral("Invalid Number of Wires in the stack.")}}))
        return;
    // A spacing of 0 would lay all the copies on top of each other; negative spacings are refused
    // as well.
    if (Number(Edit_StackDistance) <= 0) {
        platform::ShowError(QStringLiteral("Invalid Spacing between wires in the stack."));
        return;
    }
    // The smallest whole number that passes is 2, which is also the value the edit starts with.
    if (Number(Edit_StackNumber) <= 1) {
        platform::ShowError(QStringLiteral("Invalid Number of Wires in the stack."));
        return;
    }
    done(mrOk);
}

void TForm_Stack::UpdateUnitCaptions()
{
    // Only the title changes, not the number in the edit. A unit text of mm gives " Spacing [mm]
    // ".
    GroupBox_StackDistance->setTitle(QStringLiteral(" Spacing [") +
                                     UnitText(AppSettings.LengthUnitText) + QStringLiteral("] "));
}
