#include "platform/BinaryIO.h"

#include "platform/FileOps.h"

#include <QFile>
#include <QString>

#include <fcntl.h>

#include <bit>
#include <fstream>
#include <ostream>
#include <system_error>

static_assert(std::endian::native == std::endian::little, "the file formats are little-endian");

namespace platform {

void BinaryWriter::Raw(const void* data, std::size_t size)
{
    out_.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out_)
        throw BinaryWriteError("write failed");
}

void BinaryWriter::U16(std::uint16_t v) { Raw(&v, 2); }
void BinaryWriter::U32(std::uint32_t v) { Raw(&v, 4); }
void BinaryWriter::U64(std::uint64_t v) { Raw(&v, 8); }
void BinaryWriter::F32(float v) { Raw(&v, 4); }
void BinaryWriter::F64(double v) { Raw(&v, 8); }

void BinaryWriter::Chars(const std::string& text, std::size_t size)
{
    const std::size_t n = text.size() < size ? text.size() : size;
    Raw(text.data(), n);
    Zeros(size - n);
}

void BinaryWriter::Zeros(std::size_t count)
{
    static const char zeros[64] = {};
    while (count > 0) {
        const std::size_t n = count < sizeof zeros ? count : sizeof zeros;
        Raw(zeros, n);
        count -= n;
    }
}

void BinaryReader::Raw(void* data, std::size_t size)
{
    if (size == 0)
        return;
    in_.read(static_cast<char*>(data), static_cast<std::streamsize>(size));
    if (!in_ || static_cast<std::size_t>(in_.gcount()) != size)
        throw BinaryReadError("unexpected end of file");
}

std::uint8_t BinaryReader::U8()
{
    std::uint8_t v;
    Raw(&v, 1);
    return v;
}

std::uint16_t BinaryReader::U16()
{
    std::uint16_t v;
    Raw(&v, 2);
    return v;
}

std::uint32_t BinaryReader::U32()
{
    std::uint32_t v;
    Raw(&v, 4);
    return v;
}

std::uint64_t BinaryReader::U64()
{
    std::uint64_t v;
    Raw(&v, 8);
    return v;
}

float BinaryReader::F32()
{
    float v;
    Raw(&v, 4);
    return v;
}

double BinaryReader::F64()
{
    double v;
    Raw(&v, 8);
    return v;
}

std::string BinaryReader::Chars(std::size_t size)
{
    std::string s(size, '\0');
    Raw(s.data(), size);
    return s;
}

std::string BinaryReader::CString(std::size_t size)
{
    std::string s = Chars(size);
    const auto z = s.find('\0');
    if (z != std::string::npos)
        s.resize(z);
    return s;
}

void BinaryReader::Skip(std::size_t count)
{
    char buf[256];
    while (count > 0) {
        const std::size_t n = count < sizeof buf ? count : sizeof buf;
        Raw(buf, n);
        count -= n;
    }
}

bool BinaryReader::AtEnd() { return in_.peek() == std::char_traits<char>::eof(); }

bool WriteFileAtomically(const std::filesystem::path& target,
                         const std::function<void(BinaryWriter&)>& write)
{
    std::error_code ignored;
    return WriteFileAtomically(target, write, ignored);
}

namespace {

bool WriteThroughTemporary(const std::filesystem::path& target,
                           const std::function<void(BinaryWriter&)>& write, std::error_code& error,
                           std::filesystem::path& temp)
{
    temp = target;
    temp += ".tmp~";
    FileOps& ops = CurrentFileOps();
    // A leftover at the temporary name (a link put there included) goes
    // first, and the file is made by this call alone: a link put there
    // meanwhile makes the creation fail instead of being written through.
    int fd = -1;
    error = ops.Remove(temp);
    if (!error)
        error = ops.OpenFile(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, fd);
    if (error)
        return false;
    // The replaced file's permissions carry over (a read-only one stays so).
    KeepModeOf(fd, target);
    DescriptorBuffer buffer(fd);
    try {
        std::ostream out(&buffer);
        BinaryWriter w(out);
        write(w);
        out.flush();
        error = buffer.Close();
        if (!error && !out)
            error = std::make_error_code(std::errc::io_error);
        // The target is replaced by the rename alone: a link there is
        // replaced, never followed; a folder there stays (EISDIR).
        if (!error)
            error = ops.Rename(temp, target);
    } catch (const std::bad_alloc&) {
        // A refused allocation is said as such, whatever the file did.
        buffer.Close();
        ops.Remove(temp);
        error = std::make_error_code(std::errc::not_enough_memory);
        return false;
    } catch (...) {
        // A body that threw: `error` keeps only a write the file refused.
        error = buffer.Close();
        ops.Remove(temp);
        return false;
    }
    if (error) {
        ops.Remove(temp);
        return false;
    }
    return true;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& target,
                         const std::function<void(BinaryWriter&)>& write, std::error_code& error)
{
    std::filesystem::path temp;
    try {
        return WriteThroughTemporary(target, write, error, temp);
    } catch (const std::bad_alloc&) {
        // Refused before the body ran (the temporary's name, the stream):
        // a temporary file already made goes; the target was not touched.
        // Its removal may be refused too: nothing leaves this call.
        try {
            if (!temp.empty() && temp != target)
                CurrentFileOps().Remove(temp);
        } catch (...) {}
        error = std::make_error_code(std::errc::not_enough_memory);
        return false;
    }
}

std::filesystem::path NativePath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

}  // namespace platform
