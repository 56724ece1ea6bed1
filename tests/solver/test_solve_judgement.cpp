// How a currents step judges its solves: by the probe formed before the
// factorisation (SolveProbe: the error of a solve with the factors, and how
// far the fill's rounding moves the currents), in the precision of the run,
// with a retry in double precision for a single-precision solve that lost
// its digits; and the models it refuses before the fill.
#include "solver_fixture.h"

#include "engine/InputImpedance.h"
#include "engine/LinePorts.h"
#include "engine/LinearSolve.h"
#include "model/Circle.h"
#include "solver/MatrixMemory.h"
#include "solver/RoundingNoise.h"
#include "solver/SolverSteps.h"

#include <cmath>
#include <complex>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace solvertest;

// A 40 x 40 system: random entries with a dominant diagonal, or the
// product of random 40 x 39 and 39 x 40 factors (rank 39), computed in
// double precision and stored in the precision of C.
template <class C>
std::vector<C> JudgedMatrix(bool deficient, unsigned seed)
{
    constexpr int n = 40;
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    std::vector<C> z(std::size_t{n} * n);
    if (!deficient) {
        for (int m = 0; m < n; ++m)
            for (int k = 0; k < n; ++k)
                z[ZIndex(m, k, n)] = C(complexd(d(gen), d(gen)) + (m == k ? n : 0.0));
        return z;
    }
    std::vector<complexd> a(std::size_t{n} * (n - 1)), b(std::size_t{n} * (n - 1));
    for (auto& e : a)
        e = complexd(d(gen), d(gen));
    for (auto& e : b)
        e = complexd(d(gen), d(gen));
    for (int m = 0; m < n; ++m)
        for (int k = 0; k < n; ++k) {
            complexd sum = 0.0;
            for (int j = 0; j < n - 1; ++j)
                sum += a[std::size_t(k) * (n - 1) + j] * b[std::size_t(j) * n + m];
            z[ZIndex(m, k, n)] = C(sum);
        }
    return z;
}

// The probe's figures of JudgedMatrix; infinite where the factorisation
// fails.
template <class C>
typename SolveProbe<C>::Figures JudgedFigures(bool deficient, unsigned seed)
{
    constexpr int n = 40;
    std::vector<C> lu = JudgedMatrix<C>(deficient, seed);
    std::vector<std::int32_t> pivots(n);
    SolveProbe<C> probe;
    probe.Form(lu.data(), n);
    if (!LuFactor(lu.data(), n, pivots.data()).Ok())
        return {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    return probe.Judge(lu.data(), n, pivots.data(), n);
}

// A sound matrix solves the probe in either precision far below the bound,
// and an element error of relative size u moves its solution by a few u; a
// matrix of deficient rank is refused in both.
TEST(SolveJudgement, ProbeKeepsSoundAndRefusesDeficientSystems)
{
    for (unsigned seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE(seed);
        const auto soundDouble = JudgedFigures<complexd>(false, seed);
        const auto soundSingle = JudgedFigures<complexf>(false, seed);
        EXPECT_LT(soundDouble.Solve, 1e-14);
        EXPECT_LT(soundSingle.Solve, 1e-5);
        EXPECT_GT(soundDouble.Spread, 0.01);
        EXPECT_LT(soundDouble.Spread, 10.0);
        EXPECT_NEAR(soundSingle.Spread, soundDouble.Spread, 1e-3 * soundDouble.Spread);
        EXPECT_GT(JudgedFigures<complexd>(true, seed).Solve, kMaxSolutionError);
        EXPECT_GT(JudgedFigures<complexf>(true, seed).Solve, kMaxSingleSolutionError);
        EXPECT_GT(JudgedFigures<complexd>(true, seed).Spread, 1e10);
    }
}

// Only the unknowns of the part count: an error outside it, however large,
// leaves the figures alone.
TEST(SolveJudgement, ProbeCountsThePartOnly)
{
    // Block diagonal: a sound 2 x 2 block, then a 2 x 2 block of rank 1.
    const int n = 4;
    std::vector<complexd> z(16, 0.0);
    z[ZIndex(0, 0, n)] = 2.0;
    z[ZIndex(1, 0, n)] = 1.0;
    z[ZIndex(0, 1, n)] = 1.0;
    z[ZIndex(1, 1, n)] = 3.0;
    z[ZIndex(2, 2, n)] = 0.1;
    z[ZIndex(3, 2, n)] = 0.3;
    z[ZIndex(2, 3, n)] = 0.7;
    z[ZIndex(3, 3, n)] = 2.1;
    std::vector<std::int32_t> pivots(n);
    SolveProbe<complexd> part, whole;
    part.Form(z.data(), n);
    whole.Form(z.data(), n);
    const SolveStatus f = LuFactor(z.data(), n, pivots.data());
    ASSERT_TRUE(f.Ok()) << "rounding leaves the second block a nonzero pivot";
    const auto sound = part.Judge(z.data(), n, pivots.data(), 2);
    EXPECT_LT(sound.Solve, 1e-15);
    EXPECT_LT(sound.Spread, 10.0);
    EXPECT_GT(whole.Judge(z.data(), n, pivots.data(), 4).Solve, 1e-2);
}

// The stop rule of a refilled solve, in units of the largest current (the
// limit kMaxRefilledError). Fills that agree exactly (two solves of one
// matrix lie 0 apart) are kept with both solves near their own limit;
// fills whose measured difference alone passes the limit stop as a model
// too small for its wavelength; a difference within the limit that the
// solves' errors may hide more of stops for the solve's precision.
TEST(SolveJudgement, RefilledSolveKeepsWhatTheFillsShow)
{
    struct Case {
        const char* name;
        double difference;  // the two solves' measured difference
        double solve;       // the check solve's own error
        double solves;      // both solves' errors, summed
        double gain;
        double rounding;
        RefilledFills verdict;
    };
    const double limit = kMaxRefilledError;
    const double own = kMaxSolutionError;
    const Case cases[] = {
        {"fills at a tenth of the limit", 0.1 * limit, 0.0, 0.0, 1.0, 0.0, RefilledFills::Kept},
        {"fills that agree exactly, solves near their own limit", 0.0, 0.95 * own, 1.9 * own, 1.0,
         0.9 * own, RefilledFills::Kept},
        {"fills that truly disagree", 1.5 * limit, 0.01 * limit, 0.02 * limit, 1.0, 0.0,
         RefilledFills::Disagree},
        {"fills past the limit by the gain", 0.6 * limit, 0.0, 0.0, 2.0, 0.0,
         RefilledFills::Disagree},
        {"fills and rounding past together", 0.6 * limit, 0.0, 0.0, 1.0, 0.5 * limit,
         RefilledFills::Disagree},
        {"fills within, the solves' errors hiding more", 0.8 * limit, 0.2 * limit, 0.4 * limit, 1.0,
         0.0, RefilledFills::Unshown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double largest = 3.7;
        EXPECT_EQ(RefilledSolveKept(c.difference * largest, c.solve * largest, c.solves * largest,
                                    c.gain, c.rounding * largest, largest),
                  c.verdict);
    }
}

// Drawn (fixed seed): fills, solves' errors and their signs over the range
// about the limit. Two solves of one matrix (fills that agree exactly) with
// each solve and the rounding within their own limits are always kept;
// otherwise a kept solve's fills lie within the limit whatever the solves'
// errors hide; fills whose measured difference alone passes the limit
// always stop as disagreeing.
TEST(SolveJudgement, RefilledSolveRuleHoldsTheKeptCurrents)
{
    std::mt19937_64 draw(72);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int k = 0; k < 2000; ++k) {
        const double gain = 0.5 + unit(draw);
        const double tight = kMaxSolutionError / gain * unit(draw);
        const double check = kMaxSolutionError / gain * unit(draw);
        const double rounding = kMaxSolutionError * unit(draw);
        const bool same = k % 4 == 0;
        const double fills = same ? 0.0 : 3.0 * kMaxRefilledError * unit(draw);
        const double signTight = unit(draw) < 0.5 ? -1.0 : 1.0;
        const double signCheck = unit(draw) < 0.5 ? -1.0 : 1.0;
        // One matrix solved twice rounds alike.
        const double measured =
            same ? 0.0 : std::abs(fills + signTight * tight - signCheck * check);
        SCOPED_TRACE(testing::Message() << "fills " << fills << " solves " << tight << ", " << check
                                        << " measured " << measured);
        const RefilledFills verdict =
            RefilledSolveKept(measured, check, tight + check, gain, rounding, 1.0);
        if (same) {
            EXPECT_EQ(verdict, RefilledFills::Kept);
        } else if (verdict == RefilledFills::Kept) {
            EXPECT_LE(gain * fills + rounding, kMaxRefilledError * (1.0 + 1e-12));
        }
        EXPECT_EQ(verdict == RefilledFills::Disagree,
                  gain * measured + rounding > kMaxRefilledError);
    }
}

}  // namespace

