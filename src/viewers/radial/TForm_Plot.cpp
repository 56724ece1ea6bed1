// The plot window: start-up, loading, menus, the paint sequence, the info
// text, the pointer read-out, the view commands and the settings file.
#include "viewers/radial/TForm_Plot.h"

#include "files/AxialRatioDecibels.h"
#include "files/FileTag.h"
#include "files/GainLeftOut.h"
#include "files/PlotRecords.h"
#include "viewers/common/ViewerWindow.h"
#include "viewers/radial/CText.h"
#include "viewers/radial/PlotPicture.h"
#include "viewers/radial/PlotValues.h"
#include "viewers/radial/RadialSettings.h"
#include "viewers/radial/RadialState.h"
#include "widgets/ImageLists.h"
#include "widgets/Widgets.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

TForm_Plot* Form_Plot = nullptr;

namespace {

constexpr char kCaption[] = "DA-Virez";
constexpr int kClientWidth = 842;
constexpr int kClientHeight = 595;
constexpr int kTitleHeight = 17;

double Degrees(double radians) { return radians * 180.0 * (1.0 / std::numbers::pi); }

// The Plot menu in menu order: item name and code.
constexpr int kMenuOrder[] = {0, 1, 2, 3, 4, 12, 13, 14, 5, 6, 7, 8, 9, 10, 11, 15, 16};

}  // namespace

TForm_Plot::TForm_Plot(QWidget* parent) : QMainWindow(parent)
{
    Form_Plot = this;
    setObjectName(QStringLiteral("Form_Plot"));
    setWindowTitle(QString::fromLatin1(kCaption));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Label_PolarTitle = new QLabel(client);
    Label_PolarTitle->setObjectName(QStringLiteral("Label_PolarTitle"));
    Label_PolarTitle->setAlignment(Qt::AlignCenter);
    Label_PolarTitle->setFixedHeight(kTitleHeight);
    Label_PolarTitle->setAutoFillBackground(true);
    QFont titleFont(QStringLiteral("Verdana"));
    titleFont.setPixelSize(13);
    titleFont.setBold(true);
    Label_PolarTitle->setFont(titleFont);
    PaintBox1 = new TPaintBox(client);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    QFont boxFont(QStringLiteral("MS Sans Serif"));
    boxFont.setPixelSize(13);
    PaintBox1->setFont(boxFont);
    PaintBox1->setCursor(Qt::CrossCursor);
    layout->addWidget(Label_PolarTitle);
    layout->addWidget(PaintBox1, 1);
    setCentralWidget(client);
    BuildMenus();

    picture_ = new PlotPicture(PaintBox1, [this] { RunGuarded([this] { PaintBox1Paint(); }); });
    connect(PaintBox1, &TPaintBox::MouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
                RunGuarded([&] { PaintBox1MouseDown(button, x, y); });
            });
    connect(PaintBox1, &TPaintBox::MouseMove, this,
            [this](Qt::KeyboardModifiers, int, int) { PaintBox1MouseMove(); });

    SaveDialog1.title = QStringLiteral("Save File As");
    SaveDialog1.defaultExt = QStringLiteral("plr");
    SaveDialog1.filter =
        QtFileFilter(QStringLiteral("DA-Virez Files (*.plr)|*.plr|All Files (*.*)|*.*"));
    SaveDialog1.overwritePrompt = true;
    OpenDialog1.title = QStringLiteral("Open File");
    OpenDialog1.defaultExt = QStringLiteral("plr");
    OpenDialog1.filter =
        QtFileFilter(QStringLiteral("DA-Virez Files (*.plr)|*.plr|All Files(*.*)|*.*"));
    SaveDialog2.title = QStringLiteral("Export File");
    SaveDialog2.defaultExt = QStringLiteral("ant");
    SaveDialog2.fileName = QStringLiteral("Untitled.ant");
    SaveDialog2.filter = QtFileFilter(
        QStringLiteral("ANT Files (*.ant)|*.ant|Data Files (*.csv)|*.csv|Text Files (*.txt)|*.txt|"
                       "MSI Planet Files (*.msi)|*.msi|All Files (*.*)|*.*"));
    SaveDialog2.overwritePrompt = true;

    // A client area of 842 x 595 pixels below the menu bar, centred on the
    // desktop.
    resize(kClientWidth, kClientHeight + MainMenu1->sizeHint().height());
    this->layout()->activate();
    // The client area is laid out now, before the window is first shown, so
    // that the start-up load is drawn at the window's size.
    client->resize(kClientWidth, kClientHeight);
    layout->setGeometry(QRect(0, 0, kClientWidth, kClientHeight));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    PlotChart.Canvas = &picture_->Canvas();
    ViewerFolder = QDir::currentPath();
    LastFolder = ViewerFolder;
    LoadConfig();

    // The first "Plot<N>.plr" that the current directory does not hold.
    PlotName = FirstFreePlotName(QDir::currentPath(), QStringLiteral("plr"));

    std::exception_ptr failure;
    const HandOverLoad handOver = LoadPlotHandOver(
        ViewerFolder, [this](platform::BinaryReader& reader) { LoadPlotData(reader); }, nullptr,
        &failure);
    if (handOver == HandOverLoad::None)
        return;
    if (handOver == HandOverLoad::Refused) {
        setWindowTitle(QString::fromLatin1(kCaption));
        ShowErrorBox(WithReason(QStringLiteral("Can't open Zavuz.tmp file."),
                                QString::fromStdString(PlotRefusalReason(failure))));
        return;
    }
    ShowCaption();
    PlotLoaded = 1;
    PlotSaved = 0;
    SetPlotMenus(1);
    PaintBox1Paint();
}

