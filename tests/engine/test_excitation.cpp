// Excitation vector (discrete sources and incident plane wave) and the
// incident wave's polarisation, parameters and integrands.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/Excitation.h"
#include "engine/IncidentWave.h"
#include "engine/Kernels.h"
#include "engine/LinearSolve.h"
#include "engine/Quadrature.h"
#include "engine/engine_test_support.h"
#include "model/Connections.h"
#include "model/Linear.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"

namespace {

using namespace enginetest;

constexpr double kRadius = 1e-3;  // of every wire

class ExcitationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = AppSettings;
        savedIncident_ = IncidentParams;
        InitEngineConstants();
        const double f = 299792458.0;  // wavelength 1 m
        AppSettings.RunFrequency = f;
        AppSettings.HostEpsR = AppSettings.HostMuR = AppSettings.EffectiveEpsR = 1.0;
        AppSettings.MediumEpsR = AppSettings.MediumMuR = 1.0;
        AppSettings.WaveNumber = 2.0 * kPi;
        AppSettings.EnvironmentKind = 0;
        AppSettings.FiniteSlab = 0;
        AppSettings.GroundZ = 0.0;
        AppSettings.IncidentWave = 0;
        IncidentParams = IncidentParamsBlock{};
    }
    void TearDown() override
    {
        AppSettings = saved_;
        IncidentParams = savedIncident_;
    }

    AppSettingsBlock saved_;
    IncidentParamsBlock savedIncident_;
};

// ---------------------------------------------------------------------------
// Discrete sources

// Wire 1 has 10 unknowns, wire 2 has 6. Sources of both kinds and all three
// internal impedances at 1 MHz.
struct SourceModel {
    Model m;
    Wire* w1;
    Wire* w2;
    SourceModel()
    {
        w1 = m.Add(MakeLinear({0, 0, 0}, {0, 0, 1}, 10, kRadius));
        w2 = m.Add(MakeLinear({1, 0, 0}, {1, 0, 1}, 6, kRadius));
        AddSource(*w1, 0, SourceKind::Current, 1.0, 0.0, LoadKind::SeriesRL, 0.0, 1e-6);
        AddSource(*w1, 9, SourceKind::Current, 1.0, 0.0, LoadKind::SeriesRC, 0.0, 1e-9);
        AddSource(*w2, 3, SourceKind::Voltage, 1.0, 0.0, LoadKind::ResistanceReactance, 50.0, 0.0);
        AddSource(*w2, 5, SourceKind::Current, 2.0, 0.0, LoadKind::ResistanceReactance, 50.0, 0.0);
        AddSource(*w2, 1, SourceKind::Voltage, 2.0, kPi / 2, LoadKind::ResistanceReactance, 0.0,
                  0.0);
    }
};

