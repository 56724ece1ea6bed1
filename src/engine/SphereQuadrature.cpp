#include "engine/SphereQuadrature.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void GaussLegendreRule(std::size_t n, std::vector<double>& nodes, std::vector<double>& weights)
{
    nodes.assign(n, 0.0);
    weights.assign(n, 0.0);
    const double count = static_cast<double>(n);
    // Newton's method on P_n from the usual first guesses; the roots are
    // symmetric about 0, so half of them are searched.
    for (std::size_t i = 0; i < (n + 1) / 2; ++i) {
        double x = std::cos(std::numbers::pi * (static_cast<double>(i) + 0.75) / (count + 0.5));
        double derivative = 1.0;
        for (int iteration = 0; iteration < 100; ++iteration) {
            double p0 = 1.0;
            double p1 = x;
            for (std::size_t k = 2; k <= n; ++k) {
                const double kk = static_cast<double>(k);
                const double p2 = ((2.0 * kk - 1.0) * x * p1 - (kk - 1.0) * p0) / kk;
                p0 = p1;
                p1 = p2;
            }
            // P_n'(x) from P_n and P_(n-1).
            derivative = count * (x * p1 - p0) / (x * x - 1.0);
            const double dx = p1 / derivative;
            x -= dx;
            if (std::abs(dx) <= 1e-16)
                break;
        }
        const double w = 2.0 / ((1.0 - x * x) * derivative * derivative);
        nodes[i] = -x;
        nodes[n - 1 - i] = x;
        weights[i] = w;
        weights[n - 1 - i] = w;
    }
    if (n % 2 == 1)
        nodes[n / 2] = 0.0;
}

int BandDegree(double band)
{
    const double b = std::isfinite(band) ? std::clamp(band, 0.0, kLargestBand) : 0.0;
    return static_cast<int>(std::ceil(b + 2.0 * std::cbrt(b))) + 2;
}

double SphereRule::Phi(std::size_t j) const
{
    return 2.0 * std::numbers::pi * static_cast<double>(j) / static_cast<double>(phiCount);
}

namespace {

// The layout of the rule of `level` for `shape`: its panels in x =
// cos(theta), the Gauss-Legendre nodes of each, and its points in phi.
struct RuleLayout {
    std::vector<double> bounds;       // the panels' ends, ascending
    std::vector<std::size_t> counts;  // the nodes of each panel
    std::uint32_t phiCount = 1;

    std::size_t Rings() const
    {
        std::size_t rings = 0;
        for (const std::size_t n : counts)
            rings += n;
        return rings;
    }
};

void LayOutRule(const SphereRuleShape& shape, int level, RuleLayout& layout)
{
    // Each level adds two to the degree in both directions: past the band
    // limit the harmonics fall off faster than exponentially, so the next
    // two already show how much the rule before them left out.
    const auto raised = [level](int d) { return std::max(d, 1) + 2 * level; };
    const int degree = raised(shape.degree);
    const int azimuth =
        shape.azimuthDegree > 0 ? std::min(raised(shape.azimuthDegree), degree) : degree;
    const double low = shape.halfSpace ? 0.0 : -1.0;
    const double span = 1.0 - low;
    // The panels in x: one over the whole range, or over a real ground
    // [0, h], [h, 4h], [4h, 16h], ... up to 1, each of which keeps the
    // reflection coefficients' pole near x = -h at the same distance
    // relative to its length, so a fixed number of nodes resolves it.
    layout.bounds.assign(1, low);
    layout.counts.clear();
    int extra = 0;
    if (shape.halfSpace && shape.horizonScale > 0.0) {
        for (double b = shape.horizonScale; b < 0.5; b *= 4.0)
            layout.bounds.push_back(b);
        // The pole lies about a panel's length from the nearest panel and
        // farther from the others: each further node divides its share of
        // the panel's error by 30 or more.
        extra = 2 + 2 * level;
    }
    layout.bounds.push_back(1.0);
    for (std::size_t p = 0; p + 1 < layout.bounds.size(); ++p) {
        const double a = layout.bounds[p];
        const double b = layout.bounds[p + 1];
        const auto n = static_cast<std::size_t>(
            std::ceil(static_cast<double>(degree + 1) * (b - a) / span) + extra);
        layout.counts.push_back(std::max<std::size_t>(n, 2));
    }
    layout.phiCount = static_cast<std::uint32_t>(2 * azimuth + 2);
}

}  // namespace

SphereRule MakeSphereRule(const SphereRuleShape& shape, int level)
{
    RuleLayout layout;
    LayOutRule(shape, level, layout);
    SphereRule rule;
    rule.phiCount = layout.phiCount;
    rule.theta.reserve(layout.Rings());
    rule.weight.reserve(layout.Rings());
    const double ringShare = 2.0 * std::numbers::pi / static_cast<double>(rule.phiCount);
    std::vector<double> nodes, weights;
    for (std::size_t p = 0; p < layout.counts.size(); ++p) {
        const double a = layout.bounds[p];
        const double b = layout.bounds[p + 1];
        GaussLegendreRule(layout.counts[p], nodes, weights);
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const double x = 0.5 * (a + b) + 0.5 * (b - a) * nodes[i];
            rule.theta.push_back(std::acos(std::clamp(x, -1.0, 1.0)));
            rule.weight.push_back(0.5 * (b - a) * weights[i] * ringShare);
        }
    }
    return rule;
}

std::size_t SphereRulePoints(const SphereRuleShape& shape, int level)
{
    RuleLayout layout;
    LayOutRule(shape, level, layout);
    return layout.Rings() * layout.phiCount;
}

int SphereLevelsWithin(const SphereRuleShape& shape, int maxLevel, std::size_t budget)
{
    std::size_t taken = 0;
    for (int level = 0; level < maxLevel; ++level) {
        const std::size_t points = SphereRulePoints(shape, level);
        if (points > budget - taken)
            return level;
        taken += points;
    }
    return std::max(maxLevel, 0);
}

double IntegrateOnRule(const SphereRule& rule, const std::vector<double>& density)
{
    double sum = 0.0;
    for (std::size_t r = 0; r < rule.theta.size(); ++r) {
        const double* ring = density.data() + r * rule.phiCount;
        double ringSum = 0.0;
        for (std::size_t j = 0; j < rule.phiCount; ++j)
            ringSum += ring[j];
        sum += rule.weight[r] * ringSum;
    }
    return sum;
}

bool IntegrateOverSphere(const SphereRuleShape& shape, double tolerance, double floor, int maxLevel,
                         const SphereDensities& densities, SphereIntegral& result)
{
    result = SphereIntegral{};
    std::vector<double> density;
    double previous = 0.0;
    for (int level = 0; level < std::max(maxLevel, 1); ++level) {
        const SphereRule rule = MakeSphereRule(shape, level);
        density.assign(rule.Points(), 0.0);
        if (!densities(rule, density))
            return false;
        result.points += rule.Points();
        for (const double d : density)
            result.peak = std::max(result.peak, d);
        result.value = IntegrateOnRule(rule, density);
        result.level = level;
        if (level == 0) {
            result.error = std::abs(result.value);
        } else {
            result.error = std::abs(result.value - previous);
            if (result.error <= tolerance * std::abs(result.value) || result.error <= floor) {
                result.converged = true;
                return true;
            }
        }
        previous = result.value;
    }
    return true;
}
