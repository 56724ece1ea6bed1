// Two driven ports tied by a line: two dipoles side by side, each fed by a
// voltage source on its middle segment, joined by a lossless line between
// those segments. Both port voltages are given, so the line's end currents
// follow from them and from the line alone, and each source's current is
// that of the structure (the same model without the line) plus the line's.
// The reference takes the structure's currents from a run of the model
// without the line and the line's from its formula in long double, with
// the sources as meant (1 V and +-1 V exactly). Near n half waves a line
// whose sources keep the ratio it forces there (V1 = -V2 at odd n, V1 = V2
// at even n, the other way round for a crossed line) carries almost no
// current, and the answer's limit is the model without the line; sources
// that do not keep it drive a current the line's rounding leaves
// undetermined. Every run must keep an answer within 1 % of the reference,
// or stop with words naming the line and saying that it ties two driven
// ports; a line of length 0 between two driven ports shorts their sources
// and stops in words that say so.
#include "solver_fixture.h"

#include "engine/InputImpedance.h"
#include "engine/LinePorts.h"
#include "solver/PortNetwork.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace tied_ports {

using namespace solvertest;
using complexl = std::complex<long double>;

// The speed of light as the model's lines take it: 1 / sqrt(mu0 eps0) of
// their constant 1.1126500560535692e-17 s^2/m^2, 1.1e-14 above 299792458
// m/s, which moves a half wave by some 60 steps of its last digit.
const long double kLineLight = 1.0L / std::sqrt(1.1126500560535692e-17L);
const double kLight = static_cast<double>(kLineLight);
constexpr double kF = 30e6;
// The reproducer's length, typed as a half wave at 30 MHz.
constexpr double kTypedHalfWave = 4.996540966666777;
// How far a kept answer may lie from the reference.
constexpr double kKeptError = 0.01;

// A case: a line of `halves` half waves (as c / 2f times n, in metres),
// moved by `ulps` steps of the length's last digit and by `offset`
// wavelengths; the second source agrees with the ratio the line forces at
// n half waves, or not.
struct Tied {
    double z0;
    int halves;
    int ulps = 0;
    double offset = 0.0;
    bool agree = true;
    bool single = false;
    // The second source's amplitude (the first's is 1 V).
    double amplitude = 1.0;
    // The length before its steps, where not n half waves.
    double metres = 0.0;
};

double Metres(const Tied& c)
{
    double l = c.metres > 0.0 ? c.metres : c.halves * kLight / (2.0 * kF);
    for (int k = 0; k < std::abs(c.ulps); ++k)
        l = std::nextafter(l, c.ulps > 0 ? 1e300 : 0.0);
    return l + c.offset * kLight / kF;
}

// The ratio V1 / V2 the line forces at its n half waves.
double Ratio(const Tied& c) { return (c.z0 < 0.0 ? -1.0 : 1.0) * (c.halves % 2 == 0 ? 1.0 : -1.0); }

std::string Describe(const Tied& c)
{
    char text[256];
    std::snprintf(text, sizeof text,
                  "Z0 %g, %d half waves%s %+d ulps %+g wavelengths (%.17g m), sources %s, "
                  "second %g V%s",
                  c.z0, c.halves, c.metres > 0.0 ? " as typed" : "", c.ulps, c.offset, Metres(c),
                  c.agree ? "agree" : "disagree", c.amplitude,
                  c.single ? ", single precision" : "");
    return text;
}

// Both sources' impedances of a run, or its stop.
struct Both {
    bool kept = false;
    std::array<complexd, 2> z{};
    std::string caption;
    std::string notice;
};

bool NamesTiedLine(const Both& o)
{
    return o.caption == FailureText::TiedPorts &&
           o.notice.find("Line 1 ties two driven ports") != std::string::npos;
}

bool NamesShortingLine(const Both& o)
{
    return o.caption == FailureText::ShortedSources &&
           o.notice.find("Line 1 has length 0") != std::string::npos &&
           o.notice.find("shorts their two sources") != std::string::npos;
}

class TiedPorts : public SolverTest {
protected:
    void SetUp() override
    {
        SolverTest::SetUp();
        AppSettings.FrequencyUnitFactor = 1e-6;
        std::snprintf(AppSettings.FrequencyUnitText, sizeof AppSettings.FrequencyUnitText, "MHz");
    }

