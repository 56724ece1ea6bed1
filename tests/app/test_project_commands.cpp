// The project commands: New, Open, Save, Save As, the recent-projects
// entries, Exit and the close query, and the undo snapshot with Edit Undo,
// run through their menu items in a temporary work folder.
#include "main_window_fixture.h"

#include "app/Startup.h"
#include "engine/BlockFill.h"
#include "files/PlotBodies.h"
#include "files/ProjectFileSet.h"
#include "files/ProjectSettingsFile.h"
#include "files/ResultFiles.h"
#include "platform/FileOps.h"
#include "platform/FolderLock.h"
#include "platform/Launcher.h"
#include "support/AllocationFault.h"
#include "support/FaultyFileOps.h"
#include "support/RefusedSave.h"
#include "support/ReserveAtRefusal.h"
#include "widgets/NotesPanel.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::MessageKind;
using platform::MessageResult;

const std::vector<QString> kCleanUpFiles = {
    "current.tmp",    "Ephi.tmp",       "Etheta.tmp",     "Poynting.tmp",   "Zavuz.tmp",
    "ngf.tmp",        "Efield.tmp",     "Hfield.tmp",     "velmorundo.emm", "velmorundo.wre",
    "velmorundo.cur", "velmorundo.phi", "velmorundo.the", "velmorundo.pwr", "velmorundo.nef",
    "velmorundo.nhf", "velmorundo.ngf",
};

const QString kOpenFailure =
    QStringLiteral("Can't perform one of the following file operations: Open, Read, Close.");

class ProjectCommands : public MainWindowTest {
protected:
    QString PathOf(const QString& name) const { return QDir(Folder()).filePath(name); }

