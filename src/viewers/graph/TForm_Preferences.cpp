/*
 * Builds and runs the dialog for a plot's titles, axes, units and drawing options. The constructor
 * lays out the controls, and FillUnitLists fills the unit boxes from the shared plot state, so it
 * has to run after a plot is loaded or its view changes. While the dialog is open, unit picks
 * rewrite the axis labels and scale picks update a note. The OK handler checks the numbers, stores
 * the choices in the shared settings and redraws the plot; Cancel closes without storing. The
 * title font is the exception and changes at once.
 */
#include "viewers/graph/TForm_Preferences.h"

#include "model/Helpers.h"
#include "platform/Dialogs.h"
#include "viewers/graph/GraphSettings.h"
#include "viewers/graph/GraphUnits.h"
#include "viewers/graph/PlotState.h"
#include "viewers/graph/TForm_Plot.h"
#include "widgets/FormBuilders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

// Points to the dialog built last; the constructor sets it and the destructor clears it. It does
// not own the dialog.
TForm_Preferences* Form_Preferences = nullptr;

namespace {

// The box is editable because the constructor connects to its lineEdit(), which Qt returns as null
// for a box that is not. NoInsert keeps typed text from becoming a new item, so the item indices
// keep matching the unit and scale codes. The parent owns the box.
QComboBox* MakeCombo(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

// The list of the Y box, for the loaded data and view.
std::optional<UnitList> CurrentYList() { return YUnitListFor(PlotKind, PlotSubKind, PlotView); }

}  // namespace

// The plot is both the parent and the target of the settings: the handlers reach its chart through
// plot_. The controls get their start values here, not the current settings, and the unit boxes
// stay empty until FillUnitLists runs.
TForm_Preferences::TForm_Preferences(TForm_Plot* plot) : TDialogForm(plot), plot_(plot)
{
    Form_Preferences = this;
    setObjectName(QStringLiteral("Form_Preferences"));
    setWindowTitle(QStringLiteral("Preferences"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Tahoma")));

    auto* layout = new QVBoxLayout(this);

    GroupBox_Titles = new QGroupBox(QStringLiteral(" Titles "), this);
    GroupBox_Titles->setObjectName(QStringLiteral("GroupBox_Titles"));
    auto* titles = new QGridLayout(GroupBox_Titles);
    Label_PlotTitle = MakeLabel(GroupBox_Titles, "Label_PlotTitle", " Plot Title");
    Edit_PlotTitle = MakeEdit(GroupBox_Titles, "Edit_PlotTitle", {});
    Label_Xlabel = MakeLabel(GroupBox_Titles, "Label_Xlabel", " X-axis Label");
    Edit_Xlabel = MakeEdit(GroupBox_Titles, "Edit_Xlabel", {});
    Label_Ylabel = MakeLabel(GroupBox_Titles, "Label_Ylabel", " Y-axis Label");
    Edit_Ylabel = MakeEdit(GroupBox_Titles, "Edit_Ylabel", {});
    Button_Font = new QPushButton(QStringLiteral("Title Font..."), GroupBox_Titles);
    Button_Font->setObjectName(QStringLiteral("Button_Font"));
    titles->addWidget(Label_PlotTitle, 0, 0);
    titles->addWidget(Edit_PlotTitle, 0, 1);
    titles->addWidget(Label_Xlabel, 1, 0);
    titles->addWidget(Edit_Xlabel, 1, 1);
    titles->addWidget(Label_Ylabel, 2, 0);
    titles->addWidget(Edit_Ylabel, 2, 1);
    titles->addWidget(Button_Font, 3, 1, Qt::AlignRight);
    layout->addWidget(GroupBox_Titles);

    GroupBox_Axes = new QGroupBox(QStringLiteral(" Axes "), this);
    GroupBox_Axes->setObjectName(QStringLiteral("GroupBox_Axes"));
    auto* axes = new QGridLayout(GroupBox_Axes);
    Label_Scales = MakeLabel(GroupBox_Axes, "Label_Scales", " Scales");
    ComboBox_Scales = MakeCombo(GroupBox_Axes, "ComboBox_Scales");
    // The item order is the code stored in ScaleMode: 0 is all linear, 1 has a logarithmic Y, 2 a
    // logarithmic X and 3 both. Reordering the items would change the meaning of the tests in
    // UpdateScaleNote and Button_OKClick.
    ComboBox_Scales->addItems({QStringLiteral("LinX - LinY"), QStringLiteral("LinX - LogY"),
                               QStringLiteral("LogX - LinY"), QStringLiteral("LogX - LogY")});
    Label_Units = MakeLabel(GroupBox_Axes, "Label_Units", "Units");
    Label_XUnit = MakeLabel(GroupBox_Axes, "Label_XUnit", " X");
    ComboBox_XUnit = MakeCombo(GroupBox_Axes, "ComboBox_XUnit");
    Label_YUnit = MakeLabel(GroupBox_Axes, "Label_YUnit", " Y");
    ComboBox_YUnit = MakeCombo(GroupBox_Axes, "ComboBox_YUnit");
    Label_dBDepth = MakeLabel(GroupBox_Axes, "Label_dBDepth", " dB Depth");
    Edit_MindB = MakeEdit(GroupBox_Axes, "Edit_MindB", {});
    // Shown as a level below the peak, hence the minus sign. Button_OKClick drops the sign, so
    // "-50" and "50" mean the same depth.
    Edit_MindB->setText(QStringLiteral("-50"));
    CheckBox_EqualScales =
        MakeCheck(GroupBox_Axes, "CheckBox_EqualScales", " Eq. Scales in 2 Plots", false);
    axes->addWidget(Label_Scales, 0, 0, 1, 2);
    axes->addWidget(ComboBox_Scales, 1, 0, 1, 2);
    axes->addWidget(Label_Units, 2, 0, 1, 2);
    axes->addWidget(Label_XUnit, 3, 0);
    axes->addWidget(ComboBox_XUnit, 3, 1);
    axes->addWidget(Label_YUnit, 4, 0);
    axes->addWidget(ComboBox_YUnit, 4, 1);
    axes->addWidget(Label_dBDepth, 5, 0, 1, 2);
    axes->addWidget(Edit_MindB, 6, 0, 1, 2);
    axes->addWidget(CheckBox_EqualScales, 7, 0, 1, 2);
    axes->setColumnStretch(1, 1);

    GroupBox_Show = new QGroupBox(QStringLiteral(" Show "), this);
    GroupBox_Show->setObjectName(QStringLiteral("GroupBox_Show"));
    auto* show = new QGridLayout(GroupBox_Show);
    CheckBox_Background = MakeCheck(GroupBox_Show, "CheckBox_Background", " Gray Background", true);
    CheckBox_ThickLine = MakeCheck(GroupBox_Show, "CheckBox_ThickLine", " Thick Line", true);
    CheckBox_Points = MakeCheck(GroupBox_Show, "CheckBox_Points", " Points", false);
    CheckBox_Marks = MakeCheck(GroupBox_Show, "CheckBox_Marks", " Marks", false);
    Label_DrawEvery = MakeLabel(GroupBox_Show, "Label_DrawEvery", " Draw Every");
    Edit_DrawEvery = MakeEdit(GroupBox_Show, "Edit_DrawEvery", {});
    UpDown_DrawEvery = new TUpDown(Edit_DrawEvery, 1, 10, 1, GroupBox_Show);
    UpDown_DrawEvery->setObjectName(QStringLiteral("UpDown_DrawEvery"));
    CheckBox_GridX = MakeCheck(GroupBox_Show, "CheckBox_GridX", " X-axis Grid", false);
    CheckBox_GridY = MakeCheck(GroupBox_Show, "CheckBox_GridY", " Y-axis Grid", false);
    CheckBox_Plot2 = MakeCheck(GroupBox_Show, "CheckBox_Plot2", " 2 Plots", true);
    auto* every = new QHBoxLayout();
    every->addWidget(Edit_DrawEvery);
    every->addWidget(UpDown_DrawEvery);
    every->addStretch(1);
    show->addWidget(CheckBox_Background, 0, 0);
    show->addWidget(CheckBox_ThickLine, 1, 0);
    show->addWidget(CheckBox_Points, 2, 0);
    show->addWidget(CheckBox_Marks, 3, 0);
    show->addWidget(Label_DrawEvery, 4, 0);
    show->addLayout(every, 5, 0);
    show->addWidget(CheckBox_GridX, 6, 0);
    show->addWidget(CheckBox_GridY, 7, 0);
    show->addWidget(CheckBox_Plot2, 8, 0);
    Edit_DrawEvery->setMaximumWidth(40);

    auto* middle = new QHBoxLayout();
    middle->addWidget(GroupBox_Axes, 1);
    middle->addWidget(GroupBox_Show, 1);
    layout->addLayout(middle);

    Button_OK = new QPushButton(QStringLiteral("OK"), this);
    Button_OK->setObjectName(QStringLiteral("Button_OK"));
    Button_OK->setDefault(true);
    Button_Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Button_Cancel->setObjectName(QStringLiteral("Button_Cancel"));
    Label_ScaleNote = MakeLabel(this, "Label_ScaleNote", {});
    Label_ScaleNote->setWordWrap(true);
    // Hidden until UpdateScaleNote has something to say.
    Label_ScaleNote->setVisible(false);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(Label_ScaleNote, 1);
    buttons->addWidget(Button_OK);
    buttons->addWidget(Button_Cancel);
    layout->addLayout(buttons);

    // Tab order: Titles, Axes, Show, then OK and Cancel.
    QWidget* order[] = {
        Edit_PlotTitle,       Edit_Xlabel,         Edit_Ylabel,        Button_Font,
        ComboBox_Scales,      ComboBox_XUnit,      ComboBox_YUnit,     Edit_MindB,
        CheckBox_EqualScales, CheckBox_Background, CheckBox_ThickLine, CheckBox_Points,
        CheckBox_Marks,       Edit_DrawEvery,      CheckBox_GridX,     CheckBox_GridY,
        CheckBox_Plot2,       Button_OK,           Button_Cancel};
    // Starts at 1 because each step links a control to the one before it. A new control has to be
    // put into the array at its place, or it falls outside this chain.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    setFixedSize(370, 498);

    connect(Button_Font, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { Button_FontClick(); }); });
    connect(Button_OK, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { Button_OKClick(); }); });
    connect(Button_Cancel, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { Button_CancelClick(); }); });

    // Set before the connections below, so these starting choices trigger no handler. The two unit
    // boxes have no items yet and stay without a selection.
    ComboBox_XUnit->setCurrentIndex(0);
    ComboBox_YUnit->setCurrentIndex(0);
    ComboBox_Scales->setCurrentIndex(0);

    // The caption handlers follow the user's picks and typing; filling the
    // boxes blocks their signals.
    connect(ComboBox_XUnit, &QComboBox::currentIndexChanged, this,
            [this] { RunGuarded([this] { ComboBox_XUnitChange(); }); });
    // textEdited reports the user's typing but not text set by the program. currentIndexChanged
    // reports both, which is why FillUnitLists needs its blockers.
    connect(ComboBox_XUnit->lineEdit(), &QLineEdit::textEdited, this,
            [this] { RunGuarded([this] { ComboBox_XUnitChange(); }); });
    connect(ComboBox_YUnit, &QComboBox::currentIndexChanged, this,
            [this] { RunGuarded([this] { ComboBox_YUnitChange(); }); });
    connect(ComboBox_YUnit->lineEdit(), &QLineEdit::textEdited, this,
            [this] { RunGuarded([this] { ComboBox_YUnitChange(); }); });
    connect(ComboBox_Scales, &QComboBox::currentIndexChanged, this,
            [this] { RunGuarded([this] { UpdateScaleNote(); }); });
}

