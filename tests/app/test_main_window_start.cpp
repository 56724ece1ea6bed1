// Start of a new session: project name, leftover files, the texts of the
// pages, the initial view and the state of the commands.
#include "main_window_fixture.h"

#include "app/Forms.h"
#include "app/Startup.h"
#include "app/TForm_About.h"
#include "dialogs/curves/DrawingHost.h"
#include "model/SceneObjects.h"
#include "platform/FileOps.h"
#include "platform/FolderLock.h"
#include "platform/MemoryReserve.h"
#include "settings/ConfigFile.h"
#include "settings/DisplayUnits.h"
#include "support/AllocationFault.h"
#include "support/FaultyFileOps.h"
#include "support/TestNames.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>

namespace {

struct NamingCase {
    std::vector<const char*> present;
    const char* caption;
};

class ProjectNaming : public MainWindowTest, public ::testing::WithParamInterface<NamingCase> {};

TEST_P(ProjectNaming, FirstFreeNumberNamesTheProject)
{
    for (const char* name : GetParam().present)
        Touch(QString::fromLatin1(name));
    TForm_Main& w = Start();
    EXPECT_EQ(w.windowTitle().toStdString(), GetParam().caption);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, ProjectNaming,
    ::testing::Values(NamingCase{{}, "VELMOR - Project1"},
                      NamingCase{{"Project1.emm", "Project2.emm"}, "VELMOR - Project3"},
                      NamingCase{{"Project2.emm"}, "VELMOR - Project1"},
                      NamingCase{{"Project1.wre", "Project1.txt"}, "VELMOR - Project1"}),
    [](const auto& info) {
        std::string files;
        for (const char* f : info.param.present)
            files += std::string(f) + " ";
        return testsupport::TestNamePart(files.empty() ? "no files" : files);
    });

TEST_F(MainWindowTest, StartDeletesTheLeftoverFilesAndKeepsTheUndoSnapshot)
{
    const std::vector<QString> leftovers = {
        "current.tmp", "Ephi.tmp",   "Etheta.tmp", "Poynting.tmp", "Zavuz.tmp",
        "ngf.tmp",     "Efield.tmp", "Hfield.tmp", "Adata.tmp",    "Bdata.tmp",
        "Cdata.tmp",   "Ddata.tmp",  "Edata.tmp",  "Fdata.tmp",
    };
    for (const QString& name : leftovers)
        Touch(name);
    Touch(QStringLiteral("velmorundo.emm"));
    Touch(QStringLiteral("velmorundo.wre"));

    Start();

    for (const QString& name : leftovers)
        EXPECT_FALSE(Exists(name)) << name.toStdString();
    EXPECT_TRUE(Exists(QStringLiteral("velmorundo.emm")));
    EXPECT_TRUE(Exists(QStringLiteral("velmorundo.wre")));
    const QByteArray folder = QFile::encodeName(QDir::currentPath());
    EXPECT_EQ(std::string(AppSettings.WorkFolder), folder.toStdString());
    EXPECT_EQ(std::string(AppSettings.ProjectFolder), folder.toStdString());
    EXPECT_EQ(std::string(AppSettings.ProjectName), "Project1");
}

TEST_F(MainWindowTest, WithoutConfigurationThePagesShowTheDefaults)
{
    TForm_Main& w = Start();
    struct Expect {
        QString text;
        const char* want;
    };
    const std::vector<Expect> texts = {
        {w.Setup->ControlsForTests().Edit_FreqSingle->text(), "300"},
        {w.Setup->ControlsForTests().Label_Wavelength->text(), "0.999308"},
        {w.Setup->ControlsForTests().Label_WLUnit->text(), "m"},
        {w.Setup->ControlsForTests().Edit_QuadTol->text(), "0.1"},
        {w.Setup->ControlsForTests().Edit_FreqStart->text(), "100"},
        {w.Setup->ControlsForTests().Edit_FreqStep->text(), "100"},
        {w.Setup->ControlsForTests().Edit_FreqStop->text(), "500"},
        {w.Setup->ControlsForTests().Edit_RadialsLength->text(), "0.25"},
        {w.Setup->ControlsForTests().Edit_RadialsRadius->text(), "1"},
        {w.Setup->ControlsForTests().Edit_GConduct->text(), "0.005"},
        {w.Setup->ControlsForTests().Edit_SlabThickness->text(), "0.01"},
        {w.Setup->ControlsForTests().Edit_SlabLx->text(), "2"},
        {w.Setup->ControlsForTests().Edit_Distance->text(), "1"},
        {w.Setup->ControlsForTests().Label_FarFieldOrigin->text(), "Origin [m]"},
        {w.Setup->ControlsForTests().Label_RadialsRadius->text(), " Wire Radius [mm]"},
        {w.Setup->ControlsForTests().GroupBox_X->title(), " X [m] "},
        {w.Setup->ControlsForTests().GroupBox_List->title(), " Frequency List [MHz] "},
        {w.Edit_TrueLengthWL->text(), "1.00069"},
        {w.Edit_TrueLengthDeg->text(), "360.249"},
        {w.Edit_AttFreq2->text(), "100"},
        {w.Edit_Ls->text(), "0.0265258"},
        {w.Edit_Lp2->text(), "5.30516"},
        {w.Edit_Xp2->text(), "-100"},
        {w.ComboBox_LineFreq->currentText(), "300"},
        {w.ComboBox_CableType->currentText(), "Custom lossless line"},
        {w.ComboBox_TunerFreq->currentText(), "300"},
        {w.StringGrid_Results->Cells(0, 0), "    No."},
        {w.StringGrid_Results->Cells(9, 0), "        F/ R   H"},
        {w.StringGrid_Results->Cells(12, 1), "           dB"},
        {w.StringGrid_Results->Cells(1, 1), "          MHz"},
        {w.Label_ChartFreq->text(), "MHz"},
    };
    for (const Expect& e : texts)
        EXPECT_EQ(e.text.toStdString(), e.want);
    EXPECT_EQ(w.Setup->ControlsForTests().RadioGroup_GND->ItemIndex(), 0);
    EXPECT_FALSE(w.Setup->ControlsForTests().Edit_ThetaStart->isEnabled());
    EXPECT_TRUE(w.Setup->ControlsForTests().Edit_ThetaStep->isEnabled());
    EXPECT_FALSE(w.Setup->ControlsForTests().Edit_PhiStop->isEnabled());
    EXPECT_TRUE(w.Setup->ControlsForTests().GroupBox_List->isHidden());
    EXPECT_TRUE(w.Setup->ControlsForTests().Edit_GHeight->isHidden());
    EXPECT_TRUE(w.Setup->ControlsForTests().GroupBox_IncWave->isHidden());
    EXPECT_FALSE(w.Setup->ControlsForTests().Edit_SetInputPower->isEnabled());
}

TEST_F(MainWindowTest, ConfigurationUnitsReachThePagesButNotTheStoredValues)
{
    AppSettingsBlock config;
    config.FrequencyUnitIndex = 3;  // GHz
    config.LengthUnitIndex = 4;     // in
    const QString file = QDir(Folder()).filePath(QString::fromLatin1(ConfigurationFileName));
    ASSERT_TRUE(SaveConfigurationFile(QFile::encodeName(file).toStdString(), config));

    TForm_Main& w = Start();

    EXPECT_EQ(w.Setup->ControlsForTests().Edit_FreqSingle->text().toStdString(), "0.3");
    EXPECT_EQ(w.Setup->ControlsForTests().GroupBox_List->title().toStdString(),
              " Frequency List [GHz] ");
    EXPECT_EQ(w.StringGrid_Results->Cells(1, 1).toStdString(), "          GHz");
    EXPECT_EQ(w.Label_ChartFreq->text().toStdString(), "GHz");
    EXPECT_EQ(w.Setup->ControlsForTests().Label_SingleFreq->text().toStdString(), "GHz");
    EXPECT_EQ(w.Setup->ControlsForTests().Edit_Distance->text().toStdString(), "39.3700787401575");
    EXPECT_EQ(w.Setup->ControlsForTests().Label_Distance->text().toStdString(), "Distance [in]");
    EXPECT_EQ(w.Setup->ControlsForTests().Label_Wavelength->text().toStdString(), "39.3428");
    EXPECT_EQ(AppSettings.Frequencies.front(), 3e8);
    EXPECT_EQ(AppSettings.SlabLx, 2.0);
}

TEST_F(MainWindowTest, InitialViewIsTurnedFromTheAxes)
{
    Start();
    const AppSettingsBlock& s = AppSettings;
    const float want[3][3] = {
        {0.9330f, -0.2500f, -0.2588f}, {0.2407f, 0.9682f, -0.0674f}, {0.2674f, 0.0006f, 0.9636f}};
    const std::array<float, 3>* got[3] = {&s.ViewAxisX, &s.ViewAxisY, &s.ViewAxisZ};
    for (int v = 0; v < 3; ++v)
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR((*got[v])[static_cast<std::size_t>(i)], want[v][i], 1e-4) << v << "," << i;
    EXPECT_FLOAT_EQ(s.ViewZoom, 0.8f);
    EXPECT_EQ(s.SmallAxes, 1);
    EXPECT_GT(s.ViewHeight, 0);
    EXPECT_EQ(s.ViewCanvas, window->PaintBox3D->Canvas());
    EXPECT_EQ(ViewAxis->X, 60);
    EXPECT_EQ(ViewAxis->Y, s.ViewHeight - 62);
}

TEST_F(MainWindowTest, AfterStartNothingCanRunAndNothingIsModified)
{
    // Result files of an earlier session make no difference.
    Touch(QStringLiteral("current.tmp"));
    Touch(QStringLiteral("Ephi.tmp"));
    TForm_Main& w = Start();

    for (const char* name : {"RunALL1",
                             "RunCurrents1",
                             "RunCurrentsFarField1",
                             "RunCurrentsNearField1",
                             "RunFarField1",
                             "RunEField1",
                             "RunHField1",
                             "ToolButton_RunALL",
                             "ToolButton_RunCurrentsFarField",
                             "ToolButton_RunCurrentsNearField",
                             "CurrentDistribution1",
                             "ListInputImpedances1",
                             "ToolButton_Zin",
                             "ToolButton_CurrentDist",
                             "PlotFarFieldPattern1",
                             "PlotFarFieldSpectrum1",
                             "ListFarFieldPattern1",
                             "ListFarFieldSpectrum1",
                             "ListPowers1",
                             "ToolButton_FarField3D",
                             "ToolButton_FarFieldPolar",
                             "ToolButton_FarFieldPolar2",
                             "ToolButton_FarFieldRect",
                             "PlotEPattern1",
                             "PlotESpectrum1",
                             "ListEPattern1",
                             "ListESpectrum1",
                             "PlotHPattern1",
                             "PlotHSpectrum1",
                             "ListHPattern1",
                             "ListHSpectrum1",
                             "PlotCurrents1",
                             "ListCurrents1",
                             "PlotCurrents2",
                             "ListCurrents2",
                             "Undo1",
                             "ToolButton_Undo",
                             "Modify1",
                             "ToolButton_Delete"})
        EXPECT_FALSE(IsEnabled(QString::fromLatin1(name))) << name;
    EXPECT_TRUE(IsEnabled(QStringLiteral("ToolButton6")));
    EXPECT_EQ(AppSettings.ProjectModified, 0);
    EXPECT_EQ(AppSettings.CurrentsDone, 0);
    EXPECT_EQ(AppSettings.NgfReady, 0);
    EXPECT_EQ(w.PageControl_Main->ActivePageIndex(), 1);
    EXPECT_TRUE(w.GroupBox_WToolBar->isHidden());
    EXPECT_TRUE(w.Category_Draw->isHidden());
}

TEST_F(MainWindowTest, FrameHoldsThePagesStatusPanelsAndDialogFilters)
{
    TForm_Main& w = Start();
    const std::vector<std::string> pages = {" Setup ",  " Workspace ", " Tuner ",
                                            " Feeder ", " Results ",   " Plots "};
    ASSERT_EQ(w.PageControl_Main->count(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(w.PageControl_Main->tabText(i).toStdString(), pages[static_cast<std::size_t>(i)]);
    ASSERT_EQ(w.StatusBar->PanelCount(), 4);
    const int widths[4] = {350, 350, 250, 250};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w.StatusBar->PanelWidth(i), widths[i]);
    EXPECT_EQ(w.ImportDialog1.filter.toStdString(),
              "VELMOR File (*.wre);;NEC File (*.nec);;Text File (*.txt);;Data File (*.dat);;DXF "
              "File (*.dxf);;All "
              "Files (*.*)");
    EXPECT_EQ(w.OpenDialog2.title.toStdString(), "Open");

    // Named members are also found by name, with their captions and hints.
    auto* run = w.findChild<QAction*>(QStringLiteral("Simulate_RunCurrents"));
    ASSERT_EQ(run, w.Simulate_RunCurrents);
    EXPECT_EQ(run->text().toStdString(), "&Run Currents");
    EXPECT_EQ(run->shortcut(), QKeySequence(QStringLiteral("Ctrl+R")));
    EXPECT_EQ(w.Edit_Modify->shortcut(), QKeySequence(QStringLiteral("Ctrl+M")));
    EXPECT_EQ(w.Edit_Delete->shortcut(), QKeySequence(QStringLiteral("Ctrl+Del")));
    EXPECT_EQ(w.View_Unselect->shortcut(), QKeySequence(QStringLiteral("Esc")));
    EXPECT_EQ(w.ToolButton_1->toolTip().toStdString(), "Add Source");
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("Edit_FreqSingle")),
              w.Setup->ControlsForTests().Edit_FreqSingle);
    EXPECT_EQ(w.RunCurrents1->shortcut(), QKeySequence());
}

