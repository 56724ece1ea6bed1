// Circuit formulas of the L, PI and T matching networks: the lossless designs
// and the evaluation of a designed network with lossy components.
//
// Element values:
// - a series element is its reactance X in ohms; X >= 0 is an inductor
//   (quality factor QL), X < 0 a capacitor (QC); with losses its impedance is
//   |X|/Q + jX, so a series X of 0 is a plain connection;
// - a shunt element is its inverse reactance B = 1/X in siemens; B > 0 is an
//   inductor (QL), B < 0 a capacitor (QC), B = 0 means no shunt element; with
//   losses its impedance is 1/(|B| Q) + j/B, that is |X|/Q + jX again.
// A quality factor of 0 or below is taken as an ideal, lossless component.
//
// The flag h of the designs selects low-pass (h = 0: series inductors, shunt
// capacitors) or high-pass (h != 0: series capacitors, shunt inductors).
//
// Every design matches the load ZL to the complex conjugate of the source
// impedance Zs. All functions are pure: they work on their arguments only and
// may be called from any thread.
#pragma once

#include "model/Complex.h"

#include <cstdint>

// The larger and the smaller of two reals.
double LargerOf(double a, double b);
double SmallerOf(double a, double b);

// Lossless L network from Zs to ZL. When Re Zs <= Re ZL the shunt element lies
// across the load, otherwise across the source side. Writes the series
// reactance X and the shunt inverse reactance B; returns the network's Q.
double LNetworkDesign(std::uint8_t h, complexd Zs, complexd ZL, double& X, double& B);

// Lossless PI network (shunt, series, shunt) built from two L sections around
// a virtual resistance below both resistances, for a network Q of at least
// `minimumQ`. Writes the input shunt Bin, the series X and the load shunt
// Bload; returns the larger Q of the two sections.
double PiNetworkDesign(std::uint8_t h, complexd Zs, complexd ZL, double minimumQ, double& Bin,
                       double& X, double& Bload);

// Lossless T network (series, shunt, series) built from two L sections around
// a virtual resistance above both resistances. Writes the input series Xin,
// the shunt B and the load series Xload; returns the larger Q of the sections.
double TNetworkDesign(std::uint8_t h, complexd Zs, complexd ZL, double minimumQ, double& Xin,
                      double& B, double& Xload);

// Input impedance of a series X followed by a shunt B across the load ZL:
// Zser(X) + (ZL parallel Zsh(B)), or Zser(X) + ZL when B = 0.
complexd LNetworkLoadShuntImpedance(double X, double B, double QL, double QC, complexd ZL);

// Input impedance of a shunt B at the input of a series X into ZL:
// (Zser(X) + ZL) parallel Zsh(B).
complexd LNetworkInputShuntImpedance(double X, double B, double QL, double QC, complexd ZL);

// Input impedance of the PI network: input shunt Bin, series X, load shunt Bload.
complexd PiNetworkImpedance(double Bin, double X, double Bload, double QL, double QC, complexd ZL);

// Input impedance of the T network: input series Xin, shunt B, load series Xload.
complexd TNetworkImpedance(double Xin, double B, double Xload, double QL, double QC, complexd ZL);

// Two-port admittances of a lone series element: y11 = 1/Zser(X), y12 = -y11.
void SeriesElementAdmittances(double X, double QL, double QC, complexd& y11, complexd& y12);

// Two-port admittances of a shunt B at port 1 and a series X between the
// ports: y11 = 1/Zser(X) + 1/Zsh(B), y12 = -1/Zser(X).
void LNetworkAdmittances(double X, double B, double QL, double QC, complexd& y11, complexd& y12);

// The same network with the element arguments in the order shunt, series.
void ShuntSeriesAdmittances(double B, double X, double QL, double QC, complexd& y11, complexd& y12);

// Two-port admittances of the T network series X1, shunt B, series X3.
void TNetworkAdmittances(double X1, double B, double X3, double QL, double QC, complexd& y11,
                         complexd& y12);

// Power entering a network of input impedance Zin over the power delivered
// into its load ZL, from the admittances (y11, y12) of the part between the
// input and the load terminals (1 for a lossless network). A series path of
// zero impedance (infinite admittances) ties both ports to the same voltage.
double NetworkPowerRatio(complexd Zin, complexd ZL, complexd y11, complexd y12);
