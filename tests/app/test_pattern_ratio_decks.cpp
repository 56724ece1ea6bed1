// Decks whose patterns tie their maxima over a circle, run by Run Currents
// + Far-Field: the peak is the first tied direction of the grid at every
// frequency, the front-to-rear and front-to-back ratios whose directions
// the grid holds are 0 dB, those it lacks are left out in the results grid
// (blank), its CSV export (blank) and the power budget ("---") alike, and
// the notes say which and why.
#include "deck_run_fixture.h"

#include "files/ResultTable.h"
#include "platform/Dialogs.h"
#include "results/ResultLists.h"
#include "results/ResultsPages.h"
#include "solver/RoundingNoise.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Results grid columns and power budget columns of the same figures.
constexpr int kGridRatios[4] = {9, 10, 11, 12};     // F/R H, F/B H, F/R V, F/B V
constexpr int kBudgetRatios[4] = {18, 19, 20, 21};  // the same in the power budget
constexpr int kBudgetTheta = 16;
constexpr int kBudgetPhi = 17;

struct RatioDeck {
    const char* deck;
    std::size_t frequencies;
    const char* theta;  // Theta (max) and Phi (max) at every frequency
    const char* phi;
    bool shown[4];     // each ratio shown (0 dB) or left out
    const char* note;  // a sentence of the notes
};

void PrintTo(const RatioDeck& c, std::ostream* os) { *os << c.deck; }

class PatternRatioDecks : public DeckRunTest, public ::testing::WithParamInterface<RatioDeck> {
protected:
    void TearDown() override
    {
        currents::TestRoundingNoise = {};
        DeckRunTest::TearDown();
    }
};

// The deck run as it is and with another machine's rounding stood in for
// (TestRoundingNoise, seeded): the same figures each time.
TEST_P(PatternRatioDecks, GridCsvAndBudgetAgree)
{
    const RatioDeck& c = GetParam();
    QString failure;
    TForm_Main* w = &StartWithDeck(c.deck, failure);
    const QString deck = QDir(Folder()).filePath(QLatin1String(c.deck));
    for (const std::uint64_t seed : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << "rounding seed " << seed);
        if (seed != 0) {
            w = &StartAfresh(failure);
            ImportDeck(*w, deck);
            currents::TestRoundingNoise = {2.0, seed};
        }
        w->Simulate_RunCurrentsFarFieldExecute(nullptr);
        ticker.reset();
        currents::TestRoundingNoise = {};
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();

        const std::vector<QStringList> rows = GridRows(*w);
        const ResultTable budget = PowerBudgetTable();
        const QString notes = w->MemoSide->toPlainText();
        EXPECT_TRUE(notes.contains(QLatin1String(c.note))) << notes.toStdString();

        const QString path = QDir(Folder()).filePath(
            QStringLiteral("grid%1.csv").arg(static_cast<qulonglong>(seed)));
        dialogs.QueueFile(path);
        platform::FileDialogRequest dialog;
        w->Results->Export(dialog);
        QFile csv(path);
        ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromLatin1(csv.readAll()).split(QStringLiteral("\r\n"));

        ASSERT_EQ(rows.size(), c.frequencies);
        for (std::size_t f = 0; f < c.frequencies; ++f) {
            SCOPED_TRACE(f);
            const int row = static_cast<int>(f);
            EXPECT_EQ(budget.Value(kBudgetTheta, row).trimmed(), c.theta);
            EXPECT_EQ(budget.Value(kBudgetPhi, row).trimmed(), c.phi);
            // "SEP=;", two title rows, then the frequencies.
            ASSERT_LT(f + 3, static_cast<std::size_t>(lines.size()));
            const QStringList cells = lines[static_cast<int>(f) + 3].split(QLatin1Char(';'));
            for (int k = 0; k < 4; ++k) {
                SCOPED_TRACE(k);
                const QString grid = rows[f][kGridRatios[k]];
                EXPECT_EQ(grid, c.shown[k] ? "0" : "");
                ASSERT_LT(kGridRatios[k], cells.size());
                EXPECT_EQ(cells[kGridRatios[k]].trimmed(), grid);
                EXPECT_EQ(budget.Value(kBudgetRatios[k], row).trimmed(), c.shown[k] ? "0" : "---");
            }
        }
    }
}

const RatioDeck kRatioDecks[] = {
    // One cut over theta from 0 to 180 degrees: the back of the maximum at
    // the horizon, and the half turn behind it, lie in the other
    // half-plane; the cut over phi is one direction.
    {"half-wave-vertical-cut.nec",
     1,
     "90",
     "0",
     {false, false, false, false},
     "F/ B  V is left out at 14.2 MHz"},
    {"half-wave-vertical-cut.nec",
     1,
     "90",
     "0",
     {false, false, false, false},
     "F/ R  H is left out at 14.2 MHz"},
    // A dipole along y sees its maximum on the whole x-z circle: the first
    // of it in the grid is the zenith at phi 0 at every frequency. Free
    // space seen over the upper half: the nadir behind the zenith is off
    // the grid, the back of the maximum tied with it on the horizon is the
    // opposite horizon, and no maximum has the half turn behind it.
    {"y-dipole-upper-half.nec",
     10,
     "0",
     "0",
     {true, true, false, true},
     "F/ R  V is left out at 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 MHz"},
    // The same along x: the maxima on the horizon lie at phi 90 and 270.
    {"x-dipole-upper-half.nec",
     1,
     "0",
     "0",
     {true, true, false, true},
     "F/ R  V is left out at 7.1 MHz"},
};