    // The two dipoles (4.8 m, 21 segments, 2.5 m apart) with their sources:
    // 1 V on the first, `amplitude` at `phase` on the second.
    void BuildDipoles(double amplitude, double phase)
    {
        ClearModel();
        first_ = AddLinear({0.0, 0.0, -2.4}, {0.0, 0.0, 2.4}, 21, 0.001);
        second_ = AddLinear({2.5, 0.0, -2.4}, {2.5, 0.0, 2.4}, 21, 0.001);
        AddSource(first_, 10);
        AddSource(second_, 10, SourceKind::Voltage, amplitude, phase);
    }

    void AddTie(double z0, double length)
    {
        AddLoad(first_, 10, LoadKind::PortMarker, 0.0, 0.0);
        AddLoad(second_, 10, LoadKind::PortMarker, 0.0, 0.0);
        AddLine(SegmentCentre(first_, 10), SegmentCentre(second_, 10), z0, length);
    }

    // Runs the currents at kF and reads both sources' impedances.
    Both RunBoth(bool single = false)
    {
        SetFrequencies({kF});
        AppSettings.NgfEnabled = 0;
        AppSettings.NgfReady = 0;
        AppSettings.SizeThreshold = single ? 0 : 4000;
        ValidateLinePorts(*ModelWireList, *ModelTransLineList, AppSettings);
        RecordingSink sink;
        const StepRun step = RunStep(0, &sink);
        Both out;
        out.notice = step.FailureNotice;
        const std::optional<std::vector<complexd>> i = KeptCurrents(step, out.caption);
        if (!i)
            return out;
        out.kept = true;
        InputImpedances(*ModelWireList, ModelUnknowns(), i->data(), kF, out.z.data());
        return out;
    }

    // The second source of a case: its amplitude, at the phase that keeps
    // the line's ratio (or the other one).
    static double Phase(const Tied& c)
    {
        const double second = c.agree ? Ratio(c) : -Ratio(c);
        return second > 0.0 ? 0.0 : kPi;
    }

    // The structure's currents at both sources (the model without the
    // line), of the second source's amplitude and phase; run once each.
    std::array<complexd, 2> Structure(double amplitude, double phase, bool single)
    {
        const auto key = std::make_tuple(amplitude, phase, single);
        const auto found = structure_.find(key);
        if (found != structure_.end())
            return found->second;
        BuildDipoles(amplitude, phase);
        const Both o = RunBoth(single);
        EXPECT_TRUE(o.kept) << o.caption;
        const std::array<complexd, 2> i{1.0 / o.z[0], std::polar(amplitude, phase) / o.z[1]};
        structure_[key] = i;
        return i;
    }

    // The reference: the structure's currents plus the line's, from the
    // sources as meant (1 V and +-amplitude), in long double.
    std::array<complexd, 2> Expect(const Tied& c)
    {
        const double phase = Phase(c);
        const std::array<complexd, 2> structure = Structure(c.amplitude, phase, c.single);
        const long double pi = 3.141592653589793238462643383279502884L;
        const long double bl = 2.0L * pi * kF / kLineLight * static_cast<long double>(Metres(c));
        const long double s = c.z0 < 0.0 ? -1.0L : 1.0L;
        const long double yc = 1.0L / std::abs(c.z0);
        const complexl v1 = 1.0L;
        const complexl v2 = (phase == 0.0 ? 1.0L : -1.0L) * static_cast<long double>(c.amplitude);
        const long double cosh = std::cos(bl);
        const complexl sinh(0.0L, std::sin(bl));
        const complexl i1 = yc * (cosh * v1 - s * v2) / sinh;
        const complexl i2 = yc * (cosh * v2 - s * v1) / sinh;
        return {complexd(v1 / (complexl(structure[0]) + i1)),
                complexd(v2 / (complexl(structure[1]) + i2))};
    }

    // Runs a case and holds it to its reference: kept within kKeptError,
    // or stopped naming the line where `mayStop`.
    void Check(const Tied& c, bool mayStop)
    {
        SCOPED_TRACE(Describe(c));
        const std::array<complexd, 2> expect = Expect(c);
        BuildDipoles(c.amplitude, Phase(c));
        AddTie(c.z0, Metres(c));
        const Both o = RunBoth(c.single);
        if (!o.kept) {
            EXPECT_TRUE(mayStop) << "stopped: " << o.caption << " / " << o.notice;
            EXPECT_TRUE(NamesTiedLine(o)) << o.caption << " / " << o.notice;
            return;
        }
        for (int k = 0; k < 2; ++k)
            EXPECT_LE(std::abs(o.z[k] - expect[k]), kKeptError * std::abs(expect[k]))
                << "source " << k + 1 << ": " << o.z[k] << " against " << expect[k];
    }

    Wire* first_ = nullptr;
    Wire* second_ = nullptr;
    std::map<std::tuple<double, double, bool>, std::array<complexd, 2>> structure_;
};

