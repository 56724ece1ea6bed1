// The sphere quadrature (IntegrateOverSphere): the product of Gauss-Legendre
// in cos(theta) and the trapezoid rule in phi, against the closed-form
// power of a short dipole, a small loop, a half-wave dipole and pairs of
// isotropic sources far apart; over a ground, against a density that
// turns within a fraction of a degree of the horizon as the reflection
// coefficients of sea water do; and its error estimate against the true
// error of a coarser rule.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <ostream>
#include <vector>

#include "engine/SphereQuadrature.h"

namespace sphere_quadrature {

constexpr double kPi = std::numbers::pi;

using Density = std::function<double(double theta, double phi)>;

// Fills a rule's densities from `density`.
SphereDensities From(const Density& density)
{
    return [density](const SphereRule& rule, std::vector<double>& out) {
        for (std::size_t r = 0; r < rule.theta.size(); ++r)
            for (std::size_t j = 0; j < rule.phiCount; ++j)
                out[r * rule.phiCount + j] = density(rule.theta[r], rule.Phi(j));
        return true;
    };
}

// The direction cosine of (theta, phi) along the unit vector at polar
// angle `axisTheta`, azimuth `axisPhi`.
double Along(double theta, double phi, double axisTheta, double axisPhi)
{
    return std::sin(theta) * std::sin(axisTheta) * std::cos(phi - axisPhi) +
           std::cos(theta) * std::cos(axisTheta);
}

struct ClosedForm {
    const char* name;
    Density density;
    SphereRuleShape shape;
    double exact;
};

// Cin(2 pi) = gamma + ln(2 pi) - Ci(2 pi): the half-wave dipole's integral
// of cos^2(pi/2 cos theta) / sin theta over theta is Cin(2 pi) / 2.
constexpr double kCin2Pi = 2.4376533930572244;

std::vector<ClosedForm> ClosedForms()
{
    std::vector<ClosedForm> cases;
    // A short dipole along z: sin^2 theta, 8 pi / 3.
    cases.push_back({"short dipole",
                     [](double t, double) { return std::sin(t) * std::sin(t); },
                     {1, false, 0.0},
                     8.0 * kPi / 3.0});
    // A small loop whose axis lies along x: 1 - (u . x)^2, 8 pi / 3.
    cases.push_back({"small loop",
                     [](double t, double p) {
                         const double u = Along(t, p, kPi / 2.0, 0.0);
                         return 1.0 - u * u;
                     },
                     {1, false, 0.0},
                     8.0 * kPi / 3.0});
    // A half-wave dipole tilted off every axis (k R = pi / 2).
    cases.push_back({"half-wave dipole",
                     [](double t, double p) {
                         const double u = Along(t, p, 0.7, 1.1);
                         const double s2 = std::max(1.0 - u * u, 1e-300);
                         const double c = std::cos(0.5 * kPi * u);
                         return c * c / s2;
                     },
                     {2, false, 0.0},
                     kPi * kCin2Pi});
    // Two isotropic sources 10 wavelengths apart along an oblique axis:
    // 2 + 2 cos(k d u), 8 pi (1 + sin(k d) / (k d)); k R = k d / 2.
    const double kd = 2.0 * kPi * 10.3;
    cases.push_back(
        {"pair ten wavelengths apart",
         [kd](double t, double p) { return 2.0 + 2.0 * std::cos(kd * Along(t, p, 1.2, 0.4)); },
         {BandDegree(kd / 2.0), false, 0.0},
         8.0 * kPi * (1.0 + std::sin(kd) / kd)});
    // The same pair vertical, its rule's phi sized to no horizontal extent:
    // the density does not change with phi.
    cases.push_back({"vertical pair with phi sized to its axis",
                     [kd](double t, double) { return 2.0 + 2.0 * std::cos(kd * std::cos(t)); },
                     {BandDegree(kd / 2.0), false, 0.0, BandDegree(0.0)},
                     8.0 * kPi * (1.0 + std::sin(kd) / kd)});
    // The same pair, vertical, over the upper half space: the density is
    // even in cos(theta), so the half space holds half of it.
    cases.push_back({"vertical pair over the half space",
                     [kd](double t, double) { return 2.0 + 2.0 * std::cos(kd * std::cos(t)); },
                     {BandDegree(kd / 2.0), true, 0.0},
                     4.0 * kPi * (1.0 + std::sin(kd) / kd)});
    // A density that changes within h of the horizon, as a vertical
    // current's over sea water (h = |rho| = 0.0126 at 14 MHz, 2.4e-5 at
    // 50 Hz): 1 / (x^2 + h^2), 2 pi atan(1 / h) / h over x in [0, 1].
    for (const double h : {0.0126, 2.4e-5}) {
        cases.push_back({h > 1e-3 ? "horizon lobe of sea water at 14 MHz"
                                  : "horizon lobe of sea water at 50 Hz",
                         [h](double t, double) {
                             const double x = std::cos(t);
                             return h * h / (x * x + h * h);
                         },
                         {1, true, h},
                         2.0 * kPi * h * std::atan(1.0 / h)});
    }
    return cases;
}

void PrintTo(const ClosedForm& c, std::ostream* os) { *os << c.name; }

class SphereQuadratureClosedForm : public ::testing::TestWithParam<ClosedForm> {};

TEST_P(SphereQuadratureClosedForm, ConvergesOnTheExactPowerWithinItsEstimate)
{
    const ClosedForm& c = GetParam();
    SphereIntegral result;
    ASSERT_TRUE(IntegrateOverSphere(c.shape, kSphereTolerance, 0.0, kSphereMaxLevel,
                                    From(c.density), result));
    EXPECT_TRUE(result.converged) << result.error / result.value;
    const double actual = std::abs(result.value - c.exact);
    EXPECT_LE(actual, kSphereTolerance * c.exact) << result.value << " against " << c.exact;
    // The estimate (the last two rules' difference) bounds the true error
    // of the value taken.
    EXPECT_LE(actual, std::max(result.error, 1e-13 * c.exact));
}

INSTANTIATE_TEST_SUITE_P(Patterns, SphereQuadratureClosedForm, ::testing::ValuesIn(ClosedForms()),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// The error estimate of each level against the true error of the rule
// before it: an estimate below the true error would accept a rule that
// misses the pattern. Over levels 1 to 3 of the horizon lobe and of the
// distant pair, whose coarse rules are far off.
TEST(SphereQuadratureEstimate, BoundsTheCoarserRulesTrueError)
{
    for (const ClosedForm& c : ClosedForms()) {
        SCOPED_TRACE(c.name);
        double previous = 0.0;
        for (int level = 0; level < 4; ++level) {
            const SphereRule rule = MakeSphereRule(c.shape, level);
            std::vector<double> density(rule.Points());
            From(c.density)(rule, density);
            const double value = IntegrateOnRule(rule, density);
            if (level > 0) {
                const double estimate = std::abs(value - previous);
                const double trueError = std::abs(previous - c.exact);
                EXPECT_GE(estimate, 0.5 * trueError - 1e-13 * c.exact) << "level " << level;
            }
            previous = value;
        }
    }
}

// The level-0 rule is sized to the band limit: a density of degree 2 L is
// integrated to rounding by the rule of degree L, and the degree BandDegree
// gives the pair (k R = 20) to 1e-6, while a rule of lower degree misses it
// (the fault of a rule sized below the pattern).
TEST(SphereQuadratureBandLimit, ExactAtItsDegreeAndNotBelow)
{
    // cos(k d u) with k d = 40 has spherical harmonics to about degree 48.
    const double kd = 40.0;
    const Density density = [kd](double t, double p) {
        return 2.0 + 2.0 * std::cos(kd * Along(t, p, 0.9, 2.0));
    };
    const double exact = 8.0 * kPi * (1.0 + std::sin(kd) / kd);
    const auto level0 = [&](int degree) {
        const SphereRule rule = MakeSphereRule({degree, false, 0.0}, 0);
        std::vector<double> values(rule.Points());
        From(density)(rule, values);
        return IntegrateOnRule(rule, values);
    };
    EXPECT_NEAR(level0(34), exact, 1e-9 * exact);
    EXPECT_NEAR(level0(BandDegree(kd / 2.0)), exact, 1e-6 * exact);
    EXPECT_GT(std::abs(level0(12) - exact), 1e-3 * exact);
}

TEST(GaussLegendre, IntegratesPolynomialsToTheirDegree)
{
    std::vector<double> nodes, weights;
    for (const std::size_t n : {1u, 2u, 5u, 40u, 201u}) {
        GaussLegendreRule(n, nodes, weights);
        for (std::size_t degree = 0; degree <= 2 * n - 1;
             degree += std::max<std::size_t>(1, n / 3)) {
            double sum = 0.0;
            for (std::size_t i = 0; i < n; ++i)
                sum += weights[i] * std::pow(nodes[i], static_cast<double>(degree));
            const double exact = degree % 2 == 1 ? 0.0 : 2.0 / static_cast<double>(degree + 1);
            EXPECT_NEAR(sum, exact, 1e-13) << n << " nodes, degree " << degree;
        }
    }
}

}  // namespace sphere_quadrature
