// Far field over the finite slab: the diffraction helpers, how the bases and
// edges are summed, and the physics (large slabs approach a perfect ground,
// reciprocity with the plane-wave excitation, no invalid values anywhere).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <memory>
#include <vector>

#include "SlabTestSupport.h"
#include "engine/FarField.h"
#include "engine/IncidentWave.h"
#include "engine/NearField.h"
#include "model/Connections.h"
#include "model/WireList.h"
#include "slab/SlabCoefficients.h"
#include "slab/SlabDiffraction.h"
#include "slab/SlabFarField.h"
#include "slab/SlabFarFieldUtd.h"
#include "slab/SlabFields.h"
#include "slab/SlabTerms.h"

namespace {

using slabtest::Finite;
using slabtest::kPi;
using slabtest::MakeLinear;

constexpr double kDeg = kPi / 180.0;

// A model built by hand with the far field of its currents.
struct Model : slabtest::HandModel {
    // Currents 1 + 0.3j, 0.7 - 0.5j, ... for every unknown.
    void DefaultCurrents()
    {
        const std::size_t n = Unknowns();
        currents.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            currents[i] = complexd(std::cos(0.7 * i + 0.2), 0.6 * std::sin(1.3 * i + 0.5));
        }
    }
    void Far(double phi, double theta, complexd& ePhi, complexd& eTheta) const
    {
        FarFieldSlabPoint(wires, junctions, contacts, currents.data(), phi, theta, ePhi, eTheta);
    }
};

class FarFieldSlabTest : public slabtest::SlabTest {
protected:
    void SetUp() override
    {
        SlabTest::SetUp();
        savedFar_ = FarFieldParams;
        savedIncident_ = IncidentParams;
        FarFieldParams.FarFieldIntegrand = nullptr;
        IncidentParams.IncidentIntegrand = nullptr;
        AppSettings.FarFieldDistance = 1000.0;
        AppSettings.FarFieldOrigin = {0.0, 0.0, 0.0};
    }
    void TearDown() override
    {
        FarFieldParams = savedFar_;
        IncidentParams = savedIncident_;
        SlabTest::TearDown();
    }

    // A slab of side `side`, eps_r 1 and thickness 0.01 (a wavelength of 1 m).
    static void ThinSquareSlab(double side)
    {
        AppSettings.SlabLx = AppSettings.SlabLy = side;
        AppSettings.SlabThickness = 0.01;
        AppSettings.GroundZ = -0.01;
    }

private:
    FarFieldParamsBlock savedFar_;
    IncidentParamsBlock savedIncident_;
};

double MaxAbs(complexd a, complexd b) { return std::max(std::abs(a), std::abs(b)); }

// ---- Diffraction helpers ----

TEST_F(FarFieldSlabTest, EdgePointLeavesTheSampleOnTheConeOfTheDirection)
{
    // Edge 1 of the 4 x 6 slab: y = -3, z = -0.25, |x| <= 2.
    struct Case {
        UtdVector s;
        double u;
        double expected;
        bool ok;
    };
    const Case cases[] = {
        {{0.7, -3.0, -0.25}, 0.6, 0.7, true},   // sample on the edge line
        {{0.7, -1.0, 0.5}, 0.0, 0.7, true},     // direction normal to the edge
        {{0.2, -1.0, -0.25}, 0.6, 1.7, true},   // at the plane's height: 0.6 * 2 / 0.8
        {{1.5, -1.0, -0.25}, 0.6, 3.0, false},  // beyond corner A
        {{2.0, 0.4, 0.3}, 0.0, 2.0, true},      // exactly at the corner's x
    };
    for (const Case& c : cases) {
        bool ok = !c.ok;
        EXPECT_NEAR(UtdFarEdgePointX(c.s[0], c.s[1], c.s[2], c.u, -3.0, ok), c.expected, 1e-12);
        EXPECT_EQ(ok, c.ok);
    }
    bool ok = true;
    UtdFarEdgePointX(std::nextafter(2.0, 3.0), 0.4, 0.3, 0.0, -3.0, ok);
    EXPECT_FALSE(ok);

    // In general (Q - S) . x^ / |Q - S| = u; the y edges likewise with SlabLy.
    const UtdVector s{-0.4, 1.1, 0.8};
    for (double u : {-0.93, -0.2, 0.35, 0.8}) {
        const double x = UtdFarEdgePointX(s[0], s[1], s[2], u, 3.0, ok);
        const double len = std::sqrt((x - s[0]) * (x - s[0]) + (3.0 - s[1]) * (3.0 - s[1]) +
                                     (-0.25 - s[2]) * (-0.25 - s[2]));
        EXPECT_NEAR((x - s[0]) / len, u, 1e-12);
        const double y = UtdFarEdgePointY(s[0], s[1], s[2], u, -2.0, ok);
        const double leny = std::sqrt((y - s[1]) * (y - s[1]) + (-2.0 - s[0]) * (-2.0 - s[0]) +
                                      (-0.25 - s[2]) * (-0.25 - s[2]));
        EXPECT_NEAR((y - s[1]) / leny, u, 1e-12);
        EXPECT_EQ(ok, std::fabs(y) <= 3.0);
    }
}

