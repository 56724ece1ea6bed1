// The simulation steps of the solver thread and what they share.
#pragma once

#include "model/CoincidentSearch.h"
#include "settings/AppSettings.h"
#include "solver/ProgressSink.h"
#include "solver/RunFiles.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <istream>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

class RunModel;

// A step cannot go on; the message is shown in the progress window.
class StepFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A step failure that also carries the notice the Run command shows in an
// error box after removing the files the step created.
class NoticedStepFailure : public StepFailure {
public:
    NoticedStepFailure(const char* display, std::string notice)
        : StepFailure(display), notice_(std::move(notice))
    {}
    const std::string& Notice() const { return notice_; }

private:
    std::string notice_;
};

// The moment-method system of a frequency cannot be solved: a zero pivot, a
// value that is not finite, wire currents that carry no digit
// (kMaxSolutionError) in a structure not electrically tiny
// (kWavelengthSpread), or coincident or overlapping wires. The notice names
// the frequency.
class SingularSystemFailure : public NoticedStepFailure {
public:
    SingularSystemFailure(double hertz, const AppSettingsBlock& settings);
};

// The solve of frequency `hertz` in single precision lost its digits and the
// memory for solving it again in double precision was refused: a stop for
// want of memory ("Not enough memory." in the failure display), whose notice
// names the frequency and the solve it was refused for. No singular system:
// the matrix was never solved in double precision.
class RetryMemoryFailure : public NoticedStepFailure {
public:
    RetryMemoryFailure(double hertz, const AppSettingsBlock& settings);
};

// The notes line naming the frequencies a single-precision run solved
// again in double precision, in the frequency unit of `settings`; empty
// when there are none.
std::string RetriedFrequenciesNote(const std::vector<double>& hertz,
                                   const AppSettingsBlock& settings);

// The fill's rounding leaves the currents of frequency `hertz` no digits
// (kDoubleFillError), or the solve of a structure that small beside the
// wavelength failed (kWavelengthSpread): the model is too small for its
// wavelength there. The notice names the frequency.
class FillPrecisionFailure : public NoticedStepFailure {
public:
    FillPrecisionFailure(double hertz, const AppSettingsBlock& settings);
};

// A refilled solve whose two fills agree within what the impedances keep,
// but whose own error, added to their difference, leaves them past it
// (SolveVerdict::PrecisionLost): the solve's precision does not show that
// the fill kept the impedances' digits. The notice names the frequency.
class SolvePrecisionFailure : public NoticedStepFailure {
public:
    SolvePrecisionFailure(double hertz, const AppSettingsBlock& settings);
};

// A source fed through the line network whose input impedance depends on
// the fill's error more strongly than its digits allow at frequency
// `hertz`: the currents keep their digits, but at this length of the line
// the network turns their error into a far larger one of the impedance
// (near a resonance of the line with the wire that feeds it). The notice
// names the line (`line`, its place in the line list from 1) and the
// frequency.
class LineSensitivityFailure : public NoticedStepFailure {
public:
    LineSensitivityFailure(std::size_t line, double hertz, const AppSettingsBlock& settings);
};

// The model reaches so far from the origin (kLargestModelExtent) that the
// distances between its points cannot be computed; refused before the fill.
class ModelExtentFailure : public NoticedStepFailure {
public:
    explicit ModelExtentFailure(double extent);
};

// A wire of the model goes below the ground plane (BelowGroundRefusal of
// model/GroundEnds.h): refused before any step, the notice (`refusal`)
// naming the wires.
class BelowGroundFailure : public NoticedStepFailure {
public:
    explicit BelowGroundFailure(std::string refusal);
};

