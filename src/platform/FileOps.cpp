/*
 * Reports the outcome of file operations as std::error_code values taken from POSIX calls and
 * std::filesystem. CurrentFileOps() hands out the layer that a ScopedFileOps put in the shared
 * pointer, or else one default object. The readers first go through OpenRegularFile, which turns
 * away folders, pipes and devices, and then loop over ReadSome. Output runs through
 * DescriptorBuffer, which gathers characters and passes them to WriteAll.
 */
#include "platform/FileOps.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

FileOps& SystemFileOps()
{
    static FileOps ops;
    return ops;
}

// Not owned; null selects the default layer.
FileOps* installed = nullptr;

// Must run right after the failed call, before another one can change errno.
std::error_code LastError() { return std::error_code(errno, std::generic_category()); }

// Takes the name as characters: a commit flushes its folders after its
// renames, where nothing may allocate.
std::error_code SyncPath(const char* path, int flags)
{
    const int fd = ::open(path, flags | O_CLOEXEC);
    if (fd < 0)
        return LastError();
    // The fsync error is taken before close, which may overwrite errno.
    std::error_code ec;
    if (::fsync(fd) != 0)
        ec = LastError();
    ::close(fd);
    return ec;
}

}  // namespace

std::error_code FileOps::Rename(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    // The status is that of the name itself, so a link to a folder is replaced like a file.
    if (fs::is_directory(fs::symlink_status(to, ec)))
        return std::make_error_code(std::errc::is_a_directory);
    // A missing `to` is the ordinary case, so an error from looking at it must not count.
    ec.clear();
    fs::rename(from, to, ec);
    return ec;
}

std::error_code FileOps::Link(const fs::path& from, const fs::path& to)
{
    if (::link(from.c_str(), to.c_str()) == 0)
        return {};
    const int error = errno;
    // These errors mean that no link can be made here, or that the file has its full number of
    // links; others, such as EEXIST, go back to the caller.
    if (error != EPERM && error != ENOTSUP && error != EOPNOTSUPP && error != EMLINK)
        return std::error_code(error, std::generic_category());
    // No hard links here: a copy of the bytes, on the disk before it counts.
    std::error_code ec;
    // Checked before the copy, because the cleanup after a failed copy removes `to` and would
    // delete a file that was already there.
    if (fs::exists(fs::symlink_status(to, ec)))
        return std::make_error_code(std::errc::file_exists);
    if (!fs::copy_file(from, to, fs::copy_options::none, ec) || ec) {
        std::error_code ignored;
        fs::remove(to, ignored);
        return ec ? ec : std::make_error_code(std::errc::io_error);
    }
    // A copy that could not be flushed is taken away again, and the flush error is returned
    // whatever the removal gives.
    if ((ec = SyncPath(to.c_str(), O_RDONLY))) {
        std::error_code ignored;
        fs::remove(to, ignored);
    }
    return ec;
}

std::error_code FileOps::Remove(const fs::path& path)
{
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (!fs::exists(status))
        return {};
    // fs::remove would delete an empty folder, so folders are turned away first.
    if (fs::is_directory(status))
        return std::make_error_code(std::errc::is_a_directory);
    fs::remove(path, ec);
    return ec;
}

std::error_code FileOps::SyncFile(const fs::path& path) { return SyncPath(path.c_str(), O_RDONLY); }

std::error_code FileOps::SyncFolder(const fs::path& folder)
{
    // The parent path of a bare file name is empty and stands for the current folder.
    return SyncPath(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
}

DescriptorBuffer::DescriptorBuffer(int fd) : fd_(fd) { setp(buffer_, buffer_ + sizeof buffer_); }

// An error from this last flush is lost here; call Close() first to learn of it.
DescriptorBuffer::~DescriptorBuffer() { Close(); }

// The first error wins over a later one from close. The descriptor is given up even when close
// fails, so a second call only returns the kept error.
std::error_code DescriptorBuffer::Close()
{
    if (fd_ >= 0) {
        Flush();
        if (::close(fd_) != 0 && !error_)
            error_ = LastError();
        fd_ = -1;
    }
    return error_;
}

// Flushing empties the buffer, so there is room for `c` afterwards; an eof argument asks for the
// flush alone.
DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c)
{
    if (!Flush())
        return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int DescriptorBuffer::sync() { return Flush() ? 0 : -1; }

std::error_code WriteAll(int fd, const char* bytes, std::size_t size) noexcept
{
    // A write may take only part: of 10 bytes with 4 written, the next round offers the remaining
    // 6. A result of 0 ends the loop as an error, since repeating it might never finish.
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? LastError() : std::make_error_code(std::errc::io_error);
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return {};
}

bool DescriptorBuffer::Flush()
{
    if (!error_)
        error_ = WriteAll(fd_, pbase(), static_cast<std::size_t>(pptr() - pbase()));
    // The buffer is emptied after a failure too, so unwritten characters are dropped.
    setp(buffer_, buffer_ + sizeof buffer_);
    return !error_;
}

void KeepModeOf(int fd, const fs::path& target) noexcept
{
    struct stat st {};
    struct stat own {};
    // Only a new regular file takes the bits (never a device a test layer
    // put in its place).
    if (fd >= 0 && ::fstat(fd, &own) == 0 && S_ISREG(own.st_mode) &&
        ::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        ::fchmod(fd, st.st_mode & 07777);
}

bool IsReadOnlyFile(const fs::path& path) noexcept
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // Only the first matching class counts: with mode 0464 the owner finds the file read-only
    // although its group may write.
    if (st.st_uid == ::geteuid())
        return (st.st_mode & S_IWUSR) == 0;
    // The effective group is compared separately, as getgroups need not list it.
    bool member = st.st_gid == ::getegid();
    gid_t groups[256];
    const int count = ::getgroups(256, groups);
    for (int i = 0; !member && i < count; ++i)
        member = groups[i] == st.st_gid;
    return (st.st_mode & (member ? S_IWGRP : S_IWOTH)) == 0;
}

std::error_code FileOps::OpenFile(const fs::path& path, int flags, int& fd)
{
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
    return fd < 0 ? LastError() : std::error_code();
}

namespace {

// Opens `path` for reading when it is a regular file (a link to one counts);
// -1, with `error` saying why, otherwise.
int OpenRegularFile(const fs::path& path, struct stat& st, std::error_code& error)
{
    error.clear();
    // Without waiting: opening a pipe for reading would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = LastError();
        return -1;
    }
    // Examining the open descriptor rather than the path makes the check apply to the very file
    // that will be read.
    if (::fstat(fd, &st) != 0)
        error = LastError();
    else if (S_ISDIR(st.st_mode))
        error = std::make_error_code(std::errc::is_a_directory);
    else if (!S_ISREG(st.st_mode))
        error = std::make_error_code(std::errc::invalid_argument);
    if (!error)
        return fd;
    ::close(fd);
    return -1;
}

}  // namespace

