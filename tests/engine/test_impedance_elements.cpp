#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "engine/EngineSettings.h"
#include "engine/ImpedanceElements.h"
#include "engine/Kernels.h"
#include "engine/engine_test_support.h"
#include "model/Linear.h"
#include "model/Quadratic.h"
#include "settings/AppSettings.h"

namespace {

using namespace enginetest;

double Dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V3 Add(const V3& a, const V3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
V3 Sub(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V3 Mul(const V3& a, double f) { return {a[0] * f, a[1] * f, a[2] * f}; }

V3 PointOf(const Wire& w, double t)
{
    V3 p, d;
    w.PointTangentAt(t, p[0], p[1], p[2], d[0], d[1], d[2]);
    return p;
}
V3 TangentOf(const Wire& w, double t)
{
    V3 p, d;
    w.PointTangentAt(t, p[0], p[1], p[2], d[0], d[1], d[2]);
    return d;
}

// A straight wire that counts its geometry samples: the fill forms each
// point it integrates over as the chord from the wire's start.
class CountingLinear : public Linear {
public:
    mutable long calls = 0;
    mutable long points = 0;  // PointTangentAt: the wire's anchor and other points
    void ChordTangentAt(double ts, double t, double& cx, double& cy, double& cz, double& dx,
                        double& dy, double& dz) const override
    {
        ++calls;
        Linear::ChordTangentAt(ts, t, cx, cy, cz, dx, dy, dz);
    }
    void PointTangentAt(double t, double& x, double& y, double& z, double& dx, double& dy,
                        double& dz) const override
    {
        ++points;
        Linear::PointTangentAt(t, x, y, z, dx, dy, dz);
    }
};

class ElementTest : public ElementFixture {
protected:
    void SetUp() override
    {
        ElementFixture::SetUp();
        AppSettings.EnvironmentKind = 0;
        AppSettings.GroundZ = 0.0;
        AppSettings.QuadTolerance = 1e-3;
    }
};

// ---------------------------------------------------------------------------
// Reference by the defining formula: with G_p(t) = e^(-jkR)/R,
// R = sqrt(|p - P(t)|^2 + a_p^2) and I(t) = sigma u(t) on each source half,
// Z = prefactor * sum over source halves of
//     integral [ kappa I(t) (s1.T G_c1 + s2.T G_c2 + sJ.T G_J) + I'(t) (G_c2 - G_c1) ] dt,
// integrated along straight source wires with a sinh substitution around
// the point nearest the observation point (accurate also at R ~ a).

struct RefTestPoint {
    V3 p;
    V3 s;
    double a;
    double chargeWeight;  // -1 at c1, +1 at c2, 0 at J
};

complexd RefIntegral(const RefTestPoint& tp, const Linear& w, bool firstHalf, std::int32_t flag,
                     std::uint16_t n, double k, double kappa)
{
    const double D = w.Step;
    const bool rising = flag != 0;
    const double sigma = (firstHalf == rising) ? 1.0 : -1.0;
    const double du = rising ? 1.0 / D : -1.0 / D;
    const double lo = n * D, hi = (n + 1) * D;
    const V3 o = PointOf(w, 0.0);
    const V3 T = TangentOf(w, 0.0);
    const double L = std::sqrt(Dot(T, T));
    const V3 rel = Sub(tp.p, o);
    double tp0 = Dot(rel, T) / (L * L);
    const V3 foot = Add(o, Mul(T, tp0));
    const double perp2 = Dot(Sub(tp.p, foot), Sub(tp.p, foot));
    tp0 = std::min(std::max(tp0, lo), hi);
    const double b = std::sqrt(perp2 + tp.a * tp.a);
    auto f = [&](double t) {
        const V3 d = Sub(tp.p, PointOf(w, t));
        const double R = std::sqrt(Dot(d, d) + tp.a * tp.a);
        const double u = rising ? t / D - n : (n + 1) - t / D;
        const double num = kappa * sigma * u * Dot(tp.s, T) + sigma * du * tp.chargeWeight;
        return num * std::exp(complexd(0.0, -k * R)) / R;
    };
    complexd total(0.0, 0.0);
    for (double dir : {-1.0, 1.0}) {
        const double end = dir < 0 ? lo : hi;
        const double span = std::fabs(end - tp0);
        if (span == 0.0)
            continue;
        const double umax = std::asinh(span * L / b);
        const int m = 4000;
        const double h = umax / m;
        complexd s(0.0, 0.0);
        for (int i = 0; i <= m; ++i) {
            const double u = i * h;
            const double t = tp0 + dir * (b / L) * std::sinh(u);
            const double wgt = (i == 0 || i == m) ? 1.0 : (i % 2 ? 4.0 : 2.0);
            s += wgt * f(t) * (b / L) * std::cosh(u);
        }
        total += s * h / 3.0;
    }
    return total;
}

complexd ReferenceElement(const Linear& W1, std::int32_t e1, std::uint16_t m1, const Linear& W2,
                          std::int32_t e2, std::uint16_t m2, const Linear& S1, std::int32_t f1,
                          std::uint16_t q1, const Linear& S2, std::int32_t f2, std::uint16_t q2)
{
    const double k = AppSettings.WaveNumber;
    const double kappa = k * k * 0.25;
    const double D1 = W1.Step, D2 = W2.Step;
    const double a1 = W1.EquivalentRadius, a2 = W2.EquivalentRadius;
    const V3 s1 = Mul(TangentOf(W1, (m1 + 0.5) * D1), e1 ? D1 : -D1);
    const V3 s2 = Mul(TangentOf(W2, (m2 + 0.5) * D2), e2 ? -D2 : D2);
    const V3 T1J = Mul(TangentOf(W1, e1 ? (m1 + 1) * D1 : m1 * D1), e1 ? 1.0 : -1.0);
    const V3 T2J = Mul(TangentOf(W2, e2 ? (m2 + 1) * D2 : m2 * D2), e2 ? -1.0 : 1.0);
    const RefTestPoint pts[3] = {{PointOf(W1, (m1 + 0.5) * D1), s1, a1, -1.0},
                                 {PointOf(W2, (m2 + 0.5) * D2), s2, a2, 1.0},
                                 {PointOf(W2, e2 ? (m2 + 1) * D2 : m2 * D2),
                                  Add(Mul(T1J, D1), Mul(T2J, D2)), 0.5 * (a1 + a2), 0.0}};
    complexd sum(0.0, 0.0);
    for (const RefTestPoint& p : pts) {
        sum += RefIntegral(p, S1, true, f1, q1, k, kappa);
        sum += RefIntegral(p, S2, false, f2, q2, k, kappa);
    }
    return AppSettings.EfiePrefactor * sum;
}

TEST_F(ElementTest, MatchesTheDefiningIntegralOnThinStraightWires)
{
    // Thin wires, so that the closed-form static part differs from the
    // reduced-kernel integral far below the tolerance.
    AppSettings.QuadTolerance = 1e-9;
    AppSettings.InteractionDistance = 10.0;
    auto a = MakeLinear({0.0, 0.0, 0.0}, {0.0, 0.0, 0.5}, 7, 1e-4);
    auto b = MakeLinear({0.0, 0.0, 0.5}, {0.3, 0.0, 0.9}, 5, 2e-4);
    auto c = MakeLinear({0.2, 0.1, 0.0}, {0.2, 0.6, 0.1}, 6, 1.5e-4);
    struct Case {
        const char* name;
        const Linear *W1, *W2;
        std::int32_t e1, e2;
        std::uint16_t m1, m2;
        const Linear *S1, *S2;
        std::int32_t f1, f2;
        std::uint16_t q1, q2;
    };
    const Case cases[] = {
        {"diagonal", a.get(), a.get(), 1, 0, 3, 4, a.get(), a.get(), 1, 0, 3, 4},
        {"adjacent i, i+1", a.get(), a.get(), 1, 0, 3, 4, a.get(), a.get(), 1, 0, 4, 5},
        {"adjacent i+1, i", a.get(), a.get(), 1, 0, 4, 5, a.get(), a.get(), 1, 0, 3, 4},
        {"two apart", a.get(), a.get(), 1, 0, 1, 2, a.get(), a.get(), 1, 0, 3, 4},
        {"junction self", a.get(), b.get(), 1, 0, 7, 0, a.get(), b.get(), 1, 0, 7, 0},
        {"junction vs wire", a.get(), b.get(), 1, 0, 7, 0, a.get(), a.get(), 1, 0, 6, 7},
        {"wire vs junction", b.get(), b.get(), 1, 0, 0, 1, a.get(), b.get(), 1, 0, 7, 0},
        {"start-start junction", a.get(), c.get(), 0, 0, 0, 0, a.get(), c.get(), 0, 0, 0, 0},
        {"other wire", c.get(), c.get(), 1, 0, 2, 3, a.get(), a.get(), 1, 0, 2, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const complexd z =
            ZElement(k.W1, k.e1, k.m1, k.W2, k.e2, k.m2, k.S1, k.f1, k.q1, k.S2, k.f2, k.q2);
        const complexd ref = ReferenceElement(*k.W1, k.e1, k.m1, *k.W2, k.e2, k.m2, *k.S1, k.f1,
                                              k.q1, *k.S2, k.f2, k.q2);
        EXPECT_LT(RelDiff(z, ref), 2e-6) << "z " << z << " ref " << ref;
    }
}

struct SelfTerm {
    double sigma;  // sign of the source half's current
    double m;      // 2 at a centre, 1 at the shared peak
    double K;
    double x;
    double tangentLength;
};

complexd ExpectedKernelDelta(const std::vector<SelfTerm>& terms)
{
    double sum = 0.0;
    for (const SelfTerm& s : terms)
        sum += s.sigma * s.m * s.K * StaticDelta(s.x) / s.tangentLength;
    return AppSettings.EfiePrefactor * sum;
}

TEST_F(ElementTest, ExactKernelChangesExactlyTheSelfTerms)
{
    // Thick curved wire: the exact and the plain static integral differ noticeably.
    auto q = MakeQuadratic({0.0, 0.0, 0.0}, {0.1, 0.05, 0.3}, {0.0, 0.2, 0.6}, 8, 0.01);
    const double kappa = Kappa();
    const double D = q->Step, a = q->EquivalentRadius;
    auto centre = [&](double t) { return std::sqrt(Dot(TangentOf(*q, t), TangentOf(*q, t))); };
    const Wire* w = q.get();
    const std::uint16_t i = 3;

    struct Case {
        const char* name;
        Half t1, t2, s1, s2;
        std::vector<SelfTerm> self;
    };
    const double Lc1 = centre((i + 0.5) * D), Lc2 = centre((i + 1.5) * D), LJ = centre((i + 1) * D);
    const double LJ2 = centre((i + 2) * D);
    std::vector<Case> cases = {
        // Diagonal: c1 with half 1, c2 with half 2, J with both halves.
        {"diagonal",
         {w, 1, i},
         {w, 0, std::uint16_t(i + 1)},
         {w, 1, i},
         {w, 0, std::uint16_t(i + 1)},
         {{1.0, 2.0, -1.0 / D + 0.5 * kappa * D * Lc1 * Lc1, 0.5 * Lc1 * D / a, Lc1},
          {1.0, 2.0, -1.0 / D + 0.5 * kappa * D * Lc2 * Lc2, 0.5 * Lc2 * D / a, Lc2},
          {1.0, 1.0, 2.0 * kappa * D * LJ * LJ, LJ * D / a, LJ},
          {1.0, 1.0, 2.0 * kappa * D * LJ * LJ, LJ * D / a, LJ}}},
        // Test i, source i + 1: c2 with source half 1, and J with source half 1
        // on test half 2 (whose current is 0 at J).
        {"adjacent i, i+1",
         {w, 1, i},
         {w, 0, std::uint16_t(i + 1)},
         {w, 1, std::uint16_t(i + 1)},
         {w, 0, std::uint16_t(i + 2)},
         {{1.0, 2.0, 1.0 / D + 0.5 * kappa * D * Lc2 * Lc2, 0.5 * Lc2 * D / a, Lc2},
          {1.0, 1.0, 2.0 * kappa * D * LJ * LJ, LJ * D / a, LJ}}},
        // Test i + 1, source i: c1 with source half 2, J with source half 2 on test half 1.
        {"adjacent i+1, i",
         {w, 1, std::uint16_t(i + 1)},
         {w, 0, std::uint16_t(i + 2)},
         {w, 1, i},
         {w, 0, std::uint16_t(i + 1)},
         {{1.0, 2.0, 1.0 / D + 0.5 * kappa * D * Lc2 * Lc2, 0.5 * Lc2 * D / a, Lc2},
          {1.0, 1.0, 2.0 * kappa * D * LJ2 * LJ2, LJ2 * D / a, LJ2}}},
        {"two apart",
         {w, 1, i},
         {w, 0, std::uint16_t(i + 1)},
         {w, 1, std::uint16_t(i + 2)},
         {w, 0, std::uint16_t(i + 3)},
         {}},
    };

    // A junction of two straight wires of different radii, joined start to start
    // (falling test and source halves on the first wire) and end to start.
    auto A = MakeLinear({0.0, 0.0, 0.0}, {0.0, 0.0, 0.5}, 5, 0.01);
    auto B = MakeLinear({0.0, 0.0, 0.0}, {0.3, 0.0, -0.3}, 4, 0.02);
    auto C = MakeLinear({0.0, 0.0, 0.5}, {0.0, 0.4, 0.8}, 6, 0.015);
    {
        const double D1 = A->Step, D2 = B->Step, a1 = 0.01, a2 = 0.02;
        const V3 TA = TangentOf(*A, 0.0), TB = TangentOf(*B, 0.0);
        const double LA = std::sqrt(Dot(TA, TA)), LB = std::sqrt(Dot(TB, TB));
        const V3 T1J = Mul(TA, -1.0), T2J = TB;  // half 1 falling: T1J negated
        cases.push_back(
            {"start-start junction",
             {A.get(), 0, 0},
             {B.get(), 0, 0},
             {A.get(), 0, 0},
             {B.get(), 0, 0},
             {// c1: test vector negated (-0.5), falling source half 1 has sigma -1.
              {-1.0, 2.0, 1.0 / D1 - 0.5 * kappa * D1 * LA * LA, 0.5 * LA * D1 / a1, LA},
              {1.0, 2.0, -1.0 / D2 + 0.5 * kappa * D2 * LB * LB, 0.5 * LB * D2 / a2, LB},
              {-1.0, 1.0, -kappa * (D1 * LA * LA + D2 * Dot(T1J, T2J)), 2.0 * LA * D1 / (a1 + a2),
               LA},
              {1.0, 1.0, kappa * (D1 * Dot(T1J, T2J) + D2 * LB * LB), 2.0 * LB * D2 / (a1 + a2),
               LB}}});
    }
    {
        const double D1 = A->Step, D2 = C->Step, a1 = 0.01, a2 = 0.015;
        const std::uint16_t N1 = A->N;
        const V3 TA = TangentOf(*A, (N1 + 1) * D1), TC = TangentOf(*C, 0.0);
        const double LA = std::sqrt(Dot(TA, TA)), LC = std::sqrt(Dot(TC, TC));
        cases.push_back(
            {"end-start junction",
             {A.get(), 1, N1},
             {C.get(), 0, 0},
             {A.get(), 1, N1},
             {C.get(), 0, 0},
             {{1.0, 2.0, -1.0 / D1 + 0.5 * kappa * D1 * LA * LA, 0.5 * LA * D1 / a1, LA},
              {1.0, 2.0, -1.0 / D2 + 0.5 * kappa * D2 * LC * LC, 0.5 * LC * D2 / a2, LC},
              {1.0, 1.0, kappa * (D1 * LA * LA + D2 * Dot(TA, TC)), 2.0 * LA * D1 / (a1 + a2), LA},
              {1.0, 1.0, kappa * (D1 * Dot(TA, TC) + D2 * LC * LC), 2.0 * LC * D2 / (a1 + a2),
               LC}}});
        // The junction tested against the last wire basis of A: c1 and J share
        // source half (A, 0, N1)'s segment with test half 1.
        const double Lc =
            std::sqrt(Dot(TangentOf(*A, (N1 + 0.5) * D1), TangentOf(*A, (N1 + 0.5) * D1)));
        cases.push_back({"junction vs last wire basis",
                         {A.get(), 1, N1},
                         {C.get(), 0, 0},
                         {A.get(), 1, std::uint16_t(N1 - 1)},
                         {A.get(), 0, N1},
                         {{1.0, 2.0, 1.0 / D1 + 0.5 * kappa * D1 * Lc * Lc, 0.5 * Lc * D1 / a1, Lc},
                          {1.0, 1.0, kappa * (D1 * LA * LA + D2 * Dot(TA, TC)),
                           2.0 * LA * D1 / (a1 + a2), LA}}});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const complexd expected = ExpectedKernelDelta(c.self);
        AppSettings.ExactKernel = 1;
        const complexd exact = Z(c.t1, c.t2, c.s1, c.s2);
        AppSettings.ExactKernel = 0;
        const complexd plain = Z(c.t1, c.t2, c.s1, c.s2);
        if (c.self.empty()) {
            EXPECT_EQ(exact, plain);
        } else {
            EXPECT_LT(std::abs((exact - plain) - expected), 1e-9 * std::abs(expected))
                << "delta " << (exact - plain) << " expected " << expected;
            EXPECT_GT(std::abs(expected), 1e-4 * std::abs(exact));
        }
    }
}

TEST_F(ElementTest, TestAndSourceRolesAreNotSymmetric)
{
    auto q = MakeQuadratic({0.0, 0.0, 0.0}, {0.1, 0.05, 0.3}, {0.0, 0.2, 0.6}, 8, 1e-3);
    const Wire* w = q.get();
    const complexd ab = Z({w, 1, 2}, {w, 0, 3}, {w, 1, 3}, {w, 0, 4});
    const complexd ba = Z({w, 1, 3}, {w, 0, 4}, {w, 1, 2}, {w, 0, 3});
    EXPECT_GT(RelDiff(ab, ba), 1e-9);
    EXPECT_LT(RelDiff(ab, ba), 0.2);  // close to reciprocal all the same
}

TEST_F(ElementTest, InteractionDistanceChoosesTheRule)
{
    AppSettings.InteractionDistance = 0.0;
    auto test = MakeLinear({0.0, 0.0, 0.0}, {0.0, 0.0, 0.5}, 5, 1e-3);
    auto far = MakeLinear<CountingLinear>({2.0, 0.0, 0.0}, {2.0, 0.0, 0.5}, 5, 1e-3);
    auto twin = MakeLinear<CountingLinear>({0.0, 0.0, 0.0}, {0.0, 0.0, 0.5}, 5, 1e-3);
    auto shifted = MakeLinear<CountingLinear>({1e-9, 0.0, 0.0}, {1e-9, 0.0, 0.5}, 5, 1e-3);
    const Wire* t = test.get();

    // Two centre evaluations, then two integrand calls for each of six terms;
    // the source wire's anchor taken once for each of its two halves, not
    // again for every term.
    Z({t, 1, 2}, {t, 0, 3}, {far.get(), 1, 2}, {far.get(), 0, 3});
    EXPECT_EQ(far->calls, 2 + 6 * 2);
    EXPECT_EQ(far->points, 2);
    Z({t, 1, 2}, {t, 0, 3}, {shifted.get(), 1, 2}, {shifted.get(), 0, 3});
    EXPECT_EQ(shifted->calls, 2 + 6 * 2);
    // A separate wire lying on the test wire: the source segments centred on
    // c1 and c2 take the adaptive rule (the two ends of the segment for its
    // close test, then at least nine calls and, close as they are, one
    // refinement of eight), the rest two.
    Z({t, 1, 2}, {t, 0, 3}, {twin.get(), 1, 2}, {twin.get(), 0, 3});
    EXPECT_GE(twin->calls, 2 + 4 * 2 + 2 * (2 + 9 + 8));
    EXPECT_EQ((twin->calls - 2 - 4 * 2 - 2 * (2 + 9)) % 8, 0);

    // Within three wavelengths every term is adaptive (and 2 m away, none is
    // close: no refinement is forced); each source half's ends are taken once
    // for the close test of its three terms.
    AppSettings.InteractionDistance = 3.0;
    far->calls = 0;
    Z({t, 1, 2}, {t, 0, 3}, {far.get(), 1, 2}, {far.get(), 0, 3});
    EXPECT_EQ(far->calls, 2 + 2 * 2 + 6 * 9);
}

TEST_F(ElementTest, ImageEqualsMinusTheElementOfTheMirroredWire)
{
    const double groundZ = -0.3;
    const V3 s{0.1, 0.0, 0.2}, m{0.25, 0.1, 0.45}, e{0.1, 0.3, 0.7};
    auto q = MakeQuadratic(s, m, e, 7, 2e-3);
    auto qm = MakeQuadratic(Mirror(s, groundZ), Mirror(m, groundZ), Mirror(e, groundZ), 7, 2e-3);
    auto l = MakeLinear({0.4, 0.0, 0.1}, {0.4, 0.0, 0.8}, 5, 1e-3);
    auto lm =
        MakeLinear(Mirror({0.4, 0.0, 0.1}, groundZ), Mirror({0.4, 0.0, 0.8}, groundZ), 5, 1e-3);
    auto j = MakeLinear({0.1, 0.3, 0.7}, {0.4, 0.0, 0.8}, 4, 1.5e-3);
    auto jm =
        MakeLinear(Mirror({0.1, 0.3, 0.7}, groundZ), Mirror({0.4, 0.0, 0.8}, groundZ), 4, 1.5e-3);

    struct Case {
        const char* name;
        Half t1, t2, s1, s2, m1, m2;  // m1, m2: the source halves on the mirrored wires
    };
    const Case cases[] = {
        {"self basis",
         {q.get(), 1, 2},
         {q.get(), 0, 3},
         {q.get(), 1, 2},
         {q.get(), 0, 3},
         {qm.get(), 1, 2},
         {qm.get(), 0, 3}},
        {"other wire",
         {q.get(), 1, 2},
         {q.get(), 0, 3},
         {l.get(), 1, 1},
         {l.get(), 0, 2},
         {lm.get(), 1, 1},
         {lm.get(), 0, 2}},
        {"junction source",
         {l.get(), 1, 4},
         {l.get(), 0, 5},
         {q.get(), 1, 7},
         {j.get(), 0, 0},
         {qm.get(), 1, 7},
         {jm.get(), 0, 0}},
    };
    struct Env {
        int kind, model;
        double z;
    };
    for (const Env& env : {Env{1, 0, groundZ}, Env{3, 0, groundZ}, Env{2, 0, groundZ}}) {
        AppSettings.EnvironmentKind = env.kind;
        AppSettings.RealGroundModel = env.model;
        AppSettings.GroundZ = env.z;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const complexd image = ZImage(c.t1, c.t2, c.s1, c.s2);
            const complexd mirrored = Z(c.t1, c.t2, c.m1, c.m2);
            EXPECT_LT(RelDiff(image, -mirrored), 1e-9) << image << " vs " << -mirrored;
        }
    }
}

TEST_F(ElementTest, ReflectionImageOverRealGround)
{
    // Real ground with the reflection-coefficient model works at z = 0; with a
    // zero ground factor it is the perfect-ground image there.
    AppSettings.EnvironmentKind = 2;
    AppSettings.RealGroundModel = 1;
    AppSettings.GroundZ = 0.0;
    AppSettings.GroundFactor = {0.0, 0.0};
    auto q = MakeQuadratic({0.1, 0.0, 0.2}, {0.25, 0.1, 0.45}, {0.1, 0.3, 0.7}, 7, 2e-3);
    auto qm = MakeQuadratic({0.1, 0.0, -0.2}, {0.25, 0.1, -0.45}, {0.1, 0.3, -0.7}, 7, 2e-3);
    const Half t1{q.get(), 1, 2}, t2{q.get(), 0, 3};
    const complexd pec = -Z(t1, t2, {qm.get(), 1, 4}, {qm.get(), 0, 5});
    EXPECT_LT(RelDiff(ZImage(t1, t2, {q.get(), 1, 4}, {q.get(), 0, 5}), pec), 1e-9);

    // A lossy ground weakens the reflection.
    AppSettings.GroundFactor = 1.0 / std::sqrt(complexd(10.0, -6.0));
    const complexd lossy = ZImage(t1, t2, {q.get(), 1, 4}, {q.get(), 0, 5});
    EXPECT_GT(RelDiff(lossy, pec), 1e-3);
    EXPECT_LT(std::abs(lossy), std::abs(pec) * 1.5);
}

TEST_F(ElementTest, WorkerThreadsComputeTheSameElements)
{
    auto q = MakeQuadratic({0.0, 0.0, 0.0}, {0.1, 0.05, 0.3}, {0.0, 0.2, 0.6}, 8, 1e-3);
    const Wire* w = q.get();
    AppSettings.EnvironmentKind = 1;
    AppSettings.GroundZ = -0.1;
    // The free-space and image elements of test basis 0 against every source basis.
    const auto row = [w] {
        std::vector<complexd> r;
        for (std::uint16_t i = 0; i + 1 < 8; ++i) {
            r.push_back(Z({w, 1, 0}, {w, 0, 1}, {w, 1, i}, {w, 0, std::uint16_t(i + 1)}));
            r.push_back(ZImage({w, 1, 0}, {w, 0, 1}, {w, 1, i}, {w, 0, std::uint16_t(i + 1)}));
        }
        return r;
    };
    const std::vector<complexd> serial = row();
    std::vector<std::vector<complexd>> results(4);
    std::vector<std::thread> threads;
    for (int k = 0; k < 4; ++k) {
        threads.emplace_back([&, k] {
            // A thread other than the main one reads the block its caller
            // makes current.
            const EngineSettingsScope scope(AppSettings);
            for (int rep = 0; rep < 5; ++rep)
                results[k] = row();
        });
    }
    for (auto& t : threads)
        t.join();
    for (const auto& r : results)
        EXPECT_EQ(r, serial);
}

}  // namespace
