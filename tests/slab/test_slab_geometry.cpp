// Edge points, ray angles, the diffracted-field assembly and the edge and
// corner coefficients of the slab's ground-plane edges.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "SlabTestSupport.h"
#include "engine/Losses.h"
#include "slab/SlabCoefficients.h"
#include "slab/SlabEdgeGeometry.h"

namespace {

using slabtest::Finite;
using slabtest::kPi;
using slabtest::RelativeError;

class SlabGeometryTest : public slabtest::SlabTest {};

// ---------------------------------------------------------------------------
// Edge points
// ---------------------------------------------------------------------------

struct EdgePointCase {
    const char* what;
    UtdVector p1, p2;
    double line;
    double expected;
};

// SlabThickness 0.25: a point at z = h - 0.25 lies h above the edge line.
TEST_F(SlabGeometryTest, EdgePointSatisfiesTheEqualAngleCondition)
{
    const std::vector<EdgePointCase> cases = {
        {"equal distances: midpoint", {-1.0, -3.0, 0.5}, {3.0, -3.0, 0.5}, -3.0, 1.0},
        {"rho1 = 1, rho2 = 2", {0.0, -3.0, 0.75}, {3.0, -3.0, 1.75}, -3.0, 1.0},
        {"distances across and above", {0.0, -2.4, 0.55}, {3.0, -4.2, 1.35}, -3.0, 1.0},
        {"points in the other order", {3.0, -3.0, 1.75}, {0.0, -3.0, 0.75}, -3.0, 1.0},
        {"same x: no quadratic", {0.5, -2.0, 0.5}, {0.5, -3.5, 2.0}, -3.0, 0.5},
        {"first point on the edge line", {1.5, -3.0, -0.25}, {-1.0, -2.0, 1.0}, -3.0, 1.5},
        {"second point on the edge line", {1.5, -2.0, 1.0}, {-1.0, -3.0, -0.25}, -3.0, -1.0},
        // Millimetre geometry: an absolute tolerance on the discriminant would
        // snap it to zero here and return the second point's x.
        {"millimetre scale", {0.0, -3.0, -0.249}, {0.003, -3.0, -0.248}, -3.0, 0.001},
    };
    for (const EdgePointCase& c : cases) {
        SCOPED_TRACE(c.what);
        bool accepted = false;
        const double x =
            UtdEdgePointX(c.p1[0], c.p1[1], c.p1[2], c.p2[0], c.p2[1], c.p2[2], c.line, accepted);
        EXPECT_NEAR(x, c.expected, 1e-12 * (1.0 + std::fabs(c.expected)));
        EXPECT_TRUE(accepted);
        // The y twin with x and y exchanged, on the line x = line.
        const double y =
            UtdEdgePointY(c.p1[1], c.p1[0], c.p1[2], c.p2[1], c.p2[0], c.p2[2], c.line, accepted);
        EXPECT_NEAR(y, c.expected, 1e-12 * (1.0 + std::fabs(c.expected)));
        EXPECT_TRUE(accepted);
    }
}

TEST_F(SlabGeometryTest, EdgePointExactCasesGiveExactValues)
{
    bool accepted = false;
    EXPECT_EQ(UtdEdgePointX(-1.0, -3.0, 0.5, 3.0, -3.0, 0.5, -3.0, accepted), 1.0);
    EXPECT_EQ(UtdEdgePointX(0.0, -3.0, 0.75, 3.0, -3.0, 1.75, -3.0, accepted), 1.0);
}

TEST_F(SlabGeometryTest, EdgePointNearlyEquidistantStaysOnTheSegment)
{
    // Distances that differ in the last bits: the quadratic's leading
    // coefficient almost vanishes, the point must stay near the midpoint.
    const double z2 = std::nextafter(0.5, 1.0);
    bool accepted = false;
    const double x = UtdEdgePointX(-1.0, -3.0, 0.5, 3.0, -3.0, z2, -3.0, accepted);
    EXPECT_NEAR(x, 1.0, 1e-12);
    EXPECT_TRUE(accepted);
}

TEST_F(SlabGeometryTest, EdgePointAcceptanceEndsAtTheCorner)
{
    // SlabLx = 4: the edge runs from x = -2 to 2, both ends included.
    const double end = 0.5 * AppSettings.SlabLx;
    const double beyond = std::nextafter(end, 10.0);
    bool accepted = false;
    EXPECT_EQ(UtdEdgePointX(1.0, -3.0, 0.5, 3.0, -3.0, 0.5, -3.0, accepted), end);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(UtdEdgePointX(beyond, -3.0, 0.5, beyond, -3.0, 1.0, -3.0, accepted), beyond);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(UtdEdgePointX(-beyond, -3.0, 0.5, -beyond, -3.0, 1.0, -3.0, accepted), -beyond);
    EXPECT_FALSE(accepted);
    // The unequal-distance branch refuses a point beyond the edge as well and
    // still returns it: rho 1 and 2 from x = 3 and 6 give 4.
    EXPECT_DOUBLE_EQ(UtdEdgePointX(3.0, -3.0, 0.75, 6.0, -3.0, 1.75, -3.0, accepted), 4.0);
    EXPECT_FALSE(accepted);
    // The y twin against SlabLy = 6.
    EXPECT_EQ(UtdEdgePointY(2.0, 2.0, 0.5, 2.0, 4.0, 0.5, 2.0, accepted), 3.0);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(UtdEdgePointY(2.0, std::nextafter(3.0, 4.0), 0.5, 2.0, std::nextafter(3.0, 4.0), 0.6,
                            2.0, accepted),
              std::nextafter(3.0, 4.0));
    EXPECT_FALSE(accepted);
}

bool NoRoot(double, double, double, double, double& r1, double& r2)
{
    r1 = r2 = 0.0;
    return false;
}

TEST_F(SlabGeometryTest, EdgePointWithoutRootReturnsZeroAndClearsTheFlag)
{
    bool accepted = true;
    EXPECT_EQ(UtdEdgePointX(0.0, -3.0, 0.75, 3.0, -3.0, 1.75, -3.0, accepted, NoRoot), 0.0);
    EXPECT_FALSE(accepted);
    accepted = true;
    EXPECT_EQ(UtdEdgePointY(1.0, 0.5, 0.75, 1.0, 1.7, 1.75, 2.0, accepted, NoRoot), 0.0);
    EXPECT_FALSE(accepted);
}

TEST_F(SlabGeometryTest, EdgeTableRunsAnticlockwiseWithCornerAAhead)
{
    const std::array<SlabEdge, 4> t = SlabEdgeTable();
    const double lines[4] = {-3.0, 2.0, 3.0, -2.0};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t[i].alongX, i % 2 == 0);
        EXPECT_EQ(t[i].line, lines[i]);
        for (int c = 0; c < 3; ++c) {
            EXPECT_DOUBLE_EQ(t[i].cornerA[c] - t[i].cornerB[c],
                             t[i].direction[c] * (i % 2 == 0 ? 4.0 : 6.0));
        }
        EXPECT_EQ(t[i].cornerA[2], -0.25);
        // Corner A of each edge is corner B of the next.
        EXPECT_EQ(t[i].cornerA, t[(i + 1) % 4].cornerB);
    }
    EXPECT_EQ(t[0].cornerA, (UtdVector{2.0, -3.0, -0.25}));
}