    void Put(const QString& name, const QByteArray& bytes)
    {
        QFile f(PathOf(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
        f.write(bytes);
    }
    QByteArray Get(const QString& name) const
    {
        QFile f(PathOf(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // Runs a command through its menu item (or any item by name).
    void Choose(const char* item)
    {
        QAction* a = window->findChild<QAction*>(QString::fromLatin1(item));
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
    }

    static int WireCount() { return static_cast<int>(ModelWireList->WireCount()); }
    static double FirstWireEndZ() { return ModelWireList->Head()->End[2]; }

    static void AddWireTo(double z)
    {
        auto w = std::make_unique<Linear>();
        w->SetSectionAndMaterial(5, 0, 1e-3, 0, 0, 1, 1, 0);
        w->SetByTwoPoints(0, 0, 0, 0, 0, z, true);
        ModelWireList->Append(std::move(w));
    }

    // Marks results as computed and puts their work files in place.
    void MarkResults(bool farField, bool nearE, bool nearH)
    {
        window->UpdateResultsState(0);
        window->UpdateResultsState(1);
        Put("current.tmp", "currents v1");
        if (farField) {
            window->UpdateResultsState(2);
            Put("Ephi.tmp", "ephi v1");
            Put("Etheta.tmp", "etheta v1");
            Put("Poynting.tmp", "poynting v1");
        }
        if (nearE) {
            window->UpdateResultsState(3);
            Put("Efield.tmp", "efield v1");
        }
        if (nearH) {
            window->UpdateResultsState(4);
            Put("Hfield.tmp", "hfield v1");
        }
    }

    // A result file of whole records for the present model and settings,
    // its values made from `seed`; the bytes are kept in `records`.
    void PutRecords(const QString& name, double seed)
    {
        const AppSettingsBlock& s = AppSettings;
        const auto values = [seed](std::size_t n) {
            std::vector<complexd> v(n);
            for (std::size_t i = 0; i < n; ++i)
                v[i] = {seed + static_cast<double>(i), 0.5};
            return v;
        };
        std::ostringstream out;
        platform::BinaryWriter w(out);
        for (std::uint16_t f = 0; f < s.FrequencyCount; ++f) {
            const double hz = s.Frequencies.at(f);
            if (name == "current.tmp") {
                WriteCurrentRecord(
                    w, hz,
                    values(ResultUnknownCount(*ModelWireList, *ModelConnectList,
                                              *ModelGNDConnectList, *ModelTransLineList)),
                    {});
            } else if (name == "Ephi.tmp" || name == "Etheta.tmp") {
                const std::uint16_t phi = FarFieldPhiCount();
                const std::uint16_t theta = FarFieldThetaCount();
                WriteComplexRecord(w, phi, theta, hz, values(std::size_t{phi} * theta));
            } else if (name == "Poynting.tmp") {
                WritePowerRecord(w, PowerRecord{hz, seed, seed, 0, 0, 1, 0});
            } else if (name == "Efield.tmp" || name == "Hfield.tmp") {
                const auto g = values(std::size_t{s.NearXCount} * s.NearYCount * s.NearZCount);
                WriteFieldGridRecord(w, s.NearXCount, s.NearYCount, s.NearZCount, hz, g, g, g);
            } else {
                const auto n = static_cast<std::uint16_t>(
                    ModelUnknownCount(*ModelWireList, *ModelConnectList, *ModelGNDConnectList));
                std::vector<std::int32_t> pivots(n);
                for (std::uint16_t k = 0; k < n; ++k)
                    pivots[k] = k + 1;
                WriteGreenRecord(w, n, hz, values(std::size_t{n} * n), pivots, 0,
                                 values(2 * std::size_t{n}));
            }
        }
        const std::string bytes = out.str();
        records[name] = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
        Put(name, records[name]);
    }

    // MarkResults with whole records, as a run leaves them.
    void MarkRecords(bool farField, bool nearE, bool nearH)
    {
        MarkResults(farField, nearE, nearH);
        PutRecords("current.tmp", 1.0);
        if (farField)
            for (const char* f : {"Ephi.tmp", "Etheta.tmp", "Poynting.tmp"})
                PutRecords(QString::fromLatin1(f), 2.0);
        if (nearE)
            PutRecords("Efield.tmp", 3.0);
        if (nearH)
            PutRecords("Hfield.tmp", 4.0);
    }

    std::map<QString, QByteArray> records;

    // Saves the open model as `name` in the work folder through Save As.
    void SaveAs(const QString& name)
    {
        dialogs.QueueFile(PathOf(name));
        Choose("SaveAs1");
    }

    QStringList NotesLines() const { return window->MemoSide->toPlainText().split('\n'); }

    // Saves a model of one wire with the notes "one wire" (and a currents
    // record when asked) through Save As as Yagi.emm in the folder "projects"
    // of the work folder; `dir` and `emm` are set to the folder and the file.
    void SaveOneWireProject(bool withCurrents, QString& dir, QString& emm)
    {
        ASSERT_TRUE(QDir(Folder()).mkdir(QStringLiteral("projects")));
        dir = PathOf(QStringLiteral("projects"));
        emm = QDir(dir).filePath(QStringLiteral("Yagi.emm"));
        AddWireTo(1.0);
        window->MemoSide->setPlainText(QStringLiteral("one wire"));
        if (withCurrents)
            MarkRecords(false, false, false);
        dialogs.QueueFile(emm);
        Choose("SaveAs1");
    }

    // Saves a model of two wires, other notes and no results over the open
    // project in a child process whose file operation k ends the process
    // (FaultyFileOps); `finished` is set when the save ran to its end before
    // operation k.
    void SaveTwoWiresEndedAt(int k, bool& finished)
    {
        ModelWireList->Clear();
        AddWireTo(1.0);
        AddWireTo(2.0);
        window->MemoSide->setPlainText(QStringLiteral("two wires"));
        window->UpdateResultsState(0);
        AppSettings.ProjectModified = 1;

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            testsupport::FaultyFileOps ops;
            ops.faultAt = k;
            ops.endProcess = true;
            platform::ScopedFileOps guard(ops);
            try {
                window->SaveProject();
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 2);
        finished = WEXITSTATUS(status) == 1;
    }
};

// ---- File New ----

TEST_F(ProjectCommands, NewNamesTheProjectAndClearsTheWorkFolder)
{
    TForm_Main& w = Start();
    AddWire();
    for (const char* n : {"Project1.emm", "Project2.emm", "Project3.emm", "Project5.emm"})
        Touch(n);
    for (const QString& f : kCleanUpFiles)
        Touch(f);
    Touch("velmor.cfg");
    w.Undo1->setEnabled(true);
    w.ToolButton_Undo->setEnabled(true);
    AppSettings.Cstray = 2e-12;
    AppSettings.FrequencyMode = 1;
    AppSettings.Frequencies = {1e6, 2e6};
    AppSettings.FrequencyCount = 2;
    w.WriteSetupPageFromSettings();
    AppSettings.ProjectModified = 0;

    Choose("New1");

    EXPECT_EQ(w.windowTitle(), QStringLiteral("VELMOR - Project4"));
    EXPECT_STREQ(AppSettings.ProjectName, "Project4");
    for (const QString& f : kCleanUpFiles)
        EXPECT_FALSE(Exists(f)) << f.toStdString();
    EXPECT_TRUE(Exists("velmor.cfg"));
    EXPECT_EQ(WireCount(), 0);
    EXPECT_FALSE(w.Undo1->isEnabled());
    EXPECT_FALSE(w.ToolButton_Undo->isEnabled());
    const QStringList notes = NotesLines();
    ASSERT_EQ(notes.size(), 3);
    EXPECT_TRUE(notes[0].startsWith(QStringLiteral("    VELMOR ")));
    EXPECT_EQ(notes[1], QString(51, QLatin1Char('-')));
    EXPECT_EQ(notes[2], QString());
    // Setup and calculator settings stay.
    EXPECT_EQ(AppSettings.Cstray, 2e-12);
    EXPECT_EQ(AppSettings.FrequencyMode, 1);
    EXPECT_EQ(AppSettings.Frequencies, (std::vector<double>{1e6, 2e6}));
    EXPECT_EQ(AppSettings.ProjectModified, 0);
    EXPECT_EQ(AppSettings.ViewZoom, 0.8f);
    EXPECT_EQ(AppSettings.ViewCenterX, w.PaintBox3D->width() / 2);
    EXPECT_TRUE(dialogs.shown.empty());
}

// ---- The save question ----

struct QuestionCase {
    const char* name;
    const char* command;
};

class SaveQuestionCancel : public ProjectCommands,
                           public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(SaveQuestionCancel, ChangesNothing)
{
    TForm_Main& w = Start();
    AddWire();
    AppSettings.ProjectModified = 1;
    dialogs.QueueAnswer(MessageResult::Cancel);
    Choose(GetParam().command);
    ASSERT_EQ(dialogs.Texts(), QStringList({"Do you want to save changes to Project1?"}));
    EXPECT_EQ(dialogs.shown[0].buttons, platform::MessageButtons::YesNoCancel);
    EXPECT_EQ(dialogs.shown[0].kind, MessageKind::Confirmation);
    EXPECT_TRUE(dialogs.fileDialogs.empty());
    EXPECT_EQ(WireCount(), 1);
    EXPECT_EQ(AppSettings.ProjectModified, 1);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("VELMOR - Project1"));
    EXPECT_EQ(w.RecentOpenPending, 0);
}

INSTANTIATE_TEST_SUITE_P(Commands, SaveQuestionCancel,
                         ::testing::Values(QuestionCase{"New", "New1"},
                                           QuestionCase{"Open", "Open1"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Yes to the save question of each command that discards the model, then
// the Save As dialog cancelled, or a save that fails, or a save that goes
// through; the commands are given as a user gives them (their keys, the close
// box, the menu item). A save that did not happen stops the command with the
// model, the change mark and Undo as they were.
enum class SaveEnd { Cancelled, Failed, Saved };

struct YesCase {
    std::string name;
    std::function<void(TForm_Main&)> command;
    // Whether the command went on after the save.
    std::function<bool(TForm_Main&, const platform::ScriptedDialogResponder&)> wentOn;
    SaveEnd end;
    // The command's own file dialog comes before the save question (its
    // files chosen first, so that its Cancel loses nothing).
    bool choosesFirst = false;
};

void PressKey(TForm_Main& w, Qt::Key key)
{
    // A key press sent by the program is offered to the shortcuts first.
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
    QApplication::sendEvent(w.PaintBox3D, &press);
}

bool OpenDialogFollowed(TForm_Main&, const platform::ScriptedDialogResponder& d)
{
    return d.fileDialogs.size() == 2 && !d.fileDialogs[1].save;
}

class SaveQuestionYes : public ProjectCommands, public ::testing::WithParamInterface<YesCase> {};

TEST_P(SaveQuestionYes, ASaveThatDidNotHappenStopsTheCommand)
{
    const YesCase& c = GetParam();
    TForm_Main& w = Start();
    ASSERT_NO_FATAL_FAILURE(MakeActive());
    AddWireTo(1.0);
    ASSERT_TRUE(w.WriteUndoSnapshot());
    AddWireTo(2.0);
    w.EnableUndo();
    window->MemoSide->setPlainText(QStringLiteral("two wires"));
    AppSettings.ProjectModified = 1;
    if (c.end == SaveEnd::Failed) {  // the new wire file's staging place is taken
        ASSERT_TRUE(QDir(Folder()).mkdir(QStringLiteral("Project1.wre.new~")));
    }

    const std::size_t own = c.choosesFirst ? 1 : 0;
    if (c.choosesFirst) {
        // An empty deck: a run that goes on skips it and says so.
        Touch(QStringLiteral("empty.nec"));
        QFile(PathOf("empty.nec")).resize(0);
        dialogs.QueueFiles({PathOf("empty.nec")}, 2);
    }
    dialogs.QueueAnswer(MessageResult::Yes);
    if (c.end == SaveEnd::Cancelled)
        dialogs.QueueFileCancel();
    else
        dialogs.QueueFile(PathOf("Project1.emm"));
    if (!c.choosesFirst)
        dialogs.QueueFileCancel();  // the command's own dialog, should it come
    c.command(w);

    ASSERT_GE(dialogs.fileDialogs.size(), own + 1);
    EXPECT_TRUE(dialogs.fileDialogs[own].save);
    EXPECT_EQ(dialogs.fileDialogs[own].request.fileName, QStringLiteral("Project1"));
    const QStringList texts = dialogs.Texts();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts[0], QStringLiteral("Do you want to save changes to Project1?"));
    if (c.end == SaveEnd::Saved) {
        EXPECT_TRUE(c.wentOn(w, dialogs));
        // A run's end box follows.
        EXPECT_EQ(texts.size(), c.choosesFirst ? 2 : 1) << texts.join('|').toStdString();
        EXPECT_TRUE(Exists("Project1.emm"));
        return;
    }
    EXPECT_FALSE(c.wentOn(w, dialogs));
    EXPECT_EQ(dialogs.fileDialogs.size(), own + 1) << "no dialog of the command followed";
    if (c.end == SaveEnd::Failed) {
        ASSERT_EQ(dialogs.shown.size(), 2u) << texts.join('|').toStdString();
        EXPECT_EQ(dialogs.shown[1].kind, MessageKind::Error);
        EXPECT_TRUE(texts[1].startsWith(QStringLiteral("Can't save file \"")) &&
                    texts[1].contains(QStringLiteral("Project1.wre")))
            << texts[1].toStdString();
    } else {
        EXPECT_EQ(texts.size(), 1) << texts.join('|').toStdString();
    }
    EXPECT_EQ(WireCount(), 2);
    EXPECT_EQ(ModelWireList->Head()->Next->End[2], 2.0);
    EXPECT_EQ(window->MemoSide->toPlainText(), QStringLiteral("two wires"));
    EXPECT_EQ(AppSettings.ProjectModified, 1);
    EXPECT_TRUE(w.UndoSnapshotReady());
    EXPECT_TRUE(w.Undo1->isEnabled());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("VELMOR - Project1"));
    EXPECT_STREQ(AppSettings.ProjectName, "Project1");
    EXPECT_FALSE(Exists("Project1.emm"));
}

std::vector<YesCase> YesCases()
{
    const auto newByKey = [](TForm_Main& w) { PressKey(w, Qt::Key_N); };
    const auto openByKey = [](TForm_Main& w) { PressKey(w, Qt::Key_O); };
    const auto quitByKey = [](TForm_Main& w) { PressKey(w, Qt::Key_Q); };
    const auto closeBox = [](TForm_Main& w) { w.close(); };
    const auto bulkRun = [](TForm_Main& w) { w.Simulate_RunBulk->trigger(); };
    const auto emptied = [](TForm_Main&, const platform::ScriptedDialogResponder&) {
        return ModelWireList->WireCount() == 0;
    };
    const auto ended = [](TForm_Main& w, const platform::ScriptedDialogResponder&) {
        return !w.isVisible();
    };
    std::vector<YesCase> cases;
    for (const auto& [end, suffix] :
         {std::pair{SaveEnd::Cancelled, "SaveAsCancelled"},
          std::pair{SaveEnd::Failed, "SaveFailed"}, std::pair{SaveEnd::Saved, "Saved"}}) {
        const auto name = [suffix](const char* command) { return command + std::string(suffix); };
        cases.push_back(YesCase{name("New"), newByKey, emptied, end});
        cases.push_back(YesCase{name("Open"), openByKey, OpenDialogFollowed, end});
        cases.push_back(YesCase{name("Quit"), quitByKey, ended, end});
        cases.push_back(YesCase{name("CloseBox"), closeBox, ended, end});
        cases.push_back(YesCase{name("BulkRun"), bulkRun, emptied, end, true});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Commands, SaveQuestionYes, ::testing::ValuesIn(YesCases()),
                         [](const auto& info) { return info.param.name; });

TEST_F(ProjectCommands, CancelledRecentRequestLeavesNothingPending)
{
    TForm_Main& w = Start();
    AddWire();
    SaveAs("Yagi.emm");
    AppSettings.ProjectModified = 1;
    dialogs.QueueAnswer(MessageResult::Cancel);
    Choose("File_Recently0");
    EXPECT_EQ(w.RecentOpenPending, 0);
    const std::size_t before = dialogs.fileDialogs.size();
    dialogs.QueueAnswer(MessageResult::No);
    dialogs.QueueFileCancel();
    Choose("Open1");
    ASSERT_EQ(dialogs.fileDialogs.size(), before + 1);
    EXPECT_FALSE(dialogs.fileDialogs.back().save);
    EXPECT_EQ(WireCount(), 1);  // the Open dialog was cancelled: nothing changed
}

// ---- Save and Save As ----

// The project dialogs do not list the work folder's own files, and the undo
// copy there is neither saved over nor opened as a project: File New and the
// exit delete it. Save As refuses the name at once, without asking first
// whether to replace the file.
TEST_F(ProjectCommands, TheProgramsOwnFilesAreNoProjects)
{
    TForm_Main& w = Start();
    AddWire();
    ASSERT_TRUE(w.WriteUndoSnapshot());
    const QByteArray undo = Get("velmorundo.emm");
    AppSettings.ProjectModified = 1;
    const QString undoFile = QDir::toNativeSeparators(PathOf("velmorundo.emm"));
    const QString refusal = "Can't save file \"" + undoFile +
                            "\": VELMOR keeps its undo copy under that name in its work "
                            "folder; nothing was saved. Choose another name.";
    dialogs.shown.clear();
    SaveAs(QStringLiteral("velmorundo.emm"));
    EXPECT_EQ(dialogs.Texts(), QStringList{refusal});
    // Typed without its extension, the same.
    dialogs.shown.clear();
    SaveAs(QStringLiteral("velmorundo"));
    EXPECT_EQ(dialogs.Texts(), QStringList{refusal});
    // Another existing project is still asked about.
    ASSERT_TRUE(QFile(PathOf("other.emm")).open(QIODevice::WriteOnly));
    dialogs.shown.clear();
    dialogs.QueueFile(PathOf("other.emm"));
    dialogs.QueueAnswer(MessageResult::No);
    dialogs.QueueFileCancel();
    Choose("SaveAs1");
    EXPECT_EQ(dialogs.Texts(), QStringList{platform::ReplaceQuestion(PathOf("other.emm"))});
    EXPECT_EQ(AppSettings.ProjectModified, 1);
    AppSettings.ProjectModified = 0;
    dialogs.QueueFile(PathOf("velmorundo.emm"));
    Choose("Open1");

    ASSERT_EQ(dialogs.fileDialogs.size(), 5u);
    for (const auto& shown : dialogs.fileDialogs)
        for (const char* own : {"velmorundo.emm", "current.tmp", "Ephi.tmp", "Zavuz.tmp"})
            EXPECT_TRUE(shown.request.hiddenFiles.contains(PathOf(QString::fromLatin1(own))))
                << own;
    const QStringList texts = dialogs.Texts();
    EXPECT_EQ(texts.back(), "Can't open file \"" + undoFile +
                                "\": it is VELMOR's undo copy in its work folder, not a project; "
                                "it was not opened.");
    EXPECT_EQ(Get("velmorundo.emm"), undo);
    EXPECT_FALSE(Exists("velmorundo.txt"));
    EXPECT_EQ(WireCount(), 1);
    EXPECT_TRUE(w.UndoSnapshotReady());
}

TEST_F(ProjectCommands, SaveAsWritesTheSetAndNamesTheProject)
{
    TForm_Main& w = Start();
    AddWire();
    window->MemoSide->setPlainText(QStringLiteral("Dipole\ncafé"));
    AppSettings.ProjectModified = 1;
    SaveAs("Dipole.emm");
    EXPECT_EQ(w.windowTitle(), QStringLiteral("VELMOR - Dipole"));
    EXPECT_STREQ(AppSettings.ProjectName, "Dipole");
    EXPECT_EQ(QFile::decodeName(AppSettings.ProjectFolder), Folder());
    EXPECT_EQ(AppSettings.ProjectModified, 0);
    EXPECT_EQ(Get("Dipole.txt"), QByteArray("Dipole\r\ncaf\xC3\xA9\r\n"));
    EXPECT_EQ(Get("Dipole.emm").size(), static_cast<qsizetype>(ProjectSettingsFileSize(1)));
    EXPECT_TRUE(Get("Dipole.wre").startsWith("VELMOR"));
    EXPECT_EQ(Get("recentfiles.txt"), QFile::encodeName(PathOf("Dipole.emm")) + "\n");
    EXPECT_EQ(w.File_Recently0->text(), QStringLiteral("&1 ") + PathOf("Dipole.emm"));
}

// Save refused memory at each request in turn, twice in a row: the box says
// "Not enough memory." and that the project was not saved, the reserve is
// taken again, the project's files and the folder stay as they were and
// the project stays changed; the next Save writes it.
TEST_F(ProjectCommands, SaveRefusedMemoryKeepsTheOldSetAndTheProjectChanged)
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "operator new is the sanitizer's";
#endif
    Start();
    AddWire();
    window->MemoSide->setPlainText(QStringLiteral("notes 0"));
    SaveAs("Dipole.emm");
    ASSERT_EQ(AppSettings.ProjectModified, 0);
    // The group's lock file may stay behind: it locks nothing once closed.
    const auto folder = [this] {
        QStringList names =
            QDir(Folder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral("Dipole.lock~"));
        return names;
    };
    // The set before each save; every save has other notes to write.
    QStringList files;
    std::map<QString, QByteArray> old;
    int saves = 0;
    const testsupport::HeldReserve reserve;
    ASSERT_TRUE(reserve.Taken());
    const auto prepare = [&] {
        files = folder();
        for (const char* name : {"Dipole.emm", "Dipole.txt", "Dipole.wre", "recentfiles.txt"})
            old[QString::fromLatin1(name)] = Get(name);
        dialogs.shown.clear();
        window->MemoSide->setPlainText(QStringLiteral("notes %1").arg(++saves));
        AppSettings.ProjectModified = 1;
    };
    const int refused = testsupport::RefuseEachRequestTwice(
        // The save itself: its action applies the Setup page first, whose
        // own requests are not this test's.
        prepare, [&] { window->File_SaveExecute(); },
        [&] {
            EXPECT_EQ(dialogs.Texts(), QStringList{"Not enough memory. The project was not saved."})
                << dialogs.Texts().join('|').toStdString();
            EXPECT_TRUE(reserve.Held());
            for (const auto& [name, bytes] : old)
                EXPECT_EQ(Get(name), bytes) << name.toStdString();
            EXPECT_EQ(folder(), files) << folder().join('|').toStdString();
            EXPECT_EQ(AppSettings.ProjectModified, 1);
        });
    EXPECT_GT(refused, 1);
    EXPECT_EQ(reserve.RefusalsWithoutReserve(), 0);
    if (HasFailure())
        return;
    // Refused nothing, Save writes the set and says nothing.
    prepare();
    Choose("Save1");
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Texts().join('|').toStdString();
    EXPECT_EQ(Get("Dipole.txt"), QStringLiteral("notes %1\r\n").arg(saves).toUtf8());
    EXPECT_EQ(AppSettings.ProjectModified, 0);
}

struct SaveCase {
    const char* name;
    bool storedFactors;
    std::vector<QString> written;
    std::vector<QString> gone;
};

class SaveAfterCurrents : public ProjectCommands, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveAfterCurrents, WritesTheCopiesOfTheFlagsAndDeletesTheRest)
{
    Start();
    AddWire();
    SaveAs("Yagi.emm");
    for (const char* f : {"Yagi.phi", "Yagi.the", "Yagi.pwr", "Yagi.nef", "Yagi.nhf", "Ephi.tmp",
                          "Etheta.tmp", "Poynting.tmp", "Efield.tmp", "Hfield.tmp"})
        Touch(f);
    MarkResults(false, false, false);
    Put("ngf.tmp", "factors");
    AppSettings.NgfReady = GetParam().storedFactors ? 1 : 0;
    // Stored factors are kept only while their option is on, and the Setup
    // page shows it (Save applies the page first).
    AppSettings.NgfEnabled = AppSettings.NgfReady;
    window->WriteSetupPageFromSettings();
    Choose("Save1");
    EXPECT_EQ(AppSettings.ProjectModified, 0);
    for (const QString& f : GetParam().written)
        EXPECT_TRUE(Exists(f)) << f.toStdString();
    for (const QString& f : GetParam().gone)
        EXPECT_FALSE(Exists(f)) << f.toStdString();
    EXPECT_EQ(Get("Yagi.cur"), QByteArray("currents v1"));
}

INSTANTIATE_TEST_SUITE_P(
    Flags, SaveAfterCurrents,
    ::testing::Values(SaveCase{"WithoutStoredFactors",
                               false,
                               {"Yagi.emm", "Yagi.txt", "Yagi.cur", "Yagi.wre", "current.tmp"},
                               {"Yagi.ngf", "ngf.tmp", "Yagi.phi", "Yagi.the", "Yagi.pwr",
                                "Yagi.nef", "Yagi.nhf", "Ephi.tmp", "Etheta.tmp", "Poynting.tmp",
                                "Efield.tmp", "Hfield.tmp"}},
                      SaveCase{"WithStoredFactors",
                               true,
                               {"Yagi.emm", "Yagi.txt", "Yagi.cur", "Yagi.wre", "Yagi.ngf"},
                               {"Yagi.phi", "Yagi.nef", "Yagi.nhf", "Ephi.tmp", "Hfield.tmp"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProjectCommands, AFailedSaveKeepsTheOldSetReportsItAndStopsTheExit)
{
    TForm_Main& w = Start();
    AddWire();
    SaveAs("Yagi.emm");
    const QByteArray oldWires = Get("Yagi.wre");
    const QByteArray oldSettings = Get("Yagi.emm");
    AddWireTo(2.0);
    AppSettings.ProjectModified = 1;
    // The new wire file cannot be written: its staging place is taken.
    ASSERT_TRUE(QDir(Folder()).mkdir(QStringLiteral("Yagi.wre.new~")));
    // Apply, which runs before each command here, deletes "ngf.tmp" while
    // " NGF" is off: with it on, every clean-up file is there to be kept.
    ChangeSetup(w, [](SetupValues& v) { v.NGF = true; });
    for (const QString& f : kCleanUpFiles)
        Touch(f);

    dialogs.shown.clear();
    Choose("Save1");
    EXPECT_EQ(Get("Yagi.wre"), oldWires);
    EXPECT_EQ(Get("Yagi.emm"), oldSettings);
    EXPECT_EQ(AppSettings.ProjectModified, 1);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, MessageKind::Error);
    EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral("Yagi.wre")))
        << dialogs.shown[0].text.toStdString();

    // An exit whose save fails deletes nothing and the window stays.
    MakeActive();
    dialogs.shown.clear();
    dialogs.QueueAnswer(MessageResult::Yes);
    Choose("Exit1");
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("Do you want to save changes to Yagi?"));
    EXPECT_EQ(dialogs.shown[1].kind, MessageKind::Error);
    for (const QString& f : kCleanUpFiles)
        EXPECT_TRUE(Exists(f)) << f.toStdString();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(WireCount(), 2);

    // Closing the window through that save keeps it open too.
    dialogs.QueueAnswer(MessageResult::Yes);
    w.close();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(Exists("current.tmp"));
}

// The stored-factors option belongs to the project: New turns it off, Open
// takes the project's own.
TEST_F(ProjectCommands, StoredFactorsOptionFollowsTheProject)
{
    TForm_Main& w = Start();
    AddWireTo(1.0);
    ChangeSetup(w, [](SetupValues& v) { v.NGF = true; });
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    ASSERT_EQ(AppSettings.NgfEnabled, 1);
    SaveAs("Ngf.emm");

    Choose("New1");
    EXPECT_EQ(AppSettings.NgfEnabled, 0);
    EXPECT_FALSE(w.Setup->ControlsForTests().CheckBox_NGF->isChecked());

    dialogs.QueueFile(PathOf("Ngf.emm"));
    Choose("Open1");
    EXPECT_EQ(AppSettings.NgfEnabled, 1);
    EXPECT_TRUE(w.Setup->ControlsForTests().CheckBox_NGF->isChecked());
    EXPECT_EQ(WireCount(), 1);
}

// A fresh project left untouched exits without the save question: the Apply
// that runs before the exit stores nothing.
TEST_F(ProjectCommands, UntouchedProjectExitsWithoutTheSaveQuestion)
{
    platform::RecordingLaunchResponder launcher;
    platform::ScopedLaunchResponder launcherGuard(launcher);
    TForm_Main& w = Start();
    MakeActive();
    AppSettings.AskExit = 0;
    AppSettings.CloseCharts = 0;
    Choose("Exit1");
    EXPECT_EQ(dialogs.Texts(), QStringList());
    EXPECT_FALSE(w.isVisible());
}

// ---- File Open ----

class OpenProject : public ProjectCommands {
protected:
    // A project "Yagi" in the work folder with one wire, notes and the
    // given results, saved through the program, then a fresh project.
    void MakeYagi(bool farField, bool nearE, bool nearH, bool storedFactors)
    {
        Start();
        AddWireTo(3.0);
        window->MemoSide->setPlainText(QStringLiteral("Yagi notes"));
        MarkRecords(farField, nearE, nearH);
        if (storedFactors) {
            PutRecords("ngf.tmp", 5.0);
            // Stored factors are kept only while their option is on.
            AppSettings.NgfEnabled = 1;
            AppSettings.NgfReady = 1;
        }
        AppSettings.Cstray = 2e-12;
        // The Setup page shows these settings (Save applies the page first).
        window->WriteSetupPageFromSettings();
        SaveAs("Yagi.emm");
        AppSettings.ProjectModified = 0;
        Choose("New1");
        AppSettings.Cstray = 5e-12;
        window->WriteSetupPageFromSettings();
        dialogs.shown.clear();
    }
    void OpenFile(const QString& name)
    {
        dialogs.QueueFile(PathOf(name));
        Choose("Open1");
    }
};

TEST_F(OpenProject, AnotherExtensionReadsItsSettingsAndTheRestBesideIt)
{
    MakeYagi(false, false, true, false);
    // The settings of the .bak differ from Yagi.emm's.
    AppSettingsBlock bak = AppSettings;
    bak.Cstray = 3e-12;
    bak.CurrentsDone = 1;
    bak.NearHDone = 1;
    bak.FarFieldDone = 0;
    bak.NearEDone = 0;
    ASSERT_TRUE(SaveProjectSettingsFile(
        std::filesystem::path(QFile::encodeName(PathOf("Yagi.bak")).toStdString()), bak));
    QFile::remove(PathOf("Yagi.emm"));

    OpenFile("Yagi.bak");

    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Texts().join('|').toStdString();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("VELMOR - Yagi"));
    EXPECT_STREQ(AppSettings.ProjectName, "Yagi");
    EXPECT_EQ(QFile::decodeName(AppSettings.ProjectFolder), Folder());
    EXPECT_EQ(AppSettings.Cstray, 3e-12);
    ASSERT_EQ(WireCount(), 1);
    EXPECT_EQ(FirstWireEndZ(), 3.0);
    EXPECT_EQ(NotesLines(), QStringList({"Yagi notes"}));
    EXPECT_EQ(Get("current.tmp"), records["current.tmp"]);
    EXPECT_EQ(Get("Hfield.tmp"), records["Hfield.tmp"]);
    EXPECT_FALSE(Exists("Efield.tmp"));
    EXPECT_FALSE(Exists("Ephi.tmp"));
    EXPECT_EQ(AppSettings.CurrentsDone, 1);
    EXPECT_EQ(AppSettings.NearHDone, 1);
    EXPECT_EQ(AppSettings.FarFieldDone, 0);
    EXPECT_TRUE(IsEnabled("ListHPattern1"));
    EXPECT_FALSE(IsEnabled("ListEPattern1"));
    EXPECT_EQ(AppSettings.ProjectModified, 0);
    EXPECT_EQ(window->RecentPaths.value(0), PathOf("Yagi.bak"));
    EXPECT_EQ(window->PageControl_Main->currentIndex(), 1);
}

struct FlagCase {
    const char* name;
    bool currents, farField, nearE, nearH, storedFactors;
    std::vector<const char*> missing;  // project copies removed before opening
    std::vector<QString> restored;
    std::vector<QString> absent;
    int currentsDone, farFieldDone, nearEDone, nearHDone, ngfReady;
};

class OpenFlags : public OpenProject, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(OpenFlags, RestoreTheCopiesThatCameBack)
{
    const FlagCase& c = GetParam();
    MakeYagi(c.farField, c.nearE, c.nearH, c.storedFactors);
    if (!c.currents) {
        // A settings file whose currents flag is clear, field flags set.
        AppSettingsBlock s = AppSettings;
        s.CurrentsDone = 0;
        s.FarFieldDone = 1;
        s.NearHDone = 1;
        s.NgfReady = c.storedFactors ? 1 : 0;
        ASSERT_TRUE(SaveProjectSettingsFile(
            std::filesystem::path(QFile::encodeName(PathOf("Yagi.emm")).toStdString()), s));
        Put("Yagi.cur", "stale");
        Put("Yagi.nhf", "stale");
    }
    for (const char* m : c.missing)
        QFile::remove(PathOf(QString::fromLatin1(m)));
    OpenFile("Yagi.emm");
    for (const QString& f : c.restored)
        EXPECT_TRUE(Exists(f)) << f.toStdString();
    for (const QString& f : c.absent)
        EXPECT_FALSE(Exists(f)) << f.toStdString();
    EXPECT_EQ(AppSettings.CurrentsDone, c.currentsDone);
    EXPECT_EQ(AppSettings.FarFieldDone, c.farFieldDone);
    EXPECT_EQ(AppSettings.NearEDone, c.nearEDone);
    EXPECT_EQ(AppSettings.NearHDone, c.nearHDone);
    EXPECT_EQ(AppSettings.NgfReady, c.ngfReady);
    EXPECT_EQ(AppSettings.ProjectModified, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenFlags,
                         ::testing::Values(FlagCase{"AllResults",
                                                    true,
                                                    true,
                                                    true,
                                                    true,
                                                    true,
                                                    {},
                                                    {"current.tmp", "Ephi.tmp", "Etheta.tmp",
                                                     "Poynting.tmp", "Efield.tmp", "Hfield.tmp",
                                                     "ngf.tmp"},
                                                    {},
                                                    1,
                                                    1,
                                                    1,
                                                    1,
                                                    1},
                                           FlagCase{"CurrentsClearRestoresOnlyStoredFactors",
                                                    false,
                                                    false,
                                                    false,
                                                    false,
                                                    true,
                                                    {},
                                                    {"ngf.tmp"},
                                                    {"current.tmp", "Hfield.tmp", "Ephi.tmp"},
                                                    0,
                                                    0,
                                                    0,
                                                    0,
                                                    1},
                                           FlagCase{"MissingFarFieldCopyLeavesTheFarFieldUndone",
                                                    true,
                                                    true,
                                                    false,
                                                    true,
                                                    false,
                                                    {"Yagi.the"},
                                                    {"current.tmp", "Hfield.tmp"},
                                                    {"Ephi.tmp", "Etheta.tmp", "Poynting.tmp"},
                                                    1,
                                                    0,
                                                    0,
                                                    1,
                                                    0},
                                           FlagCase{"MissingCurrentsCopyLeavesEverythingUndone",
                                                    true,
                                                    true,
                                                    false,
                                                    false,
                                                    true,
                                                    {"Yagi.cur", "Yagi.ngf"},
                                                    {},
                                                    {"current.tmp", "Ephi.tmp", "ngf.tmp"},
                                                    0,
                                                    0,
                                                    0,
                                                    0,
                                                    0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DamagedCopyCase {
    const char* name;
    const char* file;
    // The copy's new bytes from its good ones; "<none>" removes it.
    std::function<QByteArray(QByteArray)> damage;
    int currentsDone, farFieldDone, nearEDone, nearHDone, ngfReady;
};

class OpenDamagedCopy : public OpenProject,
                        public ::testing::WithParamInterface<DamagedCopyCase> {};

QByteArray WithNaNAt(QByteArray bytes, qsizetype offset)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::memcpy(bytes.data() + offset, &nan, sizeof nan);
    return bytes;
}

TEST_P(OpenDamagedCopy, IsDroppedWithOneMessageNamingIt)
{
    const DamagedCopyCase& c = GetParam();
    MakeYagi(true, true, true, true);
    const QString file = QString::fromLatin1(c.file);
    const QByteArray damaged = c.damage(Get(file));
    QFile::remove(PathOf(file));
    if (damaged != "<none>")
        Put(file, damaged);

    OpenFile("Yagi.emm");

    const QString expected =
        QStringLiteral("The results in \"%1\" are missing, damaged or do not match the project; "
                       "they were not loaded.")
            .arg(QDir::toNativeSeparators(PathOf(file)));
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown[0].text, expected);
    EXPECT_EQ(dialogs.shown[0].kind, MessageKind::Error);
    EXPECT_EQ(dialogs.Texts().count(expected), 1);
    EXPECT_EQ(WireCount(), 1);
    EXPECT_EQ(AppSettings.CurrentsDone, c.currentsDone);
    EXPECT_EQ(AppSettings.FarFieldDone, c.farFieldDone);
    EXPECT_EQ(AppSettings.NearEDone, c.nearEDone);
    EXPECT_EQ(AppSettings.NearHDone, c.nearHDone);
    EXPECT_EQ(AppSettings.NgfReady, c.ngfReady);
    // What was dropped left no work file behind; the rest came back whole.
    EXPECT_EQ(Exists("current.tmp"), c.currentsDone == 1);
    EXPECT_EQ(Exists("Efield.tmp"), c.nearEDone == 1);
    EXPECT_EQ(Exists("ngf.tmp"), c.ngfReady == 1);
    if (c.currentsDone) {
        EXPECT_EQ(Get("current.tmp"), records["current.tmp"]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Copies, OpenDamagedCopy,
    ::testing::Values(
        // The currents go and the field results with them; the stored
        // factors do not depend on them.
        DamagedCopyCase{"CurrentsFullOfNaN", "Yagi.cur",
                        [](QByteArray b) { return WithNaNAt(b, 12); }, 0, 0, 0, 0, 1},
        DamagedCopyCase{"CurrentsMissing", "Yagi.cur",
                        [](QByteArray) { return QByteArray("<none>"); }, 0, 0, 0, 0, 1},
        DamagedCopyCase{"CurrentsOneValueShort", "Yagi.cur",
                        [](QByteArray b) { return b.left(b.size() - 16); }, 0, 0, 0, 0, 1},
        DamagedCopyCase{"PowerTruncated", "Yagi.pwr", [](QByteArray b) { return b.left(50); }, 1, 0,
                        1, 1, 1},
        DamagedCopyCase{"NearEOneByteShort", "Yagi.nef", [](QByteArray b) { return b.chopped(1); },
                        1, 1, 0, 1, 1},
        DamagedCopyCase{"NearEOfAnotherGrid", "Yagi.nef",
                        [](QByteArray) {
                            std::ostringstream out;
                            platform::BinaryWriter w(out);
                            const std::vector<complexd> g(2);
                            WriteFieldGridRecord(w, 1, 1, 2, AppSettings.Frequencies.at(0), g, g,
                                                 g);
                            return QByteArray::fromStdString(out.str());
                        },
                        1, 1, 0, 1, 1},
        DamagedCopyCase{"NearHWithNaN", "Yagi.nhf",
                        [](QByteArray b) { return WithNaNAt(b, b.size() - 8); }, 1, 1, 1, 0, 1},
        DamagedCopyCase{"StoredFactorsWithNaN", "Yagi.ngf",
                        [](QByteArray b) { return WithNaNAt(b, 10); }, 1, 1, 1, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProjectCommands, SaveAsOverASetWhoseCopyIsAFolderIsRefused)
{
    Start();
    AddWire();
    MarkRecords(false, false, false);
    ASSERT_TRUE(QDir(Folder()).mkpath(QStringLiteral("Yagi.cur/inside")));
    Put("Yagi.emm", "older settings");
    AppSettings.ProjectModified = 1;

    // The settings file exists: the save dialog asks first, and Yes goes on.
    dialogs.QueueAnswer(MessageResult::Yes);
    SaveAs("Yagi.emm");

    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].text, platform::ReplaceQuestion(PathOf("Yagi.emm")));
    EXPECT_EQ(dialogs.shown[1].kind, MessageKind::Error);
    EXPECT_EQ(dialogs.shown[1].text,
              QStringLiteral("Can't save file \"%1\": a folder of that name is in the way.")
                  .arg(PathOf("Yagi.cur")));
    EXPECT_TRUE(QFileInfo(PathOf("Yagi.cur/inside")).isDir());
    EXPECT_FALSE(Exists("Yagi.cur.old~"));
    EXPECT_EQ(Get("Yagi.emm"), QByteArray("older settings"));
    EXPECT_FALSE(Exists("Yagi.wre"));
    EXPECT_EQ(AppSettings.ProjectModified, 1);
    EXPECT_STRNE(AppSettings.ProjectName, "Yagi");
}

// File Save ended at each step of its commit, as by a kill: after the next
// start and Open the project is the one saved before or the one being
// saved, never a mix, and no staging or set-aside file is left.
TEST_F(ProjectCommands, ASaveEndedAtAnyStepOpensWholeAfterTheNextStart)
{
    Start();
    AddWireTo(1.0);
    window->MemoSide->setPlainText(QStringLiteral("one wire"));
    MarkRecords(false, false, false);
    SaveAs("Yagi.emm");
    std::map<QString, QByteArray> oldSet;
    for (const QString& f : QDir(Folder()).entryList({"Yagi.*"}, QDir::Files))
        oldSet[f] = Get(f);
    ASSERT_EQ(oldSet.size(), 4u);  // settings, notes, currents, wires

    bool finished = false;
    int oldOpened = 0;
    int newOpened = 0;
    for (int k = 0; k < 200 && !finished; ++k) {
        SCOPED_TRACE("operation " + std::to_string(k));
        ASSERT_NO_FATAL_FAILURE(SaveTwoWiresEndedAt(k, finished));

        // The next start, then Open.
        window.reset();
        Start();
        dialogs.shown.clear();
        dialogs.QueueFile(PathOf("Yagi.emm"));
        Choose("Open1");
        EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Texts().join('|').toStdString();
        const QStringList leftovers =
            QDir(Folder()).entryList({"*~"}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(' ').toStdString();
        if (WireCount() == 1) {
            ++oldOpened;
            EXPECT_EQ(NotesLines(), QStringList({"one wire"}));
            EXPECT_EQ(AppSettings.CurrentsDone, 1);
            for (const auto& [f, bytes] : oldSet)
                EXPECT_EQ(Get(f), bytes) << f.toStdString();
        } else {
            ++newOpened;
            EXPECT_EQ(WireCount(), 2);
            EXPECT_EQ(NotesLines(), QStringList({"two wires"}));
            EXPECT_EQ(AppSettings.CurrentsDone, 0);
            EXPECT_FALSE(Exists("Yagi.cur"));
        }
        // Back to the old set for the next step.
        for (const QString& f : QDir(Folder()).entryList({"Yagi.*"}, QDir::Files))
            QFile::remove(PathOf(f));
        for (const auto& [f, bytes] : oldSet)
            Put(f, bytes);
    }
    EXPECT_TRUE(finished);
    EXPECT_GT(oldOpened, 0);
    EXPECT_GT(newOpened, 0);
}

TEST_F(OpenProject, UnreadableNotesAreReportedAndOpenGoesOn)
{
    MakeYagi(false, false, false, false);
    QFile::remove(PathOf("Yagi.txt"));
    ASSERT_TRUE(QDir(Folder()).mkdir(QStringLiteral("Yagi.txt")));
    OpenFile("Yagi.emm");
    EXPECT_EQ(dialogs.Texts(),
              QStringList({"Can't open text file of notes.\n\"" +
                           QDir::toNativeSeparators(PathOf("Yagi.txt")) + "\": it is a folder."}));
    EXPECT_EQ(dialogs.shown[0].kind, MessageKind::Error);
    EXPECT_EQ(WireCount(), 1);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("VELMOR - Yagi"));
    EXPECT_EQ(NotesLines()[1], QString(51, QLatin1Char('-')));  // the banner stays
}

// Whatever Save writes, Open reads back: notes of exactly the notes file's
// bound come back whole, longer ones (an import's report of thousands of
// wires) without their oldest lines and with a first line saying so.
struct NotesBoundCase {
    const char* name;
    int lines;  // of 1022 characters each: 1 KiB with the line end
    int left;   // the oldest lines left out
};

class NotesAtTheBound : public OpenProject, public ::testing::WithParamInterface<NotesBoundCase> {};

TEST_P(NotesAtTheBound, AreSavedAndOpenedAgain)
{
    const NotesBoundCase& c = GetParam();
    Start();
    AddWire();
    QStringList lines;
    for (int i = 0; i < c.lines; ++i)
        lines << QStringLiteral("%1").arg(i, 1022, 10, QLatin1Char('0'));
    window->MemoSide->setPlainText(lines.join(QLatin1Char('\n')));
    SaveAs(QStringLiteral("Notes.emm"));
    ASSERT_TRUE(dialogs.shown.empty()) << dialogs.Texts().join('|').toStdString();
    EXPECT_LE(QFileInfo(PathOf("Notes.txt")).size(), qint64{kNotesFileMaxBytes});
    AppSettings.ProjectModified = 0;
    Choose("New1");
    OpenFile("Notes.emm");
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Texts().join('|').toStdString();
    QStringList expected = lines.mid(c.left);
    if (c.left > 0)
        expected.prepend(QStringLiteral("[The %1 oldest lines of these notes were left out: a "
                                        "notes file holds at most 16 MiB.]")
                             .arg(c.left));
    EXPECT_EQ(NotesLines(), expected);
    EXPECT_EQ(WireCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, NotesAtTheBound,
                         ::testing::Values(NotesBoundCase{"ExactlyTheBound", 16384, 0},
                                           NotesBoundCase{"OverTheBound", 20000, 3617}),
                         [](const auto& info) { return std::string(info.param.name); });

// A notes file over the bound (an older version's, or one added to by hand)
// opens as Save would have written it: its newest lines within the bound
// after the line naming how many were left out, with no box; the next Save
// writes just that, losing nothing it would have kept.
TEST_F(OpenProject, NotesOverTheBoundOpenAsSaveWouldKeepThem)
{
    MakeYagi(false, false, false, false);
    QByteArray bytes;
    const int count = 178258;  // of 100 bytes with the line end: 17.0 MiB
    const auto line = [](int i) {
        return QString::asprintf("note %08d caf\u00e9 ", i) + QString(78, QLatin1Char('n'));
    };
    for (int i = 0; i < count; ++i)
        bytes += line(i).toUtf8() + "\r\n";
    ASSERT_EQ(bytes.size(), 17825800);
    Put(QStringLiteral("Yagi.txt"), bytes);

    OpenFile(QStringLiteral("Yagi.emm"));
    EXPECT_EQ(dialogs.Texts(), QStringList());
    EXPECT_EQ(WireCount(), 1);
    const QStringList notes = NotesLines();
    ASSERT_GT(notes.size(), 2);
    const int left = count - static_cast<int>(notes.size() - 1);
    EXPECT_EQ(notes[0], QStringLiteral("[The %1 oldest lines of these notes were left out: a "
                                       "notes file holds at most 16 MiB.]")
                            .arg(left));
    EXPECT_EQ(notes[1], line(left));
    EXPECT_EQ(notes.back(), line(count - 1));
    // As many lines as fit: one more would not.
    const qint64 kept = (notes.size() - 1) * 100 + notes[0].size() + 2;
    EXPECT_LE(kept, qint64{kNotesFileMaxBytes});
    EXPECT_GT(kept + 100, qint64{kNotesFileMaxBytes});
    const std::string saved = EncodeNotes(DecodeNotes(bytes), kNotesFileMaxBytes);
    EXPECT_EQ(notes, DecodeNotes(QByteArray::fromStdString(saved)));

    Choose("Save1");
    EXPECT_EQ(dialogs.Texts(), QStringList());
    const QByteArray written = Get(QStringLiteral("Yagi.txt"));
    EXPECT_EQ(written.size(), kept);
    EXPECT_TRUE(written == QByteArray::fromStdString(saved)) << "the notes file as Save keeps it";
}

// A notes line of hundreds of thousands of characters (pasted, or added to
// the file by hand) comes back exactly through Open, Save, Open and Save:
// the panel shows it in pieces that Qt lays out one by one, and Save joins
// them again. A piece never ends between the halves of a surrogate pair.
TEST_F(OpenProject, ALongNotesLineComesBackExactly)
{
    MakeYagi(false, false, false, false);
    QString line(notespanel::kNotesPieceChars - 1, QLatin1Char('n'));
    line += QString::fromUcs4(U"\U0001F600", 1);
    for (int i = 0; line.size() < 300000; ++i)
        line += QString::asprintf("%07d caf\u00e9 ", i);
    const QStringList lines = {QStringLiteral("first"), line, QStringLiteral("last")};
    QByteArray bytes;
    for (const QString& l : lines)
        bytes += l.toUtf8() + "\r\n";
    Put(QStringLiteral("Yagi.txt"), bytes);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        AppSettings.ProjectModified = 0;
        OpenFile(QStringLiteral("Yagi.emm"));
        EXPECT_EQ(dialogs.Texts(), QStringList());
        EXPECT_EQ(notespanel::Lines(*window->MemoSide), lines);
        // In pieces: the first line, five of the long one, the last line.
        EXPECT_EQ(window->MemoSide->document()->blockCount(), 7);
        EXPECT_TRUE(
            window->MemoSide->document()->findBlockByNumber(1).text().endsWith(QLatin1Char('n')));
        Choose("Save1");
        EXPECT_EQ(dialogs.Texts(), QStringList());
        EXPECT_TRUE(Get(QStringLiteral("Yagi.txt")) == bytes) << "the notes file as it was";
        Choose("New1");
    }
}

// Edits next to a notes line of 200,000 characters, through the keys: Save
// writes the lines the panel shows. The line shows as four pieces (blocks
// 1 to 4, between "first" and "last"), each row of the panel after the
// first looking like a wrap of the line; at a piece's edge Backspace and
// Delete take the character before and after it as within a piece, a join
// with the line below or above makes one line of both, Enter breaks it
// where it is pressed, and Undo brings it back byte for byte. Copy, cut and a drag carry
// the selected characters with a line end only where a line ends (none at
// a piece's edge), and a paste or a drop holds a long line in pieces as
// Open does.
struct LongLineEdit {
    const char* name;
    int block;          // where the cursor goes: a block and a character in it
    int offset;         // (-1: the block's end)
    int selectTo = -2;  // with a selection to this block's character selectOffset (-2: none)
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
    // The lines saved, from the long line L: its characters [from, to) or
    // a fixed text.
    std::function<QStringList(const QString& first, const QString& line, const QString& last)>
        saved;
    // The text the last copy, cut or drag carried (null: none made).
    std::function<QString(const QString& first, const QString& line, const QString& last)> carried =
        nullptr;
    int blocks = 0;  // the blocks of the panel after the keys (0: not looked at)
    int selectOffset = 2;
    const char* clipboard = nullptr;  // the text another program put on the clipboard first
};

void PrintTo(const LongLineEdit& c, std::ostream* out) { *out << c.name; }

const Qt::KeyboardModifiers kNone = Qt::NoModifier;

// Among the keys: the selection dragged (the mime data the panel gives a
// drag) and dropped at the end of the notes.
constexpr Qt::Key kDragToTheEnd = Qt::Key_unknown;

class LongNotesLine : public OpenProject, public ::testing::WithParamInterface<LongLineEdit> {};

TEST_P(LongNotesLine, SaveWritesWhatThePanelShows)
{
    const LongLineEdit& c = GetParam();
    MakeYagi(false, false, false, false);
    QString line;
    for (int i = 0; line.size() < 200000; ++i)
        line += QString::asprintf("%07d ", i);
    line.truncate(200000);
    const QString first = QStringLiteral("first");
    const QString last = QStringLiteral("last");
    QByteArray bytes;
    for (const QString& l : {first, line, last})
        bytes += l.toUtf8() + "\r\n";
    Put(QStringLiteral("Yagi.txt"), bytes);
    OpenFile(QStringLiteral("Yagi.emm"));
    ASSERT_EQ(dialogs.Texts(), QStringList());
    QPlainTextEdit* panel = window->MemoSide;
    ASSERT_EQ(panel->document()->blockCount(), 6);

    const auto placeAt = [panel](int block, int offset) {
        const QTextBlock b = panel->document()->findBlockByNumber(block);
        return b.position() + (offset < 0 ? b.length() - 1 : offset);
    };
    QTextCursor cursor(panel->document());
    cursor.setPosition(placeAt(c.block, c.offset));
    if (c.selectTo != -2)
        cursor.setPosition(placeAt(c.selectTo, c.selectOffset), QTextCursor::KeepAnchor);
    panel->setTextCursor(cursor);
    if (c.clipboard)
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
    window->activateWindow();
    panel->setFocus();
    QString carried;  // null until a copy, cut or drag
    for (const auto& [key, modifiers] : c.keys) {
        if (key == kDragToTheEnd) {
            auto* notes = dynamic_cast<notespanel::NotesEdit*>(panel);
            ASSERT_NE(notes, nullptr);
            const std::unique_ptr<QMimeData> data(notes->createMimeDataFromSelection());
            carried = data->text();
            QTextCursor end(panel->document());
            end.movePosition(QTextCursor::End);
            panel->setTextCursor(end);
            const QPointF at = panel->cursorRect().center();
            QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data.get(), Qt::LeftButton, kNone);
            QCoreApplication::sendEvent(panel->viewport(), &enter);
            QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, kNone);
            QCoreApplication::sendEvent(panel->viewport(), &drop);
            EXPECT_TRUE(drop.isAccepted());
            continue;
        }
        QTest::keyClick(panel, key, modifiers);
        if (modifiers == Qt::ControlModifier && (key == Qt::Key_C || key == Qt::Key_X))
            carried = QGuiApplication::clipboard()->text();
    }
    if (c.carried) {
        const QString want = c.carried(first, line, last);
        EXPECT_TRUE(carried == want)
            << "carried " << carried.size() << " characters in " << carried.count(u'\n') + 1
            << " lines, expected " << want.size() << " in " << want.count(u'\n') + 1;
    }
    if (c.blocks != 0) {
        EXPECT_EQ(panel->document()->blockCount(), c.blocks) << "held in pieces as Open holds it";
    }

    Choose("Save1");
    EXPECT_EQ(dialogs.Texts(), QStringList());
    const QStringList expected = c.saved(first, line, last);
    QByteArray written;
    for (const QString& l : expected)
        written += l.toUtf8() + "\r\n";
    const QByteArray got = Get(QStringLiteral("Yagi.txt"));
    EXPECT_TRUE(got == written) << "saved " << got.count('\n') << " lines, expected "
                                << expected.size();
    if (expected == QStringList({first, line, last})) {
        EXPECT_TRUE(got == bytes) << "the notes file as it was";
    }
}

constexpr int kPiece = static_cast<int>(notespanel::kNotesPieceChars);
const auto kUnchanged = [](const QString& f, const QString& l, const QString& z) {
    return QStringList({f, l, z});
};
// The notes after all of them are pasted at their end.
const auto kNotesTwice = [](const QString& f, const QString& l, const QString& z) {
    return QStringList({f, l, z + f, l, z});
};
// All of the notes, carried as one text.
const auto kAllNotes = [](const QString& f, const QString& l, const QString& z) {
    return f + u'\n' + l + u'\n' + z;
};
INSTANTIATE_TEST_SUITE_P(
    Edits, LongNotesLine,
    ::testing::Values(
        LongLineEdit{"BackspaceAtTheSecondPiece",
                     2,
                     0,
                     -2,
                     {{Qt::Key_Backspace, kNone}},
                     [](const QString& f, const QString& l, const QString& z) {
                         return QStringList({f, l.left(kPiece - 1) + l.mid(kPiece), z});
                     }},
        LongLineEdit{"DeleteAtTheEndOfTheFirstPiece",
                     1,
                     -1,
                     -2,
                     {{Qt::Key_Delete, kNone}},
                     [](const QString& f, const QString& l, const QString& z) {
                         return QStringList({f, l.left(kPiece) + l.mid(kPiece + 1), z});
                     }},
        LongLineEdit{"BackspaceAtTheLineBelow",
                     5,
                     0,
                     -2,
                     {{Qt::Key_Backspace, kNone}},
                     [](const QString& f, const QString& l, const QString& z) {
                         return QStringList({f, l + z});
                     }},
        LongLineEdit{"BackspaceAtTheLongLine",
                     1,
                     0,
                     -2,
                     {{Qt::Key_Backspace, kNone}},
                     [](const QString& f, const QString& l, const QString&) {
                         return QStringList({f + l, QStringLiteral("last")});
                     }},
        LongLineEdit{"EnterAtTheSecondPiece",
                     2,
                     0,
                     -2,
                     {{Qt::Key_Return, kNone}},
                     [](const QString& f, const QString& l, const QString& z) {
                         return QStringList({f, l.left(kPiece), l.mid(kPiece), z});
                     }},
        LongLineEdit{"EnterInTheThirdPiece",
                     3,
                     5,
                     -2,
                     {{Qt::Key_Return, kNone}},
                     [](const QString& f, const QString& l, const QString& z) {
                         return QStringList({f, l.left(2 * kPiece + 5), l.mid(2 * kPiece + 5), z});
                     }},
        LongLineEdit{"EnterThenUndo",
                     2,
                     0,
                     -2,
                     {{Qt::Key_Return, kNone}, {Qt::Key_Z, Qt::ControlModifier}},
                     kUnchanged},
        LongLineEdit{"BackspaceThenUndo",
                     2,
                     0,
                     -2,
                     {{Qt::Key_Backspace, kNone}, {Qt::Key_Z, Qt::ControlModifier}},
                     kUnchanged},
        LongLineEdit{"EnterUndoRedo",
                     3,
                     5,
                     -2,
                     {{Qt::Key_Return, kNone},
                      {Qt::Key_Z, Qt::ControlModifier},
                      {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier}},
                     [](const QString& f, const QString& l, const QString& z) {
                         return QStringList({f, l.left(2 * kPiece + 5), l.mid(2 * kPiece + 5), z});
                     }},
        // A removal from the start of the line into its third piece.
        LongLineEdit{"SelectionFromTheLineStartDeleted",
                     1,
                     0,
                     3,
                     {{Qt::Key_Delete, kNone}},
                     [](const QString& f, const QString& l, const QString& z) {
                         return QStringList({f, l.mid(2 * kPiece + 2), z});
                     }},
        // A removal from the start of its second piece into the line below.
        LongLineEdit{"SelectionFromAPieceIntoTheLineBelowTyped",
                     2,
                     0,
                     5,
                     {{Qt::Key_X, kNone}},
                     [](const QString& f, const QString& l, const QString&) {
                         return QStringList({f, l.left(kPiece) + QStringLiteral("xst")});
                     }},
        LongLineEdit{"TypedInThePiece",
                     2,
                     3,
                     -2,
                     {{Qt::Key_A, kNone}},
                     [](const QString& f, const QString& l, const QString& z) {
                         return QStringList({f, l.left(kPiece + 3) + u'a' + l.mid(kPiece + 3), z});
                     }},
        // Through the clipboard and a drag.
        LongLineEdit{"AllCopiedAndPastedOverItself",
                     0,
                     0,
                     -2,
                     {{Qt::Key_A, Qt::ControlModifier},
                      {Qt::Key_C, Qt::ControlModifier},
                      {Qt::Key_V, Qt::ControlModifier}},
                     kUnchanged,
                     kAllNotes,
                     6},
        LongLineEdit{"AllCutAndPastedBack",
                     2,
                     7,
                     -2,
                     {{Qt::Key_A, Qt::ControlModifier},
                      {Qt::Key_X, Qt::ControlModifier},
                      {Qt::Key_V, Qt::ControlModifier}},
                     kUnchanged,
                     kAllNotes,
                     6},
        LongLineEdit{"AllCopiedAndPastedAtTheEnd",
                     0,
                     0,
                     -2,
                     {{Qt::Key_A, Qt::ControlModifier},
                      {Qt::Key_C, Qt::ControlModifier},
                      {Qt::Key_End, Qt::ControlModifier},
                      {Qt::Key_V, Qt::ControlModifier}},
                     kNotesTwice,
                     kAllNotes,
                     11},
        LongLineEdit{"PastedAtTheEndUndoneAndRedone",
                     0,
                     0,
                     -2,
                     {{Qt::Key_A, Qt::ControlModifier},
                      {Qt::Key_C, Qt::ControlModifier},
                      {Qt::Key_End, Qt::ControlModifier},
                      {Qt::Key_V, Qt::ControlModifier},
                      {Qt::Key_Z, Qt::ControlModifier},
                      {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier}},
                     kNotesTwice,
                     kAllNotes,
                     11},
        LongLineEdit{"PastedAtTheEndUndone",
                     0,
                     0,
                     -2,
                     {{Qt::Key_A, Qt::ControlModifier},
                      {Qt::Key_C, Qt::ControlModifier},
                      {Qt::Key_End, Qt::ControlModifier},
                      {Qt::Key_V, Qt::ControlModifier},
                      {Qt::Key_Z, Qt::ControlModifier}},
                     kUnchanged,
                     kAllNotes,
                     6},
        // Three characters of the first piece and two of the second.
        LongLineEdit{
            "AcrossAPieceEdgeCopiedToTheLineBelow",
            1,
            kPiece - 3,
            2,
            {{Qt::Key_C, Qt::ControlModifier},
             {Qt::Key_End, Qt::ControlModifier},
             {Qt::Key_V, Qt::ControlModifier}},
            [](const QString& f, const QString& l, const QString& z) {
                return QStringList({f, l, z + l.mid(kPiece - 3, 5)});
            },
            [](const QString&, const QString& l, const QString&) { return l.mid(kPiece - 3, 5); },
            6},
        // The cut joins two pieces into one block; the paste splits it again.
        LongLineEdit{
            "AcrossAPieceEdgeCutAndPastedBack",
            1,
            kPiece - 3,
            2,
            {{Qt::Key_X, Qt::ControlModifier}, {Qt::Key_V, Qt::ControlModifier}},
            kUnchanged,
            [](const QString&, const QString& l, const QString&) { return l.mid(kPiece - 3, 5); },
            6},
        LongLineEdit{
            "FromAPieceEdgeCopied",
            1,
            -1,
            2,
            {{Qt::Key_C, Qt::ControlModifier}},
            kUnchanged,
            [](const QString&, const QString& l, const QString&) { return l.mid(kPiece, 2); },
            6},
        LongLineEdit{"ToAPieceEdgeCopied",
                     2,
                     5,
                     3,
                     {{Qt::Key_C, Qt::ControlModifier}},
                     kUnchanged,
                     [](const QString&, const QString& l, const QString&) {
                         return l.mid(kPiece + 5, kPiece - 5);
                     },
                     6,
                     0},
        // From the last piece into the line below, pasted before the
        // first line: the line end goes with it.
        LongLineEdit{"IntoTheLineBelowCutAndPastedAtTheStart",
                     4,
                     5,
                     5,
                     {{Qt::Key_X, Qt::ControlModifier},
                      {Qt::Key_Home, Qt::ControlModifier},
                      {Qt::Key_V, Qt::ControlModifier}},
                     [](const QString& f, const QString& l, const QString&) {
                         return QStringList({l.mid(3 * kPiece + 5), QStringLiteral("la") + f,
                                             l.left(3 * kPiece + 5) + QStringLiteral("st")});
                     },
                     [](const QString&, const QString& l, const QString&) {
                         return l.mid(3 * kPiece + 5) + QStringLiteral("\nla");
                     },
                     6},
        // Two lines from another program over the start of the second piece
        // and two characters of the third.
        LongLineEdit{"TwoLinesPastedOverAPieceStart",
                     2,
                     0,
                     3,
                     {{Qt::Key_V, Qt::ControlModifier}},
                     [](const QString& f, const QString& l, const QString& z) {
                         return QStringList({f, l.left(kPiece) + QStringLiteral("one"),
                                             QStringLiteral("two") + l.mid(2 * kPiece + 2), z});
                     },
                     nullptr,
                     6,  // "one" a piece of its own; "two" and the rest cut anew
                     2,
                     "one\r\ntwo"},
        LongLineEdit{
            "AcrossAPieceEdgeDraggedToTheEnd",
            1,
            kPiece - 3,
            2,
            {{kDragToTheEnd, kNone}},
            [](const QString& f, const QString& l, const QString& z) {
                return QStringList({f, l, z + l.mid(kPiece - 3, 5)});
            },
            [](const QString&, const QString& l, const QString&) { return l.mid(kPiece - 3, 5); },
            6},
        LongLineEdit{"AllDraggedToTheEnd",
                     0,
                     0,
                     -2,
                     {{Qt::Key_A, Qt::ControlModifier}, {kDragToTheEnd, kNone}},
                     kNotesTwice,
                     kAllNotes,
                     11}),
    [](const auto& info) { return std::string(info.param.name); });

struct BrokenCase {
    const char* name;
    const char* file;
    QByteArray bytes;  // empty: the file is removed
    const char* why;   // the reason the box gives after the file
};

class OpenFailure : public OpenProject, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(OpenFailure, LeavesFileNewsState)
{
    MakeYagi(false, false, false, false);
    AddWire();
    AppSettings.ProjectModified = 0;
    if (GetParam().bytes.isEmpty())
        QFile::remove(PathOf(QString::fromLatin1(GetParam().file)));
    else
        Put(QString::fromLatin1(GetParam().file), GetParam().bytes);
    OpenFile("Yagi.emm");
    EXPECT_EQ(dialogs.Texts(),
              QStringList({kOpenFailure + "\n\"" +
                           QDir::toNativeSeparators(PathOf(QString::fromLatin1(GetParam().file))) +
                           "\": " + GetParam().why + "."}));
    EXPECT_EQ(WireCount(), 0);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("VELMOR - Project1"));
    EXPECT_STREQ(AppSettings.ProjectName, "Project1");
    EXPECT_EQ(AppSettings.Cstray, 5e-12);  // the settings as before
    EXPECT_EQ(NotesLines()[1], QString(51, QLatin1Char('-')));
}

INSTANTIATE_TEST_SUITE_P(
    Files, OpenFailure,
    ::testing::Values(BrokenCase{"MissingWires", "Yagi.wre", {}, "No such file or directory"},
                      BrokenCase{"ShortWires", "Yagi.wre", QByteArray("VELMOR\x55\x00\x05", 9),
                                 "it is too short for a wire file"},
                      BrokenCase{"DamagedWires", "Yagi.wre",
                                 QByteArray("VELMOR\x55\x00\x05\x00\x07\x00", 12),
                                 "it is damaged or no VELMOR wire file"},
                      BrokenCase{"DamagedSettings", "Yagi.emm", QByteArray("VELMOR", 6),
                                 "it is damaged or no VELMOR project file"}),
    [](const auto& info) { return std::string(info.param.name); });

// A project whose settings file carries a newer version: Open names the
// version, and opens it only when its layout is this version's.
TEST_F(OpenProject, NewerVersionIsNamedAndOpenedOnlyInThisVersionsLayout)
{
    struct Case {
        const char* name;
        QByteArray tail;  // bytes after this version's layout
        bool opened;
        const char* box;
    };
    const Case cases[] = {
        {"SameLayout", QByteArray(), true,
         "This project was written by a newer version of VELMOR (file version 9999). It has been "
         "opened with the layout of file version 85."},
        {"MoreFields", QByteArray(16, '\0'), false,
         "This project was written by a newer version of VELMOR (file version 9999). Its layout "
         "is not one this version can read."},
    };
    MakeYagi(false, false, false, false);
    const QByteArray written = Get("Yagi.emm");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Choose("New1");
        AppSettings.Cstray = 5e-12;
        dialogs.shown.clear();
        QByteArray bytes = written + c.tail;
        bytes[6] = static_cast<char>(9999 & 0xff);
        bytes[7] = static_cast<char>(9999 >> 8);
        Put(QStringLiteral("Yagi.emm"), bytes);
        OpenFile("Yagi.emm");
        EXPECT_EQ(dialogs.Texts(), QStringList{QString::fromLatin1(c.box)});
        EXPECT_EQ(dialogs.shown[0].kind, c.opened ? MessageKind::Warning : MessageKind::Error);
        EXPECT_EQ(WireCount(), c.opened ? 1 : 0);
        EXPECT_EQ(AppSettings.Cstray, c.opened ? 2e-12 : 5e-12);
        EXPECT_EQ(window->windowTitle(),
                  c.opened ? QStringLiteral("VELMOR - Yagi") : QStringLiteral("VELMOR - Project1"));
    }
}

TEST_F(OpenProject, TheSetupPageShowsTheOpenedSettings)
{
    MakeYagi(false, false, false, false);
    AppSettingsBlock s = AppSettings;
    s.MediumEpsR = 4.0;
    s.MediumMuR = 1.0;
    s.FrequencyMode = 0;
    s.Frequencies = {150e6};
    s.FrequencyCount = 1;
    s.NearFieldCoords = 2;
    s.NearYStart = std::numbers::pi / 2;
    s.NearZStop = std::numbers::pi;
    ASSERT_TRUE(SaveProjectSettingsFile(
        std::filesystem::path(QFile::encodeName(PathOf("Yagi.emm")).toStdString()), s));
    OpenFile("Yagi.emm");
    EXPECT_EQ(window->Setup->ControlsForTests().Edit_FieldDielr->text(), QStringLiteral("4"));
    EXPECT_EQ(window->Setup->ControlsForTests().Edit_FreqSingle->text(), QStringLiteral("150"));
    // 300 / (150 sqrt(4)) metres.
    EXPECT_EQ(window->Setup->ControlsForTests().Label_Wavelength->text(),
              QStringLiteral("0.999308"));
    EXPECT_EQ(window->Setup->ControlsForTests().Edit_Ystart->text(), QStringLiteral("90"));
    EXPECT_EQ(window->Setup->ControlsForTests().Edit_Zstop->text(), QStringLiteral("180"));
    EXPECT_DOUBLE_EQ(AppSettings.MaxWaveNumber, MaxWaveNumberAt(AppSettings, 150e6));
}

// ---- Recent projects ----

TEST_F(ProjectCommands, RecentEntriesMoveDropAndOpen)
{
    TForm_Main& w = Start();
    AddWire();
    for (int i = 1; i <= 10; ++i)
        SaveAs(QStringLiteral("P%1.emm").arg(i));
    // Newest first: P10 ... P1; the tenth entry is P1.
    EXPECT_EQ(w.File_Recently9->text(), QStringLiteral("1&0 ") + PathOf("P1.emm"));
    EXPECT_TRUE(w.File_Recently9->isVisible());
    EXPECT_TRUE(w.File_EmptyRecentFiles->isVisible());

    // The third entry (P8) opens and moves to the top.
    AppSettings.ProjectModified = 0;
    Choose("File_Recently2");
    EXPECT_EQ(w.windowTitle(), QStringLiteral("VELMOR - P8"));
    EXPECT_EQ(w.RecentPaths.mid(0, 4), QStringList({PathOf("P8.emm"), PathOf("P10.emm"),
                                                    PathOf("P9.emm"), PathOf("P7.emm")}));
    const QList<QByteArray> lines = Get("recentfiles.txt").split('\n');
    ASSERT_EQ(lines.size(), 11);  // ten lines, each ending with LF
    EXPECT_EQ(lines[0], QFile::encodeName(PathOf("P8.emm")));
    EXPECT_EQ(lines[9], QFile::encodeName(PathOf("P1.emm")));

    // An eleventh project drops the tenth.
    SaveAs("P11.emm");
    EXPECT_EQ(w.RecentPaths.value(0), PathOf("P11.emm"));
    EXPECT_EQ(w.RecentPaths.value(9), PathOf("P2.emm"));
    EXPECT_FALSE(w.RecentPaths.contains(PathOf("P1.emm")));
}

TEST_F(ProjectCommands, AMissingProjectsEntryHidesOnlyItself)
{
    TForm_Main& w = Start();
    AddWire();
    SaveAs("A.emm");
    SaveAs("B.emm");
    SaveAs("C.emm");
    QFile::remove(PathOf("B.emm"));
    dialogs.shown.clear();
    Choose("File_Recently1");
    EXPECT_EQ(dialogs.Texts(), QStringList({"The project file no longer exists."}));
    EXPECT_EQ(dialogs.shown[0].kind, MessageKind::Error);
    EXPECT_FALSE(w.File_Recently1->isVisible());
    EXPECT_TRUE(w.File_Recently1->text().isEmpty());
    EXPECT_TRUE(w.File_Recently0->isVisible());
    EXPECT_TRUE(w.File_Recently2->isVisible());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("VELMOR - C"));
    // The list file keeps it until it is next written.
    EXPECT_TRUE(Get("recentfiles.txt").contains("B.emm"));
}

TEST_F(ProjectCommands, APathWithAnAmpersandShowsLiterallyAndOpens)
{
    TForm_Main& w = Start();
    AddWire();
    SaveAs("R&D.emm");
    EXPECT_EQ(w.File_Recently0->text(),
              QStringLiteral("&1 ") + PathOf("R&D.emm").replace("&", "&&"));
    AppSettings.ProjectModified = 0;
    Choose("New1");
    Choose("File_Recently0");
    EXPECT_EQ(w.windowTitle(), QStringLiteral("VELMOR - R&D"));
    EXPECT_EQ(WireCount(), 1);
}

TEST_F(ProjectCommands, TheListIsReadAtStartAndEmptied)
{
    Put("recentfiles.txt",
        QFile::encodeName(PathOf("A.emm")) + "\n\n" + QFile::encodeName(PathOf("C.emm")) + "\n");
    TForm_Main& w = Start();
    EXPECT_TRUE(w.File_Recently0->isVisible());
    EXPECT_FALSE(w.File_Recently1->isVisible());
    EXPECT_EQ(w.File_Recently2->text(), QStringLiteral("&3 ") + PathOf("C.emm"));
    Choose("File_EmptyRecentFiles");
    EXPECT_FALSE(w.File_Recently0->isVisible());
    EXPECT_FALSE(w.File_EmptyRecentFiles->isVisible());
    EXPECT_FALSE(Exists("recentfiles.txt"));
}

// ---- Undo snapshot ----

TEST_F(ProjectCommands, UndoOfAMoveBringsBackTheWireAndItsResults)
{
    TForm_Main& w = Start();
    AddWireTo(1.0);
    MarkResults(true, false, false);
    // A Move: snapshot, change, results dropped, Undo enabled.
    ASSERT_TRUE(w.WriteUndoSnapshot());
    ModelWireList->Clear();
    AddWireTo(5.0);
    w.UpdateResultsState(0);
    for (const char* f : {"current.tmp", "Ephi.tmp", "Etheta.tmp", "Poynting.tmp"})
        QFile::remove(PathOf(f));
    w.EnableUndo();
    EXPECT_TRUE(w.Undo1->isEnabled());
    EXPECT_FALSE(IsEnabled("ListPowers1"));

    Choose("Undo1");

    ASSERT_EQ(WireCount(), 1);
    EXPECT_EQ(FirstWireEndZ(), 1.0);
    EXPECT_EQ(Get("current.tmp"), QByteArray("currents v1"));
    EXPECT_EQ(Get("Ephi.tmp"), QByteArray("ephi v1"));
    EXPECT_EQ(Get("Etheta.tmp"), QByteArray("etheta v1"));
    EXPECT_EQ(Get("Poynting.tmp"), QByteArray("poynting v1"));
    EXPECT_EQ(AppSettings.CurrentsDone, 1);
    EXPECT_EQ(AppSettings.FarFieldDone, 1);
    EXPECT_TRUE(IsEnabled("ListPowers1"));
    EXPECT_TRUE(IsEnabled("ToolButton_FarField3D"));
    EXPECT_FALSE(w.Undo1->isEnabled());
    EXPECT_FALSE(w.ToolButton_Undo->isEnabled());
    EXPECT_EQ(AppSettings.ProjectModified, 1);
    // The stand-in result files hold no records: the results grid, listed
    // again after Undo, reports the first one it cannot read, once.
    EXPECT_EQ(dialogs.Texts(),
              QStringList{QStringLiteral("The \"Ephi.tmp\" result of frequency 1 is missing or "
                                         "does not match the model and settings.")});

    // Undo stays unavailable until the next snapshot, also by its shortcut.
    ModelWireList->Clear();
    w.Edit_Undo->trigger();
    EXPECT_EQ(WireCount(), 0);
}

TEST_F(ProjectCommands, ASnapshotWithOnlyCurrentsDeletesTheFieldFiles)
{
    TForm_Main& w = Start();
    AddWire();
    MarkResults(false, false, false);
    for (const char* f : {"Ephi.tmp", "Etheta.tmp", "Poynting.tmp", "Efield.tmp", "Hfield.tmp"})
        Touch(f);
    ASSERT_TRUE(w.WriteUndoSnapshot());
    for (const char* f : {"Ephi.tmp", "Etheta.tmp", "Poynting.tmp", "Efield.tmp", "Hfield.tmp"})
        EXPECT_FALSE(Exists(f)) << f;
    EXPECT_EQ(Get("velmorundo.cur"), QByteArray("currents v1"));
    EXPECT_TRUE(Exists("current.tmp"));
    EXPECT_TRUE(Exists("velmorundo.emm"));
    EXPECT_TRUE(Exists("velmorundo.wre"));
}

TEST_F(ProjectCommands, UndoRewritesTheSetupPage)
{
    TForm_Main& w = Start();
    AddWire();
    AppSettings.MediumEpsR = 4.0;
    AppSettings.FrequencyMode = 0;
    AppSettings.Frequencies = {150e6};
    ASSERT_TRUE(w.WriteUndoSnapshot());
    w.EnableUndo();
    AppSettings.MediumEpsR = 9.0;
    w.WriteSetupPageFromSettings();
    ChangeSetup(w, [](SetupValues& v) { v.FieldDielr = QStringLiteral("9"); });
    Choose("Undo1");
    EXPECT_EQ(AppSettings.MediumEpsR, 4.0);
    EXPECT_EQ(w.Setup->ControlsForTests().Edit_FieldDielr->text(), QStringLiteral("4"));
    EXPECT_EQ(w.Setup->ControlsForTests().Label_Wavelength->text(), QStringLiteral("0.999308"));
}

TEST_F(ProjectCommands, AFailedSnapshotIsNeverRestored)
{
    TForm_Main& w = Start();
    AddWireTo(1.0);
    ASSERT_TRUE(w.WriteUndoSnapshot());
    const QByteArray earlier = Get("velmorundo.wre");
    AddWireTo(2.0);
    ASSERT_TRUE(QDir(Folder()).mkdir(QStringLiteral("velmorundo.wre.new~")));
    EXPECT_FALSE(w.WriteUndoSnapshot());
    EXPECT_EQ(Get("velmorundo.wre"), earlier);
    w.EnableUndo();
    EXPECT_FALSE(w.Undo1->isEnabled());
    AddWireTo(3.0);
    w.Edit_Undo->trigger();
    EXPECT_EQ(WireCount(), 3);
}

TEST_F(ProjectCommands, APendingSnapshotReplacesTheUndoOnlyWhenCommitted)
{
    TForm_Main& w = Start();
    AddWireTo(1.0);
    ASSERT_TRUE(w.WriteUndoSnapshot());
    w.EnableUndo();
    const QByteArray first = Get("velmorundo.wre");

    // A dialog command cancelled: the earlier undo stays.
    AddWireTo(2.0);
    ASSERT_TRUE(w.WriteUndoSnapshotPending());
    EXPECT_EQ(Get("velmorundo.wre"), first);
    w.DiscardUndoSnapshot();
    EXPECT_EQ(Get("velmorundo.wre"), first);
    EXPECT_FALSE(Exists("velmorundo.wre.new~"));
    EXPECT_TRUE(w.Undo1->isEnabled());

    // Confirmed: the pending snapshot becomes the undo.
    ASSERT_TRUE(w.WriteUndoSnapshotPending());
    AddWireTo(3.0);
    ASSERT_TRUE(w.CommitUndoSnapshot());
    w.EnableUndo();
    EXPECT_NE(Get("velmorundo.wre"), first);
    Choose("Undo1");
    EXPECT_EQ(WireCount(), 2);
}

// The undo snapshot of a dialog command refused memory at each of its
// requests in turn, as it is staged and as it is committed: every refusal
// disables Undo with its reason and takes again the memory reserve it spent,
// so that each next refusal finds one; then a snapshot refused nothing is
// the undo.
TEST_F(ProjectCommands, UndoSnapshotsRefusedInARowLeaveTheReserveHeld)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "operator new is the sanitizer's";
#endif
    TForm_Main& w = Start();
    AddWireTo(1.0);
    const testsupport::HeldReserve reserve;
    ASSERT_TRUE(reserve.Taken());
    std::map<QString, int> reasons;
    for (const bool atCommit : {false, true}) {
        for (long n = 1;; ++n) {
            SCOPED_TRACE(std::string(atCommit ? "commit " : "staging ") + std::to_string(n));
            bool fired = false;
            if (atCommit) {
                ASSERT_TRUE(w.WriteUndoSnapshotPending());
            }
            {
                testsupport::AllocationFault fault(n, &testsupport::SpendReserveAtRefusal,
                                                   testsupport::FaultMode::Once);
                if (atCommit)
                    w.CommitUndoSnapshot();
                else
                    w.WriteUndoSnapshotPending();
                fired = fault.Fired();
            }
            if (!atCommit)
                w.CommitUndoSnapshot();
            if (!fired)
                break;
            ++reasons[w.UndoSnapshotFailure()];
            EXPECT_FALSE(w.Undo1->isEnabled());
            EXPECT_TRUE(reserve.Held());
            if (HasFailure())
                return;
        }
    }
    // Refused in the window's own code or in the staged files', each says
    // so alike.
    EXPECT_GT(reasons[QStringLiteral("Not enough memory.")], 0);
    EXPECT_EQ(reasons.size(), 1u);
    EXPECT_EQ(reserve.RefusalsWithoutReserve(), 0);