TEST_F(FarFieldSlabTest, WedgeAnglesAreMeasuredFromTheFaceThroughTheUpperSide)
{
    // Edge along +x: the face direction z^ x e^ is +y.
    const UtdVector e{1.0, 0.0, 0.0};
    const UtdVector s{0.3, -1.0, 0.75};  // 2 into the plate, 1 above the edge
    const UtdVector q{0.3, -3.0, -0.25};
    struct Case {
        UtdVector u;
        double alpha;
    };
    const double r = std::sqrt(0.5);
    const Case cases[] = {
        {{0.0, 1.0, 0.0}, 0.0},  // along the face: in the plane counts as upward
        {{0.0, r, r}, 0.25 * kPi},     {{0.0, 0.0, 1.0}, 0.5 * kPi}, {{0.0, -1.0, 0.0}, kPi},
        {{0.0, 0.0, -1.0}, 1.5 * kPi}, {{0.0, r, -r}, 1.75 * kPi},
    };
    for (const Case& c : cases) {
        UtdFarRay ray;
        UtdFarWedgeAngles(s, q, c.u, e, ray);
        EXPECT_NEAR(ray.alpha, c.alpha, 1e-12);
        EXPECT_NEAR(ray.beta0, 0.5 * kPi, 1e-12);
        EXPECT_NEAR(ray.alphaPrime, std::atan2(1.0, 2.0), 1e-12);
        EXPECT_NEAR(ray.sPrime, std::sqrt(5.0), 1e-12);
        EXPECT_NEAR(ray.path, q[0] * c.u[0] + q[1] * c.u[1] + q[2] * c.u[2], 1e-15);
    }
    // A cosine that rounding carries past 1 gives b0 = 0, not NaN.
    UtdFarRay ray;
    UtdFarWedgeAngles(s, q, {1.0 + 1e-15, 0.0, 0.0}, e, ray);
    EXPECT_EQ(ray.beta0, 0.0);
}

TEST_F(FarFieldSlabTest, CornerPairsStayFiniteWhereTheirTwoCosinesMeet)
{
    // Direction on the cone of corner c1 seen from the sample: the move by
    // 1e-8 keeps the pair finite, and it joins its neighbours smoothly.
    const std::array<SlabEdge, 4> table = SlabEdgeTable();
    const SlabEdge& edge = table[0];
    const UtdVector s{0.5, -1.0, 0.5};
    const UtdVector r{edge.cornerA[0] - s[0], edge.cornerA[1] - s[1], edge.cornerA[2] - s[2]};
    const double d = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    const double c = r[0] / d;
    auto pairAt = [&](double ux) {
        const UtdVector u{ux, 0.0, std::sqrt(1.0 - ux * ux)};
        bool ok = false;
        const UtdVector q{UtdFarEdgePointX(s[0], s[1], s[2], ux, edge.line, ok), edge.line, -0.25};
        UtdFarRay ray;
        UtdFarWedgeAngles(s, q, u, edge.direction, ray);
        UtdFarEdgeCoefficients co;
        UtdFarWedgeCoefficients(std::sin(ray.beta0), ray.alphaPrime, ray.alpha, ray.sPrime, s, u,
                                edge.cornerA, edge.cornerB, edge.direction, co);
        return co;
    };
    // On the cone the diffraction point is the corner itself (an accepted edge
    // point): the pair takes its value on that side. Past the cone the edge
    // point leaves the edge and the corner pair changes sign, which keeps the
    // sum of the edge and corner rays continuous.
    const UtdFarEdgeCoefficients on = pairAt(c);
    const UtdFarEdgeCoefficients inside = pairAt(c - 1e-7);
    const UtdFarEdgeCoefficients beyond = pairAt(c + 1e-7);
    EXPECT_TRUE(Finite(on.d1C1) && Finite(on.d2C1));
    EXPECT_GT(std::abs(on.d2C1), 0.0);
    EXPECT_LT(std::abs(on.d2C1 - inside.d2C1), 1e-3 * std::abs(on.d2C1));
    EXPECT_LT(std::abs(on.d2C1 + beyond.d2C1), 1e-3 * std::abs(on.d2C1));
}

// ---- Summation over bases and edges ----

TEST_F(FarFieldSlabTest, EmptyListsGiveZero)
{
    Model m;
    complexd ePhi(9.0, 9.0);
    complexd eTheta(9.0, 9.0);
    AppSettings.HostEpsR = 3.0;
    m.Far(0.3, 0.7, ePhi, eTheta);
    EXPECT_EQ(ePhi, complexd(0.0, 0.0));
    EXPECT_EQ(eTheta, complexd(0.0, 0.0));
}

TEST_F(FarFieldSlabTest, DirectionAlongAnEdgeSilencesThatEdgeAndItsCorners)
{
    Model m;
    Wire* w = m.Add({-0.4, 0.3, 0.2}, {0.5, -0.6, 0.7}, 3);
    complexd c1;
    complexd c2;
    SetNearEConstants(c1, c2);
    const std::array<SlabEdge, 4> table = SlabEdgeTable();
    const SlabSource source = SlabSourceBasis(w, 1, 1, w, 0, 2);
    const UtdVector p = SlabSourcePoint(source);
    struct Case {
        double phi;
        std::array<bool, 4> silent;
    };
    const Case cases[] = {{0.0, {true, false, true, false}},
                          {kPi, {true, false, true, false}},
                          {0.5 * kPi, {false, true, false, true}}};
    for (const Case& c : cases) {
        complexd f0;
        complexd fq;
        SetFarFieldDirection(f0, fq, c.phi, 0.5 * kPi);
        for (int i = 0; i < 4; ++i) {
            complexd sTheta(7.0, 7.0);
            complexd sPhi(7.0, 7.0);
            FarFieldSlabEdgeRays(table[i], source, p, false, sTheta, sPhi);
            EXPECT_TRUE(Finite(sTheta) && Finite(sPhi));
            if (c.silent[i]) {
                EXPECT_EQ(sTheta, complexd(0.0, 0.0));
                EXPECT_EQ(sPhi, complexd(0.0, 0.0));
            } else {
                EXPECT_GT(std::abs(sTheta) + std::abs(sPhi), 0.0);
            }
        }
    }
    m.DefaultCurrents();
    complexd ePhi;
    complexd eTheta;
    m.Far(0.0, 0.5 * kPi, ePhi, eTheta);
    EXPECT_TRUE(Finite(ePhi) && Finite(eTheta));
}