// ---------------------------------------------------------------------------
// Angles and unit vectors
// ---------------------------------------------------------------------------

TEST_F(SlabGeometryTest, WedgeAnglesAroundEachEdge)
{
    const std::array<SlabEdge, 4> table = SlabEdgeTable();
    for (const SlabEdge& edge : table) {
        const UtdVector& e = edge.direction;
        const UtdVector n{-e[1], e[0], 0.0};  // z x e, into the plate
        const UtdVector q{0.5 * (edge.cornerA[0] + edge.cornerB[0]),
                          0.5 * (edge.cornerA[1] + edge.cornerB[1]), -0.25};
        struct Dir {
            UtdVector d;
            double angle;
        };
        const Dir dirs[] = {{{0.0, 0.0, 1.0}, kPi / 2},     // straight up
                            {n, 0.0},                       // over the plate
                            {{-n[0], -n[1], 0.0}, kPi},     // away from it
                            {{0.0, 0.0, -1.0}, 1.5 * kPi},  // straight down
                            {{n[0], n[1], 1.0}, kPi / 4},
                            {{-n[0], -n[1], -1.0}, 1.25 * kPi}};
        for (const Dir& to : dirs) {
            const UtdVector p{q[0] + 2.0 * to.d[0], q[1] + 2.0 * to.d[1], q[2] + 2.0 * to.d[2]};
            const UtdVector src{q[0] + 0.5 * to.d[0] + 0.0, q[1] + 0.5 * to.d[1],
                                q[2] + 0.5 * to.d[2]};
            UtdRay ray;
            UtdWedgeAngles(src, q, p, e, ray);
            EXPECT_NEAR(ray.phi, to.angle, 1e-12);
            EXPECT_NEAR(ray.phiPrime, to.angle, 1e-12);
            EXPECT_NEAR(ray.beta0, kPi / 2, 1e-12);
            EXPECT_NEAR(ray.s,
                        2.0 * std::sqrt(to.d[0] * to.d[0] + to.d[1] * to.d[1] + to.d[2] * to.d[2]),
                        1e-12);
        }
    }
}

