// Far and near fields of the currents over a finite grounded dielectric slab:
// the direct, slab-reflected and edge-diffracted contributions. The field
// drivers of the engine (FarFieldPoint, NearEPoint, NearHPoint) hand over to
// these when the substrate environment has a finite slab; the arguments,
// units and phase reference are those of the drivers.
#pragma once

#include "model/Complex.h"

class WireList;
class ConnectList;
class GNDConnectList;

// Far field E-phi, E-theta (volts per metre at FarFieldDistance, phase
// referred to FarFieldOrigin) in the direction phi, theta (radians).
void FarFieldSlabPoint(const WireList& wires, const ConnectList& junctions,
                       const GNDConnectList& contacts, const complexd* currents, double phi,
                       double theta, complexd& ePhi, complexd& eTheta);

// Electric field (volts per metre) at the point x, y, z (metres).
void NearESlabPoint(const WireList& wires, const ConnectList& junctions,
                    const GNDConnectList& contacts, const complexd* currents, double x, double y,
                    double z, complexd& ex, complexd& ey, complexd& ez);

// Magnetic field (amperes per metre) at the point x, y, z (metres).
void NearHSlabPoint(const WireList& wires, const ConnectList& junctions,
                    const GNDConnectList& contacts, const complexd* currents, double x, double y,
                    double z, complexd& hx, complexd& hy, complexd& hz);
