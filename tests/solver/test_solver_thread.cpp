// The solver thread's frame: the progress protocol, the end of a step and
// its automatic close, the stop request, failures, the lock and the queued
// hand-over of the progress calls to the main thread.
#include "solver_fixture.h"

#include "engine/BlockFill.h"
#include "engine/LinePorts.h"
#include "platform/FileOps.h"
#include "solver/ProgressSink.h"
#include "support/FaultyFileOps.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

using namespace solvertest;

namespace {

class SolverThreadTest : public SolverTest {
protected:
    Wire* AddShortDipole(std::uint16_t n = 5, double coating = 0.0)
    {
        Wire* w = AddLinear({0.0, 0.0, -0.25}, {0.0, 0.0, 0.25}, n, 1e-3, coating);
        AddSource(w, static_cast<std::uint16_t>(n / 2));
        return w;
    }

    // A dipole with a current source on a port, a line to a port of a second
    // dipole, coated wires: a run makes every temporary change there is.
    void BuildPortModel()
    {
        Wire* a = AddLinear({0.0, 0.0, -0.25}, {0.0, 0.0, 0.25}, 5, 1e-3, 3e-4);
        Wire* b = AddLinear({5.0, 0.0, -0.25}, {5.0, 0.0, 0.25}, 5, 1e-3, 3e-4);
        AddSource(a, 2, SourceKind::Current);
        AddLoad(a, 2, LoadKind::PortMarker, 0.0, 0.0);
        AddLoad(b, 2, LoadKind::PortMarker, 0.0, 0.0);
        AddLine(SegmentCentre(a, 2), SegmentCentre(b, 2), 50.0, 0.3);
        ValidateLinePorts(*ModelWireList, *ModelTransLineList, AppSettings);
        AppSettings.NgfEnabled = 1;
    }

