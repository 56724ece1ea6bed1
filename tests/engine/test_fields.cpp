// Far field and near electric and magnetic fields of imposed current
// distributions, against closed forms and the symmetries of the grounds.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/FarField.h"
#include "engine/NearField.h"
#include "engine/engine_test_support.h"
#include "model/Connections.h"
#include "model/Linear.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"

namespace {

using namespace enginetest;

const double kEta = std::sqrt(kMu0 / kEpsilon0);  // 376.73 ohm
constexpr double kFieldWireRadius = 1e-4;         // of every wire

using C3 = std::array<complexd, 3>;

// Sets a medium of free space and a wavelength of 1 m; restores the settings
// and the parameter blocks afterwards.
class FieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = AppSettings;
        savedFar_ = FarFieldParams;
        savedNear_ = NearFieldParams;
        AppSettings.MediumEpsR = AppSettings.MediumMuR = 1.0;
        AppSettings.HostEpsR = AppSettings.HostMuR = AppSettings.EffectiveEpsR = 1.0;
        AppSettings.RunFrequency = 1.0 / std::sqrt(kEpsilon0 * kMu0);
        AppSettings.WaveNumber = 2.0 * kPi;
        AppSettings.FarFieldDistance = 100.0;
        AppSettings.FarFieldOrigin = {0.0, 0.0, 0.0};
        AppSettings.FiniteSlab = 0;
        AppSettings.GroundZ = 0.0;
        UseEnvironment(0);
    }
    void TearDown() override
    {
        AppSettings = saved_;
        FarFieldParams = savedFar_;
        NearFieldParams = savedNear_;
    }

    // Chooses the environment and its integrands, as a run does before its
    // frequency loop.
    static void UseEnvironment(std::int32_t kind)
    {
        AppSettings.EnvironmentKind = kind;
        FarFieldParams.FarFieldIntegrand = FarFieldIntegrandFor(kind);
        const IntegrandTriple e = NearEIntegrandsFor(kind);
        NearFieldParams.E.NearEIntegrandX = e.x;
        NearFieldParams.E.NearEIntegrandY = e.y;
        NearFieldParams.E.NearEIntegrandZ = e.z;
        const IntegrandTriple h = NearHIntegrandsFor(kind);
        NearFieldParams.H.NearHIntegrandX = h.x;
        NearFieldParams.H.NearHIntegrandY = h.y;
        NearFieldParams.H.NearHIntegrandZ = h.z;
    }

    static std::array<complexd, 2> Far(const Model& m, const std::vector<complexd>& i, double phi,
                                       double theta)
    {
        std::array<complexd, 2> e;
        FarFieldPoint(m.wires, m.junctions, m.contacts, i.data(), phi, theta, e[0], e[1],
                      AppSettings);
        return e;
    }
    static C3 NearE(const Model& m, const std::vector<complexd>& i, const V3& p)
    {
        C3 e;
        NearEPoint(m.wires, m.junctions, m.contacts, i.data(), p[0], p[1], p[2], e[0], e[1], e[2],
                   AppSettings);
        return e;
    }
    static C3 NearH(const Model& m, const std::vector<complexd>& i, const V3& p)
    {
        C3 h;
        NearHPoint(m.wires, m.junctions, m.contacts, i.data(), p[0], p[1], p[2], h[0], h[1], h[2],
                   AppSettings);
        return h;
    }

private:
    AppSettingsBlock saved_;
    FarFieldParamsBlock savedFar_;
    NearFieldParamsBlock savedNear_;
};

// A z-directed dipole from -h to h, N segments, with the sinusoidal current
// I0 sin k(h - |z|) imposed at the basis peaks.
struct Dipole {
    Model model;
    std::vector<complexd> currents;
    double h;

