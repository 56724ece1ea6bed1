#include "engine/InputJudgement.h"

#include "engine/BlockFill.h"
#include "engine/FarField.h"
#include "engine/InputImpedance.h"
#include "engine/LossTerms.h"
#include "engine/PowerBudget.h"
#include "engine/Quadrature.h"
#include "engine/SpherePrecision.h"
#include "engine/SphereQuadrature.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

bool PassiveModel(const WireList& wires, std::size_t sources, double frequency, bool takeLoads)
{
    if (sources != 1)
        return false;
    if (!takeLoads)
        return true;
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next)
        for (const WireLoad* l = w->Loads.get(); l != nullptr; l = l->Next.get())
            if (l->Kind != LoadKind::PortMarker && LoadImpedance(*l, frequency).real() < 0.0)
                return false;
    return true;
}

double ModelResistanceBound(const WireList& wires, const ConnectList& junctions,
                            const GNDConnectList& contacts, const AppSettingsBlock& settings)
{
    const double eta = std::sqrt(kMu0 * settings.MediumMuR / (kEpsilon0 * settings.MediumEpsR));
    return UnresolvedResistanceBound(ModelUnknownCount(wires, junctions, contacts), eta);
}

InputResolution JudgeSourceImpedances(const WireList& wires, std::span<const complexd> impedances,
                                      double frequency, double bound, bool takeLoads)
{
    const std::vector<double> bounds(impedances.size(), bound);
    return JudgeSourceImpedances(wires, impedances, frequency, bounds, takeLoads);
}

InputResolution JudgeSourceImpedances(const WireList& wires, std::span<const complexd> impedances,
                                      double frequency, std::span<const double> bounds,
                                      bool takeLoads)
{
    InputResolution judged;
    if (impedances.empty())
        return judged;
    const bool passive = PassiveModel(wires, impedances.size(), frequency, takeLoads);
    judged.firstSource = ResistanceResolved(impedances.front().real(), bounds.front(), passive);
    // Sources that draw no current at all take exactly no power: that input
    // power of 0 is a value, not noise (no reader forms a gain from it).
    bool some = false;
    for (std::size_t k = 0; k < impedances.size(); ++k)
        some = some || ResistanceResolved(impedances[k].real(), bounds[k], passive);
    judged.inputPower = some || std::all_of(impedances.begin(), impedances.end(), [](complexd z) {
                            return z.real() >= kZeroCurrentImpedance;
                        });
    return judged;
}

namespace {

// The relative error a kept solve's currents carry at most (the solve's
// judgement stops a frequency past it).
constexpr double kCurrentsKeptShare = 1e-2;

// The largest |I|^2 over the structure's unknowns (those below the port
// unknowns).
double LargestCurrentSquared(const complexd* currents, std::uint16_t firstPortUnknown)
{
    double largest = 0.0;
    for (std::uint16_t k = 0; k < firstPortUnknown; ++k)
        largest = std::max(largest, std::norm(currents[k]));
    return largest;
}

}  // namespace

double SourceFormingBound(complexd zs, std::size_t unknowns)
{
    return static_cast<double>(unknowns) * std::numeric_limits<double>::epsilon() * std::abs(zs);
}

double SourceFormingBound(complexd zs, complexd seen, std::size_t unknowns)
{
    if (zs == complexd(0.0, 0.0))
        return 0.0;
    return SourceFormingBound(zs, unknowns) +
           std::numeric_limits<double>::epsilon() * std::abs(seen);
}

