// Line-fed elements against a reference built without the line network:
// the element alone and the feed wire alone, each driven by a voltage source
// and filled at a tight quadrature tolerance, joined in the test by the
// lossless line's formula. Every answer a run keeps must lie within 2 % of
// that reference, or the run stops, with words naming the line where the
// line network is what makes the answer too sensitive to be shown.
#include "solver_fixture.h"

#include "line_fed_formula.h"

#include "engine/InputImpedance.h"
#include "engine/LinePorts.h"
#include "model/Circle.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace line_fed_reference {

using namespace solvertest;
using linefed::Formula;
using linefed::ResonantLength;

// The speed of light of the model's constants.
inline const double kLight = 1.0 / std::sqrt(kEpsilon0 * kMu0);
// The quadrature tolerance of the reference's fills, and of its check fill.
constexpr double kReferenceTolerance = 1e-9;
constexpr double kCheckTolerance = 1e-7;
// The Setup's tolerance, at which the line-fed models are run.
constexpr double kSetupTolerance = 1e-3;
// How far a kept answer may lie from the reference.
constexpr double kKeptError = 0.02;
// The reference is taken as determinate where its own estimated error,
// carried through the network, stays below this: a tenth of kKeptError.
constexpr double kReferenceError = 0.002;

// The radiating element at the far end of the line.
struct Element {
    bool loop;               // a circular loop in the xz plane; else a dipole along z
    double size;             // loop radius or dipole length, metres
    std::uint16_t segments;  // odd for a dipole: its port is the middle segment
    double wire;             // wire radius, metres
    int port = -1;           // the port segment of an off-centre-fed dipole
};

std::uint16_t PortSegment(const Element& e)
{
    if (e.port >= 0)
        return static_cast<std::uint16_t>(e.port);
    return e.loop ? std::uint16_t{0} : static_cast<std::uint16_t>(e.segments / 2);
}

// Where the source sits, and which kind it is.
struct Drive {
    bool current;    // a current source as an EX 6 card imports it (1 A behind 1 Mohm)
    bool onElement;  // on the element's port segment (the line runs to the feed wire, a
                     // stub); else on the feed wire
};

const char* DriveName(const Drive& d)
{
    if (d.current)
        return d.onElement ? "current source on the element's port"
                           : "current source on the feed wire";
    return d.onElement ? "voltage source on the element's port" : "voltage source on the feed wire";
}

// A line-fed model: the element, a lossless line of `z0` and `length`
// wavelengths, and a one-segment feed wire `feedLength` wavelengths long
// (along x = y = z) `feedDistance` wavelengths out on that diagonal, of
// radius a twentieth of its length. The tables put it on the negative side:
// on the positive side, where the quarter-wave sweep's feed wire lies (fed
// by a voltage only), a run of today lays a current source's temporary
// termination wire over it.
struct LineFed {
    Element element;
    double f;
    double z0;
    double length;  // wavelengths
    double feedLength = 1e-3;
    double feedDistance = -100.0;
    // The length as a user types it, in metres (0: `length` wavelengths).
    double metres = 0.0;
    // A lossy line: its attenuation in dB per 100 m at 1 MHz, ten times
    // that at 100 MHz (0: lossless).
    double lossDb = 0.0;
    // Run in single precision (the Setup's size threshold at 0).
    bool single = false;

    double Metres() const { return metres > 0.0 ? metres : length * kLight / f; }
};

std::string Describe(const LineFed& c)
{
    char text[320];
    std::snprintf(text, sizeof text,
                  "%s %g m, %d segments (port %d), wire %g mm, %.9g Hz, Z0 %g ohm, line %.10g m "
                  "(%.17g wavelengths)%s%s",
                  c.element.loop ? "loop of radius" : "dipole of length", c.element.size,
                  int{c.element.segments}, int{PortSegment(c.element)}, c.element.wire * 1e3, c.f,
                  c.z0, c.Metres(), c.Metres() * c.f / kLight,
                  c.lossDb > 0.0 ? (", lossy " + std::to_string(c.lossDb) + " dB/100 m").c_str()
                                 : "",
                  c.single ? ", single precision" : "");
    return text;
}

// The reference's line: the speed of light in the line's own terms, and
// the matched loss A(f) = a1 (f / f1)^m from two points of the curve
// (dB per 100 m), its impedance Z0 (1 - j alpha / beta), in long double.
constexpr long double kLineLight = 299792458.0L;