// ---- Program start ----

TEST(ProgramStart, CreatesTheFormsInOrderWithTheMainWindowFirst)
{
    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    platform::ScriptedDialogResponder dialogs;
    platform::ScopedDialogResponder guard(dialogs);

    ASSERT_TRUE(StartSession());
    const std::vector<QWidget*> forms = AllForms();
    ASSERT_EQ(forms.size(), 51u);
    for (QWidget* f : forms)
        ASSERT_NE(f, nullptr);
    EXPECT_EQ(forms.front(), Form_Main);
    EXPECT_EQ(forms.front()->objectName().toStdString(), "Form_Main");
    EXPECT_EQ(forms[5]->objectName().toStdString(), "Form_Line");
    EXPECT_EQ(forms[5]->windowTitle().toStdString(), "Draw");
    EXPECT_EQ(forms.back()->objectName().toStdString(), "Form_TransLines");
    EXPECT_EQ(forms.back()->parentWidget(), Form_Main);
    EXPECT_EQ(platform::ApplicationTitle().toStdString(), "VELMOR");
    EXPECT_TRUE(dialogs.shown.empty());

    EndSession();
    const std::vector<QWidget*> after = AllForms();
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i], nullptr) << "form " << i;
    EXPECT_EQ(ModelWireList, nullptr);
    QDir::setCurrent(previous);
}

