#include "files/ResultFiles.h"

#include "files/RecordHash.h"

#include <algorithm>
#include <bit>
#include <ios>
#include <istream>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

// Data blocks are moved in one read or write each: a complex value is laid
// out as its real and imaginary part, each a little-endian IEEE number, which
// is exactly the file layout on this platform.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(complexd) == 16 && sizeof(complexf) == 8);

namespace {

using platform::BinaryReader;
using platform::BinaryReadError;
using platform::BinaryWriteError;
using platform::BinaryWriter;

template <class T>
void WriteBlock(BinaryWriter& out, std::span<const T> block)
{
    out.Bytes(block.data(), block.size_bytes());
}

template <class T>
void ReadBlock(BinaryReader& in, std::span<T> block)
{
    in.Bytes(block.data(), block.size_bytes());
}

void RequireSize(std::size_t actual, std::uint64_t expected, const char* what)
{
    if (actual != expected)
        throw std::invalid_argument(std::string("result record: wrong size of ") + what);
}

// Length of the file behind the reader, with the stream's error state cleared
// so that a reader can be used again after a refused record.
std::optional<std::uint64_t> FileLength(std::istream& s)
{
    s.clear();
    s.seekg(0, std::ios::end);
    const std::streamoff end = s.tellg();
    if (!s || end < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(end);
}

bool SeekTo(std::istream& s, std::uint64_t offset)
{
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<std::streamoff>::max()))
        return false;
    s.seekg(static_cast<std::streamoff>(offset), std::ios::beg);
    return static_cast<bool>(s);
}

// The record layouts, as a mark names them.
constexpr long kComplexRecords = 1;
constexpr long kFieldGridRecords = 2;
constexpr long kGreenRecords = 3;

// Where the next record of a file of records begins, as the last record read
// from the open file left it: a search for a record starts there instead of
// at the file's start, so that reading the records in turn steps over each
// of them once. The mark is kept in the stream's own storage, so it lasts as
// long as the file stays open, whichever reader reads it. `kind` names the
// record layout (0: no mark); `length` is the file's length when the mark
// was set, and a file of another length is searched from its start.
struct RecordMark {
    long kind = 0;
    std::uint16_t index = 0;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

// The stream storage slots of the mark's three fields (each slot asked for
// on its own: slots asked for one after another need not be neighbours).
int MarkSlot(int field)
{
    static const int indices[3] = {std::ios_base::xalloc(), std::ios_base::xalloc(),
                                   std::ios_base::xalloc()};
    return indices[field];
}

RecordMark MarkOf(std::istream& s)
{
    const long packed = s.iword(MarkSlot(0));
    return {packed >> 16, static_cast<std::uint16_t>(packed & 0xFFFF),
            static_cast<std::uint64_t>(s.iword(MarkSlot(1))),
            static_cast<std::uint64_t>(s.iword(MarkSlot(2)))};
}

// Finds record `index` of a file of records that begin with their counts:
// `recordSize` reads the counts at the stream position and returns the size
// of the whole record. On success the stream stands at the start of record
// `index` and `offset` is that position; fails when a record runs past the
// end of the file or the file holds fewer records. The records before the
// file's mark, when it was set in a file of this length for records of
// `kind`, were stepped over already: the search goes on from the mark.
template <class RecordSize>
bool FindRecord(BinaryReader& in, long kind, std::uint16_t index, std::uint64_t fileLength,
                const RecordSize& recordSize, std::uint64_t& offset)
{
    std::istream& s = in.Stream();
    std::uint16_t k = 0;
    offset = 0;
    const RecordMark mark = MarkOf(s);
    if (mark.kind == kind && mark.length == fileLength && mark.index <= index &&
        mark.offset <= fileLength) {
        k = mark.index;
        offset = mark.offset;
    }
    for (; k < index; ++k) {
        if (!SeekTo(s, offset))
            return false;
        const std::uint64_t size = recordSize(in);
        if (size > fileLength - offset)
            return false;
        offset += size;
    }
    return SeekTo(s, offset);
}

// Sets the file's mark after record `index`, read whole from `offset`.
void MarkNextRecord(BinaryReader& in, long kind, std::uint16_t index, std::uint64_t offset,
                    std::uint64_t size, std::uint64_t fileLength)
{
    if (index == std::numeric_limits<std::uint16_t>::max() ||
        offset + size > static_cast<std::uint64_t>(std::numeric_limits<long>::max()))
        return;
    std::istream& s = in.Stream();
    s.iword(MarkSlot(0)) = kind << 16 | static_cast<long>(index + 1);
    s.iword(MarkSlot(1)) = static_cast<long>(offset + size);
    s.iword(MarkSlot(2)) = static_cast<long>(fileLength);
}

// Runs a reader and turns a read error into a refusal.
template <class F>
bool Guarded(F&& read)
{
    try {
        return read();
    } catch (const BinaryReadError&) {
        return false;
    }
}

}  // namespace

