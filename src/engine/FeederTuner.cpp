#include "engine/FeederTuner.h"

#include "engine/MatchingNetworks.h"
#include "engine/PatternCut.h"
#include "settings/AppSettings.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <optional>
#include <vector>

namespace {

// sqrt(eps0 * mu0): the inverse of the speed of light, seconds per metre.
const double kInverseLightSpeed = std::sqrt(1.1126500560535692e-17);
// ln(10) / 10: dB-based loss coefficients to nepers.
constexpr double kDecibelToNeper = 0.230258509299405;
// dB per 100 m to nepers per metre.
constexpr double kDbPer100mToNeperPerMetre = 0.00115129254649702;

// Balun (transformer) of impedance ratio n, characteristic impedance Z0b and
// insertion loss IL in dB in front of Z.
complexd BalunTransform(complexd Z, double n, double Z0b, double IL)
{
    const double lossResistance = (1.0 - std::pow(10.0, -0.1 * IL)) * Z0b;
    return complexd(lossResistance + Z.real() / n, Z.imag() / n);
}

// Tuner element values are designed at w0 and rescaled to w: inductive
// reactances grow with frequency, capacitive ones shrink. A zero value (no
// element, or no design) stays zero.
double ScaleSeriesReactance(double X, double w, double w0)
{
    if (X == 0.0)
        return 0.0;
    return X >= 0.0 ? X * w / w0 : X * w0 / w;
}

double ScaleShuntInverseReactance(double B, double w, double w0)
{
    if (B == 0.0)
        return 0.0;
    return B > 0.0 ? B * w0 / w : B * w / w0;
}

// The phi index whose azimuth lies half a turn from that of phi index k,
// within a millionth of the step; none where the grid holds no such azimuth.
std::optional<std::size_t> ExactlyOppositePhi(std::size_t k, std::size_t phiCount, double start,
                                              double step)
{
    const double tolerance = 1e-6 * std::abs(step);
    if (!(tolerance > 0.0))
        return std::nullopt;
    const double phi = start + static_cast<double>(k) * step;
    for (std::size_t j = 0; j < phiCount; ++j) {
        double d = std::fmod(start + static_cast<double>(j) * step - phi, 2.0 * std::numbers::pi);
        if (d < 0.0)
            d += 2.0 * std::numbers::pi;
        if (std::abs(d - std::numbers::pi) <= tolerance)
            return j;
    }
    return std::nullopt;
}

}  // namespace

double TwoPointAttenuation(double att1, double att2, double f1, double f2, double f)
{
    if (att1 == 0.0 || att2 == 0.0 || f1 == 0.0 || f2 == 0.0)
        return 0.0;
    if (f2 == f1)
        f2 = f1 + 1.0;
    const double m = std::log(att2 / att1) / std::log(f2 / f1);
    const double A = att1 / std::pow(f1, m) * std::pow(f, m);
    return A * kDbPer100mToNeperPerMetre;
}

FeedLineConstants ComputeFeedLineConstants(int cableType, double Z0, double velocityFactor,
                                           double att1, double att2, double f1, double f2,
                                           double k0, double k1, double k2, double f)
{
    FeedLineConstants c;
    c.beta0 = 2.0 * std::numbers::pi * f * kInverseLightSpeed / velocityFactor;
    const double beta = c.beta0;
    if (cableType > 8 || cableType == 2) {
        // RLGC model: series impedance and shunt admittance per metre.
        const double r0 = k0 * Z0 * kDecibelToNeper;
        const double r1 = k1 * Z0 * kDecibelToNeper;
        const complexd Z =
            std::sqrt(complexd(r0 * r0, 2.0 * r1 * r1 * f)) + complexd(0.0, beta * Z0);
        const complexd Y(k2 * f * kDecibelToNeper / Z0, beta / Z0);
        c.gamma = std::sqrt(Z * Y);
        c.Zc = Z / c.gamma;
    } else {
        // Low-loss line with the two-point attenuation model.
        const double alpha = TwoPointAttenuation(att1, att2, f1, f2, f);
        c.gamma = complexd(alpha, beta);
        c.Zc = alpha != 0.0 ? Z0 * complexd(1.0, -alpha / beta) : complexd(Z0, 0.0);
    }
    return c;
}

complexd FeedLineInputImpedance(complexd ZL, const AppSettingsBlock& settings)
{
    const AppSettingsBlock& s = settings;
    const FeedLineConstants c = ComputeFeedLineConstants(
        s.CableType, s.NominalZ0, s.VelocityFactor, s.Att1, s.Att2, s.AttFreq1, s.AttFreq2,
        s.LineK0, s.LineK1, s.LineK2, s.RunFrequency);
    const complexd Zload = BalunTransform(ZL, s.LineBalunFactor, s.LineBalunZ0, s.LineBalunIL);
    const complexd G = (Zload - c.Zc) / (Zload + c.Zc);
    const complexd Gin = G * std::exp(-2.0 * c.gamma * s.LineLength);
    return c.Zc * (1.0 + Gin) / (1.0 - Gin);
}