    Dipole(double halfLength, std::uint16_t n, complexd i0 = 1.0) : h(halfLength)
    {
        model.Add(MakeLinear({0, 0, -h}, {0, 0, h}, n, kFieldWireRadius));
        const double k = AppSettings.WaveNumber;
        for (std::uint16_t i = 0; i < n; ++i) {
            const double z = -h + (i + 1) * 2.0 * h / (n + 1);
            currents.push_back(i0 * std::sin(k * (h - std::fabs(z))) / std::sin(k * h));
        }
    }
};

// Fields of a thin centre-fed dipole from -h to h carrying I0 sin k(h - |z|):
// Ez, E_rho and H_phi at (rho, z).
struct CylindricalFields {
    complexd ez, erho, hphi;
};

CylindricalFields SinusoidalDipoleFields(double h, double k, double rho, double z)
{
    const double r1 = std::hypot(rho, z - h);
    const double r2 = std::hypot(rho, z + h);
    const double r0 = std::hypot(rho, z);
    const auto e = [k](double r) { return complexd(std::cos(k * r), -std::sin(k * r)); };
    const double c = std::cos(k * h);
    const complexd j(0.0, 1.0);
    const double i0 = 1.0 / std::sin(k * h);  // unit current at the feed
    CylindricalFields f;
    f.ez = -j * kEta * i0 / (4.0 * kPi) * (e(r1) / r1 + e(r2) / r2 - 2.0 * c * e(r0) / r0);
    f.erho = j * kEta * i0 / (4.0 * kPi * rho) *
             ((z - h) * e(r1) / r1 + (z + h) * e(r2) / r2 - 2.0 * z * c * e(r0) / r0);
    f.hphi = j * i0 / (4.0 * kPi * rho) * (e(r1) + e(r2) - 2.0 * c * e(r0));
    return f;
}

// ---------------------------------------------------------------------------
// Far field
// ---------------------------------------------------------------------------

TEST_F(FieldTest, FarFieldOfZWireVanishesOnItsAxisAndForZeroCurrents)
{
    Dipole d(0.25, 11);
    const auto axis = Far(d.model, d.currents, 0.7, 0.0);
    EXPECT_EQ(std::abs(axis[0]), 0.0);
    EXPECT_EQ(std::abs(axis[1]), 0.0);
    const auto side = Far(d.model, d.currents, 0.7, kPi / 2);
    EXPECT_GT(std::abs(side[1]), 0.0);

    const std::vector<complexd> zero(d.currents.size());
    const auto none = Far(d.model, zero, 0.3, 1.1);
    EXPECT_EQ(std::abs(none[0]) + std::abs(none[1]), 0.0);
}

TEST_F(FieldTest, FarFieldOfHalfWaveDipoleHasItsRadiationResistanceAndDirectivity)
{
    // The thin half-wave dipole with a sinusoidal current radiates
    // 73.08 |I0|^2 (no factor 1/2) with a directivity of 1.641 (2.15 dBi).
    Dipole d(0.25, 101, complexd(0.6, -0.8));
    const RadiationSummary s = Radiation(d.model, d.currents);
    EXPECT_NEAR(s.power, 73.08, 0.005 * 73.08);
    EXPECT_NEAR(10.0 * std::log10(s.directivity), 2.15, 0.05);

    // Its pattern at broadside: E-theta = j eta I0 e^(-jkR) / (2 pi R), no E-phi.
    const double r = AppSettings.FarFieldDistance;
    const complexd expected = complexd(0.0, kEta) * complexd(0.6, -0.8) *
                              complexd(std::cos(2 * kPi * r), -std::sin(2 * kPi * r)) /
                              (2 * kPi * r);
    const auto e = Far(d.model, d.currents, 1.3, kPi / 2);
    EXPECT_LT(RelDiff(e[1], expected), 0.005);
    EXPECT_LT(std::abs(e[0]), 1e-12 * std::abs(e[1]));
}

