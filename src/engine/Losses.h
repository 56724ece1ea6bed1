// Loss models of the structure and its surroundings, and the scalings of
// results to a prescribed input power.
//
// - Series impedances per metre that the solver run adds to the matrix
//   diagonal: a round conductor with skin effect (SkinEffectImpedance) and
//   the same conductor inside a dielectric coating (CoatingImpedance).
// - The attenuation function of real ground (AttenuationFunction), used by
//   the real-ground near fields, and the transition function of the uniform
//   theory of diffraction built on it (UtdTransitionFunction).
// - The real ground's factor (inverse refractive index), on which the
//   real-ground far field, near field and incident wave build.
// - The soil's surface impedance and the loss terms of bases close above
//   real ground, with and without a screen of radial wires.
// - The scalings of currents, far fields and near fields to
//   the InputPower of the settings block.
//
// Everything here is a pure function of its arguments except where a comment
// names a setting it reads (RunFrequency, InputPower); nothing keeps state.
#pragma once

#include <cstdint>
#include <optional>

#include "model/Complex.h"

struct AppSettingsBlock;

// Internal series impedance per metre (ohms per metre) of a round conductor
// of resistivity rho (ohm metres) and radius a (metres) at frequency f (Hz),
// from the ratio of the Kelvin functions; a resistivity of exactly 0 (a
// perfect conductor) gives 0. Tends to rho / (pi a^2) at low frequency and
// to (1 + j) sqrt(f rho mu0 / (4 pi)) / a at high frequency.
complexd SkinEffectImpedance(double f, double rho, double a);

// Series impedance per metre of a conductor of radius a with the inner
// impedance per metre zi, inside a coating of relative permittivity epsR,
// relative permeability muR and thickness t (metres). A thickness of exactly
// 0 returns zi unchanged; zi of exactly 0 gives the purely reactive
// impedance of the coating alone.
complexd CoatingImpedance(double f, complexd zi, double epsR, double muR, double t, double a);

// The real-ground attenuation function of the numerical distance w:
// 1 - j sqrt(pi w) exp(-w) erfc(j sqrt(w)), principal square root.
complexd AttenuationFunction(complexd w);

// Transition function of the uniform theory of diffraction at real x:
// 1 - AttenuationFunction(-j x), that is
// 2 j sqrt(x) e^(jx) times the integral of e^(-j t^2) from sqrt(x) to
// infinity. 0 at x = 0, tends to 1 + j / (2x) for large x.
complexd UtdTransitionFunction(double x);

// The real ground's factor u = 1 / (its complex refractive index relative to
// the medium), from the settings MediumEpsR, MediumMuR, GroundEpsR, GroundMuR,
// GroundConductivity and RunFrequency:
// sqrt(MediumEpsR GroundMuR / (GroundEpsR MediumMuR)) /
// sqrt(1 - j GroundConductivity / (2 pi RunFrequency GroundEpsR eps0)).
complexd RealGroundFactor();

// Surface impedance (ohms) of soil of conductivity sigma (S/m) and relative
// permittivity epsG at the wave number k: 120 pi / sqrt(epsG - j 120 pi sigma / k).
complexd GroundSurfaceImpedance(double k, double sigma, double epsG);

// Impedance (ohms) to add to the diagonal element of a basis whose peak lies
// at height h above real ground of surface impedance zs, with the vertical
// projection L of the basis's length and the wire radius a. A height of 0 or
// below stands for a ground contact: zs ln(pi / (k a)) / (2 pi).
// The caller keeps 0 < h < pi / k for a raised basis.
complexd NearGroundLossTerm(complexd zs, double k, double h, double L, double a);

// The same inside a ground screen of radialCount radials of length
// radialLength and wire radius radialRadius, in parallel with the soil
// (reads the RunFrequency of EngineSettings). The radial length is taken within
// [a, pi / k].
complexd RadialScreenLossTerm(complexd zs, double k, double h, double L, double a,
                              double radialCount, double radialLength, double radialRadius);

// Factor that brings results of the input power p to the InputPower of
// `settings`: sqrt(InputPower / p). None where p is not a positive number (0
// where no source's resistance carries a digit, below 0 in an active model):
// such results cannot be brought to a set power, and a factor of 1 would
// pass them for scaled ones.
std::optional<double> InputPowerScale(double p, const AppSettingsBlock& settings);