TEST(ProgramStart, FailureIsShownAndReportedAndLeavesNoForms)
{
    // A current folder whose path does not fit the work-folder field.
    QTemporaryDir folder;
    QString deep = folder.path();
    while (QFile::encodeName(deep).size() <= 300)
        deep += QStringLiteral("/abcdefghijklmnopqrstuvwxyz0123456789");
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(deep));
    platform::ScriptedDialogResponder dialogs;
    platform::ScopedDialogResponder guard(dialogs);

    // The program ends with a failure code instead of running its loop.
    EXPECT_EQ(RunVelmor(*static_cast<QApplication*>(QCoreApplication::instance())), 1);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, platform::MessageKind::Error);
    EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral("work folder")));
    const std::vector<QWidget*> after = AllForms();
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i], nullptr) << "form " << i;
    EXPECT_EQ(ModelWireList, nullptr);
    // Nor a host for the drawing dialogs pointing into the window gone.
    EXPECT_EQ(CurrentDrawingHost(), nullptr);

    QDir::setCurrent(previous);
}

TEST(ProgramStart, ASecondProgramInTheSameWorkFolderTouchesNothing)
{
    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    platform::ScriptedDialogResponder dialogs;
    platform::ScopedDialogResponder guard(dialogs);
    // The first program's results, hand-over file and interrupted save.
    const QStringList files = {"current.tmp", "Zavuz.tmp", "velmorundo.emm", "Yagi.emm.new~"};
    for (const QString& f : files) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("first");
    }
    platform::FolderLock first;
    ASSERT_EQ(first.Acquire(QDir(folder.path()).filePath("velmor.lock")),
              platform::FolderLock::Result::Locked);

    EXPECT_EQ(RunVelmor(*static_cast<QApplication*>(QCoreApplication::instance())), 1);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, platform::MessageKind::Error);
    EXPECT_EQ(dialogs.shown[0].text,
              QStringLiteral("The work folder \"%1\" is in use by another VELMOR. Start VELMOR "
                             "from another folder, or close the other one first.")
                  .arg(QDir::toNativeSeparators(QDir::currentPath())));
    EXPECT_EQ(Form_Main, nullptr);
    for (const QString& f : files) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << f.toStdString();
        EXPECT_EQ(file.readAll(), QByteArray("first")) << f.toStdString();
    }

    // Once the first program has ended the folder is free; the second holds
    // it for its session, and lets it go at the end.
    first.Release();
    dialogs.shown.clear();
    ASSERT_TRUE(StartSession());
    EXPECT_FALSE(QFile::exists("current.tmp"));
    EXPECT_FALSE(QFile::exists("Yagi.emm.new~"));
    platform::FolderLock third;
    EXPECT_EQ(third.Acquire(QDir(folder.path()).filePath("velmor.lock")),
              platform::FolderLock::Result::InUse);
    EndSession();
    EXPECT_EQ(third.Acquire(QDir(folder.path()).filePath("velmor.lock")),
              platform::FolderLock::Result::Locked);
    QDir::setCurrent(previous);
}

