// The Tuner and Feeder pages and the bulk run against the results grid, as
// a user gets them (File > Import Wires > NEC, Run ALL; Run Bulk
// Simulation): the pages take the antenna's load and efficiency as the grid
// shows them, and where the grid leaves a figure out the pages leave out
// everything formed from it and say why in the grid's words; a bulk run's
// project carries the notes a run in the window writes.
#include "deck_run_fixture.h"

#include "calculators/CalculatorPages.h"
#include "model/Helpers.h"
#include "platform/Dialogs.h"
#include "results/ResultsPages.h"
#include "results/TForm_List.h"
#include "results/TForm_SelectFreq.h"
#include "support/ShownDigits.h"
#include "support/TestNames.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <optional>
#include <string>
#include <vector>

namespace calculator_doors {

// The grid's columns: Rin, Xin, Eff. (%).
constexpr int kRin = 2, kXin = 3, kEff = 8;

class CalculatorDoorsTest : public DeckRunTest {
protected:
    // Imports the deck and runs Run ALL in the window; the grid's rows.
    std::vector<QStringList> RunAll(TForm_Main& w, const char* name)
    {
        WatchProgress(w, failure);
        ImportDeck(w, CopyDeck(name));
        w.Simulate_RunALLExecute(nullptr);
        StopWatching();
        EXPECT_EQ(failure, "");
        return GridRows(w);
    }

