/*
 * Allocates vectors, matrices and 3-tensors that are indexed over inclusive ranges chosen by the
 * caller, such as 1..n or -2..2. Each allocator checks its sizes, takes its blocks with malloc and
 * returns a pointer shifted so that the lower bound lands just after the spare element. Matrix and
 * tensor elements lie in one contiguous data block reached through pointer tables. A failure
 * releases the blocks already taken and throws AllocationError. Elements start uninitialised, and
 * an array must be released with the lower bound it was allocated with.
 */
#include "model/Arrays.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The spare first element of every block (index lo - 1 of a vector, element
// 0 of a row table or column-pointer block) is reached by no index. Row
// tables and column-pointer blocks keep in it the address of the block below
// them, so a releaser finds every block from the lower bounds alone, also
// for an array with an empty range.

namespace {

// Number of indices of lo..hi; false when hi < lo - 1.
bool RangeCount(long lo, long hi, std::size_t& n)
{
    // The 128-bit type keeps the subtraction from overflowing for extreme bounds. The range 3..7
    // gives 5, 1..0 gives 0 and is a valid empty range, and 1..-1 gives -1 and is refused.
    const __int128 count = static_cast<__int128>(hi) - static_cast<__int128>(lo) + 1;
    if (count < 0 || count > static_cast<__int128>(SIZE_MAX))
        return false;
    n = static_cast<std::size_t>(count);
    return true;
}

// a x b x c + 1 (the elements of a block with its spare); false on overflow.
bool BlockCount(std::size_t a, std::size_t b, std::size_t c, std::size_t& total)
{
    // A zero factor is valid and leaves just the spare: 0 x 4 x 5 + 1 is 1, while 3 x 4 x 5 + 1 is
    // 61.
    std::size_t ab = 0;
    std::size_t abc = 0;
    if (__builtin_mul_overflow(a, b, &ab) || __builtin_mul_overflow(ab, c, &abc) ||
        __builtin_add_overflow(abc, std::size_t{1}, &total))
        return false;
    return true;
}

// Uninitialised storage for `count` elements; null when the heap refuses or
// the size cannot be represented.
template <class T>
T* AllocBlock(bool countValid, std::size_t count)
{
    // Dividing the limit by the element size tests the byte count without computing a product that
    // could overflow. A valid count is at least 1 because of the spare, so malloc is never asked
    // for 0 bytes and null always means failure.
    if (!countValid || count > static_cast<std::size_t>(PTRDIFF_MAX) / sizeof(T))
        return nullptr;
    return static_cast<T*>(std::malloc(count * sizeof(T)));
}

template <class T>
T* AllocVector(long lo, long hi, const char* failure)
{
    std::size_t n = 0;
    std::size_t total = 0;
    const bool valid = RangeCount(lo, hi, n) && BlockCount(n, 1, 1, total);
    T* block = AllocBlock<T>(valid, total);
    if (block == nullptr)
        throw AllocationError(failure);
    // For 5..7 the block has 4 elements and the result is block - 4, so v[5] is block[1] and v[7]
    // is block[3].
    return block + 1 - lo;
}

template <class T>
void FreeVector(T* v, long lo)
{
    // Undoes the shift of AllocVector: with lo = 5, v + 4 is the address malloc returned. Another
    // lo would hand free a wrong address.
    if (v != nullptr)
        std::free(v + (lo - 1));
}

template <class T>
T** AllocMatrix(long rl, long rh, long cl, long ch, const char* failure1, const char* failure2)
{
    std::size_t nrow = 0;
    std::size_t ncol = 0;
    std::size_t tableCount = 0;
    std::size_t dataCount = 0;
    const bool rowsValid = RangeCount(rl, rh, nrow) && BlockCount(nrow, 1, 1, tableCount);
    T** table = AllocBlock<T*>(rowsValid, tableCount);
    if (table == nullptr)
        throw AllocationError(failure1);

    // The row count is already valid here, so a failure now concerns the columns or the product of
    // both. The table must then be freed before the throw, as the caller never receives a pointer
    // to it.
    const bool dataValid = RangeCount(cl, ch, ncol) && BlockCount(nrow, ncol, 1, dataCount);
    T* data = AllocBlock<T>(dataValid, dataCount);
    if (data == nullptr) {
        std::free(table);
        throw AllocationError(failure2);
    }

    table[0] = data;
    T** m = table + 1 - rl;
    if (nrow > 0) {
        // Rows follow each other without gaps. For rows 1..2 and columns 0..3 the data block has 9
        // elements: m[1] is data + 1, m[2] is data + 5, and m[2][3] is data[8], the last one.
        m[rl] = data + 1 - cl;
        for (long i = rl + 1; i <= rh; ++i)
            m[i] = m[i - 1] + ncol;
    }
    return m;
}

template <class T>
void FreeMatrix(T** m, long rl)
{
    if (m == nullptr)
        return;
    T** table = m + (rl - 1);
    // The data address is stored inside the table, so the data block has to go first.
    std::free(table[0]);
    std::free(table);
}

// Works in three levels: a table with one entry per row, a block with one pointer per row and
// column, and the data. With 2 rows, 3 columns and depth 4 they hold 3, 7 and 25 elements, spares
// included. Each later failure frees what the earlier steps took.
template <class T>
T*** AllocTensor(long rl, long rh, long cl, long ch, long dl, long dh, const char* failure1,
                 const char* failure2, const char* failure3)
{
    std::size_t nrow = 0;
    std::size_t ncol = 0;
    std::size_t ndep = 0;
    std::size_t tableCount = 0;
    std::size_t columnCount = 0;
    std::size_t dataCount = 0;

    const bool rowsValid = RangeCount(rl, rh, nrow) && BlockCount(nrow, 1, 1, tableCount);
    T*** table = AllocBlock<T**>(rowsValid, tableCount);
    if (table == nullptr)
        throw AllocationError(failure1);

    const bool columnsValid = RangeCount(cl, ch, ncol) && BlockCount(nrow, ncol, 1, columnCount);
    T** columns = AllocBlock<T*>(columnsValid, columnCount);
    if (columns == nullptr) {
        std::free(table);
        throw AllocationError(failure2);
    }

    const bool dataValid = RangeCount(dl, dh, ndep) && BlockCount(nrow, ncol, ndep, dataCount);
    T* data = AllocBlock<T>(dataValid, dataCount);
    if (data == nullptr) {
        std::free(columns);
        std::free(table);
        throw AllocationError(failure3);
    }

    table[0] = columns;
    columns[0] = data;
    T*** t = table + 1 - rl;
    if (nrow > 0) {
        t[rl] = columns + 1 - cl;
        // With rows but no columns the pointer block holds only its spare, so writing t[rl][cl]
        // would run past its end.
        if (ncol > 0) {
            t[rl][cl] = data + 1 - dl;
            for (long j = cl + 1; j <= ch; ++j)
                t[rl][j] = t[rl][j - 1] + ndep;
        }
        for (long i = rl + 1; i <= rh; ++i) {
            t[i] = t[i - 1] + ncol;
            if (ncol > 0) {
                // A row covers ncol * ndep elements, so its first column starts that far after the
                // first column of the row before: 12 elements for 3 columns of depth 4.
                t[i][cl] = t[i - 1][cl] + ncol * ndep;
                for (long j = cl + 1; j <= ch; ++j)
                    t[i][j] = t[i][j - 1] + ndep;
            }
        }
    }
    return t;
}

template <class T>
void FreeTensor(T*** t, long rl)
{
    if (t == nullptr)
        return;
    T*** table = t + (rl - 1);
    T** columns = table[0];
    // Goes from the innermost block outwards, because each address is read from the block that is
    // freed next.
    std::free(columns[0]);
    std::free(columns);
    std::free(table);
}

}  // namespace

