// The line-fed decks of three reproducers, read by the NEC reader and run:
// each gives the answer of a reference built without the line network (the
// element's and the feed wire's decks alone, driven by EX 0 on their ports
// and filled at a tight quadrature tolerance, joined by the lossless line's
// formula) within 2 % (the half-wave line's within 0.5 %), or stops at the
// resonance of the line with the feed, in words that say so; and the same deck
// fed by the other kind of source gives the same answer and verdict.
#include "solver/line_fed_formula.h"
#include "solver/solver_fixture.h"

#include "engine/InputImpedance.h"
#include "engine/LinePorts.h"
#include "exchange/NecImport.h"
#include "platform/Dialogs.h"

#include <QString>

#include <cmath>
#include <complex>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace line_fed_decks {

using namespace solvertest;

// The speed of light of the model's constants.
inline const double kLight = 1.0 / std::sqrt(kEpsilon0 * kMu0);

// A reproducer, and the cards of its parts.
struct Deck {
    const char* name;
    std::string elementCards;  // the element's wire
    const char* elementPort;   // its port: tag and segment
    std::string feedCards;     // the feed wire
    const char* feedPort;
    const char* source;  // the reproducer's EX card, and the same of the other kind
    const char* otherSource;
    const char* line;  // its TL card
    double f;          // Hz (its FR card)
    double z0;
    double length;   // metres
    bool onElement;  // the source sits on the element's port
    // A small loop (its radius) is solved where k r is 2e-3 and scaled, its
    // reactance with the frequency and its radiation resistance with its
    // fourth power: at f it holds too few digits to be a reference, while
    // what the scaling leaves out is of the order of (k r)^2. 0: solved at f.
    double loopRadius;
    // How far a kept answer may lie from the reference.
    double kept = 0.02;

    std::string Reproducer(bool other) const
    {
        return elementCards + feedCards + "GE 0\n" + (other ? otherSource : source) + "\n" + line +
               "\n";
    }
    std::string Element() const { return elementCards + "GE 0\nEX 0 " + elementPort + " 0 1 0\n"; }
    // The element with the feed wire beside it (no gap in the feed wire):
    // what the feed wire's nearness changes of the element's impedance.
    std::string ElementBesideFeed() const
    {
        return elementCards + feedCards + "GE 0\nEX 0 " + elementPort + " 0 1 0\n";
    }
    std::string Feed() const { return feedCards + "GE 0\nEX 0 " + feedPort + " 0 1 0\n"; }
};

// A 5 cm loop at 5 kHz fed through a 300 ohm line of 0.2498 wavelength from
// a short feed wire carrying EX 6; with EX 0 it was kept at X = 244,986.9 ohm.
const std::string kCurrentFedLoop = "GA 1 13 0.05 0 360 0.0005\n";
const std::string kCurrentFedFeed = "GW 2 1 0.8 0 -0.0085 0.8 0 0.0085 0.00085\n";
// A 2.7 cm loop at 5.06 kHz with EX 6 on its segment 1, which also carries
// a 410 ohm line to a one-segment stub.
const std::string kStubLoop = "GA 1 14 0.0274199576 0 360 0.00107781032\n";
const std::string kStubFeed =
    "GW 2 1 0.0822598728 0 -0.00137099788 0.0822598728 0 0.00137099788 0.000137099788\n";
// A 5 m dipole at 375 kHz through a 449 ohm line at the line-feed resonance.
const std::string kDipole = "GW 1 43 0 0 -2.51739549 0 0 2.51739549 0.000888747676\n";
const std::string kDipoleFeed =
    "GW 2 1 79948.6302 0 -0.248140148 79948.6302 0 0.248140148 0.0248140148\n";

// An off-centre-fed dipole at 7 MHz through a 50 ohm line typed as half a
// wavelength (21.413747 m, c / 2f to 9 digits), from a short feed wire
// carrying EX 0; and the same swept 6.8 to 7.2 MHz. A network formed from
// the line's admittances stopped both at 7 MHz and kept 520.81 - j415.31
// ohm the round before; the reference gives 523.56 - j414.68.
const std::string kOffCentreDipole = "GW 1 21 0 0 -10.28 0 0 10.28 0.001\n";
const std::string kOffCentreFeed = "GW 2 1 0 10.7 -0.043 0 10.7 0.043 0.0043\n";
const char* const kHalfWaveLine = "TL 2 1 1 2 50 21.413747 0 0 0 0";

