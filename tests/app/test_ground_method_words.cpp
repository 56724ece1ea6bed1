// The notes of a run over the Sommerfeld-Wait/Asymptotic ground (File >
// Import Wires > NEC of a "GN 2" deck, Run Currents): besides the general
// note on what the method counts, the wires that carry horizontal currents
// within 0.2 wavelength of the soil are named, their figures said to be
// over-stated and the Reflection Coeff./Asymptotic method pointed to; no
// such words for vertical wires, for wires higher up, or over any other
// ground or method.
#include "deck_run_fixture.h"

#include "support/TestNames.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <string>

namespace ground_method_words {

struct WordsCase {
    const char* name;
    std::string deck;   // geometry and ground cards
    std::string words;  // the start of the note naming the wires, or empty
};

void PrintTo(const WordsCase& c, std::ostream* os) { *os << c.name; }

// A 3-element yagi at 14.2 MHz (21.1 m) at the height h (m).
std::string Yagi(const char* h)
{
    const std::string z = h;
    return "GW 1 21 -0.2 -5.45 " + z + " -0.2 5.45 " + z + " 0.01\nGW 2 21 3.0 -5.05 " + z +
           " 3.0 5.05 " + z + " 0.01\nGW 3 21 6.2 -4.75 " + z + " 6.2 4.75 " + z + " 0.01\n";
}

const char* const kSommerfeld = "GE 0\nGN 2 0 0 0 80 0.001\n";
const char* const kOverStated =
    "Wires 1, 2, 3 carry horizontal currents within 0.2 wavelength of the soil, under which "
    "Sommerfeld-Wait/Asymptotic counts no soil loss: the efficiency and gain of this run are "
    "over-stated for them. The Reflection Coeff./Asymptotic method fits such wires: choose it "
    "under Real Ground Options on the Setup page.";

class GroundMethodWords : public DeckRunTest, public ::testing::WithParamInterface<WordsCase> {};

TEST_P(GroundMethodWords, NameTheWiresWhoseFiguresAreOverStated)
{
    const WordsCase& c = GetParam();
    QString failure;
    TForm_Main& w = StartAfresh(failure);
    ImportDeckText(w, "CM w\nCE\n" + c.deck + "FR 0 1 0 0 14.2 0\nEN\n");
    w.Simulate_RunCurrentsExecute(nullptr);
    StopWatching();
    EXPECT_EQ(failure, "");
    ASSERT_EQ(GridRows(w).size(), 1u);
    const QString notes = w.MemoSide->toPlainText();
    if (c.words.empty()) {
        EXPECT_FALSE(notes.contains(QStringLiteral("over-stated"))) << notes.toStdString();
    } else {
        EXPECT_TRUE(notes.contains(QString::fromStdString(c.words))) << notes.toStdString();
        // After the general note on what the method counts.
        EXPECT_LT(notes.indexOf(QStringLiteral("Real ground (Sommerfeld-Wait/Asymptotic)")),
                  notes.indexOf(QString::fromStdString(c.words)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Decks, GroundMethodWords,
    ::testing::Values(
        WordsCase{"YagiATenthOfAWavelengthOverFreshWater",
                  Yagi("2.11") + kSommerfeld + "EX 0 2 11 0 1 0\n", kOverStated},
        WordsCase{"YagiUnderZeroOhmConnections",
                  Yagi("2.11") + "GE 1\nGN 2 0 0 0 80 0.001\nEX 0 2 11 0 1 0\n", kOverStated},
        WordsCase{"YagiAThirdOfAWavelengthUp", Yagi("7.04") + kSommerfeld + "EX 0 2 11 0 1 0\n",
                  ""},
        WordsCase{"YagiOverReflectionCoefficients",
                  Yagi("2.11") + "GE 0\nGN 0 0 0 0 80 0.001\nEX 0 2 11 0 1 0\n", ""},
        WordsCase{"YagiOverARadialScreen",
                  Yagi("2.11") + "GE 0\nGN 2 16 0 0 80 0.001 2.5 0.001\nEX 0 2 11 0 1 0\n", ""},
        WordsCase{"YagiOverPerfectGround", Yagi("2.11") + "GE 1\nGN 1\nEX 0 2 11 0 1 0\n", ""},
        WordsCase{"VerticalFromTheGround",
                  "GW 1 21 0 0 0 0 0 5.2 0.01\n" + std::string(kSommerfeld) + "EX 0 1 1 0 1 0\n",
                  ""},
        WordsCase{"VerticalBesideALowWire",
                  "GW 1 21 0 0 0.5 0 0 5.7 0.01\nGW 2 21 3 -5 1 3 5 1 0.01\n" +
                      std::string(kSommerfeld) + "EX 0 1 11 0 1 0\n",
                  "Wire 2 carries horizontal currents within 0.2 wavelength of the soil, under "
                  "which Sommerfeld-Wait/Asymptotic counts no soil loss: the efficiency and gain "
                  "of this run are over-stated for it. The Reflection Coeff./Asymptotic method "
                  "fits such a wire"}),
    [](const auto& info) { return testsupport::TestNamePart(info.param.name); });

}  // namespace ground_method_words
