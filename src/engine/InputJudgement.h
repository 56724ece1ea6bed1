// Which input quantities of a solution carry a digit. Where a source's input
// resistance lies below what the solve resolves (UnresolvedResistanceBound: a
// small loop, a short dipole at a very low frequency), the resistance is
// rounding noise, and so is everything formed from it: the input power, the
// gain and the efficiency, the VSWR and S11. The far-field step writes an
// input power of 0 into the records of such a frequency, and the result
// views show none of those there.
//
// The judgement takes the circuit quantities of the sources from
// engine/InputImpedance.h (EvaluateSources: each source's current, internal
// impedance as solved, voltage and input impedance, once per solution) and the
// powers from engine/PowerBudget.h, and forms its bounds and verdicts from
// them alone: nothing it finds goes back to those modules.
#pragma once

#include "engine/SphereQuadrature.h"
#include "model/Complex.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct AppSettingsBlock;
class ConnectList;
class GNDConnectList;
class WireList;

// The judgement of one frequency.
struct InputResolution {
    // The first source's resistance (the Rin, VSWR and S11 the views show).
    bool firstSource = true;
    // The input power: some source's resistance carries a digit.
    bool inputPower = true;
    // The radiated power input minus structure loss: it lies above what the
    // two powers resolve (RadiatedPowerResolved). Where it does not (a very
    // lossy model: a copper loop of 0.3 m at 1 kHz radiates 4e-18 of its
    // input), the difference is noise, and so are the efficiency and the
    // directivity formed from it; the far-field step then writes a structure
    // loss equal to the input power. True where the input power is not
    // resolved (nothing is formed from it there).
    bool radiatedPower = true;
    // The structure takes no power (no load, conductor or coating loss in
    // force): where no power leaves it but by radiation (free space, a
    // perfect ground, lossless lines), its gain is its directivity.
    bool lossless = false;
    // Input minus loss lies above its rounding yet disagrees with the power
    // the far-field sphere collects beyond what the sphere's integration
    // and the circuit's own balance allow (RadiatedPowerHeldToSphere): it
    // is the solve's power-balance error, not a radiated power.
    // radiatedPower is then false.
    bool balance = false;
    // Where the radiated power is the sphere's: the sphere's power exceeds
    // the input power by more than the sphere's integration error and the
    // input power's rounding (SphereExceedsInput). The model contradicts
    // itself (an input impedance and a pattern that count the ground
    // apart): no gain or efficiency is formed from the two.
    bool sphereExceedsInput = false;
    // The sphere quadrature the record's powers were formed from, or held
    // to, did not converge (SphereNotConverged): no radiated power,
    // directivity, gain or efficiency is formed.
    bool sphereUnconverged = false;
    // The far field vanishes in every direction (the record's peak density
    // is 0: a wire lying in a perfect ground plane, cancelled by its
    // image): nothing is radiated, and no radiated power, directivity, gain
    // or efficiency is formed.
    bool farFieldNone = false;
    // The largest rounding a source's internal impedance leaves in its
    // resistance (SourceFormingBound) times kRoundingMargin, in ohms: the
    // bound a source is held to, above the model's where a current
    // source's 1e6 ohm forms it.
    double formingBound = 0.0;
    // The rounding the input power may carry, in watts: each source's
    // bound (SourceResistanceBounds, margin included) and the solve's
    // relative precision of its impedance (PowerPrecision times |Z|),
    // times the source's |I|^2. 0 where nothing was judged.
    double inputNoise = 0.0;
    // The rounding the figures formed from the input power carry, in
    // watts: each source's bound (SourceResistanceBounds, margin included)
    // times its |I|^2, and the sums' rounding of the power itself. Unlike
    // inputNoise it leaves out the solve's precision of |Z|: a reactance far
    // above the resistance (a short dipole's) does not round the
    // resistance by its own size in double precision, where the bounds
    // measure what does. In single precision the impedances are kept
    // within kSinglePrecisionImpedanceError of |Z|, and that goes in.
    double inputRounding = 0.0;
    // The rounding of the radiated power input minus loss, in watts: the
    // larger of RadiatedPowerNoise and inputRounding with the loss's sums.
    // 0 where input minus loss was not judged.
    double radiatedRounding = 0.0;
    // The input power and the structure loss the solution gives
    // (PowerBudget), in watts, whatever the verdicts above (the far-field
    // record keeps a loss equal to the input power where input minus loss
    // is noise, and an input power of 0 where the input power is), and the
    // loss's rounding: its sums' (PowerPrecision) and twice the currents'
    // rounding error (CurrentsRoundingError, at most 1 %). The loss is
    // formed from the currents alone, not from a resistance near its bound:
    // where the sphere's power is the radiated power, the sphere's power
    // plus this loss is an input power that can be far more precise than
    // the sources' (a small loop beside a load of 1e-9 ohm).
    double circuitInput = 0.0;
    double structureLoss = 0.0;
    double lossRounding = 0.0;
};

