/*
 * Builds the dialog that gathers the options for scaling wires and shows the controls of one mode
 * at a time. The mode index of RadioGroup_Scale drives everything: RadioGroup_ScaleClick uses it
 * to choose what is visible, and Button_OKClick uses it to choose which numbers to check. The
 * handlers change only the dialog's own controls, so the result of a run is the state of those
 * controls together with mrOk or mrCancel. In mode 1 the anchor and the sign of the factor
 * describe the same thing, and the anchor handler and OK both work to keep them in step.
 */
#include "dialogs/shapes/TForm_Scale.h"

#include "dialogs/shapes/EditDialogSupport.h"
#include "model/Helpers.h"
#include "platform/Dialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using namespace editdialogs;

TForm_Scale* Form_Scale = nullptr;

TForm_Scale::TForm_Scale(QWidget* parent)
    : TFormShell(Form_Scale, this, "Form_Scale", QStringLiteral("Scale Wires"), parent)
{
    auto* layout = new QVBoxLayout(this);

    RadioGroup_Scale =
        new TRadioGroup(QString(), {"Single Factor", "Line Length", "Advanced"}, 3, this);
    RadioGroup_Scale->setObjectName(QStringLiteral("RadioGroup_Scale"));
    RadioGroup_Scale->SetItemIndex(0);
    layout->addWidget(RadioGroup_Scale);

    auto* factorRow = new QHBoxLayout;
    layout->addLayout(factorRow);
    Label_ScaleFactor = MakeLabel(this, "Label_ScaleFactor", QStringLiteral("Scale Factor"));
    Edit_ScaleFactor = MakeEdit(this, "Edit_ScaleFactor", QStringLiteral("1"));
    factorRow->addWidget(Label_ScaleFactor);
    factorRow->addWidget(Edit_ScaleFactor);
    factorRow->addStretch(1);

    CheckBox_CrossSection = new QCheckBox(QStringLiteral(" Scale Wire Cross-Section"), this);
    CheckBox_CrossSection->setObjectName(QStringLiteral("CheckBox_CrossSection"));
    CheckBox_CoatingThickness = new QCheckBox(QStringLiteral(" Scale Coating Thickness"), this);
    CheckBox_CoatingThickness->setObjectName(QStringLiteral("CheckBox_CoatingThickness"));
    // Starts disabled because the cross-section box starts unchecked; CheckBox_CrossSectionClick
    // keeps the two tied from then on.
    CheckBox_CoatingThickness->setEnabled(false);
    layout->addWidget(CheckBox_CrossSection);
    layout->addWidget(CheckBox_CoatingThickness);

    RadioGroup_Anchor =
        new TRadioGroup(QStringLiteral(" Anchor "), {" Start Point P1", " End Point P2"}, 1, this);
    RadioGroup_Anchor->setObjectName(QStringLiteral("RadioGroup_Anchor"));
    RadioGroup_Anchor->SetItemIndex(0);
    layout->addWidget(RadioGroup_Anchor);

    Label_Applies =
        MakeLabel(this, "Label_Applies",
                  QStringLiteral("Applies to Lines (2 Points), Arcs (3 Points), Quadratics."));
    layout->addWidget(Label_Applies);

    GroupBox_Scale = new QGroupBox(this);
    GroupBox_Scale->setObjectName(QStringLiteral("GroupBox_Scale"));
    auto* grid = new QGridLayout(GroupBox_Scale);
    Label_Xscale = MakeLabel(GroupBox_Scale, "Label_Xscale", QStringLiteral("X Scale Factor"));
    Edit_Xscale = MakeEdit(GroupBox_Scale, "Edit_Xscale", QStringLiteral("1"));
    Label_Yscale = MakeLabel(GroupBox_Scale, "Label_Yscale", QStringLiteral("Y Scale Factor"));
    Edit_Yscale = MakeEdit(GroupBox_Scale, "Edit_Yscale", QStringLiteral("1"));
    Label_Zscale = MakeLabel(GroupBox_Scale, "Label_Zscale", QStringLiteral("Z Scale Factor"));
    Edit_Zscale = MakeEdit(GroupBox_Scale, "Edit_Zscale", QStringLiteral("1"));
    grid->addWidget(Label_Xscale, 0, 0);
    grid->addWidget(Edit_Xscale, 0, 1);
    grid->addWidget(Label_Yscale, 1, 0);
    grid->addWidget(Edit_Yscale, 1, 1);
    grid->addWidget(Label_Zscale, 2, 0);
    grid->addWidget(Edit_Zscale, 2, 1);
    layout->addWidget(GroupBox_Scale);
    layout->addStretch(1);

    Button_OK = MakeDialogButton(this, "Button_OK", QStringLiteral("OK"));
    Button_Cancel = MakeDialogButton(this, "Button_Cancel", QStringLiteral("Cancel"));
    layout->addWidget(ButtonRow(this, Button_OK, Button_Cancel));

    // The index was set before the signal is connected and before most controls existed, so the
    // handler is called once by hand. It touches controls from the whole layout and therefore has
    // to come after all of them are created.
    RadioGroup_ScaleClick(this);

    connect(RadioGroup_Scale, &TRadioGroup::Click, this,
            [this] { RunGuarded([this] { RadioGroup_ScaleClick(RadioGroup_Scale); }); });
    // toggled also fires when code changes the box, so the coating box follows in that case too.
    connect(CheckBox_CrossSection, &QCheckBox::toggled, this,
            [this] { RunGuarded([this] { CheckBox_CrossSectionClick(CheckBox_CrossSection); }); });
    connect(RadioGroup_Anchor, &TRadioGroup::Click, this,
            [this] { RunGuarded([this] { RadioGroup_AnchorClick(RadioGroup_Anchor); }); });
    connect(Button_OK, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { Button_OKClick(Button_OK); }); });
    // Nothing here restores earlier entries: what was typed before Cancel is still in the edits at
    // the next opening.
    connect(Button_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TForm_Scale::RadioGroup_ScaleClick(QObject*)
{
    const int mode = RadioGroup_Scale->ItemIndex();
    // Modes 0 and 1 share the one factor edit, so a number typed in one mode is still there after
    // switching to the other. An index outside 0 to 2 would hide all the controls below.
    Label_ScaleFactor->setVisible(mode == 0 || mode == 1);
    Edit_ScaleFactor->setVisible(mode == 0 || mode == 1);
    CheckBox_CrossSection->setVisible(mode == 0);
    CheckBox_CoatingThickness->setVisible(mode == 0);
    RadioGroup_Anchor->setVisible(mode == 1);
    Label_Applies->setVisible(mode == 2);
    GroupBox_Scale->setVisible(mode == 2);
    // Hidden widgets take no room in a Qt layout, so the window is fitted again to the controls of
    // the new mode.
    adjustSize();
}

void TForm_Scale::CheckBox_CrossSectionClick(QObject*)
{
    if (CheckBox_CrossSection->isChecked()) {
        CheckBox_CoatingThickness->setEnabled(true);
    } else {
        CheckBox_CoatingThickness->setEnabled(false);
        // Disabling a check box leaves its check mark in place, so it is cleared here; otherwise a
        // reader of isChecked() would still find the coating selected.
        CheckBox_CoatingThickness->setChecked(false);
    }
}

void TForm_Scale::RadioGroup_AnchorClick(QObject*)
{
    // With 2 in the edit the first change of anchor gives -2 and the next gives 2 again. The
    // number is read before the text is written, so a text that is no number leaves the edit as it
    // was.
    Edit_ScaleFactor->setText(FloatToText(-Number(Edit_ScaleFactor)));
}

void TForm_Scale::Button_OKClick(QObject*)
{
    if (!AcceptNumbers(this))
        return;
    const int mode = RadioGroup_Scale->ItemIndex();
    if (mode == 2) {
        // Only the three axis factors count in this mode; a zero left in the hidden Scale Factor
        // edit does not block OK. Negative factors pass.
        if (Number(Edit_Xscale) == 0 || Number(Edit_Yscale) == 0 || Number(Edit_Zscale) == 0) {
            platform::ShowError(QStringLiteral("Scale factors must not be zero."));
            return;
        }
    } else {
        const double factor = Number(Edit_ScaleFactor);
        // Zero has no usable sign for the anchor and would collapse the wires, so it is refused
        // before the sign is looked at. In mode 0 a negative factor goes through unchanged.
        if (factor == 0) {
            platform::ShowError(QStringLiteral("Scale Factor must not be zero."));
            return;
        }
        // The command reads the anchor from the sign alone: give the factor
        // the sign of the anchor chosen, whatever was typed after the choice.
        if (mode == 1) {
            // True for P2, which needs a negative factor, so it can be compared directly with the
            // sign bit.
            const bool endPoint = RadioGroup_Anchor->ItemIndex() == 1;
            // With P2 chosen and 2 typed, true differs from false and the edit becomes -2; with P1
            // chosen and -2 typed it becomes 2. Where both agree, the text stays exactly as typed.
            if (endPoint != std::signbit(factor))
                Edit_ScaleFactor->setText(FloatToText(-factor));
        }
    }
    done(mrOk);
}
