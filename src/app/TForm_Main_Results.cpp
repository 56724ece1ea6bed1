// The main window's result commands that hand 3D plots to the pattern viewer
// and fill the result list window; the work itself is in results/.
#include "app/TForm_Main.h"

#include "app/WorkspaceCommon.h"
#include "dialogs/shapes/TForm_FieldCut.h"
#include "dialogs/shapes/TForm_FieldCut2.h"
#include "dialogs/shapes/TForm_NearField3D.h"
#include "dialogs/shapes/TForm_NearFieldCut.h"
#include "dialogs/shapes/TForm_NearFieldPoint.h"
#include "files/PlotBodies.h"
#include "model/ModelContainers.h"
#include "model/Wire.h"
#include "results/FieldLists.h"
#include "results/OneFrequencyPlots.h"
#include "results/Plots3D.h"
#include "results/ResultLists.h"
#include "results/ResultsPages.h"
#include "results/TForm_DataList.h"
#include "results/TForm_FarFieldPoint.h"
#include "results/TForm_List.h"
#include "results/TForm_SelectFreq.h"
#include "results/ViewerHandOver.h"
#include "settings/AppSettings.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

// Asks for the plane with the Near Field 3D dialog and plots it. The dialog
// offers the three planes of the coordinate system in RadioGroup_Options and
// the values of the held axis in ComboBox_Coord; anything but OK ends the
// command before anything is written.
void PlotNearFieldPlane(bool magnetic)
{
    if (Form_NearField3D == nullptr || Form_NearField3D->exec() != mrOk)
        return;
    const auto* options =
        Form_NearField3D->findChild<TRadioGroup*>(QStringLiteral("RadioGroup_Options"));
    const auto* coordinate =
        Form_NearField3D->findChild<QComboBox*>(QStringLiteral("ComboBox_Coord"));
    if (options == nullptr || coordinate == nullptr)
        return;
    PlotNearField3D(magnetic, options->ItemIndex(),
                    static_cast<std::uint16_t>(coordinate->currentIndex()));
}

template <typename Control>
Control* ControlOf(QWidget* form, const char* name)
{
    return form != nullptr ? form->findChild<Control*>(QString::fromUtf8(name)) : nullptr;
}

// The command frame of the one-frequency plots: with a frequency list or a
// sweep the frequency dialog runs `step` from its OK button, otherwise the
// command runs it for the one frequency; the viewer starts only after a
// written plot.
void RunOneFrequencyPlot(const char* caption, const char* viewer,
                         const std::function<bool(int)>& step)
{
    if (AppSettings.FrequencyMode != 0) {
        if (Form_SelectFreq == nullptr)
            return;
        Form_SelectFreq->PlotStep = step;
        const int result = Form_SelectFreq->Open(QString::fromUtf8(caption));
        Form_SelectFreq->PlotStep = nullptr;
        if (result == mrOk)
            StartViewer(QString::fromUtf8(viewer));
        return;
    }
    if (step(0))
        StartViewer(QString::fromUtf8(viewer));
}

// Lets a cut dialog refill its angle list for the option standing in `group`
// and preselect the remembered index (its handler runs on the group's Click).
void RefillAngles(TRadioGroup* group) { emit group->Click(); }

// One-cut step: the far field of frequency k, the cut chosen in
// Form_FieldCut, "Zavuz.tmp" for vl_radial or vl_graph.
bool OneCutStep(int k, bool forGraph)
{
    const std::optional<FarFieldOfFrequency> field = ReadFarFieldOfFrequency(k);
    if (!field)
        return false;
    auto* options = ControlOf<TRadioGroup>(Form_FieldCut, "RadioGroup_CutOptions");
    auto* angles = ControlOf<QComboBox>(Form_FieldCut, "ComboBox_Angles");
    if (options == nullptr || angles == nullptr)
        return false;
    if (AppSettings.FarFieldOption == 2)
        options->SetItemIndex(0);
    else if (AppSettings.FarFieldOption == 1)
        options->SetItemIndex(1);
    RefillAngles(options);
    if (Form_FieldCut->exec() != mrOk || angles->currentIndex() < 0)
        return false;
    const bool fixedPhi = options->ItemIndex() == 1;
    (fixedPhi ? AppSettings.CutPhiIndex : AppSettings.CutThetaIndex) = angles->currentIndex();
    return WritePatternCutStep(*field, forGraph, fixedPhi ? 0 : 1,
                               static_cast<std::uint16_t>(angles->currentIndex())) ==
           PlotStepResult::Written;
}