Formula Expect(const LineFed& c, complexd element, complexd feed, bool onElement)
{
    const long double pi = 3.141592653589793238462643383279502884L;
    const long double beta = 2.0L * pi * c.f / kLineLight;
    long double alpha = 0.0L;
    if (c.lossDb > 0.0) {
        const long double m = std::log10(10.0L) / std::log10(100.0L);  // 10 x from 1 to 100 MHz
        const long double db = c.lossDb * std::pow(c.f / 1e6L, m);
        alpha = db * std::log(10.0L) / 20.0L / 100.0L;
    }
    // A crossed line (Z0 below 0) turns the far end over, which leaves the
    // input impedance as it is.
    const long double z0 = std::abs(c.z0);
    const linefed::complexl zc =
        alpha == 0.0L ? linefed::complexl(z0, 0.0L) : z0 * linefed::complexl(1.0L, -alpha / beta);
    const long double l = c.Metres();
    return linefed::UniformNetwork(element, feed, zc, linefed::complexl(alpha * l, beta * l),
                                   onElement);
}

// The outcome of one run of the currents step.
using Outcome = solvertest::FirstSourceRun;

bool NamesTheLine(const Outcome& o) { return linefed::NamesTheLine(o.caption, o.notice); }

// The element's and the feed wire's own impedances at a frequency, as the
// reference takes them, with their estimated relative errors.
struct Parts {
    complexd element;
    complexd feed;
    double elementError;
    double feedError;
};

class LineFedReference : public SolverTest {
protected:
    void SetUp() override
    {
        SolverTest::SetUp();
        AppSettings.FrequencyUnitFactor = 1.0;
        std::snprintf(AppSettings.FrequencyUnitText, sizeof AppSettings.FrequencyUnitText, "Hz");
        AppSettings.QuadTolerance = kSetupTolerance;
    }

    static Wire* AddElement(const Element& e)
    {
        if (!e.loop)
            return AddLinear({0.0, 0.0, -0.5 * e.size}, {0.0, 0.0, 0.5 * e.size}, e.segments,
                             e.wire);
        const double r = e.size;
        auto w = std::make_unique<Circle>();
        w->SetSectionAndMaterial(e.segments, SectionKind::Circular, e.wire, 0.0, 0.0, 2.0, 1.0,
                                 0.0);
        w->SetByThreePoints(r, 0.0, 0.0, r * std::cos(2.0 * kPi / 3.0), 0.0,
                            r * std::sin(2.0 * kPi / 3.0), r * std::cos(4.0 * kPi / 3.0), 0.0,
                            r * std::sin(4.0 * kPi / 3.0), true);
        Wire* p = w.get();
        ModelWireList->Append(std::move(w));
        return p;
    }

    static Wire* AddFeed(const LineFed& c)
    {
        const double lambda = kLight / c.f;
        const double d = c.feedLength * lambda, x = c.feedDistance * lambda;
        const double to = x < 0.0 ? x - d : x + d;
        return AddLinear({x, x, x}, {to, to, to}, 1, 0.05 * d);
    }

    static WireSource* AddDrive(Wire* w, std::uint16_t segment, bool current)
    {
        if (!current)
            return AddSource(w, segment);
        WireSource* s = AddSource(w, segment, SourceKind::Current);
        s->ImpedanceKind = LoadKind::SeriesRL;
        s->R = 1e6;
        return s;
    }

    // Runs the currents step at f at the tolerance and reads the first
    // source's input impedance.
    Outcome Run(double f, double tolerance) { return RunFirstSource(f, tolerance); }

    // The element alone, driven by a voltage on its port segment.
    Outcome RunElement(const Element& e, double f, double tolerance)
    {
        ClearModel();
        AddSource(AddElement(e), PortSegment(e));
        return Run(f, tolerance);
    }

    Outcome RunFeed(const LineFed& c, double tolerance)
    {
        ClearModel();
        AddSource(AddFeed(c), 0);
        return Run(c.f, tolerance);
    }

    // The line-fed model of `c` with the source of `d`.
    Outcome RunLineFed(const LineFed& c, const Drive& d)
    {
        ClearModel();
        Wire* element = AddElement(c.element);
        Wire* feed = AddFeed(c);
        const std::uint16_t port = PortSegment(c.element);
        AddDrive(d.onElement ? element : feed, d.onElement ? port : 0, d.current);
        AddLoad(feed, 0, LoadKind::PortMarker, 0.0, 0.0);
        AddLoad(element, port, LoadKind::PortMarker, 0.0, 0.0);
        AddLine(SegmentCentre(feed, 0), SegmentCentre(element, port), c.z0, c.Metres());
        if (c.lossDb > 0.0)
            ModelTransLineList->Head()->Loss = {c.lossDb, 1e6, 10.0 * c.lossDb, 100e6};
        ValidateLinePorts(*ModelWireList, *ModelTransLineList, AppSettings);
        EXPECT_EQ(ModelTransLineList->ActiveCount, 1);
        const std::uint16_t threshold = AppSettings.SizeThreshold;
        if (c.single)
            AppSettings.SizeThreshold = 0;
        const Outcome o = Run(c.f, kSetupTolerance);
        AppSettings.SizeThreshold = threshold;
        return o;
    }

