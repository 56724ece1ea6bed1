// One model's efficiency on every output grid, over every ground, as a user
// gets it (File > Import Wires > NEC, Run ALL): a tilted half-wave dipole
// whose lower end stands 0.05 wavelength above the ground, from 50 Hz to
// 300 MHz, in free space, over a perfect ground, over average and poor
// soil, fresh water and sea water. On a fine, a coarse, a partial grid, one
// cut and no grid card at all the efficiency is the same within 1 %, and
// within 1 % of a reference: the fine grid's own fields, integrated here by
// the trapezoid rule over half-degree steps (over sea water the vertical
// current's low-angle lobe lies within a degree of the horizon, where a
// grid sized to the structure alone missed 5 % of the power).
#include "deck_run_fixture.h"

#include "files/ResultFiles.h"
#include "files/WorkResultFiles.h"
#include "platform/BinaryIO.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace efficiency_grids {

constexpr double kPi = std::numbers::pi;
constexpr double kLight = 299792458.0;
constexpr int kDir = 6, kEff = 8;

struct Ground {
    const char* name;
    const char* card;  // GE and GN cards
    bool half;         // the upper half space only
};

const Ground kGrounds[] = {
    {"free space", "GE 0\n", false},
    {"perfect ground", "GE 1\nGN 1\n", true},
    {"average soil", "GE 1\nGN 2 0 0 0 13 0.005\n", true},
    {"poor soil", "GE 1\nGN 2 0 0 0 5 0.001\n", true},
    {"fresh water", "GE 1\nGN 2 0 0 0 80 0.001\n", true},
    {"sea water", "GE 1\nGN 2 0 0 0 80 5\n", true},
};

const double kFrequencies[] = {50.0, 1e4, 1e6, 14.2e6, 300e6};

struct Grid {
    const char* name;
    const char* whole;  // RP card over the whole sphere ("" for none)
    const char* half;   // over the upper half space
};

// The reference grid first: half a degree over the space the model
// radiates into.
const Grid kGrids[] = {
    {"half-degree", "RP 0 361 721 1000 0 0 0.5 0.5\n", "RP 0 181 721 1000 0 0 0.5 0.5\n"},
    {"10 by 15 degrees", "RP 0 19 25 1000 0 0 10 15\n", "RP 0 10 25 1000 0 0 10 15\n"},
    {"partial", "RP 0 5 7 1000 10 20 10 15\n", "RP 0 5 7 1000 10 20 10 15\n"},
    {"one cut", "RP 0 37 1 1000 0 0 5 0\n", "RP 0 19 1 1000 0 0 5 0\n"},
    {"no grid card", "", ""},
};

struct Case {
    Ground ground;
    double frequency;      // Hz
    double tilt = 30.0;    // degrees from the vertical
    double bottom = 0.05;  // wavelengths
};

std::string Deck(const Case& c, const Grid& grid)
{
    // A half wave tilted from the vertical in the x-z plane, its lower end
    // `bottom` wavelengths up, radius 1e-5 wavelength.
    const double lambda = kLight / c.frequency;
    const double half = 0.5 * lambda;
    const double bottom = c.bottom * lambda;
    const double tilt = c.tilt * kPi / 180.0;
    char geometry[256];
    std::snprintf(geometry, sizeof geometry, "GW 1 21 0 0 %.9g %.9g 0 %.9g %.9g\n", bottom,
                  half * std::sin(tilt), bottom + half * std::cos(tilt), 1e-5 * lambda);
    char frequency[64];
    std::snprintf(frequency, sizeof frequency, "FR 0 1 0 0 %.9g 0\n", c.frequency * 1e-6);
    return std::string("CM d\nCE\n") + geometry + c.ground.card + "EX 0 1 11 0 1 0\n" + frequency +
           (c.ground.half ? grid.half : grid.whole) + "EN\n";
}

class EfficiencyOnEveryGrid : public DeckRunTest, public ::testing::WithParamInterface<Case> {
protected:
    struct Figures {
        std::optional<double> dir, eff;
    };

    Figures Run(const std::string& deck)
    {
        QString failure;
        QStringList boxes;
        TForm_Main& w = RunAllOnDeckText(deck, failure, boxes);
        EXPECT_EQ(failure, "");
        const std::vector<QStringList> rows = GridRows(w);
        Figures f;
        if (rows.size() != 1 || rows[0].size() <= kEff) {
            ADD_FAILURE() << "no row";
            return f;
        }
        f.dir = GridNumber(rows[0][kDir]);
        f.eff = GridNumber(rows[0][kEff]);
        return f;
    }