// How the observation angle alpha is to be taken.
enum class Alpha { AsIs, LitSide, BelowEdge, OffPi };

// The edge rays of edge 2 (x = +2) formed from the helpers with the
// observation angle chosen by `mode`.
void EdgeRaysWithAngle(const SlabSource& source, const UtdVector& p, Alpha mode, complexd& sTheta,
                       complexd& sPhi)
{
    const SlabEdge edge = SlabEdgeTable()[1];
    const FarFieldParamsBlock& b = FarFieldParams;
    const UtdVector u{b.Ux, b.Uy, b.CosTheta};
    const UtdVector thetaHat{b.CosPhiCosTheta, b.SinPhiCosTheta, -b.SinTheta};
    bool ok = false;
    const UtdVector q{edge.line, UtdFarEdgePointY(p[0], p[1], p[2], u[1], edge.line, ok), -0.25};
    UtdFarRay ray;
    UtdFarWedgeAngles(p, q, u, edge.direction, ray);
    if (mode == Alpha::LitSide)
        ray.alpha = kPi - 1.1 * ray.alphaPrime;
    if (mode == Alpha::BelowEdge)
        ray.alpha = kPi + 1.1 * ray.alphaPrime;
    if (mode == Alpha::OffPi)
        ray.alpha = kPi - 1e-6;
    UtdFarEdgeCoefficients c;
    UtdFarWedgeCoefficients(std::sin(ray.beta0), ray.alphaPrime, ray.alpha, ray.sPrime, p, u,
                            edge.cornerA, edge.cornerB, edge.direction, c);
    complexd d1;
    complexd d2;
    UtdFarHalfPlaneCoefficient(c.h, c.hMinus, c.hPlus, c.xg, ray.path, d1, d2);
    sTheta = sPhi = complexd(0.0, 0.0);
    const struct {
        UtdVector at;
        complexd d1, d2;
    } rays[] = {{edge.cornerA, c.d1C1, c.d2C1}, {edge.cornerB, c.d1C2, c.d2C2}, {q, d1, d2}};
    for (const auto& r : rays) {
        complexd t;
        complexd f;
        UtdFarDiffractedField(SlabSourceField(source, r.at[0], r.at[1]), r.d1, r.d2, ray, thetaHat,
                              -b.SinPhi, b.CosPhi, t, f);
        sTheta += t;
        sPhi += f;
    }
}

TEST_F(FarFieldSlabTest, ObservationAngleIsKeptOffTheEdgesShadowBoundaries)
{
    Model m;
    Wire* w = m.Add({0.1, 0.4, 0.5}, {0.5, 0.4, 0.5}, 1);    // peak at (0.3, 0.4, 0.5)
    Wire* g = m.Add({1.0, 0.4, -0.25}, {1.0, 0.4, 0.5}, 2);  // contact inside the plate
    complexd c1;
    complexd c2;
    SetNearEConstants(c1, c2);
    const SlabSource wire = SlabSourceBasis(w, 1, 0, w, 0, 1);
    const UtdVector pw = SlabSourcePoint(wire);
    const SlabSource contact = SlabSourceGround(g, 0, 0);
    const UtdVector pg = SlabSourcePoint(contact);
    // The wire basis sees the edge at alpha' = atan2(0.75, 1.7), about 24
    // degrees, from the face; the contact at alpha' = 0.
    struct Case {
        const SlabSource* source;
        const UtdVector* p;
        bool ground;
        double theta;  // phi = 0: alpha = pi - (pi/2 - theta)
        Alpha alpha;
    };
    const Case cases[] = {
        {&wire, &pw, false, 80.0 * kDeg, Alpha::LitSide},     // above the edge's level
        {&wire, &pw, false, 100.0 * kDeg, Alpha::BelowEdge},  // below it
        {&wire, &pw, false, 50.0 * kDeg, Alpha::AsIs},        // outside the wedge
        {&contact, &pg, true, 0.5 * kPi, Alpha::OffPi},       // exactly pi
        {&contact, &pg, true, 80.0 * kDeg, Alpha::AsIs},      // contacts move only pi
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theta);
        complexd f0;
        complexd fq;
        SetFarFieldDirection(f0, fq, 0.0, c.theta);
        complexd sTheta;
        complexd sPhi;
        FarFieldSlabEdgeRays(SlabEdgeTable()[1], *c.source, *c.p, c.ground, sTheta, sPhi);
        complexd wantTheta;
        complexd wantPhi;
        EdgeRaysWithAngle(*c.source, *c.p, c.alpha, wantTheta, wantPhi);
        ASSERT_GT(std::abs(wantTheta), 0.0);
        EXPECT_LT(std::abs(sTheta - wantTheta), 1e-12 * std::abs(wantTheta));
        EXPECT_LT(std::abs(sPhi - wantPhi), 1e-12 * std::abs(wantTheta));
    }
}

int g_integrandCalls = 0;
void CountingIntegrand(double t, complexd& first, complexd& second)
{
    ++g_integrandCalls;
    FarFieldPecGround(t, first, second);
}

