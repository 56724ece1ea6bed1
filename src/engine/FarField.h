// Radiated far field of a solved structure in one direction.
//
// FarFieldPoint integrates every basis function of the current vector with
// the environment's far-field integrand and gives E-phi and E-theta in volts
// per metre at the settings' FarFieldDistance, with the phase referred to
// their FarFieldOrigin:
//   E = -j w mu / (4 pi R) exp(-jk (R + r^ . r0)) sum over bases of
//       I times the integral of (T . e) L(t) exp(jk r^ . r'(t)) dt,
// e = phi^ or theta^, plus the image or reflected ray of a ground and the
// charge term of an infinite substrate. Over a finite slab the whole
// computation is handed to FarFieldSlabPoint.
//
// Basis functions: wire basis i (i = 0 .. N-1) of a wire with parameter step
// D spans [t0 + iD, t0 + (i + 2)D] with the ramp L(t) = 1 - |t/D - (i + 1)|
// (peak index i + 1). A junction or ground-contact basis is a half basis at a
// wire end: at the start over [t0, t0 + D] with peak index 0, at the end over
// [t1 - D, t1] with peak index N + 1.
//
// The integrands take no context: they read the wire, the peak index and the
// direction from FarFieldParams, which SetFarFieldDirection and
// FarFieldPoint fill. The block is per thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Quadrature.h"
#include "model/Complex.h"

struct AppSettingsBlock;
class Wire;
class WireList;
class ConnectList;
class GNDConnectList;

struct FarFieldParamsBlock {
    const Wire* CurrentWire = nullptr;  // wire whose basis is being integrated
    std::uint16_t PeakIndex = 0;        // m: the ramp is 1 at t = m D
    double WaveNumber = 0.0;            // copy of the settings' WaveNumber
    double SinPhi = 0.0;
    double CosPhi = 0.0;
    double SinTheta = 0.0;
    double CosTheta = 0.0;
    double Ux = 0.0;  // cos phi sin theta: x of the unit vector to the observer
    double CosPhiCosTheta = 0.0;
    double Uy = 0.0;  // sin phi sin theta: y of the unit vector (z is cos theta)
    double SinPhiCosTheta = 0.0;
    double GroundZ = 0.0;    // copy of the settings' GroundZ
    complexd Rv{1.0, 0.0};   // reflection coefficient, vertical polarisation
    complexd Rh{-1.0, 0.0};  // reflection coefficient, horizontal polarisation
    // Two-valued integrand of the run's environment (outputs feed E-phi and
    // E-theta). Null: FarFieldPoint takes FarFieldIntegrandFor(EnvironmentKind).
    PairIntegrand FarFieldIntegrand = nullptr;
};

// Every thread starts with the start-up values above.
extern thread_local constinit FarFieldParamsBlock FarFieldParams;

// The integrand of an environment: 0 free space, 1 perfect ground, 2 real
// ground, 3 substrate (radiating as over its ground plane).
PairIntegrand FarFieldIntegrandFor(std::int32_t environmentKind);

// The height of the plane the far field of `settings`' environment mirrors
// the currents about: the ground plane's (GroundZ) over a perfect ground and
// under an infinite substrate (which radiates as over its ground plane), 0
// over a real ground (its reflected rays), and in free space (no image).
double FarFieldImagePlaneZ(const AppSettingsBlock& settings);

// Fills FarFieldParams for the direction phi, theta (radians) and returns
// the prefactor p = j w mu / (4 pi R) exp(-jk (r^ . r0 + R)); for the
// substrate also q = (1 / HostEpsR - 1) GroundZ sin(theta) p, the factor of
// the charge term (otherwise q is left alone). Over real ground it computes
// the Fresnel reflection coefficients Rv and Rh of the direction.
void SetFarFieldDirection(complexd& p, complexd& q, double phi, double theta);

// Integrands at parameter t of the current wire: `ePhi` feeds E-phi,
// `eTheta` E-theta.
void FarFieldFreeSpace(double t, complexd& ePhi, complexd& eTheta);
void FarFieldPecGround(double t, complexd& ePhi, complexd& eTheta);
void FarFieldRealGround(double t, complexd& ePhi, complexd& eTheta);

// Charge of the basis (derivative of the ramp) times the phase exp(jk r^ . r').
complexd FarFieldCharge(double t);

// The far field of the currents (complexd, one per unknown in the order of
// the current vector) in the direction phi, theta (radians): a
// FarFieldPattern of the currents in that one direction, so a grid of
// FarFieldPattern::Point values equals FarFieldPoint's bit for bit.
void FarFieldPoint(const WireList& wires, const ConnectList& junctions,
                   const GNDConnectList& contacts, const complexd* currents, double phi,
                   double theta, complexd& ePhi, complexd& eTheta,
                   const AppSettingsBlock& settings);

// The same far field summed basis by basis: each basis integrated with the
// environment's integrand by Simpson's rule, times its current (with the
// substrate's charge term, or handed to FarFieldSlabPoint over a finite
// slab). The plain reference of FarFieldPattern, and its path where it does
// not regroup.
void FarFieldPointPerBasis(const WireList& wires, const ConnectList& junctions,
                           const GNDConnectList& contacts, const complexd* currents, double phi,
                           double theta, complexd& ePhi, complexd& eTheta,
                           const AppSettingsBlock& settings);

// The far field of one current vector in many directions (a far-field grid):
// FarFieldPointPerBasis's sums regrouped by sample point. The Simpson samples
// of every basis, with their weights, ramps and currents, are gathered once,
// so a direction costs one phase factor per sample; along a straight wire the
// samples are equally spaced and the phase grows by one step from sample to
// sample, so the factors follow by complex products (in interleaved chains
// that vectorise). The values equal the per-basis sums to rounding (a few
// units in the last place times the number of samples on a wire). Free space, perfect and real
// ground are summed this way, and an infinite substrate as its ground plane with the surface charge
// added per basis; a finite slab and a replaced
// FarFieldParams.FarFieldIntegrand go through FarFieldPointPerBasis.
// Point may be called from several threads at once.
class FarFieldPattern {
public:
    // Reads the environment from `settings` and the integrand from
    // FarFieldParams as FarFieldPoint does; the wires, junctions, contacts,
    // currents and settings must stay while the pattern is used.
    FarFieldPattern(const WireList& wires, const ConnectList& junctions,
                    const GNDConnectList& contacts, const complexd* currents,
                    const AppSettingsBlock& settings);

    void Point(double phi, double theta, complexd& ePhi, complexd& eTheta) const;

private:
    struct Sample {
        double x, y, z;
        double tx, ty, tz;
        complexd weight;  // current times Simpson weight times ramp
    };
    // Consecutive samples: equally spaced on a straight wire (one tangent,
    // phases by recurrence) or each with its own phase.
    struct Run {
        std::size_t first, count;
        bool straight;
    };
    enum class Mode { FreeSpace, PecGround, RealGround, PerPoint };

    const WireList& wires_;
    const ConnectList& junctions_;
    const GNDConnectList& contacts_;
    const complexd* currents_;
    const AppSettingsBlock& settings_;
    Mode mode_;
    std::vector<Sample> samples_;
    std::vector<Run> runs_;
    // The samples' weights again, real and imaginary parts apart, for the
    // vectorised sums along straight runs.
    std::vector<double> weightRe_, weightIm_;
};
