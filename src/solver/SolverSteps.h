// The simulation steps of the solver thread and what they share.
#pragma once

#include "settings/AppSettings.h"
#include "solver/ProgressSink.h"
#include "solver/RunFiles.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

class RunModel;

// A step cannot go on; the message is shown in the progress window.
class StepFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The moment-method system of a frequency cannot be solved: a zero pivot, a
// result that is not finite, or a condition of the wire bases below
// MinReciprocalCondition. Besides the failure display it carries the
// notice the Run command shows in its box, naming the frequency.
class SingularSystemFailure : public StepFailure {
public:
    SingularSystemFailure(double hertz, const AppSettingsBlock& settings);
    const std::string& Notice() const { return notice_; }

private:
    std::string notice_;
};

// The smallest reciprocal condition of the wire bases (ReciprocalCondition
// of engine/LinearSolve.h, rows and columns scaled) with which a currents
// step keeps its currents. Sound models stay above 1.5e-6 (a centre-fed
// dipole 5e-4, a thick one 7e-3, a 401-segment dipole of radius 1e-5
// wavelengths 2.6e-6, two parallel dipoles three radii apart 1.7e-6); a
// dipole with a coincident copy gives 4e-7, five coincident copies of an
// array 1.5e-7 and lower: the two wires' currents then split by the
// quadrature's rounding, not by their fields. The margin to sound models is
// small, so this bound applies only where the model has coincident or
// overlapping wires (FindCoincidentWires); any other model is stopped only
// below kMinReciprocalConditionAnyModel, where a solve in double precision
// has lost all but a few digits, so that no sound model, however finely
// segmented, is refused.
inline constexpr double kMinReciprocalCondition = 1e-6;
inline constexpr double kMinReciprocalConditionAnyModel = 1e-12;

// The bound of a model with or without coincident or overlapping wires.
inline constexpr double MinReciprocalCondition(bool coincidentWires)
{
    return coincidentWires ? kMinReciprocalCondition : kMinReciprocalConditionAnyModel;
}

// Texts of the failure display.
namespace FailureText {
inline constexpr const char* Singular = "Matrix [Z] is singular";
inline constexpr const char* PortSingular = "Port network matrix is singular";
inline constexpr const char* WriteFailed = "Can't write result file.";
inline constexpr const char* CurrentsUnreadable = "Can't read current file.";
inline constexpr const char* FactorsUnreadable = "Can't read stored matrix factors.";
inline constexpr const char* NoMemory = "Not enough memory.";
inline constexpr const char* TooManyUnknowns = "Too many unknowns.";
inline constexpr const char* NoModel = "No model to simulate.";
inline constexpr const char* BadFrequencies = "Invalid frequency list.";
}  // namespace FailureText

// What every step gets from the thread.
struct StepContext {
    StepContext(ProgressChannel& progress, const std::atomic<bool>& stopRequest,
                std::mutex& writeGate, RunChain chain, ResultFileSet& files, RunModel& model,
                const std::vector<double>& frequencies, std::uint16_t frequencyCount,
                AppSettingsBlock& settings)
        : Progress(progress), StopRequest(stopRequest), WriteGate(writeGate), Chain(chain),
          Files(files), Model(model), Frequencies(frequencies), FrequencyCount(frequencyCount),
          Settings(settings)
    {}

    ProgressChannel& Progress;
    const std::atomic<bool>& StopRequest;
    // Held while a record is written; the stop request takes it too, so once
    // a stop has been requested the step writes nothing more.
    std::mutex& WriteGate;
    RunChain Chain;
    // The step's own result files.
    ResultFileSet& Files;
    // The thread's own copy of the model.
    RunModel& Model;
    // The frequencies of the run, as they were when the thread started.
    const std::vector<double>& Frequencies;
    std::uint16_t FrequencyCount;
    // The thread's own copy of the settings, taken when the thread started:
    // the user may change the global block meanwhile. The step reads its
    // options, grids and media here and keeps its run values (run frequency,
    // wave number, prefactors, effective permittivity, time) here too; the
    // engine reads this copy through EngineSettings. What the user interface
    // shows afterwards goes back to the global block on its own thread when
    // the step's end is delivered.
    AppSettingsBlock& Settings;
    // Unknowns of the model: wire bases, junctions, ground contacts.
    std::uint16_t N = 0;

    bool Stopped() const { return StopRequest.load(std::memory_order_relaxed); }

    // Runs `write` unless a stop has been requested; false when it did not.
    template <class Write>
    bool WriteUnlessStopped(Write&& write)
    {
        std::lock_guard<std::mutex> gate(WriteGate);
        if (Stopped())
            return false;
        write();
        return true;
    }

    // The step's clock, in whole milliseconds.
    void StartClock() { clockStart_ = NowMs(); }
    double ElapsedSeconds() const { return static_cast<double>(NowMs() - clockStart_) * 0.001; }

private:
    static std::int64_t NowMs()
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    std::int64_t clockStart_ = 0;
};

enum class StepResult { Completed, Stopped };

// The currents steps (from scratch, and from the stored factors) in the
// precision the unknown count chooses.
StepResult RunCurrentsStep(StepContext& context, bool singlePrecision);
StepResult RunCurrentsFromFactors(StepContext& context, bool singlePrecision);
// The far-field step.
StepResult RunFarFieldStep(StepContext& context);
// The near-field steps: `magnetic` false for the electric field.
StepResult RunNearFieldStep(StepContext& context, bool magnetic);

// The stream of an open result file; when the file is not open the step
// fails with `failure`.
std::fstream& OpenResultStream(StepContext& context, ResultFile file, const char* failure);
// FrequencyCount, checked against the frequencies of the run.
std::uint16_t RunFrequencyCount(const StepContext& context);
// An unknown count of a run; past the 16-bit range the step fails.
std::uint16_t CheckedUnknowns(std::uint32_t count);
// Pushes a record just written to its file; a failed write raises
// platform::BinaryWriteError.
void FlushRecord(std::fstream& stream);
// Closes a result file of a completed step; a buffered write that failed
// fails the step.
void CloseResultFile(StepContext& context, ResultFile file);
