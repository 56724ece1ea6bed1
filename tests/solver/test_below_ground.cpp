// The solver thread refuses a model with a wire below its ground plane
// before any step: the currents and the fields made from them, with the
// wires named in the notice.
#include "solver_fixture.h"

#include "model/GroundEnds.h"
#include "solver/SolverSteps.h"

#include <string>
#include <vector>

namespace {

using namespace solvertest;

using BelowGroundStep = SolverTest;

// A dipole 0.5 m long about the height `z`, fed at its middle, over the
// ground of each case: one above the plane runs, one through it or under it
// is refused, in free space it runs wherever it lies.
TEST_F(BelowGroundStep, ModelWithAWireUnderTheGroundIsRefusedBeforeTheFill)
{
    struct Case {
        const char* name;
        int environment;
        double groundZ;
        double z;
        bool refused;
    };
    const Case cases[] = {
        {"free space, dipole across z = 0", 0, 0.0, 0.0, false},
        {"perfect ground, dipole above", 1, 0.0, 1.0, false},
        {"perfect ground, dipole through the plane", 1, 0.0, 0.0, true},
        {"perfect ground raised over the dipole", 1, 2.0, 1.0, true},
        {"real ground, dipole buried", 2, 0.0, -2.0, true},
        {"real ground, dipole above", 2, 0.0, 1.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearModel();
        AppSettings.EnvironmentKind = c.environment;
        AppSettings.GroundZ = c.groundZ;
        AppSettings.RealGroundModel = 1;
        AddLinear({0.2, 0.0, c.z - 0.25}, {0.2, 0.0, c.z + 0.25}, 21, 1e-3);
        AddSource(ModelWireList->Head(), 10);
        const StepRun run = RunStep(0);
        if (!c.refused) {
            EXPECT_EQ(run.ResultStates, std::vector<std::uint32_t>{1});
            EXPECT_EQ(run.FailureNotice, "");
            continue;
        }
        EXPECT_TRUE(run.ResultStates.empty());
        ASSERT_FALSE(run.Calls.empty());
        EXPECT_EQ(run.Calls.back(), "ShowFailure A wire goes below the ground plane.");
        EXPECT_EQ(run.FailureNotice,
                  BelowGroundRefusal(*ModelWireList, c.environment, c.groundZ).toStdString());
        EXPECT_EQ(run.FailureNotice.rfind("Wire 1 goes below the ground plane", 0), 0u)
            << run.FailureNotice;
        const std::string filling = "SetPhaseState " +
                                    std::to_string(ProcessingPhase::PhaseWireElements) + " " +
                                    std::to_string(PhaseState::Running);
        for (const std::string& call : run.Calls)
            EXPECT_NE(call, filling) << "no fill";
    }
}

// Currents of a model that has since come to lie under its ground (a
// project's stored results) give no far field.
TEST_F(BelowGroundStep, FieldStepOnCurrentsOfAModelUnderTheGroundIsRefused)
{
    AppSettings.EnvironmentKind = 0;
    AddLinear({0.0, 0.0, -0.25}, {0.0, 0.0, 0.25}, 21, 1e-3);
    AddSource(ModelWireList->Head(), 10);
    ASSERT_EQ(RunStep(0).ResultStates, std::vector<std::uint32_t>{1});
    SolverResultFiles.CloseAll();
    AppSettings.EnvironmentKind = 1;
    AppSettings.GroundZ = 0.5;
    const StepRun run = RunStep(1);
    EXPECT_TRUE(run.ResultStates.empty());
    ASSERT_FALSE(run.Calls.empty());
    EXPECT_EQ(run.Calls.back(), "ShowFailure A wire goes below the ground plane.");
    EXPECT_EQ(run.FailureNotice.rfind("Wire 1 goes below the ground plane at z = 0.5 m.", 0), 0u)
        << run.FailureNotice;
}

}  // namespace
