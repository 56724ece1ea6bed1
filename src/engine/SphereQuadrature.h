// The power a far-field pattern carries over the sphere (or the upper half
// space over a ground), integrated by a product rule sized to the pattern
// and refined until two rules agree.
//
// The power pattern |E|^2 of currents within a sphere of radius R is, to
// rounding, a polynomial of degree 2 L on the unit sphere with L a little
// above k R: Gauss-Legendre in x = cos(theta) with L + 1 nodes and the
// trapezoid rule in phi with more than 2 L points integrate it exactly. Over
// a real ground the reflection coefficients are no polynomial: the vertical
// one turns from -1 at the horizon to its sky value within about
// |rho| = 1 / sqrt(complex relative permittivity) of x = 0 (less than a
// degree over sea water), so the rule splits [0, 1] into panels graded
// geometrically toward the horizon, each with its own nodes. The error is
// estimated by the difference between a rule and the next, finer one; the
// finer one's value is taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// The nodes (in [-1, 1], ascending) and weights of the n-point
// Gauss-Legendre rule; n at least 1.
void GaussLegendreRule(std::size_t n, std::vector<double>& nodes, std::vector<double>& weights);

// A product rule over directions: rings of constant theta, each with
// `phiCount` equally spaced points from phi = 0. A point's weight is its
// ring's `weight` (already divided by phiCount and in steradians), so the
// integral of a density D is sum over rings r and points j of
// weight[r] * D(theta[r], 2 pi j / phiCount).
struct SphereRule {
    std::vector<double> theta;   // radians, one per ring
    std::vector<double> weight;  // steradians per point of the ring
    std::uint32_t phiCount = 1;

    std::size_t Points() const { return theta.size() * phiCount; }
    double Phi(std::size_t j) const;
};

// The shape of the rules for one pattern: `degree` L (the band limit of the
// field, a little above k R), the upper half space only (`halfSpace`: over
// a ground) or the whole sphere, and over a real ground the scale of its
// reflection coefficients near the horizon, `horizonScale` = |rho| in
// x = cos(theta) (0: none, the pattern is a polynomial there).
struct SphereRuleShape {
    int degree = 0;
    bool halfSpace = false;
    double horizonScale = 0.0;
    // The band limit in phi alone: BandDegree of k times the largest
    // distance of the currents from a vertical axis (a structure stretched
    // along z has few harmonics in phi); 0: `degree`.
    int azimuthDegree = 0;
};

// The degree L a rule takes for the field of currents within a sphere of
// k R = `band` radians: the field's spherical harmonics fall off faster
// than exponentially past k R plus a few times (k R)^(1/3) (the turning
// point of the spherical Bessel functions), so L = k R + 2 (k R)^(1/3) + 2
// leaves below 3e-6 of the power to them (1e-8 for k R under 5), well
// within what the next rule's comparison shows. Of currents within k rho
// of a vertical axis it is the degree in phi as well (the cylinder's
// harmonics J_m(k rho sin theta) fall off alike). A rule of lower degree
// than its pattern's aliases the lobes it cannot hold, and two such rules
// can agree far better than either is right: the degree follows the size,
// however large; `band` is taken at most kLargestBand only to keep the
// degree an int (no rule of that size lies within a point budget).
int BandDegree(double band);
inline constexpr double kLargestBand = 1e6;

// The rule of refinement `level` (0, 1, ...) for `shape`: level 0 is exact
// for a polynomial pattern of degree 2 `shape.degree`; each level raises the
// degree and the nodes of every panel.
SphereRule MakeSphereRule(const SphereRuleShape& shape, int level);

// The directions of the rule MakeSphereRule(shape, level) makes, counted
// without making it.
std::size_t SphereRulePoints(const SphereRuleShape& shape, int level);

// How many of the levels 0, 1, ..., `maxLevel` - 1 of `shape` fit together
// within `budget` directions, from level 0 on: fewer than 2 where the
// pattern's size puts even one comparison beyond the budget.
int SphereLevelsWithin(const SphereRuleShape& shape, int maxLevel, std::size_t budget);

// The integral over `rule` of the densities `density`, ring by ring (phi
// inner), as many as rule.Points().
double IntegrateOnRule(const SphereRule& rule, const std::vector<double>& density);

// The result of IntegrateOverSphere.
struct SphereIntegral {
    double value = 0.0;      // the integral of the density (its units x sr)
    double error = 0.0;      // |value - the previous rule's|
    double peak = 0.0;       // the largest density seen
    int level = 0;           // the level of the rule taken
    std::size_t points = 0;  // the densities computed, every rule's
    bool converged = false;  // error at or below the tolerance
};

// Fills `density` (resized to rule.Points(), ring by ring) with the
// densities of the rule's directions; false where the work was stopped.
using SphereDensities = std::function<bool(const SphereRule& rule, std::vector<double>& density)>;

// The integral of a density over the sphere of `shape`: the rules of levels
// 0, 1, ... until two consecutive ones differ by at most `tolerance` times
// the finer's value (or by less than `floor`, an absolute size below which
// the value does not matter), at most `maxLevel` (at least 1) levels; the
// last value and its estimated error where none meets it. False where
// `densities` reports a stop. `densities` is called once per level.
bool IntegrateOverSphere(const SphereRuleShape& shape, double tolerance, double floor, int maxLevel,
                         const SphereDensities& densities, SphereIntegral& result);

// The relative tolerance the far-field step integrates to: the figures
// formed from the integral show three or four digits, and a sound solve's
// power balance is judged at 5 %.
inline constexpr double kSphereTolerance = 1e-4;

// The levels IntegrateOverSphere may take in the far-field step.
inline constexpr int kSphereMaxLevel = 6;

// The directions every level of one frequency's quadrature may take
// together at least (SphereLevelsWithin), and the share of the output
// grid's directions that raises it: a run that asked for a finer grid has
// taken its time and memory already (a grid direction keeps two complex
// fields, a quadrature direction one double). 2^23 directions hold all six
// levels of a structure about 250 wavelengths across (200 wavelengths:
// k R = 630, 840,000 directions a level over the whole sphere) and two of
// one 450 wavelengths across, and 34 MB for the largest level's densities.
inline constexpr std::size_t kSpherePointBudget = std::size_t{1} << 23;
inline constexpr std::size_t kSphereOutputGridShare = 4;

// The point budget of a run whose output grid holds `outputPoints`
// directions.
inline std::size_t SpherePointBudget(std::size_t outputPoints)
{
    return outputPoints > kSpherePointBudget / kSphereOutputGridShare
               ? kSphereOutputGridShare * outputPoints
               : kSpherePointBudget;
}
