// LU factorisation and solve of the moment-method system over LAPACK.
//
// The impedance matrix is one contiguous block of N x N elements in LAPACK's
// column-major order: the element of test basis m and source basis n lies at
// ZIndex(m, n, N) = n + m * N, i.e. in row n, column m of the matrix LAPACK
// sees. The system solved is therefore, for every n,
//     sum over m of Z(test m, source n) * I_m = V_n,
// and the factors left in the block are the row-pivoted LU factors of that
// matrix, which the stored-factor file keeps together with the pivots.
// Every block filler takes its index rule from ZIndex.
#pragma once

#include "model/Complex.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>
#include <vector>

// Position of the element of test basis m and source basis n in an N x N block.
inline std::size_t ZIndex(std::size_t m, std::size_t n, std::size_t N) { return n + m * N; }

// Storing a value computed in double precision into a double or single
// block or vector: assigned, or rounded to complexf.
inline void StoreElement(complexd& target, complexd value) { target = value; }
inline void StoreElement(complexf& target, complexd value) { target = complexf(value); }

// Adding to a stored element in double precision; a single-precision
// element is rounded again.
inline void AddToElement(complexd& target, complexd value) { target += value; }
inline void AddToElement(complexf& target, complexd value)
{
    target = complexf(complexd(target) + value);
}

// Outcome of a factorisation or solve: 0 success; > 0 the matrix is singular
// (U(info, info) is exactly zero, 1-based); < 0 an argument was invalid.
// `nonFinite` is set when LAPACK reported success but a pivot of the factors
// or an entry of the solution is not a finite number (a matrix or right-hand
// side holding NaN or infinity, or an overflow): such a result is no
// solution either.
struct SolveStatus {
    int info = 0;
    bool nonFinite = false;
    bool Ok() const { return info == 0 && !nonFinite; }
    bool Singular() const { return info > 0; }
};

// The memory the LAPACK library (OpenBLAS on x86-64) maps as the work
// buffer of a call or of a worker thread: 128 MiB and a page in this build.
// The room held for a buffer takes this size until the library has asked
// for one, and the size it asked for from then on (engine/LinearSolve.cpp).
inline constexpr std::size_t kLapackBufferBytes = (std::size_t{128} << 20) + 4096;

// Thrown by a factorisation, solve or condition estimate that needs a work
// buffer the library has not mapped yet when the system will not map the
// room for one in this process (engine/LinearSolve.cpp): the library would
// ask again for ever. Nothing has been changed then. Where the room is
// given, it is held until the library maps a buffer into it.
class LapackMemoryRefused : public std::bad_alloc {
public:
    const char* what() const noexcept override;
};

// In-place LU factorisation with partial pivoting (zgetrf / cgetrf).
// `pivots` receives N 1-based row interchanges.
SolveStatus LuFactor(complexd* z, int n, std::int32_t* pivots);
SolveStatus LuFactor(complexf* z, int n, std::int32_t* pivots);

// Solves with factors and pivots from LuFactor (zgetrs / cgetrs, no transpose);
// `v` holds the right-hand side on entry and the solution on return.
SolveStatus LuSolveFactored(const complexd* lu, int n, const std::int32_t* pivots, complexd* v);
SolveStatus LuSolveFactored(const complexf* lu, int n, const std::int32_t* pivots, complexf* v);

// Factor and solve in one call; `z` is overwritten by the factors.
SolveStatus LuSolve(complexd* z, int n, std::int32_t* pivots, complexd* v);
SolveStatus LuSolve(complexf* z, int n, std::int32_t* pivots, complexf* v);

// Threads of the LAPACK library (OpenBLAS) for one call. The library's
// threads wait for work by spinning, and its factorisation hands panels
// between them in lock-step: on a machine whose cores are all busy every
// hand-over waits for a thread the scheduler has put aside, and the threaded
// factorisation ran 20 to 30 times slower than on one thread. So each
// factorisation takes the cores that are free at its start: the processors
// this process may use, less the tasks running elsewhere. Below
// kThreadedOrder a factorisation takes milliseconds on one core and the
// library's threads only cost; a solve with the factors (one right-hand
// side) always runs on one thread. Between calls, and in every call but a
// factorisation given more, the library is held at one thread: its idle
// workers would otherwise spin on the cores the next fill wants. Results
// of a threaded factorisation differ from one thread's in their last digits
// (the order of the sums follows the thread count).
inline constexpr int kThreadedOrder = 512;

// The count for a factorisation of order n: `libraryThreads` the most the
// library may have (engine/LinearSolve.cpp: the usable cores, or fewer once
// the system refused a worker), `usableCores` the processors of this process,
// `onlineCores` those of the machine, `runningTasks` the tasks running on the
// machine, the caller included (-1 unknown: every usable core counts as
// free). At least 1, at most libraryThreads and usableCores.
int LapackThreadsFor(int n, int libraryThreads, int usableCores, int onlineCores, int runningTasks);

// The LAPACK library's threads: the count it started with (1: the program
// loaded it with one thread, engine/LapackLoad.h), the workers it has started
// since for factorisations given more threads, and whether the system
// refused one of them (the count then stays below the refused one's slot),
// and whether the process forked once the library had workers (its fork
// handler ended them; every call then runs on one thread; a fork before the
// first worker does not count, and a program started through
// platform/Launcher.h is spawned, no fork). A library that is not OpenBLAS:
// {1, 0, false, false}.
struct LapackThreadState {
    int Started = 1;
    int Workers = 0;
    bool Refused = false;
    bool Forked = false;
};
LapackThreadState LapackThreads();

