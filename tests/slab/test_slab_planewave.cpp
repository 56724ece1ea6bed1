// Plane-wave excitation over the finite slab: the edge-diffraction helpers of
// a plane wave, their reciprocity with the far-field helpers, and the
// excitation vector (its infinite-slab and diffracted parts, bases, signs,
// horizon, precision variants).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "SlabTestSupport.h"
#include "engine/Excitation.h"
#include "engine/IncidentWave.h"
#include "engine/Kernels.h"
#include "engine/Losses.h"
#include "model/Connections.h"
#include "model/WireList.h"
#include "slab/SlabFarFieldUtd.h"
#include "slab/SlabPlaneWave.h"
#include "slab/SlabTerms.h"

namespace {

using slabtest::Finite;
using slabtest::kPi;
using slabtest::MakeLinear;

class PlaneWaveSlabTest : public slabtest::SlabTest {
protected:
    void SetUp() override
    {
        SlabTest::SetUp();
        savedIncident_ = IncidentParams;
        IncidentParams.IncidentIntegrand = nullptr;
        AppSettings.IncidentWave = 1;
        AppSettings.IncidentEMajor = 2.0;
        AppSettings.IncidentAxialRatio = 0.4;  // elliptical: both components
        AppSettings.IncidentGamma = 0.3;
        AppSettings.IncidentPhaseRef = 0.2;
        AppSettings.IncidentPhi = 0.6;
        AppSettings.IncidentTheta = 0.5;
    }
    void TearDown() override
    {
        IncidentParams = savedIncident_;
        SlabTest::TearDown();
    }

