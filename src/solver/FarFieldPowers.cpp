#include "solver/FarFieldPowers.h"

#include "engine/SpherePrecision.h"
#include "files/ResultFiles.h"

#include <numbers>
#include <optional>

namespace {

// Whether input minus loss `input` - `loss` (W) of a circuit is held to a
// sphere that resolves the pattern and found off (RadiatedPowerHeldToSphere);
// nothing where a stop request came while the quadrature was computed.
// `unconverged` is set where the test was made against a quadrature that
// did not converge, whose verdict holds nothing.
std::optional<bool> CircuitPowerHeld(const RecordPowerInputs& in, double input, double loss,
                                     bool& unconverged)
{
    // Input minus loss is held to the power of a sphere that resolves the
    // pattern: the output grid where it does, else the quadrature; a grid
    // that does not resolve the pattern holds nothing (its integral misses
    // the lobes it steps over). Where they disagree beyond the sphere's
    // integration error and the solve's balance, input minus loss is the
    // solve's power-balance error (a very lossy loop over a perfect ground:
    // 1e13 times what its pattern carries), written as a loss equal to the
    // input power, as for rounding noise; in a model that takes no power but
    // by radiation, it is the input power itself that is in doubt (a
    // source's resistance at its rounding), written as none: its gain is
    // its directivity. A model whose input power cannot be that far off
    // (CircuitPowerInDoubt) is not held.
    std::optional<SpherePower> test;
    if (in.outputResolves) {
        test = SpherePower{in.outputIntegral, in.outputError(), in.outputPeak};
    } else if (in.sphereResolves) {
        const SpherePower* sphere = in.quadrature();
        if (sphere == nullptr)
            return std::nullopt;
        if (!sphere->converged) {
            unconverged = true;
            return false;
        }
        test = *sphere;
    }
    if (!test)
        return false;
    // The powers in watts, as the views form them: 4 pi r^2 times a density.
    constexpr double kFourPi = 4.0 * std::numbers::pi;
    const double r2 = in.distance * in.distance;
    return RadiatedPowerHeldToSphere(input - loss, r2 * test->integral / in.eta,
                                     r2 * test->error / in.eta, kFourPi * r2 * test->peak / in.eta,
                                     in.exactSphere);
}

}  // namespace

bool FormRecordPowers(const RecordPowerInputs& in, PowerRecord& record)
{
    double input = in.inputPower;
    double loss = in.structureLoss;
    double integral = in.outputIntegral;  // the average density's
    // A quadrature that did not converge holds no power of the sphere: the
    // record says so (kSphereNotConverged) where its powers were formed
    // from it or held to it.
    bool unconverged = false;
    if (in.radiated == RadiatedPowerFrom::Sphere) {
        const SpherePower* sphere = in.quadrature();
        if (sphere == nullptr)
            return false;
        integral = sphere->integral;
        unconverged = !sphere->converged;
    }

    // An input power formed from resistances that carry no digit is
    // noise: the record keeps 0, which every reader takes as no input
    // power (no gain, no scaling to the prescribed power). A radiated
    // power input minus loss below what the two resolve is noise too:
    // the record keeps a loss equal to the input power (the same to
    // their digits), which every reader takes as no radiated power from
    // the circuit. Where the radiated power is input minus loss, it is
    // then the sphere's.
    bool fromSphere = false;
    if (!in.verdict.inputPower) {
        input = 0.0;
        fromSphere = true;
    } else if (!in.verdict.radiatedPower) {
        loss = input;
        fromSphere = true;
    }
    if (in.radiated == RadiatedPowerFrom::Circuit) {
        if (!fromSphere && input != 0.0 && CircuitPowerInDoubt(in.verdict, input, loss)) {
            const std::optional<bool> held = CircuitPowerHeld(in, input, loss, unconverged);
            if (!held)
                return false;
            if (*held) {
                if (in.verdict.lossless)
                    input = 0.0;
                else
                    loss = input;
                fromSphere = true;
            }
        }
        // The radiated power the views then show is the sphere's: the
        // record's average density is that of a sphere that resolves the
        // pattern. Where the far field is exact and the quadrature
        // resolves the pattern, that is the quadrature's, which converges
        // far closer than an output grid's integral; so it is where input
        // minus loss, resolved, rounds more than the quadrature converges
        // (a short dipole's resistance some hundreds of times its bound):
        // the views form the radiated power's figures from the power with
        // the smaller error (RecordTakesQuadrature). Where the output grid
        // resolves the pattern the plan leaves the quadrature out of the
        // progress total: the bar does not move for it.
        if (RecordTakesQuadrature(fromSphere, in.outputResolves, in.exactSphere, in.sphereResolves,
                                  in.verdict.radiatedRounding, input - loss)) {
            const SpherePower* sphere = in.quadrature();
            if (sphere == nullptr)
                return false;
            integral = sphere->integral;
            unconverged = unconverged || !sphere->converged;
        }
    }

    constexpr double kFourPi = 4.0 * std::numbers::pi;
    record.AverageDensity = unconverged ? kSphereNotConverged : integral / (kFourPi * in.eta);
    record.InputPower = input;
    record.StructureLoss = loss;
    return true;
}