// Does not return. std::exit runs the exit handlers and destroys static objects, but the
// destructors of locals in the calling functions do not run.
void RunTimeErrorExit(const std::string& message)
{
    std::fputs("Program run-time error...\n", stderr);
    std::fputs(message.c_str(), stderr);
    std::fputs("\n...now exiting to system...\n", stderr);
    std::fflush(stderr);
    std::exit(1);
}

// The typed allocators differ only in element type and failure text. Pair each with the release
// function of the same type.
float* AllocFloatVector(long lo, long hi)
{
    return AllocVector<float>(lo, hi, "Allocation failure in float vector");
}

double* AllocDoubleVector(long lo, long hi)
{
    return AllocVector<double>(lo, hi, "Allocation failure in double vector");
}

complexd* AllocComplexVector(long lo, long hi)
{
    return AllocVector<complexd>(lo, hi, "Allocation failure in complexd vector");
}

int* AllocIntVector(long lo, long hi)
{
    return AllocVector<int>(lo, hi, "Allocation failure in int vector");
}

char* AllocCharVector(long lo, long hi)
{
    return AllocVector<char>(lo, hi, "Allocation failure in char vector");
}

double** AllocDoubleMatrix(long rl, long rh, long cl, long ch)
{
    return AllocMatrix<double>(rl, rh, cl, ch, "Allocation failure 1 in double matrix",
                               "Allocation failure 2 in double matrix");
}