    // The wave of the current settings, as the excitation forms it.
    static SlabPlaneWave Wave()
    {
        const AppSettingsBlock& a = AppSettings;
        complexd ePhi;
        complexd eTheta;
        PolarizationEllipse(a.IncidentEMajor, a.IncidentAxialRatio, a.IncidentGamma,
                            a.IncidentPhaseRef, ePhi, eTheta);
        SetIncidentWave(a.IncidentPhi, a.IncidentTheta, ePhi, eTheta);
        return SlabPlaneWaveSetup(ePhi, eTheta);
    }

private:
    IncidentParamsBlock savedIncident_;
};

complexd Project(const UtdField& f, const UtdVector& t)
{
    return f[0] * t[0] + f[1] * t[1] + f[2] * t[2];
}

double FieldNorm(const UtdField& f)
{
    return std::sqrt(std::norm(f[0]) + std::norm(f[1]) + std::norm(f[2]));
}

// ---- Helpers ----

TEST_F(PlaneWaveSlabTest, EdgePointPutsTheObservationPointOnTheConeOfTheWave)
{
    // Edge 1 of the 4 x 6 slab: y = -3, z = -0.25, |x| <= 2.
    struct Case {
        UtdVector p;
        double d;
        double expected;
        bool accepted;
    };
    const Case cases[] = {
        {{0.7, -1.0, 0.5}, 0.0, 0.7, true},     // incidence normal to the edge
        {{0.7, -3.0, -0.25}, 0.8, 0.7, true},   // point on the edge line
        {{0.2, -1.0, -0.25}, 0.6, -1.3, true},  // 0.2 - 0.6 * 2 / 0.8
        {{-0.5, -1.0, -0.25}, 0.6, -2.0, true},
        {{-1.0, -1.0, -0.25}, 0.6, -2.5, false},  // beyond corner B
        {{2.0, 1.0, 0.75}, 0.0, 2.0, true},       // exactly at the end
    };
    for (const Case& c : cases) {
        bool accepted = !c.accepted;
        EXPECT_NEAR(UtdIncEdgePointX(c.p[0], c.p[1], c.p[2], c.d, -3.0, accepted), c.expected,
                    1e-12);
        EXPECT_EQ(accepted, c.accepted);
    }
    bool accepted = true;
    UtdIncEdgePointX(std::nextafter(2.0, 3.0), 1.0, 0.75, 0.0, -3.0, accepted);
    EXPECT_FALSE(accepted);
    UtdIncEdgePointY(1.0, std::nextafter(-3.0, -4.0), 0.75, 0.0, 2.0, accepted);
    EXPECT_FALSE(accepted);

    // (P - Q) . x^ / |P - Q| = d on both edge kinds.
    const UtdVector p{0.4, -0.9, 0.6};
    for (const double d : {-0.9, -0.3, 0.25, 0.7}) {
        const double x = UtdIncEdgePointX(p[0], p[1], p[2], d, 3.0, accepted);
        const double lx = std::hypot(p[0] - x, std::hypot(p[1] - 3.0, p[2] + 0.25));
        EXPECT_NEAR((p[0] - x) / lx, d, 1e-12);
        const double y = UtdIncEdgePointY(p[0], p[1], p[2], d, -2.0, accepted);
        const double ly = std::hypot(p[1] - y, std::hypot(p[0] + 2.0, p[2] + 0.25));
        EXPECT_NEAR((p[1] - y) / ly, d, 1e-12);
    }
}

TEST_F(PlaneWaveSlabTest, AnglesAreMeasuredFromTheFaceThroughTheUpperSide)
{
    // Edge along +x at y = -3: n^ = z^ x e^ = +y points into the plate.
    const UtdVector e{1.0, 0.0, 0.0};
    const UtdVector q{0.3, -3.0, -0.25};
    const UtdVector v{0.0, 0.6, -0.8};  // down into the plate: phi' = atan2(0.8, -0.6)
    const double r = std::sqrt(0.5);
    struct Case {
        UtdVector toP;
        double phi;
    };
    const Case cases[] = {{{0.0, 1.0, 0.0}, 0.0},        {{0.0, r, r}, 0.25 * kPi},
                          {{0.0, 0.0, 1.0}, 0.5 * kPi},  {{0.0, -1.0, 0.0}, kPi},
                          {{0.0, 0.0, -1.0}, 1.5 * kPi}, {{0.0, r, -r}, 1.75 * kPi}};
    for (const Case& c : cases) {
        const UtdVector p{q[0] + 2.0 * c.toP[0], q[1] + 2.0 * c.toP[1], q[2] + 2.0 * c.toP[2]};
        UtdRay ray;
        UtdIncWedgeAngles(p, q, v, e, ray);
        EXPECT_NEAR(ray.phi, c.phi, 1e-12);
        EXPECT_NEAR(ray.phiPrime, std::atan2(0.8, -0.6), 1e-12);
        EXPECT_NEAR(ray.beta0, 0.5 * kPi, 1e-12);
        EXPECT_NEAR(ray.s, 2.0, 1e-12);
    }
    // v . e^ carried past 1 by rounding gives b0 = 0, not NaN.
    UtdRay ray;
    UtdIncWedgeAngles({0.3, -1.0, 0.5}, q, {1.0 + 1e-15, 0.0, 0.0}, e, ray);
    EXPECT_EQ(ray.beta0, 0.0);
}

// A plane wave travelling along -u^ diffracted toward P, and P radiating
// toward u^: the same rays run both ways. With the incident field taken out,
// every pair of the excitation equals its far-field counterpart times the
// propagation between the two phase references and the spreading 1/s of the
// incident ray, and the unit vectors swap roles. The edge ray of the far
// field also carries the face factor |F(Xg)|.
TEST_F(PlaneWaveSlabTest, PairsAreReciprocalToTheFarFieldPairs)
{
    const double k = AppSettings.WaveNumber;
    const std::array<SlabEdge, 4> table = SlabEdgeTable();
    struct Case {
        UtdVector p;
        double phi;
        double theta;
    };
    const Case cases[] = {{{0.3, -0.7, 0.4}, 0.4, 0.6},   {{-1.2, 2.1, 0.05}, 2.2, 1.1},
                          {{1.7, -2.6, 0.9}, -0.9, 0.25}, {{3.0, 1.0, 0.3}, 0.1, 1.3},
                          {{0.5, 0.5, 0.5}, 1.0, 2.0},    {{-2.5, -3.5, 1.5}, 3.5, 0.9}};
    for (const Case& c : cases) {
        const UtdVector u{std::cos(c.phi) * std::sin(c.theta), std::sin(c.phi) * std::sin(c.theta),
                          std::cos(c.theta)};
        const UtdVector v{-u[0], -u[1], -u[2]};
        for (const SlabEdge& edge : table) {
            SCOPED_TRACE(testing::Message() << c.phi << " " << c.theta << " " << edge.line);
            bool incOk = false;
            bool farOk = false;
            UtdVector q{};
            UtdVector qFar{};
            if (edge.alongX) {
                q = {UtdIncEdgePointX(c.p[0], c.p[1], c.p[2], v[0], edge.line, incOk), edge.line,
                     -0.25};
                qFar = {UtdFarEdgePointX(c.p[0], c.p[1], c.p[2], u[0], edge.line, farOk), edge.line,
                        -0.25};
            } else {
                q = {edge.line, UtdIncEdgePointY(c.p[0], c.p[1], c.p[2], v[1], edge.line, incOk),
                     -0.25};
                qFar = {edge.line, UtdFarEdgePointY(c.p[0], c.p[1], c.p[2], u[1], edge.line, farOk),
                        -0.25};
            }
            EXPECT_NEAR(q[0], qFar[0], 1e-12);
            EXPECT_NEAR(q[1], qFar[1], 1e-12);
            EXPECT_EQ(incOk, farOk);

            UtdRay ray;
            UtdIncWedgeAngles(c.p, q, v, edge.direction, ray);
            UtdFarRay far;
            UtdFarWedgeAngles(c.p, q, u, edge.direction, far);
            EXPECT_NEAR(ray.phi, far.alphaPrime, 1e-9);
            EXPECT_NEAR(ray.phiPrime, far.alpha, 1e-9);
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(ray.betaHatPrime[i], -far.betaHat[i], 1e-12);
                EXPECT_NEAR(ray.phiHatPrime[i], far.alphaHat[i], 1e-12);
                EXPECT_NEAR(ray.betaHat[i], -far.betaHatPrime[i], 1e-12);
                EXPECT_NEAR(ray.phiHat[i], far.alphaHatPrime[i], 1e-12);
            }

            UtdEdgeCoefficients inc;
            UtdIncWedgeCoefficients(std::sin(ray.beta0), ray.phiPrime, ray.phi, ray.s, c.p, v,
                                    edge.cornerA, edge.cornerB, edge.direction, inc);
            UtdFarEdgeCoefficients fc;
            UtdFarWedgeCoefficients(std::sin(far.beta0), far.alphaPrime, far.alpha, far.sPrime, c.p,
                                    u, edge.cornerA, edge.cornerB, edge.direction, fc);
            const double s = ray.s;
            EXPECT_NEAR(inc.c0 * s, fc.h, 1e-12 * fc.h);
            EXPECT_LT(std::abs(inc.tMinus - fc.hMinus), 1e-9 * std::abs(fc.hMinus));
            EXPECT_LT(std::abs(inc.tPlus - fc.hPlus), 1e-9 * std::abs(fc.hPlus));

            auto corner = [&](const UtdVector& at, complexd t, complexd uu, complexd d1,
                              complexd d2) {
                const double dc = std::sqrt((c.p[0] - at[0]) * (c.p[0] - at[0]) +
                                            (c.p[1] - at[1]) * (c.p[1] - at[1]) +
                                            (c.p[2] - at[2]) * (c.p[2] - at[2]));
                const complexd move =
                    ExpJ(-k * (dc + at[0] * u[0] + at[1] * u[1] + at[2] * u[2])) / s;
                EXPECT_GT(std::abs(t), 0.0);
                EXPECT_LT(std::abs(t - d1 * move), 1e-8 * std::abs(t));
                EXPECT_LT(std::abs(uu - d2 * move), 1e-8 * std::abs(uu));
            };
            corner(edge.cornerA, inc.tA, inc.uA, fc.d1C1, fc.d2C1);
            corner(edge.cornerB, inc.tB, inc.uB, fc.d1C2, fc.d2C2);

            complexd t;
            complexd uu;
            UtdIncHalfPlaneCoefficient(inc.c0, inc.tMinus, inc.tPlus, ray.s, t, uu);
            complexd d1;
            complexd d2;
            UtdFarHalfPlaneCoefficient(fc.h, fc.hMinus, fc.hPlus, fc.xg, far.path, d1, d2);
            const double face = std::abs(UtdTransitionFunction(fc.xg));
            const complexd move = ExpJ(-k * (s + far.path)) / (s * face);
            EXPECT_LT(std::abs(t - d1 * move), 1e-9 * std::abs(t));
            EXPECT_LT(std::abs(uu - d2 * move), 1e-9 * std::abs(uu));
        }
    }
}

