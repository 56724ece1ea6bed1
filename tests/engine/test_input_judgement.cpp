// Whether a solution's input power carries a digit (InputPowerResolved): the
// far-field step writes an input power of 0 where it does not. Checked on both
// sides of the bound, for the sign a passive model cannot have, and for
// models of two sources or with a load of negative resistance, where the
// sign says nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "engine/InputJudgement.h"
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

// The loop driven by 1 A (every one of its unknowns carries it): the input
// power carries the rounding the solve leaves in the input resistance, up
// to a fifth of the bound (the largest error measured, 0.052 eps eta n^2,
// UnresolvedResistanceBound), of either sign, and the relative rounding of
// a sum of n terms. Where the judgement keeps input minus loss, it lies
// within a factor of 2 of the theory; where the theory's radiated power is
// ten times the noise the judgement counts, it is kept.
void ExpectRadiatedPowerAsTheory(const LoopCase& c)
{
    SCOPED_TRACE(c.name);
    SettingsGuard settings;
    AppSettings.SizeThreshold = 4000;
    const double bound = UnresolvedResistanceBound(kLoopSegments, std::sqrt(kMu0 / kEpsilon0));
    const std::vector<complexd> currents(kLoopSegments, complexd(1.0, 0.0));
    const auto ports = static_cast<std::uint16_t>(kLoopSegments);
    const double rr = RadiationResistance(c);
    const double loss = LossResistance(c);
    const double precision = PowerPrecision(kLoopSegments, AppSettings);
    for (double error : {0.2, -0.2, 0.0}) {
        const double rounding = precision * (rr + 2.0 * loss);
        const double input = rr + loss + error * bound + (error >= 0.0 ? rounding : -rounding);
        const double noise =
            RadiatedPowerNoise(currents.data(), ports, bound, precision, input, loss);
        const bool kept = RadiatedPowerResolved(input, loss, noise);
        if (kept) {
            EXPECT_GT(input - loss, 0.5 * rr) << input << " - " << loss << ", error " << error;
            EXPECT_LT(input - loss, 2.0 * rr) << input << " - " << loss << ", error " << error;
        }
        if (rr > 10.0 * noise) {
            EXPECT_TRUE(kept) << "Rr " << rr << ", noise " << noise;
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

}  // namespace
