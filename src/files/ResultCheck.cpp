/*
 * Decides whether result files can be taken over by comparing their length with the expected
 * record count and then reading through their contents. The complex, field grid and power checks
 * go through Scan, which tracks the bytes left and refuses numbers that are not finite. Stored
 * factors use Scan only for the length; their records are verified by GreenRecordChecks.
 */
#include "files/ResultCheck.h"

#include "files/ResultFiles.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

// Counts and numbers are copied from the file straight into variables, which gives the right
// values only when memory has the file's byte order.
static_assert(std::endian::native == std::endian::little);

namespace fs = std::filesystem;

namespace {

// Sequential reads of a file with its length known.
class Scan {
public:
    // The length is set only when the stream opened and the size was found, so Open covers both
    // failures.
    explicit Scan(const fs::path& path) : in_(path, std::ios::binary)
    {
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(path, ec);
        if (in_ && !ec)
            length_ = size;
    }
    bool Open() const { return length_.has_value(); }
    // Call only after Open returned true, since an unknown length has no value to read. Bytes
    // never reads past the length, so the difference cannot wrap below zero.
    std::uint64_t Left() const { return *length_ - read_; }

    bool Bytes(void* data, std::uint64_t size)
    {
        if (size > Left())
            return false;
        in_.read(static_cast<char*>(data), static_cast<std::streamsize>(size));
        if (!in_)
            return false;
        read_ += size;
        return true;
    }
    bool U16(std::uint16_t& v) { return Bytes(&v, 2); }
    bool FiniteF64()
    {
        double v = 0.0;
        return Bytes(&v, 8) && std::isfinite(v);
    }
    // `count` values of type T (double or float), all finite.
    template <class T>
    bool FiniteValues(std::uint64_t count)
    {
        // Dividing the bytes left avoids the overflow that multiplying a large count could cause.
        if (count > Left() / sizeof(T))
            return false;
        std::vector<T> block;
        while (count > 0) {
            // At most 65536 values are held at once: 150000 values are read as 65536, 65536 and
            // 18928.
            const std::uint64_t n = std::min<std::uint64_t>(count, 1u << 16);
            block.resize(n);
            if (!Bytes(block.data(), n * sizeof(T)))
                return false;
            for (const T v : block)
                if (!std::isfinite(v))
                    return false;
            count -= n;
        }
        return true;
    }

private:
    std::ifstream in_;
    std::optional<std::uint64_t> length_;
    std::uint64_t read_ = 0;
};

}  // namespace

// With zero frequencies only an empty file passes. Each value is two doubles, so a 3 x 2 record
// holds 12 after its counts and frequency.
bool ComplexFileUsable(const fs::path& path, std::uint16_t frequencies, std::uint16_t rows,
                       std::uint16_t columns)
{
    Scan scan(path);
    if (!scan.Open() ||
        scan.Left() != std::uint64_t{frequencies} * ComplexRecordSize(rows, columns))
        return false;
    for (std::uint16_t f = 0; f < frequencies; ++f) {
        std::uint16_t r = 0, c = 0;
        if (!scan.U16(r) || !scan.U16(c) || r != rows || c != columns || !scan.FiniteF64() ||
            !scan.FiniteValues<double>(2 * std::uint64_t{rows} * columns))
            return false;
    }
    return true;
}

// Three grids of complex values make six doubles per point: a 2 x 2 x 2 grid has 48.
bool FieldGridFileUsable(const fs::path& path, std::uint16_t frequencies, std::uint16_t n1,
                         std::uint16_t n2, std::uint16_t n3)
{
    Scan scan(path);
    if (!scan.Open() || scan.Left() != std::uint64_t{frequencies} * FieldGridRecordSize(n1, n2, n3))
        return false;
    for (std::uint16_t f = 0; f < frequencies; ++f) {
        std::uint16_t a = 0, b = 0, c = 0;
        if (!scan.U16(a) || !scan.U16(b) || !scan.U16(c) || a != n1 || b != n2 || c != n3 ||
            !scan.FiniteF64() || !scan.FiniteValues<double>(6 * std::uint64_t{n1} * n2 * n3))
            return false;
    }
    return true;
}

// Power records have no counts, only seven doubles each, so one pass covers the whole file.
bool PowerFileUsable(const fs::path& path, std::uint16_t frequencies)
{
    Scan scan(path);
    return scan.Open() && scan.Left() == std::uint64_t{frequencies} * kPowerRecordSize &&
           scan.FiniteValues<double>(7 * std::uint64_t{frequencies});
}

bool StoredFactorsFileUsable(const fs::path& path, std::uint16_t frequencies,
                             std::uint16_t minUnknowns)
{
    Scan scan(path);
    if (!scan.Open())
        return false;
    if (frequencies == 0)
        return scan.Left() == 0;
    std::uint16_t n = 0;
    {
        // The first record's count, read ahead.
        std::ifstream peek(path, std::ios::binary);
        if (!peek.read(reinterpret_cast<char*>(&n), 2))
            return false;
    }
    // Zero is refused even when `minUnknowns` is zero.
    if (n < minUnknowns || n == 0)
        return false;
    // With N known, the element size alone separates the two possible lengths.
    bool single = false;
    if (scan.Left() == std::uint64_t{frequencies} * GreenRecordSize(n, true))
        single = true;
    else if (scan.Left() != std::uint64_t{frequencies} * GreenRecordSize(n, false))
        return false;
    // Every record whole and unchanged since it was written: its check.
    std::ifstream in(path, std::ios::binary);
    // One reader serves all records, so each search resumes where the previous record ended.
    platform::BinaryReader reader(in);
    for (std::uint16_t f = 0; f < frequencies; ++f)
        if (!GreenRecordChecks(reader, f, n, single))
            return false;
    return true;
}
