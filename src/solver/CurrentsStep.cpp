// The currents steps: the moment-method system of every frequency filled
// and solved from scratch, or solved again from the LU factors stored by an
// earlier run (the step's part here, the rest in StoredFactors.cpp), with
// the transmission-line network joined through its ports.
//
// Unknowns of a run: the model's wire bases, one per junction, one per
// ground contact. The records of "current.tmp" hold them in that order,
// followed by the currents of the driven ports and one value per current
// source on a line port (PortNetwork).
//
// The step works on the thread's own copy of the model, which carries
// temporary changes during the step (the coating thickness added to every
// radius, the internal impedances of the sources on line ports set to 0).
// They are undone on every way out of the step: at its end, on a stop
// request and on an error; the radii are restored to the values saved
// before, bit for bit.
#include "solver/SolverSteps.h"

#include "engine/BlockFill.h"
#include "engine/Excitation.h"
#include "engine/IncidentWave.h"
#include "engine/InputImpedance.h"
#include "engine/LinePorts.h"
#include "engine/LinearSolve.h"
#include "engine/LossTerms.h"
#include "engine/SpecialFunctions.h"
#include "files/ResultFiles.h"
#include "model/Connections.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireChecks.h"
#include "model/WireList.h"
#include "platform/BinaryIO.h"
#include "settings/AppSettings.h"
#include "solver/MatrixMemory.h"
#include "solver/PortNetwork.h"
#include "solver/RunModel.h"
#include "solver/StoredFactors.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <new>
#include <numbers>
#include <span>
#include <type_traits>
#include <vector>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The engine's routines of each precision.
template <class T>
struct Kit;

template <>
struct Kit<complexd> {
    static void Fill(const WireList& w, const ConnectList& c, const GNDConnectList& g, complexd* z,
                     std::uint16_t n, const AppSettingsBlock& s, const std::atomic<bool>& stop)
    {
        FillImpedanceMatrix(w, c, g, z, n, s, &stop);
    }
    static void Excite(WireList& w, const ConnectList& c, const GNDConnectList& g, std::uint16_t n,
                       complexd* z, complexd* v, std::uint8_t add, const AppSettingsBlock& s,
                       double scale)
    {
        FillExcitationVector(w, c, g, n, z, v, add, s, scale);
    }
};

template <>
struct Kit<complexf> {
    static void Fill(const WireList& w, const ConnectList& c, const GNDConnectList& g, complexf* z,
                     std::uint16_t n, const AppSettingsBlock& s, const std::atomic<bool>& stop)
    {
        FillImpedanceMatrixSingle(w, c, g, z, n, s, &stop);
    }
    static void Excite(WireList& w, const ConnectList& c, const GNDConnectList& g, std::uint16_t n,
                       complexf* z, complexf* v, std::uint8_t add, const AppSettingsBlock& s,
                       double scale)
    {
        FillExcitationVectorSingle(w, c, g, n, z, v, add, s, scale);
    }
};

// The temporary changes a currents step makes to the model, undone when the
// object ends unless the step has undone them itself.
class RunModelChanges {
public:
    RunModelChanges(WireList& wires, TransLineList& lines, const AppSettingsBlock& settings)
        : wires_(wires), lines_(lines), settings_(settings)
    {}
    ~RunModelChanges()
    {
        try {
            Undo();
        } catch (...) {
            // Nothing more can be done on the way out of a failed step.
        }
    }
    RunModelChanges(const RunModelChanges&) = delete;
    RunModelChanges& operator=(const RunModelChanges&) = delete;

    // Saves every radius, then adds each wire's coating thickness to it.
    void EnlargeRadiiByCoating()
    {
        savedRadii_.clear();
        for (const Wire* w = wires_.Head(); w != nullptr; w = w->Next)
            savedRadii_.push_back(w->EquivalentRadius);
        radiiEnlarged_ = true;
        for (Wire* w = wires_.Head(); w != nullptr; w = w->Next)
            w->EquivalentRadius += w->CoatingThickness;
    }

    // The conductors' own radii of the model's wires while the radii are
    // enlarged; empty otherwise (the radii are then the conductors' own).
    std::span<const double> ConductorRadii() const
    {
        return radiiEnlarged_ ? std::span<const double>(savedRadii_) : std::span<const double>();
    }

    // The internal impedances of the sources on line ports, set to 0 for
    // the run (the line network drives those ports).
    void TakePortSources()
    {
        TakePortSourceImpedances(wires_, lines_, settings_);
        portSourcesTaken_ = true;
    }

    void GivePortSourcesBack()
    {
        if (!portSourcesTaken_)
            return;
        portSourcesTaken_ = false;
        GivePortSourceImpedancesBack(wires_);
    }

    void RestoreRadii()
    {
        if (!radiiEnlarged_)
            return;
        radiiEnlarged_ = false;
        std::size_t i = 0;
        for (Wire* w = wires_.Head(); w != nullptr && i < savedRadii_.size(); w = w->Next)
            w->EquivalentRadius = savedRadii_[i++];
    }

    void Undo()
    {
        GivePortSourcesBack();
        RestoreRadii();
    }

private:
    WireList& wires_;
    TransLineList& lines_;
    const AppSettingsBlock& settings_;
    std::vector<double> savedRadii_;
    bool radiiEnlarged_ = false;
    bool portSourcesTaken_ = false;
};

// Puts back this thread's incident-field integrand as it was (null: the
// excitation takes that of its settings' environment). A currents step under
// an incident wave sets it on the thread it runs on; a later excitation on
// that thread (the thread that started the run, where the system refused
// the solver its own) takes that of its own environment again.
class IncidentIntegrandRestore {
public:
    IncidentIntegrandRestore() : integrand_(IncidentParams.IncidentIntegrand) {}
    ~IncidentIntegrandRestore() { IncidentParams.IncidentIntegrand = integrand_; }
    IncidentIntegrandRestore(const IncidentIntegrandRestore&) = delete;
    IncidentIntegrandRestore& operator=(const IncidentIntegrandRestore&) = delete;

private:
    const Integrand integrand_;
};

