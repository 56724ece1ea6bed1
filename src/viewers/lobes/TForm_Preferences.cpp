/*
 * Builds the two-page Preferences dialog and carries its entries into the state of the plot window
 * that owns the settings. The constructor creates the controls, gives them starting values and
 * only then connects their signals. The small handlers keep dependent controls enabled or greyed
 * and hold picked colours in the dialog until OK. OK works in two passes: it reads and checks the
 * entries, stopping at the first bad one, then writes them to the plot, recomputes the plotted
 * values, closes and repaints. The order inside the second pass matters, because the colour limits
 * depend on the dB depth and on the unit factor in force before the recompute.
 */
#include "viewers/lobes/TForm_Preferences.h"

#include "viewers/lobes/TForm_Plot.h"

#include "model/Helpers.h"
#include "platform/Dialogs.h"
#include "widgets/FormBuilders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <optional>
#include <tuple>

namespace {

// Used twice: as the edit's input limit and again when OK stores the title, so the two cannot
// drift apart.
constexpr int kTitleLength = 99;  // characters the title keeps

// The object name and the visible caption are separate arguments; the Latin-1 conversion means
// both should stay within that character set.
QGroupBox* MakeGroup(QWidget* parent, const char* name, const char* text)
{
    auto* g = new QGroupBox(QString::fromLatin1(text), parent);
    g->setObjectName(QString::fromLatin1(name));
    return g;
}

// The number in an edit, or an error box naming the field.
std::optional<double> ReadNumber(QLineEdit* edit, const QString& field, const QString& decimal)
{
    // The caller passes the decimal symbol because the fields differ: the dB depth uses
    // DecimalSymbol(), while the Max and Min limits use a point.
    try {
        return TextToFloat(edit->text(), decimal);
    } catch (const std::bad_alloc&) {
        // This handler has to stand before the std::exception one, since bad_alloc derives from it
        // and would otherwise be reported as a mistyped number.
        throw;  // no invalid number: the event handler's box says that memory was refused
    } catch (const std::exception&) {
        platform::MessageDlg(
            QStringLiteral("'%1' is not a valid number for %2.").arg(edit->text(), field),
            platform::MessageKind::Error, platform::MessageButtons::Ok);
        // Focus goes back to the field once the box is closed; the empty result tells the caller
        // to stop, and the caller brings up the right page.
        edit->setFocus();
        return std::nullopt;
    }
}

// Counterpart of ReadNumber for whole numbers: a value, or an error box, focus on the field and an
// empty result.
std::optional<int> ReadWhole(QLineEdit* edit, const QString& field)
{
    bool ok = false;
    // toInt reports failure through ok instead of throwing. " 4 " gives 4, while an empty text,
    // "4.5" or a number beyond the range of int is refused.
    const int value = edit->text().trimmed().toInt(&ok);
    if (ok)
        return value;
    platform::MessageDlg(
        QStringLiteral("'%1' is not a valid whole number for %2.").arg(edit->text(), field),
        platform::MessageKind::Error, platform::MessageButtons::Ok);
    edit->setFocus();
    return std::nullopt;
}

}  // namespace