TForm_Plot::~TForm_Plot()
{
    if (PlotChart.Canvas == &picture_->Canvas())
        PlotChart.Canvas = nullptr;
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
    SaveAs1 = AddMenuItem(File1, "SaveAs1", "&Save As...", "Ctrl+S");
    File1->addSeparator()->setObjectName(QStringLiteral("N2"));
    Export1 = AddMenuItem(File1, "Export1", "&Export...", nullptr);
    Print1 = AddMenuItem(File1, "Print1", "&Print...", "Ctrl+P");
    File1->addSeparator()->setObjectName(QStringLiteral("N1"));
    Quit1 = AddMenuItem(File1, "Quit1", "Exit", "Ctrl+Q");

    Edit1 = MainMenu1->addMenu(QStringLiteral(" &Edit "));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    CopyPlot1 = AddMenuItem(Edit1, "CopyPlot1", "Copy Plot", "Ctrl+C");
    ResetTitles1 = AddMenuItem(Edit1, "ResetTitles1", "Reset Titles", nullptr);
    ResetScale1 = AddMenuItem(Edit1, "ResetScale1", "Reset Scale", nullptr);
    ShowBeam1 = AddMenuItem(Edit1, "ShowBeam1", "Show Beam Lines", nullptr);
    ShowBeam1->setCheckable(true);
    ShowBeam1->setChecked(true);
    Edit1->addSeparator()->setObjectName(QStringLiteral("N3"));
    Preferences1 = AddMenuItem(Edit1, "Preferences1", "Preferences...", nullptr);

    ImageList1 = new TImageList(16, 16, this);
    PaintViewerPictures(*ImageList1);
    namespace V = ViewerPicture;
    ShowPictures(*ImageList1, {{Open1, V::Open},
                               {SaveAs1, V::Save},
                               {Export1, V::Export},
                               {Print1, V::Print},
                               {Quit1, V::Exit},
                               {CopyPlot1, V::Copy},
                               {ResetTitles1, V::ResetTitles},
                               {ResetScale1, V::ResetScale},
                               {Preferences1, V::Preferences}});

    Plot1 = MainMenu1->addMenu(QStringLiteral(" &Plot "));
    Plot1->setObjectName(QStringLiteral("Plot1"));
    for (const int code : kMenuOrder) {
        const QuantityInfo* q = Quantity(code);
        QAction* item = AddMenuItem(Plot1, q->itemName, q->caption, nullptr);
        quantityItems_[static_cast<std::size_t>(code)] = item;
        connect(item, &QAction::triggered, this, [this, code] {
            if (Plot1->menuAction()->isEnabled())
                RunGuarded([this, code] { SelectQuantity(code); });
        });
    }
    // Directivity and Gain are the items of radiation plots, the RCS items
    // those of incident-field plots; SetPlotMenus switches them.
    for (const int code : {12, 13, 14})
        quantityItems_[static_cast<std::size_t>(code)]->setVisible(false);

    const auto guarded = [this](QAction* action, QMenu* menu, void (TForm_Plot::*handler)()) {
        connect(action, &QAction::triggered, this, [this, action, menu, handler] {
            // Shortcuts act only while their item and menu are enabled.
            if (!action->isEnabled() || (menu && !menu->menuAction()->isEnabled()))
                return;
            RunGuarded([this, handler] { (this->*handler)(); });
        });
    };
    guarded(Open1, nullptr, &TForm_Plot::Open1Click);
    connect(SaveAs1, &QAction::triggered, this, [this] {
        if (SaveAs1->isEnabled())
            RunGuarded([this] { SaveAs1Click(); });
    });
    guarded(Export1, nullptr, &TForm_Plot::Export1Click);
    guarded(Print1, nullptr, &TForm_Plot::Print1Click);
    guarded(Quit1, nullptr, &TForm_Plot::Quit1Click);
    guarded(CopyPlot1, Edit1, &TForm_Plot::CopyPlot1Click);
    guarded(ResetTitles1, Edit1, &TForm_Plot::ResetTitles1Click);
    guarded(ResetScale1, Edit1, &TForm_Plot::ResetScale1Click);
    guarded(ShowBeam1, Edit1, &TForm_Plot::ShowBeam1Click);
    guarded(Preferences1, Edit1, &TForm_Plot::Preferences1Click);

    SetPlotMenus(0);
}

