// The segment tool bar: walks the segments of the selected wire. In edit
// mode its buttons place, delete and modify sources and loads and open the
// transmission lines of the segment; in results mode they open the four
// per-segment result lists. The bar is in results mode exactly when the hint
// of ToolButton_1 is "Current on Segment".
//
// The bar acts on CurrentWire. A command elsewhere can leave no wire selected
// while the bar is up; the bar then closes at its next use instead of acting.
#include "app/TForm_Main.h"

#include "app/ModelLink.h"
#include "app/SegmentLists.h"
#include "app/WorkspaceCommon.h"
#include "dialogs/shapes/TForm_Load.h"
#include "dialogs/shapes/TForm_Source.h"
#include "dialogs/shapes/TForm_TransLines.h"
#include "engine/LinePorts.h"
#include "model/Helpers.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "platform/Dialogs.h"
#include "results/TForm_List.h"
#include "results/ViewerHandOver.h"
#include "settings/AppSettings.h"
#include "settings/DisplayUnits.h"
#include "widgets/ImageLists.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include <functional>
#include <numbers>

namespace {

bool BarUp() { return AppSettings.SegmentToolbarShown == 1; }

// CurrentWire, when it is still a wire of the model.
Wire* BarWire() { return SelectedModelWire(); }

// What the matrix factors depend on in a source or load: its kind and its
// impedance. A source of zero internal impedance only excites.
struct ElementState {
    bool present = false;
    std::int32_t kind = -1;           // load kind, or the source kind
    std::int32_t impedanceKind = -1;  // a source's internal-impedance kind
    double r = 0.0;
    double second = 0.0;
    double third = 0.0;  // the capacitance of an R-L-C load

    bool HasImpedance() const { return present && (r != 0.0 || second != 0.0 || third != 0.0); }
};

ElementState SourceState(const WireSource* s)
{
    if (s == nullptr)
        return {};
    return {true, s->Kind, s->ImpedanceKind, s->R, s->LCX};
}

ElementState LoadState(const WireLoad* l)
{
    if (l == nullptr)
        return {};
    // A port marker's values are run-time data, not an impedance.
    const bool impedance = l->Kind >= LoadKind::SeriesRL && l->Kind <= LoadKind::ParallelRLC;
    return {true,
            l->Kind,
            -1,
            impedance ? l->R : 0.0,
            impedance ? l->LCX : 0.0,
            impedance ? l->C : 0.0};
}

// An element placed on a segment over `before` changes the system matrix
// when either of them has an impedance or their kinds differ.
bool ReplacementChangesMatrix(const ElementState& before, const ElementState& after)
{
    if (before.HasImpedance() || after.HasImpedance())
        return true;
    return before.present && after.present &&
           (before.kind != after.kind || before.impedanceKind != after.impedanceKind);
}

// A modified element changes the matrix when its impedance or kind changed.
bool ModificationChangesMatrix(const ElementState& before, const ElementState& after)
{
    return before.present != after.present || before.kind != after.kind ||
           before.impedanceKind != after.impedanceKind || before.r != after.r ||
           before.second != after.second || before.third != after.third;
}

// Percent of the wire's arc length from its start to the centre of segment
// `s`: P over the intervals 0 .. s, the whole over N intervals for a closed
// wire (kinds 2 and 5) and N + 1 for an open one.
double PositionPercent(const Wire& w, int s)
{
    const int intervals = (w.Kind == WireKind::Circle || w.Kind == 5) ? w.N : w.N + 1;
    double part = 0.0;
    double whole = 0.0;
    for (int i = 0; i < intervals; ++i) {
        const double d = w.LengthBetween(w.T0 + i * w.Step, w.T0 + (i + 1) * w.Step);
        if (i <= s)
            part += d;
        whole += d;
    }
    return whole > 0.0 ? 100.0 * part / whole : 0.0;
}

// The second value as the load and source dialogs show it.
double ShownSecondValue(std::int32_t kind, double value)
{
    if (kind == LoadKind::SeriesRL)
        return value * AppSettings.InductanceUnitFactor;
    if (kind == LoadKind::SeriesRC)
        return value * AppSettings.CapacitanceUnitFactor;
    return value;
}

}  // namespace

