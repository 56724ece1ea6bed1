// A line-fed dipole read from a NEC deck and solved: the impedance at the
// source must be the dipole's own impedance carried through the line by the
// transmission-line formula. The deck models the feed the NEC way: a short
// separate wire carries the source and a TL card joins it to the dipole.
#include "solver/solver_fixture.h"

#include "engine/InputImpedance.h"
#include "engine/LinePorts.h"
#include "exchange/NecImport.h"
#include "platform/Dialogs.h"

#include <QString>
#include <QStringList>

#include <cmath>
#include <complex>
#include <sstream>
#include <string>

using namespace solvertest;

namespace {

class NecLineFeedTest : public SolverTest {
protected:
    // Imports the deck into the model's containers and solves the currents;
    // returns the input impedance of every source.
    // `boxes`: takes the texts of the import's boxes; without it the import
    // must show none.
    std::vector<complexd> Solve(const std::string& deck, std::size_t sources,
                                QStringList* boxes = nullptr)
    {
        ClearModel();
        platform::ScriptedDialogResponder dialogs;
        platform::ScopedDialogResponder guard(dialogs);
        std::istringstream in(deck);
        QString notes;
        std::uint8_t imported = 0;
        NecImportSettings settings;
        settings.Preset();
        ImportNecFile(in, *ModelWireList, *ModelConnectList, *ModelTransLineList, notes, imported,
                      settings);
        if (boxes != nullptr) {
            boxes->clear();
            for (const auto& shown : dialogs.shown)
                *boxes << shown.text;
        } else {
            EXPECT_TRUE(dialogs.shown.empty()) << notes.toStdString();
        }
        notes_ = notes;
        ValidateLinePorts(*ModelWireList, *ModelTransLineList, AppSettings);
        AppSettings.NgfEnabled = ModelTransLineList->Count() != 0 ? 1 : 0;
        AppSettings.NgfReady = 0;
        const std::uint16_t unknowns = ModelUnknowns();
        RunStep(0);
        const std::uint16_t ports = ModelTransLineList->PortUnknowns;
        const auto currents =
            ReadRecord(ResultFileName::Current, 0, static_cast<std::uint16_t>(unknowns + ports));
        std::vector<complexd> z(sources);
        InputImpedances(*ModelWireList, unknowns, currents.data(), AppSettings.Frequencies[0],
                        z.data());
        SolverResultFiles.CloseAll();
        return z;
    }

