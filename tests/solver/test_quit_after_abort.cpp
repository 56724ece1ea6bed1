// Quit right after an Abort of a long fill: the abandoned run's fill stops
// at its next item, the end of the program waits for it (EndSolverThreads,
// and the static clean-up at exit) and nothing waits for the rest of the
// fill or for ever. An Abort during the factorisation, which cannot stop
// half-way: the end of the program does not wait for it.
#include "solver_fixture.h"

#include "engine/BlockFill.h"
#include "engine/LinearSolve.h"
#include "engine/WorkerPool.h"
#include "model/Quadratic.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

using namespace solvertest;

namespace {

// A free-space element that takes a millisecond: a fill of a few thousand
// elements takes seconds.
std::atomic<int> gSlowElements{0};
BasisElementFn gSlowEngineFree = nullptr;

complexd SlowElement(const Wire* a, std::int32_t b, std::uint16_t c, const Wire* d, std::int32_t e,
                     std::uint16_t f, const Wire* g, std::int32_t h, std::uint16_t i, const Wire* j,
                     std::int32_t k, std::uint16_t l)
{
    gSlowElements.fetch_add(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return gSlowEngineFree(a, b, c, d, e, f, g, h, i, j, k, l);
}

class QuitAfterAbortTest : public SolverTest {
protected:
    void SetUp() override
    {
        SolverTest::SetUp();
        gSlowElements = 0;
        gSlowEngineFree = EngineElementRoutines().FreeSpace;
        MatrixElementRoutines slow = EngineElementRoutines();
        slow.FreeSpace = &SlowElement;
        routines_ = std::make_unique<ScopedElementRoutines>(slow);
    }
    void TearDown() override
    {
        routines_.reset();
        SetFillThreadCount(0);
        SolverTest::TearDown();
    }

    // Starts the currents step of a curved wire of 100 unknowns (10,000
    // slow elements) as the Run command does, and abandons it, as Abort
    // does, once the fill has begun.
    void StartAndAbandonALongFill()
    {
        Wire* w = AddQuadratic();
        AddSource(w, 50);
        OpenStepFiles(0);
        AppSettings.SimulationMode = 0;
        SetFillThreadCount(4);
        Thread_MatrixFilling* thread = StartSolverThread({});
        while (gSlowElements.load() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        thread->Abandon();
    }

    static Wire* AddQuadratic()
    {
        auto w = std::make_unique<Quadratic>();
        w->SetSectionAndMaterial(100, SectionKind::Circular, 1e-3, 0.0, 0.0, 2.0, 1.0, 0.0);
        w->SetByThreePoints(0.0, 0.0, 0.0, 0.3, 0.1, 0.4, 0.6, 0.0, 0.0, true);
        Wire* p = w.get();
        ModelWireList->Append(std::move(w));
        return p;
    }

    std::unique_ptr<ScopedElementRoutines> routines_;
};

TEST_F(QuitAfterAbortTest, EndingTheProgramStopsTheFillAtItsNextItem)
{
    StartAndAbandonALongFill();
    EndSolverThreads();
    EXPECT_EQ(AbandonedSolverThreads(), 0u);
    EXPECT_TRUE(CurrentSolverThread()->Finished());
    EXPECT_LT(gSlowElements.load(), 2000) << "the fill went on after the stop";
    EXPECT_FALSE(SolverResultFiles.IsOpen(ResultFile::Current));

    // The pool serves the next fill in full.
    routines_.reset();
    Wire* w = ModelWireList->Head();
    const auto n = static_cast<std::uint16_t>(w->N);
    std::vector<complexd> one(std::size_t{n} * n), four(one.size());
    SetFillThreadCount(1);
    FillImpedanceMatrix(*ModelWireList, *ModelConnectList, *ModelGNDConnectList, one.data(), n,
                        AppSettings);
    SetFillThreadCount(4);
    FillImpedanceMatrix(*ModelWireList, *ModelConnectList, *ModelGNDConnectList, four.data(), n,
                        AppSettings);
    EXPECT_TRUE(one == four);
}

// The same at the process's exit without EndSolverThreads: the static
// clean-up stops and joins the abandoned run and the pool, and the program
// ends with its own exit code.
TEST_F(QuitAfterAbortTest, ExitDuringTheAbandonedFillEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            StartAndAbandonALongFill();
            std::exit(3);
        },
        testing::ExitedWithCode(3), "");
}

// A run of 2000 unknowns abandoned in its factorisation (on one thread, a
// second or more): EndSolverThreads stops and waits for nothing of it and
// says that it left it running, and the program can end at once, as
// velmor's end does (std::_Exit without the static clean-up that would wait
// for it).
TEST_F(QuitAfterAbortTest, EndingTheProgramLeavesAnAbandonedFactorisation)
{
    routines_.reset();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SetLapackThreadCount(1);
            Wire* w = AddLinear({0.0, 0.0, -1.0}, {0.0, 0.0, 1.0}, 2001, 1e-4);
            AddSource(w, 1000);
            OpenStepFiles(0);
            AppSettings.SimulationMode = 0;
            Thread_MatrixFilling* thread = StartSolverThread({});
            while (!thread->InFactorisation() && !thread->Finished())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (thread->Finished())
                std::_Exit(4);  // it never factorised
            thread->Abandon();
            const std::size_t left = EndSolverThreads();
            std::_Exit(left == 1 && CurrentSolverThread() == nullptr ? 3 : 5);
        },
        testing::ExitedWithCode(3), "");
}

}  // namespace