// The input resistance below which a source's resistance carries no digit,
// in ohms, for a system of `unknowns` unknowns in a medium of wave impedance
// `eta` (ohms). Every element's scalar-potential part sums terms of about
// eta / (4 pi) that cancel to a much smaller real part whatever the
// frequency, so each element carries a rounding noise of about
// eps eta / (4 pi) in its real part (eps of double precision, in which the
// elements are formed in both precisions of the run), and the noise adds up
// over the elements the source's current flows through. Measured on loops of
// 12 to 400 segments and dipoles of 11 to 101 segments from 100 Hz to 30 MHz
// against the resistance the far field gives (P radiated / |I|^2), the
// resistance's error lies between 0.009 and 0.052 eps eta n^2, frequency
// independent: a small loop's 3.8e-13 ohm at 100 kHz (96 segments) comes
// out between -9e-12 and +2e-12 ohm, a 1 m dipole's 2e-11 ohm at 100 Hz
// (101 segments) 40 % low, while 1e-9 ohm and more keep three digits. The
// bound, eps eta n^2 / 4, lies about five times above the largest error
// measured.
double UnresolvedResistanceBound(std::size_t unknowns, double eta);

// Whether a source's input resistance r carries a digit: above `bound` in
// magnitude, below kZeroCurrentImpedance (engine/InputImpedance.h: a source
// that draws no current has no input resistance to show), and not negative
// where `passive` (a model of one source and no load of negative resistance
// takes power at its only source).
bool ResistanceResolved(double r, double bound, bool passive);

// Whether the model takes power at its only source: `sources` is 1, and no
// load of `wires` has a negative resistance at `frequency` (Hz) where loads
// are taken (`takeLoads`).
bool PassiveModel(const WireList& wires, std::size_t sources, double frequency, bool takeLoads);

// The bound (UnresolvedResistanceBound) of the model's unknowns (wire bases,
// junctions, ground contacts) in the medium of `settings`, in ohms.
double ModelResistanceBound(const WireList& wires, const ConnectList& junctions,
                            const GNDConnectList& contacts, const AppSettingsBlock& settings);

// The judgement of the input impedances `impedances` (V/I - Zs of every
// source of `wires`, in model order) at `frequency` against `bound`.
InputResolution JudgeSourceImpedances(const WireList& wires, std::span<const complexd> impedances,
                                      double frequency, double bound, bool takeLoads);
// The same against a bound of each source (`bounds`, in model order:
// SourceResistanceBounds).
InputResolution JudgeSourceImpedances(const WireList& wires, std::span<const complexd> impedances,
                                      double frequency, std::span<const double> bounds,
                                      bool takeLoads);

// The margin a resistance (or a power) keeps above the rounding it is formed
// with before it is taken to carry its digits: another machine's arithmetic
// (another BLAS kernel: another order of the sums) rounds otherwise, by as
// much as the estimate again, and a value within a few roundings of it is
// kept on one machine and not on the next, or kept 26 % off (a current
// source on a 1 m dipole at 1 kHz, 1.05 times its rounding).
inline constexpr double kRoundingMargin = 10.0;

