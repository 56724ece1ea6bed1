// Sources on transmission-line ports: a voltage source and a current source
// at the same place of the same line network measure the same input
// impedance and get the same verdict; a kept impedance lies within 2 % of
// the lossless line's formula on the element and the feed wire each solved
// alone at the check tolerance; a stop that the line network causes says so
// and names the line.
#include "solver_fixture.h"

#include "engine/InputImpedance.h"
#include "engine/LinePorts.h"
#include "model/Circle.h"
#include "solver/SolverSteps.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace solvertest;

constexpr double kLight = 299792458.0;
const complexd kJ(0.0, 1.0);

// A run's verdict and impedance: the impedance of the model's first source,
// NaN where the run stopped; the failure display and notice.
struct Outcome {
    complexd z{std::numeric_limits<double>::quiet_NaN(), 0.0};
    std::string display;
    std::string notice;
    bool Kept() const { return !std::isnan(z.real()); }
};

enum class Element { Loop, Dipole };
enum class Feed { OnFeedWire, OnElement };

struct Model {
    Element element;
    double size;  // loop radius, or dipole length (m)
    std::uint16_t segments;
    double a;  // wire radius (m)
};

class LinePortSourceTest : public SolverTest {
protected:
    void SetUp() override
    {
        SolverTest::SetUp();
        AppSettings.FrequencyUnitFactor = 1.0;
        std::snprintf(AppSettings.FrequencyUnitText, sizeof AppSettings.FrequencyUnitText, "Hz");
    }

    static Wire* AddElement(const Model& m)
    {
        if (m.element == Element::Dipole)
            return AddLinear({0.0, 0.0, -0.5 * m.size}, {0.0, 0.0, 0.5 * m.size}, m.segments, m.a);
        auto w = std::make_unique<Circle>();
        const double r = m.size;
        w->SetSectionAndMaterial(m.segments, SectionKind::Circular, m.a, 0.0, 0.0, 2.0, 1.0, 0.0);
        w->SetByThreePoints(r, 0.0, 0.0, r * std::cos(2.0 * kPi / 3.0), 0.0,
                            r * std::sin(2.0 * kPi / 3.0), r * std::cos(4.0 * kPi / 3.0), 0.0,
                            r * std::sin(4.0 * kPi / 3.0), true);
        Wire* p = w.get();
        ModelWireList->Append(std::move(w));
        return p;
    }

    // The element's port: the loop's first segment, the dipole's centre.
    static std::uint16_t ElementPort(const Model& m)
    {
        return m.element == Element::Loop ? 0 : static_cast<std::uint16_t>(m.segments / 2);
    }

    // A one-segment feed wire a thousandth of a wavelength long, a hundred
    // wavelengths out.
    static Wire* AddFeedWire(double f)
    {
        const double lambda = kLight / f, d = 1e-3 * lambda, x = 100.0 * lambda;
        return AddLinear({x, x, x}, {x + d, x + d, x + d}, 1, 0.05 * d);
    }

    // A source as the NEC reader makes it: 1 V, or 1 A behind 1 Mohm.
    static void AddDrive(Wire* w, std::uint16_t segment, bool current)
    {
        WireSource* s = AddSource(w, segment, current ? SourceKind::Current : SourceKind::Voltage);
        if (current) {
            s->ImpedanceKind = LoadKind::SeriesRL;
            s->R = 1e6;
        }
    }

    Outcome Run(double f)
    {
        SetFrequencies({f});
        ValidateLinePorts(*ModelWireList, *ModelTransLineList, AppSettings);
        const std::uint16_t n = ModelUnknowns();
        const StepRun step = RunStep(0);
        Outcome out;
        out.notice = step.FailureNotice;
        if (!step.Calls.empty() && step.Calls.back().rfind("ShowFailure ", 0) == 0)
            out.display = step.Calls.back().substr(12);
        if (step.ResultStates.empty())
            return out;
        const std::vector<complexd> i =
            ReadRecord(ResultFileName::Current, 0, n + ModelTransLineList->PortUnknowns);
        std::vector<complexd> z(1);
        InputImpedances(*ModelWireList, n, i.data(), f, z.data());
        out.z = z[0];
        return out;
    }