QString TForm_Main::SegmentStatusText(const Wire& wire, int s)
{
    return QStringLiteral("Segment: %1 of %2     Position: %3%")
        .arg(s + 1)
        .arg(wire.N)
        .arg(FormatShortNumber(PositionPercent(wire, s)));
}

void TForm_Main::SetSegmentBarMode(bool results)
{
    namespace P = MainPicture;
    const auto set = [this](QToolButton* button, const char* hint, int picture) {
        button->setToolTip(QString::fromUtf8(hint));
        button->setText(QString::fromUtf8(hint));
        if (ImageList1 != nullptr)
            button->setIcon(ImageList1->Icon(picture));
    };
    if (results) {
        set(ToolButton_1, "Current on Segment", P::SegmentCurrent);
        set(ToolButton_2, "Input List", P::InputList);
        set(ToolButton_3, "Source List", P::SourceList);
        set(ToolButton_4, "Load List", P::LoadList);
    } else {
        set(ToolButton_1, "Add Source", P::AddSource);
        set(ToolButton_2, "Add Load", P::AddLoad);
        set(ToolButton_3, "Delete", P::Delete);
        set(ToolButton_4, "Modify", P::Modify);
        ToolButton_2->setEnabled(true);
    }
    ToolButtonSep3->setVisible(!results);
    ToolButton_TL->setVisible(!results);
}

// ---------------------------------------------------------------------------
// Opening, refresh, "50%", Exit
// ---------------------------------------------------------------------------

void TForm_Main::Edit_SourceLoadExecute(QObject* Sender)
{
    if (!OnWorkspacePage(*this) || BarWire() == nullptr)
        return;
    AppSettings.SegmentToolbarShown = 1;
    UpdateSelectionMenus(1);
    GroupBox_WToolBar->setVisible(true);
    WTrackBar->setFocus();
    {
        // The refresh runs once below, after the buttons are set.
        const QSignalBlocker quiet(WTrackBar);
        WTrackBar->setRange(0, CurrentWire->N > 0 ? CurrentWire->N - 1 : 0);
        WTrackBar->setValue(0);
    }
    CurrentSegment = 0;
    SetSegmentBarMode(false);
    WTrackBarChange(Sender);
}

void TForm_Main::WTrackBarChange(QObject* Sender)
{
    if (!BarUp())
        return;
    Wire* wire = BarWire();
    if (wire == nullptr) {
        // The wire of the bar is gone: the bar closes rather than act on it.
        CloseSegmentToolbar(*this);
        UpdateSelectionMenus(0);
        return;
    }
    const bool results = SegmentBarInResultsMode();
    // The pictures follow the mode, whoever set its hints.
    SetSegmentBarMode(results);

    // The repaint draws the marker of the track bar position.
    Resize1Click(Sender);

    const int s = WTrackBar->value();
    Panel_Segments->setText(SegmentStatusText(*wire, s));
    const auto segment = static_cast<std::uint16_t>(s);
    const WireSource* source = wire->FindSource(segment);
    const WireLoad* load = wire->FindLoad(segment);
    const bool marker = load != nullptr && load->Kind == LoadKind::PortMarker;
    if (!results) {
        const bool occupied = source != nullptr || load != nullptr;
        ToolButton_3->setEnabled(occupied);
        ToolButton_4->setEnabled(occupied);
        return;
    }
    const bool driven = source != nullptr && AppSettings.IncidentWave == 0;
    ToolButton_2->setEnabled(driven);
    ToolButton_3->setEnabled(driven && !marker);
    ToolButton_4->setEnabled(load != nullptr && !marker);
}

void TForm_Main::ToolButton_0Click(QObject*)
{
    if (!BarUp())
        return;
    if (BarWire() == nullptr) {
        WTrackBarChange(ToolButton_0);  // closes the bar
        return;
    }
    // The change of position refreshes the bar.
    WTrackBar->setValue(WTrackBar->maximum() / 2);
}

void TForm_Main::ToolButton_ExitClick(QObject*)
{
    AppSettings.SegmentToolbarShown = 0;
    GroupBox_WToolBar->setVisible(false);
    UpdateSelectionMenus(BarWire() != nullptr ? 1 : 0);
}

// ---------------------------------------------------------------------------
// The four mode buttons
// ---------------------------------------------------------------------------

