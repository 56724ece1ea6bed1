// Thread starts refused by the system (a thread limit) in every phase that
// shares its work out, and for the solver's own thread: the currents step's
// fill and both field steps run on the threads that started (with none, on
// the thread that started the run) and write the records of the full pool,
// byte for byte, whatever the number of starts allowed.
#include "solver_fixture.h"

#include "engine/BlockFill.h"
#include "engine/Excitation.h"
#include "engine/FarField.h"
#include "engine/NearField.h"
#include "engine/WorkerPool.h"
#include "solver/FieldStepThreads.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace solvertest;

namespace {

class RefusedThreadsTest : public SolverTest {
protected:
    void TearDown() override
    {
        SetFillThreadCount(0);
        SetFieldStepThreadCount(0);
        SolverTest::TearDown();
    }

    std::string Bytes(const char* name) const
    {
        std::ifstream in(FilePath(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(RefusedThreadsTest, EveryPhaseWritesTheFullPoolsRecords)
{
    // Two dipoles side by side over perfect ground: enough rows and points
    // that every thread of eight gets work.
    AppSettings.EnvironmentKind = 1;
    Wire* a = AddLinear({0.0, 0.0, 0.3}, {0.0, 0.0, 0.8}, 31, 1e-3);
    AddLinear({0.2, 0.1, 0.3}, {0.2, 0.1, 0.8}, 29, 1e-3);
    AddSource(a, 15);
    SetFrequencies({2.9e8, 3.1e8});
    AppSettings.PhiStart = AppSettings.ThetaStart = 0.0;
    AppSettings.PhiStep = AppSettings.ThetaStep = 10.0 * kPi / 180.0;
    AppSettings.PhiStop = 2.0 * kPi;
    AppSettings.ThetaStop = kPi / 2.0;
    AppSettings.NearFieldCoords = 0;
    AppSettings.NearFieldOrigin = {0.0, 0.0, 0.0};
    AppSettings.NearXStart = AppSettings.NearYStart = -0.5;
    AppSettings.NearZStart = 1.0;
    AppSettings.NearXStep = AppSettings.NearYStep = AppSettings.NearZStep = 0.2;
    AppSettings.NearXCount = 6;
    AppSettings.NearYCount = 5;
    AppSettings.NearZCount = 2;

    constexpr unsigned kThreads = 8;
    SetFillThreadCount(kThreads);
    SetFieldStepThreadCount(kThreads);
    struct Phase {
        const char* name;
        int mode;
        std::vector<const char*> files;
    };
    const Phase phases[] = {
        {"currents (fill)", 0, {ResultFileName::Current}},
        {"far field", 1, {ResultFileName::Ephi, ResultFileName::Etheta, ResultFileName::Poynting}},
        {"near E", 2, {ResultFileName::Efield}},
        {"near H", 3, {ResultFileName::Hfield}},
    };
    std::map<std::string, std::string> full;
    for (const Phase& p : phases) {
        ASSERT_EQ(RunStep(p.mode).ResultStates.size(), 1u) << p.name;
        for (const char* f : p.files) {
            full[f] = Bytes(f);
            ASSERT_GT(full[f].size(), 100u) << f;
        }
    }
    for (unsigned allowed = 0; allowed < kThreads; ++allowed) {
        for (const Phase& p : phases) {
            SCOPED_TRACE(testing::Message() << p.name << ", " << allowed << " starts allowed");
            SharedWorkerPool().StopHelpers();
            StepRun run;
            {
                const ScopedThreadStartLimit limit(allowed);
                run = RunStep(p.mode);
            }
            EXPECT_EQ(run.FailureNotice, "");
            ASSERT_EQ(run.ResultStates.size(), 1u) << "the step completed";
            // The solver's own thread is the first start: with none allowed
            // the step runs on the calling thread, and every later start is
            // a helper of the pool.
            EXPECT_EQ(SharedWorkerPool().Size(), std::max(1u, allowed));
            for (const char* f : p.files)
                EXPECT_TRUE(Bytes(f) == full[f]) << f << " differs from the full pool's";
        }
    }
}

// A field step that ran on the thread that started it (the system refused
// every thread) leaves that thread's point routines to the environment they
// are given: over perfect ground the step, then the same point in free space
// equals that point worked out on a thread of its own.
TEST_F(RefusedThreadsTest, PointsAfterAStepOnTheCallingThreadTakeTheirOwnEnvironment)
{
    AppSettings.EnvironmentKind = 1;
    Wire* w = AddLinear({0.0, 0.0, 0.3}, {0.0, 0.0, 0.8}, 21, 1e-3);
    AddSource(w, 10);
    SetFrequencies({3e8});
    AppSettings.NearFieldCoords = 0;
    AppSettings.NearFieldOrigin = {0.0, 0.0, 0.0};
    AppSettings.NearXStart = AppSettings.NearYStart = 0.1;
    AppSettings.NearZStart = 0.5;
    AppSettings.NearXStep = AppSettings.NearYStep = AppSettings.NearZStep = 0.1;
    AppSettings.NearXCount = AppSettings.NearYCount = AppSettings.NearZCount = 2;
    ASSERT_EQ(RunStep(0).ResultStates.size(), 1u);
    const std::vector<complexd> currents = ReadRecord(ResultFileName::Current, 0, ModelUnknowns());
    AppSettings.PhiStart = AppSettings.ThetaStart = 0.0;
    AppSettings.PhiStep = AppSettings.ThetaStep = 30.0 * kPi / 180.0;
    AppSettings.PhiStop = 2.0 * kPi;
    AppSettings.ThetaStop = kPi / 2.0;
    for (const int mode : {1, 2, 3}) {
        SCOPED_TRACE(mode == 1 ? "far field" : mode == 2 ? "near E" : "near H");
        SharedWorkerPool().StopHelpers();
        {
            const ScopedThreadStartLimit limit(0);
            ASSERT_EQ(RunStep(mode).ResultStates.size(), 1u);
        }
        AppSettingsBlock freeSpace = AppSettings;
        freeSpace.EnvironmentKind = 0;
        const auto point = [&](std::array<complexd, 3>& field) {
            if (mode == 1)
                FarFieldPoint(*ModelWireList, *ModelConnectList, *ModelGNDConnectList,
                              currents.data(), 0.3, 1.2, field[0], field[1], freeSpace);
            else
                (mode == 2 ? NearEPoint : NearHPoint)(
                    *ModelWireList, *ModelConnectList, *ModelGNDConnectList, currents.data(), 0.2,
                    0.1, 0.4, field[0], field[1], field[2], freeSpace);
        };
        std::array<complexd, 3> here{}, fresh{};
        point(here);
        std::thread([&] { point(fresh); }).join();
        EXPECT_EQ(here, fresh);
    }
}

// The same of the currents step under an incident wave: over perfect
// ground on the thread that started it, then the excitation of the same wave
// in free space on that thread equals that excitation worked out on a
// thread of its own (the step's image integrand left set gave the wave and
// its reflection).
TEST_F(RefusedThreadsTest, ExcitationAfterACurrentsStepOnTheCallingThreadTakesItsOwnEnvironment)
{
    AppSettings.EnvironmentKind = 1;
    AppSettings.IncidentWave = 1;
    AppSettings.IncidentEMajor = 1.0;
    AppSettings.IncidentAxialRatio = 0.0;
    AppSettings.IncidentGamma = 0.0;
    AppSettings.IncidentPhaseRef = 0.0;
    AppSettings.IncidentPhi = 0.0;
    AppSettings.IncidentTheta = kPi / 3.0;
    AddLinear({0.0, 0.0, 0.3}, {0.0, 0.0, 0.8}, 21, 1e-3);
    SetFrequencies({3e8});
    SharedWorkerPool().StopHelpers();
    {
        const ScopedThreadStartLimit limit(0);
        ASSERT_EQ(RunStep(0).ResultStates.size(), 1u);
    }
    AppSettingsBlock freeSpace = AppSettings;
    freeSpace.EnvironmentKind = 0;
    freeSpace.RunFrequency = 3e8;
    freeSpace.WaveNumber = 2.0 * kPi * 3e8 / 299792458.0;
    const std::uint16_t n = ModelUnknowns();
    const auto excite = [&](std::vector<complexd>& v) {
        v.assign(n, complexd{});
        FillExcitationVector(*ModelWireList, *ModelConnectList, *ModelGNDConnectList, n, nullptr,
                             v.data(), 0, freeSpace, 1.0);
    };
    std::vector<complexd> here, fresh;
    excite(here);
    std::thread([&] { excite(fresh); }).join();
    EXPECT_EQ(here, fresh);
}

}  // namespace
