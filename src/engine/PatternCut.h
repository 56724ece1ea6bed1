// The front, back and rear of one cut of a far-field pattern, found from the
// directions of its samples rather than from their count: the results grid,
// the power budget list and the polar viewer take their front-to-rear and
// front-to-back ratios from here, so that they agree.
//
// A cut is a circle of directions (a cone over phi at one theta, or the
// great circle of one phi and its opposite half-plane over theta); sample i
// lies at the angle angle[i] round it, in radians. The back of the front is
// the direction half a turn round the circle from it; the rear is the half
// turn centred on the back, or, above a ground, the other side of the zenith.
// Where the cut holds no sample at the back, or does not reach over the
// whole rear, the ratio that needs it is left out (CutBeam says which):
// a figure from a direction the pattern does not choose would be a number
// of the grid's extent, not of the antenna.
#pragma once

#include "model/Complex.h"

#include <cstddef>
#include <optional>
#include <span>

struct AppSettingsBlock;

// The relative share within which two powers of one pattern are the same
// power: the peak of a pattern symmetric but for its rounding (a dipole's
// whole circle of maxima) is the first of them in the grid's order, not the
// one the machine's arithmetic makes largest. The far-field sums round each
// power by a few eps per unknown, and the solve's rounding moves the
// currents of a symmetric model apart by some eps times its condition; 1e-9
// covers both for conditions up to 1e6 and lies far below any difference a
// pattern shows (4e-9 dB). A run that solves in single precision keeps its
// powers only to PowerPrecision, which then sets the share with the margin
// of every rounding judgement (kRoundingMargin).
inline constexpr double kPatternTieFloor = 1e-9;
double PatternTieShare(std::size_t unknowns, const AppSettingsBlock& settings);

// Whether `power` is the same power as `largest` within `share` of it.
inline bool TiedWithLargest(double power, double largest, double share)
{
    return largest - power <= share * largest;
}

// The direction of the largest power |E-phi|^2 + |E-theta|^2 of a far-field
// grid of phiCount x thetaCount values (phi-major, theta inner): the first
// in that order whose power is the largest within `tieShare`. Of a
// pattern's tied maxima (a dipole's circle, a zenith that every phi row
// holds) the one rounding makes largest changes with the machine's
// arithmetic; the first in the grid does not. `density` is the largest
// power itself.
struct GridPeak {
    double density = 0.0;
    std::size_t phiIndex = 0;
    std::size_t thetaIndex = 0;
};
GridPeak FindGridPeak(std::span<const complexd> ePhi, std::span<const complexd> eTheta,
                      std::size_t thetaCount, double tieShare);

// What a cut holds of the front's surroundings.
struct CutBeam {
    std::size_t front = 0;            // the front sample
    std::optional<std::size_t> back;  // the sample at the back; none off the grid
    std::optional<std::size_t> rear;  // the largest sample of the rear; none where the
                                      // cut does not cover the rear
};

// The beam of a cut of `power` at `angle` (radians, same length), whose
// samples lie `step` (radians, > 0; 0 for a single sample) apart along it.
// The front is the first sample, in the order given, whose power is the
// largest's within `tieShare`. `aboveGround`: the cut runs over theta above
// a ground (angle 0 the zenith, angles of one sign on one side of it), and
// its rear is the other side, zenith included. A sample is at a direction
// when it lies within a millionth of the step of it.
CutBeam FindCutBeam(std::span<const double> power, std::span<const double> angle, double step,
                    bool aboveGround, double tieShare);

// The beam of the same cut with the sample `frontIndex` as its front (one of
// tied maxima, say); an empty beam where the cut holds no such sample.
CutBeam CutBeamAt(std::span<const double> power, std::span<const double> angle, double step,
                  bool aboveGround, std::size_t frontIndex);

// The ratio in dB of the front's power to `other`; 0 where `other` is the
// front's within `tieShare` (or larger, as a power tied with the front can
// be) and where `other` is 0.
double FrontRatioDecibels(double front, double other, double tieShare);