using testsupport::CreateFails;

struct LockStartCase {
    const char* name;
    bool lockFileIsAFolder;
    int createError;  // 0, or the error every creation of a file gives
    bool starts;
    // "%1" stands for the work folder, "%2" for the lock file.
    const char* box;
    const char* note;
};

class StartLock : public ::testing::TestWithParam<LockStartCase> {};

// The start takes the work folder's lock whatever state its lock file is
// in, refuses to start where no lock can be taken, and goes on without one
// only in a read-only folder, saying so.
TEST_P(StartLock, IsTakenRefusedOrSaid)
{
    const LockStartCase& c = GetParam();
    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    const QString work = QDir::toNativeSeparators(QDir::currentPath());
    const QString lockFile = QDir(QDir::currentPath()).filePath(QStringLiteral("velmor.lock"));
    if (c.lockFileIsAFolder) {
        ASSERT_TRUE(QDir().mkdir(lockFile));
    }
    platform::ScriptedDialogResponder dialogs;
    platform::ScopedDialogResponder guard(dialogs);
    const auto filled = [&](const char* text) {
        return QString::fromUtf8(text)
            .replace(QStringLiteral("%1"), work)
            .replace(QStringLiteral("%2"), QDir::toNativeSeparators(lockFile));
    };

    {
        CreateFails fails(c.createError);
        std::optional<platform::ScopedFileOps> layer;
        if (c.createError != 0)
            layer.emplace(fails);
        EXPECT_EQ(StartSession(), c.starts);
    }
    EXPECT_EQ(dialogs.Texts(), *c.box ? QStringList({filled(c.box)}) : QStringList());
    if (c.starts) {
        ASSERT_NE(Form_Main, nullptr);
        const QStringList notes = Form_Main->MemoSide->toPlainText().split(QLatin1Char('\n'));
        if (*c.note) {
            EXPECT_EQ(notes.last(), filled(c.note));
        } else {
            EXPECT_FALSE(notes.last().contains(QStringLiteral("lock")));
        }
        // A lock that was taken keeps a second program out.
        platform::FolderLock second;
        if (!*c.note) {
            EXPECT_EQ(second.Acquire(lockFile), platform::FolderLock::Result::InUse);
        }
        EndSession();
    } else {
        EXPECT_EQ(Form_Main, nullptr);
    }
    QDir::setCurrent(previous);
}