    // The element's impedance at f as the reference takes it. A small loop
    // (k r below 2e-3) holds too few digits at f to be solved there: it is
    // solved where k r is 2e-3 and scaled, its reactance with the frequency
    // and its radiation resistance with its fourth power; what that leaves
    // out is of the order of (k r)^2 = 4e-6 relative, and the same loop
    // scaled from k r of 1e-3 measures it with the rounding of the fill.
    // Otherwise it is solved at f, its error measured against a fill at
    // kCheckTolerance.
    void ElementPart(const Element& e, double f, Parts& p)
    {
        const double kr = 2.0 * kPi * f / kLight * e.size;
        if (e.loop && kr < 2e-3) {
            const auto scaled = [&](double at) {
                const Outcome o = RunElement(e, at, kReferenceTolerance);
                EXPECT_TRUE(o.kept) << o.notice;
                const double q = f / at;
                return complexd(o.z.real() * q * q * q * q, o.z.imag() * q);
            };
            const double fa = f * 2e-3 / kr, fb = f * 1e-3 / kr;
            p.element = scaled(fa);
            p.elementError = std::abs(scaled(fb) - p.element) / std::abs(p.element);
            return;
        }
        const Outcome tight = RunElement(e, f, kReferenceTolerance);
        EXPECT_TRUE(tight.kept) << tight.notice;
        const Outcome check = RunElement(e, f, kCheckTolerance);
        EXPECT_TRUE(check.kept) << check.notice;
        p.element = tight.z;
        p.elementError = std::abs(check.z - tight.z) / std::abs(tight.z);
    }

    Parts Reference(const LineFed& c)
    {
        Parts p;
        ElementPart(c.element, c.f, p);
        const Outcome tight = RunFeed(c, kReferenceTolerance);
        EXPECT_TRUE(tight.kept) << tight.notice;
        const Outcome check = RunFeed(c, kCheckTolerance);
        p.feed = tight.z;
        p.feedError = std::abs(check.z - tight.z) / std::abs(tight.z);
        return p;
    }

    // The element alone and the feed wire alone run at the Setup's
    // tolerance: whether both are kept, and their errors against the
    // reference.
    struct Alone {
        bool kept = false;
        double elementError = std::numeric_limits<double>::infinity();
        double feedError = std::numeric_limits<double>::infinity();
    };

    Alone RunAlone(const LineFed& c, const Parts& p)
    {
        const Outcome e = RunElement(c.element, c.f, kSetupTolerance);
        const Outcome f = RunFeed(c, kSetupTolerance);
        Alone a;
        a.kept = e.kept && f.kept;
        if (e.kept)
            a.elementError = std::abs(e.z - p.element) / std::abs(p.element);
        if (f.kept)
            a.feedError = std::abs(f.z - p.feed) / std::abs(p.feed);
        return a;
    }

    // The reference's own estimated error at the source.
    static double ReferenceError(const Formula& r, const Parts& p)
    {
        return r.elementGain * p.elementError + r.feedGain * p.feedError;
    }

    // Judges one line-fed run by the reference: a kept answer lies within
    // kKeptError of it; where the element and the feed wire alone are kept,
    // a stop says it is the resonance of the line with the feed, and there
    // is none where the network carries their errors into the answer by
    // less than 2 each and to less than 1.5 % in all (the error then needs
    // no stop), at every length of the line. Prints the row.
    void Judge(const LineFed& c, const Drive& d, const Parts& p, const Alone& alone,
               const Outcome& o)
    {
        const Formula r = Expect(c, p.element, p.feed, d.onElement);
        SCOPED_TRACE(Describe(c) + ", " + DriveName(d));
        const double off = o.kept ? std::abs(o.z - r.zin) / std::abs(r.zin) : 0.0;
        std::printf("%s, %s: reference %.7g %+.7g j (gains %.3g, %.3g): %s", Describe(c).c_str(),
                    DriveName(d), r.zin.real(), r.zin.imag(), r.elementGain, r.feedGain,
                    o.kept ? "kept" : "stopped");
        if (o.kept)
            std::printf(" %.7g %+.7g j (%.3g %%)\n", o.z.real(), o.z.imag(), 100.0 * off);
        else
            std::printf(" \"%s\"\n", o.caption.c_str());
        if (o.kept) {
            EXPECT_LE(off, kKeptError)
                << o.z << " against the reference " << r.zin << " (" << 100.0 * off << " % off)";
        } else if (alone.kept) {
            EXPECT_TRUE(NamesTheLine(o))
                << "a stop the line network causes says it is the resonance of the line with the "
                   "feed: "
                << o.caption << " / " << o.notice;
        }
        const double carried = r.elementGain * alone.elementError + r.feedGain * alone.feedError;
        if (alone.kept && r.elementGain < 2.0 && r.feedGain < 2.0 && carried < 0.015) {
            EXPECT_TRUE(o.kept) << "stopped where the error needs no stop (gains " << r.elementGain
                                << ", " << r.feedGain << ", the parts' errors "
                                << alone.elementError << ", " << alone.feedError
                                << "): " << o.notice;
        }
    }

