/*
 * Two coordinates of a near-field grid point are picked here, leaving the third axis free as the
 * cut line. Each opening that the program starts runs from showEvent through FormActivate, which
 * asks VisibleGroup for the radio group of the current coordinate setting and passes it to Fill. A
 * click on a radio item reaches the same Fill, so the labels, both lists and the state of OK are
 * set in one place. The dialog stores no result: it only closes with mrOk or mrCancel.
 */
#include "dialogs/shapes/TForm_NearFieldCut.h"

#include "dialogs/shapes/EditDialogSupport.h"
#include "dialogs/shapes/FrontDialog.h"
#include "dialogs/shapes/NearFieldAxes.h"
#include "settings/AppSettings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace editdialogs;

TForm_NearFieldCut* Form_NearFieldCut = nullptr;

TForm_NearFieldCut::TForm_NearFieldCut(QWidget* parent)
    : TFormShell(Form_NearFieldCut, this, "Form_NearFieldCut", QStringLiteral("Near-Field Cut"),
                 parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    const auto group = [this, layout](const char* name, const QString& caption,
                                      const QStringList& items) {
        auto* g = new TRadioGroup(caption, items, 1, this);
        g->setObjectName(QString::fromUtf8(name));
        // The first item is set before the Click handlers are connected further down, so nothing
        // can reach Fill while the lists are still null.
        g->SetItemIndex(0);
        layout->addWidget(g);
        return g;
    };
    RadioGroup_CutCartesian = group("RadioGroup_CutCartesian", QStringLiteral("Cut Options"),
                                    {"Fixed x and y", "Fixed y and z", "Fixed x and z"});
    RadioGroup_CutCylindrical = group("RadioGroup_CutCylindrical", QStringLiteral(" Cut Options "),
                                      {"Fixed R and Phi", "Fixed Phi and Z", "Fixed R and Z"});
    RadioGroup_CutSpherical =
        group("RadioGroup_CutSpherical", QStringLiteral("Cut Options"),
              {"Fixed R and Theta", "Fixed Theta and Phi", "Fixed R and Phi"});
    // The Cartesian group is the one left showing until FormActivate picks by the setting.
    RadioGroup_CutCylindrical->setVisible(false);
    RadioGroup_CutSpherical->setVisible(false);

    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    // Both captions are placeholders; Fill replaces them with the labels of the fixed axes.
    Label_Coord1 = MakeLabel(this, "Label_Coord1", QStringLiteral("Theta [deg]"));
    ComboBox_Coord1 = MakeList(this, "ComboBox_Coord1");
    Label_Coord2 = MakeLabel(this, "Label_Coord2", QStringLiteral("Theta [deg]"));
    ComboBox_Coord2 = MakeList(this, "ComboBox_Coord2");
    for (QComboBox* list : {ComboBox_Coord1, ComboBox_Coord2})
        list->setMinimumWidth(110);
    grid->addWidget(Label_Coord1, 0, 0);
    grid->addWidget(ComboBox_Coord1, 1, 0);
    grid->addWidget(Label_Coord2, 0, 1);
    grid->addWidget(ComboBox_Coord2, 1, 1);

    Button_OK = MakeDialogButton(this, "Button_OK", QStringLiteral("OK"));
    Button_Cancel = MakeDialogButton(this, "Button_Cancel", QStringLiteral("Cancel"));
    layout->addWidget(ButtonRow(this, Button_OK, Button_Cancel));
    Button_OK->setEnabled(false);

    connect(RadioGroup_CutCartesian, &TRadioGroup::Click, this, [this] {
        RunGuarded([this] { RadioGroup_CutCartesianClick(RadioGroup_CutCartesian); });
    });
    connect(RadioGroup_CutCylindrical, &TRadioGroup::Click, this, [this] {
        RunGuarded([this] { RadioGroup_CutCylindricalClick(RadioGroup_CutCylindrical); });
    });
    connect(RadioGroup_CutSpherical, &TRadioGroup::Click, this, [this] {
        RunGuarded([this] { RadioGroup_CutSphericalClick(RadioGroup_CutSpherical); });
    });
    connect(Button_OK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(Button_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TForm_NearFieldCut::showEvent(QShowEvent* event)
{
    TFormShell::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored. Refilling then would throw away the values the user had already picked.
    if (!event->spontaneous())
        RunGuarded([this] { FormActivate(this); });
}

TRadioGroup* TForm_NearFieldCut::VisibleGroup() const
{
    // 1 is cylindrical and 2 is spherical; every other value falls back to Cartesian, so the
    // result is never null once the constructor has run.
    switch (AppSettings.NearFieldCoords) {
    case 1:
        return RadioGroup_CutCylindrical;
    case 2:
        return RadioGroup_CutSpherical;
    default:
        return RadioGroup_CutCartesian;
    }
}

void TForm_NearFieldCut::FormActivate(QObject*)
{
    // The setting is read anew at each opening, so a change of coordinate system since the last
    // one takes effect here.
    TRadioGroup* shown = VisibleGroup();
    for (TRadioGroup* g :
         {RadioGroup_CutCartesian, RadioGroup_CutCylindrical, RadioGroup_CutSpherical})
        g->setVisible(g == shown);
    Fill(shown);
}

void TForm_NearFieldCut::RadioGroup_CutCartesianClick(QObject*) { Fill(RadioGroup_CutCartesian); }

void TForm_NearFieldCut::RadioGroup_CutCylindricalClick(QObject*)
{
    Fill(RadioGroup_CutCylindrical);
}

void TForm_NearFieldCut::RadioGroup_CutSphericalClick(QObject*) { Fill(RadioGroup_CutSpherical); }

// Rebuilds both lists from scratch for the group's item. Any change of item resets both choices,
// even for an axis that stays fixed: going from item 0 to item 2 keeps axis 0 fixed, yet its list
// returns to the first value.
void TForm_NearFieldCut::Fill(const TRadioGroup* group)
{
    // The fixed pair of axes by the item: first and second, second and third,
    // first and third.
    static const int kPairs[3][2] = {{0, 1}, {1, 2}, {0, 2}};
    const int item = group->ItemIndex();
    // The lists are emptied before the item is checked, so an item out of range leaves no values
    // of an earlier choice behind. They must be empty in any case, because addItems appends.
    ComboBox_Coord1->clear();
    ComboBox_Coord2->clear();
    // The item indexes kPairs below, so a group without a chosen item (-1) has to stop here.
    if (item < 0 || item > 2) {
        Button_OK->setEnabled(false);
        return;
    }
    // Item 2 in the cylindrical group, "Fixed R and Z", gives lower = 0 and higher = 2: the first
    // list holds R, the second Z, and the line runs along Phi. Each pair is stored in rising
    // order, which readers of the two lists depend on.
    const int lower = kPairs[item][0];
    const int higher = kPairs[item][1];
    Label_Coord1->setText(nearfield::AxisLabel(lower));
    Label_Coord2->setText(nearfield::AxisLabel(higher));
    ComboBox_Coord1->addItems(nearfield::AxisValues(lower, true));
    ComboBox_Coord2->addItems(nearfield::AxisValues(higher, true));
    ComboBox_Coord1->setCurrentIndex(ComboBox_Coord1->count() > 0 ? 0 : -1);
    ComboBox_Coord2->setCurrentIndex(ComboBox_Coord2->count() > 0 ? 0 : -1);
    Button_OK->setEnabled(ComboBox_Coord1->count() > 0 && ComboBox_Coord2->count() > 0);
}

int TForm_NearFieldCut::exec()
{
    // The qualified call runs the base class's modal loop; a plain exec() inside the lambda would
    // call this override again without end.
    return ExecInFrontOfOpener(*this, [this] { return TFormShell::exec(); });
}
