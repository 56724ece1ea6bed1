/*
 * Checks array allocators whose indices run between bounds the caller picks, both inclusive.
 * Template checkers walk tables of ranges: they allocate, compare element addresses with one
 * contiguous row-major layout, write and read back values, then release. A further test follows
 * the spare entries below the first index down to the underlying blocks, for empty ranges too. The
 * last two tests cover failure: the exception text for sizes that cannot be allocated, and the
 * fatal exit, which has to run in a child process because it ends the program.
 */
#include "model/Arrays.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

// The trace text of an array's index ranges: `prefix` then "[lo..hi]" for each
// range. Built by appending only: a temporary prefixed with `"[" + ...` trips
// GCC's -Wrestrict false positive inside std::string at -O3.
std::string RangesText(const char* prefix, std::initializer_list<std::pair<long, long>> ranges)
{
    // With prefix "matrix " and ranges {0, 2}, {1, 3} the text becomes "matrix [0..2][1..3]"; an
    // empty prefix leaves just the brackets.
    std::string text = prefix;
    for (const auto& [lo, hi] : ranges) {
        text += '[';
        text += std::to_string(lo);
        text += "..";
        text += std::to_string(hi);
        text += ']';
    }
    return text;
}

// ---------------------------------------------------------------------------
// Vectors
// ---------------------------------------------------------------------------

struct Range {
    // Both bounds are inclusive, so a range holds hi - lo + 1 elements and hi == lo - 1 means
    // none.
    long lo;
    long hi;
};

// The last range starts below zero: -3..4 has 8 elements and v[-3] is the first of them.
const std::vector<Range> kVectorRanges = {
    {0, 9}, {1, 10}, {0, 0}, {1, 1}, {1, 0} /* empty */, {0, -1} /* empty */, {-3, 4}};

// Every index of the range is addressable, the elements are consecutive and
// keep what was written; the releaser takes the same bounds.
template <class T, class Alloc, class Free>
void CheckVector(Alloc alloc, Free release, T (*valueOf)(long))
{
    for (const Range& r : kVectorRanges) {
        SCOPED_TRACE(RangesText("", {{r.lo, r.hi}}));
        T* v = alloc(r.lo, r.hi);
        // An empty range must give a non-null pointer too, since it is released like the others. A
        // failed ASSERT leaves only this function, so the test goes on with the next element type.
        ASSERT_NE(v, nullptr);
        for (long i = r.lo; i <= r.hi; ++i)
            v[i] = valueOf(i);
        // Reading starts only after all writes are done, so two indices sharing storage would show
        // up as a changed value.
        for (long i = r.lo; i <= r.hi; ++i) {
            EXPECT_EQ(v[i], valueOf(i));
            // The first element has no neighbour below it inside the range, so the comparison
            // starts at the second.
            if (i > r.lo) {
                EXPECT_EQ(&v[i], &v[i - 1] + 1);
            }
        }
        release(v, r.lo, r.hi);
    }
}

TEST(OffsetVector, EveryKindAddressesItsWholeRange)
{
    // T is given explicitly so that the captureless lambda converts to T (*)(long); deduction
    // would not accept a lambda there. Multiples of 0.5 and 0.25 are exact in binary, which makes
    // the equality test valid.
    CheckVector<float>(AllocFloatVector, FreeFloatVector, [](long i) { return 0.5f * i; });
    CheckVector<double>(AllocDoubleVector, FreeDoubleVector, [](long i) { return 0.25 * i; });
    CheckVector<complexd>(AllocComplexVector, FreeComplexVector,
                          [](long i) { return complexd(i, -i); });
    CheckVector<int>(AllocIntVector, FreeIntVector, [](long i) { return int(i * 7); });
    // The indices in the table run from -3 to 10, so the values run from 'a' to 'n' and stay
    // within char.
    CheckVector<char>(AllocCharVector, FreeCharVector, [](long i) { return char('a' + i + 3); });
}

// ---------------------------------------------------------------------------
// Matrices
// ---------------------------------------------------------------------------

struct MatrixCase {
    long rl, rh, cl, ch;
};

