#include "engine/LinearSolve.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

// ---------------------------------------------------------------------------
// Condition estimate
// ---------------------------------------------------------------------------

extern "C" {
void zlacn2_(const int* n, complexd* v, complexd* x, double* est, int* kase, int* isave);
void clacn2_(const int* n, complexf* v, complexf* x, float* est, int* kase, int* isave);
}

namespace {

template <typename C>
double Magnitude(const C& c)
{
    const double re = c.real(), im = c.imag();
    return std::sqrt(re * re + im * im);
}

// Columns are contiguous: column m holds the rows 0 .. N-1.
template <typename C>
ConditionScaling Scale(const C* z, int n)
{
    ConditionScaling s;
    const std::size_t size = n > 0 ? static_cast<std::size_t>(n) : 0;
    s.rows.assign(size, 0.0);
    s.columns.assign(size, 0.0);
    // The rows' largest squared magnitudes first: one square root per row.
    for (std::size_t column = 0; column < size; ++column) {
        const C* c = z + column * size;
        for (std::size_t row = 0; row < size; ++row) {
            const double re = c[row].real(), im = c[row].imag();
            const double squared = re * re + im * im;
            // A value that is not a number marks its row too.
            if (!(squared <= s.rows[row]))
                s.rows[row] = squared;
        }
    }
    bool usable = true;
    for (double& r : s.rows) {
        usable = usable && r > 0.0 && std::isfinite(r);
        r = r > 0.0 ? 1.0 / std::sqrt(r) : 0.0;
    }
    for (std::size_t column = 0; column < size && usable; ++column) {
        const C* c = z + column * size;
        double largest = 0.0, sum = 0.0;
        for (std::size_t row = 0; row < size; ++row) {
            const double a = s.rows[row] * Magnitude(c[row]);
            largest = std::max(largest, a);
            sum += a;
        }
        usable = largest > 0.0 && std::isfinite(sum);
        s.columns[column] = usable ? 1.0 / largest : 0.0;
        s.oneNorm = std::max(s.oneNorm, usable ? sum / largest : 0.0);
    }
    if (!usable)
        s.oneNorm = 0.0;
    return s;
}

template <typename R, typename C, typename Lacn2, typename Getrs>
double Condition(const C* lu, int n, const std::int32_t* pivots, const ConditionScaling& s,
                 int part, Lacn2 lacn2, Getrs getrs)
{
    part = std::min(part, n);
    if (part <= 0)
        return 1.0;
    if (!(s.oneNorm > 0.0) || !std::isfinite(s.oneNorm) ||
        s.rows.size() != static_cast<std::size_t>(n) ||
        s.columns.size() != static_cast<std::size_t>(n))
        return 0.0;
    const SmallSystemThreads threads(n);
    std::vector<C> v(static_cast<std::size_t>(n)), x(static_cast<std::size_t>(n));
    R estimate = 0;
    int kase = 0;
    int isave[3] = {0, 0, 0};
    const int nrhs = 1;
    // (R Z C)^-1 = C^-1 Z^-1 R^-1, and its conjugate transpose
    // R^-1 Z^-H C^-1: the scalings are real. The unknowns past the part are
    // held at zero going in and dropped coming out.
    const std::size_t kept = static_cast<std::size_t>(part);
    for (;;) {
        lacn2(&n, v.data(), x.data(), &estimate, &kase, isave);
        if (kase == 0)
            break;
        const std::vector<double>& before = kase == 1 ? s.rows : s.columns;
        const std::vector<double>& after = kase == 1 ? s.columns : s.rows;
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = i < kept ? x[i] / static_cast<R>(before[i]) : C(0);
        const char trans = kase == 1 ? 'N' : 'C';
        int info = 0;
        getrs(&trans, &n, &nrhs, lu, &n, reinterpret_cast<const int*>(pivots), x.data(), &n, &info,
              1);
        if (info != 0)
            return 0.0;
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = i < kept ? x[i] / static_cast<R>(after[i]) : C(0);
    }
    const double inverseNorm = static_cast<double>(estimate);
    if (!(inverseNorm > 0.0) || !std::isfinite(inverseNorm))
        return 0.0;
    return 1.0 / (s.oneNorm * inverseNorm);
}

}  // namespace

ConditionScaling ScaleForCondition(const complexd* z, int n) { return Scale(z, n); }
ConditionScaling ScaleForCondition(const complexf* z, int n) { return Scale(z, n); }

double ReciprocalCondition(const complexd* lu, int n, const std::int32_t* pivots,
                           const ConditionScaling& scaling, int part)
{
    return Condition<double>(lu, n, pivots, scaling, part, zlacn2_, zgetrs_);
}

double ReciprocalCondition(const complexf* lu, int n, const std::int32_t* pivots,
                           const ConditionScaling& scaling, int part)
{
    return Condition<float>(lu, n, pivots, scaling, part, clacn2_, cgetrs_);
}