namespace {

class SolveJudgementStepTest : public SolverTest {
protected:
    // A dipole 0.5 m long of `segments` segments, fed at its middle.
    static Wire* AddDipole(double x, std::uint16_t segments, double radius, bool fed = true)
    {
        Wire* w = AddLinear({x, 0.0, -0.25}, {x, 0.0, 0.25}, segments, radius);
        if (fed)
            AddSource(w, static_cast<std::uint16_t>(segments / 2));
        return w;
    }
};

// A model whose distances' squares would overflow is refused before the
// fill, with its extent named; one far out but below the bound runs and
// gives the lone dipole's current (the far copy couples as 1/R).
TEST_F(SolveJudgementStepTest, ModelBeyondTheLargestExtentIsRefusedBeforeTheFill)
{
    struct Case {
        const char* name;
        double copyAt;  // x of a second dipole; 0 for none
        int environment;
        double groundZ;
        const char* notice;  // empty: the run completes
    };
    const std::vector<Case> cases = {
        {"CopyAt1e100", 1e100, 0, 0.0, ""},
        {"CopyAt1e308", 1e308, 0, 0.0,
         "Model extent is too large: the model reaches 1e+308 m from the origin, too far for "
         "the distances between its points to be computed, and the run has ended without "
         "results."},
        {"PerfectGroundAt1e200Below", 0.0, 1, -1e200,
         "Model extent is too large: the model reaches 1e+200 m from the origin, too far for "
         "the distances between its points to be computed, and the run has ended without "
         "results."},
    };
    AddDipole(0.0, 21, 1e-3);
    RunStep(0);
    const complexd alone = ReadRecord(ResultFileName::Current, 0, 21)[10];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearModel();
        AppSettings.EnvironmentKind = c.environment;
        AppSettings.GroundZ = c.groundZ;
        AddDipole(0.0, 21, 1e-3);
        if (c.copyAt != 0.0)
            AddDipole(c.copyAt, 21, 1e-3, false);
        const StepRun run = RunStep(0);
        if (std::string(c.notice).empty()) {
            EXPECT_EQ(run.ResultStates, std::vector<std::uint32_t>{1});
            const complexd far = ReadRecord(ResultFileName::Current, 0, 42)[10];
            EXPECT_NEAR(std::abs(far - alone), 0.0, 1e-12 * std::abs(alone));
        } else {
            EXPECT_TRUE(run.ResultStates.empty());
            EXPECT_EQ(run.Calls.back(), "ShowFailure Model extent is too large.");
            EXPECT_EQ(run.FailureNotice, c.notice);
            const std::string filling = "SetPhaseState " +
                                        std::to_string(ProcessingPhase::PhaseWireElements) + " " +
                                        std::to_string(PhaseState::Running);
            for (const std::string& call : run.Calls)
                EXPECT_NE(call, filling) << "no fill";
            EXPECT_EQ(FileSize(ResultFileName::Current), 0u);
        }
    }
}