complexd TunerInputImpedance(complexd ZL, const AppSettingsBlock& settings)
{
    const AppSettingsBlock& s = settings;
    const bool lNetwork = s.TunerType == 1 || s.TunerType == 2;
    if (s.TunerType < 0 || s.TunerType > 6)
        return ZL;
    if (lNetwork && s.TunerSolution != 1 && s.TunerSolution != 2)
        return ZL;

    const double w = 2.0 * std::numbers::pi * s.RunFrequency;
    const double w0 = 2.0 * std::numbers::pi * s.TunerFrequency;

    complexd Z = BalunTransform(ZL, s.TunerBalunFactor, s.TunerBalunZ0, s.TunerBalunIL);
    if (s.Cstray != 0.0)
        Z = 1.0 / (1.0 / Z + complexd(0.0, w * s.Cstray));

    const double QL = s.InductorQ;
    const double QC = s.CapacitorQ;
    switch (s.TunerType) {
    case 1:
    case 2: {
        const double X = ScaleSeriesReactance(s.TunerX1, w, w0);
        const double B = ScaleShuntInverseReactance(s.TunerX2, w, w0);
        if (s.TunerSolution == 1)
            return LNetworkLoadShuntImpedance(X, B, QL, QC, Z);
        return LNetworkInputShuntImpedance(X, B, QL, QC, Z);
    }
    case 3:
    case 4:
        return PiNetworkImpedance(ScaleShuntInverseReactance(s.TunerX3, w, w0),
                                  ScaleSeriesReactance(s.TunerX1, w, w0),
                                  ScaleShuntInverseReactance(s.TunerX2, w, w0), QL, QC, Z);
    case 5:
    case 6:
        return TNetworkImpedance(ScaleSeriesReactance(s.TunerX1, w, w0),
                                 ScaleShuntInverseReactance(s.TunerX2, w, w0),
                                 ScaleSeriesReactance(s.TunerX3, w, w0), QL, QC, Z);
    default:
        return Z;  // "No Network"
    }
}

namespace {

// The samples of one cut of the grids, each with its power and its angle
// round the cut's circle (FrontToBackRatio).
struct CutSamples {
    std::vector<double> power;
    std::vector<double> angle;
    double step = 0.0;
    bool aboveGround = false;
};

CutSamples SampleCut(const complexd* const* ephi, const complexd* const* etheta,
                     std::uint16_t phiCount, std::uint16_t thetaCount, std::uint8_t overPhi,
                     std::uint16_t index, const AppSettingsBlock& s)
{
    // Free space and the finite slab let the theta cut run all round; over
    // the other grounds only the upper half space is seen.
    const bool allRound = s.EnvironmentKind == 0 || (s.EnvironmentKind == 3 && s.FiniteSlab == 1);

    auto power = [&](std::size_t p, std::size_t t) {
        return std::norm(ephi[p][t]) + std::norm(etheta[p][t]);
    };

    // The cut's samples in the grid's order (phi outer, theta inner), so
    // that of powers tied with the largest the front is the one the
    // far-field step names as the peak (FindPeak); each at its angle round
    // the cut's circle.
    CutSamples cut;
    cut.aboveGround = !overPhi && !allRound;
    std::vector<double>& P = cut.power;
    std::vector<double>& angle = cut.angle;
    if (overPhi) {
        for (std::size_t i = 0; i < phiCount; ++i) {
            P.push_back(power(i, index));
            angle.push_back(s.PhiStart + static_cast<double>(i) * s.PhiStep);
        }
        cut.step = phiCount > 1 ? s.PhiStep : 0.0;
    } else {
        for (std::size_t i = 0; i < thetaCount; ++i) {
            P.push_back(power(index, i));
            angle.push_back(s.ThetaStart + static_cast<double>(i) * s.ThetaStep);
        }
        cut.step = thetaCount > 1 ? s.ThetaStep : 0.0;
        // "Full 3D": the half-plane of the opposite azimuth continues the
        // circle, theta there counting the other way round.
        if (s.FarFieldOption == 0) {
            if (const std::optional<std::size_t> opposite =
                    ExactlyOppositePhi(index, phiCount, s.PhiStart, s.PhiStep))
                for (std::size_t i = 0; i < thetaCount; ++i) {
                    P.push_back(power(*opposite, i));
                    angle.push_back(-(s.ThetaStart + static_cast<double>(i) * s.ThetaStep));
                }
        }
    }
    return cut;
}

CutRatios RatiosOfBeam(const CutSamples& cut, const CutBeam& beam, double tieShare)
{
    const double front = cut.power[beam.front];
    CutRatios ratios;
    if (beam.rear)
        ratios.frontToRear = FrontRatioDecibels(front, cut.power[*beam.rear], tieShare);
    if (beam.back)
        ratios.frontToBack = FrontRatioDecibels(front, cut.power[*beam.back], tieShare);
    return ratios;
}

bool InGrid(std::uint16_t phiCount, std::uint16_t thetaCount, std::uint8_t overPhi,
            std::uint16_t index)
{
    return phiCount != 0 && thetaCount != 0 && (overPhi ? index < thetaCount : index < phiCount);
}

}  // namespace