// Two-cut step: both slices chosen in Form_FieldCut2.
bool TwoCutStep(int k)
{
    const std::optional<FarFieldOfFrequency> field = ReadFarFieldOfFrequency(k);
    if (!field)
        return false;
    auto* slice1 = ControlOf<TRadioGroup>(Form_FieldCut2, "RadioGroup_Slice1");
    auto* slice2 = ControlOf<TRadioGroup>(Form_FieldCut2, "RadioGroup_Slice2");
    auto* angles1 = ControlOf<QComboBox>(Form_FieldCut2, "ComboBox_Angles1");
    auto* angles2 = ControlOf<QComboBox>(Form_FieldCut2, "ComboBox_Angles2");
    if (!slice1 || !slice2 || !angles1 || !angles2)
        return false;
    RefillAngles(slice1);
    RefillAngles(slice2);
    if (Form_FieldCut2->exec() != mrOk || angles1->currentIndex() < 0 ||
        angles2->currentIndex() < 0)
        return false;
    AppSettingsBlock& s = AppSettings;
    (slice1->ItemIndex() == 1 ? s.Slice1PhiIndex : s.Slice1ThetaIndex) = angles1->currentIndex();
    (slice2->ItemIndex() == 1 ? s.Slice2PhiIndex : s.Slice2ThetaIndex) = angles2->currentIndex();
    return WriteTwoCutsStep(
               *field, slice1->ItemIndex() == 0 ? 1 : 0, slice2->ItemIndex() == 0 ? 1 : 0,
               static_cast<std::uint16_t>(angles1->currentIndex()),
               static_cast<std::uint16_t>(angles2->currentIndex())) == PlotStepResult::Written;
}

// Near-field line step: the line chosen in Form_NearFieldCut.
bool NearFieldLineStep(int k, bool magnetic)
{
    const std::optional<NearFieldOfFrequency> field = ReadNearFieldOfFrequency(magnetic, k);
    if (!field || Form_NearFieldCut == nullptr)
        return false;
    if (Form_NearFieldCut->exec() != mrOk)
        return false;
    static const char* const kGroups[3] = {"RadioGroup_CutCartesian", "RadioGroup_CutCylindrical",
                                           "RadioGroup_CutSpherical"};
    const int coords = std::clamp(AppSettings.NearFieldCoords, 0, 2);
    auto* option = ControlOf<TRadioGroup>(Form_NearFieldCut, kGroups[coords]);
    auto* coord1 = ControlOf<QComboBox>(Form_NearFieldCut, "ComboBox_Coord1");
    auto* coord2 = ControlOf<QComboBox>(Form_NearFieldCut, "ComboBox_Coord2");
    if (!option || !coord1 || !coord2 || option->ItemIndex() < 0 || coord1->currentIndex() < 0 ||
        coord2->currentIndex() < 0)
        return false;
    return WriteNearFieldLineStep(
               *field, option->ItemIndex(), static_cast<std::uint16_t>(coord1->currentIndex()),
               static_cast<std::uint16_t>(coord2->currentIndex())) == PlotStepResult::Written;
}

// The point chosen in the near-field point dialog, as the data list reads it.
std::array<int, 3> NearFieldPointOfDialog()
{
    std::array<int, 3> point{-1, -1, -1};
    const char* const names[3] = {"ComboBox_x", "ComboBox_y", "ComboBox_z"};
    for (int i = 0; i < 3; ++i)
        if (auto* list = ControlOf<QComboBox>(Form_NearFieldPoint, names[i]))
            point[i] = list->currentIndex();
    return point;
}

// Asks for the point of a near-field spectrum; false when cancelled.
bool AskNearFieldPoint(TForm_Main& w)
{
    WipeSelectionBox(w);
    if (Form_NearFieldPoint == nullptr || Form_DataList == nullptr)
        return false;
    Form_DataList->NearFieldPoint = NearFieldPointOfDialog;
    Form_NearFieldPoint->FillPointLists();
    return Form_NearFieldPoint->exec() == mrOk;
}