// ---- ComplexRecord ----

void WriteComplexRecord(BinaryWriter& out, std::uint16_t rows, std::uint16_t columns,
                        double frequency, std::span<const complexd> data)
{
    RequireSize(data.size(), std::uint64_t{rows} * columns, "the values");
    out.U16(rows);
    out.U16(columns);
    out.F64(frequency);
    WriteBlock(out, data);
}

void WriteCurrentRecord(BinaryWriter& out, double frequency, std::span<const complexd> currents,
                        std::span<const complexd> portCurrents)
{
    const std::size_t rows = currents.size() + portCurrents.size();
    if (rows > std::numeric_limits<std::uint16_t>::max())
        throw BinaryWriteError("too many currents for one record");
    out.U16(static_cast<std::uint16_t>(rows));
    out.U16(1);
    out.F64(frequency);
    WriteBlock(out, currents);
    if (!portCurrents.empty())
        WriteBlock(out, portCurrents);
}

void WriteCurrentRecordSingle(BinaryWriter& out, double frequency,
                              std::span<const complexf> currents,
                              std::span<const complexf> portCurrents)
{
    // The record holds the currents and the port currents back to back, so
    // both are widened into one column.
    std::vector<complexd> wide;
    wide.reserve(currents.size() + portCurrents.size());
    wide.insert(wide.end(), currents.begin(), currents.end());
    wide.insert(wide.end(), portCurrents.begin(), portCurrents.end());
    WriteCurrentRecord(out, frequency, wide, {});
}

bool ReadComplexRecord(BinaryReader& in, std::uint16_t index, std::uint16_t rows,
                       std::uint16_t columns, std::span<complexd> data)
{
    if (data.size() != std::uint64_t{rows} * columns)
        return false;
    return Guarded([&] {
        const auto length = FileLength(in.Stream());
        if (!length)
            return false;
        std::uint64_t offset = 0;
        const auto size = [](BinaryReader& r) {
            const std::uint16_t fileRows = r.U16();
            return ComplexRecordSize(fileRows, r.U16());
        };
        if (!FindRecord(in, kComplexRecords, index, *length, size, offset))
            return false;
        if (in.U16() != rows || in.U16() != columns)
            return false;
        if (ComplexRecordSize(rows, columns) > *length - offset)
            return false;
        in.F64();  // the frequency
        ReadBlock(in, data);
        MarkNextRecord(in, kComplexRecords, index, offset, ComplexRecordSize(rows, columns),
                       *length);
        return true;
    });
}

bool ComplexRecordHeld(BinaryReader& in, std::uint16_t rows, std::uint16_t columns)
{
    return Guarded([&] {
        const auto length = FileLength(in.Stream());
        if (!length || !SeekTo(in.Stream(), 0))
            return false;
        return in.U16() == rows && in.U16() == columns &&
               ComplexRecordSize(rows, columns) <= *length;
    });
}

// ---- FieldGridRecord ----

void WriteFieldGridRecord(BinaryWriter& out, std::uint16_t n1, std::uint16_t n2, std::uint16_t n3,
                          double frequency, std::span<const complexd> grid1,
                          std::span<const complexd> grid2, std::span<const complexd> grid3)
{
    const std::uint64_t points = std::uint64_t{n1} * n2 * n3;
    RequireSize(grid1.size(), points, "the first grid");
    RequireSize(grid2.size(), points, "the second grid");
    RequireSize(grid3.size(), points, "the third grid");
    out.U16(n1);
    out.U16(n2);
    out.U16(n3);
    out.F64(frequency);
    WriteBlock(out, grid1);
    WriteBlock(out, grid2);
    WriteBlock(out, grid3);
}

