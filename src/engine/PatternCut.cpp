/*
 * Finds the strongest direction of a far-field grid and, for a single cut, the samples in front,
 * at the back and in the rear, all by angle. FindCutBeam settles the front as the first sample
 * tied with the largest power and hands its index to CutBeamAt, which can also be called directly
 * with a chosen front. FrontRatioDecibels then turns two such powers into a ratio. The functions
 * share no state; what links them is the tie share, which PatternTieShare gives and the callers
 * pass in.
 */
#include "engine/PatternCut.h"

#include "engine/InputJudgement.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The angle from `from` to `to` round the circle, in [0, 2 pi); one within
// `tolerance` below a whole turn is 0.
double TurnFrom(double from, double to, double tolerance)
{
    // fmod keeps the sign of its dividend, so d lies within one turn either side of zero and a
    // single added turn is enough.
    double d = std::fmod(to - from, kTwoPi);
    if (d < 0.0)
        d += kTwoPi;
    return kTwoPi - d <= tolerance ? 0.0 : d;
}

// Whether the sorted angles `inside` reach over [low, high] with no gap
// wider than `step` (plus `tolerance`), its ends included.
bool Covers(std::vector<double>& inside, double low, double high, double step, double tolerance)
{
    if (inside.empty())
        return false;
    std::sort(inside.begin(), inside.end());
    // Starting at `low` makes the gap before the first sample count too. With a step of 10 degrees
    // and a rear of 90 to 270, samples from 100 to 260 pass, while samples from 110 fail at the
    // first gap of 20.
    double reached = low;
    for (const double a : inside) {
        if (a - reached > step + tolerance)
            return false;
        reached = std::max(reached, a);
    }
    return high - reached <= step + tolerance;
}

}  // namespace

double PatternTieShare(std::size_t unknowns, const AppSettingsBlock& settings)
{
    return std::max(kPatternTieFloor, kRoundingMargin * PowerPrecision(unknowns, settings));
}

GridPeak FindGridPeak(std::span<const complexd> ePhi, std::span<const complexd> eTheta,
                      std::size_t thetaCount, double tieShare)
{
    const std::size_t points = std::min(ePhi.size(), eTheta.size());
    const auto density = [&](std::size_t k) { return std::norm(ePhi[k]) + std::norm(eTheta[k]); };
    GridPeak peak;
    for (std::size_t k = 0; k < points; ++k)
        peak.density = std::max(peak.density, density(k));
    if (thetaCount == 0)
        return peak;
    // A second pass is needed because ties are judged against the final maximum; during the first
    // pass an early, weaker sample could pass for the peak. With 19 thetas, k = 40 gives phi 2 and
    // theta 2.
    for (std::size_t k = 0; k < points; ++k)
        if (TiedWithLargest(density(k), peak.density, tieShare)) {
            peak.phiIndex = k / thetaCount;
            peak.thetaIndex = k % thetaCount;
            break;
        }
    return peak;
}

CutBeam FindCutBeam(std::span<const double> power, std::span<const double> angle, double step,
                    bool aboveGround, double tieShare)
{
    const std::size_t n = std::min(power.size(), angle.size());
    if (n == 0)
        return {};
    double largest = power[0];
    for (std::size_t i = 1; i < n; ++i)
        largest = std::max(largest, power[i]);
    std::size_t front = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (TiedWithLargest(power[i], largest, tieShare)) {
            front = i;
            break;
        }
    return CutBeamAt(power, angle, step, aboveGround, front);
}

CutBeam CutBeamAt(std::span<const double> power, std::span<const double> angle, double step,
                  bool aboveGround, std::size_t frontIndex)
{
    CutBeam beam;
    const std::size_t n = std::min(power.size(), angle.size());
    if (frontIndex >= n)
        return beam;
    // Only the size of the step matters, so a cut that runs backwards is treated like one that
    // runs forwards.
    step = std::isfinite(step) ? std::abs(step) : 0.0;
    const double tolerance = step > 0.0 ? 1e-6 * step : 1e-9;

    beam.front = frontIndex;
    const double front = angle[beam.front];

    for (std::size_t i = 0; i < n; ++i)
        if (std::abs(TurnFrom(front, angle[i], tolerance) - kPi) <= tolerance) {
            beam.back = i;
            break;
        }

    // The rear's samples, as angles along the arc it spans.
    std::vector<double> inside;
    std::vector<std::size_t> members;
    double low = 0.0;
    double high = 0.0;
    if (aboveGround) {
        // The side of the zenith away from the front; a front at the zenith
        // has the side of the cut's own half-plane (positive angles).
        const double side = std::remainder(front, kTwoPi);
        const bool frontAfter = side > tolerance;
        low = frontAfter ? -0.5 * kPi : 0.0;
        high = frontAfter ? 0.0 : 0.5 * kPi;
        for (std::size_t i = 0; i < n; ++i) {
            const double a = std::remainder(angle[i], kTwoPi);
            if (a >= low - tolerance && a <= high + tolerance) {
                inside.push_back(a);
                members.push_back(i);
            }
        }
    } else {
        // Measured as a turn from the front, the rear never wraps through zero, so Covers can sort
        // and compare plain numbers.
        low = 0.5 * kPi;
        high = 1.5 * kPi;
        for (std::size_t i = 0; i < n; ++i) {
            const double d = TurnFrom(front, angle[i], tolerance);
            if (d >= low - tolerance && d <= high + tolerance) {
                inside.push_back(d);
                members.push_back(i);
            }
        }
    }
    // Covers sorts `inside`, which ends its pairing with `members`; from here on only `members`
    // leads back to the samples. It refuses an empty list, so members.front() exists.
    if (Covers(inside, low, high, step, tolerance)) {
        std::size_t rear = members.front();
        for (const std::size_t i : members)
            if (power[i] > power[rear])
                rear = i;
        beam.rear = rear;
    }
    return beam;
}

double FrontRatioDecibels(double front, double other, double tieShare)
{
    // Both cases must leave before the division and the logarithm. Otherwise 100 against 1 gives
    // 20 dB.
    if (other == 0.0 || TiedWithLargest(other, front, tieShare))
        return 0.0;
    return 10.0 * std::log10(front / other);
}