    // The element alone or the feed wire alone, fed by a voltage on its
    // port and filled at the check tolerance.
    complexd Alone(const Model* m, double f)
    {
        ClearModel();
        if (m != nullptr)
            AddDrive(AddElement(*m), ElementPort(*m), false);
        else
            AddDrive(AddFeedWire(f), 0, false);
        const double tolerance = AppSettings.QuadTolerance;
        AppSettings.QuadTolerance = kCheckQuadTolerance;
        const Outcome o = Run(f);
        AppSettings.QuadTolerance = tolerance;
        EXPECT_EQ(o.notice, "");
        return o.z;
    }

    // The line-fed model: a line of z0 and `length` from the feed wire to
    // the element's port, the source (voltage or current) on the feed wire
    // or on the element's port.
    Outcome LineFed(const Model& m, double f, double z0, double length, Feed feed, bool current)
    {
        ClearModel();
        Wire* element = AddElement(m);
        Wire* wire = AddFeedWire(f);
        const std::uint16_t port = ElementPort(m);
        if (feed == Feed::OnFeedWire)
            AddDrive(wire, 0, current);
        else
            AddDrive(element, port, current);
        AddLoad(wire, 0, LoadKind::PortMarker, 0.0, 0.0);
        AddLoad(element, port, LoadKind::PortMarker, 0.0, 0.0);
        AddLine(SegmentCentre(wire, 0), SegmentCentre(element, port), z0, length);
        return Run(f);
    }
};

// The lossless line of z0, length l at f, loaded by `load`: its input
// impedance.
complexd LineInput(complexd load, double z0, double l, double f)
{
    const double t = std::tan(2.0 * kPi * f / kLight * l);
    return z0 * (load + kJ * z0 * t) / (z0 + kJ * load * t);
}

complexd Parallel(complexd a, complexd b) { return 1.0 / (1.0 / a + 1.0 / b); }

// The reference of a line-fed model from the element's and the feed wire's
// own impedances; `sensitivity`: how far a relative change of the element's
// impedance moves it, relatively (its logarithmic derivative).
complexd Reference(complexd element, complexd wire, double z0, double l, double f, Feed feed,
                   double* sensitivity = nullptr)
{
    const auto z = [&](complexd e) {
        return feed == Feed::OnFeedWire ? Parallel(LineInput(e, z0, l, f), wire)
                                        : Parallel(e, LineInput(wire, z0, l, f));
    };
    const complexd base = z(element);
    if (sensitivity != nullptr) {
        const double h = 1e-6;
        *sensitivity = std::abs(z(element * (1.0 + h)) - base) / (h * std::abs(base));
    }
    return base;
}