TEST_F(FieldTest, ShortDipoleHasDirectivityOfOneAndAHalf)
{
    Dipole d(0.005, 1);
    const RadiationSummary s = Radiation(d.model, d.currents);
    EXPECT_NEAR(10.0 * std::log10(s.directivity), 1.76, 0.02);
    // A triangular current of peak I over the length 2h radiates
    // 80 pi^2 (h / lambda)^2 |I|^2 (ohms times |I|^2, no factor 1/2).
    EXPECT_NEAR(s.power, 80.0 * kPi * kPi * 0.005 * 0.005, 0.01 * 80.0 * kPi * kPi * 0.005 * 0.005);
}

TEST_F(FieldTest, FarFieldPhaseReferenceAndPhiTurn)
{
    Model m;
    m.Add(MakeLinear({0.1, -0.2, 0.3}, {0.4, 0.25, -0.1}, 5, kFieldWireRadius));
    const std::vector<complexd> i{{1, 0}, {0.5, 0.5}, {0, 1}, {-0.3, 0.2}, {0.1, -0.1}};
    const auto a = Far(m, i, 0.4, 1.0);
    const auto turned = Far(m, i, 0.4 + 2 * kPi, 1.0);
    EXPECT_LT(std::abs(a[0] - turned[0]), 1e-12 * std::abs(a[0]));
    EXPECT_LT(std::abs(a[1] - turned[1]), 1e-12 * std::abs(a[1]));

    AppSettings.FarFieldOrigin = {0.3, 0.1, -0.2};
    const auto shifted = Far(m, i, 0.4, 1.0);
    const complexd ratio0 = shifted[0] / a[0];
    const complexd ratio1 = shifted[1] / a[1];
    EXPECT_NEAR(std::abs(ratio0), 1.0, 1e-12);
    EXPECT_LT(std::abs(ratio0 - ratio1), 1e-12);
    // The phase moves by k r^ . r0.
    const V3 u{std::cos(0.4) * std::sin(1.0), std::sin(0.4) * std::sin(1.0), std::cos(1.0)};
    const double shift = -2 * kPi * (0.3 * u[0] + 0.1 * u[1] - 0.2 * u[2]);
    EXPECT_LT(std::abs(ratio0 - complexd(std::cos(shift), std::sin(shift))), 1e-12);
}

TEST_F(FieldTest, FarFieldOverPerfectGround)
{
    AppSettings.GroundZ = -0.3;
    // A vertical wire above the ground doubles its free-space field at the horizon.
    Model vertical;
    vertical.Add(MakeLinear({0.2, 0.1, 0.0}, {0.2, 0.1, 0.4}, 7, kFieldWireRadius));
    const std::vector<complexd> i{{1, 0},   {0.8, 0.1},  {0.6, 0.2}, {0.4, 0.1},
                                  {0.3, 0}, {0.2, -0.1}, {0.1, 0}};
    const auto free = Far(vertical, i, 0.6, kPi / 2);
    UseEnvironment(1);
    const auto ground = Far(vertical, i, 0.6, kPi / 2);
    EXPECT_LT(std::abs(ground[1] - 2.0 * free[1]), 1e-12 * std::abs(free[1]));

    // A horizontal wire lying in the ground plane radiates nothing.
    Model flat;
    flat.Add(MakeLinear({-0.2, 0.1, -0.3}, {0.3, -0.1, -0.3}, 7, kFieldWireRadius));
    for (double theta : {0.0, 0.5, 1.2}) {
        const auto e = Far(flat, i, 0.9, theta);
        EXPECT_LT(std::abs(e[0]) + std::abs(e[1]), 1e-15);
    }
}

