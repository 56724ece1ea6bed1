// End-to-end checks of the moment-method system: fill, source impedances,
// solve, input impedance and radiated power of dipoles and a monopole
// against known antenna values, and the orientation of the solved system.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/BlockFill.h"
#include "engine/Excitation.h"
#include "engine/FarField.h"
#include "engine/Kernels.h"
#include "engine/LinearSolve.h"
#include "engine/engine_test_support.h"
#include "model/Connections.h"
#include "model/Linear.h"
#include "model/Quadratic.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"

namespace {

using namespace enginetest;

class ValidationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = AppSettings;
        savedFar_ = FarFieldParams;
        InitEngineConstants();
        UseFreeSpaceRun(300e6);
        FarFieldParams.FarFieldIntegrand = nullptr;
    }
    void TearDown() override
    {
        AppSettings = saved_;
        FarFieldParams = savedFar_;
        SetFillThreadCount(0);
    }

    // Centre-fed z-directed dipole; `unknowns` odd puts a basis peak at the centre.
    static Wire* AddDipole(Model& m, double length, double radius, std::uint16_t unknowns)
    {
        Wire* w = m.Add(MakeLinear({0, 0, -length / 2}, {0, 0, length / 2}, unknowns, radius));
        AddVoltageSource(*w, static_cast<std::uint16_t>(unknowns / 2));
        return w;
    }

    AppSettingsBlock saved_;
    FarFieldParamsBlock savedFar_;
};

// Half-wave dipole, 0.5 m and 1 mm at 300 MHz: about 85 + j44 ohm, stable
// under doubling of the segmentation, and the same in single precision.
TEST_F(ValidationTest, HalfWaveDipoleInputImpedance)
{
    Model m41, m81;
    AddDipole(m41, 0.5, 1e-3, 41);
    AddDipole(m81, 0.5, 1e-3, 81);
    const Solution s41 = Solve(m41), s81 = Solve(m81);
    ASSERT_TRUE(s41.status.Ok());
    ASSERT_TRUE(s81.status.Ok());
    const complexd z41 = s41.zin[0], z81 = s81.zin[0];
    EXPECT_NEAR(z41.real(), 85.0, 3.0) << z41;
    EXPECT_NEAR(z41.imag(), 44.0, 5.0) << z41;
    EXPECT_NEAR(z81.real(), z41.real(), 3.0) << z81;
    EXPECT_NEAR(z81.imag(), z41.imag(), 3.0) << z81;

    const Solution single = Solve(m41, true);
    ASSERT_TRUE(single.status.Ok());
    EXPECT_LT(std::abs(single.zin[0] - z41) / std::abs(z41), 1e-4) << single.zin[0];
}

// Radiated power over the sphere (5-degree grid) equals the input power
// Re(Zin) |I|^2, and the directivity is that of a half-wave dipole.
TEST_F(ValidationTest, HalfWaveDipoleRadiatedPowerAndDirectivity)
{
    Model m;
    AddDipole(m, 0.5, 1e-3, 41);
    const Solution s = Solve(m);
    ASSERT_TRUE(s.status.Ok());
    const complexd i = s.currents[20];
    const double inputPower = s.zin[0].real() * std::norm(i);

    AppSettings.FarFieldDistance = 1000.0;
    AppSettings.FarFieldOrigin = {0.0, 0.0, 0.0};
    const RadiationSummary r = Radiation(m, s.currents);
    EXPECT_NEAR(r.power / inputPower, 1.0, 0.005) << r.power << " " << inputPower;
    EXPECT_NEAR(10.0 * std::log10(r.directivity), 2.18, 0.05);
}

