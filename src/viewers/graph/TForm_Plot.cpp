// The plot window: its controls and menus, start-up and exit, the Plot menu
// groups and the display settings.
#include "viewers/graph/TForm_Plot.h"

#include "model/Helpers.h"
#include "viewers/common/ViewerWindow.h"
#include "viewers/graph/GraphSettings.h"
#include "viewers/graph/PlotComposer.h"
#include "viewers/graph/PlotState.h"
#include "viewers/graph/TForm_Preferences.h"
#include "widgets/ImageLists.h"
#include "widgets/Widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

// Builds the plot window and links the shared plot state (PlotKind, PlotView, PlotName, the
// display settings) to its menus and chart. The constructor creates the chart and menus first,
// because reading the settings and the hand-over file then acts on them. SetPlotMenus switches the
// table-driven Plot menu to the group of the data shown. A click on a view entry stores its code
// in PlotView and calls DrawPlot, which copies what ComposePlot returns into the two series and
// the axes. Preferences fills its dialog from the same settings and saves them on OK, and both
// ways out release the plot holders first.
TForm_Plot* Form_Plot = nullptr;

namespace {

// The bare title stands for a window without a plot; ShowCaption combines it with PlotName.
constexpr char kCaption[] = "VO-DA Dorov";
constexpr int kClientWidth = 842;
// Height without the menu bar, whose own height is added when the window is sized.
constexpr int kClientHeight = 595;

// Bit of a menu group in an entry's group mask.
constexpr std::uint32_t G(std::uint32_t group) { return 1u << group; }

// One switched entry of the Plot menu. A submenu holds the four component
// views amplitude, phase, real part and imaginary part with consecutive
// codes from `view`.
struct PlotEntry {
    // Object name and key in plotItems_. It must be unique in the table, since a second insert
    // under the same key would replace the first action.
    const char* name;
    const char* caption;
    // Bits made by G(), one for each group that shows the entry. An entry shared by groups 3 and 4
    // has the mask 8 | 16 = 24.
    std::uint32_t groups;
    // Value stored in PlotView on a click. For a submenu it is the first of four codes, so the
    // next free code in that group is view + 4.
    std::int32_t view;
    bool submenu;
    bool farField;  // the submenu's captions carry accelerators
};

// Radiation and scattering cuts share most of their entries; gain and directivity belong to group
// 3 alone, RCS to group 4 alone.
constexpr std::uint32_t kCut = G(3) | G(4);

// View codes are unique within a group, not across the table: 0 means amplitude in group 1 but
// power density in groups 3 and 4. PlotView therefore has a meaning only together with the kind of
// plot loaded. In the cuts Etheta1 takes codes 8 to 11, so Ephi1 starts at 12. Table order is menu
// order.
constexpr PlotEntry kPlotEntries[] = {
    // Complex curves.
    {"Amplitude1", "&Amplitude", G(1), 0, false, false},
    {"Phase1", "&Phase", G(1), 1, false, false},
    {"RealPart1", "&Real Part", G(1), 2, false, false},
    {"ImagPart1", "&Imag Part", G(1), 3, false, false},
    // Pattern cuts.
    {"PoyntingVector1", "Power Density", kCut, 0, false, false},
    {"Directivity1", "Directivity", G(3), 1, false, false},
    {"DirectivitydBi1", "Directivity [dBi]", G(3), 2, false, false},
    {"Gain1", "Gain", G(3), 3, false, false},
    {"GaindBi1", "Gain [dBi]", G(3), 4, false, false},
    {"RCS1", "RCS", G(4), 16, false, false},
    {"RCSWL1", "RCS (square WL)", G(4), 17, false, false},
    {"RCSdB1", "RCS [dBsw]", G(4), 18, false, false},
    {"RadiationPattern1", "Radiation Pattern", kCut, 5, false, false},
    {"RadiationPatterndB1", "&Radiation Pattern [dB]", kCut, 6, false, false},
    {"Etotal1", "E-total", kCut, 7, false, false},
    {"Etheta1", "E-theta", kCut, 8, true, true},
    {"Ephi1", "E-phi", kCut, 12, true, true},
    {"Eright1", "E-right", kCut, 19, true, true},
    {"Eleft1", "E-left", kCut, 23, true, true},
    {"AxialRatio1", "Axial Ratio", kCut, 27, false, false},
    {"AxialRatiodB1", "Axial Ratio [dB]", kCut, 28, false, false},
    // Near fields along a line.
    {"Erms1", "E-total", G(5), 0, false, false},
    {"Ex1", "Ex", G(5), 1, true, false},
    {"Ey1", "Ey", G(5), 5, true, false},
    {"Ez1", "Ez", G(5), 9, true, false},
    {"Hrms1", "H-total", G(6), 0, false, false},
    {"Hx1", "Hx", G(6), 1, true, false},
    {"Hy1", "Hy", G(6), 5, true, false},
    {"Hz1", "Hz", G(6), 9, true, false},
    // Far field at one direction against frequency.
    {"Etotal2", "E-total", G(7), 0, false, false},
    {"Etheta2", "E-theta", G(7), 1, true, true},
    {"Ephi2", "E-phi", G(7), 5, true, true},
    {"Eright2", "E-right", G(7), 9, true, true},
    {"Eleft2", "E-left", G(7), 13, true, true},
    {"AxialRatio2", "Axial Ratio", G(7), 17, false, false},
    {"AxialRatiodB2", "Axial Ratio [dB]", G(7), 18, false, false},
    // Near fields at a point against frequency.
    {"Erms2", "E-total", G(8), 0, false, false},
    {"Ex2", "Ex", G(8), 1, true, false},
    {"Ey2", "Ey", G(8), 5, true, false},
    {"Ez2", "Ez", G(8), 9, true, false},
    {"Hrms2", "H-total", G(9), 0, false, false},
    {"Hx2", "Hx", G(9), 1, true, false},
    {"Hy2", "Hy", G(9), 5, true, false},
    {"Hz2", "Hz", G(9), 9, true, false},
};

// The entries visible in the window's first state.
bool VisibleAtStart(const char* name)
{
    // QLatin1String compares the characters; a plain == on the two char pointers would compare
    // addresses.
    const QLatin1String n(name);
    return n == QLatin1String("AxialRatio1") || n == QLatin1String("AxialRatiodB1") ||
           n == QLatin1String("AxialRatio2") || n == QLatin1String("AxialRatiodB2");
}

// The component entries of groups 5, 6, 8 and 9 and their captions in the
// Cartesian, cylindrical and spherical systems.
struct ComponentNames {
    // Group number as passed to SetPlotMenus, not a bit mask like PlotEntry::groups.
    std::uint32_t group;
    // Keys in plotItems_, in the same order as the columns of `captions`.
    const char* entries[3];
    // Electric and magnetic kinds alternate, hence the step of two: group 5 covers kinds 10, 12
    // and 14, group 6 covers 11, 13 and 15.
    std::int32_t firstKind;  // Cartesian kind; cylindrical +2, spherical +4
    // First index is the coordinate system, second the component: captions[1][1] of group 5 is
    // "E-phi".
    const char* captions[3][3];
};

constexpr ComponentNames kComponentNames[] = {
    {5,
     {"Ex1", "Ey1", "Ez1"},
     10,
     {{"Ex", "Ey", "Ez"}, {"Er", "E-phi", "Ez"}, {"Er", "E-theta", "E-phi"}}},
    {6,
     {"Hx1", "Hy1", "Hz1"},
     11,
     {{"Hx", "Hy", "Hz"}, {"Hr", "H-phi", "Hz"}, {"Hr", "H-theta", "H-phi"}}},
    {8,
     {"Ex2", "Ey2", "Ez2"},
     16,
     {{"Ex", "Ey", "Ez"}, {"Er", "E-phi", "Ez"}, {"Er", "E-theta", "E-phi"}}},
    {9,
     {"Hx2", "Hy2", "Hz2"},
     17,
     {{"Hx", "Hy", "Hz"}, {"Hr", "H-phi", "Hz"}, {"Hr", "H-theta", "H-phi"}}},
};

}  // namespace

