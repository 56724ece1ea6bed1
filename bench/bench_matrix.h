// Test matrices of the factorisation benchmarks.
#pragma once

#include "engine/LinearSolve.h"

#include <random>
#include <vector>

namespace benchsupport {

// An N x N matrix of random complex elements in the unit square with N added
// to its diagonal: well conditioned, so every factorisation runs the same
// way. `seed` keeps each benchmark's matrix as it was.
inline std::vector<complexd> DominantMatrix(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> d(-1, 1);
    std::vector<complexd> z(static_cast<std::size_t>(n) * n);
    for (auto& e : z)
        e = complexd(d(gen), d(gen));
    for (int k = 0; k < n; ++k)
        z[ZIndex(k, k, n)] += complexd(n, 0);
    return z;
}

}  // namespace benchsupport
