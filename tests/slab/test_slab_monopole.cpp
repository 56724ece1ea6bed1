// A quarter-wave monopole on the ground plane of a finite slab: as the slab
// grows its input impedance settles on the value over an infinite ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "SlabTestSupport.h"
#include "engine/BlockFill.h"
#include "engine/Excitation.h"
#include "engine/InputImpedance.h"
#include "engine/Kernels.h"
#include "engine/LinearSolve.h"
#include "model/Connections.h"
#include "model/WireList.h"

namespace {

using slabtest::kPi;

class SlabMonopoleTest : public slabtest::SlabTest {
protected:
    void SetUp() override
    {
        SlabTest::SetUp();
        InitEngineConstants();
        const double f = 299792458.0;  // wavelength 1 m
        AppSettings.RealGroundModel = 0;
        AppSettings.IncidentWave = 0;
        AppSettings.ExactKernel = 1;
        AppSettings.QuadTolerance = 1e-3;
        AppSettings.InteractionDistance = 1.0;
        AppSettings.SlabThickness = 0.01;
        AppSettings.GroundZ = -0.01;
        AppSettings.RunFrequency = f;
        AppSettings.WaveNumber = 2.0 * kPi * f * std::sqrt(kEpsilon0 * kMu0);
        AppSettings.EfiePrefactor = {0.0, 1430413293.254107 / f};
        AppSettings.GroundFactor = {0.0, 0.0};
    }
};

// Input impedance of a quarter-wave monopole of 10 segments rising from the
// ground plane at the centre of the slab, fed at its lowest basis.
complexd MonopoleImpedance()
{
    WireList wires;
    ConnectList junctions;
    GNDConnectList contacts;
    wires.SetConnectList(&junctions);
    const double z0 = AppSettings.GroundZ;
    auto w = slabtest::MakeLinear({0.0, 0.0, z0}, {0.0, 0.0, z0 + 0.25}, 10, 1e-3);
    auto s = std::make_unique<WireSource>();
    s->Kind = SourceKind::Voltage;
    s->Amplitude = 1.0;
    s->ImpedanceKind = LoadKind::ResistanceReactance;
    w->SetSource(std::move(s), 0);
    wires.Append(std::move(w));
    wires.BuildGroundConnections(contacts);
    EXPECT_EQ(contacts.Count(), 1);

    const std::size_t N = ModelUnknownCount(wires, junctions, contacts);
    const auto n16 = static_cast<std::uint16_t>(N);
    std::vector<complexd> z(N * N), v(N);
    std::vector<std::int32_t> pivots(N);
    FillImpedanceMatrix(wires, junctions, contacts, z.data(), n16, AppSettings);
    FillExcitationVector(wires, junctions, contacts, n16, z.data(), v.data(), 1, AppSettings);
    EXPECT_TRUE(LuSolve(z.data(), static_cast<int>(N), pivots.data(), v.data()).Ok());
    complexd zin;
    InputImpedances(wires, n16, v.data(), AppSettings.RunFrequency, &zin);
    return zin;
}

double ImpedanceDeviation(complexd z, complexd reference) { return std::abs(z - reference); }

TEST_F(SlabMonopoleTest, InputImpedanceTendsToTheInfiniteGroundValue)
{
    // The reference: the same monopole over the infinite slab, which with a
    // relative permittivity of 1 is a perfect ground plane at GroundZ.
    AppSettings.FiniteSlab = 0;
    const complexd infinite = MonopoleImpedance();
    AppSettings.EnvironmentKind = 1;
    const complexd perfect = MonopoleImpedance();
    EXPECT_LT(std::abs(infinite - perfect), 1e-6 * std::abs(perfect)) << infinite << perfect;
    EXPECT_NEAR(infinite.real(), 41.0, 3.0);
    AppSettings.EnvironmentKind = 3;

    AppSettings.FiniteSlab = 1;
    std::vector<double> side;
    std::vector<complexd> zin;
    for (double l = 1.0; l <= 20.0 + 1e-9; l += 0.25) {
        AppSettings.SlabLx = AppSettings.SlabLy = l;
        side.push_back(l);
        zin.push_back(MonopoleImpedance());
    }
    EXPECT_LT(std::fabs(zin.back().real() - infinite.real()), 0.03 * infinite.real()) << zin.back();
    EXPECT_LT(std::fabs(zin.back().imag() - infinite.imag()), 0.03 * std::abs(infinite));

    // It oscillates about the infinite value (the edges' rays return in phase
    // once per wavelength of side), with an envelope that shrinks.
    int crossings = 0;
    double early = 0.0;
    double late = 0.0;
    for (std::size_t i = 0; i < side.size(); ++i) {
        if (i > 0 && side[i] > 10.0 &&
            (zin[i].real() > infinite.real()) != (zin[i - 1].real() > infinite.real()))
            ++crossings;
        if (side[i] >= 2.0 && side[i] <= 7.0)
            early = std::max(early, ImpedanceDeviation(zin[i], infinite));
        if (side[i] >= 15.0)
            late = std::max(late, ImpedanceDeviation(zin[i], infinite));
    }
    EXPECT_GE(crossings, 10);
    EXPECT_GT(late, 0.0);
    EXPECT_LT(late, 0.3 * early);

    // No jump anywhere: a micro-change of the side changes the impedance by a
    // micro-amount.
    for (double l : {1.5, 5.25, 12.75, 20.0}) {
        SCOPED_TRACE(l);
        AppSettings.SlabLx = AppSettings.SlabLy = l;
        const complexd a = MonopoleImpedance();
        AppSettings.SlabLx = AppSettings.SlabLy = l + 1e-6;
        EXPECT_LT(std::abs(MonopoleImpedance() - a), 1e-4);
    }
}

}  // namespace
