// Command enabling by the result state and the selection, and the way the
// commands reach their handlers.
#include "main_window_fixture.h"

#include "app/ViewState.h"
#include "support/TestNames.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>

#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// Object names of the commands that need no more than a wire in the model. The groups here and
// below are looked up by name and combined in the case table, so a renamed menu item or button
// must be renamed here too.
const std::vector<const char*> kRunGroup = {"RunALL1",
                                            "RunCurrents1",
                                            "RunCurrentsFarField1",
                                            "RunCurrentsNearField1",
                                            "ToolButton_RunALL",
                                            "ToolButton_RunCurrentsFarField",
                                            "ToolButton_RunCurrentsNearField"};
// Commands that need currents: off after code 0, on after code 1. Some go off again once their own
// step is done, as RunFarField1 does after code 2.
const std::vector<const char*> kFieldSteps = {
    "RunFarField1",          "RunEField1",           "RunHField1",
    "CurrentDistribution1",  "ListInputImpedances1", "ToolButton_Zin",
    "ToolButton_CurrentDist"};
// Commands on far field results. Code 2 turns them on; a new code 1 or code 0 turns them off.
const std::vector<const char*> kFarResults = {"PlotFarFieldPattern1",
                                              "PlotFarFieldSpectrum1",
                                              "ListFarFieldPattern1",
                                              "ListFarFieldSpectrum1",
                                              "ListPowers1",
                                              "ToolButton_FarField3D",
                                              "ToolButton_FarFieldPolar",
                                              "ToolButton_FarFieldPolar2",
                                              "ToolButton_FarFieldRect"};
// Near electric field results, turned on by code 3 and independent of the magnetic ones below,
// which follow code 4.
const std::vector<const char*> kNearE = {"PlotEPattern1", "PlotESpectrum1", "ListEPattern1",
                                         "ListESpectrum1"};
const std::vector<const char*> kNearH = {"PlotHPattern1", "PlotHSpectrum1", "ListHPattern1",
                                         "ListHSpectrum1"};

// One row of the state table: the codes to send, then what must hold after the last of them. A
// command named in neither list is not checked, so a row can stay silent about the others. The
// title also becomes part of the test's name.
struct StateCase {
    const char* title;
    bool wire;
    // Sent in this order; the order matters, since a later code can undo what an earlier one
    // switched on.
    std::vector<std::uint32_t> codes;
    std::vector<const char*> enabled;
    std::vector<const char*> disabled;
    int currents, farField, nearE, nearH;
};

// Strings the groups together in the order given. An empty group adds nothing and a repeated name
// is kept, which merely checks it twice. Braced lists of single names can be mixed with the named
// groups.
std::vector<const char*> Join(std::initializer_list<std::vector<const char*>> groups)
{
    std::vector<const char*> all;
    for (const auto& g : groups)
        all.insert(all.end(), g.begin(), g.end());
    return all;
}

class ResultState : public MainWindowTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(ResultState, CodesSwitchTheirCommandsAndFlags)
{
    const StateCase& c = GetParam();
    Start();
    // The wire is added before the first code, so that code 0 already sees a model that can be
    // run.
    if (c.wire)
        AddWire();
    // The codes are sent from the window's own thread, so each has taken effect when the call
    // returns, and no event loop has to run before the checks.
    for (std::uint32_t code : c.codes)
        window->UpdateResultsState(code);
    for (const char* name : c.enabled)
        EXPECT_TRUE(IsEnabled(QString::fromLatin1(name))) << c.title << ": " << name;
    for (const char* name : c.disabled)
        EXPECT_FALSE(IsEnabled(QString::fromLatin1(name))) << c.title << ": " << name;
    EXPECT_EQ(AppSettings.CurrentsDone, c.currents) << c.title;
    EXPECT_EQ(AppSettings.FarFieldDone, c.farField) << c.title;
    EXPECT_EQ(AppSettings.NearEDone, c.nearE) << c.title;
    EXPECT_EQ(AppSettings.NearHDone, c.nearH) << c.title;
    // Each row ends with the project marked as modified, whichever code came last.
    EXPECT_EQ(AppSettings.ProjectModified, 1) << c.title;
}