TForm_Plot::TForm_Plot(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form_Plot"));
    setWindowTitle(QString::fromLatin1(kCaption));
    setFont(QFont(QStringLiteral("Tahoma")));

    Chart1 = new TChart(this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    // The chart supplies both series; the window just keeps the pointers for short access.
    Series1 = Chart1->Series1;
    Series2 = Chart1->Series2;
    setCentralWidget(Chart1);
    // Handlers run through RunGuarded here and in the menus, because Qt does not support
    // exceptions that leave a slot and pass through its event dispatch.
    connect(Series1, &TLineSeries::ClickPointer, this,
            [this](int i) { RunGuarded([this, i] { Series1ClickPointer(i); }); });
    connect(Series2, &TLineSeries::ClickPointer, this,
            [this](int i) { RunGuarded([this, i] { Series2ClickPointer(i); }); });
    connect(Chart1, &TChart::MouseDown, this,
            [this] { RunGuarded([this] { Chart1MouseDown(); }); });
    // Must come before the sizing below, which asks MainMenu1 for its height.
    BuildMenus();

    const QString filter =
        QtFileFilter(QStringLiteral("VO-DA Dorov Files (*.plt)|*.plt|All Files (*.*)|*.*"));
    SaveDialog1.title = QStringLiteral("Save File");
    SaveDialog1.defaultExt = QStringLiteral("plt");
    SaveDialog1.filter = filter;
    SaveDialog1.overwritePrompt = true;
    OpenDialog1.title = QStringLiteral("Open File");
    OpenDialog1.defaultExt = QStringLiteral("plt");
    OpenDialog1.filter = filter;
    SaveDialog2.title = QStringLiteral("Export File");
    SaveDialog2.defaultExt = QStringLiteral("csv");
    SaveDialog2.fileName = QStringLiteral("Untitled.csv");
    SaveDialog2.filter = QtFileFilter(
        QStringLiteral("Data Files (*.csv)|*.csv|Text Files (*.txt)|*.txt|All Files (*.*)|*.*"));
    SaveDialog2.overwritePrompt = true;

    // A client area of 842 x 595 pixels, centred on the desktop.
    resize(kClientWidth, kClientHeight + MainMenu1->sizeHint().height());
    // Lays out the menu bar and chart now instead of waiting for the first show.
    layout()->activate();
    // Without a screen the window keeps its default position. Otherwise half the window is taken
    // off the screen's centre: on a free area 1920 wide starting at 0, x is 959 - 420 = 539.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Set before LoadConfig and LoadPlotHandOver, which both take their folder from
    // PlotWorkFolder.
    PlotWorkFolder = QDir::currentPath();
    PlotLastFolder = PlotWorkFolder;
    LoadConfig();

    // The first "Plot<N>.plt" that the current directory does not hold.
    PlotName = FirstFreePlotName(QDir::currentPath(), QStringLiteral("plt"));

    // Receives the exception of a refused load, so that its reason can go into the error box
    // below.
    std::exception_ptr failure;
    // The reader callback hands the stream to LoadPlotData, the same routine Open1Click uses.
    // PlotName is already chosen at this point, so ShowCaption has a name to show.
    switch (LoadPlotHandOver(
        PlotWorkFolder, [this](platform::BinaryReader& reader) { LoadPlotData(reader); }, nullptr,
        &failure)) {
    // No hand-over is a normal start: the window stays empty, with the bare title and the data
    // commands disabled.
    case HandOverLoad::None:
        return;
    case HandOverLoad::Loaded:
        ShowCaption();
        PlotLoaded = 1;
        // The plot has no file of its own yet. With PlotLoaded at 1 and PlotSaved at 0, Open1Click
        // offers to save it before another plot replaces it.
        PlotSaved = 0;
        return;
    case HandOverLoad::Refused:
        setWindowTitle(QString::fromLatin1(kCaption));
        ShowErrorBox(WithReason(QStringLiteral("Can't open file"),
                                QString::fromStdString(PlotRefusalReason(failure))));
        return;
    }
}

TForm_Plot::~TForm_Plot()
{
    // Clears the global pointer only if it refers to this window, so destroying another instance
    // does not lose the registered one.
    if (Form_Plot == this)
        Form_Plot = nullptr;
}

void TForm_Plot::BuildMenus()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    setMenuBar(MainMenu1);

    File1 = MainMenu1->addMenu(QStringLiteral(" &File "));
    File1->setObjectName(QStringLiteral("File1"));
    Open1 = AddMenuItem(File1, "Open1", "Open...", "Ctrl+O");
    SaveAs1 = AddMenuItem(File1, "SaveAs1", "Save As...", "Ctrl+S");
    File1->addSeparator();
    Export1 = AddMenuItem(File1, "Export1", "Export...", nullptr);
    Print1 = AddMenuItem(File1, "Print1", "Print...", "Ctrl+P");
    File1->addSeparator();
    Quit1 = AddMenuItem(File1, "Quit1", "Exit", "Ctrl+Q");
    // The commands that need data start disabled; SetPlotMenus enables them once it is given a
    // group other than NoData.
    SaveAs1->setEnabled(false);
    Export1->setEnabled(false);
    Print1->setEnabled(false);

    Edit1 = MainMenu1->addMenu(QStringLiteral(" &Edit "));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    CopyPlot1 = AddMenuItem(Edit1, "CopyPlot1", "Copy Plot", "Ctrl+C");
    Preferences1 = AddMenuItem(Edit1, "Preferences1", "Preferences...", nullptr);
    ResetZoom1 = AddMenuItem(Edit1, "ResetZoom1", "Reset Zoom", "Ctrl+0");
    Edit1->menuAction()->setEnabled(false);

    // The pictures must be painted into the list before ShowPictures assigns them to the actions.
    ImageList1 = new TImageList(16, 16, this);
    PaintViewerPictures(*ImageList1);
    namespace V = ViewerPicture;
    ShowPictures(*ImageList1, {{Open1, V::Open},
                               {SaveAs1, V::Save},
                               {Export1, V::Export},
                               {Print1, V::Print},
                               {Quit1, V::Exit},
                               {CopyPlot1, V::Copy},
                               {Preferences1, V::Preferences},
                               {ResetZoom1, V::ResetScale}});

    Plot1 = MainMenu1->addMenu(QStringLiteral(" &Plot "));
    Plot1->setObjectName(QStringLiteral("Plot1"));
    // Needs Plot1 to exist, as the entries are added to it and owned by it.
    BuildPlotMenu();
    Plot1->menuAction()->setEnabled(false);

    connect(Open1, &QAction::triggered, this, [this] { RunGuarded([this] { Open1Click(); }); });
    connect(SaveAs1, &QAction::triggered, this, [this] { RunGuarded([this] { SaveAs1Click(); }); });
    connect(Export1, &QAction::triggered, this, [this] { RunGuarded([this] { Export1Click(); }); });
    connect(Print1, &QAction::triggered, this, [this] { RunGuarded([this] { Print1Click(); }); });
    connect(Quit1, &QAction::triggered, this, [this] { RunGuarded([this] { Quit1Click(); }); });
    // The Edit entries act only while their menu is enabled (their
    // shortcuts included).
    connect(CopyPlot1, &QAction::triggered, this, [this] {
        if (Edit1->menuAction()->isEnabled())
            RunGuarded([this] { CopyPlot1Click(); });
    });
    connect(Preferences1, &QAction::triggered, this, [this] {
        if (Edit1->menuAction()->isEnabled())
            RunGuarded([this] { Preferences1Click(); });
    });
    connect(ResetZoom1, &QAction::triggered, this, [this] {
        if (Edit1->menuAction()->isEnabled())
            RunGuarded([this] { ResetZoom1Click(); });
    });
}

