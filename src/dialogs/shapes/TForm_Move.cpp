/*
 * Asks for an offset in X, Y and Z and closes with OK only when AcceptNumbers passes the entries.
 * The constructor lays out one row per axis, has UpdateUnitCaptions fill in the units and then
 * connects the buttons. The offsets stay in the edits as text, to be read after the dialog has
 * closed.
 */
#include "dialogs/shapes/TForm_Move.h"

#include "dialogs/shapes/EditDialogSupport.h"
#include "settings/AppSettings.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace editdialogs;

TForm_Move* Form_Move = nullptr;

TForm_Move::TForm_Move(QWidget* parent)
    : TFormShell(Form_Move, this, "Form_Move", QStringLiteral("Move Wires"), parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    Label_MoveX = MakeLabel(this, "Label_MoveX", QStringLiteral("Move X by"));
    Edit_MoveX = MakeEdit(this, "Edit_MoveX", QStringLiteral("0"));
    Label_MoveXunit = MakeLabel(this, "Label_MoveXunit", QString());
    Label_MoveY = MakeLabel(this, "Label_MoveY", QStringLiteral("Move Y by"));
    Edit_MoveY = MakeEdit(this, "Edit_MoveY", QStringLiteral("0"));
    Label_MoveYunit = MakeLabel(this, "Label_MoveYunit", QString());
    Label_MoveZ = MakeLabel(this, "Label_MoveZ", QStringLiteral("Move Z by"));
    Edit_MoveZ = MakeEdit(this, "Edit_MoveZ", QStringLiteral("0"));
    Label_MoveZunit = MakeLabel(this, "Label_MoveZunit", QString());
    // Each row holds the caption, field and unit of one axis, so the table's indices serve
    // directly as grid row and column.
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

    // The unit labels were created empty, so this call is needed before the first showing.
    UpdateUnitCaptions();

    connect(Button_OK, &QPushButton::clicked, this, [this] {
        // The command reads the numbers after the dialog closed: only
        // numbers it can store may close it.
        if (AcceptNumbers(this))
            done(mrOk);
    });
    connect(Button_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

// Call this again when the length unit changes. It replaces the unit texts only; a 5 already typed
// stays 5 and then counts in the new unit.
void TForm_Move::UpdateUnitCaptions()
{
    const QString unit = UnitText(AppSettings.LengthUnitText);
    for (QLabel* label : {Label_MoveXunit, Label_MoveYunit, Label_MoveZunit})
        label->setText(unit);
}