TEST_F(FieldTest, RealGroundWithFreeSpaceParametersReflectsNothing)
{
    Model m;
    m.Add(MakeLinear({0.1, -0.2, 0.3}, {0.4, 0.25, 0.1}, 5, kFieldWireRadius));
    const std::vector<complexd> i{{1, 0}, {0.5, 0.5}, {0, 1}, {-0.3, 0.2}, {0.1, -0.1}};
    const auto free = Far(m, i, 0.4, 1.0);
    UseEnvironment(2);
    AppSettings.GroundEpsR = 1.0;
    AppSettings.GroundMuR = 1.0;
    AppSettings.GroundConductivity = 0.0;
    const auto ground = Far(m, i, 0.4, 1.0);
    EXPECT_LT(std::abs(ground[0] - free[0]), 1e-12 * std::abs(free[0]));
    EXPECT_LT(std::abs(ground[1] - free[1]), 1e-12 * std::abs(free[1]));

    // A perfectly conducting real ground reflects like the perfect ground at z = 0.
    AppSettings.GroundConductivity = 1e12;
    const auto metal = Far(m, i, 0.4, 1.0);
    UseEnvironment(1);
    const auto pec = Far(m, i, 0.4, 1.0);
    EXPECT_LT(std::abs(metal[0] - pec[0]), 1e-4 * std::abs(pec[0]));
    EXPECT_LT(std::abs(metal[1] - pec[1]), 1e-4 * std::abs(pec[1]));
}

// ---------------------------------------------------------------------------
// Junctions and ground contacts
// ---------------------------------------------------------------------------

TEST_F(FieldTest, JunctionAndGroundContactBasesCarryTheCurrentAcrossWireEnds)
{
    // The dipole split at its centre into two wires joined by a junction basis.
    const double h = 0.25;
    Dipole whole(h, 21);
    Model split;
    split.Add(MakeLinear({0, 0, -h}, {0, 0, 0}, 10, kFieldWireRadius));
    split.Add(MakeLinear({0, 0, 0}, {0, 0, h}, 10, kFieldWireRadius));
    ASSERT_EQ(split.junctions.Count(), 1);
    const Connection& c = *split.junctions.Head();
    // The later wire joins with its start the earlier wire's end: a positive
    // junction current flows down, from the upper wire into the lower one.
    ASSERT_EQ(c.EndA, 0);
    ASSERT_EQ(c.EndB, 1);
    std::vector<complexd> i(whole.currents.begin(), whole.currents.begin() + 10);
    i.insert(i.end(), whole.currents.begin() + 11, whole.currents.end());
    i.push_back(-whole.currents[10]);

    const V3 point{0.12, -0.05, 0.08};
    const auto farWhole = Far(whole.model, whole.currents, 0.3, 1.1);
    const C3 eWhole = NearE(whole.model, whole.currents, point);
    const C3 hWhole = NearH(whole.model, whole.currents, point);
    // The far E-theta and the near E and H (but H_z) of model m against the
    // whole dipole's.
    const auto expectWholeDipole = [&](const Model& m, const std::vector<complexd>& currents) {
        EXPECT_LT(RelDiff(Far(m, currents, 0.3, 1.1)[1], farWhole[1]), 1e-12);
        const C3 e = NearE(m, currents, point);
        const C3 hf = NearH(m, currents, point);
        for (int k = 0; k < 3; ++k) {
            if (k < 2) {
                EXPECT_LT(RelDiff(hf[k], hWhole[k]), 1e-12) << k;
            }
            EXPECT_LT(RelDiff(e[k], eWhole[k]), 1e-12) << k;
        }
    };
    expectWholeDipole(split, i);

    // The upper half standing on a perfect ground with a contact basis at its
    // foot: above the ground its fields are those of the whole dipole.
    UseEnvironment(1);
    Model monopole;
    monopole.Add(MakeLinear({0, 0, 0}, {0, 0, h}, 10, kFieldWireRadius));
    monopole.wires.BuildGroundConnections(monopole.contacts);
    ASSERT_EQ(monopole.contacts.Count(), 1);
    std::vector<complexd> im(whole.currents.begin() + 11, whole.currents.end());
    im.push_back(-whole.currents[10]);  // a positive contact current flows into the ground
    expectWholeDipole(monopole, im);
}

// ---------------------------------------------------------------------------
// Near fields
// ---------------------------------------------------------------------------

