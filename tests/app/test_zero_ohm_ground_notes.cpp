// A NEC deck's GE 1 over a real ground, with and without a wire end on the
// ground: whether the import ticks "Zero-Ohm connections to gnd", what its
// notes say about it, and what the notes of the run that follows say about
// the soil losses its ground method counts.
#include "deck_run_fixture.h"

#include "setup/SetupPage.h"
#include "setup/SetupValues.h"
#include "support/TestNames.h"

#include <QCheckBox>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <string>

namespace {

// Vertical dipoles and monopoles at 1 MHz, radius 1 mm, over the ground
// cards of each case.
const std::string kElevated = "GW 1 11 0 0 0.75 0 0 1.25 0.001\n";
const std::string kGrounded = "GW 1 11 0 0 0 0 0 1 0.001\n";
// A wire end 0.1 mm up lies off the ground (a ground contact is an end
// within 0.05 radii of it); one 0.01 mm up lies on it.
const std::string kJustAbove = "GW 1 11 0 0 0.0001 0 0 1 0.001\n";
const std::string kJustOn = "GW 1 11 0 0 0.00001 0 0 1 0.001\n";
const char* const kEnd = "FR 0 1 0 0 1 0\nEN\n";

const char* const kImportNote =
    "GE 1: no wire end lies on the ground, so \"Zero-Ohm connections to gnd\" is left clear "
    "(ticked, it would leave out every soil loss of a real ground).";

// The opening words of the run's note, by method and zero-ohm state.
const char* const kSommerfeldWait =
    "Real ground (Sommerfeld-Wait/Asymptotic): the soil losses counted are those under "
    "currents with a vertical part less than half a wavelength above the ground and at ground "
    "connections; under horizontal currents none, so that near the soil even their input "
    "impedance is that over a perfect ground's image. The far field takes the soil's "
    "plane-wave reflection coefficients. Efficiency and gain can lie above or below those of a "
    "full Sommerfeld solution";
const char* const kScreen =
    "Real ground (Radial wire ground screen): the soil losses counted are those under currents "
    "with a vertical part less than half a wavelength above the ground (over the screen, "
    "lessened by the radials) and at ground connections; under horizontal currents none, so "
    "that near the soil even their input impedance is that over a perfect ground's image. The "
    "far field takes the soil's plane-wave reflection coefficients. Efficiency and gain can lie "
    "above or below";
const char* const kZeroOhmWait =
    "Real ground (Sommerfeld-Wait/Asymptotic) with Zero-Ohm connections to gnd: no soil loss "
    "is counted, at ground connections or under any wire: the currents and the input impedance "
    "are those over a perfect ground's image. The far field takes the soil's plane-wave "
    "reflection coefficients. Efficiency and gain can lie above or below";
const char* const kZeroOhmScreen =
    "Real ground (Radial wire ground screen) with Zero-Ohm connections to gnd: no soil loss is "
    "counted";
const char* const kReflection =
    "Real ground (Reflection Coeff./Asymptotic): the soil acts only through an image weighted "
    "by its plane-wave reflection coefficient; no soil loss is added";

struct GroundNoteCase {
    const char* name;
    std::string deck;
    bool boxTicked;
    bool importNote;
    const char* runNote;  // nullptr: the run writes no note on the ground
};

class ZeroOhmGroundNotes : public DeckRunTest,
                           public ::testing::WithParamInterface<GroundNoteCase> {};

TEST_P(ZeroOhmGroundNotes, BoxAndNotesSayWhatTheGroundCounts)
{
    const GroundNoteCase& c = GetParam();
    QString failure;
    TForm_Main& w = StartAfresh(failure);
    // A box ticked before the import is no reason to keep it ticked.
    SetupValues before = w.Setup->Values();
    before.ZeroOhmGNDs = true;
    w.Setup->ShowValues(before);
    ImportDeckText(w, c.deck + kEnd);
    const QString imported = w.MemoSide->toPlainText();
    EXPECT_EQ(w.Setup->ControlsForTests().CheckBox_ZeroOhmGNDs->isChecked(), c.boxTicked);
    // The setting takes the box over a real ground only.
    if (AppSettings.EnvironmentKind == 2) {
        EXPECT_EQ(AppSettings.ZeroOhmGNDs != 0, c.boxTicked);
    }
    EXPECT_EQ(imported.count(QString::fromLatin1(kImportNote)), c.importNote ? 1 : 0)
        << imported.toStdString();

    w.Simulate_RunCurrentsExecute(nullptr);
    StopWatching();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    ASSERT_EQ(AppSettings.CurrentsDone, 1);
    const QString run = w.MemoSide->toPlainText().mid(imported.size());
    if (c.runNote == nullptr) {
        EXPECT_FALSE(run.contains(QStringLiteral("Real ground"))) << run.toStdString();
        return;
    }
    EXPECT_EQ(run.count(QStringLiteral("Real ground")), 1) << run.toStdString();
    EXPECT_TRUE(run.contains(QString::fromLatin1(c.runNote))) << run.toStdString();
    // The figures can lie on either side of a full Sommerfeld solution's:
    // no method's note calls them bounds.
    EXPECT_FALSE(run.contains(QStringLiteral("upper bound"))) << run.toStdString();
}

const std::string kWait = "GN 2 0 0 0 13 0.005\n";
const std::string kFresnel = "GN 0 0 0 0 13 0.005\n";
const std::string kRadials = "GN 2 16 0 0 13 0.005 2.5 0.001\n";
const std::string kDipoleFeed = "EX 0 1 6 0 1 0\n";
const std::string kBaseFeed = "EX 0 1 1 0 1 0\n";

INSTANTIATE_TEST_SUITE_P(
    Decks, ZeroOhmGroundNotes,
    ::testing::Values(
        GroundNoteCase{"elevated GE 1 Sommerfeld-Wait", kElevated + "GE 1\n" + kWait + kDipoleFeed,
                       false, true, kSommerfeldWait},
        GroundNoteCase{"elevated GE minus 1 Sommerfeld-Wait",
                       kElevated + "GE -1\n" + kWait + kDipoleFeed, false, false, kSommerfeldWait},
        GroundNoteCase{"grounded GE 1 Sommerfeld-Wait", kGrounded + "GE 1\n" + kWait + kBaseFeed,
                       true, false, kZeroOhmWait},
        GroundNoteCase{"grounded GE minus 1 Sommerfeld-Wait",
                       kGrounded + "GE -1\n" + kWait + kBaseFeed, false, false, kSommerfeldWait},
        GroundNoteCase{"end just above GE 1", kJustAbove + "GE 1\n" + kWait + kBaseFeed, false,
                       true, kSommerfeldWait},
        GroundNoteCase{"end just on GE 1", kJustOn + "GE 1\n" + kWait + kBaseFeed, true, false,
                       kZeroOhmWait},
        GroundNoteCase{"elevated GE 1 radial screen", kElevated + "GE 1\n" + kRadials + kDipoleFeed,
                       false, true, kScreen},
        GroundNoteCase{"grounded GE 1 radial screen", kGrounded + "GE 1\n" + kRadials + kBaseFeed,
                       true, false, kZeroOhmScreen},
        GroundNoteCase{"elevated GE 1 reflection", kElevated + "GE 1\n" + kFresnel + kDipoleFeed,
                       false, false, kReflection},
        GroundNoteCase{"grounded GE 1 reflection", kGrounded + "GE 1\n" + kFresnel + kBaseFeed,
                       true, false, kReflection},
        GroundNoteCase{"elevated GE 1 perfect", kElevated + "GE 1\n" + kDipoleFeed, false, false,
                       nullptr},
        GroundNoteCase{"grounded GE 1 perfect", kGrounded + "GE 1\n" + kBaseFeed, true, false,
                       nullptr},
        // Without GE 1 the box stays as it was.
        GroundNoteCase{"elevated free space", kElevated + "GE 0\n" + kDipoleFeed, true, false,
                       nullptr}),
    [](const auto& info) { return testsupport::TestNamePart(info.param.name); });

}  // namespace