// The dialog keeps a reference to the plot window, not a copy of its state, so the window must
// outlive the dialog.
TForm_Preferences::TForm_Preferences(TForm_Plot& plot) : TDialogForm(&plot), plot_(plot)
{
    setObjectName(QStringLiteral("Form_Preferences"));
    setWindowTitle(QStringLiteral("Preferences"));
    // The flags are listed in full, so the title bar has a system menu and a close button but no
    // minimize or maximize button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    PageControl_Preferences = new TPageControl(this);
    PageControl_Preferences->setObjectName(QStringLiteral("PageControl_Preferences"));

    // ---- Options ----
    TabSheet_Options = new QWidget(PageControl_Preferences);
    TabSheet_Options->setObjectName(QStringLiteral("TabSheet_Options"));
    auto* options = new QVBoxLayout(TabSheet_Options);
    auto* titleRow = new QHBoxLayout;
    Label_PlotTitle = MakeLabel(TabSheet_Options, "Label_PlotTitle", " Title");
    Edit_PlotTitle = MakeEdit(TabSheet_Options, "Edit_PlotTitle", "");
    Edit_PlotTitle->setMaxLength(kTitleLength);
    titleRow->addWidget(Label_PlotTitle);
    titleRow->addWidget(Edit_PlotTitle, 1);
    options->addLayout(titleRow);

    GroupBox_SurfaceOptions =
        MakeGroup(TabSheet_Options, "GroupBox_SurfaceOptions", " Surface Options ");
    auto* surface = new QHBoxLayout(GroupBox_SurfaceOptions);
    ComboBox_Type = new QComboBox(GroupBox_SurfaceOptions);
    ComboBox_Type->setObjectName(QStringLiteral("ComboBox_Type"));
    // The order is part of the code: the index of an entry is stored as the plot's SurfaceType,
    // and ComboBox_TypeChange switches on it.
    ComboBox_Type->addItems({QStringLiteral("Colored Surface"), QStringLiteral("Colored Mesh"),
                             QStringLiteral("Surface and Mesh 1"),
                             QStringLiteral("Surface and Mesh 2")});
    ComboBox_Type->setCurrentIndex(0);
    Button_MeshColor = new QPushButton(QStringLiteral("Color"), GroupBox_SurfaceOptions);
    Button_MeshColor->setObjectName(QStringLiteral("Button_MeshColor"));
    // Matches entry 0, which has no colour of its own to choose. The combo box is not connected
    // yet, so ComboBox_TypeChange does not do this here.
    Button_MeshColor->setEnabled(false);
    surface->addWidget(ComboBox_Type, 1);
    surface->addWidget(Button_MeshColor);
    options->addWidget(GroupBox_SurfaceOptions);

    GroupBox_ColorScale = MakeGroup(TabSheet_Options, "GroupBox_ColorScale", " Color Scale ");
    auto* scale = new QGridLayout(GroupBox_ColorScale);
    Label_Unit = MakeLabel(GroupBox_ColorScale, "Label_Unit", " Unit");
    // Created without entries. While a combo box is empty its index is -1, a case Button_OKClick
    // checks for before storing a unit.
    ComboBox_Unit = new QComboBox(GroupBox_ColorScale);
    ComboBox_Unit->setObjectName(QStringLiteral("ComboBox_Unit"));
    Label_Max = MakeLabel(GroupBox_ColorScale, "Label_Max", " Max");
    Edit_Max = MakeEdit(GroupBox_ColorScale, "Edit_Max", "100");
    Label_Min = MakeLabel(GroupBox_ColorScale, "Label_Min", " Min");
    Edit_Min = MakeEdit(GroupBox_ColorScale, "Edit_Min", "0");
    scale->addWidget(Label_Unit, 0, 0);
    scale->addWidget(ComboBox_Unit, 0, 1);
    scale->addWidget(Label_Max, 1, 0);
    scale->addWidget(Edit_Max, 1, 1);
    scale->addWidget(Label_Min, 2, 0);
    scale->addWidget(Edit_Min, 2, 1);
    options->addWidget(GroupBox_ColorScale);

    GroupBox_Show = MakeGroup(TabSheet_Options, "GroupBox_Show", " Show ");
    auto* show = new QGridLayout(GroupBox_Show);
    CheckBox_Info = MakeCheck(GroupBox_Show, "CheckBox_Info", " Color Bar", true);
    CheckBox_ShowWires = MakeCheck(GroupBox_Show, "CheckBox_ShowWires", " Wires", true);
    Label_MindB = MakeLabel(GroupBox_Show, "Label_MindB", "dB Depth");
    // Shown with a minus sign, but the sign does not matter: OK stores the absolute value, so -50
    // and 50 both give a depth of 50.
    Edit_MindB = MakeEdit(GroupBox_Show, "Edit_MindB", "-50");
    show->addWidget(CheckBox_Info, 0, 0);
    show->addWidget(CheckBox_ShowWires, 1, 0);
    show->addWidget(Label_MindB, 0, 1);
    show->addWidget(Edit_MindB, 1, 1);
    options->addWidget(GroupBox_Show);
    options->addStretch(1);
    PageControl_Preferences->addTab(TabSheet_Options, QStringLiteral(" Options "));

    // ---- Axes / Background ----
    TabSheet_Axes = new QWidget(PageControl_Preferences);
    TabSheet_Axes->setObjectName(QStringLiteral("TabSheet_Axes"));
    auto* axes = new QVBoxLayout(TabSheet_Axes);
    // Index 0 is the small axes and index 1 the main axes; RadioGroup_TypeClick and Button_OKClick
    // both test for 1.
    RadioGroup_Type = new TRadioGroup(QStringLiteral(" Type "),
                                      {QStringLiteral(" Small Axes"), QStringLiteral(" Main Axes")},
                                      2, TabSheet_Axes);
    RadioGroup_Type->setObjectName(QStringLiteral("RadioGroup_Type"));
    RadioGroup_Type->SetItemIndex(0);
    axes->addWidget(RadioGroup_Type);

    GroupBox_ShowAxes = MakeGroup(TabSheet_Axes, "GroupBox_ShowAxes", " Show ");
    auto* showAxes = new QGridLayout(GroupBox_ShowAxes);
    CheckBox_XPlus = MakeCheck(GroupBox_ShowAxes, "CheckBox_XPlus", "X+", true);
    CheckBox_YPlus = MakeCheck(GroupBox_ShowAxes, "CheckBox_YPlus", "Y+", true);
    CheckBox_ZPlus = MakeCheck(GroupBox_ShowAxes, "CheckBox_ZPlus", "Z+", true);
    CheckBox_X_ = MakeCheck(GroupBox_ShowAxes, "CheckBox_X_", "X-", false);
    CheckBox_Y_ = MakeCheck(GroupBox_ShowAxes, "CheckBox_Y_", "Y-", false);
    CheckBox_Z_ = MakeCheck(GroupBox_ShowAxes, "CheckBox_Z_", "Z-", false);
    Button_Color = new QPushButton(QStringLiteral("Color"), GroupBox_ShowAxes);
    Button_Color->setObjectName(QStringLiteral("Button_Color"));
    showAxes->addWidget(CheckBox_XPlus, 0, 0);
    showAxes->addWidget(CheckBox_YPlus, 0, 1);
    showAxes->addWidget(CheckBox_ZPlus, 0, 2);
    showAxes->addWidget(CheckBox_X_, 1, 0);
    showAxes->addWidget(CheckBox_Y_, 1, 1);
    showAxes->addWidget(CheckBox_Z_, 1, 2);
    showAxes->addWidget(Button_Color, 0, 3, 2, 1);
    axes->addWidget(GroupBox_ShowAxes);

    GroupBox_Ticks = MakeGroup(TabSheet_Axes, "GroupBox_Ticks", " Ticks ");
    auto* ticks = new QHBoxLayout(GroupBox_Ticks);
    CheckBox_Ticks = MakeCheck(GroupBox_Ticks, "CheckBox_Ticks", " Show Ticks", true);
    Edit_Numbers = MakeEdit(GroupBox_Ticks, "Edit_Numbers", "4");
    Edit_Numbers->setMaximumWidth(50);
    // The bounds 1 and 255 fit the tick count, which is stored in one byte. OK checks the number
    // again, as it reads the text of the edit.
    UpDown1 = new TUpDown(Edit_Numbers, 1, 255, 4, GroupBox_Ticks);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    ticks->addWidget(CheckBox_Ticks);
    ticks->addStretch(1);
    ticks->addWidget(Edit_Numbers);
    ticks->addWidget(UpDown1);
    axes->addWidget(GroupBox_Ticks);
    // The starting choice is the small axes, which use none of these controls. They are disabled
    // by hand because RadioGroup_TypeClick is connected only further down.
    for (QWidget* w : {static_cast<QWidget*>(CheckBox_XPlus), static_cast<QWidget*>(CheckBox_YPlus),
                       static_cast<QWidget*>(CheckBox_ZPlus), static_cast<QWidget*>(CheckBox_X_),
                       static_cast<QWidget*>(CheckBox_Y_), static_cast<QWidget*>(CheckBox_Z_),
                       static_cast<QWidget*>(Button_Color), static_cast<QWidget*>(CheckBox_Ticks),
                       static_cast<QWidget*>(Edit_Numbers), static_cast<QWidget*>(UpDown1)})
        w->setEnabled(false);

    // The order of the three entries must match kBackgrounds in Button_OKClick, which is indexed
    // by the chosen entry.
    RadioGroup_BackgroundColor = new TRadioGroup(
        QStringLiteral(" Background Color "),
        {QStringLiteral(" Gray"), QStringLiteral(" Lt Gray"), QStringLiteral(" White")}, 3,
        TabSheet_Axes);
    RadioGroup_BackgroundColor->setObjectName(QStringLiteral("RadioGroup_BackgroundColor"));
    RadioGroup_BackgroundColor->SetItemIndex(0);
    axes->addWidget(RadioGroup_BackgroundColor);
    axes->addStretch(1);
    PageControl_Preferences->addTab(TabSheet_Axes, QStringLiteral(" Axes / Background "));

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
    layout->addWidget(PageControl_Preferences, 1);
    layout->addLayout(buttons);
    resize(273, 371);

    // Each handler runs inside RunGuarded, so an exception such as the bad_alloc that ReadNumber
    // passes on arrives there before it could reach Qt's event loop.
    connect(Button_OK, &QPushButton::clicked, this,
            [this] { RunGuarded([&] { Button_OKClick(); }); });
    connect(Button_Cancel, &QPushButton::clicked, this,
            [this] { RunGuarded([&] { Button_CancelClick(); }); });
    connect(Button_MeshColor, &QPushButton::clicked, this,
            [this] { RunGuarded([&] { Button_MeshColorClick(); }); });
    connect(Button_Color, &QPushButton::clicked, this,
            [this] { RunGuarded([&] { Button_ColorClick(); }); });
    // currentIndexChanged also fires when code changes the index, unlike the clicked signals used
    // for the buttons and the tick box. Connecting it after the entries are added keeps
    // construction from writing to the plot's SurfaceType.
    connect(ComboBox_Type, &QComboBox::currentIndexChanged, this,
            [this] { RunGuarded([&] { ComboBox_TypeChange(); }); });
    connect(RadioGroup_Type, &TRadioGroup::Click, this,
            [this] { RunGuarded([&] { RadioGroup_TypeClick(); }); });
    connect(CheckBox_Ticks, &QCheckBox::clicked, this,
            [this] { RunGuarded([&] { CheckBox_TicksClick(); }); });
}

