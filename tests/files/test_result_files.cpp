/*
 * Tests the result records for complex values, field grids, powers and factored matrices, both
 * byte by byte and through their readers. Most tests write records to a string stream, check sizes
 * or raw fields at fixed offsets, then read the records back and compare them with data built
 * again from the same seed. Refused reads matter as much as good ones: several tests fill the
 * output buffers beforehand and expect them back unchanged. The tests of factored records also
 * solve a small system from the raw bytes and from the factors read back, and change chosen bytes
 * to see which kind of refusal results.
 */
#include "files/ResultFiles.h"

#include "engine/LinearSolve.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

using platform::BinaryReader;
using platform::BinaryWriter;

namespace {

// Copies with memcpy because record fields are not aligned: the frequency of a complex record, for
// example, is a double at byte 4. Bytes are taken in the machine's own order. Nothing checks the
// range, so the caller must make sure that offset + sizeof v lies within the string.
template <class T>
T At(const std::string& bytes, std::size_t offset)
{
    T v;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

// Value i is (seed + i, -seed - i/2), so Values(3, 1.0) gives (1, -1), (2, -1.5), (3, -2). With
// the seeds used here these numbers are exact in a double, which lets round trips be compared with
// == instead of a tolerance.
std::vector<complexd> Values(std::size_t n, double seed)
{
    std::vector<complexd> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = {seed + static_cast<double>(i), -seed - 0.5 * static_cast<double>(i)};
    return v;
}

// The rows x columns shapes of a file of complex records, one per frequency.
const std::vector<std::pair<std::uint16_t, std::uint16_t>> kShapes = {
    {3, 2}, {0, 5}, {1, 1}, {4, 3}};

// Writes one record per entry of kShapes. The seed grows by 10 even after the record without
// values, so record i holds Values with seed 1 + 10 i and has the frequency 1e6 times that seed.
// Tests rebuild their expected data from this rule.
std::string ComplexFile()
{
    std::ostringstream out;
    BinaryWriter w(out);
    double seed = 1.0;
    for (const auto& [rows, cols] : kShapes) {
        // Widening rows first makes the product a size_t; two 16-bit counts would otherwise be
        // multiplied as int, which 65535 x 65535 overflows.
        const auto v = Values(std::size_t{rows} * cols, seed);
        WriteComplexRecord(w, rows, cols, 1e6 * seed, v);
        seed += 10.0;
    }
    return out.str();
}

}  // namespace

// The factors alone take 16 x 65535 x 65535 bytes, about 68.7 thousand million, so a size computed
// in 32 bits would wrap.
static_assert(GreenRecordSize(65535, false) > 0xFFFFFFFFull);  // offsets are 64-bit
// For N = 3000: 10 bytes of N and frequency, 16 per factor element, 4 per pivot, 20 for the tag
// (4), origin (8) and check (8), and 2N probe values of 16 bytes.
static_assert(GreenRecordSize(3000, false) == 10 + 144000000ull + 12000ull + 20 + 96000ull);

TEST(ComplexRecord, LayoutAndSizes)
{
    const std::string file = ComplexFile();
    // 12 + 16 r c per record.
    EXPECT_EQ(file.size(), (12 + 96) + 12 + (12 + 16) + (12 + 192));
    // The header is packed: rows at byte 0, columns at 2 and the frequency at 4, with no padding
    // before the double. The values therefore begin at byte 12.
    EXPECT_EQ(At<std::uint16_t>(file, 0), 3);
    EXPECT_EQ(At<std::uint16_t>(file, 2), 2);
    EXPECT_DOUBLE_EQ(At<double>(file, 4), 1e6);
    // Row-major: row 1, column 0 is the third value.
    EXPECT_DOUBLE_EQ(At<double>(file, 12 + 2 * 16), 3.0);
    // The imaginary part follows its real part by 8 bytes. Value 2 of seed 1 is (1 + 2, -1 - 0.5 x
    // 2) = (3, -2).
    EXPECT_DOUBLE_EQ(At<double>(file, 12 + 2 * 16 + 8), -2.0);
}

TEST(ComplexRecord, EachRecordIsFoundByWalkingTheStoredCounts)
{
    std::istringstream in(ComplexFile());
    BinaryReader r(in);
    double seed = 1.0;
    for (std::uint16_t i = 0; i < kShapes.size(); ++i) {
        const auto [rows, cols] = kShapes[i];
        std::vector<complexd> data(std::size_t{rows} * cols);
        // Record 1 has zero rows, so its buffer is empty, yet the read must succeed. Its 12 header
        // bytes still have to be stepped over for records 2 and 3 to be found.
        ASSERT_TRUE(ReadComplexRecord(r, i, rows, cols, data)) << i;
        EXPECT_EQ(data, Values(data.size(), seed));
        seed += 10.0;
    }
    // The same reader again, out of order.
    std::vector<complexd> first(6);
    // Record 0 lies behind the last one read, so a search that could only go on from the present
    // place would miss it.
    EXPECT_TRUE(ReadComplexRecord(r, 0, 3, 2, first));
    EXPECT_EQ(first, Values(6, 1.0));
}

// A string buffer that counts the repositionings of its stream.
class CountingBuffer : public std::stringbuf {
public:
    explicit CountingBuffer(const std::string& bytes) : std::stringbuf(bytes, std::ios::in) {}
    int seeks = 0;

protected:
    // A stream's tellg also reaches its buffer through seekoff, so asking for the position counts
    // just as a relative move does.
    pos_type seekoff(off_type off, std::ios::seekdir dir, std::ios::openmode which) override
    {
        ++seeks;
        return std::stringbuf::seekoff(off, dir, which);
    }
    // An absolute seekg arrives here rather than in seekoff. Both are overridden so that neither
    // form escapes the count.
    pos_type seekpos(pos_type pos, std::ios::openmode which) override
    {
        ++seeks;
        return std::stringbuf::seekpos(pos, which);
    }
};

TEST(ComplexRecord, ReadingInTurnStepsOverEachRecordOnce)
{
    // 300 records of two shapes: each search from the file's start would
    // step over 45,000 records in all.
    std::ostringstream out;
    BinaryWriter w(out);
    constexpr std::uint16_t kCount = 300;
    // Even records have two rows and odd ones three, so sizes alternate between 12 + 32 = 44 and
    // 12 + 48 = 60 bytes. A record's place cannot be had by multiplying its index by the size
    // asked for.
    const auto rowsOf = [](std::uint16_t i) { return static_cast<std::uint16_t>(2 + i % 2); };
    for (std::uint16_t i = 0; i < kCount; ++i)
        WriteComplexRecord(w, rowsOf(i), 1, 1e6 + i, Values(rowsOf(i), i));
    CountingBuffer buffer(out.str());
    // The stream only borrows the buffer, which is declared first and so outlives it.
    std::istream in(&buffer);
    for (std::uint16_t i = 0; i < kCount; ++i) {
        // A reader of its own each time: the file remembers where it was.
        BinaryReader r(in);
        std::vector<complexd> data(rowsOf(i));
        ASSERT_TRUE(ReadComplexRecord(r, i, rowsOf(i), 1, data)) << i;
        ASSERT_EQ(data, Values(data.size(), i)) << i;
    }
    // The bound grows in line with the record count: 900 repositionings for 300 reads. Starting
    // over for each index would step over 0 + 1 + ... + 299 = 44,850 records.
    EXPECT_LE(buffer.seeks, 3 * kCount);

    // Records behind the mark, a refused record (the mark stays) and records
    // after it are found as in a file just opened.
    BinaryReader r(in);
    struct Step {
        std::uint16_t index, rows;
        bool found;
    };
    // Index 3 is odd and holds three rows, so asking for two is a mismatch; index 300 is one past
    // the end. Each refusal is followed by a good read, which shows that neither a mismatch nor
    // the end of the file leaves the search stuck.
    for (const Step& step : std::vector<Step>{{5, 3, true},
                                              {2, 2, true},
                                              {3, 2, false},
                                              {4, 2, true},
                                              {kCount - 1, 3, true},
                                              {kCount, 2, false},
                                              {0, 2, true}}) {
        std::vector<complexd> data(step.rows, complexd(7.0, 7.0));
        EXPECT_EQ(ReadComplexRecord(r, step.index, step.rows, 1, data), step.found) << step.index;
        if (step.found) {
            EXPECT_EQ(data, Values(step.rows, step.index)) << step.index;
        }
    }
}

TEST(ComplexRecord, RecordsAppendedAfterAReadAreFound)
{
    // A file that grows between two reads of one reader (the first record
    // of another shape than the rest) is searched again from its start.
    std::stringstream file;
    // Writer and reader share one stringstream, which keeps separate put and get positions, so
    // appending does not move the place of reading.
    BinaryWriter w(file);
    WriteComplexRecord(w, 1, 1, 1e6, Values(1, 0.0));
    WriteComplexRecord(w, 2, 1, 2e6, Values(2, 1.0));
    BinaryReader r(file);
    std::vector<complexd> two(2);
    ASSERT_TRUE(ReadComplexRecord(r, 1, 2, 1, two));
    std::vector<complexd> three(3);
    EXPECT_FALSE(ReadComplexRecord(r, 2, 3, 1, three));
    // The refused read may leave the shared stream in a failed state, in which seekp and later
    // writes do nothing. The state must be cleared before the put position goes to the end.
    file.clear();
    file.seekp(0, std::ios::end);
    WriteComplexRecord(w, 3, 1, 3e6, Values(3, 2.0));
    ASSERT_TRUE(ReadComplexRecord(r, 2, 3, 1, three));
    EXPECT_EQ(three, Values(3, 2.0));
}

TEST(ComplexRecord, MissingMismatchedOrShortRecordsAreRefusedAndLeaveTheBuffer)
{
    const std::string file = ComplexFile();
    const std::vector<complexd> untouched(12, complexd(7.0, 7.0));
    struct Case {
        const char* what;
        std::string bytes;
        std::uint16_t index, rows, cols;
    };
    // Each case asks for 12 values, as many as the 4 x 3 record 3 holds. Shapes 3 x 4 and 6 x 2
    // give the same byte size too, so only the stored counts can tell them from the real one. The
    // cut at 50 bytes falls inside record 0, which is 108 bytes long, so the walk to record 3 must
    // notice an earlier record running past the end.
    const std::vector<Case> cases = {
        {"past the last record", file, 4, 4, 3},
        {"rows differ from the model", file, 3, 3, 4},
        {"columns differ", file, 3, 6, 2},
        {"last record cut short", file.substr(0, file.size() - 1), 3, 4, 3},
        {"earlier record cut short", file.substr(0, 50), 3, 4, 3},
        {"empty file", std::string(), 0, 4, 3},
        {"counts cut", file.substr(0, 1), 0, 4, 3},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.bytes);
        BinaryReader r(in);
        std::vector<complexd> data = untouched;
        data.resize(std::size_t{c.rows} * c.cols, complexd(7.0, 7.0));
        EXPECT_FALSE(ReadComplexRecord(r, c.index, c.rows, c.cols, data)) << c.what;
        // With only the last byte gone, eleven whole values could still be read. None of them may
        // reach the caller's buffer, so a reader has to know that the record is complete before it
        // hands anything over.
        EXPECT_TRUE(std::all_of(data.begin(), data.end(), [](complexd v) {
            return v == complexd(7.0, 7.0);
        })) << c.what;
    }
    // A buffer of the wrong size is refused too.
    std::istringstream in(file);
    BinaryReader r(in);
    // Record 0 really is 3 x 2, so five places for six values are the only reason to refuse.
    std::vector<complexd> small(5);
    EXPECT_FALSE(ReadComplexRecord(r, 0, 3, 2, small));
}

