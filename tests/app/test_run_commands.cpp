// The Run commands of the main window with the real solver thread and the
// progress window: files created or opened per step, the result state, the
// chains and their automatic closes, the boxes, failures to open a result
// file, and the abort of a run with the start of the recovery program.
#include "main_window_fixture.h"
#include "solver/held_fill.h"

#include "engine/BlockFill.h"
#include "files/ResultFiles.h"
#include "files/WireFile.h"
#include "model/Linear.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "platform/Canvas.h"
#include "platform/FileOps.h"
#include "platform/Launcher.h"
#include "results/ResultsPages.h"
#include "results/TForm_List.h"
#include "solver/MatrixMemory.h"
#include "solver/RunFiles.h"
#include "solver/TForm_Processing.h"
#include "solver/Thread_MatrixFilling.h"
#include "support/AllocationFault.h"
#include "support/EventTicker.h"
#include "support/FaultyFileOps.h"
#include "support/ReserveAtRefusal.h"
#include "support/SettingsGuard.h"
#include "support/TestNames.h"

#include <QCheckBox>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QValueAxis>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <system_error>
#include <thread>

using testsupport::EventTicker;

using namespace solvertest;

namespace {

constexpr double kPi = 3.141592653589793;

class RunCommandTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        ticker.reset();
        gFillReleased = true;
        if (Thread_MatrixFilling* t = CurrentSolverThread())
            t->WaitFor();
        if (window && window->EndRequested) {
            // The abort asked the program to end: let the event loops run again.
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
            QCoreApplication::exec();
        }
        SolverResultFiles.CloseAll();
        MainWindowTest::TearDown();
    }

    // The window with its progress window, set for short runs: one
    // frequency, a coarse far-field grid, a near-field grid of two points.
    TForm_Main& StartRun()
    {
        TForm_Main& w = Start();
        processing = new TForm_Processing(&w);
        QObject::connect(processing, &QDialog::finished,
                         [this](int result) { closes.push_back(result); });
        AppSettingsBlock& s = AppSettings;
        s.EnvironmentKind = 0;
        s.IncidentWave = 0;
        s.NgfEnabled = 0;
        s.NgfReady = 0;
        s.AskAbort = 0;
        s.PlotResults = 0;
        s.CalculateHfield = 0;
        SetFrequencies({3e8});
        s.FarFieldOption = 0;
        s.PhiStart = 0.0;
        s.PhiStep = kPi / 2.0;
        s.PhiStop = kPi;
        s.ThetaStart = 0.0;
        s.ThetaStep = kPi / 4.0;
        s.ThetaStop = kPi;
        s.NearFieldCoords = 0;
        s.NearXStart = 0.5;
        s.NearXStep = 0.1;
        s.NearXCount = 2;
        s.NearYStart = s.NearZStart = 0.0;
        s.NearYStep = s.NearZStep = 0.1;
        s.NearYCount = s.NearZCount = 1;
        ticker = std::make_unique<EventTicker>([this] { Tick(); });
        return w;
    }

    static void SetFrequencies(const std::vector<double>& f)
    {
        // A list, as the Setup page shows more than one frequency.
        AppSettings.FrequencyMode = f.size() > 1 ? 1 : 0;
        AppSettings.Frequencies = f;
        AppSettings.FrequencyCount = static_cast<std::uint16_t>(f.size());
        AppSettings.MaxWaveNumber =
            MaxWaveNumberAt(AppSettings, *std::max_element(f.begin(), f.end()));
    }

    // Presses "OK" of a progress window that waits for it, and runs the
    // test's own look at the window.
    void Tick()
    {
        if (onTick)
            onTick();
        if (processing->isVisible() && processing->Button_Abort->text() == "OK") {
            ++okClicks;
            processing->Button_Abort->click();
        }
    }

    static Wire* AddLinearWire(double x, std::uint16_t n, double coating = 0.0)
    {
        auto w = std::make_unique<Linear>();
        w->SetSectionAndMaterial(n, SectionKind::Circular, 1e-3, 0.0, 0.0, 2.0, 1.0, coating);
        w->SetByTwoPoints(x, 0.0, -0.25, x, 0.0, 0.25, true);
        Wire* p = w.get();
        ModelWireList->Append(std::move(w));
        return p;
    }

    static void AddSourceTo(Wire* w, std::uint16_t segment, std::int32_t kind)
    {
        auto s = std::make_unique<WireSource>();
        s->Kind = kind;
        s->Amplitude = 1.0;
        s->ImpedanceKind = LoadKind::ResistanceReactance;
        w->SetSource(std::move(s), segment);
    }

    static void AddPortMarker(Wire* w, std::uint16_t segment)
    {
        auto l = std::make_unique<WireLoad>();
        l->Kind = LoadKind::PortMarker;
        w->SetLoad(std::move(l), segment);
    }

    static TransLine::Point3 SegmentCentre(const Wire* w, std::uint16_t s)
    {
        double x, y, z, dx, dy, dz;
        w->PointTangentAt(w->T0 + (s + 1.0) * w->Step, x, y, z, dx, dy, dz);
        return {x, y, z};
    }

    // A half-wave dipole with a voltage source in its middle.
    void AddDipole(std::uint16_t n = 5)
    {
        AddSourceTo(AddLinearWire(0.0, n), static_cast<std::uint16_t>(n / 2), SourceKind::Voltage);
        window->UpdateResultsState(0);
    }

    // Two dipoles joined by a line between ports, the first one driven.
    void AddPortModel()
    {
        Wire* a = AddLinearWire(0.0, 5);
        Wire* b = AddLinearWire(5.0, 5);
        AddSourceTo(a, 2, SourceKind::Voltage);
        AddPortMarker(a, 2);
        AddPortMarker(b, 2);
        auto line = std::make_unique<TransLine>();
        line->Set(SegmentCentre(a, 2), SegmentCentre(b, 2), 1, 1, 0, 50.0, 1.0, 0.3, 0.0, 0.0, 0.0,
                  0.0, complexd{}, complexd{});
        ModelTransLineList->Append(std::move(line));
        window->UpdateResultsState(0);
    }

    QByteArray Bytes(const char* name) const
    {
        QFile f(QDir(Folder()).filePath(QString::fromLatin1(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static std::vector<int> Flags()
    {
        const AppSettingsBlock& s = AppSettings;
        return {s.CurrentsDone, s.FarFieldDone, s.NearEDone, s.NearHDone};
    }

    // Runs the step command and returns how many times its window closed.
    // Every Run command stores what the Setup page shows first: the page
    // is written from the settings the test set before.
    std::size_t Run(void (TForm_Main::*command)(QObject*))
    {
        window->WriteSetupPageFromSettings();
        const std::size_t before = closes.size();
        (window.get()->*command)(nullptr);
        return closes.size() - before;
    }

    testsupport::SettingsGuard settings;
    platform::RecordingLaunchResponder launches;
    platform::ScopedLaunchResponder launchGuard{launches};
    TForm_Processing* processing = nullptr;  // owned by the window
    std::vector<int> closes;
    int okClicks = 0;
    std::function<void()> onTick;
    std::unique_ptr<EventTicker> ticker;
};

const char* const kResultItems[] = {
    "RunFarField1",         "RunEField1",           "RunHField1",
    "CurrentDistribution1", "PlotCurrents1",        "ListCurrents1",
    "ListInputImpedances1", "PlotFarFieldPattern1", "ListFarFieldPattern1",
    "ListPowers1",          "PlotEPattern1",        "ListEPattern1",
    "PlotHPattern1",        "ListHPattern1",        "ToolButton_FarField3D",
    "ToolButton_Zin",
};

TEST_F(RunCommandTest, RunMenuCaptionsHintsShortcutsAndOrder)
{
    TForm_Main& w = Start();
    struct Case {
        QAction* action;
        const char* caption;
        const char* shortcut;
        bool chain;
    };
    const Case cases[] = {
        {w.Simulate_RunALL, "Run ALL", "F10", true},
        {w.Simulate_RunCurrentsFarField, "Run Currents and Far-Field", "F11", true},
        {w.Simulate_RunCurrentsNearField, "Run Currents and Near-Field", "F12", true},
        {w.Simulate_RunCurrents, "&Run Currents", "Ctrl+R", false},
        {w.Simulate_RunFarField, "Run &Far-Field", "", false},
        {w.Simulate_RunEField, "Run Near &E-Field", "", false},
        {w.Simulate_RunHField, "Run Near &H-Field", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.action->text(), c.caption);
        EXPECT_EQ(c.action->toolTip(), QString::fromUtf8(c.caption).remove(QLatin1Char('&')));
        EXPECT_EQ(c.action->shortcut(), QKeySequence(QString::fromUtf8(c.shortcut)));
        EXPECT_EQ(c.action->isCheckable(), c.chain);
        EXPECT_FALSE(c.action->isChecked());
    }
    QStringList order;
    for (QAction* a : w.Simulate1->actions())
        order << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    EXPECT_EQ(order, (QStringList{"RunALL1", "RunCurrentsFarField1", "RunCurrentsNearField1", "-",
                                  "RunCurrents1", "RunFarField1", "RunEField1", "RunHField1", "-",
                                  "RunBulkSimulation1"}));
}

TEST_F(RunCommandTest, RunCurrentsWithoutSourcesShowsOneBoxAndStartsNothing)
{
    TForm_Main& w = StartRun();
    AddWire();  // no source on it
    w.UpdateResultsState(0);
    AppSettings.ProjectModified = 0;
    const Thread_MatrixFilling* before = CurrentSolverThread();
    EXPECT_EQ(Run(&TForm_Main::Simulate_RunCurrentsExecute), 0u);
    EXPECT_EQ(dialogs.Texts(), QStringList{"There are no sources on the wire structure. Add at "
                                           "least one source or set an incident field."});
    EXPECT_EQ(dialogs.shown[0].kind, platform::MessageKind::Error);
    EXPECT_EQ(CurrentSolverThread(), before);
    EXPECT_TRUE(QDir(Folder()).entryList(QDir::Files).isEmpty()) << "no result file";
    for (const char* item : kResultItems)
        EXPECT_FALSE(IsEnabled(item)) << item;
    EXPECT_TRUE(IsEnabled("RunCurrents1"));
    EXPECT_EQ(AppSettings.ProjectModified, 1);
    EXPECT_EQ(Flags(), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(RunCommandTest, RunCurrentsStartsTheThreadAndWaitsForOk)
{
    TForm_Main& w = StartRun();
    AddDipole();
    AppSettings.SegmentToolbarShown = 1;
    w.GroupBox_WToolBar->setVisible(true);
    CurrentWire = ModelWireList->Head();
    QStringList shown;
    onTick = [&] {
        if (processing->isVisible() && processing->Button_Abort->text() == "OK")
            shown << processing->windowTitle() << processing->Label_Progress->text();
    };
    EXPECT_EQ(Run(&TForm_Main::Simulate_RunCurrentsExecute), 1u);
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(closes, std::vector<int>{mrOk});
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], "Process Complete");
    EXPECT_TRUE(shown[1].startsWith("Simulation time (s): ")) << shown[1].toStdString();
    EXPECT_EQ(Flags(), (std::vector<int>{1, 0, 0, 0}));
    EXPECT_FALSE(IsEnabled("RunCurrents1"));
    EXPECT_TRUE(IsEnabled("RunFarField1"));
    EXPECT_EQ(AppSettings.SimulationMode, 0);
    EXPECT_EQ(AppSettings.SolverThread, CurrentSolverThread());
    EXPECT_TRUE(CurrentSolverThread()->Finished());
    EXPECT_GT(Bytes("current.tmp").size(), 0);
    EXPECT_FALSE(Exists("ngf.tmp"));
    EXPECT_EQ(AppSettings.SegmentToolbarShown, 0);
    EXPECT_FALSE(w.GroupBox_WToolBar->isVisible());
    EXPECT_EQ(CurrentWire, nullptr);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(RunCommandTest, ProgressWindowKeepsTheMouseFromTheMainWindow)
{
    TForm_Main& w = StartRun();
    AddDipole();
    // A button of the test's own on the shown main window, pressed through
    // the window system as a user's mouse does.
    auto* probe = new QPushButton(QStringLiteral("probe"), w.centralWidget());
    probe->setGeometry(0, 0, 60, 24);
    int presses = 0;
    QObject::connect(probe, &QPushButton::clicked, [&] { ++presses; });
    w.show();
    probe->raise();
    probe->show();
    QCoreApplication::processEvents();
    const auto click = [&] {
        QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {},
                          probe->mapTo(&w, probe->rect().center()));
    };
    int clicksDuring = 0;
    onTick = [&] {
        if (processing->isVisible() && clicksDuring == 0) {
            ++clicksDuring;
            click();
        }
    };
    EXPECT_EQ(Run(&TForm_Main::Simulate_RunCurrentsExecute), 1u);
    EXPECT_EQ(clicksDuring, 1);
    EXPECT_EQ(presses, 0);
    // Once the window has closed, the same click reaches the button.
    click();
    EXPECT_EQ(presses, 1);
}

TEST_F(RunCommandTest, RunAllLeavesTheWorkspaceRepaintedWithoutTheSelection)
{
    TForm_Main& w = StartRun();
    AddDipole();
    ModelWireList->Head()->ExtendViewExtent();
    w.PageControl_Main->SetActivePageIndex(1);
    w.PaintBox3D->setFixedSize(400, 300);
    w.Resize1Click();
    w.View_HomeExecute();
    CurrentWire = ModelWireList->Head();
    w.Resize1Click(nullptr);
    const QImage selected = w.WorkspacePicture();
    CurrentWire = nullptr;
    w.Resize1Click(nullptr);
    const QImage unselected = w.WorkspacePicture();
    ASSERT_NE(selected, unselected);
    CurrentWire = ModelWireList->Head();
    w.Resize1Click(nullptr);

    // Once the event loop has run, or read at once: the picture of the
    // model with no wire selected.
    Run(&TForm_Main::Simulate_RunALLExecute);
    EXPECT_EQ(Flags(), (std::vector<int>{1, 1, 1, 0}));
    QCoreApplication::processEvents();
    EXPECT_EQ(w.WorkspacePicture(), unselected);
    CurrentWire = ModelWireList->Head();
    w.Resize1Click(nullptr);
    Run(&TForm_Main::Simulate_RunFarFieldExecute);
    EXPECT_EQ(w.WorkspacePicture(), unselected);
}

TEST_F(RunCommandTest, LineBetweenPortsTicksStoredFactorsAndReusesThem)
{
    TForm_Main& w = StartRun();
    AddPortModel();
    ChangeSetup(w, [](SetupValues& v) { v.NGF = false; });
    ASSERT_EQ(AppSettings.NgfEnabled, 0);
    EXPECT_EQ(Run(&TForm_Main::Simulate_RunCurrentsExecute), 1u);
    EXPECT_TRUE(w.Setup->Values().NGF);
    EXPECT_EQ(AppSettings.NgfEnabled, 1);
    EXPECT_EQ(AppSettings.NgfReady, 1);
    EXPECT_EQ(AppSettings.CurrentsDone, 1);
    const QByteArray factors = Bytes("ngf.tmp");
    const QByteArray currents = Bytes("current.tmp");
    ASSERT_GT(factors.size(), 0);
    ASSERT_GT(currents.size(), 0);

    // Again (its menu item is disabled now): solved from the stored factors.
    EXPECT_FALSE(IsEnabled("RunCurrents1"));
    EXPECT_EQ(Run(&TForm_Main::Simulate_RunCurrentsExecute), 1u);
    EXPECT_EQ(Bytes("ngf.tmp"), factors) << "opened for reading, not recreated";
    EXPECT_EQ(Bytes("current.tmp"), currents);
    EXPECT_EQ(AppSettings.CurrentsDone, 1);
    EXPECT_TRUE(dialogs.shown.empty());
}

// The matrix block a run keeps: a second run of the same model takes it
// again (with no memory left to ask for, it could not take another), while
// a command that changes the model's size (Edit > Delete of one of the two
// dipoles), File New and File Open give it back to the system.
TEST_F(RunCommandTest, MatrixBlockIsGivenBackOnNewOpenAndAModelOfAnotherSize)
{
    TForm_Main& w = StartRun();
    AppSettings.AskDelWires = 0;
    struct Case {
        const char* command;
        std::function<void()> run;
        bool kept;
    };
    const QString project = QDir(Folder()).filePath(QStringLiteral("Pair.emm"));
    const Case cases[] = {
        {"Run Currents again",
         [&] {
             const ScopedAvailableMemory noRoom([] { return std::uint64_t{0}; });
             EXPECT_EQ(Run(&TForm_Main::Simulate_RunCurrentsExecute), 1u);
             EXPECT_EQ(AppSettings.CurrentsDone, 1);
         },
         true},
        {"Edit > Delete",
         [&] {
             w.PageControl_Main->setCurrentWidget(w.TabSheet_WorkSpace);
             CurrentWire = ModelWireList->Head()->Next;
             w.UpdateSelectionMenus(1);
             w.Edit_Delete->trigger();
             EXPECT_EQ(ModelWireList->WireCount(), 1u);
         },
         false},
        {"File > New", [&] { w.File_NewExecute(nullptr); }, false},
        {"File > Open",
         [&] {
             dialogs.QueueFile(project);
             w.File_OpenExecute(nullptr);
             EXPECT_EQ(ModelWireList->WireCount(), 2u);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ModelTransLineList->Clear();
        ModelGNDConnectList->Clear();
        ModelConnectList->Clear();
        ModelWireList->Clear();
        CurrentWire = nullptr;
        AddSourceTo(AddLinearWire(0.0, 5), 2, SourceKind::Voltage);
        AddSourceTo(AddLinearWire(0.5, 5), 2, SourceKind::Voltage);
        w.UpdateResultsState(0);
        if (!QFileInfo::exists(project)) {
            dialogs.QueueFile(project);
            w.File_SaveAsExecute(nullptr);
            ASSERT_TRUE(QFileInfo::exists(project));
        }
        const std::size_t n =
            ModelUnknownCount(*ModelWireList, *ModelConnectList, *ModelGNDConnectList);
        ASSERT_EQ(Run(&TForm_Main::Simulate_RunCurrentsExecute), 1u);
        ASSERT_EQ(MatrixBlock::KeptBytes(), n * n * sizeof(complexd));
        AppSettings.ProjectModified = 0;

        c.run();
        EXPECT_EQ(MatrixBlock::KeptBytes(), c.kept ? n * n * sizeof(complexd) : 0u);
        EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Texts().join('|').toStdString();
    }
    MatrixBlock::Release();
}

TEST_F(RunCommandTest, RunFarFieldKeepsBothNearFieldResults)
{
    StartRun();
    AddDipole();
    Run(&TForm_Main::Simulate_RunCurrentsExecute);
    Run(&TForm_Main::Simulate_RunEFieldExecute);
    Run(&TForm_Main::Simulate_RunHFieldExecute);
    ASSERT_EQ(Flags(), (std::vector<int>{1, 0, 1, 1}));
    const QByteArray nearE = Bytes("Efield.tmp");
    const QByteArray nearH = Bytes("Hfield.tmp");
    ASSERT_GT(nearE.size(), 0);
    ASSERT_GT(nearH.size(), 0);

    EXPECT_EQ(Run(&TForm_Main::Simulate_RunFarFieldExecute), 1u);
    EXPECT_EQ(Flags(), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(Bytes("Efield.tmp"), nearE);
    EXPECT_EQ(Bytes("Hfield.tmp"), nearH);
    EXPECT_GT(Bytes("Ephi.tmp").size(), 0);
    EXPECT_GT(Bytes("Poynting.tmp").size(), 0);
    for (const char* done : {"RunFarField1", "RunEField1", "RunHField1"})
        EXPECT_FALSE(IsEnabled(done)) << done;
    EXPECT_TRUE(IsEnabled("ListPowers1"));
    EXPECT_TRUE(IsEnabled("ListHPattern1"));
}

TEST_F(RunCommandTest, FieldStepWithoutCurrentsDoesOnlyItsClosingSteps)
{
    StartRun();
    AddDipole();
    for (auto command :
         {&TForm_Main::Simulate_RunFarFieldExecute, &TForm_Main::Simulate_RunEFieldExecute,
          &TForm_Main::Simulate_RunHFieldExecute})
        EXPECT_EQ(Run(command), 0u);
    EXPECT_TRUE(QDir(Folder()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(Flags(), (std::vector<int>{0, 0, 0, 0}));
}

// Run ALL: the steps missing when it starts; every window but the last
// closes itself, and the last waits for "OK" however few steps ran.
TEST_F(RunCommandTest, RunAllRunsTheMissingStepsOrSaysAllIsDone)
{
    const QString allDone = "Simulation of Currents, Far and Near Fields is already done.";
    struct Case {
        const char* name;
        bool withH;
        std::vector<int> before;  // CurrentsDone, FarFieldDone, NearEDone, NearHDone
        std::size_t windows;
        int okClicks;  // windows that waited for "OK"
        std::vector<int> after;
        QStringList boxes;
        const char* notes;  // the notes line of the run (none when nothing ran)
    };
    // The near-E window closes itself in Run ALL when the near H follows it.
    const Case cases[] = {
        {"H on, from nothing",
         true,
         {0, 0, 0, 0},
         4,
         1,
         {1, 1, 1, 1},
         {},
         "The simulation was completed: Currents, Far-Field, Near E-Field, Near H-Field "
         "computed."},
        {"H on, all done", true, {1, 1, 1, 1}, 0, 0, {1, 1, 1, 1}, {allDone}, ""},
        {"H off, from nothing",
         false,
         {0, 0, 0, 0},
         3,
         1,
         {1, 1, 1, 0},
         {},
         "The simulation was completed: Currents, Far-Field, Near E-Field computed."},
        {"H off, only near H missing", false, {1, 1, 1, 0}, 0, 0, {1, 1, 1, 0}, {allDone}, ""},
        {"H on, only near E missing",
         true,
         {1, 1, 0, 1},
         1,
         1,
         {1, 1, 1, 1},
         {},
         "The simulation was completed: Near E-Field computed."},
        {"H off, far field missing",
         false,
         {1, 0, 1, 1},
         1,
         1,
         {1, 1, 1, 1},
         {},
         "The simulation was completed: Far-Field computed."},
        {"H on, far field and near H missing",
         true,
         {1, 0, 1, 0},
         2,
         1,
         {1, 1, 1, 1},
         {},
         "The simulation was completed: Far-Field, Near H-Field computed."},
    };
    TForm_Main& w = StartRun();
    AddDipole();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Bring the results to the case's state.
        w.UpdateResultsState(0);
        if (c.before[0] != 0) {
            AppSettings.CalculateHfield = 1;
            Run(&TForm_Main::Simulate_RunALLExecute);
            AppSettings.FarFieldDone = static_cast<std::uint8_t>(c.before[1]);
            AppSettings.NearEDone = static_cast<std::uint8_t>(c.before[2]);
            AppSettings.NearHDone = static_cast<std::uint8_t>(c.before[3]);
        }
        ASSERT_EQ(Flags(), c.before);
        AppSettings.CalculateHfield = c.withH ? 1 : 0;
        dialogs.shown.clear();
        w.MemoSide->clear();
        okClicks = 0;
        bool chainMarked = true;
        onTick = [&] {
            if (processing->isVisible())
                chainMarked = chainMarked && w.Simulate_RunALL->isChecked();
        };
        EXPECT_EQ(Run(&TForm_Main::Simulate_RunALLExecute), c.windows);
        onTick = nullptr;
        EXPECT_EQ(Flags(), c.after);
        EXPECT_EQ(dialogs.Texts(), c.boxes);
        EXPECT_EQ(w.MemoSide->toPlainText(), QString::fromLatin1(c.notes));
        EXPECT_EQ(okClicks, c.okClicks);
        EXPECT_TRUE(chainMarked);
        EXPECT_FALSE(w.Simulate_RunALL->isChecked());
    }
}

// What the results grid and the charts show: every cell's text, every
// series' points and each chart's axis ranges and label formats.
QStringList ResultsShown(TForm_Main& w)
{
    QStringList shown;
    const TStringGrid& grid = *w.StringGrid_Results;
    for (int r = 0; r < grid.RowCount(); ++r)
        for (int c = 0; c < grid.ColCount(); ++c)
            shown << grid.Cells(c, r);
    ResultsPages& pages = *w.Results;
    for (QLineSeries* series : {pages.Series1, pages.Series2, pages.Series3, pages.Series4,
                                pages.Series5, pages.Series6, pages.Series7, pages.Series8})
        for (const QPointF& p : series->points())
            shown << QString::asprintf("%.17g %.17g", p.x(), p.y());
    for (int i = 1; i <= 4; ++i) {
        for (const QValueAxis* axis : {pages.LeftAxis(i), pages.RightAxis(i),
                                       qobject_cast<QValueAxis*>(pages.BottomAxis(i))})
            shown << QString::asprintf("%.17g %.17g ", axis->min(), axis->max()) +
                         axis->labelFormat();
    }
    return shown;
}

TEST_F(RunCommandTest, ChainedCommandsLeaveTheChartsAsAFullRefillDoes)
{
    // The steps of a chain refill the grid each; the charts are rescaled
    // once, after the last. Each case runs on the results the case before
    // left, with new frequencies, so that every axis has to move.
    struct Case {
        const char* name;
        void (TForm_Main::*command)(QObject*);
        std::vector<double> frequencies;
        bool currentsKept;  // only the far field and the near field run
    };
    const Case cases[] = {
        {"Run ALL", &TForm_Main::Simulate_RunALLExecute, {2.8e8, 3.0e8, 3.3e8}, false},
        {"Run Currents and Far-Field",
         &TForm_Main::Simulate_RunCurrentsFarFieldExecute,
         {2.0e8, 2.6e8, 3.1e8, 3.6e8},
         false},
        {"Run ALL after the currents", &TForm_Main::Simulate_RunALLExecute, {2.0e8, 2.6e8}, true},
    };
    TForm_Main& w = StartRun();
    AddDipole(11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetFrequencies(c.frequencies);
        w.UpdateResultsState(0);
        if (c.currentsKept)
            Run(&TForm_Main::Simulate_RunCurrentsExecute);
        const QStringList before = ResultsShown(w);
        Run(c.command);
        ASSERT_EQ(AppSettings.FarFieldDone, 1);
        const QStringList shown = ResultsShown(w);
        EXPECT_NE(shown, before);
        // The gain chart spans its points.
        const QValueAxis& gainAxis = *w.Results->LeftAxis(3);
        const QList<QPointF> gains = w.Results->Series5->points();
        ASSERT_EQ(gains.size(), static_cast<qsizetype>(c.frequencies.size()));
        for (const QPointF& p : gains) {
            EXPECT_LT(gainAxis.min(), p.y());
            EXPECT_GT(gainAxis.max(), p.y());
        }
        w.ListResultsAgain();
        EXPECT_EQ(shown, ResultsShown(w));
    }
}

TEST_F(RunCommandTest, CurrentsAndFarFieldWithPlotResultsPlotsInsteadOfTheBox)
{
    TForm_Main& w = StartRun();
    AddDipole();
    int plots = 0;
    QObject::connect(w.Res_FarField3D, &QAction::triggered, [&plots] { ++plots; });
    struct Case {
        const char* name;
        bool plotResults;
        std::size_t windows;
        int okClicks;
        int plots;
        QStringList boxes;
    };
    const Case cases[] = {
        // The far field's window waits for "OK"; the plot follows it.
        {"from nothing, plot on", true, 2, 1, 1, {}},
        {"both done, plot on", true, 0, 0, 1, {}},
        {"both done, plot off",
         false,
         0,
         0,
         0,
         {"Simulation of Currents and Far-Field is already done."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppSettings.PlotResults = c.plotResults ? 1 : 0;
        w.PageControl_Main->SetActivePageIndex(1);
        dialogs.shown.clear();
        okClicks = 0;
        plots = 0;
        EXPECT_EQ(Run(&TForm_Main::Simulate_RunCurrentsFarFieldExecute), c.windows);
        EXPECT_EQ(okClicks, c.okClicks);
        EXPECT_EQ(plots, c.plots);
        EXPECT_EQ(w.PageControl_Main->ActivePageIndex(), c.plotResults ? 4 : 1);
        EXPECT_EQ(dialogs.Texts(), c.boxes);
        EXPECT_EQ(Flags(), (std::vector<int>{1, 1, 0, 0}));
    }
}

TEST_F(RunCommandTest, CurrentsAndNearFieldRunsWhatIsMissing)
{
    TForm_Main& w = StartRun();
    AddDipole();
    AppSettings.CalculateHfield = 1;
    // Currents (closes itself), near E (closes itself with H on), near H.
    EXPECT_EQ(Run(&TForm_Main::Simulate_RunCurrentsNearFieldExecute), 3u);
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(Flags(), (std::vector<int>{1, 0, 1, 1}));
    EXPECT_EQ(Run(&TForm_Main::Simulate_RunCurrentsNearFieldExecute), 0u);
    EXPECT_EQ(dialogs.Texts(),
              QStringList{"Simulation of Currents and Near-Field is already done."});
    EXPECT_FALSE(w.Simulate_RunCurrentsNearField->isChecked());
}

// ---------------------------------------------------------------------------
// Run commands after a Setup edit
// ---------------------------------------------------------------------------

// The yagi of the NEC tests imported, a coarse far field and a near field of
// two points set on the Setup page, the near H field in the chains, and the
// window active so that its keys reach the shortcuts.
class SetupEditRunTest : public RunCommandTest {
protected:
    TForm_Main& StartYagi()
    {
        TForm_Main& w = StartRun();
        const QString deck = QDir(Folder()).filePath("yagi.nec");
        EXPECT_TRUE(QFile::copy(QStringLiteral(VELMOR_TEST_DATA_DIR "/nec/yagi.nec"), deck));
        dialogs.QueueFile(deck, 2);
        w.File_ImportWiresNEC->trigger();
        EXPECT_GT(ModelWireList->WireCount(), 0u);
        AppSettings.CalculateHfield = 1;
        const double lf = AppSettings.LengthUnitFactor;
        const double ff = AppSettings.FrequencyUnitFactor;
        ChangeSetup(w, [lf, ff](SetupValues& v) {
            v.FreqMode = 0;
            v.FreqSingle = FloatToText(27e6 * ff);
            v.FarField = 0;
            v.ThetaStart = "0";
            v.ThetaStep = "45";
            v.ThetaStop = "180";
            v.PhiStart = "0";
            v.PhiStep = "90";
            v.PhiStop = "180";
            v.NearField = 0;
            v.NearAxes[0] = {FloatToText(1.0 * lf), FloatToText(0.5 * lf), FloatToText(1.5 * lf)};
            v.NearAxes[1] = {"0", FloatToText(0.5 * lf), "0"};
            v.NearAxes[2] = {FloatToText(1.0 * lf), FloatToText(0.5 * lf), FloatToText(1.0 * lf)};
        });
        baseline = w.Setup->Values();
        w.PageControl_Main->setCurrentWidget(w.TabSheet_Configure);
        MakeActive();
        dialogs.shown.clear();
        return w;
    }

    // A key pressed in the focused control, as the user presses it: the
    // shortcuts are offered it first.
    static void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(target, &release);
    }

    // The first record's header of a result file: its sizes and frequency.
    std::vector<double> Header(const char* name, int sizes) const
    {
        const QByteArray bytes = Bytes(name);
        QDataStream in(bytes);
        in.setByteOrder(QDataStream::LittleEndian);
        in.setFloatingPointPrecision(QDataStream::DoublePrecision);
        std::vector<double> header;
        for (int i = 0; i < sizes; ++i) {
            quint16 n = 0;
            in >> n;
            header.push_back(n);
        }
        double f = 0.0;
        in >> f;
        header.push_back(f);
        return in.status() == QDataStream::Ok ? header : std::vector<double>{};
    }

    SetupValues baseline;
};

// Each Run command after each kind of Setup edit, typed into its field and
// not applied by anything else: the command stores the page first, runs the
// steps due for the settings shown, and the results are those of the
// settings shown. "Already done" comes only where it is true for them.
TEST_F(SetupEditRunTest, EveryRunCommandRunsWhatTheSettingsShownNeed)
{
    enum class Edit { None, FarField, NearField, Frequency };
    struct Command {
        const char* name;
        std::function<void(TForm_Main&)> use;
        // its "already done" box, or for a field step the box of currents
        // the stored edit dropped; none for Run Currents
        QString allDone;
    };
    const QString noCurrents =
        "The currents are not computed for the settings shown. Run Currents first.";
    const QString allDoneRunAll = "Simulation of Currents, Far and Near Fields is already done.";
    const QString allDoneFar = "Simulation of Currents and Far-Field is already done.";
    const QString allDoneNear = "Simulation of Currents and Near-Field is already done.";
    const std::vector<Command> commands = {
        {"F10", [](TForm_Main&) { PressKey(Qt::Key_F10); }, allDoneRunAll},
        {"tool button Run ALL", [](TForm_Main& w) { w.ToolButton_RunALL->click(); }, allDoneRunAll},
        {"F11", [](TForm_Main&) { PressKey(Qt::Key_F11); }, allDoneFar},
        {"F12", [](TForm_Main&) { PressKey(Qt::Key_F12); }, allDoneNear},
        {"Ctrl+R", [](TForm_Main&) { PressKey(Qt::Key_R, Qt::ControlModifier); }, {}},
        {"Run Far-Field", [](TForm_Main& w) { w.Simulate_RunFarField->trigger(); }, noCurrents},
        {"Run Near E-Field", [](TForm_Main& w) { w.Simulate_RunEField->trigger(); }, noCurrents},
        {"Run Near H-Field", [](TForm_Main& w) { w.Simulate_RunHField->trigger(); }, noCurrents},
    };
    struct Case {
        const char* command;
        Edit edit;
        std::size_t windows;     // steps run
        std::vector<int> after;  // CurrentsDone, FarFieldDone, NearEDone, NearHDone
        bool box;                // the command's box above
    };
    const std::vector<int> all{1, 1, 1, 1};
    const std::vector<int> none{0, 0, 0, 0};
    const Case cases[] = {
        {"F10", Edit::None, 0, all, true},
        {"F10", Edit::FarField, 1, all, false},
        {"F10", Edit::NearField, 2, all, false},
        {"F10", Edit::Frequency, 4, all, false},
        {"tool button Run ALL", Edit::None, 0, all, true},
        {"tool button Run ALL", Edit::FarField, 1, all, false},
        {"tool button Run ALL", Edit::NearField, 2, all, false},
        {"tool button Run ALL", Edit::Frequency, 4, all, false},
        {"F11", Edit::None, 0, all, true},
        {"F11", Edit::FarField, 1, all, false},
        // The near field is dropped; currents and far field stand.
        {"F11", Edit::NearField, 0, {1, 1, 0, 0}, true},
        {"F11", Edit::Frequency, 2, {1, 1, 0, 0}, false},
        {"F12", Edit::None, 0, all, true},
        {"F12", Edit::FarField, 0, {1, 0, 1, 1}, true},
        {"F12", Edit::NearField, 2, all, false},
        {"F12", Edit::Frequency, 3, {1, 0, 1, 1}, false},
        {"Ctrl+R", Edit::None, 1, {1, 0, 0, 0}, false},
        {"Ctrl+R", Edit::FarField, 1, {1, 0, 0, 0}, false},
        {"Ctrl+R", Edit::NearField, 1, {1, 0, 0, 0}, false},
        {"Ctrl+R", Edit::Frequency, 1, {1, 0, 0, 0}, false},
        {"Run Far-Field", Edit::None, 1, all, false},
        {"Run Far-Field", Edit::FarField, 1, all, false},
        {"Run Far-Field", Edit::NearField, 1, {1, 1, 0, 0}, false},
        // No currents for the new frequency: the step has nothing to run on
        // and says so.
        {"Run Far-Field", Edit::Frequency, 0, none, true},
        {"Run Near E-Field", Edit::None, 1, all, false},
        {"Run Near E-Field", Edit::FarField, 1, {1, 0, 1, 1}, false},
        {"Run Near E-Field", Edit::NearField, 1, {1, 1, 1, 0}, false},
        {"Run Near E-Field", Edit::Frequency, 0, none, true},
        {"Run Near H-Field", Edit::None, 1, all, false},
        {"Run Near H-Field", Edit::FarField, 1, {1, 0, 1, 1}, false},
        {"Run Near H-Field", Edit::NearField, 1, {1, 1, 0, 1}, false},
        {"Run Near H-Field", Edit::Frequency, 0, none, true},
    };
    TForm_Main& w = StartYagi();
    const SetupPageControls& page = w.Setup->ControlsForTests();
    const double ff = AppSettings.FrequencyUnitFactor;
    const double lf = AppSettings.LengthUnitFactor;
    for (const Case& c : cases) {
        const auto command = std::find_if(commands.begin(), commands.end(), [&c](const Command& k) {
            return std::string(k.name) == c.command;
        });
        ASSERT_NE(command, commands.end());
        SCOPED_TRACE(std::string(c.command) + ", edit " + std::to_string(static_cast<int>(c.edit)));
        // Every result there for the page as it was.
        w.Setup->ShowValues(baseline);
        ASSERT_TRUE(w.ApplyConfiguration(nullptr));
        w.UpdateResultsState(0);
        Run(&TForm_Main::Simulate_RunALLExecute);
        ASSERT_EQ(Flags(), all);
        ASSERT_EQ(Header("Ephi.tmp", 2), (std::vector<double>{3, 5, 27e6}));

        // The edit, typed into its field: the far-field one left with Tab,
        // the others still being typed. (The progress window took the
        // activation with it.)
        ASSERT_NO_FATAL_FAILURE(MakeActive());
        QLineEdit* focused = nullptr;
        switch (c.edit) {
        case Edit::None:
            focused = page.Edit_ThetaStep;
            break;
        case Edit::FarField:
            page.Edit_ThetaStep->setFocus();
            page.Edit_ThetaStep->setText("30");
            focused = page.Edit_PhiStep;  // Tab
            break;
        case Edit::NearField:
            focused = page.Edit_Zstop;
            focused->setFocus();
            focused->setText(FloatToText(1.5 * lf));
            break;
        case Edit::Frequency:
            focused = page.Edit_FreqSingle;
            focused->setFocus();
            focused->setText(FloatToText(28e6 * ff));
            break;
        }
        focused->setFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), focused);
        dialogs.shown.clear();
        const std::size_t before = closes.size();
        okClicks = 0;
        QStringList waited;  // the captions of the windows that waited for "OK"
        onTick = [&] {
            if (processing->isVisible() && processing->Button_Abort->text() == "OK")
                waited << processing->windowTitle();
        };
        command->use(w);
        onTick = nullptr;
        EXPECT_EQ(closes.size() - before, c.windows);
        // A command that ran steps ends on its last one's outcome, shown
        // until "OK" (Run ALL after a far-field edit runs only the far field).
        EXPECT_EQ(waited, c.windows > 0 ? QStringList{"Process Complete"} : QStringList{});
        EXPECT_EQ(okClicks, c.windows > 0 ? 1 : 0);
        EXPECT_EQ(Flags(), c.after);
        EXPECT_EQ(dialogs.Texts(), c.box ? QStringList{command->allDone} : QStringList{});

        // What the page shows is stored, and the results are its own.
        const double theta = c.edit == Edit::FarField ? 7 : 5;
        const double f = c.edit == Edit::Frequency ? 28e6 : 27e6;
        const double zPoints = c.edit == Edit::NearField ? 2 : 1;
        EXPECT_NEAR(AppSettings.ThetaStep * 180.0 / kPi, c.edit == Edit::FarField ? 30.0 : 45.0,
                    1e-9);
        EXPECT_EQ(AppSettings.NearZCount, zPoints);
        ASSERT_EQ(AppSettings.FrequencyCount, 1);
        EXPECT_DOUBLE_EQ(AppSettings.Frequencies[0], f);
        if (c.after[0] != 0) {
            const std::vector<double> currents = Header("current.tmp", 2);
            ASSERT_EQ(currents.size(), 3u);
            EXPECT_DOUBLE_EQ(currents[2], f);
        }
        if (c.after[1] != 0) {
            EXPECT_EQ(Header("Ephi.tmp", 2), (std::vector<double>{3, theta, f}));
        }
        for (const auto& [flag, file] : {std::pair{2, "Efield.tmp"}, std::pair{3, "Hfield.tmp"}})
            if (c.after[static_cast<std::size_t>(flag)] != 0) {
                EXPECT_EQ(Header(file, 3), (std::vector<double>{2, 1, zPoints, f})) << file;
            }
        // The Results menu offers what is there.
        EXPECT_EQ(IsEnabled("ListFarFieldPattern1"), c.after[1] != 0);
        EXPECT_EQ(IsEnabled("ListEPattern1"), c.after[2] != 0);
        EXPECT_EQ(IsEnabled("ListHPattern1"), c.after[3] != 0);
        EXPECT_EQ(IsEnabled("ListInputImpedances1"), c.after[0] != 0);
        for (const QAction* mark :
             {w.Simulate_RunALL, w.Simulate_RunCurrentsFarField, w.Simulate_RunCurrentsNearField})
            EXPECT_FALSE(mark->isChecked()) << mark->objectName().toStdString();
    }
    window->hide();
}

// A Setup value the store refuses: no Run command starts anything, the
// page's own message is the one box, and the results stay as they were.
TEST_F(SetupEditRunTest, RefusedSetupValueStartsNoRun)
{
    TForm_Main& w = StartYagi();
    const SetupPageControls& page = w.Setup->ControlsForTests();
    Run(&TForm_Main::Simulate_RunALLExecute);
    ASSERT_EQ(Flags(), (std::vector<int>{1, 1, 1, 1}));
    struct Case {
        const char* name;
        std::function<void()> use;
    };
    const Case cases[] = {
        {"F10", [] { PressKey(Qt::Key_F10); }},
        {"tool button Run ALL", [&w] { w.ToolButton_RunALL->click(); }},
        {"F11", [] { PressKey(Qt::Key_F11); }},
        {"F12", [] { PressKey(Qt::Key_F12); }},
        {"Ctrl+R", [] { PressKey(Qt::Key_R, Qt::ControlModifier); }},
        {"Run Far-Field", [&w] { w.Simulate_RunFarField->trigger(); }},
        {"Run Near E-Field", [&w] { w.Simulate_RunEField->trigger(); }},
        {"Run Near H-Field", [&w] { w.Simulate_RunHField->trigger(); }},
    };
    for (const char* text : {"-1", "x"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " with " + text);
            ASSERT_NO_FATAL_FAILURE(MakeActive());
            page.Edit_FieldDielr->setFocus();
            page.Edit_FieldDielr->setText(QString::fromLatin1(text));
            dialogs.shown.clear();
            const std::size_t before = closes.size();
            c.use();
            EXPECT_EQ(closes.size(), before) << "no step ran";
            ASSERT_EQ(dialogs.shown.size(), 1u);
            EXPECT_EQ(dialogs.shown[0].kind, platform::MessageKind::Error);
            EXPECT_TRUE(dialogs.shown[0].text.contains("Permittivity"))
                << dialogs.shown[0].text.toStdString();
            EXPECT_EQ(Flags(), (std::vector<int>{1, 1, 1, 1}));
            EXPECT_DOUBLE_EQ(AppSettings.MediumEpsR, 1.0);
            for (const QAction* mark : {w.Simulate_RunALL, w.Simulate_RunCurrentsFarField,
                                        w.Simulate_RunCurrentsNearField})
                EXPECT_FALSE(mark->isChecked()) << mark->objectName().toStdString();
        }
    }
    // The value mended, the next command runs on it.
    ASSERT_NO_FATAL_FAILURE(MakeActive());
    page.Edit_FieldDielr->setFocus();
    page.Edit_FieldDielr->setText("1.5");
    dialogs.shown.clear();
    PressKey(Qt::Key_F10);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_DOUBLE_EQ(AppSettings.MediumEpsR, 1.5);
    EXPECT_EQ(Flags(), (std::vector<int>{1, 1, 1, 1}));
    window->hide();
}

// A file layer whose removal of any file fails, as in a work folder where
// nothing may be changed (root is not stopped by permission bits).
class RemoveFails : public platform::FileOps {
public:
    std::error_code Remove(const std::filesystem::path&) override
    {
        return std::make_error_code(std::errc::permission_denied);
    }
};

// A result file that cannot be made or opened (a folder of its name, a
// work folder where nothing may be changed, a file system that refuses new
// files): the step fails before its thread starts, the box names the file
// and the system's reason, what was opened is closed again, the command runs
// no further step, no progress window waits at "Process Complete", and the
// notes say that the simulation failed and what was not computed.
TEST_F(RunCommandTest, AResultFileThatCannotBeMadeFailsTheRunWithTheReason)
{
    struct Case {
        const char* name;
        const char* blocked;  // a folder of this name is in the way, or none
        std::function<std::unique_ptr<platform::FileOps>()> layer;  // or none
        bool currentsFirst;
        void (TForm_Main::*command)(QObject*);
        const char* box;  // "%1" stands for the file's path
        const char* file;
        std::size_t windows;  // closes of the progress window
        std::vector<int> after;
        const char* notComputed;
    };
    const auto noLayer = [] { return std::unique_ptr<platform::FileOps>(); };
    const Case cases[] = {
        {"currents, folder",
         "current.tmp",
         noLayer,
         false,
         &TForm_Main::Simulate_RunCurrentsExecute,
         "Can't create result file \"%1\": Is a directory.",
         "current.tmp",
         0,
         {0, 0, 0, 0},
         "Currents"},
        {"Run ALL, folder at the far field's file",
         "Ephi.tmp",
         noLayer,
         false,
         &TForm_Main::Simulate_RunALLExecute,
         "Can't create result file \"%1\": Is a directory.",
         "Ephi.tmp",
         1,
         {1, 0, 0, 0},
         "Far-Field, Near E-Field"},
        {"Run ALL, folder at the currents file",
         "current.tmp",
         noLayer,
         false,
         &TForm_Main::Simulate_RunALLExecute,
         "Can't create result file \"%1\": Is a directory.",
         "current.tmp",
         0,
         {0, 0, 0, 0},
         "Currents, Far-Field, Near E-Field"},
        {"near E, currents gone",
         "current.tmp",
         noLayer,
         true,
         &TForm_Main::Simulate_RunEFieldExecute,
         "Can't open result file \"%1\": Is a directory.",
         "current.tmp",
         0,
         {1, 0, 0, 0},
         "Near E-Field"},
        {"far field, read-only work folder",
         nullptr,
         [] { return std::unique_ptr<platform::FileOps>(std::make_unique<RemoveFails>()); },
         true,
         &TForm_Main::Simulate_RunFarFieldExecute,
         "Can't create result file \"%1\": Permission denied.",
         "Ephi.tmp",
         0,
         {1, 0, 0, 0},
         "Far-Field"},
        {"Currents and Far-Field, read-only file system",
         nullptr,
         [] {
             return std::unique_ptr<platform::FileOps>(
                 std::make_unique<testsupport::CreateFails>(EROFS));
         },
         false,
         &TForm_Main::Simulate_RunCurrentsFarFieldExecute,
         "Can't create result file \"%1\": Read-only file system.",
         "current.tmp",
         0,
         {0, 0, 0, 0},
         "Currents, Far-Field"},
    };
    TForm_Main& w = StartRun();
    AddDipole();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->UpdateResultsState(0);
        if (c.currentsFirst)
            Run(&TForm_Main::Simulate_RunCurrentsExecute);
        QString blocked;
        if (c.blocked) {
            blocked = QDir(Folder()).filePath(c.blocked);
            QFile::remove(blocked);
            ASSERT_TRUE(QDir().mkdir(blocked));
        }
        dialogs.shown.clear();
        w.MemoSide->clear();
        okClicks = 0;
        const Thread_MatrixFilling* before = c.currentsFirst ? CurrentSolverThread() : nullptr;
        {
            const std::unique_ptr<platform::FileOps> layer = c.layer();
            std::optional<platform::ScopedFileOps> guard;
            if (layer)
                guard.emplace(*layer);
            EXPECT_EQ(Run(c.command), c.windows);
        }
        if (c.currentsFirst) {
            EXPECT_EQ(CurrentSolverThread(), before) << "no thread started";
        }
        EXPECT_EQ(okClicks, 0) << "no window waited at \"Process Complete\"";
        const QString path =
            QDir::toNativeSeparators(QDir(Folder()).filePath(QString::fromLatin1(c.file)));
        const QString box = QString::fromLatin1(c.box).arg(path);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].kind, platform::MessageKind::Error);
        EXPECT_EQ(dialogs.shown[0].text, box);
        EXPECT_TRUE(w.MemoSide->toPlainText().contains(
            QStringLiteral("The simulation failed: %1 Not computed: %2.")
                .arg(box, QString::fromLatin1(c.notComputed))))
            << w.MemoSide->toPlainText().toStdString();
        // A step of the command that did complete makes it no completed run.
        EXPECT_FALSE(w.MemoSide->toPlainText().contains("was completed"))
            << w.MemoSide->toPlainText().toStdString();
        for (std::size_t f = 0; f < kResultFileCount; ++f)
            EXPECT_FALSE(SolverResultFiles.IsOpen(static_cast<ResultFile>(f)))
                << ResultFileNameOf(static_cast<ResultFile>(f));
        EXPECT_EQ(Flags(), c.after);
        EXPECT_FALSE(Exists("Efield.tmp")) << "no later step ran";
        if (c.blocked) {
            ASSERT_TRUE(QDir().rmdir(blocked));
        }
    }
    // The same run once the way is clear computes every step.
    dialogs.shown.clear();
    window->UpdateResultsState(0);
    EXPECT_EQ(Run(&TForm_Main::Simulate_RunALLExecute), 3u);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(Flags(), (std::vector<int>{1, 1, 1, 0}));
}

// A link at a result file's name (to a file of the user's, or to a name
// where no file is) and a read-only file of an earlier run: Run ALL replaces
// each by a new result file of its own, writes nothing through the link,
// computes every step and says in the notes which link it replaced.
TEST_F(RunCommandTest, ALinkAtAResultFilesNameIsReplacedNotWrittenThrough)
{
    struct Case {
        const char* name;
        const char* at;     // the result file's name
        bool toMissing;     // the link points where no file is
        bool readOnlyFile;  // a read-only plain file instead of a link
    };
    const Case cases[] = {
        {"link at the currents file", "current.tmp", false, false},
        {"link at the far field's file", "Ephi.tmp", false, false},
        {"link to nowhere at the near field's file", "Efield.tmp", true, false},
        {"read-only file of an earlier run", "current.tmp", false, true},
    };
    TForm_Main& w = StartRun();
    AddDipole();
    const QString notes = QDir(Folder()).filePath(QStringLiteral("notes.txt"));
    const QString nowhere = QDir(Folder()).filePath(QStringLiteral("nowhere.txt"));
    const QByteArray noteBytes("14 bytes here\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->UpdateResultsState(0);
        {
            QFile f(notes);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(noteBytes);
        }
        const QString at = QDir(Folder()).filePath(QString::fromLatin1(c.at));
        QFile::remove(at);
        if (c.readOnlyFile) {
            QFile f(at);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("old");
            f.close();
            ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner));
        } else {
            ASSERT_TRUE(QFile::link(c.toMissing ? nowhere : notes, at));
        }
        dialogs.shown.clear();
        w.MemoSide->clear();
        EXPECT_EQ(Run(&TForm_Main::Simulate_RunALLExecute), 3u);
        EXPECT_TRUE(dialogs.shown.empty());
        EXPECT_EQ(Flags(), (std::vector<int>{1, 1, 1, 0}));
        {
            QFile f(notes);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), noteBytes);
        }
        EXPECT_FALSE(QFileInfo::exists(nowhere));
        const QFileInfo info(at);
        EXPECT_FALSE(info.isSymLink());
        EXPECT_TRUE(info.isFile());
        EXPECT_GT(info.size(), 3);
        const QString note =
            QStringLiteral("\"%1\" was a link to \"%2\": the run replaced the link by a new "
                           "result file and left \"%2\" unchanged.")
                .arg(QDir::toNativeSeparators(at), c.toMissing ? nowhere : notes);
        EXPECT_EQ(w.MemoSide->toPlainText().count(note), c.readOnlyFile ? 0 : 1)
            << w.MemoSide->toPlainText().toStdString();
        EXPECT_EQ(w.MemoSide->toPlainText().count(QStringLiteral("was a link")),
                  c.readOnlyFile ? 0 : 1);
    }
}