// A solve is judged over the wire bases by the probe formed before its
// factorisation (SolveProbe of engine/LinearSolve.h), in both precisions and
// whatever the memory holds: the error of a solve with the factors, and the
// spread, how far an error of relative size 1 in every element moves the
// currents. The junction and ground contact bases are left out: those
// meeting at one point form loops whose circulating current is zero on
// every wire, singular by construction without touching a wire's current.
//
// In double precision a solve keeps its currents while both its error and
// the fill's (kDoubleFillError times the spread), times the sources' gain
// |V / I| / |V / I - Zs| (the input impedance V / I - Zs carries the
// currents' error that much larger; a current source behind 1 Mohm on a
// small loop gains some 1e8), carry about two digits: at most
// kMaxSolutionError. Judged by the currents alone, such a loop kept X 7 %
// off where the same loop fed by a voltage stops. A solve error above it is a singular system
// (40 x 40 matrices of rank 39 measure 0.5 to 1.2); a fill error above it is
// a model too small for its wavelength: a closed loop's charge terms exceed
// its inductive terms by about 1 / (k dl)^2 on its shortest segments, and
// the fill's rounding of the charge terms covers the inductive ones.
inline constexpr double kMaxSolutionError = 1e-2;
// The relative error of an element of the double-precision fill: 12
// rounding units. The elements themselves lie within rounding of the same
// integrals worked out in quadruple precision (the element test), so what
// moves the currents is the rounding each element's some hundred integrand
// values leave, which the spread carries. Two fills of a small loop at the
// tight tolerances (another subdivision of every quadrature, independent
// roundings of the same matrix) differ by up to about 20 rounding units
// times the spread, each fill's error by some 14. At 12 the bound stops the
// loop of radius 0.07 m, 0.25 mm wire, 76 segments at 1 kHz (2.1 % off at
// 1.4e-15) and keeps the 1 m loop of 0.1 mm wire, 18 segments, at 100 Hz
// (0.01 %). The loop table shows the margin: every loop it keeps, over wire
// radii 0.05 to 4 mm, loop radii 0.02 to 2 m, 8 to 100 segments, circles and
// polygons, 20 Hz to 1 MHz, lies within 2 % of its own model.
inline constexpr double kDoubleFillError = 12.0 * 2.220446049250313e-16;
// Segments short beside their wire radius round worse (measured with the
// fill error at 1.4e-15 and the ratio 12; with the error at 12 rounding
// units the ratio is 10): where the shortest
// segment of the model is fewer than kShortSegmentRatio wire radii long, the
// fill's error is kDoubleFillError times kShortSegmentRatio / (its length in
// radii). Small loops of 1 mm wire, radius 0.02 to 0.07 m, 24 to 100
// segments (1.3 to 18 radii long), 1 to 5 kHz, refilled at
// kTightQuadTolerance, moved their reactance from the same loop at 100 kHz
// by up to 14 times 1e-15 the spread at 1.5 to 3 radii, 10 at 4.5, 5 at 6,
// 3 at 8 and 2 beyond 10: at this ratio the bound keeps each within 1.2 %
// (at most 5.4 % with kDoubleFillError alone); the 1 m loops of 10 mm wire
// at 50 Hz (15.7 radii and longer) keep kDoubleFillError.
inline constexpr double kShortSegmentRatio = 10.0;
// A fill error is put down to the wavelength where the spread times
// (k dl)^2 of the shortest segments stays below this: small loops measured
// 0.04 to 0.4. Where even this spread would leave the fill's rounding no
// digits (kDoubleFillError kWavelengthSpread / (k dl)^2 above
// kMaxSolutionError) the structure is electrically tiny, and any failure of
// its solve, a zero pivot among them, is put down to the wavelength: a loop
// of radius 0.05 m in 0.1 mm wire, 24 segments, at 100 Hz loses every digit
// and its spread measures 4e16 beside 2.6e14 at 50 Hz.
inline constexpr double kWavelengthSpread = 10.0;
// The error the adaptive quadrature accepts (at the Setup's tolerance of
// 1e-3, and the same at 1e-2) moves the currents by about this times the
// spread, beyond the fill's rounding: small loops of radius 0.03 and 0.05 m,
// 80 and 100 segments, 1 and 2 kHz, measured 8e-15 to 1.3e-14 (the loop of
// radius 0.05 m, 80 segments, at 1 kHz 4.6 % off its own model, 0.3 % at a
// tolerance of 1e-7). Where that, times the sources' gain, exceeds
// kMaxQuadratureShare, a solve that keeps its impedances by the fill's
// rounding is filled and solved again at
// kTightQuadTolerance (unless the Setup's tolerance is as tight), where the
// quadrature's error lies below the rounding. Below the share (spreads up to
// 1.5e11: a loop of radius 0.1 m and 96 segments at 5 kHz measures 8.6e10)
// and in every sound model, whose spread stays near 1, nothing is filled
// twice.
inline constexpr double kQuadratureFillError = 1.3e-14;
inline constexpr double kMaxQuadratureShare = 2e-3;
inline constexpr double kTightQuadTolerance = 1e-7;
// The relative error of a structure's currents that the quadrature accepts
// at the Setup's tolerance whatever the spread: what a sound structure
// (a dipole) carries beside the spread's share. Only the impedances the line
// network forms count it (times their derivative through the network,
// PortGains::Solve): near a resonance of a line with the wire that feeds it
// they move by a large factor of it (a 5 m dipole at 375 kHz through a
// 449 ohm line kept 6.9e10 + j1.08e11 ohm where the line's formula gives
// 2.39e11).
inline constexpr double kQuadraturePortError = 1e-6;
// The tolerance of the second fill that tests a tight fill's currents: a
// hundredth of kTightQuadTolerance, so that a quadrature error still in the
// tight fill shows as a difference between the two.
inline constexpr double kCheckQuadTolerance = 1e-9;
// The relative error of a structure's currents that the check fill's own
// quadrature may leave: ten times its tolerance. The two fills' difference
// measures the tight fill's quadrature, not the check fill's. Only the
// impedances the line network forms count it, times their derivative
// through the network: at a resonance of a line with the wire that feeds
// it, where that derivative passes some 1e6, a change in the ninth digit of
// an element moves the impedance by percent (the 5 m dipole above: 4e6,
// its two fills 5e-5 apart, its impedance 4 % from the line's formula on
// the dipole and the feed wire as a reference computed them).
inline constexpr double kCheckFillQuadratureError = 1e-8;
// The error a refilled solve's input impedances may carry: the second fill's
// rounding bound (the fill's error times its spread, at most
// kMaxSolutionError) and the two fills' difference, which measures what the
// quadrature left in the tight fill, both relative to the largest wire
// current and times the sources' gain. A difference beyond the rounding
// was a stop before, however small beside the answer: of the 1,458 loops of
// 1 mm wire, radius 0.02 to 0.07 m, 20 to 100 segments, at 1, 2 and 5 kHz,
// it stopped one, 0.05 m of 21 segments at 1 kHz, whose fills differed by
// 0.57 % against rounding bounds of 0.57 %; it keeps X 0.3 % off its own
// model at 100 kHz now, and no loop of the grid is kept more than 0.96 %
// off. The rounding bound stops the other 705: measured X lies up to 1.55
// times that bound off (0.06 m of 96 segments at 1 kHz), 2.6 times in
// 0.25 mm wire (0.06 m of 95 segments at 2 kHz, kept 1.58 % off at a bound
// of 0.6 %) and 1.67 on squares of straight wires, and the two fills'
// difference does not show it (0.06 m of 96 segments at 1 kHz: 4 % off,
// fills 0.27 % apart), so the bound stays at kMaxSolutionError.
inline constexpr double kMaxRefilledError = 2e-2;
// What the two fills of a refilled solve show (RefilledFills): the error
// its impedances may carry is `gain` times what the kept currents may carry
// of the fills' quadrature, plus the check fill's rounding bound
// `rounding`, held to kMaxRefilledError of `largest` (all in units of the
// currents). The two solves lie `difference` apart; `solve` is the check
// solve's own error, `solves` the two solves' summed. Two solves of one
// matrix round alike: fills 0 apart agree exactly, and the kept currents
// carry the check solve's error alone (adding both solves' errors there
// refused fills that agree exactly wherever both solves sat near their
// own limit). Otherwise the solves' errors may hide as much of the fills'
// difference as they add, and the fills lie at most `difference` +
// `solves` apart.
enum class RefilledFills {
    Kept,
    // The measured difference alone, with the rounding, passes the limit:
    // the fills disagree, a model too small for its wavelength.
    Disagree,
    // The difference lies within the limit, but not with the solve's own
    // error added: the solve's precision does not show that the fill kept
    // the impedances' digits.
    Unshown,
};
RefilledFills RefilledSolveKept(double difference, double solve, double solves, double gain,
                                double rounding, double largest);
