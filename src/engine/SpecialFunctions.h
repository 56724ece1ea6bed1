// Small numerical functions shared by the engine and the calculators:
// complex helpers, polynomial evaluation, Kelvin functions, the complex
// error function (Faddeeva function), AWG gauge diameters and the effective
// permittivity of a flat strip on a dielectric substrate.
//
// All functions are pure: they read no settings, keep no state and may be
// called from any thread at the same time.
#pragma once

#include "model/Complex.h"

// (-re z, -im z)
complexd NegateComplex(complexd z);

// (re z, -im z)
complexd ConjugateComplex(complexd z);

// c[0] + c[1] x + ... + c[n] x^n by Horner's rule.
double EvaluatePolynomial(const double* c, int n, double x);

// The same sum with complex coefficients and a real argument.
complexd EvaluateComplexPolynomial(const complexd* c, int n, double x);

// ber|x| + j bei|x|.
complexd KelvinBerBei(double x);

// ber'(x) + j bei'(x) (odd in x).
complexd KelvinBerBeiDerivative(double x);

// w(z) = exp(-z^2) erfc(-jz), Gautschi's algorithm.
complexd ComplexErrorFunction(complexd z);

// Wire diameter in metres of the AWG gauge number n.
double AwgDiameter(double n);

// Effective relative permittivity of a strip of width u = w/h and thickness
// tau = t/h on a substrate of relative permittivity es under a medium of
// relative permittivity em.
double MicrostripEffectivePermittivity(double em, double es, double u, double tau);