Deck HalfWaveDeck(const char* name, double f)
{
    return {name,
            kOffCentreDipole,
            "1 2",
            kOffCentreFeed,
            "2 1",
            "EX 0 2 1 0 1 0",
            "EX 6 2 1 0 1 0",
            kHalfWaveLine,
            f,
            50.0,
            21.413747,
            false,
            0.0,
            0.005};
}

const std::vector<Deck> kDecks = {
    {"repro-w11-current-fed-line", kCurrentFedLoop, "1 1", kCurrentFedFeed, "2 1", "EX 6 2 1 0 1 0",
     "EX 0 2 1 0 1 0", "TL 2 1 1 1 300 14977.6312 0 0 0 0", 5e3, 300.0, 14977.6312, false, 0.05},
    {"repro-w11-current-source-on-port", kStubLoop, "1 1", kStubFeed, "2 1", "EX 6 1 1 0 1 0",
     "EX 0 1 1 0 1 0", "TL 1 1 2 1 410.528393 18996.1509 0 0 0 0", 5.05966556e3, 410.528393,
     18996.1509, true, 0.0274199576},
    {"repro-w11-line-resonance-dipole", kDipole, "1 22", kDipoleFeed, "2 1", "EX 0 2 1 0 1 0",
     "EX 6 2 1 0 1 0", "TL 2 1 1 22 448.759417 397.854485009 0 0 0 0", 374.981357e3, 448.759417,
     397.854485009, false, 0.0},
    HalfWaveDeck("repro-w12-half-wave-line", 7e6),
    HalfWaveDeck("repro-w12-half-wave-sweep 6.8 MHz", 6.8e6),
    HalfWaveDeck("repro-w12-half-wave-sweep 6.9 MHz", 6.9e6),
    HalfWaveDeck("repro-w12-half-wave-sweep 7.0 MHz", 7e6),
    HalfWaveDeck("repro-w12-half-wave-sweep 7.1 MHz", 7.1e6),
    HalfWaveDeck("repro-w12-half-wave-sweep 7.2 MHz", 7.2e6),
};

// The outcome of one run.
using Outcome = solvertest::FirstSourceRun;

class LineFedDecks : public SolverTest {
protected:
    void SetUp() override
    {
        SolverTest::SetUp();
        AppSettings.FrequencyUnitFactor = 1.0;
        std::snprintf(AppSettings.FrequencyUnitText, sizeof AppSettings.FrequencyUnitText, "Hz");
    }

    // Imports `deck` through the NEC reader and runs its currents at f at
    // the quadrature tolerance.
    Outcome Run(const std::string& deck, double f, double tolerance)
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
        EXPECT_TRUE(dialogs.shown.empty()) << notes.toStdString();
        ValidateLinePorts(*ModelWireList, *ModelTransLineList, AppSettings);
        return RunFirstSource(f, tolerance);
    }

    // The part's impedance at `d.f` at the tight tolerance, and its
    // estimated relative error (against a fill at 1e-7, or for a scaled
    // loop against the same loop scaled from k r of 1e-3).
    complexd Part(const std::string& deck, const Deck& d, double loopRadius, double& error)
    {
        const double kr = 2.0 * linefed::kPi * d.f / kLight * loopRadius;
        if (loopRadius > 0.0 && kr < 2e-3) {
            const auto scaled = [&](double at) {
                const Outcome o = Run(deck, at, 1e-9);
                EXPECT_TRUE(o.kept) << o.notice;
                const double q = d.f / at;
                return complexd(o.z.real() * q * q * q * q, o.z.imag() * q);
            };
            const complexd z = scaled(d.f * 2e-3 / kr);
            error = std::abs(scaled(d.f * 1e-3 / kr) - z) / std::abs(z);
            return z;
        }
        const Outcome tight = Run(deck, d.f, 1e-9);
        const Outcome check = Run(deck, d.f, 1e-7);
        EXPECT_TRUE(tight.kept && check.kept) << tight.notice << check.notice;
        error = std::abs(check.z - tight.z) / std::abs(tight.z);
        return tight.z;
    }
};

