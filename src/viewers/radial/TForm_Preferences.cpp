/*
 * Runs the modal settings dialog of the plot window and carries values both ways between its
 * controls and the viewer's shared state. Preferences1Click fills the controls from that state and
 * opens the dialog. Button_OKClick checks the typed numbers, writes them back, repaints the plot
 * and closes with mrOk, after which Preferences1Click saves the settings file. Cancel leaves the
 * state alone. Two settings change form on the way: the depth is positive in the state but shown
 * negative, and rotations are radians in the state but degrees in the edits.
 */
#include "viewers/radial/TForm_Preferences.h"

#include "model/Helpers.h"
#include "platform/Dialogs.h"
#include "viewers/radial/CText.h"
#include "viewers/radial/PlotValues.h"
#include "viewers/radial/RadialState.h"
#include "viewers/radial/TForm_Plot.h"
#include "widgets/FormBuilders.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>
#include <optional>

// Stays null while no dialog has been built; Preferences1Click then returns without doing
// anything.
TForm_Preferences* Form_Preferences = nullptr;

namespace {

// The number in an edit; an error box naming the field and nothing when the
// text is no number.
std::optional<double> ReadNumber(QLineEdit* edit, const char* field)
{
    // TextToFloat reports bad text by throwing ConversionError. It is turned into an empty result
    // here, so a caller can simply return; other exceptions pass through.
    try {
        return TextToFloat(edit->text());
    } catch (const ConversionError&) {
        platform::ShowError(QStringLiteral("'%1' is not a valid number for %2.")
                                .arg(edit->text(), QString::fromLatin1(field)));
        // The dialog stays open after the box, with the cursor in the field to correct.
        edit->setFocus();
        return std::nullopt;
    }
}

}  // namespace

// The values given to the controls here are only starting values: Preferences1Click overwrites
// them before each showing. The plot window must be non-null and outlive the dialog's use, since
// OK works on it through plot_.
TForm_Preferences::TForm_Preferences(TForm_Plot* plot)
    : TFormShell(Form_Preferences, this, "Form_Preferences", QStringLiteral("Preferences"), plot),
      plot_(plot)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);

    Label_Title = MakeLabel(this, "Label_Title", " Title");
    Edit_Title = MakeEdit(this, "Edit_Title", "");

    GroupBox_Scale = new QGroupBox(QStringLiteral(" Scale "), this);
    GroupBox_Scale->setObjectName(QStringLiteral("GroupBox_Scale"));
    // The item order carries meaning: index 0 (Lin) is stored as LogScale 0 and index 1 (Log) as
    // 1.
    RadioGroup_ScaleType =
        new TRadioGroup(QStringLiteral(" Type "), {QStringLiteral("Lin"), QStringLiteral("Log")}, 2,
                        GroupBox_Scale);
    RadioGroup_ScaleType->setObjectName(QStringLiteral("RadioGroup_ScaleType"));
    RadioGroup_ScaleType->SetItemIndex(1);
    Label_Max = MakeLabel(GroupBox_Scale, "Label_Max", " Maximum");
    Edit_Max = MakeEdit(GroupBox_Scale, "Edit_Max", "");
    Label_Unit = MakeLabel(GroupBox_Scale, "Label_Unit", " Unit");
    Label_dBDepth = MakeLabel(GroupBox_Scale, "Label_dBDepth", " dB Depth");
    Edit_dBDepth = MakeEdit(GroupBox_Scale, "Edit_dBDepth", "-100");
    auto* scale = new QGridLayout(GroupBox_Scale);
    scale->addWidget(RadioGroup_ScaleType, 0, 0, 1, 3);
    scale->addWidget(Label_Max, 1, 0);
    scale->addWidget(Edit_Max, 1, 1);
    scale->addWidget(Label_Unit, 1, 2);
    scale->addWidget(Label_dBDepth, 2, 0);
    scale->addWidget(Edit_dBDepth, 2, 1);
    scale->setColumnStretch(1, 1);

    // Index 0 (Thin) stands for LineWidth 1 and index 1 (Thick) for 2, in both directions of the
    // transfer.
    RadioGroup_LineWidth =
        new TRadioGroup(QStringLiteral(" Line Width "),
                        {QStringLiteral(" Thin"), QStringLiteral(" Thick")}, 2, this);
    RadioGroup_LineWidth->setObjectName(QStringLiteral("RadioGroup_LineWidth"));
    RadioGroup_LineWidth->SetItemIndex(1);

    GroupBox_Options = new QGroupBox(QStringLiteral(" Options "), this);
    GroupBox_Options->setObjectName(QStringLiteral("GroupBox_Options"));
    CheckBox_BoldFonts = MakeCheck(GroupBox_Options, "CheckBox_BoldFonts", " Bold Fonts", true);
    CheckBox_GrayBackground =
        MakeCheck(GroupBox_Options, "CheckBox_GrayBackground", " Gray Background", true);
    CheckBox_ShowPoints = MakeCheck(GroupBox_Options, "CheckBox_ShowPoints", " Show Points", false);
    Label1 = MakeLabel(GroupBox_Options, "Label1", " Rotate Slice 1");
    Edit_RotateSlice1 = MakeEdit(GroupBox_Options, "Edit_RotateSlice1", "0");
    Label3 = MakeLabel(GroupBox_Options, "Label3", " deg");
    Label2 = MakeLabel(GroupBox_Options, "Label2", " Rotate Slice 2");
    Edit_RotateSlice2 = MakeEdit(GroupBox_Options, "Edit_RotateSlice2", "0");
    Label4 = MakeLabel(GroupBox_Options, "Label4", " deg");
    auto* options = new QGridLayout(GroupBox_Options);
    options->addWidget(CheckBox_BoldFonts, 0, 0, 1, 3);
    options->addWidget(CheckBox_GrayBackground, 1, 0, 1, 3);
    options->addWidget(CheckBox_ShowPoints, 2, 0, 1, 3);
    options->addWidget(Label1, 3, 0);
    options->addWidget(Edit_RotateSlice1, 3, 1);
    options->addWidget(Label3, 3, 2);
    options->addWidget(Label2, 4, 0);
    options->addWidget(Edit_RotateSlice2, 4, 1);
    options->addWidget(Label4, 4, 2);
    options->setColumnStretch(1, 1);

    Button_OK = new QPushButton(QStringLiteral("OK"), this);
    Button_OK->setObjectName(QStringLiteral("Button_OK"));
    Button_OK->setDefault(true);
    Button_Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Button_Cancel->setObjectName(QStringLiteral("Button_Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button_OK);
    buttons->addWidget(Button_Cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label_Title);
    layout->addWidget(Edit_Title);
    layout->addWidget(GroupBox_Scale);
    layout->addWidget(RadioGroup_LineWidth);
    layout->addWidget(GroupBox_Options);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(263, 449);

    // Keyboard order, top to bottom as laid out. A new input control needs its place in this list
    // as well as in a layout.
    QWidget* order[] = {Edit_Title,
                        RadioGroup_ScaleType,
                        Edit_Max,
                        Edit_dBDepth,
                        RadioGroup_LineWidth,
                        CheckBox_BoldFonts,
                        CheckBox_GrayBackground,
                        CheckBox_ShowPoints,
                        Edit_RotateSlice1,
                        Edit_RotateSlice2,
                        Button_OK,
                        Button_Cancel};
    // Starts at 1 because each step links a control to the one before it: 12 entries make 11
    // links.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(Button_OK, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { Button_OKClick(); }); });
    connect(Button_Cancel, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { Button_CancelClick(); }); });
}

