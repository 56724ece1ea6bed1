// An exclusive lock on a folder or a group of files, held by one program at
// a time.
//
// The lock is an advisory lock (flock) on a small file in the folder. The
// operating system drops it when the holder ends in any way, a crash
// included, so a lock left by a dead program never blocks. A work folder's
// lock file stays in the folder. A lock file that is removed when the lock
// is let go (LockFile::RemoveOnRelease) is checked after every lock: a
// holder that locked a file another holder removed meanwhile tries again on
// the file now there, so two holders never lock two files of one name.
#pragma once

#include <QString>

#include <filesystem>
#include <system_error>

namespace platform {

class FolderLock {
public:
    enum class Result {
        Locked,    // this object holds the lock
        InUse,     // another holder has it
        Unlocked,  // the folder is read-only: no lock file can be made, and nothing written
        Failed,    // no lock can be taken; Error() says why
    };
    enum class LockFile { Keep, RemoveOnRelease };

    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock on `lockFile` without waiting; a lock held before by
    // this object is let go first. A lock file that cannot be opened for
    // writing (a read-only file, a folder) is opened read-only: the lock
    // works on that as well. The file is opened through
    // platform::CurrentFileOps().
    Result Acquire(const QString& lockFile, LockFile file = LockFile::Keep);
    void Release();
    bool Held() const { return fd_ >= 0; }
    // Why the last Acquire gave Failed or Unlocked.
    std::error_code Error() const { return error_; }

private:
    int fd_ = -1;
    bool removeOnRelease_ = false;
    std::filesystem::path path_;
    std::error_code error_;
};

}  // namespace platform