TEST_F(LineFedDecks, ReproducersGiveTheReferenceOrAStopNamingTheLine)
{
    for (const Deck& d : kDecks) {
        SCOPED_TRACE(d.name);
        double elementError = 0.0, feedError = 0.0, besideError = 0.0;
        const complexd element = Part(d.Element(), d, d.loopRadius, elementError);
        const complexd beside = Part(d.ElementBesideFeed(), d, d.loopRadius, besideError);
        const complexd feed = Part(d.Feed(), d, 0.0, feedError);
        // The reference takes the element alone; the feed wire's nearness
        // counts as an error of it.
        elementError += std::abs(beside - element) / std::abs(element);
        const double lambda = kLight / d.f;
        const linefed::Formula r =
            linefed::Network(element, feed, d.z0, d.length / lambda, d.onElement);
        const double referenceError = r.elementGain * elementError + r.feedGain * feedError;
        // Where the reference itself is uncertain to more than a tenth of
        // the 2 %, the deck cannot be judged by it.
        ASSERT_LT(referenceError, 0.002) << "element " << element << ", feed " << feed;
        const Outcome byDeck = Run(d.Reproducer(false), d.f, AppSettings.QuadTolerance);
        const Outcome byOther = Run(d.Reproducer(true), d.f, AppSettings.QuadTolerance);
        for (const Outcome* o : {&byDeck, &byOther}) {
            std::printf("%s%s: element %.7g %+.7g j, feed %.7g %+.7g j, reference %.7g %+.7g j "
                        "(gains %.3g, %.3g; its error %.2g): ",
                        d.name, o == &byDeck ? "" : " (other source kind)", element.real(),
                        element.imag(), feed.real(), feed.imag(), r.zin.real(), r.zin.imag(),
                        r.elementGain, r.feedGain, referenceError);
            if (o->kept) {
                const double off = std::abs(o->z - r.zin) / std::abs(r.zin);
                std::printf("kept %.7g %+.7g j (%.3g %%)\n", o->z.real(), o->z.imag(), 100 * off);
                EXPECT_LE(off, d.kept) << o->z << " against the reference " << r.zin;
            } else {
                std::printf("stopped \"%s\"\n", o->caption.c_str());
                EXPECT_TRUE(linefed::NamesTheLine(o->caption, o->notice))
                    << o->caption << " / " << o->notice;
            }
        }
        EXPECT_EQ(byDeck.kept, byOther.kept) << byDeck.notice << " / " << byOther.notice;
        if (byDeck.kept && byOther.kept) {
            EXPECT_LE(std::abs(byDeck.z - byOther.z), 1e-6 * std::abs(byOther.z))
                << byDeck.z << " against " << byOther.z;
        }
    }
}

// Two dipoles fed in antiphase (EX 0 with -1 V) or in phase, joined by a
// line typed as a half or a whole wave at 30 MHz (the reproducer of two
// driven ports tied by a line: 30.14 + j67.00 ohm was kept at 50 ohm, and
// 34.28 + j19.12 at 300 ohm): the sources keep the ratio the line forces
// there, and get the answer of the deck without the line.
TEST_F(LineFedDecks, DrivenPortsTiedByATypedHalfWaveLineGiveTheDeckWithoutIt)
{
    const std::string dipoles = "GW 1 21 0 0 -2.4 0 0 2.4 0.001\n"
                                "GW 2 21 2.5 0 -2.4 2.5 0 2.4 0.001\nGE 0\n";
    struct Case {
        const char* z0;
        const char* length;
        const char* second;  // the second source's real part
    };
    const Case cases[] = {
        {"50", "4.996540966666777", "-1"},
        {"300", "4.996540966666777", "-1"},
        {"50", "9.993081933333554", "1"},
        {"300", "9.993081933333554", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("Z0 ") + c.z0 + ", " + c.length + " m, second source " + c.second);
        const std::string sources =
            std::string("EX 0 1 11 0 1 0\nEX 0 2 11 0 ") + c.second + " 0\n";
        const std::string line =
            std::string("TL 1 11 2 11 ") + c.z0 + " " + c.length + " 0 0 0 0\n";
        const Outcome without = Run(dipoles + sources, 30e6, AppSettings.QuadTolerance);
        const Outcome tied = Run(dipoles + line + sources, 30e6, AppSettings.QuadTolerance);
        ASSERT_TRUE(without.kept) << without.notice;
        ASSERT_TRUE(tied.kept) << tied.caption << " / " << tied.notice;
        EXPECT_LE(std::abs(tied.z - without.z), 1e-6 * std::abs(without.z))
            << tied.z << " against " << without.z;
    }
}

}  // namespace line_fed_decks