    QString notes_;  // the last import's notes
};

// A half-wave dipole (tag 1, centre segment 11) and a one-segment source wire
// (tag 2) two wavelengths away; the wavelength is 1 m.
const std::string kWires = "GW 1 21 0 0 -0.24 0 0 0.24 0.001\n"
                           "GW 2 1 2 0 -0.01 2 0 0.01 0.001\n";

TEST_F(NecLineFeedTest, SourceSeesTheDipoleThroughTheLine)
{
    SetFrequencies({kOneMetreWave});
    const double z0 = 50.0;
    for (const double length : {0.1, 0.25, 0.37}) {
        SCOPED_TRACE(length);
        // The dipole's own impedance, with the source wire beside it.
        const complexd zl = Solve(kWires + "EX 0 1 11 0 1 0\n", 1)[0];
        // The source wire's own admittance, with the dipole beside it.
        const complexd yw = 1.0 / Solve(kWires + "EX 0 2 1 0 1 0\n", 1)[0];
        std::ostringstream tl;
        tl << "TL 2 1 1 11 " << z0 << ' ' << length << " 0 0 0 0\n";
        const complexd zin = Solve(kWires + "EX 0 2 1 0 1 0\n" + tl.str(), 1)[0];

        // What the line alone takes in: the source wire taken out.
        const complexd zline = 1.0 / (1.0 / zin - yw);
        const complexd j(0.0, 1.0);
        const double t = std::tan(2.0 * kPi * length);
        const complexd expected = z0 * (zl + j * z0 * t) / (z0 + j * zl * t);
        EXPECT_NEAR(std::abs(zline - expected) / std::abs(expected), 0.0, 0.02)
            << "dipole " << zl << ", source wire " << 1.0 / yw << ", at the source " << zin
            << ", line input " << zline << ", formula " << expected;
    }
}

// Decks that give several wires one tag: the source lands once, on the
// segment the tag-wide number names, so the deck solves as the same model
// written with a tag per wire.
TEST_F(NecLineFeedTest, SharedTagsSolveAsUniqueTags)
{
    SetFrequencies({kOneMetreWave});
    struct Case {
        const char* name;
        const char* shared;
        const char* unique;
    };
    const Case cases[] = {
        {"copy with tag increment 0",
         "GW 1 11 0 0 -0.24 0 0 0.24 0.001\nGM 0 1 0 0 0 0.6 0 0 0\nEX 0 1 6 0 1 0\n",
         "GW 1 11 0 0 -0.24 0 0 0.24 0.001\nGW 2 11 0.6 0 -0.24 0.6 0 0.24 0.001\n"
         "EX 0 1 6 0 1 0\n"},
        {"two wires of one tag, number on the second",
         "GW 1 5 0 0 -0.24 0 0 -0.04 0.001\nGW 1 9 0 0 -0.04 0 0 0.24 0.001\nEX 0 1 7 0 1 0\n",
         "GW 1 5 0 0 -0.24 0 0 -0.04 0.001\nGW 2 9 0 0 -0.04 0 0 0.24 0.001\nEX 0 2 2 0 1 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<complexd> unique = Solve(c.unique, 1);
        const std::vector<complexd> shared = Solve(c.shared, 1);
        std::size_t sources = 0;
        for (const Wire* w = ModelWireList->Head(); w; w = w->Next)
            sources += w->CountSources();
        EXPECT_EQ(sources, 1u);
        EXPECT_NEAR(std::abs(shared[0] - unique[0]) / std::abs(unique[0]), 0.0, 0.01)
            << shared[0] << " against " << unique[0];
    }
}

// A load and a line's port on one segment: the model holds one load record
// per segment and the port marker is that record, so the load is not
// imported there. The import says so, by the card's line and the deck's
// segment number, and the run solves the antenna the notes describe: the
// same as the deck without its LD card. (A NEC-2 engine applies both: 515.1
// - j70.1 ohm with the load, 450.2 + j74.3 without.)
TEST_F(NecLineFeedTest, LoadOnALinePortIsNamedAndNotSolvedInSilence)
{
    SetFrequencies({3e8});
    const std::string wires = "GW 1 11 0 0 -0.25 0 0 0.25 0.001\n"
                              "GW 3 11 0.2 0 -0.25 0.2 0 0.25 0.001\n";
    const std::string rest = "TL 1 6 3 6 50 0.2\n"
                             "EX 0 1 3 0 1 0\n";
    QStringList boxes;
    const complexd with = Solve(wires + "LD 4 1 6 6 50 10\n" + rest, 1, &boxes)[0];
    EXPECT_EQ(boxes, QStringList{"The model differs from the NEC file: LD loads on TL port "
                                 "segments are not imported.\nPlease check the Note panel in the "
                                 "Setup tab for a detailed report."});
    EXPECT_TRUE(notes_.contains("Line 3: LD load on segment 6 of tag 1 not imported: a segment "
                                "holds a load or a TL port, not both, and the port is kept"))
        << notes_.toStdString();
    EXPECT_EQ(ModelTransLineList->ActiveCount, 1);
    const complexd without = Solve(wires + rest, 1)[0];
    EXPECT_EQ(with, without);
    // The load beside the port is taken and changes the answer.
    const complexd beside = Solve(wires + "LD 4 1 7 7 50 10\n" + rest, 1)[0];
    EXPECT_GT(std::abs(beside - without), 0.05 * std::abs(without)) << beside << without;
}

// The dipole of the EX 6 card (a current source, solved behind the 1 Mohm
// the reader gives it) in single precision as in double: 83.2956 + j40.4900
// ohm within 0.01 % (its single-precision solve alone gave 83.3611 + j40.4902).
TEST_F(NecLineFeedTest, CurrentSourceDeckAgreesInBothPrecisions)
{
    SetFrequencies({3e8});
    const std::string deck = "GW 1 21 0 0 -0.25 0 0 0.25 0.001\n"
                             "EX 6 1 11 0 1 0\n";
    AppSettings.SizeThreshold = 4000;
    const complexd inDouble = Solve(deck, 1)[0];
    AppSettings.SizeThreshold = 0;
    const complexd inSingle = Solve(deck, 1)[0];
    EXPECT_NEAR(inDouble.real(), 83.2956, 1e-3);
    EXPECT_NEAR(inDouble.imag(), 40.4900, 1e-3);
    EXPECT_LT(std::abs(inSingle - inDouble), 1e-4 * std::abs(inDouble))
        << inSingle << " against " << inDouble;
}

}  // namespace