// How many times over the impedances that the line network forms may carry
// the error the structure itself is held to (kMaxSolutionError, and
// kMaxRefilledError of a refilled solve), counted through their derivative
// through the network (PortGains): a line's length that carries the
// structure's error less than twice over is kept as the structure alone is
// (the loop of radius 0.1 m, 96 segments, at 1 kHz, rounding bound 0.88 %,
// fills 0.13 % apart, through a 50 ohm line 0.07 % short of its quarter
// wave: 1.74 times over, its answer 1.2 % off the line's formula); near the
// line's resonance with its feed wire the derivative passes it and the run
// stops.
inline constexpr double kMaxPortGain = 2.0;
// A solve in single precision (above SizeThreshold) keeps its currents up to
// kMaxSingleSolutionError, about the four digits the result lists show; the
// fill rounds every element to single precision (kSingleFillRounding) on top
// of the double-precision fill's own error. Above it, and on any failure of
// the single-precision solve, the frequency is filled and solved again in
// double precision, in the memory the single matrix gave back.
inline constexpr double kMaxSingleSolutionError = 1e-4;
inline constexpr double kSingleFillRounding = 5.9604644775390625e-8;

// The text of the solve's node while a single-precision run solves a
// frequency again in double precision.
inline constexpr const char* kSolvingAgainText = "Solving again in double precision";