// The permittivity the wave number of the run uses: over a substrate the
// microstrip effective permittivity averaged (as its square root) over the
// wires lying in the slab's surface z = 0; the host medium's otherwise.
double RunEffectiveEpsR(const WireList& wires, const AppSettingsBlock& s)
{
    if (s.EnvironmentKind != 3)
        return s.HostEpsR;
    const double h = std::abs(s.GroundZ);
    double sum = 0.0;
    int count = 0;
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next) {
        if (w->Start[2] != 0.0 || w->End[2] != 0.0)
            continue;
        sum += std::sqrt(
            MicrostripEffectivePermittivity(s.MediumEpsR, s.HostEpsR, w->A / h, w->B / h));
        ++count;
    }
    if (sum == 0.0)
        return s.HostEpsR;
    const double mean = sum / count;
    return mean * mean;
}

// The wave number of the run's medium at frequency f.
double RunWaveNumber(double f, const AppSettingsBlock& s)
{
    return kTwoPi * f * std::sqrt(s.EffectiveEpsR * kEpsilon0 * s.HostMuR * kMu0);
}

// RunFrequency and the quantities of the elements at frequency f.
void SetRunFrequency(double f, AppSettingsBlock& s)
{
    const double eps = s.EffectiveEpsR;
    s.RunFrequency = f;
    s.WaveNumber = RunWaveNumber(f, s);
    s.EfiePrefactor = complexd(0.0, 1430413293.254107 / (f * eps));
    if (s.EnvironmentKind == 2 && s.RealGroundModel == 1)
        s.GroundFactor =
            1.0 / std::sqrt(complexd(s.GroundEpsR / eps,
                                     -17975103574.73714 * s.GroundConductivity / (f * eps)));
    else
        s.GroundFactor = complexd(0.0, 0.0);
}

// The model's currents of a solved vector, in double precision and times
// `unscale` (the inverse of the excitation's power of two, so exact).
template <class T>
void ModelCurrents(const std::vector<T>& solved, double unscale, std::vector<complexd>& record)
{
    for (std::size_t u = 0; u < solved.size(); ++u)
        record[u] = unscale * complexd(solved[u]);
}

// The driven ports' currents of a solve, in double precision, times `unscale`.
template <class T>
void PortCurrents(std::span<const T> solved, double unscale, std::vector<complexd>& record)
{
    for (std::size_t k = 0; k < solved.size(); ++k)
        record[k] = unscale * complexd(solved[k]);
}

// The field phases take no part in a currents step; the final node waits.
void ShowFieldPhasesOutOfRun(ProgressChannel& progress)
{
    progress.SetPhaseState(ProcessingPhase::PhaseFarField, PhaseState::NotInRun);
    progress.SetPhaseState(ProcessingPhase::PhaseNearE, PhaseState::NotInRun);
    progress.SetPhaseState(ProcessingPhase::PhaseNearH, PhaseState::NotInRun);
    progress.SetPhaseState(ProcessingPhase::PhaseFinished, PhaseState::Pending);
}

// What both currents steps set up once their result files are open, and use
// at every frequency: the model's temporary changes (coated radii when asked,
// the port sources' impedances under discrete excitation), the unknown
// count, the line network's ports and the excitation and record vectors.
template <class T>
struct CurrentsRun {
    CurrentsRun(StepContext& context, bool enlargeByCoating)
        : wires(context.Model.Wires), junctions(context.Model.Junctions),
          contacts(context.Model.Contacts), lines(context.Model.Lines),
          incident(context.Settings.IncidentWave != 0), frequencies(RunFrequencyCount(context)),
          changes(wires, lines, context.Settings)
    {
        if (incident)
            IncidentParams.IncidentIntegrand =
                IncidentIntegrandFor(context.Settings.EnvironmentKind);
        if (enlargeByCoating && context.Settings.TakeCoating != 0)
            changes.EnlargeRadiiByCoating();
        context.Settings.EffectiveEpsR = RunEffectiveEpsR(wires, context.Settings);

        wireTotal = wires.Total();
        for (const Wire* w = wires.Head(); w != nullptr; w = w->Next) {
            if (w->N == 0)
                continue;
            const double segment = w->Length() / w->N;
            shortestSegment = std::min(shortestSegment, segment);
            if (w->EquivalentRadius > 0.0)
                shortestInRadii = std::min(shortestInRadii, segment / w->EquivalentRadius);
        }
        // The command's search holds unless the coating changed the radii.
        // A search of its own that its bound of work stopped before it
        // found a pair leaves the note saying where, for the failure a
        // singular system then gives: the command's note was made on the
        // other radii.
        if (context.CoincidentWires && changes.ConductorRadii().empty()) {
            coincidentWires = *context.CoincidentWires;
        } else {
            QString stopNote;
            coincidentWires = HasCoincidentWires(wires, context.CoincidentWorkBound, stopNote);
            if (!stopNote.isEmpty() && !changes.ConductorRadii().empty()) {
                stopNote[0] = stopNote[0].toLower();
                stopNote.prepend(QStringLiteral("With the radii enlarged by the coating, "));
            }
            context.CoincidentSearchNote = stopNote.toStdString();
        }
        if (!incident && frequencies > 0) {
            context.Settings.RunFrequency = context.Frequencies[0];
            changes.TakePortSources();
        }
        n = CheckedUnknowns(std::uint32_t{context.N});
        ports.Classify(wires, lines, incident, n);
        v.resize(n);
        pivots.resize(n);
        record.resize(n);
        portRecord.resize(ports.DrivenCount());
    }

    // Fills v with the excitation of the run's frequency, times the power of
    // two that brings its largest entry to unit order (kept in `scale` for
    // the records); with the sources' internal impedances added to z's
    // diagonal where `add` is set.
    void Excite(T* z, std::uint8_t add, const AppSettingsBlock& settings)
    {
        scale = ExcitationScale(wires, settings);
        Kit<T>::Excite(wires, junctions, contacts, n, z, v.data(), add, settings, scale);
    }

