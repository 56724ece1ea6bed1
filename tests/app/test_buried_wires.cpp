// Wires below, on, through and a tenth of a millimetre above a perfect and
// a real ground plane, driven through the window as a user does: the NEC
// import, the Tools check of the wires and the Run commands. A wire under
// the plane or through it is named at each of them and never solved; the
// others run, the end 0.1 mm up on the ground as NEC grounds it.
#include "deck_run_fixture.h"

#include "dialogs/shapes/TForm_Check.h"
#include "modal_helpers.h"
#include "model/Connections.h"
#include "model/WireChecks.h"
#include "setup/SetupValues.h"
#include "support/TestNames.h"

#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

const char* const kBuriedPerfect = "GE 1\nGN 1\n";
const char* const kBuriedReal = "GE 1\nGN 2 0 0 0 13 0.005\n";
const char* const kBuriedTail = "EX 0 1 1 0 1 0\nFR 0 1 0 0 14.0 0\nEN\n";

struct BuriedCase {
    const char* name;
    std::string wire;    // the GW card, line 1 of the deck
    const char* ground;  // the ground cards
    bool refused;
    bool grounded;  // the run's model has a ground contact
};

void PrintTo(const BuriedCase& c, std::ostream* os) { *os << c.name; }

class BuriedWires : public DeckRunTest, public ::testing::WithParamInterface<BuriedCase> {
protected:
    void TearDown() override
    {
        check_.reset();
        DeckRunTest::TearDown();
    }

    // Tools > Check Individual Wires through its action; the check window
    // is closed with its OK.
    void CheckWires(TForm_Main& w)
    {
        if (!check_)
            check_ = std::make_unique<TForm_Check>(&w);
        testsupport::WhenModal([](QDialog& dialog) {
            ASSERT_EQ(&dialog, Form_Check);
            Form_Check->Button_OK->click();
        });
        QAction* check = w.findChild<QAction*>(QStringLiteral("Tools_CheckIndividualWires"));
        ASSERT_NE(check, nullptr);
        check->trigger();
    }

    std::unique_ptr<TForm_Check> check_;
};

const char* const kBuriedWireOne = "Wire 1 goes below the ground plane at z = 0 m.";

TEST_P(BuriedWires, AreNamedAtTheImportTheCheckAndEveryRun)
{
    const BuriedCase& c = GetParam();
    QString failure;
    TForm_Main& w = StartAfresh(failure);
    ImportDeckText(w, c.wire + c.ground + kBuriedTail);
    const QString importNotes = w.MemoSide->toPlainText();
    const QString importError =
        QStringLiteral("Line 1: wire 1 goes below the ground plane (z = 0) in GW");
    if (c.refused) {
        EXPECT_EQ(dialogs.Texts().filter(QStringLiteral("Error in NEC file")).size(), 1)
            << dialogs.Texts().join('|').toStdString();
        EXPECT_TRUE(importNotes.contains(importError)) << importNotes.toStdString();
    } else {
        // (The Sommerfeld ground has its own box: horizontal wires get no
        // ground loss.)
        EXPECT_TRUE(dialogs.Texts().filter(QStringLiteral("Error in NEC file")).isEmpty())
            << dialogs.Texts().join('|').toStdString();
        EXPECT_FALSE(importNotes.contains(QStringLiteral("below the ground")));
    }
    ASSERT_NE(ModelWireList->Head(), nullptr);
    EXPECT_EQ(ModelGNDConnectList->Count() > 0, c.grounded);

    // The Tools check: the wire in error, named in a box and the notes.
    std::size_t from = dialogs.shown.size();
    CheckWires(w);
    const QStringList checkBoxes = BoxesFrom(from);
    if (c.refused) {
        ASSERT_EQ(checkBoxes.size(), 1) << checkBoxes.join('|').toStdString();
        EXPECT_TRUE(checkBoxes[0].startsWith(kBuriedWireOne)) << checkBoxes[0].toStdString();
        EXPECT_EQ(ModelWireList->Head()->Color, kCheckErrorColor);
        EXPECT_TRUE(w.MemoSide->toPlainText().endsWith(checkBoxes[0]));
    } else {
        EXPECT_TRUE(checkBoxes.isEmpty()) << checkBoxes.join('|').toStdString();
    }

    // Run Currents, then Run ALL: refused with the same words, nothing
    // computed; or run through.
    for (QAction* run : {w.Simulate_RunCurrents, w.Simulate_RunALL}) {
        SCOPED_TRACE(run->objectName().toStdString());
        from = dialogs.shown.size();
        failure.clear();
        run->trigger();
        const QStringList boxes = BoxesFrom(from);
        const QString notes = w.MemoSide->toPlainText();
        if (c.refused) {
            ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
            EXPECT_TRUE(boxes[0].startsWith(kBuriedWireOne)) << boxes[0].toStdString();
            EXPECT_EQ(AppSettings.CurrentsDone, 0);
            EXPECT_EQ(AppSettings.FarFieldDone, 0);
            EXPECT_TRUE(failure.isEmpty()) << "no step started: " << failure.toStdString();
            EXPECT_TRUE(notes.contains(QStringLiteral("The simulation failed: ") + boxes[0] +
                                       QStringLiteral(" Not computed: Currents")))
                << notes.toStdString();
        } else {
            EXPECT_TRUE(boxes.filter(QStringLiteral("below the ground")).isEmpty())
                << boxes.join('|').toStdString();
            EXPECT_EQ(AppSettings.CurrentsDone, 1) << failure.toStdString();
            EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        }
    }
    if (!c.refused) {
        EXPECT_EQ(AppSettings.FarFieldDone, 1);
        const std::vector<QStringList> rows = GridRows(w);
        ASSERT_FALSE(rows.empty());
    }
}

