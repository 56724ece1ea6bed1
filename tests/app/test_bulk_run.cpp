// The bulk run of NEC files with the real solver and progress window: the
// project files and exports beside each deck, the state between and after
// the files, and its failures.
#include "failing_responder.h"
#include "main_window_fixture.h"

#include "app/ExchangeCommands.h"
#include "calculators/CalculatorPages.h"
#include "files/ProjectFileSet.h"
#include "model/Connections.h"
#include "model/TransLine.h"
#include "platform/FileOps.h"
#include "platform/FolderLock.h"
#include "platform/Launcher.h"
#include "results/TForm_DataList.h"
#include "results/TForm_List.h"
#include "results/TForm_SelectFreq.h"
#include "solver/TForm_Processing.h"
#include "solver/Thread_MatrixFilling.h"
#include "support/EventTicker.h"
#include "support/FaultyFileOps.h"
#include "support/ReserveAtRefusal.h"
#include "support/SettingsGuard.h"

#include <QChildEvent>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>

#include <algorithm>
#include <cerrno>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace {

// A centre-fed half-wave dipole at 300 MHz, no frequency card.
const char* const kDipole = "CM dipole\nCE\nGW 1 11 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 6 0 1 "
                            "0\nEN\n";

// Arms a failing responder's fault as the bulk run comes to its first deck
// (its exit watch joins the window), so that the count starts after the
// dialog, the save question and the new project.
class ArmAtFirstDeck : public QObject {
public:
    ArmAtFirstDeck(QWidget& window, testsupport::FailingResponder& responder)
        : window_(window), responder_(responder)
    {
        responder_.armAtDialog = false;
        window_.installEventFilter(this);
    }
    ~ArmAtFirstDeck() override { window_.removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::ChildAdded &&
            static_cast<QChildEvent*>(e)->child()->objectName() == "BulkExitWatch")
            responder_.Arm();
        return false;
    }

private:
    QWidget& window_;
    testsupport::FailingResponder& responder_;
};

class BulkRun : public MainWindowTest {
protected:
    void TearDown() override
    {
        SetBulkFieldListWriter({});
        if (Thread_MatrixFilling* t = CurrentSolverThread())
            t->WaitFor();
        MainWindowTest::TearDown();
    }

    // The window with its progress window and the result lists; the field
    // lists are recorded by a writer that leaves a file for each.
    TForm_Main& StartBulk()
    {
        TForm_Main& w = Start();
        new TForm_Processing(&w);
        AppSettings.AskAbort = 0;
        AppSettings.PlotResults = 0;
        AppSettings.CalculateHfield = 0;
        SetBulkFieldListWriter([this](BulkFieldList kind, int index, const QString& path) {
            fieldLists.push_back({kind, index, path});
            QFile f(path);
            return f.open(QIODevice::WriteOnly) && f.write("SEP=;\r\n") > 0;
        });
        return w;
    }