// Asks for the direction of a far-field spectrum; false when cancelled.
bool AskFarFieldPoint()
{
    if (Form_FarFieldPoint == nullptr || Form_DataList == nullptr)
        return false;
    Form_FarFieldPoint->FillAngleLists();
    return Form_FarFieldPoint->exec() == mrOk;
}

// The frequency of a pattern list: asked for with a list or a sweep.
bool AskListFrequency(const char* caption)
{
    if (AppSettings.FrequencyMode == 0)
        return true;
    return Form_SelectFreq != nullptr && Form_SelectFreq->Open(QString::fromUtf8(caption)) == mrOk;
}

}  // namespace

void TForm_Main::Res_CurrentDistributionExecute(QObject*) { PlotCurrentDistribution3D(); }

void TForm_Main::Res_FarField3DExecute(QObject*) { PlotFarField3D(); }

void TForm_Main::Res_PlotE3DExecute(QObject*)
{
    WipeSelectionBox(*this);
    PlotNearFieldPlane(false);
}

void TForm_Main::Res_PlotH3DExecute(QObject*) { PlotNearFieldPlane(true); }

void TForm_Main::Res_ListCurrentsExecute(QObject* Sender)
{
    if (CurrentWire == nullptr)
        return;
    PageControl_Main->setCurrentWidget(TabSheet_WorkSpace);
    AppSettings.SegmentToolbarShown = 1;
    UpdateSelectionMenus(1);

    GroupBox_WToolBar->setVisible(true);
    WTrackBar->setFocus();
    {
        // The change handler runs once below, after the buttons are set.
        const QSignalBlocker quiet(WTrackBar);
        WTrackBar->setRange(0, CurrentWire->N > 0 ? CurrentWire->N - 1 : 0);
        WTrackBar->setValue(0);
    }
    CurrentSegment = 0;

    // The results mode: the hint of ToolButton_1 is its marker.
    const auto mode = [](QToolButton* button, const char* hint, const char* text) {
        button->setToolTip(QString::fromUtf8(hint));
        button->setText(QString::fromUtf8(text));
    };
    mode(ToolButton_1, "Current on Segment", "Current");
    mode(ToolButton_2, "Input List", "Input");
    mode(ToolButton_3, "Source List", "Source");
    mode(ToolButton_4, "Load List", "Load");
    ToolButtonSep3->setVisible(false);
    ToolButton_TL->setVisible(false);

    WTrackBarChange(Sender);
}

void TForm_Main::Res_ListZinExecute(QObject*) { ListInputImpedances(); }

void TForm_Main::Res_ListPowersExecute(QObject*) { ListPowers(); }

bool TForm_Main::ListInputImpedances()
{
    if (Form_List == nullptr || !FillInputImpedanceList(*Form_List))
        return false;
    if (!BulkRunInProgress)
        Form_List->exec();
    return true;
}

bool TForm_Main::ListPowers()
{
    if (Form_List == nullptr || !FillPowerList(*Form_List))
        return false;
    if (!BulkRunInProgress)
        Form_List->exec();
    return true;
}

// ---- Results grid ----

void TForm_Main::Res_ListResultsExecute(QObject*) { Results->Refresh(BulkRunInProgress); }

void TForm_Main::Res_ExportResultsExecute(QObject*)
{
    if (Form_List != nullptr)
        Results->Export(Form_List->SaveDialog1);
}

void TForm_Main::StringGrid_ResultsFixedCellClick(QObject*, int ACol, int)
{
    const ResultsTitlePlot plot = TitlePlotOfColumn(ACol);
    if (plot.list == ResultsTitlePlot::List::None || Form_List == nullptr)
        return;
    // The list is built quietly, as the bulk run builds it, and then plotted;
    // a list that could not be filled plots nothing (the window would still
    // hold an older one).
    const bool wasQuiet = BulkRunInProgress;
    BulkRunInProgress = true;
    const bool filled =
        plot.list == ResultsTitlePlot::List::InputImpedances ? ListInputImpedances() : ListPowers();
    BulkRunInProgress = wasQuiet;
    if (!filled || Form_List->ListKind == ResultListKind::RadarCrossSection)
        return;
    Form_List->ListBox_Plot->setCurrentRow(plot.item);
    Form_List->ListBox_PlotDblClick(Form_List->ListBox_Plot);
}

// ---- One-frequency plots ----

void TForm_Main::Res_PlotCurrentsExecute(QObject*)
{
    RunOneFrequencyPlot(SelectFreqCaption::PlotCurrent, ViewerProgram::Graph, [](int k) {
        return WriteWireCurrentPlotStep(k) == PlotStepResult::Written;
    });
}