    // The model's state that a run must leave as it found it.
    struct ModelState {
        std::size_t wires;
        std::uint16_t total;
        std::uint16_t lines;
        std::vector<double> radii;
        bool operator==(const ModelState&) const = default;
    };
    static ModelState State()
    {
        ModelState s{
            ModelWireList->WireCount(), ModelWireList->Total(), ModelTransLineList->Count(), {}};
        for (const Wire* w = ModelWireList->Head(); w != nullptr; w = w->Next)
            s.radii.push_back(w->EquivalentRadius);
        return s;
    }
};

// The sum of the weights of the StepProgress calls.
int ProgressWeights(const std::vector<std::string>& calls)
{
    int weights = 0;
    for (const std::string& c : calls)
        if (c.rfind("StepProgress ", 0) == 0)
            weights += std::stoi(c.substr(13));
    return weights;
}

std::vector<std::string> ExpectedCurrentsCalls(const std::vector<double>& frequencies)
{
    std::vector<std::string> e;
    auto state = [&](int phase, int s) {
        e.push_back("SetPhaseState " + std::to_string(phase) + " " + std::to_string(s));
    };
    auto step = [&](int w) { e.push_back("StepProgress " + std::to_string(w)); };
    e.push_back("ResetProgress " + std::to_string(100 * frequencies.size()));
    state(9, 2);
    state(10, 2);
    state(11, 2);
    state(12, 4);
    state(1, 0);
    state(1, 1);
    e.push_back("ShowRunning");
    for (double f : frequencies) {
        e.push_back("ShowFrequency " + std::to_string(f));
        for (int p = 2; p <= 8; ++p)
            state(p, 4);
        step(1);
        state(2, 0), state(2, 1), step(20);
        state(3, 0), step(6), step(8), state(3, 1), step(8);
        state(4, 0), step(1), step(3), step(2), step(3), state(4, 1), step(2);
        state(5, 0), step(2), state(5, 1), step(2);
        state(6, 0), state(6, 1), step(10);
        state(7, 0), step(5), state(7, 1), step(25);
        state(8, 0), state(8, 1), step(1);
    }
    e.push_back("FinishStep close=0");
    return e;
}

TEST_F(SolverThreadTest, TwoFrequencyCurrentsRunFollowsThePhaseSequence)
{
    AddShortDipole();
    SetFrequencies({2.9e8, 3e8});
    const StepRun run = RunStep(0);
    EXPECT_EQ(run.Calls, ExpectedCurrentsCalls({2.9e8, 3e8}));
    EXPECT_EQ(run.ResultStates, std::vector<std::uint32_t>{1});

    EXPECT_EQ(ProgressWeights(run.Calls), 2 * 99);
    EXPECT_FALSE(SolverResultFiles.IsOpen(ResultFile::Current)) << "the step closes its files";
    EXPECT_EQ(AppSettings.CurrentTmpHandle, 0);
}

// The far-field step: the bar counts every direction, the output grid's and
// those of the sphere quadrature that holds the lossless dipole's input
// power where the partial grid cannot, and ends full; a near-field result
// of an earlier command is not shown as part of this run.
TEST_F(SolverThreadTest, FarFieldStepProgressCountsEveryDirection)
{
    AddShortDipole();
    SetFrequencies({3e8, 3.1e8});
    RunStep(0);
    AppSettings.PhiStart = 0.0;
    AppSettings.PhiStep = 0.5;
    AppSettings.PhiStop = 1.0;  // 3 values
    AppSettings.ThetaStart = 0.1;
    AppSettings.ThetaStep = 0.25;
    AppSettings.ThetaStop = 1.0;  // 4 values
    AppSettings.NearEDone = 1;
    const StepRun run = RunStep(1);
    ASSERT_GE(run.Calls.size(), 14u);
    std::vector<std::string> head(run.Calls.begin(), run.Calls.begin() + 14);
    const std::string reset = run.Calls[11];
    ASSERT_EQ(reset.rfind("ResetProgress ", 0), 0u) << reset;
    const int total = std::stoi(reset.substr(14));
    // Both frequencies' 12 directions and more: the quadrature's.
    EXPECT_GT(total, 24);
    EXPECT_EQ(head, (std::vector<std::string>{
                        "SetPhaseState 1 1", "SetPhaseState 2 1", "SetPhaseState 3 1",
                        "SetPhaseState 4 1", "SetPhaseState 5 1", "SetPhaseState 6 1",
                        "SetPhaseState 7 1", "SetPhaseState 8 1", "SetPhaseState 10 2",
                        "SetPhaseState 11 2", "SetPhaseState 12 4", reset, "ShowRunning",
                        "ShowFrequency " + std::to_string(3e8)}));
    auto count = [&](const std::string& call) {
        return std::count(run.Calls.begin(), run.Calls.end(), call);
    };
    EXPECT_EQ(ProgressWeights(run.Calls), total);
    EXPECT_EQ(count("SetPhaseState 9 0"), 2);
    EXPECT_EQ(count("SetPhaseState 9 1"), 2);
    EXPECT_EQ(run.Calls.back(), "FinishStep close=0");
}

// However many points a grid has, the bar's steps reach the window in a few
// calls a second, the last always before the frequency's phase is done, and
// they add up to the number of points.
TEST_F(SolverThreadTest, FieldStepProgressIsGatheredIntoAFewCallsASecond)
{
    AddShortDipole();
    SetFrequencies({3e8, 3.1e8});
    RunStep(0);
    AppSettings.PhiStart = 0.0;
    AppSettings.PhiStep = kPi / 180.0;
    AppSettings.PhiStop = 2.0 * kPi;  // 361 values
    AppSettings.ThetaStart = 0.0;
    AppSettings.ThetaStep = kPi / 180.0;
    AppSettings.ThetaStop = kPi;  // 181 values
    AppSettings.NearXCount = 40;
    AppSettings.NearYCount = 40;
    AppSettings.NearZCount = 10;
    AppSettings.NearXStart = AppSettings.NearYStart = AppSettings.NearZStart = 1.0;
    AppSettings.NearXStep = AppSettings.NearYStep = AppSettings.NearZStep = 0.01;
    struct Case {
        int mode;
        int points;
    };
    for (const Case c : {Case{1, 361 * 181}, Case{2, 40 * 40 * 10}}) {
        SCOPED_TRACE(c.mode);
        const auto start = std::chrono::steady_clock::now();
        const StepRun run = RunStep(c.mode);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
        const int ownPhase = c.mode == 1 ? 9 : 10;
        std::size_t steps = 0;
        int weights = 0;
        for (const std::string& call : run.Calls) {
            if (call.rfind("StepProgress ", 0) == 0) {
                ++steps;
                weights += std::stoi(call.substr(13));
            } else if (call == "SetPhaseState " + std::to_string(ownPhase) + " 1") {
                EXPECT_EQ(weights % c.points, 0) << "a frequency's steps all came first";
            }
        }
        EXPECT_EQ(weights, 2 * c.points);
        EXPECT_LE(steps, static_cast<std::size_t>(ms / 33 + 2 * 2 + 2)) << ms << " ms";
    }
}

// Which finished steps close the window by themselves, and whether the run
// time continues from the step before.
TEST_F(SolverThreadTest, AutomaticCloseAndChainedRunTime)
{
    AddShortDipole();
    RunStep(0);
    struct Case {
        int mode;
        RunChain chain;
        std::uint8_t plotResults;
        std::uint8_t hField;
        bool closes;
        bool timeContinues;
    };
    // The window closes itself only where the command runs a further step,
    // or in a bulk run: the last step of any other command waits for "OK",
    // whatever the preferences (a Run ALL that only had the far field to
    // compute included).
    const Case cases[] = {
        {0, {}, 1, 1, false, false},
        {0, {.RunCurrentsNearField = true, .StepFollows = true}, 0, 0, true, false},
        {1, {}, 0, 0, false, false},
        {1, {}, 1, 0, false, false},
        {1, {.RunCurrentsFarField = true}, 1, 0, false, true},
        {1, {.RunAll = true, .StepFollows = true}, 0, 0, true, true},
        {1, {.RunAll = true}, 0, 0, false, true},
        {2, {.RunAll = true}, 0, 1, false, true},
        {2, {.RunCurrentsNearField = true, .StepFollows = true}, 0, 1, true, true},
        {2, {.RunCurrentsFarField = true}, 0, 1, false, false},
        {3, {}, 0, 1, false, false},
        {3, {.BulkRun = true}, 0, 0, true, false},
    };
    AppSettings.NearXCount = AppSettings.NearYCount = AppSettings.NearZCount = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " closes " << c.closes);
        AppSettings.PlotResults = c.plotResults;
        AppSettings.CalculateHfield = c.hField;
        AppSettings.SimulationTime = 1000.0f;
        const StepRun run = RunStep(c.mode, nullptr, c.chain);
        EXPECT_EQ(run.Calls.back(), c.closes ? "FinishStep close=1" : "FinishStep close=0");
        EXPECT_EQ(run.ResultStates,
                  std::vector<std::uint32_t>{static_cast<std::uint32_t>(c.mode + 1)});
        if (c.mode == 0)
            continue;  // a currents step always starts its time afresh
        EXPECT_EQ(AppSettings.SimulationTime >= 1000.0f, c.timeContinues);
    }
}