// Walks kPlotEntries once and creates an action or a submenu for each row. All actions are
// registered in plotItems_ by name, which is how SetPlotMenus and PlotItem find them later. No
// entry is added or removed afterwards; changing group only alters visibility and captions.
void TForm_Plot::BuildPlotMenu()
{
    // Name suffixes in the order of the view codes. The caption arrays below must keep this order,
    // or an entry would select a different component from the one it names.
    static const char* const kViews[] = {"Amplitude", "Phase", "RealPart", "ImagPart"};
    static const char* const kNearCaptions[] = {"Amplitude", "Phase", "Real Part", "Imag Part"};
    static const char* const kFarCaptions[] = {"&Amplitude", "&Phase", "&Real Part", "&Imag Part"};
    for (const PlotEntry& e : kPlotEntries) {
        // The action whose visibility is switched: the menu's own action for a submenu, the plain
        // item otherwise.
        QAction* entry = nullptr;
        if (e.submenu) {
            QMenu* sub = Plot1->addMenu(QString::fromUtf8(e.caption));
            sub->setObjectName(QString::fromLatin1(e.name));
            entry = sub->menuAction();
            for (int k = 0; k < 4; ++k) {
                const QString subName =
                    QString::fromLatin1(e.name) + QLatin1Char('_') + QLatin1String(kViews[k]);
                auto* item = new QAction(
                    QString::fromLatin1(e.farField ? kFarCaptions[k] : kNearCaptions[k]), sub);
                item->setObjectName(subName);
                sub->addAction(item);
                // A copy for the lambda to capture by value, since the click comes long after the
                // loop has ended. For "Etheta1_Phase" it is 8 + 1 = 9.
                const std::int32_t view = e.view + k;
                connect(item, &QAction::triggered, this,
                        [this, view] { RunGuarded([this, view] { SelectView(view); }); });
                // Sub-entries are registered too, but SetPlotMenus does not touch them: hiding the
                // submenu's action hides all four.
                plotItems_.insert(subName, item);
            }
        } else {
            entry = new QAction(QString::fromUtf8(e.caption), Plot1);
            Plot1->addAction(entry);
            const std::int32_t view = e.view;
            connect(entry, &QAction::triggered, this,
                    [this, view] { RunGuarded([this, view] { SelectView(view); }); });
        }
        entry->setObjectName(QString::fromLatin1(e.name));
        entry->setVisible(VisibleAtStart(e.name));
        plotItems_.insert(QString::fromLatin1(e.name), entry);
    }
}