// Keeps the colour button in step with the surface type. Only types 1 and 3 enable it, and its
// caption says what the colour is for; both cases end up in the same MeshColor.
void TForm_Preferences::ComboBox_TypeChange()
{
    plot_.SurfaceType = ComboBox_Type->currentIndex();
    switch (plot_.SurfaceType) {
    case 1:
        Button_MeshColor->setEnabled(true);
        Button_MeshColor->setText(QStringLiteral("Filling Color"));
        break;
    case 3:
        Button_MeshColor->setEnabled(true);
        Button_MeshColor->setText(QStringLiteral("Mesh Color"));
        break;
    default:
        Button_MeshColor->setEnabled(false);
        Button_MeshColor->setText(QStringLiteral("Color"));
        break;
    }
}

// The pick is kept in the dialog and reaches the plot only through OK. Leaving the colour dialog
// without a choice keeps the earlier pick.
void TForm_Preferences::Button_MeshColorClick()
{
    if (ColorDialog1.Execute())
        PickedMeshColor = ColorDialog1.Color;
}

// Uses the same ColorDialog1 as the mesh colour but keeps its own result, which OK applies only
// when the main axes are chosen.
void TForm_Preferences::Button_ColorClick()
{
    if (ColorDialog1.Execute())
        PickedAxesColor = ColorDialog1.Color;
}