TEST_F(SolverThreadTest, StopDuringSweepUndoesTheRunsChanges)
{
    BuildPortModel();
    std::vector<double> f;
    for (int i = 0; i < 200; ++i)
        f.push_back(2.5e8 + 1e5 * i);
    SetFrequencies(f);
    const ModelState before = State();
    const std::uint16_t roleBefore = ModelTransLineList->ActiveCount;

    OpenStepFiles(0);
    AppSettings.SimulationMode = 0;
    RecordingSink sink;
    Thread_MatrixFilling* self = nullptr;
    int frequenciesShown = 0;
    sink.OnCall = [&](const std::string& call) {
        if (call.rfind("ShowFrequency", 0) == 0 && ++frequenciesShown == 2)
            self->Terminate();
    };
    std::vector<std::uint32_t> states;
    SolverRunOptions options;
    options.Sink = &sink;
    options.UpdateResultsState = [&](std::uint32_t code) { states.push_back(code); };
    Thread_MatrixFilling thread(true, options);
    self = &thread;
    thread.Start();
    thread.WaitFor();

    EXPECT_EQ(frequenciesShown, 2) << "the stop takes effect within the frequency";
    EXPECT_TRUE(thread.Terminated());
    EXPECT_TRUE(thread.Finished());
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(sink.Count("FinishStep"), 0u);
    EXPECT_EQ(sink.Count("ShowFailure"), 0u);
    EXPECT_EQ(State(), before) << "no termination wire, no line to one, radii bit for bit";
    EXPECT_EQ(ModelTransLineList->ActiveCount, roleBefore);
    EXPECT_FALSE(SolverResultFiles.IsOpen(ResultFile::Current)) << "the thread took them over";
    EXPECT_TRUE(SolverLock.try_lock());
    SolverLock.unlock();
    EXPECT_EQ(FileSize(ResultFileName::Current),
              ComplexRecordSize(static_cast<std::uint16_t>(ModelUnknowns() + 1), 1))
        << "the first frequency's record only";
}

