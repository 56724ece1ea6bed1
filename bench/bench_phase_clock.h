// A progress sink that times the phases of a solver step from its progress
// calls (shared by the step benchmarks).
#pragma once

#include "solver/ProgressSink.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace benchsupport {

class PhaseClock : public ProgressSink {
public:
    double Seconds[ProcessingPhase::Count] = {};

    void ResetProgress(std::int32_t) override {}
    void SetPhaseState(int phase, int state) override
    {
        const auto now = std::chrono::steady_clock::now();
        if (state == PhaseState::Running)
            started_[phase] = now;
        else if (state == PhaseState::Done &&
                 started_[phase] != std::chrono::steady_clock::time_point{})
            Seconds[phase] += std::chrono::duration<double>(now - started_[phase]).count();
    }
    void ShowRunning() override {}
    void ShowFrequency(double) override {}
    void StepProgress(std::int32_t) override {}
    void SetAbortEnabled(bool) override {}
    void FinishStep(float, bool) override {}
    void ShowFailure(const std::string&, bool) override {}

private:
    std::chrono::steady_clock::time_point started_[ProcessingPhase::Count] = {};
};

}  // namespace benchsupport
