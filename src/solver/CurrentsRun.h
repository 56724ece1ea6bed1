// What the currents steps share (solver-internal): the engine's routines of
// each precision, the model's temporary changes, the run's set-up and
// records (CurrentsRun), the judgement of a solve and the solve with the
// line network (SolveJudged, in PortSolve.cpp). Included by the currents
// step from scratch (CurrentsStep.cpp), the step on stored factors
// (StoredFactorStep.cpp) and the port network's solve (PortSolve.cpp) only.
#pragma once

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

namespace currents {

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
double RunEffectiveEpsR(const WireList& wires, const AppSettingsBlock& s);

// RunFrequency and the quantities of the elements at frequency f.
void SetRunFrequency(double f, AppSettingsBlock& s);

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

// How a solve came out.
enum class SolveVerdict {
    Keep,      // the currents carry their digits
    Refuse,    // no currents: a zero pivot, a value not finite, or no digit left
    Retry,     // a single-precision solve whose currents lost their digits
    FillLost,  // the fill's rounding leaves the currents no digits (a double-precision solve)
    Refill,    // the quadrature's accepted error would cost digits: fill at kTightQuadTolerance
    LineLost,  // the currents keep their digits, the impedances the line network forms do not
    // A refilled solve whose fills agree within the limit, but whose own
    // error leaves that agreement unshown (RefilledSolveKept).
    PrecisionLost,
};

// Whether the wavelength alone accounts for a double-precision solve that
// kept no digits: the largest spread charge terms 1 / (k dl)^2 larger than
// the inductive ones give (kWavelengthSpread / kdl2) would leave the fill's
// rounding no digits. Such a structure is electrically tiny, and a failed
// factorisation or solve there is put down to the wavelength as well, for
// its spread can no longer be measured.
inline bool WavelengthAccountsForLoss(double kdl2)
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
    // The solve's own error (SolveProbe's Solve), relative to the largest
    // current; 0 where the solve kept no digits.
    double solve = 0.0;
};

// SolveAndJudge's verdict on the probe's figures of a solve (below).
template <class T, class Gain>
Judgement SolveAndJudgeFigures(SolveProbe<T>& probe, const typename SolveProbe<T>::Figures& figures,
                               double kdl2, double fillError, double quadTolerance, Gain gain,
                               double* currentsError, SolveVerdict failed);

// The judgement of a solve of v with the factors `z` of a matrix from
// which `probe` was formed before its factorisation (`factored`: the
// factorisation succeeded): the part of FactorAndSolve (PortSolve.cpp) after
// the factorisation, which a solve on stored factors shares; the judgement
// itself is described there.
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
    const Judgement judged = SolveAndJudgeFigures<T>(probe, figures, kdl2, fillError, quadTolerance,
                                                     gain, currentsError, failed);
    if (judged.verdict == SolveVerdict::Keep)
        return {judged.verdict, judged.spread, judged.gain, judged.ports, figures.Solve};
    return judged;
}

template <class T, class Gain>
Judgement SolveAndJudgeFigures(SolveProbe<T>& probe, const typename SolveProbe<T>::Figures& figures,
                               double kdl2, double fillError, double quadTolerance, Gain gain,
                               double* currentsError, SolveVerdict failed)
{
    constexpr bool single = std::is_same_v<T, complexf>;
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

// The failure of a double-precision solve that kept no currents at
// frequency f.
// `line`: the line a LineLost verdict names.
[[noreturn]] void RefuseSolve(SolveVerdict verdict, double f, const AppSettingsBlock& settings,
                              std::size_t line);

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
// keep: a model too small for its wavelength; where only the solve's own
// error takes them past it, the solve's precision does not show the fill's
// digits (PrecisionLost). The impedances the line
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
                         bool* refilled = nullptr);

// `keepFactors`: the LU factors of every frequency go to "ngf.tmp" (open
// for writing).
template <class T>
StepResult CurrentsFromScratch(StepContext& context, bool keepFactors);

}  // namespace currents