// Writes over every field of the global block that the engine's routines
// read during a step: environment, ground, medium, the run values the steps
// set at each frequency, the loss and quadrature options.
void ScribbleOverEngineFields()
{
    AppSettingsBlock& s = AppSettings;
    s.EnvironmentKind = 2;
    s.RealGroundModel = 1;
    s.FiniteSlab = 1;
    s.GroundZ = -0.4;
    s.GroundEpsR = 13.0;
    s.GroundMuR = 1.5;
    s.GroundConductivity = 0.005;
    s.HostEpsR = 2.5;
    s.MediumEpsR = 1.7;
    s.RunFrequency = 1.234e7;
    s.WaveNumber = 0.77;
    s.EffectiveEpsR = 5.5;
    s.EfiePrefactor = complexd(0.0, 3.3);
    s.GroundFactor = complexd(0.5, 0.1);
    s.TakeLoads = s.TakeResistivity = s.TakeCoating = 0;
    s.ExactKernel = s.ExactKernel != 0 ? 0 : 1;
    s.InteractionDistance = 0.01;
    s.QuadTolerance = 0.5;
    s.FarFieldDistance = 7.0;
    s.FarFieldOrigin = {1.0, 2.0, 3.0};
}

// A change to the settings made while a step runs (here by the progress call
// that shows the step running, the moment the user could first reach the
// Setup page or Preferences) does not reach that step: its result file is
// byte for byte the one of an undisturbed run. Nor do changes made at every
// later progress call, between the step's own setting of its run values and
// the fill, the excitation or the field points that use them.
TEST_F(SolverThreadTest, SettingsChangedDuringAStepDoNotReachIt)
{
    Wire* w = AddShortDipole(5);
    AddLoad(w, 1, LoadKind::ResistanceReactance, 75.0, 20.0);
    SetFrequencies({2.9e8, 3e8});
    AppSettings.PhiStart = AppSettings.ThetaStart = 0.0;
    AppSettings.PhiStep = AppSettings.ThetaStep = 0.5;
    AppSettings.PhiStop = AppSettings.ThetaStop = 1.5;
    AppSettings.NearFieldCoords = 0;
    AppSettings.NearFieldOrigin = {0.0, 0.0, 0.0};
    AppSettings.NearXCount = AppSettings.NearYCount = AppSettings.NearZCount = 2;
    AppSettings.NearXStart = AppSettings.NearYStart = AppSettings.NearZStart = 0.5;
    AppSettings.NearXStep = AppSettings.NearYStep = AppSettings.NearZStep = 0.25;

    struct Case {
        const char* label;
        int mode;
        const char* file;
        void (*change)();
    };
    const Case cases[] = {
        {"currents: loads off, host permeability", 0, ResultFileName::Current,
         [] {
             AppSettings.TakeLoads = 0;
             AppSettings.HostMuR = 2.0;
         }},
        {"far field: medium", 1, ResultFileName::Ephi, [] { AppSettings.MediumEpsR = 4.0; }},
        {"near field: grid start, medium", 2, ResultFileName::Efield,
         [] {
             AppSettings.NearXStart = 3.0;
             AppSettings.MediumMuR = 3.0;
         }},
        {"near H field: grid step", 3, ResultFileName::Hfield, [] { AppSettings.NearYStep = 2.0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.mode != 0) {
            ASSERT_EQ(RunStep(0).ResultStates, std::vector<std::uint32_t>{1});
        }
        ASSERT_FALSE(RunStep(c.mode).ResultStates.empty());
        const std::string undisturbed = FileText(c.file);
        ASSERT_FALSE(undisturbed.empty());

        for (const bool everyCall : {false, true}) {
            SCOPED_TRACE(everyCall ? "engine fields at every call" : "once");
            const AppSettingsBlock before = AppSettings;
            RecordingSink sink;
            bool running = false;
            sink.OnCall = [&](const std::string& call) {
                if (call == "ShowRunning") {
                    running = true;
                    c.change();
                }
                if (running && everyCall)
                    ScribbleOverEngineFields();
            };
            ASSERT_FALSE(RunStep(c.mode, &sink).ResultStates.empty());
            AppSettings = before;
            // Compared whole: a difference would print kilobytes of record bytes.
            EXPECT_TRUE(FileText(c.file) == undisturbed) << "the step read the changed settings";
        }
    }
}

TEST_F(SolverThreadTest, SingularMatrixEndsTheStepAsFailed)
{
    AddShortDipole(5);
    AppSettings.NgfEnabled = 1;
    MatrixElementRoutines zero = EngineElementRoutines();
    zero.FreeSpace = [](const Wire*, std::int32_t, std::uint16_t, const Wire*, std::int32_t,
                        std::uint16_t, const Wire*, std::int32_t, std::uint16_t, const Wire*,
                        std::int32_t, std::uint16_t) { return complexd(0.0, 0.0); };
    ScopedElementRoutines scoped(zero);

    const StepRun run = RunStep(0);
    EXPECT_TRUE(run.ResultStates.empty()) << "no result is flagged";
    EXPECT_EQ(AppSettings.NgfReady, 0);
    ASSERT_GE(run.Calls.size(), 2u);
    EXPECT_EQ(run.Calls[run.Calls.size() - 2], "SetPhaseState 12 2");
    EXPECT_EQ(run.Calls.back(), "ShowFailure Matrix [Z] is singular");
    EXPECT_FALSE(SolverResultFiles.IsOpen(ResultFile::Current));
    EXPECT_FALSE(SolverResultFiles.IsOpen(ResultFile::Ngf));
    EXPECT_EQ(FileSize(ResultFileName::Current), 0u);
}

namespace {

// Wires lying on one another leave the wire bases without a condition the
// currents can stand on; wires beside each other, however close, do not.
// Both precisions judge alike.
TEST_F(SolverThreadTest, CoincidentWiresEndTheStepWithTheNoticeSoundModelsRun)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> wires;  // x of each dipole, radius
        bool fails;
    };
    const std::vector<Case> cases = {
        {"Dipole", {{0.0, 1e-3}}, false},
        {"ThickDipole", {{0.0, 1e-2}}, false},
        {"DipoleBesideACopyThreeRadiiAway", {{0.0, 1e-3}, {3e-3, 1e-3}}, false},
        // Closer than any sound model the strict bound was measured on, but
        // not coincident: only the strict bound of coincident wires would
        // stop it.
        {"DipoleBesideACopyTwoAndAQuarterRadiiAway", {{0.0, 1e-3}, {2.25e-3, 1e-3}}, false},
        {"DipoleWithACoincidentCopy", {{0.0, 1e-3}, {0.0, 1e-3}}, true},
        {"DipoleWithThreeCoincidentCopies",
         {{0.0, 1e-3}, {0.0, 1e-3}, {0.0, 1e-3}, {0.0, 1e-3}},
         true},
    };
    AppSettings.FrequencyUnitFactor = 1e-6;
    std::snprintf(AppSettings.FrequencyUnitText, sizeof AppSettings.FrequencyUnitText, "MHz");
    SetFrequencies({2.9e8, 3e8});
    for (const std::uint16_t sizeThreshold : {4000, 0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (sizeThreshold == 0 ? " single" : " double"));
            ClearModel();
            AppSettings.SizeThreshold = sizeThreshold;
            Wire* first = nullptr;
            for (const auto& [x, radius] : c.wires) {
                Wire* w = AddLinear({x, 0.0, -0.25}, {x, 0.0, 0.25}, 21, radius);
                if (first == nullptr)
                    first = w;
            }
            AddSource(first, 10);
            const StepRun run = RunStep(0);
            if (c.fails) {
                EXPECT_TRUE(run.ResultStates.empty());
                EXPECT_EQ(run.Calls.back(), "ShowFailure Matrix [Z] is singular");
                // The first frequency already fails.
                EXPECT_EQ(run.FailureNotice,
                          "Matrix [Z] is singular at 290 MHz: the currents of the model cannot "
                          "be computed, and the run has ended without results. Coincident or "
                          "overlapping wires are the usual cause; the notes name those found.");
                EXPECT_EQ(FileSize(ResultFileName::Current), 0u);
            } else {
                EXPECT_EQ(run.ResultStates, std::vector<std::uint32_t>{1});
                EXPECT_EQ(run.FailureNotice, "");
                EXPECT_GT(FileSize(ResultFileName::Current), 0u);
            }
        }
    }
}