// A single-precision solve that lost its digits (a 401-segment dipole of
// radius 1e-5 m, a 245-segment one of radius 3e-6 m whose single-precision
// reactance lay 1 % off) is solved again in double precision: its currents are the
// double-precision run's, byte for byte, and its stored factors are those
// factors rounded, which are not offered to a later run (it fills and
// solves again). A well-conditioned dipole keeps its single-precision solve
// and its factors. Where the memory allows the single-precision matrix and
// its copy but not the double one, the step ends with the box naming the
// precision.
TEST_F(SolveJudgementStepTest, SingleSolveThatLostItsDigitsIsSolvedAgainInDouble)
{
    struct Case {
        const char* name;
        std::uint16_t segments;
        double radius;
        bool retried;
    };
    const std::vector<Case> cases = {
        {"ThinDipole", 401, 1e-5, true},
        {"Dipole245Radius3um", 245, 3e-6, true},
        {"ThickDipole", 21, 1e-3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearModel();
        AddDipole(0.0, c.segments, c.radius);
        AppSettings.NgfEnabled = 1;
        AppSettings.NgfReady = 0;
        AppSettings.SizeThreshold = 4000;
        ASSERT_EQ(RunStep(0).ResultStates, std::vector<std::uint32_t>{1});
        const std::string inDouble = FileText(ResultFileName::Current);
        const complexd feedDouble =
            ReadRecord(ResultFileName::Current, 0, c.segments)[c.segments / 2];

        AppSettings.NgfReady = 0;
        AppSettings.SizeThreshold = 0;
        ASSERT_EQ(RunStep(0).ResultStates, std::vector<std::uint32_t>{1});
        EXPECT_EQ(FileText(ResultFileName::Current) == inDouble, c.retried);
        const complexd feedSingle =
            ReadRecord(ResultFileName::Current, 0, c.segments)[c.segments / 2];
        EXPECT_NEAR(std::abs(feedSingle - feedDouble), 0.0, 1e-4 * std::abs(feedDouble));
        // Factors of a frequency solved again in double precision could not
        // be judged again by a later run: none are kept, nor offered.
        EXPECT_EQ(FileSize(ResultFileName::Ngf), c.retried ? 0 : GreenRecordSize(c.segments, true));
        EXPECT_EQ(AppSettings.NgfReady, c.retried ? 0 : 1);
    }

    // The memory holds the single-precision matrix and no copy of it: the
    // frequency is solved again in double precision in the memory the
    // single matrix gave back, or, where even that is short, stopped for want
    // of memory with the box naming the solve; never kept as it came out.
    ClearModel();
    AddDipole(0.0, 401, 1e-5);
    AppSettings.NgfEnabled = 0;
    AppSettings.NgfReady = 0;
    AppSettings.SizeThreshold = 4000;
    ASSERT_EQ(RunStep(0).ResultStates, std::vector<std::uint32_t>{1});
    const std::string inDouble = FileText(ResultFileName::Current);
    const std::uint64_t n = 401;
    struct Room {
        const char* name;
        std::uint64_t bytes;
        bool retried;
    };
    // Refused twice in a row, then solved once the room is there.
    const std::vector<Room> rooms = {
        {"SingleMatrix", 8 * n * n + 1024, false},
        {"SingleMatrixAgain", 8 * n * n + 1024, false},
        {"DoubleMatrix", 16 * n * n + 1024, true},
    };
    AppSettings.SizeThreshold = 0;
    AppSettings.FrequencyUnitFactor = 1e-6;
    std::snprintf(AppSettings.FrequencyUnitText, sizeof AppSettings.FrequencyUnitText, "MHz");
    for (const Room& room : rooms) {
        SCOPED_TRACE(room.name);
        MatrixBlock::Release();
        ScopedAvailableMemory memory([bytes = room.bytes] { return bytes; });
        RecordingSink sink;
        const StepRun run = RunStep(0, &sink);
        const std::string again = "SetPhaseText " + std::to_string(ProcessingPhase::PhaseSolve) +
                                  " Solving again in double precision";
        EXPECT_TRUE(sink.Has(again));
        if (room.retried) {
            ASSERT_EQ(run.ResultStates, std::vector<std::uint32_t>{1});
            EXPECT_EQ(FileText(ResultFileName::Current), inDouble);
            EXPECT_EQ(run.RetryNote, "Solved again in double precision at 300 MHz: the currents "
                                     "of the single-precision solve lost their digits.");
            EXPECT_TRUE(
                sink.Has("SetPhaseText " + std::to_string(ProcessingPhase::PhaseSolve) + " "));
        } else {
            EXPECT_TRUE(run.ResultStates.empty());
            EXPECT_EQ(run.RetryNote, "");
            // A stop for want of memory, as any other: no verdict on a
            // matrix that was never solved in double precision.
            EXPECT_EQ(run.Calls.back(), "ShowFailure Not enough memory.");
            EXPECT_EQ(run.FailureNotice,
                      "Not enough memory at 300 MHz: the system refused the memory to solve "
                      "the frequency again in double precision (the currents of the "
                      "single-precision solve lost their digits), and the run has ended without "
                      "results.");
        }
    }
}

}  // namespace