// Enables the axis controls for the main axes and greys them for the small ones. The checked
// states are left alone, so switching back and forth loses nothing.
void TForm_Preferences::RadioGroup_TypeClick()
{
    const bool main = RadioGroup_Type->ItemIndex() == 1;
    for (QWidget* w : {static_cast<QWidget*>(CheckBox_XPlus), static_cast<QWidget*>(CheckBox_YPlus),
                       static_cast<QWidget*>(CheckBox_ZPlus), static_cast<QWidget*>(CheckBox_X_),
                       static_cast<QWidget*>(CheckBox_Y_), static_cast<QWidget*>(CheckBox_Z_),
                       static_cast<QWidget*>(CheckBox_Ticks), static_cast<QWidget*>(Button_Color)})
        w->setEnabled(main);
    // The tick count needs both conditions: main axes chosen and ticks shown. Testing the check
    // box alone would enable the count for the small axes.
    const bool numbers = main && CheckBox_Ticks->isChecked();
    Edit_Numbers->setEnabled(numbers);
    UpDown1->setEnabled(numbers);
}

// Needs no test of the axes type, because RadioGroup_TypeClick greys this box for the small axes
// and a greyed box cannot be clicked.
void TForm_Preferences::CheckBox_TicksClick()
{
    const bool on = CheckBox_Ticks->isChecked();
    Edit_Numbers->setEnabled(on);
    UpDown1->setEnabled(on);
}

