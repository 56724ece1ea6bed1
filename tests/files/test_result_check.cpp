// Whole-file checks of result copies against the counts of the model and
// the settings: good files pass; short, long, mismatched and non-finite
// files fail.
#include "files/ResultCheck.h"
#include "files/ResultFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using platform::BinaryWriter;

namespace {

constexpr std::uint16_t kFrequencies = 2;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Value i is (seed + i, -seed), so the numbers are finite and a sound file built from them is not
// refused for its contents.
std::vector<complexd> CheckValues(std::size_t n, double seed)
{
    std::vector<complexd> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = {seed + static_cast<double>(i), -seed};
    return v;
}

// Two frequencies of 3 currents, of a 4 x 2 far-field grid, of power
// figures, of a 2 x 1 x 3 near-field grid, and of stored factors of N = 3.
std::string Currents(std::uint16_t rows = 3, std::uint16_t records = kFrequencies)
{
    std::ostringstream out;
    BinaryWriter w(out);
    // Rows and record count vary separately: Currents(4) makes records of the wrong shape, while
    // Currents(3, 1) and Currents(3, 3) make sound records in the wrong number.
    for (std::uint16_t f = 0; f < records; ++f)
        WriteCurrentRecord(w, 1e6 * (f + 1), CheckValues(rows, f), {});
    return out.str();
}
std::string FarField()
{
    std::ostringstream out;
    BinaryWriter w(out);
    for (std::uint16_t f = 0; f < kFrequencies; ++f)
        WriteComplexRecord(w, 4, 2, 1e6 * (f + 1), CheckValues(8, f));
    return out.str();
}
std::string Power()
{
    // Each record is seven doubles, 56 bytes. The infinity case writes at 56 + 40, the sixth
    // figure of the second record, so checking only the first record would not find it.
    std::ostringstream out;
    BinaryWriter w(out);
    for (std::uint16_t f = 0; f < kFrequencies; ++f)
        WritePowerRecord(w, PowerRecord{1e6 * (f + 1), 1, 0.5, 0.1, 0.2, 1, 0.01});
    return out.str();
}
std::string NearField(std::uint16_t n3 = 3)
{
    std::ostringstream out;
    BinaryWriter w(out);
    for (std::uint16_t f = 0; f < kFrequencies; ++f) {
        // One value for each point of the 2 x 1 x n3 grid, used for all three components. A point
        // therefore takes 3 * 16 = 48 bytes, the amount cut off in the truncated case.
        const auto g = CheckValues(2 * n3, f);
        WriteFieldGridRecord(w, 2, 1, n3, 1e6 * (f + 1), g, g, g);
    }
    return out.str();
}
std::string Factors(bool single)
{
    std::ostringstream out;
    BinaryWriter w(out);
    const std::vector<std::int32_t> pivots = {2, 2, 3};  // LAPACK's, from 1
    for (std::uint16_t f = 0; f < kFrequencies; ++f) {
        // Both precisions describe the same 3 x 3 matrix with 9 factors, 3 pivots and 6 probe
        // values. The check is not told which one to expect, so it has to accept either.
        if (single) {
            std::vector<complexf> z(9, complexf(1.0f, -1.0f));
            WriteGreenRecordSingle(w, 3, 1e6, z, pivots, 7, std::vector<complexf>(6));
        } else {
            WriteGreenRecord(w, 3, 1e6, CheckValues(9, f), pivots, 7, CheckValues(6, f));
        }
    }
    return out.str();
}

// Overwrites eight bytes in place, so the length stays valid and only the number changes. The
// caller keeps offset + 8 within the string.
void PutF64(std::string& bytes, std::size_t offset, double v)
{
    std::memcpy(bytes.data() + offset, &v, sizeof v);
}

enum class Kind { Currents, FarField, Power, NearField, Factors };

struct CheckCase {
    const char* name;
    Kind kind;
    // A function rather than a finished string, so the bytes are built when the test runs and not
    // while the table is being registered.
    std::function<std::string()> bytes;  // "<none>": no file
    bool usable;
};

// Each case gets its own fixture and so its own temporary directory, removed at the end. A file
// from one case therefore cannot stand in for the missing file of another.
class ResultCheck : public ::testing::TestWithParam<CheckCase> {
protected:
    fs::path Path() const { return fs::path(QFile::encodeName(dir_.path()).toStdString()) / "p"; }

private:
    QTemporaryDir dir_;
};

TEST_P(ResultCheck, TakesOnlyWholeFilesOfTheModel)
{
    const CheckCase& c = GetParam();
    const std::string bytes = c.bytes();
    // An empty string still creates a file, of zero length, while the marker creates none; both
    // have to be refused. The stream is a temporary, so the file is closed before the check opens
    // it.
    if (bytes != "<none>")
        std::ofstream(Path(), std::ios::binary) << bytes;
    bool usable = false;
    // The expected counts are fixed for each kind and not taken from the case, so a file of
    // another model or grid differs from them through its bytes alone.
    switch (c.kind) {
    case Kind::Currents:
        usable = ComplexFileUsable(Path(), kFrequencies, 3, 1);
        break;
    case Kind::FarField:
        usable = ComplexFileUsable(Path(), kFrequencies, 4, 2);
        break;
    case Kind::Power:
        usable = PowerFileUsable(Path(), kFrequencies);
        break;
    case Kind::NearField:
        usable = FieldGridFileUsable(Path(), kFrequencies, 2, 1, 3);
        break;
    case Kind::Factors:
        usable = StoredFactorsFileUsable(Path(), kFrequencies, 3);
        break;
    }
    EXPECT_EQ(usable, c.usable);
}

// Takes the string by value and returns the changed copy, which lets a table entry damage a fresh
// file in one expression.
std::string Damaged(std::string bytes, std::size_t offset, double v)
{
    PutF64(bytes, offset, v);
    return bytes;
}

// A matching size is not enough to pass. Currents(8) holds eight values a record, just as the 4 x
// 2 grid does, and must fail as a far field because its shape is different.
INSTANTIATE_TEST_SUITE_P(
    Files, ResultCheck,
    ::testing::Values(
        CheckCase{"Currents", Kind::Currents, [] { return Currents(); }, true},
        CheckCase{"CurrentsMissing", Kind::Currents, [] { return std::string("<none>"); }, false},
        CheckCase{"CurrentsEmpty", Kind::Currents, [] { return std::string(); }, false},
        CheckCase{"CurrentsOneRecordShort", Kind::Currents, [] { return Currents(3, 1); }, false},
        CheckCase{"CurrentsOneRecordMore", Kind::Currents, [] { return Currents(3, 3); }, false},
        CheckCase{"CurrentsTruncated", Kind::Currents,
                  [] { return Currents().substr(0, Currents().size() - 1); }, false},
        CheckCase{"CurrentsOfAnotherModel", Kind::Currents, [] { return Currents(4); }, false},
        // 12-byte header, then the values: the second value's real part.
        CheckCase{"CurrentsWithNaN", Kind::Currents,
                  [] { return Damaged(Currents(), 12 + 16, kNaN); }, false},
        CheckCase{"CurrentsWithInfiniteFrequency", Kind::Currents,
                  [] { return Damaged(Currents(), 4, kInf); }, false},
        CheckCase{"FarField", Kind::FarField, [] { return FarField(); }, true},
        CheckCase{"FarFieldOfAnotherGrid", Kind::FarField, [] { return Currents(8); }, false},
        CheckCase{"Power", Kind::Power, [] { return Power(); }, true},
        CheckCase{"PowerWithInfinity", Kind::Power, [] { return Damaged(Power(), 56 + 40, -kInf); },
                  false},
        CheckCase{"PowerOneByteLong", Kind::Power, [] { return Power() + "x"; }, false},
        CheckCase{"NearField", Kind::NearField, [] { return NearField(); }, true},
        CheckCase{"NearFieldOfAnotherGrid", Kind::NearField, [] { return NearField(2); }, false},
        CheckCase{"NearFieldTruncated", Kind::NearField,
                  [] { return NearField().substr(0, NearField().size() - 48); }, false},
        CheckCase{"NearFieldWithNaN", Kind::NearField,
                  [] { return Damaged(NearField(), NearField().size() - 8, kNaN); }, false},
        CheckCase{"FactorsDouble", Kind::Factors, [] { return Factors(false); }, true},
        CheckCase{"FactorsSingle", Kind::Factors, [] { return Factors(true); }, true},
        CheckCase{"FactorsTruncated", Kind::Factors, [] { return Factors(false).substr(0, 100); },
                  false},
        CheckCase{"FactorsWithNaN", Kind::Factors, [] { return Damaged(Factors(false), 10, kNaN); },
                  false},
        // The last pivot of the second record names row 3 of a 3 x 3 matrix.
        CheckCase{"FactorsWithAPivotOutside", Kind::Factors,
                  [] {
                      std::string b = Factors(false);
                      // Pivots are stored as the row, counted from zero, times 16, so a matrix of
                      // three rows allows 0, 16 and 32; 48 is the first value outside. The tail
                      // behind the pivots takes 116 bytes, which puts the last pivot 120 before
                      // the end.
                      const std::int32_t outside = 3 * 16;
                      // Behind the pivots: tag, origin, 2 x 3 probe values, check.
                      std::memcpy(b.data() + b.size() - (4 + 8 + 96 + 8) - 4, &outside, 4);
                      return b;
                  },
                  false},
        // One bit of a factor changed: every number stays finite and every
        // count holds, but the record no longer checks.
        CheckCase{"FactorsWithAFlippedBit", Kind::Factors,
                  [] {
                      std::string b = Factors(false);
                      // The factors start at byte 10 with 16 bytes each, so byte 74 opens the
                      // fifth one, whose real part is 4.0. With the low byte first, this alters
                      // its last mantissa bit, too little for a range or finiteness test to
                      // notice.
                      b[10 + 16 * 4] = static_cast<char>(b[10 + 16 * 4] ^ 1);
                      return b;
                  },
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