TEST_F(FieldTest, NearFieldsOfHalfWaveDipoleMatchTheSinusoidalCurrentFields)
{
    const double h = 0.25;
    Dipole d(h, 101);
    const double k = AppSettings.WaveNumber;
    struct Point {
        double rho, phi, z;
    };
    const Point points[] = {{0.1, 0.0, 0.0},    {0.15, 1.0, 0.1}, {0.3, 2.5, -0.2},
                            {0.12, -0.7, 0.18}, {0.5, 0.3, 0.4},  {2.0, 4.0, -1.0}};
    for (const Point& p : points) {
        SCOPED_TRACE(testing::Message() << "rho " << p.rho << " z " << p.z);
        const V3 at{p.rho * std::cos(p.phi), p.rho * std::sin(p.phi), p.z};
        const CylindricalFields f = SinusoidalDipoleFields(h, k, p.rho, p.z);
        const C3 e = NearE(d.model, d.currents, at);
        const C3 hf = NearH(d.model, d.currents, at);
        const complexd eRho = e[0] * std::cos(p.phi) + e[1] * std::sin(p.phi);
        const complexd ePhi = -e[0] * std::sin(p.phi) + e[1] * std::cos(p.phi);
        const complexd hPhi = -hf[0] * std::sin(p.phi) + hf[1] * std::cos(p.phi);
        const complexd hRho = hf[0] * std::cos(p.phi) + hf[1] * std::sin(p.phi);
        EXPECT_LT(RelDiff(e[2], f.ez), 0.02);
        if (p.z != 0.0) {
            EXPECT_LT(RelDiff(eRho, f.erho), 0.02);
        }
        EXPECT_LT(RelDiff(hPhi, f.hphi), 0.02);
        EXPECT_LT(std::abs(ePhi), 1e-9 * std::abs(e[2]));
        EXPECT_LT(std::abs(hRho) + std::abs(hf[2]), 1e-9 * std::abs(hPhi));
    }
}

TEST_F(FieldTest, ShortZCurrentGivesPositiveAzimuthalMagneticField)
{
    // Biot-Savart: a current along +z circles counter-clockwise seen from +z,
    // in every environment family.
    Model m;
    m.Add(MakeLinear({0, 0, -0.001}, {0, 0, 0.001}, 1, kFieldWireRadius));
    const std::vector<complexd> i{{1.0, 0.0}};
    const C3 free = NearH(m, i, {0.02, 0.0, 0.0});
    EXPECT_GT(free[1].real(), 0.0);
    // Quasi-static value I dl / (4 pi r^2) for the triangle's mean current 1/2.
    const double quasiStatic = 0.5 * 0.002 / (4 * kPi * 0.02 * 0.02);
    EXPECT_NEAR(free[1].real(), quasiStatic, 0.02 * quasiStatic);

    AppSettings.GroundZ = -5.0;  // far below: the image changes little
    UseEnvironment(1);
    const C3 pec = NearH(m, i, {0.02, 0.0, 0.0});
    EXPECT_LT(RelDiff(pec[1], free[1]), 0.01);
}

