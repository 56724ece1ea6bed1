/*
 * Evaluates closed formulas for losses in wires and in the ground near them. SkinEffectImpedance
 * supplies the inner impedance that CoatingImpedance takes, and GroundSurfaceImpedance supplies
 * the zs of the two ground loss terms. Those terms share LossRegionFactor for raised bases, while
 * the screen variant can split the region with AnnulusFactor and puts the radials in parallel with
 * the soil. Some functions read EngineSettings(), so the run's settings have to be in place before
 * they are called.
 */
#include "engine/Losses.h"

#include <cmath>
#include <numbers>

#include "engine/EngineSettings.h"
#include "engine/SpecialFunctions.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kOneOverPi = std::numbers::inv_pi;
constexpr double kOneOverFourPi = std::numbers::inv_pi / 4.0;
constexpr double kOneOverTwoPi = 0.1591549430918953;
constexpr double kPiSquared = std::numbers::pi * std::numbers::pi;
constexpr double kEta0 = 376.9911184307752;                 // 120 pi
constexpr double kFourPiThirdsMu0 = 5.263789013914324e-06;  // (4 pi / 3) mu0
constexpr double kFourPiThirds = 4.188790204786391;
constexpr double kOneThird = 0.3333333333333333;
constexpr double kSqrtPi = 1.7724538509055159;

// Annulus factor of the ground loss between the radii r1 < r2 around the
// foot of a point at height h:
// ln(F/E) + E - F + (E (E/2 - 1) + F (1 - F/2)) / (k h)^2.
double AnnulusFactor(double k, double h, double r1, double r2)
{
    // E and F are h^2 / (h^2 + r^2) at the outer and inner radius, so h must not be 0.
    const double e = 1.0 / (1.0 + (r2 / h) * (r2 / h));
    const double f = 1.0 / (1.0 + (r1 / h) * (r1 / h));
    const double kh = k * h;
    // Adjoining annuli add up exactly, and equal radii give 0. With h = 1, k h = 1, r1 = 1 and r2
    // = 3, E is 0.1 and F 0.5, giving 1.609 - 0.4 + 0.28 = 1.489.
    return std::log(f / e) + e - f + (e * (0.5 * e - 1.0) + f * (1.0 - 0.5 * f)) / (kh * kh);
}

// The annulus factor from the wire radius a out to the radius at which the
// ground lies half a wavelength from the point: there E = (k h / pi)^2.
double LossRegionFactor(double k, double h, double a)
{
    const double kh = k * h * kOneOverPi;
    const double e = kh * kh;
    const double f = 1.0 / (1.0 + (a / h) * (a / h));
    // Same expression as AnnulusFactor, with (k h)^2 written as pi^2 E. At h = pi / k, E is 1 and
    // the factor is almost 0 for a thin wire.
    return std::log(f / e) + e - f + (e * (0.5 * e - 1.0) + f * (1.0 - 0.5 * f)) / (kPiSquared * e);
}

// Surface impedance of a radial screen for the spacing measure u, in
// parallel with the soil.
complexd ScreenInParallel(complexd zs, double u, double radialRadius)
{
    // u is a distance from the centre divided by the number of radials. The reactance is positive
    // only while u exceeds about 1.4 radialRadius, where the logarithm passes 1/3.
    const double a = kFourPiThirdsMu0 * EngineSettings().RunFrequency * u *
                     (std::log(u / radialRadius) - kOneThird);
    const complexd ja(0.0, a);
    return zs * ja / (zs + ja);
}

}  // namespace

complexd SkinEffectImpedance(double f, double rho, double a)
{
    if (rho == 0.0)
        return {0.0, 0.0};
    // The constants give x = a sqrt(2 pi f mu0 / rho) and c = sqrt(f rho mu0 / (2 pi)) / a. For
    // rho = 1.7e-8, f = 1 MHz and a = 1 mm, x is about 21.6 and c about 0.058.
    const double x = std::sqrt(f / rho) * 0.002809925892416291 * a;
    const double c = std::sqrt(f * rho) * 0.000447213595499958 / a;
    complexd r;
    if (x <= 1000.0) {
        r = KelvinBerBei(x) / KelvinBerBeiDerivative(x);
    } else {
        // The Kelvin functions grow roughly as e^(x / sqrt 2), near 1e307 at x = 1000 and so close
        // to the limit of a double. Beyond that their ratio is replaced by its limit (1 - j) /
        // sqrt 2.
        r = complexd(0.7071067811865476, -0.7071067811865476);
    }
    return complexd(0.0, c) * r;
}