INSTANTIATE_TEST_SUITE_P(
    LockFiles, StartLock,
    ::testing::Values(
        LockStartCase{"AFolderIsLockedReadOnly", true, 0, true, "", ""},
        LockStartCase{"NoFreeInodeRefusesTheStart", false, ENOSPC, false,
                      "VELMOR cannot lock the work folder \"%1\": the lock file \"%2\" cannot be "
                      "opened (No space left on device). Start VELMOR from another folder, or "
                      "make the lock file usable.",
                      ""},
        LockStartCase{"AReadOnlyFolderIsUsedWithoutALock", false, EROFS, true, "",
                      "The work folder \"%1\" is read-only: VELMOR works there without a lock "
                      "and cannot write results there."}),
    [](const auto& info) { return std::string(info.param.name); });

// Memory that runs out while the forms are made ends the start with its
// message, wherever it runs out: an allocation of the program's own code
// failing half-way through a form's constructor (the form is taken down
// as it unwinds, the forms before it with it), or the memory reserve found
// spent between two forms (a request of Qt's code failed and was served
// by it). No form is left, the work folder's lock is let go, and the box
// names memory. A handler that the start runs (a control's change) catches
// a failure itself and names memory in its box; the start then goes on.
// Every request of the main window's construction made by the program's
// own code (Qt's are never failed) is failed in turn, each in a start of its
// own; the requests are dealt into parts (part p fails the window's
// requests p + 1, p + 1 + kStartFaultParts, ...), which ctest runs side by
// side, each in a process of its own.
constexpr int kStartFaultParts = 96;

