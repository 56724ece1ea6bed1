// Fill of the impedance matrix: the block fillers of wire, junction and
// ground-contact bases, and the multi-threaded fill of a whole matrix.
//
// Storage: one contiguous block of N x N elements; the element of test basis
// m and source basis n lies at ZIndex(m, n, N) (engine/LinearSolve.h), which
// is row n, column m of the column-major matrix LAPACK factors. Each filler
// takes the block, N, a row offset q on the test side and a column offset r
// on the source side: the element of local test index s and local source
// index j is the element of test basis q + s and source basis r + j.
//
// Bases are handed to the element routines as halves (wire, half flag,
// parametric segment index): wire basis s of wire w is (w, 1, s), (w, 0, s+1);
// a Connection is the end half of WireA (flag EndA, index 0 or N of the wire)
// followed by the end half of WireB; a GNDConnection is the one end half of
// its wire (flag End, index 0 or N).
//
// Every filler assigns the free-space (or ground-contact) element of each of
// its pairs, then adds, pass by pass, the image term (EnvironmentKind not 0,
// wire and junction blocks only) and the finite-slab term (EnvironmentKind 3
// with FiniteSlab 1). The self block of a wire of kind 0 to 3 takes its
// free-space part from the n elements of its first row by the symmetric
// Toeplitz shortcut. The Single twins compute in double precision and store
// rounded to complexf; an added term is added to the stored element in double
// precision and the sum rounded again.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "model/Complex.h"

struct AppSettingsBlock;
class Wire;
class WireList;
struct Connection;
struct GNDConnection;
class ConnectList;
class GNDConnectList;

// ---- Element routines used by the fillers ----

// Element between a two-half test basis and a two-half source basis.
using BasisElementFn = complexd (*)(const Wire*, std::int32_t, std::uint16_t, const Wire*,
                                    std::int32_t, std::uint16_t, const Wire*, std::int32_t,
                                    std::uint16_t, const Wire*, std::int32_t, std::uint16_t);
// Element between one ground half and a two-half basis (either order).
using GroundBasisElementFn = complexd (*)(const Wire*, std::int32_t, std::uint16_t, const Wire*,
                                          std::int32_t, std::uint16_t, const Wire*, std::int32_t,
                                          std::uint16_t);
// Element between two ground halves.
using GroundGroundElementFn = complexd (*)(const Wire*, std::int32_t, std::uint16_t, const Wire*,
                                           std::int32_t, std::uint16_t);

// The routines the fillers call. They start as the engine's element routines
// (ZElement, ZElementImage, ZSlabDiffraction, ZElementGndTest, ...); a test
// may replace them (ScopedElementRoutines) to see which halves are handed
// over and how often. They must be safe to call from several threads.
struct MatrixElementRoutines {
    BasisElementFn FreeSpace;
    BasisElementFn Image;
    BasisElementFn Slab;
    GroundBasisElementFn GroundTest;
    GroundBasisElementFn GroundSource;
    GroundGroundElementFn GroundGround;
    GroundBasisElementFn SlabGroundTest;
    GroundBasisElementFn SlabGroundSource;
    GroundGroundElementFn SlabGroundGround;
};

// The engine's own routines.
MatrixElementRoutines EngineElementRoutines();

// The routines in use. Change them only while no fill runs.
MatrixElementRoutines& FillElementRoutines();

// Replaces the routines for its lifetime.
class ScopedElementRoutines {
public:
    explicit ScopedElementRoutines(const MatrixElementRoutines& routines)
        : saved_(FillElementRoutines())
    {
        FillElementRoutines() = routines;
    }
    ~ScopedElementRoutines() { FillElementRoutines() = saved_; }
    ScopedElementRoutines(const ScopedElementRoutines&) = delete;
    ScopedElementRoutines& operator=(const ScopedElementRoutines&) = delete;

private:
    MatrixElementRoutines saved_;
};

// ---- Wire and junction blocks ----

// Bases of `wire` against themselves: n(w) x n(w) elements.
void FillWireSelfBlock(const Wire& wire, complexd* block, std::uint16_t N, std::uint16_t q,
                       std::uint16_t r);

// ---- Whole matrix ----

// Number of threads a matrix fill uses. 0 (the default) means up to one per
// core free among those the process may use, fewer when the fill is too
// small to share out; any other count is used as it is (as far as there
// are pieces of work).
void SetFillThreadCount(unsigned count);
// The count set, or the processors of the process's CPU affinity set when it
// is 0 (at least 1).
unsigned FillThreadCount();

// Unknowns of a model: the wires' segment counts, one per junction, one per
// ground contact.
std::size_t ModelUnknownCount(const WireList& wires, const ConnectList& junctions,
                              const GNDConnectList& contacts);

// Assigns every element of the leading square of the model's unknowns
// (ModelUnknownCount) in an N x N block: all wire, junction and ground-contact
// blocks. The work is split by test bases (LAPACK columns) over
// FillThreadCount() threads of the shared pool (SharedWorkerPool: as many as
// the system gives), each with its own engine parameter blocks; the
// result is the same, bit for bit, whatever the thread count. Throws
// std::invalid_argument, writing nothing, when N is smaller than the model's
// unknown count. Once `stop` is set (a run told to stop) the threads take no
// further work and the call returns with the matrix incomplete: the caller
// must then discard it.
void FillImpedanceMatrix(const WireList& wires, const ConnectList& junctions,
                         const GNDConnectList& contacts, complexd* block, std::uint16_t N,
                         const AppSettingsBlock& settings, const std::atomic<bool>* stop = nullptr);
void FillImpedanceMatrixSingle(const WireList& wires, const ConnectList& junctions,
                               const GNDConnectList& contacts, complexf* block, std::uint16_t N,
                               const AppSettingsBlock& settings,
                               const std::atomic<bool>* stop = nullptr);