    // A voltage and a current source at the same place see the same
    // network: the same verdict, and kept, the same impedance.
    static void Compare(const LineFed& c, const Drive& place, const Outcome& byVoltage,
                        const Outcome& byCurrent)
    {
        SCOPED_TRACE(Describe(c) + ", on " + (place.onElement ? "the element" : "the feed wire"));
        EXPECT_EQ(byCurrent.kept, byVoltage.kept)
            << "voltage source: " << (byVoltage.kept ? "kept" : byVoltage.notice)
            << "; current source: " << (byCurrent.kept ? "kept" : byCurrent.notice);
        if (byCurrent.kept && byVoltage.kept) {
            EXPECT_LE(std::abs(byCurrent.z - byVoltage.z), 1e-6 * std::abs(byVoltage.z))
                << "current source " << byCurrent.z << ", voltage source " << byVoltage.z;
        }
    }

    // Runs every length of `lengths` on the setting `base` with every drive
    // of `drives` and judges each run; where `compare` is set, the drives
    // are run in pairs, the voltage and the current source at each place,
    // and compared. A length that is negative is a factor on the line-feed
    // resonance's length (-1: at it). Lengths where the reference is not
    // determinate to kReferenceError are left out (named in the log).
    void RunTable(const LineFed& base, const std::vector<double>& lengths,
                  const std::vector<Drive>& drives, bool compare)
    {
        const Parts p = Reference(base);
        const Alone alone = RunAlone(base, p);
        const double resonance = ResonantLength(p.element, p.feed, base.z0);
        for (const double length : lengths) {
            LineFed c = base;
            c.length = length < 0.0 ? -length * resonance : length;
            for (const Drive& d : drives) {
                const Formula r = Expect(c, p.element, p.feed, d.onElement);
                if (ReferenceError(r, p) > kReferenceError) {
                    std::printf("%s, %s: reference not determinate (%.2g), left out\n",
                                Describe(c).c_str(), DriveName(d), ReferenceError(r, p));
                    continue;
                }
                const Outcome o = RunLineFed(c, d);
                Judge(c, d, p, alone, o);
                if (compare) {
                    const Drive other{!d.current, d.onElement};
                    const Outcome o2 = RunLineFed(c, other);
                    Judge(c, other, p, alone, o2);
                    Compare(c, d, d.current ? o2 : o, d.current ? o : o2);
                }
            }
        }
    }
};

// The settings of the designed table: small loops at 1 to 5 kHz (the
// second, of 0.5 milliohm, shows a small absolute error as a large one; the
// third and fourth as the reproducers of a current-fed loop near the
// quarter wave and of a current source on the loop's port with a stub),
// a dipole of 0.01 wavelength at 1 kHz, the 5 m dipole at 375 kHz of the
// line-feed resonance reproducer, a loop of 0.016 wavelength at 2 MHz and a
// loop and a dipole at 30 MHz.
const std::vector<LineFed> kSettings = {
    {{true, 0.1, 24, 1e-3}, 1e3, 95.0, 0.0},
    {{true, 0.02, 8, 1e-3}, 1.5e3, 120.0, 0.0},
    {{true, 0.05, 12, 5e-4}, 5e3, 300.0, 0.0},
    {{true, 0.0274, 14, 1.078e-3}, 5.06e3, 410.5, 0.0, 1e-6},
    {{false, 3000.0, 21, 0.01}, 1e3, 150.0, 0.0},
    {{false, 5.0348, 43, 8.887e-4}, 375e3, 448.76, 0.0},
    {{true, 0.5, 24, 1e-3}, 2e6, 200.0, 0.0},
    {{true, 0.2, 20, 1e-3}, 30e6, 600.0, 0.0},
    {{false, 0.5, 21, 1e-3}, 30e6, 100.0, 0.0},
};

// Lengths away from the line-feed resonance, across the quarter wave.
const std::vector<double> kLengths = {0.01, 0.1, 0.2, 0.2498, 0.25, 0.2502, 0.35, 0.49};
// Lengths at and around the line-feed resonance (factors on its length).
const std::vector<double> kResonantLengths = {-(1.0 - 1e-3), -(1.0 - 1e-5), -1.0, -(1.0 + 1e-5),
                                              -(1.0 + 1e-3)};

