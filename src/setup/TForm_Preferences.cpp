/*
 * Builds the Preferences dialog and moves its values to and from the global AppSettings block. The
 * constructor creates three tabs (units, workspace, options), wires the buttons and fills the
 * controls from the block. While the dialog is open, edits live only in the widgets and in the two
 * colour dialogs, and the block stays untouched until OK is accepted. OK reads and checks the two
 * typed numbers, then stores every field and closes; Cancel reloads the controls from the block
 * and closes. Both directions must cover the same fields, since OK writes back whatever the
 * controls hold, hidden ones included.
 */
#include "setup/TForm_Preferences.h"

#include "model/Helpers.h"
#include "platform/Dialogs.h"
#include "settings/AppSettings.h"
#include "widgets/FormBuilders.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

// Null until a form exists; the constructor passes this pointer to the TFormShell base together
// with the new object.
TForm_Preferences* Form_Preferences = nullptr;

namespace {

// The object name is set apart from the caption, so a group can be found by name whatever its
// caption says. The parent widget owns the group, so no caller deletes it.
TRadioGroup* MakeRadioGroup(QWidget* parent, const char* name, const QString& caption,
                            const QStringList& items, int columns)
{
    auto* group = new TRadioGroup(caption, items, columns, parent);
    group->setObjectName(QString::fromUtf8(name));
    return group;
}

// Flags are bytes in the settings block: any non-zero value shows as ticked. Ticked writes back
// only 0 or 1, so a stored 2 becomes 1 after OK.
void SetTicked(QCheckBox* box, std::uint8_t value) { box->setChecked(value != 0); }

std::uint8_t Ticked(const QCheckBox* box) { return box->isChecked() ? 1 : 0; }

// The significant digits as typed, truncated towards zero. The preference is
// a 32-bit integer: a typed number beyond its range keeps the nearest value.
std::int32_t DigitsFromNumber(double typed)
{
    // Truncation comes before the range tests, so 6.9 gives 6 and -2.7 gives -2, with no rounding
    // up to the next digit.
    const double whole = std::trunc(typed);
    // Both 32-bit limits are exactly representable in a double, so the comparisons below are
    // exact.
    constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
    constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
    // The limits are tested before the cast because converting an out-of-range double to an
    // integer is undefined in C++. A typed 3e9 therefore returns 2147483647 without reaching the
    // cast.
    if (whole <= kLowest)
        return std::numeric_limits<std::int32_t>::min();
    if (whole >= kHighest)
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(whole);
}

}  // namespace

