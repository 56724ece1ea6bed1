// Shared pieces of the engine tests: wires and models built in a few lines,
// sources, the quantities a run sets per frequency, a solve of the whole
// system, the radiation of a far-field grid, and the halves of the impedance
// element routines.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/BlockFill.h"
#include "engine/Excitation.h"
#include "engine/FarField.h"
#include "engine/ImpedanceElements.h"
#include "engine/InputImpedance.h"
#include "engine/Kernels.h"
#include "engine/LinearSolve.h"
#include "engine/Quadrature.h"
#include "model/Connections.h"
#include "model/Linear.h"
#include "model/Quadratic.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"
#include "support/SettingsGuard.h"

namespace enginetest {

constexpr double kPi = 3.141592653589793;
using V3 = std::array<double, 3>;

using testsupport::SettingsGuard;

// A straight wire of round section from s to e in n segments (W: Linear or a
// class derived from it).
template <class W = Linear>
std::unique_ptr<W> MakeLinear(const V3& s, const V3& e, std::uint16_t n, double radius)
{
    auto w = std::make_unique<W>();
    w->SetSectionAndMaterial(n, SectionKind::Circular, radius, 0.0, 0.0, 1.0, 1.0, 0.0);
    w->SetByTwoPoints(s[0], s[1], s[2], e[0], e[1], e[2], true);
    return w;
}

// A parabolic wire of round section through s, m and e in n segments.
inline std::unique_ptr<Quadratic> MakeQuadratic(const V3& s, const V3& m, const V3& e,
                                                std::uint16_t n, double radius)
{
    auto w = std::make_unique<Quadratic>();
    w->SetSectionAndMaterial(n, SectionKind::Circular, radius, 0.0, 0.0, 1.0, 1.0, 0.0);
    w->SetByThreePoints(s[0], s[1], s[2], m[0], m[1], m[2], e[0], e[1], e[2], true);
    return w;
}

// The mirror image of p in the ground plane z = groundZ.
inline V3 Mirror(const V3& p, double groundZ) { return {p[0], p[1], 2.0 * groundZ - p[2]}; }

// A model: wires with their junctions (found as the wires are added) and
// ground contacts (found by BuildGroundConnections).
struct Model {
    WireList wires;
    ConnectList junctions;
    GNDConnectList contacts;
    Model() { wires.SetConnectList(&junctions); }
    Wire* Add(std::unique_ptr<Wire> w)
    {
        Wire* raw = w.get();
        wires.Append(std::move(w));
        return raw;
    }
    std::size_t Unknowns() const { return ModelUnknownCount(wires, junctions, contacts); }
};

inline std::unique_ptr<WireSource> MakeSource(std::int32_t kind, double amplitude, double phase,
                                              std::int32_t impedanceKind, double r, double lcx)
{
    auto s = std::make_unique<WireSource>();
    s->Kind = kind;
    s->Amplitude = amplitude;
    s->Phase = phase;
    s->ImpedanceKind = impedanceKind;
    s->R = r;
    s->LCX = lcx;
    return s;
}

// Sets a source on a segment of w and returns it as the wire keeps it.
inline WireSource* AddSource(Wire& w, std::uint16_t segment, std::int32_t kind, double amplitude,
                             double phase, std::int32_t impedanceKind, double r, double lcx)
{
    w.SetSource(MakeSource(kind, amplitude, phase, impedanceKind, r, lcx), segment);
    return w.FindSource(segment);
}

// A voltage source of zero phase with the internal resistance rs.
inline void AddVoltageSource(Wire& w, std::uint16_t segment, double volts = 1.0, double rs = 0.0)
{
    AddSource(w, segment, SourceKind::Voltage, volts, 0.0, LoadKind::ResistanceReactance, rs, 0.0);
}

inline double RelDiff(complexd a, complexd b) { return std::abs(a - b) / std::abs(b); }

// The per-frequency quantities a run sets, for a medium of relative
// permittivity AppSettings.EffectiveEpsR and unit permeability.
inline void SetRunFrequency(double f)
{
    AppSettings.RunFrequency = f;
    AppSettings.WaveNumber =
        6.283185307179586 * f * std::sqrt(AppSettings.EffectiveEpsR * kEpsilon0 * kMu0);
    AppSettings.EfiePrefactor = {0.0, 1430413293.254107 / (f * AppSettings.EffectiveEpsR)};
    AppSettings.GroundFactor = {0.0, 0.0};
}

// A whole-system run in free space at frequency f: no ground, slab or
// incident wave, the exact kernel, adaptive integration within one
// wavelength.
inline void UseFreeSpaceRun(double f)
{
    AppSettings.HostEpsR = AppSettings.HostMuR = AppSettings.EffectiveEpsR = 1.0;
    AppSettings.MediumEpsR = AppSettings.MediumMuR = 1.0;
    AppSettings.EnvironmentKind = 0;
    AppSettings.FiniteSlab = 0;
    AppSettings.RealGroundModel = 0;
    AppSettings.GroundZ = 0.0;
    AppSettings.IncidentWave = 0;
    AppSettings.ExactKernel = 1;
    AppSettings.QuadTolerance = 1e-3;
    AppSettings.InteractionDistance = 1.0;
    SetRunFrequency(f);
}

struct Solution {
    SolveStatus status;
    std::vector<complexd> currents;
    std::vector<complexd> zin;  // V/I - Zs of every source, in model order
};

// Fill, excitation with the source impedances on the diagonal, solve, input
// impedances: the steps of a currents run for one frequency.
inline Solution Solve(Model& m, bool single = false)
{
    const std::size_t N = m.Unknowns();
    const auto n16 = static_cast<std::uint16_t>(N);
    Solution s;
    std::vector<std::int32_t> pivots(N);
    if (single) {
        std::vector<complexf> z(N * N), v(N);
        FillImpedanceMatrixSingle(m.wires, m.junctions, m.contacts, z.data(), n16, AppSettings);
        FillExcitationVectorSingle(m.wires, m.junctions, m.contacts, n16, z.data(), v.data(), 1,
                                   AppSettings);
        s.status = LuSolve(z.data(), static_cast<int>(N), pivots.data(), v.data());
        s.currents.assign(v.begin(), v.end());
    } else {
        std::vector<complexd> z(N * N), v(N);
        FillImpedanceMatrix(m.wires, m.junctions, m.contacts, z.data(), n16, AppSettings);
        FillExcitationVector(m.wires, m.junctions, m.contacts, n16, z.data(), v.data(), 1,
                             AppSettings);
        s.status = LuSolve(z.data(), static_cast<int>(N), pivots.data(), v.data());
        s.currents = v;
    }
    std::size_t sources = 0;
    for (const Wire* w = m.wires.Head(); w != nullptr; w = w->Next)
        sources += w->CountSources();
    s.zin.resize(sources);
    InputImpedances(m.wires, n16, s.currents.data(), AppSettings.RunFrequency, s.zin.data());
    return s;
}

// Radiated power (no factor 1/2) and directivity of the currents i, from a
// far-field grid over the whole sphere at 5 degree steps at the distance
// AppSettings.FarFieldDistance.
struct RadiationSummary {
    double power;
    double directivity;
};

inline RadiationSummary Radiation(const Model& m, const std::vector<complexd>& i)
{
    constexpr int kPhi = 73, kTheta = 37;
    const double step = 5.0 * kPi / 180.0;
    std::vector<std::vector<complexd>> ePhi(kPhi, std::vector<complexd>(kTheta));
    std::vector<std::vector<complexd>> eTheta(kPhi, std::vector<complexd>(kTheta));
    std::vector<const complexd*> rowsPhi(kPhi), rowsTheta(kPhi);
    double peak = 0.0;
    for (int p = 0; p < kPhi; ++p) {
        for (int t = 0; t < kTheta; ++t) {
            FarFieldPoint(m.wires, m.junctions, m.contacts, i.data(), p * step, t * step,
                          ePhi[p][t], eTheta[p][t], AppSettings);
            peak = std::max(peak, std::norm(ePhi[p][t]) + std::norm(eTheta[p][t]));
        }
        rowsPhi[p] = ePhi[p].data();
        rowsTheta[p] = eTheta[p].data();
    }
    const double eta = std::sqrt(kMu0 / kEpsilon0);
    const double r = AppSettings.FarFieldDistance;
    const double integral =
        IntegrateFarFieldPower(rowsPhi.data(), rowsTheta.data(), kPhi, kTheta, step, 0.0, step);
    const double power = r * r * integral / eta;
    return {power, 4.0 * kPi * r * r * peak / eta / power};
}

// One half of a basis as the element routines take it: wire, end flag
// (1: rising half, 0: falling half) and segment index.
struct Half {
    const Wire* w;
    std::int32_t flag;
    std::uint16_t index;
};

// Free-space element of test basis (t1, t2) and source basis (s1, s2).
inline complexd Z(const Half& t1, const Half& t2, const Half& s1, const Half& s2)
{
    return ZElement(t1.w, t1.flag, t1.index, t2.w, t2.flag, t2.index, s1.w, s1.flag, s1.index, s2.w,
                    s2.flag, s2.index);
}

// Ground-image element of test basis (t1, t2) and source basis (s1, s2).
inline complexd ZImage(const Half& t1, const Half& t2, const Half& s1, const Half& s2)
{
    return ZElementImage(t1.w, t1.flag, t1.index, t2.w, t2.flag, t2.index, s1.w, s1.flag, s1.index,
                         s2.w, s2.flag, s2.index);
}

// F(x) with the exact kernel minus F(x) without it (leaves the plain kernel
// selected).
inline double StaticDelta(double x)
{
    AppSettings.ExactKernel = 1;
    const double e = StaticKernelIntegral(x);
    AppSettings.ExactKernel = 0;
    const double p = StaticKernelIntegral(x);
    return e - p;
}

// Settings of the element tests: 300 MHz in free space, the exact kernel,
// adaptive integration within one wavelength. A test fixture sets the
// environment, the ground height and the tolerance.
class ElementFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = AppSettings;
        InitEngineConstants();
        AppSettings.EffectiveEpsR = 1.0;
        SetRunFrequency(300e6);
        AppSettings.RealGroundModel = 0;
        AppSettings.ExactKernel = 1;
        AppSettings.InteractionDistance = 1.0;
    }
    void TearDown() override { AppSettings = saved_; }

    // k^2 / 4, the factor of the vector-potential terms.
    static double Kappa() { return AppSettings.WaveNumber * AppSettings.WaveNumber * 0.25; }

private:
    AppSettingsBlock saved_;
};

}  // namespace enginetest
