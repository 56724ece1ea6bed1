#include "platform/FileOps.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

FileOps& SystemFileOps()
{
    static FileOps ops;
    return ops;
}

FileOps* installed = nullptr;

std::error_code LastError() { return std::error_code(errno, std::generic_category()); }

std::error_code SyncPath(const fs::path& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return LastError();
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
    if (fs::is_directory(fs::symlink_status(to, ec)))
        return std::make_error_code(std::errc::is_a_directory);
    ec.clear();
    fs::rename(from, to, ec);
    return ec;
}

std::error_code FileOps::Remove(const fs::path& path)
{
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (!fs::exists(status))
        return {};
    if (fs::is_directory(status))
        return std::make_error_code(std::errc::is_a_directory);
    fs::remove(path, ec);
    return ec;
}

std::error_code FileOps::SyncFile(const fs::path& path) { return SyncPath(path, O_RDONLY); }

std::error_code FileOps::SyncFolder(const fs::path& folder)
{
    return SyncPath(folder.empty() ? fs::path(".") : folder, O_RDONLY | O_DIRECTORY);
}

FileOps& CurrentFileOps() { return installed ? *installed : SystemFileOps(); }

ScopedFileOps::ScopedFileOps(FileOps& ops) : previous_(installed) { installed = &ops; }

ScopedFileOps::~ScopedFileOps() { installed = previous_; }

}  // namespace platform