// Code 0 stands for a changed model, 1 for currents, 2 for the far field, 3 for near E and 4 for
// near H. For example, 0, 1, 2 gives the flags 1, 1, 0, 0, and a further 1 drops the far field
// again, giving 1, 0, 0, 0. A final 0 after all the results clears the four flags and leaves just
// the run group enabled.
INSTANTIATE_TEST_SUITE_P(
    Codes, ResultState,
    ::testing::Values(
        StateCase{"empty model",
                  false,
                  {0},
                  {},
                  Join({kRunGroup, kFieldSteps, kFarResults, kNearE, kNearH}),
                  0,
                  0,
                  0,
                  0},
        StateCase{
            "one wire",
            true,
            {0},
            kRunGroup,
            Join({{"RunFarField1", "RunEField1", "RunHField1", "PlotCurrents2", "ListCurrents2"},
                  kFarResults}),
            0,
            0,
            0,
            0},
        StateCase{"currents",
                  true,
                  {0, 1},
                  Join({{"RunALL1", "RunCurrentsFarField1", "RunCurrentsNearField1",
                         "ToolButton_RunALL", "PlotCurrents2", "ListCurrents2"},
                        kFieldSteps}),
                  Join({{"RunCurrents1"}, kFarResults, kNearE, kNearH}),
                  1,
                  0,
                  0,
                  0},
        StateCase{"far field",
                  true,
                  {0, 1, 2},
                  kFarResults,
                  Join({{"RunFarField1", "RunCurrents1"}, kNearE}),
                  1,
                  1,
                  0,
                  0},
        StateCase{"currents again drop the far field",
                  true,
                  {0, 1, 2, 1},
                  {"RunFarField1"},
                  kFarResults,
                  1,
                  0,
                  0,
                  0},
        StateCase{"replay keeps currents and near E",
                  true,
                  {0, 1, 3},
                  Join({kNearE, {"RunFarField1", "RunHField1"}}),
                  Join({kFarResults, kNearH, {"RunEField1", "RunCurrents1"}}),
                  1,
                  0,
                  1,
                  0},
        StateCase{"near H", true, {0, 1, 4}, kNearH, Join({{"RunHField1"}, kNearE}), 1, 0, 0, 1},
        StateCase{"change after results",
                  true,
                  {0, 1, 2, 3, 4, 0},
                  kRunGroup,
                  Join({kFieldSteps, kFarResults, kNearE, kNearH}),
                  0,
                  0,
                  0,
                  0}),
    [](const auto& info) { return testsupport::TestNamePart(info.param.title); });

TEST_F(MainWindowTest, UnknownCodeChangesNothing)
{
    Start();
    AddWire();
    window->UpdateResultsState(0);
    window->UpdateResultsState(1);
    // The two known codes have marked the project as modified, so the mark is cleared here;
    // otherwise the check at the end could not show that the unknown code leaves it alone.
    AppSettings.ProjectModified = 0;

    std::map<QString, bool> before;
    // Takes a snapshot of every grouped command, enabled or not, so that a change in either
    // direction is caught.
    for (const char* name : Join({kRunGroup, kFieldSteps, kFarResults, kNearE, kNearH}))
        before[QString::fromLatin1(name)] = IsEnabled(QString::fromLatin1(name));
    // One past the highest code in use.
    window->UpdateResultsState(5);
    for (const auto& [name, on] : before)
        EXPECT_EQ(IsEnabled(name), on) << name.toStdString();
    EXPECT_EQ(AppSettings.ProjectModified, 0);
    EXPECT_EQ(AppSettings.CurrentsDone, 1);
}

