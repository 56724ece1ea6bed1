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

#include <QAbstractButton>
#include <QChildEvent>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTextCursor>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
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
        SetBulkFieldListWriter(
            [this](BulkFieldList kind, int index, const QString& path, std::error_code&) {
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

// A small loop beside a load of 1e-9 ohm fed by a current, whose input
// resistance the current source's 1e6 ohm leaves without a digit: the bulk
// run's Power Budget lists the input power the grid's gain and efficiency
// are formed over (the sphere's power plus the load's loss), and its
// efficiency and gain are the small-loop theory's, R_rad / (R_rad + R_L)
// with R_rad = 31171 (A / lambda^2)^2 and 1.761 dBi, as the grid's are (they
// were left out).
TEST_F(BulkRun, LossyLoopBudgetFormedOverTheSpherePlusTheLoss)
{
    StartBulk();
    Put("loop.nec", "CM loop\nCE\nGA 1 24 0.1 0 360 0.001\nGE 0\nLD 4 1 1 1 1e-9 0\n"
                    "EX 6 1 1 0 1 0\nFR 0 1 0 0 0.2 0\nRP 0 19 37 1000 0 0 10 10\nEN\n");
    RunBulk({"loop.nec"});
    EXPECT_EQ(dialogs.Texts(), QStringList{Completed(1, 1)})
        << dialogs.Texts().join('|').toStdString();
    QFile budget(PathOf("loop_PowerBudget.csv"));
    ASSERT_TRUE(budget.open(QIODevice::ReadOnly));
    QList<QByteArray> titles;
    QList<QByteArray> values;
    for (const QByteArray& line : budget.readAll().split('\n')) {
        if (titles.isEmpty() && line.contains("Input Power"))
            titles = line.split(';');
        if (line.trimmed().startsWith("1;"))
            values = line.split(';');
    }
    ASSERT_FALSE(titles.isEmpty());
    ASSERT_EQ(values.size(), titles.size());
    // The last column of each title: Gain in dBi after its ratio.
    std::map<std::string, double> cells;
    for (int c = 0; c < titles.size(); ++c) {
        bool number = false;
        const double value = values[c].trimmed().toDouble(&number);
        if (number)
            cells[titles[c].trimmed().toStdString()] = value;
    }
    const double area = std::numbers::pi * 0.1 * 0.1;
    const double lambda = 299792458.0 / 2e5;
    const double rr = 31171.0 * std::pow(area / (lambda * lambda), 2.0);
    const double efficiency = rr / (rr + 1e-9);
    for (const char* title : {"Input Power", "Radiated Power", "Efficiency", "Gain"})
        ASSERT_EQ(cells.count(title), 1u) << title;
    EXPECT_NEAR(10.0 * std::log10(cells["Efficiency"] / 100.0), 10.0 * std::log10(efficiency),
                0.005);
    EXPECT_NEAR(cells["Gain"], 10.0 * std::log10(1.5 * efficiency), 0.005);
    EXPECT_NEAR(cells["Radiated Power"] / cells["Input Power"], efficiency, 0.002 * efficiency);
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

// A folder of a deck's project name: the question says before any deck runs
// that the deck is not run, and why; Yes runs the others, and the end box
// counts it as skipped.
TEST_F(BulkRun, AFolderOfAProjectsNameIsSaidBeforeAnyDeckRuns)
{
    TForm_Main& w = StartBulk();
    Put("dipole.nec", kDipole);
    Put("second.nec", kDipole);
    ASSERT_TRUE(QDir(Folder()).mkdir("dipole.emm"));
    RunBulk({"dipole.nec", "second.nec"});
    ASSERT_EQ(dialogs.Texts().size(), 2) << dialogs.Texts().join('|').toStdString();
    EXPECT_TRUE(dialogs.Texts()[0].contains(
        "1 deck will not be run:\n    dipole.nec: dipole.emm is a folder (its file of that name "
        "cannot be written)"))
        << dialogs.Texts()[0].toStdString();
    EXPECT_EQ(dialogs.Texts()[1], Completed(1, 2, 1));
    EXPECT_TRUE(Exists("second.emm"));
    EXPECT_TRUE(QFileInfo(PathOf("dipole.emm")).isDir());
    EXPECT_FALSE(Exists("dipole.txt"));
    EXPECT_FALSE(w.BulkRunInProgress);
    EXPECT_EQ(AppSettings.CalculateHfield, 0);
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

// Decks with projects of their names beside them: one question after the
// save question and before the first deck names every such file (and no
// file of another name), whatever else the folder holds; Yes replaces them,
// No or Cancel runs no deck and leaves the folder (every file's bytes and
// time of change) and the open project as they were. Decks without such
// files get no question.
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
        {"one project and a CSV, Cancel", {"b.emm", "b_Zin.csv"}, {}, R::Cancel},
        {"notes alone, Yes", {"b.txt"}, {}, R::Yes},
        {"wires alone, No", {"c.wre"}, {}, R::No},
        {"no project, other files",
         {},
         {"a.nec.txt", "b_Zin.csv.old", "c.emm.bak", "b_FarFieldx.csv"},
         std::nullopt},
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
        dialogs.QueueAnswer(R::No);  // the save question
        if (c.answer)
            dialogs.QueueAnswer(*c.answer);
        w.Simulate_RunBulk->trigger();

        const QStringList asked = dialogs.Texts().filter("would be replaced");
        if (!c.answer) {
            EXPECT_EQ(asked, QStringList()) << dialogs.Texts().join('|').toStdString();
        } else {
            const QStringList names = c.projects.join(", ").split(", ");
            const bool one = names.size() == 1;
            EXPECT_EQ(
                asked,
                QStringList{"The bulk run saves each deck's project and CSV files beside the deck "
                            "under the deck's name.\n" +
                            (one ? QStringLiteral("1 file of those names is there already")
                                 : QStringLiteral("%1 files of those names are there already")
                                       .arg(names.size())) +
                            " and would be replaced:\n" +
                            QStringLiteral("    %1 project settings, notes and wires (.emm, .txt, "
                                           ".wre)\n")
                                .arg(names.filter(QRegularExpression("\\.(emm|txt|wre)$")).size()) +
                            (names.contains("b_Zin.csv")
                                 ? QStringLiteral("    1 input impedance CSVs (_Zin.csv)\n")
                                 : QString()) +
                            "In " + QDir::toNativeSeparators(folder) + ": " + names.join(", ") +
                            ".\n" + (one ? "Replace it?" : "Replace them?") +
                            " (No: no deck is run and nothing is changed.)"})
                << dialogs.Texts().join('|').toStdString();
            ASSERT_GE(dialogs.shown.size(), 2u);
            EXPECT_EQ(dialogs.shown[1].buttons, platform::MessageButtons::YesNo);
        }
        if (c.answer && *c.answer != R::Yes) {
            // Asked after the save question only; nothing run, written or
            // changed.
            EXPECT_EQ(dialogs.Texts().size(), 2) << dialogs.Texts().join('|').toStdString();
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
        for (const QString& name : QDir(Folder()).entryList({"deck*"}, QDir::Files))
            if (name != "deck.nec")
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
        // The outputs of the case before go: no question is asked.
        for (const QString& name : QDir(Folder()).entryList(QDir::Files))
            if (!name.endsWith(".nec") &&
                (name.startsWith("first") || name.startsWith("second") || name == "BulkRun.log"))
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

namespace {

// The dipole of kDipole with a frequency card of its own: 150 MHz.
const char* const kDipoleAt150 =
    "CM dipole\nCE\nGW 1 11 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 6 0 "
    "1 0\nFR 0 1 0 0 150 0\nEN\n";

// A name in a folder as it is: its bytes (none for a folder), its
// permission bits and whether it is a folder.
struct NameState {
    QByteArray bytes;
    unsigned mode = 0;
    bool folder = false;
    bool operator==(const NameState&) const = default;
};

std::map<QString, NameState> StateOf(const QString& folder)
{
    std::map<QString, NameState> names;
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        struct stat st {};
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        if (::lstat(path.constData(), &st) != 0)
            continue;
        NameState state;
        state.mode = st.st_mode & 07777;
        state.folder = S_ISDIR(st.st_mode);
        if (!state.folder) {
            QFile f(dir.filePath(name));
            state.bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
        }
        names[name] = state;
    }
    return names;
}

// The names of a deck's outputs of each kind, as the run's question counts
// them: project, result copies, power budget or RCS, input impedances, and
// the far-, near E- and near H-field CSVs (the deck's own frequency first,
// then frequencies it does not run).
std::vector<QString> OutputNames(const QString& deck, int kind, int count)
{
    std::vector<QString> names;
    const auto suffixes = [&]() -> std::vector<QString> {
        switch (kind) {
        case 0:
            return {".emm", ".txt", ".wre"};
        case 1:
            return {".cur", ".phi", ".the", ".pwr", ".nef", ".nhf", ".ngf"};
        case 2:
            return {"_PowerBudget.csv", "_RCS.csv"};
        case 3:
            return {"_Zin.csv"};
        default:
            break;
        }
        const char* field = kind == 4 ? "_FarField" : kind == 5 ? "_EField" : "_HField";
        std::vector<QString> perFrequency{QString(field) + "299800000.csv"};
        for (int i = 1; i < count; ++i)
            perFrequency.push_back(QString(field) + QString::number(1000000 + 7 * i) + ".csv");
        return perFrequency;
    }();
    for (const QString& suffix : suffixes)
        names.push_back(deck + suffix);
    return names;
}

const char* const kKindWords[] = {
    "project settings, notes and wires (.emm, .txt, .wre)",
    "result copies (.cur, .phi, .the, .pwr, .nef, .nhf, .ngf)",
    "power budget or RCS CSVs (_PowerBudget.csv, _RCS.csv)",
    "input impedance CSVs (_Zin.csv)",
    "far-field CSVs (_FarField<Hz>.csv)",
    "near E-field CSVs (_EField<Hz>.csv)",
    "near H-field CSVs (_HField<Hz>.csv)",
};

// Files of every kind the run writes already beside the decks, 1 to 200 of
// them, some read-only (mode 0444): one question counts each kind and names
// some of them, the read-only ones too, in a few lines whatever their
// number; No writes nothing (every name's bytes and mode as before); Yes
// replaces only files the question counted (those of a frequency no deck
// runs stay), and a read-only one stays read-only. A _Zin.csv alone, with
// no project beside it, is asked for too.
TEST_F(BulkRun, TheQuestionCountsEveryFileOfEveryKindTheRunReplaces)
{
    using R = platform::MessageResult;
    struct Case {
        const char* name;
        int decks;
        std::array<int, 7> perKind;  // files there of each kind, over the decks
        int readOnly;                // of them, from the first, made read-only
        R answer;
    };
    const Case cases[] = {
        {"an input impedance CSV alone, Yes", 1, {0, 0, 0, 1, 0, 0, 0}, 0, R::Yes},
        {"a far-field CSV alone, No", 1, {0, 0, 0, 0, 1, 0, 0}, 0, R::No},
        {"one of every kind, No", 1, {1, 1, 1, 1, 1, 1, 1}, 0, R::No},
        {"one of every kind, all read-only, Yes", 1, {1, 1, 1, 1, 1, 1, 1}, 7, R::Yes},
        {"200 over three decks, No", 3, {9, 21, 6, 3, 57, 52, 52}, 4, R::No},
        {"200 over three decks, some read-only, Yes", 3, {9, 21, 6, 3, 57, 52, 52}, 5, R::Yes},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.answers.clear();
        TForm_Main& w = StartBulkAfresh();
        const QString folder = PathOf(QStringLiteral("kinds%1").arg(k++));
        ASSERT_TRUE(QDir().mkpath(folder));
        QStringList decks;
        for (int d = 0; d < c.decks; ++d) {
            decks << folder + QStringLiteral("/d%1.nec").arg(d);
            QFile f(decks.back());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(kDipole);
        }
        // The files there, each kind's spread over the decks in turn.
        std::vector<QStringList> there(7);
        QStringList all;
        for (int kind = 0; kind < 7; ++kind) {
            std::vector<std::vector<QString>> perDeck;
            for (int d = 0; d < c.decks; ++d)
                perDeck.push_back(
                    OutputNames(QStringLiteral("d%1").arg(d), kind, c.perKind[kind] / c.decks + 1));
            for (std::size_t i = 0; there[kind].size() < c.perKind[kind]; ++i)
                for (int d = 0; d < c.decks && there[kind].size() < c.perKind[kind]; ++d)
                    if (i < perDeck[d].size())
                        there[kind] << perDeck[d][i];
            ASSERT_EQ(there[kind].size(), c.perKind[kind]);
            all += there[kind];
        }
        for (const QString& name : all) {
            QFile f(folder + '/' + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("the user's own " + name.toUtf8());
        }
        for (int i = 0; i < c.readOnly; ++i)
            ASSERT_EQ(::chmod(QFile::encodeName(folder + '/' + all[i]).constData(), 0444), 0);
        const auto before = StateOf(folder);

        dialogs.shown.clear();
        dialogs.QueueFiles(decks, 2);
        dialogs.QueueAnswer(c.answer);
        w.Simulate_RunBulk->trigger();

        const QStringList asked = dialogs.Texts().filter("would be replaced");
        ASSERT_EQ(asked.size(), 1) << dialogs.Texts().join('|').toStdString();
        const QStringList lines = asked.front().split('\n');
        const qsizetype total = all.size();
        EXPECT_EQ(lines.value(1),
                  total == 1 ? QStringLiteral("1 file of those names is there already and would "
                                              "be replaced:")
                             : QStringLiteral("%1 files of those names are there already and "
                                              "would be replaced:")
                                   .arg(total));
        for (int kind = 0; kind < 7; ++kind) {
            const QString line =
                QStringLiteral("    %1 %2").arg(c.perKind[kind]).arg(kKindWords[kind]);
            EXPECT_EQ(lines.contains(line), c.perKind[kind] > 0) << line.toStdString();
        }
        // Some names, and how many more.
        const QString named = lines.filter(QStringLiteral("In ") + folder + ": ").value(0);
        EXPECT_TRUE(named.startsWith(QStringLiteral("In ") + folder + ": " + all.front()))
            << named.toStdString();
        if (total > 4) {
            EXPECT_TRUE(named.endsWith(QStringLiteral("... and %1 more.").arg(total - 4)))
                << named.toStdString();
        } else {
            EXPECT_TRUE(named.endsWith(all.back() + '.')) << named.toStdString();
        }
        const QString readOnly = lines.filter("read-only").value(0);
        if (c.readOnly > 0) {
            EXPECT_TRUE(readOnly.startsWith(QStringLiteral("%1 of them").arg(c.readOnly)))
                << readOnly.toStdString();
            EXPECT_TRUE(readOnly.contains(all.front())) << readOnly.toStdString();
        } else {
            EXPECT_TRUE(readOnly.isEmpty()) << readOnly.toStdString();
        }
        EXPECT_LE(lines.size(), 16);
        EXPECT_TRUE(lines.back().startsWith(total == 1 ? "Replace it?" : "Replace them?"))
            << lines.back().toStdString();

        const auto after = StateOf(folder);
        if (c.answer != R::Yes) {
            EXPECT_TRUE(after == before);
            EXPECT_EQ(dialogs.Texts().size(), 1) << dialogs.Texts().join('|').toStdString();
            EXPECT_EQ(ModelWireList->Head(), nullptr);
            continue;
        }
        EXPECT_EQ(dialogs.Texts().filter("completed"), QStringList{Completed(c.decks, c.decks)})
            << dialogs.Texts().join('|').toStdString();
        for (const auto& [name, state] : before) {
            SCOPED_TRACE(name.toStdString());
            const bool counted = all.contains(name);
            // The deck's own frequency is 299800000 Hz: the CSVs of any
            // other frequency stay, and so does the RCS of a deck with
            // sources (the deck decides which one it writes).
            const bool notItsOwn = (name.contains("Field") && !name.contains("299800000")) ||
                                   name.endsWith("_RCS.csv");
            if (!counted || notItsOwn) {
                ASSERT_TRUE(after.count(name));
                EXPECT_TRUE(after.at(name) == state);
                continue;
            }
            // Replaced (or, for a result copy no result makes, deleted);
            // a read-only file stays read-only.
            if (after.count(name)) {
                EXPECT_NE(after.at(name).bytes, state.bytes);
                EXPECT_EQ(after.at(name).mode, state.mode);
            } else {
                EXPECT_TRUE(name.endsWith(".ngf")) << "only the stored factors go";
            }
        }
    }
}

// A folder of a deck's output name and decks of one name but for the
// extension's case (b.nec and b.NEC, two decks on a file system that tells
// the cases apart) are said in the question before any deck runs: such a
// deck is not run, the others run on Yes, the end box and the log count it
// as skipped with the reason, and the folder and the first twin's files are
// as they were left; No runs nothing.
TEST_F(BulkRun, FoldersAndTwinDecksAreSaidBeforeAnyDeckRuns)
{
    using R = platform::MessageResult;
    struct Case {
        const char* name;
        QStringList decks;    // in the dialog's order
        QStringList folders;  // folders there of these names
        QString notRun;       // the deck not run
        QString why;          // and why, in the question
        R answer;
    };
    const QString twin =
        QStringLiteral("its project and CSV files would have the names of those of b.nec, "
                       "which runs before it");
    const Case cases[] = {
        {"a folder of a project name, Yes",
         {"a.nec", "b.nec"},
         {"a.emm"},
         "a.nec",
         "a.emm is a folder (its file of that name cannot be written)",
         R::Yes},
        {"a folder of a CSV name, No",
         {"a.nec", "b.nec"},
         {"a_FarField299800000.csv"},
         "a.nec",
         "a_FarField299800000.csv is a folder (its file of that name cannot be written)",
         R::No},
        {"twin decks, Yes", {"b.nec", "b.NEC"}, {}, "b.NEC", twin, R::Yes},
        {"twin decks, No", {"b.nec", "b.NEC"}, {}, "b.NEC", twin, R::No},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.answers.clear();
        TForm_Main& w = StartBulkAfresh();
        const QString folder = PathOf(QStringLiteral("twins%1").arg(k++));
        ASSERT_TRUE(QDir().mkpath(folder));
        QStringList decks;
        for (const QString& name : c.decks) {
            decks << folder + '/' + name;
            QFile f(decks.back());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // The twin runs at another frequency than the deck before it.
            f.write(name == "b.NEC" ? kDipoleAt150 : kDipole);
        }
        for (const QString& name : c.folders)
            ASSERT_TRUE(QDir(folder).mkpath(name + "/kept"));
        const auto before = StateOf(folder);

        dialogs.shown.clear();
        dialogs.QueueFiles(decks, 2);
        dialogs.QueueAnswer(c.answer);
        w.Simulate_RunBulk->trigger();

        ASSERT_FALSE(dialogs.shown.empty());
        const QStringList lines = dialogs.shown.front().text.split('\n');
        EXPECT_TRUE(lines.contains("1 deck will not be run:")) << lines.join('|').toStdString();
        EXPECT_TRUE(lines.contains("    " + c.notRun + ": " + c.why))
            << lines.join('|').toStdString();
        EXPECT_EQ(lines.back(),
                  "Run the other decks? (No: no deck is run and nothing is changed.)");
        const auto after = StateOf(folder);
        if (c.answer != R::Yes) {
            EXPECT_TRUE(after == before);
            EXPECT_EQ(dialogs.Texts().size(), 1);
            continue;
        }
        EXPECT_EQ(dialogs.Texts().back(),
                  "The bulk simulation was completed: 1 of 2 NEC file(s) run, 1 skipped; the "
                  "notes and " +
                      folder + "/BulkRun.log name them.");
        QFile log(folder + "/BulkRun.log");
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(log.readAll()),
                  "BULK RUN: 1 of 2 NEC file(s) run, 1 skipped\nSkipped " + folder + '/' +
                      c.notRun + ": " + c.why + '\n');
        for (const QString& name : c.folders)
            EXPECT_TRUE(after.count(name) && after.at(name).folder);
        // The deck that ran left its files; the one not run none of its own.
        const QString ran = c.decks.front() == c.notRun ? c.decks.back() : c.decks.front();
        const QString base = ran.left(ran.size() - 4);
        EXPECT_TRUE(after.count(base + ".emm"));
        EXPECT_TRUE(after.count(base + "_FarField299800000.csv"));
        EXPECT_FALSE(after.count(base + "_FarField150000000.csv"));
        if (!c.folders.contains("a.emm")) {
            EXPECT_FALSE(after.count("a.txt"));
        }
    }
}

// The save question of a bulk run never saves into files the run will
// replace: a new project saved there under a deck's name is refused with the
// reason and nothing runs; an open project that is a deck's gets a line
// saying so under the question, and Yes saves it under another name (the
// old files are then counted in the replace question); an unchanged one is
// named in the replace question.
TEST_F(BulkRun, TheSaveQuestionNeverSavesIntoFilesTheRunReplaces)
{
    using R = platform::MessageResult;
    struct Case {
        const char* name;
        bool saved;    // the open project was saved before as a.emm, beside the deck a.nec
        bool changed;  // a line typed into its notes since
    };
    const Case cases[] = {
        {"a new project saved under a deck's name", false, true},
        {"the deck's project, changed", true, true},
        {"the deck's project, unchanged", true, false},
    };
    const QString typed = QStringLiteral("a line typed");
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.answers.clear();
        dialogs.files.clear();
        TForm_Main& w = StartBulkAfresh();
        const QString folder = PathOf(QStringLiteral("save%1").arg(k++));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString deck = folder + "/a.nec";
        {
            QFile f(deck);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(kDipole);
        }
        w.MemoSide->setPlainText("the project's notes");
        if (c.saved) {
            dialogs.QueueFile(folder + "/a.emm");
            w.findChild<QAction*>("SaveAs1")->trigger();
            ASSERT_EQ(w.windowTitle(), "VELMOR - a");
        }
        if (c.changed) {
            w.MemoSide->moveCursor(QTextCursor::End);
            QTest::keyClick(w.MemoSide, Qt::Key_Return);
            QTest::keyClicks(w.MemoSide, typed);
            ASSERT_NE(AppSettings.ProjectModified, 0);
        }
        const auto before = StateOf(folder);

        dialogs.shown.clear();
        dialogs.fileDialogs.clear();
        dialogs.QueueFiles({deck}, 2);
        if (c.changed) {
            dialogs.QueueAnswer(R::Yes);  // the save question
            // Save As: first under the deck's name, which is refused.
            dialogs.QueueFile(folder + (c.saved ? "/kept.emm" : "/a.emm"));
        }
        dialogs.QueueAnswer(R::Yes);  // the replace question
        w.Simulate_RunBulk->trigger();
        const QStringList texts = dialogs.Texts();

        if (!c.saved) {
            // Refused: nothing saved, nothing run.
            ASSERT_EQ(texts.size(), 2) << texts.join('|').toStdString();
            EXPECT_EQ(texts[0], "Do you want to save changes to " +
                                    QString::fromLatin1(AppSettings.ProjectName) + "?");
            EXPECT_EQ(texts[1], "Can't save file \"" + folder +
                                    "/a.emm\": the bulk run replaces it with the project of the "
                                    "deck " +
                                    deck + "; nothing was saved. Choose another name.");
            EXPECT_TRUE(StateOf(folder) == before);
            EXPECT_NE(AppSettings.ProjectModified, 0);
            EXPECT_TRUE(w.MemoSide->toPlainText().endsWith(typed));
            continue;
        }
        const QString replace = texts.filter("would be replaced").value(0);
        if (c.changed) {
            ASSERT_GE(texts.size(), 2);
            EXPECT_EQ(texts[0], "Do you want to save changes to a?\nThe bulk run replaces the "
                                "files of a with the project of the deck " +
                                    deck + ": Yes saves a under another name.");
            // Saved under the other name, with the typed line.
            ASSERT_EQ(dialogs.fileDialogs.size(), 2u);
            EXPECT_TRUE(dialogs.fileDialogs[1].save);
            QFile kept(folder + "/kept.txt");
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_TRUE(kept.readAll().contains(typed.toUtf8()));
            EXPECT_FALSE(replace.contains("open project")) << replace.toStdString();
        } else {
            EXPECT_TRUE(replace.contains("Among them is the open project a: the deck " + deck +
                                         " replaces it."))
                << replace.toStdString();
        }
        EXPECT_TRUE(replace.contains("    3 project settings, notes and wires (.emm, .txt, .wre)"))
            << replace.toStdString();
        EXPECT_EQ(texts.filter("completed"), QStringList{Completed(1, 1)})
            << texts.join('|').toStdString();
        // The old a.txt was replaced by the deck's notes, without the typed line.
        QFile notes(folder + "/a.txt");
        ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
        EXPECT_FALSE(notes.readAll().contains(typed.toUtf8()));
    }
}

// File > Save and Save As over a project whose files are marked read-only
// (mode 0444) ask first, naming them, as a plain editor does: No writes
// nothing (every file's bytes and mode as before, the project still
// changed); Yes saves and the files stay read-only.
TEST_F(BulkRun, SaveOverReadOnlyFilesAsksFirst)
{
    using R = platform::MessageResult;
    struct Case {
        const char* name;
        QStringList readOnly;  // of mine.emm, mine.txt, mine.wre
        bool saveAs;           // Save As onto the project's own name
        R answer;
    };
    const Case cases[] = {
        {"settings read-only, No", {"mine.emm"}, false, R::No},
        {"settings read-only, Yes", {"mine.emm"}, false, R::Yes},
        {"all read-only, No", {"mine.emm", "mine.txt", "mine.wre"}, false, R::No},
        {"all read-only, Yes", {"mine.emm", "mine.txt", "mine.wre"}, false, R::Yes},
        {"notes read-only, Save As, No", {"mine.txt"}, true, R::No},
        {"notes read-only, Save As, Yes", {"mine.txt"}, true, R::Yes},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.answers.clear();
        dialogs.files.clear();
        TForm_Main& w = StartBulkAfresh();
        const QString folder = PathOf(QStringLiteral("readonly%1").arg(k++));
        ASSERT_TRUE(QDir().mkpath(folder));
        AddWire();
        w.MemoSide->setPlainText("first notes");
        dialogs.QueueFile(folder + "/mine.emm");
        w.findChild<QAction*>("SaveAs1")->trigger();
        ASSERT_EQ(w.windowTitle(), "VELMOR - mine");
        for (const QString& name : c.readOnly)
            ASSERT_EQ(::chmod(QFile::encodeName(folder + '/' + name).constData(), 0444), 0);
        w.MemoSide->setPlainText("second notes");
        ASSERT_NE(AppSettings.ProjectModified, 0);
        const auto before = StateOf(folder);

        dialogs.shown.clear();
        if (c.saveAs) {
            dialogs.QueueFile(folder + "/mine.emm");
            dialogs.QueueAnswer(R::Yes);  // "... already exists. Do you want to replace it?"
        }
        dialogs.QueueAnswer(c.answer);
        w.findChild<QAction*>(c.saveAs ? "SaveAs1" : "Save1")->trigger();

        const QStringList asked = dialogs.Texts().filter("read-only");
        ASSERT_EQ(asked.size(), 1) << dialogs.Texts().join('|').toStdString();
        QStringList quoted;
        for (const QString& name : c.readOnly)
            quoted << '"' + folder + '/' + name + '"';
        EXPECT_EQ(asked.front(), c.readOnly.size() == 1
                                     ? "The file " + quoted.front() +
                                           " is read-only.\nReplace it anyway? It stays read-only."
                                     : "These files of the project are read-only:\n" +
                                           quoted.join('\n') +
                                           "\nReplace them anyway? They stay read-only.");
        const auto after = StateOf(folder);
        if (c.answer != R::Yes) {
            EXPECT_TRUE(after == before);
            EXPECT_NE(AppSettings.ProjectModified, 0);
            continue;
        }
        EXPECT_EQ(AppSettings.ProjectModified, 0);
        ASSERT_TRUE(after.count("mine.txt"));
        EXPECT_TRUE(after.at("mine.txt").bytes.contains("second notes"));
        for (const auto& [name, state] : before) {
            if (after.count(name)) {
                EXPECT_EQ(after.at(name).mode, state.mode) << name.toStdString();
            }
        }
    }
}

// A full disk while the decks' CSVs are written: no box per file; the end
// box names every deck whose files are not all written and counts none of
// them as run, and the notes and the log (where it can be written) name
// each file not written with the system's reason. The projects are there.
TEST_F(BulkRun, AFullDiskNamesEveryFileNotWrittenAndItsDeck)
{
    struct Case {
        const char* name;
        const char* full;     // the names written on the full device
        QStringList missing;  // of each deck (after its base name)
        bool logWritten;
    };
    const Case cases[] = {
        {"far-field CSVs", "_FarField299800000.csv.tmp~", {"_FarField299800000.csv"}, true},
        {"input impedances", "_Zin.csv.tmp~", {"_Zin.csv"}, true},
        {"every CSV and the log",
         ".tmp~",
         {"_PowerBudget.csv", "_Zin.csv", "_FarField299800000.csv", "_EField299800000.csv",
          "_HField299800000.csv"},
         false},
    };
    const std::string noSpace = std::error_code(ENOSPC, std::generic_category()).message();
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.answers.clear();
        TForm_Main& w = StartBulkAfresh();
        SetBulkFieldListWriter({});
        TForm_DataList dataList;
        const QString folder = PathOf(QStringLiteral("full%1").arg(k++));
        ASSERT_TRUE(QDir().mkpath(folder));
        QStringList decks;
        for (const char* name : {"/a.nec", "/b.nec"}) {
            decks << folder + name;
            QFile f(decks.back());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(kDipole);
        }
        dialogs.shown.clear();
        {
            testsupport::FullDisk full(c.full);
            platform::ScopedFileOps layer(full);
            dialogs.QueueFiles(decks, 2);
            w.Simulate_RunBulk->trigger();
        }
        const QStringList texts = dialogs.Texts();
        EXPECT_EQ(texts.filter("Can't save CSV file").size(), 0) << texts.join('|').toStdString();
        ASSERT_EQ(texts.size(), 1) << texts.join('|').toStdString();
        const QString perDeck = QStringLiteral(" (%1 file(s) not written)").arg(c.missing.size());
        EXPECT_EQ(texts[0],
                  "The bulk simulation was completed: 0 of 2 NEC file(s) run, 2 not complete "
                  "(files not written); the notes " +
                      (c.logWritten ? "and " + folder + "/BulkRun.log name them."
                                    : QString("name them.")) +
                      "\nNot complete:\n" + decks[0] + perDeck + '\n' + decks[1] + perDeck);
        QStringList lines{"BULK RUN: 0 of 2 NEC file(s) run, 0 skipped, 2 not complete"};
        for (const QString& deck : decks) {
            const QString base = deck.left(deck.size() - 4);
            EXPECT_TRUE(QFileInfo::exists(base + ".emm"));
            for (const QString& suffix : c.missing) {
                lines << "Not complete " + deck + ": not written " + base + suffix + ": " +
                             QString::fromStdString(noSpace);
                EXPECT_FALSE(QFileInfo::exists(base + suffix)) << suffix.toStdString();
            }
        }
        const QString notes = w.MemoSide->toPlainText();
        EXPECT_TRUE(notes.contains(lines.join('\n'))) << notes.toStdString();
        if (c.logWritten) {
            QFile log(folder + "/BulkRun.log");
            ASSERT_TRUE(log.open(QIODevice::ReadOnly));
            EXPECT_EQ(QString::fromUtf8(log.readAll()), lines.join('\n') + '\n');
        } else {
            EXPECT_FALSE(QFileInfo::exists(folder + "/BulkRun.log"));
            EXPECT_TRUE(notes.contains("Can't save the summary file " + folder +
                                       "/BulkRun.log: " + QString::fromStdString(noSpace) + '.'))
                << notes.toStdString();
        }
    }
}

// This test program again, on an offscreen screen of `width` x `height`,
// running only `test` with `variable` set to `value` (the shards' variables
// dropped, so that the one case runs). True when it ran and passed.
bool RunOnScreen(const char* test, int width, int height, const char* variable,
                 const QString& value, const QString& folder)
{
    const QString config = QDir(folder).filePath(QStringLiteral("screen.json"));
    {
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(QStringLiteral("{\"screens\": [{\"name\": \"Laptop\", \"x\": 0, \"y\": 0, "
                               "\"width\": %1, \"height\": %2, \"logicalDpi\": 96, "
                               "\"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                    .arg(width)
                    .arg(height)
                    .toUtf8());
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_FILTER"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), "offscreen:configfile=" + config);
    environment.insert(QString::fromLatin1(variable), value);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + QString::fromLatin1(test)});
    return child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit &&
           child.exitCode() == 0;
}

constexpr char kBoxTexts[] = "VELMOR_BULK_BOX_TEXTS";

// The bulk run's question with 200 files there already, read-only ones and
// decks not run, and its end box after decks that a full disk left
// incomplete, shown as the program shows them on a 1280 x 720 laptop
// screen: each box fits the screen with room for its title bar, and its
// buttons are inside it. (The boxes are measured in a second run of this
// program on an offscreen screen of that size; pictures of them go to the
// temporary folder.)
TEST_F(BulkRun, TheQuestionAndTheEndBoxFitA1280By720Screen)
{
    if (const char* texts = std::getenv(kBoxTexts)) {
        // The second run: on the laptop's screen.
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        ASSERT_EQ(screen, QSize(1280, 720));
        QFile f(QString::fromLocal8Bit(texts));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QStringList boxes = QString::fromUtf8(f.readAll()).split(QChar(0x1e));
        ASSERT_GE(boxes.size(), 2);
        int i = 0;
        for (const QString& text : boxes) {
            SCOPED_TRACE(text.left(80).toStdString());
            const auto box = platform::MakeMessageBox(
                platform::MessageKind::Confirmation, QStringLiteral("VELMOR"), text,
                i == 0 ? platform::MessageButtons::YesNo : platform::MessageButtons::Ok);
            box->show();
            QCoreApplication::processEvents();
            box->grab().save(
                QDir::temp().filePath(QStringLiteral("velmor_bulk_box_%1.png").arg(i++)));
            // Room for the title bar above it.
            EXPECT_LE(box->height(), 720 - 32);
            EXPECT_LE(box->width(), 1280);
            const QList<QAbstractButton*> buttons = box->findChildren<QAbstractButton*>();
            ASSERT_FALSE(buttons.isEmpty());
            for (QAbstractButton* b : buttons) {
                if (!b->isVisible())
                    continue;
                const QRect at(b->mapTo(box.get(), QPoint(0, 0)), b->size());
                EXPECT_TRUE(box->rect().contains(at)) << b->text().toStdString();
            }
            box->hide();
        }
        return;
    }
    // The question: 200 files over three decks, 20 read-only, and eight decks
    // not run (twins and folders in the way).
    StartBulk();
    const QString folder = PathOf("laptop");
    ASSERT_TRUE(QDir().mkpath(folder));
    QStringList decks;
    for (int d = 0; d < 3; ++d)
        decks << folder + QStringLiteral("/deck-with-a-long-descriptive-name-%1.nec").arg(d);
    for (int d = 0; d < 3; ++d)
        decks << folder + QStringLiteral("/deck-with-a-long-descriptive-name-%1.NEC").arg(d);
    for (int d = 0; d < 5; ++d) {
        decks << folder + QStringLiteral("/in-the-way-%1.nec").arg(d);
        ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("in-the-way-%1.emm").arg(d)));
    }
    for (const QString& deck : decks) {
        QFile f(deck);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kDipole);
    }
    int made = 0;
    for (int kind = 0; kind < 7 && made < 200; ++kind)
        for (int d = 0; d < 3 && made < 200; ++d)
            for (const QString& name : OutputNames(
                     QStringLiteral("deck-with-a-long-descriptive-name-%1").arg(d), kind, 22)) {
                if (made == 200)
                    break;
                QFile f(folder + '/' + name);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("old");
                if (made++ < 20)
                    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                     QFileDevice::ReadOther);
            }
    dialogs.QueueFiles(decks, 2);
    dialogs.QueueAnswer(platform::MessageResult::No);
    window->Simulate_RunBulk->trigger();
    ASSERT_EQ(dialogs.Texts().size(), 1);
    const QString question = dialogs.Texts().front();
    ASSERT_TRUE(question.contains("200 files of those names")) << question.toStdString();
    ASSERT_TRUE(question.contains("8 decks will not be run")) << question.toStdString();

    // The end box of eight decks a full disk left incomplete.
    const QString full = PathOf("full");
    ASSERT_TRUE(QDir().mkpath(full));
    QStringList fullDecks;
    for (int d = 0; d < 8; ++d) {
        fullDecks << full + QStringLiteral("/deck-with-a-long-descriptive-name-%1.nec").arg(d);
        QFile f(fullDecks.back());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kDipole);
    }
    dialogs.shown.clear();
    {
        testsupport::FullDisk disk(".csv.tmp~");
        platform::ScopedFileOps layer(disk);
        dialogs.QueueFiles(fullDecks, 2);
        window->Simulate_RunBulk->trigger();
    }
    ASSERT_EQ(dialogs.Texts().size(), 1) << dialogs.Texts().join('|').toStdString();
    const QString end = dialogs.Texts().front();
    ASSERT_TRUE(end.contains("8 not complete")) << end.toStdString();
    ASSERT_TRUE(end.contains("... and 4 more")) << end.toStdString();

    const QString texts = QDir(Folder()).filePath("boxes.txt");
    QFile f(texts);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write((question + QChar(0x1e) + end).toUtf8());
    f.close();
    EXPECT_TRUE(RunOnScreen("BulkRun.TheQuestionAndTheEndBoxFitA1280By720Screen", 1280, 720,
                            kBoxTexts, texts, Folder()));
}