TEST(ComplexRecord, CurrentRecordsInBothPrecisionsAreTheSameBytes)
{
    // These values, and those of the port, are short binary fractions that a float holds exactly.
    // Converting them to single precision loses nothing, which is what allows the two files to be
    // compared byte for byte.
    const std::vector<complexd> currents = {{1.5, -2.25}, {0.125, 3.0}, {-4.0, 0.0}};
    const std::vector<complexd> ports = {{9.0, -9.5}};
    std::vector<complexf> currentsF, portsF;
    for (auto c : currents)
        currentsF.emplace_back(static_cast<float>(c.real()), static_cast<float>(c.imag()));
    for (auto c : ports)
        portsF.emplace_back(static_cast<float>(c.real()), static_cast<float>(c.imag()));

    for (const bool withPorts : {false, true}) {
        std::ostringstream d, s;
        BinaryWriter wd(d), ws(s);
        // Both branches are written as spans because a vector and an empty span have no common
        // type to choose. The spans only view the vectors, which live until the end of the test.
        const std::span<const complexd> p =
            withPorts ? std::span<const complexd>(ports) : std::span<const complexd>();
        const std::span<const complexf> pf =
            withPorts ? std::span<const complexf>(portsF) : std::span<const complexf>();
        WriteCurrentRecord(wd, 3e8, currents, p);
        WriteCurrentRecordSingle(ws, 3e8, currentsF, pf);
        EXPECT_EQ(d.str(), s.str());
        // Port values count as further rows of the single column: 3 + 1 = 4 rows make 12 + 64 = 76
        // bytes, and 3 rows make 60. The single-precision input is stored as doubles too.
        const std::uint16_t rows = withPorts ? 4 : 3;
        EXPECT_EQ(d.str().size(), ComplexRecordSize(rows, 1));
        EXPECT_EQ(At<std::uint16_t>(d.str(), 0), rows);
        EXPECT_EQ(At<std::uint16_t>(d.str(), 2), 1);

        std::istringstream in(d.str());
        BinaryReader r(in);
        std::vector<complexd> back(rows);
        ASSERT_TRUE(ReadComplexRecord(r, 0, rows, 1, back));
        // The currents come first and the port values follow them, so row 2 is the last current
        // and row 3, if present, is the port.
        EXPECT_EQ(back[2], currents[2]);
        if (withPorts) {
            EXPECT_EQ(back[3], ports[0]);
        }
    }
}