TEST_F(SlabGeometryTest, WedgeUnitVectorsOfAnUpwardRay)
{
    // Edge 1 (e = x), ray straight up from the edge point, source over the
    // plate: phi^ = e x s^ = -y, beta0^ = phi^ x s^ = -x.
    UtdRay ray;
    UtdWedgeAngles({0.0, -2.0, -0.25}, {0.0, -3.0, -0.25}, {0.0, -3.0, 1.75}, {1.0, 0.0, 0.0}, ray);
    const UtdVector phiHat{0.0, -1.0, 0.0};
    const UtdVector betaHat{-1.0, 0.0, 0.0};
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(ray.phiHat[c], phiHat[c], 1e-15);
        EXPECT_NEAR(ray.betaHat[c], betaHat[c], 1e-15);
    }
    // Incident ray along -y: phi^' = i^ x e = -y x x = z, beta0^' = z x -y = x.
    const UtdVector phiHatPrime{0.0, 0.0, 1.0};
    const UtdVector betaHatPrime{1.0, 0.0, 0.0};
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(ray.phiHatPrime[c], phiHatPrime[c], 1e-15);
        EXPECT_NEAR(ray.betaHatPrime[c], betaHatPrime[c], 1e-15);
    }
    EXPECT_DOUBLE_EQ(ray.sPrime, 1.0);
    EXPECT_DOUBLE_EQ(ray.s, 2.0);
}

TEST_F(SlabGeometryTest, DegenerateRaysStayFinite)
{
    // Observer along the edge: beta0 = 0 (or pi), no normal part, angle pi/2.
    UtdRay ray;
    UtdWedgeAngles({0.0, -2.0, 0.5}, {0.0, -3.0, -0.25}, {1.5, -3.0, -0.25}, {1.0, 0.0, 0.0}, ray);
    EXPECT_EQ(ray.beta0, 0.0);
    EXPECT_DOUBLE_EQ(ray.phi, kPi / 2);
    UtdWedgeAngles({0.0, -2.0, 0.5}, {0.0, -3.0, -0.25}, {-1.5, -3.0, -0.25}, {1.0, 0.0, 0.0}, ray);
    EXPECT_DOUBLE_EQ(ray.beta0, kPi);
    // Observer on the edge point: zero ray, zero unit vectors.
    UtdWedgeAngles({0.0, -2.0, 0.5}, {0.0, -3.0, -0.25}, {0.0, -3.0, -0.25}, {1.0, 0.0, 0.0}, ray);
    EXPECT_EQ(ray.s, 0.0);
    EXPECT_EQ(ray.phiHat, (UtdVector{0.0, 0.0, 0.0}));
    EXPECT_EQ(ray.betaHat, (UtdVector{0.0, 0.0, 0.0}));
    EXPECT_TRUE(std::isfinite(ray.phi) && std::isfinite(ray.beta0) && std::isfinite(ray.phiPrime));
    // Source on the edge point.
    UtdWedgeAngles({0.0, -3.0, -0.25}, {0.0, -3.0, -0.25}, {0.0, -2.0, 0.5}, {1.0, 0.0, 0.0}, ray);
    EXPECT_EQ(ray.sPrime, 0.0);
    EXPECT_EQ(ray.phiHatPrime, (UtdVector{0.0, 0.0, 0.0}));
    EXPECT_TRUE(std::isfinite(ray.phiPrime));
}