const Drive kVoltageOnFeed{false, false};
const Drive kVoltageOnElement{false, true};
const Drive kCurrentOnFeed{true, false};
const Drive kCurrentOnElement{true, true};

// A voltage source on the feed wire, away from the resonance: what was
// right before stays right.
TEST_F(LineFedReference, VoltageSourceOnTheFeedWireAwayFromTheResonance)
{
    for (const LineFed& s : kSettings)
        RunTable(s, kLengths, {kVoltageOnFeed}, false);
}

// A voltage source on the element's port, the line running to the feed
// wire as a stub: kept within 2 %, and stopped only where the error needs
// it, in words naming the line.
TEST_F(LineFedReference, VoltageSourceOnTheElementStopsOnlyWhereTheErrorNeedsIt)
{
    for (const LineFed& s : kSettings)
        RunTable(s, kLengths, {kVoltageOnElement}, false);
}

// A current source gives the network's impedance and verdict as a voltage
// source at the same place does, on the feed wire and on the element's
// port (a segment that also carries the line), at every frequency.
TEST_F(LineFedReference, CurrentSourceMatchesVoltageSource)
{
    for (const LineFed& s : kSettings)
        RunTable(s, kLengths, {kVoltageOnFeed, kVoltageOnElement}, true);
}

// At and around the line-feed resonance the answer moves by a large factor
// for a small error of the fill: kept only within 2 % of the reference,
// else stopped in words naming the line; by either kind of source alike.
TEST_F(LineFedReference, LineFeedResonanceWithinTwoPercentOrStoppedNamingTheLine)
{
    for (const LineFed& s : kSettings)
        RunTable(s, kResonantLengths, {kVoltageOnFeed, kVoltageOnElement}, true);
}

// Lines of a half and of a whole wavelength, as a user enters them (c / 2f
// and c / f), and within 1e-12 to 1e-3 (relative) of those lengths: the
// line's admittances grow without bound there (y12 = j Y0 / sin bl), and
// the network's answer, the far part itself in parallel with the source's
// gap, is formed from their difference. Kept only within 2 % of the
// reference, else stopped in words naming the line; by either kind of
// source alike, on the feed wire and on the element's port. Within 1e-12
// of those lengths a stop is allowed (the lines' admittances rounded leave
// the answer no digits there); elsewhere the usual rule holds. Before the
// network counted that rounding, lines of exactly 0.5 and 1 wavelength kept
// answers 2 % (a 2 MHz loop) to 1500 % (a 0.5 m dipole at 30 MHz) off.
const std::vector<double> kHalfWaveLengths = {
    0.5 * (1.0 - 1e-3),  0.5 * (1.0 - 1e-6),  0.5 * (1.0 - 1e-9),
    0.5 * (1.0 - 1e-12), 0.5 * (1.0 - 1e-14), 0.5,
    0.5 * (1.0 + 1e-14), 0.5 * (1.0 + 1e-12), 0.5 * (1.0 + 1e-9),
    0.5 * (1.0 + 1e-6),  0.5 * (1.0 + 1e-3),  1.0 - 1e-3,
    1.0 - 1e-9,          1.0 - 1e-12,         1.0,
    1.0 + 1e-12,         1.0 + 1e-6};

TEST_F(LineFedReference, HalfAndWholeWaveLinesWithinTwoPercentOrStoppedNamingTheLine)
{
    for (const LineFed& s : kSettings)
        RunTable(s, kHalfWaveLengths, {kVoltageOnFeed, kVoltageOnElement}, true);
}

// The same settings run in single precision (the Setup's size threshold
// below the model) with lines near and at a half and a whole wavelength:
// the port system is formed in double precision in every run, so these are
// kept within 2 % of the reference (or stopped at the line-feed resonance)
// as a double-precision run is. A network summed in single precision kept
// the 0.5 m dipole at 30 MHz through 0.4999995 wavelength of 100 ohm line
// 38 % off, and the 3 km dipole 1e-4 from the half wave 6.5 % off.
TEST_F(LineFedReference, SinglePrecisionRunsNearHalfWavesKeepTheReference)
{
    const std::vector<double> lengths = {0.5 * (1.0 - 1e-4), 0.4999995,  0.5,
                                         0.5 * (1.0 + 1e-4), 1.0 - 1e-9, 1.0};
    for (LineFed s : kSettings) {
        s.single = true;
        RunTable(s, lengths, {kVoltageOnFeed, kVoltageOnElement}, true);
    }
}