TEST(ComplexRecord, CurrentRecordWithMoreRowsThanTheCountHoldsIsNotWritten)
{
    const std::vector<complexd> currents(65535);
    // Together 65535 + 1 = 65536 rows, which a 16-bit count would store as 0.
    const std::vector<complexd> ports(1);
    std::ostringstream out;
    BinaryWriter w(out);
    // The exception has to come before the first byte is written; otherwise a partial record would
    // stay in the file and throw off the walk to whatever follows it.
    EXPECT_THROW(WriteCurrentRecord(w, 1.0, currents, ports), platform::BinaryWriteError);
    EXPECT_TRUE(out.str().empty());
}

TEST(FieldGridRecord, RoundTripAndSize)
{
    std::ostringstream out;
    BinaryWriter w(out);
    for (int f = 0; f < 3; ++f) {
        // The second count grows with f, so the records hold 6, 12 and 18 points and differ in
        // size. The seeds of the three components lie 30 apart, more than the 18 points of the
        // largest grid, so exchanged components would not compare equal.
        const std::uint16_t n1 = 2, n2 = static_cast<std::uint16_t>(1 + f), n3 = 3;
        const std::size_t points = std::size_t{n1} * n2 * n3;
        WriteFieldGridRecord(w, n1, n2, n3, 1e6 * f, Values(points, 100.0 * f),
                             Values(points, 100.0 * f + 30), Values(points, 100.0 * f + 60));
    }
    const std::string file = out.str();
    EXPECT_EQ(file.size(), FieldGridRecordSize(2, 1, 3) + FieldGridRecordSize(2, 2, 3) +
                               FieldGridRecordSize(2, 3, 3));
    // Three 2-byte counts and the frequency make 14 bytes. Each point has three complex values of
    // 16 bytes, so 2 x 1 x 3 points give 14 + 288 = 302.
    EXPECT_EQ(FieldGridRecordSize(2, 1, 3), 14u + 48u * 6u);

    std::istringstream in(file);
    BinaryReader r(in);
    std::vector<complexd> g1(18), g2(18), g3(18);
    ASSERT_TRUE(ReadFieldGridRecord(r, 2, 2, 3, 3, g1, g2, g3));
    EXPECT_EQ(g1, Values(18, 200.0));
    EXPECT_EQ(g2, Values(18, 230.0));
    EXPECT_EQ(g3, Values(18, 260.0));
    // Grid counts of another record are refused.
    EXPECT_FALSE(ReadFieldGridRecord(r, 1, 2, 3, 3, g1, g2, g3));

    // Eight bytes fewer removes just the last imaginary part of the third component; the counts
    // and the first two components are still whole.
    std::istringstream cut(file.substr(0, file.size() - 8));
    BinaryReader rc(cut);
    EXPECT_FALSE(ReadFieldGridRecord(rc, 2, 2, 3, 3, g1, g2, g3));
}

