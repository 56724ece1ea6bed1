// Near electric and magnetic fields over the finite slab: which parts reach
// which points, the signs of junction and ground-contact bases, the surface
// terms of a dielectric slab, and the physics (plane-wave ratio and outward
// power far away, the perfect-ground limit of a large slab, symmetries).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "SlabTestSupport.h"
#include "engine/NearField.h"
#include "model/Connections.h"
#include "model/Linear.h"
#include "model/WireList.h"
#include "slab/SlabDiffraction.h"
#include "slab/SlabFields.h"
#include "slab/SlabNearCoefficients.h"
#include "slab/SlabRays.h"

namespace {

using slabtest::kPi;
using slabtest::MakeLinear;

using C3 = std::array<complexd, 3>;

const double kEta = std::sqrt(kMu0 / kEpsilon0);
constexpr double kOneOverFourPi = 0.07957747154594767;

// Wires, junctions and ground contacts built by hand (Append makes no
// junctions here), with one current per unknown.
struct NearModel : slabtest::HandModel {
    // Every current 0 but `value` at `index`.
    void Single(std::size_t index, complexd value)
    {
        currents.assign(Unknowns(), complexd(0.0, 0.0));
        currents[index] = value;
    }
    // Sinusoidal standing wave over the bases of a centre-fed wire of n bases.
    void Standing(double length, std::uint16_t n)
    {
        currents.assign(Unknowns(), complexd(0.0, 0.0));
        for (std::uint16_t i = 0; i < n; ++i) {
            const double u = (i + 1.0) / (n + 1.0) * length - 0.5 * length;
            currents[i] = std::sin(2.0 * kPi * (0.5 * length - std::fabs(u)));
        }
    }

    C3 E(const UtdVector& p)
    {
        C3 f{};
        NearEPoint(wires, junctions, contacts, currents.data(), p[0], p[1], p[2], f[0], f[1], f[2],
                   AppSettings);
        return f;
    }
    C3 H(const UtdVector& p)
    {
        C3 f{};
        NearHPoint(wires, junctions, contacts, currents.data(), p[0], p[1], p[2], f[0], f[1], f[2],
                   AppSettings);
        return f;
    }
    // The fields over an infinite perfect ground at the same GroundZ.
    C3 PecE(const UtdVector& p)
    {
        Environment pec(1);
        return E(p);
    }
    C3 PecH(const UtdVector& p)
    {
        Environment pec(1);
        return H(p);
    }