// The Run command searches for coincident wires once, for its note, and
// hands the finding to the step, which searches again only when the coating
// has changed the radii.
TEST_F(SolverThreadTest, TheCurrentsStepTakesTheCommandsFindingOnTheModelsRadii)
{
    struct Case {
        const char* name;
        double copyAt;  // x of a second dipole (none when negative)
        double coating;
        std::optional<bool> finding;
        bool fails;
    };
    const Case cases[] = {
        {"NoFindingSoundModel", -1.0, 0.0, std::nullopt, false},
        {"NoFindingCoincidentCopy", 0.0, 0.0, std::nullopt, true},
        {"FindingTaken", -1.0, 0.0, true, true},
        {"FindingTakenSound", 3.5e-3, 0.0, false, false},
        {"CoatingSearchesAgainSound", -1.0, 1e-3, true, false},
        // 3.5 mm apart: not coincident at radii of 1 mm, coincident at 2 mm.
        {"CoatingSearchesAgainCoincident", 3.5e-3, 1e-3, false, true},
    };
    SetFrequencies({3e8});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearModel();
        AppSettings.TakeCoating = c.coating > 0.0 ? 1 : 0;
        Wire* dipole = AddLinear({0.0, 0.0, -0.25}, {0.0, 0.0, 0.25}, 21, 1e-3);
        dipole->CoatingThickness = c.coating;
        if (c.copyAt >= 0.0)
            AddLinear({c.copyAt, 0.0, -0.25}, {c.copyAt, 0.0, 0.25}, 21, 1e-3)->CoatingThickness =
                c.coating;
        AddSource(dipole, 10);
        const StepRun run = RunStep(0, nullptr, {}, true, c.finding);
        if (c.fails) {
            EXPECT_TRUE(run.ResultStates.empty());
            EXPECT_EQ(run.Calls.back(), "ShowFailure Matrix [Z] is singular");
        } else {
            EXPECT_EQ(run.ResultStates, std::vector<std::uint32_t>{1});
            EXPECT_EQ(run.FailureNotice, "");
        }
    }
}