namespace {

// Builds a list with `build` and shows it in Form_List; a result file that
// cannot be read shows its error box instead, and no list. The frequencies
// the list leaves out (the text `build` gives back) are named in a box first.
void ShowSegmentList(const QString& caption, std::int32_t kind, const QStringList& choices,
                     bool smith, const std::function<ResultTable(QString&)>& build)
{
    if (Form_List == nullptr)
        return;
    ResultTable table;
    QString leftOut;
    if (!RunReportingErrors([&] { table = build(leftOut); }, ResultNotDone::List))
        return;
    if (!leftOut.isEmpty())
        platform::MessageDlg(leftOut, platform::MessageKind::Information,
                             platform::MessageButtons::Ok);
    Form_List->ShowList(caption, kind, choices, smith, table);
    Form_List->exec();
}

}  // namespace

Wire* TForm_Main::SegmentBarTarget(QObject* Sender)
{
    if (!BarUp())
        return nullptr;
    Wire* wire = BarWire();
    if (wire == nullptr) {
        // The bar's wire is gone: the track bar's handler closes the bar.
        WTrackBarChange(Sender);
        return nullptr;
    }
    CurrentSegment = static_cast<std::uint16_t>(WTrackBar->value());
    return wire;
}

void TForm_Main::ToolButton_1Click(QObject* Sender)
{
    Wire* wire = SegmentBarTarget(Sender);
    if (wire == nullptr)
        return;
    const std::uint16_t segment = CurrentSegment;
    if (SegmentBarInResultsMode()) {
        ShowSegmentList(QStringLiteral("Current on Segment"), ResultListKind::SegmentCurrent, {},
                        false, [wire, segment](QString& leftOut) {
                            return SegmentCurrentTable(*wire, segment, &leftOut);
                        });
        return;
    }

    // Add Source: the dialog places the source on CurrentWire at
    // CurrentSegment, replacing one there.
    if (Form_Source == nullptr)
        return;
    const ElementState before = SourceState(wire->FindSource(segment));
    Form_Source->setWindowTitle(QStringLiteral("Add Source"));
    if (Form_Source->exec() != mrOk || BarWire() != wire)
        return;
    if (ReplacementChangesMatrix(before, SourceState(wire->FindSource(segment))))
        AppSettings.NgfReady = 0;
    wire->DrawHighlighted();
    WTrackBarChange(Sender);
    UpdateResultsState(0);
}

void TForm_Main::ToolButton_2Click(QObject* Sender)
{
    Wire* wire = SegmentBarTarget(Sender);
    if (wire == nullptr)
        return;
    const std::uint16_t segment = CurrentSegment;
    if (SegmentBarInResultsMode()) {
        if (wire->FindSource(segment) == nullptr)
            return;
        ShowSegmentList(
            QStringLiteral("Input List"), ResultListKind::Input, InputListPlotChoices(), true,
            [wire, segment](QString& leftOut) { return InputListTable(*wire, segment, &leftOut); });
        return;
    }

    // Add Load: the dialog places the load, replacing the load the segment
    // carried. A segment holds one load record, and a transmission line's
    // port marker is that record: the port of a line of the model takes no
    // load, rather than the line losing its end there. A marker that no
    // line's port meets (the port check would delete it) holds nothing: the
    // load replaces it.
    if (Form_Load == nullptr)
        return;
    const WireLoad* held = wire->FindLoad(segment);
    if (held != nullptr && held->Kind == LoadKind::PortMarker &&
        IsLinePort(*wire, segment, *ModelTransLineList)) {
        platform::ShowError(QStringLiteral(
            "This segment is a transmission line's port, and a segment holds either a load or a "
            "port. Place the load on another segment, or free the port first."));
        return;
    }
    const ElementState before = LoadState(held);
    Form_Load->setWindowTitle(QStringLiteral("Add Load"));
    if (Form_Load->exec() != mrOk || BarWire() != wire)
        return;
    if (ReplacementChangesMatrix(before, LoadState(wire->FindLoad(segment))))
        AppSettings.NgfReady = 0;
    WTrackBarChange(Sender);
    UpdateResultsState(0);
}