// The bound below which each source's resistance carries no digit, in model
// order, for the solution `currents` (port unknowns from `firstPortUnknown`)
// at `frequency` and the model's bound `bound`: the larger of the model's
// bound and kRoundingMargin times the rounding the source's internal
// impedance leaves (SourceFormingBound). A source's resistance V/I - Zs is
// formed beside its internal impedance Zs, which the run also puts on the
// diagonal of its segment: it keeps no digit below the rounding of |Zs| by
// a solve of n unknowns, n eps |Zs| (a current source's 1e6 ohm leaves
// 5e-9 ohm of noise at 24 unknowns, where a 5 cm loop at 1 MHz has 2.4e-10
// ohm), nor below the rounding of V/I itself, eps |V/I|, which is the
// larger where the reactance is far above |Zs| (a short dipole's -3e7 to
// -6e8 ohm): a real Zs on the diagonal mixes the solve's real and
// imaginary parts, which a structure without it keeps apart. The rounding
// the model's bound measures (with its own margin) is that of
// the power the structure takes, about bound |I|^2 at the structure's
// largest current I. A source on the structure sees it at its own current:
// `bound`. A source at a line port (its segment carries a port marker) sees
// it through the line network, which passes on the structure's power, its
// rounding too: bound |I|^2 / |Is|^2 for the source's current Is, however
// the network transforms the impedance (a 5 cm loop at 5 kHz behind a
// quarter wave of 300 ohm: the loop's 4e-12 ohm of rounding becomes 3e-6
// ohm at the source). Never below `bound`.
std::vector<double> SourceResistanceBounds(const WireList& wires, std::uint16_t firstPortUnknown,
                                           const complexd* currents, double frequency,
                                           double bound);

// The rounding n eps |zs| of a resistance formed beside the internal
// impedance `zs` by a solve of `unknowns` unknowns, in ohms.
double SourceFormingBound(complexd zs, std::size_t unknowns);
// The same for a source that sees `seen` (V/I) through `zs`: n eps |zs| +
// eps |seen|; 0 where `zs` is 0 (a source without internal impedance forms
// its resistance from the solve alone, which the model's bound measures).
double SourceFormingBound(complexd zs, complexd seen, std::size_t unknowns);

// The relative rounding of an input power and a structure loss formed from
// currents of a model of `unknowns` unknowns solved by `settings`: the sums'
// rounding (unknowns eps), and where the run solves in single precision the
// error its input impedances keep (kSinglePrecisionImpedanceError).
double PowerPrecision(std::size_t unknowns, const AppSettingsBlock& settings);

// The relative error the currents of `wires` at `frequency` may carry of
// the fill's rounding, in the medium of `settings`: the double-precision
// fill's element error (kCurrentsFillError; larger where the shortest
// segment is fewer than ten wire radii long) times the spread a structure
// that small beside the wavelength may have, kSmallStructureSpread /
// (k dl)^2 of its shortest segments (at least 1): the charge terms exceed
// the inductive ones by 1 / (k dl)^2. The solve judges its currents by the
// same figures; another machine's arithmetic moves them by about as much
// (a 5 cm loop at 1 MHz: front-to-rear ratios of 2.3e-6 and 4.3e-6 dB on
// two kernels, against 3e-6 dB of this error). About 1e-12 for a structure
// of segments a tenth of a wavelength long, more where they are shorter.
double CurrentsRoundingError(const WireList& wires, double frequency,
                             const AppSettingsBlock& settings);
// The element error and the spread bound CurrentsRoundingError takes, as
// the solve's judgement takes them.
inline constexpr double kCurrentsFillError = 12.0 * 2.220446049250313e-16;
inline constexpr double kSmallStructureSpread = 10.0;

// The relative error of the input impedances a single-precision solve is
// kept with; past it the currents step solves the frequency again in double
// precision.
inline constexpr double kSinglePrecisionImpedanceError = 1e-4;

// The rounding of input minus loss of the solution `currents` (structure
// unknowns below `firstPortUnknown`): the structure's power rounding,
// `bound` times its largest current squared (SourceResistanceBounds), the
// sources' forming rounding `forming` (SourceFormingNoise, an estimate of
// the rounding like the model's bound, over which the judgement keeps the
// one margin kPowerFigureMargin), and the two powers' own, `precision`
// times their size.
double RadiatedPowerNoise(const complexd* currents, std::uint16_t firstPortUnknown, double bound,
                          double precision, double inputPower, double lossPower,
                          double forming = 0.0);

// The rounding the sources of `wires` give the input power through their
// internal impedances at `frequency`: SourceFormingBound (of Zs and V/I)
// times |I|^2 of each source on the structure, in watts.
double SourceFormingNoise(const WireList& wires, std::uint16_t firstPortUnknown,
                          const complexd* currents, double frequency);