    // Appends the currents record of frequency f to "current.tmp": the
    // solved currents over the excitation's scale, in double precision
    // (where a single-precision current of a tiny source would underflow).
    void StoreCurrents(platform::BinaryWriter& out, std::iostream& file, double f)
    {
        StoreCurrents(out, file, f, v, ports.DrivenPortCurrents());
    }

    // The same from a solve in double precision of a single-precision run.
    template <class S>
    void StoreCurrents(platform::BinaryWriter& out, std::iostream& file, double f,
                       const std::vector<S>& solved, std::span<const complexd> portCurrents)
    {
        const double unscale = 1.0 / scale;
        ModelCurrents(solved, unscale, record);
        PortCurrents(portCurrents, unscale, portRecord);
        WriteCurrentRecord(out, f, record, portRecord);
        FlushRecord(file);
    }

    // The unknowns whose currents judge a solve: the wire bases.
    int WireUnknowns() const { return int{wireTotal}; }

    // How much larger, relative to its own size, the error of a source's
    // input impedance is than the error of the solved currents relative to
    // their largest (over the wire unknowns). A source's impedance is its
    // voltage over its current less its internal impedance Zs (a current
    // source is solved as its current times Zs behind Zs): a relative error
    // e of the current moves it by e times |V / I|, so the gain is
    // |V / I| / |V / I - Zs| times the largest current over the source's. A
    // source of large Zs beside its input impedance (the 1 Mohm of a
    // current source) or of small current gains much. Sources: the largest
    // over the sources the line network does not drive, at least 1 (sources
    // without current are left out; so is every source under an incident
    // wave). Ports: the sources the network drives (a voltage source on a
    // driven port, a current source on a port), whose impedance is the
    // network's: their derivative through it (PortNetwork::SourceGains),
    // the same whichever kind of source measures it.
    struct Gains {
        double Sources = 1.0;
        PortGains Ports;
    };

    // The gains of the currents v just solved, every port's share of the
    // error taken as the whole (a single-precision solve): the largest.
    double InputErrorGain(const AppSettingsBlock& settings) const
    {
        const Gains gains = InputErrorGains<T>(settings, v.data(), ports, nullptr, {});
        return std::max(gains.Sources, gains.Ports.Whole);
    }

    // The same of the currents `solved` (of either precision: a
    // single-precision run's solve in double precision has its own), joined
    // to the lines by `network`, with the solve's probe and its figures
    // (PortNetwork::SourceGains; null: every port's share is the whole).
    template <class E>
    Gains InputErrorGains(const AppSettingsBlock& settings, const E* solved,
                          const PortNetwork<E>& network, const SolveProbe<E>* probe,
                          const typename SolveProbe<E>::Figures& figures) const
    {
        Gains gains;
        if (incident)
            return gains;
        gains.Ports = probe != nullptr ? network.SourceGains(solved, probe->spread, figures.Spread,
                                                             probe->product, figures.Solve)
                                       : network.SourceGains(solved, {}, 0.0, {}, 0.0);
        const int part = WireUnknowns();
        double peak = 0.0;
        for (int k = 0; k < part; ++k)
            peak = std::max(peak, std::abs(complexd(solved[static_cast<std::size_t>(k)])));
        std::size_t offset = 0;
        for (const Wire* w = wires.Head(); w != nullptr; offset += w->N, w = w->Next) {
            for (const WireSource* s = w->Sources.get(); s != nullptr; s = s->Next.get()) {
                const WireLoad* marker =
                    network.PortCount() != 0 ? w->FindLoad(s->Segment) : nullptr;
                if (marker != nullptr && marker->Kind == LoadKind::PortMarker &&
                    (marker->LCX != 0.0 || network.DrivesPort(marker)))
                    continue;
                const complexd current(solved[offset + s->Segment]);
                if (current == complexd(0.0, 0.0))
                    continue;
                const complexd zs = SourceInternalImpedance(*s, settings.RunFrequency);
                const complexd drive = std::polar(s->Amplitude * scale, s->Phase);
                const complexd total =
                    (s->Kind == SourceKind::Voltage ? drive : zs * drive) / current;
                gains.Sources = std::max(gains.Sources, std::abs(total) / std::abs(total - zs) *
                                                            peak / std::abs(current));
            }
        }
        return gains;
    }

    // (k dl)^2 of the model's shortest segments (mean segment length of a
    // wire) at the run's wave number.
    double ShortestElectricalLength2(const AppSettingsBlock& settings) const
    {
        const double kdl = settings.WaveNumber * shortestSegment;
        return kdl * kdl;
    }

    // The relative error of an element of the double-precision fill:
    // kDoubleFillError, larger where the shortest segment in wire radii is
    // below kShortSegmentRatio.
    double DoubleFillError() const
    {
        return kDoubleFillError * std::max(1.0, kShortSegmentRatio / shortestInRadii);
    }

    // The thread's incident integrand, put back when the run ends (on
    // every way out of the step).
    const IncidentIntegrandRestore restoreIncident;
    WireList& wires;
    ConnectList& junctions;
    GNDConnectList& contacts;
    TransLineList& lines;
    const bool incident;
    const std::uint16_t frequencies;
    RunModelChanges changes;
    std::uint16_t wireTotal = 0;
    double shortestSegment = std::numeric_limits<double>::infinity();
    // The shortest segment length over its wire's (equivalent) radius.
    double shortestInRadii = std::numeric_limits<double>::infinity();
    // The model has coincident or overlapping wires: the thin-wire kernel
    // cannot tell their currents apart, so the step refuses it before the
    // first fill, whatever its matrix would give.
    bool coincidentWires = false;
    std::uint16_t n = 0;
    PortNetwork<T> ports;
    std::vector<T> v;
    std::vector<std::int32_t> pivots;
    // The power of two the excitation of the frequency in hand was solved
    // for (ExcitationScale).
    double scale = 1.0;
    // The relative error of the currents of the last single-precision solve
    // kept (FactorAndSolve).
    double currentsError = 0.0;
    // The line a stop of the line network names (PortGains::Line).
    std::size_t stopLine = 0;
    std::vector<complexd> record;
    std::vector<complexd> portRecord;
};

