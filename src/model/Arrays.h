// Numeric work arrays addressed by their own index ranges.
//
// An allocator gets the inclusive lower and upper index of each dimension and
// returns a pointer (vector) or a pointer table (matrix, 3-tensor) through
// which the elements are addressed with exactly those indices: a vector over
// 1..n is used as v[1] to v[n]. Callers use lower bounds of 0 and 1.
//
// Storage:
// - a vector over lo..hi is one heap block of hi - lo + 2 elements; v[lo] is
//   the block's second element (the first is a spare no index reaches);
// - a matrix over [rl..rh][cl..ch] is a row table plus one contiguous
//   row-major data block: [i][j] lies (i - rl) * ncol + (j - cl) elements
//   after [rl][cl];
// - a 3-tensor over [rl..rh][cl..ch][dl..dh] is a row table, a block of
//   column pointers and one contiguous data block in the order i, j, k
//   (k fastest).
// Elements are not cleared. An empty range (hi = lo - 1) gives a usable
// pointer that must still be released.
//
// A failed allocation (an exhausted heap, or a range whose size cannot be
// represented) throws AllocationError carrying the failure text, after
// releasing whatever part of the array had been allocated, so the command
// that asked for the array can report it without ending the program.
//
// Releasers take the pointer and the bounds given to the allocator; only the
// lower bounds are used.
#pragma once

#include "model/Complex.h"

#include <stdexcept>
#include <string>

// An array could not be allocated. what() is the failure text, e.g.
// "Allocation failure 2 in double matrix".
class AllocationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes "Program run-time error...", the message and "...now exiting to
// system...", each on its own line, to the standard error stream and ends the
// process with exit code 1. For places where nothing else can be done.
[[noreturn]] void RunTimeErrorExit(const std::string& message);

float* AllocFloatVector(long lo, long hi);
double* AllocDoubleVector(long lo, long hi);
complexd* AllocComplexVector(long lo, long hi);
int* AllocIntVector(long lo, long hi);
char* AllocCharVector(long lo, long hi);

double** AllocDoubleMatrix(long rl, long rh, long cl, long ch);
complexd** AllocComplexMatrix(long rl, long rh, long cl, long ch);
int** AllocIntMatrix(long rl, long rh, long cl, long ch);

double*** AllocDouble3Tensor(long rl, long rh, long cl, long ch, long dl, long dh);
complexd*** AllocComplex3Tensor(long rl, long rh, long cl, long ch, long dl, long dh);

void FreeFloatVector(float* v, long lo, long hi);
void FreeDoubleVector(double* v, long lo, long hi);
void FreeComplexVector(complexd* v, long lo, long hi);
void FreeIntVector(int* v, long lo, long hi);
void FreeCharVector(char* v, long lo, long hi);

void FreeDoubleMatrix(double** m, long rl, long rh, long cl, long ch);
void FreeComplexMatrix(complexd** m, long rl, long rh, long cl, long ch);
void FreeIntMatrix(int** m, long rl, long rh, long cl, long ch);

void FreeDouble3Tensor(double*** t, long rl, long rh, long cl, long ch, long dl, long dh);
void FreeComplex3Tensor(complexd*** t, long rl, long rh, long cl, long ch, long dl, long dh);
