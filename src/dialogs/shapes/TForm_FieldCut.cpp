/*
 * Lets the user choose a far-field cut by fixing either theta or phi at one angle of the
 * calculated grid. A click in the radio group runs FillCutAngleList, which fills the list for that
 * choice and tells whether OK may be enabled. The result is the radio choice and the list index,
 * which stay in the controls after mrOk.
 */
#include "dialogs/shapes/TForm_FieldCut.h"

#include "dialogs/shapes/EditDialogSupport.h"
#include "dialogs/shapes/FrontDialog.h"
#include "files/PlotBodies.h"
#include "settings/AppSettings.h"
#include "widgets/WindowCaption.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <numbers>

using namespace editdialogs;

TForm_FieldCut* Form_FieldCut = nullptr;

// Item 1 lists the phi angles and any other value the theta angles, each entry's position being
// its grid index. Returns false when the grid has no angle in that direction, leaving the list
// empty.
bool FillCutAngleList(int item, QLabel* label, QComboBox* list, std::int32_t thetaIndex,
                      std::int32_t phiIndex)
{
    const AppSettingsBlock& s = AppSettings;
    const std::uint16_t phiCount = FarFieldPhiCount();
    const std::uint16_t thetaCount = FarFieldThetaCount();
    list->clear();
    const bool fixedPhi = item == 1;
    const double start = fixedPhi ? s.PhiStart : s.ThetaStart;
    const double step = fixedPhi ? s.PhiStep : s.ThetaStep;
    const int count = fixedPhi ? phiCount : thetaCount;
    label->setText(fixedPhi ? QStringLiteral("Phi [deg]") : QStringLiteral("Theta [deg]"));
    QStringList angles;
    angles.reserve(count);
    // Start and step are in radians. With a start of 0 and a step of pi / 36, entry 2 reads 10.
    for (int i = 0; i < count; ++i)
        angles << GText((start + i * step) * 180 / std::numbers::pi);
    list->addItems(angles);
    const std::int32_t stored = fixedPhi ? phiIndex : thetaIndex;
    // A stored index may come from a larger grid: 40 in a list of 37 falls back to the first
    // angle, as does a negative one.
    if (count > 0)
        list->setCurrentIndex(stored >= 0 && stored < count ? stored : 0);
    return count > 0;
}

TForm_FieldCut::TForm_FieldCut(QWidget* parent)
    : TFormShell(Form_FieldCut, this, "Form_FieldCut", QStringLiteral("Radiation Pattern Cut"),
                 parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    RadioGroup_CutOptions =
        new TRadioGroup(QStringLiteral(" Cut Options "), {"Fixed Theta", "Fixed Phi"}, 1, this);
    RadioGroup_CutOptions->setObjectName(QStringLiteral("RadioGroup_CutOptions"));
    // Set before the click handler is connected, so it does not fill the list.
    RadioGroup_CutOptions->SetItemIndex(0);
    layout->addWidget(RadioGroup_CutOptions);
    Label_Fixed = MakeLabel(this, "Label_Fixed", QStringLiteral("Theta [deg]"));
    ComboBox_Angles = MakeList(this, "ComboBox_Angles");
    ComboBox_Angles->setMinimumWidth(120);
    layout->addWidget(Label_Fixed);
    layout->addWidget(ComboBox_Angles);
    Button_OK = MakeDialogButton(this, "Button_OK", QStringLiteral("OK"));
    Button_Cancel = MakeDialogButton(this, "Button_Cancel", QStringLiteral("Cancel"));
    layout->addWidget(ButtonRow(this, Button_OK, Button_Cancel));
    // As wide as its title bar needs to show the caption whole.
    FitCaption(*this);
    // The list is still empty here; OK becomes available when a radio click has filled it.
    Button_OK->setEnabled(false);

    connect(RadioGroup_CutOptions, &TRadioGroup::Click, this,
            [this] { RunGuarded([this] { RadioGroup_CutOptionsClick(RadioGroup_CutOptions); }); });
    connect(Button_OK, &QPushButton::clicked, this, [this] {
        // Nothing chosen: the first angle, so the command never reads -1.
        if (ComboBox_Angles->currentIndex() < 0 && ComboBox_Angles->count() > 0)
            ComboBox_Angles->setCurrentIndex(0);
        // With an empty list the index is still -1, and the dialog stays open.
        if (ComboBox_Angles->currentIndex() >= 0)
            done(mrOk);
    });
    connect(Button_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TForm_FieldCut::RadioGroup_CutOptionsClick(QObject*)
{
    Button_OK->setEnabled(FillCutAngleList(RadioGroup_CutOptions->ItemIndex(), Label_Fixed,
                                           ComboBox_Angles, AppSettings.CutThetaIndex,
                                           AppSettings.CutPhiIndex));
}

int TForm_FieldCut::exec()
{
    // The qualified name reaches the base class; a plain exec() would call this method again
    // without end.
    return ExecInFrontOfOpener(*this, [this] { return TFormShell::exec(); });
}