// The run's matrix block of elements E, checked against the memory the
// system can give and taken uninitialised (MatrixBlock). The fill assigns
// the leading square of the model's unknowns; whatever of the block lies
// outside it is set to zero here, so no element is left as the system gave
// it.
template <class E, class T>
E* TakeMatrix(const CurrentsRun<T>& run)
{
    const std::size_t n = run.n;
    E* z = MatrixBlock::Take<E>(n * n);
    const std::size_t filled =
        std::min(n, ModelUnknownCount(run.wires, run.junctions, run.contacts));
    for (std::size_t m = 0; m < n; ++m)
        std::fill(z + ZIndex(m, m < filled ? filled : 0, n), z + ZIndex(m + 1, 0, n), E{});
    return z;
}

// The largest absolute coordinate of the model's segment ends and centres,
// the largest wire radius and, over a ground, the ground's height: what
// bounds every distance the fill computes. Infinite when a value is not
// finite.
double ModelExtent(const WireList& wires, const AppSettingsBlock& s)
{
    double extent = 0.0;
    bool finite = true;
    const auto widen = [&](double value) {
        const double a = std::abs(value);
        finite = finite && std::isfinite(a);
        if (a > extent)
            extent = a;
    };
    if (s.EnvironmentKind != 0)
        widen(s.GroundZ);
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next) {
        widen(w->EquivalentRadius);
        const int samples = 2 * int{w->N};
        for (int k = 0; k <= samples; ++k) {
            double x, y, z, dx, dy, dz;
            w->PointTangentAt(w->T0 + 0.5 * k * w->Step, x, y, z, dx, dy, dz);
            widen(x);
            widen(y);
            widen(z);
        }
    }
    return finite ? extent : std::numeric_limits<double>::infinity();
}

// How a solve came out.
enum class SolveVerdict {
    Keep,      // the currents carry their digits
    Refuse,    // no currents: a zero pivot, a value not finite, or no digit left
    Retry,     // a single-precision solve whose currents lost their digits
    FillLost,  // the fill's rounding leaves the currents no digits (a double-precision solve)
    Refill,    // the quadrature's accepted error would cost digits: fill at kTightQuadTolerance
    LineLost,  // the currents keep their digits, the impedances the line network forms do not
};

// Whether the wavelength alone accounts for a double-precision solve that
// kept no digits: the largest spread charge terms 1 / (k dl)^2 larger than
// the inductive ones give (kWavelengthSpread / kdl2) would leave the fill's
// rounding no digits. Such a structure is electrically tiny, and a failed
// factorisation or solve there is put down to the wavelength as well, for
// its spread can no longer be measured.
bool WavelengthAccountsForLoss(double kdl2)
{
    return kDoubleFillError * kWavelengthSpread > kMaxSolutionError * kdl2;
}

// What FactorAndSolve found of a double-precision solve: its verdict, the
// spread, and the gains of the sources' input impedances over the currents'
// error (CurrentsRun::InputErrorGains; 1 and none where the currents kept
// no digits).
struct Judgement {
    SolveVerdict verdict;
    double spread = 0.0;
    double gain = 1.0;
    PortGains ports{};
};

// Factors z, solves v in place and judges the currents of the first `part`
// unknowns by the probe formed before the factorisation (SolveProbe): the
// error of a solve with these factors, and how far the error of the fill's
// elements moves the currents (the probe's spread times that error,
// `fillError` in double precision: CurrentsRun::DoubleFillError). A
// fill error that leaves no digits is put down to the wavelength where the
// spread is what charge terms 1 / (k dl)^2 larger than the inductive ones
// give (`kdl2`: (k dl)^2 of the shortest segments), and so is any failure
// of an electrically tiny structure (WavelengthAccountsForLoss); a larger
// spread is a singular system. In double precision both errors are counted
// as the input impedances carry them: times the sources' gains, which
// `gain` gives of the solved currents and the probe's solved error pattern
// once their own figures keep them (it finishes the solve with the line
// network first); the impedances the line network forms count the fill's
// error by each port's share of it (PortGains::Fill). Where the currents
// keep their digits and only those impedances lose theirs, the verdict is
// LineLost. A double-precision solve that would keep its impedances by the
// fill's rounding, but whose spread carries the error the quadrature
// accepted at `quadTolerance` (kQuadratureFillError) past
// kMaxQuadratureShare, or whose line network carries the quadrature's error
// of a structure of any size (kQuadraturePortError) past it, asks for a
// fill at kTightQuadTolerance. In single precision every failure asks for a solve
// in double precision, `currentsError` (when given) takes the relative
// error of the currents that a kept solve carries, and the caller counts
// the gain. O(N) memory beside the matrix.
// The judgement of a solve of v with the factors `z` of a matrix from
// which `probe` was formed before its factorisation (`factored`: the
// factorisation succeeded): the part of FactorAndSolve after the
// factorisation, which a solve on stored factors shares.
template <class T, class Gain>
Judgement SolveAndJudge(SolveProbe<T>& probe, bool factored, const T* z, std::uint16_t n,
                        const std::int32_t* pivots, T* v, int part, double kdl2, double fillError,
                        double quadTolerance, Gain gain, double* currentsError = nullptr)
{
    constexpr bool single = std::is_same_v<T, complexf>;
    const SolveVerdict failed = single                            ? SolveVerdict::Retry
                                : WavelengthAccountsForLoss(kdl2) ? SolveVerdict::FillLost
                                                                  : SolveVerdict::Refuse;
    if (!factored)
        return {failed};
    if (!LuSolveFactored(z, n, pivots, v).Ok())
        return {failed};
    const typename SolveProbe<T>::Figures figures = probe.Judge(z, n, pivots, part);
    if constexpr (single) {
        const double error =
            figures.Solve + (kSingleFillRounding + kDoubleFillError) * figures.Spread;
        if (currentsError != nullptr)
            *currentsError = error;
        return {error <= kMaxSingleSolutionError ? SolveVerdict::Keep : SolveVerdict::Retry,
                figures.Spread};
    } else {
        const double fill = fillError * figures.Spread;
        bool fillKept = fill <= kMaxSolutionError;
        double g = 1.0;
        if (fillKept && figures.Solve <= kMaxSolutionError) {
            const auto gains = gain(probe, figures);
            g = gains.Sources;
            const PortGains& ports = gains.Ports;
            if (g * fill <= kMaxSolutionError && g * figures.Solve <= kMaxSolutionError) {
                if (ports.Fill * fill > kMaxPortGain * kMaxSolutionError ||
                    ports.Solve * figures.Solve > kMaxPortGain * kMaxSolutionError)
                    return {SolveVerdict::LineLost, figures.Spread, g, ports};
                const bool quadratureKept =
                    quadTolerance <= kTightQuadTolerance ||
                    (g * kQuadratureFillError * figures.Spread <= kMaxQuadratureShare &&
                     ports.Fill * kQuadratureFillError * figures.Spread +
                             ports.Whole * kQuadraturePortError <=
                         kMaxQuadratureShare);
                return {quadratureKept ? SolveVerdict::Keep : SolveVerdict::Refill, figures.Spread,
                        g, ports};
            }
            // The currents keep their digits but the impedances formed from
            // them do not.
            fillKept = g * fill <= kMaxSolutionError;
        }
        if (!fillKept && figures.Spread * kdl2 <= kWavelengthSpread)
            return {SolveVerdict::FillLost, figures.Spread, g};
        return {failed, figures.Spread, g};
    }
}

