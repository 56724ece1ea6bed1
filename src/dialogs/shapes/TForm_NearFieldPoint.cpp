/*
 * One list per axis lets the user pick a single grid point. The constructor builds the controls
 * with OK disabled, and FillPointLists later supplies labels and values and decides whether OK can
 * be pressed. There is no showEvent override to refresh the lists, so FillPointLists has to run
 * before each showing, or the values of the previous grid remain.
 */
#include "dialogs/shapes/TForm_NearFieldPoint.h"

#include "dialogs/shapes/EditDialogSupport.h"
#include "dialogs/shapes/NearFieldAxes.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace editdialogs;

TForm_NearFieldPoint* Form_NearFieldPoint = nullptr;

TForm_NearFieldPoint::TForm_NearFieldPoint(QWidget* parent)
    : TFormShell(Form_NearFieldPoint, this, "Form_NearFieldPoint",
                 QStringLiteral("Select Near-Field Point"), parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    // These Cartesian captions last only until FillPointLists writes the labels of the axes in
    // use.
    Label_x = MakeLabel(this, "Label_x", QStringLiteral("X [m]"));
    ComboBox_x = MakeList(this, "ComboBox_x");
    Label_y = MakeLabel(this, "Label_y", QStringLiteral("Y [m]"));
    ComboBox_y = MakeList(this, "ComboBox_y");
    Label_z = MakeLabel(this, "Label_z", QStringLiteral("Z [m]"));
    ComboBox_z = MakeList(this, "ComboBox_z");
    int column = 0;
    for (auto [label, list] : {std::pair{Label_x, ComboBox_x}, std::pair{Label_y, ComboBox_y},
                               std::pair{Label_z, ComboBox_z}}) {
        list->setMinimumWidth(90);
        grid->addWidget(label, 0, column);
        grid->addWidget(list, 1, column);
        ++column;
    }
    Button_OK = MakeDialogButton(this, "Button_OK", QStringLiteral("OK"));
    Button_Cancel = MakeDialogButton(this, "Button_Cancel", QStringLiteral("Cancel"));
    layout->addWidget(ButtonRow(this, Button_OK, Button_Cancel));
    Button_OK->setEnabled(false);

    connect(Button_OK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(Button_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

// Walks the three axes in order, 0 to 2, pairing each with its label and list. Every list is
// refilled even after an empty one is met, so none keeps old values.
void TForm_NearFieldPoint::FillPointLists()
{
    bool complete = true;
    int axis = 0;
    for (auto [label, list] : {std::pair{Label_x, ComboBox_x}, std::pair{Label_y, ComboBox_y},
                               std::pair{Label_z, ComboBox_z}}) {
        list->clear();
        label->setText(nearfield::AxisLabel(axis));
        list->addItems(nearfield::AxisValues(axis, true));
        list->setCurrentIndex(list->count() > 0 ? 0 : -1);
        // One empty list is enough to keep this false to the end: counts of 5, 0 and 3 give true,
        // false, false, and OK stays disabled.
        complete = complete && list->count() > 0;
        ++axis;
    }
    Button_OK->setEnabled(complete);
}