    struct Environment {
        explicit Environment(std::int32_t kind) : saved(AppSettings.EnvironmentKind)
        {
            AppSettings.EnvironmentKind = kind;
        }
        ~Environment() { AppSettings.EnvironmentKind = saved; }
        std::int32_t saved;
    };
};

double Norm(const C3& f) { return std::sqrt(std::norm(f[0]) + std::norm(f[1]) + std::norm(f[2])); }

C3 Minus(const C3& a, const C3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

C3 Plus(const C3& a, const C3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }

C3 Scaled(complexd s, const C3& a) { return {s * a[0], s * a[1], s * a[2]}; }

// Re(E x conj(H)), the time-averaged power flow (times 2).
std::array<double, 3> Poynting(const C3& e, const C3& h)
{
    return {(e[1] * std::conj(h[2]) - e[2] * std::conj(h[1])).real(),
            (e[2] * std::conj(h[0]) - e[0] * std::conj(h[2])).real(),
            (e[0] * std::conj(h[1]) - e[1] * std::conj(h[0])).real()};
}

void ExpectClose(const C3& actual, const C3& expected, double relative)
{
    const double scale = Norm(expected);
    ASSERT_GT(scale, 0.0);
    EXPECT_LE(Norm(Minus(actual, expected)), relative * scale)
        << "actual (" << actual[0] << ", " << actual[1] << ", " << actual[2] << ") expected ("
        << expected[0] << ", " << expected[1] << ", " << expected[2] << ")";
}

class SlabNearFieldTest : public slabtest::SlabTest {
protected:
    // P0; also fills the wave number of the electric block, which the ray
    // functions read.
    static complexd ElectricPrefactor()
    {
        complexd c1, c2;
        SetNearEConstants(c1, c2);
        return c1;
    }
    // P0 I times the rays' electric field, and 1/(4 pi) I times their magnetic
    // field, of one source at p.
    static C3 RaysE(const SlabSource& source, complexd current, const UtdVector& p)
    {
        const complexd p0 = ElectricPrefactor();
        SlabRaySet set;
        SlabBasisRays(source, p, SlabAngleRule::Sector, set);
        C3 sum{};
        for (int i = 0; i < set.count; ++i)
            sum = Plus(sum, set.rays[static_cast<std::size_t>(i)].field);
        return Scaled(p0 * current, sum);
    }
    static C3 RaysH(const SlabSource& source, complexd current, const UtdVector& p)
    {
        ElectricPrefactor();
        UtdField acc{};
        AddSlabEdgeRays(source, p, SlabAngleRule::Sector, acc);
        return Scaled(kOneOverFourPi * current, acc);
    }
};

TEST_F(SlabNearFieldTest, EmptyModelGivesZeroAndOverwritesTheOutputs)
{
    NearModel m;
    complexd ex(1.0, 2.0), ey(3.0, 4.0), ez(5.0, 6.0);
    NearESlabPoint(m.wires, m.junctions, m.contacts, nullptr, 0.3, 0.2, 0.5, ex, ey, ez);
    EXPECT_EQ(ex, complexd(0.0, 0.0));
    EXPECT_EQ(ey, complexd(0.0, 0.0));
    EXPECT_EQ(ez, complexd(0.0, 0.0));
    ex = ey = ez = complexd(7.0, 7.0);
    AppSettings.HostEpsR = 4.0;
    NearHSlabPoint(m.wires, m.junctions, m.contacts, nullptr, 0.3, 0.2, -0.5, ex, ey, ez);
    EXPECT_EQ(ex, complexd(0.0, 0.0));
    EXPECT_EQ(ey, complexd(0.0, 0.0));
    EXPECT_EQ(ez, complexd(0.0, 0.0));
}

TEST_F(SlabNearFieldTest, GroundPlaneHeightTakesDirectFieldOnlyBelowItRaysOnlyAboveItBoth)
{
    NearModel m;
    Wire* w = m.Add({-0.3, -1.2, 0.1}, {0.4, -0.9, 0.35}, 1);
    const complexd current(0.7, -0.2);
    m.Single(0, current);
    const SlabSource source = SlabSourceBasis(w, 1, 0, w, 0, 1);
    const double g = AppSettings.GroundZ;

    const UtdVector on{0.4, -1.3, g};
    ExpectClose(m.E(on), m.PecE(on), 1e-13);
    ExpectClose(m.H(on), m.PecH(on), 1e-13);

    const UtdVector below{0.4, -1.3, std::nextafter(g, -1.0)};
    ExpectClose(m.E(below), RaysE(source, current, below), 1e-13);
    ExpectClose(m.H(below), RaysH(source, current, below), 1e-13);

    for (const UtdVector& above : {UtdVector{0.4, -1.3, std::nextafter(g, 0.0)},
                                   UtdVector{2.7, -3.8, 0.6}, UtdVector{0.2, 0.5, 1.4}}) {
        SCOPED_TRACE(above[2]);
        const C3 raysE = RaysE(source, current, above);
        const C3 raysH = RaysH(source, current, above);
        EXPECT_GT(Norm(raysE), 0.0);
        EXPECT_GT(Norm(raysH), 0.0);
        ExpectClose(m.E(above), Plus(m.PecE(above), raysE), 1e-12);
        ExpectClose(m.H(above), Plus(m.PecH(above), raysH), 1e-12);
    }
}

TEST_F(SlabNearFieldTest, PointInTheVerticalPlaneOfAnEdgeDropsOnlyThatEdge)
{
    NearModel m;
    Wire* w = m.Add({-0.3, -1.2, 0.1}, {0.4, -0.9, 0.35}, 1);
    const complexd current(-0.4, 0.9);
    m.Single(0, current);
    const SlabSource source = SlabSourceBasis(w, 1, 0, w, 0, 1);
    const std::array<SlabEdge, 4> table = SlabEdgeTable();
    const UtdVector points[4] = {
        {0.3, -3.0, 0.6}, {2.0, 0.4, 0.6}, {-0.7, 3.0, 0.6}, {-2.0, -1.1, -0.6}};
    for (int dropped = 0; dropped < 4; ++dropped) {
        SCOPED_TRACE(dropped);
        const UtdVector& p = points[dropped];
        const complexd p0 = ElectricPrefactor();
        C3 rayE{};
        C3 rayH{};
        for (int i = 0; i < 4; ++i) {
            SlabRaySet set;
            SlabEdgeRays(table[static_cast<std::size_t>(i)], source, p, SlabAngleRule::Sector, set);
            C3 e{};
            C3 h{};
            for (int r = 0; r < set.count; ++r) {
                const SlabRay& ray = set.rays[static_cast<std::size_t>(r)];
                UtdField hr;
                UtdRayMagneticField(ray.start, p, ray.field, hr);
                e = Plus(e, ray.field);
                h = Plus(h, hr);
            }
            if (i == dropped) {
                EXPECT_GT(Norm(e), 0.0);  // the edge would have sent rays
                continue;
            }
            rayE = Plus(rayE, Scaled(p0 * current, e));
            rayH = Plus(rayH, Scaled(kOneOverFourPi * current, h));
        }
        const bool above = p[2] >= AppSettings.GroundZ;
        ExpectClose(m.E(p), above ? Plus(m.PecE(p), rayE) : rayE, 1e-12);
        ExpectClose(m.H(p), above ? Plus(m.PecH(p), rayH) : rayH, 1e-12);
    }
}

TEST_F(SlabNearFieldTest, EdgePointBeyondTheEdgeLeavesOnlyTheCornerRays)
{
    NearModel m;
    Wire* w = m.Add({1.7, -2.6, 0.2}, {1.9, -2.5, 0.4}, 1);
    const SlabSource source = SlabSourceBasis(w, 1, 0, w, 0, 1);
    ElectricPrefactor();
    const SlabEdge edge = SlabEdgeTable()[0];  // y = -3, |x| <= 2
    SlabRaySet set;
    SlabEdgeRays(edge, source, {3.6, -4.0, 0.5}, SlabAngleRule::Sector, set);
    ASSERT_EQ(set.count, 2);
    EXPECT_EQ(set.rays[0].start, edge.cornerA);
    EXPECT_EQ(set.rays[1].start, edge.cornerB);
    set.count = 0;
    SlabEdgeRays(edge, source, {0.5, -4.0, 0.5}, SlabAngleRule::Sector, set);
    ASSERT_EQ(set.count, 3);
    EXPECT_DOUBLE_EQ(set.rays[2].start[1], -3.0);
    EXPECT_DOUBLE_EQ(set.rays[2].start[2], AppSettings.GroundZ);
    EXPECT_LT(std::fabs(set.rays[2].start[0]), 2.0);
}

TEST_F(SlabNearFieldTest, JunctionBasisCarriesItsCurrentFromWireAOnAlongWireB)
{
    // Two half-metre wires meeting at J, in every orientation: a junction basis
    // with current I flowing from the left wire into the right one is the
    // middle basis of one straight wire along +x with the same current.
    const double z = 0.2;
    const UtdVector left{-0.5, 0.3, z};
    const UtdVector j{0.0, 0.3, z};
    const UtdVector right{0.5, 0.3, z};
    const complexd current(0.6, 0.3);
    const UtdVector points[] = {{0.4, 1.1, 0.7}, {-1.3, -2.2, 0.1}, {0.8, 3.4, -0.9}};

    NearModel single;
    single.Add(left, right, 3);
    single.Single(1, current);
    AppSettings.HostEpsR = 3.0;  // no wire in the top face: no surface term

    struct Case {
        std::int32_t endA, endB;  // the ends of wires a and b at the junction
        bool leftIsA;             // a is the left wire (current along +x)
    };
    const Case cases[] = {{1, 0, true},  {1, 1, true},  {0, 0, true},  {0, 1, true},
                          {1, 0, false}, {1, 1, false}, {0, 0, false}, {0, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.endA << c.endB << c.leftIsA);
        const UtdVector& farA = c.leftIsA ? left : right;
        const UtdVector& farB = c.leftIsA ? right : left;
        NearModel m;
        Wire* a = c.endA == 1 ? m.Add(farA, j, 1) : m.Add(j, farA, 1);
        Wire* b = c.endB == 1 ? m.Add(farB, j, 1) : m.Add(j, farB, 1);
        m.Join(a, c.endA, b, c.endB);
        m.Single(2, c.leftIsA ? current : -current);
        for (const UtdVector& p : points) {
            ExpectClose(m.E(p), single.E(p), 1e-9);
            ExpectClose(m.H(p), single.H(p), 1e-9);
        }
    }
}

TEST_F(SlabNearFieldTest, JunctionWithUnknownEndFlagsAddsNothingButTakesItsUnknown)
{
    NearModel m;
    Wire* a = m.Add({-0.5, 0.3, 0.2}, {0.0, 0.3, 0.2}, 1);
    Wire* b = m.Add({0.0, 0.3, 0.2}, {0.5, 0.3, 0.2}, 1);
    m.Join(a, 2, b, 0);
    m.Join(a, 1, b, 0);
    m.currents = {0.0, 0.0, 5.0, complexd(0.6, 0.3)};
    NearModel valid;
    Wire* va = valid.Add({-0.5, 0.3, 0.2}, {0.0, 0.3, 0.2}, 1);
    Wire* vb = valid.Add({0.0, 0.3, 0.2}, {0.5, 0.3, 0.2}, 1);
    valid.Join(va, 1, vb, 0);
    valid.currents = {0.0, 0.0, complexd(0.6, 0.3)};
    const UtdVector p{0.4, 1.1, 0.7};
    ExpectClose(m.E(p), valid.E(p), 1e-15);
    ExpectClose(m.H(p), valid.H(p), 1e-15);
}

TEST_F(SlabNearFieldTest, GroundContactCurrentFlowsIntoTheGroundAtEitherEnd)
{
    // A wire standing on the ground plane, described upward (contact at its
    // start) and downward (contact at its end): the contact basis is the same
    // half with the same current into the ground.
    const double g = AppSettings.GroundZ;
    const UtdVector foot{0.5, 0.2, g};
    const UtdVector top{0.5, 0.2, 0.4};
    const complexd current(0.9, -0.4);
    NearModel up;
    up.Ground(up.Add(foot, top, 3), 0);
    up.Single(3, current);
    NearModel down;
    down.Ground(down.Add(top, foot, 3), 1);
    down.Single(3, current);
    for (const UtdVector& p : {UtdVector{0.9, 1.4, 0.3}, UtdVector{-1.7, -2.9, 1.2},
                               UtdVector{2.6, 0.1, -0.8}, UtdVector{0.1, 0.3, g}}) {
        SCOPED_TRACE(p[2]);
        const C3 e = up.E(p);
        EXPECT_GT(Norm(e), 0.0);
        ExpectClose(e, down.E(p), 1e-9);
        ExpectClose(up.H(p), down.H(p), 1e-9);
    }
    // On the plane only the direct field and its image arrive: that of the
    // engine's perfect ground, which counts contact currents the same way.
    const UtdVector p{0.1, 0.3, g};
    ExpectClose(up.E(p), up.PecE(p), 1e-12);
    ExpectClose(down.H(p), down.PecH(p), 1e-12);
}

TEST_F(SlabNearFieldTest, SurfaceTermsComeOnlyFromWiresInTheTopFace)
{
    const UtdVector points[] = {{0.9, 1.4, 0.3}, {2.6, -0.4, -0.8}};
    NearModel raised;
    raised.Add({-0.4, 0.1, 0.2}, {0.5, 0.3, 0.2}, 4);
    raised.Standing(0.9, 4);
    NearModel touching;  // one end in the face, the other 1e-9 above it
    touching.Add({-0.4, 0.1, 0.0}, {0.5, 0.3, 1e-9}, 4);
    touching.Standing(0.9, 4);
    for (NearModel* m : {&raised, &touching}) {
        for (const UtdVector& p : points) {
            AppSettings.HostEpsR = 1.0;
            const C3 e1 = m->E(p);
            const C3 h1 = m->H(p);
            AppSettings.HostEpsR = 4.0;
            EXPECT_EQ(m->E(p), e1);
            EXPECT_EQ(m->H(p), h1);
        }
    }

    // A wire in the face: the electric term adds to E_z only, the magnetic one
    // to H_x and H_y only, both exactly as over the infinite substrate.
    NearModel flat;
    Wire* a = flat.Add({-0.4, 0.1, 0.0}, {0.1, 0.2, 0.0}, 2);
    Wire* b = flat.Add({0.1, 0.2, 0.0}, {0.5, 0.6, 0.0}, 2);
    flat.Join(b, 0, a, 1);
    flat.currents = {0.3, complexd(0.8, 0.1), complexd(0.2, -0.5), 0.4, complexd(1.0, 0.2)};
    for (const UtdVector& p : points) {
        SCOPED_TRACE(p[2]);
        AppSettings.HostEpsR = 1.0;
        const C3 e1 = flat.E(p);
        const C3 h1 = flat.H(p);
        AppSettings.HostEpsR = 4.0;
        const C3 de = Minus(flat.E(p), e1);
        const C3 dh = Minus(flat.H(p), h1);
        EXPECT_EQ(de[0], complexd(0.0, 0.0));
        EXPECT_EQ(de[1], complexd(0.0, 0.0));
        EXPECT_EQ(dh[2], complexd(0.0, 0.0));
        EXPECT_GT(std::abs(de[2]), 0.0);

        AppSettings.FiniteSlab = 0;
        AppSettings.HostEpsR = 1.0;
        const C3 ie1 = flat.E(p);
        const C3 ih1 = flat.H(p);
        AppSettings.HostEpsR = 4.0;
        ExpectClose(de, Minus(flat.E(p), ie1), 1e-10);
        ExpectClose(dh, Minus(flat.H(p), ih1), 1e-10);
        AppSettings.FiniteSlab = 1;
    }
}

TEST_F(SlabNearFieldTest, SurfaceTermsRadiateOutwardLikeOneVerticalElement)
{
    NearModel flat;
    flat.Add({-0.25, 0.0, 0.0}, {0.25, 0.0, 0.0}, 5);
    flat.Standing(0.5, 5);
    // Along the wire the opposite charges of its ends do not cancel.
    const UtdVector p{150.0, 0.0, 0.0};
    AppSettings.HostEpsR = 1.0;
    const C3 e1 = flat.E(p);
    const C3 h1 = flat.H(p);
    AppSettings.HostEpsR = 2.5;
    const C3 de = Minus(flat.E(p), e1);
    const C3 dh = Minus(flat.H(p), h1);
    const std::array<double, 3> s = Poynting(de, dh);
    EXPECT_GT(s[0], 0.99 * std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]));
    EXPECT_NEAR(Norm(de) / Norm(dh), kEta, 0.02 * kEta);
}

