// An exclusive lock on a folder, held by one program at a time.
//
// The lock is an advisory lock (flock) on a small file in the folder. The
// operating system drops it when the holder ends in any way, a crash
// included, so a lock left by a dead program never blocks. The lock file
// itself stays in the folder: removing it would let a second program lock
// a new file of the same name while the first still holds the old one.
#pragma once

#include <QString>

namespace platform {

class FolderLock {
public:
    enum class Result {
        Locked,    // this object holds the lock
        InUse,     // another holder has it
        Unlocked,  // the lock file cannot be made (a read-only folder): no lock, no holder seen
    };

    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock on `lockFile` without waiting; a lock held before by
    // this object is let go first.
    Result Acquire(const QString& lockFile);
    void Release();
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace platform