namespace {

class LoopPrecisionTest : public SolverTest {
protected:
    // A loop of radius `r` in the xz plane, wire radius `a`, fed on its
    // first segment.
    static Wire* AddLoop(double r, std::uint16_t segments, double a)
    {
        auto w = std::make_unique<Circle>();
        w->SetSectionAndMaterial(segments, SectionKind::Circular, a, 0.0, 0.0, 2.0, 1.0, 0.0);
        w->SetByThreePoints(r, 0.0, 0.0, r * std::cos(2.0 * kPi / 3.0), 0.0,
                            r * std::sin(2.0 * kPi / 3.0), r * std::cos(4.0 * kPi / 3.0), 0.0,
                            r * std::sin(4.0 * kPi / 3.0), true);
        Wire* p = w.get();
        ModelWireList->Append(std::move(w));
        AddSource(p, 0);
        return p;
    }
};

// Small loops at low frequency, wire radius 1 mm unless named, fed on their
// first segment: where the fill's rounding leaves the reactance no two
// digits the run stops with the reason and the frequency; loops near the
// bound keep solving with about two digits, within 2 % of omega L,
// L = mu0 r (ln(8 r / a) - 2) (the 1 m loop of 24 segments at 50 Hz is
// 1.5 % off, of 12 segments 0.1 %). The 1 m loop of 40 segments at 50 Hz
// is 2.1 % off in 1 mm wire (stopped) and 0.3 % off in 10 mm wire (kept).
// The 1 m loop of 40 segments of 10 mm wire at 50 Hz (spread up to 6.3e12)
// stops since the fill's error is taken at 12 rounding units.
TEST_F(LoopPrecisionTest, LoopTooSmallForItsWavelengthIsStoppedWithItsReason)
{
    struct Case {
        double r;
        std::uint16_t segments;
        double f;
        const char* notice;  // empty: the run completes
        double a = 1e-3;
    };
    const std::vector<Case> cases = {
        {0.1, 60, 100, "100"}, {0.1, 60, 200, "200"}, {0.1, 60, 300, "300"},
        {0.1, 60, 500, "500"}, {0.1, 40, 100, "100"}, {0.1, 12, 50, "50"},
        {0.1, 96, 5e3, ""},    {0.1, 96, 1e3, ""},    {0.1, 60, 2e3, ""},
        {0.1, 12, 1e3, ""},    {1.0, 12, 50, ""},     {1.0, 24, 50, ""},
        {1.0, 40, 100, ""},    {1.0, 40, 50, "50"},   {1.0, 40, 50, "50", 1e-2},
    };
    AppSettings.FrequencyUnitFactor = 1.0;
    std::snprintf(AppSettings.FrequencyUnitText, sizeof AppSettings.FrequencyUnitText, "Hz");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.r) + " m, " + std::to_string(c.segments) + " segments, " +
                     std::to_string(c.f) + " Hz, wire " + std::to_string(c.a) + " m");
        ClearModel();
        AddLoop(c.r, c.segments, c.a);
        SetFrequencies({c.f});
        const StepRun run = RunStep(0);
        if (std::string(c.notice).empty()) {
            ASSERT_EQ(run.ResultStates, std::vector<std::uint32_t>{1});
            const std::vector<complexd> i = ReadRecord(ResultFileName::Current, 0, ModelUnknowns());
            std::vector<complexd> z(1);
            InputImpedances(*ModelWireList, ModelUnknowns(), i.data(), c.f, z.data());
            const double omegaL =
                2.0 * kPi * c.f * 4e-7 * kPi * c.r * (std::log(8.0 * c.r / c.a) - 2.0);
            EXPECT_NEAR(z[0].imag(), omegaL, 0.02 * omegaL);
        } else {
            EXPECT_TRUE(run.ResultStates.empty());
            EXPECT_EQ(run.Calls.back(), "ShowFailure Model is too small for its wavelength.");
            EXPECT_EQ(run.FailureNotice,
                      "The model is too small for its wavelength at " + std::string(c.notice) +
                          " Hz: its currents lost their digits in the matrix, whose charge "
                          "terms are too large beside its inductive terms at this frequency, "
                          "and the run has ended without results. A higher frequency, or "
                          "fewer and longer segments, keep them.");
            EXPECT_EQ(FileSize(ResultFileName::Current), 0u);
        }
    }
}

}  // namespace

namespace {

class SmallLoopTest : public LoopPrecisionTest {
protected:
    // The run of one loop at `f`: its input reactance, or NaN where the
    // step stopped, with the failure notice in `notice`. `currentSource`:
    // fed by the current source of an imported EX 6 card, 1 A behind
    // 1 Mohm, in place of 1 V.
    double Reactance(double r, std::uint16_t segments, double a, double f, std::string& notice,
                     bool currentSource = false)
    {
        ClearModel();
        Wire* w = AddLoop(r, segments, a);
        if (currentSource) {
            w->ClearSources();
            WireSource* s = AddSource(w, 0, SourceKind::Current);
            s->ImpedanceKind = LoadKind::SeriesRL;
            s->R = 1e6;
        }
        SetFrequencies({f});
        const StepRun run = RunStep(0);
        notice = run.FailureNotice;
        if (run.ResultStates.empty()) {
            EXPECT_EQ(FileSize(ResultFileName::Current), 0u);
            return std::numeric_limits<double>::quiet_NaN();
        }
        const std::vector<complexd> i = ReadRecord(ResultFileName::Current, 0, ModelUnknowns());
        std::vector<complexd> z(1);
        InputImpedances(*ModelWireList, ModelUnknowns(), i.data(), f, z.data());
        return z[0].imag();
    }

    void SetUp() override
    {
        LoopPrecisionTest::SetUp();
        AppSettings.FrequencyUnitFactor = 1.0;
        std::snprintf(AppSettings.FrequencyUnitText, sizeof AppSettings.FrequencyUnitText, "Hz");
    }

    static std::string LineNotice(const std::string& hertz)
    {
        return "The input impedance fed through line 1 at " + hertz +
               " Hz lies at the resonance of the line with the feed: there the line turns the "
               "small "
               "error of the model's currents into a large one of the impedance, and the run has "
               "ended without results. Another length of the line, or another frequency, keeps it.";
    }

