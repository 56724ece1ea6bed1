// Incident plane-wave excitation: polarisation, the per-frequency parameter
// block and the incident-field integrands of the four environments.
//
// The wave arrives from the direction d = (sin theta cos phi,
// sin theta sin phi, cos theta) (d points from the origin towards where the
// wave comes from) and travels along -d, so its phase at a point P is
// exp(j k d . P). Its field is split into components along theta^ =
// (cos theta cos phi, cos theta sin phi, -sin theta) and phi^ =
// (-sin phi, cos phi, 0).
//
// The integrands take the wire parameter t and return the incident field at
// the point of IncidentParams.IntegrandWire at t dotted with the wire's
// derivative dP/dt there; integrated over t they give the tangential field
// integrated along a piece of wire. They read everything else from
// IncidentParams, which SetIncidentWave fills once per frequency. The block
// is per thread.
#pragma once

#include <cstdint>

#include "engine/Quadrature.h"
#include "model/Complex.h"

class Wire;

struct IncidentParamsBlock {
    const Wire* IntegrandWire = nullptr;  // wire along which the integrand is evaluated
    double WaveK = 0.0;                   // wave number of the phase terms
    double PlaneZ = 0.0;                  // z of the ground plane (copy of GroundZ)
    double SlabKz = 0.0;                  // normal wave number inside the slab (substrate)
    complexd ReflV{0.0, 0.0};             // real ground: reflection of the theta part
    complexd ReflH{0.0, 0.0};             // real ground: reflection of the phi part
    double DirZ = 0.0;                    // cos theta
    double DirX = 0.0;                    // cos phi sin theta
    double DirY = 0.0;                    // sin phi sin theta
    // Field terms; their meaning depends on the environment (see SetIncidentWave).
    complexd FieldTerm1{0.0, 0.0};
    complexd FieldTerm2{0.0, 0.0};
    complexd FieldTerm3{0.0, 0.0};
    complexd FieldTerm4{0.0, 0.0};
    complexd FieldTerm5{0.0, 0.0};
    // Integrand of the run's environment. Null: the excitation takes
    // IncidentIntegrandFor(EnvironmentKind).
    Integrand IncidentIntegrand = nullptr;
};

extern thread_local constinit IncidentParamsBlock IncidentParams;

// Components of a wave of major amplitude `eMajor` (V/m), axial ratio
// `axialRatio` (0 linear; the sign gives the sense of rotation), tilt `gamma`
// and phase reference `delta` (radians) along phi^ and theta^.
void PolarizationEllipse(double eMajor, double axialRatio, double gamma, double delta,
                         complexd& ePhi, complexd& eTheta);

// Fills IncidentParams for a wave from the direction phi, theta (radians)
// with the components ePhi, eTheta, at the current frequency and in the
// current environment (EngineSettings: EnvironmentKind, WaveNumber, GroundZ,
// RunFrequency, the ground and medium constants).
void SetIncidentWave(double phi, double theta, complexd ePhi, complexd eTheta);

// Incident field along the wire, by environment: free space, perfect ground
// at PlaneZ, real ground at z = 0 (Fresnel reflection), infinite grounded
// dielectric slab (top face at z = 0, grounded bottom face at PlaneZ).
complexd IncidentFieldFreeSpace(double t);
complexd IncidentFieldPecGround(double t);
complexd IncidentFieldRealGround(double t);
complexd IncidentFieldSubstrate(double t);

// The integrand of an environment: 0 free space, 1 perfect ground, 2 real
// ground, any other value the substrate.
Integrand IncidentIntegrandFor(std::int32_t environmentKind);