TEST_F(SlabGeometryTest, DiffractedFieldMapsIncidentComponents)
{
    UtdRay ray;
    UtdWedgeAngles({0.3, -1.0, 0.5}, {0.1, -3.0, -0.25}, {-0.4, -3.8, 0.9}, {1.0, 0.0, 0.0}, ray);
    const complexd t(0.3, -1.2);
    const complexd u(-0.7, 0.4);
    const complexd a(2.0, 0.5);
    const UtdField alongBeta{a * ray.betaHatPrime[0], a * ray.betaHatPrime[1],
                             a * ray.betaHatPrime[2]};
    const UtdField alongPhi{a * ray.phiHatPrime[0], a * ray.phiHatPrime[1], a * ray.phiHatPrime[2]};
    const UtdField d1 = UtdDiffractedField(alongBeta, t, u, ray);
    const UtdField d2 = UtdDiffractedField(alongPhi, t, u, ray);
    const UtdField d0 = UtdDiffractedField(alongBeta, 0.0, 0.0, ray);
    for (int c = 0; c < 3; ++c) {
        EXPECT_LT(std::abs(d1[c] - t * a * ray.betaHat[c]), 1e-14);
        EXPECT_LT(std::abs(d2[c] - u * a * ray.phiHat[c]), 1e-14);
        EXPECT_EQ(d0[c], complexd(0.0, 0.0));
    }
}

// ---------------------------------------------------------------------------
// Coefficients
// ---------------------------------------------------------------------------

// The transition function by its integral, independently of the engine:
// F(X) = 2j sqrt(X) e^(jX) [sqrt(pi)/2 e^(-j pi/4) - int_0^sqrt(X) e^(-j t^2) dt],
// the integral by composite five-point Gauss-Legendre in long double.
std::complex<long double> IntegralOfExpMinusJTauSquared(long double upper)
{
    static const long double nodes[5] = {0.0L, 0.5384693101056830910L, -0.5384693101056830910L,
                                         0.9061798459386639928L, -0.9061798459386639928L};
    static const long double weights[5] = {0.5688888888888888889L, 0.4786286704993664680L,
                                           0.4786286704993664680L, 0.2369268850561890875L,
                                           0.2369268850561890875L};
    const int intervals = 400 + static_cast<int>(40.0L * upper * upper);
    const long double h = upper / intervals;
    std::complex<long double> sum = 0.0L;
    for (int i = 0; i < intervals; ++i) {
        const long double mid = (i + 0.5L) * h;
        for (int k = 0; k < 5; ++k) {
            const long double t = mid + 0.5L * h * nodes[k];
            sum += weights[k] * std::complex<long double>(std::cos(t * t), -std::sin(t * t));
        }
    }
    return sum * (0.5L * h);
}

complexd IndependentTransition(double x)
{
    const long double sx = std::sqrt(static_cast<long double>(x));
    const long double sqrtPi = 1.7724538509055160273L;
    const std::complex<long double> tail =
        0.5L * sqrtPi * std::complex<long double>(std::sqrt(0.5L), -std::sqrt(0.5L)) -
        IntegralOfExpMinusJTauSquared(sx);
    const std::complex<long double> f =
        std::complex<long double>(0.0L, 2.0L * sx) *
        std::complex<long double>(std::cos((long double)x), std::sin((long double)x)) * tail;
    return complexd(static_cast<double>(f.real()), static_cast<double>(f.imag()));
}