// The loop of radius 0.1 m, 96 segments of 1 mm wire, at 1 kHz, fed by a
// 50 ohm line from a feed wire a thousandth of a wavelength long 100
// wavelengths out, over 61 lengths within 0.3 % of the quarter wave: the
// loop alone is kept (0.7 % off), and no length stops where the network
// carries the loop's error into the answer by less than 2.
TEST_F(LineFedReference, QuarterWaveSweepStopsOnlyWhereTheErrorNeedsIt)
{
    LineFed base{{true, 0.1, 96, 1e-3}, 1e3, 50.0, 0.25, 1e-3, 100.0};
    const Parts p = Reference(base);
    const Alone alone = RunAlone(base, p);
    EXPECT_TRUE(alone.kept);
    EXPECT_LT(alone.elementError, 0.01);
    for (int k = -30; k <= 30; ++k) {
        LineFed c = base;
        c.length = 0.25 * (1.0 + 1e-4 * k);
        const Formula r = Expect(c, p.element, p.feed, false);
        if (ReferenceError(r, p) > kReferenceError) {
            std::printf("%s: reference not determinate (%.2g), left out\n", Describe(c).c_str(),
                        ReferenceError(r, p));
            continue;
        }
        Judge(c, kVoltageOnFeed, p, alone, RunLineFed(c, kVoltageOnFeed));
    }
}

// Line-fed models drawn at random over the ranges (a fixed seed; none of
// them looked at while the rule was set): loops of radius 0.02 to 1 m
// (at most 0.15 wavelength) and dipoles of 0.01 to 0.6 wavelength, 1 kHz
// to 30 MHz, Z0 95 to 600 ohm, feed wires of 1e-6 to 1e-2 wavelength, line
// lengths over 0.01 to 0.5 wavelength, within 1 % of the quarter wave and
// within 1e-9 to 1e-3 (relative) of the line-feed resonance, each by a
// voltage and a current source at a place drawn. LINE_REF_CASES sets how
// many (40 by default; a longer run for local use).
TEST_F(LineFedReference, HeldOutTable)
{
    int count = 40;
    if (const char* n = std::getenv("LINE_REF_CASES"))
        count = std::max(1, std::atoi(n));
    std::mt19937_64 random(1080457);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto logUniform = [&](double lo, double hi) {
        return lo * std::pow(hi / lo, unit(random));
    };
    for (int k = 0; k < count; ++k) {
        LineFed c;
        c.f = logUniform(1e3, 30e6);
        const double lambda = kLight / c.f;
        c.element.loop = k % 3 != 2;
        if (c.element.loop) {
            c.element.size = std::min(logUniform(0.02, 1.0), 0.15 * lambda);
            c.element.segments = static_cast<std::uint16_t>(8 + unit(random) * 33);
            const double segment = 2.0 * kPi * c.element.size / c.element.segments;
            c.element.wire = std::min(logUniform(2e-4, 2e-3), segment / 1.5);
        } else {
            c.element.size = logUniform(0.01, 0.6) * lambda;
            c.element.segments = static_cast<std::uint16_t>(11 + 2 * int(unit(random) * 11));
            const double segment = c.element.size / c.element.segments;
            c.element.wire = segment / logUniform(2.0, 50.0);
        }
        c.z0 = 95.0 + unit(random) * 505.0;
        c.feedLength = logUniform(1e-6, 1e-2);
        const Drive place{false, unit(random) < 0.5};
        const int kind = (k / 3) % 3;
        const double draw = unit(random);
        double length;
        if (kind == 0)
            length = 0.01 + 0.49 * draw;  // anywhere
        else if (kind == 1)
            length = 0.25 * (1.0 + 0.01 * (2.0 * draw - 1.0));  // near the quarter wave
        else
            length = -(1.0 + (draw < 0.5 ? -1.0 : 1.0) * std::pow(10.0, -9.0 + 6.0 * unit(random)));
        RunTable(c, {length}, {place}, true);
    }
}

// Line-fed models drawn at random (another seed) as the held-out table
// draws them, with lines of one or two half wavelengths within 1e-16 to
// 1e-8 (relative) of them: kept within 2 % of the reference, else stopped
// naming the line, by either kind of source alike; a stop is allowed within
// 1e-10 of the length, where the lines' admittances exceed the answer's by
// some 1e10 and more. HALF_REF_CASES sets how many (24 by default).
TEST_F(LineFedReference, HalfWaveHeldOutTable)
{
    int count = 24;
    if (const char* n = std::getenv("HALF_REF_CASES"))
        count = std::max(1, std::atoi(n));
    std::mt19937_64 random(5205021);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto logUniform = [&](double lo, double hi) {
        return lo * std::pow(hi / lo, unit(random));
    };
    for (int k = 0; k < count; ++k) {
        LineFed c;
        c.f = logUniform(1e3, 30e6);
        const double lambda = kLight / c.f;
        c.element.loop = k % 2 == 0;
        if (c.element.loop) {
            c.element.size = std::min(logUniform(0.02, 1.0), 0.15 * lambda);
            c.element.segments = static_cast<std::uint16_t>(8 + unit(random) * 33);
            const double segment = 2.0 * kPi * c.element.size / c.element.segments;
            c.element.wire = std::min(logUniform(2e-4, 2e-3), segment / 1.5);
        } else {
            c.element.size = logUniform(0.01, 0.6) * lambda;
            c.element.segments = static_cast<std::uint16_t>(11 + 2 * int(unit(random) * 11));
            const double segment = c.element.size / c.element.segments;
            c.element.wire = segment / logUniform(2.0, 50.0);
        }
        c.z0 = 95.0 + unit(random) * 505.0;
        c.feedLength = logUniform(1e-6, 1e-2);
        const Drive place{false, unit(random) < 0.5};
        const double halves = unit(random) < 0.5 ? 1.0 : 2.0;
        const double sign = unit(random) < 0.5 ? -1.0 : 1.0;
        const double length = 0.5 * halves * (1.0 + sign * logUniform(1e-16, 1e-8));
        RunTable(c, {length}, {place}, true);
    }
}