// Clears the global pointer only if it still names this dialog. If another one has been built
// since, its entry must survive the destruction of this one.
TForm_Preferences::~TForm_Preferences()
{
    if (Form_Preferences == this)
        Form_Preferences = nullptr;
}

// Rebuilds both unit boxes from PlotKind, PlotSubKind, PlotView and LineAxis, then selects the
// units in use. The blockers last to the end of the function, the early return included.
void TForm_Preferences::FillUnitLists()
{
    // Filling and preselecting are no user changes: no caption is written.
    const QSignalBlocker blockX(ComboBox_XUnit);
    const QSignalBlocker blockY(ComboBox_YUnit);
    // Cleared before the kind is tested, so that a plot of no known kind leaves two empty boxes
    // and not the units of the previous plot.
    ComboBox_XUnit->clear();
    ComboBox_YUnit->clear();
    if (PlotKind < 0 || PlotKind > 21)
        return;
    if (const std::optional<UnitList> x = XUnitListFor(PlotKind, LineAxis)) {
        ComboBox_XUnit->addItems(UnitTexts(*x));
        // An index beyond the list selects nothing: with four units, a stored 5 gives -1. An axis
        // without a unit list leaves its box empty.
        ComboBox_XUnit->setCurrentIndex(XUnitIndex < ComboBox_XUnit->count() ? XUnitIndex : -1);
    }
    if (const std::optional<UnitList> y = CurrentYList()) {
        ComboBox_YUnit->addItems(UnitTexts(*y));
        // Angles keep an index of their own, so a change between an angle view and another one
        // does not carry a unit number into a list where it means something else.
        const int code = *y == UnitList::AngleUnits ? YAngleUnitIndex : YUnitIndex;
        ComboBox_YUnit->setCurrentIndex(code < ComboBox_YUnit->count() ? code : -1);
    }
}

