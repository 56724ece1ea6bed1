// Impedance-matrix elements between basis functions on thin wires.
//
// A basis is handed over as halves, each the triple (wire, half flag,
// parametric segment index). Flag 1 is a rising half (current peak at the end
// of its parametric segment), flag 0 a falling half (peak at its start). The
// current runs along the first half towards the shared peak and along the
// second half away from it. A wire basis i of wire w is (w, 1, i) with
// (w, 0, i + 1).
//
// Every routine returns one element (test basis, source basis), already
// multiplied by EfiePrefactor. They read the run settings (WaveNumber,
// InteractionDistance, QuadTolerance, ExactKernel, EfiePrefactor, GroundZ,
// GroundFactor, EnvironmentKind, RealGroundModel) and work through the
// calling thread's KernelParams block.
#pragma once

#include <cstdint>

#include "model/Complex.h"

class Wire;

// Free-space element between test halves (W1, e1, m1), (W2, e2, m2) and
// source halves (S1, f1, q1), (S2, f2, q2). Source segments lying on a test
// half's own segment get the static singularity subtracted and added back in
// closed form.
complexd ZElement(const Wire* W1, std::int32_t e1, std::uint16_t m1, const Wire* W2,
                  std::int32_t e2, std::uint16_t m2, const Wire* S1, std::int32_t f1,
                  std::uint16_t q1, const Wire* S2, std::int32_t f2, std::uint16_t q2);

// Contribution of the source basis's image below the ground plane to the
// same element (perfect-ground image at z = GroundZ, or the reflection-
// weighted image over real ground with the reflection-coefficient model).
complexd ZElementImage(const Wire* W1, std::int32_t e1, std::uint16_t m1, const Wire* W2,
                       std::int32_t e2, std::uint16_t m2, const Wire* S1, std::int32_t f1,
                       std::uint16_t q1, const Wire* S2, std::int32_t f2, std::uint16_t q2);

// Ground-connection elements. A ground half is the one end half of a wire
// touching the ground: (w, 1, N) at the wire's end, (w, 0, 0) at its start;
// it is completed by its mirror image in the ground plane, and each routine
// includes the image terms itself.

// Test basis: the ground half (G, g, i); source: a wire or connection basis.
complexd ZElementGndTest(const Wire* G, std::int32_t g, std::uint16_t i, const Wire* S1,
                         std::int32_t f1, std::uint16_t q1, const Wire* S2, std::int32_t f2,
                         std::uint16_t q2);

// Test: a wire or connection basis; source: the ground half (G, g, i).
complexd ZElementGndSource(const Wire* T1, std::int32_t e1, std::uint16_t m1, const Wire* T2,
                           std::int32_t e2, std::uint16_t m2, const Wire* G, std::int32_t g,
                           std::uint16_t i);

// Test: ground half (G1, g1, i1); source: ground half (G2, g2, i2).
complexd ZElementGndGnd(const Wire* G1, std::int32_t g1, std::uint16_t i1, const Wire* G2,
                        std::int32_t g2, std::uint16_t i2);

// Free-space elements of the wire bases s0 .. s1 - 1 of `test` against every
// wire basis of `source` (the same wire or another): ZElement(test, 1, s,
// test, 0, s + 1, source, 1, j, source, 0, j + 1) to the last bit, written to
// out[(s - s0) * source.N + j]. The kernel is evaluated once per test point,
// source segment and node, and shared by the terms that meet there.
void ZElementWireRows(const Wire& test, std::uint16_t s0, std::uint16_t s1, const Wire& source,
                      complexd* out);

// The same rows of ZElementImage (the image in the ground), to the last bit;
// over the perfect-ground image the kernel values are shared in the same way.
void ZElementImageWireRows(const Wire& test, std::uint16_t s0, std::uint16_t s1, const Wire& source,
                           complexd* out);