    AddWireTo(2.0);
    ASSERT_TRUE(w.WriteUndoSnapshotPending());
    AddWireTo(3.0);
    ASSERT_TRUE(w.CommitUndoSnapshot());
    w.EnableUndo();
    Choose("Undo1");
    EXPECT_EQ(WireCount(), 2);
}

// The undo snapshot an edit takes at once (WriteUndoSnapshot) refused
// memory at each of its requests in turn: the edit goes on without Undo and
// the reserve the refusal spent is taken again, so that each next refusal
// finds one; then a snapshot refused nothing is the undo.
TEST_F(ProjectCommands, DirectUndoSnapshotsRefusedInARowLeaveTheReserveHeld)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "operator new is the sanitizer's";
#endif
    TForm_Main& w = Start();
    AddWireTo(1.0);
    const testsupport::HeldReserve reserve;
    ASSERT_TRUE(reserve.Taken());
    long refused = 0;
    for (long n = 1;; ++n) {
        SCOPED_TRACE(n);
        bool fired = false;
        bool written = true;
        {
            testsupport::AllocationFault fault(n, &testsupport::SpendReserveAtRefusal,
                                               testsupport::FaultMode::Once);
            written = w.WriteUndoSnapshot();
            fired = fault.Fired();
        }
        if (!fired)
            break;
        ++refused;
        EXPECT_FALSE(written);
        EXPECT_FALSE(w.Undo1->isEnabled());
        EXPECT_TRUE(reserve.Held());
        if (HasFailure())
            return;
    }
    EXPECT_GT(refused, 1);
    EXPECT_EQ(reserve.RefusalsWithoutReserve(), 0);

    ASSERT_TRUE(w.WriteUndoSnapshot());
    w.EnableUndo();
    AddWireTo(2.0);
    Choose("Undo1");
    EXPECT_EQ(WireCount(), 1);
}