// `kept`: the probe's vectors formed before the factorisation, for the
// stored factors' record.
template <class T, class Gain>
Judgement FactorAndSolve(T* z, std::uint16_t n, std::int32_t* pivots, T* v, int part, double kdl2,
                         double fillError, double quadTolerance, Gain gain,
                         double* currentsError = nullptr, KeptProbe<T>* kept = nullptr)
{
    SolveProbe<T> probe;
    probe.Form(z, n);
    if (kept != nullptr)
        kept->Keep(probe);
    const bool factored = LuFactor(z, n, pivots).Ok();
    return SolveAndJudge(probe, factored, z, n, pivots, v, part, kdl2, fillError, quadTolerance,
                         gain, currentsError);
}

// The failure of a double-precision solve that kept no currents at
// frequency f.
// `line`: the line a LineLost verdict names.
[[noreturn]] void RefuseSolve(SolveVerdict verdict, double f, const AppSettingsBlock& settings,
                              std::size_t line)
{
    if (verdict == SolveVerdict::LineLost)
        throw LineSensitivityFailure(line, f, settings);
    if (verdict == SolveVerdict::FillLost)
        throw FillPrecisionFailure(f, settings);
    throw SingularSystemFailure(f, settings);
}

// The matrix and the excitation of the run's frequency assembled again in
// the precision of E, without progress: a single-precision run's retry in
// double precision, or a fill at a tighter quadrature tolerance.
template <class T, class E>
void Assemble(CurrentsRun<T>& run, StepContext& context, E* z, E* v)
{
    const std::uint16_t n = run.n;
    // The fill assigns every element: no clearing beforehand.
    Kit<E>::Fill(run.wires, run.junctions, run.contacts, z, n, context.Settings,
                 context.StopRequest);
    if (context.Settings.TakeLoads != 0)
        AddLoadTerms(run.wires, n, z, context.Settings);
    AddConductorTerms(run.wires, n, z, run.changes.ConductorRadii(), context.Settings);
    AddGroundLossTerms(run.wires, run.junctions, run.contacts, n, z, context.Settings);
    Kit<E>::Excite(run.wires, run.junctions, run.contacts, n, z, v, 1, context.Settings, run.scale);
}