TEST_F(FieldTest, FarZoneWaveImpedanceAndOutwardPowerFlow)
{
    Model m;
    m.Add(MakeLinear({-0.1, 0.05, -0.2}, {0.15, -0.1, 0.25}, 9, kFieldWireRadius));
    std::vector<complexd> i;
    for (int n = 0; n < 9; ++n)
        i.push_back(complexd(std::cos(0.7 * n), std::sin(0.3 * n)) * (1.0 + 0.1 * n));
    const V3 points[] = {{10.0, 0.0, 0.0}, {3.0, -7.0, 8.0}, {-6.0, 9.0, -4.0}, {0.5, 0.5, -12.0}};
    for (const V3& p : points) {
        SCOPED_TRACE(testing::Message() << p[0] << " " << p[1] << " " << p[2]);
        const C3 e = NearE(m, i, p);
        const C3 h = NearH(m, i, p);
        const double eAbs = std::sqrt(std::norm(e[0]) + std::norm(e[1]) + std::norm(e[2]));
        const double hAbs = std::sqrt(std::norm(h[0]) + std::norm(h[1]) + std::norm(h[2]));
        EXPECT_NEAR(eAbs / hAbs, 376.73, 0.005 * 376.73);
        // Re(E x conj H) points away from the structure.
        const V3 s{(e[1] * std::conj(h[2]) - e[2] * std::conj(h[1])).real(),
                   (e[2] * std::conj(h[0]) - e[0] * std::conj(h[2])).real(),
                   (e[0] * std::conj(h[1]) - e[1] * std::conj(h[0])).real()};
        const double r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        const double sAbs = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
        EXPECT_GT((s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) / (r * sAbs), 0.99);
    }
}

TEST_F(FieldTest, NearFieldsOverPerfectGroundVanishTangentiallyInTheGroundPlane)
{
    AppSettings.GroundZ = -0.2;
    UseEnvironment(1);
    Model m;
    m.Add(MakeLinear({-0.1, 0.05, 0.0}, {0.15, -0.1, 0.25}, 5, kFieldWireRadius));
    m.Add(MakeLinear({0.15, -0.1, 0.25}, {0.3, 0.2, -0.05}, 4, kFieldWireRadius));
    std::vector<complexd> i;
    for (std::size_t n = 0; n < m.Unknowns(); ++n)
        i.push_back(complexd(1.0 + 0.2 * n, 0.5 - 0.1 * n));
    const V3 points[] = {{0.0, 0.0, -0.2}, {0.4, -0.3, -0.2}, {-1.5, 2.0, -0.2}};
    for (const V3& p : points) {
        const C3 e = NearE(m, i, p);
        const C3 h = NearH(m, i, p);
        EXPECT_LT(std::abs(e[0]) + std::abs(e[1]), 1e-9 * std::abs(e[2]));
        EXPECT_LT(std::abs(h[2]), 1e-9 * (std::abs(h[0]) + std::abs(h[1])));
    }
    // Zero currents give no field.
    const std::vector<complexd> zero(i.size());
    const C3 e0 = NearE(m, zero, {0.1, 0.1, 0.1});
    EXPECT_EQ(std::abs(e0[0]) + std::abs(e0[1]) + std::abs(e0[2]), 0.0);
}

