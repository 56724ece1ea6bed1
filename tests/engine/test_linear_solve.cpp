#include "engine/LinearSolve.h"

#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace {

// Residual of the stated system: for every n, sum over m Z(m, n) I_m - V_n.
template <typename C>
double Residual(const std::vector<C>& z, int n, const std::vector<C>& i, const std::vector<C>& v,
                bool transposed)
{
    double worst = 0;
    for (int r = 0; r < n; ++r) {
        complexd sum = 0;
        for (int m = 0; m < n; ++m) {
            const C e = transposed ? z[ZIndex(r, m, n)] : z[ZIndex(m, r, n)];
            sum += complexd(e) * complexd(i[m]);
        }
        worst = std::max(worst, std::abs(sum - complexd(v[r])));
    }
    return worst;
}

template <typename C>
std::vector<C> RandomMatrix(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> d(-1, 1);
    std::vector<C> z(static_cast<std::size_t>(n) * n);
    for (auto& e : z)
        e = C(d(gen), d(gen));
    for (int k = 0; k < n; ++k)
        z[ZIndex(k, k, n)] += C(n, 0);  // well conditioned, not symmetric
    return z;
}

}  // namespace

TEST(LinearSolve, SolvesTheStatedOrientationNotItsTranspose)
{
    const int n = 7;
    const auto z0 = RandomMatrix<complexd>(n, 1);
    std::vector<complexd> v(n);
    for (int k = 0; k < n; ++k)
        v[k] = complexd(k + 1, -k);
    auto z = z0;
    auto i = v;
    std::vector<std::int32_t> piv(n);
    ASSERT_TRUE(LuSolve(z.data(), n, piv.data(), i.data()).Ok());
    EXPECT_LT(Residual(z0, n, i, v, false), 1e-12);
    EXPECT_GT(Residual(z0, n, i, v, true), 1e-3);
}

TEST(LinearSolve, FactorsReusedForAnotherRightHandSide)
{
    const int n = 9;
    const auto z0 = RandomMatrix<complexd>(n, 2);
    auto lu = z0;
    std::vector<std::int32_t> piv(n);
    ASSERT_TRUE(LuFactor(lu.data(), n, piv.data()).Ok());
    for (int rhs = 0; rhs < 3; ++rhs) {
        std::vector<complexd> v(n, complexd(0, 0));
        v[rhs] = 1;
        auto i = v;
        ASSERT_TRUE(LuSolveFactored(lu.data(), n, piv.data(), i.data()).Ok());
        EXPECT_LT(Residual(z0, n, i, v, false), 1e-12);
    }
    for (int k = 0; k < n; ++k) {
        EXPECT_GE(piv[k], 1);
        EXPECT_LE(piv[k], n);
    }
}

TEST(LinearSolve, SinglePrecisionSolvesToFloatAccuracy)
{
    const int n = 12;
    const auto z0 = RandomMatrix<complexf>(n, 3);
    auto z = z0;
    std::vector<complexf> v(n, complexf(1, 0.5f));
    auto i = v;
    std::vector<std::int32_t> piv(n);
    ASSERT_TRUE(LuSolve(z.data(), n, piv.data(), i.data()).Ok());
    EXPECT_LT(Residual(z0, n, i, v, false), 1e-4);
}

TEST(LinearSolve, SingularMatrixIsReportedNotSolved)
{
    const int n = 3;
    std::vector<complexd> z(9, complexd(0, 0));
    z[ZIndex(0, 0, n)] = 1;
    z[ZIndex(1, 1, n)] = 2;  // third row and column all zero
    std::vector<complexd> v{1, 1, 1};
    std::vector<std::int32_t> piv(n);
    const SolveStatus s = LuSolve(z.data(), n, piv.data(), v.data());
    EXPECT_TRUE(s.Singular());
    EXPECT_EQ(s.info, 3);
}

// ---------------------------------------------------------------------------
// Condition estimate
// ---------------------------------------------------------------------------