QAction* TForm_Plot::PlotItem(const QString& name) const { return plotItems_.value(name); }

// The view goes through the shared PlotView because ComposePlot takes no arguments, so it must be
// set before the redraw.
void TForm_Plot::SelectView(std::int32_t view)
{
    PlotView = view;
    DrawPlot();
}

// Call it after PlotName has been updated, or the title shows the previous name.
void TForm_Plot::ShowCaption() { setWindowTitle(PlotCaption(kCaption, PlotName)); }

// Fits the menus to the kind of data shown. PlotKind must already hold the new plot's kind,
// because the component captions of groups 5, 6, 8 and 9 are derived from it.
void TForm_Plot::SetPlotMenus(std::uint32_t group)
{
    // A group beyond the last one leaves the menus unchanged, and also keeps the shift in G(group)
    // within 32 bits.
    if (group > PlotMenuGroup::NearHSweep)
        return;
    const bool hasData = group != PlotMenuGroup::NoData;
    SaveAs1->setEnabled(hasData);
    Export1->setEnabled(hasData);
    Print1->setEnabled(hasData);
    Edit1->menuAction()->setEnabled(hasData);
    // Without data the Plot menu stays in the bar but greyed, and its entries keep the visibility
    // they last had.
    if (group == PlotMenuGroup::NoData) {
        Plot1->menuAction()->setEnabled(false);
        Plot1->menuAction()->setVisible(true);
        return;
    }
    // No table entry carries the bit of this group, so the whole menu is hidden instead of opening
    // empty. Saving, export, print and the Edit menu remain enabled.
    if (group == PlotMenuGroup::RealCurve) {
        Plot1->menuAction()->setEnabled(false);
        Plot1->menuAction()->setVisible(false);
        return;
    }
    // Undoes the hiding left by an earlier real curve.
    Plot1->menuAction()->setEnabled(true);
    Plot1->menuAction()->setVisible(true);
    // For group 3 the bit is 8: "AxialRatio1" with mask 24 is shown, "RCS1" with mask 16 is
    // hidden. The looked-up pointer is used unchecked, so BuildPlotMenu must have run before.
    for (const PlotEntry& e : kPlotEntries)
        plotItems_.value(QString::fromLatin1(e.name))->setVisible((e.groups & G(group)) != 0);

    for (const ComponentNames& c : kComponentNames) {
        if (c.group != group)
            continue;
        // Index of the coordinate system: in group 5, kind 14 gives (14 - 10) / 2 = 2, spherical.
        const std::int32_t system = (PlotKind - c.firstKind) / 2;
        // The division drops a remainder, so kind 11 in group 5 would pass as Cartesian without
        // the parity test. A kind that does not fit leaves the captions as they were.
        if (PlotKind < c.firstKind || (PlotKind - c.firstKind) % 2 != 0 || system > 2)
            break;
        // Only the visible text changes. In a cylindrical plot "Ey1" reads "E-phi" but keeps its
        // name and view codes.
        for (int i = 0; i < 3; ++i)
            plotItems_.value(QString::fromLatin1(c.entries[i]))
                ->setText(QString::fromLatin1(c.captions[system][i]));
    }
}