QAction* TForm_Plot::QuantityItem(int code) const
{
    return code >= 0 && code < 17 ? quantityItems_[static_cast<std::size_t>(code)] : nullptr;
}

void TForm_Plot::ShowCaption() { setWindowTitle(PlotCaption(kCaption, PlotName)); }

// ---- Loading ----

void TForm_Plot::LoadPlotData(platform::BinaryReader& in)
{
    const std::optional<PlotFileHeader> header = ReadPlotHeader(in);
    if (!header)
        throw PlotRecordError("The file is shorter than a plot header.");
    const std::int32_t kind = header->PlotKind;
    SliceData data;
    if (kind == RadialPlotKind::OneSlice || kind == RadialPlotKind::OneSliceIncident)
        data = ReadSliceData(in);
    else if (kind == RadialPlotKind::TwoSlices || kind == RadialPlotKind::TwoSlicesIncident)
        data = ReadTwoSliceData(in);
    else
        // No slice record of this viewer: the file is not a polar plot.
        throw PlotRecordError("The file holds no pattern slices.");
    // The body ends the file: bytes behind it mean a count that the file
    // does not agree with.
    RequirePlotEnd(in);
    // An incident-field record's amplitude is never left out (a radiation
    // record's input power may be: GainLeftOut).
    if (kind == RadialPlotKind::OneSliceIncident || kind == RadialPlotKind::TwoSlicesIncident)
        RequirePositiveInputPower(data.InputPower);
    // The gain and directivity quantities, their read-outs and the MSI
    // export divide the densities by the input power, the radiated power or
    // the average density: a plot whose gain or directivity is no finite
    // number, or whose divisor is 0, has none to show. (The odd kinds hold
    // an incident amplitude there and show neither.)
    RequireShowablePowerFigures({data.PlotDistance, data.PeakDensity, data.AverageDensity,
                                 data.InputPower, data.StructureLoss, data.PlotGroundKind,
                                 PatternCutPeakOverWholeSphere(data.PlotFarFieldOption)},
                                kind == RadialPlotKind::OneSlice ||
                                    kind == RadialPlotKind::TwoSlices);

    // Everything was read: the record replaces the one shown.
    PlotKind = kind;
    CommitSlices(std::move(data));
    if (kind == RadialPlotKind::OneSlice || kind == RadialPlotKind::TwoSlices) {
        if (PlotView >= 12 && PlotView != 15 && PlotView != 16)
            PlotView = 6;
    } else {
        PlotView = 6;
    }
}