complexd CoatingImpedance(double f, complexd zi, double epsR, double muR, double t, double a)
{
    // Returning first means that an uncoated wire needs no valid epsR or muR; epsR is a divisor
    // below.
    if (t == 0.0)
        return zi;
    const double tanT = std::tan(std::sqrt(epsR * kEpsilon0 * muR * kMu0) * kTwoPi * f * t);
    const double eta = std::sqrt(muR * kMu0 / (epsR * kEpsilon0));
    if (zi == complexd(0.0, 0.0))
        return complexd(0.0, eta / (kTwoPi * (a + t)) * tanT);
    const double c = eta / (kTwoPi * a);
    return (c * a / (a + t)) * (zi + complexd(0.0, c * tanT)) / (c - complexd(0.0, tanT) * zi);
}

complexd AttenuationFunction(complexd w)
{
    const complexd s = std::sqrt(w);
    // The call at -s has to supply the product e^(-w) erfc(j s) as a whole.
    return complexd(1.0, 0.0) - complexd(0.0, kSqrtPi) * s * ComplexErrorFunction(-s);
}

complexd UtdTransitionFunction(double x)
{
    return complexd(1.0, 0.0) - AttenuationFunction(complexd(0.0, -x));
}

complexd RealGroundFactor()
{
    return std::sqrt(EngineSettings().MediumEpsR * EngineSettings().GroundMuR /
                     (EngineSettings().GroundEpsR * EngineSettings().MediumMuR)) /
           std::sqrt(complexd(1.0, -EngineSettings().GroundConductivity /
                                       (EngineSettings().RunFrequency * kTwoPi *
                                        EngineSettings().GroundEpsR * kEpsilon0)));
}

complexd GroundSurfaceImpedance(double k, double sigma, double epsG)
{
    // The result is real for soil without conductivity: epsG = 9 gives 376.99 / 3, about 125.7
    // ohms.
    return kEta0 / std::sqrt(complexd(epsG, -kEta0 * sigma / k));
}

complexd NearGroundLossTerm(complexd zs, double k, double h, double L, double a)
{
    // A contact needs its own formula because LossRegionFactor divides by h.
    if (h <= 0.0)
        return zs * (std::log(kPi / (k * a)) * kOneOverTwoPi);
    const double kl = k * L;
    return zs * (LossRegionFactor(k, h, a) * kl * kl * kOneOverFourPi);
}

complexd RadialScreenLossTerm(complexd zs, double k, double h, double L, double a,
                              double radialCount, double radialLength, double radialRadius)
{
    const double halfWave = kPi / k;
    double lr = radialLength;
    // The half-wave cap is applied last and therefore wins if the two limits conflict.
    if (lr < a)
        lr = a;
    if (lr > halfWave)
        lr = halfWave;

    if (h > 0.0) {
        // Ground radius at which the distance to the point is half a wavelength. h must stay below
        // halfWave, or the root is of a negative number.
        const double t = std::sqrt(halfWave * halfWave - h * h);
        const double kl = k * L;
        const double weight = kl * kl * kOneOverFourPi;
        // The screen covers the whole loss region, so one parallel impedance serves for all of it.
        // With halfWave = 10 and h = 6, t is 8: radials of 9 end up here, radials of 5 split the
        // region.
        if (t <= lr)
            return ScreenInParallel(zs, t / radialCount, radialRadius) *
                   (LossRegionFactor(k, h, a) * weight);
        // Screen and soil in parallel count from a to lr, and bare soil from lr to t. The screen's
        // impedance is taken at lr for the whole inner annulus.
        return weight *
               (ScreenInParallel(zs, lr / radialCount, radialRadius) * AnnulusFactor(k, h, a, lr) +
                zs * AnnulusFactor(k, h, lr, t));
    }

    // A ground contact inside the screen.
    const double u = lr / radialCount;
    const double l = std::log(u / radialRadius);
    const double v = l - 1.0;
    const double c = kMu0 * EngineSettings().RunFrequency * u;
    // The same reactance as in ScreenInParallel, here at the clamped radial length.
    const double screen = kFourPiThirds * c * (l - kOneThird);
    const double denominator = std::norm(zs + complexd(0.0, screen));
    const complexd bracket =
        zs * (kPi * c * (v * (v + 1.0) + 0.5)) + complexd(0.0, std::norm(zs) * v);
    // The last term is the plain contact formula starting at lr instead of a; it vanishes when lr
    // equals half a wavelength.
    return (c / denominator) * bracket + zs * (std::log(kPi / (k * lr)) * kOneOverTwoPi);
}

std::optional<double> InputPowerScale(double p, const AppSettingsBlock& settings)
{
    // The negated comparison also rejects NaN, which p <= 0 would let through.
    if (!(p > 0.0) || !std::isfinite(p))
        return std::nullopt;
    // Power goes with the square of the amplitude, hence the root: p = 4 and InputPower = 100 give
    // a factor of 5.
    return std::sqrt(settings.InputPower / p);
}