namespace {

// The item the box shows: a typed text that names no item is no item.
int ShownItem(const QComboBox* box)
{
    // Looks up the displayed text because typing alone need not move currentIndex off the earlier
    // pick. The match is exact, so "mhz" does not find an item "MHz", and the result is then -1.
    return box->findText(box->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

}  // namespace

// Writes the label for the shown unit over whatever stands in the edit, including a text the user
// typed before. The chart does not change until OK. A plot without a caption rule keeps its label.
void TForm_Preferences::ComboBox_XUnitChange()
{
    if (const std::optional<CaptionRule> rule = XCaptionRule(PlotKind, PlotCutFlag, LineAxis))
        Edit_Xlabel->setText(rule->Caption(ShownItem(ComboBox_XUnit)));
}

// Works like the X handler, but the rule depends on subkind and view, since these decide which
// quantity the Y axis shows.
void TForm_Preferences::ComboBox_YUnitChange()
{
    if (const std::optional<CaptionRule> rule = YCaptionRule(PlotKind, PlotSubKind, PlotView))
        Edit_Ylabel->setText(rule->Caption(ShownItem(ComboBox_YUnit)));
}

// Compares the picked scale with the values now in the chart and only changes the note; ScaleMode
// is stored by Button_OKClick.
void TForm_Preferences::UpdateScaleNote()
{
    const int scales = ComboBox_Scales->currentIndex();
    const TChart& chart = *plot_->Chart1;
    // True when a logarithmic X was picked (codes 2 and 3) but the bottom axis has a value of zero
    // or below. With code 3, positive frequencies on X and dB values below zero on Y, only linearY
    // is set and the note names Y alone.
    const bool linearX = (scales == 2 || scales == 3) && !chart.AllPositive(ChartAxis::Bottom);
    const bool linearY = (scales == 1 || scales == 3) && !chart.AllPositive(ChartAxis::Left);
    QString note;
    if (linearX && linearY)
        note = QStringLiteral("X and Y have values of zero or below: drawn linear.");
    else if (linearX)
        note = QStringLiteral("X has values of zero or below: drawn linear.");
    else if (linearY)
        note = QStringLiteral("Y has values of zero or below: drawn linear.");
    Label_ScaleNote->setText(note);
    // An empty note hides the label, so picking a scale that fits also removes an earlier warning.
    Label_ScaleNote->setVisible(!note.isEmpty());
}

// PromptFont starts from the present title font. If it returns no font, the title keeps the one it
// has.
void TForm_Preferences::Button_FontClick()
{
    // The font takes effect at once and stays whatever the dialog's result.
    if (const std::optional<QFont> font = platform::PromptFont(plot_->Chart1->TitleFont()))
        plot_->Chart1->SetTitleFont(*font);
}

// Runs in a fixed order: check the numbers, apply titles and settings, store the units, redraw,
// then test the logarithmic scale. A failed number check returns with the dialog open, the faulty
// box focused and nothing applied.
void TForm_Preferences::Button_OKClick()
{
    // Both numbers are checked before anything is applied. The depth is
    // held as a positive number of decibels below the peak: an entry counts
    // by its magnitude.
    double depth = 0.0;
    try {
        // TextToFloat reports text that is no number by a ConversionError. With the sign dropped,
        // an entry of "-50" is compared with the limits as 50.
        depth = std::fabs(TextToFloat(Edit_MindB->text()));
    } catch (const ConversionError&) {
        platform::ShowError(QStringLiteral("Invalid dB Depth in Axes panel."));
        Edit_MindB->setFocus();
        return;
    }
    // A depth of 0 would leave no scale, one outside the drawn range a
    // curve of noise or of nothing.
    if (!(depth >= kLeastDbDepth && depth <= kMostDbDepth)) {
        // The test is written as a negated "inside the range" so that a NaN, which fails both
        // comparisons, is refused as well. The message gives the limits in both notations because
        // the box accepts either sign.
        platform::ShowError(QStringLiteral("The dB Depth must be from %1 to %2 dB below the "
                                           "maximum (%3 to %4).")
                                .arg(FloatToText(kLeastDbDepth), FloatToText(kMostDbDepth),
                                     FloatToText(-kLeastDbDepth), FloatToText(-kMostDbDepth)));
        Edit_MindB->setFocus();
        return;
    }
    // toInt clears everyOk for an empty text or one such as "2.5". The limits of 1 to 10 also make
    // sure that the later cast to an 8-bit value loses nothing.
    bool everyOk = false;
    const int every = Edit_DrawEvery->text().trimmed().toInt(&everyOk);
    if (!everyOk || every < 1 || every > 10) {
        platform::ShowError(QStringLiteral("Invalid Draw Every in Show panel."));
        Edit_DrawEvery->setFocus();
        return;
    }

    TChart& chart = *plot_->Chart1;
    // The title is shown as its words; left as shown it keeps its lines.
    if (Edit_PlotTitle->text() != chart.PlainTitle())
        chart.SetTitle(Edit_PlotTitle->text());
    // The label texts go to the chart as they stand in the edits, whether a caption handler or the
    // user wrote them.
    chart.SetAxisTitle(ChartAxis::Bottom, Edit_Xlabel->text());
    chart.SetAxisTitle(ChartAxis::Left, Edit_Ylabel->text());

    // Kept before ScaleMode is overwritten, because the test at the end may have to put the old
    // scale back.
    const std::uint8_t previousScales = ScaleMode;
    ScaleMode = static_cast<std::uint8_t>(ComboBox_Scales->currentIndex());
    DbDepth = depth;
    EqualScales = CheckBox_EqualScales->isChecked() ? 1 : 0;
    GrayBackground = CheckBox_Background->isChecked() ? 1 : 0;
    LineWidth = CheckBox_ThickLine->isChecked() ? 2 : 1;
    ShowPoints = CheckBox_Points->isChecked() ? 1 : 0;
    ShowMarks = CheckBox_Marks->isChecked() ? 1 : 0;
    MarksDrawEvery = static_cast<std::uint8_t>(every);
    ShowGridX = CheckBox_GridX->isChecked() ? 1 : 0;
    ShowGridY = CheckBox_GridY->isChecked() ? 1 : 0;
    TwoPlots = CheckBox_Plot2->isChecked() ? 1 : 0;
    plot_->ApplyChartSettings();

    // The unit indices belong to a loaded plot; without a known kind the boxes are empty and the
    // stored units stay untouched.
    if (PlotKind >= 0 && PlotKind <= 21) {
        XUnitIndex = static_cast<std::uint8_t>(ComboBox_XUnit->currentIndex());
        if (const std::optional<UnitList> y = CurrentYList()) {
            const auto code = static_cast<std::uint8_t>(ComboBox_YUnit->currentIndex());
            // Makes the same choice as FillUnitLists, so a pick goes back to the index from which
            // the box was preselected.
            if (*y == UnitList::AngleUnits)
                YAngleUnitIndex = code;
            else
                YUnitIndex = code;
        }
    }
    // Drawn after the units are stored and before the test below, so that AllPositive judges the
    // plot in its new units. A change to dB can bring in values below zero that the old unit did
    // not have.
    plot_->DrawPlot();

    // A logarithmic scale is refused (and not stored) while the plot has
    // values it cannot show; everything else stays applied. A right axis
    // of values not all positive (a phase) stays linear without a word.
    const bool logX = ScaleMode == 2 || ScaleMode == 3;
    // Each axis is tested only if its own scale is logarithmic: code 1 looks at the left axis
    // alone, code 3 at both.
    const bool logY = ScaleMode == 1 || ScaleMode == 3;
    if ((logX && !chart.AllPositive(ChartAxis::Bottom)) ||
        (logY && !chart.AllPositive(ChartAxis::Left))) {
        platform::ShowError(
            QStringLiteral("A logarithmic scale cannot show this plot: it has values of zero or "
                           "below (dB values, for example)."));
        // The chart has already been set up and drawn with the refused scale, so restoring the
        // number is not enough: the settings have to be applied and the plot drawn again. The
        // dialog then closes as after any other OK.
        ScaleMode = previousScales;
        plot_->ApplyChartSettings();
        plot_->DrawPlot();
    }
    done(mrOk);
}

// Nothing has to be undone, since the edits, boxes and checks are not applied before OK. A title
// font chosen in the meantime stays.
void TForm_Preferences::Button_CancelClick() { done(mrCancel); }