namespace {

// The rounding SourceFormingBound gives the resistance of the source `d` in
// a solution of `unknowns` structure unknowns: its internal impedance as
// solved, and V/I as the source sees it.
double SourceFormingRounding(const SourceDrive& d, std::size_t unknowns)
{
    const complexd zs = d.impedance;
    if (zs == complexd(0.0, 0.0))
        return 0.0;
    // A source without current has no resistance (ResistanceResolved).
    const complexd seen = d.current == complexd(0.0, 0.0) ? zs : d.voltage / d.current;
    return SourceFormingBound(zs, seen, unknowns);
}

// SourceResistanceBounds of the sources `drives` (in model order) of a
// solution whose largest structure current squared is `largest`.
std::vector<double> ResistanceBoundsOf(std::span<const SourceDrive> drives, double largest,
                                       std::uint16_t firstPortUnknown, double bound)
{
    std::vector<double> bounds;
    bounds.reserve(drives.size());
    for (const SourceDrive& d : drives) {
        const double current = std::norm(d.current);
        // A source without current has no resistance (ResistanceResolved).
        const double model =
            d.onPort && current > 0.0 ? std::max(bound, bound * (largest / current)) : bound;
        const double forming = SourceFormingRounding(d, firstPortUnknown);
        bounds.push_back(std::max(model, kRoundingMargin * forming));
    }
    return bounds;
}

// SourceFormingNoise of the sources `drives`.
double FormingNoiseOf(std::span<const SourceDrive> drives, std::uint16_t firstPortUnknown)
{
    double noise = 0.0;
    for (const SourceDrive& d : drives)
        noise += SourceFormingRounding(d, firstPortUnknown) * std::norm(d.current);
    return noise;
}

// The input impedances of the sources `drives`, in their order.
std::vector<complexd> InputsOf(std::span<const SourceDrive> drives)
{
    std::vector<complexd> impedances;
    impedances.reserve(drives.size());
    for (const SourceDrive& d : drives)
        impedances.push_back(d.input);
    return impedances;
}

}  // namespace

std::vector<double> SourceResistanceBounds(const WireList& wires, std::uint16_t firstPortUnknown,
                                           const complexd* currents, double frequency, double bound)
{
    return ResistanceBoundsOf(SourceDrives(wires, firstPortUnknown, currents, frequency),
                              LargestCurrentSquared(currents, firstPortUnknown), firstPortUnknown,
                              bound);
}

double SourceFormingNoise(const WireList& wires, std::uint16_t firstPortUnknown,
                          const complexd* currents, double frequency)
{
    return FormingNoiseOf(SourceDrives(wires, firstPortUnknown, currents, frequency),
                          firstPortUnknown);
}

bool RadiatedPowerHeldToSphere(double circuit, double sphere, double integrationError,
                               double peakEirp, bool exact)
{
    if (circuit > peakEirp)
        return true;
    return exact && std::abs(circuit - sphere) > integrationError + kCircuitBalanceShare * sphere;
}

bool SphereExceedsInput(double sphere, double sphereError, double input, double inputNoise)
{
    return sphere - input > std::abs(sphereError) + std::abs(inputNoise);
}

bool CircuitPowerInDoubt(const InputResolution& judged, double inputPower, double lossPower)
{
    if (lossPower != 0.0 || !judged.lossless)
        return true;
    return !(judged.inputNoise <= kCircuitBalanceShare * inputPower);
}

namespace {

// IntegrateFarFieldPower over the rows [0, rows) and columns [0, columns)
// of a grid, every `stride`-th of each (both counts one more than a
// multiple of the stride).
double IntegrateSubgrid(const complexd* const* ePhi, const complexd* const* eTheta, int rows,
                        int columns, int stride, double phiStep, double thetaStart,
                        double thetaStep)
{
    const auto subRows = static_cast<std::uint16_t>((rows - 1) / stride + 1);
    const auto subColumns = static_cast<std::uint16_t>((columns - 1) / stride + 1);
    std::vector<complexd> phiPart(std::size_t{subRows} * subColumns);
    std::vector<complexd> thetaPart(phiPart.size());
    std::vector<const complexd*> phiRows(subRows);
    std::vector<const complexd*> thetaRows(subRows);
    for (std::size_t r = 0; r < subRows; ++r) {
        for (std::size_t c = 0; c < subColumns; ++c) {
            phiPart[r * subColumns + c] = ePhi[r * stride][c * stride];
            thetaPart[r * subColumns + c] = eTheta[r * stride][c * stride];
        }
        phiRows[r] = phiPart.data() + r * subColumns;
        thetaRows[r] = thetaPart.data() + r * subColumns;
    }
    return IntegrateFarFieldPower(phiRows.data(), thetaRows.data(), subRows, subColumns,
                                  phiStep * stride, thetaStart, thetaStep * stride);
}

}  // namespace

