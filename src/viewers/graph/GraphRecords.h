// The body records of the XY chart plots other than the pattern cut
// (files/PlotRecords.h): curves, near-field lines and the far- and near-field
// sweeps, each read whole into a value and written back from one.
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

struct NearFieldLineRecord {
    double Frequency = 0.0;
    double EpsR = 1.0;
    double MuR = 1.0;
    std::int32_t LineAxis = 0;
    double Coordinate1 = 0.0;
    double Coordinate2 = 0.0;
    double LineStart = 0.0;
    double LineStep = 0.0;
    double LineStop = 0.0;
    Matrix Component1;
    Matrix Component2;
    Matrix Component3;
    std::int32_t FrequencyUnit = 0;
    std::int32_t LengthUnit = 0;
};

struct FarFieldSweepRecord {
    double EpsR = 1.0;
    double MuR = 1.0;
    double Distance = 0.0;
    double Phi = 0.0;
    double Theta = 0.0;
    std::vector<double> XValues;
    Matrix EphiValues;
    Matrix EthetaValues;
    std::int32_t FrequencyUnit = 0;
    std::int32_t LengthUnit = 0;
};

struct NearFieldSweepRecord {
    double EpsR = 1.0;
    double MuR = 1.0;
    double Coordinate1 = 0.0;
    double Coordinate2 = 0.0;
    double Coordinate3 = 0.0;
    std::vector<double> XValues;
    Matrix Component1;
    Matrix Component2;
    Matrix Component3;
    std::int32_t FrequencyUnit = 0;
    std::int32_t LengthUnit = 0;
};

ComplexCurveRecord ReadComplexCurve(platform::BinaryReader& in);
RealCurveRecord ReadRealCurve(platform::BinaryReader& in);
NearFieldLineRecord ReadNearFieldLine(platform::BinaryReader& in);
FarFieldSweepRecord ReadFarFieldSweep(platform::BinaryReader& in);
NearFieldSweepRecord ReadNearFieldSweep(platform::BinaryReader& in);

// Writers; counts that disagree throw std::invalid_argument before anything
// is written.
void WriteComplexCurve(platform::BinaryWriter& out, const std::vector<double>& xValues,
                       Matrix& values, std::int32_t frequencyUnit, std::int32_t lengthUnit);
void WriteRealCurve(platform::BinaryWriter& out, const std::vector<double>& xValues,
                    Matrixd& values, std::int32_t frequencyUnit, std::int32_t lengthUnit);
void WriteNearFieldLine(platform::BinaryWriter& out, NearFieldLineRecord& record);
void WriteFarFieldSweep(platform::BinaryWriter& out, FarFieldSweepRecord& record);
void WriteNearFieldSweep(platform::BinaryWriter& out, NearFieldSweepRecord& record);