// A monopole of M segments on a perfect ground, fed at its basis 0 (one step
// above the ground), against its image dipole of 2M + 1 unknowns fed with
// equal voltages at bases M - 1 and M + 1: the ground contact and the image
// terms reproduce the dipole's V/I.
TEST_F(ValidationTest, MonopoleOnPerfectGroundMatchesItsImageDipole)
{
    const double h = 0.25, a = 1e-3;
    const std::uint16_t M = 10;
    Model mono;
    AppSettings.EnvironmentKind = 1;
    AppSettings.GroundZ = 0.0;
    Wire* w = mono.Add(MakeLinear({0, 0, 0}, {0, 0, h}, M, a));
    AddVoltageSource(*w, 0);
    mono.wires.BuildGroundConnections(mono.contacts);
    ASSERT_EQ(mono.contacts.Count(), 1);
    const Solution sm = Solve(mono);
    ASSERT_TRUE(sm.status.Ok());

    AppSettings.EnvironmentKind = 0;
    Model dip;
    Wire* d = dip.Add(MakeLinear({0, 0, -h}, {0, 0, h}, 2 * M + 1, a));
    AddVoltageSource(*d, M - 1);
    AddVoltageSource(*d, M + 1);
    const Solution sd = Solve(dip);
    ASSERT_TRUE(sd.status.Ok());
    ASSERT_EQ(sd.zin.size(), 2u);
    EXPECT_LT(std::abs(sd.zin[0] - sd.zin[1]) / std::abs(sd.zin[1]), 1e-6);
    EXPECT_LT(std::abs(sm.zin[0] - sd.zin[1]) / std::abs(sd.zin[1]), 0.005)
        << sm.zin[0] << " " << sd.zin[1];
}

// Electrically short dipole (0.1 wavelength, radius 1e-5 wavelength): the
// radiation resistance 20 pi^2 (l / lambda)^2 within 5 %.
TEST_F(ValidationTest, ShortDipoleRadiationResistance)
{
    const double lambda = 1.0;
    SetRunFrequency(299792458.0 / lambda);
    const double expected = 20.0 * kPi * kPi * 0.1 * 0.1;
    for (std::uint16_t n : {5, 7, 9, 11}) {
        Model m;
        AddDipole(m, 0.1 * lambda, 1e-5 * lambda, n);
        const Solution s = Solve(m);
        ASSERT_TRUE(s.status.Ok());
        EXPECT_NEAR(s.zin[0].real() / expected, 1.0, 0.05) << n << ": " << s.zin[0];
        EXPECT_LT(s.zin[0].imag(), -1000.0) << n;  // strongly capacitive
    }
}

// Two different wires (a straight and a quadratic) give a matrix that is not
// symmetric. The solved currents satisfy, for every n, the sum over m of
// Z(test m, source n) I_m = V_n at rounding level; the other orientation
// leaves a clear residual.
TEST_F(ValidationTest, SolvedSystemHasTheStatedOrientation)
{
    Model m;
    Wire* straight = m.Add(MakeLinear({0, 0, -0.2}, {0, 0, 0.2}, 9, 1e-3));
    m.Add(MakeQuadratic({0.05, 0, -0.2}, {0.15, 0.05, 0.0}, {0.08, 0.1, 0.25}, 8, 2e-3));
    AddVoltageSource(*straight, 4, 1.0, 50.0);
    const std::size_t N = m.Unknowns();
    const auto n16 = static_cast<std::uint16_t>(N);
    std::vector<complexd> z(N * N), v(N);
    FillImpedanceMatrix(m.wires, m.junctions, m.contacts, z.data(), n16, AppSettings);
    FillExcitationVector(m.wires, m.junctions, m.contacts, n16, z.data(), v.data(), 1, AppSettings);
    const std::vector<complexd> z0 = z, v0 = v;
    double asym = 0.0, scale = 0.0;
    for (std::size_t a = 0; a < N; ++a)
        for (std::size_t b = 0; b < N; ++b) {
            asym = std::max(asym, std::abs(z0[ZIndex(a, b, N)] - z0[ZIndex(b, a, N)]));
            scale = std::max(scale, std::abs(z0[ZIndex(a, b, N)]));
        }
    ASSERT_GT(asym, 1e-3 * scale);

    std::vector<std::int32_t> pivots(N);
    ASSERT_TRUE(LuSolve(z.data(), static_cast<int>(N), pivots.data(), v.data()).Ok());
    double stated = 0.0, other = 0.0, inorm = 0.0;
    for (std::size_t k = 0; k < N; ++k)
        inorm = std::max(inorm, std::abs(v[k]));
    for (std::size_t n = 0; n < N; ++n) {
        complexd rs = -v0[n], ro = -v0[n];
        for (std::size_t mm = 0; mm < N; ++mm) {
            rs += z0[ZIndex(mm, n, N)] * v[mm];
            ro += z0[ZIndex(n, mm, N)] * v[mm];
        }
        stated = std::max(stated, std::abs(rs));
        other = std::max(other, std::abs(ro));
    }
    const double level = scale * inorm;
    EXPECT_LT(stated, 1e-12 * level);
    EXPECT_GT(other, 1e-4 * level);
}

