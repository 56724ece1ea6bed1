// Which power of the sphere a far-field record carries, and how precise it
// is: the figures formed from the radiated power are formed from the power
// with the smaller error of those the run has, input minus loss or the
// sphere's, and show the digits that error leaves.
#pragma once

#include "model/Complex.h"

#include <cstdint>

// The error of IntegrateFarFieldPower over the grid `ePhi`, `eTheta`
// (arguments as for SphereIntegrationError, engine/InputJudgement.h), for
// the digits a figure formed from it shows: the difference from twice the
// steps that SphereIntegrationError takes as its bound is about three times
// the error of the finer grid (errors e and 4 e with steps h and 2 h); at
// least the trapezoidal rule's own (phiStep^2 + thetaStep^2) / 12 of the
// integral. The whole integral where fewer than three rows or columns are
// left.
double SphereIntegralError(const complexd* const* ePhi, const complexd* const* eTheta,
                           std::uint16_t phiCount, std::uint16_t thetaCount, double phiStep,
                           double thetaStart, double thetaStep, double integral);

// Whether input minus loss `radiated` (W) rounds by `rounding` (W) more than
// the sphere quadrature converges (kSphereTolerance of it).
bool CircuitRoundedPastSphere(double rounding, double radiated);

// Whether the far-field record of a model whose radiated power is input
// minus loss carries the sphere quadrature's power as its average density:
// where the radiated power is the sphere's (`fromSphere`: input minus loss
// is no radiated power, or the input power is none) and the output grid
// does not resolve the pattern (`outputResolves`); and where the far field
// is exact (`exactSphere`: free space, a perfect ground) and the judging
// sphere resolves the pattern (`sphereResolves`), whenever the radiated
// power is the sphere's or input minus loss `radiated` (W) rounds by its
// `rounding` (W) more than the quadrature converges
// (CircuitRoundedPastSphere), whatever the output grid. The quadrature
// converges far closer than an output grid's integral: a short dipole's
// directivity reads its 1.761 dBi from it on every grid, where input minus
// loss near its bound gave "2". The far-field step writes the record so,
// and the views read it so.
bool RecordTakesQuadrature(bool fromSphere, bool outputResolves, bool exactSphere,
                           bool sphereResolves, double rounding, double radiated);