TEST(PowerRecord, RecordThreeIsFoundByOneSeek)
{
    std::ostringstream out;
    BinaryWriter w(out);
    for (int i = 0; i < 5; ++i)
        WritePowerRecord(w, {1e6 * i, 10.0 * i + 1, 10.0 * i + 2, 10.0 * i + 3, 10.0 * i + 4,
                             10.0 * i + 5, 10.0 * i + 6});
    const std::string file = out.str();
    // A record is seven doubles, 56 bytes, with the frequency first. Record 3 starts at 3 x 56 =
    // 168 and its figures at 176, so a reader can multiply instead of walking.
    ASSERT_EQ(file.size(), 5 * kPowerRecordSize);
    // Bytes 176 to 223 hold the six figures of record 3.
    for (int k = 0; k < 6; ++k)
        EXPECT_DOUBLE_EQ(At<double>(file, 176 + 8 * k), 31.0 + k);

    std::istringstream in(file);
    BinaryReader r(in);
    PowerRecord rec;
    ASSERT_TRUE(ReadPowerRecord(r, 3, rec));
    // Neighbouring figures differ by one, so two fields read in the wrong order would show. Note
    // that phi is stored before theta.
    EXPECT_DOUBLE_EQ(rec.PeakDensity, 31.0);
    EXPECT_DOUBLE_EQ(rec.AverageDensity, 32.0);
    EXPECT_DOUBLE_EQ(rec.PhiOfMax, 33.0);
    EXPECT_DOUBLE_EQ(rec.ThetaOfMax, 34.0);
    EXPECT_DOUBLE_EQ(rec.InputPower, 35.0);
    EXPECT_DOUBLE_EQ(rec.StructureLoss, 36.0);

    PowerRecord kept;
    // This mark must survive both refusals below: index 5 lies past the last record, and record 4
    // of the cut file lacks one byte.
    kept.InputPower = -1.0;
    EXPECT_FALSE(ReadPowerRecord(r, 5, kept));
    std::istringstream cut(file.substr(0, file.size() - 1));
    BinaryReader rc(cut);
    EXPECT_FALSE(ReadPowerRecord(rc, 4, kept));
    // Record 3 lies wholly before the cut. It must still be readable after the refusal of record 4
    // on the same reader.
    EXPECT_TRUE(ReadPowerRecord(rc, 3, rec));
    EXPECT_DOUBLE_EQ(kept.InputPower, -1.0);
}

namespace {

// A 3 x 3 system whose LU factorisation needs row exchanges.
constexpr std::uint16_t kN = 3;

// In column 0 the entry 4 - i of row 1 outweighs 0.1 and 1 + 2i, so partial pivoting has to
// exchange rows 0 and 1 in its first step.
std::vector<complexd> TestMatrix()
{
    // Column-major as LAPACK sees it (ZIndex): element (row r, column c) at r + c N.
    std::vector<complexd> a(kN * kN);
    // Written here by rows for easy reading; the loop below moves element (r, c) to r + 3c, so (0,
    // 1) ends up at index 3.
    const complexd rows[kN][kN] = {{{0.1, 0.0}, {2.0, 1.0}, {1.0, 0.0}},
                                   {{4.0, -1.0}, {1.0, 0.0}, {0.5, 0.5}},
                                   {{1.0, 2.0}, {3.0, 0.0}, {6.0, -2.0}}};
    for (int r = 0; r < kN; ++r)
        for (int c = 0; c < kN; ++c)
            a[r + c * kN] = rows[r][c];
    return a;
}

// Solves with a record's bytes exactly as the file's layout says: exchange b[j]
// with the element the pivot offset names, then forward substitution with
// the unit lower factor, then back substitution with the upper one, the
// factors read row by row.
std::vector<complexd> SolveFromRecordBytes(const std::string& rec, std::vector<complexd> b)
{
    const std::uint16_t n = At<std::uint16_t>(rec, 0);
    // Elements follow the 2-byte N and the 8-byte frequency, row after row. For n = 3, element (1,
    // 0) is at 10 + 16 x 3 = 58.
    auto lu = [&](int r, int c) {
        const std::size_t o = 10 + 16 * (std::size_t(r) * n + c);
        return complexd(At<double>(rec, o), At<double>(rec, o + 8));
    };
    // The exchanges build on one another, so they must be made in rising order of j, and before
    // the substitutions begin.
    for (int j = 0; j < n; ++j) {
        // Pivots come after the n x n elements. Each is the byte distance of a row within a vector
        // of 16-byte values, counted from zero, so a stored 16 means b[1].
        const std::int32_t offset = At<std::int32_t>(rec, 10 + 16 * n * n + 4 * j);
        std::swap(b[j], b[offset / 16]);
    }
    // The ones on the lower factor's diagonal are not stored, so there is no division here. Each
    // b[c] with c < r is already final when row r uses it.
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < r; ++c)
            b[r] -= lu(r, c) * b[c];
    // Runs from the last row upwards, since row r needs the finished values below it. The stored
    // diagonal belongs to the upper factor and is divided out last.
    for (int r = n - 1; r >= 0; --r) {
        for (int c = r + 1; c < n; ++c)
            b[r] -= lu(r, c) * b[c];
        b[r] /= lu(r, r);
    }
    return b;
}

}  // namespace

