// The figures of one frequency of the far-field results, as the power budget
// list and the results page show them: radiated power, peak EIRP and the
// front-to-rear and front-to-back ratios of the cuts through the maximum.
#pragma once

#include "model/Complex.h"

#include <cstdint>
#include <vector>

struct PowerRecord;

struct FarFieldFigures {
    double sphereAverage = 0.0;  // 4 pi r^2 times the average power density, W
    double peakEirp = 0.0;       // 4 pi r^2 times the peak power density, W
    double radiated = 0.0;       // RadiatedPower of the record, W
    // Front-to-rear (real part) and front-to-back (imaginary part) ratios in
    // dB of the cut over phi through the maximum's theta (horizontal) and of
    // the cut over theta through its phi (vertical); 0 for a cut the
    // far-field option leaves out.
    complexd horizontal{0.0, 0.0};
    complexd vertical{0.0, 0.0};
};

// Whether the environment in force takes the radiated power from the
// circuit (Pin - Ploss, RadiatedPower) rather than from the sphere.
bool RadiatedFromCircuit();

// The radiated power by the environment: the circuit's Pin - Ploss where the
// sphere is not expected to catch everything that leaves the structure
// exactly (lossy lines, real ground, infinite slab), else the sphere's
// 4 pi r^2 Savg.
double RadiatedPower(double pin, double loss, double sphereAverage);

// The figures of `record` and its [phi][theta] grids `ePhi` and `eTheta` of
// phiCount x thetaCount values each, by the far-field settings in force
// (distance, option, grid start and step) and the line list's lossy flag.
FarFieldFigures ComputeFarFieldFigures(const PowerRecord& record, const std::vector<complexd>& ePhi,
                                       const std::vector<complexd>& eTheta, std::uint16_t phiCount,
                                       std::uint16_t thetaCount);
