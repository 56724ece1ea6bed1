// A far field that vanishes, as a user gets it (File > Import Wires > NEC,
// Run ALL, Tools > Check Individual Wires): a wire lying in a perfect ground
// plane radiates nothing, no window shows a figure formed from its far field
// (no "INF"), and the check says why.
#include "deck_run_fixture.h"

#include "dialogs/shapes/TForm_Check.h"
#include "modal_helpers.h"
#include "model/WireChecks.h"
#include "results/ResultLists.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace zero_far_field {

// The grid's columns: Dir., Gain, Eff.
constexpr int kDir = 6, kGain = 7, kEff = 8;

class ZeroFarField : public DeckRunTest {
protected:
    void TearDown() override
    {
        check_.reset();
        DeckRunTest::TearDown();
    }

    // Tools > Check Individual Wires through its action, its window closed
    // with OK; the boxes it showed.
    QStringList CheckWires(TForm_Main& w)
    {
        if (!check_)
            check_ = std::make_unique<TForm_Check>(&w);
        testsupport::WhenModal([](QDialog& dialog) {
            ASSERT_EQ(&dialog, Form_Check);
            Form_Check->Button_OK->click();
        });
        const std::size_t from = dialogs.shown.size();
        QAction* check = w.findChild<QAction*>(QStringLiteral("Tools_CheckIndividualWires"));
        EXPECT_NE(check, nullptr);
        if (check != nullptr)
            check->trigger();
        return BoxesFrom(from);
    }

    // Every cell of the grid's rows and of the Power Budget's value rows.
    static QStringList ShownCells(const TForm_Main& w)
    {
        QStringList cells;
        for (const QStringList& row : GridRows(w))
            cells << row;
        const ResultTable budget = PowerBudgetTable();
        for (int r = 0; r < budget.ValueRowCount(); ++r)
            for (int c = 0; c < budget.ColumnCount(); ++c)
                cells << budget.Value(c, r).trimmed();
        return cells;
    }

    std::unique_ptr<TForm_Check> check_;
};

struct PlaneCase {
    const char* name;
    const char* wires;  // the GW cards, the source on wire 1's segment 6
    bool inPlane;       // some wire lies in the plane
};

const char* const kInPlaneWords =
    "in the perfect ground plane at z = 0 m: a wire lying in a perfect ground plane carries no "
    "radiating current";
const char* const kVanishes = "the far field vanishes in every direction";

// Half waves at 7.1 MHz over a perfect ground: lying in its plane, as a V
// of two wires in it, and 0.05 wavelength above it.
const PlaneCase kPlaneCases[] = {
    {"half wave in the plane", "GW 1 11 -9.93 0 0 9.93 0 0 0.001\n", true},
    {"V in the plane", "GW 1 11 -9.93 0 0 0 0 0 0.001\nGW 2 11 0 0 0 7.02 7.02 0 0.001\n", true},
    {"half wave above the plane", "GW 1 11 -9.93 0 2.111 9.93 0 2.111 0.001\n", false},
};

TEST_F(ZeroFarField, WireInAPerfectGroundPlaneShowsNoInfAndTheCheckSaysWhy)
{
    for (const PlaneCase& c : kPlaneCases) {
        SCOPED_TRACE(c.name);
        const std::string deck = std::string("CM in plane\nCE\n") + c.wires +
                                 "GE 1\nGN 1\nEX 0 1 6 0 1 0\nFR 0 1 0 0 7.1 0\n"
                                 "RP 0 10 25 1000 0 0 10 15\nEN\n";
        QString failure;
        QStringList boxes;
        TForm_Main& w = RunAllOnDeckText(deck, failure, boxes);
        ASSERT_EQ(failure, "");
        const QString notes = w.MemoSide->toPlainText();
        SCOPED_TRACE(notes.toStdString());
        const std::vector<QStringList> rows = GridRows(w);
        ASSERT_EQ(rows.size(), 1u);
        // No window shows "INF" (nor "-INF").
        for (const QString& cell : ShownCells(w))
            EXPECT_FALSE(cell.contains(QStringLiteral("INF"))) << cell.toStdString();
        const ResultTable budget = PowerBudgetTable();
        if (c.inPlane) {
            // Dir., Gain, Eff. and the four ratios: left out.
            for (const int col : {kDir, kGain, kEff, 9, 10, 11, 12})
                EXPECT_FALSE(GridNumber(rows[0][col]).has_value()) << rows[0][col].toStdString();
            // Radiated power, efficiency, directivity, gain, average EIRP,
            // the peak EIRP in dBW, the direction of the maximum, the ratios
            // and the balance columns: left out.
            for (const int col : {3, 5, 6, 7, 8, 9, 10, 11, 13, 16, 17, 18, 19, 20, 21, 22, 23})
                EXPECT_EQ(budget.Value(col, 0).trimmed().toStdString(), "---") << col;
            EXPECT_TRUE(notes.contains(kVanishes));
            // No ratio is left out for want of a direction of the grid:
            // there is no far field to have one.
            EXPECT_FALSE(notes.contains(QStringLiteral(" is left out at ")));
        } else {
            for (const int col : {kDir, kGain, kEff})
                EXPECT_TRUE(GridNumber(rows[0][col]).has_value()) << rows[0][col].toStdString();
            EXPECT_FALSE(notes.contains(kVanishes));
        }

        // The check names the wires in the plane, in warning, in a box and
        // in the notes; it passes the wire above the plane without a word.
        const QStringList checkBoxes = CheckWires(w);
        // The check window goes with this window, before the next case
        // starts another.
        check_.reset();
        if (c.inPlane) {
            ASSERT_EQ(checkBoxes.size(), 1) << checkBoxes.join('|').toStdString();
            EXPECT_TRUE(checkBoxes[0].contains(kInPlaneWords)) << checkBoxes[0].toStdString();
            EXPECT_TRUE(w.MemoSide->toPlainText().endsWith(checkBoxes[0]));
            for (const Wire* wire = ModelWireList->Head(); wire != nullptr; wire = wire->Next)
                EXPECT_EQ(wire->Color, kCheckWarningColor);
        } else {
            EXPECT_TRUE(checkBoxes.filter(QStringLiteral("ground plane")).isEmpty())
                << checkBoxes.join('|').toStdString();
        }
    }
}