CutRatios FrontToBackRatio(const complexd* const* ephi, const complexd* const* etheta,
                           std::uint16_t phiCount, std::uint16_t thetaCount, std::uint8_t overPhi,
                           std::uint16_t index, const AppSettingsBlock& settings, double tieShare)
{
    if (!InGrid(phiCount, thetaCount, overPhi, index))
        return {};
    const CutSamples cut = SampleCut(ephi, etheta, phiCount, thetaCount, overPhi, index, settings);
    const CutBeam beam = FindCutBeam(cut.power, cut.angle, cut.step, cut.aboveGround, tieShare);
    return RatiosOfBeam(cut, beam, tieShare);
}

CutRatios PeakCutRatios(const complexd* const* ephi, const complexd* const* etheta,
                        std::uint16_t phiCount, std::uint16_t thetaCount, std::uint8_t overPhi,
                        std::uint16_t phiIndex, std::uint16_t thetaIndex,
                        const AppSettingsBlock& settings, double tieShare)
{
    // The cut through the maximum given, with its own front.
    const CutRatios first = FrontToBackRatio(ephi, etheta, phiCount, thetaCount, overPhi,
                                             overPhi ? thetaIndex : phiIndex, settings, tieShare);
    if (first.frontToRear && first.frontToBack)
        return first;
    if (phiCount == 0 || thetaCount == 0)
        return first;

    auto power = [&](std::size_t p, std::size_t t) {
        return std::norm(ephi[p][t]) + std::norm(etheta[p][t]);
    };
    double largest = 0.0;
    for (std::size_t p = 0; p < phiCount; ++p)
        for (std::size_t t = 0; t < thetaCount; ++t)
            largest = std::max(largest, power(p, t));
    // A grid without power has no maximum to choose, and a direction not
    // tied with the grid's largest none to tie with.
    if (!(largest > 0.0) || !std::isfinite(largest) || phiIndex >= phiCount ||
        thetaIndex >= thetaCount ||
        !TiedWithLargest(power(phiIndex, thetaIndex), largest, tieShare))
        return first;

    // The other maxima tied with it, in the grid's order (phi outer, theta
    // inner): the first whose cut holds both the rear and the back gives
    // both ratios; where none does, each ratio is the first maximum's that
    // has it (the one given before the others). Whether a front's cut holds
    // them is a matter of the cut's angles alone, which are the same for
    // every cut over phi, and for every cut over theta with or without the
    // opposite half-plane: each front's answer is kept, so that a circle of
    // maxima costs one look a place of the cut.
    CutRatios chosen = first;
    struct Holds {
        bool known = false;
        bool rear = false;
        bool back = false;
    };
    // [opposite half-plane][front index]
    std::vector<Holds> holds[2];
    holds[0].resize(overPhi ? phiCount : thetaCount);
    holds[1].resize(holds[0].size());
    std::optional<std::uint16_t> sampled;
    CutSamples cut;
    const auto sampleAt = [&](std::uint16_t index) {
        if (sampled != index) {
            cut = SampleCut(ephi, etheta, phiCount, thetaCount, overPhi, index, settings);
            sampled = index;
        }
    };
    for (std::uint16_t p = 0; p < phiCount; ++p) {
        // Over phi, every cut has the same angles; over theta, those that
        // hold the opposite half-plane have twice the samples.
        std::optional<bool> opposite;
        for (std::uint16_t t = 0; t < thetaCount; ++t) {
            if (!TiedWithLargest(power(p, t), largest, tieShare))
                continue;
            const std::uint16_t index = overPhi ? t : p;
            const std::size_t front = overPhi ? p : t;
            if (!opposite)
                opposite = !overPhi && settings.FarFieldOption == 0 &&
                           ExactlyOppositePhi(p, phiCount, settings.PhiStart, settings.PhiStep)
                               .has_value();
            Holds& known = holds[*opposite ? 1 : 0][front];
            if (known.known && !(known.rear && known.back) && (!known.rear || chosen.frontToRear) &&
                (!known.back || chosen.frontToBack))
                continue;
            sampleAt(index);
            const CutBeam beam = CutBeamAt(cut.power, cut.angle, cut.step, cut.aboveGround, front);
            known = {true, beam.rear.has_value(), beam.back.has_value()};
            const CutRatios ratios = RatiosOfBeam(cut, beam, tieShare);
            if (ratios.frontToRear && ratios.frontToBack)
                return ratios;
            if (!chosen.frontToRear)
                chosen.frontToRear = ratios.frontToRear;
            if (!chosen.frontToBack)
                chosen.frontToBack = ratios.frontToBack;
        }
    }
    return chosen;
}