// The reproducer: 50 ohm at its typed half wave in antiphase gives the
// model without the line; so do 300 ohm (where the two sources got
// different answers) and a whole wave in phase, and the lines' own half and
// whole waves.
TEST_F(TiedPorts, LinesAtHalfWavesBetweenAgreeingSourcesGiveTheModelWithoutThem)
{
    for (const double z0 : {50.0, 300.0}) {
        for (const int halves : {1, 2}) {
            for (const bool typed : {true, false}) {
                Tied c{z0, halves};
                if (typed)
                    c.metres = halves * kTypedHalfWave;
                SCOPED_TRACE(Describe(c));
                const std::array<complexd, 2> without = Structure(1.0, Phase(c), false);
                BuildDipoles(1.0, Phase(c));
                AddTie(z0, Metres(c));
                const Both o = RunBoth();
                ASSERT_TRUE(o.kept) << o.caption << " / " << o.notice;
                for (int k = 0; k < 2; ++k) {
                    const complexd alone = (k == 0 ? complexd(1.0) : std::polar(1.0, Phase(c))) /
                                           without[static_cast<std::size_t>(k)];
                    EXPECT_LE(std::abs(o.z[k] - alone), 1e-6 * std::abs(alone))
                        << "source " << k + 1 << ": " << o.z[k] << " against " << alone;
                }
            }
        }
    }
}

// Lines of 1 to 3 half waves, Z0 50 to 600 (one crossed), at the lengths
// where the computed line relation is rounding (within some hundred steps
// of the length's last digit) and 1e-6 wavelengths away, between sources
// that keep the line's ratio and sources that do not. Agreeing sources
// are always answered (the limit exists); disagreeing ones are answered
// 1e-6 wavelengths away and may stop only where the rounding decides.
TEST_F(TiedPorts, LinesNearHalfWavesGiveTheLimitOrStopNamingTheLine)
{
    const std::vector<int> ulps = {-300, -100, -30, -10, -3, -1, 0, 1, 3, 10, 30, 100, 300};
    struct Line {
        double z0;
        int halves;
    };
    const std::vector<Line> lines = {{50.0, 1}, {300.0, 1}, {600.0, 2}, {-300.0, 3}, {75.0, 2}};
    for (const Line& line : lines) {
        for (const bool agree : {true, false}) {
            for (const int u : ulps)
                Check(Tied{line.z0, line.halves, u, 0.0, agree}, !agree);
            for (const double offset : {-1e-6, 1e-6})
                Check(Tied{line.z0, line.halves, 0, offset, agree}, false);
        }
    }
}

// Every length step of the last digit within 200 of a half wave, between
// agreeing sources of 50 and 600 ohm lines: none may scatter.
TEST_F(TiedPorts, EveryStepAroundAHalfWaveKeepsTheLimit)
{
    for (const double z0 : {50.0, 600.0})
        for (int u = -200; u <= 200; ++u)
            Check(Tied{z0, 1, u, 0.0, true}, false);
}

// Sources of other amplitudes never keep the ratio; single precision is
// held to the same limit.
TEST_F(TiedPorts, UnequalSourcesAndSinglePrecision)
{
    for (const int u : {-30, 0, 30}) {
        Check(Tied{50.0, 1, u, 0.0, true, false, 0.5}, true);
        Check(Tied{300.0, 2, u, 0.0, true, true}, false);
        Check(Tied{300.0, 1, u, 0.0, false, true}, true);
    }
    Check(Tied{50.0, 1, 0, 1e-6, true, false, 0.5}, false);
    Check(Tied{300.0, 1, 0, -1e-6, false, true}, false);
    // Sources 1e-5 apart: their difference drives the line's current, and
    // single precision rounds them to 1e-7 of it, too coarse for that
    // current; the run solves them again in double precision.
    for (const double offset : {-1e-6, 1e-6}) {
        Check(Tied{50.0, 1, 0, offset, true, true, 1.00001}, false);
        Check(Tied{600.0, 2, 0, offset, true, true, 1.00001}, false);
    }
}