namespace {

// fromRgba keeps the alpha byte; building a QColor directly from the packed value would ignore it.
QColor ChartColor(platform::Color c) { return QColor::fromRgba(platform::ColorToArgb(c)); }

}  // namespace

// Rebuilds the chart from the shared plot state. Both series are filled before the scales are set,
// since the logarithmic choice depends on the values drawn, and the refresh comes last so that it
// shows the finished state.
void TForm_Plot::DrawPlot()
{
    // AddXY appends, so points left from the previous view would mix with the new ones.
    Series1->Clear();
    Series2->Clear();
    // Hidden first and shown again only if the new content asks for it, so a right axis does not
    // outlast the plot that needed it.
    Chart1->SetAxisVisible(ChartAxis::Right, false);

    const ChartContent content = ComposePlot();
    // The captions and the title are optional: one that ComposePlot leaves out is not cleared but
    // stays as the chart has it.
    if (content.bottomCaption)
        Chart1->SetAxisTitle(ChartAxis::Bottom, *content.bottomCaption);
    if (content.leftCaption)
        Chart1->SetAxisTitle(ChartAxis::Left, *content.leftCaption);
    if (content.title)
        Chart1->SetTitle(*content.title);
    for (const ChartPoint& p : content.series1)
        Series1->AddXY(p.x, p.y, ChartColor(p.color));
    if (content.rightAxisVisible) {
        Chart1->SetAxisVisible(ChartAxis::Right, true);
        if (content.rightCaptionColor)
            Chart1->SetAxisTitleColor(ChartAxis::Right, ChartColor(*content.rightCaptionColor));
        if (content.rightCaption)
            Chart1->SetAxisTitle(ChartAxis::Right, *content.rightCaption);
    }
    for (const ChartPoint& p : content.series2)
        Series2->AddXY(p.x, p.y, ChartColor(p.color));
    // A logarithmic scale applies only to an axis whose values are all
    // positive (never to dB values); the stored scale stays for later plots.
    if (ScaleMode <= 3) {
        // ScaleMode is 0 for linear, 1 for logarithmic y, 2 for logarithmic x and 3 for both. Any
        // higher value leaves the chart's scales alone.
        const bool logY = ScaleMode == 1 || ScaleMode == 3;
        // Each axis is tested on its own. In mode 3 with a y value of zero or below on the left,
        // the bottom axis can still be logarithmic while the left one is drawn linear.
        Chart1->SetLogarithmic(ChartAxis::Bottom,
                               ScaleMode >= 2 && Chart1->AllPositive(ChartAxis::Bottom));
        Chart1->SetLogarithmic(ChartAxis::Left, logY && Chart1->AllPositive(ChartAxis::Left));
        Chart1->SetLogarithmic(ChartAxis::Right, logY && Chart1->AllPositive(ChartAxis::Right));
    }
    Chart1->SetBottomSpan(content.bottomSpan);
    Chart1->Refresh();
}