using Transition = complexd (*)(double);

complexd UnitTransition(double) { return complexd(1.0, 0.0); }

// The half-plane edge pair (t, u) = (-D_s A e^(-jks), -D_h A e^(-jks)) from
// the source and observation points alone: edge 1 of the table (the line
// y = -3 at z = -0.25, e = x, the plate toward +y).
void ReferenceEdgePair(const UtdVector& p1, const UtdVector& p2, double k, Transition f,
                       complexd& t, complexd& u)
{
    const double z0 = -0.25;
    const double yE = -3.0;
    const double rho1 = std::hypot(p1[1] - yE, p1[2] - z0);
    const double rho2 = std::hypot(p2[1] - yE, p2[2] - z0);
    const double xq = (rho2 * p1[0] + rho1 * p2[0]) / (rho1 + rho2);
    const double sp = std::hypot(xq - p1[0], rho1);
    const double s = std::hypot(p2[0] - xq, rho2);
    const double sinB = rho2 / s;
    auto angle = [&](const UtdVector& p) {
        double a = std::atan2(p[2] - z0, p[1] - yE);  // from +y (into the plate) toward +z
        return a < 0.0 ? a + 2.0 * kPi : a;
    };
    const double phiP = angle(p1);
    const double phi = angle(p2);
    const double L = s * sp * sinB * sinB / (s + sp);
    const double A = std::sqrt(sp / (s * (sp + s)));
    auto a = [](double beta) { return 2.0 * std::cos(beta / 2) * std::cos(beta / 2); };
    const complexd tm = f(k * L * a(phi - phiP)) / std::cos((phi - phiP) / 2);
    const complexd tp = f(k * L * a(phi + phiP)) / std::cos((phi + phiP) / 2);
    const complexd pre = -std::polar(1.0, -kPi / 4) / (2.0 * std::sqrt(2.0 * kPi * k) * sinB);
    const complexd ds = pre * (tm - tp);
    const complexd dh = pre * (tm + tp);
    const complexd ray = A * std::polar(1.0, -k * s);
    t = -ds * ray;
    u = -dh * ray;
}

// The same pair through the operations of the slab terms.
void ComputedEdgePair(const UtdVector& p1, const UtdVector& p2, complexd& t, complexd& u,
                      UtdEdgeCoefficients* coefficients = nullptr)
{
    const SlabEdge edge = SlabEdgeTable()[0];
    bool accepted = false;
    const UtdVector q = SlabEdgePoint(edge, p1, p2, accepted);
    UtdRay ray;
    UtdWedgeAngles(p1, q, p2, edge.direction, ray);
    UtdEdgeCoefficients c;
    UtdElementWedgeCoefficients(std::sin(ray.beta0), ray.phiPrime, ray.phi,
                                ray.sPrime / (ray.s + ray.sPrime), ray.s, p1, p2, edge.cornerA,
                                edge.cornerB, edge.direction, c);
    UtdElementHalfPlaneCoefficient(c.c0, c.tMinus, c.tPlus, ray.s, t, u);
    if (coefficients != nullptr)
        *coefficients = c;
}

struct RayPair {
    const char* what;
    UtdVector p1, p2;
};

const std::vector<RayPair>& EdgeCases()
{
    static const std::vector<RayPair> cases = {
        {"both over the plate", {0.3, -1.0, 0.5}, {-0.4, -2.0, 0.8}},
        {"observer beyond the edge, above", {0.3, -1.0, 0.5}, {0.5, -4.0, 0.3}},
        {"observer in the shadow below", {0.3, -1.0, 0.5}, {0.5, -3.5, -0.9}},
        {"both near the edge", {-0.2, -2.7, 0.05}, {0.9, -3.3, 1.2}},
        {"source below, observer above", {0.1, -3.6, -1.0}, {-0.6, -2.2, 0.4}},
    };
    return cases;
}