TEST_F(RunCommandTest, SingularMatrixShowsTheFailureAndFlagsNothing)
{
    StartRun();
    AddDipole();
    MatrixElementRoutines zero = EngineElementRoutines();
    zero.FreeSpace = [](const Wire*, std::int32_t, std::uint16_t, const Wire*, std::int32_t,
                        std::uint16_t, const Wire*, std::int32_t, std::uint16_t, const Wire*,
                        std::int32_t, std::uint16_t) { return complexd(0.0, 0.0); };
    ScopedElementRoutines scoped(zero);
    QStringList seen;
    onTick = [&] {
        if (processing->isVisible() && processing->Button_Abort->text() == "Cancel") {
            seen << processing->windowTitle() << processing->Label_Progress->text();
            processing->Button_Abort->click();
        }
    };
    EXPECT_EQ(Run(&TForm_Main::Simulate_RunCurrentsExecute), 1u);
    EXPECT_EQ(seen, (QStringList{"Failure in Process", "Matrix [Z] is singular"}));
    EXPECT_EQ(Flags(), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(AppSettings.NgfReady, 0);
    EXPECT_TRUE(IsEnabled("RunCurrents1"));
}

// A Run ALL whose matrix the memory cannot hold: the failure display names
// the frequency, the box gives the reason, and the notes keep it with the
// steps not computed, as for a singular system.
TEST_F(RunCommandTest, RunStoppedForWantOfMemoryNamesItInTheWindowBoxAndNotes)
{
    TForm_Main& w = StartRun();
    AddDipole();
    AppSettings.FrequencyUnitFactor = 1e-6;
    std::snprintf(AppSettings.FrequencyUnitText, sizeof AppSettings.FrequencyUnitText, "MHz");
    MatrixBlock::Release();
    const ScopedAvailableMemory noRoom([] { return std::uint64_t{0}; });
    QStringList seen;
    onTick = [&] {
        if (processing->isVisible() && processing->Button_Abort->text() == "Cancel") {
            seen << processing->windowTitle() << processing->Label_Progress->text()
                 << processing->TreeView->topLevelItem(ProcessingPhase::PhaseFrequency)->text(0);
            processing->Button_Abort->click();
        }
    };
    w.MemoSide->clear();
    EXPECT_EQ(Run(&TForm_Main::Simulate_RunALLExecute), 1u);
    EXPECT_EQ(seen,
              (QStringList{"Failure in Process", "Not enough memory.", "Frequency: 300 MHz"}));
    const QString notice = "Not enough memory at 300 MHz: the system refused the memory the step "
                           "needs, and the run has ended without results.";
    EXPECT_EQ(dialogs.Texts(), QStringList{notice});
    EXPECT_EQ(w.MemoSide->toPlainText().count(
                  QStringLiteral("The simulation failed: %1 Not computed: Currents, Far-Field, "
                                 "Near E-Field.")
                      .arg(notice)),
              1)
        << w.MemoSide->toPlainText().toStdString();
    EXPECT_EQ(Flags(), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_FALSE(Exists("current.tmp"));
}

// A single-precision run (above the size threshold) whose solve lost its
// digits and whose memory then holds no double-precision matrix: the
// failure display says "Not enough memory." with the frequency, as any other
// stop for want of memory, not "Matrix [Z] is singular"; the box and the
// notes name the solve; twice in a row, and the run with the room then
// completes.
TEST_F(RunCommandTest, RetryInDoubleRefusedItsMemoryIsAMemoryStopInTheWindow)
{
    TForm_Main& w = StartRun();
    // A dipole of 401 segments of 10 um wire: its single-precision currents
    // lose their digits at 300 MHz.
    constexpr std::uint16_t n = 401;
    auto wire = std::make_unique<Linear>();
    wire->SetSectionAndMaterial(n, SectionKind::Circular, 1e-5, 0.0, 0.0, 2.0, 1.0, 0.0);
    wire->SetByTwoPoints(0.0, 0.0, -0.25, 0.0, 0.0, 0.25, true);
    AddSourceTo(wire.get(), n / 2, SourceKind::Voltage);
    ModelWireList->Append(std::move(wire));
    w.UpdateResultsState(0);
    AppSettings.SizeThreshold = 0;
    AppSettings.FrequencyUnitFactor = 1e-6;
    std::snprintf(AppSettings.FrequencyUnitText, sizeof AppSettings.FrequencyUnitText, "MHz");
    QStringList seen;
    onTick = [&] {
        if (processing->isVisible() && processing->Button_Abort->text() == "Cancel") {
            seen << processing->windowTitle() << processing->Label_Progress->text()
                 << processing->TreeView->topLevelItem(ProcessingPhase::PhaseFrequency)->text(0);
            processing->Button_Abort->click();
        }
    };
    const QString notice = "Not enough memory at 300 MHz: the system refused the memory to solve "
                           "the frequency again in double precision (the currents of the "
                           "single-precision solve lost their digits), and the run has ended "
                           "without results.";
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        MatrixBlock::Release();
        // Room for the single-precision matrix only.
        const ScopedAvailableMemory singleOnly([] { return std::uint64_t{8} * n * n + 1024; });
        seen.clear();
        dialogs.shown.clear();
        w.MemoSide->clear();
        EXPECT_EQ(Run(&TForm_Main::Simulate_RunCurrentsExecute), 1u);
        EXPECT_EQ(seen,
                  (QStringList{"Failure in Process", "Not enough memory.", "Frequency: 300 MHz"}));
        EXPECT_EQ(dialogs.Texts(), QStringList{notice});
        EXPECT_EQ(w.MemoSide->toPlainText().count(notice), 1)
            << w.MemoSide->toPlainText().toStdString();
        EXPECT_EQ(Flags(), (std::vector<int>{0, 0, 0, 0}));
        EXPECT_FALSE(Exists("current.tmp"));
        EXPECT_EQ(ModelWireList->Total(), n);
    }
    MatrixBlock::Release();
    seen.clear();
    dialogs.shown.clear();
    onTick = [] {};
    EXPECT_EQ(Run(&TForm_Main::Simulate_RunCurrentsExecute), 1u);
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Texts().join('|').toStdString();
    EXPECT_EQ(Flags(), (std::vector<int>{1, 0, 0, 0}));
    EXPECT_TRUE(w.MemoSide->toPlainText().contains("Solved again in double precision at 300 MHz"))
        << w.MemoSide->toPlainText().toStdString();
}

// Every request of the main thread during Run ALL refused in turn, each
// twice in a row, up to the end of the run: those of the command, of its
// progress windows, of the solver thread's calls the windows run and of the
// workspace's repaint a step leaves for the next step's window. Each
// refusal ends in the memory words (the run's notice after the failure
// display, or a "Not enough memory." box), never in an exception through a
// window's event loop; the memory reserve is taken again, the model is
// kept, and a run refused nothing then completes.
TEST_F(RunCommandTest, EveryRefusalOfTheMainThreadDuringARunIsSaidAndSurvived)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "operator new is the sanitizer's";
#endif
    TForm_Main& w = StartRun();
    w.show();
    AddDipole();
    AppSettings.FrequencyUnitFactor = 1e-6;
    std::snprintf(AppSettings.FrequencyUnitText, sizeof AppSettings.FrequencyUnitText, "MHz");
    // The test's own look at the window is not counted.
    ticker = std::make_unique<EventTicker>([this] {
        const testsupport::AllocationFault::Pause pause;
        Tick();
    });
    QStringList failures;
    onTick = [&] {
        if (processing->isVisible() && processing->Button_Abort->text() == "Cancel") {
            failures << processing->Label_Progress->text();
            processing->Button_Abort->click();
        }
    };
    bool fired = false;
    const auto run = [&](long failAt) {
        // Every step runs again.
        w.UpdateResultsState(0);
        w.WriteSetupPageFromSettings();
        testsupport::AllocationFault fault(failAt, &testsupport::SpendReserveAtRefusal);
        w.Simulate_RunALL->trigger();
        fired = fault.Fired();
        return fault.Seen();
    };
    const std::vector<int> done{1, 1, 1, 0};
    // Counted on the second run: the first one makes what the program keeps.
    run(0);
    const long total = run(0);
    ASSERT_TRUE(dialogs.shown.empty()) << dialogs.Texts().join('|').toStdString();
    ASSERT_EQ(Flags(), done);
    ASSERT_GT(total, 100);
    const testsupport::HeldReserve reserve;
    ASSERT_TRUE(reserve.Taken());
    const std::size_t wires = ModelWireList->WireCount();
    const std::uint16_t segments = ModelWireList->Total();
    int said = 0;
    int stopped = 0;
    // At most some 500 points, spread over the whole run.
    for (long n = 1; n <= total; n += std::max(1L, total / 500)) {
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(::testing::Message()
                         << "request " << n << " of " << total << ", refusal " << round);
            dialogs.shown.clear();
            failures.clear();
            run(n);
            // Qt's own requests (counted, never refused) vary with the turns
            // of the event loops: a run may make no request of its own from
            // the n-th on.
            if (!fired)
                continue;
            ASSERT_FALSE(processing->isVisible());
            for (const QString& text : dialogs.Texts())
                EXPECT_TRUE(text.startsWith("Not enough memory")) << text.toStdString();
            for (const QString& text : failures)
                EXPECT_EQ(text, "Not enough memory.");
            if (!failures.isEmpty()) {
                // A step ended as a memory stop, with its notice.
                ++stopped;
                EXPECT_TRUE(dialogs.Texts().contains(
                    "Not enough memory at 300 MHz: the system refused the memory the step needs, "
                    "and the run has ended without results."))
                    << dialogs.Texts().join('|').toStdString();
                EXPECT_NE(Flags(), done);
            }
            said += dialogs.shown.empty() ? 0 : 1;
            EXPECT_TRUE(reserve.Held());
            EXPECT_EQ(ModelWireList->WireCount(), wires);
            EXPECT_EQ(ModelWireList->Total(), segments);
            if (::testing::Test::HasFailure())
                return;
        }
    }
    EXPECT_GT(said, 0);
    EXPECT_GT(stopped, 0);
    EXPECT_EQ(reserve.RefusalsWithoutReserve(), 0);
    dialogs.shown.clear();
    run(0);
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Texts().join('|').toStdString();
    EXPECT_EQ(Flags(), done);
}

