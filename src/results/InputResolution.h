// Which input quantities of a run carry a digit, for the model and settings
// in force (the judgement itself: engine/InputJudgement.h). The views show no
// input power, gain, efficiency, VSWR or S11 where the judgement finds none;
// the directivity is then formed from the power the far-field sphere collects
// where the grid covers it (and the gain of a model without loss is its
// directivity). Where the radiated power input minus loss lies below what the
// two powers resolve, the radiated power, directivity and efficiency are the
// sphere's where the grid covers it, and left out elsewhere.
#pragma once

#include "engine/ImpedanceError.h"
#include "engine/InputJudgement.h"
#include "model/Complex.h"

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

struct PowerRecord;

// The bound of the model in force (its unknowns, the medium's wave
// impedance), in ohms.
double ModelResistanceBound();

// The errors of the first source's input resistance and reactance of the
// solution `currents` (port unknowns from `firstPort`) at `frequency`, for
// the model and settings in force against the model's bound `bound`
// (InputImpedanceErrors): the digits Rin and Xin show.
ImpedanceError FirstSourceImpedanceError(const complexd* currents, std::uint16_t firstPort,
                                         double frequency, double bound);

// The judgement of the input impedances `impedances` (V/I - Zs of every
// source, in model order) of the solution `currents` (port unknowns from
// `firstPort`) at `frequency` against `bound`, for the model and settings in
// force (JudgeSolution: each source against its own bound, and the radiated
// power, which in a model without loss is the input power), and what the
// far-field step found on holding it to the sphere (TakeSphereVerdict).
InputResolution JudgeInputs(std::span<const complexd> impedances, const complexd* currents,
                            std::uint16_t firstPort, double frequency, double bound);

// Takes into `judged` (JudgeSolution of the currents `currents`, port unknowns
// from `firstPort`, at `frequency`) what the far-field record `record` says
// of the sphere's power: a sphere quadrature that did not converge
// (SphereNotConverged: sphereUnconverged); where the radiated power is the
// sphere's, a sphere's power above the resolved input power beyond both
// their errors (SphereExceedsInput, the sphere's error kSphereTolerance of
// it: sphereExceedsInput); where the radiated power is input minus loss,
// what the far-field step found on holding it to the sphere's power: a
// loss equal to the input power where the currents resolve input minus
// loss (the solve's power-balance error: radiatedPower false, balance
// true), or, in a model without loss, an input power of 0 where the
// currents give one (its sources' resistances are in doubt: inputPower and
// firstSource false, balance true; its gain is its directivity).
void TakeSphereVerdict(InputResolution& judged, const PowerRecord& record, std::uint16_t firstPort,
                       const complexd* currents, double frequency);

// The judgement of every frequency of the currents in the work folder
// ("current.tmp"), for the model and settings in force (JudgeSolution: the
// sources' resistances and the radiated power), and of the far-field records
// where the far field is computed: a record whose structure loss equals its
// input power where the currents resolve input minus loss was held to the
// sphere's power by the far-field step (InputResolution::balance). Frequencies whose
// currents cannot be read are judged resolved: the views that read the
// currents themselves (the impedance pass and list) report such a file. A
// refused allocation passes on to the caller, whose box says so.
std::vector<InputResolution> JudgeRunInputs();

// Why no gain can be formed at the frequencies `indices` of the run, whose
// far-field records hold an input power that is not positive (0 where the
// far-field step found that no source's resistance carries a digit, negative
// in a model that takes no power at its sources), whose sphere quadrature
// did not converge, or whose sphere's power exceeds the input power, grouped
// by cause: for the box of a plot that leaves them out. `judged` is
// JudgeRunInputs() (or empty).
QString NoGainReason(const std::vector<std::size_t>& indices,
                     const std::vector<InputResolution>& judged);

// Why the outputs at the frequencies `indices` of the run cannot be brought to
// the set input power, grouped by cause as NoGainReason groups them: "...
// there is no input power to scale to."
QString NoScaleReason(const std::vector<std::size_t>& indices,
                      const std::vector<InputResolution>& judged);

// The note of an output of every frequency (`output`: "plot", "list") that
// leaves out the frequencies `indices` for want of an input power to scale
// to: "The <output> shows the other frequencies and leaves these out. " and
// their NoScaleReason (judged by JudgeRunInputs); empty without any.
QString LeftOutNote(const QString& output, const std::vector<std::size_t>& indices);

// The words that open a note on input resistances withheld for want of a
// digit; %1 stands for the bound, in ohms, they fell below.
inline constexpr const char* kUnresolvedResistanceWords =
    "Input resistance below what the solve resolves (the bound is %1 Ohm)";

// The note of a run whose judgement `judged` holds a frequency without a
// resolved input power or first-source resistance (with the gain of a model
// without loss), or without a resolved radiated power input minus loss;
// empty otherwise.
QString UnresolvedInputNote(const std::vector<InputResolution>& judged);

// The note of a run whose far-field step held input minus loss to the
// sphere's power at some frequency (InputResolution::balance): the
// frequencies, and where the radiated power, directivity and efficiency
// shown there come from; for a model without loss, that its input
// resistance is in doubt there and its gain is its directivity. Also the
// frequencies whose sphere quadrature did not converge (sphereUnconverged),
// and those whose sphere's power exceeds the input power
// (sphereExceedsInput: the cause and, over a real ground whose method
// solves over the perfect ground's image, the method that fits), with what
// is left out there. Empty without any.
QString SphereBalanceNote(const std::vector<InputResolution>& judged);