TEST_F(MainWindowTest, SolverCodesAreHandledOnTheWindowThread)
{
    Start();
    AddWire();
    window->UpdateResultsState(0);
    // Calls from a second thread, as a solver would. The call has to return without waiting for
    // the window thread, which is blocked in join; waiting would lock both up.
    std::thread solver([this] { window->UpdateResultsState(1); });
    solver.join();
    EXPECT_EQ(AppSettings.CurrentsDone, 0);  // not before the loop runs
    // Delivers the queued call. The flag and the menu items change here, on the thread that owns
    // the widgets.
    QCoreApplication::processEvents();
    EXPECT_EQ(AppSettings.CurrentsDone, 1);
    EXPECT_FALSE(IsEnabled(QStringLiteral("RunCurrents1")));
    EXPECT_TRUE(IsEnabled(QStringLiteral("RunFarField1")));
}

// ---- Segment tool bar ----

struct SegmentCase {
    // The tool tip given to the bar's first button, which is what tells the bar's modes apart.
    const char* hint;
    bool staysOpen;
};

class SegmentBarModes : public MainWindowTest, public ::testing::WithParamInterface<SegmentCase> {};

// A model change makes listed currents stale, so the bar must close in results mode, while a bar
// opened for adding a source stays. The wire is selected throughout, and closing the bar has to
// bring its commands back.
TEST_P(SegmentBarModes, ChangeClosesOnlyTheResultsMode)
{
    TForm_Main& w = Start();
    AddWire();
    w.UpdateResultsState(0);
    w.UpdateResultsState(1);
    w.UpdateSelectionMenus(1);
    AppSettings.SegmentToolbarShown = 1;
    // Puts the bar into the mode under test by hand: the shown flag, the first button's tool tip
    // and the visible box together make up that state.
    w.ToolButton_1->setToolTip(QString::fromLatin1(GetParam().hint));
    w.GroupBox_WToolBar->setVisible(true);
    // The same selection is applied again, now with the bar open, which turns the edit commands
    // off. The assertion after it makes sure of that, or their return below would prove nothing.
    w.UpdateSelectionMenus(1);
    ASSERT_FALSE(IsEnabled(QStringLiteral("Modify1")));

    w.UpdateResultsState(0);

    EXPECT_EQ(AppSettings.SegmentToolbarShown, GetParam().staysOpen ? 1 : 0);
    // The setting and the widget are checked separately because they have to change together.
    EXPECT_EQ(w.GroupBox_WToolBar->isHidden(), !GetParam().staysOpen);
    // Closed: the wire is still selected and its commands come back.
    for (const char* name :
         {"Modify1", "SourceLoad1", "ToolButton_Delete", "CopyStart1", "MoveWires1"})
        EXPECT_EQ(IsEnabled(QString::fromLatin1(name)), !GetParam().staysOpen) << name;
    // Holds in both modes: the open bar does not block the wire's properties.
    EXPECT_TRUE(IsEnabled(QStringLiteral("WireProperties1")));
}

// One row for the results mode, which closes, and one for an editing mode, which stays open.
INSTANTIATE_TEST_SUITE_P(Modes, SegmentBarModes,
                         ::testing::Values(SegmentCase{"Current on Segment", false},
                                           SegmentCase{"Add Source", true}),
                         [](const auto& info) {
                             return testsupport::TestNamePart(info.param.hint);
                         });

// ---- Selection ----

TEST_F(MainWindowTest, GroundItemsOfThePopUpFollowTheEnvironment)
{
    struct Case {
        int environment;
        bool shown;
    };
    // Environment 0 hides the two ground items of the pop-up, while 1 and 3 show them. Modify2 is
    // the control: it is shown in each case.
    for (const Case c : {Case{0, false}, Case{1, true}, Case{3, true}}) {
        Start();
        AppSettings.EnvironmentKind = c.environment;
        window->UpdateSelectionMenus(0);
        window->UpdateSelectionMenus(1);
        EXPECT_EQ(IsShown(QStringLiteral("StartToGND2")), c.shown) << c.environment;
        EXPECT_EQ(IsShown(QStringLiteral("EndToGND2")), c.shown) << c.environment;
        EXPECT_TRUE(IsShown(QStringLiteral("Modify2")));
        // The main menu's counterpart, ending in 1, stays enabled even in environment 0; the
        // environment affects the pop-up items here.
        EXPECT_TRUE(IsEnabled(QStringLiteral("StartToGND1")));
        // Destroys the window so that the next pass starts a fresh one and no menu state carries
        // over.
        window.reset();
    }
}

