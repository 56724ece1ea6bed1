// The stored matrix factors ("ngf.tmp"): what a run that keeps them writes
// with them, and the currents step that solves on them.
//
// A record of the factors carries beside them what the matrix was made from
// (FactorOrigin: a fingerprint of everything the fill, the loss terms and
// the sources' internal impedances read, at the record's frequency and in
// the run's precision), the solve probe's two vectors formed from the
// matrix before its factorisation, and a check of every byte
// (files/ResultFiles.h). A run on the stored factors takes a record only
// when it checks and was made from what the present model and settings
// give; otherwise the factors are dropped and the model solved from
// scratch, and the notes say why (FactorDrop).
//
// A solve on stored factors is judged as a run from scratch judges its first
// solve of the same matrix: the probe's vectors give the same figures from
// the same factors, and the same verdict follows from them, through the line
// network where the model has one (whose lines may have changed since the
// factors were made: a line's length is no part of the matrix). Where that
// verdict keeps the currents they are those of a run from scratch, bit for
// bit; where it refuses the system the run stops as a run from scratch
// stops; where a run from scratch would go on with what the factors do not
// hold (a fill at a tighter quadrature tolerance, or a single-precision
// solve again in double precision) the factors are dropped and the model
// solved from scratch. For the same reason a run from scratch keeps no
// factors of a frequency it filled again or solved again in double
// precision: they could not be judged again.
#pragma once

#include "engine/LinearSolve.h"
#include "model/Complex.h"
#include "platform/BinaryIO.h"
#include "solver/SolverSteps.h"

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

class WireList;
struct AppSettingsBlock;

// The notes line of a run that dropped its stored factors for `why` (empty
// for None).
const char* FactorDropNote(FactorDrop why);
// The same, with the system's `reason` where the factors could not be
// written (Unwritable).
std::string FactorDropNote(FactorDrop why, const std::string& reason);

// The fingerprint of what the matrix of a run at frequency f is made from:
// the unknown count, the precision, f, the medium, the ground and slab, the
// solver options the fill and the loss terms read (loads, resistivity,
// coating, exact kernel, quadrature tolerance, interaction distance), every
// wire's geometry, section, radius (`conductorRadii`, when not empty, the
// wires' own radii of a run that enlarged them by the coating), resistivity
// and coating, its loads (a port marker by its place only: a run writes its
// role into its values) and the internal impedance at f of every source that
// adds one to the matrix. Taken on the run's copy of the model once the run
// set its temporary changes (the port sources' impedances taken).
std::uint64_t FactorOrigin(const WireList& wires, std::span<const double> conductorRadii,
                           const AppSettingsBlock& settings, std::uint16_t n, bool singlePrecision,
                           double f);

// The probe of a solve kept for its record: the vectors formed from the
// matrix before its factorisation (product, then spread).
template <class T>
struct KeptProbe {
    std::vector<T> vectors;
    void Keep(const SolveProbe<T>& probe)
    {
        vectors.assign(probe.product.begin(), probe.product.end());
        vectors.insert(vectors.end(), probe.spread.begin(), probe.spread.end());
    }
};

// Appends the record of one frequency.
void WriteStoredFactors(platform::BinaryWriter& out, std::uint16_t n, double f,
                        std::span<const complexd> factors, std::span<const std::int32_t> pivots,
                        std::uint64_t origin, const KeptProbe<complexd>& probe);
void WriteStoredFactors(platform::BinaryWriter& out, std::uint16_t n, double f,
                        std::span<const complexf> factors, std::span<const std::int32_t> pivots,
                        std::uint64_t origin, const KeptProbe<complexf>& probe);

// Stored factors that cannot serve the run: dropped for `why`.
struct FactorsDropped {
    FactorDrop why;
};

// What the currents step does on each frequency of a run on stored factors,
// the step's own part.
template <class T>
class StoredFactorSolve {
public:
    virtual ~StoredFactorSolve() = default;
    virtual std::uint16_t Unknowns() const = 0;
    virtual std::uint16_t Frequencies() const = 0;
    // The frequency's run values and excitation (the factors hold the
    // sources' impedances); its origin.
    virtual std::uint64_t Prepare(double f) = 0;
    // Solves the excitation with `factors` and `pivots`, judged by `probe`
    // (formed from the matrix before its factorisation) as a run from
    // scratch judges its first solve; throws the step's failure where that
    // refuses the system, and FactorsDropped (Unjudged) where it would go
    // on with what the factors do not hold.
    virtual void SolveJudged(std::span<const T> factors, std::span<const std::int32_t> pivots,
                             SolveProbe<T>& probe, double f) = 0;
    // Appends the frequency's currents record.
    virtual void StoreCurrents(platform::BinaryWriter& out, std::iostream& file, double f) = 0;
    // The model's temporary changes undone.
    virtual void Finish() = 0;
};

// Solves every frequency on the stored factors of "ngf.tmp" (open for
// reading); throws FactorsDropped at the first record that cannot serve,
// before anything of its frequency is written.
template <class T>
StepResult CurrentsFromStoredFactors(StepContext& context, StoredFactorSolve<T>& solve);

// Drops the stored factors for `why`: the file is closed and the mark that
// offers them for reuse cleared, and the records the step wrote from them
// before are written again from the start.
void DropStoredFactors(StepContext& context, FactorDrop why);

// Drops the factors a run from scratch could not write (errno `error`, 0
// when unknown): the file is emptied and closed, so no part of a record is
// kept and nothing more goes to it this run, the mark that offers them for
// reuse is cleared and left clear, and the notes say why. The run goes on.
void DropUnwritableFactors(StepContext& context, int error);