namespace {

// The two parts of the output grid's integration error: the difference
// between the rule over the grid and over every other row and column, and
// the trapezoidal rule's own (phiStep^2 + thetaStep^2) / 12 of the
// integral; the difference is the whole integral where fewer than three
// rows or columns are left.
struct GridIntegrationParts {
    double difference = 0.0;
    double rule = 0.0;
    bool tooFew = false;  // no coarser grid: the difference is the integral
};

GridIntegrationParts GridIntegration(const complexd* const* ePhi, const complexd* const* eTheta,
                                     std::uint16_t phiCount, std::uint16_t thetaCount,
                                     double phiStep, double thetaStart, double thetaStep,
                                     double integral)
{
    // It is formed over an odd count of rows and columns, the last one left
    // out of an even count.
    const int rows = phiCount % 2 == 1 ? phiCount : phiCount - 1;
    const int columns = thetaCount % 2 == 1 ? thetaCount : thetaCount - 1;
    GridIntegrationParts parts;
    parts.rule = (phiStep * phiStep + thetaStep * thetaStep) / 12.0 * std::abs(integral);
    if (rows < 3 || columns < 3) {
        parts.difference = std::abs(integral);
        parts.tooFew = true;
        return parts;
    }
    parts.difference =
        std::abs(IntegrateSubgrid(ePhi, eTheta, rows, columns, 1, phiStep, thetaStart, thetaStep) -
                 IntegrateSubgrid(ePhi, eTheta, rows, columns, 2, phiStep, thetaStart, thetaStep));
    return parts;
}

}  // namespace

double SphereIntegrationError(const complexd* const* ePhi, const complexd* const* eTheta,
                              std::uint16_t phiCount, std::uint16_t thetaCount, double phiStep,
                              double thetaStart, double thetaStep, double integral)
{
    // The rule's error falls with the square of the steps (and faster over
    // phi, where the grid closes on itself), so the difference from twice
    // the steps is about three times the error: a bound.
    const GridIntegrationParts parts = GridIntegration(ePhi, eTheta, phiCount, thetaCount, phiStep,
                                                       thetaStart, thetaStep, integral);
    return std::max(parts.difference, parts.rule);
}

double SphereIntegralError(const complexd* const* ePhi, const complexd* const* eTheta,
                           std::uint16_t phiCount, std::uint16_t thetaCount, double phiStep,
                           double thetaStart, double thetaStep, double integral)
{
    // With steps h and 2h the errors are about e and 4e: their difference
    // is three times the error of the finer grid. Where too few rows or
    // columns are left for the coarser one, the whole integral.
    const GridIntegrationParts parts = GridIntegration(ePhi, eTheta, phiCount, thetaCount, phiStep,
                                                       thetaStart, thetaStep, integral);
    if (parts.tooFew)
        return parts.difference;
    return std::max(parts.difference / 3.0, parts.rule);
}

bool CircuitRoundedPastSphere(double rounding, double radiated)
{
    return radiated > 0.0 && std::isfinite(radiated) && rounding > kSphereTolerance * radiated;
}

bool RecordTakesQuadrature(bool fromSphere, bool outputResolves, bool exactSphere,
                           bool sphereResolves, double rounding, double radiated)
{
    const bool quadratureResolves = exactSphere && sphereResolves;
    if (fromSphere)
        return !outputResolves || quadratureResolves;
    return quadratureResolves && CircuitRoundedPastSphere(rounding, radiated);
}