// A probe of n unknowns for a record: 2n values of its own.
template <class T>
std::vector<T> ProbeOf(std::uint16_t n, double seed = 1.0)
{
    // Value k is (seed + k, -k/2). The casts go through T::value_type so that one template serves
    // both precisions, and these small numbers are exact in either.
    std::vector<T> probe(2 * std::size_t{n});
    for (std::size_t k = 0; k < probe.size(); ++k)
        probe[k] = T(static_cast<typename T::value_type>(seed + k),
                     static_cast<typename T::value_type>(-0.5 * k));
    return probe;
}

// The eight bytes all differ, so a word stored in the wrong order or cut to 32 bits would not
// compare equal.
constexpr std::uint64_t kOrigin = 0x0123456789ABCDEFull;

// Record `index` read back with the origin kOrigin; the probe into `probe`
// when given.
template <class T>
GreenRead ReadBack(BinaryReader& r, std::uint16_t index, std::uint16_t n, std::vector<T>& factors,
                   std::vector<std::int32_t>& pivots, std::vector<T>* probe = nullptr)
{
    std::vector<T> scratch(2 * std::size_t{n});
    // The readers need a place for the 2n probe values even when the caller does not want them;
    // the local vector then takes them and is dropped.
    std::vector<T>& into = probe != nullptr ? *probe : scratch;
    into.resize(2 * std::size_t{n});
    // The branch not taken is not instantiated for T, so the double reader is never compiled
    // against a vector of single-precision values, or the other way round.
    if constexpr (std::is_same_v<T, complexd>)
        return ReadGreenRecord(r, index, n, kOrigin, factors, pivots, into);
    else
        return ReadGreenRecordSingle(r, index, n, kOrigin, factors, pivots, into);
}

TEST(GreenRecord, HoldsTheFactoredMatrixRowByRowWithByteOffsetPivots)
{
    std::vector<complexd> z = TestMatrix();
    std::vector<std::int32_t> pivots(kN);
    // Factoring works in place: from here z holds the factors, which is why the original matrix is
    // built again further down.
    ASSERT_TRUE(LuFactor(z.data(), kN, pivots.data()).Ok());
    ASSERT_NE(pivots[0], 1);  // the case needs a row exchange

    std::ostringstream out;
    BinaryWriter w(out);
    WriteGreenRecord(w, kN, 2e6, z, pivots, kOrigin, ProbeOf<complexd>(kN));
    const std::string rec = out.str();
    ASSERT_EQ(rec.size(), GreenRecordSize(kN, false));
    // LAPACK keeps the factors by columns and the record keeps them by rows, so element (r, c)
    // moves from r + c N to r N + c.
    for (int r = 0; r < kN; ++r)
        for (int c = 0; c < kN; ++c)
            EXPECT_EQ(At<double>(rec, 10 + 16 * (r * kN + c)), z[r + c * kN].real());
    // LAPACK counts pivot rows from 1, while the record stores zero-based byte offsets: pivot 2
    // becomes (2 - 1) x 16 = 16.
    for (int j = 0; j < kN; ++j)
        EXPECT_EQ(At<std::int32_t>(rec, 10 + 16 * kN * kN + 4 * j), (pivots[j] - 1) * 16);

    // The record solves the system as its layout describes, and LAPACK solves
    // the same with the factors read back.
    const std::vector<complexd> rhs = {{1.0, 0.0}, {0.0, 1.0}, {2.0, -1.0}};
    const std::vector<complexd> byLayout = SolveFromRecordBytes(rec, rhs);

    std::istringstream in(rec);
    BinaryReader r(in);
    std::vector<complexd> factors(kN * kN);
    std::vector<std::int32_t> readPivots(kN);
    std::vector<complexd> probe;
    ASSERT_EQ(ReadBack<complexd>(r, 0, kN, factors, readPivots, &probe), GreenRead::Read);
    EXPECT_EQ(factors, z);
    EXPECT_EQ(readPivots, pivots);
    EXPECT_EQ(probe, ProbeOf<complexd>(kN));
    // The origin and check follow the pivots: tag, origin, probe, check.
    const std::size_t trailer = 10 + 16 * kN * kN + 4 * kN;
    // For N = 3 the trailer starts at 10 + 144 + 12 = 166. The origin is at 170, the probe at 178
    // and the check in the last 8 of the 282 bytes.
    EXPECT_EQ(At<std::uint32_t>(rec, trailer), kGreenRecordTag);
    EXPECT_EQ(At<std::uint64_t>(rec, trailer + 4), kOrigin);
    EXPECT_EQ(At<double>(rec, trailer + 12), probe[0].real());
    std::vector<complexd> x = rhs;
    ASSERT_TRUE(LuSolveFactored(factors.data(), kN, readPivots.data(), x.data()).Ok());
    std::vector<complexd> direct = rhs;
    std::vector<complexd> a = TestMatrix();
    std::vector<std::int32_t> p(kN);
    ASSERT_TRUE(LuSolve(a.data(), kN, p.data(), direct.data()).Ok());
    for (int i = 0; i < kN; ++i) {
        // The hand-written substitution may round differently from LAPACK, hence a tolerance. The
        // solution from the factors read back is compared exactly, as it starts from the same bits
        // as the direct one.
        EXPECT_NEAR(std::abs(byLayout[i] - direct[i]), 0.0, 1e-12) << i;
        EXPECT_EQ(x[i], direct[i]) << i;
    }
}