TEST_F(PlaneWaveSlabTest, DegenerateGeometryGivesFiniteOrNoRays)
{
    const SlabPlaneWave wave = Wave();
    const std::array<SlabEdge, 4> table = SlabEdgeTable();
    // On an edge line at the plane's height (the diffraction point itself) and
    // on a corner: no ray from that edge or corner, nothing invalid.
    const UtdVector onEdge{0.4, -3.0, -0.25};
    for (int i = 0; i < 4; ++i) {
        const UtdField f = SlabPlaneWaveEdgeField(wave, i, onEdge);
        EXPECT_TRUE(Finite(f[0]) && Finite(f[1]) && Finite(f[2]));
    }
    EXPECT_EQ(FieldNorm(SlabPlaneWaveEdgeField(wave, 0, onEdge)), 0.0);
    const UtdField atCorner = SlabPlaneWaveDiffractedField(wave, table[0].cornerA);
    EXPECT_TRUE(Finite(atCorner[0]) && Finite(atCorner[1]) && Finite(atCorner[2]));

    // Normal incidence: a point straight above an edge lies on its shadow
    // boundary; a point on a corner's cone gets the equal-cosine move.
    AppSettings.IncidentTheta = 0.0;
    const SlabPlaneWave normal = Wave();
    for (const UtdVector& p : {UtdVector{0.4, -3.0, 0.5}, UtdVector{2.0, 0.7, 0.5},
                               UtdVector{2.0, -3.0, 0.5}, UtdVector{-2.0, 3.0, 1.0}}) {
        const UtdField f = SlabPlaneWaveDiffractedField(normal, p);
        EXPECT_TRUE(Finite(f[0]) && Finite(f[1]) && Finite(f[2]));
        EXPECT_GT(FieldNorm(f), 0.0);
    }
}