TEST_F(FarFieldSlabTest, BelowTheHorizonOnlyTheRaysAndTheChargeTermRemain)
{
    Model m;
    Wire* a = m.Add({-0.5, 0.2, 0.0}, {0.4, 0.6, 0.0}, 3);  // on the slab's face
    Wire* b = m.Add({0.4, 0.6, 0.0}, {0.4, 0.6, 0.6}, 2);
    Wire* g = m.Add({1.0, -1.0, -0.25}, {1.0, -1.0, 0.5}, 2);
    m.Join(b, 0, a, 1);
    m.Ground(g, 0);
    m.DefaultCurrents();
    AppSettings.HostEpsR = 2.5;
    FarFieldParams.FarFieldIntegrand = CountingIntegrand;
    const double phi = 0.4;
    const double theta = 0.7 * kPi;

    g_integrandCalls = 0;
    complexd ePhi;
    complexd eTheta;
    m.Far(phi, theta, ePhi, eTheta);
    EXPECT_EQ(g_integrandCalls, 0);

    // The same from the edge rays of every basis and the charge term alone.
    complexd c1;
    complexd c2;
    SetNearEConstants(c1, c2);
    complexd f0;
    complexd fq;
    SetFarFieldDirection(f0, fq, phi, theta);
    const std::array<SlabEdge, 4> table = SlabEdgeTable();
    complexd sumTheta(0.0, 0.0);
    complexd sumPhi(0.0, 0.0);
    auto add = [&](const SlabSource& src, const UtdVector& p, bool ground, complexd current) {
        for (const SlabEdge& edge : table) {
            complexd st;
            complexd sp;
            FarFieldSlabEdgeRays(edge, src, p, ground, st, sp);
            sumTheta += current * st;
            sumPhi += current * sp;
        }
    };
    std::size_t n = 0;
    for (const Wire* w :
         {static_cast<const Wire*>(a), static_cast<const Wire*>(b), static_cast<const Wire*>(g)}) {
        for (std::uint16_t s = 0; s < w->N; ++s) {
            const SlabSource src =
                SlabSourceBasis(w, 1, s, w, 0, static_cast<std::uint16_t>(s + 1));
            add(src, SlabSourcePoint(src), false, m.currents[n++]);
        }
    }
    const SlabSource junction = SlabSourceBasis(b, 0, 0, a, 1, a->N);
    add(junction, SlabSourcePoint(junction), false, m.currents[n++]);
    const SlabSource contact = SlabSourceGround(g, 0, 0);
    add(contact, SlabSourcePoint(contact), true, m.currents[n++]);
    const double k2 = AppSettings.WaveNumber * AppSettings.WaveNumber;

    // The charge term: that of the infinite substrate with the same currents.
    AppSettings.FiniteSlab = 0;
    FarFieldParams.FarFieldIntegrand = nullptr;
    complexd infPhi;
    complexd infTheta;
    FarFieldPoint(m.wires, m.junctions, m.contacts, m.currents.data(), phi, theta, infPhi, infTheta,
                  AppSettings);
    AppSettings.HostEpsR = 1.0;
    complexd infPhi1;
    complexd infTheta1;
    FarFieldPoint(m.wires, m.junctions, m.contacts, m.currents.data(), phi, theta, infPhi1,
                  infTheta1, AppSettings);
    const complexd charge = infTheta - infTheta1;
    ASSERT_GT(std::abs(charge), 0.0);

    const complexd wantPhi = f0 * (sumPhi / k2);
    const complexd wantTheta = f0 * (sumTheta / k2) + charge;
    EXPECT_LT(std::abs(ePhi - wantPhi), 1e-12 * std::abs(wantPhi));
    EXPECT_LT(std::abs(eTheta - wantTheta), 1e-12 * std::abs(wantTheta));

    // At the horizon itself the direct part is included.
    AppSettings.FiniteSlab = 1;
    AppSettings.HostEpsR = 2.5;
    FarFieldParams.FarFieldIntegrand = CountingIntegrand;
    m.Far(phi, 0.5 * kPi, ePhi, eTheta);
    EXPECT_GT(g_integrandCalls, 0);
}

TEST_F(FarFieldSlabTest, ChargeTermIsThatOfTheInfiniteSubstrateAndOnlyForFaceWires)
{
    Model m;
    Wire* a = m.Add({-0.5, 0.2, 0.0}, {0.4, 0.6, 0.0}, 4);
    Wire* b = m.Add({0.4, 0.6, 0.0}, {1.1, -0.3, 0.0}, 3);
    Wire* c = m.Add({1.1, -0.3, 0.0}, {1.1, -0.3, 0.7}, 2);
    Wire* lifted = m.Add({-1.0, -1.0, 1e-12}, {-0.2, -1.5, 1e-12}, 3);
    m.Join(b, 0, a, 1);
    m.Join(c, 0, b, 1);
    m.Ground(lifted, 1);
    m.DefaultCurrents();

    struct Dir {
        double phi;
        double theta;
    };
    for (const Dir d : {Dir{0.3, 0.4}, Dir{2.1, 1.2}, Dir{-0.7, 2.2}}) {
        auto field = [&](double epsR, std::uint8_t finite, complexd& ePhi, complexd& eTheta) {
            AppSettings.HostEpsR = epsR;
            AppSettings.FiniteSlab = finite;
            FarFieldPoint(m.wires, m.junctions, m.contacts, m.currents.data(), d.phi, d.theta, ePhi,
                          eTheta, AppSettings);
        };
        complexd p1, t1, p3, t3, ip1, it1, ip3, it3;
        field(1.0, 1, p1, t1);
        field(3.0, 1, p3, t3);
        field(1.0, 0, ip1, it1);
        field(3.0, 0, ip3, it3);
        EXPECT_EQ(p1, p3);
        const complexd slabCharge = t3 - t1;
        const complexd infiniteCharge = it3 - it1;
        ASSERT_GT(std::abs(infiniteCharge), 0.0);
        EXPECT_LT(std::abs(slabCharge - infiniteCharge), 1e-9 * std::abs(infiniteCharge));
    }

    // Raising the face wires by 1e-12 takes them out of the charge term.
    Model raised;
    Wire* ra = raised.Add({-0.5, 0.2, 1e-12}, {0.4, 0.6, 1e-12}, 4);
    raised.Ground(ra, 1);
    raised.DefaultCurrents();
    complexd p1, t1, p3, t3;
    AppSettings.HostEpsR = 1.0;
    raised.Far(0.3, 0.4, p1, t1);
    AppSettings.HostEpsR = 3.0;
    raised.Far(0.3, 0.4, p3, t3);
    EXPECT_EQ(t1, t3);
    EXPECT_EQ(p1, p3);
}