TEST(GreenRecord, LargerMatricesRoundTripInBothPrecisions)
{
    // More rows than one strip of the transposition, and not a multiple of it.
    constexpr std::uint16_t n = 37;
    std::vector<complexd> zd(std::size_t{n} * n);
    std::vector<complexf> zf(zd.size());
    for (std::size_t i = 0; i < zd.size(); ++i) {
        // Index i lies on the diagonal when it is a multiple of n + 1, that is 0, 38, 76 and so
        // on. Those elements get 10 added.
        zd[i] = {std::sin(0.37 * i) + (i % (n + 1) == 0 ? 10.0 : 0.0), std::cos(1.3 * i)};
        zf[i] = {static_cast<float>(zd[i].real()), static_cast<float>(zd[i].imag())};
    }
    // The two precisions are factored separately and may choose different rows, so each keeps its
    // own pivots.
    std::vector<std::int32_t> pd(n), pf(n);
    ASSERT_TRUE(LuFactor(zd.data(), n, pd.data()).Ok());
    ASSERT_TRUE(LuFactor(zf.data(), n, pf.data()).Ok());

    std::ostringstream d, s;
    BinaryWriter wd(d), ws(s);
    // Two records are written so that reading index 1 has to step over a whole record of that
    // precision first.
    for (int k = 0; k < 2; ++k) {
        WriteGreenRecord(wd, n, 1e6 * k, zd, pd, kOrigin, ProbeOf<complexd>(n));
        WriteGreenRecordSingle(ws, n, 1e6 * k, zf, pf, kOrigin, ProbeOf<complexf>(n));
    }
    std::istringstream ind(d.str()), ins(s.str());
    BinaryReader rd(ind), rs(ins);
    std::vector<complexd> backd(zd.size());
    std::vector<complexf> backf(zf.size());
    std::vector<std::int32_t> pivots(n);
    ASSERT_EQ(ReadBack<complexd>(rd, 1, n, backd, pivots), GreenRead::Read);
    EXPECT_EQ(backd, zd);
    EXPECT_EQ(pivots, pd);
    ASSERT_EQ(ReadBack<complexf>(rs, 1, n, backf, pivots), GreenRead::Read);
    EXPECT_EQ(backf, zf);
    EXPECT_EQ(pivots, pf);
}

