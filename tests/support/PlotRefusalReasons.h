// The reasons the viewers' broken-file boxes name, and those for a
// directivity left out, as the viewers' tests assert them.
#pragma once

namespace testsupport::plotreasons {

constexpr char kNotFinite[] = "The plot file holds a number that is not finite.";
constexpr char kPastOneTurn[] = "The plot's angles cover more than one turn.";
// Zero and negative steps share this text; a step above zero that is still too fine has its own,
// kAnglesTooClose.
constexpr char kStepNotPositive[] = "The plot's step is not positive.";
constexpr char kInputPower[] = "The plot's input power is not positive.";
// Kept apart from kInputPower, whose wording covers zero and negative values.
constexpr char kInputPowerNearZero[] = "The plot's input power is too near 0.";
constexpr char kFrequency[] = "The plot's frequency is not positive.";
constexpr char kMedium[] = "The plot's permittivity or permeability is not positive.";
constexpr char kTooLarge[] = "The plot file holds a sample too large for its quantities.";
// Names a surplus only: a file shorter than its counts does not fit this wording.
constexpr char kBytesBehind[] = "The plot file holds more than its counts say.";
constexpr char kAnglesTooClose[] = "The plot's angle step is too small to tell its samples apart.";
constexpr char kNoDistance[] = "The plot's distance is 0 or too near 0.";
// The reverse of kPeakAboveGrid: with a stated peak of 2, a sample of 3 fits this text, while a
// peak of 5 over samples reaching only 3 fits the other.
constexpr char kPastPeak[] = "The plot's samples exceed its peak density.";
constexpr char kPeakAboveGrid[] = "The plot's peak density lies above every sample of its grid.";
constexpr char kGainTooLarge[] = "The plot's gain is too large to show.";
constexpr char kDirectivityTooLarge[] = "The plot's directivity is too large to show.";
constexpr char kPeakNegative[] = "The plot's peak density is negative.";
constexpr char kAverageNegative[] = "The plot's average density is negative.";
// Zero is included here, whereas a peak density of exactly 0 has a text of its own, kPeakZero.
constexpr char kAverageNearZero[] = "The plot's average density is 0 or too near 0.";
constexpr char kRadiatedNearZero[] = "The plot's radiated power is too near 0.";
constexpr char kPeakZero[] = "The plot's peak density is 0.";
constexpr char kLossTooLarge[] = "The plot's structure loss is too large in magnitude to show.";

// The reasons a directivity over input minus loss is left out, each saying
// what it means for the model.
#define TESTSUPPORT_NOT_RESOLVED                                                                   \
    "the model's radiated power is below what input minus loss resolves: the efficiency is too "   \
    "small to compute this way."
// The shared ending is a macro because only adjacent string literals join at compile time; a
// constexpr array could not be appended this way. Editing it changes all three texts.
constexpr char kWithinRounding[] = "The plot's input power and structure loss agree to within "
                                   "their rounding: " TESTSUPPORT_NOT_RESOLVED;
// For example, input 1.0 and loss 1.2 leave a difference of -0.2.
constexpr char kLossAboveInput[] =
    "The plot's structure loss is above its input power: " TESTSUPPORT_NOT_RESOLVED;
// Here the difference can be positive and still contradict the pattern: input 10 less loss 4
// leaves 6, but the pattern radiates 5.
constexpr char kMoreThanRadiated[] = "The plot's input power less its structure loss is more than "
                                     "its pattern radiates: " TESTSUPPORT_NOT_RESOLVED;
#undef TESTSUPPORT_NOT_RESOLVED

}  // namespace testsupport::plotreasons
