// Enabling of the main window's commands by the result state and by the
// selection. Menu items and tool buttons are switched one by one; the
// actions behind them stay enabled, so their shortcuts always reach the
// handlers.
#include "app/TForm_Main.h"

#include "app/ModelLink.h"
#include "app/ViewState.h"
#include "engine/BlockFill.h"
#include "model/ModelContainers.h"
#include "settings/AppSettings.h"
#include "solver/MatrixMemory.h"

#include <QAction>
#include <QGroupBox>
#include <QMenu>
#include <QMetaObject>
#include <QThread>
#include <QToolButton>

#include <initializer_list>

namespace {

// The argument picks the overload: a braced list of actions, a braced list of tool buttons, or a
// single submenu. Every pointer is dereferenced, so the window's items must exist before any group
// is switched.
void Enable(std::initializer_list<QAction*> items, bool on)
{
    for (QAction* item : items)
        item->setEnabled(on);
}

void Enable(std::initializer_list<QToolButton*> buttons, bool on)
{
    for (QToolButton* button : buttons)
        button->setEnabled(on);
}

void Enable(QMenu* submenu, bool on)
{
    // The submenu's entry in its parent menu is an action of its own, so the entry and the menu
    // are both switched.
    submenu->menuAction()->setEnabled(on);
    submenu->setEnabled(on);
}

void Show(std::initializer_list<QAction*> items, bool on)
{
    for (QAction* item : items)
        item->setVisible(on);
}

}  // namespace

// ---------------------------------------------------------------------------
// Command groups
// ---------------------------------------------------------------------------

void TForm_Main::SetRunGroupEnabled(bool on)
{
    Enable({RunCurrents1, RunALL1, RunCurrentsFarField1, RunCurrentsNearField1}, on);
    Enable({ToolButton_RunALL, ToolButton_RunCurrentsFarField, ToolButton_RunCurrentsNearField},
           on);
}

// These commands need computed currents: code 1 turns the group on and code 0 turns it off. Codes
// 2 to 4 then switch off just the field run that has finished.
void TForm_Main::SetFieldStepGroupEnabled(bool on)
{
    Enable({RunFarField1, RunEField1, RunHField1, CurrentDistribution1, ListInputImpedances1}, on);
    Enable({ToolButton_Zin, ToolButton_CurrentDist}, on);
}

void TForm_Main::SetFarFieldResultsEnabled(bool on)
{
    Enable(PlotFarFieldPattern1, on);
    Enable({PlotFarFieldSpectrum1, ListFarFieldPattern1, ListFarFieldSpectrum1, ListPowers1}, on);
    Enable({ToolButton_FarField3D, ToolButton_FarFieldPolar, ToolButton_FarFieldPolar2,
            ToolButton_FarFieldRect},
           on);
}

void TForm_Main::SetNearEResultsEnabled(bool on)
{
    Enable(PlotEPattern1, on);
    Enable({PlotESpectrum1, ListEPattern1, ListESpectrum1}, on);
}

void TForm_Main::SetNearHResultsEnabled(bool on)
{
    Enable(PlotHPattern1, on);
    Enable({PlotHSpectrum1, ListHPattern1, ListHSpectrum1}, on);
}

// Holds what can be done to a single selected wire. With a selection box, UpdateSelectionMenus
// doesn't use this group, because source and load editing must stay off while the rest is on.
void TForm_Main::SetWireEditGroupEnabled(bool on)
{
    Enable({SourceLoad1, SourceLoad2, Modify1, Modify2, WireColor1, WireColor2, Delete1, Delete2},
           on);
    Enable({ToolButton_SourceLoad, ToolButton_Modify, ToolButton_WireColor, ToolButton_Delete}, on);
}

void TForm_Main::SetPointGroundGroupEnabled(bool on)
{
    Enable({CopyStart1, CopyStart2, CopyEnd1, CopyEnd2, StartToGND1, StartToGND2, EndToGND1,
            EndToGND2},
           on);
}