bool GridCoversSphere(const AppSettingsBlock& s)
{
    // Whether [start, stop] covers [from, to] to within a thousandth of a degree.
    const auto covers = [](double start, double stop, double from, double to) {
        constexpr double kSlack = 1e-3 * std::numbers::pi / 180.0;
        return std::min(start, stop) <= from + kSlack && std::max(start, stop) >= to - kSlack;
    };
    const bool wholeSphere = s.EnvironmentKind == 0 || (s.EnvironmentKind == 3 && s.FiniteSlab);
    const double thetaEnd = wholeSphere ? std::numbers::pi : 0.5 * std::numbers::pi;
    return s.FarFieldOption == 0 && covers(s.ThetaStart, s.ThetaStop, 0.0, thetaEnd) &&
           covers(s.PhiStart, s.PhiStop, s.PhiStart, s.PhiStart + 2.0 * std::numbers::pi);
}

JudgingSphere JudgingSphereOf(const WireList& wires, double frequency, const AppSettingsBlock& s)
{
    constexpr double kPi = std::numbers::pi;
    constexpr double kCoarsest = 5.0 * kPi / 180.0;
    // Over a ground (and an infinite substrate) the currents' image shapes
    // the pattern too: the box holds both, mirrored about the plane the far
    // field mirrors them about (a raised or sunk ground plane's, not z = 0:
    // a dipole 10 m over a substrate's plane has its image 20 m below it).
    const bool wholeSphere = s.EnvironmentKind == 0 || (s.EnvironmentKind == 3 && s.FiniteSlab);
    const double mirror = 2.0 * FarFieldImagePlaneZ(s);
    std::array<double, 3> low{0.0, 0.0, 0.0};
    std::array<double, 3> high{0.0, 0.0, 0.0};
    bool any = false;
    const auto take = [&](double x, double y, double z) {
        const std::array<double, 3> p{x, y, z};
        for (std::size_t c = 0; c < 3; ++c) {
            low[c] = any ? std::min(low[c], p[c]) : p[c];
            high[c] = any ? std::max(high[c], p[c]) : p[c];
        }
        any = true;
        if (!wholeSphere) {
            low[2] = std::min(low[2], mirror - z);
            high[2] = std::max(high[2], mirror - z);
        }
    };
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next) {
        const std::uint16_t pieces = std::max<std::uint16_t>(w->N, 1);
        for (std::uint32_t i = 0; i <= pieces; ++i) {
            const double t = w->T0 + (w->T1 - w->T0) * (static_cast<double>(i) / pieces);
            double x, y, z, dx, dy, dz;
            w->PointTangentAt(t, x, y, z, dx, dy, dz);
            take(x, y, z);
        }
    }
    double radius = 0.0;
    for (std::size_t c = 0; c < 3; ++c)
        radius += 0.25 * (high[c] - low[c]) * (high[c] - low[c]);
    radius = std::sqrt(radius);
    const double k =
        2.0 * kPi * frequency * std::sqrt(s.MediumEpsR * kEpsilon0 * s.MediumMuR * kMu0);
    const double wanted = kPi / (3.0 * (k * radius + 1.0));
    JudgingSphere judging;
    judging.resolves = std::isfinite(wanted) && wanted >= kFinestJudgingStep;
    const double step = judging.resolves ? std::min(kCoarsest, wanted) : kFinestJudgingStep;
    judging.degree = BandDegree(k * radius);
    judging.azimuthDegree = BandDegree(0.5 * k * std::hypot(high[0] - low[0], high[1] - low[1]));
    judging.thetaStop = wholeSphere ? kPi : 0.5 * kPi;
    // Whole numbers of steps over both ranges, none coarser than `step`.
    judging.phiStep = 2.0 * kPi / std::ceil(2.0 * kPi / step - 1e-9);
    judging.thetaStep = judging.thetaStop / std::ceil(judging.thetaStop / step - 1e-9);
    return judging;
}