TEST_F(MainWindowTest, DeselectSwapsThePopUpWireItemsForTheDrawItems)
{
    Start();
    // An environment with ground, so that the two ground items belong to the list of shown wire
    // items.
    AppSettings.EnvironmentKind = 2;
    window->UpdateSelectionMenus(1);
    // The pop-up holds two sets of items, those ending in 2 for a selected wire and those ending
    // in 3 for drawing, and one set is visible at a time.
    const std::vector<const char*> wireItems = {
        "SourceLoad2", "Modify2",   "WireColor2",    "Delete2",       "CopyStart2",      "CopyEnd2",
        "StartToGND2", "EndToGND2", "PlotCurrents2", "ListCurrents2", "WireProperties2", "Draw2"};
    const std::vector<const char*> drawItems = {
        "Draw3", "Line3", "Arc3", "Circle3", "Helix3", "Quadratic3", "Archspiral3", "Logspiral3"};
    for (const char* name : wireItems)
        EXPECT_TRUE(IsShown(QString::fromLatin1(name))) << name;
    for (const char* name : drawItems)
        EXPECT_FALSE(IsShown(QString::fromLatin1(name))) << name;

    window->UpdateSelectionMenus(0);
    for (const char* name : wireItems)
        EXPECT_FALSE(IsShown(QString::fromLatin1(name))) << name;
    for (const char* name : drawItems)
        EXPECT_TRUE(IsShown(QString::fromLatin1(name))) << name;
    // Main menu items and tool buttons are checked for being disabled, not hidden, when nothing is
    // selected.
    for (const char* name :
         {"Modify1", "ToolButton_Modify", "CopyWires1", "WireProperties1", "PlotCurrents1"})
        EXPECT_FALSE(IsEnabled(QString::fromLatin1(name))) << name;
}

// A selection box may cover several wires, so commands that act on a single wire, such as its
// source, properties and currents, go off, while moving, copying and deleting stay on.
TEST_F(MainWindowTest, SelectionBoxOrWireDecidesTheWireCommands)
{
    struct Case {
        const char* title;
        bool box;
        std::vector<const char*> enabled;
        std::vector<const char*> disabled;
    };
    const std::vector<Case> cases = {
        {"box",
         true,
         {"Modify1", "Modify2", "ToolButton_Modify", "Delete1", "WireColor2", "CopyStart1",
          "EndToGND2", "StackWires1"},
         {"SourceLoad1", "SourceLoad2", "ToolButton_SourceLoad", "WireProperties1",
          "ToolButton_WireProperties", "PlotCurrents1", "ListCurrents1", "PlotCurrents2",
          "ListCurrents2"}},
        {"wire",
         false,
         {"SourceLoad1", "ToolButton_SourceLoad", "Modify1", "WireProperties2", "PlotCurrents1",
          "ListCurrents2", "RotateWires1"},
         {}},
    };
    for (const Case& c : cases) {
        Start();
        AddWire();
        window->UpdateResultsState(0);
        // Currents are present in both cases, so a disabled current plot in the box case is due to
        // the box and not to missing results.
        window->UpdateResultsState(1);
        // Must be set before the menus are updated, because the update reads it to choose between
        // box and wire.
        SelectionBoxActive = c.box ? 1 : 0;
        window->UpdateSelectionMenus(1);
        for (const char* name : c.enabled)
            EXPECT_TRUE(IsEnabled(QString::fromLatin1(name))) << c.title << ": " << name;
        for (const char* name : c.disabled)
            EXPECT_FALSE(IsEnabled(QString::fromLatin1(name))) << c.title << ": " << name;
        // The flag and the wire list are globals that outlive the window. Without this clean-up
        // the second pass would start with a box or with two wires.
        SelectionBoxActive = 0;
        window.reset();
        ModelWireList->Clear();
    }
}

