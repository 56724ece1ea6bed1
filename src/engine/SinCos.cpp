#include "engine/SinCos.h"

// The build targets any x86-64; where the processor has AVX2 the loop runs
// four arguments per instruction instead of two (same operations, same bits).
// Not in a thread-sanitizer build: the clone chooser runs while the program
// is loaded, before the sanitizer's run time is ready, and crashes there.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define VELMOR_SINCOS_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VELMOR_SINCOS_CLONES
#endif

VELMOR_SINCOS_CLONES
void SinCosArray(const double* __restrict x, double* __restrict s, double* __restrict c,
                 std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        SinCosReduced(x[i], s[i], c[i]);
    for (std::size_t i = 0; i < n; ++i) {
        if (!(std::fabs(x[i]) <= kSinCosReducedLimit)) {
            s[i] = std::sin(x[i]);
            c[i] = std::cos(x[i]);
        }
    }
}