// Controls are created page by page, each with an object name, and receive their values only at
// the end. A new preference needs a control here, a line in FillFromSettings and a line in
// Button_OKClick.
TForm_Preferences::TForm_Preferences(QWidget* parent)
    : TFormShell(Form_Preferences, this, "Form_Preferences", QStringLiteral("Preferences"), parent)
{
    // setWindowFlags replaces the whole set of flags, so each wanted hint has to be listed. The
    // stay-on-top hint keeps the dialog above the other windows while it is open.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowContextHelpButtonHint |
                   Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    PageControl_Preferences = new QTabWidget(this);
    PageControl_Preferences->setObjectName(QStringLiteral("PageControl_Preferences"));
    layout->addWidget(PageControl_Preferences);

    // Units: each item index is the unit index of its table.
    TabSheet_Units = new QWidget(PageControl_Preferences);
    TabSheet_Units->setObjectName(QStringLiteral("TabSheet_Units"));
    PageControl_Preferences->addTab(TabSheet_Units, QStringLiteral(" Units "));
    auto* units = new QVBoxLayout(TabSheet_Units);
    // One list serves both the length and the cross-section group, so index 3 means "m" in either.
    // Only the index is stored, never the text: reordering the items would change the meaning of
    // settings already saved, while rewording a caption would not.
    const QStringList lengths = {QStringLiteral("um"), QStringLiteral("mm"), QStringLiteral("cm"),
                                 QStringLiteral("m"),  QStringLiteral("in"), QStringLiteral("ft")};
    RadioGroup_FreqUnit = MakeRadioGroup(
        TabSheet_Units, "RadioGroup_FreqUnit", QStringLiteral(" Frequency "),
        {QStringLiteral("Hz"), QStringLiteral("KHz"), QStringLiteral("MHz"), QStringLiteral("GHz")},
        4);
    RadioGroup_LengthUnit = MakeRadioGroup(TabSheet_Units, "RadioGroup_LengthUnit",
                                           QStringLiteral(" Length "), lengths, 6);
    RadioGroup_RadiusUnit = MakeRadioGroup(TabSheet_Units, "RadioGroup_RadiusUnit",
                                           QStringLiteral(" Cross-Section "), lengths, 6);
    RadioGroup_InducUnit =
        MakeRadioGroup(TabSheet_Units, "RadioGroup_InducUnit", QStringLiteral(" Inductance "),
                       {QStringLiteral("pH "), QStringLiteral("nH "), QStringLiteral("uH "),
                        QStringLiteral("mH "), QStringLiteral("H")},
                       5);
    RadioGroup_CapacUnit =
        MakeRadioGroup(TabSheet_Units, "RadioGroup_CapacUnit", QStringLiteral(" Capacitance "),
                       {QStringLiteral("pF"), QStringLiteral("nF"), QStringLiteral("uF"),
                        QStringLiteral("mF"), QStringLiteral("F")},
                       5);
    // The order of this list is the order of the groups from top to bottom on the page.
    for (TRadioGroup* g : {RadioGroup_FreqUnit, RadioGroup_LengthUnit, RadioGroup_RadiusUnit,
                           RadioGroup_InducUnit, RadioGroup_CapacUnit})
        units->addWidget(g);
    units->addStretch(1);

    // Workspace.
    TabSheet_WorkSpace = new QWidget(PageControl_Preferences);
    TabSheet_WorkSpace->setObjectName(QStringLiteral("TabSheet_WorkSpace"));
    PageControl_Preferences->addTab(TabSheet_WorkSpace, QStringLiteral(" Workspace "));
    auto* workspace = new QVBoxLayout(TabSheet_WorkSpace);
    RadioGroup_WorkSpaceColor = MakeRadioGroup(
        TabSheet_WorkSpace, "RadioGroup_WorkSpaceColor", QStringLiteral(" Background Color "),
        {QStringLiteral("Black"), QStringLiteral("White")}, 2);
    RadioGroup_PenWidth = MakeRadioGroup(
        TabSheet_WorkSpace, "RadioGroup_PenWidth", QStringLiteral(" Pen Width "),
        {QStringLiteral("Thin"), QStringLiteral("Medium"), QStringLiteral("Thick")}, 3);
    workspace->addWidget(RadioGroup_WorkSpaceColor);
    workspace->addWidget(RadioGroup_PenWidth);
    GroupBox_SourceLoad =
        new QGroupBox(QStringLiteral(" Sources / Loads / Segments "), TabSheet_WorkSpace);
    GroupBox_SourceLoad->setObjectName(QStringLiteral("GroupBox_SourceLoad"));
    auto* markers = new QGridLayout(GroupBox_SourceLoad);
    Label_SourceSize = new QLabel(QStringLiteral("Source Size %"), GroupBox_SourceLoad);
    Label_SourceSize->setObjectName(QStringLiteral("Label_SourceSize"));
    Edit_SourceSize = new QLineEdit(GroupBox_SourceLoad);
    Edit_SourceSize->setObjectName(QStringLiteral("Edit_SourceSize"));
    Edit_SourceSize->setMaximumWidth(60);
    // The size can be stepped with this control or typed into the edit. OK reads the edit's text
    // rather than the control's position, which is why it checks the range itself.
    UpDown_SourceSize = new TUpDown(Edit_SourceSize, 1, 100, 1, GroupBox_SourceLoad);
    UpDown_SourceSize->setObjectName(QStringLiteral("UpDown_SourceSize"));
    Button_SourceColor = new QPushButton(QStringLiteral("Source Color"), GroupBox_SourceLoad);
    Button_SourceColor->setObjectName(QStringLiteral("Button_SourceColor"));
    Button_LoadColor = new QPushButton(QStringLiteral("Load Color"), GroupBox_SourceLoad);
    Button_LoadColor->setObjectName(QStringLiteral("Button_LoadColor"));
    CheckBox_bShowSegments = MakeCheck(GroupBox_SourceLoad, "CheckBox_bShowSegments",
                                       QStringLiteral(" Show Segments"), false);
    auto* size = new QHBoxLayout();
    markers->addLayout(size, 0, 0, 1, 2);
    size->addWidget(Label_SourceSize);
    size->addWidget(Edit_SourceSize);
    size->addWidget(UpDown_SourceSize);
    size->addStretch(1);
    markers->addWidget(Button_SourceColor, 1, 0);
    markers->addWidget(Button_LoadColor, 1, 1);
    markers->addWidget(CheckBox_bShowSegments, 2, 0, 1, 2);
    workspace->addWidget(GroupBox_SourceLoad);
    workspace->addStretch(1);

    // Options.
    TabSheet_Options = new QWidget(PageControl_Preferences);
    TabSheet_Options->setObjectName(QStringLiteral("TabSheet_Options"));
    PageControl_Preferences->addTab(TabSheet_Options, QStringLiteral(" Options "));
    auto* optionsPage = new QVBoxLayout(TabSheet_Options);
    GroupBox_Options = new QGroupBox(TabSheet_Options);
    GroupBox_Options->setObjectName(QStringLiteral("GroupBox_Options"));
    auto* options = new QVBoxLayout(GroupBox_Options);
    CheckBox_ShowMainToolbar = MakeCheck(GroupBox_Options, "CheckBox_ShowMainToolbar",
                                         QStringLiteral(" Show Main Toolbar"), false);
    CheckBox_AskDelWires = MakeCheck(GroupBox_Options, "CheckBox_AskDelWires",
                                     QStringLiteral(" Ask before deleting wires"), false);
    CheckBox_AskAbort = MakeCheck(GroupBox_Options, "CheckBox_AskAbort",
                                  QStringLiteral(" Ask before aborting simulation"), false);
    CheckBox_bCalculateHfield =
        MakeCheck(GroupBox_Options, "CheckBox_bCalculateHfield",
                  QStringLiteral(" \"Run ALL\" also calculates the H-Field"), false);
    CheckBox_bCloseCharts = MakeCheck(GroupBox_Options, "CheckBox_bCloseCharts",
                                      QStringLiteral(" Close charts when exiting VELMOR"), false);
    CheckBox_bCommaDecimal =
        MakeCheck(GroupBox_Options, "CheckBox_bCommaDecimal",
                  QStringLiteral(" The comma is set as the decimal symbol"), false);
    for (QCheckBox* box :
         {CheckBox_ShowMainToolbar, CheckBox_AskDelWires, CheckBox_AskAbort,
          CheckBox_bCalculateHfield, CheckBox_bCloseCharts, CheckBox_bCommaDecimal})
        options->addWidget(box);
    Label_SignificantDigits =
        new QLabel(QStringLiteral(" Significant digits in Results"), GroupBox_Options);
    Label_SignificantDigits->setObjectName(QStringLiteral("Label_SignificantDigits"));
    Edit_SignificantDigits = new QLineEdit(GroupBox_Options);
    Edit_SignificantDigits->setObjectName(QStringLiteral("Edit_SignificantDigits"));
    Edit_SignificantDigits->setMaximumWidth(60);
    UpDown_SignificantDigits = new TUpDown(Edit_SignificantDigits, 2, 16, 2, GroupBox_Options);
    UpDown_SignificantDigits->setObjectName(QStringLiteral("UpDown_SignificantDigits"));
    auto* digits = new QHBoxLayout();
    options->addLayout(digits);
    digits->addWidget(Label_SignificantDigits);
    digits->addWidget(Edit_SignificantDigits);
    digits->addWidget(UpDown_SignificantDigits);
    digits->addStretch(1);
    CheckBox_AskExitVELMOR = MakeCheck(GroupBox_Options, "CheckBox_AskExitVELMOR",
                                       QStringLiteral("Ask before exiting VELMOR"), false);
    CheckBox_bPlotResults = MakeCheck(GroupBox_Options, "CheckBox_bPlotResults",
                                      QStringLiteral(" Plot results automatically"), false);
    // These two boxes are hidden but still take part in the exchange: FillFromSettings ticks them
    // from AskExit and PlotResults, and OK writes them back. Removing them from only one side
    // would overwrite those settings with a default.
    CheckBox_AskExitVELMOR->setVisible(false);
    CheckBox_bPlotResults->setVisible(false);
    optionsPage->addWidget(GroupBox_Options);
    optionsPage->addStretch(1);

    Button_OK = new QPushButton(QStringLiteral("OK"), this);
    Button_OK->setObjectName(QStringLiteral("Button_OK"));
    Button_Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Button_Cancel->setObjectName(QStringLiteral("Button_Cancel"));
    auto* buttons = new QHBoxLayout();
    layout->addLayout(buttons);
    buttons->addStretch(1);
    buttons->addWidget(Button_OK);
    buttons->addWidget(Button_Cancel);

    // Connects a button to a member handler and passes the button as the sender. The handler runs
    // inside RunGuarded because it can throw, as OK does on text that is no number, and Qt does
    // not support exceptions leaving a slot through its event loop.
    const auto route = [this](QPushButton* button, void (TForm_Preferences::*handler)(QObject*)) {
        connect(button, &QPushButton::clicked, this,
                [this, button, handler] { RunGuarded([&] { (this->*handler)(button); }); });
    };
    route(Button_OK, &TForm_Preferences::Button_OKClick);
    route(Button_Cancel, &TForm_Preferences::Button_CancelClick);
    route(Button_SourceColor, &TForm_Preferences::Button_SourceColorClick);
    route(Button_LoadColor, &TForm_Preferences::Button_LoadColorClick);

    // This has to stay last, as it writes to controls from all three pages. The argument true
    // selects the filling through the up-down controls.
    FillFromSettings(true);
}