    QString PathOf(const QString& name) const { return QDir(Folder()).filePath(name); }
    void Put(const QString& name, const QByteArray& bytes)
    {
        QFile f(PathOf(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
        f.write(bytes);
    }
    void RunBulk(const QStringList& names)
    {
        QStringList paths;
        for (const QString& n : names)
            paths << PathOf(n);
        dialogs.QueueFiles(paths, 2);
        window->Simulate_RunBulk->trigger();
    }
    // The box that ends a bulk run through all its decks.
    QString Completed(int run, int of, int skipped = 0) const
    {
        const QString text =
            QStringLiteral("The bulk simulation was completed: %1 of %2 NEC file(s) run")
                .arg(run)
                .arg(of);
        if (skipped == 0)
            return text + '.';
        return text + QStringLiteral(", %1 skipped; the notes and %2 name them.")
                          .arg(skipped)
                          .arg(QDir::toNativeSeparators(PathOf("BulkRun.log")));
    }
    // The window started again on empty model containers, as StartBulk
    // leaves it.
    TForm_Main& StartBulkAfresh()
    {
        window.reset();
        ReleaseModelContainers();
        CreateModelContainers();
        return StartBulk();
    }
    // The notes panel shows the banner of a new project and nothing else.
    static bool HoldsOnlyTheBanner(const TForm_Main& w)
    {
        return w.MemoSide->toPlainText() ==
               "    VELMOR WIRE ANTENNA SIMULATION\n" + QString(51, '-') + "\n";
    }
    // The texts of the boxes shown, but for the question on projects of the
    // decks' names already there (the decks of a run before left them).
    QStringList BoxesButReplace() const
    {
        QStringList texts = dialogs.Texts();
        texts.removeIf([](const QString& t) { return t.contains("would be replaced:"); });
        return texts;
    }
    QStringList FieldListNames() const
    {
        QStringList out;
        for (const auto& f : fieldLists)
            out << QFileInfo(f.path).fileName();
        return out;
    }

    struct FieldList {
        BulkFieldList kind;
        int index;
        QString path;
    };
    std::vector<FieldList> fieldLists;
    testsupport::SettingsGuard settings;
    TForm_List list;
    TForm_SelectFreq selectFreq;
};

// Without a writer of its own the bulk run writes the data list window's
// pattern lists: rows of numbers under the list's title row, one file per
// field kind.
TEST_F(BulkRun, DefaultWriterLeavesTheResultListsPatterns)
{
    StartBulk();
    SetBulkFieldListWriter({});
    TForm_DataList dataList;
    Put("dipole.NEC", kDipole);
    RunBulk({"dipole.NEC"});
    for (const char* name : {"dipole_FarField299800000.csv", "dipole_EField299800000.csv",
                             "dipole_HField299800000.csv"}) {
        QFile f(PathOf(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        const QList<QByteArray> lines = f.readAll().split('\n');
        // A title row and more than one row of values.
        EXPECT_GT(lines.size(), 3) << name;
        EXPECT_TRUE(lines.size() > 2 && lines[2].contains(';')) << name;
    }
    EXPECT_TRUE(fieldLists.empty());
    EXPECT_EQ(dialogs.Texts(), QStringList{Completed(1, 1)})
        << dialogs.Texts().join('|').toStdString();
}

// A low dipole over poor soil whose far-field sphere holds more than its
// input power: the bulk run's Power Budget leaves out its radiated power and
// every figure formed from it (efficiency, gain, average EIRP, ground loss)
// as the window's does, shows the pattern's own (directivity, peak EIRP,
// densities), and its project notes say why.
TEST_F(BulkRun, ContradictedFiguresLeftOutOfTheBudgetWithTheNotesWords)
{
    StartBulk();
    QFile deck(QStringLiteral(VELMOR_TEST_DATA_DIR "/nec/low-dipole-poor-soil.nec"));
    ASSERT_TRUE(deck.open(QIODevice::ReadOnly));
    Put("low.nec", deck.readAll());
    RunBulk({"low.nec"});
    EXPECT_EQ(dialogs.Texts(), QStringList{Completed(1, 1)})
        << dialogs.Texts().join('|').toStdString();
    QFile notes(PathOf("low.txt"));
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    const QByteArray text = notes.readAll();
    EXPECT_TRUE(text.contains("exceeds the input power by more than both their errors"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("no radiated power, gain or efficiency is shown there"))
        << text.toStdString();
    QFile budget(PathOf("low_PowerBudget.csv"));
    ASSERT_TRUE(budget.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = budget.readAll().split('\n');
    // The title row: the first line that names the input power.
    QList<QByteArray> titles;
    QList<QByteArray> values;
    for (const QByteArray& line : lines) {
        if (titles.isEmpty() && line.contains("Input Power"))
            titles = line.split(';');
        if (line.trimmed().startsWith("1;"))
            values = line.split(';');
    }
    ASSERT_FALSE(titles.isEmpty());
    ASSERT_EQ(values.size(), titles.size());
    const std::map<std::string, bool> shown = {
        {"Input Power", true},        {"Radiated Power", false}, {"Structure Loss", true},
        {"Efficiency", false},        {"Directivity", true},     {"Gain", false},
        {"Av. EIRP", false},          {"Peak EIRP", true},       {"Av. Power Density", true},
        {"Peak Power Density", true}, {"Ground Loss", false}};
    std::map<std::string, int> seen;
    for (int c = 0; c < titles.size(); ++c) {
        const std::string title = titles[c].trimmed().toStdString();
        const auto at = shown.find(title);
        if (at == shown.end())
            continue;
        ++seen[title];
        const std::string cell = values[c].trimmed().toStdString();
        SCOPED_TRACE(title + ": " + cell);
        if (at->second) {
            bool number = false;
            QString::fromStdString(cell).toDouble(&number);
            EXPECT_TRUE(number);
        } else {
            EXPECT_EQ(cell, "---");
        }
    }
    EXPECT_EQ(seen.size(), shown.size());
}

// A progress window that presses "Abort" as soon as the far field of the
// `abortAt`-th deck starts.
class FarFieldAborter : public TForm_Processing {
public:
    using TForm_Processing::TForm_Processing;
    void SetPhaseState(int phase, int state) override
    {
        TForm_Processing::SetPhaseState(phase, state);
        if (phase == ProcessingPhase::PhaseFarField && state == PhaseState::Running &&
            ++farFields == abortAt)
            Button_Abort->click();
    }
    int abortAt = 1;
    int farFields = 0;
};

// An abort ends the bulk run: the aborted window waits for "OK", the
// aborted deck leaves no project and is reported as skipped, no later deck
// is run, and the notes, the log and a box name every deck that was not run.
TEST_F(BulkRun, AbortEndsTheBulkRunAndNamesTheDecksNotRun)
{
    platform::RecordingLaunchResponder launches;
    launches.installed = false;  // the program stays open after the abort
    platform::ScopedLaunchResponder launchGuard{launches};
    TForm_Main& w = StartBulk();
    delete Form_Processing;
    auto* aborter = new FarFieldAborter(&w);
    aborter->abortAt = 2;
    QStringList waited;  // the captions of the windows that waited for "OK"
    testsupport::EventTicker ticker([&] {
        if (aborter->isVisible() && aborter->Button_Abort->text() == "OK") {
            waited << aborter->windowTitle();
            aborter->Button_Abort->click();
        }
    });
    Put("first.NEC", kDipole);
    Put("second.NEC", kDipole);
    Put("third.NEC", kDipole);
    RunBulk({"first.NEC", "second.NEC", "third.NEC"});
    EXPECT_EQ(aborter->farFields, 2);
    EXPECT_EQ(waited, QStringList{"Process Aborted"}) << "the other windows closed themselves";
    EXPECT_TRUE(Exists("first.emm"));
    for (const char* name : {"second.emm", "second.cur", "second.phi", "third.emm", "third.cur"})
        EXPECT_FALSE(Exists(name)) << name;
    const QString skipped = "Skipped " + PathOf("second.NEC") + ": the simulation was aborted";
    const QString notRun = "Not run " + PathOf("third.NEC") + ": the bulk run ended before it";
    const QString notes = w.MemoSide->toPlainText();
    EXPECT_TRUE(notes.contains("BULK RUN: 1 of 3 NEC file(s) run, 1 skipped, 1 not run"))
        << notes.toStdString();
    EXPECT_TRUE(notes.contains(skipped)) << notes.toStdString();
    EXPECT_TRUE(notes.contains(notRun)) << notes.toStdString();
    QFile log(PathOf("BulkRun.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(log.readAll()),
              "BULK RUN: 1 of 3 NEC file(s) run, 1 skipped, 1 not run\n" + skipped + "\n" + notRun +
                  "\n");
    ASSERT_EQ(dialogs.shown.size(), 1u) << dialogs.Texts().join('|').toStdString();
    EXPECT_EQ(dialogs.shown[0].kind, platform::MessageKind::Warning);
    EXPECT_EQ(dialogs.shown[0].text,
              "The bulk run was aborted: 1 of 3 NEC file(s) run. Not run:\n" +
                  QDir::toNativeSeparators(PathOf("second.NEC")) +
                  " (the simulation was aborted)\n" +
                  QDir::toNativeSeparators(PathOf("third.NEC")));
}

// The summary file is the last run's: a run of the same folder after an
// aborted one deletes the aborted run's "BulkRun.log" before its first deck.
// When every deck runs it leaves none and ends with the banner alone; when
// it skips a deck the log names that run's decks only.
TEST_F(BulkRun, ARunAfterAnAbortedOneLeavesNoLogOfTheAbortedRun)
{
    struct Case {
        const char* name;
        const char* b2;   // the second run's deck b2.nec
        const char* log;  // the second run's summary; nullptr: no log
        int skipped;      // by the second run
    };
    const Case cases[] = {
        {"every deck runs", kDipole, nullptr, 0},
        {"a deck is skipped", " \r\n",
         "BULK RUN: 2 of 3 NEC file(s) run, 1 skipped\nSkipped %1: empty file\n", 1},
    };
    platform::RecordingLaunchResponder launches;
    launches.installed = false;  // the program stays open after the abort
    platform::ScopedLaunchResponder launchGuard{launches};
    TForm_Main& w = StartBulk();
    delete Form_Processing;
    auto* aborter = new FarFieldAborter(&w);
    testsupport::EventTicker ticker([&] {
        if (aborter->isVisible() && aborter->Button_Abort->text() == "OK")
            aborter->Button_Abort->click();
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : {"b1.nec", "b2.nec", "b3.nec"})
            Put(name, kDipole);
        // The first run stops at b2: its log names b3 as not run.
        aborter->farFields = 0;
        aborter->abortAt = 2;
        RunBulk({"b1.nec", "b2.nec", "b3.nec"});
        ASSERT_FALSE(Exists("b3.emm"));
        QFile first(PathOf("BulkRun.log"));
        ASSERT_TRUE(first.open(QIODevice::ReadOnly));
        ASSERT_TRUE(first.readAll().contains("Not run"));
        first.close();

        // The second run, not aborted.
        Put("b2.nec", c.b2);
        aborter->farFields = 0;
        aborter->abortAt = 0;
        dialogs.shown.clear();
        RunBulk({"b1.nec", "b2.nec", "b3.nec"});
        EXPECT_EQ(BoxesButReplace(), QStringList{Completed(3 - c.skipped, 3, c.skipped)})
            << dialogs.Texts().join('|').toStdString();
        EXPECT_TRUE(Exists("b3.emm"));
        if (c.log == nullptr) {
            EXPECT_FALSE(Exists("BulkRun.log"));
            EXPECT_TRUE(HoldsOnlyTheBanner(w)) << w.MemoSide->toPlainText().toStdString();
        } else {
            QFile log(PathOf("BulkRun.log"));
            ASSERT_TRUE(log.open(QIODevice::ReadOnly));
            EXPECT_EQ(QString::fromUtf8(log.readAll()),
                      QString::fromLatin1(c.log).arg(PathOf("b2.nec")));
        }
        for (const char* name : {"b1.emm", "b2.emm", "b3.emm", "BulkRun.log"})
            QFile::remove(PathOf(name));
    }
}

// An earlier run's summary that cannot be deleted (here a folder of that
// name) is not left to pass for this run's: the notes say so.
TEST_F(BulkRun, AnEarlierLogThatCannotBeDeletedIsNamed)
{
    TForm_Main& w = StartBulk();
    ASSERT_TRUE(QDir(Folder()).mkpath("BulkRun.log/kept"));
    Put("dipole.nec", kDipole);
    RunBulk({"dipole.nec"});
    EXPECT_TRUE(Exists("dipole.emm"));
    EXPECT_EQ(w.MemoSide->toPlainText(), "    VELMOR WIRE ANTENNA SIMULATION\n" + QString(51, '-') +
                                             "\n\nCan't delete the summary file " +
                                             PathOf("BulkRun.log") + " of an earlier bulk run.");
    EXPECT_EQ(dialogs.Texts(), QStringList{Completed(1, 1)})
        << dialogs.Texts().join('|').toStdString();
}

TEST_F(BulkRun, DipoleLeavesItsProjectAndExports)
{
    TForm_Main& w = StartBulk();
    Put("dipole.NEC", kDipole);
    RunBulk({"dipole.NEC"});
    for (const char* name :
         {"dipole.emm", "dipole.txt", "dipole.cur", "dipole.phi", "dipole.the", "dipole.pwr",
          "dipole.nef", "dipole.nhf", "dipole.wre", "dipole_PowerBudget.csv", "dipole_Zin.csv",
          "dipole_FarField299800000.csv", "dipole_EField299800000.csv",
          "dipole_HField299800000.csv"})
        EXPECT_TRUE(Exists(name)) << name;
    EXPECT_FALSE(Exists("dipole.ngf"));
    EXPECT_EQ(FieldListNames(),
              (QStringList{"dipole_FarField299800000.csv", "dipole_EField299800000.csv",
                           "dipole_HField299800000.csv"}));
    // Nothing left in the model or the work folder.
    EXPECT_EQ(ModelWireList->Head(), nullptr);
    for (const char* name : {"current.tmp", "Ephi.tmp", "Etheta.tmp", "Poynting.tmp", "Efield.tmp",
                             "Hfield.tmp", "ngf.tmp"})
        EXPECT_FALSE(Exists(name)) << name;
    EXPECT_FALSE(w.BulkRunInProgress);
    EXPECT_EQ(AppSettings.CalculateHfield, 0);
    EXPECT_EQ(AppSettings.CurrentsDone, 0);
    EXPECT_EQ(AppSettings.ProjectModified, 0);
    EXPECT_FALSE(w.Undo1->isEnabled());
    EXPECT_TRUE(HoldsOnlyTheBanner(w));
    // The project notes keep the deck's comment under the banner.
    QFile notes(PathOf("dipole.txt"));
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    EXPECT_TRUE(notes.readAll().contains("dipole"));
    EXPECT_EQ(dialogs.Texts(), QStringList{Completed(1, 1)})
        << dialogs.Texts().join('|').toStdString();
}

// After the run the model is empty and has no results: the Feeder and
// Tuner pages show the loads they take without currents and no antenna
// figures, not the last deck's impedance, efficiency and power budget.
TEST_F(BulkRun, CalculatorPagesShowTheEmptyModelAfterTheRun)
{
    struct Case {
        const char* name;
        int tunerLoadType;
        const char* tunerRL;
    };
    // " Feeder + Antenna" takes the feeder's input impedance for its 50 Ohm
    // load through the default line.
    const Case cases[] = {{"antenna as tuner load", 0, "100"},
                          {"feeder and antenna as tuner load", 1, ""}};
    TForm_Main& w = StartBulk();
    const CalculatorPages& c = *w.Calculators;
    Put("dipole.NEC", kDipole);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        c.RadioGroup_TunerLoadType->SetItemIndex(k.tunerLoadType);
        RunBulk({"dipole.NEC"});
        ASSERT_TRUE(Exists("dipole_Zin.csv"));
        ASSERT_EQ(ModelWireList->Head(), nullptr);
        EXPECT_EQ(c.Edit_LineRL->text().toStdString(), "50");
        EXPECT_EQ(c.Edit_LineXL->text().toStdString(), "0");
        EXPECT_EQ(c.Edit_LineZload->text().toStdString(), "50 + j 0");
        for (const QLineEdit* e :
             {c.Edit_LineRadiatedPower, c.Edit_LineAntennaLoss, c.Edit_LineAntennaEff,
              c.Edit_LineSystemLoss, c.Edit_TunerRadiatedPower, c.Edit_TunerAntennaLoss})
            EXPECT_EQ(e->text().toStdString(), "") << e->objectName().toStdString();
        if (*k.tunerRL != '\0') {
            EXPECT_EQ(c.Edit_TunerRL->text().toStdString(), k.tunerRL);
            EXPECT_EQ(c.Edit_TunerXL->text().toStdString(), "0");
        } else {
            const complexd zin =
                std::polar(TextToFloat(c.Edit_LineAbsZin->text()),
                           TextToFloat(c.Edit_LinePhaseZin->text()) * std::numbers::pi / 180.0);
            EXPECT_NEAR(TextToFloat(c.Edit_TunerRL->text()), zin.real(), 1e-3);
            EXPECT_NEAR(TextToFloat(c.Edit_TunerXL->text()), zin.imag(), 1e-3);
            EXPECT_NEAR(zin.real(), 50.0, 5.0);
        }
    }
}

TEST_F(BulkRun, FrequenciesPerFileAndSweepOfTheCardsCount)
{
    StartBulk();
    Put("a.nec", "GW 1 11 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 6 0 1 0\nFR 0 4 0 0 100 10\n");
    Put("b.nec", kDipole);
    RunBulk({"a.nec", "b.nec"});
    EXPECT_EQ(FieldListNames().filter("a_FarField"),
              (QStringList{"a_FarField100000000.csv", "a_FarField110000000.csv",
                           "a_FarField120000000.csv", "a_FarField130000000.csv"}));
    EXPECT_EQ(FieldListNames().filter("b_FarField"), QStringList{"b_FarField299800000.csv"});
    EXPECT_TRUE(Exists("b_Zin.csv"));
}

TEST_F(BulkRun, OnlyTheFileNameLosesItsExtension)
{
    StartBulk();
    ASSERT_TRUE(QDir(Folder()).mkdir("ant.nec"));
    Put("ant.nec/x.nec", kDipole);
    Put("dipole.Nec", kDipole);
    RunBulk({"ant.nec/x.nec", "dipole.Nec"});
    EXPECT_TRUE(Exists("ant.nec/x.emm"));
    EXPECT_TRUE(Exists("ant.nec/x_Zin.csv"));
    EXPECT_TRUE(Exists("dipole.Nec.emm"));
    EXPECT_EQ(BulkBasePath("/p/ant.nec/x.NEC"), "/p/ant.nec/x");
    EXPECT_EQ(BulkBasePath("/p/q/.nec"), "/p/q/.nec");
}

TEST_F(BulkRun, RefusedSettingsGiveNoOutputsAndTheNextFileRuns)
{
    StartBulk();
    Put("bad.nec", "GW 1 11 0 0 -0.25 0 0 0.25 0.001\nGE 0\nGN 0 0 0 0 0 0.005 0 0\nEX 0 1 6 0 "
                   "1 0\n");
    Put("good.nec", "GW 1 11 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 6 0 1 0\n");
    RunBulk({"bad.nec", "good.nec"});
    EXPECT_FALSE(Exists("bad.emm"));
    EXPECT_FALSE(Exists("bad_Zin.csv"));
    EXPECT_TRUE(Exists("good.emm"));
    EXPECT_TRUE(Exists("good_Zin.csv"));
    EXPECT_EQ(ModelWireList->Head(), nullptr);
    EXPECT_EQ(AppSettings.EnvironmentKind, 0);
}

// Decks that would not run as written are skipped without a box: the others
// run, and one summary in the note panel and in "BulkRun.log" names each
// skipped deck with its first message.
TEST_F(BulkRun, DecksWithErrorsAreSkippedAndSummarised)
{
    TForm_Main& w = StartBulk();
    const QByteArray good = "GW 1 11 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 6 0 1 0\n";
    Put("a.nec", good);
    Put("gx.nec", "GW 1 11 0 0 -0.25 0 0 0.25 0.001\nGX 1 001\nGE 0\nEX 0 1 6 0 1 0\n");
    Put("b.nec", good);
    Put("bad.nec", "GW 1 11 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 6 0 1\nFR 0 1 0 0 x 0\n");
    Put("c.nec", good);
    Put("empty.nec", " \r\n\n");
    Put("binary.nec", QByteArray("GW\0\x01\x02\xff 1 11", 11));
    Put("nowires.nec", "CM only a comment\nCE\nEN\n");
    Put("refused.nec", "GW 1 11 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 6 0 1 0\nRP 0 3 1 1000 "
                       "90 0 -10 5 1\n");
    // A deck after a refused one starts from the stored settings.
    RunBulk({"a.nec", "gx.nec", "b.nec", "bad.nec", "refused.nec", "c.nec", "empty.nec",
             "binary.nec", "nowires.nec"});

    EXPECT_EQ(dialogs.Texts(), QStringList{Completed(3, 9, 6)})
        << dialogs.Texts().join('|').toStdString();
    for (const char* name : {"a_Zin.csv", "b_Zin.csv", "c_Zin.csv"})
        EXPECT_TRUE(Exists(name)) << name;
    for (const char* name : {"gx.emm", "bad.emm", "empty.emm", "binary.emm", "nowires.emm",
                             "refused.emm", "gx_Zin.csv", "bad_Zin.csv", "refused_Zin.csv"})
        EXPECT_FALSE(Exists(name)) << name;
    EXPECT_EQ(ModelWireList->Head(), nullptr);

    const QStringList expected = {
        "BULK RUN: 3 of 9 NEC file(s) run, 6 skipped",
        "Skipped " + PathOf("gx.nec") + ": Line 2: GX command not supported",
        "Skipped " + PathOf("bad.nec") + ": Line 4: incomplete FR command",
        "Skipped " + PathOf("refused.nec") + ": Invalid Theta-Stop in Far-Field panel.",
        "Skipped " + PathOf("empty.nec") + ": empty file",
        "Skipped " + PathOf("binary.nec") + ": not a NEC card file (binary data)",
        "Skipped " + PathOf("nowires.nec") + ": no wire in the deck",
    };
    // Under the banner of the emptied project.
    const QString memo = w.MemoSide->toPlainText();
    EXPECT_TRUE(memo.startsWith("    VELMOR WIRE ANTENNA SIMULATION\n")) << memo.toStdString();
    EXPECT_TRUE(memo.endsWith("\n" + expected.join(u'\n'))) << memo.toStdString();
    QFile log(PathOf("BulkRun.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(log.readAll()), expected.join(u'\n') + u'\n');
}

// A deck with a wire under its ground is skipped with the wire named: by
// the import where its own cards set the ground, and by the run where it
// leaves the ground the deck before set. The decks around it run.
TEST_F(BulkRun, DeckWithAWireUnderTheGroundIsSkippedWithTheWireNamed)
{
    TForm_Main& w = StartBulk();
    Put("monopole.nec", "GW 1 10 0 0 0 0 0 5 0.001\nGE 1\nGN 1\nEX 0 1 1 0 1 0\nFR 0 1 0 0 14 "
                        "0\n");
    Put("buried.nec", "GW 1 21 -9.92 0 -2 9.92 0 -2 0.001\nGE 1\nGN 1\nEX 0 1 11 0 1 0\nFR 0 "
                      "1 0 0 7.1 0\n");
    Put("nocards.nec", "GW 1 21 -9.92 0 -2 9.92 0 -2 0.001\nEX 0 1 11 0 1 0\n");
    RunBulk({"monopole.nec", "buried.nec", "nocards.nec"});
    EXPECT_EQ(dialogs.Texts(), QStringList{Completed(1, 3, 2)})
        << dialogs.Texts().join('|').toStdString();
    EXPECT_TRUE(Exists("monopole_Zin.csv"));
    for (const char* name : {"buried.emm", "buried_Zin.csv", "nocards.emm", "nocards_Zin.csv"})
        EXPECT_FALSE(Exists(name)) << name;
    const QString memo = w.MemoSide->toPlainText();
    EXPECT_TRUE(memo.contains("\nSkipped " + PathOf("buried.nec") +
                              ": Line 1: wire 1 goes below the ground plane (z = 0) in GW\n"))
        << memo.toStdString();
    EXPECT_TRUE(memo.contains("\nSkipped " + PathOf("nocards.nec") +
                              ": Wire 1 goes below the ground plane at z = 0 m."))
        << memo.toStdString();
}

// A deck without a source is skipped like a deck that cannot run: no box
// (the currents step's own one stays shut), no outputs, the reason in the
// note panel and in "BulkRun.log"; the decks around it run.
TEST_F(BulkRun, DeckWithoutSourcesIsSkippedWithoutABox)
{
    TForm_Main& w = StartBulk();
    QFile deck(QStringLiteral(VELMOR_TEST_DATA_DIR "/nec/no_source.nec"));
    ASSERT_TRUE(deck.open(QIODevice::ReadOnly));
    Put("nosource.nec", deck.readAll());
    Put("dipole.nec", kDipole);
    RunBulk({"nosource.nec", "dipole.nec"});
    EXPECT_EQ(dialogs.Texts(), QStringList{Completed(1, 2, 1)})
        << dialogs.Texts().join('|').toStdString();
    for (const char* name : {"nosource.emm", "nosource.txt", "nosource.wre", "nosource.cur",
                             "nosource_Zin.csv", "nosource_PowerBudget.csv"})
        EXPECT_FALSE(Exists(name)) << name;
    EXPECT_TRUE(Exists("dipole_Zin.csv"));
    EXPECT_EQ(FieldListNames().filter("nosource"), QStringList());
    const QStringList expected = {
        "BULK RUN: 1 of 2 NEC file(s) run, 1 skipped",
        "Skipped " + PathOf("nosource.nec") +
            ": no source on the wire structure and no incident field",
    };
    EXPECT_TRUE(w.MemoSide->toPlainText().endsWith("\n" + expected.join(u'\n')))
        << w.MemoSide->toPlainText().toStdString();
    QFile log(PathOf("BulkRun.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(log.readAll()), expected.join(u'\n') + u'\n');
}

// A result file that cannot be made (the file system refuses it) fails the
// deck's run: no box, no project, and the summary gives the file and the
// system's reason as the deck's reason for being skipped.
TEST_F(BulkRun, DeckWhoseResultFileCannotBeMadeIsSkippedWithTheReason)
{
    TForm_Main& w = StartBulk();
    Put("dipole.nec", kDipole);
    {
        testsupport::CreateFails fails(EROFS, "Ephi.tmp");
        platform::ScopedFileOps guard(fails);
        RunBulk({"dipole.nec"});
    }
    EXPECT_EQ(dialogs.Texts(), QStringList{Completed(0, 1, 1)})
        << dialogs.Texts().join('|').toStdString();
    for (const char* name : {"dipole.emm", "dipole.cur", "dipole_Zin.csv", "Efield.tmp"})
        EXPECT_FALSE(Exists(name)) << name;
    const QStringList expected = {
        "BULK RUN: 0 of 1 NEC file(s) run, 1 skipped",
        "Skipped " + PathOf("dipole.nec") + ": Can't create result file \"" +
            QDir::toNativeSeparators(PathOf("Ephi.tmp")) + "\": Read-only file system.",
    };
    EXPECT_TRUE(w.MemoSide->toPlainText().endsWith("\n" + expected.join(u'\n')))
        << w.MemoSide->toPlainText().toStdString();
}

// A deck whose import runs out of memory (its first allocation failed) is
// skipped with that reason, and a folder named like a deck as one that
// cannot be read; the run goes on with the next deck.
TEST_F(BulkRun, DeckThatDoesNotFitInMemoryIsSkippedWithThatReason)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "operator new is the sanitizer's";
#endif
    TForm_Main& w = StartBulk();
    Put("first.nec", kDipole);
    ASSERT_TRUE(QDir(Folder()).mkdir(QStringLiteral("folder.nec")));
    Put("dipole.nec", kDipole);
    {
        testsupport::FailingResponder responder(dialogs, 1, nullptr, testsupport::FaultMode::Once);
        platform::ScopedDialogResponder guard(responder);
        const ArmAtFirstDeck arm(w, responder);
        RunBulk({"first.nec", "folder.nec", "dipole.nec"});
        ASSERT_TRUE(responder.fault && responder.fault->Fired());
        responder.fault.reset();
    }
    EXPECT_EQ(dialogs.Texts(), QStringList{Completed(1, 3, 2)})
        << dialogs.Texts().join('|').toStdString();
    EXPECT_FALSE(Exists("first.emm"));
    EXPECT_TRUE(Exists("dipole_Zin.csv"));
    const QStringList expected = {
        "BULK RUN: 1 of 3 NEC file(s) run, 2 skipped",
        "Skipped " + PathOf("first.nec") + ": Not enough memory to import the NEC file.",
        "Skipped " + PathOf("folder.nec") + ": Can't open or read NEC file.",
    };
    EXPECT_TRUE(w.MemoSide->toPlainText().endsWith("\n" + expected.join(u'\n')))
        << w.MemoSide->toPlainText().right(400).toStdString();
}

// Two bulk runs in a row whose deck runs out of memory: each skips it with
// that reason and takes the memory reserve the refusal spent again, so that
// the second refusal finds one too; the next run, refused nothing, runs its
// deck.
TEST_F(BulkRun, DecksRefusedInARowLeaveTheReserveHeld)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "operator new is the sanitizer's";
#endif
    TForm_Main& w = StartBulk();
    const testsupport::HeldReserve reserve;
    ASSERT_TRUE(reserve.Taken());
    for (const char* name : {"first.nec", "second.nec"}) {
        SCOPED_TRACE(name);
        Put(name, kDipole);
        {
            testsupport::FailingResponder responder(dialogs, 1, &testsupport::SpendReserveAtRefusal,
                                                    testsupport::FaultMode::Once);
            platform::ScopedDialogResponder guard(responder);
            const ArmAtFirstDeck arm(w, responder);
            RunBulk({name});
            ASSERT_TRUE(responder.fault && responder.fault->Fired());
            responder.fault.reset();
        }
        EXPECT_TRUE(w.MemoSide->toPlainText().endsWith(
            "\nSkipped " + PathOf(name) + ": Not enough memory to import the NEC file."))
            << w.MemoSide->toPlainText().right(400).toStdString();
        EXPECT_TRUE(reserve.Held());
    }
    EXPECT_EQ(reserve.RefusalsWithoutReserve(), 0);
    Put("dipole.nec", kDipole);
    RunBulk({"dipole.nec"});
    EXPECT_EQ(BoxesButReplace(),
              (QStringList{Completed(0, 1, 1), Completed(0, 1, 1), Completed(1, 1)}))
        << dialogs.Texts().join('|').toStdString();
    EXPECT_TRUE(Exists("dipole_Zin.csv"));
}

// Notes how many requests the armed fault had counted when the progress
// window first shows.
class CountAtShow : public QObject {
public:
    long at = -1;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Show && at < 0)
            at = testsupport::tAllocationFault.seen;
        return false;
    }
};

// A refusal after the deck's import, before its run's window: the box says
// "Not enough memory." with the deck the bulk run stopped at, never that the
// files could not be opened, and the reserve is taken again; the requests
// up to the window are refused in turn (the import's own say so in the
// summary), each twice in a row. A run refused nothing then runs its deck.
TEST_F(BulkRun, RefusalAfterTheImportSaysNotEnoughMemoryWithTheDeck)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "operator new is the sanitizer's";
#endif
    TForm_Main& w = StartBulk();
    Put("dipole.nec", kDipole);
    // Counted on the second run: the first one makes what the program keeps.
    CountAtShow count;
    for (int run = 0; run < 2; ++run) {
        count.at = -1;
        Form_Processing->installEventFilter(&count);
        testsupport::FailingResponder responder(dialogs, 0, nullptr, testsupport::FaultMode::Once);
        platform::ScopedDialogResponder guard(responder);
        const ArmAtFirstDeck arm(w, responder);
        RunBulk({"dipole.nec"});
        Form_Processing->removeEventFilter(&count);
        responder.fault.reset();
    }
    ASSERT_EQ(BoxesButReplace(), (QStringList{Completed(1, 1), Completed(1, 1)}))
        << dialogs.Texts().join('|').toStdString();
    const long beforeWindow = count.at;
    ASSERT_GT(beforeWindow, 40);
    const testsupport::HeldReserve reserve;
    ASSERT_TRUE(reserve.Taken());
    const QString stopped =
        QStringLiteral("Not enough memory. The bulk simulation was stopped.\n") +
        PathOf("dipole.nec");
    int stops = 0;
    for (long n = 1; n < beforeWindow; n += std::max(1L, beforeWindow / 80)) {
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(::testing::Message() << "request " << n << ", refusal " << round);
            dialogs.shown.clear();
            {
                testsupport::FailingResponder responder(
                    dialogs, n, &testsupport::SpendReserveAtRefusal, testsupport::FaultMode::Once);
                platform::ScopedDialogResponder guard(responder);
                const ArmAtFirstDeck arm(w, responder);
                RunBulk({"dipole.nec"});
                responder.fault.reset();
            }
            for (const QString& text : dialogs.Texts()) {
                EXPECT_FALSE(text.contains("bad_alloc")) << text.toStdString();
                EXPECT_FALSE(text.startsWith("Can't open bulk simulation files"))
                    << text.toStdString();
            }
            stops += dialogs.Texts().count(stopped);
            EXPECT_TRUE(reserve.Held());
        }
    }
    EXPECT_GT(stops, 0);
    EXPECT_EQ(reserve.RefusalsWithoutReserve(), 0);
    dialogs.shown.clear();
    QFile::remove(PathOf("dipole_Zin.csv"));
    RunBulk({"dipole.nec"});
    EXPECT_EQ(BoxesButReplace(), QStringList{Completed(1, 1)})
        << dialogs.Texts().join('|').toStdString();
    EXPECT_TRUE(Exists("dipole_Zin.csv"));
}

// A deck whose system cannot be solved (a dipole and its coincident copy)
// leaves no project and no exports; its failure display closes by itself,
// no box follows, and the deck is reported with the notice; the next deck
// runs.
TEST_F(BulkRun, DeckWithASingularSystemIsSkippedWithItsNotice)
{
    TForm_Main& w = StartBulk();
    // Nothing presses a button: a failure display that waited would time out.
    testsupport::EventTicker ticker([] {}, 30000);
    AppSettings.FrequencyUnitFactor = 1e-6;
    std::snprintf(AppSettings.FrequencyUnitText, sizeof AppSettings.FrequencyUnitText, "MHz");
    QFile deck(QStringLiteral(VELMOR_TEST_DATA_DIR "/nec/coincident_copy.nec"));
    ASSERT_TRUE(deck.open(QIODevice::ReadOnly));
    Put("copy.nec", deck.readAll());
    Put("dipole.nec", kDipole);
    RunBulk({"copy.nec", "dipole.nec"});
    EXPECT_FALSE(ticker.TimedOut());
    EXPECT_EQ(dialogs.Texts(), QStringList{Completed(1, 2, 1)})
        << dialogs.Texts().join('|').toStdString();
    for (const char* name : {"copy.emm", "copy.wre", "copy.cur", "copy_Zin.csv"})
        EXPECT_FALSE(Exists(name)) << name;
    EXPECT_TRUE(Exists("dipole_Zin.csv"));
    const QStringList expected = {
        "BULK RUN: 1 of 2 NEC file(s) run, 1 skipped",
        "Skipped " + PathOf("copy.nec") +
            ": Matrix [Z] is singular at 300 MHz: the currents of the model cannot be computed, "
            "and the run has ended without results. Coincident or overlapping wires are the "
            "usual cause; the notes name those found.",
    };
    EXPECT_TRUE(w.MemoSide->toPlainText().endsWith("\n" + expected.join(u'\n')))
        << w.MemoSide->toPlainText().toStdString();
    EXPECT_EQ(w.BulkStepFailure, "");
}

TEST_F(BulkRun, UnwritableProjectFileEndsTheRun)
{
    TForm_Main& w = StartBulk();
    Put("dipole.nec", kDipole);
    Put("second.nec", kDipole);
    ASSERT_TRUE(QDir(Folder()).mkdir("dipole.emm"));
    RunBulk({"dipole.nec", "second.nec"});
    EXPECT_EQ(dialogs.Texts().filter("Can't open bulk simulation files.").size(), 1);
    // The error's box is the run's last word: no box says it was completed.
    EXPECT_EQ(dialogs.Texts().filter("completed").size(), 0)
        << dialogs.Texts().join('|').toStdString();
    EXPECT_FALSE(Exists("second.emm"));
    EXPECT_FALSE(w.BulkRunInProgress);
    EXPECT_EQ(AppSettings.CalculateHfield, 0);
    EXPECT_TRUE(HoldsOnlyTheBanner(w));
}

// The deck's project is saved as File Save saves one: under the group's
// lock, so a project another program holds is left whole and the run ends;
// and a free one is replaced in one commit that leaves no staging files.
TEST_F(BulkRun, TheProjectIsSavedUnderItsLockInOneCommit)
{
    TForm_Main& w = StartBulk();
    Put("dipole.nec", kDipole);
    Put("second.nec", kDipole);
    Put("dipole.emm", "old settings");
    Put("dipole.wre", "old wires");
    {
        platform::FolderLock other;
        ASSERT_EQ(LockFileGroup(other,
                                std::filesystem::path(QFile::encodeName(Folder()).toStdString()),
                                "dipole"),
                  platform::FolderLock::Result::Locked);
        RunBulk({"dipole.nec", "second.nec"});
    }
    // Asked first about the project there (Yes), then the lock's refusal.
    ASSERT_EQ(dialogs.Texts().size(), 2) << dialogs.Texts().join('|').toStdString();
    EXPECT_TRUE(dialogs.Texts().front().contains("would be replaced:"));
    const QStringList box = dialogs.Texts().back().split('\n');
    EXPECT_EQ(box.value(0), "Can't open bulk simulation files.");
    EXPECT_TRUE(box.value(1).contains("being saved or opened by another VELMOR"))
        << box.value(1).toStdString();
    EXPECT_EQ(box.value(2), "The bulk run stopped at " + PathOf("dipole.nec") + ".");
    EXPECT_EQ(box.size(), 3);
    QFile settingsFile(PathOf("dipole.emm"));
    ASSERT_TRUE(settingsFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(settingsFile.readAll(), QByteArray("old settings"));
    QFile wiresFile(PathOf("dipole.wre"));
    ASSERT_TRUE(wiresFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(wiresFile.readAll(), QByteArray("old wires"));
    EXPECT_FALSE(Exists("dipole.txt"));
    EXPECT_FALSE(Exists("second.emm"));
    EXPECT_TRUE(HoldsOnlyTheBanner(w));

    // Once the lock is free the run replaces the project (the failed
    // deck's model is left unsaved without a question).
    AppSettings.ProjectModified = 0;
    dialogs.shown.clear();
    RunBulk({"dipole.nec"});
    EXPECT_EQ(BoxesButReplace(), QStringList{Completed(1, 1)})
        << dialogs.Texts().join('|').toStdString();
    EXPECT_TRUE(Exists("dipole.txt"));
    EXPECT_GT(QFileInfo(PathOf("dipole.wre")).size(), 10);
    EXPECT_EQ(QDir(Folder()).entryList({"*~"}, QDir::AllEntries | QDir::System), QStringList());
}

// The decks are chosen first; Cancel at the save question that follows
// ends the command with nothing changed and nothing run.
TEST_F(BulkRun, CancelAtTheSaveQuestionChangesNothing)
{
    TForm_Main& w = StartBulk();
    Put("dipole.nec", kDipole);
    AddWire();
    AppSettings.ProjectModified = 1;
    dialogs.QueueFiles({PathOf("dipole.nec")}, 2);
    dialogs.QueueAnswer(platform::MessageResult::Cancel);
    w.Simulate_RunBulk->trigger();
    EXPECT_EQ(ModelWireList->WireCount(), 1u);
    EXPECT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_EQ(dialogs.Texts().filter("Do you want to save changes").size(), 1);
    EXPECT_FALSE(Exists("dipole.emm"));
    EXPECT_FALSE(w.BulkRunInProgress);
    EXPECT_EQ(AppSettings.ProjectModified, 1);
}

// A cancelled dialog asks nothing and leaves the open project as it was:
// its model, its notes, its change mark and the preference.
TEST_F(BulkRun, CancelledDialogImportsNothing)
{
    TForm_Main& w = StartBulk();
    AppSettings.CalculateHfield = 0;
    AddWire();
    w.MemoSide->setPlainText("my notes");
    ASSERT_NE(AppSettings.ProjectModified, 0);
    const QString title = w.windowTitle();
    dialogs.QueueFileCancel();
    w.Simulate_RunBulk->trigger();
    ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_TRUE(dialogs.fileDialogs[0].request.multiSelect);
    EXPECT_EQ(dialogs.fileDialogs[0].request.filterIndex, 2);
    EXPECT_EQ(dialogs.Texts(), QStringList());
    EXPECT_EQ(ModelWireList->WireCount(), 1u);
    EXPECT_EQ(w.MemoSide->toPlainText(), "my notes");
    EXPECT_EQ(w.windowTitle(), title);
    EXPECT_NE(AppSettings.ProjectModified, 0);
    EXPECT_FALSE(w.BulkRunInProgress);
    EXPECT_EQ(AppSettings.CalculateHfield, 0);
}

// The files of `folder`, by name.
std::map<QString, QByteArray> FilesIn(const QString& folder)
{
    std::map<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile f(dir.filePath(name));
        files[name] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    }
    return files;
}

// A bulk run over a project open in the window, with or without wires,
// changed (a line typed into its notes) or not. Nothing the user had is
// lost: a changed project gets the save question whatever the model holds
// (Cancel ends the command before anything is done, Yes saves the typed
// line, No leaves the saved files as they were), an unchanged one none; the
// run never writes the project's files; and the window ends on a new
// project, so that a later Save writes none of them either.
TEST_F(BulkRun, AnOpenProjectIsAskedForAndNeverOverwritten)
{
    using R = platform::MessageResult;
    struct Case {
        const char* name;
        bool wires;
        bool typed;               // a line typed into the notes after the save
        std::optional<R> answer;  // to the save question; none: not asked
    };
    const Case cases[] = {
        {"no wires, changed, Yes", false, true, R::Yes},
        {"no wires, changed, No", false, true, R::No},
        {"no wires, changed, Cancel", false, true, R::Cancel},
        {"no wires, unchanged", false, false, std::nullopt},
        {"wires, changed, Yes", true, true, R::Yes},
        {"wires, changed, No", true, true, R::No},
        {"wires, changed, Cancel", true, true, R::Cancel},
        {"wires, unchanged", true, false, std::nullopt},
    };
    const QString typed = QStringLiteral("a line typed");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Answers a case before did not take are not this case's.
        dialogs.answers.clear();
        dialogs.files.clear();
        TForm_Main& w = StartBulkAfresh();
        const QString project = PathOf("proj");
        ASSERT_TRUE(QDir(project).removeRecursively());
        ASSERT_TRUE(QDir(Folder()).mkpath("proj"));
        for (const char* name : {"dipole.emm", "dipole.txt", "dipole.wre"})
            QFile::remove(PathOf(name));
        Put("dipole.nec", kDipole);

        // The project: notes, a frequency sweep, wires or none, saved.
        if (c.wires)
            AddWire();
        ChangeSetup(w, [](SetupValues& v) {
            v.FreqMode = 2;
            v.LinLog = 0;
            v.FreqStart = "100";
            v.FreqStep = "10";
            v.FreqStop = "200";
        });
        ASSERT_TRUE(w.ApplyConfiguration(nullptr));
        w.MemoSide->setPlainText("the project's notes");
        dialogs.QueueFile(project + "/mine.emm");
        w.findChild<QAction*>("SaveAs1")->trigger();
        ASSERT_EQ(w.windowTitle(), "VELMOR - mine");
        ASSERT_EQ(AppSettings.ProjectModified, 0);
        const std::map<QString, QByteArray> saved = FilesIn(project);
        ASSERT_TRUE(saved.count("mine.emm") && saved.count("mine.txt"));
        if (c.typed) {
            w.MemoSide->moveCursor(QTextCursor::End);
            QTest::keyClick(w.MemoSide, Qt::Key_Return);
            QTest::keyClicks(w.MemoSide, typed);
            ASSERT_NE(AppSettings.ProjectModified, 0);
        }
        const QString notes = w.MemoSide->toPlainText();
        const unsigned wires = ModelWireList->WireCount();

        dialogs.shown.clear();
        dialogs.fileDialogs.clear();
        dialogs.QueueFiles({PathOf("dipole.nec")}, 2);
        if (c.answer)
            dialogs.QueueAnswer(*c.answer);
        w.Simulate_RunBulk->trigger();

        // The save question where the project was changed, and only there.
        const QStringList asked = dialogs.Texts().filter("Do you want to save changes");
        EXPECT_EQ(asked,
                  c.answer ? QStringList{"Do you want to save changes to mine?"} : QStringList())
            << dialogs.Texts().join('|').toStdString();
        if (c.answer == R::Cancel) {
            // Nothing was done once the decks were chosen.
            EXPECT_EQ(dialogs.fileDialogs.size(), 1u);
            EXPECT_FALSE(Exists("dipole.emm"));
            EXPECT_EQ(ModelWireList->WireCount(), wires);
            EXPECT_EQ(w.MemoSide->toPlainText(), notes);
            EXPECT_EQ(w.windowTitle(), "VELMOR - mine");
            EXPECT_NE(AppSettings.ProjectModified, 0);
            EXPECT_EQ(w.Setup->Values().FreqMode, 2);
            EXPECT_TRUE(FilesIn(project) == saved);
            continue;
        }
        EXPECT_TRUE(Exists("dipole.emm"));
        EXPECT_EQ(dialogs.Texts().filter("completed"), QStringList{Completed(1, 1)});
        // The project's files: the typed line where the user saved it, else
        // as they were saved.
        const std::map<QString, QByteArray> after = FilesIn(project);
        if (c.answer == R::Yes) {
            ASSERT_TRUE(after.count("mine.txt"));
            EXPECT_TRUE(after.at("mine.txt").contains(typed.toUtf8()));
            EXPECT_EQ(after.size(), saved.size());
            EXPECT_TRUE(after.at("mine.emm") == saved.at("mine.emm"));
        } else {
            EXPECT_TRUE(after == saved);
        }
        // The window on a new project with nothing of the decks' to lose.
        EXPECT_STRNE(AppSettings.ProjectName, "mine");
        EXPECT_EQ(w.windowTitle(), "VELMOR - " + QString::fromLatin1(AppSettings.ProjectName));
        EXPECT_TRUE(QString::fromLatin1(AppSettings.ProjectName).startsWith("Project"));
        EXPECT_EQ(ModelWireList->Head(), nullptr);
        EXPECT_EQ(AppSettings.ProjectModified, 0);
        EXPECT_TRUE(HoldsOnlyTheBanner(w)) << w.MemoSide->toPlainText().toStdString();
        // A later Save writes none of the project's files (the new project
        // has none: its Save As is cancelled).
        dialogs.QueueFileCancel();
        w.findChild<QAction*>("Save1")->trigger();
        EXPECT_TRUE(FilesIn(project) == after);
    }
}

// The files of `folder` with their bytes and times of change, by name.
std::map<QString, std::pair<QByteArray, QDateTime>> FilesAndTimesIn(const QString& folder)
{
    std::map<QString, std::pair<QByteArray, QDateTime>> files;
    for (const auto& [name, bytes] : FilesIn(folder))
        files[name] = {bytes, QFileInfo(QDir(folder).filePath(name)).lastModified()};
    return files;
}

// Decks with projects of their names beside them: one question before the
// first deck names every such project (and no deck without one), whatever
// else the folder holds; Yes replaces them, No or Cancel runs no deck and
// leaves the folder (every file's bytes and time of change) and the open
// project as they were, without the save question. Decks without such
// projects get no question.
TEST_F(BulkRun, ProjectsOfTheDecksNamesAreReplacedOnlyAfterOneQuestion)
{
    using R = platform::MessageResult;
    struct Case {
        const char* name;
        QStringList projects;     // of the decks a, b, c: each one's files there before
        QStringList otherFiles;   // files of other names
        std::optional<R> answer;  // to the question; none: not asked
    };
    const Case cases[] = {
        {"two projects, Yes", {"a.emm, a.txt, a.wre", "c.emm"}, {}, R::Yes},
        {"two projects, No", {"a.emm, a.txt, a.wre", "c.emm"}, {}, R::No},
        {"one project, Cancel", {"b.emm"}, {"b_Zin.csv"}, R::Cancel},
        {"notes alone, Yes", {"b.txt"}, {}, R::Yes},
        {"wires alone, No", {"c.wre"}, {}, R::No},
        {"no project, other files", {}, {"a.nec.txt", "b_Zin.csv", "c.emm.bak"}, std::nullopt},
    };
    const QString mine = QStringLiteral("the user's own project");
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.answers.clear();
        TForm_Main& w = StartBulkAfresh();
        const QString folder = PathOf(QStringLiteral("case%1").arg(k++));
        ASSERT_TRUE(QDir().mkpath(folder));
        QStringList decks;
        for (const char* name : {"a.nec", "b.nec", "c.nec"}) {
            decks << folder + '/' + name;
            QFile f(decks.back());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(kDipole);
        }
        QStringList names = c.otherFiles;
        for (const QString& project : c.projects)
            names += project.split(", ");
        // An earlier run's summary: the run deletes it, Cancel keeps it.
        names << "BulkRun.log";
        for (const QString& name : names) {
            QFile f(folder + '/' + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(mine.toUtf8());
        }
        // The open project: changed, with notes of its own.
        AddWire();
        w.MemoSide->setPlainText("my notes");
        // Changed (the wire set no mark of its own here: the notes' mark).
        ASSERT_NE(AppSettings.ProjectModified, 0);
        const std::uint8_t mark = AppSettings.ProjectModified;
        const QString title = w.windowTitle();
        const auto before = FilesAndTimesIn(folder);

        dialogs.shown.clear();
        dialogs.QueueFiles(decks, 2);
        if (c.answer)
            dialogs.QueueAnswer(*c.answer);
        dialogs.QueueAnswer(R::No);  // the save question, where it comes
        w.Simulate_RunBulk->trigger();

        const QStringList asked = dialogs.Texts().filter("would be replaced");
        if (!c.answer) {
            EXPECT_EQ(asked, QStringList()) << dialogs.Texts().join('|').toStdString();
        } else {
            QStringList paths;
            for (const QString& project : c.projects) {
                QStringList files;
                for (const QString& name : project.split(", "))
                    files << QDir::toNativeSeparators(folder + '/' + name);
                paths << files.join(", ");
            }
            const bool one = paths.size() == 1;
            EXPECT_EQ(
                asked,
                QStringList{"The bulk run saves each deck's project beside the deck under the "
                            "deck's name. " +
                            (one ? QStringLiteral("This project is there already")
                                 : QStringLiteral("These %1 projects are there already")
                                       .arg(paths.size())) +
                            " and would be replaced:\n" + paths.join('\n') + '\n' +
                            (one ? "Replace it?" : "Replace them?") +
                            " (No: no deck is run and nothing is changed.)"})
                << dialogs.Texts().join('|').toStdString();
            ASSERT_FALSE(dialogs.shown.empty());
            EXPECT_EQ(dialogs.shown.front().buttons, platform::MessageButtons::YesNo);
        }
        if (c.answer && *c.answer != R::Yes) {
            // Asked before anything else; nothing run, written or changed.
            EXPECT_EQ(dialogs.Texts().size(), 1) << dialogs.Texts().join('|').toStdString();
            EXPECT_TRUE(FilesAndTimesIn(folder) == before);
            EXPECT_EQ(ModelWireList->WireCount(), 1u);
            EXPECT_EQ(w.MemoSide->toPlainText(), "my notes");
            EXPECT_EQ(w.windowTitle(), title);
            EXPECT_EQ(AppSettings.ProjectModified, mark);
            EXPECT_FALSE(w.BulkRunInProgress);
            continue;
        }
        // Every deck ran and left its project, the old ones replaced; the
        // files of other names are as they were.
        EXPECT_EQ(dialogs.Texts().filter("completed"), QStringList{Completed(3, 3)})
            << dialogs.Texts().join('|').toStdString();
        const auto after = FilesAndTimesIn(folder);
        for (const QString& name : c.projects.join(", ").split(", ", Qt::SkipEmptyParts)) {
            ASSERT_TRUE(after.count(name)) << name.toStdString();
            EXPECT_NE(after.at(name).first, mine.toUtf8()) << name.toStdString();
        }
        for (const char* project : {"a.emm", "b.emm", "c.emm"})
            EXPECT_TRUE(after.count(project)) << project;
        for (const char* name : {"a.nec.txt", "c.emm.bak"}) {
            if (before.count(name)) {
                EXPECT_TRUE(after.count(name) && after.at(name) == before.at(name)) << name;
            }
        }
    }
}

// A deck's project keeps the notes the window's import and run of the same
// deck write (the deck imported, then Run ALL with the near magnetic field):
// the same lines, among them the import's report, the deck's power note and
// the completion line. One deck for each kind of power note, and decks over
// a perfect and a real ground with "GE 1" and wire ends above it, one with
// an "RP" grid the real ground refits: the zero-ohm line only where the
// box acts, the refit named.
TEST_F(BulkRun, TheProjectsNotesAreThoseOfTheWindowsRun)
{
    struct Case {
        const char* name;
        QByteArray deck;
        QStringList notes;     // words each of one line
        QStringList notNotes;  // words of no line
    };
    const QString zeroOhmNote = QStringLiteral("GE 1: no wire end lies on the ground");
    const auto dataDeck = [](const char* name) {
        QFile f(QStringLiteral(VELMOR_TEST_DATA_DIR "/nec/") + QLatin1String(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        return f.readAll();
    };
    const Case cases[] = {
        {"input resistance withheld",
         dataDeck("small-loop-5khz.nec"),
         {"Input resistance below what the solve resolves"},
         {}},
        {"radiated power unresolved",
         "CM 0.3 m copper loop at 1 kHz\nCE\nGA 1 96 0.15 0 360 0.001\nGE 0\nLD 5 1 0 0 5.8E7 "
         "0\nEX 0 1 1 0 1 0\nFR 0 1 0 0 0.001 0\nEN\n",
         {"the model's radiated power is below what input minus loss resolves"},
         {}},
        {"sphere disagreement, GE 1 and GN 1 over a perfect ground",
         dataDeck("resistive-loop-perfect-ground.nec"),
         {"input minus loss disagrees with the power the far-field sphere collects"},
         {zeroOhmNote, "soil loss"}},
        {"GE 1 over a perfect ground without a GN card",
         "CM vertical dipole above a perfect ground\nCE\nGW 1 11 0 0 0.2 0 0 0.7 0.001\nGE "
         "1\nEX 0 1 6 0 1 0\nFR 0 1 0 0 300 0\nEN\n",
         {},
         {zeroOhmNote, "soil loss"}},
        {"real ground, a partial RP grid",
         dataDeck("real-ground-partial-grid.nec"),
         {zeroOhmNote, "Taken from the NEC file: 1 wire, 1 source",
          "theta 10 to 90 and phi 20 to 110 degrees (the RP card asks theta 10 to 50;"},
         {}},
    };
    const QString completed = QStringLiteral(
        "The simulation was completed: Currents, Far-Field, Near E-Field, Near H-Field computed.");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put("deck.nec", c.deck);

        // The window's run, the last progress window's OK pressed.
        TForm_Main& w = StartBulkAfresh();
        AppSettings.CalculateHfield = 1;
        testsupport::EventTicker ticker([] {
            if (Form_Processing != nullptr && Form_Processing->isVisible() &&
                Form_Processing->Button_Abort->text() == "OK")
                Form_Processing->Button_Abort->click();
        });
        dialogs.QueueFile(PathOf("deck.nec"), 2);
        w.File_ImportWiresNEC->trigger();
        ASSERT_NE(ModelWireList->Head(), nullptr);
        w.Simulate_RunALL->trigger();
        const QStringList windowLines = w.MemoSide->toPlainText().split('\n');
        for (const QString& note : c.notes)
            EXPECT_TRUE(windowLines.filter(note).size() == 1)
                << note.toStdString() << "\n"
                << windowLines.join('\n').toStdString();
        for (const QString& note : c.notNotes)
            EXPECT_TRUE(windowLines.filter(note).isEmpty()) << note.toStdString() << "\n"
                                                            << windowLines.join('\n').toStdString();
        EXPECT_TRUE(windowLines.contains(completed)) << windowLines.join('\n').toStdString();

        // The bulk run of the deck, in a window started afresh (the project
        // a case before left goes first: its replace question is not this
        // test's).
        StartBulkAfresh();
        for (const char* name : {"deck.emm", "deck.txt", "deck.wre"})
            QFile::remove(PathOf(name));
        dialogs.shown.clear();
        RunBulk({"deck.nec"});
        EXPECT_EQ(dialogs.Texts(), QStringList{Completed(1, 1)})
            << dialogs.Texts().join('|').toStdString();
        QFile notes(PathOf("deck.txt"));
        ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(notes.readAll());
        text.replace("\r\n", "\n");
        if (text.endsWith('\n'))
            text.chop(1);
        EXPECT_EQ(text.split('\n'), windowLines);
    }
}

// Seeded random small decks (a straight wire in free space or above a
// perfect or real ground, GE 0, 1 or -1, a frequency, an RP grid that may be
// partial), and a deck twice, run one after another in one bulk run: each
// bulk project's notes are the window's import and run notes of its deck
// in a new project, line for line, whatever the deck before it was.
TEST_F(BulkRun, RandomDecksNotesAreThoseOfTheWindow)
{
    QStringList names;
    std::vector<QStringList> windowNotes;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        std::mt19937 rng(seed);
        const auto pick = [&rng](int n) { return static_cast<int>(rng() % unsigned(n)); };
        const int ge = pick(3) - 1;  // -1, 0, 1
        const int gn = pick(4) - 1;  // -1: no GN card, 0, 1, 2
        const bool ground = ge != 0;
        const double bottom = ground ? 0.05 * pick(11) : -0.5;  // on the ground or above
        const double length = 0.3 + 0.1 * pick(8);
        const int segments = 5 + 2 * pick(4);
        const int thetas = 1 + pick(6);
        const int phis = 1 + pick(5);
        std::string deck = "CM random deck\nCE\n";
        deck += "GW 1 " + std::to_string(segments) + " 0 0 " + std::to_string(bottom) + " 0 0 " +
                std::to_string(bottom + length) + " 0.001\n";
        deck += "GE " + std::to_string(ge) + "\n";
        if (ground && gn >= 0)
            deck += "GN " + std::to_string(gn) + " 0 0 0 13 0.005\n";
        deck += "EX 0 1 " + std::to_string(segments / 2 + 1) + " 0 1 0\n";
        deck += "FR 0 1 0 0 " + std::to_string(100 + 50 * pick(5)) + " 0\n";
        deck += "RP 0 " + std::to_string(thetas) + " " + std::to_string(phis) + " 1000 " +
                std::to_string(10 * pick(4)) + " " + std::to_string(15 * pick(3)) + " 10 15\n";
        deck += "EN\n";
        names << QStringLiteral("random%1.nec").arg(seed);
        Put(names.back(), QByteArray::fromStdString(deck));

        // The window's import and run of the deck in a new project.
        TForm_Main& w = StartBulkAfresh();
        AppSettings.CalculateHfield = 1;
        testsupport::EventTicker ticker([] {
            if (Form_Processing != nullptr && Form_Processing->isVisible() &&
                (Form_Processing->Button_Abort->text() == "OK" ||
                 Form_Processing->Button_Abort->text() == "Cancel"))
                Form_Processing->Button_Abort->click();
        });
        dialogs.QueueFile(PathOf(names.back()), 2);
        w.File_ImportWiresNEC->trigger();
        ASSERT_NE(ModelWireList->Head(), nullptr) << deck;
        w.Simulate_RunALL->trigger();
        windowNotes.push_back(w.MemoSide->toPlainText().split('\n'));
    }
    // Twice the same deck whose report lists what the import took: the
    // second one's settings are the first one's, not a new project's.
    for (const char* name : {"partial1.nec", "partial2.nec"}) {
        names << name;
        QFile deck(QStringLiteral(VELMOR_TEST_DATA_DIR "/nec/real-ground-partial-grid.nec"));
        ASSERT_TRUE(deck.open(QIODevice::ReadOnly));
        Put(name, deck.readAll());
        TForm_Main& w = StartBulkAfresh();
        AppSettings.CalculateHfield = 1;
        testsupport::EventTicker ticker([] {
            if (Form_Processing != nullptr && Form_Processing->isVisible() &&
                Form_Processing->Button_Abort->text() == "OK")
                Form_Processing->Button_Abort->click();
        });
        dialogs.QueueFile(PathOf(name), 2);
        w.File_ImportWiresNEC->trigger();
        w.Simulate_RunALL->trigger();
        windowNotes.push_back(w.MemoSide->toPlainText().split('\n'));
    }

    StartBulkAfresh();
    dialogs.shown.clear();
    RunBulk(names);
    EXPECT_EQ(dialogs.Texts(), QStringList{Completed(8, 8)})
        << dialogs.Texts().join('|').toStdString();
    for (qsizetype k = 0; k < names.size(); ++k) {
        SCOPED_TRACE(names[k].toStdString());
        QFile notes(PathOf(QString(names[k]).replace(".nec", ".txt")));
        ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(notes.readAll());
        text.replace("\r\n", "\n");
        if (text.endsWith('\n'))
            text.chop(1);
        EXPECT_EQ(text.split('\n'), windowNotes[static_cast<std::size_t>(k)])
            << text.toStdString() << "\n----\n"
            << windowNotes[static_cast<std::size_t>(k)].join('\n').toStdString();
    }
}

}  // namespace

namespace {

// A file layer under which the folder `folder` takes no new file and loses
// none, with one error, as a folder the user may not write to or one on a
// read-only file system; every other folder is as it is.
class FolderRefusesFiles : public platform::FileOps {
public:
    FolderRefusesFiles(std::filesystem::path folder, int error)
        : folder_(std::move(folder)), error_(error)
    {}
    std::error_code OpenFile(const std::filesystem::path& path, int flags, int& fd) override
    {
        if ((flags & O_CREAT) && path.parent_path() == folder_) {
            fd = -1;
            return Refusal();
        }
        return FileOps::OpenFile(path, flags, fd);
    }
    std::error_code Remove(const std::filesystem::path& path) override
    {
        return path.parent_path() == folder_ ? Refusal() : FileOps::Remove(path);
    }
    std::error_code Rename(const std::filesystem::path& from,
                           const std::filesystem::path& to) override
    {
        return to.parent_path() == folder_ ? Refusal() : FileOps::Rename(from, to);
    }
    std::error_code Link(const std::filesystem::path& from,
                         const std::filesystem::path& to) override
    {
        return to.parent_path() == folder_ ? Refusal() : FileOps::Link(from, to);
    }

private:
    std::error_code Refusal() const { return std::error_code(error_, std::generic_category()); }

    std::filesystem::path folder_;
    int error_;
};

// Decks in a folder that takes no new files: the run stops at the first
// deck with a box whose first line is the run's message, then the system's
// reason, the deck, and what to do; no deck leaves a project.
TEST_F(BulkRun, AFolderThatTakesNoFilesIsNamedWithTheReason)
{
    struct Case {
        const char* name;
        int error;
    };
    const Case cases[] = {
        {"not the user's to write to", EACCES},
        {"a read-only file system", EROFS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TForm_Main& w = StartBulkAfresh();
        const QString folder = PathOf(QString::fromLatin1(c.name).left(12).replace(' ', '_'));
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const char* deck : {"/first.nec", "/second.nec"}) {
            QFile f(folder + deck);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(kDipole);
        }
        const std::string reason = std::error_code(c.error, std::generic_category()).message();
        dialogs.shown.clear();
        {
            FolderRefusesFiles refuses(
                std::filesystem::path(QFile::encodeName(folder).toStdString()), c.error);
            platform::ScopedFileOps guard(refuses);
            dialogs.QueueFiles({folder + "/first.nec", folder + "/second.nec"}, 2);
            w.Simulate_RunBulk->trigger();
        }
        ASSERT_EQ(dialogs.Texts().size(), 1) << dialogs.Texts().join('|').toStdString();
        const QStringList box = dialogs.Texts().front().split('\n');
        ASSERT_EQ(box.size(), 4) << dialogs.Texts().front().toStdString();
        EXPECT_EQ(box[0], "Can't open bulk simulation files.");
        EXPECT_TRUE(box[1].startsWith("Can't save file \"" + folder + "/first.emm\""))
            << box[1].toStdString();
        EXPECT_TRUE(box[1].contains(QString::fromStdString(reason))) << box[1].toStdString();
        EXPECT_EQ(box[2], "The bulk run stopped at " + folder + "/first.nec.");
        EXPECT_EQ(box[3], "The folder " + folder + " takes no new files (" +
                              QString::fromStdString(reason) +
                              "), and the run saves each deck's project and CSV files beside "
                              "the deck: copy the decks to a folder you can write to, or make "
                              "this one writable, and run them again.");
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"first.nec", "second.nec"}));
        EXPECT_FALSE(w.BulkRunInProgress);
    }
}

// Exit asked for while a deck runs, by Ctrl+Q in the progress window (which
// has the keyboard) or a close of the main window: the status bar says at
// once, and for the rest of the deck, that the program exits when the deck
// ends (the close also why the window stays), where before it named the
// deck, that the window cannot close and how to leave; the deck ends and
// leaves its project, the decks after it are not run and are named, a box
// says where the run stopped, and then the exit goes on with its own
// question ("No" here keeps the program open).
TEST_F(BulkRun, ExitDuringADeckIsCarriedOutWhenTheDeckEnds)
{
    struct Case {
        const char* name;
        std::function<void(TForm_Main&)> ask;
        const char* words;  // what opens the status bar's words
    };
    const Case cases[] = {
        {"Ctrl+Q in the progress window",
         [](TForm_Main&) { QTest::keyClick(Form_Processing, Qt::Key_Q, Qt::ControlModifier); }, ""},
        {"close of the main window", [](TForm_Main& w) { w.close(); },
         "The window cannot close while a deck of the bulk run runs. "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TForm_Main& w = StartBulkAfresh();
        AppSettings.AskExit = 1;
        for (const char* name :
             {"first.emm", "first.txt", "first.wre", "second.emm", "BulkRun.log"})
            QFile::remove(PathOf(name));
        Put("first.nec", kDipole);
        Put("second.nec", kDipole);
        w.show();
        int asked = 0;
        QString first;      // the status bar's words before the request
        QString atOnce;     // the status bar's words right after the request
        QStringList later;  // its words at the ticks after it while the deck runs
        testsupport::EventTicker ticker([&] {
            if (Form_Processing == nullptr || !Form_Processing->isVisible())
                return;
            if (asked == 0) {
                ++asked;
                first = w.StatusBar->currentMessage();
                c.ask(w);
                atOnce = w.StatusBar->currentMessage();
            } else if (w.BulkRunInProgress) {
                later << w.StatusBar->currentMessage();
            }
        });
        dialogs.shown.clear();
        dialogs.answers.clear();
        dialogs.QueueFiles({PathOf("first.nec"), PathOf("second.nec")}, 2);
        dialogs.QueueAnswer(platform::MessageResult::Ok);
        dialogs.QueueAnswer(platform::MessageResult::No);
        w.Simulate_RunBulk->trigger();
        EXPECT_EQ(asked, 1);
        const QString words = QString::fromLatin1(c.words) +
                              "Exit chosen: VELMOR will exit when the deck first.nec ends; no deck "
                              "after it will be run.";
        EXPECT_EQ(first, "Bulk run: deck 1 of 2 (first.nec) runs. The window cannot close "
                         "while a deck runs; Ctrl+Q exits when the deck ends.");
        EXPECT_EQ(atOnce, words);
        later.removeDuplicates();
        EXPECT_TRUE(later.isEmpty() || later == QStringList{words})
            << later.join('|').toStdString();
        EXPECT_EQ(w.StatusBar->currentMessage(), QString());
        EXPECT_TRUE(Exists("first.emm"));
        EXPECT_FALSE(Exists("second.emm"));
        EXPECT_EQ(dialogs.Texts(),
                  QStringList({"Exit was chosen during the bulk run: it stopped after " +
                                   PathOf("first.nec") + ", 1 of 2 NEC file(s) run. " +
                                   PathOf("BulkRun.log") + " names the decks without a project.",
                               "Are you sure you want to exit VELMOR?"}))
            << dialogs.Texts().join('|').toStdString();
        EXPECT_TRUE(w.MemoSide->toPlainText().contains("Not run " + PathOf("second.nec") +
                                                       ": the bulk run ended before it"))
            << w.MemoSide->toPlainText().toStdString();
        EXPECT_TRUE(w.isVisible());
        EXPECT_FALSE(w.BulkRunInProgress);
        // The window's own Exit acts again once the run is over.
        dialogs.shown.clear();
        dialogs.QueueAnswer(platform::MessageResult::No);
        w.findChild<QAction*>("File_Exit")->trigger();
        EXPECT_EQ(dialogs.Texts(), QStringList{"Are you sure you want to exit VELMOR?"});
        w.hide();
    }
}

}  // namespace
