// Sine and cosine of one argument at once, for the retarded phase e^(-jkR)
// of the integrands.
//
// Both functions below give the same bits for the same argument: SinCosArray
// is SinCos over an array, written so that the compiler vectorises it (no
// branch, no call: Cody-Waite reduction by pi/2 in four parts, the
// minimax polynomials of sine and cosine on [-pi/4, pi/4], the quadrant
// chosen with bit masks). The build keeps floating-point contraction off, so
// a vector clone rounds every operation as the scalar code does.
//
// Accuracy against std::sin / std::cos: within 2 units in the last place of
// the larger of the result and 2^-20 for |x| <= 2^19; beyond that (and for
// infinities and NaN) both take std::sin and std::cos themselves.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace sincos_detail {

inline constexpr double kInvHalfPi = 6.36619772367581382433e-01;
// pi/2 in three parts of 33 significant bits (n times each is exact for
// |n| < 2^20) and what remains.
inline constexpr double kHalfPi1 = 1.57079632673412561417e+00;
inline constexpr double kHalfPi2 = 6.07710050630396597660e-11;
inline constexpr double kHalfPi3 = 2.02226624871116645580e-21;
inline constexpr double kHalfPi3Tail = 8.47842766036889956997e-32;  // the rest
// 1.5 * 2^52: adding it rounds to an integer that the low mantissa bits hold.
inline constexpr double kRoundShift = 6755399441055744.0;

inline constexpr double kS1 = -1.66666666666666324348e-01;
inline constexpr double kS2 = 8.33333333332248946124e-03;
inline constexpr double kS3 = -1.98412698298579493134e-04;
inline constexpr double kS4 = 2.75573137070700676789e-06;
inline constexpr double kS5 = -2.50507602534068634195e-08;
inline constexpr double kS6 = 1.58969099521155010221e-10;

inline constexpr double kC1 = 4.16666666666666019037e-02;
inline constexpr double kC2 = -1.38888888888741095749e-03;
inline constexpr double kC3 = 2.48015872894767294178e-05;
inline constexpr double kC4 = -2.75573143513906633035e-07;
inline constexpr double kC5 = 2.08757232129817482790e-09;
inline constexpr double kC6 = -1.13596475577881948265e-11;

}  // namespace sincos_detail

// Largest |x| the reduction takes; larger arguments go to std::sin / std::cos.
inline constexpr double kSinCosReducedLimit = 524288.0;  // 2^19

// sin x and cos x for |x| <= kSinCosReducedLimit, without a branch.
inline void SinCosReduced(double x, double& s, double& c)
{
    using namespace sincos_detail;
    const double shifted = x * kInvHalfPi + kRoundShift;
    const double n = shifted - kRoundShift;  // nearest integer to x / (pi/2)
    const std::uint64_t quadrant = std::bit_cast<std::uint64_t>(shifted);
    const double r = (((x - n * kHalfPi1) - n * kHalfPi2) - n * kHalfPi3) - n * kHalfPi3Tail;
    const double z = r * r;
    const double ps = kS2 + z * (kS3 + z * (kS4 + z * (kS5 + z * kS6)));
    const double sinR = r + (z * r) * (kS1 + z * ps);
    const double pc = z * (kC1 + z * (kC2 + z * (kC3 + z * (kC4 + z * (kC5 + z * kC6)))));
    const double hz = 0.5 * z;
    const double w = 1.0 - hz;
    const double cosR = w + (((1.0 - w) - hz) + z * pc);
    // Quadrant q = n mod 4: sin x = sin r, cos r, -sin r, -cos r and
    // cos x = cos r, -sin r, -cos r, sin r.
    const std::uint64_t odd = std::uint64_t{0} - (quadrant & 1);
    const std::uint64_t sinBits = std::bit_cast<std::uint64_t>(sinR);
    const std::uint64_t cosBits = std::bit_cast<std::uint64_t>(cosR);
    const std::uint64_t sinSign = (quadrant & 2) << 62;
    const std::uint64_t cosSign = ((quadrant + 1) & 2) << 62;
    s = std::bit_cast<double>(((cosBits & odd) | (sinBits & ~odd)) ^ sinSign);
    c = std::bit_cast<double>(((sinBits & odd) | (cosBits & ~odd)) ^ cosSign);
}

// sin x and cos x.
inline void SinCos(double x, double& s, double& c)
{
    if (std::fabs(x) <= kSinCosReducedLimit) {
        SinCosReduced(x, s, c);
    } else {
        s = std::sin(x);
        c = std::cos(x);
    }
}

// s[i], c[i] = SinCos(x[i]) for i < n, vectorised; the arrays may not overlap.
void SinCosArray(const double* x, double* s, double* c, std::size_t n);