class StartWithoutMemory : public ::testing::TestWithParam<int> {};

// Which forms there were when the request failed.
bool gWindowMade = false;
bool gAboutMade = false;
void NoteForms()
{
    gWindowMade = Form_Main != nullptr;
    gAboutMade = Form_About != nullptr;
}

struct StartEnd {
    bool started = false;
    bool fired = false;
    QStringList boxes;
};

// The first request of the program's own code at which the window, and
// the next form, were found begun (0: not yet), in a start that fails none.
long gFirstWithWindow = 0;
long gFirstWithAbout = 0;
void NoteFirstForms(long request)
{
    if (gFirstWithWindow == 0 && Form_Main != nullptr)
        gFirstWithWindow = request;
    if (gFirstWithAbout == 0 && Form_About != nullptr)
        gFirstWithAbout = request;
}

// A start whose program request `failAt` fails (0: none; -1: the memory
// reserve is spent instead); with failAt 0, `requests` is the count of the
// program's requests of the whole start, and gFirstWithWindow and
// gFirstWithAbout are where its forms were found begun.
StartEnd StartFailingAt(long failAt, long* requests = nullptr)
{
    platform::ScriptedDialogResponder dialogs;
    platform::ScopedDialogResponder guard(dialogs);
    StartEnd end;
    gWindowMade = gAboutMade = false;
    {
        std::optional<testsupport::AllocationFault> fault;
        if (failAt >= 0) {
            fault.emplace(failAt, &NoteForms, testsupport::FaultMode::ProgramOnce);
            if (failAt == 0) {
                gFirstWithWindow = gFirstWithAbout = 0;
                fault->ObserveCounts(&NoteFirstForms);
            }
        } else {
            EXPECT_TRUE(platform::TakeMemoryReserve());
            platform::SpendMemoryReserve();
        }
        end.started = StartSession();
        if (fault) {
            end.fired = fault->Fired();
            if (requests)
                *requests = fault->Seen();
        }
    }
    EXPECT_TRUE(platform::TakeMemoryReserve());
    end.boxes = dialogs.Texts();
    if (end.started && failAt == 0)
        EndSession();
    return end;
}