// The notes the currents step writes, before any far field: for wires that
// all lie in a perfect ground plane they claim no gain or efficiency (they
// read "efficiency 100 %" while the far-field note after them said nothing
// is shown), whether the far field follows (Run ALL) or not (Run
// Currents); a short dipole in free space, whose input resistance carries
// no digit either but which radiates, keeps its gain and efficiency there.
struct CurrentsNoteCase {
    const char* name;
    const char* deck;
    bool vanishes;  // every wire lies in the perfect ground plane
};

const CurrentsNoteCase kCurrentsNoteCases[] = {
    {"half wave in the plane",
     "CM a\nCE\nGW 1 11 -9.93 0 0 9.93 0 0 0.001\nGE 1\nGN 1\nEX 0 1 6 0 1 0\n"
     "FR 0 1 0 0 7.1 0\nRP 0 10 25 1000 0 0 10 15\nEN\n",
     true},
    {"V in the plane over two frequencies",
     "CM a\nCE\nGW 1 11 -9.93 0 0 0 0 0 0.001\nGW 2 11 0 0 0 7.02 7.02 0 0.001\nGE 1\nGN 1\n"
     "EX 0 1 6 0 1 0\nFR 0 2 0 0 7.1 0.1\nRP 0 10 25 1000 0 0 10 15\nEN\n",
     true},
    {"short dipole in free space at 50 Hz",
     "CM a\nCE\nGW 1 11 0 0 -0.5 0 0 0.5 0.001\nGE 0\nEX 0 1 6 0 1 0\n"
     "FR 0 1 0 0 0.00005 0\nRP 0 19 37 1000 0 0 10 10\nEN\n",
     false},
};

TEST_F(ZeroFarField, CurrentsNoteClaimsNoEfficiencyWhereTheFarFieldVanishes)
{
    const QString efficiency = QStringLiteral("its efficiency 100 %");
    const QString directivity = QStringLiteral("its gain there is its directivity");
    for (const CurrentsNoteCase& c : kCurrentsNoteCases) {
        SCOPED_TRACE(c.name);
        // Run Currents alone: the currents step's note is the last word.
        QString failure;
        TForm_Main& w = StartAfresh(failure);
        ImportDeckText(w, c.deck);
        w.Simulate_RunCurrents->trigger();
        StopWatching();
        ASSERT_EQ(AppSettings.CurrentsDone, 1) << failure.toStdString();
        const QString currentsNotes = w.MemoSide->toPlainText();
        SCOPED_TRACE(currentsNotes.toStdString());
        // The input resistance carries no digit in every case.
        EXPECT_TRUE(currentsNotes.contains(QStringLiteral("below what the solve resolves")));
        EXPECT_EQ(currentsNotes.contains(efficiency), !c.vanishes);
        EXPECT_EQ(currentsNotes.contains(directivity), !c.vanishes);
        EXPECT_EQ(currentsNotes.contains(QStringLiteral("The far field vanishes there")),
                  c.vanishes);

        // Run ALL: the currents step's note and the far-field note agree.
        QStringList boxes;
        TForm_Main& all = RunAllOnDeckText(c.deck, failure, boxes);
        ASSERT_EQ(failure, "");
        const QString notes = all.MemoSide->toPlainText();
        SCOPED_TRACE(notes.toStdString());
        EXPECT_EQ(notes.contains(efficiency), !c.vanishes);
        EXPECT_EQ(notes.contains(kVanishes), c.vanishes);
        const std::vector<QStringList> rows = GridRows(all);
        ASSERT_FALSE(rows.empty());
        for (const QStringList& row : rows)
            EXPECT_EQ(GridNumber(row[kEff]).has_value(), !c.vanishes) << row[kEff].toStdString();
    }
}

}  // namespace zero_far_field