// The length near `start` (within a tenth of a wavelength below it) where
// the line resonates with the feed wire: the model's admittance, from the
// formula, passes zero in its imaginary part.
double ResonantLength(complexd element, complexd wire, double z0, double start, double f)
{
    const auto b = [&](double l) {
        return (1.0 / LineInput(element, z0, l, f) + 1.0 / wire).imag();
    };
    double lo = start - 0.1 * kLight / f, hi = start;
    if ((b(lo) > 0.0) == (b(hi) > 0.0))
        return start;
    for (int k = 0; k < 200; ++k) {
        const double mid = 0.5 * (lo + hi);
        if ((b(mid) > 0.0) == (b(lo) > 0.0))
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

std::string Trace(const Model& m, double f, double length, Feed feed)
{
    char text[200];
    std::snprintf(text, sizeof text, "%s %g m, %u segments, %g Hz, line %.6f m, source on the %s",
                  m.element == Element::Loop ? "loop" : "dipole", m.size, m.segments, f, length,
                  feed == Feed::OnFeedWire ? "feed wire" : "element");
    return text;
}

std::string LineNotice(double f)
{
    char hertz[32];
    std::snprintf(hertz, sizeof hertz, "%g", f);
    return "The input impedance fed through line 1 at " + std::string(hertz) +
           " Hz lies at the resonance of the line with the feed: there the line turns the small "
           "error of the model's currents into a large one of the impedance, and the run has "
           "ended without results. Another length of the line, or another frequency, keeps it.";
}

// A voltage source and a current source at the same place of the same line
// network, 1 kHz to 30 MHz, loops and dipoles, line lengths across the
// quarter wave and across the resonance of the line with the feed wire,
// sources on the feed wire and on the element's port: the same impedance
// within 1e-6 relative and the same verdict, a kept impedance within 2 % of
// the line's formula on the element and the feed wire alone, a stop with
// the words of the line. Before the line network drove the current
// source's port itself, the current source at 5 kHz on the feed wire
// stopped as a model too small for its wavelength where the voltage source
// kept the right answer, and on a loop's port at 5 kHz kept X of the wrong
// sign.
TEST_F(LinePortSourceTest, VoltageAndCurrentSourcesMeasureTheSameNetwork)
{
    struct Case {
        Model model;
        double f;
        double z0;
        double wavelengths;  // the line's length
        Feed feed;
        bool resonant = false;  // the length below it where line and feed wire resonate
    };
    const Model loop1{Element::Loop, 0.1, 96, 1e-3};
    const Model loop5{Element::Loop, 0.05, 13, 5e-4};
    const Model smallLoop{Element::Loop, 0.0274199576, 14, 1.07781032e-3};
    const Model dipole{Element::Dipole, 5.03479098, 43, 8.88747676e-4};
    const Model halfWave{Element::Dipole, 4.8, 21, 1e-3};
    const Model longDipole{Element::Dipole, 3000.0, 21, 1e-2};
    const std::vector<Case> cases = {
        {loop1, 1e3, 50.0, 0.125, Feed::OnFeedWire},
        {loop1, 1e3, 50.0, 0.2498, Feed::OnFeedWire},
        {loop1, 1e3, 50.0, 0.2504, Feed::OnFeedWire},
        {loop5, 5e3, 300.0, 0.2498, Feed::OnFeedWire},
        {loop5, 5e3, 300.0, 0.25, Feed::OnFeedWire},
        {loop5, 2e4, 300.0, 0.251, Feed::OnFeedWire},
        {smallLoop, 5059.66556, 410.528393, 0.3204, Feed::OnElement},
        {smallLoop, 2e3, 410.528393, 0.1, Feed::OnElement},
        {smallLoop, 1e5, 410.528393, 0.25, Feed::OnElement},
        {dipole, 374981.357, 448.759417, 0.4976, Feed::OnFeedWire},
        {dipole, 374981.357, 448.759417, 0.5, Feed::OnFeedWire, true},
        {dipole, 374981.357, 448.759417, 0.5, Feed::OnElement, true},
        {loop5, 5e3, 300.0, 0.25, Feed::OnFeedWire, true},
        // Near the resonance: the impedance carries the parts' errors
        // some 2e6 times over and is kept.
        {longDipole, 1e3, 150.0, 0.4989585, Feed::OnFeedWire},
        {longDipole, 1e3, 150.0, 0.4989585, Feed::OnElement},
        {dipole, 374981.357, 448.759417, 0.45, Feed::OnFeedWire},
        {dipole, 1e6, 200.0, 0.2, Feed::OnElement},
        {halfWave, 3e7, 75.0, 0.25, Feed::OnFeedWire},
        {halfWave, 3e7, 75.0, 0.1, Feed::OnElement},
        {halfWave, 2.9e7, 600.0, 0.37, Feed::OnFeedWire},
    };
    for (const Case& c : cases) {
        const complexd element = Alone(&c.model, c.f);
        const complexd wire = Alone(nullptr, c.f);
        double length = c.wavelengths * kLight / c.f;
        if (c.resonant)
            length = ResonantLength(element, wire, c.z0, length, c.f);
        SCOPED_TRACE(Trace(c.model, c.f, length, c.feed));
        const complexd expected = Reference(element, wire, c.z0, length, c.f, c.feed);
        const Outcome byVoltage = LineFed(c.model, c.f, c.z0, length, c.feed, false);
        const Outcome byCurrent = LineFed(c.model, c.f, c.z0, length, c.feed, true);
        EXPECT_EQ(byCurrent.Kept(), byVoltage.Kept());
        EXPECT_EQ(byCurrent.notice, byVoltage.notice);
        if (byVoltage.Kept() && byCurrent.Kept()) {
            EXPECT_LE(std::abs(byCurrent.z - byVoltage.z), 1e-6 * std::abs(byVoltage.z))
                << byCurrent.z << " against " << byVoltage.z;
        }
        for (const Outcome* o : {&byVoltage, &byCurrent}) {
            if (o->Kept()) {
                EXPECT_LE(std::abs(o->z - expected), 0.02 * std::abs(expected))
                    << o->z << " against " << expected;
            } else {
                EXPECT_EQ(o->display, FailureText::LineSensitive);
                EXPECT_EQ(o->notice, LineNotice(c.f));
            }
        }
    }
}

// The loop of radius 0.1 m, 96 segments, at 1 kHz, fed through a 50 ohm
// line from a feed wire, over 61 lengths within 0.3 % of the quarter wave
// (the line resonates with the feed wire near -0.07 %): each length whose
// impedance carries the loop's relative error less than twice over is kept
// within 2 % of the line's formula, by a voltage and by a current source
// alike; a length that stops names the line. The loop alone is kept. A
// bound of the norms of the structure's error stopped 12 of these lengths
// as a model too small for its wavelength, whose answers were 0.06 to
// 1.2 % off; the loop's error reaches them by 0.09 to 1.7.
TEST_F(LinePortSourceTest, QuarterWaveSweepStopsOnlyWhereTheAnswerCarriesTheFillsError)
{
    const Model loop{Element::Loop, 0.1, 96, 1e-3};
    const double f = 1e3, z0 = 50.0, quarter = 0.25 * kLight / f;
    ClearModel();
    AddDrive(AddElement(loop), 0, false);
    ASSERT_TRUE(Run(f).Kept());
    const complexd element = Alone(&loop, f);
    const complexd wire = Alone(nullptr, f);
    int kept = 0;
    for (int k = -30; k <= 30; ++k) {
        const double length = quarter * (1.0 + 1e-4 * k);
        SCOPED_TRACE(Trace(loop, f, length, Feed::OnFeedWire));
        double sensitivity = 0.0;
        const complexd expected =
            Reference(element, wire, z0, length, f, Feed::OnFeedWire, &sensitivity);
        for (const bool current : {false, true}) {
            SCOPED_TRACE(current ? "current source" : "voltage source");
            const Outcome o = LineFed(loop, f, z0, length, Feed::OnFeedWire, current);
            if (sensitivity < 2.0) {
                EXPECT_TRUE(o.Kept()) << "sensitivity " << sensitivity << ": " << o.notice;
            }
            if (o.Kept()) {
                kept += current ? 0 : 1;
                EXPECT_LE(std::abs(o.z - expected), 0.02 * std::abs(expected))
                    << o.z << " against " << expected << ", sensitivity " << sensitivity;
            } else {
                EXPECT_EQ(o.display, FailureText::LineSensitive);
                EXPECT_EQ(o.notice, LineNotice(f));
            }
        }
    }
    EXPECT_GE(kept, 55);
}

}  // namespace

namespace {

// A line-fed model run once at a first length (its factors stored), its
// line then set to a second length and run on those factors, and run from
// scratch at the second length: the rerun gives the fresh run's verdict and
// notice, and where kept its impedance to 1e-9. It solves on the stored
// factors (no fill) unless their judgement needs a fill at a tighter
// tolerance, where it drops them and says so.
struct StoredCase {
    const char* name;
    Model model;
    double f;
    double z0;
    double first;   // wavelengths
    double second;  // wavelengths
    Feed feed;
    bool resonant;   // the second length moved to the resonance below it
    bool onFactors;  // the rerun solves on the stored factors
};

void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }

class StoredFactorRunsRerun : public LinePortSourceTest {
protected:
    struct Rerun {
        Outcome outcome;
        bool filled = false;
        std::string factorsNote;
    };

    Rerun RunLineFed(const StoredCase& c, double length)
    {
        ClearModel();
        Wire* element = AddElement(c.model);
        Wire* wire = AddFeedWire(c.f);
        const std::uint16_t port = ElementPort(c.model);
        AddDrive(c.feed == Feed::OnFeedWire ? wire : element, c.feed == Feed::OnFeedWire ? 0 : port,
                 false);
        AddLoad(wire, 0, LoadKind::PortMarker, 0.0, 0.0);
        AddLoad(element, port, LoadKind::PortMarker, 0.0, 0.0);
        AddLine(SegmentCentre(wire, 0), SegmentCentre(element, port), c.z0, length);
        SetFrequencies({c.f});
        ValidateLinePorts(*ModelWireList, *ModelTransLineList, AppSettings);
        const std::uint16_t n = ModelUnknowns();
        RecordingSink sink;
        const StepRun step = RunStep(0, &sink);
        Rerun out;
        out.factorsNote = step.FactorsNote;
        out.outcome.notice = step.FailureNotice;
        const std::string filling = "SetPhaseState " +
                                    std::to_string(ProcessingPhase::PhaseWireElements) + " " +
                                    std::to_string(PhaseState::Running);
        for (const std::string& call : step.Calls) {
            out.filled = out.filled || call == filling;
            if (call.rfind("ShowFailure ", 0) == 0)
                out.outcome.display = call.substr(12);
        }
        if (!step.ResultStates.empty()) {
            const std::vector<complexd> i =
                ReadRecord(ResultFileName::Current, 0, n + ModelTransLineList->PortUnknowns);
            std::vector<complexd> z(1);
            InputImpedances(*ModelWireList, n, i.data(), c.f, z.data());
            out.outcome.z = z[0];
        }
        SolverResultFiles.CloseAll();
        return out;
    }

    // The case's three runs and their comparison; `onFactors` checked
    // where the case knows it.
    void CheckRerun(const StoredCase& c, bool knowsOnFactors)
    {
        SCOPED_TRACE(c.name);
        double second = c.second * kLight / c.f;
        if (c.resonant)
            second = ResonantLength(Alone(&c.model, c.f), Alone(nullptr, c.f), c.z0, second, c.f);
        AppSettings.NgfEnabled = 1;
        AppSettings.NgfReady = 0;
        const Rerun stored = RunLineFed(c, c.first * kLight / c.f);
        if (!knowsOnFactors && !stored.outcome.Kept()) {
            std::printf("  the first length stops: no factors to rerun on\n");
            return;
        }
        ASSERT_TRUE(stored.outcome.Kept()) << stored.outcome.notice;
        ASSERT_EQ(AppSettings.NgfReady, 1);

        const Rerun again = RunLineFed(c, second);
        AppSettings.NgfReady = 0;
        const Rerun fresh = RunLineFed(c, second);
        std::printf("%s: rerun %s %.9g %+.9g j (%s), fresh %s %.9g %+.9g j\n", c.name,
                    again.outcome.Kept() ? "kept" : again.outcome.display.c_str(),
                    again.outcome.z.real(), again.outcome.z.imag(),
                    again.filled ? again.factorsNote.c_str() : "on the factors",
                    fresh.outcome.Kept() ? "kept" : fresh.outcome.display.c_str(),
                    fresh.outcome.z.real(), fresh.outcome.z.imag());
        if (knowsOnFactors) {
            EXPECT_EQ(!again.filled, c.onFactors) << again.factorsNote;
        }
        EXPECT_EQ(again.factorsNote.empty(), !again.filled) << again.factorsNote;
        EXPECT_EQ(again.outcome.Kept(), fresh.outcome.Kept());
        EXPECT_EQ(again.outcome.display, fresh.outcome.display);
        EXPECT_EQ(again.outcome.notice, fresh.outcome.notice);
        if (again.outcome.Kept() && fresh.outcome.Kept()) {
            EXPECT_LE(std::abs(again.outcome.z - fresh.outcome.z), 1e-9 * std::abs(fresh.outcome.z))
                << again.outcome.z << " against " << fresh.outcome.z;
        }
    }
};

class StoredFactorRunsJudged : public StoredFactorRunsRerun,
                               public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredFactorRunsJudged, RerunAfterALineEditIsJudgedAsAFreshRun)
{
    CheckRerun(GetParam(), true);
}