void TForm_Main::Res_FarFieldPolar1Execute(QObject*)
{
    WipeSelectionBox(*this);
    RunOneFrequencyPlot(SelectFreqCaption::Polar1, ViewerProgram::Radial,
                        [](int k) { return OneCutStep(k, false); });
}

void TForm_Main::Res_FarFieldPolar2Execute(QObject*)
{
    WipeSelectionBox(*this);
    RunOneFrequencyPlot(SelectFreqCaption::Polar2, ViewerProgram::Radial,
                        [](int k) { return TwoCutStep(k); });
}

void TForm_Main::Res_FarFieldRectExecute(QObject*)
{
    WipeSelectionBox(*this);
    RunOneFrequencyPlot(SelectFreqCaption::Rectangular, ViewerProgram::Graph,
                        [](int k) { return OneCutStep(k, true); });
}

void TForm_Main::Res_PlotE2DExecute(QObject*)
{
    RunOneFrequencyPlot(SelectFreqCaption::NearE2D, ViewerProgram::Graph,
                        [](int k) { return NearFieldLineStep(k, false); });
}

void TForm_Main::Res_PlotH2DExecute(QObject*)
{
    RunOneFrequencyPlot(SelectFreqCaption::NearH2D, ViewerProgram::Graph,
                        [](int k) { return NearFieldLineStep(k, true); });
}

// ---- Far-field spectrum and pattern ----

void TForm_Main::Res_PlotFarFieldSpectrumExecute(QObject*)
{
    WipeSelectionBox(*this);
    if (!AskFarFieldPoint())
        return;
    Form_DataList->DataListKind = GraphPlotKind::FarFieldSweep;
    Form_DataList->Button_PlotClick(this);
}

void TForm_Main::Res_ListFarFieldSpectrumExecute(QObject*)
{
    if (AskFarFieldPoint() && Form_DataList->ListFarFieldSpectrum())
        Form_DataList->exec();
}

void TForm_Main::Res_ListFarFieldPatternExecute(QObject*)
{
    if (Form_DataList == nullptr || !AskListFrequency(SelectFreqCaption::ListFarField))
        return;
    if (Form_DataList->ListFarFieldPattern())
        Form_DataList->exec();
}

// ---- Near-field spectra and patterns ----

void TForm_Main::Res_PlotESpectrumExecute(QObject*)
{
    if (!AskNearFieldPoint(*this))
        return;
    Form_DataList->DataListKind = NearFieldSpectrumKind(false);
    Form_DataList->Button_PlotClick(this);
}

void TForm_Main::Res_PlotHSpectrumExecute(QObject*)
{
    if (!AskNearFieldPoint(*this))
        return;
    Form_DataList->DataListKind = NearFieldSpectrumKind(true);
    Form_DataList->Button_PlotClick(this);
}

void TForm_Main::Res_ListESpectrumExecute(QObject*)
{
    if (AskNearFieldPoint(*this) && Form_DataList->ListNearESpectrum())
        Form_DataList->exec();
}

void TForm_Main::Res_ListHSpectrumExecute(QObject*)
{
    if (AskNearFieldPoint(*this) && Form_DataList->ListNearHSpectrum())
        Form_DataList->exec();
}

void TForm_Main::ListNearFieldPattern(bool magnetic)
{
    WipeSelectionBox(*this);
    if (Form_DataList == nullptr ||
        !AskListFrequency(magnetic ? SelectFreqCaption::ListNearH : SelectFreqCaption::ListNearE))
        return;
    const AppSettingsBlock& s = AppSettings;
    const std::size_t points = std::size_t{s.NearXCount} * s.NearYCount * s.NearZCount;
    if (points > NearFieldListLimit) {
        if (magnetic)
            Form_DataList->ExportNearHPatternCsv();
        else
            Form_DataList->ExportNearEPatternCsv();
        return;
    }
    if (magnetic ? Form_DataList->ListNearHPattern() : Form_DataList->ListNearEPattern())
        Form_DataList->exec();
}

void TForm_Main::Res_ListEPatternExecute(QObject*) { ListNearFieldPattern(false); }

void TForm_Main::Res_ListHPatternExecute(QObject*) { ListNearFieldPattern(true); }