namespace {

// One read(2) of up to `count` bytes, again when a signal broke it off: the
// bytes read, 0 at the end of the file, -1 with `error` set on a failure.
ssize_t ReadSome(int fd, char* into, std::size_t count, std::error_code& error)
{
    for (;;) {
        const ssize_t n = ::read(fd, into, count);
        if (n >= 0)
            return n;
        if (errno != EINTR) {
            error = LastError();
            return -1;
        }
    }
}

}  // namespace

std::optional<std::string> ReadRegularFileHead(const fs::path& path, std::size_t count,
                                               std::error_code& error)
{
    struct stat st {};
    const int fd = OpenRegularFile(path, st, error);
    if (fd < 0)
        return std::nullopt;
    // The full `count` is allocated up front, whatever the file's size, and cut to the bytes read
    // at the end.
    std::string data(count, '\0');
    std::size_t have = 0;
    while (have < count) {
        const ssize_t n = ReadSome(fd, data.data() + have, count - have, error);
        if (n <= 0)
            break;
        have += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (error)
        return std::nullopt;
    data.resize(have);
    return data;
}

bool ReadRegularFileInChunks(const fs::path& path, std::size_t chunkBytes,
                             const std::function<void(std::string_view)>& take,
                             std::error_code& error)
{
    struct stat st {};
    const int fd = OpenRegularFile(path, st, error);
    if (fd < 0)
        return false;
    // At least one byte, because a read of zero bytes returns 0 and would look like the end of the
    // file.
    std::string chunk(std::max<std::size_t>(chunkBytes, 1), '\0');
    for (;;) {
        const ssize_t n = ReadSome(fd, chunk.data(), chunk.size(), error);
        if (n <= 0)
            break;
        // The view is valid only during the call, as the next read overwrites the chunk. An
        // exception from `take` reaches the caller after the descriptor is closed.
        try {
            take(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
        } catch (...) {
            ::close(fd);
            throw;
        }
    }
    ::close(fd);
    return !error;
}

std::optional<std::string> ReadRegularFile(const fs::path& path, std::uintmax_t maxBytes,
                                           std::error_code& error)
{
    struct stat st {};
    const int fd = OpenRegularFile(path, st, error);
    if (fd < 0)
        return std::nullopt;
    std::optional<std::string> bytes;
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        error = std::make_error_code(std::errc::file_too_large);
    } else {
        // The file may grow while it is read: one byte more than allowed
        // tells.
        std::string data(static_cast<std::size_t>(st.st_size) + 1, '\0');
        std::size_t have = 0;
        for (;;) {
            // With a limit of 1000 and a reported size of 100, the buffer grows from 101 to 203,
            // 407, 815 and then 1001 bytes. Once those 1001 are full the file is known to be too
            // large, and reading stops.
            if (have == data.size()) {
                if (data.size() > maxBytes)
                    break;
                data.resize(std::min<std::uintmax_t>(maxBytes + 1, data.size() * 2 + 1));
            }
            const ssize_t n = ReadSome(fd, data.data() + have, data.size() - have, error);
            if (n <= 0)
                break;
            have += static_cast<std::size_t>(n);
        }
        if (!error && have > maxBytes)
            error = std::make_error_code(std::errc::file_too_large);
        if (!error) {
            data.resize(have);
            bytes = std::move(data);
        }
    }
    ::close(fd);
    return bytes;
}

FileOps& CurrentFileOps() { return installed ? *installed : SystemFileOps(); }

// Scopes may nest but must end in reverse order, and `ops` must outlive its scope.
ScopedFileOps::ScopedFileOps(FileOps& ops) : previous_(installed) { installed = &ops; }

ScopedFileOps::~ScopedFileOps() { installed = previous_; }

}  // namespace platform
