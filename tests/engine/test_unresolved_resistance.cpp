// The input resistance a solve resolves: below UnresolvedResistanceBound a
// source's resistance is rounding noise, above it it carries its digits.
// Checked on both sides against the resistance the far field gives
// (radiated power / |I|^2), which sums |E|^2 and loses no digit to the
// cancellation inside the elements.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "engine/InputJudgement.h"
#include "engine/engine_test_support.h"
#include "model/Circle.h"
#include "support/TestNames.h"

namespace {

using namespace enginetest;

struct ResolutionCase {
    const char* name;
    bool loop;  // a loop of radius 0.1 m, else a dipole of 1 m; wire radius 1 mm
    std::uint16_t segments;
    double frequency;  // Hz
    bool resolved;     // the resistance carries its digits
};

class UnresolvedResistanceTest : public ::testing::TestWithParam<ResolutionCase> {
protected:
    void SetUp() override { InitEngineConstants(); }
    SettingsGuard settings;
};

// Resolved: the solve's resistance within 2 % of the far field's. Not
// resolved: more than 10 % off (a small loop's comes out 10^4 to 10^8 times
// too large, or negative; a thin-segmented dipole at 100 Hz 40 % low).
TEST_P(UnresolvedResistanceTest, BoundSeparatesNoiseFromDigits)
{
    const ResolutionCase& c = GetParam();
    UseFreeSpaceRun(c.frequency);
    AppSettings.FarFieldDistance = 1000.0;
    Model m;
    if (c.loop) {
        auto w = std::make_unique<Circle>();
        w->SetSectionAndMaterial(c.segments, SectionKind::Circular, 1e-3, 0.0, 0.0, 1.0, 1.0, 0.0);
        w->SetByCenterRadiusAngles(0.0, 0.0, 0.0, 0.1, 0.0, 0.0, 0.0, true);
        AddVoltageSource(*m.Add(std::move(w)), 0);
    } else {
        AddVoltageSource(*m.Add(MakeLinear({0, 0, -0.5}, {0, 0, 0.5}, c.segments, 1e-3)),
                         c.segments / 2);
    }
    const Solution s = Solve(m);
    ASSERT_TRUE(s.status.Ok());
    const complexd z = s.zin.at(0);
    const double farField = Radiation(m, s.currents).power / std::norm(1.0 / z);
    const double bound = UnresolvedResistanceBound(m.Unknowns(), std::sqrt(kMu0 / kEpsilon0));
    SCOPED_TRACE(testing::Message()
                 << "R " << z.real() << ", far field " << farField << ", bound " << bound);
    EXPECT_EQ(ResistanceResolved(z.real(), bound, true), c.resolved);
    if (c.resolved)
        EXPECT_NEAR(z.real(), farField, 0.02 * farField);
    else
        EXPECT_GT(std::abs(z.real() - farField), 0.1 * farField);
}

INSTANTIATE_TEST_SUITE_P(
    Models, UnresolvedResistanceTest,
    ::testing::Values(ResolutionCase{"loop 96 at 1 kHz", true, 96, 1e3, false},
                      ResolutionCase{"loop 96 at 5 kHz", true, 96, 5e3, false},
                      ResolutionCase{"loop 96 at 100 kHz", true, 96, 1e5, false},
                      ResolutionCase{"loop 96 at 1 MHz", true, 96, 1e6, true},
                      ResolutionCase{"loop 96 at 10 MHz", true, 96, 1e7, true},
                      ResolutionCase{"loop 12 at 300 kHz", true, 12, 3e5, true},
                      ResolutionCase{"loop 400 at 1 MHz", true, 400, 1e6, true},
                      ResolutionCase{"dipole 101 at 100 Hz", false, 101, 100.0, false},
                      ResolutionCase{"dipole 101 at 1 kHz", false, 101, 1e3, true},
                      ResolutionCase{"dipole 11 at 100 Hz", false, 11, 100.0, true},
                      ResolutionCase{"dipole 41 at 150 MHz", false, 41, 1.5e8, true}),
    [](const ::testing::TestParamInfo<ResolutionCase>& info) {
        return testsupport::TestNamePart(info.param.name);
    });

// The bound itself: eps eta n^2 / 4; a resistance at it or below, not
// finite, the zero-current figure, or negative in a passive model carries no
// digit; a negative one above it in a model of several sources (a port that
// gives power back) does.
TEST(UnresolvedResistance, BoundAndSign)
{
    const double eps = std::numeric_limits<double>::epsilon();
    EXPECT_DOUBLE_EQ(UnresolvedResistanceBound(96, 376.73), eps * 376.73 * 96.0 * 96.0 / 4.0);
    const double b = 1e-10;
    EXPECT_FALSE(ResistanceResolved(b, b, true));
    EXPECT_TRUE(ResistanceResolved(std::nextafter(b, 1.0), b, true));
    EXPECT_FALSE(ResistanceResolved(-1.0, b, true));
    EXPECT_TRUE(ResistanceResolved(-1.0, b, false));
    EXPECT_FALSE(ResistanceResolved(-0.5 * b, b, false));
    EXPECT_FALSE(ResistanceResolved(std::numeric_limits<double>::quiet_NaN(), b, false));
    EXPECT_FALSE(ResistanceResolved(std::numeric_limits<double>::infinity(), b, false));
    // A source without current: no resistance, however large the figure.
    EXPECT_FALSE(ResistanceResolved(kZeroCurrentImpedance, b, false));
    EXPECT_TRUE(ResistanceResolved(std::nextafter(kZeroCurrentImpedance, 0.0), b, false));
}

}  // namespace