namespace {

// A deck of a dipole and its coincident copy: the notes name the pair once
// on import and once more before the run; the step ends in the failure
// display and a box naming the frequency, with no result flagged, no result
// file left and the model as it was.
TEST_F(RunCommandTest, CoincidentWiresAreNamedAndTheirRunEndsInTheBox)
{
    TForm_Main& w = StartRun();
    const QString deck = QDir(Folder()).filePath("coincident.nec");
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELMOR_TEST_DATA_DIR "/nec/coincident_copy.nec"), deck));
    dialogs.QueueFile(deck, 2);
    w.File_ImportWiresNEC->trigger();
    ASSERT_EQ(ModelWireList->WireCount(), 2u);
    const QString note = "1 pair of wires coincides or overlaps: 1-2. Their currents cannot be "
                         "told apart: delete or move one wire of each pair.";
    EXPECT_EQ(w.MemoSide->toPlainText().count(note), 1) << w.MemoSide->toPlainText().toStdString();
    ASSERT_EQ(AppSettings.FrequencyCount, 1);
    ASSERT_EQ(AppSettings.Frequencies[0], 3e8);
    AppSettings.FrequencyUnitFactor = 1e-6;
    std::snprintf(AppSettings.FrequencyUnitText, sizeof AppSettings.FrequencyUnitText, "MHz");
    const std::size_t boxesBefore = dialogs.shown.size();

    QStringList seen;
    onTick = [&] {
        if (processing->isVisible() && processing->Button_Abort->text() == "Cancel") {
            seen << processing->windowTitle() << processing->Label_Progress->text();
            processing->Button_Abort->click();
        }
    };
    EXPECT_EQ(Run(&TForm_Main::Simulate_RunCurrentsExecute), 1u);
    EXPECT_EQ(seen, (QStringList{"Failure in Process", "Matrix [Z] is singular"}));
    EXPECT_EQ(w.MemoSide->toPlainText().count(note), 2);
    EXPECT_EQ(w.MemoSide->toPlainText().count("coincides or overlaps"), 2);
    ASSERT_EQ(dialogs.shown.size(), boxesBefore + 1);
    EXPECT_EQ(dialogs.shown.back().text,
              "Matrix [Z] is singular at 300 MHz: the currents of the model cannot be computed, "
              "and the run has ended without results. Coincident or overlapping wires are the "
              "usual cause; the notes name those found.");
    EXPECT_EQ(Flags(), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(AppSettings.NgfReady, 0);
    EXPECT_FALSE(Exists("current.tmp"));
    EXPECT_FALSE(Exists("ngf.tmp"));
    EXPECT_EQ(ModelWireList->WireCount(), 2u);
    EXPECT_EQ(ModelWireList->Total(), 42);
    EXPECT_TRUE(IsEnabled("RunCurrents1"));
}

}  // namespace