TEST_F(ProjectCommands, AnUnreadableSnapshotChangesNothing)
{
    TForm_Main& w = Start();
    AddWireTo(1.0);
    ASSERT_TRUE(w.WriteUndoSnapshot());
    w.EnableUndo();
    AddWireTo(2.0);
    Put("velmorundo.wre", "VELMOR");
    Choose("Undo1");
    EXPECT_EQ(dialogs.Texts(), QStringList({kOpenFailure}));
    EXPECT_EQ(WireCount(), 2);
    EXPECT_FALSE(w.Undo1->isEnabled());
}

// ---- Exit and close ----

TEST_F(ProjectCommands, ExitStoppedByCancelOrNoChangesNothing)
{
    TForm_Main& w = Start();
    AddWire();
    MakeActive();
    for (const QString& f : kCleanUpFiles)
        Touch(f);
    // Apply runs before the exit question: a refused field shows its box and
    // keeps the program open, with no question asked.
    ChangeSetup(w, [](SetupValues& v) { v.FieldDielr = QStringLiteral("-2"); });
    const QString refused = QStringLiteral("Invalid Permittivity in Environment panel.");
    AppSettings.ProjectModified = 1;
    Choose("Exit1");
    w.close();
    EXPECT_EQ(dialogs.Texts(), QStringList({refused, refused}));
    EXPECT_TRUE(w.isVisible());
    dialogs.shown.clear();

    // A page Apply takes (with the stored matrix factors kept): Cancel and
    // No stop the exit.
    AppSettings.NgfEnabled = 1;
    ChangeSetup(w, [](SetupValues& v) {
        v.FieldDielr = QStringLiteral("1");
        v.NGF = true;
    });
    dialogs.QueueAnswer(MessageResult::Cancel);
    Choose("Exit1");
    AppSettings.ProjectModified = 0;
    AppSettings.AskExit = 1;
    dialogs.QueueAnswer(MessageResult::No);
    Choose("Exit1");
    dialogs.QueueAnswer(MessageResult::No);
    w.close();

    EXPECT_EQ(dialogs.Texts(), QStringList({"Do you want to save changes to Project1?",
                                            "Are you sure you want to exit VELMOR?",
                                            "Are you sure you want to exit VELMOR?"}));
    ASSERT_EQ(dialogs.shown.size(), 3u);
    EXPECT_EQ(dialogs.shown[1].buttons, platform::MessageButtons::YesNo);
    for (const QString& f : kCleanUpFiles)
        EXPECT_TRUE(Exists(f)) << f.toStdString();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(WireCount(), 1);
}

