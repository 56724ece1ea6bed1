// The complex number types of the whole program.
#pragma once

#include <complex>

using complexd = std::complex<double>;  // two f64: real, imaginary
using complexf = std::complex<float>;   // two f32: element type of large matrices