    static std::string TooSmallNotice(const std::string& hertz)
    {
        return "The model is too small for its wavelength at " + hertz +
               " Hz: its currents lost their digits in the matrix, whose charge terms are too "
               "large beside its inductive terms at this frequency, and the run has ended "
               "without results. A higher frequency, or fewer and longer segments, keep them.";
    }
};

// Small loops of 1 mm wire a little above the stop keep a reactance within
// 2 % of the same loop at 100 kHz scaled by the frequency, or stop with
// their reason: neither the error the quadrature accepts at the Setup's
// tolerance nor the rounding of segments short beside the wire radius,
// carried by the spread, is part of a kept reactance. Of every count from
// 24 to 100 segments at radii 0.02 to 0.07 m, the worst kept was 5.4 % off
// (0.03 m, 68 segments, 1 kHz) and 2.15 % at 0.02 m, 80 segments, 2 kHz;
// these stop, and so do the worst kept with the fill error taken at 1.4e-15
// (0.04 m of 70 segments at 2 kHz, 3.6 wire radii long, was 1.1 % off)
// since it is taken at 12 rounding units.
TEST_F(SmallLoopTest, ReactanceWithinTwoPercentOfItsOwnModelOrStopped)
{
    struct Case {
        double r;
        std::uint16_t segments;
        double f;
        bool stopped;
    };
    std::vector<Case> cases = {
        // The worst kept with the fill error the same at every segment length.
        {0.03, 68, 1e3, true},
        {0.04, 90, 1e3, true},
        {0.02, 62, 2e3, true},
        {0.05, 77, 1e3, true},
        // The worst kept with the fill error taken at 1.4e-15 (0.3 to 1.1 %
        // off): they stop since it is taken at 12 rounding units.
        {0.04, 70, 2e3, true},
        {0.06, 51, 1e3, true},
        {0.05, 95, 2e3, true},
        {0.02, 99, 5e3, true},
        // Filled again: its two fills differ by 0.57 % of the largest
        // current, beyond their rounding bounds (0.57 % too) but within what
        // the impedance keeps; 0.3 % off.
        {0.05, 21, 1e3, false},
    };
    for (const double r : {0.02, 0.05, 0.07})
        for (const std::uint16_t segments : {24, 60, 80, 100})
            for (const double f : {1e3, 2e3, 5e3}) {
                const bool stopped = (f == 1e3 && (r == 0.02 || segments >= 60)) ||
                                     (f == 2e3 && (r == 0.02 || (r == 0.05 && segments >= 60))) ||
                                     (f == 5e3 && r == 0.02 && segments >= 60);
                cases.push_back({r, segments, f, stopped});
            }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.r) + " m, " + std::to_string(c.segments) + " segments, " +
                     std::to_string(c.f) + " Hz");
        std::string notice;
        const double model = Reactance(c.r, c.segments, 1e-3, 1e5, notice) * c.f / 1e5;
        ASSERT_EQ(notice, "");
        const double x = Reactance(c.r, c.segments, 1e-3, c.f, notice);
        if (c.stopped) {
            EXPECT_TRUE(std::isnan(x));
            EXPECT_EQ(notice, TooSmallNotice(c.f == 1e3 ? "1000" : c.f == 2e3 ? "2000" : "5000"));
        } else {
            EXPECT_EQ(notice, "");
            EXPECT_NEAR(x, model, 0.02 * model);
        }
    }
}

// A current source behind 1 Mohm solves a small loop's currents almost
// wholly from its own impedance: the currents' error, and the spread the
// probe measures, shrink by the source's gain |V / I| / |V / I - Zs| (some
// 1e8 here), which the input impedance V / I - Zs gives back. Judged by
// that impedance, each loop keeps or stops as it does fed by a voltage, and
// a kept X lies within 2 % of the voltage-fed loop at 100 kHz; judged by
// the currents alone, the loops that stop kept X 7.6 and 6.7 % off.
TEST_F(SmallLoopTest, LoopFedByACurrentSourceIsJudgedByItsImpedance)
{
    struct Case {
        double r;
        std::uint16_t segments;
        double f;
        double a;
        bool stopped;
    };
    const std::vector<Case> cases = {
        // 10 % and 5.4 % off through the fill's rounding (fed by a voltage).
        {0.1, 60, 300.0, 1e-3, true},
        {0.03, 68, 1e3, 1e-3, true},
        {0.05, 77, 1e3, 1e-3, true},
        // Filled again at the tight tolerances, the two fills agreeing.
        {1.0, 18, 100.0, 1e-4, false},
        {0.1, 96, 5e3, 1e-3, false},
        {0.05, 24, 2e3, 1e-3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.r) + " m, " + std::to_string(c.segments) + " segments, " +
                     std::to_string(c.f) + " Hz");
        std::string notice;
        const double model = Reactance(c.r, c.segments, c.a, 1e5, notice) * c.f / 1e5;
        ASSERT_EQ(notice, "");
        const double byVoltage = Reactance(c.r, c.segments, c.a, c.f, notice);
        EXPECT_EQ(std::isnan(byVoltage), c.stopped);
        const double x = Reactance(c.r, c.segments, c.a, c.f, notice, true);
        if (c.stopped) {
            EXPECT_TRUE(std::isnan(x)) << x << " against " << model;
            char hertz[32];
            std::snprintf(hertz, sizeof hertz, "%g", c.f);
            EXPECT_EQ(notice, TooSmallNotice(hertz));
        } else {
            EXPECT_EQ(notice, "");
            EXPECT_NEAR(x, model, 0.02 * model);
        }
    }
}

