// Series and parallel R-L-C loads: their impedance over frequency, their
// action on the one segment they sit on, and their loss in the power budget.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/LossTerms.h"
#include "engine/PowerBudget.h"
#include "engine/engine_test_support.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"

namespace {

using namespace enginetest;

std::unique_ptr<WireLoad> MakeRlcLoad(std::int32_t kind, double r, double l, double c)
{
    auto load = std::make_unique<WireLoad>();
    load->Kind = kind;
    load->R = r;
    load->LCX = l;
    load->C = c;
    return load;
}

// Input impedance of the first source with the lumped loads on the
// diagonal, as a currents run solves it.
complexd LoadedInputImpedance(Model& m)
{
    const std::size_t N = m.Unknowns();
    const auto n16 = static_cast<std::uint16_t>(N);
    std::vector<complexd> z(N * N), v(N);
    std::vector<std::int32_t> pivots(N);
    FillImpedanceMatrix(m.wires, m.junctions, m.contacts, z.data(), n16, AppSettings);
    AddLoadTerms(m.wires, n16, z.data(), AppSettings);
    FillExcitationVector(m.wires, m.junctions, m.contacts, n16, z.data(), v.data(), 1, AppSettings);
    EXPECT_TRUE(LuSolve(z.data(), static_cast<int>(N), pivots.data(), v.data()).Ok());
    complexd zin{};
    InputImpedances(m.wires, n16, v.data(), AppSettings.RunFrequency, &zin);
    return zin;
}

class RlcLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = AppSettings;
        InitEngineConstants();
        AppSettings.TakeLoads = 1;
        AppSettings.TakeResistivity = 0;
        AppSettings.TakeCoating = 0;
    }
    void TearDown() override { AppSettings = saved_; }

private:
    AppSettingsBlock saved_;
};