struct ExitCase {
    const char* name;
    bool throughMenu;
    bool closeCharts;
};

class ExitRuns : public ProjectCommands, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitRuns, DeletesTheWorkFilesAndEndsTheStartedViewers)
{
    platform::RecordingLaunchResponder launcher;
    platform::ScopedLaunchResponder launcherGuard(launcher);
    TForm_Main& w = Start();
    MakeActive();
    for (const QString& f : kCleanUpFiles)
        Touch(f);
    Touch("recentfiles.txt");
    Touch("velmor.cfg");
    const qint64 graph = platform::StartSuiteProgram("vl_graph", Folder());
    const qint64 radial = platform::StartSuiteProgram("vl_radial", Folder());
    const qint64 lobes = platform::StartSuiteProgram("vl_lobes", Folder());
    const qint64 smith = platform::StartSuiteProgram("vl_impchart", Folder());
    AppSettings.CloseCharts = GetParam().closeCharts ? 1 : 0;
    AppSettings.AskExit = 0;
    AppSettings.ProjectModified = 0;

    // Apply runs before the exit and stores the changed field, which marks
    // the project modified, so the save question comes; No lets the exit go
    // on.
    ChangeSetup(w, [](SetupValues& v) { v.RefImpedance = QStringLiteral("75"); });
    dialogs.QueueAnswer(MessageResult::No);
    if (GetParam().throughMenu)
        Choose("Exit1");
    else
        w.close();