// The cases cover lower bounds of 0 and 1, a single row, a single column, and empty ranges on
// either or both sides.
const std::vector<MatrixCase> kMatrixCases = {{0, 2, 1, 3},
                                              {1, 4, 1, 4},
                                              {0, 0, 0, 5},
                                              {1, 5, 1, 1},
                                              {1, 0, 1, 3} /* no rows */,
                                              {1, 3, 1, 0} /* no columns */,
                                              {0, -1, 0, -1}};

template <class T, class Alloc, class Free>
void CheckMatrix(Alloc alloc, Free release)
{
    for (const MatrixCase& c : kMatrixCases) {
        SCOPED_TRACE(RangesText("", {{c.rl, c.rh}, {c.cl, c.ch}}));
        T** m = alloc(c.rl, c.rh, c.cl, c.ch);
        ASSERT_NE(m, nullptr);
        const long ncol = c.ch - c.cl + 1;
        // Taking the address of the first element needs a row pointer and a column to point at.
        // When either range is empty, the case tests only allocation and release.
        if (c.rh >= c.rl && ncol > 0) {
            T* origin = &m[c.rl][c.cl];
            for (long i = c.rl; i <= c.rh; ++i)
                for (long j = c.cl; j <= c.ch; ++j) {
                    // For rows 0..2 and columns 1..3, ncol is 3, so m[2][1] must lie at origin + 2
                    // * 3 + 0 = origin + 6.
                    EXPECT_EQ(&m[i][j], origin + (i - c.rl) * ncol + (j - c.cl));
                    // Columns stay below 100, so each element gets its own value, such as 203 for
                    // m[2][3].
                    m[i][j] = T(i * 100 + j);
                }
            for (long i = c.rl; i <= c.rh; ++i)
                for (long j = c.cl; j <= c.ch; ++j)
                    EXPECT_EQ(m[i][j], T(i * 100 + j));
        }
        // The upper bounds given to the releaser are not used.
        release(m, c.rl, -12345, c.cl, 98765);
    }
}

TEST(OffsetMatrix, EveryKindIsOneContiguousRowMajorBlock)
{
    CheckMatrix<double>(AllocDoubleMatrix, FreeDoubleMatrix);
    CheckMatrix<complexd>(AllocComplexMatrix, FreeComplexMatrix);
    CheckMatrix<int>(AllocIntMatrix, FreeIntMatrix);
}

TEST(OffsetMatrix, NextRowFollowsTheLastElementOfThePreviousRow)
{
    double** m = AllocDoubleMatrix(0, 2, 1, 3);
    // Columns 1..3 put m[0][3] at offset 2 and m[1][1] at offset 3, with no padding between rows.
    EXPECT_EQ(&m[1][1], &m[0][3] + 1);
    EXPECT_EQ(&m[2][1], &m[1][3] + 1);
    FreeDoubleMatrix(m, 0, 2, 1, 3);
}

// ---------------------------------------------------------------------------
// 3-tensors
// ---------------------------------------------------------------------------

struct TensorCase {
    long rl, rh, cl, ch, dl, dh;
};

// One case for each empty dimension follows the filled ones, because each leaves a different block
// without elements.
const std::vector<TensorCase> kTensorCases = {{0, 2, 1, 3, 0, 4},
                                              {1, 3, 1, 2, 1, 5},
                                              {1, 1, 1, 1, 1, 1},
                                              {0, 3, 0, 0, 0, 2},
                                              {1, 0, 1, 2, 1, 2} /* no rows */,
                                              {1, 2, 1, 0, 1, 2} /* no columns */,
                                              {1, 2, 1, 2, 1, 0} /* no depth */};