// ---------------------------------------------------------------------------
// Abort
// ---------------------------------------------------------------------------

const QString kEndAfterAbort = QStringLiteral(
    "The simulation was aborted: VELMOR ends now and starts the recovery program vl_rescue. In "
    "the dialog that follows you can first save the project under a new name; Cancel there ends "
    "VELMOR without saving.");

class AbortRunTest : public RunCommandTest {
protected:
    void SetUp() override
    {
        RunCommandTest::SetUp();
        gFillEntered = false;
        gHeldRun = nullptr;
        gHoldThroughStop = false;
        gFillReleased = false;
        gEngineFreeSpace = EngineElementRoutines().FreeSpace;
    }

    // Holds the currents fill until the abort stops it.
    void HoldTheFill()
    {
        MatrixElementRoutines held = EngineElementRoutines();
        held.FreeSpace = &HeldElement;
        scoped = std::make_unique<ScopedElementRoutines>(held);
    }

    // Clicks "Abort" as soon as the window is up (with `waitForFill`, once
    // the fill has begun).
    void AbortWhenRunning(bool waitForFill)
    {
        onTick = [this, waitForFill] {
            if (aborted || !processing->isVisible() ||
                processing->Button_Abort->text() != "Abort" || (waitForFill && !gFillEntered))
                return;
            aborted = true;
            abortedInMode = AppSettings.SimulationMode;
            openAtAbort = OpenResultFiles();
            processing->Button_Abort->click();
        };
    }

