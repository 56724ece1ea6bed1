/*
 * Lets the user fix one coordinate of the near field and pick its value from a list. Each time the
 * dialog is opened, FormActivate names the three axes after the current coordinate system and
 * selects the first; RadioGroup_OptionsClick then refills the value list. OK is available only
 * while that list has entries.
 */
#include "dialogs/shapes/TForm_NearField3D.h"

#include "dialogs/shapes/EditDialogSupport.h"
#include "dialogs/shapes/NearFieldAxes.h"
#include "settings/AppSettings.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace editdialogs;

TForm_NearField3D* Form_NearField3D = nullptr;

TForm_NearField3D::TForm_NearField3D(QWidget* parent)
    : TFormShell(Form_NearField3D, this, "Form_NearField3D", QStringLiteral("Near Field 3D"),
                 parent)
{
    auto* layout = new QVBoxLayout(this);
    // Ties the dialog's size to its layout, so the user cannot resize it and it adapts when the
    // option texts change.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    RadioGroup_Options =
        new TRadioGroup(QStringLiteral(" Options "), {"Fixed X", "Fixed Y", "Fixed Z"}, 1, this);
    RadioGroup_Options->setObjectName(QStringLiteral("RadioGroup_Options"));
    RadioGroup_Options->SetItemIndex(0);
    layout->addWidget(RadioGroup_Options);
    Label_Coord = MakeLabel(this, "Label_Coord", QStringLiteral("Theta [deg]"));
    ComboBox_Coord = MakeList(this, "ComboBox_Coord");
    ComboBox_Coord->setMinimumWidth(120);
    layout->addWidget(Label_Coord);
    layout->addWidget(ComboBox_Coord);
    Button_OK = MakeDialogButton(this, "Button_OK", QStringLiteral("OK"));
    Button_Cancel = MakeDialogButton(this, "Button_Cancel", QStringLiteral("Cancel"));
    layout->addWidget(ButtonRow(this, Button_OK, Button_Cancel));
    // Stays disabled until RadioGroup_OptionsClick has found values to choose from.
    Button_OK->setEnabled(false);

    connect(RadioGroup_Options, &TRadioGroup::Click, this,
            [this] { RunGuarded([this] { RadioGroup_OptionsClick(RadioGroup_Options); }); });
    connect(Button_OK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(Button_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TForm_NearField3D::showEvent(QShowEvent* event)
{
    TFormShell::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restoring a minimized
    // window. Skipping them keeps the user's choice, which FormActivate would reset.
    if (!event->spontaneous())
        RunGuarded([this] { FormActivate(this); });
}

void TForm_NearField3D::FormActivate(QObject*)
{
    static const QStringList kItems[3] = {{"Fixed X", "Fixed Y", "Fixed Z"},
                                          {"Fixed R", "Fixed Phi", "Fixed Z"},
                                          {"Fixed R", "Fixed Theta", "Fixed Phi"}};
    // Selects a row of names: 1 gives R, Phi and Z. A value outside 0 to 2 falls back to the X, Y,
    // Z row instead of reading past the table.
    const int coords = AppSettings.NearFieldCoords;
    {
        // The list is filled once below, not from the group's signal.
        const QSignalBlocker quiet(RadioGroup_Options);
        RadioGroup_Options->SetItems(kItems[coords >= 0 && coords <= 2 ? coords : 0]);
        RadioGroup_Options->SetItemIndex(0);
    }
    RadioGroup_OptionsClick(RadioGroup_Options);
}

// Rebuilds the value list for the chosen axis. The old entries go first, so an invalid axis leaves
// an empty list and a disabled OK.
void TForm_NearField3D::RadioGroup_OptionsClick(QObject*)
{
    const int axis = RadioGroup_Options->ItemIndex();
    ComboBox_Coord->clear();
    if (axis < 0 || axis > 2) {
        Button_OK->setEnabled(false);
        return;
    }
    Label_Coord->setText(nearfield::AxisLabel(axis));
    ComboBox_Coord->addItems(nearfield::AxisValues(axis, false));
    // Index -1 means no selection, for an axis without values.
    ComboBox_Coord->setCurrentIndex(ComboBox_Coord->count() > 0 ? 0 : -1);
    Button_OK->setEnabled(ComboBox_Coord->count() > 0);
}
