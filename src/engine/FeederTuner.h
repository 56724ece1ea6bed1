// Result functions applied to quantities the solver has already produced:
// the input impedance seen through the feed line and through the tuner set on
// the calculator pages, and the front-to-rear and front-to-back ratios of one
// pattern cut; and the two-point cable loss model that the feed line shares
// with the transmission lines of the model.
//
// They read the settings block they are given and run on the window's
// thread; the caller sets its RunFrequency first.
#pragma once

#include "engine/PatternCut.h"
#include "model/Complex.h"

#include <cstdint>
#include <optional>

struct AppSettingsBlock;

// Attenuation in nepers per metre at f of the two-point cable loss model,
// whose loss in dB per 100 m follows A0 f^m through (f1, att1) and
// (f2, att2). A zero loss or reference frequency makes the line lossless
// (0); equal reference frequencies are taken 1 Hz apart so that the exponent
// stays finite.
double TwoPointAttenuation(double att1, double att2, double f1, double f2, double f);

// Propagation constant gamma (nepers and radians per metre) and complex
// characteristic impedance Zc of a feed line at f, with the phase constant
// beta0 = w / (c vf) of the nominal line. Cable types 2 and above 8 use the
// RLGC model (k0..k2 in dB per metre, per metre per square root of Hz and
// per metre per Hz), the others the two-point model of TwoPointAttenuation
// (att1, att2 in dB per 100 m at f1, f2) with the low-loss impedance
// Z0 (1 - j alpha / beta). Non-finite results are returned as they come (a
// velocity factor or RLGC Z0 of 0); callers check them.
struct FeedLineConstants {
    complexd gamma;
    complexd Zc;
    double beta0 = 0.0;
};
FeedLineConstants ComputeFeedLineConstants(int cableType, double Z0, double velocityFactor,
                                           double att1, double att2, double f1, double f2,
                                           double k0, double k1, double k2, double f);

// Impedance seen at the input of the feeder (balun at the load end, then the
// feed line) terminated by ZL, at the RunFrequency of `settings`.
//
// Cable types 2 and above 8 use the RLGC loss model (LineK0..LineK2), the
// others the two-point model through (AttFreq1, Att1) and (AttFreq2, Att2) in
// dB per 100 m; the two-point line is lossless when a loss or a reference
// frequency is 0, and equal reference frequencies are taken 1 Hz apart.
complexd FeedLineInputImpedance(complexd ZL, const AppSettingsBlock& settings);

// Impedance seen at the input of the tuner (balun, stray capacitance across
// the load, then the designed network of TunerType rescaled from
// TunerFrequency to RunFrequency) terminated by ZL. An L network without a
// design (TunerSolution not 1 or 2) and an unknown TunerType return ZL
// unchanged.
complexd TunerInputImpedance(complexd ZL, const AppSettingsBlock& settings);

// The front-to-rear and front-to-back ratios in dB of one cut of the power
// pattern |E-phi|^2 + |E-theta|^2; either is left out (none) where the grid
// does not hold the directions it needs (FindCutBeam, engine/PatternCut.h).
struct CutRatios {
    std::optional<double> frontToRear;  // none where the cut does not cover the rear
    std::optional<double> frontToBack;  // none where the back is no direction of the grid
};

// The ratios of one cut of the grids. ephi and etheta are [phi][theta] grids
// of phiCount x thetaCount values (row pointers indexed from 0) at the
// angles of the settings (PhiStart + i PhiStep, ThetaStart + j ThetaStep).
// overPhi = 1 cuts over phi at the theta index `index`; overPhi = 0 cuts
// over theta at the phi index `index`, continued through the half-plane of
// the opposite azimuth (where the grid holds it) with the "Full 3D"
// far-field option. Reads FarFieldOption, EnvironmentKind, FiniteSlab and
// the grid's angles. An empty grid or an index outside it gives no ratio.
//
// `tieShare` is the share within which two powers are one
// (PatternTieShare): of tied maxima the front is the first in the grid's
// order, and a ratio of two tied powers is 0 dB, not the 1E-14 dB a
// pattern symmetric to its rounding gives otherwise, changing with the
// machine's arithmetic.
CutRatios FrontToBackRatio(const complexd* const* ephi, const complexd* const* etheta,
                           std::uint16_t phiCount, std::uint16_t thetaCount, std::uint8_t overPhi,
                           std::uint16_t index, const AppSettingsBlock& settings,
                           double tieShare = kPatternTieFloor);

// The ratios of the cut through the pattern's maximum at (phiIndex,
// thetaIndex): overPhi = 1 the cut over phi at its theta, 0 the cut over
// theta at its phi, as FrontToBackRatio takes them. Where that cut leaves a
// ratio out and other directions of the grid hold maxima tied with it
// (within `tieShare`: a dipole's circle, the zenith every phi row holds),
// the cut through the first of them in the grid's order (phi outer, theta
// inner), as its front, whose cut holds both the rear and the back gives
// both ratios; where none does, each ratio is that of the first maximum
// whose cut holds its direction, and left out only where none holds it.
CutRatios PeakCutRatios(const complexd* const* ephi, const complexd* const* etheta,
                        std::uint16_t phiCount, std::uint16_t thetaCount, std::uint8_t overPhi,
                        std::uint16_t phiIndex, std::uint16_t thetaIndex,
                        const AppSettingsBlock& settings, double tieShare = kPatternTieFloor);
