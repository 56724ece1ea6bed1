// FarFieldPattern (and FarFieldPoint through it) regroups the per-basis sums
// by sample point and steps the phase along straight wires by products; its
// field must be FarFieldPointPerBasis's to rounding in every environment,
// with whole bases, junction and contact halves, straight and curved wires.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine_test_support.h"
#include "model/Helix.h"

namespace {

using namespace enginetest;

struct PatternCase {
    const char* name;
    std::int32_t environment;  // 0 free space, 1 perfect ground, 2 real ground, 3 substrate
    double groundZ;
};

const PatternCase kPatternCases[] = {
    {"free space", 0, 0.0},
    {"perfect ground below the plane z = 0", 1, -0.15},
    {"real ground", 2, 0.0},
    {"substrate with a wire on its surface", 3, 0.0},
};

// A wire lying on the surface (substrate only), a grounded vertical with a
// joined sloping wire, a long straight wire (many phase steps), a helix
// (curved: a phase per sample).
void Build(Model& m, double groundZ, bool onSurface)
{
    if (onSurface)
        m.Add(MakeLinear({0.3, 0.5, 0.0}, {0.8, 0.6, 0.0}, 6, 1e-3));
    m.Add(MakeLinear({0, 0, groundZ}, {0, 0, groundZ + 0.4}, 7, 1e-3));
    m.Add(MakeLinear({0, 0, groundZ + 0.4}, {0.3, 0.1, groundZ + 0.6}, 5, 1e-3));
    m.Add(MakeLinear({-1.0, 0.5, 0.3}, {2.0, -0.4, 0.9}, 120, 1e-3));
    auto h = std::make_unique<Helix>();
    h->SetSectionAndMaterial(30, SectionKind::Circular, 1e-3, 0.0, 0.0, 1.0, 1.0, 0.0);
    h->SetByStartEndRadiusTurns(0.5, -0.3, 0.2, 0.6, -0.2, 0.8, 0.07, 3.0, 0.0, true);
    m.Add(std::move(h));
    m.wires.BuildGroundConnections(m.contacts);
}

TEST(FarFieldPattern, EqualsThePerBasisSumToRounding)
{
    for (const PatternCase& c : kPatternCases) {
        SCOPED_TRACE(c.name);
        SettingsGuard guard;
        UseFreeSpaceRun(300e6);
        AppSettings.EnvironmentKind = c.environment;
        AppSettings.GroundZ = c.groundZ;
        AppSettings.GroundEpsR = 13.0;
        AppSettings.GroundMuR = 1.0;
        AppSettings.GroundConductivity = 0.005;
        AppSettings.HostEpsR = c.environment == 3 ? 4.0 : 1.0;
        AppSettings.FarFieldDistance = 10.0;
        AppSettings.FarFieldOrigin = {0.1, -0.2, 0.05};
        InitEngineConstants();
        FarFieldParams.FarFieldIntegrand = nullptr;
        Model m;
        Build(m, c.groundZ, c.environment == 3);
        ASSERT_EQ(m.junctions.Count(), 1u);
        ASSERT_GE(m.contacts.Count(), 1u);
        std::vector<complexd> currents(m.Unknowns());
        for (std::size_t i = 0; i < currents.size(); ++i)
            currents[i] = complexd(std::cos(0.37 * i), 0.5 * std::sin(0.11 * i * i)) * 1e-3;

        const FarFieldPattern pattern(m.wires, m.junctions, m.contacts, currents.data(),
                                      AppSettings);
        std::vector<complexd> point, regrouped;
        for (int p = 0; p < 72; p += 7)
            for (int t = 0; t <= 36; t += 3) {
                const double phi = p * kPi / 36.0, theta = t * kPi / 36.0;
                complexd a, b, x, y;
                FarFieldPointPerBasis(m.wires, m.junctions, m.contacts, currents.data(), phi, theta,
                                      a, b, AppSettings);
                pattern.Point(phi, theta, x, y);
                complexd single[2];
                FarFieldPoint(m.wires, m.junctions, m.contacts, currents.data(), phi, theta,
                              single[0], single[1], AppSettings);
                EXPECT_EQ(single[0], x);
                EXPECT_EQ(single[1], y);
                point.insert(point.end(), {a, b});
                regrouped.insert(regrouped.end(), {x, y});
            }
        double peak = 0.0, worst = 0.0;
        for (const complexd& e : point)
            peak = std::max(peak, std::abs(e));
        for (std::size_t i = 0; i < point.size(); ++i)
            worst = std::max(worst, std::abs(regrouped[i] - point[i]));
        EXPECT_GT(peak, 1e-6);
        EXPECT_LT(worst / peak, 1e-12);
    }
}

// A straight run is summed in interleaved chains a fixed number of samples
// wide: runs shorter than one block, ending on a block's edge, one past it,
// and long ones (with and without the image ray) all keep the per-basis sum.
TEST(FarFieldPattern, StraightRunsOfEveryLengthKeepThePerBasisSum)
{
    struct RunCase {
        std::uint16_t unknowns;  // 2 unknowns + 1 samples on the run
        std::int32_t environment;
    };
    const RunCase cases[] = {{1, 0}, {3, 0}, {4, 1}, {7, 0}, {8, 1}, {11, 0}, {90, 1}};
    for (const RunCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.unknowns << " unknowns, environment " << c.environment);
        SettingsGuard guard;
        UseFreeSpaceRun(300e6);
        AppSettings.EnvironmentKind = c.environment;
        AppSettings.GroundZ = -0.2;
        AppSettings.FarFieldDistance = 10.0;
        AppSettings.FarFieldOrigin = {0.0, 0.0, 0.0};
        InitEngineConstants();
        FarFieldParams.FarFieldIntegrand = nullptr;
        Model m;
        const double length = 0.06 * (c.unknowns + 1);
        m.Add(MakeLinear({0.1, -0.2, 0.3},
                         {0.1 + 0.8 * length, -0.2 + 0.36 * length, 0.3 + 0.48 * length},
                         c.unknowns, 1e-3));
        std::vector<complexd> currents(m.Unknowns());
        for (std::size_t i = 0; i < currents.size(); ++i)
            currents[i] = complexd(1.0 + 0.3 * std::cos(0.7 * i), 0.4 * std::sin(0.9 * i));

        const FarFieldPattern pattern(m.wires, m.junctions, m.contacts, currents.data(),
                                      AppSettings);
        double peak = 0.0, worst = 0.0;
        for (int p = 0; p < 72; p += 5)
            for (int t = 0; t <= 36; t += 4) {
                const double phi = p * kPi / 36.0, theta = t * kPi / 36.0;
                complexd a, b, x, y;
                FarFieldPointPerBasis(m.wires, m.junctions, m.contacts, currents.data(), phi, theta,
                                      a, b, AppSettings);
                pattern.Point(phi, theta, x, y);
                peak = std::max({peak, std::abs(a), std::abs(b)});
                worst = std::max({worst, std::abs(x - a), std::abs(y - b)});
            }
        EXPECT_GT(peak, 1e-3);
        EXPECT_LT(worst / peak, 1e-13);
    }
}

}  // namespace