template <class T, class Alloc, class Free>
void CheckTensor(Alloc alloc, Free release)
{
    for (const TensorCase& c : kTensorCases) {
        SCOPED_TRACE(RangesText("", {{c.rl, c.rh}, {c.cl, c.ch}, {c.dl, c.dh}}));
        T*** t = alloc(c.rl, c.rh, c.cl, c.ch, c.dl, c.dh);
        ASSERT_NE(t, nullptr);
        const long ncol = c.ch - c.cl + 1;
        const long ndep = c.dh - c.dl + 1;
        if (c.rh >= c.rl && ncol > 0 && ndep > 0) {
            T* origin = &t[c.rl][c.cl][c.dl];
            for (long i = c.rl; i <= c.rh; ++i)
                for (long j = c.cl; j <= c.ch; ++j)
                    for (long k = c.dl; k <= c.dh; ++k) {
                        // For 0..2, 1..3, 0..4, ncol is 3 and ndep is 5, so t[1][2][3] must lie at
                        // origin + (1 * 3 + 1) * 5 + 3 = origin + 23.
                        EXPECT_EQ(&t[i][j][k],
                                  origin + ((i - c.rl) * ncol + (j - c.cl)) * ndep + (k - c.dl));
                        t[i][j][k] = T(i * 10000 + j * 100 + k);
                    }
            for (long i = c.rl; i <= c.rh; ++i)
                for (long j = c.cl; j <= c.ch; ++j)
                    for (long k = c.dl; k <= c.dh; ++k)
                        EXPECT_EQ(t[i][j][k], T(i * 10000 + j * 100 + k));
            // The loop stops before rh because it looks at row i + 1. The last element of a row
            // must be followed directly by the first of the next.
            for (long i = c.rl; i < c.rh; ++i)
                EXPECT_EQ(&t[i + 1][c.cl][c.dl], &t[i][c.ch][c.dh] + 1);
        }
        // Only the lower bounds match the allocation; the upper ones are arbitrary and may even
        // lie below them.
        release(t, c.rl, 777, c.cl, -1, c.dl, 0);
    }
}

TEST(OffsetTensor, EveryKindIsOneContiguousBlockInRowColumnDepthOrder)
{
    CheckTensor<double>(AllocDouble3Tensor, FreeDouble3Tensor);
    CheckTensor<complexd>(AllocComplex3Tensor, FreeComplex3Tensor);
}

// ---------------------------------------------------------------------------
// Releasing gives back every block
// ---------------------------------------------------------------------------

// The spare element before the first row (and before the first column
// pointer of a tensor) holds the start of the block below it, the element
// before [rl][cl] (or [rl][cl][dl]). The releasers take every block from
// there and from the lower bounds alone, so arrays with empty ranges and
// releases with other upper bounds give back the same blocks.
TEST(OffsetArrays, SpareElementsLeadTheReleaserToEveryBlock)
{
    for (const MatrixCase& c : kMatrixCases) {
        SCOPED_TRACE(RangesText("matrix ", {{c.rl, c.rh}, {c.cl, c.ch}}));
        double** m = AllocDoubleMatrix(c.rl, c.rh, c.cl, c.ch);
        // With rl = 0 this reads m[-1], an entry that must exist and be set even when there are no
        // rows.
        double* data = m[c.rl - 1];
        ASSERT_NE(data, nullptr);
        // Rows without columns still pass this test: m[rl] exists, and only an address is formed
        // from it, with no element read.
        if (c.rh >= c.rl) {
            EXPECT_EQ(data, &m[c.rl][c.cl] - 1);
        }
        FreeDoubleMatrix(m, c.rl, c.rh + 1000, c.cl, c.cl - 1000);
    }
    for (const TensorCase& c : kTensorCases) {
        SCOPED_TRACE(RangesText("tensor ", {{c.rl, c.rh}, {c.cl, c.ch}, {c.dl, c.dh}}));
        complexd*** t = AllocComplex3Tensor(c.rl, c.rh, c.cl, c.ch, c.dl, c.dh);
        // The way down takes two steps: the entry before the first row gives the block of column
        // pointers, and that block's first entry gives the data.
        complexd** columns = t[c.rl - 1];
        ASSERT_NE(columns, nullptr);
        complexd* data = columns[0];
        ASSERT_NE(data, nullptr);
        if (c.rh >= c.rl) {
            EXPECT_EQ(columns, &t[c.rl][c.cl] - 1);
            // Forming the data address reads the pointer t[rl][cl], which exists only with at
            // least one column. Depth may be empty, as no element is read.
            if (c.ch >= c.cl) {
                EXPECT_EQ(data, &t[c.rl][c.cl][c.dl] - 1);
            }
        }
        FreeComplex3Tensor(t, c.rl, c.rl - 1, c.cl, c.ch + 5, c.dl, c.dl);
    }
}

// ---------------------------------------------------------------------------
// Failures
// ---------------------------------------------------------------------------

struct FailureCase {
    const char* what;
    // Wrapping the call hides the different return types, so one table holds every allocator. The
    // returned pointer is dropped because the call is expected to throw.
    std::function<void()> allocate;
    const char* message;
};