// Lines of 0.5, 1 and 1.5 wavelengths typed at round frequencies (c / 2f
// with c = 299,792,458 m/s has at most 9 significant digits there: the
// length typed is the program's half wave) and within 1e-16 to 1e-3
// (relative) of them, from 3.5 to 50 MHz: a small loop, a half-wave dipole,
// the same fed off centre and a full-wave dipole (loads from some 5 to
// 5,000 ohm) on lines of 50 to 600 ohm, lossless and lossy, by a voltage and
// a current source on the feed wire and on the element's port, in double
// and single precision. Every answer is kept within 2 % of the reference:
// a lossless line's admittances do not exist at n half waves, and a network
// formed from them stopped or kept answers 0.2 % to 1500 % off there.
const std::vector<double> kRoundFrequencies = {3.5e6, 7e6, 14e6, 28e6, 50e6};
const std::vector<double> kHalfWaveOffsets = {0.0, -1e-16, 1e-12, -1e-8, 1e-5, -1e-3};

// The elements at wavelength `lambda`.
std::vector<Element> RoundElements(double lambda)
{
    return {
        {true, 1e-3 * lambda, 12, 1e-4 * lambda},
        {false, 0.48 * lambda, 21, 1e-4 * lambda},
        {false, 0.48 * lambda, 21, 1e-4 * lambda, 3},
        {false, 0.98 * lambda, 21, 2e-5 * lambda},
    };
}

// A line of `halves` half waves at f, typed as the user types it (metres
// to 9 significant digits), times 1 + `offset`.
double TypedHalfWaves(double f, double halves, double offset)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", halves * 299792458.0 / (2.0 * f));
    return std::strtod(text, nullptr) * (1.0 + offset);
}

TEST_F(LineFedReference, RoundFrequencyLinesAtWholeHalfWavesKeepTheReference)
{
    const std::vector<double> z0s = {50.0, 600.0, 450.0, 75.0, 300.0};
    int index = 0;
    for (const double f : kRoundFrequencies) {
        for (const Element& e : RoundElements(kLight / f)) {
            LineFed base{e, f, z0s[index % z0s.size()], 0.5};
            base.lossDb = index % 2 == 1 ? 1.0 : 0.0;
            const Drive place{false, index % 3 == 2};
            ++index;
            const Parts p = Reference(base);
            const Alone alone = RunAlone(base, p);
            for (const double halves : {1.0, 2.0, 3.0}) {
                for (const double offset : kHalfWaveOffsets) {
                    LineFed c = base;
                    c.metres = TypedHalfWaves(f, halves, offset);
                    const Formula r = Expect(c, p.element, p.feed, place.onElement);
                    if (ReferenceError(r, p) > kReferenceError) {
                        std::printf("%s: reference not determinate (%.2g), left out\n",
                                    Describe(c).c_str(), ReferenceError(r, p));
                        continue;
                    }
                    const Outcome byVoltage = RunLineFed(c, place);
                    const Outcome byCurrent = RunLineFed(c, {true, place.onElement});
                    Judge(c, place, p, alone, byVoltage);
                    Judge(c, {true, place.onElement}, p, alone, byCurrent);
                    Compare(c, place, byVoltage, byCurrent);
                    c.single = true;
                    const Outcome single = RunLineFed(c, {halves == 2.0, place.onElement});
                    Judge(c, {halves == 2.0, place.onElement}, p, alone, single);
                    // A single-precision run is judged as a double one.
                    EXPECT_EQ(single.kept, byVoltage.kept) << single.notice << byVoltage.notice;
                }
            }
        }
    }
}