TEST_F(ExcitationTest, DiscreteSourcesSetEntriesValuesAndDiagonal)
{
    AppSettings.RunFrequency = 1e6;
    SourceModel sm;
    const std::size_t N = sm.m.Unknowns() + 1;  // one port unknown behind the wires
    ASSERT_EQ(N, 17u);
    // 1 uH and 1 nF at 1 MHz: j w L and -j / (w C).
    const double omega = 2.0 * kPi * 1e6;
    const complexd zL(0.0, omega * 1e-6), zC(0.0, -1.0 / (omega * 1e-9));
    struct Entry {
        std::size_t m;
        complexd v;   // vector entry and stored excitation value
        complexd zs;  // added to the diagonal
    };
    const Entry entries[] = {{0, zL, zL},
                             {9, zC, zC},
                             {13, {1.0, 0.0}, {50.0, 0.0}},
                             {15, {100.0, 0.0}, {50.0, 0.0}},
                             {11, {2.0 * std::cos(kPi / 2), 2.0}, {0.0, 0.0}}};

    const complexd fill(1.0, 1.0);
    std::vector<complexd> z(N * N, fill), v(N, complexd(9, 9));
    FillExcitationVector(sm.m.wires, sm.m.junctions, sm.m.contacts, static_cast<std::uint16_t>(N),
                         z.data(), v.data(), 1, AppSettings);
    std::vector<complexd> expectV(N), expectZ(N * N, fill);
    for (const Entry& e : entries) {
        expectV[e.m] = e.v;
        expectZ[ZIndex(e.m, e.m, N)] += e.zs;
    }
    for (std::size_t i = 0; i < N; ++i)
        EXPECT_LT(std::abs(v[i] - expectV[i]), 1e-9) << i;
    for (std::size_t i = 0; i < N * N; ++i)
        EXPECT_LT(std::abs(z[i] - expectZ[i]), 1e-9) << i;
    EXPECT_EQ(v[13], complexd(1.0, 0.0));
    EXPECT_EQ(z[ZIndex(13, 13, N)], complexd(51.0, 1.0));
    // The values kept in the sources.
    EXPECT_LT(RelDiff(sm.w1->FindSource(0)->Excitation, zL), 1e-12);
    EXPECT_LT(RelDiff(sm.w1->FindSource(9)->Excitation, zC), 1e-12);
    EXPECT_EQ(sm.w2->FindSource(5)->Excitation, complexd(100.0, 0.0));

    // Reusing stored factors: no matrix, flag clear; the vector is renewed.
    std::vector<complexd> v2(N, complexd(9, 9));
    sm.w2->FindSource(3)->Amplitude = 3.0;
    FillExcitationVector(sm.m.wires, sm.m.junctions, sm.m.contacts, static_cast<std::uint16_t>(N),
                         nullptr, v2.data(), 0, AppSettings);
    EXPECT_EQ(v2[13], complexd(3.0, 0.0));
    EXPECT_EQ(v2[16], complexd(0.0, 0.0));
    // With the flag clear a given matrix is left alone too.
    std::vector<complexd> z2(N * N, fill);
    FillExcitationVector(sm.m.wires, sm.m.junctions, sm.m.contacts, static_cast<std::uint16_t>(N),
                         z2.data(), v2.data(), 0, AppSettings);
    for (const complexd& e : z2)
        EXPECT_EQ(e, fill);

    // The single twin: rounded entries, Zs added in double and rounded again.
    const complexf fillF(1.1f, 0.3f);
    std::vector<complexf> zf(N * N, fillF), vf(N, complexf(9, 9));
    FillExcitationVectorSingle(sm.m.wires, sm.m.junctions, sm.m.contacts,
                               static_cast<std::uint16_t>(N), zf.data(), vf.data(), 1, AppSettings);
    std::vector<complexd> vd(N);
    std::vector<complexd> zd(N * N, complexd(fillF));
    FillExcitationVector(sm.m.wires, sm.m.junctions, sm.m.contacts, static_cast<std::uint16_t>(N),
                         zd.data(), vd.data(), 1, AppSettings);
    for (std::size_t i = 0; i < N; ++i)
        EXPECT_EQ(vf[i], complexf(vd[i])) << i;
    for (const Entry& e : entries) {
        const complexd zs = e.zs;
        EXPECT_EQ(zf[ZIndex(e.m, e.m, N)], complexf(complexd(fillF) + zs)) << e.m;
    }
}

// A source on a segment the wire does not have (a record the wire model
// would refuse) writes nothing, neither past the wire's unknowns nor past the
// vector or the matrix.
TEST_F(ExcitationTest, SourceBeyondTheWireWritesNothing)
{
    Model m;
    Wire* w1 = m.Add(MakeLinear({0, 0, 0}, {0, 0, 1}, 4, kRadius));
    m.Add(MakeLinear({1, 0, 0}, {1, 0, 1}, 3, kRadius));
    AddSource(*w1, 2, SourceKind::Voltage, 1.0, 0.0, LoadKind::ResistanceReactance, 50.0, 0.0);
    w1->FindSource(2)->Segment = 4;  // one past the last segment
    Wire* w2 = m.wires.Head()->Next;
    AddSource(*w2, 0, SourceKind::Voltage, 1.0, 0.0, LoadKind::ResistanceReactance, 50.0, 0.0);
    w2->FindSource(0)->Segment = 60000;

    const std::size_t N = 7, spare = 5;
    std::vector<complexd> v(N + spare, complexd(7, 7)),
        z((N + spare) * (N + spare), complexd(7, 7));
    FillExcitationVector(m.wires, m.junctions, m.contacts, N, z.data(), v.data(), 1, AppSettings);
    for (std::size_t i = 0; i < N; ++i)
        EXPECT_EQ(v[i], complexd(0, 0)) << i;
    for (std::size_t i = N; i < N + spare; ++i)
        EXPECT_EQ(v[i], complexd(7, 7)) << i;
    for (const complexd& e : z)
        EXPECT_EQ(e, complexd(7, 7));
}