// A system holding a NaN (say from a degenerate wire) is not reported as
// solved, in either precision, whether it is factored or solved in one call.
TEST_F(ValidationTest, NonFiniteSystemIsNotReportedAsSolved)
{
    Model m;
    AddDipole(m, 0.5, 1e-3, 7);
    const std::size_t N = m.Unknowns();
    const auto n16 = static_cast<std::uint16_t>(N);
    std::vector<complexd> z(N * N), v(N);
    FillImpedanceMatrix(m.wires, m.junctions, m.contacts, z.data(), n16, AppSettings);
    FillExcitationVector(m.wires, m.junctions, m.contacts, n16, z.data(), v.data(), 1, AppSettings);
    std::vector<std::int32_t> pivots(N);
    {
        std::vector<complexd> zz = z, vv = v;
        ASSERT_TRUE(LuSolve(zz.data(), static_cast<int>(N), pivots.data(), vv.data()).Ok());
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<complexd> zn = z, vn = v;
    zn[ZIndex(2, 5, N)] = complexd(nan, 0.0);
    const SolveStatus s = LuSolve(zn.data(), static_cast<int>(N), pivots.data(), vn.data());
    EXPECT_FALSE(s.Ok());
    EXPECT_TRUE(s.nonFinite);

    // A finite matrix with an infinite right-hand side: the factors are fine,
    // the solution is not.
    std::vector<complexd> zi = z, vi = v;
    vi[1] = complexd(std::numeric_limits<double>::infinity(), 0.0);
    ASSERT_TRUE(LuFactor(zi.data(), static_cast<int>(N), pivots.data()).Ok());
    EXPECT_FALSE(LuSolveFactored(zi.data(), static_cast<int>(N), pivots.data(), vi.data()).Ok());

    std::vector<complexf> zf(N * N), vf(N);
    FillImpedanceMatrixSingle(m.wires, m.junctions, m.contacts, zf.data(), n16, AppSettings);
    FillExcitationVectorSingle(m.wires, m.junctions, m.contacts, n16, zf.data(), vf.data(), 1,
                               AppSettings);
    zf[ZIndex(0, 0, N)] = complexf(0.0f, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(LuSolve(zf.data(), static_cast<int>(N), pivots.data(), vf.data()).Ok());
}

// The input reactance of a centre-fed 0.5 m dipole at 300 MHz is a smooth
// function of the segment count: over every odd count from 11 to 201, for
// thick, thin and very thin wire, no value stands more than 0.3 ohm off the
// mean of its two neighbours. An adaptive rule that ends on a chance
// agreement of its first two sums puts a jump of several ohms into such a
// table (37 segments of 1 mm wire, 159 and 161 of 0.1 mm, 195 of 10 um).
TEST_F(ValidationTest, DipoleReactanceIsSmoothOverTheSegmentCount)
{
    for (const double radius : {1e-3, 1e-4, 1e-5}) {
        SCOPED_TRACE(radius);
        std::vector<std::uint16_t> counts;
        std::vector<double> reactance;
        for (std::uint16_t n = 11; n <= 201; n += 2) {
            Model m;
            AddDipole(m, 0.5, radius, n);
            const Solution s = Solve(m);
            ASSERT_TRUE(s.status.Ok()) << n;
            counts.push_back(n);
            reactance.push_back(s.zin[0].imag());
        }
        for (std::size_t i = 1; i + 1 < reactance.size(); ++i) {
            const double mean = 0.5 * (reactance[i - 1] + reactance[i + 1]);
            EXPECT_NEAR(reactance[i], mean, 0.3)
                << counts[i] << " segments: " << reactance[i - 1] << " / " << reactance[i] << " / "
                << reactance[i + 1];
        }
    }
}

}  // namespace