void TForm_Plot::ResetZoom1Click() { Chart1->ResetZoom(); }

// ---- Point read-out ----

void TForm_Plot::Series1ClickPointer(int valueIndex) { ShowPointHint(*Series1, valueIndex); }

void TForm_Plot::Series2ClickPointer(int valueIndex) { ShowPointHint(*Series2, valueIndex); }

void TForm_Plot::Chart1MouseDown() { Chart1->HideHint(); }

// Shared by the click handlers of both series; the hint stays until Chart1MouseDown hides it.
void TForm_Plot::ShowPointHint(const TLineSeries& series, int valueIndex)
{
    // Rejects an index that does not match the current points, and any index at all when the
    // series is empty.
    if (valueIndex < 0 || valueIndex >= series.Count())
        return;
    Chart1->ShowHint(FormatG(series.XValue(valueIndex)) + QLatin1Char('\n') +
                     FormatG(series.YValue(valueIndex)));
}

// ---- Settings ----

void TForm_Plot::LoadConfig()
{
    // The path is built from PlotWorkFolder and not PlotLastFolder, so opening a plot elsewhere
    // does not change which settings file is used.
    ReadDisplaySettings(QDir(PlotWorkFolder).filePath(QString::fromLatin1(kGraphSettingsFileName)));
    ApplyChartSettings();
}