// ---------------------------------------------------------------------------
// Polarisation

TEST_F(ExcitationTest, PolarizationEllipseCases)
{
    const double em = 2.0;
    complexd ep, et;
    PolarizationEllipse(em, 0.0, 0.0, 0.3, ep, et);
    EXPECT_EQ(ep, complexd(0.0, 0.0));
    EXPECT_LT(std::abs(et + em * complexd(std::cos(0.3), std::sin(0.3))), 1e-15);

    PolarizationEllipse(em, 1.0, 0.0, 0.0, ep, et);
    EXPECT_LT(std::abs(ep - complexd(em, 0.0)), 1e-14);
    EXPECT_LT(std::abs(et - complexd(0.0, -em)), 1e-14);
    PolarizationEllipse(em, -1.0, 0.0, 0.0, ep, et);
    EXPECT_LT(std::abs(ep - complexd(em, 0.0)), 1e-14);
    EXPECT_LT(std::abs(et - complexd(0.0, em)), 1e-14);

    // A general ellipse: the magnitudes of the two components.
    const double ar = 0.5, g = 0.4, emin = ar * em;
    PolarizationEllipse(em, ar, g, 0.1, ep, et);
    EXPECT_NEAR(
        std::abs(ep),
        std::sqrt(em * em * std::sin(g) * std::sin(g) + emin * emin * std::cos(g) * std::cos(g)),
        1e-12);
    EXPECT_NEAR(
        std::abs(et),
        std::sqrt(em * em * std::cos(g) * std::cos(g) + emin * emin * std::sin(g) * std::sin(g)),
        1e-12);
}

// Near linear polarisation the arc cosine's argument can round past +-1; the
// components must stay finite all the same.
TEST_F(ExcitationTest, NearlyLinearEllipseNeverGivesNaN)
{
    int beyond = 0;
    for (double ar : {1e-4, 1e-6, 1e-8, 1e-9, -1e-9, 3e-7, -2e-5})
        for (int i = 0; i <= 200; ++i) {
            const double g = i * kPi / 200.0;
            // The ratio as the ellipse's formulas give it, unclamped.
            const double em = 1.0, emin = std::fabs(ar) * em, s = std::sin(g) * std::sin(g);
            const double p = (emin * em) * (emin * em);
            const double ft = (emin - em) * (emin + em) * s / p + 1.0 / (emin * emin);
            const double fp = (em - emin) * (em + emin) * s / p + 1.0 / (em * em);
            const double c = (em - emin) * (em + emin) * std::sin(2.0 * g) / p;
            beyond += std::fabs(-c / (2.0 * std::sqrt(ft * fp))) > 1.0;
            complexd ep, et;
            PolarizationEllipse(em, ar, g, 0.2, ep, et);
            ASSERT_TRUE(std::isfinite(et.real()) && std::isfinite(et.imag())) << ar << " " << g;
            ASSERT_TRUE(std::isfinite(ep.real()) && std::isfinite(ep.imag())) << ar << " " << g;
        }
    EXPECT_GT(beyond, 0);  // the scan does reach the rounding case
}

// ---------------------------------------------------------------------------
// Incident field

// Incident integrand on a straight wire from a to b, at the parameter of the
// wire's midpoint, with the tangent the wire gives there.
struct Probe {
    std::unique_ptr<Wire> w;
    double t;
    V3 tangent;
    Probe(const V3& a, const V3& b) : w(MakeLinear(a, b, 1, kRadius)), t(0.5 * (w->T0 + w->T1))
    {
        double x, y, z;
        w->PointTangentAt(t, x, y, z, tangent[0], tangent[1], tangent[2]);
    }
    complexd operator()(Integrand f) const
    {
        IncidentParams.IntegrandWire = w.get();
        return f(t);
    }
};

