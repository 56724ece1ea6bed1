// The powers a far-field record carries ("Poynting.tmp", PowerRecord): its
// average density, input power and structure loss, formed from the input
// judgement of the frequency (engine/InputJudgement.h), the power budget and
// the far field over a sphere. The far-field step computes the fields and
// writes the record; which power the record carries, and why, is decided
// here, so that the rule can be called and read on its own.
#pragma once

#include "engine/InputJudgement.h"

#include <functional>

struct PowerRecord;

// The power of a sphere of directions, in the units of
// IntegrateFarFieldPower (V^2/m^2: |E|^2 at the far-field distance r
// integrated over the solid angle; r^2 / eta times it is a power in watts).
struct SpherePower {
    double integral = 0.0;  // |E-phi|^2 + |E-theta|^2 over the sphere
    double error = 0.0;     // its estimated error
    double peak = 0.0;      // the largest |E-phi|^2 + |E-theta|^2, V^2/m^2
    // Two successive rules agreed to the tolerance: false where the last
    // rule within reach still differed from the one before it, and the
    // integral is not to be trusted.
    bool converged = true;
};

// Where the radiated power of a record comes from.
enum class RadiatedPowerFrom {
    // Under an incident wave: the output grid's integral as it stands;
    // nothing is judged (JudgeSolution judges no source).
    OutputGrid,
    // Input minus loss (RadiatedFromCircuit: free space, a perfect ground,
    // a finite slab, lossless lines), held to a sphere that resolves the
    // pattern where it may be in doubt.
    Circuit,
    // The sphere quadrature's (a real ground, an infinite substrate, lossy
    // lines), on every output grid, a cut or a partial grid as much as
    // "Full 3D".
    Sphere,
};

// What the powers of one frequency's record are formed from.
struct RecordPowerInputs {
    RadiatedPowerFrom radiated = RadiatedPowerFrom::OutputGrid;
    // The far field of the environment is exact (free space and a perfect
    // ground): input minus loss is compared with the sphere's power, not
    // only with its peak (RadiatedPowerHeldToSphere).
    bool exactSphere = false;
    // The output grid covers the space and resolves the pattern
    // (GridResolvesSphere): its integral stands for the sphere's.
    bool outputResolves = false;
    // The judging sphere resolves the pattern (JudgingSphere::resolves):
    // where the output grid does not, the quadrature holds input minus
    // loss; where neither does, nothing holds it.
    bool sphereResolves = false;
    InputResolution verdict;      // JudgeSolution of the frequency's currents
    double inputPower = 0.0;      // W, PowerBudget
    double structureLoss = 0.0;   // W, PowerBudget
    double outputIntegral = 0.0;  // IntegrateFarFieldPower over the output grid
    double outputPeak = 0.0;      // its largest |E-phi|^2 + |E-theta|^2
    // SphereIntegrationError of the output grid; asked only where the
    // output grid holds input minus loss.
    std::function<double()> outputError;
    // The sphere quadrature's power (IntegrateOverSphere), computed at the
    // first call and kept; null where a stop request came. Asked only where
    // a figure needs it.
    std::function<const SpherePower*()> quadrature;
    double distance = 0.0;  // FarFieldDistance, m
    double eta = 0.0;       // the medium's wave impedance, ohms
};

// Fills the average density (W/m^2), the input power and the structure loss
// (W) of `record` from `in`. Where the quadrature the powers are formed from
// or held to did not converge, the average density is kSphereNotConverged
// (files/ResultFiles.h). False where a stop request came while the
// quadrature was computed; `record` is then left as it was.
bool FormRecordPowers(const RecordPowerInputs& in, PowerRecord& record);