void TForm_Plot::SetPlotMenus(std::uint8_t flag)
{
    const bool on = flag != 0;
    SaveAs1->setEnabled(on);
    Print1->setEnabled(on);
    Export1->setEnabled(on);
    Edit1->menuAction()->setEnabled(on);
    Plot1->menuAction()->setEnabled(on);
    if (!on)
        return;
    const bool radiation =
        PlotKind == RadialPlotKind::OneSlice || PlotKind == RadialPlotKind::TwoSlices;
    const bool incident = PlotKind == RadialPlotKind::OneSliceIncident ||
                          PlotKind == RadialPlotKind::TwoSlicesIncident;
    if (!radiation && !incident)
        return;
    for (const int code : {1, 2, 3, 4})
        QuantityItem(code)->setVisible(radiation);
    for (const int code : {12, 13, 14})
        QuantityItem(code)->setVisible(incident);
}

// ---- Painting ----

void TForm_Plot::PaintBox1Paint()
{
    if (PlotLoaded == 0 || !PlotChart.Canvas)
        return;
    if (PlotChart.Canvas == &picture_->Canvas())
        picture_->Clear(BackgroundColor);
    PlotChart.Width = static_cast<std::uint16_t>(PaintBox1->width());
    PlotChart.Height = static_cast<std::uint16_t>(PaintBox1->height());
    PlotChart.Diameter = ChartDiameter(PaintBox1->width(), PaintBox1->height());
    ComputePlotValues();

    platform::Canvas& c = *PlotChart.Canvas;
    // The paint box's font: 13 pixels, black.
    c.SetFontSize(13);
    c.SetFontColor(platform::clBlack);
    PlotChart.DrawGrid(Slices.CutFlag1, Slices.CutFlag2, BackgroundColor, BoldFonts, LogScale,
                       DBDepth, Slices.PlotGroundKind, Slices.PlotFiniteSlab);
    PlotChart.DrawTraces(Slices.CutFlag1, Slices.CutFlag2, LineWidth, ShowPoints, LogScale,
                         DBDepth);
    if (ShowBeamLines == 1 &&
        (PlotKind == RadialPlotKind::OneSlice || PlotKind == RadialPlotKind::OneSliceIncident))
        PlotChart.DrawBeamLines(Slices.CutFlag1, LogScale, LineWidth, DBDepth);
    DrawInfoText();
}

void TForm_Plot::ComputePlotValues()
{
    const std::string title = ComputeChartValues();
    if (PolarTitleTag == 0)
        Label_PolarTitle->setText(QString::fromStdString(title));
    QPalette palette = Label_PolarTitle->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(platform::ColorToArgb(BackgroundColor)));
    Label_PolarTitle->setPalette(palette);
    QFont font = Label_PolarTitle->font();
    font.setBold((BoldFonts & 0xFF & 1) != 0);
    Label_PolarTitle->setFont(font);
}

namespace {

// `text` cut at its spaces into lines no wider than `room` pixels in the
// canvas's font (a word wider than that stands alone).
std::vector<std::string> FitWords(platform::Canvas& c, const std::string& text, int room)
{
    const auto width = static_cast<std::size_t>(std::max(c.TextWidth(text), 1));
    std::size_t columns =
        std::max<std::size_t>(text.size() * static_cast<std::size_t>(room) / width, 8);
    for (;;) {
        std::vector<std::string> lines = WrapWords(text, columns);
        const bool fits = std::all_of(lines.begin(), lines.end(),
                                      [&](const std::string& l) { return c.TextWidth(l) <= room; });
        if (fits || columns <= 8)
            return lines;
        --columns;
    }
}

}  // namespace