SphereRuleShape SphereRuleShapeOf(const JudgingSphere& judging, double frequency,
                                  const AppSettingsBlock& s)
{
    SphereRuleShape shape;
    shape.degree = judging.degree;
    shape.azimuthDegree = judging.azimuthDegree;
    shape.halfSpace = judging.thetaStop < std::numbers::pi;
    if (s.EnvironmentKind == 2) {
        const complexd relative =
            complexd(s.GroundEpsR * s.MediumMuR / (s.MediumEpsR * s.GroundMuR), 0.0) *
            complexd(1.0, -s.GroundConductivity /
                              (2.0 * std::numbers::pi * frequency * s.GroundEpsR * kEpsilon0));
        const double scale = 1.0 / std::sqrt(std::abs(relative));
        shape.horizonScale = std::isfinite(scale) && scale > 0.0 ? std::min(scale, 1.0) : 0.0;
    }
    return shape;
}

bool GridResolvesSphere(const AppSettingsBlock& s, const JudgingSphere& judging)
{
    constexpr double kSlack = 1e-9;
    return GridCoversSphere(s) && std::abs(s.PhiStep) <= judging.phiStep * (1.0 + kSlack) &&
           std::abs(s.ThetaStep) <= judging.thetaStep * (1.0 + kSlack);
}

double PowerPrecision(std::size_t unknowns, const AppSettingsBlock& settings)
{
    const double sums = static_cast<double>(unknowns) * std::numeric_limits<double>::epsilon();
    return unknowns > settings.SizeThreshold ? sums + kSinglePrecisionImpedanceError : sums;
}

double CurrentsRoundingError(const WireList& wires, double frequency, const AppSettingsBlock& s)
{
    double shortest = std::numeric_limits<double>::infinity();
    double inRadii = std::numeric_limits<double>::infinity();
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next) {
        if (w->N == 0)
            continue;
        const double segment = w->Length() / w->N;
        shortest = std::min(shortest, segment);
        if (w->EquivalentRadius > 0.0)
            inRadii = std::min(inRadii, segment / w->EquivalentRadius);
    }
    if (!std::isfinite(shortest))
        return 0.0;
    const double k = 2.0 * std::numbers::pi * frequency *
                     std::sqrt(s.MediumEpsR * kEpsilon0 * s.MediumMuR * kMu0);
    const double kdl = k * shortest;
    const double fill = kCurrentsFillError * std::max(1.0, 10.0 / inRadii);
    const double spread = kdl > 0.0 ? std::max(1.0, kSmallStructureSpread / (kdl * kdl)) : 1.0;
    const double error = fill * spread;
    return std::isfinite(error) ? error : 0.0;
}

double RadiatedPowerNoise(const complexd* currents, std::uint16_t firstPortUnknown, double bound,
                          double precision, double inputPower, double lossPower, double forming)
{
    return bound * LargestCurrentSquared(currents, firstPortUnknown) + forming +
           precision * (std::abs(inputPower) + std::abs(lossPower));
}

bool RadiatedPowerResolved(double inputPower, double lossPower, double noise)
{
    return inputPower - lossPower > noise;
}

