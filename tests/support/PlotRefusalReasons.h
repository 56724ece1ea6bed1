// The reasons the viewers' broken-file boxes name, as the graph and polar
// viewers' tests assert them.
#pragma once

namespace testsupport::plotreasons {

constexpr char kNotFinite[] = "The plot file holds a number that is not finite.";
constexpr char kPastOneTurn[] = "The plot's angles cover more than one turn.";
constexpr char kStepNotPositive[] = "The plot's step is not positive.";
constexpr char kInputPower[] = "The plot's input power is not positive.";
constexpr char kInputPowerNearZero[] = "The plot's input power is too near 0.";
constexpr char kLossNotBelowInput[] = "The plot's structure loss is not below its input power.";
constexpr char kFrequency[] = "The plot's frequency is not positive.";
constexpr char kMedium[] = "The plot's permittivity or permeability is not positive.";
constexpr char kTooLarge[] = "The plot file holds a sample too large for its quantities.";
constexpr char kBytesBehind[] = "The plot file holds more than its counts say.";
constexpr char kAnglesTooClose[] = "The plot's angle step is too small to tell its samples apart.";
constexpr char kNoDistance[] = "The plot's distance is 0 or too near 0.";
constexpr char kPastPeak[] = "The plot's samples exceed its peak density.";
constexpr char kGainTooLarge[] = "The plot's gain is too large to show.";
constexpr char kDirectivityTooLarge[] = "The plot's directivity is too large to show.";
constexpr char kPeakNegative[] = "The plot's peak density is negative.";
constexpr char kAverageNegative[] = "The plot's average density is negative.";
constexpr char kAverageNearZero[] = "The plot's average density is 0 or too near 0.";
constexpr char kRadiatedNearZero[] = "The plot's radiated power is too near 0.";
constexpr char kPeakZero[] = "The plot's peak density is 0.";
constexpr char kLossNegative[] = "The plot's structure loss is negative.";

}  // namespace testsupport::plotreasons
