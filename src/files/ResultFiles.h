// The result files of a run: one record per frequency, appended by the
// solver steps and read back by index.
//
// The files carry no tag and no header; a file is nothing but its records,
// back to back, little-endian, and record i belongs to frequency i of
// AppSettings.Frequencies.
//
//   ComplexRecord   ("current.tmp", "Ephi.tmp", "Etheta.tmp")
//       u16 rows, u16 columns, f64 frequency, rows x columns complexd row-major
//       12 + 16 x rows x columns bytes
//   FieldGridRecord ("Efield.tmp", "Hfield.tmp")
//       u16 n1, n2, n3, f64 frequency, three component grids of
//       n1 x n2 x n3 complexd each ([i1][i2][i3], i3 fastest)
//       14 + 48 x n1 x n2 x n3 bytes
//   PowerRecord     ("Poynting.tmp")
//       seven f64: frequency, peak and average power density, phi and theta
//       of the maximum, input power, structure loss; always 56 bytes
//   GreenRecord     ("ngf.tmp")
//       u16 N, f64 frequency, the LU factors of the moment matrix row by row
//       (N x N complexd, or complexf after a single-precision solve), then N
//       i32 pivots, each the byte offset (row x element size) of the row
//       exchanged with row j at step j; then the record's origin and check:
//       u32 kGreenRecordTag, u64 origin (a fingerprint of everything the
//       matrix was made from: the solver's FactorOrigin), 2N elements of the
//       factors' precision (the solve probe's two vectors formed from the
//       matrix before its factorisation: SolveProbe::product, then
//       ::spread), and u64 the RecordHash of every byte of the record before
//       it; 30 + E x N^2 + (4 + 2E) N bytes, E = 16 or 8. A file of records
//       without the origin and check (of an older build) does not walk as
//       records of this layout and is refused.
//
// Writers append at the writer's position and throw platform::BinaryWriteError
// when a write fails or a count does not fit its field. Readers find record i
// from the start of the file by walking over the earlier records with the
// counts stored in them. They check the record against the counts the caller
// expects from the present model and settings and against the length of the
// file; a missing, short or mismatched record is refused (false) and reads no
// data into the caller's buffers, which the caller then treats as no result
// (a GreenRecord is checked whole as it is read: below).
// File offsets and sizes are 64-bit throughout: one double-precision record of
// N = 3000 is 144 MB.
#pragma once

#include "model/Complex.h"
#include "platform/BinaryIO.h"

#include <cstdint>
#include <span>

// Names of the result files in the work folder.
namespace ResultFileName {
inline constexpr const char* Current = "current.tmp";
inline constexpr const char* Ephi = "Ephi.tmp";
inline constexpr const char* Etheta = "Etheta.tmp";
inline constexpr const char* Poynting = "Poynting.tmp";
inline constexpr const char* Efield = "Efield.tmp";
inline constexpr const char* Hfield = "Hfield.tmp";
inline constexpr const char* Ngf = "ngf.tmp";
}  // namespace ResultFileName

// Byte sizes of the records.
constexpr std::uint64_t ComplexRecordSize(std::uint16_t rows, std::uint16_t columns)
{
    return 12 + 16 * std::uint64_t{rows} * columns;
}
constexpr std::uint64_t FieldGridRecordSize(std::uint16_t n1, std::uint16_t n2, std::uint16_t n3)
{
    return 14 + 48 * std::uint64_t{n1} * n2 * n3;
}
inline constexpr std::uint64_t kPowerRecordSize = 56;
constexpr std::uint64_t GreenRecordSize(std::uint16_t n, bool singlePrecision)
{
    const std::uint64_t e = singlePrecision ? 8u : 16u;
    return 30 + e * std::uint64_t{n} * n + (4 + 2 * e) * std::uint64_t{n};
}
// The tag that opens a GreenRecord's origin and check ("VLF1").
inline constexpr std::uint32_t kGreenRecordTag = 0x31464C56u;

// ---- ComplexRecord ----

// Appends one record; `data` holds rows x columns values row-major.
void WriteComplexRecord(platform::BinaryWriter& out, std::uint16_t rows, std::uint16_t columns,
                        double frequency, std::span<const complexd> data);
// Appends the currents record of one frequency: rows = n + port currents,
// one column; the n currents of the model's unknowns, then the currents of
// the driven transmission-line ports. Throws when the sum exceeds 65535.
void WriteCurrentRecord(platform::BinaryWriter& out, double frequency,
                        std::span<const complexd> currents, std::span<const complexd> portCurrents);
// The same from a single-precision solve: every value is widened to complexd,
// so the record is byte for byte the one WriteCurrentRecord writes.
void WriteCurrentRecordSingle(platform::BinaryWriter& out, double frequency,
                              std::span<const complexf> currents,
                              std::span<const complexf> portCurrents);
// Reads record `index` into `data` (rows x columns values). Refused when the
// record is missing or short, or its counts differ from rows and columns.
bool ReadComplexRecord(platform::BinaryReader& in, std::uint16_t index, std::uint16_t rows,
                       std::uint16_t columns, std::span<complexd> data);