void TForm_Preferences::Button_CancelClick() { done(mrCancel); }

// Every entry is read and checked before anything is applied, so a bad one
// leaves the settings as they were and names its field.
void TForm_Preferences::Button_OKClick()
{
    const bool mainAxes = RadioGroup_Type->ItemIndex() == 1;
    int tickCount = 0;
    // With the small axes the tick field is not read at all, so a bad text in the greyed edit
    // cannot block OK.
    if (mainAxes) {
        const std::optional<int> ticks = ReadWhole(Edit_Numbers, QStringLiteral("Number of ticks"));
        if (!ticks) {
            // The dialog may be showing the other page, where the refused field would be out of
            // sight.
            PageControl_Preferences->setCurrentWidget(TabSheet_Axes);
            return;
        }
        // Zero and negative counts are refused only while ticks are shown. With ticks off, -3
        // passes here and the clamp below turns it into 0; 300 becomes 255 either way.
        if (CheckBox_Ticks->isChecked() && *ticks < 1) {
            platform::MessageDlg(QStringLiteral("Number of ticks must be greater than 1"),
                                 platform::MessageKind::Error, platform::MessageButtons::Ok);
            PageControl_Preferences->setCurrentWidget(TabSheet_Axes);
            plot_.FormPaint();
            return;
        }
        // The count is one byte: kept within 0 to 255.
        tickCount = std::clamp(*ticks, 0, 255);
    }
    const std::optional<double> depthEntry =
        ReadNumber(Edit_MindB, QStringLiteral("dB Depth"), DecimalSymbol());
    if (!depthEntry) {
        PageControl_Preferences->setCurrentWidget(TabSheet_Options);
        return;
    }
    // The depth is held positive, whatever sign was typed, and no deeper
    // than the levels the plot can show.
    const double depth = std::fabs(*depthEntry);
    // Written as a negated comparison so that a NaN, for which every comparison is false, is
    // refused as well.
    if (!(depth <= kLargestDbDepth)) {
        platform::MessageDlg(
            QStringLiteral("dB Depth must lie between -%1 and %1.").arg(kLargestDbDepth),
            platform::MessageKind::Error, platform::MessageButtons::Ok);
        PageControl_Preferences->setCurrentWidget(TabSheet_Options);
        Edit_MindB->setFocus();
        return;
    }
    LobesView& view = plot_.View;
    // A negative slot means the shown quantity has no entry in the per-quantity tables, so its
    // limits and unit are neither read nor stored.
    const int slot = QuantitySlotOf(view.PlotView);
    double max = 0.0, min = 0.0;
    if (slot >= 0) {
        // Written with a point by the command: read back the same way.
        const std::optional<double> maxEntry =
            ReadNumber(Edit_Max, QStringLiteral("Max"), QStringLiteral("."));
        // Min is read only after Max was accepted, so a single press of OK raises at most one
        // error box.
        const std::optional<double> minEntry =
            maxEntry ? ReadNumber(Edit_Min, QStringLiteral("Min"), QStringLiteral("."))
                     : std::nullopt;
        if (!maxEntry || !minEntry) {
            PageControl_Preferences->setCurrentWidget(TabSheet_Options);
            return;
        }
        // An untouched text stands for the value it was made from, not for its rounded digits.
        // Without this, pressing OK with no edits could shift the limits slightly.
        max = Edit_Max->text() == ShownMaxText ? ShownMax : *maxEntry;
        min = Edit_Min->text() == ShownMinText ? ShownMin : *minEntry;
        // The limits are held in single precision: one past its range would
        // come back as "inf", which this dialog cannot read.
        const double factor = view.ValueUnitFactor != 0.0 ? view.ValueUnitFactor : 1.0;
        // Taken from the new entry, because view.DBDepth still holds the old depth here. The apply
        // pass uses the same depth, so what is checked is what gets stored.
        const double shift = IsDbSlot(slot) ? depth : 0.0;
        for (const auto& [value, edit, name] :
             {std::tuple{max, Edit_Max, "Max"}, std::tuple{min, Edit_Min, "Min"}}) {
            // The test covers the converted value, not the typed one: 1e36 with a factor of 0.001
            // becomes 1e39, above the float maximum of about 3.4e38. The negated form refuses a
            // NaN too.
            if (!(std::fabs(value / factor + shift) <= std::numeric_limits<float>::max())) {
                platform::MessageDlg(QStringLiteral("'%1' is out of range for %2.")
                                         .arg(edit->text(), QString::fromLatin1(name)),
                                     platform::MessageKind::Error, platform::MessageButtons::Ok);
                PageControl_Preferences->setCurrentWidget(TabSheet_Options);
                edit->setFocus();
                return;
            }
        }
    }

    // 2. Axes.
    if (mainAxes) {
        // From here on nothing is refused. These axis settings are written only for the main axes;
        // choosing the small ones leaves them as they were for a later switch back.
        Axis3D& a = plot_.SceneAxis3D;
        a.ShowXPlus = CheckBox_XPlus->isChecked();
        a.ShowYPlus = CheckBox_YPlus->isChecked();
        a.ShowZPlus = CheckBox_ZPlus->isChecked();
        a.ShowXMinus = CheckBox_X_->isChecked();
        a.ShowYMinus = CheckBox_Y_->isChecked();
        a.ShowZMinus = CheckBox_Z_->isChecked();
        a.ShowTicks = CheckBox_Ticks->isChecked();
        a.TickCount = static_cast<std::uint8_t>(tickCount);
        a.Color = TColorToRGBf(PickedAxesColor);
        plot_.UseSmallAxes = 0;
    } else {
        plot_.UseSmallAxes = 1;
    }
    // 3 to 7.
    plot_.ShowColorBar = CheckBox_Info->isChecked();
    plot_.ShowWires = CheckBox_ShowWires->isChecked();
    plot_.MeshColor = TColorToRGBf(PickedMeshColor);
    plot_.SurfaceType = ComboBox_Type->currentIndex();
    // Has to be stored before the colour limits, whose dB shift reads it back from the view.
    view.DBDepth = depth;
    static constexpr float kBackgrounds[] = {0.8f, 0.9f, 1.0f};
    // Keeps the array index valid even if no entry is selected: an index of -1 becomes 0, the gray
    // background.
    const int background = std::clamp(RadioGroup_BackgroundColor->ItemIndex(), 0, 2);
    plot_.SceneBackground = {kBackgrounds[background], kBackgrounds[background],
                             kBackgrounds[background]};
    // 8. The scene clears with the new background at once.
    plot_.ApplyBackground();
    // 9. Unit and colour limits, read in the unit shown when the dialog opened.
    if (slot >= 0) {
        // An index of -1, meaning no unit is selected, keeps the stored unit.
        if (ComboBox_Unit->currentIndex() >= 0)
            view.QuantityUnitIndex[slot] = ComboBox_Unit->currentIndex();
        // Storing the new unit index does not touch this factor, so the limits are converted by
        // the same factor they were checked with. A factor of 0 counts as 1 and avoids a division
        // by zero.
        const double factor = view.ValueUnitFactor != 0.0 ? view.ValueUnitFactor : 1.0;
        const double shift = IsDbSlot(slot) ? view.DBDepth : 0.0;
        ColorRange& range = view.ColorRangeTable[slot];
        // Limits are stored without the display unit, and dB limits are moved up by the depth.
        // With a factor of 1000 a typed 5 is stored as 0.005; with a factor of 1 and a depth of
        // 50, dB limits of 0 and -50 are stored as 50 and 0.
        range.ScaleMax = static_cast<float>(max / factor + shift);
        range.ScaleMin = static_cast<float>(min / factor + shift);
    }
    // 10, 11.
    plot_.RecomputePlotValues();
    view.PlotTitle = Edit_PlotTitle->text().left(kTitleLength);
    // 12.
    done(mrOk);
    // Repainting comes last, when all settings and the recomputed values are in place.
    plot_.FormPaint();
}