    // The result files of the work folder that this process holds open (by
    // the solver thread or anyone else), in ResultFile order.
    std::vector<ResultFile> OpenResultFiles() const
    {
        std::vector<std::filesystem::path> held;
        std::error_code e;
        for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", e)) {
            const std::filesystem::path target = std::filesystem::read_symlink(fd.path(), e);
            if (!e)
                held.push_back(target);
        }
        std::vector<ResultFile> open;
        const std::filesystem::path folder = std::filesystem::canonical(Folder().toStdString(), e);
        for (std::size_t f = 0; f < kResultFileCount; ++f) {
            const auto path = folder / ResultFileNameOf(static_cast<ResultFile>(f));
            if (std::find(held.begin(), held.end(), path) != held.end())
                open.push_back(static_cast<ResultFile>(f));
        }
        return open;
    }

    // Waits for the end of the aborted thread, which closes its files.
    static void WaitForTheAbortedThread()
    {
        if (Thread_MatrixFilling* t = CurrentSolverThread())
            t->WaitFor();
    }

    struct ModelState {
        std::size_t wires;
        std::uint16_t lines;
        std::vector<double> radii;
        bool operator==(const ModelState&) const = default;
    };
    static ModelState State()
    {
        ModelState s{ModelWireList->WireCount(), ModelTransLineList->Count(), {}};
        for (const Wire* w = ModelWireList->Head(); w != nullptr; w = w->Next)
            s.radii.push_back(w->EquivalentRadius);
        return s;
    }

    std::unique_ptr<ScopedElementRoutines> scoped;
    bool aborted = false;
    int abortedInMode = -1;
    std::vector<ResultFile> openAtAbort;
};

