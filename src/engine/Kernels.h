// Kernel parameter block and the integrands of the impedance elements.
//
// An element function fills `KernelParams` before each integral; the
// integrands below read it and evaluate the source wire at the integration
// parameter t. The block is per thread, so element computations on different
// threads never share it; on one thread only one element runs at a time.
#pragma once

#include <cmath>

#include "model/Complex.h"

class Wire;

// Points are given in the frame of the source wire: relative to its point at
// T0, the wire's anchor (see ImpedanceElements.cpp), so that no distance is
// formed by subtracting coordinates far from the origin.
struct KernelParamsBlock {
    const Wire* SourceWire = nullptr;   // wire carrying the source half being integrated
    double ObservationPoint[3] = {};    // test point minus the source wire's anchor, metres
    double TestVector[3] = {};          // parameter step times dP/dt at the test point (signed)
    double CurrentSlope = 0.0;          // A of the current factor A t + B
    double CurrentOffset = 0.0;         // B of the current factor A t + B
    double ChargeTerm = 0.0;            // C, scalar-potential coefficient
    double StaticCoefficient = 0.0;     // K, coefficient of the subtracted static term
    double TangentLengthSquared = 0.0;  // |dP/dt|^2 at the singular point
    double SingularParameter = 0.0;     // wire parameter of the singular point
    double SingularOffset[3] = {};      // ObservationPoint minus the singular point
    double RadiusSquared = 0.0;         // squared equivalent radius used in every distance
    double MinusWaveNumber = 0.0;       // -k
    double TwiceGroundZ = 0.0;          // 2 GroundZ (2 (GroundZ - anchor z) while an element runs)
    complexd GroundFactor{0.0, 0.0};    // 1 / sqrt(complex relative ground permittivity), or 0
    double TwiceAnchorZ = 0.0;          // 2 z of the source wire's anchor (the real-ground image)
};

// Every thread starts with the values InitEngineConstants gives.
extern thread_local constinit KernelParamsBlock KernelParams;

// (cos x, sin x)
inline complexd ExpJ(double x) { return {std::cos(x), std::sin(x)}; }

// Copies -WaveNumber, 2 GroundZ and GroundFactor from the settings into
// KernelParams and returns EfiePrefactor.
complexd SetKernelConstants();

// Gives the complex members of the engine's parameter blocks their start
// values (for the calling thread).
void InitEngineConstants();

// Integrand of a source half in free space: (n / R) e^(-jkR) with the reduced
// distance R = sqrt(|P_obs - P(t)|^2 + a^2) and n = (s . T)(A t + B) + C.
// P(t) is taken in the source wire's frame, as the chord from its anchor
// (Wire::ChordTangentAt from T0).
complexd KernelFreeSpace(double t);

// KernelFreeSpace minus the static term K / R0, R0 measured along the
// straight tangent line at the singular point. The distance to the source
// point is formed as SingularOffset plus the source wire's chord from the
// source point to the singular point (Wire::ChordTangentAt), both from
// parameter differences: near the singular point it keeps its relative
// precision, as R0 does, and the subtracted difference holds no rounding of
// the coordinates.
complexd KernelSelfSubtracted(double t);

// Image of the source in a perfectly conducting plane z = GroundZ.
complexd KernelPecImage(double t);

// Image over real ground at z = 0, weighted by the reflection coefficients
// built from GroundFactor.
complexd KernelReflectionImage(double t);

// Closed-form integral of the subtracted static term over x radii along the
// wire: exact thin-wire form when the ExactKernel setting is on, else
// ln(x + sqrt(x^2 + 2)).
double StaticKernelIntegral(double x);