namespace {

// A matrix given by its rows as LAPACK sees them (row n, column m is the
// element of test basis m and source basis n).
template <typename C>
std::vector<C> FromRows(const std::vector<std::vector<double>>& rows)
{
    const int n = static_cast<int>(rows.size());
    std::vector<C> z(static_cast<std::size_t>(n) * n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            z[ZIndex(c, r, n)] = C(static_cast<typename C::value_type>(rows[r][c]), 0);
    return z;
}

template <typename C>
double ConditionOf(const std::vector<std::vector<double>>& rows, int part)
{
    std::vector<C> z = FromRows<C>(rows);
    const int n = static_cast<int>(rows.size());
    const ConditionScaling scaling = ScaleForCondition(z.data(), n);
    std::vector<std::int32_t> pivots(n);
    if (!LuFactor(z.data(), n, pivots.data()).Ok())
        return -1.0;
    return ReciprocalCondition(z.data(), n, pivots.data(), scaling, part);
}

struct ConditionCase {
    const char* name;
    std::vector<std::vector<double>> rows;
    int part;
    double expected;   // 1 / (||B|| ||P B^-1 P||) of the scaled matrix B
    double tolerance;  // relative; the norm of the inverse is an estimate (a lower bound)
};

// [[1, 1], [1, 1 + d]] scaled: [[1, 1], [a, 1]] with a = 1 / (1 + d), so
// ||B|| = 2, ||B^-1|| = 2 / (1 - a) and the reciprocal condition (1 - a) / 4.
double NearlyDependent(double d) { return (1.0 - 1.0 / (1.0 + d)) / 4.0; }

}  // namespace

TEST(LinearSolve, ReciprocalConditionOfTheScaledMatrix)
{
    const std::vector<ConditionCase> cases = {
        {"Identity", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 3, 1.0, 1e-12},
        // A huge or tiny diagonal element alone is scaled away.
        {"OpenCircuitDiagonal", {{1e12, 0.5}, {0.5, 2}}, 2, 1.0 / (1.25 * 1.25), 1e-6},
        {"NearlyDependentPair", {{1, 1}, {1, 1 + 1e-6}}, 2, NearlyDependent(1e-6), 1e-6},
        {"SoundPair", {{2, 1}, {1, 2}}, 2, 1.0 / (1.5 * 2.0), 1e-12},
        // Unknowns past the part (junction loops) are not judged.
        {"DependentPairPastThePart", {{2, 0, 0}, {0, 1, 1}, {0, 1, 1 + 1e-12}}, 1, 0.5, 1e-9},
        {"DependentPairWithinThePart",
         {{2, 0, 0}, {0, 1, 1}, {0, 1, 1 + 1e-9}},
         3,
         NearlyDependent(1e-9),
         0.3},  // an estimate: within a small factor (here 9/7 above)
    };
    for (const ConditionCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(ConditionOf<complexd>(c.rows, c.part), c.expected, c.expected * c.tolerance);
    }
}

TEST(LinearSolve, SinglePrecisionConditionAgrees)
{
    EXPECT_NEAR(ConditionOf<complexf>({{1, 1}, {1, 1.01}}, 2), NearlyDependent(0.01),
                NearlyDependent(0.01) * 1e-3);
    EXPECT_NEAR(ConditionOf<complexf>({{2, 1}, {1, 2}}, 2), 1.0 / 3.0, 1e-6);
}

TEST(LinearSolve, ConditionOfAZeroOrNonFiniteMatrixIsZero)
{
    const int n = 2;
    for (const double bad :
         {0.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(bad);
        std::vector<complexd> z = FromRows<complexd>({{1, 0}, {0, bad}});
        const ConditionScaling scaling = ScaleForCondition(z.data(), n);
        EXPECT_EQ(scaling.oneNorm, 0.0);
        std::vector<std::int32_t> pivots{1, 2};
        EXPECT_EQ(ReciprocalCondition(z.data(), n, pivots.data(), scaling, n), 0.0);
    }
}
