/*
 * Prints slab results beside reference values for reading by eye; no expectation is checked, so a
 * wrong number does not fail a test. Each test fills the global AppSettings, sweeps an angle or an
 * offset, writes one line per step and finally restores the saved settings. The first two get
 * their references by switching EnvironmentKind or FiniteSlab around single calls, and must switch
 * back before the next slab call.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <iostream>
#include <memory>
#include "engine/Excitation.h"
#include "engine/FarField.h"
#include "engine/IncidentWave.h"
#include "model/Connections.h"
#include "model/WireList.h"
#include "slab/SlabFields.h"
#include "slab/SlabTerms.h"
#include "SlabTestSupport.h"
namespace {
TEST(SlabDebug, Reciprocity) {
  AppSettingsBlock saved = AppSettings;
  const double kPi = slabtest::kPi;
  AppSettings.EnvironmentKind = 3; AppSettings.FiniteSlab = 1;
  AppSettings.SlabLx = AppSettings.SlabLy = 2.0; AppSettings.SlabThickness = 0.01; AppSettings.GroundZ = -0.01;
  AppSettings.MediumEpsR = AppSettings.MediumMuR = 1.0;
  AppSettings.HostEpsR = AppSettings.HostMuR = AppSettings.EffectiveEpsR = 1.0;
  // Numerically the speed of light, so the wavelength is 1 m, in step with the wave number 2 pi;
  // lengths here read as wavelengths.
  AppSettings.RunFrequency = 1.0 / std::sqrt(kEpsilon0 * kMu0);
  AppSettings.WaveNumber = 2.0 * kPi;
  AppSettings.FarFieldDistance = 1000; AppSettings.FarFieldOrigin = {0,0,0};
  AppSettings.IncidentWave = 1; AppSettings.IncidentEMajor = 1; AppSettings.IncidentAxialRatio = 0;
  AppSettings.IncidentGamma = 0; AppSettings.IncidentPhaseRef = 0;
  FarFieldParams.FarFieldIntegrand = nullptr; IncidentParams.IncidentIntegrand = nullptr;
  WireList wires; ConnectList j; GNDConnectList g;
  wires.Append(slabtest::MakeLinear({0,0,0.225},{0,0,0.275},1,1e-4));
  complexd cur(1,0);
  double side = std::getenv("SIDE") ? atof(std::getenv("SIDE")) : 2.0;
  AppSettings.SlabLx = AppSettings.SlabLy = side;
  // Starting at 5 degrees avoids theta = 0, where a wire along z radiates nothing and the ratios
  // below would divide by zero.
  for (double phi : {0.0, 45.0}) for (int deg = 5; deg <= 85; deg += 5) {
    AppSettings.IncidentPhi = phi*kPi/180; AppSettings.IncidentTheta = deg*kPi/180;
    complexd v, vinf;
    AppSettings.FiniteSlab = 1;
    FillSlabExcitationVector(wires, j, g, &v);
    AppSettings.FiniteSlab = 0;
    FillExcitationVector(wires, j, g, 1, nullptr, &vinf, 0);
    AppSettings.FiniteSlab = 1;
    complexd p, t, pp, pt;
    FarFieldSlabPoint(wires, j, g, &cur, phi*kPi/180, deg*kPi/180, p, t);
    AppSettings.EnvironmentKind = 1;
    FarFieldPoint(wires, j, g, &cur, phi*kPi/180, deg*kPi/180, pp, pt);
    AppSettings.EnvironmentKind = 3;
    // By reciprocity, received voltage over radiated field is one constant c at every angle. With
    // v = c t and vinf = c pt, the difference ratio is c (t - pt) / (t - pt) = c as well, which
    // tests the finite-slab contribution alone.
    complexd rd = vinf/pt, rt = v/t, rdiff = (v-vinf)/(t-pt);
    std::cout << phi << " " << deg << " direct " << std::abs(rd) << " " << std::arg(rd)
              << " total " << std::abs(rt) << " " << std::arg(rt)
              << " diff " << std::abs(rdiff) << " " << std::arg(rdiff)
              << " |vd/v| " << std::abs(v-vinf)/std::abs(vinf) << " |ed/e| " << std::abs(t-pt)/std::abs(pt) << "\n";
  }
  AppSettings = saved;
}
}
namespace {
TEST(SlabDebug, Large) {
  AppSettingsBlock saved = AppSettings;
  const double kPi = slabtest::kPi;
  AppSettings.EnvironmentKind = 3; AppSettings.FiniteSlab = 1;
  double side = std::getenv("SIDE") ? atof(std::getenv("SIDE")) : 1e4;
  AppSettings.SlabLx = AppSettings.SlabLy = side; AppSettings.SlabThickness = 0.01; AppSettings.GroundZ = -0.01;
  AppSettings.MediumEpsR = AppSettings.MediumMuR = 1.0;
  AppSettings.HostEpsR = AppSettings.HostMuR = AppSettings.EffectiveEpsR = 1.0;
  AppSettings.RunFrequency = 1.0 / std::sqrt(kEpsilon0 * kMu0);
  AppSettings.WaveNumber = 2.0 * kPi;
  AppSettings.FarFieldDistance = 1000; AppSettings.FarFieldOrigin = {0,0,0};
  FarFieldParams.FarFieldIntegrand = nullptr;
  WireList wires; ConnectList j; GNDConnectList g;
  // The wire's centre is at z = 0.24 and the ground at -0.01, so it sits a quarter wavelength
  // above the plane.
  wires.Append(slabtest::MakeLinear({0,0,0.215},{0,0,0.265},1,1e-4));
  complexd cur(1,0);
  AppSettings.EnvironmentKind = 1; complexd pp, pt;
  // The horizon value at kind 1 is the fixed scale for all printed figures, so they stay
  // comparable where the local field is small.
  FarFieldPoint(wires, j, g, &cur, 0, kPi/2, pp, pt);
  double peak = std::abs(pt);
  AppSettings.EnvironmentKind = 3;
  // These phi values are radians, unlike the degrees in Reciprocity.
  for (double phi : {0.0, 0.3, 45.0*kPi/180}) for (int deg = 60; deg <= 90; deg += 2) {
    complexd p, t;
    FarFieldSlabPoint(wires, j, g, &cur, phi, deg*kPi/180, p, t);
    AppSettings.EnvironmentKind = 1;
    FarFieldPoint(wires, j, g, &cur, phi, deg*kPi/180, pp, pt);
    AppSettings.EnvironmentKind = 3;
    std::cout << phi << " " << deg << " diff " << std::abs(t-pt)/peak << " pat " << std::abs(t)/peak << " pec " << std::abs(pt)/peak << "\n";
  }
  AppSettings = saved;
}
}
#include "slab/SlabPlaneWave.h"
namespace {
TEST(SlabDebug, Cone) {
  AppSettingsBlock saved = AppSettings;
  AppSettings.EnvironmentKind = 3; AppSettings.FiniteSlab = 1;
  AppSettings.SlabLx = 4; AppSettings.SlabLy = 6; AppSettings.SlabThickness = 0.25; AppSettings.GroundZ = -0.25;
  AppSettings.MediumEpsR = AppSettings.MediumMuR = 1.0;
  AppSettings.HostEpsR = AppSettings.HostMuR = AppSettings.EffectiveEpsR = 1.0;
  AppSettings.WaveNumber = 2.0 * slabtest::kPi;
  complexd ep(0,0), et(1,0);
  SetIncidentWave(0.3, 0.0, ep, et);
  AppSettings.IncidentPhi = 0.3; AppSettings.IncidentTheta = 0;
  SlabPlaneWave w = SlabPlaneWaveSetup(ep, et);
  // At normal incidence the edge point shares the observer's coordinate along the edge. Edge 0
  // ends at x = 2 and -2 and edge 1 at y = 3, so d carries the point across a corner: d = 1e-6
  // puts it 1e-6 past x = 2, d = 0 exactly on it. A jump between the printed lines shows a
  // discontinuity there.
  for (double d : {-1e-6, -1e-9, 0.0, 1e-9, 1e-6}) {
    UtdField f = SlabPlaneWaveEdgeField(w, 0, {2.0 + d, -1.0, 0.5});
    UtdField g = SlabPlaneWaveEdgeField(w, 0, {-2.0 + d, -1.0, 0.5});
    UtdField h = SlabPlaneWaveEdgeField(w, 1, {1.0, 3.0 + d, 0.5});
    std::cout << d << " " << f[0] << " " << f[2] << " B " << g[0] << " " << g[2] << " e1A " << h[1] << h[2] << "\n";
  }
  AppSettings = saved;
}
}
