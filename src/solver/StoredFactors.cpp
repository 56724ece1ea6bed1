/*
 * Runs the currents step on stored matrix factors and fingerprints what those factors were made
 * from. FactorOrigin reduces the matrix's inputs to one hash; the writers put it in each
 * frequency's record, and the reader gets a fresh one to match. CurrentsFromStoredFactors drives
 * the caller's StoredFactorSolve: Prepare, the read, SolveJudged and StoreCurrents for each
 * frequency, then one Finish. Factors that cannot serve leave it as a thrown FactorsDropped, after
 * which DropStoredFactors readies the shared streams and progress for a solve from scratch.
 */
#include "solver/StoredFactors.h"

#include "engine/InputImpedance.h"
#include "files/RecordHash.h"
#include "files/ResultFiles.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"
#include "solver/MatrixMemory.h"
#include "solver/ProgressSink.h"
#include "solver/RunFiles.h"

#include <iostream>
#include <string>
#include <system_error>

const char* FactorDropNote(FactorDrop why)
{
    switch (why) {
    case FactorDrop::None:
        return "";
    case FactorDrop::Unopenable:
        return "The stored matrix factors could not be opened, so the run dropped them and solved "
               "the model from scratch.";
    case FactorDrop::Damaged:
        return "The stored matrix factors are damaged, incomplete or of another size, so the run "
               "dropped them and solved the model from scratch.";
    case FactorDrop::OtherModel:
        return "The stored matrix factors were made from another model, other settings or other "
               "frequencies, so the run dropped them and solved the model from scratch.";
    case FactorDrop::Unjudged:
        return "The stored matrix factors cannot give this solve's verdict (it needs a fill at a "
               "tighter tolerance or a solve in double precision), so the run dropped them and "
               "solved the model from scratch.";
    case FactorDrop::Unwritable:
        return "The matrix factors could not be stored, so the run keeps none.";
    }
    // Reached by a value without a case above; with no default in the switch, a compiler can warn
    // when a new enumerator lacks its text.
    return "";
}

std::string FactorDropNote(FactorDrop why, const std::string& reason)
{
    // A reason given with any other drop is ignored, and an empty one yields the fixed text
    // instead of empty brackets.
    if (why != FactorDrop::Unwritable || reason.empty())
        return FactorDropNote(why);
    return "The matrix factors could not be stored (" + reason + "), so the run keeps none.";
}

std::uint64_t FactorOrigin(const WireList& wires, std::span<const double> conductorRadii,
                           const AppSettingsBlock& s, std::uint16_t n, bool singlePrecision,
                           double f)
{
    RecordHash h;
    // The layout of this fingerprint; a change of what it covers changes it.
    h.AddValue(std::uint32_t{1});
    h.AddValue(n);
    // Keeps the two precisions of one model apart, since a run reads the factors back as elements
    // of its own type.
    h.AddValue(static_cast<std::uint8_t>(singlePrecision ? 1 : 0));
    h.AddValue(f);
    // A braced list must have a single element type, so the settings are grouped by type here and
    // in the two loops below; a new one joins the list of its own type.
    for (const double value :
         {s.HostEpsR, s.HostMuR, s.MediumEpsR, s.MediumMuR, s.EffectiveEpsR, s.GroundHeight,
          s.GroundZ, s.GroundEpsR, s.GroundMuR, s.GroundConductivity, s.RadialCount, s.RadialLength,
          s.RadialRadius, s.SlabThickness, s.SlabLx, s.SlabLy, s.QuadTolerance,
          s.InteractionDistance})
        h.AddValue(value);
    for (const std::int32_t value : {s.EnvironmentKind, s.RealGroundModel})
        h.AddValue(value);
    for (const std::uint8_t value : {s.ZeroOhmGNDs, s.FiniteSlab, s.TakeLoads, s.TakeResistivity,
                                     s.TakeCoating, s.ExactKernel, s.IncidentWave})
        h.AddValue(value);

    std::size_t index = 0;
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next, ++index) {
        // Wires carry varying numbers of loads and sources, so the tags mark where each entry
        // starts and keep the end of one wire from hashing like the start of the next.
        h.AddValue(std::uint32_t{0x57495245u});  // a wire begins
        h.AddValue(w->Kind);
        h.AddValue(w->T0);
        h.AddValue(w->T1);
        h.AddValue(w->Start);
        h.AddValue(w->End);
        h.AddValue(w->N);
        h.AddValue(w->Section);
        h.AddValue(w->A);
        h.AddValue(w->B);
        // The radii are matched by position in the wire list, so they must be in list order. A
        // wire past the end of the span, or any wire when it is empty, uses its own radius.
        h.AddValue(index < conductorRadii.size() ? conductorRadii[index] : w->EquivalentRadius);
        h.AddValue(w->Resistivity);
        h.AddValue(w->CoatingPermittivity);
        h.AddValue(w->CoatingPermeability);
        h.AddValue(w->CoatingThickness);
        h.AddValue(w->Step);
        // The count goes in before the values, so that a list of another length cannot pass for
        // this one by running into what follows.
        h.AddValue(w->DefiningValues.size());
        h.Add(w->DefiningValues.data(), w->DefiningValues.size() * sizeof(double));
        for (const WireLoad* load = w->Loads.get(); load != nullptr; load = load->Next.get()) {
            h.AddValue(std::uint32_t{0x4C4F4144u});  // a load
            h.AddValue(load->Kind);
            h.AddValue(load->Segment);
            // Hashing the values a run writes into a marker could make an unchanged model look
            // like another one.
            if (load->Kind == LoadKind::PortMarker)
                continue;
            h.AddValue(load->R);
            h.AddValue(load->LCX);
            h.AddValue(load->C);
        }
        for (const WireSource* source = w->Sources.get(); source != nullptr;
             source = source->Next.get()) {
            // A source adds its internal impedance to its segment's diagonal
            // element; one of none leaves the matrix as it is.
            const complexd zs = SourceInternalImpedance(*source, f);
            // The segment is skipped too, so moving a source without internal impedance does not
            // by itself cost the stored factors.
            if (zs == complexd(0.0, 0.0))
                continue;
            h.AddValue(std::uint32_t{0x53524345u});  // a source
            h.AddValue(source->Segment);
            h.AddValue(zs);
        }
    }
    return h.Value();
}

