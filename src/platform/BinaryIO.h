// Little-endian binary files, field by field.
//
// Every file format of the suite is written and read one field at a time
// through these classes; structs are never dumped. Reads are checked: a short
// or failed read throws BinaryReadError, so a caller never sees garbage.
// Writes are checked too: a failed write throws BinaryWriteError.
#pragma once

#include <complex>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <system_error>

class QString;

namespace platform {

class BinaryReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class BinaryWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class BinaryWriter {
public:
    explicit BinaryWriter(std::ostream& out) : out_(out) {}

    void U8(std::uint8_t v) { Raw(&v, 1); }
    void U16(std::uint16_t v);
    void I16(std::int16_t v) { U16(static_cast<std::uint16_t>(v)); }
    void U32(std::uint32_t v);
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void U64(std::uint64_t v);
    void F32(float v);
    void F64(double v);
    void ComplexD(std::complex<double> v)
    {
        F64(v.real());
        F64(v.imag());
    }
    void ComplexF(std::complex<float> v)
    {
        F32(v.real());
        F32(v.imag());
    }
    // A fixed-size character field: `text` cut or padded with zero bytes to `size`.
    void Chars(const std::string& text, std::size_t size);
    // `count` zero bytes (alignment gaps and unused fields).
    void Zeros(std::size_t count);
    void Bytes(const void* data, std::size_t size) { Raw(data, size); }

    std::ostream& Stream() { return out_; }

private:
    void Raw(const void* data, std::size_t size);
    std::ostream& out_;
};

class BinaryReader {
public:
    explicit BinaryReader(std::istream& in) : in_(in) {}

    std::uint8_t U8();
    std::uint16_t U16();
    std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
    std::uint32_t U32();
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    std::uint64_t U64();
    float F32();
    double F64();
    std::complex<double> ComplexD()
    {
        const double re = F64();
        return {re, F64()};
    }
    std::complex<float> ComplexF()
    {
        const float re = F32();
        return {re, F32()};
    }
    // A fixed-size character field, returned with all its `size` bytes.
    std::string Chars(std::size_t size);
    // A fixed-size character field up to its first zero byte.
    std::string CString(std::size_t size);
    void Skip(std::size_t count);
    void Bytes(void* data, std::size_t size) { Raw(data, size); }
    // True when no byte is left.
    bool AtEnd();

    std::istream& Stream() { return in_; }

private:
    void Raw(void* data, std::size_t size);
    std::istream& in_;
};

// Writes a file through a temporary file in the same folder ("<target>.tmp~")
// that replaces the target only once everything was written and flushed, so
// a failed write never loses the old file. The temporary file is always one
// this call made (what had its name goes first; it is created with O_EXCL |
// O_NOFOLLOW), and the target's name is replaced by a rename, so a link at
// either name is never written through; a folder at the target's name stays.
// The file operations go through CurrentFileOps(). Returns false (target
// untouched) when anything failed, the body throwing included; `error` then
// says why (the system's error, or a write the stream refused), except for a
// body that threw without a refused write, where it is empty. A refused
// allocation (std::bad_alloc), the body's or this call's own, never leaves
// it: it returns false with `error` std::errc::not_enough_memory, the
// temporary file removed, so that the caller can say "Not enough memory."
// (IsMemoryRefusal).
bool WriteFileAtomically(const std::filesystem::path& target,
                         const std::function<void(BinaryWriter&)>& write);
bool WriteFileAtomically(const std::filesystem::path& target,
                         const std::function<void(BinaryWriter&)>& write, std::error_code& error);

// Whether a failed write was refused memory (WriteFileAtomically's error).
inline bool IsMemoryRefusal(const std::error_code& error)
{
    return error == std::errc::not_enough_memory;
}

// The file system path of a file name typed or chosen by the user (or given
// on a command line): the name in the local 8-bit encoding, as streams and
// WriteFileAtomically open it.
std::filesystem::path NativePath(const QString& path);

}  // namespace platform
