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

#include <cstdint>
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
    // half-plane; the cut over phi is not made ("Vertical": 0).
    {"half-wave-vertical-cut.nec",
     1,
     "90",
     "0",
     {true, true, false, false},
     "F/ B  V is left out at 14.2 MHz"},
    // A dipole along y sees its maximum on the whole x-z circle: the first
    // of it in the grid is the zenith at phi 0 at every frequency. Free
    // space seen over the upper half: the nadir behind the zenith is off
    // the grid.
    {"y-dipole-upper-half.nec",
     10,
     "0",
     "0",
     {true, true, false, false},
     "F/ R  V is left out at 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 MHz"},
};

INSTANTIATE_TEST_SUITE_P(Decks, PatternRatioDecks, ::testing::ValuesIn(kRatioDecks),
                         [](const ::testing::TestParamInfo<RatioDeck>& info) {
                             std::string name = info.param.deck;
                             for (char& ch : name)
                                 if (ch == '.' || ch == '-')
                                     ch = '_';
                             return name;
                         });

}  // namespace