// The failure display closes the window itself in a bulk run only.
TEST_F(SolverThreadTest, FailureDisplayClosesTheWindowOnlyInABulkRun)
{
    struct Case {
        const char* name;
        RunChain chain;
        const char* last;
    };
    RunChain bulk;
    bulk.BulkRun = true;
    RunChain all;
    all.RunAll = true;
    const std::vector<Case> cases = {
        {"Plain", RunChain{}, "ShowFailure Matrix [Z] is singular"},
        {"RunAll", all, "ShowFailure Matrix [Z] is singular"},
        {"BulkRun", bulk, "ShowFailure Matrix [Z] is singular (close)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearModel();
        AddSource(AddLinear({0.0, 0.0, -0.25}, {0.0, 0.0, 0.25}, 21, 1e-3), 10);
        AddLinear({0.0, 0.0, -0.25}, {0.0, 0.0, 0.25}, 21, 1e-3);
        const StepRun run = RunStep(0, nullptr, c.chain);
        ASSERT_FALSE(run.Calls.empty());
        EXPECT_EQ(run.Calls.back(), c.last);
    }
}

}  // namespace

TEST_F(SolverThreadTest, FailedWriteEndsTheStepAsFailedAndUndoesTheChanges)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    BuildPortModel();
    const ModelState before = State();
    // The currents file is made on a full disk: every write to it fails.
    testsupport::FullDisk full(ResultFileName::Current);
    std::optional<platform::ScopedFileOps> guard(std::in_place, full);

    const StepRun run = RunStep(0);
    guard.reset();
    EXPECT_TRUE(run.ResultStates.empty());
    EXPECT_EQ(run.Calls.back(), "ShowFailure Can't write result file.");
    EXPECT_EQ(State(), before);
    EXPECT_EQ(AppSettings.NgfReady, 0);
    EXPECT_TRUE(SolverLock.try_lock());
    SolverLock.unlock();
}

