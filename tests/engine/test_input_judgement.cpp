// Whether a solution's input power carries a digit (InputPowerResolved): the
// far-field step writes an input power of 0 where it does not. Checked on both
// sides of the bound, for the sign a passive model cannot have, and for
// models of two sources or with a load of negative resistance, where the
// sign says nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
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

}  // namespace