// Whether the file holds its first record whole with exactly these counts.
// Every record of a run has the counts of the first, so a caller that checks
// this before it allocates the values a record fills allocates no more than
// the file holds: settings counts that the file cannot back are refused
// before anything is sized by them. Reads only the counts.
bool ComplexRecordHeld(platform::BinaryReader& in, std::uint16_t rows, std::uint16_t columns);

// ---- FieldGridRecord ----

void WriteFieldGridRecord(platform::BinaryWriter& out, std::uint16_t n1, std::uint16_t n2,
                          std::uint16_t n3, double frequency, std::span<const complexd> grid1,
                          std::span<const complexd> grid2, std::span<const complexd> grid3);
bool ReadFieldGridRecord(platform::BinaryReader& in, std::uint16_t index, std::uint16_t n1,
                         std::uint16_t n2, std::uint16_t n3, std::span<complexd> grid1,
                         std::span<complexd> grid2, std::span<complexd> grid3);
// As ComplexRecordHeld, for the first field-grid record.
bool FieldGridRecordHeld(platform::BinaryReader& in, std::uint16_t n1, std::uint16_t n2,
                         std::uint16_t n3);

// ---- PowerRecord ----

struct PowerRecord {
    double Frequency = 0.0;       // Hz
    double PeakDensity = 0.0;     // W/m^2
    double AverageDensity = 0.0;  // W/m^2
    double PhiOfMax = 0.0;        // rad
    double ThetaOfMax = 0.0;      // rad
    double InputPower = 0.0;      // W
    double StructureLoss = 0.0;   // W
};

// The average density of a record whose powers were formed from, or held
// to, a sphere quadrature that did not converge: no power of the sphere is
// known, and no radiated power, directivity, gain or efficiency is formed
// from the record. A density below zero is never a measured one.
inline constexpr double kSphereNotConverged = -1.0;
inline bool SphereNotConverged(const PowerRecord& record) { return record.AverageDensity < 0.0; }

void WritePowerRecord(platform::BinaryWriter& out, const PowerRecord& record);
// Reads record `index` (found by one seek to 56 x index).
bool ReadPowerRecord(platform::BinaryReader& in, std::uint16_t index, PowerRecord& record);

// ---- GreenRecord ----
//
// `factors` is the N x N block LuFactor left, in the layout of ZIndex
// (column-major as LAPACK sees it): element (row r, column c) of the factored
// matrix at r + c x N. The record holds that matrix row by row, so the block
// is transposed while it is written and read. `pivots` are LAPACK's N 1-based
// row interchanges; the record stores each as a byte offset. A pivot outside
// 1..N is refused by the writers (std::invalid_argument, nothing written);
// one outside the matrix in a file is refused by the readers.

// `origin`: the fingerprint of what the matrix was made from; `probe`: the
// solve probe's vectors formed from the matrix before its factorisation,
// product then spread (2N). The record's check is computed as it is written.
void WriteGreenRecord(platform::BinaryWriter& out, std::uint16_t n, double frequency,
                      std::span<const complexd> factors, std::span<const std::int32_t> pivots,
                      std::uint64_t origin, std::span<const complexd> probe);
void WriteGreenRecordSingle(platform::BinaryWriter& out, std::uint16_t n, double frequency,
                            std::span<const complexf> factors, std::span<const std::int32_t> pivots,
                            std::uint64_t origin, std::span<const complexf> probe);

// How a GreenRecord read came out.
enum class GreenRead {
    Read,         // the record checks and was made from `origin`
    Refused,      // missing, short, of another unknown count, or damaged
    OtherOrigin,  // whole and unchanged, but made from another model or setting
};

// Reads record `index` of a double-precision (or single-precision) file whose
// records must hold `n` unknowns and have been made from `origin`; fills
// `factors` (n x n, ZIndex layout), `pivots` (n, 1-based for
// LuSolveFactored) and `probe` (2n). Every byte of the record is checked
// against its check before the record is taken; a record refused after its
// values were read leaves the buffers partly filled, which the caller then
// treats as no result.
GreenRead ReadGreenRecord(platform::BinaryReader& in, std::uint16_t index, std::uint16_t n,
                          std::uint64_t origin, std::span<complexd> factors,
                          std::span<std::int32_t> pivots, std::span<complexd> probe);
GreenRead ReadGreenRecordSingle(platform::BinaryReader& in, std::uint16_t index, std::uint16_t n,
                                std::uint64_t origin, std::span<complexf> factors,
                                std::span<std::int32_t> pivots, std::span<complexf> probe);

// Whether record `index` of a file of `n` unknowns (of single or double
// precision) is whole, has the record layout and checks: every byte
// against its check, and pivots within the matrix. Its origin is not
// looked at. Reads the record in pieces; allocates O(n).
bool GreenRecordChecks(platform::BinaryReader& in, std::uint16_t index, std::uint16_t n,
                       bool singlePrecision);