TEST_F(ExcitationTest, FreeSpaceFieldDirectionAndPhase)
{
    // From the horizon at phi = 0, linear, gamma 0: E = Em e^(j delta) along +z.
    const double em = 3.0, delta = 0.7;
    complexd ep, et;
    PolarizationEllipse(em, 0.0, 0.0, delta, ep, et);
    SetIncidentWave(0.0, kPi / 2, ep, et);
    const Probe vertical({0, 0, -0.1}, {0, 0, 0.1});
    EXPECT_LT(std::abs(vertical(IncidentFieldFreeSpace) -
                       em * complexd(std::cos(delta), std::sin(delta)) * vertical.tangent[2]),
              1e-12);
    const Probe horizontal({-0.1, 0.2, 0}, {0.1, 0.2, 0});
    EXPECT_LT(std::abs(horizontal(IncidentFieldFreeSpace)), 1e-14);

    // A point r along the arrival direction d has the phase e^(jkr) relative
    // to the origin.
    const double theta = 0.7, phi = 0.4, r = 0.37;
    PolarizationEllipse(em, 0.3, 0.2, 0.0, ep, et);
    SetIncidentWave(phi, theta, ep, et);
    const V3 d{std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
    const Probe atOrigin({-0.05, 0, 0}, {0.05, 0, 0});
    const Probe alongD({r * d[0] - 0.05, r * d[1], r * d[2]},
                       {r * d[0] + 0.05, r * d[1], r * d[2]});
    const complexd ratio = alongD(IncidentFieldFreeSpace) / atOrigin(IncidentFieldFreeSpace);
    EXPECT_LT(std::abs(ratio - complexd(std::cos(2 * kPi * r), std::sin(2 * kPi * r))), 1e-12);
}

TEST_F(ExcitationTest, PerfectGroundCancelsHorizontalAndDoublesVerticalAtThePlane)
{
    AppSettings.EnvironmentKind = 1;
    AppSettings.GroundZ = 0.2;
    complexd ep, et;
    PolarizationEllipse(1.0, 0.4, 0.3, 0.1, ep, et);
    SetIncidentWave(0.3, 1.0, ep, et);
    const Probe horizontal({-0.1, 0.05, 0.2}, {0.1, -0.05, 0.2});
    EXPECT_LT(std::abs(horizontal(IncidentFieldPecGround)), 1e-14);
    EXPECT_GT(std::abs(horizontal(IncidentFieldFreeSpace)), 0.05);
    const Probe vertical({0.1, 0.0, 0.1}, {0.1, 0.0, 0.3});  // midpoint on the plane
    EXPECT_LT(std::abs(vertical(IncidentFieldPecGround) - 2.0 * vertical(IncidentFieldFreeSpace)),
              1e-14);
}

TEST_F(ExcitationTest, RealGroundReflectionAtNormalIncidence)
{
    AppSettings.EnvironmentKind = 2;
    AppSettings.GroundEpsR = 13.0;
    AppSettings.GroundMuR = 1.0;
    AppSettings.GroundConductivity = 0.005;
    AppSettings.RunFrequency = 14e6;
    SetIncidentWave(0.2, 0.0, complexd(0.0, 0.0), complexd(-1.0, 0.0));
    const complexd eps(1.0, -0.005 / (2 * kPi * 14e6 * 13.0 * kEpsilon0));
    const complexd w = std::sqrt(1.0 / 13.0) / std::sqrt(eps);
    EXPECT_LT(std::abs(IncidentParams.ReflV - (1.0 - w) / (1.0 + w)), 1e-14);
    EXPECT_LT(std::abs(IncidentParams.ReflH + IncidentParams.ReflV), 1e-14);

    // Oblique incidence: magnitudes below 1, the Brewster-like dip of ReflV.
    SetIncidentWave(0.0, 1.2, complexd(0.0, 0.0), complexd(-1.0, 0.0));
    EXPECT_LT(std::abs(IncidentParams.ReflV), std::abs(IncidentParams.ReflH));
    EXPECT_LT(std::abs(IncidentParams.ReflH), 1.0);
}

// ---------------------------------------------------------------------------
// Incident-wave excitation vector

// Wire bases integrate over [t0 + (i + 0.5) h, t0 + (i + 1.5) h]; a junction
// gives sa Ia + sb Ib by its end flags; a contact at a wire's start -2 I.
TEST_F(ExcitationTest, IncidentWaveEntriesOfWiresJunctionsAndContacts)
{
    AppSettings.EnvironmentKind = 1;
    AppSettings.GroundZ = 0.0;
    AppSettings.IncidentWave = 1;
    AppSettings.IncidentEMajor = 1.5;
    AppSettings.IncidentAxialRatio = 0.3;
    AppSettings.IncidentGamma = 0.2;
    AppSettings.IncidentPhaseRef = 0.1;
    AppSettings.IncidentTheta = 1.1;
    AppSettings.IncidentPhi = 0.5;
    IncidentParams.IncidentIntegrand = IncidentIntegrandFor(1);

    // The junction point P and its four end-flag combinations: (later wire's
    // end flag, earlier wire's end flag) -> (sa, sb).
    const V3 P{0.1, 0.0, 0.4};
    struct Case {
        bool laterStarts, earlierStarts;
        double sa, sb;
    };
    const Case cases[] = {
        {true, true, -1, 1}, {true, false, -1, -1}, {false, true, 1, 1}, {false, false, 1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.laterStarts << c.earlierStarts);
        Model m;
        Wire* grounded = m.Add(MakeLinear({0.3, 0.2, 0.0}, {0.3, 0.2, 0.5}, 3, kRadius));
        const V3 far1{0.1, 0.3, 0.7}, far2{-0.3, 0.0, 0.5};
        Wire* earlier = m.Add(c.earlierStarts ? MakeLinear(P, far1, 4, kRadius)
                                              : MakeLinear(far1, P, 4, kRadius));
        Wire* later = m.Add(c.laterStarts ? MakeLinear(P, far2, 2, kRadius)
                                          : MakeLinear(far2, P, 2, kRadius));
        m.wires.BuildGroundConnections(m.contacts);
        ASSERT_EQ(m.junctions.Count(), 1);
        ASSERT_EQ(m.contacts.Count(), 1);
        const Connection& j = *m.junctions.Head();
        ASSERT_EQ(j.WireA, later);
        ASSERT_EQ(j.EndA, c.laterStarts ? 0 : 1);
        ASSERT_EQ(j.EndB, c.earlierStarts ? 0 : 1);

        const std::size_t N = m.Unknowns();
        ASSERT_EQ(N, 3u + 4u + 2u + 1u + 1u);
        std::vector<complexd> z(N * N, complexd(4, 4)), v(N, complexd(9, 9));
        FillExcitationVector(m.wires, m.junctions, m.contacts, static_cast<std::uint16_t>(N),
                             z.data(), v.data(), 1, AppSettings);
        for (const complexd& e : z)
            ASSERT_EQ(e, complexd(4, 4));

        auto integral = [](const Wire* w, double a, double b) {
            IncidentParams.IntegrandWire = w;
            return GaussLegendre3(IncidentFieldPecGround, a, b);
        };
        std::size_t k = 0;
        for (const Wire* w : {grounded, earlier, later})
            for (std::uint16_t i = 0; i < w->N; ++i, ++k)
                EXPECT_EQ(v[k], integral(w, (i + 0.5) * w->Step, (i + 1.5) * w->Step)) << k;
        auto endHalf = [&](const Wire* w, bool atStart) {
            return atStart ? integral(w, w->T0, w->T0 + w->Step / 2)
                           : integral(w, w->T1 - w->Step / 2, w->T1);
        };
        const complexd ia = endHalf(later, c.laterStarts), ib = endHalf(earlier, c.earlierStarts);
        EXPECT_LT(std::abs(v[9] - (c.sa * ia + c.sb * ib)), 1e-15);
        EXPECT_GT(std::abs(ia), 1e-4);
        EXPECT_GT(std::abs(ib), 1e-4);
        EXPECT_EQ(v[10], -2.0 * endHalf(grounded, true));

        std::vector<complexf> vf(N);
        FillExcitationVectorSingle(m.wires, m.junctions, m.contacts, static_cast<std::uint16_t>(N),
                                   nullptr, vf.data(), 0, AppSettings);
        for (std::size_t i = 0; i < N; ++i)
            EXPECT_EQ(vf[i], complexf(v[i])) << i;
    }
}

}  // namespace