TEST(GreenRecord, SizesOfBothPrecisionsAndTheWalkOverRecords)
{
    const std::vector<complexd> zd = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    const std::vector<complexf> zf = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    // These blocks are plain numbers rather than factors of a matrix. Both pivots name row 2
    // counted from 1, so both are stored as the offset of the second row.
    const std::vector<std::int32_t> pivots = {2, 2};

    std::ostringstream d, s;
    BinaryWriter wd(d), ws(s);
    WriteGreenRecord(wd, 2, 1e6, zd, pivots, kOrigin, ProbeOf<complexd>(2));
    WriteGreenRecordSingle(ws, 2, 1e6, zf, pivots, kOrigin, ProbeOf<complexf>(2));
    EXPECT_EQ(d.str().size(), 166u);  // 10 + 64 + 8, then 4 + 8 + 64 + 8
    EXPECT_EQ(s.str().size(), 102u);  // 10 + 32 + 8, then 4 + 8 + 32 + 8
    // The first pivot follows the factors, at 10 + 64 = 74 in double and 10 + 32 = 42 in single
    // precision. The offset is scaled by the element size, so the same pivot 2 is stored as 16 in
    // one file and 8 in the other.
    EXPECT_EQ(At<std::int32_t>(d.str(), 74), 16);
    EXPECT_EQ(At<std::int32_t>(s.str(), 42), 8);
    // Row 0 of the record is (z[0], z[2]): the block is transposed.
    EXPECT_EQ(At<float>(s.str(), 10 + 8), 5.0f);

    // A second record of another frequency behind the first.
    const std::vector<complexf> zf2 = {{9, 9}, {8, 8}, {7, 7}, {6, 6}};
    WriteGreenRecordSingle(ws, 2, 2e6, zf2, std::vector<std::int32_t>{1, 2}, kOrigin,
                           ProbeOf<complexf>(2));
    std::istringstream in(s.str());
    BinaryReader r(in);
    std::vector<complexf> f(4);
    std::vector<std::int32_t> p(2);
    ASSERT_EQ(ReadBack<complexf>(r, 1, 2, f, p), GreenRead::Read);
    EXPECT_EQ(f, zf2);
    EXPECT_EQ(p, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(ReadBack<complexf>(r, 2, 2, f, p), GreenRead::Refused);
    EXPECT_EQ(ReadBack<complexf>(r, 0, 3, f, p), GreenRead::Refused);  // N of another model
}

TEST(GreenRecord, PivotsOutsideTheMatrixAreRefused)
{
    const std::vector<complexd> z = {{1, 0}, {0, 0}, {0, 0}, {1, 0}};
    std::ostringstream out;
    BinaryWriter w(out);
    EXPECT_THROW(WriteGreenRecord(w, 2, 1.0, z, std::vector<std::int32_t>{1, 3}, kOrigin,
                                  ProbeOf<complexd>(2)),
                 std::invalid_argument);
    EXPECT_THROW(WriteGreenRecord(w, 2, 1.0, z, std::vector<std::int32_t>{0, 2}, kOrigin,
                                  ProbeOf<complexd>(2)),
                 std::invalid_argument);
    EXPECT_TRUE(out.str().empty());
    WriteGreenRecord(w, 2, 1.0, z, std::vector<std::int32_t>{1, 2}, kOrigin, ProbeOf<complexd>(2));
    const std::string good = out.str();

    // Valid offsets for N = 2 are 0 and 16. The list has one row too far, a negative one, one
    // between two rows and a huge multiple of 16. They overwrite the second pivot, at 10 + 64 + 4
    // = 78.
    for (const std::int32_t bad : {32, -16, 8, 1 << 30}) {
        std::string rec = good;
        std::memcpy(rec.data() + 78, &bad, 4);
        std::istringstream in(rec);
        BinaryReader r(in);
        std::vector<complexd> f(4, complexd(5, 5));
        // Filled beforehand, so that a reader which copied factors or pivots out before finding
        // the bad offset would be noticed.
        std::vector<std::int32_t> p(2, 9);
        EXPECT_EQ(ReadBack<complexd>(r, 0, 2, f, p), GreenRead::Refused) << bad;
        EXPECT_EQ(f, std::vector<complexd>(4, complexd(5, 5)));
        EXPECT_EQ(p, std::vector<std::int32_t>(2, 9));
    }
    // Tries each shorter length of the 166-byte record, from the empty file to one that lacks only
    // the last byte of the check.
    for (std::size_t len = 0; len < good.size(); ++len) {
        std::istringstream in(good.substr(0, len));
        BinaryReader r(in);
        std::vector<complexd> f(4);
        std::vector<std::int32_t> p(2);
        EXPECT_EQ(ReadBack<complexd>(r, 0, 2, f, p), GreenRead::Refused) << len;
    }
}

// A record whose bytes changed anywhere is refused, whatever region the
// change lies in, and so is a record of the layout before the origin and
// check; a record that checks but was made from another origin is told
// apart. GreenRecordChecks agrees without the origin.
struct GreenDamage {
    const char* name;
    // Edits the bytes of a two-record file in place and may also change their length. Offsets in
    // the cases count from the start of the first record.
    std::function<void(std::string&)> change;
    GreenRead expected;
    bool checks;  // GreenRecordChecks
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of a dump
// of the struct's bytes.
void PrintTo(const GreenDamage& c, std::ostream* os) { *os << c.name; }

class GreenRecordDamage : public ::testing::TestWithParam<GreenDamage> {};

constexpr std::uint16_t kDamageN = 5;
// For N = 5 the trailer begins at 10 + 400 + 20 = 430. With 20 bytes of tag, origin and check and
// 160 of probe, a record is 610 bytes long.
constexpr std::size_t kDamageTrailer = 10 + 16 * kDamageN * kDamageN + 4 * kDamageN;

void FlipBit(std::string& bytes, std::size_t at, int bit)
{
    bytes[at] = static_cast<char>(bytes[at] ^ (1 << bit));
}

TEST_P(GreenRecordDamage, IsRefusedOrToldApart)
{
    std::vector<complexd> z(std::size_t{kDamageN} * kDamageN);
    for (std::size_t i = 0; i < z.size(); ++i)
        z[i] = {std::sin(1.7 * i) + (i % (kDamageN + 1) == 0 ? 4.0 : 0.0), std::cos(0.3 * i)};
    std::vector<std::int32_t> pivots(kDamageN);
    ASSERT_TRUE(LuFactor(z.data(), kDamageN, pivots.data()).Ok());
    std::ostringstream out;
    BinaryWriter w(out);
    // The two records differ in frequency and hold the same factors, so the second can be compared
    // with z once the first is damaged.
    for (int k = 0; k < 2; ++k)
        WriteGreenRecord(w, kDamageN, 1e6 * (k + 1), z, pivots, kOrigin,
                         ProbeOf<complexd>(kDamageN));
    std::string bytes = out.str();
    ASSERT_EQ(bytes.size(), 2 * GreenRecordSize(kDamageN, false));
    GetParam().change(bytes);

    std::istringstream in(bytes);
    BinaryReader r(in);
    std::vector<complexd> factors(z.size());
    std::vector<std::int32_t> p(kDamageN);
    // The change lies in the first record: the second reads after it.
    EXPECT_EQ(ReadBack<complexd>(r, 0, kDamageN, factors, p), GetParam().expected);
    // This call gets no origin, so it can only judge the record against itself. That is why the
    // record of another origin checks here although the read above tells it apart.
    EXPECT_EQ(GreenRecordChecks(r, 0, kDamageN, false), GetParam().checks);
    // Cases that change the length move or remove the second record, so it is looked for only when
    // the file still has 1220 bytes.
    if (bytes.size() == 2 * GreenRecordSize(kDamageN, false)) {
        EXPECT_EQ(ReadBack<complexd>(r, 1, kDamageN, factors, p), GreenRead::Read);
        EXPECT_EQ(factors, z);
    }
}

// Each case's name becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores. The cases go through the record from front to back, from the frequency in
// bytes 2 to 9 to the last byte of the check, then cover changed lengths and a whole record of
// another origin.
INSTANTIATE_TEST_SUITE_P(
    Regions, GreenRecordDamage,
    ::testing::Values(
        GreenDamage{"Untouched", [](std::string&) {}, GreenRead::Read, true},
        GreenDamage{"Frequency", [](std::string& b) { FlipBit(b, 5, 0); }, GreenRead::Refused,
                    false},
        GreenDamage{"FactorLowBit", [](std::string& b) { FlipBit(b, 10 + 16 * 7, 0); },
                    GreenRead::Refused, false},
        GreenDamage{"FactorInTheMiddle",
                    [](std::string& b) { FlipBit(b, 10 + 8 * kDamageN * kDamageN + 3, 5); },
                    GreenRead::Refused, false},
        GreenDamage{"ManyFactorBytes",
                    [](std::string& b) {
                        // A step of 7 against 8-byte doubles moves the changed byte to another
                        // place within each number, from low digits to exponent.
                        for (std::size_t k = 10; k < 10 + 16 * kDamageN * kDamageN; k += 7)
                            b[k] = static_cast<char>(0xA5);
                    },
                    GreenRead::Refused, false},
        GreenDamage{"PivotWithinTheMatrix",
                    [](std::string& b) {
                        // Offset 64 names the last row and is valid in itself, so a range test
                        // alone would let it pass; only the check can refuse it.
                        const std::int32_t other = 16 * (kDamageN - 1);
                        std::memcpy(b.data() + 10 + 16 * kDamageN * kDamageN, &other, 4);
                    },
                    GreenRead::Refused, false},
        GreenDamage{"Tag", [](std::string& b) { FlipBit(b, kDamageTrailer, 1); },
                    GreenRead::Refused, false},
        GreenDamage{"Origin", [](std::string& b) { FlipBit(b, kDamageTrailer + 4, 2); },
                    GreenRead::Refused, false},
        GreenDamage{"Probe", [](std::string& b) { FlipBit(b, kDamageTrailer + 12 + 40, 6); },
                    GreenRead::Refused, false},
        GreenDamage{"Check",
                    [](std::string& b) { FlipBit(b, GreenRecordSize(kDamageN, false) - 1, 7); },
                    GreenRead::Refused, false},
        GreenDamage{"Truncated",
                    [](std::string& b) { b.resize(GreenRecordSize(kDamageN, false) - 3); },
                    GreenRead::Refused, false},
        GreenDamage{"OlderLayout",
                    [](std::string& b) {
                        // The record before the origin and check: N, f,
                        // factors and pivots, twice.
                        const std::string body = b.substr(0, kDamageTrailer);
                        // Two bodies make 860 bytes, more than the 610 of one full record, so
                        // length alone does not give the old layout away. Where the tag is
                        // expected, at 430, the reader meets the N and frequency of the second
                        // copy.
                        b = body + body;
                    },
                    GreenRead::Refused, false},
        GreenDamage{"AnotherOrigin",
                    [](std::string& b) {
                        // Another origin with its check made again: a whole
                        // record of another model.
                        std::vector<complexd> z(std::size_t{kDamageN} * kDamageN);
                        std::istringstream in(b);
                        BinaryReader r(in);
                        std::vector<std::int32_t> p(kDamageN);
                        std::vector<complexd> probe;
                        ASSERT_EQ(ReadBack<complexd>(r, 0, kDamageN, z, p, &probe),
                                  GreenRead::Read);
                        std::ostringstream out;
                        BinaryWriter w(out);
                        // Frequency, factors, pivots and probe stay those of record 0. Only the
                        // origin changes, and the writer makes a check that fits it.
                        WriteGreenRecord(w, kDamageN, 1e6, z, p, kOrigin + 1, probe);
                        // The new record is as long as the old one, so the second record keeps its
                        // place and must still read.
                        b.replace(0, out.str().size(), out.str());
                    },
                    GreenRead::OtherOrigin, true}),
    [](const ::testing::TestParamInfo<GreenDamage>& info) { return std::string(info.param.name); });