    QString failure;
};

// A deck, and the words the grid's notes hold for its first frequency
// (empty: none).
struct PageCase {
    const char* deck;
    const char* words;
};

class CalculatorPagesDoor : public CalculatorDoorsTest,
                            public ::testing::WithParamInterface<PageCase> {};

// The first frequency on both pages, the antenna as the load: a load
// resistance the grid shows (and the efficiency) taken as it shows them; a
// resistance it withholds leaves the resistance, the match, the network and
// the powers formed from it empty, and the note says why in the grid's
// words; so does a withheld efficiency the radiated power and antenna loss.
TEST_P(CalculatorPagesDoor, ShowWhatTheGridShows)
{
    const PageCase& c = GetParam();
    TForm_Main& w = Start();
    const std::vector<QStringList> rows = RunAll(w, c.deck);
    ASSERT_FALSE(rows.empty());
    const QStringList& row = rows[0];
    SCOPED_TRACE(row.join(u'|').toStdString());
    const QString notes = w.MemoSide->toPlainText();
    const QString words = QString::fromLatin1(c.words);
    if (!words.isEmpty()) {
        EXPECT_TRUE(notes.contains(words)) << notes.toStdString();
    }
    const CalculatorPages& p = *w.Calculators;
    ASSERT_EQ(p.RadioGroup_TunerLoadType->ItemIndex(), 0);
    ASSERT_EQ(p.RadioGroup_LineLoadType->ItemIndex(), 0);
    ASSERT_EQ(p.ComboBox_TunerFreq->currentIndex(), 0);
    ASSERT_EQ(p.ComboBox_LineFreq->currentIndex(), 0);

    // The reactance, as the grid shows it, on both pages.
    ASSERT_TRUE(GridNumber(row[kXin]).has_value());
    for (const QLineEdit* xl : {p.Edit_TunerXL, p.Edit_LineXL})
        EXPECT_NEAR(TextToFloat(xl->text()), *GridNumber(row[kXin]),
                    1e-3 * std::max(1.0, std::abs(*GridNumber(row[kXin]))));

    const auto noteOf = [](const QLabel* note) {
        return note->isHidden() ? QString() : note->text();
    };
    const std::optional<double> rin = GridNumber(row[kRin]);
    if (!rin) {
        for (const QLineEdit* e : {p.Edit_TunerRL,
                                   p.Edit_TunerZL,
                                   p.Edit_TunerVSWRLoad,
                                   p.Edit_NetworkQ,
                                   p.Edit_Ls,
                                   p.Edit_Xs,
                                   p.Edit_Lp2,
                                   p.Edit_TunerNetworkLoss,
                                   p.Edit_TunerPowerAtLoad,
                                   p.Edit_TunerZin,
                                   p.Edit_TunerVSWRInput,
                                   p.Edit_TunerRadiatedPower,
                                   p.Edit_TunerAntennaLoss,
                                   p.Edit_LineRL,
                                   p.Edit_LineZload,
                                   p.Edit_LineVSWRload,
                                   p.Edit_LineZin,
                                   p.Edit_LineVSWRin,
                                   p.Edit_LineLoss,
                                   p.Edit_TotalFeederLoss,
                                   p.Edit_LinePowerAtLoad,
                                   p.Edit_LineRadiatedPower,
                                   p.Edit_LineAntennaEff})
            EXPECT_EQ(e->text().toStdString(), "") << e->objectName().toStdString();
        // The line itself is shown.
        EXPECT_NE(p.Edit_CharacteristicZ0->text(), "");
        for (const QLabel* note : {p.Label_TunerNote, p.Label_LineNote}) {
            EXPECT_TRUE(noteOf(note).contains(words)) << note->text().toStdString();
            EXPECT_TRUE(noteOf(note).contains("no load resistance")) << note->text().toStdString();
        }
        // The tuner fed through the feeder: the feeder's input formed from
        // that load is left out there too, for the same reason.
        w.Calculators->RadioGroup_TunerLoadType->SetItemIndex(1);
        for (const QLineEdit* e : {p.Edit_TunerRL, p.Edit_TunerXL, p.Edit_TunerZin,
                                   p.Edit_TunerRadiatedPower, p.Edit_TunerFeederLoss})
            EXPECT_EQ(e->text().toStdString(), "") << e->objectName().toStdString();
        EXPECT_TRUE(noteOf(p.Label_TunerNote).contains(words))
            << p.Label_TunerNote->text().toStdString();
        return;
    }
    EXPECT_NEAR(TextToFloat(p.Edit_TunerRL->text()), *rin, 1e-3 * std::max(1.0, *rin));
    EXPECT_NEAR(TextToFloat(p.Edit_LineRL->text()), *rin, 1e-3 * std::max(1.0, *rin));
    const std::optional<double> eff = GridNumber(row[kEff]);
    if (eff) {
        // The pages take the efficiency to full precision; the grid shows
        // it to the digits its rounding leaves.
        const double within = testsupport::WithinShownDigits(row[kEff], 1e-3 * *eff);
        EXPECT_NEAR(TextToFloat(p.Edit_LineAntennaEff->text()), *eff, within);
        const double atLoad = TextToFloat(p.Edit_TunerPowerAtLoad->text());
        EXPECT_NEAR(TextToFloat(p.Edit_TunerRadiatedPower->text()), atLoad * *eff / 100.0,
                    atLoad * within / 100.0);
    } else {
        for (const QLineEdit* e : {p.Edit_TunerRadiatedPower, p.Edit_TunerAntennaLoss,
                                   p.Edit_LineRadiatedPower, p.Edit_LineAntennaEff})
            EXPECT_EQ(e->text().toStdString(), "") << e->objectName().toStdString();
    }
    for (const QLabel* note : {p.Label_TunerNote, p.Label_LineNote}) {
        if (words.isEmpty())
            EXPECT_EQ(noteOf(note).toStdString(), "");
        else
            EXPECT_TRUE(noteOf(note).contains(words)) << note->text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Decks, CalculatorPagesDoor,
    ::testing::Values(
        PageCase{"current-fed-line.nec", "Input resistance below what the solve resolves"},
        PageCase{"small-loop-5khz.nec", "Input resistance below what the solve resolves"},
        PageCase{"copper-loop-vlf.nec", "formed from the power the far-field sphere collects"},
        PageCase{"dipole.nec", ""}, PageCase{"yagi.nec", ""},
        PageCase{"low-dipole-poor-soil.nec", "exceeds the input power"}),
    [](const ::testing::TestParamInfo<PageCase>& info) {
        return testsupport::TestNamePart(info.param.deck);
    });

// A bulk run's project notes hold the notes Run ALL of the same deck writes
// in the window about the figures it leaves out or forms another way.
TEST_F(CalculatorDoorsTest, BulkProjectsCarryTheWindowsNotes)
{
    TForm_List list;
    TForm_SelectFreq selectFreq;
    TForm_Main& w = Start();
    for (const char* deck : {"copper-loop-vlf.nec", "small-loop-sweep.nec"}) {
        SCOPED_TRACE(deck);
        const QString path = CopyDeck(deck);
        WatchProgress(w, failure);
        dialogs.QueueFiles({path}, 2);
        w.Simulate_RunBulk->trigger();
        StopWatching();
        QString base = path;
        base.chop(4);
        QFile notesFile(base + QStringLiteral(".txt"));
        ASSERT_TRUE(notesFile.open(QIODevice::ReadOnly));
        const QString projectNotes = QString::fromUtf8(notesFile.readAll());

        QFile::remove(path);
        RunAll(w, deck);
        const QStringList windowNotes = w.MemoSide->toPlainText().split(u'\n');
        QStringList judged;
        for (const QString& line : windowNotes)
            if (line.contains("resolve"))
                judged << line;
        ASSERT_FALSE(judged.isEmpty()) << w.MemoSide->toPlainText().toStdString();
        for (const QString& line : judged)
            EXPECT_TRUE(projectNotes.contains(line)) << line.toStdString() << "\nnot in\n"
                                                     << projectNotes.toStdString();
        // The next deck's bulk run starts from a model without changes.
        AppSettings.ProjectModified = 0;
    }
}

}  // namespace calculator_doors
