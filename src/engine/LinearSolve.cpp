#include "engine/LinearSolve.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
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
// Ends OpenBLAS's worker threads (its own fork handler calls it before every
// fork); the next threaded call starts them again.
int blas_thread_shutdown_() __attribute__((weak));
}

static_assert(sizeof(int) == sizeof(std::int32_t), "LAPACK integers are 32-bit here");

namespace {

// Running tasks of the whole system (the calling thread among them), from
// /proc/stat's procs_running, the least of `readings` readings half a
// millisecond apart (a compiler or a test that runs for an instant is no
// load); -1 when it cannot be read.
int RunningTasks(int readings)
{
    int least = -1;
    for (int k = 0; k < readings; ++k) {
        if (k > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        std::ifstream in("/proc/stat");
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        const int running = ProcsRunning(text);
        if (running >= 0)
            least = least < 0 ? running : std::min(least, running);
    }
    return least;
}

// The processors this process may run on.
int UsableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// The library's thread count. The library starts with one thread per core
// (or OPENBLAS_NUM_THREADS), and its idle workers wait for work by spinning
// on the cores the fill wants next; so it is held at one thread, and only a
// factorisation given more (LapackThreadsFor) raises the count, while the
// object lives, and puts one back at its end. Such factorisations take
// turns, so that none sets the count under another. The workers the library
// started when it was loaded spin for a tenth of a second or so, through the
// first frequencies of a run that starts at once: the program's start ends
// them, and the first threaded factorisation starts its own.
class LibraryThreads {
public:
    LibraryThreads(int n, bool factorisation)
    {
        if (openblas_set_num_threads == nullptr || openblas_get_num_threads == nullptr)
            return;
        const int started = StartedCount();
        int wanted = 1;
        if (factorisation && n >= kThreadedOrder && started > 1) {
            const int online = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
            wanted = LapackThreadsFor(n, started, std::min(UsableCores(), std::max(1, online)),
                                      std::max(1, online), RunningTasks(3));
        }
        if (wanted > 1) {
            turn_ = std::unique_lock<std::mutex>(ThreadedTurn());
            openblas_set_num_threads(wanted);
        } else if (openblas_get_num_threads() != 1) {
            // A count another caller of the library left.
            openblas_set_num_threads(1);
        }
    }
    ~LibraryThreads()
    {
        if (turn_.owns_lock())
            openblas_set_num_threads(1);
    }
    LibraryThreads(const LibraryThreads&) = delete;
    LibraryThreads& operator=(const LibraryThreads&) = delete;

    // The count the library started with, taken before this code first
    // changes it; the library is then set to one thread and its workers
    // ended. Null symbols: 1.
    static int StartedCount()
    {
        static const int started = [] {
            if (openblas_set_num_threads == nullptr || openblas_get_num_threads == nullptr)
                return 1;
            const std::lock_guard<std::mutex> turn(ThreadedTurn());
            const int count = openblas_get_num_threads();
            openblas_set_num_threads(1);
            if (blas_thread_shutdown_ != nullptr)
                blas_thread_shutdown_();
            return count;
        }();
        return started;
    }

private:
    static std::mutex& ThreadedTurn()
    {
        static std::mutex turn;
        return turn;
    }

    std::unique_lock<std::mutex> turn_;
};

// Taken as the program starts (the library was loaded and started its
// workers before): they would spin through the model's set-up and the first
// fill before the first call reached the library.
[[maybe_unused]] const int gLibraryThreadsAtStart = LibraryThreads::StartedCount();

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
    const LibraryThreads threads(n, true);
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
    const LibraryThreads threads(n, false);
    getrs(&trans, &n, &nrhs, lu, &lda, reinterpret_cast<const int*>(pivots), v, &ldb, &s.info, 1);
    if (s.info == 0)
        for (int k = 0; k < n && !s.nonFinite; ++k)
            s.nonFinite = !IsFinite(v[k]);
    return s;
}

}  // namespace

int ProcsRunning(std::string_view procStat)
{
    constexpr std::string_view key = "procs_running ";
    std::size_t at = 0;
    while (at < procStat.size()) {
        auto end = procStat.find('\n', at);
        if (end == std::string_view::npos)
            end = procStat.size();
        const std::string_view line = procStat.substr(at, end - at);
        at = end + 1;
        if (line.substr(0, key.size()) != key)
            continue;
        int value = -1;
        const std::string_view number = line.substr(key.size());
        const auto [ptr, error] =
            std::from_chars(number.data(), number.data() + number.size(), value);
        return error == std::errc() && ptr != number.data() ? value : -1;
    }
    return -1;
}