TEST_F(FarFieldSlabTest, WireCutAtAPeakIntoTwoJoinedWiresRadiatesTheSame)
{
    // Uncut: 7 segments from S to E; basis 3 peaks at the middle M.
    const UtdVector s{-0.5, 0.25, 0.375};
    const UtdVector e{0.5, -0.25, 0.875};
    const UtdVector mid{0.0, 0.0, 0.625};
    Model whole;
    whole.Add(s, e, 7);
    whole.DefaultCurrents();

    Model cut;
    Wire* first = cut.Add(s, mid, 3);
    Wire* second = cut.Add(mid, e, 3);
    cut.Join(first, 1, second, 0);
    const std::vector<complexd>& i = whole.currents;
    cut.currents = {i[0], i[1], i[2], i[4], i[5], i[6], i[3]};

    // The same junction named from its other wire, with the current reversed.
    Model swapped;
    Wire* sf = swapped.Add(s, mid, 3);
    Wire* ss = swapped.Add(mid, e, 3);
    swapped.Join(ss, 0, sf, 1);
    swapped.currents = cut.currents;
    swapped.currents[6] = -i[3];

    for (const double eps : {1.0, 4.0}) {
        AppSettings.HostEpsR = eps;
        for (const double theta : {0.0, 0.3, 1.1, 1.5, 1.9, 2.8}) {
            for (const double phi : {0.0, 0.8, 2.5, 4.0}) {
                complexd wp, wt, cp, ct, sp, st;
                whole.Far(phi, theta, wp, wt);
                cut.Far(phi, theta, cp, ct);
                swapped.Far(phi, theta, sp, st);
                const double scale = MaxAbs(wp, wt);
                ASSERT_GT(scale, 0.0);
                EXPECT_LT(std::abs(cp - wp), 1e-6 * scale) << theta << " " << phi;
                EXPECT_LT(std::abs(ct - wt), 1e-6 * scale) << theta << " " << phi;
                EXPECT_LT(std::abs(sp - cp), 1e-9 * scale);
                EXPECT_LT(std::abs(st - ct), 1e-9 * scale);
            }
        }
    }
}

TEST_F(FarFieldSlabTest, JunctionWithoutValidEndFlagsAddsNothingButKeepsItsIndex)
{
    Model m;
    Wire* a = m.Add({-0.5, 0.2, 0.0}, {0.4, 0.6, 0.0}, 3);
    Wire* b = m.Add({0.4, 0.6, 0.0}, {0.4, 0.6, 0.6}, 2);
    Wire* g = m.Add({1.0, -1.0, -0.25}, {1.0, -1.0, 0.5}, 2);
    m.Join(b, 0, a, 1);
    m.Ground(g, 0);
    m.DefaultCurrents();
    AppSettings.HostEpsR = 2.0;

    Model bad;
    Wire* ba = bad.Add({-0.5, 0.2, 0.0}, {0.4, 0.6, 0.0}, 3);
    Wire* bb = bad.Add({0.4, 0.6, 0.0}, {0.4, 0.6, 0.6}, 2);
    Wire* bg = bad.Add({1.0, -1.0, -0.25}, {1.0, -1.0, 0.5}, 2);
    bad.Join(bb, 2, ba, 1);  // not an end flag: ignored
    bad.Join(bb, 0, ba, 1);
    bad.Ground(bg, 0);
    bad.currents = m.currents;
    bad.currents.insert(bad.currents.begin() + 7, complexd(5.0, -3.0));

    complexd p, t, bp, bt;
    m.Far(0.6, 0.9, p, t);
    bad.Far(0.6, 0.9, bp, bt);
    EXPECT_LT(std::abs(bp - p), 1e-12 * MaxAbs(p, t));
    EXPECT_LT(std::abs(bt - t), 1e-12 * MaxAbs(p, t));
}

TEST_F(FarFieldSlabTest, GroundContactFlagOtherThanZeroIsTheWiresEnd)
{
    Model one;
    Model two;
    for (Model* m : {&one, &two}) {
        Wire* w = m->Add({0.3, 0.2, 0.6}, {0.3, 0.2, -0.25}, 4);
        m->Ground(w, m == &one ? 1 : 2);
        m->DefaultCurrents();
    }
    complexd p1, t1, p2, t2;
    one.Far(0.2, 1.3, p1, t1);
    two.Far(0.2, 1.3, p2, t2);
    EXPECT_EQ(p1, p2);
    EXPECT_EQ(t1, t2);
    EXPECT_GT(std::abs(t1), 0.0);
}

// ---- Physics ----