    // The share by which the efficiency shown `eff` (with the directivity
    // `dir`, dBi, over the half-degree grid just run) differs from the
    // trapezoid integral of that grid's written fields: the efficiency is
    // proportional to the average density, the directivity's peak over it.
    static std::optional<double> ReferenceEfficiency(double dir, double eff, bool half)
    {
        const std::uint16_t thetaCount = half ? 181 : 361;
        const std::uint16_t phiCount = 721;
        std::vector<complexd> ePhi(std::size_t{phiCount} * thetaCount);
        std::vector<complexd> eTheta(ePhi.size());
        for (auto [name, data] :
             {std::pair{ResultFileName::Ephi, &ePhi}, std::pair{ResultFileName::Etheta, &eTheta}}) {
            std::ifstream file(WorkFolderFile(name), std::ios::binary);
            platform::BinaryReader in(file);
            if (!ReadComplexRecord(in, 0, phiCount, thetaCount, *data))
                return std::nullopt;
        }
        const double step = 0.5 * kPi / 180.0;
        double sum = 0.0;
        double peak = 0.0;
        for (std::size_t p = 0; p + 1 < phiCount; ++p) {
            for (std::size_t t = 0; t < thetaCount; ++t) {
                const std::size_t k = p * thetaCount + t;
                const double density = std::norm(ePhi[k]) + std::norm(eTheta[k]);
                peak = std::max(peak, density);
                const double w = (t == 0 || t + 1 == thetaCount) ? 0.5 : 1.0;
                sum += w * density * std::sin(static_cast<double>(t) * step);
            }
        }
        const double average = sum * step * step / (4.0 * kPi);
        const double shownAverage = peak / std::pow(10.0, dir / 10.0);
        return eff * average / shownAverage;
    }
};

TEST_P(EfficiencyOnEveryGrid, SameWithinOnePercentAndOnTheReference)
{
    const Case& c = GetParam();
    std::optional<double> reference, fine;
    for (const Grid& grid : kGrids) {
        SCOPED_TRACE(grid.name);
        const Figures f = Run(Deck(c, grid));
        ASSERT_TRUE(f.eff.has_value());
        if (!reference) {
            ASSERT_TRUE(f.dir.has_value());
            reference = ReferenceEfficiency(*f.dir, *f.eff, c.ground.half);
            ASSERT_TRUE(reference.has_value());
            fine = f.eff;
        }
        EXPECT_NEAR(*f.eff, *reference, 0.01 * *reference);
        EXPECT_NEAR(*f.eff, *fine, 0.01 * *fine);
    }
}

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    for (const Ground& g : kGrounds)
        for (const double f : kFrequencies)
            cases.push_back({g, f});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Grounds, EfficiencyOnEveryGrid, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name = info.param.ground.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name + "_" +
                                    std::to_string(static_cast<long long>(info.param.frequency)) +
                                    "_Hz";
                         });

// Drawn models over drawn soils (seeded): the half-degree grid's efficiency
// on its own fields' integral, and a cut's on it.
class EfficiencyOnDrawnModels : public EfficiencyOnEveryGrid {};

TEST_F(EfficiencyOnDrawnModels, CutAndFineGridOnTheReference)
{
    std::mt19937 random(20261216);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int k = 0; k < 6; ++k) {
        char card[64];
        std::snprintf(card, sizeof card, "GE 1\nGN 2 0 0 0 %.4g %.4g\n", 3.0 + 77.0 * unit(random),
                      std::pow(10.0, -4.0 + 5.0 * unit(random)));
        const std::string ground = card;
        Case c{{"drawn soil", ground.c_str(), true},
               std::pow(10.0, 2.0 + 6.0 * unit(random)),
               90.0 * unit(random),
               0.01 + 0.5 * unit(random)};
        SCOPED_TRACE(Deck(c, kGrids[3]));
        const Figures fine = Run(Deck(c, kGrids[0]));
        ASSERT_TRUE(fine.eff && fine.dir);
        const std::optional<double> reference = ReferenceEfficiency(*fine.dir, *fine.eff, true);
        ASSERT_TRUE(reference.has_value());
        EXPECT_NEAR(*fine.eff, *reference, 0.01 * *reference);
        const Figures cut = Run(Deck(c, kGrids[3]));
        ASSERT_TRUE(cut.eff.has_value());
        EXPECT_NEAR(*cut.eff, *fine.eff, 1e-6 * *fine.eff);
    }
}

}  // namespace efficiency_grids