    EXPECT_EQ(dialogs.Texts(), QStringList({"Do you want to save changes to Project1?"}));
    EXPECT_FALSE(w.isVisible());
    for (const QString& f : kCleanUpFiles)
        EXPECT_FALSE(Exists(f)) << f.toStdString();
    EXPECT_TRUE(Exists("recentfiles.txt"));
    EXPECT_TRUE(Exists("velmor.cfg"));
    std::vector<qint64> ended;
    for (const auto& e : launcher.ended)
        ended.push_back(e.processId);
    if (GetParam().closeCharts)
        EXPECT_EQ(ended, (std::vector<qint64>{lobes, radial, smith, graph}));
    else
        EXPECT_TRUE(ended.empty());
    for (const char* v : {"vl_graph", "vl_radial", "vl_lobes", "vl_impchart"})
        platform::EndStartedSuitePrograms(QString::fromLatin1(v));
}

INSTANTIATE_TEST_SUITE_P(Ways, ExitRuns,
                         ::testing::Values(ExitCase{"FileExit", true, true},
                                           ExitCase{"CloseBox", false, true},
                                           ExitCase{"KeepViewers", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProjectCommands, ExitAsksTheSaveQuestionOnce)
{
    TForm_Main& w = Start();
    AddWire();
    MakeActive();
    AppSettings.ProjectModified = 1;
    dialogs.QueueAnswer(MessageResult::No);
    Choose("Exit1");
    // File Exit closes the window without asking again.
    EXPECT_EQ(dialogs.Texts(), QStringList({"Do you want to save changes to Project1?"}));
    EXPECT_FALSE(w.isVisible());
}

// ---- Interrupted saves, locked groups, foreign records and odd set files ----

// The files of a folder by name, links and pipes shown as such.
std::map<QString, QByteArray> FolderBytes(const QString& dir)
{
    std::map<QString, QByteArray> files;
    for (const QFileInfo& f :
         QDir(dir).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const std::filesystem::path p(QFile::encodeName(f.filePath()).toStdString());
        const auto status = std::filesystem::symlink_status(p);
        if (std::filesystem::is_symlink(status)) {
            files[f.fileName()] = "<link>";
        } else if (std::filesystem::is_directory(status)) {
            files[f.fileName()] = "<folder>";
        } else if (!std::filesystem::is_regular_file(status)) {
            files[f.fileName()] = "<other>";
        } else {
            QFile file(f.filePath());
            files[f.fileName()] = file.open(QIODevice::ReadOnly) ? file.readAll() : "<unreadable>";
        }
    }
    return files;
}

// A file layer that fails the renames to, or the removals of, files whose
// names end in `suffix`, with `error`.
class FailNamed : public platform::FileOps {
public:
    FailNamed(bool renames, std::string suffix, int error)
        : renames_(renames), suffix_(std::move(suffix)), error_(error)
    {}
    std::error_code Rename(const std::filesystem::path& from,
                           const std::filesystem::path& to) override
    {
        if (renames_ && to.native().ends_with(suffix_))
            return std::error_code(error_, std::generic_category());
        return FileOps::Rename(from, to);
    }
    std::error_code Remove(const std::filesystem::path& p) override
    {
        if (!renames_ && p.native().ends_with(suffix_))
            return std::error_code(error_, std::generic_category());
        return FileOps::Remove(p);
    }

private:
    bool renames_;
    std::string suffix_;
    int error_;
};

enum class FilesAfter {
    Unchanged,           // as after the case's preparation
    Saved,               // the set as saved before the case, and nothing else
    NewButTheStaleCopy,  // the new set, with the old currents copy still there
    New,                 // the new set (no currents copy) and nothing else
    SavedAndTheFolders,  // the set as saved before, and the folders put there
};

struct InterruptCase {
    const char* name;
    // Changes the project folder `dir` of "Yagi" (saved there with one wire,
    // notes and currents) before the command; `settings` are the saved
    // settings file's bytes.
    std::function<void(const QString& dir, const QByteArray& settings)> prepare;
    bool save;         // Save of a changed model (two wires, no results), else Open
    bool groupLocked;  // another program holds the group's lock meanwhile
    std::function<std::unique_ptr<platform::FileOps>()> layer;  // or none
    // The boxes shown (what a recovery did among them; never a note line);
    // "%1" stands for the settings file's path and "%2" for the project
    // folder's.
    QStringList texts;
    FilesAfter files;
    int wires;  // in the model afterwards
};

void PutFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

QByteArray Record(const QByteArray& lines)
{
    return QByteArray("VELMOR commit 2\n") + lines + "end\n";
}

QByteArray SettingsLine(qsizetype size)
{
    return "R1 8:Yagi.emm " + QByteArray::number(size) + "\n";
}

void MakeFifo(const QString& path)
{
    QFile::remove(path);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
}

class InterruptedSave : public ProjectCommands,
                        public ::testing::WithParamInterface<InterruptCase> {};

TEST_P(InterruptedSave, EndsWholeAndSaysWhatHappened)
{
    const InterruptCase& c = GetParam();
    Start();
    QString dir, emm;
    ASSERT_NO_FATAL_FAILURE(SaveOneWireProject(true, dir, emm));
    const std::map<QString, QByteArray> saved = FolderBytes(dir);
    ASSERT_EQ(saved.size(), 4u);  // settings, notes, currents, wires
    if (c.save) {
        AddWireTo(2.0);
        window->UpdateResultsState(0);
        AppSettings.ProjectModified = 1;
    } else {
        AppSettings.ProjectModified = 0;
        Choose("New1");
    }
    c.prepare(dir, saved.at(QStringLiteral("Yagi.emm")));
    const std::map<QString, QByteArray> prepared = FolderBytes(dir);

    platform::FolderLock other;
    if (c.groupLocked) {
        ASSERT_EQ(LockFileGroup(other, std::filesystem::path(QFile::encodeName(dir).toStdString()),
                                "Yagi"),
                  platform::FolderLock::Result::Locked);
    }
    dialogs.shown.clear();
    {
        std::unique_ptr<platform::FileOps> layer = c.layer ? c.layer() : nullptr;
        std::optional<platform::ScopedFileOps> guard;
        if (layer)
            guard.emplace(*layer);
        if (c.save) {
            Choose("Save1");
        } else {
            dialogs.QueueFile(emm);
            Choose("Open1");
        }
    }
    other.Release();

    const auto filled = [&](QString text) {
        return text.replace(QStringLiteral("%1"), QDir::toNativeSeparators(emm))
            .replace(QStringLiteral("%2"), QDir::toNativeSeparators(dir));
    };
    QStringList texts;
    for (const QString& t : c.texts)
        texts << filled(t);
    EXPECT_EQ(dialogs.Texts(), texts);
    for (const QString& line : NotesLines())
        EXPECT_FALSE(line.contains(QStringLiteral("interrupted save"))) << line.toStdString();
    EXPECT_EQ(WireCount(), c.wires);
    const std::map<QString, QByteArray> after = FolderBytes(dir);
    switch (c.files) {
    case FilesAfter::Unchanged:
        EXPECT_EQ(after, prepared);
        break;
    case FilesAfter::Saved:
        EXPECT_EQ(after, saved);
        break;
    case FilesAfter::NewButTheStaleCopy:
        EXPECT_EQ(after.at(QStringLiteral("Yagi.cur")), saved.at(QStringLiteral("Yagi.cur")));
        EXPECT_NE(after.at(QStringLiteral("Yagi.wre")), saved.at(QStringLiteral("Yagi.wre")));
        EXPECT_NE(after.at(QStringLiteral("Yagi.emm")), saved.at(QStringLiteral("Yagi.emm")));
        break;
    case FilesAfter::SavedAndTheFolders: {
        std::map<QString, QByteArray> expected = saved;
        for (const auto& [name, bytes] : prepared)
            if (bytes == "<folder>")
                expected[name] = bytes;
        EXPECT_EQ(after, expected);
        break;
    }
    case FilesAfter::New: {
        QStringList names;
        for (const auto& [name, bytes] : after)
            names << name;
        EXPECT_EQ(names, QStringList({"Yagi.emm", "Yagi.txt", "Yagi.wre"}));
        EXPECT_NE(after.at(QStringLiteral("Yagi.wre")), saved.at(QStringLiteral("Yagi.wre")));
        break;
    }
    }
}

const QString kNotUsed = QStringLiteral(
    "The leftovers of an interrupted save of \"%1\" were not used (%3); the files were left as "
    "they are.");

QString NotUsed(const char* reason)
{
    return QString(kNotUsed).replace(QStringLiteral("%3"), QString::fromLatin1(reason));
}

const QString kCompleted = QStringLiteral(
    "The interrupted save of \"%1\" was completed: the project holds the version that was being "
    "saved.");
const QString kUndone = QStringLiteral(
    "The interrupted save of \"%1\" was undone: the project holds the version saved before.");
const char* const kOldRecordRefused =
    "the commit record is damaged: a new file of the save cannot be read";
const QString kNotAFile = QStringLiteral("it is not a regular file (a pipe, a device or a socket)");

// A record of the first form (without sizes) that puts `names` in place,
// each staged with the bytes `staged` gives for it (the saved file's bytes
// when it gives none).
void PutOldRecord(const QString& dir, const QStringList& names,
                  const std::function<QByteArray(const QString&)>& staged)
{
    QByteArray record = "VELMOR commit 1\n";
    for (const QString& name : names) {
        QByteArray bytes = staged(name);
        if (bytes.isNull()) {
            QFile saved(QDir(dir).filePath(name));
            ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
            bytes = saved.readAll();
        }
        PutFile(QDir(dir).filePath(name + ".new~"), bytes);
        record += "R1 " + QByteArray::number(name.size()) + ":" + name.toUtf8() + "\n";
    }
    PutFile(QDir(dir).filePath("Yagi.commit~"), record + "end\n");
}

// A file of `size` bytes that begins with `head` (sparse: nothing of it is
// written but the head).
void PutSparse(const QString& path, const QByteArray& head, qint64 size)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(head);
    ASSERT_TRUE(f.resize(size));
}

// The lock file of the group is a link: no lock can be taken on it.
void LockFileIsALink(const QString& dir)
{
    ASSERT_TRUE(QFile::link(QDir(dir).filePath("elsewhere"), QDir(dir).filePath("Yagi.lock~")));
}

QString OpenFailureOf(const char* file, const QString& why)
{
    return kOpenFailure + QStringLiteral("\n\"%2/") + QString::fromLatin1(file) +
           QStringLiteral("\": ") + why + QStringLiteral(".");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InterruptedSave,
    ::testing::Values(
        // A save ended between setting the settings file aside and renaming
        // its new file in: Open of that name completes it first.
        InterruptCase{"SettingsRenamedAsideOpensCompleted",
                      [](const QString& dir, const QByteArray& settings) {
                          QDir d(dir);
                          ASSERT_TRUE(d.rename("Yagi.emm", "Yagi.emm.old~"));
                          PutFile(d.filePath("Yagi.emm.new~"), settings);
                          PutFile(d.filePath("Yagi.commit~"),
                                  Record(SettingsLine(settings.size())));
                      },
                      false,
                      false,
                      nullptr,
                      {kCompleted},
                      FilesAfter::Saved,
                      1},
        InterruptCase{"StagedFilesWithoutARecordOpenUndone",
                      [](const QString& dir, const QByteArray&) {
                          PutFile(QDir(dir).filePath("Yagi.wre.new~"), "half a wire file");
                          PutFile(QDir(dir).filePath("Yagi.emm.new~"), "half");
                      },
                      false,
                      false,
                      nullptr,
                      {kUndone},
                      FilesAfter::Saved,
                      1},
        // An older program's record whose new files are all whole (the
        // currents copy of the saved model among them) is completed.
        InterruptCase{"AnOldRecordWhoseNewFilesReadBackIsCompleted",
                      [](const QString& dir, const QByteArray&) {
                          PutOldRecord(dir, {"Yagi.emm", "Yagi.txt", "Yagi.cur", "Yagi.wre"},
                                       [](const QString&) { return QByteArray(); });
                      },
                      false,
                      false,
                      nullptr,
                      {kCompleted},
                      FilesAfter::Saved,
                      1},
        // One whose new wire file is 7 bytes would leave no wires: refused.
        InterruptCase{"AnOldRecordWithAShortWireFileIsNotUsed",
                      [](const QString& dir, const QByteArray&) {
                          PutOldRecord(dir, {"Yagi.wre"},
                                       [](const QString&) { return QByteArray("7 bytes"); });
                      },
                      false,
                      false,
                      nullptr,
                      {NotUsed(kOldRecordRefused)},
                      FilesAfter::Unchanged,
                      1},
        InterruptCase{"AnOldRecordWithACurrentsCopyOfNoRecordsIsNotUsed",
                      [](const QString& dir, const QByteArray&) {
                          PutOldRecord(dir, {"Yagi.emm", "Yagi.cur"}, [](const QString& name) {
                              return name == "Yagi.cur" ? QByteArray("junk") : QByteArray();
                          });
                      },
                      false,
                      false,
                      nullptr,
                      {NotUsed(kOldRecordRefused)},
                      FilesAfter::Unchanged,
                      1},
        InterruptCase{"AnOpenOfALockedGroupChangesNothing",
                      [](const QString&, const QByteArray&) {},
                      false,
                      true,
                      nullptr,
                      {"The project \"%1\" is being saved or opened by another VELMOR; it was "
                       "not opened."},
                      FilesAfter::Unchanged,
                      0},
        InterruptCase{"ASaveOfALockedGroupChangesNothing",
                      [](const QString&, const QByteArray&) {},
                      true,
                      true,
                      nullptr,
                      {"Can't save file \"%1\": the project is being saved or opened by another "
                       "VELMOR; nothing was changed."},
                      FilesAfter::Unchanged,
                      2},
        // A lock that cannot be taken (its file is a link) stops Open before
        // the recovery touches the leftover, as it stops Save.
        InterruptCase{"AnOpenWhoseLockCannotBeTakenChangesNothing",
                      [](const QString& dir, const QByteArray&) {
                          LockFileIsALink(dir);
                          PutFile(QDir(dir).filePath("Yagi.emm.new~"), "half");
                      },
                      false,
                      false,
                      nullptr,
                      {"Can't open file \"%1\": its lock file \"%2/Yagi.lock~\" cannot be opened "
                       "(Too many levels of symbolic links); it was not opened."},
                      FilesAfter::Unchanged,
                      0},
        InterruptCase{"ASaveWhoseLockCannotBeTakenChangesNothing",
                      [](const QString& dir, const QByteArray&) { LockFileIsALink(dir); },
                      true,
                      false,
                      nullptr,
                      {"Can't save file \"%1\": its lock file \"%2/Yagi.lock~\" cannot be opened "
                       "(Too many levels of symbolic links); nothing was changed."},
                      FilesAfter::Unchanged,
                      2},
        InterruptCase{"ARecordDeletingTheSettingsIsNotUsed",
                      [](const QString& dir, const QByteArray&) {
                          PutFile(QDir(dir).filePath("Yagi.commit~"), Record("D 8:Yagi.emm\n"));
                      },
                      false,
                      false,
                      nullptr,
                      {NotUsed("the commit record is damaged or names files it may not change")},
                      FilesAfter::Unchanged,
                      1},
        InterruptCase{"ARecordDeletingTheWiresIsNotUsed",
                      [](const QString& dir, const QByteArray&) {
                          PutFile(QDir(dir).filePath("Yagi.commit~"),
                                  Record("R0 8:Yagi.nef 0\nD 8:Yagi.wre\n"));
                          PutFile(QDir(dir).filePath("Yagi.nef.new~"), "");
                      },
                      false,
                      false,
                      nullptr,
                      {NotUsed("the commit record is damaged or names files it may not change")},
                      FilesAfter::Unchanged,
                      1},
        InterruptCase{"AStagedLinkIsNotPutInPlace",
                      [](const QString& dir, const QByteArray& settings) {
                          PutFile(QDir(dir).filePath("elsewhere"), settings);
                          ASSERT_TRUE(QFile::link(QDir(dir).filePath("elsewhere"),
                                                  QDir(dir).filePath("Yagi.emm.new~")));
                          PutFile(QDir(dir).filePath("Yagi.commit~"),
                                  Record(SettingsLine(settings.size())));
                      },
                      false,
                      false,
                      nullptr,
                      {NotUsed("a new file of the save is not a regular file")},
                      FilesAfter::Unchanged,
                      1},
        InterruptCase{"AShortStagedFileIsNotPutInPlace",
                      [](const QString& dir, const QByteArray& settings) {
                          PutFile(QDir(dir).filePath("Yagi.emm.new~"), settings.left(10));
                          PutFile(QDir(dir).filePath("Yagi.commit~"),
                                  Record(SettingsLine(settings.size())));
                      },
                      false,
                      false,
                      nullptr,
                      {NotUsed("a new file of the save is not of the size recorded")},
                      FilesAfter::Unchanged,
                      1},
        // A folder at a staging name: no save was interrupted, and the save
        // names the folder.
        InterruptCase{"AFolderAtAStagingNameIsNamedBySave",
                      [](const QString& dir, const QByteArray&) {
                          ASSERT_TRUE(QDir(dir).mkdir("Yagi.wre.new~"));
                      },
                      true,
                      false,
                      nullptr,
                      {"Can't save file \"%2/Yagi.wre\": a folder \"%2/Yagi.wre.new~\" is in the "
                       "way."},
                      FilesAfter::Unchanged,
                      2},
        // A file or a link at a staging name, put there by anyone: the save
        // removes it, completes, and names it.
        InterruptCase{"AFileAtAStagingNameIsNamedBySave",
                      [](const QString& dir, const QByteArray&) {
                          PutFile(QDir(dir).filePath("Yagi.wre.new~"), "in the way");
                      },
                      true,
                      false,
                      nullptr,
                      {"The file \"%2/Yagi.wre.new~\" was in the way of the save of \"%1\" and "
                       "was removed; the save completed: the project holds the version just "
                       "saved."},
                      FilesAfter::New,
                      2},
        InterruptCase{"LinksAtStagingNamesAreNamedBySave",
                      [](const QString& dir, const QByteArray&) {
                          ASSERT_TRUE(QFile::link(QDir(dir).filePath("../elsewhere"),
                                                  QDir(dir).filePath("Yagi.txt.new~")));
                          ASSERT_TRUE(QFile::link(QDir(dir).filePath("../elsewhere"),
                                                  QDir(dir).filePath("Yagi.wre.new~")));
                      },
                      true,
                      false,
                      nullptr,
                      {"The files \"%2/Yagi.txt.new~\", \"%2/Yagi.wre.new~\" were in the way of "
                       "the save of \"%1\" and were removed; the save completed: the project "
                       "holds the version just saved."},
                      FilesAfter::New,
                      2},
        // The same with a folder at another staging name: the save fails,
        // and the removed file is named before its error.
        InterruptCase{"AFileRemovedForASaveThatFailsIsNamed",
                      [](const QString& dir, const QByteArray&) {
                          PutFile(QDir(dir).filePath("Yagi.txt.new~"), "in the way");
                          ASSERT_TRUE(QDir(dir).mkdir("Yagi.wre.new~"));
                      },
                      true,
                      false,
                      nullptr,
                      {"The file \"%2/Yagi.txt.new~\" was in the way of the save of \"%1\" and "
                       "was removed.",
                       "Can't save file \"%2/Yagi.wre\": a folder \"%2/Yagi.wre.new~\" is in the "
                       "way."},
                      FilesAfter::SavedAndTheFolders,
                      2},
        // Set files that cannot be read are named with the reason.
        InterruptCase{
            "NotesThatAreAPipeAreNotWaitedFor",
            [](const QString& dir, const QByteArray&) { MakeFifo(QDir(dir).filePath("Yagi.txt")); },
            false,
            false,
            nullptr,
            {"Can't open text file of notes.\n\"%2/Yagi.txt\": " + kNotAFile + "."},
            FilesAfter::Unchanged,
            1},
        InterruptCase{
            "WiresThatAreAPipeFailTheOpen",
            [](const QString& dir, const QByteArray&) { MakeFifo(QDir(dir).filePath("Yagi.wre")); },
            false,
            false,
            nullptr,
            {OpenFailureOf("Yagi.wre", kNotAFile)},
            FilesAfter::Unchanged,
            0},
        InterruptCase{"WiresThatAreALinkToADeviceFailTheOpen",
                      [](const QString& dir, const QByteArray&) {
                          ASSERT_TRUE(QFile::remove(QDir(dir).filePath("Yagi.wre")));
                          ASSERT_TRUE(QFile::link("/dev/zero", QDir(dir).filePath("Yagi.wre")));
                      },
                      false,
                      false,
                      nullptr,
                      {OpenFailureOf("Yagi.wre", kNotAFile)},
                      FilesAfter::Unchanged,
                      0},
        // Junk of nearly 64 MiB whose count promises three wires is refused
        // by its size alone.
        InterruptCase{
            "AJunkWireFileIsRefusedBeforeItsRecordsAreRead",
            [](const QString& dir, const QByteArray&) {
                PutSparse(QDir(dir).filePath("Yagi.wre"), QByteArray("VELMOR\x55\x00\x03\x00", 10),
                          (64 << 20) - 1);
            },
            false,
            false,
            nullptr,
            {OpenFailureOf("Yagi.wre", "it is larger than a wire file of its 3 wires can be")},
            FilesAfter::Unchanged,
            0},
        InterruptCase{
            "SettingsThatAreAPipeFailTheOpen",
            [](const QString& dir, const QByteArray&) { MakeFifo(QDir(dir).filePath("Yagi.emm")); },
            false,
            false,
            nullptr,
            {OpenFailureOf("Yagi.emm", kNotAFile)},
            FilesAfter::Unchanged,
            0},
        InterruptCase{"ARecordThatIsAFolderIsNotUsedByOpen",
                      [](const QString& dir, const QByteArray&) {
                          ASSERT_TRUE(QDir(dir).mkdir("Yagi.commit~"));
                      },
                      false,
                      false,
                      nullptr,
                      {NotUsed("the commit record is not a file VELMOR wrote")},
                      FilesAfter::Unchanged,
                      1},
        InterruptCase{"ARecordThatIsAFolderStopsTheSaveNamingTheProject",
                      [](const QString& dir, const QByteArray&) {
                          ASSERT_TRUE(QDir(dir).mkdir("Yagi.commit~"));
                      },
                      true,
                      false,
                      nullptr,
                      {NotUsed("the commit record is not a file VELMOR wrote"),
                       "Can't save file \"%1\": a folder \"%2/Yagi.commit~\" is in the way."},
                      FilesAfter::Unchanged,
                      2},
        InterruptCase{"AnErrorAtTheRecordsRenameNamesTheProjectAndTheReason",
                      [](const QString&, const QByteArray&) {},
                      true,
                      false,
                      [] { return std::make_unique<FailNamed>(true, ".commit~", EIO); },
                      {"Can't save file \"%1\": Input/output error."},
                      FilesAfter::Unchanged,
                      2},
        InterruptCase{"AStaleCopyThatCannotBeDeletedIsReported",
                      [](const QString&, const QByteArray&) {},
                      true,
                      false,
                      [] { return std::make_unique<FailNamed>(false, "Yagi.cur", EACCES); },
                      {"The project \"%1\" was saved, but these old result files could not be "
                       "deleted:\n\"%2/Yagi.cur\" (Permission denied)"},
                      FilesAfter::NewButTheStaleCopy,
                      2}),
    [](const auto& info) { return std::string(info.param.name); });

// File Save of a project outside the work folder ended at each step of its
// commit, as by a kill: its settings file is there at every step, and after
// the next start File > Open shows the project saved before or the one being
// saved, whole, with a box saying which; the notes hold only the project's
// own lines.
TEST_F(ProjectCommands, ASaveEndedAtAnyStepOpensWholeWithABoxThroughFileOpen)
{
    Start();
    QString dir, emm;
    ASSERT_NO_FATAL_FAILURE(SaveOneWireProject(true, dir, emm));
    const std::map<QString, QByteArray> oldSet = FolderBytes(dir);
    ASSERT_EQ(oldSet.size(), 4u);
    const QString completed = QString(kCompleted).arg(QDir::toNativeSeparators(emm));
    const QString undone = QString(kUndone).arg(QDir::toNativeSeparators(emm));

    bool finished = false;
    int oldOpened = 0;
    int newOpened = 0;
    int saidOld = 0;
    int saidNew = 0;
    for (int k = 0; k < 200 && !finished; ++k) {
        SCOPED_TRACE("operation " + std::to_string(k));
        ASSERT_NO_FATAL_FAILURE(SaveTwoWiresEndedAt(k, finished));

        // The settings file is there to be chosen in the open dialog.
        EXPECT_TRUE(QFileInfo(emm).isFile());
        const bool interrupted =
            !QDir(dir).entryList({"*.new~", "*.old~", "*.commit~"}, QDir::Files).isEmpty();
        // The next start (the recent list names no project), then Open.
        window.reset();
        QFile::remove(PathOf(QStringLiteral("recentfiles.txt")));
        Start();
        dialogs.shown.clear();
        dialogs.QueueFile(emm);
        Choose("Open1");
        QStringList boxes;
        if (interrupted) {
            boxes << (WireCount() == 1 ? undone : completed);
            ++(WireCount() == 1 ? saidOld : saidNew);
            if (!dialogs.shown.empty()) {
                EXPECT_EQ(dialogs.shown.front().kind, MessageKind::Information);
            }
        }
        EXPECT_EQ(dialogs.Texts(), boxes);
        const QStringList leftovers =
            QDir(dir).entryList({"*~"}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(' ').toStdString();
        EXPECT_EQ(NotesLines(), QStringList({WireCount() == 1 ? "one wire" : "two wires"}));
        if (WireCount() == 1) {
            ++oldOpened;
            EXPECT_EQ(AppSettings.CurrentsDone, 1);
            EXPECT_EQ(FolderBytes(dir), oldSet);
        } else {
            ++newOpened;
            EXPECT_EQ(WireCount(), 2);
            EXPECT_EQ(AppSettings.CurrentsDone, 0);
            EXPECT_FALSE(QFile::exists(QDir(dir).filePath("Yagi.cur")));
        }
        // Back to the old set for the next step.
        for (const QString& f : QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot))
            QFile::remove(QDir(dir).filePath(f));
        for (const auto& [f, bytes] : oldSet)
            PutFile(QDir(dir).filePath(f), bytes);
    }
    EXPECT_TRUE(finished);
    EXPECT_GT(oldOpened, 0);
    EXPECT_GT(newOpened, 0);
    // Both ways of bringing a save back were seen and said.
    EXPECT_GT(saidOld, 0);
    EXPECT_GT(saidNew, 0);
}

struct StartRecoveryCase {
    const char* name;
    bool inWorkFolder;  // the project is saved in the work folder, else in "projects"
    bool lockIsALink;   // its group's lock cannot be taken
    MessageKind kind;
    QString box;  // "%1" stands for the settings file's path
    bool completed;
};

class RecoveryAtStart : public ProjectCommands,
                        public ::testing::WithParamInterface<StartRecoveryCase> {};

// A project whose save was ended between moving its settings file aside and
// renaming the new one in (as an older program did it, with a record
// without sizes), a recent one or one in the work folder: the program's
// start completes it and one box says so; nothing goes into the notes, and
// the Open that follows says nothing more. A group whose lock cannot be
// taken is left as it is, and the box says why.
TEST_P(RecoveryAtStart, IsSaidOnceInABox)
{
    const StartRecoveryCase& c = GetParam();
    Start();
    QString dir, emm;
    if (c.inWorkFolder) {
        dir = Folder();
        emm = PathOf(QStringLiteral("Yagi.emm"));
        AddWireTo(1.0);
        window->MemoSide->setPlainText(QStringLiteral("one wire"));
        SaveAs(QStringLiteral("Yagi.emm"));
    } else {
        ASSERT_NO_FATAL_FAILURE(SaveOneWireProject(false, dir, emm));
    }
    window.reset();
    ReleaseModelContainers();
    const std::map<QString, QByteArray> saved = FolderBytes(dir);
    QDir d(dir);
    ASSERT_TRUE(d.rename("Yagi.emm", "Yagi.emm.old~"));
    PutFile(d.filePath("Yagi.emm.new~"), saved.at(QStringLiteral("Yagi.emm")));
    PutFile(d.filePath("Yagi.commit~"), "VELMOR commit 1\nR1 8:Yagi.emm\nend\n");
    if (c.lockIsALink)
        LockFileIsALink(dir);
    const std::map<QString, QByteArray> prepared = FolderBytes(dir);

    dialogs.shown.clear();
    ASSERT_TRUE(StartSession());
    EXPECT_EQ(dialogs.Texts(),
              QStringList({QString(c.box)
                               .replace(QStringLiteral("%1"), QDir::toNativeSeparators(emm))
                               .replace(QStringLiteral("%2"), QDir::toNativeSeparators(dir))}));
    if (!dialogs.shown.empty()) {
        EXPECT_EQ(dialogs.shown.front().kind, c.kind);
    }
    for (const QString& line : Form_Main->MemoSide->toPlainText().split('\n'))
        EXPECT_FALSE(line.contains(QStringLiteral("interrupted save"))) << line.toStdString();
    std::map<QString, QByteArray> after = FolderBytes(dir);
    after.erase(QStringLiteral("velmor.lock"));
    after.erase(QStringLiteral("recentfiles.txt"));
    std::map<QString, QByteArray> expected = c.completed ? saved : prepared;
    expected.erase(QStringLiteral("velmor.lock"));
    expected.erase(QStringLiteral("recentfiles.txt"));
    EXPECT_EQ(after, expected);

    if (c.completed) {
        dialogs.shown.clear();
        dialogs.QueueFile(emm);
        Form_Main->File_OpenExecute(Form_Main);
        EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Texts().join('|').toStdString();
        EXPECT_EQ(Form_Main->windowTitle(), QStringLiteral("VELMOR - Yagi"));
        EXPECT_EQ(WireCount(), 1);
        EXPECT_EQ(Form_Main->MemoSide->toPlainText(), QStringLiteral("one wire"));
    }
    EndSession();
    CreateModelContainers();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecoveryAtStart,
    ::testing::Values(
        StartRecoveryCase{"ARecentProjectIsCompleted", false, false, MessageKind::Information,
                          kCompleted, true},
        StartRecoveryCase{"AProjectInTheWorkFolderIsCompleted", true, false,
                          MessageKind::Information, kCompleted, true},
        StartRecoveryCase{"ARecentProjectWhoseLockCannotBeTakenIsLeft", false, true,
                          MessageKind::Warning,
                          "The leftovers of an interrupted save of \"%1\" were not used (its lock "
                          "file \"%2/Yagi.lock~\" cannot be opened: Too many levels of symbolic "
                          "links); the files were left as they are.",
                          false},
        StartRecoveryCase{"AProjectInTheWorkFolderWhoseLockCannotBeTakenIsLeft", true, true,
                          MessageKind::Warning,
                          "The leftovers of an interrupted save of \"%1\" were not used (its lock "
                          "file \"%2/Yagi.lock~\" cannot be opened: Too many levels of symbolic "
                          "links); the files were left as they are.",
                          false}),
    [](const auto& info) { return std::string(info.param.name); });

// File Save whose file operations all fail from one on: where even putting
// the old files back fails, the box says that the project is left
// half-saved and will be completed at the next Open; File > Open then
// completes it, says so in its box and shows the project that was being
// saved.
TEST_F(ProjectCommands, AHalfSavedProjectIsSaidAndTheNextOpenCompletesIt)
{
    Start();
    QString dir, emm;
    ASSERT_NO_FATAL_FAILURE(SaveOneWireProject(true, dir, emm));
    const std::map<QString, QByteArray> oldSet = FolderBytes(dir);
    const QString half = QStringLiteral(". The save could not be taken back: the project is left "
                                        "half-saved and will be completed at the next Open.");
    bool seen = false;
    for (int k = 0; k < 100 && !seen; ++k) {
        SCOPED_TRACE("operations from " + std::to_string(k));
        ModelWireList->Clear();
        AddWireTo(1.0);
        AddWireTo(2.0);
        window->MemoSide->setPlainText(QStringLiteral("two wires"));
        window->UpdateResultsState(0);
        AppSettings.ProjectModified = 1;
        dialogs.shown.clear();
        {
            testsupport::FaultyFileOps ops;
            ops.faultAt = k;
            ops.fromThenOn = true;
            platform::ScopedFileOps guard(ops);
            Choose("Save1");
        }
        if (dialogs.shown.size() != 1 || !dialogs.shown[0].text.endsWith(half)) {
            // Back to the old set for the next step.
            for (const QString& f : QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot))
                QFile::remove(QDir(dir).filePath(f));
            for (const auto& [f, bytes] : oldSet)
                PutFile(QDir(dir).filePath(f), bytes);
            continue;
        }
        seen = true;
        EXPECT_EQ(dialogs.shown[0].kind, MessageKind::Error);
        EXPECT_TRUE(dialogs.shown[0].text.startsWith(
            QStringLiteral("Can't save file \"%1/Yagi.").arg(QDir::toNativeSeparators(dir))))
            << dialogs.shown[0].text.toStdString();
        EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral(": Input/output error.")));
        EXPECT_EQ(AppSettings.ProjectModified, 1);

        // The next Open, after the save question is answered No.
        ModelWireList->Clear();
        window->MemoSide->clear();
        dialogs.shown.clear();
        dialogs.QueueAnswer(MessageResult::No);
        dialogs.QueueFile(emm);
        Choose("Open1");
        ASSERT_EQ(dialogs.shown.size(), 2u);
        EXPECT_EQ(dialogs.shown[1].text, QString(kCompleted).arg(QDir::toNativeSeparators(emm)));
        EXPECT_EQ(WireCount(), 2);
        EXPECT_EQ(NotesLines(), QStringList({"two wires"}));
        EXPECT_EQ(AppSettings.CurrentsDone, 0);
        EXPECT_FALSE(QFile::exists(QDir(dir).filePath("Yagi.cur")));
        const QStringList leftovers =
            QDir(dir).entryList({"*~"}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(' ').toStdString();
    }
    EXPECT_TRUE(seen);
}

// A full disk while the results are copied into the project: the box names
// the work folder's result file, the project's copy and the reason, and the
// project keeps its old set.
TEST_F(ProjectCommands, AFullDiskWhileTheResultsAreCopiedIsNamedWithTheReason)
{
    Start();
    QString dir, emm;
    ASSERT_NO_FATAL_FAILURE(SaveOneWireProject(true, dir, emm));
    const std::map<QString, QByteArray> oldSet = FolderBytes(dir);
    AddWireTo(2.0);
    AppSettings.ProjectModified = 1;
    dialogs.shown.clear();
    {
        testsupport::FullDisk full(".cur.new~");
        platform::ScopedFileOps guard(full);
        Choose("Save1");
    }
    EXPECT_EQ(dialogs.Texts(),
              QStringList{QStringLiteral("Can't copy \"%1\" to \"%2\": No space left on device.")
                              .arg(PathOf(QStringLiteral("current.tmp")),
                                   QDir(dir).filePath(QStringLiteral("Yagi.cur")))});
    EXPECT_EQ(FolderBytes(dir), oldSet);
    EXPECT_EQ(AppSettings.ProjectModified, 1);
}

}  // namespace
