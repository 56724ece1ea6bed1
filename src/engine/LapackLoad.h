// The LAPACK library is loaded with one thread in every program that links
// it (engine/LapackLoad.cpp): a program whose environment does not already
// say OPENBLAS_NUM_THREADS=1 starts itself again with it, before any
// library's constructor has run. The engine's link options pull the start
// code into every executable (velmor_lapack_load_anchor), whether or not it
// calls the library itself.
#pragma once

extern "C" int velmor_lapack_load_anchor;
