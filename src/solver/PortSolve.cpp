// The port network's solve of the currents steps: the assembled system
// solved with the line network and judged by its input impedances, filled
// again at tighter quadrature tolerances where the spread asks for it
// (SolveJudged).
#include "solver/CurrentsRun.h"
#include "solver/RoundingNoise.h"

namespace currents {

namespace {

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
// `kept`: the probe's vectors formed before the factorisation, for the
// stored factors' record.
template <class T, class Gain>
Judgement FactorAndSolve(T* z, std::uint16_t n, std::int32_t* pivots, T* v, int part, double kdl2,
                         double fillError, double quadTolerance, Gain gain,
                         double* currentsError = nullptr, KeptProbe<T>* kept = nullptr)
{
    AddTestRoundingNoise(z, v, n);
    SolveProbe<T> probe;
    probe.Form(z, n);
    if (kept != nullptr)
        kept->Keep(probe);
    const bool factored = LuFactor(z, n, pivots).Ok();
    return SolveAndJudge(probe, factored, z, n, pivots, v, part, kdl2, fillError, quadTolerance,
                         gain, currentsError);
}

}  // namespace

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
                         std::int32_t* pivots, PortNetwork<E>& ports, KeptProbe<E>* kept,
                         bool* refilled)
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
    // The solves' own errors are the rounding of the machine's solver, which
    // another BLAS kernel makes otherwise (a loop of 0.5 m at 50 Hz: fills
    // 1.0 % and 1.25 % apart on two kernels, of which the solves' errors
    // make 0.13 % and 0.22 %): the fills' difference is bounded from above
    // with them, but for fills 0 apart, which agree exactly
    // (RefilledSolveKept).
    const double solve = check.solve * largest;
    const double solves = (tight.solve + check.solve) * largest;
    const double bound = check.gain * fillError * check.spread * largest;
    switch (RefilledSolveKept(difference, solve, solves, std::max(tight.gain, check.gain), bound,
                              largest)) {
    case RefilledFills::Kept:
        break;
    case RefilledFills::Disagree:
        return SolveVerdict::FillLost;
    case RefilledFills::Unshown:
        return SolveVerdict::PrecisionLost;
    }
    // The impedances through the line network.
    run.stopLine = check.ports.Line;
    return ports.KeepsRefilled(firstImpedances, check.ports, fillError, check.spread)
               ? SolveVerdict::Keep
               : SolveVerdict::LineLost;
}

template SolveVerdict SolveJudged(CurrentsRun<complexd>&, StepContext&, complexd*, complexd*,
                                  std::int32_t*, PortNetwork<complexd>&, KeptProbe<complexd>*,
                                  bool*);
template SolveVerdict SolveJudged(CurrentsRun<complexf>&, StepContext&, complexf*, complexf*,
                                  std::int32_t*, PortNetwork<complexf>&, KeptProbe<complexf>*,
                                  bool*);
template SolveVerdict SolveJudged(CurrentsRun<complexf>&, StepContext&, complexd*, complexd*,
                                  std::int32_t*, PortNetwork<complexd>&, KeptProbe<complexd>*,
                                  bool*);

}  // namespace currents

RefilledFills RefilledSolveKept(double difference, double solve, double solves, double gain,
                                double rounding, double largest)
{
    const double limit = kMaxRefilledError * largest;
    if (gain * difference + rounding > limit)
        return RefilledFills::Disagree;
    // Two solves of one matrix round alike: fills 0 apart agree exactly,
    // and the kept currents carry the check solve's own error alone.
    // Otherwise the solves' errors may hide as much of the fills'
    // difference as they add (taking the difference less them let fills
    // three times the limit apart through).
    const double shown = difference == 0.0 ? solve : difference + solves;
    if (gain * shown + rounding > limit)
        return RefilledFills::Unshown;
    return RefilledFills::Kept;
}