TEST_F(AbortRunTest, AbortInTheCurrentsStepEndsTheProgramAfterStartingRecovery)
{
    TForm_Main& w = StartRun();
    Wire* coated = AddLinearWire(0.0, 5, 2e-4);
    AddSourceTo(coated, 2, SourceKind::Voltage);
    w.UpdateResultsState(0);
    Touch("velmorundo.emm");
    const ModelState before = State();
    AppSettings.AskAbort = 1;
    dialogs.QueueAnswer(platform::MessageResult::Yes);
    dialogs.QueueFileCancel();  // Save As, once it asks for a name
    HoldTheFill();
    AbortWhenRunning(true);

    Run(&TForm_Main::Simulate_RunALLExecute);
    ASSERT_TRUE(aborted);
    EXPECT_EQ(abortedInMode, 0);
    EXPECT_EQ(openAtAbort, std::vector<ResultFile>{ResultFile::Current});
    // The question, then the box that says why Save As follows.
    EXPECT_EQ(dialogs.Texts(),
              QStringList({"Are you sure you want to abort this simulation?", kEndAfterAbort}));
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].kind, platform::MessageKind::Information);
    ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_TRUE(dialogs.fileDialogs[0].save);
    // The program's own files are never offered as projects.
    EXPECT_TRUE(dialogs.fileDialogs[0].request.hiddenFiles.contains(
        QDir(Folder()).filePath("velmorundo.emm")));
    EXPECT_EQ(closes, std::vector<int>{mrCancel});
    EXPECT_EQ(State(), before);
    WaitForTheAbortedThread();
    EXPECT_TRUE(OpenResultFiles().empty()) << "the stopped thread closed its files";
    ASSERT_EQ(launches.started.size(), 1u);
    EXPECT_EQ(QFileInfo(launches.started[0].program).fileName(), "vl_rescue");
    EXPECT_EQ(launches.started[0].workingFolder, QDir::toNativeSeparators(Folder()));
    EXPECT_TRUE(launches.started[0].arguments.isEmpty());
    EXPECT_EQ(QDir::currentPath(), QDir(Folder()).absolutePath());
    EXPECT_TRUE(w.EndRequested);
    EXPECT_FALSE(w.Simulate_RunALL->isChecked());
    // The chain stopped there; what the run left stays in the work folder.
    EXPECT_FALSE(Exists("Ephi.tmp"));
    EXPECT_TRUE(Exists("current.tmp"));
    EXPECT_TRUE(Exists("velmorundo.emm"));
    EXPECT_EQ(Flags(), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(AbortRunTest, AbortInTheFarFieldStepClosesItsFourFiles)
{
    TForm_Main& w = StartRun();
    AddDipole();
    // Enough directions and frequencies that the step is still running when
    // the click comes.
    std::vector<double> frequencies;
    for (int i = 0; i < 40; ++i)
        frequencies.push_back(2.5e8 + 2.5e6 * i);
    SetFrequencies(frequencies);
    Run(&TForm_Main::Simulate_RunCurrentsExecute);
    ASSERT_EQ(AppSettings.CurrentsDone, 1);
    AppSettings.PhiStep = kPi / 360.0;
    AppSettings.PhiStop = 2.0 * kPi;
    AppSettings.ThetaStep = kPi / 360.0;
    const QByteArray currents = Bytes("current.tmp");
    AbortWhenRunning(false);

    Run(&TForm_Main::Simulate_RunFarFieldExecute);
    ASSERT_TRUE(aborted);
    EXPECT_EQ(abortedInMode, 1);
    EXPECT_EQ(openAtAbort, (std::vector<ResultFile>{ResultFile::Current, ResultFile::Ephi,
                                                    ResultFile::Etheta, ResultFile::Poynting}));
    WaitForTheAbortedThread();
    EXPECT_TRUE(OpenResultFiles().empty()) << "the stopped thread closed its files";
    EXPECT_EQ(dialogs.Texts(), QStringList({kEndAfterAbort})) << "AskAbort clear";
    EXPECT_TRUE(w.EndRequested);
    EXPECT_EQ(launches.started.size(), 1u);
    EXPECT_EQ(Flags(), (std::vector<int>{1, 0, 0, 0}));
    EXPECT_EQ(Bytes("current.tmp"), currents);
    EXPECT_TRUE(Exists("Ephi.tmp"));
}

// Abort in each of the four steps with no recovery program to start (not
// installed, or no resources to start it): the program stays open with the
// model as before the run, Undo goes back to the snapshot taken before, and
// the same step runs again to its end.
TEST_F(AbortRunTest, WithoutARecoveryProgramTheProgramStaysOpen)
{
    TForm_Main& w = StartRun();
    AddDipole();
    ASSERT_EQ(Run(&TForm_Main::Simulate_RunCurrentsExecute), 1u);
    launches.result = false;
    struct Case {
        const char* name;
        int mode;
        void (TForm_Main::*command)(QObject*);
        platform::StartOutcome failure;
    };
    const Case cases[] = {
        {"currents, not installed", 0, &TForm_Main::Simulate_RunCurrentsExecute,
         platform::StartOutcome::NotStarted},
        {"currents, no resources", 0, &TForm_Main::Simulate_RunCurrentsExecute,
         platform::StartOutcome::OutOfResources},
        {"far field", 1, &TForm_Main::Simulate_RunFarFieldExecute,
         platform::StartOutcome::NotStarted},
        {"near E", 2, &TForm_Main::Simulate_RunEFieldExecute, platform::StartOutcome::NotStarted},
        {"near H", 3, &TForm_Main::Simulate_RunHFieldExecute, platform::StartOutcome::NotStarted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The snapshot Undo goes back to: the model before a second dipole.
        ASSERT_TRUE(w.WriteUndoSnapshot());
        w.EnableUndo();
        AddLinearWire(3.0, 5);
        if (c.mode == 0) {
            w.UpdateResultsState(0);
        } else {
            ASSERT_EQ(Run(&TForm_Main::Simulate_RunCurrentsExecute), 1u);
            // Enough points that the field step still runs when the click comes.
            std::vector<double> frequencies;
            for (int i = 0; i < 40; ++i)
                frequencies.push_back(2.5e8 + 2.5e6 * i);
            SetFrequencies(frequencies);
            AppSettings.PhiStep = AppSettings.ThetaStep = kPi / 360.0;
            AppSettings.PhiStop = 2.0 * kPi;
            AppSettings.NearXCount = AppSettings.NearYCount = 300;
        }
        const ModelState before = State();
        closes.clear();
        launches.started.clear();
        launches.failure = c.failure;
        // A program that cannot start for want of resources is there: the
        // offer to save comes, as the program was to end.
        launches.installed = c.failure == platform::StartOutcome::OutOfResources;
        dialogs.shown.clear();
        dialogs.fileDialogs.clear();
        aborted = false;
        gFillEntered = false;
        gHeldRun = nullptr;
        if (c.mode == 0)
            HoldTheFill();
        AbortWhenRunning(c.mode == 0);
        Run(c.command);
        // The stopped thread may still be in its fill: the element routines
        // stay until it has ended.
        WaitForTheAbortedThread();
        scoped.reset();
        onTick = nullptr;
        ASSERT_TRUE(aborted);
        EXPECT_EQ(abortedInMode, c.mode);
        // A program that is not there is not started.
        EXPECT_EQ(launches.started.size(), launches.installed ? 1u : 0u);
        EXPECT_FALSE(w.EndRequested);
        // Nothing is offered where the program stays open. (The field
        // cases' frequencies, set past the currents', give boxes of their own.)
        EXPECT_EQ(dialogs.Texts().contains(kEndAfterAbort), launches.installed)
            << dialogs.Texts().join('|').toStdString();
        EXPECT_EQ(dialogs.fileDialogs.size(), launches.installed ? 1u : 0u);
        EXPECT_EQ(closes, std::vector<int>{mrCancel});
        EXPECT_EQ(State(), before);
        EXPECT_EQ(Flags()[static_cast<std::size_t>(c.mode)], 0);

        // A second run of the step completes.
        SetFrequencies({3e8});
        AppSettings.PhiStep = kPi / 2.0;
        AppSettings.PhiStop = kPi;
        AppSettings.ThetaStep = kPi / 4.0;
        AppSettings.NearXCount = 2;
        AppSettings.NearYCount = 1;
        if (c.mode != 0) {
            ASSERT_EQ(Run(&TForm_Main::Simulate_RunCurrentsExecute), 1u);
        }
        EXPECT_EQ(Run(c.command), 1u);
        EXPECT_EQ(Flags()[static_cast<std::size_t>(c.mode)], 1);

        // Undo still takes the model back to the snapshot.
        EXPECT_TRUE(w.Edit_Undo->isEnabled());
        w.Edit_UndoExecute(nullptr);
        EXPECT_EQ(ModelWireList->WireCount(), 1u);
    }
}

// The offer made before the program ends: a name given saves the model and
// the program ends; a save that fails, or a name that is the program's own
// undo copy, keeps the program open with the model.
TEST_F(AbortRunTest, TheOfferSavesOrKeepsTheProgramOpen)
{
    struct Case {
        const char* name;
        const char* file;     // given in the Save As dialog
        const char* blocked;  // a folder of this name is in the way, or none
        bool ends;
        QString error;  // the start of the box after the offer's, or none
    };
    const Case cases[] = {
        {"save failed", "Failed.emm", "Failed.wre.new~", false, "Can't save file \""},
        {"own undo copy", "velmorundo.emm", nullptr, false,
         "Can't save file \"" +
             QDir::toNativeSeparators(QDir(Folder()).filePath("velmorundo.emm")) +
             "\": VELMOR keeps its undo copy under that name in its work folder; nothing was "
             "saved. Choose another name."},
        // Last: the program then ends (the loops run again at the test's end).
        {"saved", "Aborted.emm", nullptr, true, QString()},
    };
    TForm_Main& w = StartRun();
    AddDipole();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.blocked) {
            ASSERT_TRUE(QDir(Folder()).mkdir(QString::fromLatin1(c.blocked)));
        }
        const ModelState before = State();
        w.EndRequested = false;
        launches.started.clear();
        dialogs.shown.clear();
        aborted = false;
        gFillEntered = false;
        gHeldRun = nullptr;
        dialogs.QueueFile(QDir(Folder()).filePath(QString::fromLatin1(c.file)));
        HoldTheFill();
        AbortWhenRunning(true);
        Run(&TForm_Main::Simulate_RunCurrentsExecute);
        WaitForTheAbortedThread();
        scoped.reset();
        onTick = nullptr;
        ASSERT_TRUE(aborted);
        const QStringList texts = dialogs.Texts();
        ASSERT_GE(texts.size(), 1);
        EXPECT_EQ(texts[0], kEndAfterAbort);
        EXPECT_EQ(w.EndRequested, c.ends);
        EXPECT_EQ(launches.started.size(), c.ends ? 1u : 0u);
        EXPECT_EQ(State(), before);
        if (c.ends) {
            EXPECT_EQ(texts.size(), 1);
            EXPECT_TRUE(Exists(QString::fromLatin1(c.file)));
        } else {
            // The box of the failure comes last.
            ASSERT_GE(texts.size(), 2) << texts.join('|').toStdString();
            EXPECT_EQ(dialogs.shown.back().kind, platform::MessageKind::Error);
            EXPECT_TRUE(texts.back().startsWith(c.error)) << texts.back().toStdString();
            EXPECT_FALSE(Exists(QString::fromLatin1(c.file).replace(".emm", ".txt")))
                << "no project was written";
        }
    }
}