TEST_F(SlabGeometryTest, EdgePairEqualsTheHalfPlaneCoefficient)
{
    const double k = AppSettings.WaveNumber;
    for (const RayPair& c : EdgeCases()) {
        SCOPED_TRACE(c.what);
        complexd t, u, tRef, uRef;
        ComputedEdgePair(c.p1, c.p2, t, u);
        ReferenceEdgePair(c.p1, c.p2, k, UtdTransitionFunction, tRef, uRef);
        EXPECT_LT(RelativeError(t, tRef), 1e-12);
        EXPECT_LT(RelativeError(u, uRef), 1e-12);
        ReferenceEdgePair(c.p1, c.p2, k, IndependentTransition, tRef, uRef);
        EXPECT_LT(RelativeError(t, tRef), 1e-10);
        EXPECT_LT(RelativeError(u, uRef), 1e-10);
    }
}

TEST_F(SlabGeometryTest, EdgePairTendsToTheClassicalHalfPlaneValues)
{
    // Many wavelengths from the edge the transition function is 1 + j/(2X):
    // the pair's magnitudes approach those of the geometrical theory.
    AppSettings.WaveNumber = 2.0 * kPi * 1e4;
    for (const RayPair& c : EdgeCases()) {
        SCOPED_TRACE(c.what);
        complexd t, u, tRef, uRef;
        ComputedEdgePair(c.p1, c.p2, t, u);
        ReferenceEdgePair(c.p1, c.p2, AppSettings.WaveNumber, UnitTransition, tRef, uRef);
        EXPECT_NEAR(std::abs(t) / std::abs(tRef), 1.0, 1e-3);
        EXPECT_NEAR(std::abs(u) / std::abs(uRef), 1.0, 1e-3);
    }
}

TEST_F(SlabGeometryTest, EdgePairSplitsIntoItsTransitionTerms)
{
    const RayPair& c = EdgeCases()[1];
    complexd t, u;
    UtdEdgeCoefficients coefficients;
    ComputedEdgePair(c.p1, c.p2, t, u, &coefficients);
    bool accepted = false;
    const UtdVector q = SlabEdgePoint(SlabEdgeTable()[0], c.p1, c.p2, accepted);
    const double s = std::hypot(c.p2[0] - q[0], c.p2[1] - q[1], c.p2[2] - q[2]);
    const double k = AppSettings.WaveNumber;
    const complexd k0 =
        coefficients.c0 * std::sqrt(k) * std::sqrt(2.0 * kPi) * std::polar(1.0, -(k * s + kPi / 4));
    EXPECT_LT(RelativeError(t + u, 2.0 * k0 * coefficients.tMinus), 1e-13);
    EXPECT_LT(RelativeError(u - t, 2.0 * k0 * coefficients.tPlus), 1e-13);
}

TEST_F(SlabGeometryTest, TransitionOverCosineAcrossABoundary)
{
    const double w = 7.5;
    const complexd lit = std::sqrt(kPi * w) * std::polar(1.0, kPi / 4);
    // On the boundary (exactly, or within the rounding of the angles) the lit
    // side's limit; just off it each side's own value.
    EXPECT_LT(RelativeError(UtdTransitionOverCosine(w, 0.0), lit), 1e-15);
    EXPECT_LT(RelativeError(UtdTransitionOverCosine(w, -1e-14), lit), 1e-12);
    EXPECT_LT(RelativeError(UtdTransitionOverCosine(w, 1e-6), lit), 1e-5);
    EXPECT_LT(RelativeError(UtdTransitionOverCosine(w, -1e-6), -lit), 1e-5);
    // Across the switch between the series and the transition function.
    for (double c : {1e-4, 3.6e-3, 3.7e-3, 2e-2, -5e-3, 0.3, -0.9}) {
        SCOPED_TRACE(c);
        const complexd ref = IndependentTransition(w * c * c) / c;
        EXPECT_LT(RelativeError(UtdTransitionOverCosine(w, c), ref), 1e-10);
    }
    EXPECT_EQ(UtdTransitionOverCosine(0.0, 0.0), complexd(0.0, 0.0));
}