void TForm_Plot::DrawInfoText()
{
    if (!PlotChart.Canvas)
        return;
    platform::Canvas& c = *PlotChart.Canvas;
    const PolarChart& chart = PlotChart;
    const int w = chart.Width;
    const int h = chart.Height;
    const std::string unit = UnitText.toStdString();
    const auto angle = [&](std::uint16_t i) { return ShownDegrees(chart.Angle1(i)); };

    c.SetFontName("1");
    c.SetFontBold((BoldFonts & 0xFF & 1) != 0);
    c.TextOut(w - 100, 10, "VELMOR");
    c.TextOut(w - 135, 30, "Pattern Viewer");
    int shift = 20;
    if (chart.LeftOut) {
        // No value, no scale. The reason, cut at its spaces into lines that
        // keep clear of the chart: in the column left of the circle and its
        // angle labels (which reach kLabelReach beyond it) below the range
        // lines, which stand where the scale line would; or, where a
        // portrait window leaves that column too narrow and room above the
        // circle, across the top, clear of the product name on the right,
        // with the range lines below it.
        c.TextOut(12, 10, "Max: - (directivity not shown)");
        constexpr int kLabelReach = 40;
        const int column = w / 2 - chart.Diameter / 2 - kLabelReach - 12;
        const bool beside = column >= 100;
        const int rangeLines =
            PlotKind == RadialPlotKind::TwoSlices || PlotKind == RadialPlotKind::TwoSlicesIncident
                ? 2
                : 1;
        const std::vector<std::string> lines =
            FitWords(c, chart.LeftOut, beside ? column : std::max(w - 160, 120));
        const int top = beside ? 30 + 20 * rangeLines : 30;
        for (std::size_t i = 0; i < lines.size(); ++i)
            c.TextOut(12, top + 20 * static_cast<int>(i), lines[i]);
        shift = beside ? 20 : -20 * (static_cast<int>(lines.size()) - 1);
    } else if (chart.NotFinite) {
        c.TextOut(12, 10, "Max: no finite values to draw");
    } else if (chart.Uniform) {
        // No direction stands out: the angle of the maximum names none.
        c.TextOut(12, 10, CText("Max: %1.4g %s (uniform pattern)", chart.MaxValue, unit.c_str()));
    } else {
        c.TextOut(12, 10,
                  CText("Max: %1.4g %s @ %1.4g°", chart.MaxValue, unit.c_str(),
                        ShownDegrees(chart.MaxAngle)));
    }
    if (LogScale == 0 && !chart.LeftOut) {
        c.TextOut(12, 30, CText("%g %s/Div", chart.RingStep, unit.c_str()));
        shift = 0;
    }

    const auto range = [&](const char* name, double start, double step, std::uint16_t n) {
        const double stop = (static_cast<int>(n) - 1) * step + start;
        return CText("%s: %g : %g : %g°", name, Degrees(start), Degrees(step), Degrees(stop));
    };
    const bool phi1 = Slices.CutFlag1 == 1;
    const bool phi2 = Slices.CutFlag2 == 1;
    const std::uint16_t n1 = Slices.EphiValues1.Rows();
    const std::uint16_t n2 = Slices.EphiValues2.Rows();
    const bool oneSlice =
        PlotKind == RadialPlotKind::OneSlice || PlotKind == RadialPlotKind::OneSliceIncident;
    if (oneSlice) {
        c.TextOut(12, 50 - shift,
                  range(phi1 ? "Phi" : "Theta", Slices.SliceStart1, Slices.SliceStep1, n1));
    } else if (PlotKind == RadialPlotKind::TwoSlices ||
               PlotKind == RadialPlotKind::TwoSlicesIncident) {
        // Each range line is the key of its trace: in the trace's colour,
        // with the slice's fixed angle.
        c.SetFontColor(PlotChart.Trace1Color);
        c.TextOut(12, 50 - shift,
                  range(phi1 ? "Phi1" : "Theta1", Slices.SliceStart1, Slices.SliceStep1, n1) +
                      "  (" + SliceKey(1) + "°)");
        c.SetFontColor(PlotChart.Trace2Color);
        c.TextOut(12, 70 - shift,
                  range(phi2 ? "Phi2" : "Theta2", Slices.SliceStart2, Slices.SliceStep2, n2) +
                      "  (" + SliceKey(2) + "°)");
        c.SetFontColor(platform::clBlack);
    }
    if (!oneSlice || chart.NotFinite || chart.LeftOut)
        return;
    const bool rearLayout = phi1 || Slices.PlotGroundKind == 0 ||
                            (Slices.PlotGroundKind == 3 && Slices.PlotFiniteSlab == 1);
    // A uniform quantity (a flat one among them) has no beam: no beamwidth,
    // rear, side or back, each of which would name a direction that does
    // not stand out.
    if (chart.Uniform) {
        c.TextOut(12, h - (rearLayout ? 150 : 100),
                  CText("No beam: the pattern is uniform to %g dB.", kUniformDecibels));
        return;
    }

    const auto ratio = [&](const char* name, double value) -> std::string {
        if (chart.ValueKind == 2)
            return CText("Front/%s: %1.4g dB", name, value);
        if (chart.ValueKind == 0 || chart.ValueKind == 1)
            return value == -1.0 ? CText("Front/%s: inf", name)
                                 : CText("Front/%s: %1.4g", name, value);
        return {};
    };
    const auto line = [&](int y, const std::string& text) {
        if (!text.empty())
            c.TextOut(12, y, text);
    };
    // A beam that does not fall to half power on both sides within the
    // search has no width to read.
    const std::string beam = chart.NoHalfPower ? std::string("Beamwidth: - (no half-power point)")
                                               : CText("Beamwidth: %1.4g°", chart.Beamwidth);
    const std::string edges =
        chart.NoHalfPower
            ? std::string()
            : CText("@ %1.4g°, %1.4g°", angle(chart.HalfPowerIndex1), angle(chart.HalfPowerIndex2));
    // A rear or back the slice does not hold is named as missing, with no
    // ratio: a figure from a direction the slice lacks would be one of the
    // grid's extent, not of the pattern (the results grid leaves it out too).
    const auto rearLines = [&](int y, const char* name) {
        if (chart.RearOffGrid) {
            line(y, CText("%s: not in the slice", name));
            line(y + 20, CText("Front/%s: -", name));
            return;
        }
        line(y, CText("%s: %1.4g %s @ %1.4g°", name, chart.RearValue, unit.c_str(),
                      angle(chart.RearIndex)));
        line(y + 20, ratio(name, chart.FrontToRear));
    };
    if (rearLayout) {
        line(h - 150, beam);
        line(h - 130, edges);
        rearLines(h - 100, "Rear");
        if (chart.BackOffGrid) {
            line(h - 50, "Back: not in the slice");
            line(h - 30, "Front/Back: -");
        } else {
            line(h - 50, CText("Back: %1.4g %s @ %1.4g°", chart.BackValue, unit.c_str(),
                               angle(chart.BackIndex)));
            line(h - 30, ratio("Back", chart.FrontToBack));
        }
    } else {
        line(h - 100, beam);
        line(h - 80, edges);
        rearLines(h - 50, "Side");
    }
}