bool ReadFieldGridRecord(BinaryReader& in, std::uint16_t index, std::uint16_t n1, std::uint16_t n2,
                         std::uint16_t n3, std::span<complexd> grid1, std::span<complexd> grid2,
                         std::span<complexd> grid3)
{
    const std::uint64_t points = std::uint64_t{n1} * n2 * n3;
    if (grid1.size() != points || grid2.size() != points || grid3.size() != points)
        return false;
    return Guarded([&] {
        const auto length = FileLength(in.Stream());
        if (!length)
            return false;
        std::uint64_t offset = 0;
        const auto size = [](BinaryReader& r) {
            const std::uint16_t a = r.U16();
            const std::uint16_t b = r.U16();
            return FieldGridRecordSize(a, b, r.U16());
        };
        if (!FindRecord(in, kFieldGridRecords, index, *length, size, offset))
            return false;
        if (in.U16() != n1 || in.U16() != n2 || in.U16() != n3)
            return false;
        if (FieldGridRecordSize(n1, n2, n3) > *length - offset)
            return false;
        in.F64();  // the frequency
        ReadBlock(in, grid1);
        ReadBlock(in, grid2);
        ReadBlock(in, grid3);
        MarkNextRecord(in, kFieldGridRecords, index, offset, FieldGridRecordSize(n1, n2, n3),
                       *length);
        return true;
    });
}

bool FieldGridRecordHeld(BinaryReader& in, std::uint16_t n1, std::uint16_t n2, std::uint16_t n3)
{
    return Guarded([&] {
        const auto length = FileLength(in.Stream());
        if (!length || !SeekTo(in.Stream(), 0))
            return false;
        return in.U16() == n1 && in.U16() == n2 && in.U16() == n3 &&
               FieldGridRecordSize(n1, n2, n3) <= *length;
    });
}

// ---- PowerRecord ----

void WritePowerRecord(BinaryWriter& out, const PowerRecord& record)
{
    out.F64(record.Frequency);
    out.F64(record.PeakDensity);
    out.F64(record.AverageDensity);
    out.F64(record.PhiOfMax);
    out.F64(record.ThetaOfMax);
    out.F64(record.InputPower);
    out.F64(record.StructureLoss);
}

bool ReadPowerRecord(BinaryReader& in, std::uint16_t index, PowerRecord& record)
{
    return Guarded([&] {
        const auto length = FileLength(in.Stream());
        const std::uint64_t offset = kPowerRecordSize * index;
        if (!length || offset + kPowerRecordSize > *length || !SeekTo(in.Stream(), offset))
            return false;
        PowerRecord r;
        r.Frequency = in.F64();
        r.PeakDensity = in.F64();
        r.AverageDensity = in.F64();
        r.PhiOfMax = in.F64();
        r.ThetaOfMax = in.F64();
        r.InputPower = in.F64();
        r.StructureLoss = in.F64();
        record = r;
        return true;
    });
}

// ---- GreenRecord ----