// Works in two phases. Each failed check returns without calling done(), so the dialog stays open
// with the typed text and the state is unchanged. Assignments start only after the second rotation
// has been read; a new check belongs above that point.
void TForm_Preferences::Button_OKClick()
{
    // Every number is checked before anything is applied.
    const bool hasMaximum = PlotView >= 0 && PlotView < kQuantityCount;
    // Stays empty when no valid quantity is plotted. Edit_Max was left blank in that case and is
    // not read, so the blank does not block OK.
    std::optional<double> maximum;
    if (hasMaximum) {
        maximum = ReadNumber(Edit_Max, "Maximum");
        if (!maximum)
            return;
    }
    const std::optional<double> depth = ReadNumber(Edit_dBDepth, "dB Depth");
    if (!depth)
        return;
    // The depth is a number of decibels below the peak, taken by its
    // magnitude; a depth of 0 would leave no scale, one outside the drawn
    // range a chart of noise or of nothing.
    if (*depth == 0.0) {
        platform::ShowError(QStringLiteral("The dB Depth must not be 0."));
        Edit_dBDepth->setFocus();
        return;
    }
    // Written as a negated range test so that a NaN, for which both comparisons are false, is
    // refused too.
    if (!(std::fabs(*depth) >= kLeastDBDepth && std::fabs(*depth) <= kMostDBDepth)) {
        platform::ShowError(QStringLiteral("The dB Depth must be from %1 to %2 dB below the "
                                           "maximum (%3 to %4).")
                                .arg(FloatToText(kLeastDBDepth), FloatToText(kMostDBDepth),
                                     FloatToText(-kLeastDBDepth), FloatToText(-kMostDBDepth)));
        Edit_dBDepth->setFocus();
        return;
    }
    // A decibel scale's maximum lies within the levels a chart can tell
    // apart from it at that depth.
    if (hasMaximum && IsDecibelQuantity(PlotView) && std::fabs(*maximum) > kMostDecibelMaximum) {
        platform::ShowError(QStringLiteral("The Maximum must be from %1 to %2 %3.")
                                .arg(FloatToText(-kMostDecibelMaximum),
                                     FloatToText(kMostDecibelMaximum),
                                     QString::fromUtf8(Quantity(PlotView)->unit)));
        Edit_Max->setFocus();
        return;
    }
    const std::optional<double> rotation1 = ReadNumber(Edit_RotateSlice1, "Rotate Slice 1");
    if (!rotation1)
        return;
    const std::optional<double> rotation2 = ReadNumber(Edit_RotateSlice2, "Rotate Slice 2");
    if (!rotation2)
        return;

    plot_->Label_PolarTitle->setText(Edit_Title->text());
    // Must be set before the repaint below, which would otherwise replace the typed title with the
    // quantity's own.
    plot_->PolarTitleTag = 1;
    LogScale = RadioGroup_ScaleType->ItemIndex() >= 1 ? 1 : 0;
    // Stored in the slot of the plotted quantity, so the maxima in other slots are kept.
    if (hasMaximum)
        UserMaximum[static_cast<std::size_t>(QuantitySlot(PlotView))] = *maximum;
    // Both -40 and 40 are stored as 40. The exports rely on the positive sign: a drawn value of
    // 0.75 becomes (0.75 - 1) * 40 = -10 dB.
    DBDepth = std::fabs(*depth);
    LineWidth = RadioGroup_LineWidth->ItemIndex() != 0 ? 2 : 1;
    BoldFonts = CheckBox_BoldFonts->isChecked() ? 1 : 0;
    BackgroundColor = CheckBox_GrayBackground->isChecked() ? platform::clSilver : platform::clWhite;
    ShowPoints = CheckBox_ShowPoints->isChecked() ? 1 : 0;
    // Degrees to radians: 90 becomes about 1.5708.
    SliceRotation1 = *rotation1 * std::numbers::pi * (1.0 / 180.0);
    SliceRotation2 = *rotation2 * std::numbers::pi * (1.0 / 180.0);
    // The rotation turns each slice from its start angle as loaded: what an
    // earlier OK added is taken back first.
    Slices.SliceStart1 += SliceRotation1 - AppliedRotation1;
    // With 30 degrees applied earlier and 45 typed now, the start moves by 15 degrees; a further
    // OK with 45 adds nothing.
    Slices.SliceStart2 += SliceRotation2 - AppliedRotation2;
    // Recorded only after both starts have moved. Done earlier, the differences above would be 0
    // and the new rotation would be lost.
    AppliedRotation1 = SliceRotation1;
    AppliedRotation2 = SliceRotation2;
    plot_->PaintBox1Paint();
    // Ends exec() with mrOk, which lets Preferences1Click save the settings.
    done(mrOk);
}