// A loop fed only through a line: a short feed wire far away (a thousandth
// of a wavelength long, a hundred wavelengths out) carries the voltage
// source on a port, and a 50 ohm line from it feeds the loop of radius
// 0.1 m, 96 segments, through a port on its first segment. The source's
// impedance is the line's transform of the loop's in parallel with the feed
// wire's own (-j 50.9 kohm), and near the length where the two resonate
// (about 74.9 km at 1 kHz) it carries the loop's error many times over:
// at 74896.6 m (some three times over) it stops with the line's words,
// while the source's gain was taken as 1 (the source on a driven port left
// out) it kept 2.2 % off. At 74900 m the loop's error reaches it 1.6 times
// over, and it is kept 1.1 % off, as the loop alone is kept (a bound of
// the norms of the structure's error stopped it as a model too small for
// its wavelength). Away from it, and at 5 kHz, the impedance is kept within
// 2 % of the transform of the loop at 100 kHz scaled by the frequency.
TEST_F(SmallLoopTest, LoopFedThroughALineIsJudgedByItsSourcesImpedance)
{
    constexpr double kZ0 = 50.0;
    constexpr double kLight = 299792458.0;
    const auto addLoop = [] {
        Wire* loop = AddLoop(0.1, 96, 1e-3);
        loop->ClearSources();
        return loop;
    };
    const auto addFeed = [](double f) {
        const double lambda = kLight / f, d = 1e-3 * lambda, x = 100.0 * lambda;
        return AddLinear({x, x, x}, {x + d, x + d, x + d}, 1, 0.05 * d);
    };
    // The run's impedance of the model's first source, or NaN where it stopped.
    const auto run = [this](double f, std::string& notice) {
        SetFrequencies({f});
        const StepRun step = RunStep(0);
        notice = step.FailureNotice;
        if (step.ResultStates.empty())
            return complexd(std::numeric_limits<double>::quiet_NaN(), 0.0);
        const std::uint16_t n = ModelUnknowns();
        const std::vector<complexd> i =
            ReadRecord(ResultFileName::Current, 0, n + ModelTransLineList->PortUnknowns);
        std::vector<complexd> z(1);
        InputImpedances(*ModelWireList, n, i.data(), f, z.data());
        return z[0];
    };
    struct Case {
        double f;
        double length;  // of the line, metres
        bool stopped;
    };
    const std::vector<Case> cases = {
        {1e3, 37472.3, false}, {1e3, 74195.1, false}, {1e3, 74896.6, true},
        {1e3, 74900.0, false}, {5e3, 14971.1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.f) + " Hz, line " + std::to_string(c.length) + " m");
        std::string notice;
        ClearModel();
        AddSource(addLoop(), 0);
        const complexd loop = run(1e5, notice) * (c.f / 1e5);
        ASSERT_EQ(notice, "");
        ClearModel();
        AddSource(addFeed(c.f), 0);
        const complexd feed = run(c.f, notice);
        ASSERT_EQ(notice, "");
        const double t = std::tan(2.0 * kPi * c.f / kLight * c.length);
        const complexd j(0.0, 1.0);
        const complexd line = kZ0 * (loop + j * kZ0 * t) / (kZ0 + j * loop * t);
        const complexd expected = 1.0 / (1.0 / line + 1.0 / feed);

        ClearModel();
        Wire* loopWire = addLoop();
        Wire* feedWire = addFeed(c.f);
        AddSource(feedWire, 0);
        AddLoad(feedWire, 0, LoadKind::PortMarker, 0.0, 0.0);
        AddLoad(loopWire, 0, LoadKind::PortMarker, 0.0, 0.0);
        AddLine(SegmentCentre(feedWire, 0), SegmentCentre(loopWire, 0), kZ0, c.length);
        ValidateLinePorts(*ModelWireList, *ModelTransLineList, AppSettings);
        ASSERT_EQ(ModelTransLineList->ActiveCount, 1);
        const complexd z = run(c.f, notice);
        if (c.stopped) {
            EXPECT_TRUE(std::isnan(z.real())) << z << " against " << expected;
            char hertz[32];
            std::snprintf(hertz, sizeof hertz, "%g", c.f);
            EXPECT_EQ(notice, LineNotice(hertz));
        } else {
            EXPECT_EQ(notice, "");
            EXPECT_LT(std::abs(z - expected), 0.02 * std::abs(expected))
                << z << " against " << expected;
        }
    }
}