// Solves the assembled system z v with the line network `ports` and judges
// it (FactorAndSolve); a double-precision solve is finished with the line
// network here, and judged by its input impedances. Where the spread would
// carry the quadrature's accepted error past what the impedances keep, the
// matrix and the excitation are assembled again at kTightQuadTolerance and
// that solve is judged instead. A tight fill is no proof in itself: a
// second fill, at kCheckQuadTolerance (another subdivision of every
// quadrature, other roundings), measures what is left in it. The second
// solve's currents are kept where the two fills' difference (relative to
// the largest wire current, times the sources' gain: what the impedances
// carry of it) and the second fill's rounding bound (the fill's error times
// its spread and gain) add up to at most kMaxRefilledError; where they add
// up to more, the fill's error is past what the spread lets the impedances
// keep: a model too small for its wavelength. The impedances the line
// network forms are held to the same bound by their own measure: the two
// fills' difference of each impedance itself, and the rounding bound
// through the network (PortGains::Fill); past it the verdict is LineLost.
// A stop request during either fill leaves the verdict to the caller's
// check. The line a LineLost verdict names is left in run.stopLine.
// `kept`: the probe of the solve whose factors z holds at the end, and
// whether the matrix was filled again.
template <class T, class E>
SolveVerdict SolveJudged(CurrentsRun<T>& run, StepContext& context, E* z, E* v,
                         std::int32_t* pivots, PortNetwork<E>& ports, KeptProbe<E>* kept = nullptr,
                         bool* refilled = nullptr)
{
    const double kdl2 = run.ShortestElectricalLength2(context.Settings);
    const double fillError = run.DoubleFillError();
    double& tolerance = context.Settings.QuadTolerance;
    // The sources' gains of the currents just solved in double precision,
    // once the line network has finished them.
    const auto gain = [&](const SolveProbe<E>& probe,
                          const typename SolveProbe<E>::Figures& figures) {
        if constexpr (std::is_same_v<E, complexd>) {
            ports.AfterSolve(z, pivots, v);
            return run.InputErrorGains(context.Settings, v, ports, &probe, figures);
        } else {
            return typename CurrentsRun<T>::Gains{};
        }
    };
    ports.BeforeSolve(run.lines, v, run.scale);
    const Judgement judged = FactorAndSolve(z, run.n, pivots, v, run.WireUnknowns(), kdl2,
                                            fillError, tolerance, gain, &run.currentsError, kept);
    run.stopLine = judged.ports.Line;
    if (judged.verdict != SolveVerdict::Refill)
        return judged.verdict;
    if (refilled != nullptr)
        *refilled = true;
    const double setup = tolerance;
    // Fills and solves at `at`.
    const auto solveAt = [&](double at) {
        tolerance = at;
        try {
            Assemble(run, context, z, v);
        } catch (...) {
            tolerance = setup;
            throw;
        }
        tolerance = setup;
        if (context.Stopped())
            return Judgement{SolveVerdict::Refuse};
        ports.BeforeSolve(run.lines, v, run.scale);
        const Judgement judged =
            FactorAndSolve(z, run.n, pivots, v, run.WireUnknowns(), kdl2, fillError, at, gain);
        run.stopLine = judged.ports.Line;
        return judged;
    };
    const Judgement tight = solveAt(kTightQuadTolerance);
    if (tight.verdict != SolveVerdict::Keep || context.Stopped())
        return tight.verdict;
    const auto part = static_cast<std::size_t>(std::min<int>(run.WireUnknowns(), run.n));
    std::vector<E> first(v, v + part);
    std::vector<complexd> firstImpedances(ports.DrivenCount());
    ports.SourceImpedances(firstImpedances);
    const Judgement check = solveAt(kCheckQuadTolerance);
    if (check.verdict != SolveVerdict::Keep || context.Stopped())
        return check.verdict;
    double largest = 0.0, difference = 0.0;
    for (std::size_t i = 0; i < part; ++i) {
        largest = std::max(largest, static_cast<double>(std::abs(v[i])));
        difference = std::max(difference, static_cast<double>(std::abs(v[i] - first[i])));
    }
    const double measured = std::max(tight.gain, check.gain) * difference;
    const double bound = check.gain * fillError * check.spread * largest;
    if (measured + bound > kMaxRefilledError * largest)
        return SolveVerdict::FillLost;
    // The impedances through the line network.
    run.stopLine = check.ports.Line;
    return ports.KeepsRefilled(firstImpedances, check.ports, fillError, check.spread)
               ? SolveVerdict::Keep
               : SolveVerdict::LineLost;
}

// What a single-precision run needs to solve a frequency again in double
// precision beside the matrix: the excitation, the pivots and the port
// network of that precision, taken at the first such frequency and kept
// for the step. The double matrix itself is the run's block, taken in place
// of the single one.
struct DoubleRetry {
    std::vector<complexd> v;
    std::vector<std::int32_t> pivots;
    PortNetwork<complexd> ports;

    template <class T>
    void Take(CurrentsRun<T>& run)
    {
        if (!v.empty())
            return;
        v.resize(run.n);
        pivots.resize(run.n);
        ports.Classify(run.wires, run.lines, run.incident, run.n);
    }
};