const Model kLoop5{Element::Loop, 0.05, 13, 5e-4};
const Model kDipole{Element::Dipole, 5.03479098, 43, 8.88747676e-4};
const Model kHalfWave{Element::Dipole, 4.8, 21, 1e-3};

INSTANTIATE_TEST_SUITE_P(
    LineEdits, StoredFactorRunsJudged,
    ::testing::Values(StoredCase{"HalfWaveToAQuarterWaveLine", kHalfWave, 3e7, 75.0, 0.1, 0.25,
                                 Feed::OnFeedWire, false, true},
                      StoredCase{"HalfWaveSourceOnTheElement", kHalfWave, 3e7, 75.0, 0.25, 0.1,
                                 Feed::OnElement, false, true},
                      // The rerun's judgement asks for a fill at a tighter tolerance.
                      StoredCase{"DipoleToTheResonanceWithTheFeed", kDipole, 374981.357, 448.759417,
                                 0.45, 0.5, Feed::OnFeedWire, true, false},
                      StoredCase{"LoopToTheResonanceWithTheFeed", kLoop5, 5e3, 300.0, 0.125, 0.25,
                                 Feed::OnFeedWire, true, true},
                      StoredCase{"LoopNearTheQuarterWave", kLoop5, 5e3, 300.0, 0.125, 0.2498,
                                 Feed::OnFeedWire, false, true}),
    [](const ::testing::TestParamInfo<StoredCase>& info) { return std::string(info.param.name); });