// Files of a later deck's names that come while the run goes on are not
// replaced: one made after the question, and a second name of a file an
// earlier deck of the run wrote (as a folder that does not tell upper from
// lower case shows one file under both names). The later deck is named as
// not complete, each file with why; the files are as they came.
TEST_F(BulkRun, AFileThatComesDuringTheRunIsNotReplaced)
{
    StartBulk();
    SetBulkFieldListWriter([this](BulkFieldList, int, const QString& path, std::error_code&) {
        QFile f(path);
        const bool written = f.open(QIODevice::WriteOnly) && f.write("SEP=;\r\n") > 0;
        f.close();
        if (QFileInfo(path).fileName() == "a_HField299800000.csv") {
            // After the question: a new file, and a second name.
            QFile late(PathOf("b_EField299800000.csv"));
            EXPECT_TRUE(late.open(QIODevice::WriteOnly));
            late.write("came late");
            EXPECT_EQ(::link(QFile::encodeName(PathOf("a_FarField299800000.csv")).constData(),
                             QFile::encodeName(PathOf("b_FarField299800000.csv")).constData()),
                      0);
        }
        return written;
    });
    Put("a.nec", kDipole);
    Put("b.nec", kDipole);
    RunBulk({"a.nec", "b.nec"});
    ASSERT_EQ(dialogs.Texts().size(), 1) << dialogs.Texts().join('|').toStdString();
    EXPECT_EQ(dialogs.Texts()[0],
              "The bulk simulation was completed: 1 of 2 NEC file(s) run, 1 not complete (files "
              "not written); the notes and " +
                  PathOf("BulkRun.log") + " name them.\nNot complete:\n" + PathOf("b.nec") +
                  " (2 file(s) not written)");
    QFile log(PathOf("BulkRun.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(log.readAll()),
              "BULK RUN: 1 of 2 NEC file(s) run, 0 skipped, 1 not complete\nNot complete " +
                  PathOf("b.nec") + ": not written " + PathOf("b_FarField299800000.csv") +
                  ": the deck a.nec of this run wrote a file of that name\nNot complete " +
                  PathOf("b.nec") + ": not written " + PathOf("b_EField299800000.csv") +
                  ": a file of that name came after the question before the run and was not "
                  "replaced\n");
    QFile late(PathOf("b_EField299800000.csv"));
    ASSERT_TRUE(late.open(QIODevice::ReadOnly));
    EXPECT_EQ(late.readAll(), QByteArray("came late"));
    EXPECT_TRUE(Exists("b_HField299800000.csv"));
}

}  // namespace
