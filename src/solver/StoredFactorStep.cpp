// The currents step on stored factors: the step's part of a run on the
// factors of "ngf.tmp" (StoredFactorSolve; the rest in StoredFactors.cpp),
// and the run from scratch where they cannot serve.
#include "solver/CurrentsRun.h"

namespace currents {

namespace {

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
            // impedances. A port system whose rounding fails its judgement
            // with the sources rounded to single precision (a tied line near
            // its half waves) is solved there again in double precision,
            // which these factors do not hold: they are dropped, as for a
            // solve past its bound.
            try {
                run_.ports.AfterSolve(lu, pivots.data(), v);
            } catch (const TiedPortsFailure&) {
                throw FactorsDropped{FactorDrop::Unjudged};
            }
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

}  // namespace currents

StepResult RunCurrentsFromFactors(StepContext& context, bool singlePrecision)
{
    return singlePrecision ? currents::CurrentsOnStoredFactors<complexf>(context)
                           : currents::CurrentsOnStoredFactors<complexd>(context);
}