INSTANTIATE_TEST_SUITE_P(Decks, PatternRatioDecks, ::testing::ValuesIn(kRatioDecks),
                         [](const ::testing::TestParamInfo<RatioDeck>& info) {
                             std::string name =
                                 std::string(info.param.deck) + "_" + std::to_string(info.index);
                             for (char& ch : name)
                                 if (ch == '.' || ch == '-')
                                     ch = '_';
                             return name;
                         });

// A yagi's ratios on the whole sphere, and on grids of one cut: a grid of
// one cut shows the ratios of that cut as the whole sphere does, where it
// holds their directions, and leaves out those of the other cut (one
// direction) in the grid, the power budget and the ratio chart, never
// showing 0 dB for them, and the notes say so.
class YagiCuts : public DeckRunTest {};

TEST_F(YagiCuts, OneCutShowsTheSpheresRatiosOfTheCutItHolds)
{
    struct Shown {
        QStringList grid;    // F/R H, F/B H, F/R V, F/B V
        QStringList budget;  // the same
        int rearPoints[2];   // points of the chart's F/R series with H, with V chosen
        QString notes;
    };
    const auto run = [&](const char* deck) {
        QString failure;
        TForm_Main& w = StartAfresh(failure);
        ImportDeck(w, CopyDeck(deck));
        w.Simulate_RunCurrentsFarFieldExecute(nullptr);
        StopWatching();
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        Shown shown;
        const std::vector<QStringList> rows = GridRows(w);
        const ResultTable budget = PowerBudgetTable();
        EXPECT_EQ(rows.size(), 1u);
        for (int k = 0; k < 4 && !rows.empty(); ++k) {
            shown.grid << rows[0][kGridRatios[k]];
            shown.budget << budget.Value(kBudgetRatios[k], 0).trimmed();
        }
        ResultsPages& pages = *w.Results;
        for (const int cut : {0, 1}) {
            pages.RadioGroup_Pattern->Button(cut)->click();
            shown.rearPoints[cut] = pages.Filled(7).Count() + pages.Filled(8).Count();
        }
        shown.notes = w.MemoSide->toPlainText();
        return shown;
    };
    const Shown sphere = run("yagi-whole-sphere.nec");
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const std::optional<double> db = GridNumber(sphere.grid[k]);
        ASSERT_TRUE(db);
        EXPECT_GT(*db, 5.0);
        const std::optional<double> listed = GridNumber(sphere.budget[k]);
        ASSERT_TRUE(listed);
        EXPECT_NEAR(*listed, *db, 0.01);
    }
    EXPECT_EQ(sphere.rearPoints[0], 2);
    EXPECT_EQ(sphere.rearPoints[1], 2);

    const Shown overPhi = run("yagi-one-horizontal-cut.nec");
    EXPECT_EQ(overPhi.grid, (QStringList{sphere.grid[0], sphere.grid[1], "", ""}));
    for (int k = 0; k < 2; ++k) {
        const std::optional<double> listed = GridNumber(overPhi.budget[k]);
        ASSERT_TRUE(listed);
        EXPECT_NEAR(*listed, *GridNumber(sphere.budget[k]), 1e-6);
    }
    EXPECT_EQ(overPhi.budget.mid(2), (QStringList{"---", "---"}));
    EXPECT_EQ(overPhi.rearPoints[0], 2);
    EXPECT_EQ(overPhi.rearPoints[1], 0);
    for (const char* note : {"F/ R  V is left out at 14.2 MHz", "F/ B  V is left out at 14.2 MHz"})
        EXPECT_TRUE(overPhi.notes.contains(QLatin1String(note))) << note;

    // Over theta from 0 to 180 degrees the back of the beam, and the half
    // turn behind it, lie in the other half-plane: nothing is shown.
    const Shown overTheta = run("yagi-one-vertical-cut.nec");
    EXPECT_EQ(overTheta.grid, (QStringList{"", "", "", ""}));
    EXPECT_EQ(overTheta.budget, (QStringList{"---", "---", "---", "---"}));
    EXPECT_EQ(overTheta.rearPoints[0], 0);
    EXPECT_EQ(overTheta.rearPoints[1], 0);
    for (const char* note : {"F/ R  H is left out at 14.2 MHz", "F/ B  H is left out at 14.2 MHz",
                             "F/ R  V is left out at 14.2 MHz", "F/ B  V is left out at 14.2 MHz"})
        EXPECT_TRUE(overTheta.notes.contains(QLatin1String(note))) << note;
}

}  // namespace
