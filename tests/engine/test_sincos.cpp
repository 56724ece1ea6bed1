// SinCos and SinCosArray against std::sin / std::cos: a few units in the
// last place over argument ranges of both signs, the library functions
// themselves beyond the reduction's range, and the array form equal to the
// scalar one in every bit (the fill relies on it).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "engine/SinCos.h"

namespace {

// |value - exact| in units of the last place of max(|exact|, 2^-20).
double UlpError(double value, double exact)
{
    const double scale = std::max(std::fabs(exact), std::ldexp(1.0, -20));
    const double ulp = std::nextafter(scale, std::numeric_limits<double>::infinity()) - scale;
    return std::fabs(value - exact) / ulp;
}

struct Errors {
    double sine = 0.0, cosine = 0.0;
    std::size_t arrayDiffers = 0;
};

Errors Compare(const std::vector<double>& x)
{
    std::vector<double> s(x.size()), c(x.size());
    SinCosArray(x.data(), s.data(), c.data(), x.size());
    Errors e;
    for (std::size_t i = 0; i < x.size(); ++i) {
        e.sine = std::max(e.sine, UlpError(s[i], std::sin(x[i])));
        e.cosine = std::max(e.cosine, UlpError(c[i], std::cos(x[i])));
        double s1 = 0.0, c1 = 0.0;
        SinCos(x[i], s1, c1);
        const bool same = std::bit_cast<std::uint64_t>(s1) == std::bit_cast<std::uint64_t>(s[i]) &&
                          std::bit_cast<std::uint64_t>(c1) == std::bit_cast<std::uint64_t>(c[i]);
        e.arrayDiffers += !same;
    }
    return e;
}

TEST(SinCos, WithinTwoUnitsOfTheLibraryOverArgumentRanges)
{
    struct Range {
        double lo, hi;
    };
    // An odd count (4001) so the vector loop also has a scalar remainder.
    const Range ranges[] = {
        {-std::numbers::pi / 4, std::numbers::pi / 4},
        {-10.0, 10.0},
        {-1e3, 1e3},
        {-1e5, -1e4},
        {4e5, kSinCosReducedLimit},
        {-kSinCosReducedLimit, -4e5},
    };
    std::mt19937_64 random(7);
    for (const Range& r : ranges) {
        SCOPED_TRACE(std::to_string(r.lo) + " .. " + std::to_string(r.hi));
        std::uniform_real_distribution<double> pick(r.lo, r.hi);
        std::vector<double> x(4001);
        for (double& v : x)
            v = pick(random);
        const Errors e = Compare(x);
        EXPECT_LE(e.sine, 2.0);
        EXPECT_LE(e.cosine, 2.0);
        EXPECT_EQ(e.arrayDiffers, 0u);
    }
}

TEST(SinCos, ArgumentsAtTheQuadrantBoundaries)
{
    // Multiples of pi/4 (where the reduction changes quadrant or the
    // polynomial reaches the end of its interval), of both signs, and the
    // arguments nearest to a multiple of pi.
    std::vector<double> x = {0.0, -0.0, 355.0, -355.0, 103993.0, 208341.0, 312689.0};
    for (int k = -400; k <= 400; ++k) {
        const double a = k * std::numbers::pi / 4;
        x.push_back(a);
        x.push_back(std::nextafter(a, 1e9));
        x.push_back(std::nextafter(a, -1e9));
    }
    const Errors e = Compare(x);
    EXPECT_LE(e.sine, 2.0);
    EXPECT_LE(e.cosine, 2.0);
    EXPECT_EQ(e.arrayDiffers, 0u);
    double s = 1.0, c = 0.0;
    SinCos(0.0, s, c);
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(c, 1.0);
    SinCos(std::numbers::pi, s, c);
    EXPECT_EQ(c, -1.0);
    EXPECT_NEAR(s, 1.2246467991473532e-16, 1e-31);
}

TEST(SinCos, BeyondTheReductionTheLibraryValues)
{
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> x = {std::nextafter(kSinCosReducedLimit, inf), -1e6, 3e8, -1e15,
                                   1e300};
    std::vector<double> s(x.size()), c(x.size());
    SinCosArray(x.data(), s.data(), c.data(), x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        EXPECT_EQ(s[i], std::sin(x[i])) << x[i];
        EXPECT_EQ(c[i], std::cos(x[i])) << x[i];
    }
    const std::vector<double> bad = {inf, -inf, std::numeric_limits<double>::quiet_NaN(), 1.0};
    std::vector<double> bs(bad.size()), bc(bad.size());
    SinCosArray(bad.data(), bs.data(), bc.data(), bad.size());
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(std::isnan(bs[i])) << bad[i];
        EXPECT_TRUE(std::isnan(bc[i])) << bad[i];
    }
    EXPECT_LE(UlpError(bs[3], std::sin(1.0)), 1.0);
    EXPECT_LE(UlpError(bc[3], std::cos(1.0)), 1.0);
}

}  // namespace