TEST_F(SlabGeometryTest, AccurateTransitionMatchesTheIntegral)
{
    for (double x : {1e-12, 1e-7, 9.9e-5, 1.01e-4, 0.3, 2.0, 9.0, 99.9, 100.0, 400.0}) {
        SCOPED_TRACE(x);
        EXPECT_LT(RelativeError(UtdTransitionAccurate(x), IndependentTransition(x)), 1e-10);
    }
    // Where the transition function itself is accurate, the series agree with
    // it to rounding.
    for (double x : {1e-4, 100.0, 150.0, 1e3, 1e5}) {
        SCOPED_TRACE(x);
        EXPECT_LT(RelativeError(UtdTransitionAccurate(x), UtdTransitionFunction(x)), 1e-13);
    }
    EXPECT_EQ(UtdTransitionAccurate(0.0), complexd(0.0, 0.0));
    EXPECT_EQ(UtdTransitionAccurate(HUGE_VAL), complexd(1.0, 0.0));
}

TEST_F(SlabGeometryTest, MirrorSymmetricPairOnTheReflectionBoundaryTakesTheLitSide)
{
    // Source over the plate and observer beyond it, mirror images in the
    // vertical plane of edge 2 (x = 2): phi + phi' = pi.
    const SlabEdge edge = SlabEdgeTable()[1];
    const UtdVector p1{1.5, 0.25, 0.25};
    const UtdVector p2{2.5, 0.25, 0.25};
    bool accepted = false;
    const UtdVector q = SlabEdgePoint(edge, p1, p2, accepted);
    EXPECT_TRUE(accepted);
    UtdRay ray;
    UtdWedgeAngles(p1, q, p2, edge.direction, ray);
    EXPECT_NEAR(ray.phi + ray.phiPrime, kPi, 1e-15);
    UtdEdgeCoefficients c;
    UtdElementWedgeCoefficients(std::sin(ray.beta0), ray.phiPrime, ray.phi,
                                ray.sPrime / (ray.s + ray.sPrime), ray.s, p1, p2, edge.cornerA,
                                edge.cornerB, edge.direction, c);
    const double w = 2.0 * AppSettings.WaveNumber * ray.s * ray.sPrime / (ray.s + ray.sPrime) *
                     std::sin(ray.beta0) * std::sin(ray.beta0);
    const complexd lit = std::sqrt(kPi * w) * std::polar(1.0, kPi / 4);
    EXPECT_LT(RelativeError(c.tPlus, lit), 1e-12);
    // The same as an observer a hair inside the lit region (higher up).
    const UtdVector up{2.5, 0.25, 0.25 + 1e-9};
    const UtdVector qUp = SlabEdgePoint(edge, p1, up, accepted);
    UtdRay rayUp;
    UtdWedgeAngles(p1, qUp, up, edge.direction, rayUp);
    EXPECT_LT(rayUp.phi + rayUp.phiPrime, kPi);
    UtdEdgeCoefficients cUp;
    UtdElementWedgeCoefficients(std::sin(rayUp.beta0), rayUp.phiPrime, rayUp.phi,
                                rayUp.sPrime / (rayUp.s + rayUp.sPrime), rayUp.s, p1, up,
                                edge.cornerA, edge.cornerB, edge.direction, cUp);
    EXPECT_LT(RelativeError(c.tPlus, cUp.tPlus), 1e-6);
    complexd t, u, tUp, uUp;
    UtdElementHalfPlaneCoefficient(c.c0, c.tMinus, c.tPlus, ray.s, t, u);
    UtdElementHalfPlaneCoefficient(cUp.c0, cUp.tMinus, cUp.tPlus, rayUp.s, tUp, uUp);
    EXPECT_LT(RelativeError(t, tUp), 1e-6);
    EXPECT_LT(RelativeError(u, uUp), 1e-6);
}