TEST_F(FarFieldSlabTest, NoInvalidValuesOnShadowBoundariesOrAtTheEdges)
{
    Model m;
    m.Add({-0.5, 0.2, 0.3}, {0.6, -0.4, 0.3}, 5);                   // horizontal above the plate
    Wire* up = m.Add({0.0, 0.0, -0.25}, {0.0, 0.0, 0.5}, 4);        // monopole on the ground plane
    Wire* edgeMast = m.Add({2.0, 0.5, -0.25}, {2.0, 0.5, 0.5}, 3);  // on edge 2 itself
    m.Add({-1.0, 2.0, 0.0}, {1.0, 2.0, 0.0}, 4);                    // on the face
    m.Add({2.5, -3.5, 0.4}, {3.0, -3.5, 0.9}, 2);                   // outside, beyond a corner
    m.Ground(up, 0);
    m.Ground(edgeMast, 0);
    m.DefaultCurrents();
    AppSettings.HostEpsR = 2.2;
    std::vector<double> thetas;
    for (int i = 0; i <= 180; i += 3)
        thetas.push_back(i * kDeg);
    thetas.push_back(0.5 * kPi);
    thetas.push_back(std::nextafter(0.5 * kPi, 0.0));
    thetas.push_back(std::nextafter(0.5 * kPi, 4.0));
    for (const double phi : {0.0, 0.25 * kPi, 0.5 * kPi, kPi, 1.5 * kPi, 0.3}) {
        for (const double theta : thetas) {
            complexd p;
            complexd t;
            m.Far(phi, theta, p, t);
            ASSERT_TRUE(Finite(p) && Finite(t)) << phi << " " << theta;
        }
    }
}

// E-theta of the same model over a perfect ground plane at GroundZ.
complexd PerfectGroundTheta(const Model& m, double phi, double theta)
{
    const std::int32_t kind = AppSettings.EnvironmentKind;
    AppSettings.EnvironmentKind = 1;
    complexd p;
    complexd t;
    FarFieldPoint(m.wires, m.junctions, m.contacts, m.currents.data(), phi, theta, p, t,
                  AppSettings);
    AppSettings.EnvironmentKind = kind;
    return t;
}

// Vertical dipole of 0.05 wavelength centred at height h above the ground
// plane of a square slab of side L, eps_r 1 and thickness 0.01 wavelength.
struct DipoleOverSlab {
    Model m;
    explicit DipoleOverSlab(double h, std::uint16_t segments = 1)
    {
        const double z = AppSettings.GroundZ + h;
        m.Add({0.0, 0.0, z - 0.025}, {0.0, 0.0, z + 0.025}, segments, 1e-4);
        m.currents.assign(segments, complexd(1.0, 0.0));
    }
};

TEST_F(FarFieldSlabTest, VeryLargeSlabGivesThePerfectGroundPattern)
{
    ThinSquareSlab(1e4);
    const double h = 0.25;
    DipoleOverSlab d(h);
    const double k = AppSettings.WaveNumber;
    const double peak = std::abs(PerfectGroundTheta(d.m, 0.0, 0.5 * kPi));
    // The principal planes, and the diagonal plane toward a corner, where the
    // rays of two edges and of the corner between them add up near the horizon.
    struct Plane {
        double phi;
        double limit;
    };
    for (const Plane plane : {Plane{0.0, 0.02}, Plane{0.3, 0.02}, Plane{0.25 * kPi, 0.025}}) {
        double worstPattern = 0.0;
        double worstDiffracted = 0.0;
        for (int deg = 0; deg <= 80; deg += 2) {
            const double theta = deg * kDeg;
            complexd p;
            complexd t;
            d.m.Far(plane.phi, theta, p, t);
            const double pattern = std::sin(theta) * std::fabs(std::cos(k * h * std::cos(theta)));
            worstPattern = std::max(worstPattern, std::fabs(std::abs(t) / peak - pattern));
            worstDiffracted = std::max(
                worstDiffracted, std::abs(t - PerfectGroundTheta(d.m, plane.phi, theta)) / peak);
            EXPECT_LT(std::abs(p), 0.01 * peak);
        }
        std::cout << "[ slab 1e4 ] phi " << plane.phi << ": pattern deviation " << worstPattern
                  << ", diffracted part " << worstDiffracted << " of the peak\n";
        EXPECT_LT(worstPattern, plane.limit);
        EXPECT_LT(worstDiffracted, plane.limit);
    }
}

TEST_F(FarFieldSlabTest, PatternAboveTheSlabApproachesThePerfectGroundAsTheSlabGrows)
{
    auto deviation = [&](double side) {
        ThinSquareSlab(side);
        DipoleOverSlab d(0.25);
        const double peak = std::abs(PerfectGroundTheta(d.m, 0.0, 0.5 * kPi));
        double worst = 0.0;
        for (int deg = 0; deg <= 60; deg += 3) {
            complexd p;
            complexd t;
            d.m.Far(0.2, deg * kDeg, p, t);
            worst = std::max(worst, std::abs(t - PerfectGroundTheta(d.m, 0.2, deg * kDeg)) / peak);
        }
        return worst;
    };
    const double small = deviation(2.0);
    const double medium = deviation(20.0);
    const double large = deviation(200.0);
    std::cout << "[ slab growth ] deviation from perfect ground: 2 m " << small << ", 20 m "
              << medium << ", 200 m " << large << "\n";
    EXPECT_GT(small, 0.1);  // a small slab visibly changes the pattern
    EXPECT_LT(medium, small);
    EXPECT_LT(large, medium);
    EXPECT_LT(large, 0.05);
}

// Reciprocity: the open-circuit voltage of a short dipole under a plane wave
// from a direction is proportional to the far field it radiates that way.
class ReciprocityTest : public FarFieldSlabTest {
protected:
    void SetUp() override
    {
        FarFieldSlabTest::SetUp();
        AppSettings.EffectiveEpsR = 1.0;
        AppSettings.IncidentWave = 1;
        AppSettings.IncidentEMajor = 1.0;
        AppSettings.IncidentAxialRatio = 0.0;
        AppSettings.IncidentGamma = 0.0;  // theta-polarised
        AppSettings.IncidentPhaseRef = 0.0;
    }