// The share of the sphere's power by which a circuit's input minus loss may
// differ from it in a sound solve: its power balance (0.3 % at most on the
// dipoles and loops measured) with a wide margin.
inline constexpr double kCircuitBalanceShare = 0.05;

// Whether the power the far-field sphere collects, `sphere` (W), is the
// radiated power rather than input minus loss `circuit` (W, resolved above
// its rounding): they differ by more than the sphere's integration error
// `integrationError` (W, SphereIntegrationError) and kCircuitBalanceShare
// of the sphere (`exact`: the far field of the environment is exact, free
// space and a perfect ground), or the circuit's power lies above the peak
// EIRP `peakEirp` (W), which would make the largest directivity over the
// sphere less than 1 whatever the environment. A cut of the sphere holds
// no power to compare: give `sphere` and `integrationError` of a grid that
// covers it.
bool RadiatedPowerHeldToSphere(double circuit, double sphere, double integrationError,
                               double peakEirp, bool exact);

// Whether the power the far-field sphere collects, `sphere` (W, with its
// integration error `sphereError`), exceeds the input power `input` (W, with
// its rounding `inputNoise`) by more than both errors: more power leaves
// the model than goes in, an efficiency above 100 % and a gain above the
// directivity that no solve of a passive model gives.
bool SphereExceedsInput(double sphere, double sphereError, double input, double inputNoise);

// Whether holding input minus loss `inputPower` - `lossPower` (W) of the
// judgement `judged` to the sphere (RadiatedPowerHeldToSphere) can change
// its verdict. The test finds two faults: the solve's power-balance error,
// which only a structure that takes power leaves in input minus loss (a
// lossy loop whose loss is 1e13 times its radiation), and an input power
// that rounding made up (a source's resistance near its bound). In a model
// that loses nothing, where the input power's rounding, `inputNoise`, is at
// most kCircuitBalanceShare of it (every source's resistance 20 times its
// bound or more), it cannot: that bound carries kRoundingMargin (10) over
// the rounding, which another machine's arithmetic doubles at most, so the
// input power is within 2 / 10 of 5 %, 1 %, of the power the currents
// radiate, where the test looks for a difference of 5 % of the sphere past
// its integration error, or a directivity below 1. The sphere is then not
// computed for the test: on a well-resolved array of 1,000 unknowns it
// costs twice the output grid.
bool CircuitPowerInDoubt(const InputResolution& judged, double inputPower, double lossPower);

// An estimate of the error of IntegrateFarFieldPower over the grid `ePhi`,
// `eTheta` (phiCount x thetaCount, as IntegrateFarFieldPower takes it),
// whose value is `integral`, in its units: the difference between the rule
// over the grid and over every other row and column (twice the steps; over
// an odd count of rows and of columns, the last left out of an even count),
// which the rule's error, falling with the steps squared, lies well below;
// at least the trapezoidal rule's own (phiStep^2 + thetaStep^2) / 12 of the
// integral. The whole integral where fewer than three rows or columns are
// left. Like any estimate from samples, it holds where the grid resolves
// the pattern's lobes.
double SphereIntegrationError(const complexd* const* ePhi, const complexd* const* eTheta,
                              std::uint16_t phiCount, std::uint16_t thetaCount, double phiStep,
                              double thetaStart, double thetaStep, double integral);

// Whether the far-field grid of `settings` covers all the space the model
// radiates into: "Full 3D" over the whole sphere in free space and over a
// finite slab, over the upper half space over a ground.
bool GridCoversSphere(const AppSettingsBlock& settings);

