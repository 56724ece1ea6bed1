/*
 * Builds the dialog for two far-field cuts and keeps its OK button in step with the two angle
 * lists. A click in a radio group refills that slice's list through FillCutAngleList, which
 * reports whether the list has items. The two answers are kept apart, and OK is enabled only while
 * both are true. The stored indices are read from AppSettings here and not written back.
 */
#include "dialogs/shapes/TForm_FieldCut2.h"

#include "dialogs/shapes/EditDialogSupport.h"
#include "dialogs/shapes/FrontDialog.h"
#include "dialogs/shapes/TForm_FieldCut.h"
#include "settings/AppSettings.h"
#include "widgets/WindowCaption.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace editdialogs;

TForm_FieldCut2* Form_FieldCut2 = nullptr;

TForm_FieldCut2::TForm_FieldCut2(QWidget* parent)
    : TFormShell(Form_FieldCut2, this, "Form_FieldCut2",
                 QStringLiteral("Radiation Pattern 2 Slices"), parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    RadioGroup_Slice1 =
        new TRadioGroup(QStringLiteral(" Slice 1 "), {"Fixed Theta", "Fixed Phi"}, 1, this);
    RadioGroup_Slice1->setObjectName(QStringLiteral("RadioGroup_Slice1"));
    // Both radio choices are set before the signals are connected, so neither one runs a refill
    // while the lists are still being created.
    RadioGroup_Slice1->SetItemIndex(0);
    Label_Fixed1 = MakeLabel(this, "Label_Fixed1", QStringLiteral("Theta [deg]"));
    ComboBox_Angles1 = MakeList(this, "ComboBox_Angles1");
    RadioGroup_Slice2 =
        new TRadioGroup(QStringLiteral(" Slice 2 "), {"Fixed Theta", "Fixed Phi"}, 1, this);
    RadioGroup_Slice2->setObjectName(QStringLiteral("RadioGroup_Slice2"));
    RadioGroup_Slice2->SetItemIndex(1);
    Label_Fixed2 = MakeLabel(this, "Label_Fixed2", QStringLiteral("Phi [deg]"));
    ComboBox_Angles2 = MakeList(this, "ComboBox_Angles2");
    for (QComboBox* list : {ComboBox_Angles1, ComboBox_Angles2})
        list->setMinimumWidth(120);
    grid->addWidget(RadioGroup_Slice1, 0, 0);
    grid->addWidget(Label_Fixed1, 1, 0);
    grid->addWidget(ComboBox_Angles1, 2, 0);
    grid->addWidget(RadioGroup_Slice2, 0, 1);
    grid->addWidget(Label_Fixed2, 1, 1);
    grid->addWidget(ComboBox_Angles2, 2, 1);
    Button_OK = MakeDialogButton(this, "Button_OK", QStringLiteral("OK"));
    Button_Cancel = MakeDialogButton(this, "Button_Cancel", QStringLiteral("Cancel"));
    layout->addWidget(ButtonRow(this, Button_OK, Button_Cancel));
    // As wide as its title bar needs to show the caption whole.
    FitCaption(*this);
    // Neither list has been filled yet and both flags start false. UpdateOK enables the button
    // once both refill handlers have found angles.
    Button_OK->setEnabled(false);

    connect(RadioGroup_Slice1, &TRadioGroup::Click, this,
            [this] { RunGuarded([this] { RadioGroup_Slice1Click(RadioGroup_Slice1); }); });
    connect(RadioGroup_Slice2, &TRadioGroup::Click, this,
            [this] { RunGuarded([this] { RadioGroup_Slice2Click(RadioGroup_Slice2); }); });
    connect(Button_OK, &QPushButton::clicked, this, [this] {
        // Nothing chosen: the first angle, so the command never reads -1.
        for (QComboBox* list : {ComboBox_Angles1, ComboBox_Angles2})
            if (list->currentIndex() < 0 && list->count() > 0)
                list->setCurrentIndex(0);
        // An empty list still has index -1 after the loop above, so the click then leaves the
        // dialog open instead of returning mrOk.
        if (ComboBox_Angles1->currentIndex() >= 0 && ComboBox_Angles2->currentIndex() >= 0)
            done(mrOk);
    });
    connect(Button_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

// Passes both stored indices of slice 1; the radio item decides which one is selected, theta for
// item 0 and phi for item 1. Since the stored index is selected again, an angle picked in the list
// but not yet stored is dropped when the type changes.
void TForm_FieldCut2::RadioGroup_Slice1Click(QObject*)
{
    filled1_ = FillCutAngleList(RadioGroup_Slice1->ItemIndex(), Label_Fixed1, ComboBox_Angles1,
                                AppSettings.Slice1ThetaIndex, AppSettings.Slice1PhiIndex);
    UpdateOK();
}

void TForm_FieldCut2::RadioGroup_Slice2Click(QObject*)
{
    filled2_ = FillCutAngleList(RadioGroup_Slice2->ItemIndex(), Label_Fixed2, ComboBox_Angles2,
                                AppSettings.Slice2ThetaIndex, AppSettings.Slice2PhiIndex);
    UpdateOK();
}

// One refill changes one flag only, so the other slice's last answer still counts: true for slice
// 1 and false for slice 2 keeps OK disabled.
void TForm_FieldCut2::UpdateOK() { Button_OK->setEnabled(filled1_ && filled2_); }

int TForm_FieldCut2::exec()
{
    // The helper gets the base class's modal loop as a callable. The qualified name matters: a
    // plain exec() would enter this override again.
    return ExecInFrontOfOpener(*this, [this] { return TFormShell::exec(); });
}