// For tests and benchmarks: every factorisation of kThreadedOrder unknowns
// or more asks for `threads` threads (as far as the system gives them);
// 0: the count of LapackThreadsFor again.
void SetLapackThreadCount(int threads);

// For tests: `hook` runs after a room for a new work buffer is held (for a
// call, or for a worker thread about to start) and before the library maps
// its buffer into it (null: none).
void SetLapackRoomHook(void (*hook)());

// For tests: the size of the rooms held for the library's work buffers
// until the library next asks for one (it learns the size asked for).
void SetLapackRoomBytes(std::size_t bytes);

// While a factorisation (LuFactor) runs on the calling thread, *flag holds
// true: a solver thread's record, which the end of the program reads (a
// factorisation cannot be stopped half-way). Null: no record.
void RecordFactorisationsIn(std::atomic<bool>* flag);

// procs_running of the text of /proc/stat; -1 when the line is missing.
int ProcsRunning(std::string_view procStat);

// The cores free for this process: the machine's `onlineCores` less the
// tasks running elsewhere (`runningTasks` counts the caller too; -1, no
// reading: none), no more than the `usableCores` of its CPU affinity set,
// and at least 1. The one rule of every automatic thread count (the fill,
// the field steps, the factorisation).
int FreeCoresOf(int usableCores, int onlineCores, int runningTasks);

// FreeCoresOf now: the processors this process may use, less the tasks
// running elsewhere on the machine (the least of `readings` readings of
// /proc/stat half a millisecond apart; one reading takes tens of
// microseconds); at least 1.
int FreeCoreCount(int readings = 3);

// The processors this process may run on (its CPU affinity set); at least 1.
int UsableCoreCount();
// The condition of the moment-method system, judged on the matrix with its
// rows and then its columns scaled to a largest magnitude of 1 each (as
// LAPACK's zgeequ scales them), so that a basis whose load makes its
// diagonal element huge (a wire cut by an open circuit, an insulating
// conductor) does not count as ill-conditioned: its current is simply held
// near zero. Taken from the block before it is factored: the scalings and
// the 1-norm of the scaled matrix.
struct ConditionScaling {
    std::vector<double> rows;     // 1 / the largest magnitude of each row
    std::vector<double> columns;  // the same of each column after the rows
    double oneNorm = 0.0;         // largest column sum of the scaled matrix
};
ConditionScaling ScaleForCondition(const complexd* z, int n);
ConditionScaling ScaleForCondition(const complexf* z, int n);

// The reciprocal condition number in the 1-norm of the scaled matrix as far
// as its first `part` unknowns go, 1 / (||R Z C|| ||P (R Z C)^-1 P||) with P
// keeping those unknowns: the norm of that block of the inverse is
// estimated by LAPACK's zlacn2 / clacn2 through solves with the factors and
// pivots that LuFactor left (a few O(N^2) solves). Near 1 for a
// well-conditioned matrix, tiny when unknowns of the part cannot be told
// apart. The solver judges the wire bases this way: the junction and ground
// contact bases that meet at one point form loops whose circulating current
// is zero everywhere and leaves the matrix singular by construction without
// touching any current on a wire. 0 when a row or column of the matrix is
// zero or a value is not finite.
double ReciprocalCondition(const complexd* lu, int n, const std::int32_t* pivots,
                           const ConditionScaling& scaling, int part);
double ReciprocalCondition(const complexf* lu, int n, const std::int32_t* pivots,
                           const ConditionScaling& scaling, int part);

// The judgement of a solve that needs no copy of the matrix. Before the
// factorisation, Form makes one pass over the matrix and forms, in a type
// wider than the system's (long double for a double-precision system,
// double for a single-precision one), two vectors of a fixed pseudo-random
// y whose entries have magnitude 1:
//   b = Z y, stored in the system's precision;
//   e = E y, where E holds the real and imaginary parts of every element of
//   Z, each with a pseudo-random sign: the pattern of an error of relative
//   size 1 in each part of each element, such as the rounding of the fill
//   leaves (of relative size the rounding unit of the fill).
// After the factorisation, Judge solves both with the factors, over the
// first `part` unknowns:
//   Solve  = max |y' - y| / max |y|, y' the solution of b: the error of a
//            solve with these factors, that of the factorisation and of the
//            rounding of a right-hand side to the system's precision;
//   Spread = max |w| / max |y|, w the solution of e: an element error of
//            relative size u moves the solution by about u Spread. Near 1
//            for a well-conditioned matrix; of the order of its condition
//            number where a cancellation between large elements leaves small
//            currents (a small loop at low frequency, where the charge terms
//            exceed the inductive ones by 1 / (k dl)^2).
// Both are infinite when a value is not finite or the solve fails. Costs one
// pass over the matrix and two solves, O(N^2), and O(N) memory.
template <class C>
struct SolveProbe {
    struct Figures {
        double Solve = 0.0;
        double Spread = 0.0;
    };
    void Form(const C* z, int n);
    Figures Judge(const C* lu, int n, const std::int32_t* pivots, int part);

    std::vector<C> product;
    std::vector<C> spread;
};
extern template struct SolveProbe<complexd>;
extern template struct SolveProbe<complexf>;

// The entry of the probe's vector y at `index`: magnitude 1, a pseudo-random
// phase.
complexd SolveProbeEntry(std::size_t index);