// ---- Pointer read-out ----

namespace {

// The value of `code` at one sample in the quantity's own unit, without the
// chart's normalisation.
double ReadOutValue(int code, complexd ephi, complexd etheta)
{
    const SampleTerms t = LoadedSampleTerms();
    const double depth = DBDepth;
    if (code == 16) {
        // The axial ratio in dB, at least the chart's floor (the depth below
        // the largest one).
        const double floor = AxialRatioDecibels(LargestAxialRatio) - depth;
        return std::max(floor, AxialRatioDecibels(AxialRatio(ephi, etheta, t.fieldFloor)));
    }
    if (IsDecibelQuantity(code)) {
        ephi = AboveFloor(ephi, t.fieldFloor);
        etheta = AboveFloor(etheta, t.fieldFloor);
        const double s = (std::norm(ephi) + std::norm(etheta)) / t.eta;
        const double floor = std::pow(10.0, -0.1 * depth) * t.decibelTop;
        const double level = s >= floor && floor != 0.0 ? 10.0 * std::log10(s / floor) : 0.0;
        return DecibelTopOffset(code, t) + level - depth;
    }
    return LinearValue(code, ephi, etheta, t);
}

// The first sample of a slice within the hit radius of (x, y).
int HitSample(const ChartGeometry& g, const std::vector<double>& values,
              const std::vector<double>& angles, int count, int x, int y, double radius)
{
    for (int i = 0; i < count; ++i) {
        const double r = g.RadiusOf(values[static_cast<std::size_t>(i)]);
        const double a = angles[static_cast<std::size_t>(i)];
        const double px = g.horizontal ? g.cx + r * std::cos(a) : g.cx + r * std::sin(a);
        const double py = g.horizontal ? g.cy - r * std::sin(a) : g.cy - r * std::cos(a);
        if (std::sqrt((x - px) * (x - px) + (y - py) * (y - py)) < radius)
            return i;
    }
    return -1;
}

}  // namespace

