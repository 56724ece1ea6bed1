#include "engine/LinearSolve.h"

#include <gtest/gtest.h>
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