void TForm_Main::ToolButton_3Click(QObject* Sender)
{
    Wire* wire = SegmentBarTarget(Sender);
    if (wire == nullptr)
        return;
    const std::uint16_t segment = CurrentSegment;
    if (SegmentBarInResultsMode()) {
        const WireSource* source = wire->FindSource(segment);
        if (source == nullptr)
            return;
        ShowSegmentList(SourceListCaption(*source), ResultListKind::Source, SourceListPlotChoices(),
                        false, [wire, segment](QString& leftOut) {
                            return SourceListTable(*wire, segment, &leftOut);
                        });
        return;
    }

    // Delete, without a question: the source and then the load (never a
    // port marker) of the segment.
    if (const WireSource* source = wire->FindSource(segment)) {
        if (SourceState(source).HasImpedance())
            AppSettings.NgfReady = 0;
        if (wire->DeleteSource(segment) != 0) {
            UpdateResultsState(0);
            Resize1Click(Sender);
            WTrackBarChange(Sender);
        }
    }
    const WireLoad* load = wire->FindLoad(segment);
    if (load != nullptr && load->Kind != LoadKind::PortMarker) {
        if (LoadState(load).HasImpedance())
            AppSettings.NgfReady = 0;
        if (wire->DeleteLoad(segment) != 0) {
            UpdateResultsState(0);
            Resize1Click(Sender);
            WTrackBarChange(Sender);
        }
    }
}

void TForm_Main::ToolButton_4Click(QObject* Sender)
{
    Wire* wire = SegmentBarTarget(Sender);
    if (wire == nullptr)
        return;
    const std::uint16_t segment = CurrentSegment;
    const WireLoad* load = wire->FindLoad(segment);
    const bool realLoad = load != nullptr && load->Kind != LoadKind::PortMarker;
    if (SegmentBarInResultsMode()) {
        if (!realLoad)
            return;
        ShowSegmentList(
            LoadListCaption(*load), ResultListKind::Load, LoadListPlotChoices(), false,
            [wire, segment](QString& leftOut) { return LoadListTable(*wire, segment, &leftOut); });
        return;
    }

    // Modify: a load (never a port marker) before a source.
    if (realLoad) {
        if (Form_Load == nullptr)
            return;
        Form_Load->ShowLoad(*load);
        const ElementState before = LoadState(load);
        Form_Load->setWindowTitle(QStringLiteral("Modify"));
        if (Form_Load->exec() != mrOk || BarWire() != wire)
            return;
        if (ModificationChangesMatrix(before, LoadState(wire->FindLoad(segment))))
            AppSettings.NgfReady = 0;
        UpdateResultsState(0);
        return;
    }
    const WireSource* source = wire->FindSource(segment);
    if (source == nullptr || Form_Source == nullptr)
        return;
    Form_Source->RadioGroup_Source->SetItemIndex(source->Kind);
    Form_Source->Edit_Amplitude->setText(FloatToText(source->Amplitude));
    Form_Source->Edit_Phase->setText(FloatToText(source->Phase * kDegreesPerRadian));
    Form_Source->RadioGroup_Load->SetItemIndex(source->ImpedanceKind);
    Form_Source->Edit_R->setText(FloatToText(source->R));
    Form_Source->Edit_LC->setText(
        FloatToText(ShownSecondValue(source->ImpedanceKind, source->LCX)));
    const ElementState before = SourceState(source);
    Form_Source->setWindowTitle(QStringLiteral("Modify"));
    if (Form_Source->exec() != mrOk || BarWire() != wire)
        return;
    // An amplitude or phase alone changes only the excitation.
    if (ModificationChangesMatrix(before, SourceState(wire->FindSource(segment))))
        AppSettings.NgfReady = 0;
    UpdateResultsState(0);
}

// ---------------------------------------------------------------------------
// Transmission lines of the segment
// ---------------------------------------------------------------------------

void TForm_Main::ToolButton_TLClick(QObject* Sender)
{
    if (SegmentBarTarget(Sender) == nullptr)
        return;
    if (Form_TransLines == nullptr)
        return;
    Form_TransLines->setWindowTitle(QStringLiteral("Transmission Lines"));
    // One fixed column: the lines at CurrentSegment of CurrentWire only.
    ShowTransLinesTable(true, Sender);
}