// Shows or hides the main toolbar at once, looking it up by object name among all descendants of
// the parent widget. Without a parent, or without a child of that name, nothing happens.
void TForm_Preferences::ApplyMainToolbar(bool shown)
{
    QWidget* owner = parentWidget();
    if (owner == nullptr)
        return;
    if (auto* bar = owner->findChild<QWidget*>(QStringLiteral("ToolBar_Standard")))
        bar->setVisible(shown);
}

// Copies the block into the controls, for the constructor (true) and for Cancel (false). The two
// cases differ only in how the source size and the digits reach their edits.
void TForm_Preferences::FillFromSettings(bool fromConstructor)
{
    const AppSettingsBlock& s = AppSettings;
    // Any colour other than black selects White, so a stored grey would be replaced by white on
    // the next OK.
    RadioGroup_WorkSpaceColor->SetItemIndex(s.BackgroundColor == platform::clBlack ? 0 : 1);
    // Pen widths count from 1 and item indexes from 0: width 3 selects item 2, "Thick". OK adds
    // the 1 back.
    RadioGroup_PenWidth->SetItemIndex(s.PenWidth - 1);
    RadioGroup_FreqUnit->SetItemIndex(s.FrequencyUnitIndex);
    RadioGroup_LengthUnit->SetItemIndex(s.LengthUnitIndex);
    RadioGroup_RadiusUnit->SetItemIndex(s.RadiusUnitIndex);
    RadioGroup_InducUnit->SetItemIndex(s.InductanceUnitIndex);
    RadioGroup_CapacUnit->SetItemIndex(s.CapacitanceUnitIndex);
    SetTicked(CheckBox_ShowMainToolbar, s.ShowMainToolbar);
    // The toolbar is set here as well as on OK, so creating the form already brings it in line
    // with the stored setting.
    ApplyMainToolbar(s.ShowMainToolbar != 0);
    SetTicked(CheckBox_AskDelWires, s.AskDelWires);
    SetTicked(CheckBox_AskAbort, s.AskAbort);
    SetTicked(CheckBox_AskExitVELMOR, s.AskExit);
    // A position is a whole number, so a stored 12.5 becomes 12 here, while the other branch shows
    // the stored value with its fraction. A size that is not finite becomes 1.
    if (fromConstructor) {
        // The up-down controls write their positions into the edits.
        const float size = std::isfinite(s.SourceSize) ? std::trunc(s.SourceSize) : 1.0f;
        // The cap is applied before the cast, so a huge stored size cannot exceed the range of
        // int.
        UpDown_SourceSize->SetPosition(size > 1000.0f ? 1000 : static_cast<int>(size));
    } else {
        Edit_SourceSize->setText(FloatToText(s.SourceSize));
    }
    // The colour dialogs hold the pending choice. Reloading them here is what discards a colour
    // picked before Cancel.
    ColorDialog1.Color = s.SourceColor;
    ColorDialog2.Color = s.LoadColor;
    if (fromConstructor)
        UpDown_SignificantDigits->SetPosition(s.SignificantDigits);
    else
        Edit_SignificantDigits->setText(QString::number(s.SignificantDigits));
    SetTicked(CheckBox_bCalculateHfield, s.CalculateHfield);
    SetTicked(CheckBox_bCloseCharts, s.CloseCharts);
    SetTicked(CheckBox_bPlotResults, s.PlotResults);
    SetTicked(CheckBox_bShowSegments, s.ShowSegments);
    SetTicked(CheckBox_bCommaDecimal, s.CommaDecimal);
}