    struct Sample {
        complexd voltage;
        complexd field;
    };

    // Voltage and E-theta of the dipole 0.25 above the top face of a slab of
    // side `side`, for phi 0 and 45 degrees and theta from `from` to `to`;
    // farTheta gives E-theta of the model in a direction.
    template <class FarTheta>
    std::vector<Sample> Sweep(double side, int from, int to, FarTheta&& farTheta)
    {
        ThinSquareSlab(side);
        DipoleOverSlab d(0.25 + 0.01);
        std::vector<Sample> out;
        for (const double phi : {0.0, 45.0 * kDeg}) {
            for (int deg = from; deg <= to; deg += 5) {
                AppSettings.IncidentPhi = phi;
                AppSettings.IncidentTheta = deg * kDeg;
                complexd v;
                FillSlabExcitationVector(d.m.wires, d.m.junctions, d.m.contacts, &v);
                out.push_back({v, farTheta(d.m, phi, deg * kDeg)});
            }
        }
        return out;
    }
    std::vector<Sample> Sweep(double side, int from, int to)
    {
        return Sweep(side, from, to, [](const Model& m, double phi, double theta) {
            complexd p;
            complexd t;
            m.Far(phi, theta, p, t);
            return t;
        });
    }

    // The factor of proportionality fitted by least squares, and the largest
    // relative deviation from it.
    static double Deviation(const std::vector<Sample>& s)
    {
        complexd num(0.0, 0.0);
        double den = 0.0;
        for (const Sample& x : s) {
            num += x.voltage * std::conj(x.field);
            den += std::norm(x.field);
        }
        const complexd c = num / den;
        double worst = 0.0;
        for (const Sample& x : s) {
            worst = std::max(worst, std::abs(x.voltage - c * x.field) / std::abs(c * x.field));
        }
        return worst;
    }
};

// As the two computations stand. Both diffract the same rays, but the far
// field differs from the plane-wave excitation in three ways (taken out one
// by one in the next test): it takes the dipole's full near field at the
// diffraction points where the plane wave's rays are pure ray fields, it
// damps the edge point's ray by the face factor |F(Xg)|, and its corner rays
// spread with sqrt(s'/d) from the dipole (s' to the edge point, d to the
// corner) where the plane wave's spread with 1/sqrt(s d). On a slab of 2
// wavelengths, with the edges one wavelength from the dipole, that leaves
// deviations of several per cent; they fade as the slab grows.
TEST_F(ReciprocityTest, DipoleVoltageUnderAPlaneWaveFollowsItsFarField)
{
    // Below 90 - atan(0.26 / 1), about 75 degrees, both sides see the same
    // shadow boundaries.
    const double low = Deviation(Sweep(2.0, 10, 45));
    const double high = Deviation(Sweep(2.0, 45, 70));
    const double wide = Deviation(Sweep(20.0, 10, 45));
    const double wider = Deviation(Sweep(200.0, 10, 70));
    std::cout << "[ reciprocity ] largest deviation, 2 m slab: 10-45 deg " << low << ", 45-70 deg "
              << high << "; 20 m slab 10-45 deg " << wide << "; 200 m slab 10-70 deg " << wider
              << "\n";
    EXPECT_LT(low, 0.1);
    EXPECT_LT(high, 0.1);
    EXPECT_LT(wide, 0.05);
    EXPECT_LT(wider, 0.01);
}

// What the far field does differently from the plane-wave excitation by
// design, each of which can be taken out of a rebuilt edge sum.
struct RayChanges {
    bool rayField = false;      // the source's far-zone field instead of its near field
    bool undamped = false;      // the edge point's ray without |F(Xg)|
    bool cornerSpread = false;  // corner rays spread like the plane wave's: times d / s'
};