TEST_F(RlcLoadTest, ImpedanceOfEveryForm)
{
    struct Case {
        const char* what;
        std::int32_t kind;
        double r, l, c, f;
        complexd expected;
    };
    const double w = 2.0 * kPi * 10e6;
    const Case cases[] = {
        {"series R-L-C",
         LoadKind::SeriesRLC,
         5,
         1e-6,
         1e-10,
         10e6,
         {5, w * 1e-6 - 1 / (w * 1e-10)}},
        {"series at half the frequency",
         LoadKind::SeriesRLC,
         5,
         1e-6,
         1e-10,
         5e6,
         {5, 0.5 * w * 1e-6 - 2 / (w * 1e-10)}},
        {"series without C is a short", LoadKind::SeriesRLC, 5, 1e-6, 0, 10e6, {5, w * 1e-6}},
        {"parallel L-C", LoadKind::ParallelRLC, 0, 1e-6, 1e-10, 10e6,
         1.0 / complexd(0, w * 1e-10 - 1 / (w * 1e-6))},
        {"parallel R alone", LoadKind::ParallelRLC, 50, 0, 0, 10e6, {50, 0}},
        {"parallel R-C", LoadKind::ParallelRLC, 50, 0, 1e-10, 10e6,
         1.0 / complexd(1.0 / 50, w * 1e-10)},
        {"parallel R-L-C", LoadKind::ParallelRLC, 50, 1e-6, 1e-10, 10e6,
         1.0 / complexd(1.0 / 50, w * 1e-10 - 1 / (w * 1e-6))},
        {"parallel without any branch", LoadKind::ParallelRLC, 0, 0, 0, 10e6, {0, 0}},
        {"the older kinds keep their forms",
         LoadKind::SeriesRC,
         5,
         1e-10,
         7,
         10e6,
         {5, -1 / (w * 1e-10)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const complexd z = LoadImpedance(*MakeRlcLoad(c.kind, c.r, c.l, c.c), c.f);
        EXPECT_NEAR(z.real(), c.expected.real(), 1e-9 * (1 + std::abs(c.expected)));
        EXPECT_NEAR(z.imag(), c.expected.imag(), 1e-9 * (1 + std::abs(c.expected)));
    }
}

// A dipole fed on its centre segment: an R-L-C load on the fed segment adds
// exactly its impedance to the input impedance, at every frequency; on
// another segment it acts as an R + jX load of the same value there.
TEST_F(RlcLoadTest, LoadActsOnItsOwnSegmentAtEveryFrequency)
{
    struct Case {
        const char* what;
        std::int32_t kind;
        double r, l, c;
    };
    // The series L-C of the quarter-wave vertical deck (5.8 uH, 58 pF) and
    // a parallel tank.
    const Case cases[] = {
        {"series", LoadKind::SeriesRLC, 1.5, 5.8e-6, 5.8e-11},
        {"parallel", LoadKind::ParallelRLC, 2000, 5.8e-6, 5.8e-11},
    };
    for (const Case& c : cases) {
        for (double f : {6e6, 9e6}) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(f));
            UseFreeSpaceRun(f);
            AppSettings.TakeLoads = 1;
            const double length = 0.5 * 299.792458e6 / 6e6;
            const complexd zl = LoadImpedance(*MakeRlcLoad(c.kind, c.r, c.l, c.c), f);
            const auto dipole = [&](Model& m) {
                Wire* w = m.Add(MakeLinear({0, 0, -length / 2}, {0, 0, length / 2}, 21, 0.025));
                AddVoltageSource(*w, 10);
                return w;
            };
            Model bare, fedLoad, otherLoad, otherAsX;
            dipole(bare);
            dipole(fedLoad)->SetLoad(MakeRlcLoad(c.kind, c.r, c.l, c.c), 10);
            dipole(otherLoad)->SetLoad(MakeRlcLoad(c.kind, c.r, c.l, c.c), 4);
            dipole(otherAsX)->SetLoad(
                MakeRlcLoad(LoadKind::ResistanceReactance, zl.real(), zl.imag(), 0), 4);
            const complexd z0 = LoadedInputImpedance(bare);
            const complexd zFed = LoadedInputImpedance(fedLoad);
            EXPECT_LT(std::abs(zFed - (z0 + zl)), 1e-6 * std::abs(z0 + zl))
                << zFed << " vs " << z0 << " + " << zl;
            const complexd zOther = LoadedInputImpedance(otherLoad);
            const complexd zAsX = LoadedInputImpedance(otherAsX);
            EXPECT_LT(RelDiff(zOther, zAsX), 1e-9) << zOther << " vs " << zAsX;
            EXPECT_GT(RelDiff(zOther, z0), 1e-3);  // the load does act there
        }
    }
}

// The power lost in a load is |I|^2 Re(Z): for a parallel R-C less than
// |I|^2 R.
TEST_F(RlcLoadTest, PowerBudgetTakesTheRealPartOfTheLoad)
{
    WireList wires;
    ConnectList junctions;
    wires.SetConnectList(&junctions);
    auto w = MakeLinear({0, 0, 0}, {1, 0, 0}, 3, 1e-3);
    w->SetLoad(MakeRlcLoad(LoadKind::ParallelRLC, 50.0, 0.0, 3e-10), 1);
    wires.Append(std::move(w));
    const std::vector<complexd> currents{{0.0, 0.0}, {0.2, 0.1}, {0.0, 0.0}};
    AppSettings.IncidentWave = 0;
    double pin = 0.0, ploss = 0.0;
    PowerBudget(wires, 3, currents.data(), 10e6, pin, ploss, AppSettings);
    const double wc = 2.0 * kPi * 10e6 * 3e-10;
    const double re = (1.0 / complexd(1.0 / 50.0, wc)).real();
    EXPECT_NEAR(ploss, std::norm(currents[1]) * re, 1e-12);
    EXPECT_LT(ploss, std::norm(currents[1]) * 50.0 * 0.9);
}

}  // namespace