// The off-centre-fed dipole of 20.56 m (21 segments, fed at segment 2)
// through a 50 ohm line typed as half a wavelength at 7 MHz (21.413747 m)
// from a one-segment feed wire, swept across 7 MHz (6.8 to 7.2 MHz, and
// within 1e-9 of 7 MHz): every frequency kept within 2 % of the reference,
// in double and single precision.
TEST_F(LineFedReference, SweepAcrossTheHalfWaveFrequencyKeepsEveryFrequency)
{
    for (const double f :
         {6.8e6, 6.9e6, 7e6 * (1.0 - 1e-9), 7e6, 7e6 * (1.0 + 1e-9), 7.1e6, 7.2e6}) {
        LineFed c{{false, 20.56, 21, 1e-3, 1}, f, 50.0, 0.5, 0.086 * f / kLight};
        c.metres = 21.413747;
        const Parts p = Reference(c);
        const Alone alone = RunAlone(c, p);
        for (const bool single : {false, true}) {
            c.single = single;
            Judge(c, kVoltageOnFeed, p, alone, RunLineFed(c, kVoltageOnFeed));
            Judge(c, kCurrentOnFeed, p, alone, RunLineFed(c, kCurrentOnFeed));
        }
    }
}

// Line-fed models drawn at random over ranges the tables above do not
// take: other round frequencies (1.8 to 144 MHz), loops of 5e-4 to 5e-3
// wavelength radius and dipoles of 0.3 to 1.2 wavelength fed anywhere along
// them, Z0 50 to 600 ohm (a quarter of the lines crossed), lossless or lossy (0.3 to 3 dB per 100 m
// at 1 MHz), lines of 1 to 3 half waves typed at those frequencies and exactly so or within 1e-16
// to 1e-3 of them, each source kind and place, double or single precision: every answer kept within
// 2 % of the reference or stopped at the resonance of the line with the feed where the error needs
// it. ROUND_REF_CASES sets how many (16 by default), ROUND_REF_SEED the seed.
TEST_F(LineFedReference, RoundFrequencyHeldOutTable)
{
    int count = 16;
    if (const char* n = std::getenv("ROUND_REF_CASES"))
        count = std::max(1, std::atoi(n));
    std::uint64_t seed = 1;
    if (const char* n = std::getenv("ROUND_REF_SEED"))
        seed = std::strtoull(n, nullptr, 10);
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto logUniform = [&](double lo, double hi) {
        return lo * std::pow(hi / lo, unit(random));
    };
    const std::vector<double> rounds = {1.8e6, 3.6e6,  5e6,  10e6, 10.1e6, 18e6,
                                        21e6,  24.9e6, 30e6, 70e6, 144e6};
    for (int k = 0; k < count; ++k) {
        LineFed c;
        c.f = rounds[static_cast<std::size_t>(unit(random) * rounds.size()) % rounds.size()];
        const double lambda = kLight / c.f;
        c.element.loop = unit(random) < 0.25;
        if (c.element.loop) {
            c.element.size = logUniform(5e-4, 5e-3) * lambda;
            c.element.segments = static_cast<std::uint16_t>(8 + unit(random) * 13);
            c.element.wire = c.element.size * logUniform(0.005, 0.05);
        } else {
            c.element.size = (0.3 + 0.9 * unit(random)) * lambda;
            c.element.segments = static_cast<std::uint16_t>(11 + 2 * int(unit(random) * 10));
            c.element.port = static_cast<int>(unit(random) * c.element.segments);
            c.element.wire = c.element.size / c.element.segments / logUniform(5.0, 100.0);
        }
        c.z0 = (unit(random) < 0.25 ? -1.0 : 1.0) * (50.0 + unit(random) * 550.0);
        c.lossDb = unit(random) < 0.5 ? 0.0 : logUniform(0.3, 3.0);
        c.feedLength = logUniform(1e-4, 1e-2);
        const double halves = 1.0 + std::floor(unit(random) * 3.0);
        const double draw = unit(random);
        const double offset = draw < 0.3 ? 0.0
                                         : (unit(random) < 0.5 ? -1.0 : 1.0) *
                                               std::pow(10.0, -16.0 + 13.0 * unit(random));
        c.metres = TypedHalfWaves(c.f, halves, offset);
        c.single = unit(random) < 0.5;
        const Drive d{unit(random) < 0.5, unit(random) < 0.5};
        SCOPED_TRACE("case " + std::to_string(k) + " of seed " + std::to_string(seed));
        const Parts p = Reference(c);
        const Formula r = Expect(c, p.element, p.feed, d.onElement);
        if (ReferenceError(r, p) > kReferenceError) {
            std::printf("%s, %s: reference not determinate (%.2g), left out\n", Describe(c).c_str(),
                        DriveName(d), ReferenceError(r, p));
            continue;
        }
        Judge(c, d, p, RunAlone(c, p), RunLineFed(c, d));
    }
}

}  // namespace line_fed_reference