void WriteStoredFactors(platform::BinaryWriter& out, std::uint16_t n, double f,
                        std::span<const complexd> factors, std::span<const std::int32_t> pivots,
                        std::uint64_t origin, const KeptProbe<complexd>& probe)
{
    // The vectors go out as one block of 2n values; the reading loop splits them at n, so both
    // sides must keep the same order.
    WriteGreenRecord(out, n, f, factors, pivots, origin, probe.vectors);
}

void WriteStoredFactors(platform::BinaryWriter& out, std::uint16_t n, double f,
                        std::span<const complexf> factors, std::span<const std::int32_t> pivots,
                        std::uint64_t origin, const KeptProbe<complexf>& probe)
{
    WriteGreenRecordSingle(out, n, f, factors, pivots, origin, probe.vectors);
}

namespace {

// These two overloads give the template below one name for both precisions.
GreenRead ReadStoredFactors(platform::BinaryReader& in, std::uint16_t index, std::uint16_t n,
                            std::uint64_t origin, std::span<complexd> factors,
                            std::span<std::int32_t> pivots, std::span<complexd> probe)
{
    return ReadGreenRecord(in, index, n, origin, factors, pivots, probe);
}

GreenRead ReadStoredFactors(platform::BinaryReader& in, std::uint16_t index, std::uint16_t n,
                            std::uint64_t origin, std::span<complexf> factors,
                            std::span<std::int32_t> pivots, std::span<complexf> probe)
{
    return ReadGreenRecordSingle(in, index, n, origin, factors, pivots, probe);
}

}  // namespace