// Where P crosses a corner's cone the diffraction point passes the corner:
// the edge ray switches off and the corner ray changes sign. On the cone
// itself the point is the corner, which counts as on the edge, and the corner
// ray takes the value of that side, so the field has no spike there.
TEST_F(PlaneWaveSlabTest, DiffractedFieldIsContinuousAcrossACornersCone)
{
    struct Case {
        double phi;
        double theta;
        int edge;
        UtdVector p;  // on the cone of a corner of `edge`
    };
    const Case cases[] = {
        {0.3, 0.0, 0, {2.0, -1.0, 0.5}},  // corner A of edge 1, normal incidence
        {0.3, 0.0, 0, {-2.0, 0.4, 1.2}},  // corner B
        {0.0, 0.4, 1, {1.0, 3.0, 0.5}},   // edges along y: the wave has no y part
        {0.0, 0.4, 3, {-1.5, -3.0, 0.2}}, {0.5 * kPi, 0.4, 2, {-2.0, 1.0, 0.7}},
    };
    for (const Case& c : cases) {
        AppSettings.IncidentPhi = c.phi;
        AppSettings.IncidentTheta = c.theta;
        const SlabPlaneWave wave = Wave();
        const bool alongX = wave.edges[c.edge].alongX;
        const UtdField on = SlabPlaneWaveEdgeField(wave, c.edge, c.p);
        for (const double d : {-1e-9, 1e-9}) {
            UtdVector q = c.p;
            q[alongX ? 0 : 1] += d;
            const UtdField off = SlabPlaneWaveEdgeField(wave, c.edge, q);
            for (int i = 0; i < 3; ++i) {
                EXPECT_LT(std::abs(on[i] - off[i]), 1e-6 * FieldNorm(on)) << c.edge << " " << d;
            }
        }
    }
}

