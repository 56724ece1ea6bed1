// Electric and magnetic near fields of a solved structure at one point.
//
// NearEPoint and NearHPoint integrate every half basis of the current vector
// with the midpoint rule and give the Cartesian components in volts and
// amperes per metre. Over a finite slab they hand the whole computation to
// NearESlabPoint and NearHSlabPoint.
//
// Half bases: wire basis i of a wire with parameter step D is the rising half
// [t0 + iD, t0 + (i + 1)D] (half sign s = +1) and the falling half
// [t0 + (i + 1)D, t0 + (i + 2)D] (s = -1), both with peak index m = i + 1; the
// integrands rebuild the ramp as L(t) = 1 + s (t/D - m), its derivative as
// L' = s / D. A junction or ground-contact half at a wire's end is a rising
// half peaking at N + 1 over [t1 - D, t1], at its start a falling half
// peaking at 0 over [t0, t0 + D].
//
// Every integrand uses the thin-wire distance
// R = sqrt(|r_o - r'|^2 + (0.1 a)^2) with the wire's equivalent radius a, so
// a point on a wire's axis gives finite values. d = r_o - r' is the offset
// from the source point to the observation point and G = exp(-jkR) / R.
//
// The integrands take no context: they read the wire, the half and the point
// from NearFieldParams (the electric part E, the magnetic part H, independent
// of each other), which the Set...Constants routines and the drivers fill.
// The block is per thread.
#pragma once

#include <cstdint>

#include "engine/Quadrature.h"
#include "model/Complex.h"

struct AppSettingsBlock;
class Wire;
class WireList;
class ConnectList;
class GNDConnectList;

struct NearEParamsBlock {
    const Wire* CurrentWire = nullptr;  // wire whose half basis is integrated
    std::uint16_t PeakIndex = 0;        // m: the ramp is 1 at t = m D
    std::int32_t HalfSign = 1;          // +1 rising half, -1 falling half
    double WaveNumber = 0.0;            // copy of the settings' WaveNumber
    double WaveNumberSquared = 0.0;
    double ObservationPoint[3] = {};  // metres
    double TwiceGroundZ = 0.0;        // 2 GroundZ (perfect ground, substrate)
    complexd GroundFactor{0.0, 0.0};  // u of real ground
    // Integrands of the run's environment. Null: NearEPoint takes
    // NearEIntegrandsFor(EnvironmentKind).
    Integrand NearEIntegrandX = nullptr;
    Integrand NearEIntegrandY = nullptr;
    Integrand NearEIntegrandZ = nullptr;
};

struct NearHParamsBlock {
    const Wire* CurrentWire = nullptr;
    std::uint16_t PeakIndex = 0;
    std::int32_t HalfSign = 1;
    double WaveNumber = 0.0;
    double ObservationPoint[3] = {};
    double TwiceGroundZ = 0.0;
    complexd GroundFactor{0.0, 0.0};
    // Null: NearHPoint takes NearHIntegrandsFor(EnvironmentKind).
    Integrand NearHIntegrandX = nullptr;
    Integrand NearHIntegrandY = nullptr;
    Integrand NearHIntegrandZ = nullptr;
};

struct NearFieldParamsBlock {
    NearEParamsBlock E;
    NearHParamsBlock H;
};

// Every thread starts with the start-up values above.
extern thread_local constinit NearFieldParamsBlock NearFieldParams;

struct IntegrandTriple {
    Integrand x;
    Integrand y;
    Integrand z;
};

// The integrands of an environment: 0 free space, 2 real ground, any other
// (1 perfect ground, 3 substrate) the perfect-ground family.
IntegrandTriple NearEIntegrandsFor(std::int32_t environmentKind);
IntegrandTriple NearHIntegrandsFor(std::int32_t environmentKind);

// ---- Electric field ----

// Fills the electric part of NearFieldParams for the environment and returns
// the prefactors: c1 = j / (4 pi w eps) (real ground: j w mu / (4 pi));
// for the substrate also c2 = j (1 - 1/HostEpsR) w mu GroundZ / (4 pi), the
// factor of the surface charge term (otherwise c2 is left alone).
void SetNearEConstants(complexd& c1, complexd& c2);

// Free space: G (L' d_c / R (1/R + jk) - k^2 L T_c).
complexd NearEFreeSpaceX(double t);
complexd NearEFreeSpaceY(double t);
complexd NearEFreeSpaceZ(double t);
// Perfect ground at GroundZ: the free-space value plus the image's.
complexd NearEPecGroundX(double t);
complexd NearEPecGroundY(double t);
complexd NearEPecGroundZ(double t);
// Real ground at z = 0: far-zone direct and reflected rays with the
// surface-wave attenuation.
complexd NearERealGroundX(double t);
complexd NearERealGroundY(double t);
complexd NearERealGroundZ(double t);
// Charge of the half basis times the free-space kernel: L' G.
complexd NearEChargeTerm(double t);

// Electric field at (x, y, z) of the currents (one per unknown, in the order
// of the current vector).
void NearEPoint(const WireList& wires, const ConnectList& junctions, const GNDConnectList& contacts,
                const complexd* currents, double x, double y, double z, complexd& ex, complexd& ey,
                complexd& ez, const AppSettingsBlock& settings);

// ---- Magnetic field ----

// Fills the magnetic part of NearFieldParams and returns the prefactors:
// c1 = 1 / (4 pi) (real ground: j k / (4 pi)); for the substrate also the
// real factor c2 = (1 - 1/HostEpsR) (-GroundZ) / (4 pi) of the vertical
// element term (otherwise c2 is left alone).
void SetNearHConstants(complexd& c1, double& c2);

// Free space: L (T x d) / R (1/R + jk) G, the Biot-Savart field of the
// current element.
complexd NearHFreeSpaceX(double t);
complexd NearHFreeSpaceY(double t);
complexd NearHFreeSpaceZ(double t);
// Perfect ground: plus the image element (x, y, 2h - z) with the tangent
// (-Tx, -Ty, Tz).
complexd NearHPecGroundX(double t);
complexd NearHPecGroundY(double t);
complexd NearHPecGroundZ(double t);
// Real ground at z = 0, far-zone form.
complexd NearHRealGroundX(double t);
complexd NearHRealGroundY(double t);
complexd NearHRealGroundZ(double t);
// Field of a z-directed element of strength L': (z^ x d) / R (1/R + jk) G.
complexd NearHVerticalTermX(double t);
complexd NearHVerticalTermY(double t);

// Magnetic field at (x, y, z).
void NearHPoint(const WireList& wires, const ConnectList& junctions, const GNDConnectList& contacts,
                const complexd* currents, double x, double y, double z, complexd& hx, complexd& hy,
                complexd& hz, const AppSettingsBlock& settings);
