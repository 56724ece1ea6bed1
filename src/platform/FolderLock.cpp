#include "platform/FolderLock.h"

#include "platform/FileOps.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::error_code Errno(int error) { return std::error_code(error, std::generic_category()); }

// Whether a failed creation of a file in `folder` came from a folder no
// program can write to.
bool ReadOnlyFolder(const std::filesystem::path& folder, std::error_code createError)
{
    if (createError == Errno(EROFS))
        return true;
    if (createError != Errno(EACCES))
        return false;
    const std::filesystem::path f = folder.empty() ? std::filesystem::path(".") : folder;
    return ::access(f.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS);
}

// Whether the descriptor's file is still the one under `path`.
bool StillThere(int fd, const std::filesystem::path& path)
{
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace

FolderLock::~FolderLock() { Release(); }

FolderLock::Result FolderLock::Acquire(const QString& lockFile, LockFile file)
{
    Release();
    error_.clear();
    const std::filesystem::path path(QFile::encodeName(lockFile).toStdString());
    FileOps& ops = CurrentFileOps();
    // A few tries: a holder that removes its file as it lets go may do so
    // between this object's open and its lock.
    for (int attempt = 0; attempt < 16; ++attempt) {
        int fd = -1;
        const std::error_code writeError = ops.OpenFile(path, O_RDWR | O_CREAT | O_NOFOLLOW, fd);
        if (writeError) {
            // Read-write refused: a read-only descriptor holds a lock too.
            const std::error_code readError =
                ops.OpenFile(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW, fd);
            if (readError) {
                error_ = writeError;
                return readError == Errno(ENOENT) && ReadOnlyFolder(path.parent_path(), writeError)
                           ? Result::Unlocked
                           : Result::Failed;
            }
        }
        // A lock of an open file description: a second open of the same
        // file, in this process or another, is refused while this one
        // holds it.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return Result::InUse;
            error_ = Errno(error);
            return Result::Failed;
        }
        if (file == LockFile::RemoveOnRelease && !StillThere(fd, path)) {
            ::close(fd);
            continue;
        }
        fd_ = fd;
        removeOnRelease_ = file == LockFile::RemoveOnRelease;
        path_ = path;
        return Result::Locked;
    }
    return Result::InUse;
}

void FolderLock::Release()
{
    if (fd_ >= 0) {
        // The file goes while it is still locked, so no one locks it after.
        if (removeOnRelease_)
            ::unlink(path_.c_str());
        ::close(fd_);  // closing the only descriptor drops the lock
        fd_ = -1;
    }
}

}  // namespace platform