void TForm_Main::SetTransformGroupEnabled(bool on)
{
    Enable({CopyWires1, MoveWires1, RotateWires1, ScaleWires1, StackWires1}, on);
}

void TForm_Main::SetPropertiesGroupEnabled(bool on)
{
    Enable({WireProperties1, WireProperties2}, on);
    ToolButton_WireProperties->setEnabled(on);
}

void TForm_Main::SetWireCurrentsEnabled(bool on)
{
    Enable({PlotCurrents1, ListCurrents1, PlotCurrents2, ListCurrents2}, on);
}

bool TForm_Main::SegmentBarInResultsMode() const
{
    // The bar's mode is read from the tool tip of its first button. Rewording or translating that
    // text where it is set would make this test fail, and code 0 would then leave the outdated
    // currents on show.
    return ToolButton_1->toolTip() == QLatin1String("Current on Segment");
}

// ---------------------------------------------------------------------------
// Result state
// ---------------------------------------------------------------------------

void TForm_Main::UpdateResultsState(std::uint32_t code)
{
    // Widgets may only be touched on their own thread. From another thread the call queues itself
    // and returns at once, so that caller can't expect the flags or menus to have changed yet.
    if (QThread::currentThread() != thread()) {
        // The solver's end-of-step report is handled on the window's thread.
        QMetaObject::invokeMethod(
            this, [this, code] { UpdateResultsState(code); }, Qt::QueuedConnection);
        return;
    }

    AppSettingsBlock& s = AppSettings;
    switch (code) {
    case 0:  // the model or the settings changed: every result is gone
        // An empty or missing wire list leaves nothing to run, so the group follows the model
        // rather than being simply turned on.
        SetRunGroupEnabled(ModelHasWires());
        SetFieldStepGroupEnabled(false);
        SetWireCurrentsEnabled(false);
        SetFarFieldResultsEnabled(false);
        SetNearEResultsEnabled(false);
        SetNearHResultsEnabled(false);
        s.CurrentsDone = 0;
        s.FarFieldDone = 0;
        s.NearEDone = 0;
        s.NearHDone = 0;
        // A matrix block kept from a run of another size is given back.
        if (ModelWireList != nullptr && ModelConnectList != nullptr &&
            ModelGNDConnectList != nullptr)
            MatrixBlock::FitModel(
                ModelUnknownCount(*ModelWireList, *ModelConnectList, *ModelGNDConnectList),
                s.SizeThreshold);
        // The flag is cleared before the menus are updated; otherwise UpdateSelectionMenus(1)
        // would take its tool bar branch and keep the wire's edit commands off.
        if (s.SegmentToolbarShown == 1 && SegmentBarInResultsMode()) {
            // The segment currents shown are gone; the wire stays selected.
            s.SegmentToolbarShown = 0;
            GroupBox_WToolBar->setVisible(false);
            UpdateSelectionMenus(1);
        }
        break;
    case 1:  // currents computed
        // Only this run command goes off, as its result now exists; the combined runs keep their
        // state. Code 0 brings it back when the model has wires.
        RunCurrents1->setEnabled(false);
        // Also turns the three field runs back on after an earlier run had switched them off. The
        // older field results belong to the previous currents, so their commands and flags are
        // reset below.
        SetFieldStepGroupEnabled(true);
        SetFarFieldResultsEnabled(false);
        SetNearEResultsEnabled(false);
        SetNearHResultsEnabled(false);
        Enable({PlotCurrents2, ListCurrents2}, true);
        s.CurrentsDone = 1;
        s.FarFieldDone = 0;
        s.NearEDone = 0;
        s.NearHDone = 0;
        break;
    case 2:  // far field computed
        RunFarField1->setEnabled(false);
        SetFarFieldResultsEnabled(true);
        s.FarFieldDone = 1;
        break;
    case 3:  // near electric field computed
        RunEField1->setEnabled(false);
        SetNearEResultsEnabled(true);
        s.NearEDone = 1;
        break;
    case 4:  // near magnetic field computed
        RunHField1->setEnabled(false);
        SetNearHResultsEnabled(true);
        s.NearHDone = 1;
        break;
    default:
        // An unknown code leaves before the project is marked as modified.
        return;
    }
    s.ProjectModified = 1;
}