// A z-directed wire on the z axis is symmetric about the axis: on the axis
// the field has no x or y component of E and no H at all, and Ez is finite.
// The scales are the same components a little off the axis.
TEST_F(FieldTest, NearFieldOnTheWireAxisHasOnlyAnAxialE)
{
    Dipole d(0.25, 11);
    struct Case {
        const char* name;
        std::int32_t environment;
    };
    const Case cases[] = {{"free space", 0}, {"real ground", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseEnvironment(c.environment);
        AppSettings.GroundEpsR = 13.0;
        AppSettings.GroundMuR = 1.0;
        AppSettings.GroundConductivity = 0.005;
        const C3 e = NearE(d.model, d.currents, {0.0, 0.0, 0.1});
        const C3 h = NearH(d.model, d.currents, {0.0, 0.0, 0.1});
        const C3 eOff = NearE(d.model, d.currents, {0.05, 0.0, 0.1});
        const C3 hOff = NearH(d.model, d.currents, {0.05, 0.0, 0.1});
        ASSERT_TRUE(std::isfinite(e[2].real()) && std::isfinite(e[2].imag()));
        EXPECT_GT(std::abs(e[2]), 0.0);
        const double eScale = std::abs(eOff[0]) + std::abs(eOff[2]);
        const double hScale = std::abs(hOff[1]);
        ASSERT_GT(eScale, 0.0);
        ASSERT_GT(hScale, 0.0);
        EXPECT_LE(std::abs(e[0]), 1e-12 * eScale) << e[0];
        EXPECT_LE(std::abs(e[1]), 1e-12 * eScale) << e[1];
        for (int k = 0; k < 3; ++k)
            EXPECT_LE(std::abs(h[k]), 1e-12 * hScale) << k << " " << h[k];
    }
}

TEST_F(FieldTest, RealGroundFamiliesAgreeWithFreeSpaceInTheFarZone)
{
    // A ground with the medium's own constants reflects nothing; far from the
    // structure only the weak surface-wave remainder is left, so the
    // real-ground families match the free-space ones in size and sign.
    Model m;
    m.Add(MakeLinear({-0.1, 0.05, 0.3}, {0.15, -0.1, 0.55}, 9, kFieldWireRadius));
    std::vector<complexd> i;
    for (int n = 0; n < 9; ++n)
        i.push_back(complexd(std::sin(0.35 * (n + 1)), 0.1 * n));
    const V3 points[] = {{42.0, 9.0, 42.0}, {-30.0, 36.0, 27.0}};
    for (const V3& p : points) {
        UseEnvironment(0);
        const C3 eFree = NearE(m, i, p);
        const C3 hFree = NearH(m, i, p);
        UseEnvironment(2);
        AppSettings.GroundEpsR = 1.0;
        AppSettings.GroundMuR = 1.0;
        AppSettings.GroundConductivity = 0.0;
        const C3 eGround = NearE(m, i, p);
        const C3 hGround = NearH(m, i, p);
        double eScale = 0.0, hScale = 0.0;
        for (int k = 0; k < 3; ++k) {
            eScale = std::max(eScale, std::abs(eFree[k]));
            hScale = std::max(hScale, std::abs(hFree[k]));
        }
        for (int k = 0; k < 3; ++k) {
            EXPECT_LT(std::abs(eGround[k] - eFree[k]), 0.01 * eScale) << k;
            EXPECT_LT(std::abs(hGround[k] - hFree[k]), 0.01 * hScale) << k;
        }

        // A perfectly conducting real ground reflects like the perfect ground
        // plane at z = 0.
        AppSettings.GroundConductivity = 1e12;
        const C3 eMetal = NearE(m, i, p);
        const C3 hMetal = NearH(m, i, p);
        AppSettings.GroundZ = 0.0;
        UseEnvironment(1);
        const C3 ePec = NearE(m, i, p);
        const C3 hPec = NearH(m, i, p);
        for (int k = 0; k < 3; ++k) {
            EXPECT_LT(std::abs(eMetal[k] - ePec[k]), 0.01 * eScale) << k;
            EXPECT_LT(std::abs(hMetal[k] - hPec[k]), 0.01 * hScale) << k;
        }
    }
}

// ---------------------------------------------------------------------------
// Infinite substrate
// ---------------------------------------------------------------------------

TEST_F(FieldTest, SubstrateOfUnitPermittivityEqualsPerfectGround)
{
    AppSettings.GroundZ = -0.01;
    Model m;
    m.Add(MakeLinear({-0.2, 0.0, 0.0}, {0.2, 0.1, 0.0}, 7, kFieldWireRadius));  // on the surface
    std::vector<complexd> i;
    for (int n = 0; n < 7; ++n)
        i.push_back(complexd(1.0 - 0.1 * n, 0.05 * n));
    const V3 p{0.1, 0.3, 0.2};

    UseEnvironment(1);
    const auto farPec = Far(m, i, 0.5, 0.7);
    const C3 ePec = NearE(m, i, p);
    const C3 hPec = NearH(m, i, p);
    UseEnvironment(3);
    AppSettings.HostEpsR = 1.0;
    const auto farSlab = Far(m, i, 0.5, 0.7);
    const C3 eSlab = NearE(m, i, p);
    const C3 hSlab = NearH(m, i, p);
    EXPECT_EQ(farSlab[0], farPec[0]);
    EXPECT_EQ(farSlab[1], farPec[1]);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(eSlab[k], ePec[k]);
        EXPECT_EQ(hSlab[k], hPec[k]);
    }

    // A denser slab adds the surface-charge terms for wires lying exactly on it...
    AppSettings.HostEpsR = 4.0;
    const auto farCharged = Far(m, i, 0.5, 0.7);
    EXPECT_EQ(farCharged[0], farPec[0]);
    EXPECT_NE(farCharged[1], farPec[1]);
    EXPECT_NE(NearE(m, i, p)[2], ePec[2]);
    EXPECT_NE(NearH(m, i, p)[0], hPec[0]);

    // ...but none for a wire raised a little above the surface.
    Model raised;
    raised.Add(MakeLinear({-0.2, 0.0, 1e-9}, {0.2, 0.1, 1e-9}, 7, kFieldWireRadius));
    const auto farRaised = Far(raised, i, 0.5, 0.7);
    const C3 eRaised = NearE(raised, i, p);
    const C3 hRaised = NearH(raised, i, p);
    UseEnvironment(1);
    EXPECT_EQ(farRaised[1], Far(raised, i, 0.5, 0.7)[1]);
    const C3 eRaisedPec = NearE(raised, i, p);
    const C3 hRaisedPec = NearH(raised, i, p);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(eRaised[k], eRaisedPec[k]);
        EXPECT_EQ(hRaised[k], hRaisedPec[k]);
    }
}