// The workspace is repainted over and over while each of the four steps
// runs (a port model whose currents step adds a termination wire and line,
// coated radii): every picture shows the model as it was before the run.
// Run under ThreadSanitizer this is the race check of the solver thread
// against the screen.
TEST_F(AbortRunTest, RepaintsDuringEveryStepShowTheModelAsItWas)
{
    TForm_Main& w = StartRun();
    Wire* a = AddLinearWire(0.0, 5, 2e-4);
    Wire* b = AddLinearWire(5.0, 5, 2e-4);
    AddSourceTo(a, 2, SourceKind::Current);
    AddPortMarker(a, 2);
    AddPortMarker(b, 2);
    auto line = std::make_unique<TransLine>();
    line->Set(SegmentCentre(a, 2), SegmentCentre(b, 2), 1, 1, 0, 50.0, 1.0, 0.3, 0.0, 0.0, 0.0, 0.0,
              complexd{}, complexd{});
    ModelTransLineList->Append(std::move(line));
    w.UpdateResultsState(0);
    AppSettings.CalculateHfield = 1;
    AppSettings.NearXCount = AppSettings.NearYCount = 40;
    AppSettings.PhiStep = AppSettings.ThetaStep = kPi / 90.0;
    AppSettings.PhiStop = 2.0 * kPi;
    SetFrequencies({2.9e8, 3e8, 3.1e8});

    auto picture = [&w] {
        platform::RecordingCanvas canvas;
        w.PaintWorkspace(canvas, 400, 300);
        return canvas.ops.size();
    };
    const ModelState before = State();
    const std::size_t opsBefore = picture();
    ASSERT_GT(opsBefore, 0u);
    std::vector<int> paintedInMode(4, 0);
    std::vector<ModelState> seen;
    std::vector<std::size_t> ops;
    HoldTheFill();
    onTick = [&] {
        if (!processing->isVisible() || processing->Button_Abort->text() != "Abort")
            return;
        w.Resize1Click(nullptr);
        seen.push_back(State());
        const int mode = AppSettings.SimulationMode;
        if (mode == 0)
            ops.push_back(picture());
        if (++paintedInMode[static_cast<std::size_t>(mode)] >= 20)
            gFillReleased = true;
    };
    Run(&TForm_Main::Simulate_RunALLExecute);
    scoped.reset();
    EXPECT_EQ(Flags(), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_GE(paintedInMode[0], 20) << "repainted while the currents step ran";
    for (const ModelState& state : seen)
        EXPECT_EQ(state, before);
    for (std::size_t n : ops)
        EXPECT_EQ(n, opsBefore) << "no termination wire or line drawn";
    EXPECT_EQ(State(), before);
}

// A progress window that presses its own "Abort" when a given phase starts
// running: the abort comes in that phase whatever the speed of the machine
// (the thread's calls reach the window in the order issued, and the abort
// cuts off all that follows, even calls already waiting).
class AbortingProcessing : public TForm_Processing {
public:
    using TForm_Processing::TForm_Processing;
    void SetPhaseState(int phase, int state) override
    {
        TForm_Processing::SetPhaseState(phase, state);
        if (phase == abortPhase && state == PhaseState::Running && !aborted) {
            aborted = true;
            abortedInMode = AppSettings.SimulationMode;
            Button_Abort->click();
            // What the aborted window shows before it closes.
            caption = windowTitle();
            label = Label_Progress->text();
            finished = PhaseImage(ProcessingPhase::PhaseFinished);
            running = 0;
            for (int i = 0; i < ProcessingPhase::Count; ++i)
                running += PhaseImage(i) == PhaseState::Running ? 1 : 0;
        }
    }
    int abortPhase = -1;
    bool aborted = false;
    int abortedInMode = -1;
    QString caption;
    QString label;
    int finished = -1;
    int running = -1;
};

// Abort in each phase of Run ALL, the program staying open (no recovery
// program): the window, until "OK", and the notes say that the simulation was aborted,
// no later step of the chain runs, and the next Run ALL computes the steps
// not done.
TEST_F(AbortRunTest, AbortInEachPhaseOfRunAllEndsTheChain)
{
    struct Case {
        const char* name;
        int phase;
        int mode;                 // the step aborted
        std::vector<int> closes;  // the windows' results
        std::vector<int> after;   // CurrentsDone, FarFieldDone, NearEDone, NearHDone
        const char* notDone;
        std::vector<const char*> absent;  // result files of steps never started
    };
    const Case cases[] = {
        {"currents fill",
         ProcessingPhase::PhaseWireElements,
         0,
         {mrCancel},
         {0, 0, 0, 0},
         "Currents, Far-Field, Near E-Field, Near H-Field",
         {"Ephi.tmp", "Efield.tmp", "Hfield.tmp"}},
        {"solve",
         ProcessingPhase::PhaseSolve,
         0,
         {mrCancel},
         {0, 0, 0, 0},
         "Currents, Far-Field, Near E-Field, Near H-Field",
         {"Ephi.tmp", "Efield.tmp", "Hfield.tmp"}},
        {"far field",
         ProcessingPhase::PhaseFarField,
         1,
         {mrOk, mrCancel},
         {1, 0, 0, 0},
         "Far-Field, Near E-Field, Near H-Field",
         {"Efield.tmp", "Hfield.tmp"}},
        {"near E field",
         ProcessingPhase::PhaseNearE,
         2,
         {mrOk, mrOk, mrCancel},
         {1, 1, 0, 0},
         "Near E-Field, Near H-Field",
         {"Hfield.tmp"}},
        {"near H field",
         ProcessingPhase::PhaseNearH,
         3,
         {mrOk, mrOk, mrOk, mrCancel},
         {1, 1, 1, 0},
         "Near H-Field",
         {}},
    };
    TForm_Main& w = StartRun();
    delete processing;
    auto* aborting = new AbortingProcessing(&w);
    processing = aborting;
    QObject::connect(processing, &QDialog::finished,
                     [this](int result) { closes.push_back(result); });
    AddDipole();
    AppSettings.CalculateHfield = 1;
    launches.installed = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.UpdateResultsState(0);
        for (const char* name : {"Ephi.tmp", "Efield.tmp", "Hfield.tmp"})
            QFile::remove(QDir(Folder()).filePath(name));
        w.MemoSide->clear();
        closes.clear();
        dialogs.shown.clear();
        aborting->aborted = false;
        aborting->caption.clear();
        aborting->abortPhase = c.phase;
        okClicks = 0;
        QStringList waited;  // the captions of the windows that waited for "OK"
        onTick = [&] {
            if (processing->isVisible() && processing->Button_Abort->text() == "OK")
                waited << processing->windowTitle() + " / " + processing->Label_Progress->text();
        };

        Run(&TForm_Main::Simulate_RunALLExecute);
        onTick = nullptr;
        WaitForTheAbortedThread();
        // The aborted run is shown until "OK"; no window before it waited.
        EXPECT_EQ(waited, QStringList{"Process Aborted / The simulation was aborted."});
        EXPECT_EQ(okClicks, 1);
        ASSERT_TRUE(aborting->aborted);
        EXPECT_EQ(aborting->abortedInMode, c.mode);
        EXPECT_EQ(aborting->caption, "Process Aborted");
        EXPECT_EQ(aborting->label, "The simulation was aborted.");
        EXPECT_EQ(aborting->finished, PhaseState::NotInRun);
        EXPECT_EQ(aborting->running, 0);
        EXPECT_EQ(processing->windowTitle(), "Process Aborted") << "nothing shown after it";
        EXPECT_EQ(closes, c.closes);
        EXPECT_EQ(Flags(), c.after);
        for (const char* name : c.absent)
            EXPECT_FALSE(Exists(name)) << name << ": a later step ran";
        EXPECT_EQ(w.MemoSide->toPlainText(),
                  QStringLiteral("The simulation was aborted: %1 not computed.")
                      .arg(QString::fromLatin1(c.notDone)));
        EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Texts().join('|').toStdString();
        EXPECT_FALSE(w.EndRequested);
        EXPECT_FALSE(w.Simulate_RunALL->isChecked());

        // The next Run ALL computes what is missing, and only that.
        aborting->abortPhase = -1;
        closes.clear();
        const std::size_t missing =
            static_cast<std::size_t>(std::count(c.after.begin(), c.after.end(), 0));
        EXPECT_EQ(Run(&TForm_Main::Simulate_RunALLExecute), missing);
        // The window of the next run is no longer the aborted one's: each
        // step closes with the OK result.
        EXPECT_EQ(closes, std::vector<int>(missing, mrOk));
        EXPECT_EQ(Flags(), (std::vector<int>{1, 1, 1, 1}));
        // The notes end with the run that completed, not with the abort.
        EXPECT_EQ(w.MemoSide->toPlainText(),
                  QStringLiteral("The simulation was aborted: %1 not computed.\n"
                                 "The simulation was completed: %1 computed.")
                      .arg(QString::fromLatin1(c.notDone)));
    }
}

