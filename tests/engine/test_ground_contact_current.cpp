// The ground-contact unknown of a monopole on a perfect ground carries the
// physical current at the contact: the centre current of its image dipole.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/BlockFill.h"
#include "engine/Excitation.h"
#include "engine/Kernels.h"
#include "engine/LinearSolve.h"
#include "engine/NearField.h"
#include "model/Connections.h"
#include "model/Linear.h"
#include "model/WireList.h"
#include "setup/AppSettings.h"

namespace {

using V3 = std::array<double, 3>;

struct GroundModel {
  WireList wires;
  ConnectList junctions;
  GNDConnectList contacts;
  GroundModel() { wires.SetConnectList(&junctions); }
  Wire* AddLine(const V3& s, const V3& e, std::uint16_t n, double radius) {
    auto w = std::make_unique<Linear>();
    w->SetSectionAndMaterial(n, SectionKind::Circular, radius, 0.0, 0.0, 1.0, 1.0, 0.0);
    w->SetByTwoPoints(s[0], s[1], s[2], e[0], e[1], e[2], true);
    Wire* raw = w.get();
    wires.Append(std::move(w));
    return raw;
  }
  std::vector<complexd> Solve() {
    const std::size_t N = ModelUnknownCount(wires, junctions, contacts);
    const auto n16 = static_cast<std::uint16_t>(N);
    std::vector<complexd> z(N * N), v(N);
    std::vector<std::int32_t> pivots(N);
    FillImpedanceMatrix(wires, junctions, contacts, z.data(), n16);
    FillExcitationVector(wires, junctions, contacts, n16, z.data(), v.data(), 1);
    EXPECT_TRUE(LuSolve(z.data(), static_cast<int>(N), pivots.data(), v.data()).Ok());
    return v;
  }
};

void AddVoltageSource(Wire& w, std::uint16_t basis) {
  auto s = std::make_unique<WireSource>();
  s->Kind = SourceKind::Voltage;
  s->Amplitude = 1.0;
  s->ImpedanceKind = LoadKind::ResistanceReactance;
  w.SetSource(std::move(s), basis);
}

class GroundContactCurrentTest : public ::testing::Test {
protected:
  void SetUp() override {
    saved_ = AppSettings;
    savedNear_ = NearFieldParams;
    InitEngineConstants();
    NearFieldParams.E.NearEIntegrandX = nullptr;
    NearFieldParams.E.NearEIntegrandY = nullptr;
    NearFieldParams.E.NearEIntegrandZ = nullptr;
    AppSettings.HostEpsR = AppSettings.HostMuR = AppSettings.EffectiveEpsR = 1.0;
    AppSettings.MediumEpsR = AppSettings.MediumMuR = 1.0;
    AppSettings.FiniteSlab = 0;
    AppSettings.RealGroundModel = 0;
    AppSettings.GroundZ = 0.0;
    AppSettings.IncidentWave = 0;
    AppSettings.ExactKernel = 1;
    AppSettings.QuadTolerance = 1e-3;
    AppSettings.InteractionDistance = 1.0;
    const double f = 300e6;
    AppSettings.RunFrequency = f;
    AppSettings.WaveNumber = 6.283185307179586 * f * std::sqrt(kEpsilon0 * kMu0);
    AppSettings.EfiePrefactor = {0.0, 1430413293.254107 / f};
    AppSettings.GroundFactor = {0.0, 0.0};
  }
  void TearDown() override {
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
Pair SolvePair(Drive drive) {
  const double h = 0.25, a = 1e-3;
  const std::uint16_t M = 10;
  const std::array<V3, 3> points{{{0.05, 0.0, 0.02}, {0.1, 0.03, 0.2}, {0.0, 0.3, 0.4}}};
  Pair r;
  GroundModel mono;
  AppSettings.EnvironmentKind = 1;
  Wire* w = mono.AddLine({0, 0, 0}, {0, 0, h}, M, a);
  mono.wires.BuildGroundConnections(mono.contacts);
  EXPECT_EQ(mono.contacts.Count(), 1);
  drive(*w, true);
  r.mono = mono.Solve();
  for (std::size_t k = 0; k < points.size(); ++k)
    NearEPoint(mono.wires, mono.junctions, mono.contacts, r.mono.data(), points[k][0],
               points[k][1], points[k][2], r.monoE[k][0], r.monoE[k][1], r.monoE[k][2]);

  AppSettings.EnvironmentKind = 0;
  GroundModel dip;
  Wire* d = dip.AddLine({0, 0, -h}, {0, 0, h}, 2 * M + 1, a);
  drive(*d, false);
  r.dip = dip.Solve();
  for (std::size_t k = 0; k < points.size(); ++k)
    NearEPoint(dip.wires, dip.junctions, dip.contacts, r.dip.data(), points[k][0], points[k][1],
               points[k][2], r.dipE[k][0], r.dipE[k][1], r.dipE[k][2]);
  return r;
}

void ExpectImageDipole(const Pair& r, double tolerance) {
  const std::size_t M = 10;
  ASSERT_EQ(r.mono.size(), M + 1);
  ASSERT_EQ(r.dip.size(), 2 * M + 1);
  const double scale = std::abs(r.dip[M]);
  for (std::size_t j = 0; j < M; ++j)
    EXPECT_LT(std::abs(r.mono[j] - r.dip[M + 1 + j]), tolerance * scale) << j;
  EXPECT_LT(std::abs(r.mono[M] + r.dip[M]), tolerance * scale)
      << r.mono[M] << " " << r.dip[M];
  for (std::size_t k = 0; k < r.monoE.size(); ++k) {
    double e = 0.0;
    for (const complexd& c : r.dipE[k]) e = std::max(e, std::abs(c));
    for (std::size_t c = 0; c < 3; ++c)
      EXPECT_LT(std::abs(r.monoE[k][c] - r.dipE[k][c]), 10 * tolerance * e)
          << k << "," << c << ": " << r.monoE[k][c] << " " << r.dipE[k][c];
  }
}

TEST_F(GroundContactCurrentTest, VoltageSourceMonopoleIsItsImageDipole) {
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

TEST_F(GroundContactCurrentTest, IncidentWaveMonopoleIsItsImageDipole) {
  // A vertically polarised wave along the ground: the perfect ground doubles
  // it, so the dipole in free space sees twice the amplitude.
  AppSettings.IncidentWave = 1;
  AppSettings.IncidentAxialRatio = 0.0;
  AppSettings.IncidentGamma = 0.0;
  AppSettings.IncidentPhaseRef = 0.0;
  AppSettings.IncidentPhi = 0.3;
  AppSettings.IncidentTheta = 3.141592653589793 / 2;
  const Pair r = SolvePair([](Wire&, bool monopole) {
    AppSettings.IncidentEMajor = monopole ? 1.0 : 2.0;
  });
  ExpectImageDipole(r, 1e-4);
}

}  // namespace