TEST(OffsetArrays, FailedAllocationThrowsTheTextOfTheFailingBlock)
{
    // Sizes beyond any address space: the heap refuses them at once.
    const long huge = LONG_MAX / 4;
    // The number in a message tells which block failed: row pointers first, data last. The range
    // 5..2 has length -2 and must be refused, unlike an empty range such as 1..0. In the overflow
    // case 2^20 rows times 2^44 columns is 2^64, which wraps to 0 in 64 bits, so an unchecked
    // product would look like a tiny request. The lambdas refer to the local huge, so the table
    // must not outlive this test.
    const std::vector<FailureCase> cases = {
        {"float vector", [&] { AllocFloatVector(1, huge); }, "Allocation failure in float vector"},
        {"double vector", [&] { AllocDoubleVector(0, huge); },
         "Allocation failure in double vector"},
        {"complex vector", [&] { AllocComplexVector(1, huge); },
         "Allocation failure in complexd vector"},
        {"int vector", [&] { AllocIntVector(1, huge); }, "Allocation failure in int vector"},
        {"char vector", [&] { AllocCharVector(1, LONG_MAX - 1); },
         "Allocation failure in char vector"},
        {"range ending below its start", [&] { AllocDoubleVector(5, 2); },
         "Allocation failure in double vector"},
        {"double matrix rows", [&] { AllocDoubleMatrix(1, huge, 1, 0); },
         "Allocation failure 1 in double matrix"},
        {"double matrix data", [&] { AllocDoubleMatrix(1, 2, 1, huge); },
         "Allocation failure 2 in double matrix"},
        {"double matrix rows x columns overflow",
         [&] { AllocDoubleMatrix(1, 1L << 20, 1, 1L << 44); },
         "Allocation failure 2 in double matrix"},
        {"complex matrix rows", [&] { AllocComplexMatrix(0, huge, 0, 3); },
         "Allocation failure 1 in complex double matrix"},
        {"complex matrix data", [&] { AllocComplexMatrix(0, 3, 0, huge); },
         "Allocation failure 2 in complex double matrix"},
        {"int matrix rows", [&] { AllocIntMatrix(1, huge, 1, 1); },
         "Allocation failure 1 in int matrix"},
        {"int matrix data", [&] { AllocIntMatrix(1, 1, 1, huge); },
         "Allocation failure 2 in int matrix"},
        {"double tensor rows", [&] { AllocDouble3Tensor(1, huge, 1, 0, 1, 0); },
         "Allocation failure 1 in double 3-tensor"},
        {"double tensor columns", [&] { AllocDouble3Tensor(1, 2, 1, huge, 1, 0); },
         "Allocation failure 2 in double 3-tensor"},
        {"double tensor data", [&] { AllocDouble3Tensor(1, 2, 1, 2, 1, huge); },
         "Allocation failure 3 in double 3-tensor"},
        {"complex tensor rows", [&] { AllocComplex3Tensor(0, huge, 0, 1, 0, 1); },
         "Allocation failure 1 in complexd 3-tensor"},
        {"complex tensor columns", [&] { AllocComplex3Tensor(0, 1, 0, huge, 0, 1); },
         "Allocation failure 2 in complexd 3-tensor"},
        {"complex tensor data", [&] { AllocComplex3Tensor(0, 1, 0, 1, 0, huge); },
         "Allocation failure 3 in complexd 3-tensor"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.allocate();
            // Reached only when the call returns normally. An exception of another type is not
            // caught here and ends the whole test.
            ADD_FAILURE() << "no AllocationError";
        } catch (const AllocationError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(RunTimeErrorExitDeathTest, WritesThreeLinesToStandardErrorAndExitsWithCode1)
{
    // The threadsafe style starts the test program afresh for the child instead of only forking,
    // which avoids trouble with threads already running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The call runs in the child, and the parent checks its exit code and standard error. Other
    // output may surround the three lines, but they must appear together and in this order.
    EXPECT_EXIT(RunTimeErrorExit("Allocation failure 2 in double matrix"),
                ::testing::ExitedWithCode(1),
                ::testing::HasSubstr("Program run-time error...\n"
                                     "Allocation failure 2 in double matrix\n"
                                     "...now exiting to system...\n"));
}

}  // namespace