// The program's own judging sphere at one frequency: a grid over the whole
// space the model radiates into (the whole sphere in free space and over a
// finite slab, the upper half space over a ground) whose steps resolve the
// lobes of the model's pattern. The power pattern of currents within a
// sphere of radius R (about the centre of the structure and, over a ground,
// its image) holds no angular harmonic much above 2 k R, so a trapezoidal
// rule over more than 2 k R + 2 points a turn misses no lobe: its error is
// then the rule's own at the poles, (phiStep^2 + thetaStep^2) / 12 of the
// integral, where a coarser grid can be off by any share (a pair of
// sources 10 wavelengths apart: 18 % on a 10 degree grid). The steps take
// three times that count, pi / (3 (k R + 1)), so that the grid of every
// other row and column, which SphereIntegrationError compares with, misses
// no lobe either; at most 5 degrees. They are never finer than
// kFinestJudgingStep, which bounds the cost (65,000 directions over the
// whole sphere); a structure whose pattern needs finer steps (about 19
// wavelengths across, or standing more than 9 wavelengths over a ground)
// is not resolved by it (`resolves` false).
// The same size gives the degree of the sphere quadrature's first rule
// (BandDegree of k R, engine/SphereQuadrature.h), and the box's half
// diagonal across x and y its degree in phi (`azimuthDegree`).
struct JudgingSphere {
    double phiStep = 0.0;    // radians; a whole number of steps over 2 pi
    double thetaStep = 0.0;  // radians; a whole number of steps over thetaStop
    double thetaStop = 0.0;  // pi, or pi / 2 over a ground
    bool resolves = true;
    int degree = 1;
    int azimuthDegree = 1;
};

// The finest step of the judging sphere, 1 degree.
inline constexpr double kFinestJudgingStep = 0.017453292519943295;

// The judging sphere of the model `wires` at `frequency` (Hz) in the medium
// and environment of `settings`.
JudgingSphere JudgingSphereOf(const WireList& wires, double frequency,
                              const AppSettingsBlock& settings);

// The shape of the sphere quadrature's rules (engine/SphereQuadrature.h) at
// `frequency` (Hz) in the environment of `settings` for a model whose
// judging sphere is `judging`: its degrees, the upper half space over a
// ground, and over a real ground the scale in cos(theta) over which the
// reflection coefficients turn near the horizon, |rho| = 1 / |sqrt of the
// soil's complex permittivity relative to the medium's| (FarFieldPattern's
// RealGroundFactor), within (0, 1].
SphereRuleShape SphereRuleShapeOf(const JudgingSphere& judging, double frequency,
                                  const AppSettingsBlock& settings);

// Whether the far-field grid of `settings` covers all the space the model
// radiates into (GridCoversSphere) with steps no coarser than those of the
// judging sphere `judging`, so that its integral holds the radiated power to
// the judging sphere's accuracy.
bool GridResolvesSphere(const AppSettingsBlock& settings, const JudgingSphere& judging);

// Whether input minus loss is a radiated power: above `noise`
// (RadiatedPowerNoise). A radiated power at or below its noise, or negative,
// is none.
bool RadiatedPowerResolved(double inputPower, double lossPower, double noise);

// How far above its noise (RadiatedPowerNoise) input minus loss must lie for
// the power figures to be formed from it. The noise bounds the rounding with
// a margin: the model's resistance bound lies about five times above the
// largest error measured (0.052 of its 0.25 eps eta n^2), so a power just
// above its noise can be a fifth off, and one at 3.6 times it was 1 % off (a
// voltage source on a dipole of 0.12 m at 516 Hz: its directivity 1.804 dBi
// where the sphere's power gives 1.761). At 18 times its noise a power is
// 1.2 % off at most, 0.05 dB (a loop of 0.1 m, 96 segments, at 1 MHz lies
// 19.7 times above its noise, and keeps its figures); below, the radiated
// power is the sphere's, and in a model without loss the input power too
// (JudgeSolution).
inline constexpr double kPowerFigureMargin = 18.0;

// The judgement of the solution `currents` of `wires` at `frequency` by the
// settings in force (`settings`: loads, incident wave, solve precision):
// each source's resistance against its bound (SourceResistanceBounds) and
// the radiated power (RadiatedPowerResolved). Everything is resolved under
// an incident wave and in a model without sources. Stores each source's
// voltage in its Excitation.
InputResolution JudgeSolution(WireList& wires, std::uint16_t firstPortUnknown,
                              const complexd* currents, double frequency, double bound,
                              const AppSettingsBlock& settings);

// Whether the input power of the solution `currents` of `wires` at
// `frequency` carries a digit (JudgeSourceImpedances' inputPower, each source
// against its bound: SourceResistanceBounds); the port unknowns start at
// `firstPortUnknown`, as for PowerBudget. True for a model
// without sources. Stores each source's voltage in its Excitation.
bool InputPowerResolved(WireList& wires, std::uint16_t firstPortUnknown, const complexd* currents,
                        double frequency, double bound, bool takeLoads);