// The largest coordinate (or radius, or ground height) in metres with which
// a model is filled: below it every distance between two points of the
// model or their ground images, at most 4 x 3^(1/2) times it, has a square
// that stays finite. No sound model comes near it.
inline const double kLargestModelExtent = 0.125 * std::sqrt(std::numeric_limits<double>::max());

// Texts of the failure display.
namespace FailureText {
inline constexpr const char* Singular = "Matrix [Z] is singular";
inline constexpr const char* TooSmall = "Model is too small for its wavelength.";
inline constexpr const char* SolvePrecision =
    "The solve's precision does not show the impedances' digits.";
inline constexpr const char* LineSensitive =
    "Line resonates with the feed: the input impedance depends too strongly on the fill's error.";
inline constexpr const char* ExtentTooLarge = "Model extent is too large.";
inline constexpr const char* BelowGround = "A wire goes below the ground plane.";
inline constexpr const char* WriteFailed = "Can't write result file.";
inline constexpr const char* CurrentsUnreadable = "Can't read current file.";
inline constexpr const char* NoMemory = "Not enough memory.";
inline constexpr const char* TooManyUnknowns = "Too many unknowns.";
inline constexpr const char* NoModel = "No model to simulate.";
inline constexpr const char* BadFrequencies = "Invalid frequency list.";
}  // namespace FailureText

// Why a currents step dropped the stored factors (solver/StoredFactors.h).
enum class FactorDrop {
    None,
    Unopenable,  // the file could not be opened (missing, unreadable, a folder)
    Damaged,     // missing or short records, another layout, bytes that do not check
    OtherModel,  // made from another model, other settings or frequencies
    Unjudged,    // the solve's verdict needs what the factors do not hold
    Unwritable,  // a run from scratch could not write them (FactorsDropReason)
};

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
    // Set by a single-precision currents step that solved a frequency again
    // in double precision: its stored factors are those factors rounded to
    // single precision, which a later solve from them would trust no more
    // than the single-precision solve, so they are not offered for reuse.
    bool FactorsNotReusable = false;
    // Set by a currents step that dropped the stored factors (why) and
    // solved the model from scratch.
    FactorDrop FactorsDropped = FactorDrop::None;
    // The system's reason a write of the factors failed (Unwritable).
    std::string FactorsDropReason;
    // SolverRunOptions::CoincidentWires of the run.
    std::optional<bool> CoincidentWires;
    // SolverRunOptions::CoincidentWorkBound of the run; the currents step's
    // own search, stopped there before it found a pair, leaves its note
    // (which says where it stopped) in CoincidentSearchNote.
    std::uint64_t CoincidentWorkBound = kCoincidentWorkBound;
    std::string CoincidentSearchNote;
    // The frequencies a single-precision currents step solved again in
    // double precision, in the order solved.
    std::vector<double> RetriedFrequencies;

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
// precision the unknown count chooses. A run from scratch keeps the factors
// where NGF is on and "ngf.tmp" is open for writing. A run on the stored
// factors gives the answer and the verdict of a run from scratch
// (solver/StoredFactors.h); factors that cannot serve it are dropped with
// the file's mark (FactorsDropped, ProgressChannel::DropStoredFactors) and
// the model is solved from scratch, keeping no new factors.
StepResult RunCurrentsStep(StepContext& context, bool singlePrecision);
StepResult RunCurrentsFromFactors(StepContext& context, bool singlePrecision);
// The far-field step.
StepResult RunFarFieldStep(StepContext& context);
// The near-field steps: `magnetic` false for the electric field.
StepResult RunNearFieldStep(StepContext& context, bool magnetic);

// The stream of an open result file; when the file is not open the step
// fails with `failure`.
std::iostream& OpenResultStream(StepContext& context, ResultFile file, const char* failure);
// FrequencyCount, checked against the frequencies of the run.
std::uint16_t RunFrequencyCount(const StepContext& context);
// An unknown count of a run; past the 16-bit range the step fails.
std::uint16_t CheckedUnknowns(std::uint32_t count);
// Pushes a record just written to its file; a failed write raises
// platform::BinaryWriteError.
void FlushRecord(std::iostream& stream);
// Closes a result file of a completed step; a buffered write that failed
// fails the step.
void CloseResultFile(StepContext& context, ResultFile file);