InputResolution JudgeSolution(WireList& wires, std::uint16_t firstPortUnknown,
                              const complexd* currents, double frequency, double bound,
                              const AppSettingsBlock& settings)
{
    std::size_t sources = 0;
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next)
        sources += w->CountSources();
    if (sources == 0 || settings.IncidentWave != 0)
        return {};
    // The circuit quantities of every source, once: the judgement below
    // forms its bounds and verdicts from them alone.
    const std::vector<SourceDrive> drives =
        EvaluateSources(wires, firstPortUnknown, currents, frequency);
    const std::vector<complexd> impedances = InputsOf(drives);
    const std::vector<double> bounds = ResistanceBoundsOf(
        drives, LargestCurrentSquared(currents, firstPortUnknown), firstPortUnknown, bound);
    InputResolution judged =
        JudgeSourceImpedances(wires, impedances, frequency, bounds, settings.TakeLoads != 0);
    const double precision = PowerPrecision(firstPortUnknown, settings);
    const double sums =
        static_cast<double>(firstPortUnknown) * std::numeric_limits<double>::epsilon();
    const double single =
        firstPortUnknown > settings.SizeThreshold ? kSinglePrecisionImpedanceError : 0.0;
    for (std::size_t k = 0; k < drives.size(); ++k) {
        judged.formingBound =
            std::max(judged.formingBound,
                     kRoundingMargin * SourceFormingRounding(drives[k], firstPortUnknown));
        judged.inputNoise +=
            (bounds[k] + precision * std::abs(impedances[k])) * std::norm(drives[k].current);
        judged.inputRounding +=
            (bounds[k] + single * std::abs(impedances[k])) * std::norm(drives[k].current);
    }
    double input = 0.0;
    double loss = 0.0;
    PowerBudget(wires, firstPortUnknown, currents, frequency, input, loss, settings);
    judged.lossless = loss == 0.0;
    judged.inputRounding += sums * std::abs(input);
    judged.circuitInput = input;
    judged.structureLoss = loss;
    judged.lossRounding =
        (precision +
         2.0 * std::min(kCurrentsKeptShare, CurrentsRoundingError(wires, frequency, settings))) *
        std::abs(loss);
    // Sources that draw no current give no power to judge.
    if (!judged.inputPower || (input == 0.0 && loss == 0.0))
        return judged;
    // The sources' forming rounding goes in as the model's bound does, as
    // an estimate of the rounding: kPowerFigureMargin is the margin over
    // both. Taken kRoundingMargin times over as well, it lay 180 times
    // over a current source's rounding, and a short dipole fed by a current
    // lost the resistance its voltage-fed twin keeps (7.88 m at 1,864 Hz:
    // 4.5e-7 ohm, some 190 times its rounding).
    const double noise = RadiatedPowerNoise(currents, firstPortUnknown, bound, precision, input,
                                            loss, FormingNoiseOf(drives, firstPortUnknown));
    judged.radiatedPower = RadiatedPowerResolved(input, loss, kPowerFigureMargin * noise);
    judged.radiatedRounding = std::max(noise, judged.inputRounding + precision * std::abs(loss));
    // Where the structure loses nothing, the input power is the radiated
    // power, and carries its noise: seen through a line network, whose sums
    // round the source's resistance further, this judgement finds what the
    // source's bound does not (a 5 cm loop at 5 kHz behind a quarter wave).
    // Where it lies above its noise but within the margin, the bound the
    // notes name is the resistance at which each source's share of the
    // input power would clear the margin.
    if (!judged.radiatedPower && judged.lossless) {
        judged.inputPower = false;
        judged.firstSource = judged.firstSource && sources > 1;
        judged.radiatedPower = true;
        if (RadiatedPowerResolved(input, loss, noise))
            for (const complexd z : impedances)
                if (z.real() > 0.0 && z.real() < kZeroCurrentImpedance)
                    judged.formingBound = std::max(judged.formingBound,
                                                   z.real() * (kPowerFigureMargin * noise / input));
    }
    return judged;
}

bool InputPowerResolved(WireList& wires, std::uint16_t firstPortUnknown, const complexd* currents,
                        double frequency, double bound, bool takeLoads)
{
    const std::vector<SourceDrive> drives =
        EvaluateSources(wires, firstPortUnknown, currents, frequency);
    return JudgeSourceImpedances(
               wires, InputsOf(drives), frequency,
               ResistanceBoundsOf(drives, LargestCurrentSquared(currents, firstPortUnknown),
                                  firstPortUnknown, bound),
               takeLoads)
        .inputPower;
}

double UnresolvedResistanceBound(std::size_t unknowns, double eta)
{
    const double n = static_cast<double>(unknowns);
    return std::numeric_limits<double>::epsilon() * eta * (n * n) * 0.25;
}

bool ResistanceResolved(double r, double bound, bool passive)
{
    if (!std::isfinite(r) || r >= kZeroCurrentImpedance)
        return false;
    if (passive && r < 0.0)
        return false;
    return std::abs(r) > bound;
}