TEST_F(PlaneWaveSlabTest, GrazingAlongAnAxisSilencesTheEdgesAlongIt)
{
    AppSettings.IncidentTheta = 0.5 * kPi;
    struct Case {
        double phi;
        std::array<bool, 4> silent;
    };
    for (const Case& c :
         {Case{0.0, {true, false, true, false}}, Case{kPi, {true, false, true, false}},
          Case{0.5 * kPi, {false, true, false, true}}}) {
        AppSettings.IncidentPhi = c.phi;
        const SlabPlaneWave wave = Wave();
        for (int i = 0; i < 4; ++i) {
            const double n = FieldNorm(SlabPlaneWaveEdgeField(wave, i, {0.3, -0.4, 0.6}));
            if (c.silent[i]) {
                EXPECT_EQ(n, 0.0);
            } else {
                EXPECT_GT(n, 0.0);
            }
        }
    }
}

TEST_F(PlaneWaveSlabTest, IncidentFieldAtAPointIsTheEnginesWaveWithTheMediumWaveNumber)
{
    // Against the engine's free-space wave (phase e^(jk r^ . P), the same
    // polarisation): equal in a medium of the run's own permittivity.
    auto w = MakeLinear({-0.3, 0.5, -0.25}, {0.8, -0.1, 0.4}, 3);
    AppSettings.MediumEpsR = AppSettings.EffectiveEpsR = 1.7;
    AppSettings.WaveNumber = 2.0 * kPi * std::sqrt(1.7);
    const SlabPlaneWave wave = Wave();
    AppSettings.EnvironmentKind = 0;
    complexd ePhi;
    complexd eTheta;
    PolarizationEllipse(2.0, 0.4, 0.3, 0.2, ePhi, eTheta);
    SetIncidentWave(AppSettings.IncidentPhi, AppSettings.IncidentTheta, ePhi, eTheta);
    IncidentParams.IntegrandWire = w.get();
    for (const double t : {0.0, 0.3, 0.75}) {
        UtdVector p;
        UtdVector tangent;
        w->PointTangentAt(t, p[0], p[1], p[2], tangent[0], tangent[1], tangent[2]);
        const complexd engine = IncidentFieldFreeSpace(t);
        const complexd ours = Project(SlabPlaneWaveIncident(wave, p), tangent);
        EXPECT_LT(std::abs(ours - engine), 1e-12 * std::abs(engine));
    }
    // The phase runs with k1 = k sqrt(MediumEpsR / EffectiveEpsR), z included.
    AppSettings.EnvironmentKind = 3;
    AppSettings.EffectiveEpsR = 3.4;
    const SlabPlaneWave slow = Wave();
    EXPECT_DOUBLE_EQ(slow.waveNumber, AppSettings.WaveNumber * std::sqrt(0.5));
    const UtdVector x{0.7, -1.1, -0.25};
    const double rx =
        slow.direction[0] * x[0] + slow.direction[1] * x[1] + slow.direction[2] * x[2];
    const UtdField f = SlabPlaneWaveIncident(slow, x);
    for (int i = 0; i < 3; ++i) {
        const complexd want = slow.polarisation[i] * ExpJ(slow.waveNumber * rx);
        EXPECT_LT(std::abs(f[i] - want), 1e-14);
    }
}

// ---- Excitation vector ----