// Typed values need no undoing: they exist only in the controls, which are refilled at the next
// opening.
void TForm_Preferences::Button_CancelClick() { done(mrCancel); }

// ---- The command of the plot window ----

void TForm_Plot::Preferences1Click()
{
    TForm_Preferences* f = Form_Preferences;
    if (!f)
        return;
    // The same dialog object serves each opening, so its controls are refilled from the state;
    // otherwise entries abandoned with Cancel would reappear.
    f->Edit_Title->setText(Label_PolarTitle->text());
    f->Edit_Max->clear();
    if (PlotView >= 0 && PlotView < kQuantityCount) {
        const int slot = QuantitySlot(PlotView);
        const double setting = UserMaximum[static_cast<std::size_t>(slot)];
        // A setting equal to the slot's automatic value means that no maximum was chosen, so the
        // current chart's own maximum is offered instead.
        const double shown = setting != AutomaticMaximum(slot) ? setting : PlotChart.MaxValue;
        // Four significant digits: 12.3456 is shown as 12.35.
        f->Edit_Max->setText(QString::fromStdString(CText("%1.4g", shown)));
    }
    f->Label_Unit->setText(UnitText);
    // A stored depth of 40 appears as -40; OK drops the sign again.
    f->Edit_dBDepth->setText(FloatToText(-DBDepth));
    f->RadioGroup_ScaleType->SetItemIndex(LogScale != 0 ? 1 : 0);
    f->RadioGroup_LineWidth->SetItemIndex(LineWidth == 1 ? 0 : 1);
    f->CheckBox_BoldFonts->setChecked(BoldFonts == 1);
    // The state holds a colour, not a flag, so the box is ticked for silver alone.
    f->CheckBox_GrayBackground->setChecked(BackgroundColor == platform::clSilver);
    f->CheckBox_ShowPoints->setChecked(ShowPoints != 0);
    // Shows the total rotation, not the last change, which is why OK applies only the difference
    // from what was applied before.
    f->Edit_RotateSlice1->setText(FloatToText(SliceRotation1 * 180.0 * (1.0 / std::numbers::pi)));
    f->Edit_RotateSlice2->setText(FloatToText(SliceRotation2 * 180.0 * (1.0 / std::numbers::pi)));
    // exec() returns after the dialog closes. By then OK has already updated the state that
    // SaveConfig is to keep.
    if (f->exec() == mrOk)
        SaveConfig();
}