void TForm_Preferences::Button_OKClick(QObject*)
{
    // Both numbers are read and checked before the first field is stored, so
    // a refused OK (a box, or the conversion error of a text that is no
    // number) stores nothing.
    const double sourceSize = TextToFloat(Edit_SourceSize->text());
    // Zero is refused and 100 is accepted. Fractions pass too: 0.5 is valid and is stored as
    // typed.
    if (sourceSize <= 0.0 || sourceSize > 100.0) {
        platform::MessageDlg(QStringLiteral("Invalid Source Size."), platform::MessageKind::Error,
                             platform::MessageButtons::Ok);
        // Returning without calling done leaves the dialog open with the typed text in place, so
        // it can be corrected.
        return;
    }
    // The conversion may throw, so it stays above the first assignment to the block. Typing 12.7
    // gives 12.
    const std::int32_t digits = DigitsFromNumber(TextToFloat(Edit_SignificantDigits->text()));

    AppSettingsBlock& s = AppSettings;
    // Only the background is chosen; the foreground is always stored as its opposite, so the pair
    // stays black on white or white on black.
    if (RadioGroup_WorkSpaceColor->ItemIndex() == 0) {
        s.BackgroundColor = platform::clBlack;
        s.ForegroundColor = platform::clWhite;
    } else {
        s.BackgroundColor = platform::clWhite;
        s.ForegroundColor = platform::clBlack;
    }
    s.PenWidth = RadioGroup_PenWidth->ItemIndex() + 1;
    // The unit groups were built in index order, so their item indexes are stored without
    // translation.
    s.FrequencyUnitIndex = RadioGroup_FreqUnit->ItemIndex();
    s.LengthUnitIndex = RadioGroup_LengthUnit->ItemIndex();
    s.RadiusUnitIndex = RadioGroup_RadiusUnit->ItemIndex();
    s.InductanceUnitIndex = RadioGroup_InducUnit->ItemIndex();
    s.CapacitanceUnitIndex = RadioGroup_CapacUnit->ItemIndex();
    s.ShowMainToolbar = Ticked(CheckBox_ShowMainToolbar);
    ApplyMainToolbar(s.ShowMainToolbar != 0);
    s.AskDelWires = Ticked(CheckBox_AskDelWires);
    s.AskAbort = Ticked(CheckBox_AskAbort);
    s.AskExit = Ticked(CheckBox_AskExitVELMOR);
    // The range was checked on the double; the setting itself is a float.
    s.SourceSize = static_cast<float>(sourceSize);
    s.SourceColor = ColorDialog1.Color;
    s.LoadColor = ColorDialog2.Color;
    s.SignificantDigits = digits;
    s.CalculateHfield = Ticked(CheckBox_bCalculateHfield);
    s.CloseCharts = Ticked(CheckBox_bCloseCharts);
    s.PlotResults = Ticked(CheckBox_bPlotResults);
    s.ShowSegments = Ticked(CheckBox_bShowSegments);
    s.CommaDecimal = Ticked(CheckBox_bCommaDecimal);
    // Closing comes last, so a caller that sees mrOk finds the block completely updated.
    done(mrOk);
}

// Closing does not reset the controls by itself. They are reloaded first, so abandoned edits
// neither reappear nor get stored by a later OK on the same form.
void TForm_Preferences::Button_CancelClick(QObject*)
{
    FillFromSettings(false);
    done(mrCancel);
}

// The block is not touched here: the colour stays in ColorDialog1 until OK copies it to
// SourceColor.
void TForm_Preferences::Button_SourceColorClick(QObject*) { ColorDialog1.Execute(); }

// Works the same way for the load colour, with ColorDialog2 as its holding place.
void TForm_Preferences::Button_LoadColorClick(QObject*) { ColorDialog2.Execute(); }