// `keepFactors`: the LU factors of every frequency go to "ngf.tmp" (open
// for writing).
template <class T>
StepResult CurrentsFromScratch(StepContext& context, bool keepFactors)
{
    ProgressChannel& progress = context.Progress;

    // Set-up.
    progress.ResetProgress(std::int32_t{RunFrequencyCount(context)} * 100);
    ShowFieldPhasesOutOfRun(progress);

    std::iostream& currentFile =
        OpenResultStream(context, ResultFile::Current, FailureText::WriteFailed);
    std::iostream* ngfFile =
        keepFactors ? &OpenResultStream(context, ResultFile::Ngf, FailureText::WriteFailed)
                    : nullptr;

    CurrentsRun<T> run(context, true);
    WireList& wires = run.wires;
    const std::uint16_t n = run.n;

    // Distances whose squares overflow make every element meaningless.
    const double extent = ModelExtent(wires, context.Settings);
    if (!(extent <= kLargestModelExtent))
        throw ModelExtentFailure(extent);

    progress.SetPhaseState(ProcessingPhase::PhaseAllocate, PhaseState::Running);
    const std::size_t elements = std::size_t{n} * n;
    // The run's block: of precision T, or of double precision while a
    // single-precision run solves a frequency again (null until T's block
    // is taken again).
    T* z = TakeMatrix<T>(run);
    DoubleRetry retry;
    progress.SetPhaseState(ProcessingPhase::PhaseAllocate, PhaseState::Done);

    progress.ShowRunning();
    context.Settings.SimulationTime = 0.0f;
    context.StartClock();

    platform::BinaryWriter currentOut(currentFile);
    std::unique_ptr<platform::BinaryWriter> ngfOut;
    if (ngfFile != nullptr)
        ngfOut = std::make_unique<platform::BinaryWriter>(*ngfFile);

    for (std::uint16_t i = 0; i < run.frequencies; ++i) {
        if (context.Stopped())
            return StepResult::Stopped;
        const double f = context.Frequencies[i];

        // a, b: the frequency.
        progress.ShowFrequency(f);
        for (int phase = ProcessingPhase::PhaseWireElements;
             phase <= ProcessingPhase::PhaseStoreCurrents; ++phase)
            progress.SetPhaseState(phase, PhaseState::Pending);
        SetRunFrequency(f, context.Settings);
        progress.StepProgress(1);
        if (run.coincidentWires)
            throw SingularSystemFailure(f, context.Settings);

        // c: the matrix. The fill assigns every block of the matrix (wires,
        // junctions, ground contacts) at once, on every core; the phases of
        // the junction and ground blocks that follow have nothing left to do.
        if (context.Stopped())
            return StepResult::Stopped;
        progress.SetPhaseState(ProcessingPhase::PhaseWireElements, PhaseState::Running);
        if (z == nullptr)
            z = TakeMatrix<T>(run);
        // A stop request ends the fill early; the check below drops the matrix.
        Kit<T>::Fill(wires, run.junctions, run.contacts, z, n, context.Settings,
                     context.StopRequest);
        progress.SetPhaseState(ProcessingPhase::PhaseWireElements, PhaseState::Done);
        progress.StepProgress(20);

        // d, e, f: junction blocks.
        if (context.Stopped())
            return StepResult::Stopped;
        progress.SetPhaseState(ProcessingPhase::PhaseConnectionElements, PhaseState::Running);
        progress.StepProgress(6);
        progress.StepProgress(8);
        progress.SetPhaseState(ProcessingPhase::PhaseConnectionElements, PhaseState::Done);
        progress.StepProgress(8);

        // g to k: ground-contact blocks.
        if (context.Stopped())
            return StepResult::Stopped;
        progress.SetPhaseState(ProcessingPhase::PhaseGroundElements, PhaseState::Running);
        progress.StepProgress(1);
        progress.StepProgress(3);
        progress.StepProgress(2);
        progress.StepProgress(3);
        progress.SetPhaseState(ProcessingPhase::PhaseGroundElements, PhaseState::Done);
        progress.StepProgress(2);

        // l, m: loads, conductors and coatings, ground losses.
        if (context.Stopped())
            return StepResult::Stopped;
        progress.SetPhaseState(ProcessingPhase::PhaseLoads, PhaseState::Running);
        if (context.Settings.TakeLoads != 0)
            AddLoadTerms(wires, n, z, context.Settings);
        progress.StepProgress(2);
        AddConductorTerms(wires, n, z, run.changes.ConductorRadii(), context.Settings);
        AddGroundLossTerms(wires, run.junctions, run.contacts, n, z, context.Settings);
        progress.SetPhaseState(ProcessingPhase::PhaseLoads, PhaseState::Done);
        progress.StepProgress(2);

        // n: the excitation, with the sources' internal impedances.
        if (context.Stopped())
            return StepResult::Stopped;
        progress.SetPhaseState(ProcessingPhase::PhaseExcitation, PhaseState::Running);
        run.Excite(z, 1, context.Settings);
        progress.SetPhaseState(ProcessingPhase::PhaseExcitation, PhaseState::Done);
        progress.StepProgress(10);

        // o, p: the solve with the line network.
        if (context.Stopped())
            return StepResult::Stopped;
        progress.SetPhaseState(ProcessingPhase::PhaseSolve, PhaseState::Running);
        progress.StepProgress(5);
        KeptProbe<T> kept;
        bool refilled = false;
        const SolveVerdict verdict =
            SolveJudged(run, context, z, run.v.data(), run.pivots.data(), run.ports,
                        ngfOut != nullptr ? &kept : nullptr, &refilled);
        if (context.Stopped())
            return StepResult::Stopped;
        bool retried = verdict == SolveVerdict::Retry;
        std::span<const T> factors(z, elements);
        if (verdict != SolveVerdict::Keep && !retried)
            RefuseSolve(verdict, f, context.Settings, run.stopLine);
        if constexpr (std::is_same_v<T, complexf>) {
            // A double-precision solve was finished with the line network
            // and judged by its input impedances in SolveJudged. Those of a
            // single-precision one carry the currents' error times the
            // sources' gain (InputErrorGain).
            if (!retried) {
                try {
                    run.ports.AfterSolve(z, run.pivots.data(), run.v.data());
                    retried = run.currentsError * run.InputErrorGain(context.Settings) >
                              kMaxSingleSolutionError;
                } catch (const TiedPortsFailure&) {
                    // The port system's rounding, judged with the sources
                    // rounded to single precision: judged again with theirs
                    // in double precision.
                    retried = true;
                }
            }
        }
        if (retried) {
            // The single-precision currents, or the input impedances formed
            // from them, lost their digits: the frequency again in double
            // precision. The single-precision block is given back before
            // the double one is taken, so the retry needs no more memory
            // than a run in double precision.
            progress.SetPhaseText(ProcessingPhase::PhaseSolve, kSolvingAgainText);
            retry.Take(run);
            z = nullptr;
            factors = {};
            MatrixBlock::Release();
            complexd* zd = nullptr;
            try {
                zd = TakeMatrix<complexd>(run);
            } catch (const StepFailure&) {
                // The block of the double-precision solve was refused: a
                // stop for want of memory, no verdict on the matrix.
                throw RetryMemoryFailure(f, context.Settings);
            }
            if (context.Stopped())
                return StepResult::Stopped;
            Assemble(run, context, zd, retry.v.data());
            if (context.Stopped())
                return StepResult::Stopped;
            const SolveVerdict again =
                SolveJudged(run, context, zd, retry.v.data(), retry.pivots.data(), retry.ports);
            if (context.Stopped())
                return StepResult::Stopped;
            if (again != SolveVerdict::Keep)
                RefuseSolve(again, f, context.Settings, run.stopLine);
            std::copy(retry.pivots.begin(), retry.pivots.end(), run.pivots.begin());
            context.RetriedFrequencies.push_back(f);
            progress.SetPhaseText(ProcessingPhase::PhaseSolve, {});
        }
        if (retried || refilled) {
            // Factors a run on them could not judge again (StoredFactors.h):
            // none are kept from here on, and those kept are not offered.
            context.FactorsNotReusable = true;
            ngfOut.reset();
        }
        progress.SetPhaseState(ProcessingPhase::PhaseSolve, PhaseState::Done);
        progress.StepProgress(25);

        // q: the records.
        if (context.Stopped())
            return StepResult::Stopped;
        progress.SetPhaseState(ProcessingPhase::PhaseStoreCurrents, PhaseState::Running);
        const bool stored = context.WriteUnlessStopped([&] {
            if (retried)
                run.StoreCurrents(currentOut, currentFile, f, retry.v,
                                  retry.ports.DrivenPortCurrents());
            else
                run.StoreCurrents(currentOut, currentFile, f);
            if (ngfOut != nullptr) {
                // No factor file stops a run: factors that cannot be written
                // (a full disk) are dropped and the run goes on without them.
                try {
                    errno = 0;
                    WriteStoredFactors(*ngfOut, n, f, factors, run.pivots,
                                       FactorOrigin(wires, run.changes.ConductorRadii(),
                                                    context.Settings, n,
                                                    std::is_same_v<T, complexf>, f),
                                       kept);
                    FlushRecord(*ngfFile);
                } catch (const platform::BinaryWriteError&) {
                    const int error = errno;
                    ngfOut.reset();
                    ngfFile = nullptr;
                    DropUnwritableFactors(context, error);
                }
            }
        });
        if (!stored)
            return StepResult::Stopped;
        progress.SetPhaseState(ProcessingPhase::PhaseStoreCurrents, PhaseState::Done);
        progress.StepProgress(1);
    }

    run.changes.GivePortSourcesBack();
    context.Settings.SimulationTime = static_cast<float>(context.ElapsedSeconds());
    CloseResultFile(context, ResultFile::Current);
    if (keepFactors && context.Files.IsOpen(ResultFile::Ngf) &&
        !context.Files.Close(ResultFile::Ngf))
        DropUnwritableFactors(context, errno);
    run.changes.RestoreRadii();
    return StepResult::Completed;
}