// The rays of one edge rebuilt from the helpers the way FarFieldSlabEdgeRays
// sums them, for a wire basis with peak p, with the changes asked for. The
// far-zone field of a short basis at X is its near field without the radial
// part, divided by the dipole's near-zone factor 1 + 1/(jkr) - 1/(kr)^2.
void RebuiltEdgeRays(const SlabEdge& edge, const SlabSource& source, const UtdVector& p,
                     RayChanges changes, complexd& sTheta, complexd& sPhi)
{
    sTheta = sPhi = complexd(0.0, 0.0);
    const FarFieldParamsBlock& b = FarFieldParams;
    const UtdVector u{b.Ux, b.Uy, b.CosTheta};
    const UtdVector thetaHat{b.CosPhiCosTheta, b.SinPhiCosTheta, -b.SinTheta};
    const double along = edge.alongX ? u[0] : u[1];
    if (!(std::fabs(along) < 1.0))
        return;
    const double k = AppSettings.WaveNumber;
    auto field = [&](const UtdVector& x) {
        UtdField e = SlabSourceField(source, x[0], x[1]);
        if (!changes.rayField)
            return e;
        UtdVector r{x[0] - p[0], x[1] - p[1], x[2] - p[2]};
        const double d = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
        for (double& c : r)
            c /= d;
        const complexd radial = e[0] * r[0] + e[1] * r[1] + e[2] * r[2];
        const double kr = k * d;
        const complexd zone = 1.0 + 1.0 / complexd(0.0, kr) - 1.0 / (kr * kr);
        for (int i = 0; i < 3; ++i)
            e[i] = (e[i] - radial * r[i]) / zone;
        return e;
    };

    bool ok = false;
    UtdVector q{};
    const double z = AppSettings.GroundZ;
    if (edge.alongX) {
        q = {UtdFarEdgePointX(p[0], p[1], p[2], along, edge.line, ok), edge.line, z};
    } else {
        q = {edge.line, UtdFarEdgePointY(p[0], p[1], p[2], along, edge.line, ok), z};
    }
    UtdFarRay ray;
    UtdFarWedgeAngles(p, q, u, edge.direction, ray);
    if (ray.alpha + ray.alphaPrime >= kPi && kPi + ray.alphaPrime >= ray.alpha + ray.alphaPrime) {
        ray.alpha = kPi - 1.1 * ray.alphaPrime;
    } else if (ray.alpha - ray.alphaPrime > kPi - ray.alphaPrime &&
               ray.alpha - ray.alphaPrime <= kPi) {
        ray.alpha = kPi + 1.1 * ray.alphaPrime;
    }
    UtdFarEdgeCoefficients c;
    UtdFarWedgeCoefficients(std::sin(ray.beta0), ray.alphaPrime, ray.alpha, ray.sPrime, p, u,
                            edge.cornerA, edge.cornerB, edge.direction, c);
    auto add = [&](const UtdVector& at, complexd d1, complexd d2, double factor) {
        complexd t;
        complexd f;
        UtdFarDiffractedField(field(at), factor * d1, factor * d2, ray, thetaHat, -b.SinPhi,
                              b.CosPhi, t, f);
        sTheta += t;
        sPhi += f;
    };
    auto cornerFactor = [&](const UtdVector& corner) {
        if (!changes.cornerSpread)
            return 1.0;
        const double d = std::hypot(corner[0] - p[0], corner[1] - p[1], corner[2] - p[2]);
        return d / ray.sPrime;
    };
    add(edge.cornerA, c.d1C1, c.d2C1, cornerFactor(edge.cornerA));
    add(edge.cornerB, c.d1C2, c.d2C2, cornerFactor(edge.cornerB));
    if (ok) {
        complexd d1;
        complexd d2;
        UtdFarHalfPlaneCoefficient(c.h, c.hMinus, c.hPlus, c.xg, ray.path, d1, d2);
        add(q, d1, d2, changes.undamped ? 1.0 / std::abs(UtdTransitionAccurate(c.xg)) : 1.0);
    }
}

// E-theta of the one-basis dipole with the edge sums rebuilt: the far field
// as computed, with each edge's computed rays replaced by the rebuilt ones.
complexd RebuiltTheta(const Model& m, double phi, double theta, RayChanges changes)
{
    complexd ePhi;
    complexd eTheta;
    m.Far(phi, theta, ePhi, eTheta);
    complexd f0;
    complexd fq;
    SetFarFieldDirection(f0, fq, phi, theta);
    const Wire* w = m.wires.Head();
    const SlabSource source = SlabSourceBasis(w, 1, 0, w, 0, 1);
    const UtdVector p = SlabSourcePoint(source);
    complexd change(0.0, 0.0);
    for (const SlabEdge& edge : SlabEdgeTable()) {
        complexd t;
        complexd f;
        FarFieldSlabEdgeRays(edge, source, p, false, t, f);
        complexd rt;
        complexd rf;
        RebuiltEdgeRays(edge, source, p, changes, rt, rf);
        change += rt - t;
    }
    return eTheta + f0 * change / (AppSettings.WaveNumber * AppSettings.WaveNumber);
}

// With the three differences taken out, what remains of the two computations
// (edge points, angles, unit vectors, coefficients, phases, the direct and
// reflected parts) is reciprocal to within a fraction of a per cent, on the
// small slab where the diffracted rays are strongest.
TEST_F(ReciprocityTest, WithoutTheFarFieldsOwnChangesBothSidesAreReciprocal)
{
    // The rebuilt sums are the computed ones when nothing is changed.
    ThinSquareSlab(2.0);
    DipoleOverSlab d(0.26);
    for (const double phi : {0.0, 0.4, 45.0 * kDeg}) {
        for (int deg = 10; deg <= 100; deg += 15) {
            complexd p;
            complexd t;
            d.m.Far(phi, deg * kDeg, p, t);
            EXPECT_LT(std::abs(RebuiltTheta(d.m, phi, deg * kDeg, {}) - t), 1e-12 * std::abs(t))
                << phi << " " << deg;
        }
    }

    auto deviation = [&](double side, int from, int to, RayChanges changes) {
        return Deviation(Sweep(side, from, to, [&](const Model& m, double phi, double theta) {
            return RebuiltTheta(m, phi, theta, changes);
        }));
    };
    const RayChanges all{true, true, true};
    const double low = deviation(2.0, 10, 45, all);
    const double high = deviation(2.0, 45, 70, all);
    const double wide = deviation(20.0, 10, 70, all);
    // Each difference on its own leaves a deviation of more than a per cent.
    const double nearOnly = deviation(2.0, 10, 70, {false, true, true});
    const double dampedOnly = deviation(2.0, 10, 70, {true, false, true});
    const double cornersOnly = deviation(2.0, 10, 70, {true, true, false});
    std::cout << "[ reciprocity ] without the far field's own changes, 2 m slab: 10-45 deg " << low
              << ", 45-70 deg " << high << "; 20 m slab " << wide << "; with only the near field "
              << nearOnly << ", only the damping " << dampedOnly << ", only the corner spread "
              << cornersOnly << "\n";
    EXPECT_LT(low, 0.005);
    EXPECT_LT(high, 0.005);
    EXPECT_LT(wide, 0.005);
    EXPECT_GT(nearOnly, 0.01);
    EXPECT_GT(dampedOnly, 0.01);
    EXPECT_GT(cornersOnly, 0.01);
}

}  // namespace
