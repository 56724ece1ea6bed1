#include "engine/LinearSolve.h"

#include <cmath>

extern "C" {
void zgetrf_(const int* m, const int* n, complexd* a, const int* lda, int* ipiv, int* info);
void cgetrf_(const int* m, const int* n, complexf* a, const int* lda, int* ipiv, int* info);
void zgetrs_(const char* trans, const int* n, const int* nrhs, const complexd* a, const int* lda,
             const int* ipiv, complexd* b, const int* ldb, int* info, std::size_t trans_len);
void cgetrs_(const char* trans, const int* n, const int* nrhs, const complexf* a, const int* lda,
             const int* ipiv, complexf* b, const int* ldb, int* info, std::size_t trans_len);
// OpenBLAS's thread count, when the BLAS linked is OpenBLAS (null otherwise).
void openblas_set_num_threads(int threads) __attribute__((weak));
int openblas_get_num_threads() __attribute__((weak));
}

static_assert(sizeof(int) == sizeof(std::int32_t), "LAPACK integers are 32-bit here");

namespace {

// Below this order a factorisation takes milliseconds on one core, and the
// library's own threads only cost: their start and their spinning hand-over
// make it many times slower, the more so on a busy machine (a 150-unknown
// sweep spent nearly all its time there).
constexpr int kThreadedOrder = 512;

// One library thread for a small system while it lives; the count the
// program runs with is put back afterwards.
class SmallSystemThreads {
public:
    explicit SmallSystemThreads(int n)
    {
        if (n >= kThreadedOrder || openblas_set_num_threads == nullptr ||
            openblas_get_num_threads == nullptr)
            return;
        previous_ = openblas_get_num_threads();
        if (previous_ > 1)
            openblas_set_num_threads(1);
    }
    ~SmallSystemThreads()
    {
        if (previous_ > 1)
            openblas_set_num_threads(previous_);
    }
    SmallSystemThreads(const SmallSystemThreads&) = delete;
    SmallSystemThreads& operator=(const SmallSystemThreads&) = delete;

private:
    int previous_ = 0;
};

template <typename C>
bool IsFinite(const C& c)
{
    return std::isfinite(c.real()) && std::isfinite(c.imag());
}

template <typename C, typename F>
SolveStatus Factor(C* z, int n, std::int32_t* pivots, F getrf)
{
    SolveStatus s;
    if (n <= 0)
        return s;
    const int lda = n;
    const SmallSystemThreads threads(n);
    getrf(&n, &n, z, &lda, reinterpret_cast<int*>(pivots), &s.info);
    if (s.info == 0)
        for (std::size_t k = 0; k < static_cast<std::size_t>(n) && !s.nonFinite; ++k)
            s.nonFinite = !IsFinite(z[k * (static_cast<std::size_t>(n) + 1)]);
    return s;
}

template <typename C, typename F>
SolveStatus Solve(const C* lu, int n, const std::int32_t* pivots, C* v, F getrs)
{
    SolveStatus s;
    if (n <= 0)
        return s;
    const char trans = 'N';
    const int nrhs = 1, lda = n, ldb = n;
    const SmallSystemThreads threads(n);
    getrs(&trans, &n, &nrhs, lu, &lda, reinterpret_cast<const int*>(pivots), v, &ldb, &s.info, 1);
    if (s.info == 0)
        for (int k = 0; k < n && !s.nonFinite; ++k)
            s.nonFinite = !IsFinite(v[k]);
    return s;
}

}  // namespace

SolveStatus LuFactor(complexd* z, int n, std::int32_t* pivots)
{
    return Factor(z, n, pivots, zgetrf_);
}
SolveStatus LuFactor(complexf* z, int n, std::int32_t* pivots)
{
    return Factor(z, n, pivots, cgetrf_);
}

SolveStatus LuSolveFactored(const complexd* lu, int n, const std::int32_t* pivots, complexd* v)
{
    return Solve(lu, n, pivots, v, zgetrs_);
}

SolveStatus LuSolveFactored(const complexf* lu, int n, const std::int32_t* pivots, complexf* v)
{
    return Solve(lu, n, pivots, v, cgetrs_);
}

SolveStatus LuSolve(complexd* z, int n, std::int32_t* pivots, complexd* v)
{
    const SolveStatus f = LuFactor(z, n, pivots);
    if (!f.Ok())
        return f;
    return LuSolveFactored(z, n, pivots, v);
}

SolveStatus LuSolve(complexf* z, int n, std::int32_t* pivots, complexf* v)
{
    const SolveStatus f = LuFactor(z, n, pivots);
    if (!f.Ok())
        return f;
    return LuSolveFactored(z, n, pivots, v);
}
