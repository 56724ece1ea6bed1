// File layers that fail on purpose. FaultyFileOps, for group commits, fails one chosen operation
// with an I/O error, or ends the process there as a kill would (no destructor, no clean-up),
// counting every operation since it was installed.
#pragma once

#include "platform/FileOps.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace testsupport {

class FaultyFileOps : public platform::FileOps {
public:
    int faultAt = -1;  // the operation, from 0, that fails; -1: none
    bool endProcess = false;
    int endCode = 0;  // the exit code when the process ends at the fault
    int calls = 0;

    std::error_code Rename(const std::filesystem::path& from,
                           const std::filesystem::path& to) override
    {
        if (const std::error_code ec = Step())
            return ec;
        return FileOps::Rename(from, to);
    }
    std::error_code Link(const std::filesystem::path& from,
                         const std::filesystem::path& to) override
    {
        if (const std::error_code ec = Step())
            return ec;
        return FileOps::Link(from, to);
    }
    std::error_code Remove(const std::filesystem::path& p) override
    {
        if (const std::error_code ec = Step())
            return ec;
        return FileOps::Remove(p);
    }
    std::error_code SyncFile(const std::filesystem::path& p) override
    {
        if (const std::error_code ec = Step())
            return ec;
        return FileOps::SyncFile(p);
    }
    std::error_code SyncFolder(const std::filesystem::path& p) override
    {
        if (const std::error_code ec = Step())
            return ec;
        return FileOps::SyncFolder(p);
    }

private:
    std::error_code Step()
    {
        if (calls++ != faultAt)
            return {};
        if (endProcess)
            ::_exit(endCode);
        return std::error_code(EIO, std::generic_category());
    }
};

// A file layer whose every creation of a file fails with one error, as on a
// full file system (no free inode) or a read-only one.
class CreateFails : public platform::FileOps {
public:
    explicit CreateFails(int error) : error_(error) {}
    std::error_code OpenFile(const std::filesystem::path& path, int flags, int& fd) override
    {
        if (flags & O_CREAT) {
            fd = -1;
            return std::error_code(error_, std::generic_category());
        }
        return FileOps::OpenFile(path, flags, fd);
    }

private:
    int error_;
};

}  // namespace testsupport
