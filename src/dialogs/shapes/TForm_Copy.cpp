/*
 * Asks for an offset along X, Y and Z and closes with mrOk once it is usable. It copies nothing
 * itself: the accepted numbers stay in the three edit fields. OK runs through AcceptNumbers and
 * then the zero test, and a refusal at either point leaves the dialog open.
 */
#include "dialogs/shapes/TForm_Copy.h"

#include "dialogs/shapes/EditDialogSupport.h"
#include "platform/Dialogs.h"
#include "settings/AppSettings.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace editdialogs;

TForm_Copy* Form_Copy = nullptr;

TForm_Copy::TForm_Copy(QWidget* parent)
    : TFormShell(Form_Copy, this, "Form_Copy", QStringLiteral("Copy Wires"), parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    Label_MoveX = MakeLabel(this, "Label_MoveX", QStringLiteral("Move copied X by"));
    Edit_MoveX = MakeEdit(this, "Edit_MoveX", QStringLiteral("0"));
    Label_MoveXunit = MakeLabel(this, "Label_MoveXunit", QString());
    Label_MoveY = MakeLabel(this, "Label_MoveY", QStringLiteral("Move copied Y by"));
    Edit_MoveY = MakeEdit(this, "Edit_MoveY", QStringLiteral("0"));
    Label_MoveYunit = MakeLabel(this, "Label_MoveYunit", QString());
    Label_MoveZ = MakeLabel(this, "Label_MoveZ", QStringLiteral("Move copied Z by"));
    Edit_MoveZ = MakeEdit(this, "Edit_MoveZ", QStringLiteral("0"));
    Label_MoveZunit = MakeLabel(this, "Label_MoveZunit", QString());
    // One row per direction: caption, field, unit. The array only drives the placing and is not
    // kept.
    QWidget* const rows[3][3] = {{Label_MoveX, Edit_MoveX, Label_MoveXunit},
                                 {Label_MoveY, Edit_MoveY, Label_MoveYunit},
                                 {Label_MoveZ, Edit_MoveZ, Label_MoveZunit}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            grid->addWidget(rows[r][c], r, c);
    layout->addStretch(1);

    Button_OK = MakeDialogButton(this, "Button_OK", QStringLiteral("OK"));
    Button_Cancel = MakeDialogButton(this, "Button_Cancel", QStringLiteral("Cancel"));
    layout->addWidget(ButtonRow(this, Button_OK, Button_Cancel));

    // The unit labels are created empty, so this call gives them their first text and has to come
    // after all three exist.
    UpdateUnitCaptions();

    // The handler converts text to numbers, which can throw, so it runs inside RunGuarded. Cancel
    // reads no field and closes directly.
    connect(Button_OK, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { Button_OKClick(Button_OK); }); });
    connect(Button_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TForm_Copy::UpdateUnitCaptions()
{
    const QString unit = UnitText(AppSettings.LengthUnitText);
    for (QLabel* label : {Label_MoveXunit, Label_MoveYunit, Label_MoveZunit})
        label->setText(unit);
}

void TForm_Copy::Button_OKClick(QObject*)
{
    if (!AcceptNumbers(this))
        return;
    // The comparison is exact and all three must be zero to be refused: 0, 0, 5 passes, and so
    // does 0, 0, 0.001.
    if (Number(Edit_MoveX) == 0 && Number(Edit_MoveY) == 0 && Number(Edit_MoveZ) == 0) {
        platform::ShowError(QStringLiteral(
            "Copied wires must be moved to a different position than original wires."));
        return;
    }
    done(mrOk);
}