namespace {

// Rows moved per read or write: the column-major block is transposed a strip
// of rows at a time, so both the block and the file are walked in runs.
constexpr std::size_t kStripRows = 16;

bool PivotsInRange(std::span<const std::int32_t> pivots, std::size_t n)
{
    return std::all_of(pivots.begin(), pivots.end(),
                       [n](std::int32_t p) { return p >= 1 && static_cast<std::size_t>(p) <= n; });
}

// Writes `size` bytes and adds them to `hash`.
void PutHashed(BinaryWriter& out, RecordHash& hash, const void* data, std::size_t size)
{
    out.Bytes(data, size);
    hash.Add(data, size);
}

template <class V>
void PutHashedValue(BinaryWriter& out, RecordHash& hash, V value)
{
    PutHashed(out, hash, &value, sizeof value);
}

// Reads `size` bytes and adds them to `hash`.
void GetHashed(BinaryReader& in, RecordHash& hash, void* data, std::size_t size)
{
    in.Bytes(data, size);
    hash.Add(data, size);
}

template <class V>
V GetHashedValue(BinaryReader& in, RecordHash& hash)
{
    V value{};
    GetHashed(in, hash, &value, sizeof value);
    return value;
}

template <class T>
void WriteGreen(BinaryWriter& out, std::uint16_t n, double frequency, std::span<const T> factors,
                std::span<const std::int32_t> pivots, std::uint64_t origin,
                std::span<const T> probe)
{
    const std::size_t size = n;
    RequireSize(factors.size(), std::uint64_t{n} * n, "the factors");
    RequireSize(pivots.size(), n, "the pivots");
    RequireSize(probe.size(), 2 * std::uint64_t{n}, "the probe");
    if (!PivotsInRange(pivots, size))
        throw std::invalid_argument("result record: pivot outside the matrix");

    RecordHash hash;
    PutHashedValue(out, hash, n);
    PutHashedValue(out, hash, frequency);
    std::vector<T> strip(std::min(size, kStripRows) * size);
    for (std::size_t r0 = 0; r0 < size; r0 += kStripRows) {
        const std::size_t rows = std::min(kStripRows, size - r0);
        for (std::size_t c = 0; c < size; ++c) {
            const T* column = factors.data() + c * size + r0;
            for (std::size_t r = 0; r < rows; ++r)
                strip[r * size + c] = column[r];
        }
        PutHashed(out, hash, strip.data(), rows * size * sizeof(T));
    }
    for (const std::int32_t p : pivots)
        PutHashedValue(out, hash, static_cast<std::int32_t>((p - 1) * sizeof(T)));
    PutHashedValue(out, hash, kGreenRecordTag);
    PutHashedValue(out, hash, origin);
    PutHashed(out, hash, probe.data(), probe.size_bytes());
    out.U64(hash.Value());
}

// The pivots of a record of `n` unknowns (element size `element`) read at
// the stream's position, as LAPACK's 1-based rows, into `rows`, and their
// bytes into `hash`; false when one lies outside the matrix.
bool ReadPivots(BinaryReader& in, RecordHash& hash, std::size_t n, std::size_t element,
                std::vector<std::int32_t>& rows)
{
    rows.resize(n);
    for (std::int32_t& p : rows) {
        const auto bytes = GetHashedValue<std::int32_t>(in, hash);
        if (bytes < 0 || bytes % static_cast<std::int32_t>(element) != 0 ||
            static_cast<std::size_t>(bytes) / element >= n)
            return false;
        p = static_cast<std::int32_t>(static_cast<std::size_t>(bytes) / element) + 1;
    }
    return true;
}

// Reads record `index` of elements T and checks it: into `factors`, `pivots`
// and `probe` when they are not empty (their sizes checked by the caller),
// otherwise through a strip of scratch. `origin` receives the record's.
template <class T>
GreenRead ReadGreen(BinaryReader& in, std::uint16_t index, std::uint16_t n, std::uint64_t& origin,
                    std::span<T> factors, std::span<std::int32_t> pivots, std::span<T> probe)
{
    static constexpr bool single = sizeof(T) == sizeof(complexf);
    const std::size_t size = n;
    const bool keep = !factors.empty();
    GreenRead result = GreenRead::Refused;
    Guarded([&] {
        std::istream& s = in.Stream();
        const auto length = FileLength(s);
        if (!length)
            return false;
        std::uint64_t offset = 0;
        const auto recordSize = [](BinaryReader& r) { return GreenRecordSize(r.U16(), single); };
        if (!FindRecord(in, kGreenRecords, index, *length, recordSize, offset))
            return false;
        if (in.U16() != n || GreenRecordSize(n, single) > *length - offset)
            return false;

        // The pivots first, so that a record whose pivots leave the matrix
        // leaves every buffer alone.
        const std::uint64_t block = std::uint64_t{sizeof(T)} * n * n;
        RecordHash pivotBytes;
        std::vector<std::int32_t> rows;
        if (!SeekTo(s, offset + 10 + block) || !ReadPivots(in, pivotBytes, size, sizeof(T), rows))
            return false;

        RecordHash hash;
        if (!SeekTo(s, offset))
            return false;
        GetHashedValue<std::uint16_t>(in, hash);
        GetHashedValue<double>(in, hash);
        std::vector<T> strip(std::min(size, kStripRows) * size);
        for (std::size_t r0 = 0; r0 < size; r0 += kStripRows) {
            const std::size_t count = std::min(kStripRows, size - r0);
            GetHashed(in, hash, strip.data(), count * size * sizeof(T));
            if (!keep)
                continue;
            for (std::size_t c = 0; c < size; ++c) {
                T* column = factors.data() + c * size + r0;
                for (std::size_t r = 0; r < count; ++r)
                    column[r] = strip[r * size + c];
            }
        }
        if (!ReadPivots(in, hash, size, sizeof(T), rows))
            return false;
        if (GetHashedValue<std::uint32_t>(in, hash) != kGreenRecordTag)
            return false;
        origin = GetHashedValue<std::uint64_t>(in, hash);
        if (keep) {
            GetHashed(in, hash, probe.data(), probe.size_bytes());
        } else {
            strip.resize(2 * size);
            GetHashed(in, hash, strip.data(), 2 * size * sizeof(T));
        }
        if (in.U64() != hash.Value())
            return false;
        if (keep)
            std::copy(rows.begin(), rows.end(), pivots.begin());
        MarkNextRecord(in, kGreenRecords, index, offset, GreenRecordSize(n, single), *length);
        result = GreenRead::Read;
        return true;
    });
    return result;
}

template <class T>
GreenRead ReadGreenOf(BinaryReader& in, std::uint16_t index, std::uint16_t n, std::uint64_t origin,
                      std::span<T> factors, std::span<std::int32_t> pivots, std::span<T> probe)
{
    if (factors.size() != std::uint64_t{n} * n || pivots.size() != n ||
        probe.size() != 2 * std::size_t{n} || n == 0)
        return GreenRead::Refused;
    std::uint64_t stored = 0;
    const GreenRead read = ReadGreen(in, index, n, stored, factors, pivots, probe);
    if (read == GreenRead::Read && stored != origin)
        return GreenRead::OtherOrigin;
    return read;
}

}  // namespace

