// The body records of the XY chart plots other than the pattern cut
// (files/PlotRecords.h): curves, near-field lines and the far- and near-field
// sweeps, each read whole into a value. Their values and writers are those of
// files/PlotRecords.h, which the main program writes them with too.
//
// Layouts (little-endian, field by field, complex = two f64, real first):
//   complex curve: u16 n, n x {f64 x, complex y}, i32 frequency unit, i32 length unit
//   real curve:    u16 n, n x {f64 x, f64 y}, the two unit indices
//   near-field line: f64 frequency, eps_r, mu_r; i32 line axis; f64 first and
//       second fixed coordinate, start, step, stop; u16 n; n x three complex
//       components; the two unit indices
//   far-field sweep: f64 eps_r, mu_r, distance, phi, theta; u16 n;
//       n x {f64 frequency, complex E-phi, complex E-theta}; the unit indices
//   near-field sweep: f64 eps_r, mu_r, three coordinates; u16 n;
//       n x {f64 frequency, three complex components}; the unit indices
//
// Readers check every read and refuse a point count the rest of the file
// cannot hold and a number that is not finite (PlotRecordError); writers take the point count from
// the first holder and require the others (and the x values) to match.
#pragma once

#include "files/PlotRecords.h"

#include <cstdint>
#include <vector>

struct ComplexCurveRecord {
    std::vector<double> XValues;
    Matrix Values;
    std::int32_t FrequencyUnit = 0;
    std::int32_t LengthUnit = 0;
};

struct RealCurveRecord {
    std::vector<double> XValues;
    Matrixd Values;
    std::int32_t FrequencyUnit = 0;
    std::int32_t LengthUnit = 0;
};

ComplexCurveRecord ReadComplexCurve(platform::BinaryReader& in);
RealCurveRecord ReadRealCurve(platform::BinaryReader& in);
NearFieldLineRecord ReadNearFieldLine(platform::BinaryReader& in);
FarFieldSweepRecord ReadFarFieldSweep(platform::BinaryReader& in);
NearFieldSweepRecord ReadNearFieldSweep(platform::BinaryReader& in);
