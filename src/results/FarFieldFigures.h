// The figures of one frequency of the far-field results, as the power budget
// list and the results page show them: radiated power, peak EIRP and the
// front-to-rear and front-to-back ratios of the cuts through the maximum.
#pragma once

#include "engine/FeederTuner.h"
#include "engine/SphereQuadrature.h"
#include "model/Complex.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

struct InputResolution;
struct PowerRecord;

struct FarFieldFigures {
    double sphereAverage = 0.0;  // 4 pi r^2 times the average power density, W
    double peakEirp = 0.0;       // 4 pi r^2 times the peak power density, W
    double radiated = 0.0;       // RadiatedPower of the record, W
    // Front-to-rear and front-to-back ratios in dB of the cut over phi
    // through the maximum's theta (horizontal) and of the cut over theta
    // through its phi (vertical), of whichever tied maximum holds them
    // (PeakCutRatios); none where the grid does not hold the direction a
    // ratio needs, a cut of one direction (a single cut's other) included
    // (LeftOutRatiosNote).
    CutRatios horizontal;
    CutRatios vertical;
    // The error of each ratio above, in dB: two powers', each of them
    // carrying its rounding and twice the currents' rounding error
    // (CurrentsRoundingError, at most the 1 % a solve keeps its currents
    // within): a ratio of powers that nearly cancel (a pattern symmetric
    // but for that error) moves by it with the machine's arithmetic.
    double ratioError = 0.0;
    // Where the radiated power is input minus loss: the output grid covers
    // and resolves the sphere (GridResolvesSphere), and the record's average
    // density is its integral. Elsewhere the average is the sphere
    // quadrature's where the record's powers were formed from it, and the
    // output grid's own (a cut's, say: no power of the sphere) where not.
    bool gridResolvesSphere = false;
    // The relative error of sphereAverage where it is a sphere's power: the
    // output grid's integration error (SphereIntegralError, at least
    // kSphereTolerance) where gridResolvesSphere, else the quadrature's
    // kSphereTolerance. Where the record carries the quadrature's power
    // (RecordTakesQuadrature, engine/SpherePrecision.h) ShowPowerFigures
    // takes the quadrature's error whatever the grid.
    double sphereError = kSphereTolerance;
};

// Whether the environment in force takes the radiated power from the
// circuit (Pin - Ploss, RadiatedPower) rather than from the sphere.
bool RadiatedFromCircuit();

// The radiated power by the environment: the circuit's Pin - Ploss where the
// sphere is not expected to catch everything that leaves the structure
// exactly (lossy lines, real ground, infinite slab), else the sphere's
// 4 pi r^2 Savg.
double RadiatedPower(double pin, double loss, double sphereAverage);

// The radiated power, directivity, gain and efficiency the views show of a
// record whose solution was judged `judged` (JudgeRunInputs). The radiated
// power is RadiatedPower's where it carries a digit: the sphere's, or the
// circuit's input minus loss where both powers resolve it; where they do
// not, or round it more than the sphere's power errs (the quadrature's
// kSphereTolerance where the record carries it, RecordTakesQuadrature, else
// the output grid's integration error), the sphere's (every record's
// average density is the whole space's: the far-field step integrates the
// sphere wherever the output grid does not cover or resolve it). The
// directivity is the peak EIRP over it, the efficiency it over the input
// power (where that is resolved). The gain is the peak EIRP over the input
// power; where the input power is not resolved, or the radiated power is
// the sphere's, a model without loss in a lossless setting has the gain of
// its directivity and an efficiency of 100 %; where the input power is not
// resolved any other model has none.
// Where the far field vanishes (judged.farFieldNone, or a peak density of
// 0) none of the four is formed; where the sphere quadrature did not
// converge (judged.sphereUnconverged, or the record's SphereNotConverged)
// only the gain, the peak over a resolved input power, which needs no
// sphere; where the sphere's power exceeds the input power
// (judged.sphereExceedsInput), no gain or efficiency. Each figure carries
// the error its rounding leaves.
// The gain and the efficiency are formed over the input power with the
// smaller error of those the run has: the sources' (the record's), or,
// where the radiated power is the sphere's in an exact far field (free
// space, a perfect ground) and the structure takes power, the sphere's
// power plus the structure loss the currents give (InputResolution::
// structureLoss), whose error is the sphere's and the loss's rounding: a
// small loop beside a load of 1e-9 ohm, whose input resistance lies near
// its bound, reads the efficiency R_rad / (R_rad + R_load) to the digits
// the sphere carries, and where the sources' input power carries no digit
// at all it still has a gain and an efficiency.
struct ShownPowerFigures {
    std::optional<double> radiated;
    std::optional<double> directivity;  // a ratio; infinite where nothing is radiated
    std::optional<double> gain;         // a ratio; infinite where no power goes in
    std::optional<double> efficiency;   // %; infinite where no power goes in
    bool radiatedFromSphere = false;    // the circuit's input minus loss is noise
    // The relative error of the directivity and the gain, from the rounding
    // of the power each is formed over (InputResolution::radiatedRounding,
    // inputRounding; the sphere's kSphereTolerance where the radiated power
    // is the sphere's): another machine's arithmetic moves them within it,
    // so the views show only the digits it leaves. The error of the
    // efficiency is in its own unit, %.
    double directivityError = 0.0;
    double gainError = 0.0;
    double efficiencyError = 0.0;
    // The input power the gain and the efficiency are formed over, W, where
    // they are: the record's, or the sphere's power plus the structure loss
    // (`inputFromSphere`) where that has the smaller error.
    std::optional<double> input;
    bool inputFromSphere = false;
    // The structure loss formed from the currents (InputResolution::
    // structureLoss at the record's scale) where the input power is the
    // sphere's plus it: the record keeps a loss equal to its input power
    // where input minus loss is noise.
    std::optional<double> loss;
};
ShownPowerFigures ShowPowerFigures(const PowerRecord& record, const FarFieldFigures& figures,
                                   const InputResolution& judged);

// The figures of `record` and its [phi][theta] grids `ePhi` and `eTheta` of
// phiCount x thetaCount values each, by the far-field settings in force
// (distance, option, grid start and step) and the line list's lossy flag.
FarFieldFigures ComputeFarFieldFigures(const PowerRecord& record, const std::vector<complexd>& ePhi,
                                       const std::vector<complexd>& eTheta, std::uint16_t phiCount,
                                       std::uint16_t thetaCount);

// The words for the front-to-rear and front-to-back ratios the results grid
// and the power budget leave out (FarFieldFigures): for each ratio, the
// frequencies of the far-field results where the grid does not hold the
// direction it needs, and which direction that is. Empty where none is left
// out, and where the results cannot be read (the grid's refresh names those).
QString LeftOutRatiosNote();
