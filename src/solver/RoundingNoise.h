// A stand-in for another machine's rounding, for tests only. Another BLAS
// kernel (another order of a factorisation's sums, fused multiply-adds or
// none) rounds every solve otherwise, by a few n eps of each element; what
// the program keeps of a solution must not depend on that. A test sets
// TestRoundingNoise, and every currents step from scratch then multiplies
// the real and imaginary part of each element of its assembled matrix and
// excitation, before the factorisation, by 1 + size n eps u, u drawn
// uniformly from [-1, 1] from `seed` (the same draw for every frequency
// and every solve of a step). Size 0, as the program leaves it, adds
// nothing and costs one comparison a solve.
#pragma once

#include "model/Complex.h"

#include <cstdint>
#include <limits>
#include <random>

namespace currents {

struct RoundingNoise {
    double size = 0.0;  // in units of n eps; 0: none
    std::uint64_t seed = 0;
};

// The noise of the next currents steps; none unless a test sets it.
inline RoundingNoise TestRoundingNoise;

// Adds TestRoundingNoise to the n x n matrix `z` and the excitation `v`
// (n values): nothing where its size is 0.
template <class T>
void AddTestRoundingNoise(T* z, T* v, std::uint16_t n)
{
    const RoundingNoise noise = TestRoundingNoise;
    if (noise.size == 0.0)
        return;
    std::mt19937_64 random(noise.seed);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    using R = typename T::value_type;
    const double relative = noise.size * n * std::numeric_limits<R>::epsilon();
    const auto perturb = [&](T& x) {
        const double re = 1.0 + relative * unit(random);
        const double im = 1.0 + relative * unit(random);
        x = T(static_cast<R>(x.real() * re), static_cast<R>(x.imag() * im));
    };
    for (std::size_t k = 0; k < std::size_t{n} * n; ++k)
        perturb(z[k]);
    for (std::uint16_t k = 0; k < n; ++k)
        perturb(v[k]);
}

}  // namespace currents
