#include "engine/FeederTuner.h"

#include "engine/MatchingNetworks.h"
#include "settings/AppSettings.h"

#include <cmath>
#include <cstddef>
#include <numbers>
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

complexd FrontToBackRatio(const complexd* const* ephi, const complexd* const* etheta,
                          std::uint16_t phiCount, std::uint16_t thetaCount, std::uint8_t overPhi,
                          std::uint16_t index, const AppSettingsBlock& settings, double rounding)
{
    if (phiCount == 0 || thetaCount == 0)
        return complexd(0.0, 0.0);
    if (overPhi ? index >= thetaCount : index >= phiCount)
        return complexd(0.0, 0.0);

    const AppSettingsBlock& s = settings;
    // Free space and the finite slab let the theta cut run all round; over
    // the other grounds only the upper half space is seen.
    const bool allRound = s.EnvironmentKind == 0 || (s.EnvironmentKind == 3 && s.FiniteSlab == 1);

    auto power = [&](std::size_t p, std::size_t t) {
        return std::norm(ephi[p][t]) + std::norm(etheta[p][t]);
    };

    const std::size_t Np = phiCount;
    const std::size_t Nt = thetaCount;
    const std::size_t k = index;
    std::vector<double> P;
    if (overPhi) {
        P.resize(Np);
        for (std::size_t i = 0; i < Np; ++i)
            P[i] = power(i, k);
    } else if (s.FarFieldOption != 0) {
        P.resize(Nt);
        for (std::size_t i = 0; i < Nt; ++i)
            P[i] = power(k, i);
    } else {
        // Full sphere: continue the cut through the opposite phi half-plane.
        const std::size_t h = (Np - 1) / 2;
        const std::size_t opposite = h < k ? k - h : k + h;
        P.resize(2 * Nt - 1);
        const std::size_t first = allRound ? k : opposite;
        const std::size_t second = allRound ? opposite : k;
        for (std::size_t i = 0; i < Nt; ++i)
            P[i] = power(first, allRound ? i : Nt - 1 - i);
        for (std::size_t i = 1; i < Nt; ++i)
            P[Nt + i - 1] = power(second, allRound ? Nt - 1 - i : i);
    }
    const std::size_t c = P.size();

    // Front: the last of equal maxima.
    double front = 0.0;
    std::size_t u = 0;
    for (std::size_t i = 0; i < c; ++i) {
        if (P[i] >= front) {
            front = P[i];
            u = i;
        }
    }

    // Indices are taken round the cut, so a range or opposite point that
    // reaches one past the last point lands on the first.
    auto at = [&](std::size_t i) { return P[i % c]; };
    double rear = 0.0;
    auto scan = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i <= to; ++i) {
            const double v = at(i);
            if (v >= rear)
                rear = v;
        }
    };

    const bool halfCut = !overPhi && !allRound;
    const std::size_t e = halfCut ? c / 2 : c / 4;
    std::size_t back = 0;
    if (halfCut) {
        if (u <= e)
            scan(e, c - 1);
        else
            scan(0, e);
    } else if (u <= e) {
        scan(u + e, u + 3 * e);
        back = u + 2 * e;
    } else if (u <= 2 * e) {
        scan(u + e, c - 1);
        scan(0, u - e);
        back = u + 2 * e;
    } else if (u <= 3 * e) {
        scan(u + e, c - 1);
        scan(0, u - e);
        back = u - 2 * e;
    } else {
        scan(u - 3 * e, u - e);
        back = u - 2 * e;
    }

    // The front is the largest power of the cut, so neither ratio is below
    // 0 dB; one within the powers' rounding of it is 0 dB.
    const auto decibels = [&](double other) {
        return front - other <= rounding * front ? 0.0 : 10.0 * std::log10(front / other);
    };
    const double frontToRear = rear != 0.0 ? decibels(rear) : 0.0;
    double frontToBack = 0.0;
    if (!halfCut && at(back) != 0.0)
        frontToBack = decibels(at(back));
    return complexd(frontToRear, frontToBack);
}