// The currents step's part of a run on stored factors (StoredFactors.h): the
// run values and the excitation of each frequency, and the solve with the
// line network judged as a run from scratch judges its first solve of the
// same matrix (SolveJudged at the Setup's quadrature tolerance, with
// FactorAndSolve's judgement), from the probe formed from that matrix.
template <class T>
class StepOnStoredFactors final : public StoredFactorSolve<T> {
public:
    explicit StepOnStoredFactors(StepContext& context) : context_(context), run_(context, true) {}

    std::uint16_t Unknowns() const override { return run_.n; }
    std::uint16_t Frequencies() const override { return run_.frequencies; }

    std::uint64_t Prepare(double f) override
    {
        SetRunFrequency(f, context_.Settings);
        if (run_.coincidentWires)
            throw SingularSystemFailure(f, context_.Settings);
        run_.Excite(nullptr, 0, context_.Settings);
        return FactorOrigin(run_.wires, run_.changes.ConductorRadii(), context_.Settings, run_.n,
                            std::is_same_v<T, complexf>, f);
    }

    void SolveJudged(std::span<const T> factors, std::span<const std::int32_t> pivots,
                     SolveProbe<T>& probe, double f) override
    {
        AppSettingsBlock& settings = context_.Settings;
        const T* lu = factors.data();
        T* v = run_.v.data();
        const auto gain = [&](const SolveProbe<T>& solved,
                              const typename SolveProbe<T>::Figures& figures) {
            if constexpr (std::is_same_v<T, complexd>) {
                run_.ports.AfterSolve(lu, pivots.data(), v);
                return run_.InputErrorGains(settings, v, run_.ports, &solved, figures);
            } else {
                return typename CurrentsRun<T>::Gains{};
            }
        };
        run_.ports.BeforeSolve(run_.lines, v, run_.scale);
        const Judgement judged =
            SolveAndJudge(probe, true, lu, run_.n, pivots.data(), v, run_.WireUnknowns(),
                          run_.ShortestElectricalLength2(settings), run_.DoubleFillError(),
                          settings.QuadTolerance, gain, &run_.currentsError);
        run_.stopLine = judged.ports.Line;
        switch (judged.verdict) {
        case SolveVerdict::Keep:
            break;
        case SolveVerdict::Refill:
        case SolveVerdict::Retry:
            throw FactorsDropped{FactorDrop::Unjudged};
        default:
            RefuseSolve(judged.verdict, f, settings, run_.stopLine);
        }
        if constexpr (std::is_same_v<T, complexf>) {
            // As CurrentsFromScratch judges a single-precision solve's input
            // impedances.
            run_.ports.AfterSolve(lu, pivots.data(), v);
            if (run_.currentsError * run_.InputErrorGain(settings) > kMaxSingleSolutionError)
                throw FactorsDropped{FactorDrop::Unjudged};
        }
    }

    void StoreCurrents(platform::BinaryWriter& out, std::iostream& file, double f) override
    {
        run_.StoreCurrents(out, file, f);
    }

    void Finish() override
    {
        run_.changes.GivePortSourcesBack();
        run_.changes.RestoreRadii();
    }

private:
    StepContext& context_;
    CurrentsRun<T> run_;
};

// A run on stored factors, or from scratch where they cannot serve it (the
// factors dropped); a run from scratch here keeps no new factors (the file is
// open for reading only).
template <class T>
StepResult CurrentsOnStoredFactors(StepContext& context)
{
    try {
        StepOnStoredFactors<T> step(context);
        return CurrentsFromStoredFactors<T>(context, step);
    } catch (const FactorsDropped& dropped) {
        DropStoredFactors(context, dropped.why);
    }
    return CurrentsFromScratch<T>(context, false);
}

}  // namespace

StepResult RunCurrentsStep(StepContext& context, bool singlePrecision)
{
    // A factor file that could not be made leaves the run without stored
    // factors (the command said so).
    const bool keepFactors =
        context.Settings.NgfEnabled != 0 && context.Files.IsOpen(ResultFile::Ngf);
    if (context.Settings.NgfEnabled != 0 && !keepFactors)
        context.FactorsNotReusable = true;
    return singlePrecision ? CurrentsFromScratch<complexf>(context, keepFactors)
                           : CurrentsFromScratch<complexd>(context, keepFactors);
}

StepResult RunCurrentsFromFactors(StepContext& context, bool singlePrecision)
{
    return singlePrecision ? CurrentsOnStoredFactors<complexf>(context)
                           : CurrentsOnStoredFactors<complexd>(context);
}