TEST_F(SolverThreadTest, UnreadableInputsEndTheStepAsFailed)
{
    AddShortDipole();
    SetFrequencies({3e8, 3.1e8});
    AppSettings.NgfEnabled = 1;
    RunStep(0);
    ASSERT_EQ(AppSettings.NgfReady, 1);

    // Currents of another model size.
    AddLinear({1.0, 0.0, 0.0}, {1.0, 0.0, 1.0}, 3, 1e-3);
    const StepRun run = RunStep(1);
    EXPECT_EQ(run.Calls.back(), "ShowFailure Can't read current file.");
    EXPECT_TRUE(run.ResultStates.empty());
    EXPECT_FALSE(SolverResultFiles.IsOpen(ResultFile::Ephi));
}

TEST_F(SolverThreadTest, WaitsForTheLockAndIgnoresUnknownModes)
{
    AddShortDipole();
    OpenStepFiles(0);
    AppSettings.SimulationMode = 0;
    RecordingSink sink;
    SolverRunOptions options;
    options.Sink = &sink;
    SolverLock.lock();
    Thread_MatrixFilling thread(false, options);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(thread.Finished());
    EXPECT_TRUE(sink.Calls.empty()) << "nothing runs before the lock is taken";
    SolverLock.unlock();
    thread.WaitFor();
    EXPECT_EQ(sink.Calls.back(), "FinishStep close=0");

    RecordingSink idle;
    options.Sink = &idle;
    AppSettings.SimulationMode = 7;
    Thread_MatrixFilling other(false, options);
    other.WaitFor();
    EXPECT_TRUE(idle.Calls.empty());
}