// Wires over, beside and outside the slab, a junction of each flag pair and
// ground contacts at a wire's start and end.
struct Structure : slabtest::HandModel {
    std::vector<Wire*> w;

    Structure()
    {
        w = {Add({-0.6, 0.3, 0.2}, {0.7, -0.4, 0.5}, 4),    // 0 over the plate
             Add({0.7, -0.4, 0.5}, {1.2, 0.6, 0.9}, 3),     // 1
             Add({-0.6, 0.3, 0.2}, {-1.5, 1.0, 0.1}, 2),    // 2
             Add({-1.5, 1.0, 0.1}, {-1.5, 1.0, -0.25}, 2),  // 3 grounded at its end
             Add({1.6, -2.2, -0.25}, {1.6, -2.2, 0.6}, 3),  // 4 grounded at its start
             Add({5.0, 4.0, 0.4}, {6.0, 5.0, 1.0}, 3),      // 5 far outside the slab
             Add({1.2, 0.6, 0.9}, {1.9, 0.9, 0.9}, 2)};     // 6
        Join(w[1], 0, w[0], 1);
        Join(w[2], 0, w[0], 0);
        Join(w[3], 0, w[2], 1);
        Join(w[1], 1, w[6], 0);
        Join(w[6], 1, w[1], 1);  // a (1, 1) pair; the bookkeeping needs no meeting ends
        Ground(w[3], 1);
        Ground(w[4], 0);
    }
};

struct Sampled {
    UtdVector p{};
    UtdVector t{};
};

Sampled SampleAt(const Wire* w, double t)
{
    Sampled s;
    w->PointTangentAt(t, s.p[0], s.p[1], s.p[2], s.t[0], s.t[1], s.t[2]);
    return s;
}

// The diffracted part of every entry: the field at the basis's point, along
// its tangents, weighted by its parameter interval and current direction.
std::vector<complexd> DiffractedParts(const Structure& m, const SlabPlaneWave& wave)
{
    std::vector<complexd> out;
    auto diffracted = [&](const Sampled& s) { return SlabPlaneWaveDiffractedField(wave, s.p); };
    for (const Wire* w = m.wires.Head(); w != nullptr; w = w->Next) {
        for (std::uint16_t i = 0; i < w->N; ++i) {
            const Sampled s = SampleAt(w, w->T0 + (i + 1.0) * w->Step);
            out.push_back(w->Step * Project(diffracted(s), s.t));
        }
    }
    for (const Connection* c = m.junctions.Head(); c != nullptr; c = c->Next) {
        const Sampled a = SampleAt(c->WireA, c->EndA == 0 ? c->WireA->T0 : c->WireA->T1);
        const Sampled b = SampleAt(c->WireB, c->EndB == 0 ? c->WireB->T0 : c->WireB->T1);
        const UtdField f = diffracted(a);  // at wire a's end only
        const double sa = c->EndA == 1 ? 1.0 : -1.0;
        const double sb = c->EndB == 0 ? 1.0 : -1.0;
        out.push_back(sa * 0.5 * c->WireA->Step * Project(f, a.t) +
                      sb * 0.5 * c->WireB->Step * Project(f, b.t));
    }
    for (const GNDConnection* g = m.contacts.Head(); g != nullptr; g = g->Next) {
        const Wire* w = g->GroundedWire;
        const Sampled s = SampleAt(w, g->End == 0 ? w->T0 : w->T1);
        const double sign = g->End == 0 ? -1.0 : 1.0;
        out.push_back(2.0 * sign * 0.5 * w->Step * Project(diffracted(s), s.t));
    }
    return out;
}