int LapackThreadsFor(int n, int libraryThreads, int usableCores, int onlineCores, int runningTasks)
{
    if (n < kThreadedOrder || libraryThreads <= 1 || usableCores <= 1)
        return 1;
    int free = usableCores;
    if (runningTasks >= 0) {
        // The caller is one of the running tasks; what runs elsewhere takes
        // cores of the whole machine, and those left are shared with this
        // process's own processors at most.
        const int elsewhere = std::max(0, runningTasks - 1);
        free = std::min(usableCores, onlineCores - elsewhere);
    }
    return std::clamp(free, 1, std::min(libraryThreads, usableCores));
}

int UsableCoreCount() { return UsableCores(); }

int FreeCoreCount(int readings)
{
    const int online = std::max(1, static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
    const int usable = std::min(UsableCores(), online);
    const int running = RunningTasks(std::max(1, readings));
    if (running < 0)
        return usable;
    return std::clamp(online - std::max(0, running - 1), 1, usable);
}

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
    const LibraryThreads threads(n, false);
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

// ---------------------------------------------------------------------------
// Error estimate by one step of iterative refinement
// ---------------------------------------------------------------------------

namespace {

// The residual v - Z x accumulates in a type wider than the system's: a
// single-precision system in double, a double-precision one in long double
// (the x87's 64-bit mantissa on this platform), so that the rounding of the
// residual itself stays well below the error it measures.
template <typename C>
struct Wider;
template <>
struct Wider<complexd> {
    using Real = long double;
};
template <>
struct Wider<complexf> {
    using Real = double;
};

template <typename C, typename Getrs>
double RefinementError(const C* z, const C* lu, int n, const std::int32_t* pivots, const C* v,
                       const C* x, int part, Getrs getrs)
{
    part = std::min(part, n);
    if (n <= 0 || part <= 0)
        return 0.0;
    using W = typename Wider<C>::Real;
    using R = typename C::value_type;
    const std::size_t size = static_cast<std::size_t>(n);
    // Row n of the system is sum over m of Z[ZIndex(m, n)] x_m: the matrix is
    // walked column by column (contiguous), each column adding x_m times
    // itself to the residual.
    std::vector<W> re(size), im(size);
    for (std::size_t row = 0; row < size; ++row) {
        re[row] = static_cast<W>(v[row].real());
        im[row] = static_cast<W>(v[row].imag());
    }
    for (std::size_t column = 0; column < size; ++column) {
        const C* c = z + ZIndex(column, 0, size);
        const W xr = static_cast<W>(x[column].real()), xi = static_cast<W>(x[column].imag());
        if (xr == 0 && xi == 0)
            continue;
        for (std::size_t row = 0; row < size; ++row) {
            const W zr = static_cast<W>(c[row].real()), zi = static_cast<W>(c[row].imag());
            re[row] -= zr * xr - zi * xi;
            im[row] -= zr * xi + zi * xr;
        }
    }
    std::vector<C> d(size);
    for (std::size_t row = 0; row < size; ++row)
        d[row] = C(static_cast<R>(re[row]), static_cast<R>(im[row]));
    if (!Solve(lu, n, pivots, d.data(), getrs).Ok())
        return std::numeric_limits<double>::infinity();
    double largestX = 0.0, largestD = 0.0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(part); ++i) {
        const double mx = Magnitude(x[i]), md = Magnitude(d[i]);
        if (!std::isfinite(mx) || !std::isfinite(md))
            return std::numeric_limits<double>::infinity();
        largestX = std::max(largestX, mx);
        largestD = std::max(largestD, md);
    }
    if (largestD == 0.0)
        return 0.0;
    if (largestX == 0.0)
        return std::numeric_limits<double>::infinity();
    return largestD / largestX;
}

}  // namespace

double SolutionError(const complexd* z, const complexd* lu, int n, const std::int32_t* pivots,
                     const complexd* v, const complexd* x, int part)
{
    return RefinementError(z, lu, n, pivots, v, x, part, zgetrs_);
}

double SolutionError(const complexf* z, const complexf* lu, int n, const std::int32_t* pivots,
                     const complexf* v, const complexf* x, int part)
{
    return RefinementError(z, lu, n, pivots, v, x, part, cgetrs_);
}