TEST_F(FieldTest, SubstrateChargeTermsRadiateAsOneVerticalElement)
{
    // The surface-charge terms of the electric and magnetic fields stand for
    // the same vertical polarisation current in the slab: along the surface far
    // away its Ez and H_phi form a wave travelling outward, Ez = -eta H_phi.
    AppSettings.GroundZ = -0.01;
    UseEnvironment(3);
    Model m;
    m.Add(MakeLinear({-0.2, 0.0, 0.0}, {0.2, 0.0, 0.0}, 7, kFieldWireRadius));
    std::vector<complexd> i;
    for (int n = 0; n < 7; ++n)
        i.push_back(complexd(0.2 * n - 0.5, 0.1));
    const V3 p{60.0, 0.0, 0.0};

    AppSettings.HostEpsR = 1.0;
    const C3 e1 = NearE(m, i, p);
    const C3 h1 = NearH(m, i, p);
    AppSettings.HostEpsR = 4.0;
    const C3 e4 = NearE(m, i, p);
    const C3 h4 = NearH(m, i, p);
    const complexd ez = e4[2] - e1[2];
    const complexd hPhi = h4[1] - h1[1];
    ASSERT_GT(std::abs(ez), 0.0);
    EXPECT_LT(RelDiff(ez, -kEta * hPhi), 0.01);
}

TEST(FieldIntegrands, SelectionByEnvironment)
{
    EXPECT_EQ(FarFieldIntegrandFor(0), &FarFieldFreeSpace);
    EXPECT_EQ(FarFieldIntegrandFor(1), &FarFieldPecGround);
    EXPECT_EQ(FarFieldIntegrandFor(2), &FarFieldRealGround);
    EXPECT_EQ(FarFieldIntegrandFor(3), &FarFieldPecGround);
    EXPECT_EQ(NearEIntegrandsFor(2).y, &NearERealGroundY);
    EXPECT_EQ(NearEIntegrandsFor(3).z, &NearEPecGroundZ);
    EXPECT_EQ(NearHIntegrandsFor(0).x, &NearHFreeSpaceX);
    EXPECT_EQ(NearHIntegrandsFor(3).x, &NearHPecGroundX);
    // Start-up values of the far-field reflection coefficients.
    const FarFieldParamsBlock fresh{};
    EXPECT_EQ(fresh.Rv, complexd(1.0, 0.0));
    EXPECT_EQ(fresh.Rh, complexd(-1.0, 0.0));
}

}  // namespace