complexd** AllocComplexMatrix(long rl, long rh, long cl, long ch)
{
    return AllocMatrix<complexd>(rl, rh, cl, ch, "Allocation failure 1 in complex double matrix",
                                 "Allocation failure 2 in complex double matrix");
}

int** AllocIntMatrix(long rl, long rh, long cl, long ch)
{
    return AllocMatrix<int>(rl, rh, cl, ch, "Allocation failure 1 in int matrix",
                            "Allocation failure 2 in int matrix");
}

// All three ranges are inclusive, and the number in the failure text tells which block failed: 1
// the row table, 2 the column pointers, 3 the data.
double*** AllocDouble3Tensor(long rl, long rh, long cl, long ch, long dl, long dh)
{
    return AllocTensor<double>(rl, rh, cl, ch, dl, dh, "Allocation failure 1 in double 3-tensor",
                               "Allocation failure 2 in double 3-tensor",
                               "Allocation failure 3 in double 3-tensor");
}

complexd*** AllocComplex3Tensor(long rl, long rh, long cl, long ch, long dl, long dh)
{
    return AllocTensor<complexd>(
        rl, rh, cl, ch, dl, dh, "Allocation failure 1 in complexd 3-tensor",
        "Allocation failure 2 in complexd 3-tensor", "Allocation failure 3 in complexd 3-tensor");
}

// Only the lower bound is used, and the upper one is ignored. A null pointer is accepted and does
// nothing.
void FreeFloatVector(float* v, long lo, long /*hi*/) { FreeVector(v, lo); }
void FreeDoubleVector(double* v, long lo, long /*hi*/) { FreeVector(v, lo); }
void FreeComplexVector(complexd* v, long lo, long /*hi*/) { FreeVector(v, lo); }
void FreeIntVector(int* v, long lo, long /*hi*/) { FreeVector(v, lo); }
void FreeCharVector(char* v, long lo, long /*hi*/) { FreeVector(v, lo); }

// The row lower bound alone leads to the table, and the table leads to the data, so the other
// bounds have no effect.
void FreeDoubleMatrix(double** m, long rl, long /*rh*/, long /*cl*/, long /*ch*/)
{
    FreeMatrix(m, rl);
}

void FreeComplexMatrix(complexd** m, long rl, long /*rh*/, long /*cl*/, long /*ch*/)
{
    FreeMatrix(m, rl);
}

void FreeIntMatrix(int** m, long rl, long /*rh*/, long /*cl*/, long /*ch*/) { FreeMatrix(m, rl); }

// As with the matrices, only rl has to match the allocation.
void FreeDouble3Tensor(double*** t, long rl, long /*rh*/, long /*cl*/, long /*ch*/, long /*dl*/,
                       long /*dh*/)
{
    FreeTensor(t, rl);
}

void FreeComplex3Tensor(complexd*** t, long rl, long /*rh*/, long /*cl*/, long /*ch*/, long /*dl*/,
                        long /*dh*/)
{
    FreeTensor(t, rl);
}