// ---- Commands reach their actions ----

TEST_F(MainWindowTest, ItemsAndButtonsTriggerTheirCommands)
{
    TForm_Main& w = Start();
    AddWire();
    // With the wire added, this enables the run commands. A disabled item or button ignores
    // trigger and click, and its count would stay at 0.
    w.UpdateResultsState(0);
    struct Case {
        QAction* action;
        std::function<void()> use;
    };
    const std::vector<Case> cases = {
        {w.Simulate_RunCurrents, [&] { w.RunCurrents1->trigger(); }},
        {w.Simulate_RunALL, [&] { w.ToolButton_RunALL->click(); }},
        {w.Res_PlotCurrents,
         [&] { w.PlotCurrents2->setEnabled(true), w.PlotCurrents2->trigger(); }},
        {w.Res_FarFieldRect,
         [&] { w.FarField2DRect1->setEnabled(true), w.FarField2DRect1->trigger(); }},
    };
    for (const Case& c : cases) {
        int triggered = 0;
        // The lambda refers to a counter local to this pass, so the connection has to be cut
        // before the pass ends.
        const auto counter =
            QObject::connect(c.action, &QAction::triggered, [&triggered] { ++triggered; });
        c.use();
        QObject::disconnect(counter);
        // Exactly one: 0 means the item is not linked to its command, 2 that it is linked twice.
        EXPECT_EQ(triggered, 1) << c.action->objectName().toStdString();
    }
    // The ampersand is part of the stored text and marks the access key.
    EXPECT_EQ(w.FarField2DRect1->text().toStdString(), "2D &Rectangular Plot");

    // Run Bulk Simulation is a plain command: no check box in the menu.
    int bulk = 0;
    QObject::connect(w.Simulate_RunBulk, &QAction::triggered, [&bulk] { ++bulk; });
    EXPECT_FALSE(w.RunBulkSimulation1->isCheckable());
    EXPECT_FALSE(w.Simulate_RunBulk->isCheckable());
    w.RunBulkSimulation1->trigger();
    EXPECT_EQ(bulk, 1);
    EXPECT_FALSE(w.RunBulkSimulation1->isChecked());
}

TEST_F(MainWindowTest, ShortcutReachesItsCommandWhileItsItemIsDisabled)
{
    TForm_Main& w = Start();
    // The model is empty, so these items are off. The shortcuts belong to the window's commands,
    // which are separate actions and still fire.
    ASSERT_FALSE(w.RunCurrents1->isEnabled());
    ASSERT_FALSE(w.Modify1->isEnabled());
    // A fatal failure inside the helper returns from the helper alone; the macro carries it over
    // and stops the test. Window shortcuts need an active window, so going on without one would
    // give misleading failures.
    ASSERT_NO_FATAL_FAILURE(MakeActive());

    struct Case {
        QAction* action;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    for (const Case& c : {Case{w.Simulate_RunCurrents, Qt::Key_R, Qt::ControlModifier},
                          Case{w.Edit_Modify, Qt::Key_M, Qt::ControlModifier},
                          Case{w.View_Unselect, Qt::Key_Escape, Qt::NoModifier},
                          Case{w.Simulate_RunALL, Qt::Key_F10, Qt::NoModifier}}) {
        int triggered = 0;
        const auto counter =
            QObject::connect(c.action, &QAction::triggered, [&triggered] { ++triggered; });
        // A key press sent by the program is offered to the shortcuts first.
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        // Sent, not posted, so the shortcut has been handled by the time the count is read.
        QApplication::sendEvent(w.PaintBox3D, &press);
        QObject::disconnect(counter);
        EXPECT_EQ(triggered, 1) << c.action->objectName().toStdString();
    }
    w.hide();
}

}  // namespace