void TForm_Main::ClearResultViews()
{
    Res_ListResultsExecute(this);
    // The pages from the settings, with their loads fetched anew.
    RefreshCalculatorPages();
}

// With a far field present the listing runs twice, first with FarFieldDone at 0 and then at 1;
// without one it runs once.
void TForm_Main::ListResultsAgain()
{
    if (AppSettings.FarFieldDone) {
        // The destructor sets the flag back at the end of the block, before the second listing,
        // and also when the first listing throws.
        struct FarFieldBack {
            ~FarFieldBack() { AppSettings.FarFieldDone = 1; }
        } back;
        AppSettings.FarFieldDone = 0;
        Res_ListResultsExecute(this);
    }
    Res_ListResultsExecute(this);
}

// ---------------------------------------------------------------------------
// Selection
// ---------------------------------------------------------------------------

void TForm_Main::UpdateSelectionMenus(std::uint8_t selected)
{
    const AppSettingsBlock& s = AppSettings;
    // Only the value 1 means a selection; any other value takes the path for nothing selected.
    if (selected == 1) {
        // Tested first, so a selection box takes precedence over a segment tool bar that is still
        // up.
        if (SelectionBoxActive) {
            // A selection box: the commands that act on many wires.
            Enable({SourceLoad1, SourceLoad2}, false);
            ToolButton_SourceLoad->setEnabled(false);
            Enable({Modify1, Modify2, WireColor1, WireColor2, Delete1, Delete2}, true);
            Enable({ToolButton_Modify, ToolButton_WireColor, ToolButton_Delete}, true);
            SetPointGroundGroupEnabled(true);
            SetTransformGroupEnabled(true);
            SetPropertiesGroupEnabled(false);
            SetWireCurrentsEnabled(false);
        } else if (s.SegmentToolbarShown == 1) {
            // One wire with its segment tool bar up.
            SetWireEditGroupEnabled(false);
            SetPointGroundGroupEnabled(false);
            SetTransformGroupEnabled(false);
            SetPropertiesGroupEnabled(true);
            // Without currents these commands are left as they are; code 0 has its own call that
            // turns them off.
            if (s.CurrentsDone == 1)
                SetWireCurrentsEnabled(true);
        } else {
            // One wire.
            SetWireEditGroupEnabled(true);
            SetPointGroundGroupEnabled(true);
            SetTransformGroupEnabled(true);
            SetPropertiesGroupEnabled(true);
            if (s.CurrentsDone == 1)
                SetWireCurrentsEnabled(true);
        }
        Show({SourceLoad2, Modify2, WireColor2, Delete2, CopyStart2, CopyEnd2}, true);
        // The ground commands appear only when a ground is set, as in free space there is nothing
        // to connect an end to.
        if (s.EnvironmentKind != 0)
            Show({StartToGND2, EndToGND2}, true);
        Show({PlotCurrents2, ListCurrents2, WireProperties2, Draw2->menuAction()}, true);
        // Draw2 and the Draw3 set replace each other: the first shows with a selection, the second
        // without one.
        Show({Draw3, Line3, Arc3, Circle3, Helix3, Quadratic3, Archspiral3, Logspiral3}, false);
        return;
    }

    // With nothing selected, all five groups go off and the selection's own entries are hidden,
    // whatever branch was taken before.
    SetWireEditGroupEnabled(false);
    SetPointGroundGroupEnabled(false);
    SetTransformGroupEnabled(false);
    SetPropertiesGroupEnabled(false);
    SetWireCurrentsEnabled(false);
    Show({SourceLoad2, Modify2, WireColor2, Delete2, CopyStart2, CopyEnd2, StartToGND2, EndToGND2,
          PlotCurrents2, ListCurrents2, WireProperties2, Draw2->menuAction()},
         false);
    Show({Draw3, Line3, Arc3, Circle3, Helix3, Quadratic3, Archspiral3, Logspiral3}, true);
}