// Held out: line-fed models drawn at random (the half-wave dipole between
// 20 and 40 MHz or the 5 cm loop between 3 and 30 kHz, Z0 50 to 600 ohm,
// both lengths 0.05 to 1.05 wavelengths, the source on either side), each
// run, its line set to the second length, run on the stored factors and
// from scratch: the same verdict and notice, the same impedance to 1e-9,
// and a fill only where the factors were dropped with a note.
// STORED_REF_CASES sets how many (12 by default), STORED_REF_SEED the seed.
TEST_F(StoredFactorRunsRerun, HeldOutTable)
{
    int count = 12;
    if (const char* n = std::getenv("STORED_REF_CASES"))
        count = std::max(1, std::atoi(n));
    std::uint64_t seed = 7;
    if (const char* n = std::getenv("STORED_REF_SEED"))
        seed = std::strtoull(n, nullptr, 10);
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int k = 0; k < count; ++k) {
        const bool loop = unit(random) < 0.5;
        StoredCase c{};
        c.name = loop ? "loop" : "dipole";
        c.model = loop ? kLoop5 : kHalfWave;
        c.f = loop ? 3e3 * std::pow(10.0, unit(random)) : 20e6 + 20e6 * unit(random);
        c.z0 = 50.0 * std::pow(12.0, unit(random));
        c.first = 0.05 + unit(random);
        c.second = 0.05 + unit(random);
        c.feed = unit(random) < 0.5 ? Feed::OnFeedWire : Feed::OnElement;
        std::printf("case %d: %s %.6g Hz, Z0 %.4g, %.4f to %.4f wavelengths, source on the %s\n", k,
                    c.name, c.f, c.z0, c.first, c.second,
                    c.feed == Feed::OnFeedWire ? "feed wire" : "element");
        CheckRerun(c, false);
        AppSettings.NgfReady = 0;
    }
}

}  // namespace