void TForm_Plot::ShowHint()
{
    PaintBox1->setToolTip(PaintBoxShowHint ? PaintBoxHint : QString());
    if (!PaintBoxShowHint)
        QToolTip::hideText();
}

void TForm_Plot::PaintBox1MouseDown(Qt::MouseButton button, int x, int y)
{
    PaintBoxShowHint = false;
    ShowHint();
    if (button != Qt::LeftButton || !Plot1->menuAction()->isEnabled())
        return;

    const PolarChart& chart = PlotChart;
    const ChartGeometry g =
        chart.Geometry(HorizontalOrientation(Slices.CutFlag1, Slices.CutFlag2), LogScale, DBDepth);
    const double radius = 0.005 * chart.Diameter;
    const int count1 = std::min<int>(chart.Count1, static_cast<int>(chart.Values1.size()));
    const int count2 = std::min<int>(chart.Count2, static_cast<int>(chart.Values2.size()));
    const int hit1 = HitSample(g, chart.Values1, chart.Angles1, count1, x, y, radius);
    const int hit2 =
        count2 > 0 ? HitSample(g, chart.Values2, chart.Angles2, count2, x, y, radius) : -1;
    if (hit1 < 0 && hit2 < 0)
        return;

    const auto text = [&](const Matrix& ephi, const Matrix& etheta,
                          const std::vector<double>& angles, int i) {
        const auto row = static_cast<std::uint16_t>(i);
        const double value = ReadOutValue(PlotView, ephi.Get(row, 0), etheta.Get(row, 0));
        const double degrees = ShownDegrees(angles[static_cast<std::size_t>(i)]);
        return CText("%1.4g \n %1.4g°", value, degrees);
    };
    // The read-out is written on a fresh picture of the chart, so an earlier
    // read-out does not show through.
    PaintBox1Paint();
    platform::Canvas& c = *PlotChart.Canvas;
    const std::string padding(17, ' ');
    if (hit1 >= 0) {
        const std::string t = text(Slices.EphiValues1, Slices.EthetaValues1, chart.Angles1, hit1);
        PaintBoxHint = QString::fromStdString(t);
        c.TextOut(12, 130, t + padding);
    }
    if (hit2 >= 0) {
        const std::string t = text(Slices.EphiValues2, Slices.EthetaValues2, chart.Angles2, hit2);
        PaintBoxHint = QString::fromStdString(t);
        c.TextOut(12, 150, t + padding);
    }
    PaintBoxShowHint = true;
    ShowHint();
}

void TForm_Plot::PaintBox1MouseMove() { PaintBox1->setCursor(Qt::CrossCursor); }

// ---- View commands ----

void TForm_Plot::SelectQuantity(std::int32_t code)
{
    PlotView = code;
    PaintBox1Paint();
}

void TForm_Plot::ResetTitles1Click()
{
    PolarTitleTag = 0;
    PaintBox1Paint();
}

void TForm_Plot::ResetScale1Click()
{
    ResetUserMaximum();
    DBDepth = 100.0;
    PaintBox1Paint();
}

void TForm_Plot::ShowBeam1Click()
{
    // The item's check mark flips with the trigger.
    ShowBeamLines = ShowBeam1->isChecked() ? 1 : 0;
    PaintBox1Paint();
}

// ---- Settings and closing ----

void TForm_Plot::LoadConfig() { ReadRadialSettings(RadialSettingsPath(ViewerFolder)); }

void TForm_Plot::SaveConfig()
{
    // A settings file that cannot be written is not reported; the old file
    // stays whole.
    WriteRadialSettings(RadialSettingsPath(ViewerFolder));
}

void TForm_Plot::Quit1Click() { close(); }

void TForm_Plot::closeEvent(QCloseEvent* event)
{
    SaveConfig();
    event->accept();
}