UtdEdgeCoefficients EdgeOneCoefficients(const UtdVector& p1, const UtdVector& p2)
{
    const SlabEdge edge = SlabEdgeTable()[0];
    bool accepted = false;
    const UtdVector q = SlabEdgePoint(edge, p1, p2, accepted);
    UtdRay ray;
    UtdWedgeAngles(p1, q, p2, edge.direction, ray);
    UtdEdgeCoefficients c;
    UtdElementWedgeCoefficients(std::sin(ray.beta0), ray.phiPrime, ray.phi,
                                ray.sPrime / (ray.s + ray.sPrime), ray.s, p1, p2, edge.cornerA,
                                edge.cornerB, edge.direction, c);
    return c;
}

TEST_F(SlabGeometryTest, CornersOfAMirroredGeometryAgree)
{
    // Both points in the plane x = 0 through the middle of edge 1.
    const UtdEdgeCoefficients c = EdgeOneCoefficients({0.0, -1.0, 0.5}, {0.0, -3.5, 0.8});
    EXPECT_NE(c.tA, complexd(0.0, 0.0));
    EXPECT_EQ(c.tA, c.tB);
    EXPECT_EQ(c.uA, c.uB);
}

TEST_F(SlabGeometryTest, EqualCornerCosinesGiveTheFiniteNeighbouringValue)
{
    // Both points in the plane x = 2 through corner A of edge 1: both corner
    // rays are normal to the edge, numerator and denominator of the corner
    // term vanish together.
    const UtdEdgeCoefficients c = EdgeOneCoefficients({2.0, -1.0, 0.5}, {2.0, -3.5, 0.8});
    ASSERT_TRUE(Finite(c.tA) && Finite(c.uA));
    EXPECT_NE(c.tA, complexd(0.0, 0.0));
    // The move of the observer's corner angle goes toward larger angles, the
    // side of an observer slightly toward -x.
    const UtdEdgeCoefficients near = EdgeOneCoefficients({2.0, -1.0, 0.5}, {2.0 - 1e-7, -3.5, 0.8});
    EXPECT_LT(RelativeError(c.tA, near.tA), 1e-5);
    EXPECT_LT(RelativeError(c.uA, near.uA), 1e-5);
    // The corner term at exactly and nearly equal angles, also through the
    // rounding of the angles, stays continuous.
    const UtdEdgeCoefficients nearer =
        EdgeOneCoefficients({2.0, -1.0, 0.5}, {2.0 - 1e-13, -3.5, 0.8});
    EXPECT_LT(RelativeError(c.tA, nearer.tA), 1e-5);
}

TEST_F(SlabGeometryTest, DegenerateCornerAndEdgeGeometryGivesFiniteValues)
{
    struct Case {
        const char* what;
        UtdVector p1, p2;
    };
    const Case cases[] = {
        {"source on corner A", {2.0, -3.0, -0.25}, {0.5, -1.0, 0.5}},
        {"source on the edge line beyond the corner", {3.0, -3.0, -0.25}, {0.5, -1.0, 0.5}},
        {"source on the edge line within the edge", {0.5, -3.0, -0.25}, {0.5, -1.0, 0.5}},
        {"observer on the edge line", {0.5, -1.0, 0.5}, {-1.0, -3.0, -0.25}},
        {"observer on corner B", {0.5, -1.0, 0.5}, {-2.0, -3.0, -0.25}},
        {"both on the edge line", {3.0, -3.0, -0.25}, {-3.0, -3.0, -0.25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const UtdEdgeCoefficients k = EdgeOneCoefficients(c.p1, c.p2);
        EXPECT_TRUE(std::isfinite(k.c0));
        for (complexd z : {k.tMinus, k.tPlus, k.tA, k.uA, k.tB, k.uB})
            EXPECT_TRUE(Finite(z));
        complexd t, u;
        UtdElementHalfPlaneCoefficient(k.c0, k.tMinus, k.tPlus, 1.0, t, u);
        EXPECT_TRUE(Finite(t) && Finite(u));
    }
}

}  // namespace
