// How a currents step judges its solves: by the error of the solve (one
// step of iterative refinement, SolutionError), in the precision of the run,
// with a retry in double precision for a single-precision solve that lost
// its digits; and the models it refuses before the fill.
#include "solver_fixture.h"

#include "engine/LinearSolve.h"
#include "solver/MatrixMemory.h"
#include "solver/SolverSteps.h"

#include <complex>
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

// The error estimate of a solve of JudgedMatrix with a right-hand side of
// ones; infinite where the factorisation or the solve fails.
template <class C>
double JudgedError(bool deficient, unsigned seed)
{
    constexpr int n = 40;
    const std::vector<C> z = JudgedMatrix<C>(deficient, seed);
    std::vector<C> lu = z, v(n, C(1.0f)), x = v;
    std::vector<std::int32_t> pivots(n);
    if (!LuFactor(lu.data(), n, pivots.data()).Ok() ||
        !LuSolveFactored(lu.data(), n, pivots.data(), x.data()).Ok())
        return std::numeric_limits<double>::infinity();
    return SolutionError(z.data(), lu.data(), n, pivots.data(), v.data(), x.data(), n);
}

// A sound matrix keeps its currents in either precision, far below the
// bound; a matrix of deficient rank is refused in both, whatever its
// condition figure says (2.9e-18 in double, 2.3e-9 in single).
TEST(SolveJudgement, ErrorEstimateKeepsSoundAndRefusesDeficientSystems)
{
    for (unsigned seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE(seed);
        EXPECT_LT(JudgedError<complexd>(false, seed), 1e-14);
        EXPECT_LT(JudgedError<complexf>(false, seed), 1e-5);
        EXPECT_GT(JudgedError<complexd>(true, seed), kMaxSolutionError);
        EXPECT_GT(JudgedError<complexf>(true, seed), kMaxSingleSolutionError);
    }
}

// Only the unknowns of the part count: a correction outside it, however
// large, leaves the figure alone.
TEST(SolveJudgement, ErrorEstimateCountsThePartOnly)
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
    std::vector<complexd> lu = z, v = {1.0, 2.0, 1.0, 1.0}, x = v;
    std::vector<std::int32_t> pivots(n);
    const SolveStatus f = LuFactor(lu.data(), n, pivots.data());
    ASSERT_TRUE(f.Ok()) << "rounding leaves the second block a nonzero pivot";
    ASSERT_TRUE(LuSolveFactored(lu.data(), n, pivots.data(), x.data()).Ok());
    EXPECT_NEAR(x[0].real(), 0.2, 1e-15);
    EXPECT_NEAR(x[1].real(), 0.6, 1e-15);
    EXPECT_LT(SolutionError(z.data(), lu.data(), n, pivots.data(), v.data(), x.data(), 2), 1e-15);
    EXPECT_GT(SolutionError(z.data(), lu.data(), n, pivots.data(), v.data(), x.data(), 4), 1e-2);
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
// radius 1e-5 m) is solved again in double precision: its currents are the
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
        EXPECT_EQ(FileSize(ResultFileName::Ngf), GreenRecordSize(c.segments, true));
        // Rounded double factors are no better than the single-precision
        // solve: a later run must not start from them.
        EXPECT_EQ(AppSettings.NgfReady, c.retried ? 0 : 1);
    }

    const std::uint64_t n = 401;
    ScopedAvailableMemory memory([n] { return 16 * n * n + 1024; });
    ClearModel();
    AddDipole(0.0, 401, 1e-5);
    AppSettings.NgfEnabled = 0;
    AppSettings.NgfReady = 0;
    AppSettings.SizeThreshold = 0;
    AppSettings.FrequencyUnitFactor = 1e-6;
    std::snprintf(AppSettings.FrequencyUnitText, sizeof AppSettings.FrequencyUnitText, "MHz");
    const StepRun run = RunStep(0);
    EXPECT_TRUE(run.ResultStates.empty());
    EXPECT_EQ(run.Calls.back(), "ShowFailure Matrix [Z] is singular");
    EXPECT_EQ(run.FailureNotice,
              "Matrix [Z] is singular in single precision at 300 MHz: the currents of the model "
              "lost their digits in the single-precision solve, and the memory for solving it "
              "again in double precision is not available. The run has ended without results.");
}

}  // namespace