// A half-wave vertical dipole over the middle of the slab.
void AddVerticalDipole(NearModel& m)
{
    m.Add({0.0, 0.0, 0.05}, {0.0, 0.0, 0.55}, 9);
    m.Standing(0.5, 9);
}

// A half-wave horizontal dipole along x over the middle of the slab.
void AddHorizontalDipole(NearModel& m)
{
    m.Add({-0.25, 0.0, 0.3}, {0.25, 0.0, 0.3}, 9);
    m.Standing(0.5, 9);
}

TEST_F(SlabNearFieldTest, FarAwayEveryPartIsAnOutgoingPlaneWave)
{
    NearModel m;
    AddVerticalDipole(m);
    // Below the ground plane only the diffracted rays arrive.
    for (const UtdVector& p : {UtdVector{60.0, 40.0, -90.0}, UtdVector{-150.0, 10.0, -3.0}}) {
        SCOPED_TRACE(p[0]);
        const C3 e = m.E(p);
        const C3 h = m.H(p);
        ASSERT_GT(Norm(h), 0.0);
        EXPECT_NEAR(Norm(e) / Norm(h), kEta, 0.01 * kEta);
        const std::array<double, 3> s = Poynting(e, h);
        const double radial = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) /
                              std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        EXPECT_GT(radial, 0.99 * std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]));
    }
    // Above it: the direct field with its image, and the diffracted part.
    for (const UtdVector& p : {UtdVector{80.0, -60.0, 90.0}, UtdVector{-30.0, 140.0, 20.0}}) {
        SCOPED_TRACE(p[0]);
        const C3 directE = m.PecE(p);
        const C3 directH = m.PecH(p);
        const C3 e = m.E(p);
        const C3 h = m.H(p);
        const C3 parts[3][2] = {{directE, directH}, {Minus(e, directE), Minus(h, directH)}, {e, h}};
        for (const auto& part : parts) {
            EXPECT_NEAR(Norm(part[0]) / Norm(part[1]), kEta, 0.01 * kEta);
            const std::array<double, 3> s = Poynting(part[0], part[1]);
            const double radial = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) /
                                  std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            EXPECT_GT(radial, 0.99 * std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]));
        }
    }
}