// A vertical wire 5 m high of ten 0.5 m segments fed at its foot; a
// half-wave dipole 2 m under the ground fed at its middle.
INSTANTIATE_TEST_SUITE_P(
    Grounds, BuriedWires,
    ::testing::Values(
        BuriedCase{"BelowPerfectGround", "GW 1 21 -9.92 0 -2 9.92 0 -2 0.001\n", kBuriedPerfect,
                   true, false},
        BuriedCase{"BelowRealGround", "GW 1 21 -9.92 0 -2 9.92 0 -2 0.001\n", kBuriedReal, true,
                   false},
        BuriedCase{"OnPerfectGround", "GW 1 10 0 0 0 0 0 5 0.001\n", kBuriedPerfect, false, true},
        BuriedCase{"OnRealGround", "GW 1 10 0 0 0 0 0 5 0.001\n", kBuriedReal, false, true},
        BuriedCase{"CrossingPerfectGround", "GW 1 10 0 0 -1 0 0 4 0.001\n", kBuriedPerfect, true,
                   false},
        BuriedCase{"CrossingRealGround", "GW 1 10 0 0 -1 0 0 4 0.001\n", kBuriedReal, true, false},
        BuriedCase{"TenthOfAMillimetreAbovePerfectGround", "GW 1 10 0 0 0.0001 0 0 5 0.001\n",
                   kBuriedPerfect, false, true},
        BuriedCase{"TenthOfAMillimetreAboveRealGround", "GW 1 10 0 0 0.0001 0 0 5 0.001\n",
                   kBuriedReal, false, true}),
    [](const auto& info) { return testsupport::TestNamePart(info.param.name); });

// The feed of the wire 0.1 mm up is the grounded monopole's: the same
// input impedance as the wire that starts on the ground.
TEST_F(BuriedWires, EndATenthOfAMillimetreUpRunsAsTheGroundedWire)
{
    std::vector<std::vector<QStringList>> grids;
    for (const char* start : {"0", "0.0001"}) {
        QString failure;
        TForm_Main& w = StartAfresh(failure);
        ImportDeckText(w, std::string("GW 1 10 0 0 ") + start + " 0 0 5 0.001\n" + kBuriedPerfect +
                              kBuriedTail);
        w.Simulate_RunCurrents->trigger();
        ASSERT_EQ(AppSettings.CurrentsDone, 1) << failure.toStdString();
        grids.push_back(GridRows(w));
    }
    EXPECT_EQ(grids[0], grids[1]);
}

// A perfect ground raised on the Setup page over a wire that stood on the
// ground at z = 0: the wire now goes through the plane and the Run refuses
// it, naming the plane's height; lowered again, the wire runs.
TEST_F(BuriedWires, PerfectGroundRaisedOverAWireIsRefusedAtItsHeight)
{
    QString failure;
    TForm_Main& w = StartAfresh(failure);
    ImportDeckText(w, std::string("GW 1 10 0 0 0 0 0 5 0.001\n") + kBuriedPerfect + kBuriedTail);
    ChangeSetup(w, [](SetupValues& v) { v.GHeight = QStringLiteral("1"); });
    std::size_t from = dialogs.shown.size();
    w.Simulate_RunCurrents->trigger();
    QStringList boxes = BoxesFrom(from);
    ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
    EXPECT_TRUE(
        boxes[0].startsWith(QStringLiteral("Wire 1 goes below the ground plane at z = 1 m.")))
        << boxes[0].toStdString();
    EXPECT_EQ(AppSettings.CurrentsDone, 0);

    ChangeSetup(w, [](SetupValues& v) { v.GHeight = QStringLiteral("0"); });
    from = dialogs.shown.size();
    w.Simulate_RunCurrents->trigger();
    EXPECT_TRUE(BoxesFrom(from).isEmpty()) << BoxesFrom(from).join('|').toStdString();
    EXPECT_EQ(AppSettings.CurrentsDone, 1) << failure.toStdString();
}

}  // namespace
