// The sphere quadrature sized as the far-field step sizes it (JudgingSphereOf,
// SphereRuleShapeOf, SphereLevelsWithin within SpherePointBudget), over the
// far field of a few short current elements (FarFieldPattern): a ground
// plane from 10 wavelengths below the elements to 10 above z = 0, and
// elements strewn over up to 200 wavelengths over a real ground and in free
// space (where lossy lines make the radiated power the sphere's). Each
// integral that says it converged lies within 1 % of a dense reference rule;
// those within the budget do converge. A rule sized about z = 0 instead of
// the ground plane, or sized to less than the structure, aliases the lobes
// it cannot hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/FarField.h"
#include "engine/InputJudgement.h"
#include "engine/SphereQuadrature.h"
#include "engine/engine_test_support.h"

namespace sphere_sizes {

using namespace enginetest;

constexpr double kLight = 299792458.0;
constexpr double kFrequency = 300e6;

struct SizeCase {
    const char* name;
    std::int32_t environment;  // 0 free space, 1 perfect ground, 2 real ground, 3 substrate
    double groundZ;            // the ground plane's height, wavelengths
    double span;               // the elements' extent along x, wavelengths
    double low, high;          // the elements' heights, wavelengths
    int elements;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

const SizeCase kSizeCases[] = {
    // A perfect ground plane far below and far above the origin; the
    // elements stand 10 wavelengths over the sunk plane, and just over the
    // raised one.
    {"perfect ground 10 wavelengths below", 1, -10.0, 0.3, 0.0, 0.5, 3},
    {"perfect ground 3 wavelengths below", 1, -3.0, 0.3, 0.0, 0.5, 3},
    {"perfect ground at z = 0", 1, 0.0, 0.3, 0.1, 0.6, 3},
    {"perfect ground 3 wavelengths above", 1, 3.0, 0.3, 3.1, 3.6, 3},
    {"perfect ground 10 wavelengths above", 1, 10.0, 2.0, 10.1, 10.4, 4},
    // An infinite substrate of permittivity 1, 10 wavelengths thick: its
    // ground plane 10 wavelengths below its surface, where the elements lie.
    {"substrate 10 wavelengths thick", 3, -10.0, 0.3, 0.0, 0.05, 3},
    // Broadside lines of elements half a wavelength over average soil, and
    // in free space (lossy lines).
    {"20 wavelengths over real ground", 2, 0.0, 20.0, 0.5, 0.5, 5},
    {"100 wavelengths over real ground", 2, 0.0, 100.0, 0.5, 0.5, 6},
    {"200 wavelengths over real ground", 2, 0.0, 200.0, 0.5, 0.7, 6},
    {"200 wavelengths in free space", 0, 0.0, 200.0, -3.0, 3.0, 6},
};

// Short wires of 0.1 wavelength in 3 segments, their centres spread evenly
// over the span along x and drawn between the heights, each turned its
// own way, with drawn currents.
struct Elements {
    Model model;
    std::vector<complexd> currents;
    double radius = 0.0;  // the largest distance of an end (or its image) from their mean
};

void Strew(const SizeCase& c, double lambda, Elements& e)
{
    std::mt19937 draw(5077);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double tilt = kPi * unit(draw);
    const double turn = 2.0 * kPi * unit(draw);
    const V3 half{0.05 * lambda * std::sin(tilt) * std::cos(turn),
                  0.05 * lambda * std::sin(tilt) * std::sin(turn), 0.05 * lambda * std::cos(tilt)};
    for (int n = 0; n < c.elements; ++n) {
        const double s = c.elements == 1 ? 0.5 : static_cast<double>(n) / (c.elements - 1);
        const V3 centre{(s - 0.5) * c.span * lambda, (unit(draw) - 0.5) * 0.2 * lambda,
                        (c.low + (c.high - c.low) * unit(draw)) * lambda};
        e.model.Add(MakeLinear({centre[0] - half[0], centre[1] - half[1], centre[2] - half[2]},
                               {centre[0] + half[0], centre[1] + half[1], centre[2] + half[2]}, 3,
                               1e-4 * lambda));
    }
    // The ends and, over a ground, their images in the plane.
    std::vector<V3> ends;
    for (const Wire* w = e.model.wires.Head(); w != nullptr; w = w->Next)
        for (const double t : {w->T0, w->T1}) {
            double x, y, z, dx, dy, dz;
            w->PointTangentAt(t, x, y, z, dx, dy, dz);
            ends.push_back({x, y, z});
            if (c.environment != 0)
                ends.push_back(Mirror({x, y, z}, c.environment == 2 ? 0.0 : c.groundZ * lambda));
        }
    V3 mean{};
    for (const V3& p : ends)
        for (std::size_t k = 0; k < 3; ++k)
            mean[k] += p[k] / static_cast<double>(ends.size());
    for (const V3& p : ends)
        e.radius = std::max(e.radius, std::hypot(p[0] - mean[0], p[1] - mean[1], p[2] - mean[2]));
    e.currents.resize(e.model.Unknowns());
    for (complexd& i : e.currents)
        i = std::polar(1.0, 0.1 * unit(draw));
}

// The settings of the case's environment at kFrequency.
void UseEnvironment(const SizeCase& c, double lambda)
{
    UseFreeSpaceRun(kFrequency);
    AppSettings.EnvironmentKind = c.environment;
    AppSettings.GroundZ = c.groundZ * lambda;
    AppSettings.SlabThickness = -c.groundZ * lambda;
    AppSettings.GroundEpsR = 13.0;
    AppSettings.GroundMuR = 1.0;
    AppSettings.GroundConductivity = 0.005;
    AppSettings.FarFieldDistance = 1000.0;
    AppSettings.FarFieldOrigin = {0.0, 0.0, 0.0};
    InitEngineConstants();
    FarFieldParams.FarFieldIntegrand = nullptr;
}

// |E-phi|^2 + |E-theta|^2 of `pattern` over a rule's directions.
SphereDensities DensitiesOf(const FarFieldPattern& pattern)
{
    return [&pattern](const SphereRule& rule, std::vector<double>& out) {
        for (std::size_t r = 0; r < rule.theta.size(); ++r)
            for (std::size_t j = 0; j < rule.phiCount; ++j) {
                complexd ePhi, eTheta;
                pattern.Point(rule.Phi(j), rule.theta[r], ePhi, eTheta);
                out[r * rule.phiCount + j] = std::norm(ePhi) + std::norm(eTheta);
            }
        return true;
    };
}

class SphereSizes : public ::testing::TestWithParam<SizeCase> {
protected:
    SettingsGuard settings;
};

TEST_P(SphereSizes, ConvergedIntegralsHoldToADenseRule)
{
    const SizeCase& c = GetParam();
    const double lambda = kLight / kFrequency;
    UseEnvironment(c, lambda);
    Elements e;
    Strew(c, lambda, e);
    const FarFieldPattern pattern(e.model.wires, e.model.junctions, e.model.contacts,
                                  e.currents.data(), AppSettings);
    const SphereDensities densities = DensitiesOf(pattern);

    const JudgingSphere judging = JudgingSphereOf(e.model.wires, kFrequency, AppSettings);
    const SphereRuleShape shape = SphereRuleShapeOf(judging, kFrequency, AppSettings);
    const int levels = SphereLevelsWithin(shape, kSphereMaxLevel, SpherePointBudget(0));
    ASSERT_GE(levels, 2) << "degree " << shape.degree;
    SphereIntegral result;
    ASSERT_TRUE(IntegrateOverSphere(shape, kSphereTolerance, 0.0, levels, densities, result));

    // The reference: a rule sized from the elements alone, a fifth above
    // k R of the sphere about them (and their image) and 20 more, in both
    // directions, and six more nodes on every panel near a real ground's
    // horizon.
    SphereRuleShape dense = shape;
    dense.degree = static_cast<int>(1.2 * (2.0 * kPi / lambda) * e.radius) + 20;
    dense.azimuthDegree = dense.degree;
    const SphereRule rule = MakeSphereRule(dense, 2);
    std::vector<double> values(rule.Points());
    ASSERT_TRUE(densities(rule, values));
    const double reference = IntegrateOnRule(rule, values);
    ASSERT_GT(reference, 0.0);

    // Every case fits the budget, so each must converge; a converged value
    // must hold to the reference.
    EXPECT_TRUE(result.converged) << "level " << result.level << ", error " << result.error
                                  << " of " << result.value;
    if (result.converged) {
        EXPECT_NEAR(result.value, reference, 0.01 * reference) << "level " << result.level;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SphereSizes, ::testing::ValuesIn(kSizeCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

// The point budget: a structure 2,000 wavelengths across over a real ground
// fits no two rules within the floor of the budget (the far-field step then
// leaves its integral unconverged), nor within that of a half-degree output
// grid, while one of 200 wavelengths fits every level; a fine output grid of
// 2,000 by 2,000 directions raises the budget to its share.
TEST(SphereSizesBudget, LevelsWithinTheBudget)
{
    SphereRuleShape shape;
    shape.halfSpace = true;
    shape.horizonScale = 0.28;
    shape.degree = shape.azimuthDegree = BandDegree(kPi * 2000.0);
    EXPECT_LT(SphereLevelsWithin(shape, kSphereMaxLevel, SpherePointBudget(0)), 2);
    EXPECT_LT(SphereLevelsWithin(shape, kSphereMaxLevel, SpherePointBudget(181 * 721)), 2);
    shape.degree = shape.azimuthDegree = BandDegree(kPi * 200.0);
    EXPECT_EQ(SphereLevelsWithin(shape, kSphereMaxLevel, SpherePointBudget(0)), kSphereMaxLevel);
    EXPECT_EQ(SpherePointBudget(4000000), kSphereOutputGridShare * 4000000);
    // The count agrees with the rule made, level by level.
    shape.degree = shape.azimuthDegree = BandDegree(40.0);
    for (int level = 0; level < 3; ++level)
        EXPECT_EQ(SphereRulePoints(shape, level), MakeSphereRule(shape, level).Points());
}

}  // namespace sphere_sizes