// A line of length 0 between two driven ports shorts their sources, agree
// they or not; one from a driven port to a port without a source joins that
// port to the source and is answered: the source then feeds both dipoles
// (the model without the line, both fed by it).
TEST_F(TiedPorts, ZeroLengthLines)
{
    struct Case {
        const char* name;
        double z0;
        double amplitude;
        double phase;
    };
    const std::vector<Case> cases = {
        {"equal sources", 50.0, 1.0, 0.0},
        {"sources in antiphase", 50.0, 1.0, kPi},
        {"unequal sources", 300.0, 0.5, 0.3},
        {"crossed line", -600.0, 1.0, kPi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildDipoles(c.amplitude, c.phase);
        AddTie(c.z0, 0.0);
        const Both o = RunBoth();
        EXPECT_FALSE(o.kept);
        EXPECT_TRUE(NamesShortingLine(o)) << o.caption << " / " << o.notice;
        EXPECT_NE(o.notice.find("30 MHz"), std::string::npos) << o.notice;
    }

    const std::array<complexd, 2> both = Structure(1.0, 0.0, false);
    BuildDipoles(1.0, 0.0);
    second_->DeleteSource(10);
    AddTie(50.0, 0.0);
    const Both o = RunBoth();
    ASSERT_TRUE(o.kept) << o.caption << " / " << o.notice;
    const complexd expect = 1.0 / (both[0] + both[1]);
    EXPECT_LE(std::abs(o.z[0] - expect), 1e-6 * std::abs(expect))
        << o.z[0] << " against " << expect;
}

// Two driven ports tied through a port without a source, by two lines of
// a half wave each: the port's voltage is fixed twice over, and the
// current circulating through the two lines is rounding. The run stops
// naming one of them; 1e-6 wavelengths away both sources of the
// symmetric model get the same answer.
TEST_F(TiedPorts, TwoDrivenPortsTiedThroughAPassivePort)
{
    const double half = kLight / (2.0 * kF);
    for (const double phase : {0.0, kPi}) {
        for (const double offset : {0.0, -1e-6, 1e-6}) {
            SCOPED_TRACE("second source at phase " + std::to_string(phase) + ", lines " +
                         std::to_string(offset) + " wavelengths off a half wave");
            ClearModel();
            Wire* a = AddLinear({0.0, 0.0, -2.4}, {0.0, 0.0, 2.4}, 21, 0.001);
            Wire* p = AddLinear({2.5, 0.0, -2.4}, {2.5, 0.0, 2.4}, 21, 0.001);
            Wire* b = AddLinear({5.0, 0.0, -2.4}, {5.0, 0.0, 2.4}, 21, 0.001);
            AddSource(a, 10);
            AddSource(b, 10, SourceKind::Voltage, 1.0, phase);
            for (Wire* w : {a, p, b})
                AddLoad(w, 10, LoadKind::PortMarker, 0.0, 0.0);
            const double length = half + offset * kLight / kF;
            AddLine(SegmentCentre(a, 10), SegmentCentre(p, 10), 50.0, length);
            AddLine(SegmentCentre(p, 10), SegmentCentre(b, 10), 50.0, length);
            const Both o = RunBoth();
            if (offset == 0.0) {
                EXPECT_FALSE(o.kept) << o.z[0] << " " << o.z[1];
                EXPECT_EQ(o.caption, FailureText::TiedPorts);
                EXPECT_TRUE(o.notice.find("Line 1 ties") != std::string::npos ||
                            o.notice.find("Line 2 ties") != std::string::npos)
                    << o.notice;
                continue;
            }
            ASSERT_TRUE(o.kept) << o.caption << " / " << o.notice;
            EXPECT_LE(std::abs(o.z[0] - o.z[1]), 1e-6 * std::abs(o.z[0]))
                << o.z[0] << " " << o.z[1];
        }
    }
}

// Cases drawn at random: Z0 from 50 to 600 ohm (either sign), 1 to 4 half
// waves, within 300 steps of the last digit or up to 1e-4 wavelengths
// away, agreeing or not, in either precision. TIED_PORT_CASES sets how
// many (20 by default), TIED_PORT_SEED the seed.
TEST_F(TiedPorts, HeldOutTable)
{
    int count = 20;
    if (const char* n = std::getenv("TIED_PORT_CASES"))
        count = std::max(1, std::atoi(n));
    std::uint64_t seed = 120;
    if (const char* n = std::getenv("TIED_PORT_SEED"))
        seed = std::strtoull(n, nullptr, 10);
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int k = 0; k < count; ++k) {
        Tied c{50.0 * std::pow(12.0, unit(random)), 1 + static_cast<int>(4.0 * unit(random))};
        if (unit(random) < 0.25)
            c.z0 = -c.z0;
        const bool near = unit(random) < 0.6;
        if (near)
            c.ulps = static_cast<int>(600.0 * unit(random)) - 300;
        else
            c.offset = (unit(random) < 0.5 ? -1.0 : 1.0) * 1e-6 * std::pow(100.0, unit(random));
        c.agree = unit(random) < 0.5;
        c.single = unit(random) < 0.25;
        Check(c, near && !c.agree);
    }
}

}  // namespace tied_ports
