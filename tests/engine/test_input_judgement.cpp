// Whether a solution's input power carries a digit (InputPowerResolved): the
// far-field step writes an input power of 0 where it does not. Checked on both
// sides of the bound, for the sign a passive model cannot have, and for
// models of two sources or with a load of negative resistance, where the
// sign says nothing; a current source's resistance against the rounding of
// its 1e6 ohm. The radiated power input minus loss of small loops against
// the theory, and the far-field sphere's integration error against exact
// integrals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "engine/InputJudgement.h"
#include "engine/PowerBudget.h"
#include "engine/Quadrature.h"
#include "engine/engine_test_support.h"
#include "support/TestNames.h"

namespace {

using namespace enginetest;

struct JudgementCase {
    const char* name;
    std::vector<double> resistances;  // of each source, in bounds
    double loadResistance;            // of a load on the last segment; 0: none
    bool takeLoads;
    bool resolved;
};

class InputJudgementTest : public ::testing::TestWithParam<JudgementCase> {
protected:
    void SetUp() override { InitEngineConstants(); }
    SettingsGuard settings;
};

// One wire of 5 segments per source, a 1 V source on its first segment whose
// current is 1 / R, so that V / I has the resistance R.
TEST_P(InputJudgementTest, SomeSourceResistanceAboveTheBound)
{
    const JudgementCase& c = GetParam();
    Model m;
    std::vector<Wire*> wires;
    for (std::size_t k = 0; k < c.resistances.size(); ++k) {
        const double x = static_cast<double>(k);
        wires.push_back(m.Add(MakeLinear({x, 0, -0.5}, {x, 0, 0.5}, 5, 1e-3)));
        AddVoltageSource(*wires.back(), 0);
    }
    if (wires.empty())
        wires.push_back(m.Add(MakeLinear({0, 0, -0.5}, {0, 0, 0.5}, 5, 1e-3)));
    if (c.loadResistance != 0.0) {
        auto load = std::make_unique<WireLoad>();
        load->Kind = LoadKind::SeriesRL;
        load->R = c.loadResistance;
        wires.back()->SetLoad(std::move(load), 4);
    }
    AppSettings.MediumEpsR = 1.0;
    AppSettings.MediumMuR = 1.0;
    const double bound = ModelResistanceBound(m.wires, m.junctions, m.contacts, AppSettings);
    ASSERT_DOUBLE_EQ(bound, UnresolvedResistanceBound(m.Unknowns(), std::sqrt(kMu0 / kEpsilon0)));
    std::vector<complexd> currents(m.Unknowns(), complexd(1e-3, 0.0));
    for (std::size_t k = 0; k < c.resistances.size(); ++k)
        currents[5 * k] = 1.0 / (c.resistances[k] * bound);
    const auto ports = static_cast<std::uint16_t>(m.Unknowns());
    EXPECT_EQ(InputPowerResolved(m.wires, ports, currents.data(), 1e6, bound, c.takeLoads),
              c.resolved);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputJudgementTest,
    ::testing::Values(JudgementCase{"just_above", {1.001}, 0.0, true, true},
                      JudgementCase{"just_below", {0.999}, 0.0, true, false},
                      JudgementCase{"negative_in_a_passive_model", {-1000.0}, 0.0, true, false},
                      JudgementCase{"one_of_two_above", {0.5, 2.0}, 0.0, true, true},
                      JudgementCase{"negative_of_two_sources", {0.5, -2.0}, 0.0, true, true},
                      JudgementCase{"both_below", {0.5, -0.5}, 0.0, true, false},
                      JudgementCase{"negative_beside_a_negative_load", {-2.0}, -1.0, true, true},
                      JudgementCase{"negative_load_not_taken", {-2.0}, -1.0, false, false},
                      JudgementCase{"no_source", {}, 0.0, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The radiated power input minus loss of small loops against the theory
// ---------------------------------------------------------------------------

// A small loop of circumference C at wavelength lambda radiates
// Rr = 20 pi^2 (C / lambda)^4 ohms in free space, twice that standing on a
// perfect ground (its image doubles its moment, and half the sphere is
// left). Its wire of radius a and conductivity sigma loses about
// sqrt(Rdc^2 + Rhf^2): the resistance at DC, and that of the skin at high
// frequency, C / (2 pi a) sqrt(pi f mu0 / sigma); within 25 % of the
// Bessel-function resistance at every ratio of a to the skin depth.
struct LoopCase {
    const char* name;
    double sigma;  // S/m; 0: lossless
    double radius;
    double frequency;
    bool overGround;
};

constexpr double kWireRadius = 1e-3;
constexpr double kCopper = 5.8e7;
constexpr double kAluminium = 3.5e7;
constexpr std::size_t kLoopSegments = 12;

double RadiationResistance(const LoopCase& c)
{
    const double lambda = 299792458.0 / c.frequency;
    const double ratio = 2.0 * std::numbers::pi * c.radius / lambda;
    return (c.overGround ? 2.0 : 1.0) * 20.0 * std::numbers::pi * std::numbers::pi *
           std::pow(ratio, 4.0);
}

double LossResistance(const LoopCase& c)
{
    if (c.sigma == 0.0)
        return 0.0;
    const double length = 2.0 * std::numbers::pi * c.radius;
    const double dc = length / (c.sigma * std::numbers::pi * kWireRadius * kWireRadius);
    const double hf = length / (2.0 * std::numbers::pi * kWireRadius) *
                      std::sqrt(std::numbers::pi * c.frequency * kMu0 / c.sigma);
    return std::hypot(dc, hf);
}

// The loop driven by 1 A (every one of its unknowns carries it), its powers
// from the theory alone: the input power Rr + Rloss and the loss Rloss, as a
// solve forms them (each sum rounded), and with the largest error a solve
// was measured to leave in a resistance, 0.052 eps eta n^2, of either sign.
// Where the judgement keeps input minus loss, it lies within a factor of 2
// of the theory; where the theory's radiated power is a hundred times that
// error and the two powers' rounding (n eps each), it is kept.
void ExpectRadiatedPowerAsTheory(const LoopCase& c)
{
    SCOPED_TRACE(c.name);
    SettingsGuard settings;
    AppSettings.SizeThreshold = 4000;
    const double eta = std::sqrt(kMu0 / kEpsilon0);
    const double n = static_cast<double>(kLoopSegments);
    const double eps = std::numeric_limits<double>::epsilon();
    const double measured = 0.052 * eps * eta * n * n;
    const double bound = UnresolvedResistanceBound(kLoopSegments, eta);
    const std::vector<complexd> currents(kLoopSegments, complexd(1.0, 0.0));
    const auto ports = static_cast<std::uint16_t>(kLoopSegments);
    const double rr = RadiationResistance(c);
    const double loss = LossResistance(c);
    for (double error : {measured, -measured, 0.0}) {
        const double input = rr + loss + error;
        const double noise = RadiatedPowerNoise(
            currents.data(), ports, bound, PowerPrecision(kLoopSegments, AppSettings), input, loss);
        const bool kept = RadiatedPowerResolved(input, loss, noise);
        if (kept) {
            EXPECT_GT(input - loss, 0.5 * rr) << input << " - " << loss << ", error " << error;
            EXPECT_LT(input - loss, 2.0 * rr) << input << " - " << loss << ", error " << error;
        }
        const double digits = measured + n * eps * (input + loss);
        if (rr > 100.0 * digits) {
            EXPECT_TRUE(kept) << "Rr " << rr << ", error and rounding " << digits;
        }
    }
}

class RadiatedPowerTheory : public ::testing::TestWithParam<LoopCase> {
protected:
    void SetUp() override { InitEngineConstants(); }
};

TEST_P(RadiatedPowerTheory, KeptWithinAFactorOfTwoOrLeftOut)
{
    ExpectRadiatedPowerAsTheory(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Loops, RadiatedPowerTheory,
    ::testing::Values(LoopCase{"copper_0_3m_1kHz", kCopper, 0.15, 1e3, false},
                      LoopCase{"copper_0_3m_10kHz", kCopper, 0.15, 1e4, false},
                      LoopCase{"copper_1m_100Hz", kCopper, 0.5, 100.0, false},
                      LoopCase{"copper_1m_1MHz", kCopper, 0.5, 1e6, false},
                      LoopCase{"copper_5cm_1MHz", kCopper, 0.025, 1e6, false},
                      LoopCase{"aluminium_0_3m_100kHz", kAluminium, 0.15, 1e5, false},
                      LoopCase{"aluminium_1m_300kHz_ground", kAluminium, 0.5, 3e5, true},
                      LoopCase{"aluminium_5cm_100Hz_ground", kAluminium, 0.025, 100.0, true},
                      LoopCase{"lossless_1m_1MHz", 0.0, 0.5, 1e6, false},
                      LoopCase{"lossless_5cm_1MHz_ground", 0.0, 0.025, 1e6, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Held out: loops drawn over the whole range, by a fixed seed.
TEST(RadiatedPowerHeldOut, DrawnLoopsKeptWithinAFactorOfTwoOrLeftOut)
{
    InitEngineConstants();
    std::mt19937 draw(114);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int k = 0; k < 40; ++k) {
        const double sigma = k % 3 == 0 ? 0.0 : (k % 3 == 1 ? kCopper : kAluminium);
        const double radius = 0.025 * std::pow(20.0, unit(draw));
        const double frequency = 100.0 * std::pow(1e4, unit(draw));
        const LoopCase c{"drawn", sigma, radius, frequency, unit(draw) < 0.5};
        SCOPED_TRACE(testing::Message() << "sigma " << sigma << ", radius " << radius << ", f "
                                        << frequency << (c.overGround ? ", ground" : ""));
        ExpectRadiatedPowerAsTheory(c);
    }
}

// A source at a line port sees the structure's rounding through the line
// network: the bound times the structure's largest current over its own,
// squared; a source on the structure keeps the bound.
TEST(SourceResistanceBounds, ThroughTheLineNetworkByTheCurrentsRatio)
{
    InitEngineConstants();
    SettingsGuard settings;
    Model m;
    Wire* loop = m.Add(MakeLinear({0, 0, -0.5}, {0, 0, 0.5}, 5, 1e-3));
    Wire* feed = m.Add(MakeLinear({5, 0, -0.5}, {5, 0, 0.5}, 1, 1e-3));
    Wire* other = m.Add(MakeLinear({9, 0, -0.5}, {9, 0, 0.5}, 3, 1e-3));
    AddSource(*feed, 0, SourceKind::Current, 1.0, 0.0, LoadKind::ResistanceReactance, 1e6, 0.0);
    auto marker = std::make_unique<WireLoad>();
    marker->Kind = LoadKind::PortMarker;
    marker->R = 0.0;
    marker->LCX = 2.0;
    feed->SetLoad(std::move(marker), 0);
    AddVoltageSource(*other, 1);
    const std::size_t n = m.Unknowns();
    std::vector<complexd> currents(n + 1, complexd(0.5, 0.0));
    currents[2] = complexd(0.0, 800.0);  // the loop's largest
    currents[n] = complexd(2.0, 0.0);    // the port source's current
    const double bound = 1e-12;
    const std::vector<double> bounds =
        SourceResistanceBounds(m.wires, static_cast<std::uint16_t>(n), currents.data(), 1e6, bound);
    ASSERT_EQ(bounds.size(), 2u);
    EXPECT_DOUBLE_EQ(bounds[0], bound * 800.0 * 800.0 / 4.0);
    EXPECT_DOUBLE_EQ(bounds[1], bound);
    (void)loop;
}

// ---------------------------------------------------------------------------
// A current source's resistance, formed beside its 1e6 ohm
// ---------------------------------------------------------------------------

// A current source of 1 A through 1e6 ohm on the first of 24 segments, whose
// current the solve gives as Zs Is / (Zs + R) for the input resistance R:
// V/I - Zs keeps R only to the rounding of 1e6 ohm (1.16e-10 ohm a unit in
// the last place). Where the judgement keeps the resistance, it is R to
// 10 %; a resistance ten thousand of those units above is kept.
TEST(CurrentSourceResistance, KeptOnlyWhereItCarriesADigit)
{
    InitEngineConstants();
    SettingsGuard settings;
    AppSettings.MediumEpsR = 1.0;
    AppSettings.MediumMuR = 1.0;
    constexpr double kInternal = 1e6;
    const double unit = kInternal * std::numeric_limits<double>::epsilon();
    for (double r : {3e-11, 5e-11, 1e-10, 2.4e-10, 1e-9, 1e-8, 3e-6, 1e-3, 50.0}) {
        SCOPED_TRACE(testing::Message() << "R " << r);
        Model m;
        Wire* loop = m.Add(MakeLinear({0, 0, -0.5}, {0, 0, 0.5}, 24, 1e-3));
        AddSource(*loop, 0, SourceKind::Current, 1.0, 0.0, LoadKind::ResistanceReactance, kInternal,
                  0.0);
        const double bound = ModelResistanceBound(m.wires, m.junctions, m.contacts, AppSettings);
        std::vector<complexd> currents(m.Unknowns(), complexd(0.0, 1e-3));
        currents[0] = complexd(kInternal / (kInternal + r), 0.0);
        const double formed = kInternal / currents[0].real() - kInternal;
        const auto ports = static_cast<std::uint16_t>(m.Unknowns());
        const bool kept = InputPowerResolved(m.wires, ports, currents.data(), 1e6, bound, true);
        if (kept) {
            EXPECT_NEAR(formed, r, 0.1 * r) << "kept " << formed;
        }
        if (r > 1e4 * unit) {
            EXPECT_TRUE(kept) << "formed " << formed;
        }
    }
}

// A source behind an internal impedance Zs whose current a solve gives to
// within one rounding unit of |I| in some direction, as any backward-stable
// complex solve may: I = V / (Zs + R + jX) (1 + eps e^(j theta)). The
// resistance V/I - Zs then moves by up to eps |V/I| besides the rounding of
// Zs: a short dipole's reactance of -3e7 to -6e8 ohm beside a current
// source's 1e6 ohm makes that 7e-9 to 1.3e-7 ohm. Whatever the direction,
// a resistance the judgement keeps is R to 10 %, and a resistance a
// thousand times the rounding of both is kept. A voltage source without
// internal impedance forms no such difference, and its solve keeps the
// small real part of a current apart from the large imaginary one (each
// rounded to its own size): its resistance is held to the model's bound
// alone.
struct FormedResistanceCase {
    const char* name;
    std::int32_t kind;  // SourceKind
    double internal;    // Zs, ohms (real)
    double reactance;
    std::vector<double> resistances;
};

class FormedResistance : public ::testing::TestWithParam<FormedResistanceCase> {};

TEST_P(FormedResistance, KeptOnlyWhereNoRoundingOfTheCurrentMovesIt)
{
    const FormedResistanceCase& c = GetParam();
    InitEngineConstants();
    SettingsGuard settings;
    AppSettings.MediumEpsR = 1.0;
    AppSettings.MediumMuR = 1.0;
    constexpr double kEps = std::numeric_limits<double>::epsilon();
    constexpr std::uint16_t kSegments = 11;
    for (const double r : c.resistances) {
        for (const double theta : {0.0, 0.5, 1.6, 2.4, 3.1, 4.0, 4.7, 5.5}) {
            SCOPED_TRACE(testing::Message() << "R " << r << ", theta " << theta);
            Model m;
            Wire* dipole = m.Add(MakeLinear({0, 0, -0.5}, {0, 0, 0.5}, kSegments, 1e-3));
            AddSource(*dipole, 5, c.kind, 1.0, 0.0, LoadKind::ResistanceReactance, c.internal, 0.0);
            const double bound =
                ModelResistanceBound(m.wires, m.junctions, m.contacts, AppSettings);
            const complexd seen(c.internal + r, c.reactance);
            const complexd voltage =
                c.kind == SourceKind::Current ? complexd(c.internal, 0.0) : complexd(1.0, 0.0);
            std::vector<complexd> currents(m.Unknowns(), complexd(0.0, 1e-9));
            const complexd exact = voltage / seen;
            // Rounded in a direction of its own, or each part to its size.
            currents[5] = c.internal != 0.0
                              ? exact * (1.0 + kEps * complexd(std::cos(theta), std::sin(theta)))
                              : complexd(exact.real() * (1.0 + kEps * std::cos(theta)),
                                         exact.imag() * (1.0 + kEps * std::sin(theta)));
            const auto ports = static_cast<std::uint16_t>(m.Unknowns());
            const bool kept = InputPowerResolved(m.wires, ports, currents.data(), 1e6, bound, true);
            const double formed = (voltage / currents[5]).real() - c.internal;
            if (kept) {
                EXPECT_NEAR(formed, r, 0.1 * r) << "kept " << formed;
            }
            const double rounding =
                c.internal == 0.0 ? bound : kSegments * kEps * c.internal + kEps * std::abs(seen);
            if (r > 1e3 * std::max(rounding, bound)) {
                EXPECT_TRUE(kept) << "formed " << formed;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, FormedResistance,
                         ::testing::Values(
                             // The 1 m dipole at 1 kHz, its 2.2e-9 ohm 1.05 times n eps |Zs|.
                             FormedResistanceCase{"current source on a 1 m dipole at 1 kHz",
                                                  SourceKind::Current,
                                                  1e6,
                                                  -3e7,
                                                  {2.2e-9, 5e-9, 2e-8, 1e-7, 1e-6, 1e-4, 1.0}},
                             FormedResistanceCase{"current source on a 0.1 m dipole at 10 kHz",
                                                  SourceKind::Current,
                                                  1e6,
                                                  -6e8,
                                                  {2.2e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-3, 1.0}},
                             FormedResistanceCase{"current source on a half-wave dipole",
                                                  SourceKind::Current,
                                                  1e6,
                                                  40.0,
                                                  {1e-9, 1e-8, 73.0}},
                             FormedResistanceCase{"voltage source behind 50 ohm on a short dipole",
                                                  SourceKind::Voltage,
                                                  50.0,
                                                  -6e8,
                                                  {1e-9, 1e-7, 1e-6, 1e-4}},
                             // Nothing is formed beside a source without internal impedance: a
                             // resistance a thousand times the model's bound is kept however
                             // large the reactance.
                             FormedResistanceCase{"voltage source on a short dipole",
                                                  SourceKind::Voltage,
                                                  0.0,
                                                  -6e8,
                                                  {2e-12, 2e-9, 1e-6}}),
                         [](const ::testing::TestParamInfo<FormedResistanceCase>& info) {
                             return testsupport::TestNamePart(info.param.name);
                         });

// ---------------------------------------------------------------------------
// The error of the far-field sphere's integral
// ---------------------------------------------------------------------------

// Patterns |E|^2 of known integral over the sphere (or the upper half), on
// grids that resolve their lobes (three steps or more across the half-power
// width), of 1 to 45 degrees: the estimate (SphereIntegrationError) is never
// below the true error of the grid's integral, and on the default 5 degree
// grid it is below 5 % of the power, so that it cannot hide a circuit's
// power many times the sphere's.
struct SpherePattern {
    const char* name;
    std::function<double(double theta, double phi)> density;
    double integral;   // over theta in [0, thetaStop], phi in [0, 2 pi]
    double thetaStop;  // pi or pi / 2
    double lobe;       // the narrowest half-power width, degrees
};

// The integral of `density` over a grid of `degrees` from theta 0 to
// `thetaStop` and phi 0 to 360 degrees (IntegrateFarFieldPower), and its
// estimated error (SphereIntegrationError).
std::pair<double, double> GridIntegral(const std::function<double(double, double)>& density,
                                       double thetaStop, double degrees)
{
    const double step = degrees * std::numbers::pi / 180.0;
    const auto phiCount = static_cast<std::uint16_t>(std::lround(360.0 / degrees) + 1);
    const auto thetaCount = static_cast<std::uint16_t>(std::lround(thetaStop / step) + 1);
    std::vector<complexd> ePhi(std::size_t{phiCount} * thetaCount);
    std::vector<complexd> eTheta(ePhi.size());
    std::vector<const complexd*> phiRows(phiCount);
    std::vector<const complexd*> thetaRows(phiCount);
    for (std::uint16_t p = 0; p < phiCount; ++p) {
        for (std::uint16_t t = 0; t < thetaCount; ++t) {
            const double d = density(t * step, p * step);
            // Split between the two components, as a field has it.
            ePhi[std::size_t{p} * thetaCount + t] = complexd(0.0, std::sqrt(0.25 * d));
            eTheta[std::size_t{p} * thetaCount + t] = complexd(std::sqrt(0.75 * d), 0.0);
        }
        phiRows[p] = ePhi.data() + std::size_t{p} * thetaCount;
        thetaRows[p] = eTheta.data() + std::size_t{p} * thetaCount;
    }
    const double integral = IntegrateFarFieldPower(phiRows.data(), thetaRows.data(), phiCount,
                                                   thetaCount, step, 0.0, step);
    return {integral, SphereIntegrationError(phiRows.data(), thetaRows.data(), phiCount, thetaCount,
                                             step, 0.0, step, integral)};
}

TEST(SphereIntegrationError, NeverBelowTheTrueError)
{
    const double pi = std::numbers::pi;
    const std::vector<SpherePattern> patterns = {
        {"isotropic", [](double, double) { return 1.0; }, 4.0 * pi, pi, 360.0},
        {"short dipole", [](double t, double) { return std::pow(std::sin(t), 2); }, 8.0 * pi / 3.0,
         pi, 90.0},
        {"small loop in the x-z plane",
         [](double t, double p) { return 1.0 - std::pow(std::sin(t) * std::sin(p), 2); },
         8.0 * pi / 3.0, pi, 90.0},
        {"cardioid to the fourth",
         [](double t, double) { return std::pow(0.5 + 0.5 * std::cos(t), 4); }, 4.0 * pi / 5.0, pi,
         94.0},
        {"beam of cos^20 over a ground", [](double t, double) { return std::pow(std::cos(t), 20); },
         2.0 * pi / 21.0, pi / 2.0, 29.5},
        {"vertical dipole over a ground", [](double t, double) { return std::pow(std::sin(t), 2); },
         4.0 * pi / 3.0, pi / 2.0, 90.0},
        {"vertical loop over a ground",
         [](double t, double p) { return 1.0 - std::pow(std::sin(t) * std::sin(p), 2); },
         4.0 * pi / 3.0, pi / 2.0, 90.0}};
    for (const SpherePattern& pattern : patterns) {
        for (double degrees : {1.0, 2.0, 3.0, 5.0, 6.0, 9.0, 10.0, 15.0, 18.0, 30.0, 45.0}) {
            if (degrees > pattern.lobe / 3.0)
                continue;
            SCOPED_TRACE(testing::Message() << pattern.name << ", " << degrees << " degrees");
            const auto [integral, estimate] =
                GridIntegral(pattern.density, pattern.thetaStop, degrees);
            EXPECT_GE(estimate, std::abs(integral - pattern.integral))
                << "integral " << integral << ", exact " << pattern.integral;
            if (degrees == 5.0) {
                EXPECT_LT(estimate, 0.05 * pattern.integral);
            }
        }
    }
}

// Held out: dipole-like patterns (a + b z + c x + d y)^2 of coefficients
// drawn by a fixed seed, over the sphere and the upper half, whose
// integrals are 4 pi (a^2 + (b^2 + c^2 + d^2) / 3) and
// 2 pi a^2 + 2 pi a b + 2 pi (b^2 + c^2 + d^2) / 3.
TEST(SphereIntegrationErrorHeldOut, DrawnPatternsNeverBelowTheTrueError)
{
    const double pi = std::numbers::pi;
    std::mt19937 draw(119);
    std::uniform_real_distribution<double> coefficient(-1.0, 1.0);
    for (int k = 0; k < 24; ++k) {
        const double a = coefficient(draw), b = coefficient(draw), c = coefficient(draw),
                     d = coefficient(draw);
        const bool half = k % 2 == 1;
        const double squares = b * b + c * c + d * d;
        const double exact =
            half ? 2.0 * pi * (a * a + a * b + squares / 3.0) : 4.0 * pi * (a * a + squares / 3.0);
        const auto density = [=](double t, double p) {
            const double value =
                a + b * std::cos(t) + c * std::sin(t) * std::cos(p) + d * std::sin(t) * std::sin(p);
            return value * value;
        };
        for (double degrees : {1.5, 2.5, 4.5, 7.5, 11.25, 22.5}) {
            SCOPED_TRACE(testing::Message() << a << " " << b << " " << c << " " << d
                                            << (half ? " half, " : " whole, ") << degrees);
            const auto [integral, estimate] = GridIntegral(density, half ? pi / 2.0 : pi, degrees);
            EXPECT_GE(estimate, std::abs(integral - exact)) << integral << " against " << exact;
        }
    }
}

// Whether the far-field step holds input minus loss to the sphere
// (CircuitPowerInDoubt), on solved models in free space: not where the
// model loses nothing and every source's resistance lies far above its
// bound (a half-wave dipole, a pair of them, a current source at 1 MHz),
// where the sphere can change no verdict: there the input power is the
// power the currents radiate, well within the 5 % the test allows; but
// where the structure takes power (a load) or a source's resistance lies
// within 20 times its bound (a current source's 1e6 ohm beside a 1 m
// dipole at 10 and 15 kHz, whose input power is 4 and 10 times its
// rounding).
struct DoubtCase {
    const char* name;
    int dipoles;        // 1 m apart along x, each fed at its middle
    double length;      // m
    double frequency;   // Hz
    std::int32_t kind;  // SourceKind
    double internal;    // ohms
    double load;        // ohms in series at the first dipole's middle; 0: none
    bool doubt;
};

class CircuitPowerDoubt : public ::testing::TestWithParam<DoubtCase> {
protected:
    void SetUp() override { InitEngineConstants(); }
    SettingsGuard settings;
};

TEST_P(CircuitPowerDoubt, HeldToTheSphereOnlyWhereItCanChangeTheVerdict)
{
    const DoubtCase& c = GetParam();
    UseFreeSpaceRun(c.frequency);
    AppSettings.TakeLoads = 1;
    constexpr std::uint16_t kSegments = 11;
    Model m;
    for (int k = 0; k < c.dipoles; ++k) {
        const double x = static_cast<double>(k);
        Wire* w =
            m.Add(MakeLinear({x, 0, -0.5 * c.length}, {x, 0, 0.5 * c.length}, kSegments, 1e-3));
        AddSource(*w, kSegments / 2, c.kind, 1.0, 0.0, LoadKind::ResistanceReactance, c.internal,
                  0.0);
        if (k == 0 && c.load != 0.0) {
            auto load = std::make_unique<WireLoad>();
            load->Kind = LoadKind::SeriesRL;
            load->R = c.load;
            w->SetLoad(std::move(load), kSegments / 2);
        }
    }
    const Solution solved = Solve(m);
    ASSERT_TRUE(solved.status.Ok());
    const auto ports = static_cast<std::uint16_t>(m.Unknowns());
    const double bound = ModelResistanceBound(m.wires, m.junctions, m.contacts, AppSettings);
    const InputResolution verdict =
        JudgeSolution(m.wires, ports, solved.currents.data(), c.frequency, bound, AppSettings);
    // An input power withheld for its rounding (too few times above it to
    // form figures from) is one the check doubts too.
    if (!verdict.inputPower) {
        EXPECT_TRUE(c.doubt) << "input power withheld where the check is skipped";
    }
    double input = 0.0;
    double loss = 0.0;
    PowerBudget(m.wires, ports, solved.currents.data(), c.frequency, input, loss, AppSettings);
    const bool doubt = CircuitPowerInDoubt(verdict, input, loss);
    EXPECT_EQ(doubt, c.doubt) << "input " << input << " W, rounding " << verdict.inputNoise
                              << " W, loss " << loss << " W";
    if (!doubt) {
        // The test skipped would have found nothing.
        const RadiationSummary sphere = Radiation(m, solved.currents);
        EXPECT_FALSE(RadiatedPowerHeldToSphere(input, sphere.power, 0.0,
                                               sphere.power * sphere.directivity, true))
            << input << " W against the sphere's " << sphere.power << " W";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Models, CircuitPowerDoubt,
    ::testing::Values(DoubtCase{"half-wave dipole", 1, 1.0, 1.5e8, SourceKind::Voltage, 0.0, 0.0,
                                false},
                      DoubtCase{"pair of half-wave dipoles", 2, 1.0, 1.5e8, SourceKind::Voltage,
                                50.0, 0.0, false},
                      DoubtCase{"1 m dipole on a current source at 1 MHz", 1, 1.0, 1e6,
                                SourceKind::Current, 1e6, 0.0, false},
                      DoubtCase{"1 m dipole on a current source at 50 kHz", 1, 1.0, 5e4,
                                SourceKind::Current, 1e6, 0.0, false},
                      DoubtCase{"1 m dipole on a current source at 15 kHz", 1, 1.0, 1.5e4,
                                SourceKind::Current, 1e6, 0.0, true},
                      DoubtCase{"1 m dipole on a current source at 10 kHz", 1, 1.0, 1e4,
                                SourceKind::Current, 1e6, 0.0, true},
                      DoubtCase{"half-wave dipole with a load", 1, 1.0, 1.5e8, SourceKind::Voltage,
                                0.0, 10.0, true},
                      DoubtCase{"pair of half-wave dipoles with a load", 2, 1.0, 1.5e8,
                                SourceKind::Voltage, 50.0, 1e-3, true}),
    [](const ::testing::TestParamInfo<DoubtCase>& info) {
        return testsupport::TestNamePart(info.param.name);
    });

// Held out: dipoles of sizes, frequencies and sources drawn by a seed of
// their own (0.1 to 10 m, at most a wavelength long, 1 kHz to 300 MHz,
// voltage or current sources): wherever the test is skipped, the sphere
// agrees with the input power.
TEST(CircuitPowerDoubtHeldOut, DrawnDipolesSkippedOnlyWhereTheSphereAgrees)
{
    InitEngineConstants();
    SettingsGuard settings;
    std::mt19937 draw(20261217);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int k = 0; k < 12; ++k) {
        const double frequency = 1e3 * std::pow(3e5, unit(draw));
        const double lambda = 299792458.0 / frequency;
        const double length = std::min(0.1 * std::pow(100.0, unit(draw)), lambda);
        const bool current = unit(draw) < 0.5;
        SCOPED_TRACE(testing::Message() << length << " m at " << frequency << " Hz, "
                                        << (current ? "current" : "voltage") << " source");
        UseFreeSpaceRun(frequency);
        Model m;
        Wire* w = m.Add(MakeLinear({0, 0, -0.5 * length}, {0, 0, 0.5 * length}, 11, 1e-4 * length));
        AddSource(*w, 5, current ? SourceKind::Current : SourceKind::Voltage, 1.0, 0.0,
                  LoadKind::ResistanceReactance, current ? 1e6 : 0.0, 0.0);
        const Solution solved = Solve(m);
        ASSERT_TRUE(solved.status.Ok());
        const auto ports = static_cast<std::uint16_t>(m.Unknowns());
        const double bound = ModelResistanceBound(m.wires, m.junctions, m.contacts, AppSettings);
        const InputResolution verdict =
            JudgeSolution(m.wires, ports, solved.currents.data(), frequency, bound, AppSettings);
        double input = 0.0;
        double loss = 0.0;
        PowerBudget(m.wires, ports, solved.currents.data(), frequency, input, loss, AppSettings);
        if (!verdict.inputPower || CircuitPowerInDoubt(verdict, input, loss))
            continue;
        const RadiationSummary sphere = Radiation(m, solved.currents);
        EXPECT_FALSE(RadiatedPowerHeldToSphere(input, sphere.power, 0.0,
                                               sphere.power * sphere.directivity, true))
            << input << " W against the sphere's " << sphere.power << " W";
    }
}

}  // namespace