// A spread that would carry the quadrature's accepted error past its share
// fills the matrix again at the tight tolerance, and once more at the
// tolerance that tests it: the 1 m loop of 0.1 mm wire, 18 segments, at
// 100 Hz (1.7e12), whose two fills agree, keeps the currents a Setup at the
// second tolerance gives, byte for byte, and so does its single-precision
// run, solved again in double precision. A spread below the share (the loop of radius 0.1 m, 96
// segments, at 5 kHz: 8.6e10) keeps the fill at the Setup's tolerance; so
// does every sound model.
TEST_F(SmallLoopTest, MatrixFilledAgainAtTheTightToleranceWhereTheSpreadCarriesTheQuadrature)
{
    struct Case {
        const char* name;
        double r;
        std::uint16_t segments;
        double f;
        bool filledAgain;
        double a;
    };
    const std::vector<Case> cases = {
        {"SpreadAboveTheShare", 1.0, 18, 100.0, true, 1e-4},
        {"SpreadBelowTheShare", 0.1, 96, 5e3, false, 1e-3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearModel();
        AddLoop(c.r, c.segments, c.a);
        SetFrequencies({c.f});
        AppSettings.QuadTolerance = kCheckQuadTolerance;
        ASSERT_EQ(RunStep(0).ResultStates, std::vector<std::uint32_t>{1});
        const std::string tight = FileText(ResultFileName::Current);
        AppSettings.QuadTolerance = 1e-3;
        AppSettings.NgfEnabled = 1;
        AppSettings.NgfReady = 0;
        ASSERT_EQ(RunStep(0).ResultStates, std::vector<std::uint32_t>{1});
        EXPECT_EQ(FileText(ResultFileName::Current) == tight, c.filledAgain);
        EXPECT_EQ(AppSettings.QuadTolerance, 1e-3);
        // Factors of a matrix filled again could not be judged again by a
        // run on them: none are kept, nor offered.
        EXPECT_EQ(FileSize(ResultFileName::Ngf),
                  c.filledAgain ? 0 : GreenRecordSize(c.segments, false));
        EXPECT_EQ(AppSettings.NgfReady, c.filledAgain ? 0 : 1);
        AppSettings.NgfEnabled = 0;
        AppSettings.NgfReady = 0;
        if (c.filledAgain) {
            AppSettings.SizeThreshold = 0;
            const StepRun single = RunStep(0);
            ASSERT_EQ(single.ResultStates, std::vector<std::uint32_t>{1});
            EXPECT_EQ(FileText(ResultFileName::Current), tight);
            EXPECT_EQ(single.RetryNote, "Solved again in double precision at 100 Hz: the "
                                        "currents of the single-precision solve lost their "
                                        "digits.");
            AppSettings.SizeThreshold = 4000;
        }
    }
}

// A stop names the cause that applies. An electrically tiny structure,
// whose solve fails however it fails, stops as too small for its
// wavelength: a loop of radius 0.05 m in 0.1 mm wire, 24 segments, at 50,
// 100 and 300 Hz (at 100 Hz its factorisation lost every digit, and the
// spread it measured, 4e16, was no longer what the wavelength gives); it
// solves at 100 kHz. Wires that coincide stop as a singular matrix at any
// frequency. The bound: a dipole's coincident copy left to the solve
// (segments of 23.8 mm) fails as too small for its wavelength at 1 kHz
// ((k dl)^2 2.5e-13) and as a singular matrix at 10 kHz (2.5e-11).
TEST_F(SmallLoopTest, StopNamesTheCauseThatApplies)
{
    for (const double f : {50.0, 100.0, 300.0}) {
        SCOPED_TRACE(f);
        std::string notice;
        EXPECT_TRUE(std::isnan(Reactance(0.05, 24, 1e-4, f, notice)));
        char hertz[32];
        std::snprintf(hertz, sizeof hertz, "%g", f);
        EXPECT_EQ(notice, TooSmallNotice(hertz));
    }
    std::string notice;
    EXPECT_FALSE(std::isnan(Reactance(0.05, 24, 1e-4, 1e5, notice)));

    struct Case {
        const char* name;
        double f;
        std::optional<bool> finding;  // the Run command's search; none: the step's own
        bool tooSmall;
    };
    const std::vector<Case> cases = {
        {"CoincidentAt100Hz", 100.0, std::nullopt, false},
        {"CoincidentAt300MHz", 3e8, std::nullopt, false},
        {"LeftToTheSolveAt1kHz", 1e3, false, true},
        {"LeftToTheSolveAt10kHz", 1e4, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearModel();
        // Without coatings the step takes the command's search as handed.
        AppSettings.TakeCoating = 0;
        Wire* dipole = AddLinear({0.0, 0.0, -0.25}, {0.0, 0.0, 0.25}, 21, 1e-3);
        AddLinear({0.0, 0.0, -0.25}, {0.0, 0.0, 0.25}, 21, 1e-3);
        AddSource(dipole, 10);
        SetFrequencies({c.f});
        const StepRun run = RunStep(0, nullptr, {}, true, c.finding);
        EXPECT_TRUE(run.ResultStates.empty());
        char hertz[32];
        std::snprintf(hertz, sizeof hertz, "%g", c.f);
        if (c.tooSmall) {
            EXPECT_EQ(run.Calls.back(), "ShowFailure Model is too small for its wavelength.");
            EXPECT_EQ(run.FailureNotice, TooSmallNotice(hertz));
        } else {
            EXPECT_EQ(run.Calls.back(), "ShowFailure Matrix [Z] is singular");
            EXPECT_EQ(run.FailureNotice,
                      "Matrix [Z] is singular at " + std::string(hertz) +
                          " Hz: the currents of the model cannot be computed, and the run has "
                          "ended without results. Coincident or overlapping wires are the usual "
                          "cause; the notes name those found.");
        }
    }
}

}  // namespace

namespace {

// Loops over the whole range the keep-or-stop rule must hold on: wire radius
// 0.05 to 4 mm, loop radius 0.02 to 2 m, 8 to 100 segments (odd counts
// too), circles and polygons of straight wires, 20 Hz to 1 MHz. Each run
// either stops with its reason or keeps a reactance within 2 % of the same
// model at 100 kHz scaled by the frequency, and each table keeps as many as
// it says. The reproducers and a few loops looked at while the rule was
// written form the first table; the others are drawn at random over the
// ranges (fixed seeds): one before the rule was last changed, looked at
// while it was, and one drawn after, with a seed of its own.
class LoopTableTest : public SmallLoopTest {
public:
    struct Loop {
        double r;                // loop radius
        double a;                // wire radius
        std::uint16_t segments;  // in all
        int sides;               // 0: a circle; else a polygon of that many straight wires
        double f;
    };

protected:
    static std::string Name(const Loop& c)
    {
        char text[160];
        std::snprintf(text, sizeof text, "%s r %g m, wire %g mm, %d segments, %g Hz",
                      c.sides == 0 ? "circle" : "polygon", c.r, c.a * 1e3, int{c.segments}, c.f);
        return text;
    }

    // The loop's reactance at f, or NaN where the run stopped.
    double Run(const Loop& c, double f, std::string& notice)
    {
        ClearModel();
        if (c.sides == 0) {
            AddLoop(c.r, c.segments, c.a);
        } else {
            // Polygon of `sides` straight wires on the circle of radius r in
            // the xz plane, each of segments / sides segments.
            const auto each = static_cast<std::uint16_t>(c.segments / c.sides - 1);
            Wire* first = nullptr;
            for (int i = 0; i < c.sides; ++i) {
                const double a0 = 2.0 * kPi * i / c.sides, a1 = 2.0 * kPi * (i + 1) / c.sides;
                Wire* w = AddLinear({c.r * std::cos(a0), 0.0, c.r * std::sin(a0)},
                                    {c.r * std::cos(a1), 0.0, c.r * std::sin(a1)}, each, c.a);
                if (first == nullptr)
                    first = w;
            }
            AddSource(first, 0);
        }
        SetFrequencies({f});
        const StepRun run = RunStep(0);
        notice = run.FailureNotice;
        if (run.ResultStates.empty())
            return std::numeric_limits<double>::quiet_NaN();
        const std::vector<complexd> i = ReadRecord(ResultFileName::Current, 0, ModelUnknowns());
        std::vector<complexd> z(1);
        InputImpedances(*ModelWireList, ModelUnknowns(), i.data(), f, z.data());
        return z[0].imag();
    }

    // Checks each loop; returns how many were kept.
    int Check(const std::vector<Loop>& loops)
    {
        int kept = 0;
        for (const Loop& c : loops) {
            SCOPED_TRACE(Name(c));
            std::string notice;
            const double model = Run(c, 1e5, notice) * c.f / 1e5;
            EXPECT_EQ(notice, "");
            const double x = Run(c, c.f, notice);
            if (std::isnan(x)) {
                char hertz[32];
                std::snprintf(hertz, sizeof hertz, "%g", c.f);
                // Fills apart by more than the limit, or by less but by
                // no more than the solves' errors may hide.
                EXPECT_TRUE(notice == TooSmallNotice(hertz) ||
                            notice.rfind("The solve's precision at " + std::string(hertz), 0) == 0)
                    << notice;
                std::printf("%s: stopped\n", Name(c).c_str());
            } else {
                ++kept;
                EXPECT_EQ(notice, "");
                EXPECT_NEAR(x, model, 0.02 * std::abs(model));
                std::printf("%s: X %.7g against %.7g (%+.3f %%)\n", Name(c).c_str(), x, model,
                            100.0 * (x - model) / model);
            }
        }
        return kept;
    }
};

// The loops looked at while the rule was written (LoopsLookedAt...).
const std::vector<LoopTableTest::Loop>& LoopsLookedAt()
{
    static const std::vector<LoopTableTest::Loop> loops = {
        // The reproducers: 1 m, 0.1 mm, 18 segments at 100 Hz; a 1 m square
        // of four wires of 4 segments at 100 Hz; 0.07 m, 0.25 mm, 76
        // segments at 1 kHz; 0.1 m, 0.5 mm, 99 segments at 1 kHz.
        {1.0, 1e-4, 18, 0, 100.0},
        {std::sqrt(0.5), 1e-4, 16, 4, 100.0},
        {0.07, 2.5e-4, 76, 0, 1e3},
        {0.1, 5e-4, 99, 0, 1e3},
        // The same 1 m loop at 200, 50 and 20 Hz, of 0.5 m at 50 Hz, and of
        // 18 straight wires at 200 and 100 Hz; 1 mm wire at 50 Hz.
        {1.0, 1e-4, 18, 0, 200.0},
        {1.0, 1e-4, 18, 0, 50.0},
        {1.0, 1e-4, 18, 0, 20.0},
        {0.5, 1e-4, 18, 0, 50.0},
        {1.0, 1e-4, 36, 18, 200.0},
        {1.0, 1e-4, 36, 18, 100.0},
        {0.5, 1e-3, 18, 0, 50.0},
        {1.0, 1e-3, 18, 0, 50.0},
    };
    return loops;
}

TEST_F(LoopTableTest, LoopsLookedAtWhileTheRuleWasWritten)
{
    // The 0.07 m and 0.1 m loops at 1 kHz and the 1 m loop at 20 Hz stop,
    // and so does the 0.5 m loop at 50 Hz: its fills lie up to the limit
    // apart once its solves' errors, which may hide as much of their
    // difference as they add, are counted (RefilledSolveKept).
    EXPECT_EQ(Check(LoopsLookedAt()), 8);
}

// The same loops where another machine rounds the solves otherwise (each
// solve's matrix and excitation perturbed by relative noise of n eps / 2,
// below the fill's own error, three seeds): the same loops stop, the
// others keep their reactance. The
// 0.5 m loop at 50 Hz stopped on one BLAS kernel where the others kept it
// within 0.74 %: the difference of its two fills carried its solves'
// rounding. Its fills' difference is now bounded with that rounding
// counted, and it stops on every rounding.
TEST_F(LoopTableTest, LoopsLookedAtUnderOtherRounding)
{
    for (const std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        currents::TestRoundingNoise = {0.5, seed};
        const int kept = Check(LoopsLookedAt());
        currents::TestRoundingNoise = {};
        EXPECT_EQ(kept, 8);
    }
}

// 40 loops drawn at random over the ranges from `seed`.
std::vector<LoopTableTest::Loop> DrawnLoops(std::uint64_t seed)
{
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto logUniform = [&](double lo, double hi) {
        return lo * std::pow(hi / lo, unit(random));
    };
    std::vector<LoopTableTest::Loop> loops;
    for (int k = 0; k < 40; ++k) {
        LoopTableTest::Loop c;
        c.r = logUniform(0.02, 2.0);
        c.a = logUniform(5e-5, 4e-3);
        c.f = logUniform(20.0, 1e6);
        c.sides = k % 3 == 2 ? 3 + static_cast<int>(unit(random) * 10) : 0;
        if (c.sides == 0) {
            c.segments = static_cast<std::uint16_t>(8 + unit(random) * 93);
        } else {
            const int each = 2 + static_cast<int>(unit(random) * (100 / c.sides - 1));
            c.segments = static_cast<std::uint16_t>(std::min(each, 100 / c.sides) * c.sides);
        }
        // Segments no shorter than 1.5 wire radii, the thin-wire range.
        const double segment =
            (c.sides == 0 ? 2.0 * kPi * c.r : 2.0 * c.sides * c.r * std::sin(kPi / c.sides)) /
            c.segments;
        c.a = std::min(c.a, segment / 1.5);
        loops.push_back(c);
    }
    return loops;
}

// Drawn before the rule was last changed, and looked at while it was.
TEST_F(LoopTableTest, LoopsDrawnBeforeTheRuleWasSet) { EXPECT_EQ(Check(DrawnLoops(20261215)), 28); }

// Drawn once the rule was set, with a seed of its own.
TEST_F(LoopTableTest, LoopsDrawnOverTheRangesNotLookedAt)
{
    EXPECT_EQ(Check(DrawnLoops(7305119828u)), 23);
}

}  // namespace