template <class T>
StepResult CurrentsFromStoredFactors(StepContext& context, StoredFactorSolve<T>& solve)
{
    ProgressChannel& progress = context.Progress;

    // Set-up: the matrix phases do not run.
    progress.ResetProgress(std::int32_t{RunFrequencyCount(context)} * 100);
    for (int phase = ProcessingPhase::PhaseAllocate; phase <= ProcessingPhase::PhaseLoads; ++phase)
        progress.SetPhaseState(phase, PhaseState::Done);
    progress.SetPhaseState(ProcessingPhase::PhaseFarField, PhaseState::NotInRun);
    progress.SetPhaseState(ProcessingPhase::PhaseNearE, PhaseState::NotInRun);
    progress.SetPhaseState(ProcessingPhase::PhaseNearH, PhaseState::NotInRun);
    progress.SetPhaseState(ProcessingPhase::PhaseFinished, PhaseState::Pending);

    std::iostream& currentFile =
        OpenResultStream(context, ResultFile::Current, FailureText::WriteFailed);
    // Checked before the matrix block is taken, so a run without its factors file never asks for n
    // * n elements. The currents stream is already open by now, and DropStoredFactors rewinds it.
    std::iostream* ngfFile = context.Files.Stream(ResultFile::Ngf);
    if (ngfFile == nullptr)
        throw FactorsDropped{FactorDrop::Unopenable};

    const std::uint16_t n = solve.Unknowns();
    // Widened first because two 16-bit counts multiply as int: 50000 * 50000 is 2.5e9, past a
    // 32-bit int.
    const std::size_t elements = std::size_t{n} * n;
    // The span owns nothing; each frequency's record overwrites the factors of the one before.
    const std::span<T> factors(MatrixBlock::Take<T>(elements), elements);
    std::vector<std::int32_t> pivots(n);
    SolveProbe<T> probe;
    std::vector<T> probeVectors(2 * std::size_t{n});

    progress.ShowRunning();
    context.Settings.SimulationTime = 0.0f;
    context.StartClock();

    platform::BinaryWriter currentOut(currentFile);
    platform::BinaryReader ngfIn(*ngfFile);

    for (std::uint16_t i = 0; i < solve.Frequencies(); ++i) {
        if (context.Stopped())
            return StepResult::Stopped;
        const double f = context.Frequencies[i];
        progress.ShowFrequency(f);
        progress.SetPhaseState(ProcessingPhase::PhaseExcitation, PhaseState::Pending);
        progress.SetPhaseState(ProcessingPhase::PhaseSolve, PhaseState::Pending);
        progress.SetPhaseState(ProcessingPhase::PhaseStoreCurrents, PhaseState::Pending);

        // b: the excitation.
        progress.SetPhaseState(ProcessingPhase::PhaseExcitation, PhaseState::Running);
        // Must precede the read and the solve: it sets up the excitation that SolveJudged solves
        // and returns the origin the record has to carry.
        const std::uint64_t origin = solve.Prepare(f);
        progress.SetPhaseState(ProcessingPhase::PhaseExcitation, PhaseState::Done);
        progress.StepProgress(40);

        // c: the factors of this frequency, made from this model and
        // unchanged; no stop until its record is written.
        switch (ReadStoredFactors(ngfIn, i, n, origin, factors, pivots, probeVectors)) {
        case GreenRead::Read:
            break;
        // The origin includes f, so record i serves only the frequency it was made at. With 10 and
        // 20 MHz stored and 10 and 30 MHz asked for, the first is solved and the second ends here.
        case GreenRead::OtherOrigin:
            throw FactorsDropped{FactorDrop::OtherModel};
        case GreenRead::Refused:
            throw FactorsDropped{FactorDrop::Damaged};
        }
        // With n = 3, elements 0 to 2 are the product and 3 to 5 the spread.
        probe.product.assign(probeVectors.begin(), probeVectors.begin() + n);
        probe.spread.assign(probeVectors.begin() + n, probeVectors.end());
        // This only disables the button; a stop requested earlier is still caught by the checks
        // below.
        progress.SetAbortEnabled(false);

        // d: the solve with the line network, judged.
        if (context.Stopped())
            return StepResult::Stopped;
        progress.SetPhaseState(ProcessingPhase::PhaseSolve, PhaseState::Running);
        // May throw, which is why it comes before StoreCurrents: a refused frequency leaves no
        // record.
        solve.SolveJudged(factors, pivots, probe, f);
        progress.SetPhaseState(ProcessingPhase::PhaseSolve, PhaseState::Done);
        progress.StepProgress(50);

        // e: the record.
        if (context.Stopped())
            return StepResult::Stopped;
        progress.SetPhaseState(ProcessingPhase::PhaseStoreCurrents, PhaseState::Running);
        if (!context.WriteUnlessStopped([&] { solve.StoreCurrents(currentOut, currentFile, f); }))
            return StepResult::Stopped;
        progress.SetAbortEnabled(true);
        progress.SetPhaseState(ProcessingPhase::PhaseStoreCurrents, PhaseState::Done);
        // The steps add up to 40 + 50 + 9 = 99 of the 100 set aside per frequency, so three
        // frequencies reach 297 of 300; the window's FinishStep fills the bar.
        progress.StepProgress(9);
    }

    // Kept out of the loop because each Prepare takes its fingerprint with the run's temporary
    // model changes in place.
    solve.Finish();
    context.Settings.SimulationTime = static_cast<float>(context.ElapsedSeconds());
    CloseResultFile(context, ResultFile::Current);
    context.Files.Close(ResultFile::Ngf);
    return StepResult::Completed;
}

// The template's body is in this source file, so each element type used elsewhere needs an
// instantiation here to link.
template StepResult CurrentsFromStoredFactors(StepContext&, StoredFactorSolve<complexd>&);
template StepResult CurrentsFromStoredFactors(StepContext&, StoredFactorSolve<complexf>&);

void DropStoredFactors(StepContext& context, FactorDrop why)
{
    context.Files.Close(ResultFile::Ngf);
    // The stream is null if the currents file was not open. Clearing comes first, as seekp does
    // nothing on a failed stream; the run from scratch then writes over the earlier records.
    if (std::iostream* currents = context.Files.Stream(ResultFile::Current)) {
        currents->clear();
        currents->seekp(0);
    }
    // The throw may have come after the loop disabled the button.
    context.Progress.SetAbortEnabled(true);
    context.Progress.DropStoredFactors();
    context.FactorsDropped = why;
}

void DropUnwritableFactors(StepContext& context, int error)
{
    // Unlike DropStoredFactors, this leaves the currents stream where it is, because the run from
    // scratch carries on with its next records.
    context.Files.Discard(ResultFile::Ngf);
    context.Progress.DropStoredFactors();
    context.FactorsNotReusable = true;
    context.FactorsDropped = FactorDrop::Unwritable;
    // An error of 0 leaves the reason empty, and FactorDropNote then falls back to its text
    // without brackets.
    context.FactorsDropReason = error != 0 ? std::generic_category().message(error) : std::string();
}