TEST_P(StartWithoutMemory, EndsWithItsMessageWhereverTheMemoryRunsOut)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "operator new is the sanitizer's";
#endif
    const int part = GetParam();
    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    const QString lockFile = QDir(folder.path()).filePath(QStringLiteral("velmor.lock"));

    // A first start makes what a process makes once (Qt's fonts, styles
    // and caches); every start after it asks for the same requests, which
    // are counted, and counted again at the end. The window's requests lie
    // between the first that finds the window begun and the first that
    // finds the next form begun: where a failure of each request would find
    // the forms, seen at each request of the second start (which fails
    // none; the starts ask alike up to the failed request).
    long requests = 0;
    ASSERT_TRUE(StartFailingAt(0, &requests).started);
    ASSERT_TRUE(StartFailingAt(0, &requests).started);
    ASSERT_GT(requests, 1000) << "operator new is not counted in this build";
    ASSERT_GT(gFirstWithWindow, 0) << "no request found the window begun";
    const long first = gFirstWithWindow;
    const long end = gFirstWithAbout > 0 ? gFirstWithAbout : requests + 1;
    ASSERT_LT(first, end);
    ASSERT_GT(end - first, 1000) << "the window's requests were not found";

    struct Case {
        std::string name;
        long failAt;  // -1: the reserve is spent instead
    };
    std::vector<Case> cases;
    if (part == 0)
        cases.push_back({"reserve spent", -1});
    for (long at = first + part; at < end; at += kStartFaultParts)
        cases.push_back({"request " + std::to_string(at) + " of the window's " +
                             std::to_string(first) + " to " + std::to_string(end - 1),
                         at});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StartEnd start = StartFailingAt(c.failAt);
        if (c.failAt > 0) {
            ASSERT_TRUE(start.fired);
            EXPECT_TRUE(gWindowMade && !gAboutMade);
        }
        if (start.started) {
            // A handler that the start runs caught the failure: it said so
            // in its box and the start went on.
            EXPECT_EQ(start.boxes, QStringList({"Not enough memory."}));
            EndSession();
            continue;
        }
        EXPECT_EQ(start.boxes, QStringList({"Not enough memory to start VELMOR."}));
        for (QWidget* form : AllForms())
            EXPECT_EQ(form, nullptr);
        platform::FolderLock next;
        EXPECT_EQ(next.Acquire(lockFile), platform::FolderLock::Result::Locked);
    }
    // The starts that ended left nothing that changes the next start.
    long again = 0;
    ASSERT_TRUE(StartFailingAt(0, &again).started);
    EXPECT_EQ(again, requests);
    QDir::setCurrent(previous);
}

INSTANTIATE_TEST_SUITE_P(Parts, StartWithoutMemory, ::testing::Range(0, kStartFaultParts));

}  // namespace