TEST_F(SlabNearFieldTest, LargeSlabApproachesThePerfectGroundNearTheStructure)
{
    AppSettings.SlabLx = AppSettings.SlabLy = 50.0;
    const double g = AppSettings.GroundZ;
    NearModel vertical;
    AddVerticalDipole(vertical);
    NearModel horizontal;
    AddHorizontalDipole(horizontal);
    const UtdVector centre{0.0, 0.0, 0.3};
    int checked = 0;
    for (NearModel* m : std::initializer_list<NearModel*>{&vertical, &horizontal}) {
        for (double x : {-1.6, -0.7, 0.45, 1.3}) {  // off the axis, where H vanishes
            for (double y : {-1.2, 0.0, 0.8, 1.7}) {
                for (double z : {g + 0.05, 0.0, 0.6, 1.5}) {
                    const UtdVector p{x, y, z};
                    const double d = std::hypot(x - centre[0], y - centre[1], z - centre[2]);
                    if (d > 2.0 || d < 0.2)
                        continue;
                    SCOPED_TRACE(testing::Message() << x << ", " << y << ", " << z);
                    ExpectClose(m->E(p), m->PecE(p), 0.01);
                    ExpectClose(m->H(p), m->PecH(p), 0.01);
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 60);
}

TEST_F(SlabNearFieldTest, FieldsBeyondAnEdgeVaryContinuouslyAcrossTheShadowBoundaries)
{
    // Vertical lines beyond an edge cross the reflection and the incidence
    // boundary of every edge and corner ray. Steps of 2 mm change the fields by
    // a few per cent at most where a boundary's angle rule switches; a wrong
    // sign or a missing ray would jump by tens of per cent. The plane of the
    // plate itself is left out: the direct field and its image end there.
    NearModel vertical;
    AddVerticalDipole(vertical);
    NearModel horizontal;
    AddHorizontalDipole(horizontal);
    const struct {
        NearModel* model;
        double x, y;
    } lines[] = {{&vertical, 3.0, 0.3}, {&horizontal, 0.7, 4.0}};
    const double g = AppSettings.GroundZ;
    for (const auto& line : lines) {
        SCOPED_TRACE(line.y);
        double previousE = 0.0;
        double previousH = 0.0;
        double largest = 0.0;
        for (int i = 0; i <= 900; ++i) {
            const double z = -0.9 + 0.002 * i;
            const UtdVector p{line.x, line.y, z};
            const double e = Norm(line.model->E(p));
            const double h = Norm(line.model->H(p));
            ASSERT_GT(e, 0.0);
            ASSERT_GT(h, 0.0);
            if (i > 0 && std::fabs(z - g) > 0.003) {
                largest =
                    std::max({largest, std::fabs(e - previousE) / e, std::fabs(h - previousH) / h});
            }
            previousE = e;
            previousH = h;
        }
        EXPECT_LT(largest, 0.05);
    }
}

TEST_F(SlabNearFieldTest, DegenerateGeometriesGiveFiniteFields)
{
    // Wires standing on a corner and on an edge of the ground plane (source
    // points on a corner and on an edge line), one lying at the height of the
    // plane, observed above corners, above an edge and next to the sources.
    const double g = AppSettings.GroundZ;
    NearModel m;
    m.Ground(m.Add({2.0, 3.0, g}, {2.0, 3.0, 0.4}, 3), 0);
    m.Ground(m.Add({2.0, 0.5, g}, {2.0, 0.5, 0.4}, 3), 0);
    m.Add({-1.0, -1.0, g}, {0.0, -1.0, g}, 3);
    m.currents.assign(m.wires.Total() + 2, complexd(0.4, 0.3));
    AppSettings.HostEpsR = 2.0;
    for (const UtdVector& p :
         {UtdVector{2.0, 3.0, 0.7}, UtdVector{-2.0, -3.0, -0.7}, UtdVector{2.0, 0.5, 0.7},
          UtdVector{2.0, -1.0, 0.1}, UtdVector{-0.5, -1.0, g + 1e-3}, UtdVector{2.0, 3.0, g + 1e-9},
          UtdVector{2.0, 0.5, -0.3}}) {
        SCOPED_TRACE(testing::Message() << p[0] << ", " << p[1] << ", " << p[2]);
        for (const complexd& c : m.E(p))
            EXPECT_TRUE(slabtest::Finite(c));
        for (const complexd& c : m.H(p))
            EXPECT_TRUE(slabtest::Finite(c));
    }
}

TEST_F(SlabNearFieldTest, SymmetricModelsGiveSymmetricFields)
{
    // Mirror M: E(M p) = M E(p), H(M p) = -M H(p).
    const auto mirrorX = [](const UtdVector& p) { return UtdVector{-p[0], p[1], p[2]}; };
    const auto mirrorY = [](const UtdVector& p) { return UtdVector{p[0], -p[1], p[2]}; };
    const auto swapXY = [](const UtdVector& p) { return UtdVector{p[1], p[0], p[2]}; };
    const auto mirrorField = [](int kind, const C3& f, double sign) {
        if (kind == 0)
            return C3{-sign * f[0], sign * f[1], sign * f[2]};
        if (kind == 1)
            return C3{sign * f[0], -sign * f[1], sign * f[2]};
        return C3{sign * f[1], sign * f[0], sign * f[2]};
    };
    const UtdVector points[] = {
        {0.7, 1.3, 0.4}, {2.9, -0.6, 0.9}, {1.1, 3.7, -0.7}, {0.4, -2.2, -0.1}};

    struct Setup {
        double lx, ly;
        bool vertical;
        std::vector<int> mirrors;  // 0 x, 1 y, 2 swap
    };
    const Setup setups[] = {
        {4.0, 4.0, true, {0, 1, 2}}, {4.0, 6.0, true, {0, 1}}, {4.0, 6.0, false, {1}}};
    for (const Setup& s : setups) {
        AppSettings.SlabLx = s.lx;
        AppSettings.SlabLy = s.ly;
        auto m = std::make_unique<NearModel>();
        if (s.vertical) {
            AddVerticalDipole(*m);
        } else {
            AddHorizontalDipole(*m);
        }
        for (int kind : s.mirrors) {
            for (const UtdVector& p : points) {
                SCOPED_TRACE(testing::Message() << s.lx << "x" << s.ly << " mirror " << kind
                                                << " at " << p[0] << ", " << p[1] << ", " << p[2]);
                const UtdVector q = kind == 0 ? mirrorX(p) : kind == 1 ? mirrorY(p) : swapXY(p);
                ExpectClose(m->E(q), mirrorField(kind, m->E(p), 1.0), 1e-9);
                ExpectClose(m->H(q), mirrorField(kind, m->H(p), -1.0), 1e-9);
            }
        }
    }
}

}  // namespace
