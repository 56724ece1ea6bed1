// The ground-contact unknown of a monopole on a perfect ground carries the
// physical current at the contact: the centre current of its image dipole.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Kernels.h"
#include "engine/NearField.h"
#include "engine/engine_test_support.h"
#include "model/Connections.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"

namespace {

using namespace enginetest;

class GroundContactCurrentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = AppSettings;
        savedNear_ = NearFieldParams;
        InitEngineConstants();
        NearFieldParams.E.NearEIntegrandX = nullptr;
        NearFieldParams.E.NearEIntegrandY = nullptr;
        NearFieldParams.E.NearEIntegrandZ = nullptr;
        UseFreeSpaceRun(300e6);
    }
    void TearDown() override
    {
        AppSettings = saved_;
        NearFieldParams = savedNear_;
    }
    AppSettingsBlock saved_;
    NearFieldParamsBlock savedNear_;
};

// A monopole of M segments on a perfect ground against its image dipole of
// 2M + 1 unknowns, both driven the same way (`drive` sets the excitation and
// the environment's part of it): the monopole's wire currents equal those of
// the dipole's upper half, its contact unknown the dipole's centre current
// (negative: a contact current flows down into the ground), and the near
// electric field above the ground is the dipole's.
struct Pair {
    std::vector<complexd> mono, dip;
    std::array<std::array<complexd, 3>, 3> monoE{}, dipE{};
};

template <class Drive>
Pair SolvePair(Drive drive)
{
    const double h = 0.25, a = 1e-3;
    const std::uint16_t M = 10;
    const std::array<V3, 3> points{{{0.05, 0.0, 0.02}, {0.1, 0.03, 0.2}, {0.0, 0.3, 0.4}}};
    // The solved currents of a model and its near electric field at the points.
    auto solveAndProbe = [&points](Model& m, std::vector<complexd>& currents,
                                   std::array<std::array<complexd, 3>, 3>& e) {
        const Solution s = Solve(m);
        EXPECT_TRUE(s.status.Ok());
        currents = s.currents;
        for (std::size_t k = 0; k < points.size(); ++k)
            NearEPoint(m.wires, m.junctions, m.contacts, currents.data(), points[k][0],
                       points[k][1], points[k][2], e[k][0], e[k][1], e[k][2], AppSettings);
    };
    Pair r;
    Model mono;
    AppSettings.EnvironmentKind = 1;
    Wire* w = mono.Add(MakeLinear({0, 0, 0}, {0, 0, h}, M, a));
    mono.wires.BuildGroundConnections(mono.contacts);
    EXPECT_EQ(mono.contacts.Count(), 1);
    drive(*w, true);
    solveAndProbe(mono, r.mono, r.monoE);

    AppSettings.EnvironmentKind = 0;
    Model dip;
    Wire* d = dip.Add(MakeLinear({0, 0, -h}, {0, 0, h}, 2 * M + 1, a));
    drive(*d, false);
    solveAndProbe(dip, r.dip, r.dipE);
    return r;
}

void ExpectImageDipole(const Pair& r, double tolerance)
{
    const std::size_t M = 10;
    ASSERT_EQ(r.mono.size(), M + 1);
    ASSERT_EQ(r.dip.size(), 2 * M + 1);
    const double scale = std::abs(r.dip[M]);
    for (std::size_t j = 0; j < M; ++j)
        EXPECT_LT(std::abs(r.mono[j] - r.dip[M + 1 + j]), tolerance * scale) << j;
    EXPECT_LT(std::abs(r.mono[M] + r.dip[M]), tolerance * scale) << r.mono[M] << " " << r.dip[M];
    for (std::size_t k = 0; k < r.monoE.size(); ++k) {
        double e = 0.0;
        for (const complexd& c : r.dipE[k])
            e = std::max(e, std::abs(c));
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_LT(std::abs(r.monoE[k][c] - r.dipE[k][c]), 10 * tolerance * e)
                << k << "," << c << ": " << r.monoE[k][c] << " " << r.dipE[k][c];
    }
}

TEST_F(GroundContactCurrentTest, VoltageSourceMonopoleIsItsImageDipole)
{
    // Fed one step above the ground; the dipole at both mirrored bases.
    const Pair r = SolvePair([](Wire& w, bool monopole) {
        if (monopole) {
            AddVoltageSource(w, 0);
        } else {
            AddVoltageSource(w, 9);
            AddVoltageSource(w, 11);
        }
    });
    ExpectImageDipole(r, 1e-4);
}

TEST_F(GroundContactCurrentTest, IncidentWaveMonopoleIsItsImageDipole)
{
    // A vertically polarised wave along the ground: the perfect ground doubles
    // it, so the dipole in free space sees twice the amplitude.
    AppSettings.IncidentWave = 1;
    AppSettings.IncidentAxialRatio = 0.0;
    AppSettings.IncidentGamma = 0.0;
    AppSettings.IncidentPhaseRef = 0.0;
    AppSettings.IncidentPhi = 0.3;
    AppSettings.IncidentTheta = 3.141592653589793 / 2;
    const Pair r =
        SolvePair([](Wire&, bool monopole) { AppSettings.IncidentEMajor = monopole ? 1.0 : 2.0; });
    ExpectImageDipole(r, 1e-4);
}

}  // namespace