void WriteGreenRecord(BinaryWriter& out, std::uint16_t n, double frequency,
                      std::span<const complexd> factors, std::span<const std::int32_t> pivots,
                      std::uint64_t origin, std::span<const complexd> probe)
{
    WriteGreen(out, n, frequency, factors, pivots, origin, probe);
}

void WriteGreenRecordSingle(BinaryWriter& out, std::uint16_t n, double frequency,
                            std::span<const complexf> factors, std::span<const std::int32_t> pivots,
                            std::uint64_t origin, std::span<const complexf> probe)
{
    WriteGreen(out, n, frequency, factors, pivots, origin, probe);
}

GreenRead ReadGreenRecord(BinaryReader& in, std::uint16_t index, std::uint16_t n,
                          std::uint64_t origin, std::span<complexd> factors,
                          std::span<std::int32_t> pivots, std::span<complexd> probe)
{
    return ReadGreenOf(in, index, n, origin, factors, pivots, probe);
}

GreenRead ReadGreenRecordSingle(BinaryReader& in, std::uint16_t index, std::uint16_t n,
                                std::uint64_t origin, std::span<complexf> factors,
                                std::span<std::int32_t> pivots, std::span<complexf> probe)
{
    return ReadGreenOf(in, index, n, origin, factors, pivots, probe);
}

bool GreenRecordChecks(BinaryReader& in, std::uint16_t index, std::uint16_t n, bool singlePrecision)
{
    std::uint64_t origin = 0;
    if (n == 0)
        return false;
    return singlePrecision
               ? ReadGreen<complexf>(in, index, n, origin, {}, {}, {}) == GreenRead::Read
               : ReadGreen<complexd>(in, index, n, origin, {}, {}, {}) == GreenRead::Read;
}
