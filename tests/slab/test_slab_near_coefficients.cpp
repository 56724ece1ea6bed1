// Near-field diffraction coefficients of the slab edges, the magnetic field
// of a ray and the shadow-boundary angle rules.
#include <gtest/gtest.h>

#include <cmath>

#include "SlabTestSupport.h"
#include "engine/Kernels.h"
#include "slab/SlabCoefficients.h"
#include "slab/SlabNearCoefficients.h"
#include "slab/SlabRays.h"

namespace {

using slabtest::kPi;

class SlabNearCoefficientsTest : public slabtest::SlabTest {
protected:
    // An edge along x through the origin with corners at x = +-2 (at z = 0
    // for these tests, which need no slab), source and observer around it.
    const UtdVector e_{1.0, 0.0, 0.0};
    const UtdVector q1_{2.0, 0.0, 0.0};
    const UtdVector q2_{-2.0, 0.0, 0.0};
    const UtdVector source_{0.3, 0.6, 0.8};
    const UtdVector observer_{-0.4, -0.9, 0.5};

    UtdNearCoefficients Coefficients(double sinBeta0, double phiPrime, double phi, double rho,
                                     double s) const
    {
        UtdNearCoefficients c;
        UtdWedgeCoefficients(sinBeta0, phiPrime, phi, rho, s, source_, observer_, q1_, q2_, e_, c);
        return c;
    }
};

void ExpectNear(complexd actual, complexd expected, double tolerance)
{
    EXPECT_NEAR(actual.real(), expected.real(), tolerance);
    EXPECT_NEAR(actual.imag(), expected.imag(), tolerance);
}

// The transition function from its definition,
//   F(x) = 2j sqrt(x) e^(jx) integral from sqrt(x) to infinity of e^(-j t^2) dt,
// with the integral as the whole Fresnel integral sqrt(pi/8) (1 - j) less a
// composite Simpson sum from 0 to sqrt(x) (error far below 1e-12 for the
// arguments here, all under 7).
complexd TransitionByIntegration(double x)
{
    const int n = 20000;
    const double a = std::sqrt(x);
    const double h = a / n;
    complexd sum = ExpJ(0.0) + ExpJ(-a * a);
    for (int i = 1; i < n; ++i) {
        const double t = i * h;
        sum += (i % 2 == 1 ? 4.0 : 2.0) * ExpJ(-t * t);
    }
    const complexd head = sum * (h / 3.0);
    const complexd tail = std::sqrt(kPi / 8.0) * complexd(1.0, -1.0) - head;
    return complexd(0.0, 2.0) * a * ExpJ(x) * tail;
}

TEST_F(SlabNearCoefficientsTest, EdgeRecordAndEdgeCoefficientsHaveTheirClosedFormValues)
{
    // k = 2 pi, s = s' = 1 (rho = 1/2), sin b0 = 1, phi = pi/2, phi' = pi/4.
    // The literals below are the closed forms evaluated with the transition
    // function integrated from its definition (TransitionByIntegration):
    //   A = sqrt(rho/s)/(4 pi k), W = 2 k s rho = 2 pi,
    //   G-+ = F(W cos^2((phi -+ phi')/2))/cos((phi -+ phi')/2), X = 2 k rho s cos^2(pi/4),
    //   ds, dh = (G- -+ G+) sqrt(2 pi k) A |F(X)| e^(-j(ks + pi/4)).
    const double k = 2.0 * kPi;
    const double a = std::sqrt(0.5) / (4.0 * kPi * k);
    const double cMinus = std::cos(kPi / 8.0);
    const double cPlus = std::cos(3.0 * kPi / 8.0);
    const complexd gMinus = TransitionByIntegration(2.0 * kPi * cMinus * cMinus) / cMinus;
    const complexd gPlus = TransitionByIntegration(2.0 * kPi * cPlus * cPlus) / cPlus;
    const complexd factor = std::sqrt(2.0 * kPi * k) * a * std::abs(TransitionByIntegration(kPi)) *
                            ExpJ(-(k + kPi / 4.0));
    const struct {
        const char* name;
        complexd independent;
        complexd literal;
    } reference[] = {
        {"A", a, 0.0089556120039181},
        {"G-", gMinus, {1.05944418879598, 0.0915429377575219}},
        {"G+", gPlus, {2.07723598647983, 0.622427514789485}},
        {"ds", (gMinus - gPlus) * factor, {-0.0591107379504065, 0.0185845445801393}},
        {"dh", (gMinus + gPlus) * factor, {0.146973766705501, -0.0924713270559212}},
    };
    for (const auto& r : reference) {
        SCOPED_TRACE(r.name);
        ExpectNear(r.independent, r.literal, 1e-12);
    }

    const UtdNearCoefficients c = Coefficients(1.0, kPi / 4.0, kPi / 2.0, 0.5, 1.0);
    EXPECT_NEAR(c.edge.c0, 0.0089556120039181, 1e-13);
    ExpectNear(c.edge.tMinus, {1.05944418879598, 0.0915429377575219}, 1e-9);
    ExpectNear(c.edge.tPlus, {2.07723598647983, 0.622427514789485}, 1e-9);
    EXPECT_NEAR(c.faceArgument, kPi, 1e-12);  // 2 k rho s cos^2(pi/4)

    complexd ds;
    complexd dh;
    UtdHalfPlaneCoefficient(c.edge.c0, c.edge.tMinus, c.edge.tPlus, c.faceArgument, 1.0, ds, dh);
    ExpectNear(ds, {-0.0591107379504065, 0.0185845445801393}, 1e-9);
    ExpectNear(dh, {0.146973766705501, -0.0924713270559212}, 1e-9);
}

TEST_F(SlabNearCoefficientsTest, FaceFactorIsFullInThePlaneOfThePlateAndZeroAlongItsFace)
{
    const double k = AppSettings.WaveNumber;
    const double rho = 0.5;
    const double s = 1.0;
    // Beyond the edge in the plane of the plate: X = 2 k rho s, |F(2 pi)|.
    const UtdNearCoefficients away = Coefficients(1.0, kPi / 4.0, kPi, rho, s);
    EXPECT_DOUBLE_EQ(away.faceArgument, 2.0 * k * rho * s);
    complexd ds;
    complexd dh;
    UtdHalfPlaneCoefficient(away.edge.c0, away.edge.tMinus, away.edge.tPlus, away.faceArgument, s,
                            ds, dh);
    const complexd c = 2.5066282746310007 * std::sqrt(k) * away.edge.c0 * 0.986612803853286 *
                       ExpJ(-(k * s + 0.7853981633974483));
    ExpectNear(ds, (away.edge.tMinus - away.edge.tPlus) * c, 1e-12);
    ExpectNear(dh, (away.edge.tMinus + away.edge.tPlus) * c, 1e-12);

    // Along the upper face (phi = 0) X vanishes (but for the rounding of
    // cos(pi/2)) and so does the edge point's ray; the corners are not
    // weighted by the face factor.
    const UtdNearCoefficients face = Coefficients(1.0, kPi / 4.0, 0.0, rho, s);
    EXPECT_NEAR(face.faceArgument, 0.0, 1e-30);
    complexd faceDs;
    complexd faceDh;
    UtdHalfPlaneCoefficient(face.edge.c0, face.edge.tMinus, face.edge.tPlus, face.faceArgument, s,
                            faceDs, faceDh);
    EXPECT_LT(std::abs(faceDs), 1e-14 * std::abs(ds));
    EXPECT_LT(std::abs(faceDh), 1e-14 * std::abs(ds));
    EXPECT_GT(std::abs(face.edge.tA) + std::abs(face.edge.uA), 0.0);
    complexd zeroDs;
    complexd zeroDh;
    UtdHalfPlaneCoefficient(face.edge.c0, face.edge.tMinus, face.edge.tPlus, 0.0, s, zeroDs,
                            zeroDh);
    EXPECT_EQ(zeroDs, complexd(0.0, 0.0));
    EXPECT_EQ(zeroDh, complexd(0.0, 0.0));
}

TEST_F(SlabNearCoefficientsTest, EveryCoefficientScalesWithTheSpreadingFactor)
{
    const UtdNearCoefficients c = Coefficients(0.8, 1.1, 2.3, 0.4, 1.7);
    UtdEdgeCoefficients doubled = c.edge;
    doubled.c0 *= 2.0;

    complexd ds1, dh1, ds2, dh2;
    UtdHalfPlaneCoefficient(c.edge.c0, c.edge.tMinus, c.edge.tPlus, c.faceArgument, 1.7, ds1, dh1);
    UtdHalfPlaneCoefficient(doubled.c0, c.edge.tMinus, c.edge.tPlus, c.faceArgument, 1.7, ds2, dh2);
    ExpectNear(ds2, 2.0 * ds1, 1e-15);
    ExpectNear(dh2, 2.0 * dh1, 1e-15);

    const UtdVector back{-1.0, 0.0, 0.0};
    complexd t, u;
    UtdElementCornerPair(doubled, source_, observer_, q1_, e_, t, u);
    ExpectNear(t, 2.0 * c.edge.tA, 1e-14);
    ExpectNear(u, 2.0 * c.edge.uA, 1e-14);
    UtdElementCornerPair(doubled, source_, observer_, q2_, back, t, u);
    ExpectNear(t, 2.0 * c.edge.tB, 1e-14);
    ExpectNear(u, 2.0 * c.edge.uB, 1e-14);
    EXPECT_GT(std::abs(c.edge.tA) * std::abs(c.edge.uB), 0.0);
}

TEST_F(SlabNearCoefficientsTest, PointsInTheMidPlaneOfTheEdgeSeeEqualCorners)
{
    UtdNearCoefficients c;
    UtdWedgeCoefficients(0.9, 0.7, 1.9, 0.45, 1.3, {0.0, 0.7, 0.4}, {0.0, -1.1, 0.9}, q1_, q2_, e_,
                         c);
    ExpectNear(c.edge.tA, c.edge.tB, 1e-15);
    ExpectNear(c.edge.uA, c.edge.uB, 1e-15);
    EXPECT_TRUE(slabtest::Finite(c.edge.tA));
}

TEST_F(SlabNearCoefficientsTest, RayMagneticFieldIsTheCrossProductOverK)
{
    const double k = AppSettings.WaveNumber;
    UtdField h;
    // Along +x with E along +y: H = (0, 0, j Ey / k).
    UtdRayMagneticField({1.0, 2.0, 3.0}, {4.5, 2.0, 3.0}, {{0.0, {0.7, -0.2}, 0.0}}, h);
    EXPECT_EQ(h[0], complexd(0.0, 0.0));
    EXPECT_EQ(h[1], complexd(0.0, 0.0));
    ExpectNear(h[2], complexd(0.0, 1.0) * complexd(0.7, -0.2) / k, 1e-16);

    // A field along the ray has no magnetic field; one across it gives
    // |H| = |E| / k, perpendicular to both.
    UtdRayMagneticField({0.0, 0.0, 0.0}, {2.0, 2.0, 1.0}, {{{2.0, 1.0}, {2.0, 1.0}, {1.0, 0.5}}},
                        h);
    for (const complexd& c : h)
        EXPECT_NEAR(std::abs(c), 0.0, 1e-16);
    const UtdField across{{{1.0, -1.0}, {-1.0, 1.0}, {0.0, 0.0}}};
    UtdRayMagneticField({0.0, 0.0, 0.0}, {2.0, 2.0, 1.0}, across, h);
    const double normH = std::sqrt(std::norm(h[0]) + std::norm(h[1]) + std::norm(h[2]));
    EXPECT_NEAR(normH, 2.0 / k, 1e-15);
    EXPECT_NEAR(std::abs(2.0 * h[0] + 2.0 * h[1] + h[2]), 0.0, 1e-15);

    // Start and end in one point: no field.
    UtdRayMagneticField({1.0, 1.0, 1.0}, {1.0, 1.0, 1.0}, across, h);
    for (const complexd& c : h)
        EXPECT_EQ(c, complexd(0.0, 0.0));
}

TEST_F(SlabNearCoefficientsTest, AngleRulesKeepPhiOffTheShadowBoundaries)
{
    const double pp = 0.6;  // phi'
    struct Case {
        double phi;
        SlabAngleRule rule;
        double expected;
    };
    const Case cases[] = {
        {kPi - pp / 2.0, SlabAngleRule::Sector, kPi - 1.1 * pp},
        {kPi - pp, SlabAngleRule::Sector, kPi - 1.1 * pp},
        {kPi, SlabAngleRule::Sector, kPi - 1.1 * pp},
        {kPi + pp / 2.0, SlabAngleRule::Sector, kPi + 1.1 * pp},
        {kPi + pp, SlabAngleRule::Sector, kPi + 1.1 * pp},
        {kPi - 1.2 * pp, SlabAngleRule::Sector, kPi - 1.2 * pp},
        {kPi + 1.2 * pp, SlabAngleRule::Sector, kPi + 1.2 * pp},
        {0.3, SlabAngleRule::Sector, 0.3},
        {kPi, SlabAngleRule::GroundContact, kPi - 1e-6},
        {kPi - pp / 2.0, SlabAngleRule::GroundContact, kPi - pp / 2.0},
        {kPi + 1e-9, SlabAngleRule::GroundContact, kPi + 1e-9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phi);
        EXPECT_DOUBLE_EQ(SlabAdjustedAngle(c.phi, pp, c.rule), c.expected);
    }
    // With phi' = 0 the sector is the boundary itself and phi = pi stays.
    EXPECT_DOUBLE_EQ(SlabAdjustedAngle(kPi, 0.0, SlabAngleRule::Sector), kPi);
    EXPECT_DOUBLE_EQ(SlabAdjustedAngle(2.0, 0.0, SlabAngleRule::Sector), 2.0);
}

}  // namespace