// Writes to the path LoadConfig reads, so a later start in the same directory finds these
// settings.
void TForm_Plot::SaveConfig()
{
    // A settings file that cannot be written is not reported; the old file
    // stays whole.
    WriteDisplaySettings(
        QDir(PlotWorkFolder).filePath(QString::fromLatin1(kGraphSettingsFileName)));
}

// Passes the display settings to the chart and both series without recomposing the plot. Scales
// are set here as stored; it is DrawPlot that limits them to axes with positive values.
void TForm_Plot::ApplyChartSettings()
{
    if (ScaleMode <= 3) {
        const bool logX = ScaleMode >= 2;
        const bool logY = ScaleMode == 1 || ScaleMode == 3;
        Chart1->SetLogarithmic(ChartAxis::Bottom, logX);
        Chart1->SetLogarithmic(ChartAxis::Left, logY);
        Chart1->SetLogarithmic(ChartAxis::Right, logY);
    }
    Chart1->SetBackImageInside(GrayBackground != 0);
    for (TLineSeries* s : {Series1, Series2}) {
        s->SetPenWidth(LineWidth);
        s->SetPointerVisible(ShowPoints != 0);
        s->SetMarksVisible(ShowMarks != 0);
        // Arrows from the marks appear only when the points themselves are not drawn.
        s->SetMarksArrowVisible(ShowPoints == 0);
        s->SetMarksDrawEvery(MarksDrawEvery);
    }
    Chart1->SetGridVisible(ChartAxis::Left, ShowGridY != 0);
    // Both vertical axes follow the one ShowGridY setting.
    Chart1->SetGridVisible(ChartAxis::Right, ShowGridY != 0);
    Chart1->SetGridVisible(ChartAxis::Bottom, ShowGridX != 0);
    // With equal scales the right axis repeats the left one's labels, which
    // keep room for its caption (the name of the second curve).
    Chart1->SetSeries2BothVerticalAxes(EqualScales != 0);
    Chart1->SetLabelsVisible(ChartAxis::Right, true);
    Chart1->Refresh();
}

// Fills the dialog from the chart's current texts and the display settings, then runs it modally.
// The texts come from the chart itself, so the dialog starts with what is on screen.
void TForm_Plot::Preferences1Click()
{
    TForm_Preferences* f = Form_Preferences;
    // Does nothing when the dialog has not been created.
    if (!f)
        return;
    f->Edit_PlotTitle->setText(Chart1->PlainTitle());
    f->Edit_Xlabel->setText(Chart1->AxisTitle(ChartAxis::Bottom));
    f->Edit_Ylabel->setText(Chart1->AxisTitle(ChartAxis::Left));
    f->FillUnitLists();
    // Index -1 leaves the list without a selection when the stored mode is above 3.
    f->ComboBox_Scales->setCurrentIndex(ScaleMode <= 3 ? ScaleMode : -1);
    // A stored logarithmic scale that this plot cannot use is drawn linear:
    // the dialog says so.
    f->UpdateScaleNote();
    // The depth is kept with the opposite sign to the one shown: a stored 40 appears as -40.
    f->Edit_MindB->setText(FloatToText(-DbDepth));
    f->CheckBox_Background->setChecked(GrayBackground != 0);
    // The box knows only thin and thick, so any width from 2 up is shown as thick.
    f->CheckBox_ThickLine->setChecked(LineWidth >= 2);
    f->CheckBox_Points->setChecked(ShowPoints != 0);
    f->CheckBox_Marks->setChecked(ShowMarks != 0);
    f->UpDown_DrawEvery->SetPosition(MarksDrawEvery);
    f->CheckBox_GridX->setChecked(ShowGridX != 0);
    f->CheckBox_GridY->setChecked(ShowGridY != 0);
    f->CheckBox_Plot2->setChecked(TwoPlots != 0);
    f->CheckBox_EqualScales->setChecked(EqualScales != 0);
    // The dialog closed in any other way leaves the settings file unwritten here.
    if (f->exec() == mrOk)
        SaveConfig();
}

// ---- Exit ----

void TForm_Plot::Quit1Click()
{
    // Released before quitting, because this path should not rely on closeEvent being called as
    // well.
    ReleasePlotHolders();
    QCoreApplication::quit();
}

void TForm_Plot::closeEvent(QCloseEvent* event)
{
    // Covers closing by the window's own button, which does not pass through Quit1Click. The
    // holders are released before the base class handles the event.
    ReleasePlotHolders();
    QMainWindow::closeEvent(event);
}