// The single step commands and the two other chains note an abort with the
// steps of their own that are not done.
TEST_F(AbortRunTest, EveryRunCommandNotesItsAbortedSteps)
{
    struct Case {
        const char* name;
        void (TForm_Main::*command)(QObject*);
        bool currentsFirst;
        int phase;
        const char* notDone;
    };
    const Case cases[] = {
        {"Run Currents", &TForm_Main::Simulate_RunCurrentsExecute, false,
         ProcessingPhase::PhaseSolve, "Currents"},
        {"Run Far-Field", &TForm_Main::Simulate_RunFarFieldExecute, true,
         ProcessingPhase::PhaseFarField, "Far-Field"},
        {"Run Near E-Field", &TForm_Main::Simulate_RunEFieldExecute, true,
         ProcessingPhase::PhaseNearE, "Near E-Field"},
        {"Run Near H-Field", &TForm_Main::Simulate_RunHFieldExecute, true,
         ProcessingPhase::PhaseNearH, "Near H-Field"},
        {"Currents and Far-Field in the currents", &TForm_Main::Simulate_RunCurrentsFarFieldExecute,
         false, ProcessingPhase::PhaseSolve, "Currents, Far-Field"},
        {"Currents and Far-Field in the far field",
         &TForm_Main::Simulate_RunCurrentsFarFieldExecute, false, ProcessingPhase::PhaseFarField,
         "Far-Field"},
        {"Currents and Near-Field in the near E field",
         &TForm_Main::Simulate_RunCurrentsNearFieldExecute, false, ProcessingPhase::PhaseNearE,
         "Near E-Field, Near H-Field"},
    };
    TForm_Main& w = StartRun();
    delete processing;
    auto* aborting = new AbortingProcessing(&w);
    processing = aborting;
    AddDipole();
    AppSettings.CalculateHfield = 1;
    launches.installed = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.UpdateResultsState(0);
        aborting->abortPhase = -1;
        if (c.currentsFirst)
            Run(&TForm_Main::Simulate_RunCurrentsExecute);
        w.MemoSide->clear();
        aborting->aborted = false;
        aborting->abortPhase = c.phase;
        Run(c.command);
        WaitForTheAbortedThread();
        ASSERT_TRUE(aborting->aborted);
        EXPECT_EQ(w.MemoSide->toPlainText(),
                  QStringLiteral("The simulation was aborted: %1 not computed.")
                      .arg(QString::fromLatin1(c.notDone)));
        // The same command run to its end computes those steps and says so
        // after the abort's line.
        aborting->abortPhase = -1;
        Run(c.command);
        EXPECT_EQ(w.MemoSide->toPlainText(),
                  QStringLiteral("The simulation was aborted: %1 not computed.\n"
                                 "The simulation was completed: %1 computed.")
                      .arg(QString::fromLatin1(c.notDone)));
    }
}

// With the recovery program installed (a stand-in script in the program's
// folder, a temporary one here: the build folder may be read-only), the
// abort starts it in the work folder and the program ends.
TEST_F(AbortRunTest, InstalledRecoveryProgramIsStartedAndTheProgramEnds)
{
    QTemporaryDir programs;
    ASSERT_TRUE(programs.isValid());
    platform::ScopedExecutableFolder programFolder(programs.path());
    const QString program = platform::SuiteProgramPath(QStringLiteral("vl_rescue"));
    ASSERT_EQ(program, QDir(programs.path()).filePath(QStringLiteral("vl_rescue")));
    {
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\npwd > rescue-started.txt\n");
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    platform::QtLaunchResponder real;
    platform::ScopedLaunchResponder realGuard(real);

    TForm_Main& w = StartRun();
    AddDipole();
    HoldTheFill();
    AbortWhenRunning(true);
    Run(&TForm_Main::Simulate_RunCurrentsExecute);
    ASSERT_TRUE(aborted);
    EXPECT_TRUE(w.EndRequested);
    const QString marker = QDir(Folder()).filePath(QStringLiteral("rescue-started.txt"));
    for (int i = 0; i < 5000 && QFileInfo(marker).size() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    QFile started(marker);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly)) << "the stand-in was started";
    EXPECT_EQ(QDir(QString::fromLocal8Bit(started.readAll()).trimmed()).canonicalPath(),
              QDir(Folder()).canonicalPath());
}

}  // namespace

namespace {

// The model as Save writes it to the wire file.
std::string SavedWireBytes()
{
    std::ostringstream bytes;
    platform::BinaryWriter out(bytes);
    WriteWireFile(out, *ModelWireList, *ModelTransLineList, true);
    return bytes.str();
}

struct ListedSource {
    const char* label;
    std::int32_t kind;
    double phase;
    bool onPort;  // the driven end of a line between two dipoles
    friend void PrintTo(const ListedSource& c, std::ostream* os) { *os << c.label; }
};

class InputListAfterRun : public RunCommandTest,
                          public ::testing::WithParamInterface<ListedSource> {};

// A run stores each source's voltage in the model (the wire file carries it);
// the input impedance list works out the same voltages again from the
// currents, so showing it after a run leaves every byte of the file alone.
TEST_P(InputListAfterRun, LeavesTheWireFileAsTheRunLeftIt)
{
    const ListedSource& c = GetParam();
    TForm_Main& w = StartRun();
    SetFrequencies({2.5e8, 3e8});
    if (c.onPort) {
        AddPortModel();
    } else {
        AddSourceTo(AddLinearWire(0.0, 5), 2, c.kind);
        window->UpdateResultsState(0);
    }
    WireSource& source = *ModelWireList->Head()->Sources;
    source.Amplitude = 25.0;
    source.Phase = c.phase;
    source.R = c.onPort ? 0.0 : 50.0;
    source.LCX = c.onPort ? 0.0 : 1e-8;
    source.ImpedanceKind = LoadKind::SeriesRL;
    ASSERT_EQ(Run(&TForm_Main::Simulate_RunCurrentsExecute), 1u);
    ASSERT_EQ(AppSettings.CurrentsDone, 1);
    const std::string run = SavedWireBytes();

    TForm_List list;
    w.BulkRunInProgress = true;
    EXPECT_TRUE(w.ListInputImpedances());
    w.BulkRunInProgress = false;
    EXPECT_EQ(list.windowTitle(), "Input Impedance List");
    EXPECT_TRUE(SavedWireBytes() == run) << "the list changed the wire file";
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Texts().join('|').toStdString();
}

const ListedSource kListedSources[] = {
    {"voltage_source", SourceKind::Voltage, 0.0, false},
    {"voltage_source_with_phase", SourceKind::Voltage, 0.5, false},
    {"current_source_through_its_impedance", SourceKind::Current, 0.25, false},
    {"voltage_source_on_a_line_port", SourceKind::Voltage, 0.0, true},
};
INSTANTIATE_TEST_SUITE_P(Sources, InputListAfterRun, ::testing::ValuesIn(kListedSources),
                         [](const auto& info) {
                             return testsupport::TestNamePart(info.param.label);
                         });

}  // namespace
