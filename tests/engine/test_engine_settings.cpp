// The engine's entry routines work with the settings block they are given, on
// every thread they use (the fill's worker threads included): the global
// block may hold anything meanwhile, as it does while the solver thread runs
// on its own copy.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/BlockFill.h"
#include "engine/EngineSettings.h"
#include "engine/Excitation.h"
#include "engine/FarField.h"
#include "engine/LossTerms.h"
#include "engine/NearField.h"
#include "engine/PowerBudget.h"
#include "engine/engine_test_support.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"

using namespace enginetest;

namespace {

// Perfect ground, a loaded and a fed wire above it with a junction: the
// fill, excitation, image and loss paths all read the block.
struct GroundModel {
    Model m;
    GroundModel()
    {
        Wire* a = m.Add(MakeLinear({0.0, 0.0, 0.2}, {0.0, 0.0, 0.7}, 7, 1e-3));
        m.Add(MakeLinear({0.0, 0.0, 0.7}, {0.3, 0.1, 0.9}, 5, 1e-3));
        AddVoltageSource(*a, 3, 1.0, 50.0);
        auto load = std::make_unique<WireLoad>();
        load->Kind = LoadKind::ResistanceReactance;
        load->R = 20.0;
        load->LCX = 30.0;
        a->SetLoad(std::move(load), 1);
    }
};

// Every field of the global block the engine has read, set to values that
// change every result below.
void Scribble()
{
    AppSettingsBlock& s = AppSettings;
    s.EnvironmentKind = 2;
    s.RealGroundModel = 1;
    s.GroundZ = -0.3;
    s.GroundEpsR = 9.0;
    s.GroundConductivity = 0.01;
    s.MediumEpsR = s.HostEpsR = 2.0;
    s.RunFrequency = 1.1e8;
    s.WaveNumber = 0.9;
    s.EffectiveEpsR = 3.0;
    s.EfiePrefactor = {0.0, 7.0};
    s.GroundFactor = {0.3, 0.2};
    s.TakeLoads = s.TakeResistivity = s.TakeCoating = 0;
    s.ExactKernel = 0;
    s.QuadTolerance = 0.3;
    s.InteractionDistance = 0.05;
    s.FarFieldDistance = 3.0;
    s.FarFieldOrigin = {1.0, 1.0, 1.0};
    s.InputPower = 5.0;
}

// The field integrands are the engine's globals, which the test below sets
// to a ground's: put back as found, so that no later test computes its
// fields over that ground.
struct FieldParamsGuard {
    FarFieldParamsBlock far = FarFieldParams;
    NearFieldParamsBlock near = NearFieldParams;
    ~FieldParamsGuard()
    {
        FarFieldParams = far;
        NearFieldParams = near;
    }
};

}  // namespace

TEST(EngineSettings, EntryRoutinesReadTheBlockTheyAreGiven)
{
    SettingsGuard guard;
    const FieldParamsGuard fields;
    UseFreeSpaceRun(2.5e8);
    AppSettings.EnvironmentKind = 1;
    AppSettings.TakeLoads = 1;
    AppSettings.FarFieldDistance = 100.0;
    AppSettings.FarFieldOrigin = {0.0, 0.0, 0.0};
    AppSettings.InputPower = 1.0;
    const AppSettingsBlock own = AppSettings;
    GroundModel g;
    Model& m = g.m;
    const auto n = static_cast<std::uint16_t>(m.Unknowns());
    const std::vector<complexd> currents = Solve(m).currents;

    FarFieldParams.FarFieldIntegrand = FarFieldIntegrandFor(1);
    const IntegrandTriple e = NearEIntegrandsFor(1);
    NearFieldParams.E = {};
    NearFieldParams.E.NearEIntegrandX = e.x;
    NearFieldParams.E.NearEIntegrandY = e.y;
    NearFieldParams.E.NearEIntegrandZ = e.z;
    const IntegrandTriple h = NearHIntegrandsFor(1);
    NearFieldParams.H = {};
    NearFieldParams.H.NearHIntegrandX = h.x;
    NearFieldParams.H.NearHIntegrandY = h.y;
    NearFieldParams.H.NearHIntegrandZ = h.z;

    using Values = std::vector<complexd>;
    auto fill = [&](unsigned threads) {
        return [&m, n, threads](const AppSettingsBlock& s) {
            SetFillThreadCount(threads);
            Values z(std::size_t{n} * n);
            FillImpedanceMatrix(m.wires, m.junctions, m.contacts, z.data(), n, s);
            AddLoadTerms(m.wires, n, z.data(), s);
            SetFillThreadCount(0);
            return z;
        };
    };
    struct Case {
        const char* routine;
        std::function<Values(const AppSettingsBlock&)> run;
    };
    const Case cases[] = {
        {"fill and loads, one thread", fill(1)},
        {"fill and loads, four threads", fill(4)},
        {"excitation",
         [&](const AppSettingsBlock& s) {
             Values z(std::size_t{n} * n), v(n);
             FillExcitationVector(m.wires, m.junctions, m.contacts, n, z.data(), v.data(), 1, s);
             v.insert(v.end(), z.begin(), z.end());
             return v;
         }},
        {"far-field point and pattern",
         [&](const AppSettingsBlock& s) {
             Values f(4);
             FarFieldPoint(m.wires, m.junctions, m.contacts, currents.data(), 0.4, 1.1, f[0], f[1],
                           s);
             FarFieldPattern(m.wires, m.junctions, m.contacts, currents.data(), s)
                 .Point(1.3, 0.6, f[2], f[3]);
             return f;
         }},
        {"near fields",
         [&](const AppSettingsBlock& s) {
             Values f(6);
             NearEPoint(m.wires, m.junctions, m.contacts, currents.data(), 0.2, 0.1, 0.5, f[0],
                        f[1], f[2], s);
             NearHPoint(m.wires, m.junctions, m.contacts, currents.data(), 0.2, 0.1, 0.5, f[3],
                        f[4], f[5], s);
             return f;
         }},
        {"power budget",
         [&](const AppSettingsBlock& s) {
             double input = 0.0, loss = 0.0;
             PowerBudget(m.wires, n, currents.data(), s.RunFrequency, input, loss, s);
             return Values{complexd(input, loss)};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        AppSettings = own;
        const Values expected = c.run(AppSettings);
        ASSERT_FALSE(expected.empty());
        Scribble();
        const Values got = c.run(own);
        EXPECT_TRUE(got == expected) << "the routine read the global block";
        EXPECT_EQ(&EngineSettings(), &AppSettings) << "the block before is current again";
    }
}

// Only the main thread may read with no block current; every build stops
// any other thread that does (the death test below).
TEST(EngineSettings, OnlyTheMainThreadMayReadWithNoBlockCurrent)
{
    EXPECT_TRUE(engine_detail::OnMainThread());
    bool workerIsMain = true;
    const AppSettingsBlock* workerBlock = nullptr;
    AppSettingsBlock own;
    std::thread worker([&] {
        workerIsMain = engine_detail::OnMainThread();
        EngineSettingsScope scope(own);
        workerBlock = &EngineSettings();
    });
    worker.join();
    EXPECT_FALSE(workerIsMain);
    EXPECT_EQ(workerBlock, &own);
}

// Every build, the test build (NDEBUG) included, stops there.
TEST(EngineSettingsDeathTest, AnUnscopedReadOffTheMainThreadStopsTheProgram)
{
    EXPECT_DEATH(
        {
            std::thread worker([] { (void)EngineSettings(); });
            worker.join();
        },
        "no block current");
}