// Queued to the main thread: the calls run there, in the order issued, and
// the end of a step updates the result state before it shows completion.
TEST(ProgressChannelTest, QueuedCallsRunOnTheMainThreadInOrder)
{
    struct ThreadSink : RecordingSink {
        std::vector<bool> onMain;
        void ShowFrequency(double hertz) override
        {
            onMain.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
            RecordingSink::ShowFrequency(hertz);
        }
    } sink;
    QObject receiver;
    std::vector<std::string> order;
    const std::uint8_t ngfBefore = AppSettings.NgfReady;
    AppSettings.NgfReady = 0;
    ProgressChannel channel(&sink, &receiver, [&](std::uint32_t code) {
        order.push_back("UpdateResultsState " + std::to_string(code) +
                        (AppSettings.NgfReady ? " ngf" : ""));
    });
    std::thread worker([&]() {
        channel.ResetProgress(200);
        for (int i = 0; i < 50; ++i)
            channel.ShowFrequency(1e6 * i);
        channel.StepProgress(7);
        channel.FinishStep(1, true, 2.5f, true);
    });
    worker.join();
    EXPECT_TRUE(sink.Calls.empty()) << "nothing runs before the main thread's loop";
    QCoreApplication::processEvents();
    ASSERT_EQ(sink.Calls.size(), 53u);
    EXPECT_EQ(sink.Calls.front(), "ResetProgress 200");
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(sink.Calls[1 + i], "ShowFrequency " + std::to_string(1e6 * i));
    EXPECT_EQ(sink.Calls[51], "StepProgress 7");
    EXPECT_EQ(sink.Calls[52], "FinishStep close=1");
    EXPECT_EQ(order, std::vector<std::string>{"UpdateResultsState 1"});
    EXPECT_EQ(AppSettings.NgfReady, 1);
    for (bool b : sink.onMain)
        EXPECT_TRUE(b);
    AppSettings.NgfReady = ngfBefore;
}

// The hand-over while both threads are busy: the worker issues while the
// main thread takes calls out, sometimes from its event loop, sometimes
// directly. Every call arrives exactly once and in order, whenever it
// arrives relative to a delivery; the last one needs no further call from
// the thread to be woken.
TEST(ProgressChannelTest, CallsIssuedDuringDeliveryArriveOnceInOrder)
{
    RecordingSink sink;
    QObject receiver;
    ProgressChannel channel(&sink, &receiver, nullptr);
    constexpr int kCalls = 3000;
    std::atomic<bool> done{false};
    std::thread worker([&]() {
        for (int i = 0; i < kCalls; ++i) {
            channel.SetPhaseState(i % ProcessingPhase::Count, i);
            if (i % 97 == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        done = true;
    });
    for (int turn = 0; !done; ++turn) {
        if (turn % 2 == 0)
            QCoreApplication::processEvents();
        else
            DeliverQueuedProgress(&receiver);
    }
    worker.join();
    // What is left arrives through the event loop alone (the limit only
    // guards against a hang).
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(600);
    while (sink.Calls.size() < kCalls && std::chrono::steady_clock::now() < limit)
        QCoreApplication::processEvents();
    ASSERT_EQ(sink.Calls.size(), std::size_t{kCalls});
    for (int i = 0; i < kCalls; ++i)
        ASSERT_EQ(sink.Calls[static_cast<std::size_t>(i)],
                  "SetPhaseState " + std::to_string(i % ProcessingPhase::Count) + " " +
                      std::to_string(i));
}

// Calls to a main-thread object run only on delivery; those of a cut-off
// channel never run; those still waiting when the object is deleted never
// run, and a thread may go on issuing afterwards.
TEST(ProgressChannelTest, DeliveryDetachAndADeletedReceiver)
{
    RecordingSink sink;
    auto receiver = std::make_unique<QObject>();
    auto cut = std::make_shared<std::atomic<bool>>(false);
    ProgressChannel kept(&sink, receiver.get(), nullptr);
    ProgressChannel cutOff(&sink, receiver.get(), nullptr, cut);
    std::thread([&]() {
        kept.ResetProgress(40);
        cutOff.ShowRunning();
        kept.StepProgress(3);
    }).join();
    EXPECT_TRUE(sink.Calls.empty());
    cut->store(true);
    DeliverQueuedProgress(receiver.get());
    EXPECT_EQ(sink.Calls, (std::vector<std::string>{"ResetProgress 40", "StepProgress 3"}));

    std::thread([&]() { kept.StepProgress(5); }).join();
    receiver.reset();
    std::thread([&]() { kept.StepProgress(7); }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(sink.Calls.size(), 2u) << "nothing runs for a deleted receiver";
}

}  // namespace