TEST_F(PlaneWaveSlabTest, EntriesAreTheInfiniteSlabFieldPlusTheDiffractedField)
{
    Structure m;
    const std::size_t n = m.Unknowns();
    ASSERT_EQ(n, 19u + 5u + 2u);
    AppSettings.HostEpsR = 2.6;
    AppSettings.EffectiveEpsR = 1.8;
    AppSettings.WaveNumber = 2.0 * kPi * std::sqrt(1.8);
    for (const double theta : {0.0, 0.5, 0.5 * kPi, 2.0, kPi}) {
        SCOPED_TRACE(theta);
        AppSettings.IncidentTheta = theta;
        std::vector<complexd> finite(n + 1, complexd(7.0, 7.0));
        FillSlabExcitationVector(m.wires, m.junctions, m.contacts, finite.data());
        EXPECT_EQ(finite[n], complexd(7.0, 7.0));  // nothing behind the bases

        // The engine's infinite slab gives the rest, for a wave from above.
        std::vector<complexd> infinite(n, complexd(0.0, 0.0));
        if (std::cos(theta) >= 0.0) {
            AppSettings.FiniteSlab = 0;
            FillExcitationVector(m.wires, m.junctions, m.contacts, static_cast<std::uint16_t>(n),
                                 nullptr, infinite.data(), 0, AppSettings);
            AppSettings.FiniteSlab = 1;
        }
        const std::vector<complexd> diffracted = DiffractedParts(m, Wave());
        double scale = 0.0;
        for (std::size_t i = 0; i < n; ++i)
            scale = std::max(scale, std::abs(finite[i]));
        for (std::size_t i = 0; i < n; ++i) {
            ASSERT_TRUE(Finite(finite[i])) << i;
            EXPECT_LT(std::abs(finite[i] - (infinite[i] + diffracted[i])), 1e-12 * scale) << i;
            EXPECT_GT(std::abs(diffracted[i]), 0.0) << i;
        }
    }
}

TEST_F(PlaneWaveSlabTest, SingleVariantIsTheDoubleOneRounded)
{
    Structure m;
    const std::size_t n = m.Unknowns();
    for (const double theta : {0.3, 2.5}) {
        AppSettings.IncidentTheta = theta;
        std::vector<complexd> d(n);
        std::vector<complexf> f(n + 1, complexf(7.0f, 7.0f));
        FillSlabExcitationVector(m.wires, m.junctions, m.contacts, d.data());
        FillSlabExcitationVectorSingle(m.wires, m.junctions, m.contacts, f.data());
        for (std::size_t i = 0; i < n; ++i) {
            EXPECT_EQ(f[i].real(), static_cast<float>(d[i].real())) << i;
            EXPECT_EQ(f[i].imag(), static_cast<float>(d[i].imag())) << i;
        }
        EXPECT_EQ(f[n], complexf(7.0f, 7.0f));
    }
}

TEST_F(PlaneWaveSlabTest, EntriesApproachTheInfiniteSlabAsTheSlabGrows)
{
    Structure m;
    const std::size_t n = m.Unknowns();
    std::vector<complexd> infinite(n);
    AppSettings.FiniteSlab = 0;
    FillExcitationVector(m.wires, m.junctions, m.contacts, static_cast<std::uint16_t>(n), nullptr,
                         infinite.data(), 0, AppSettings);
    AppSettings.FiniteSlab = 1;
    double scale = 0.0;
    for (const complexd& x : infinite)
        scale = std::max(scale, std::abs(x));
    double previous = HUGE_VAL;
    for (const double side : {8.0, 80.0, 800.0, 8000.0}) {
        AppSettings.SlabLx = side;
        AppSettings.SlabLy = 1.5 * side;
        std::vector<complexd> finite(n);
        FillSlabExcitationVector(m.wires, m.junctions, m.contacts, finite.data());
        double worst = 0.0;
        // Wire 5 lies outside the smallest slab; compare the bases over it.
        for (std::size_t i = 0; i < n; ++i) {
            if (i >= 14 && i < 17 && side < 20.0)
                continue;
            worst = std::max(worst, std::abs(finite[i] - infinite[i]));
        }
        EXPECT_LT(worst, previous) << side;
        previous = worst;
    }
    EXPECT_LT(previous, 0.01 * scale);
}

}  // namespace
