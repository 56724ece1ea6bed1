// File layers that fail on purpose. FaultyFileOps, for group commits, fails one chosen operation
// (or every one from there on) with an I/O error, or ends the process there as a kill would (no
// destructor, no clean-up), counting every operation since it was installed.
#pragma once

#include "platform/FileOps.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace testsupport {

class FaultyFileOps : public platform::FileOps {
public:
    int faultAt = -1;         // the operation, from 0, that fails; -1: none
    bool fromThenOn = false;  // every operation after it fails too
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
        const int call = calls++;
        if (faultAt < 0 || call < faultAt || (call > faultAt && !fromThenOn))
            return {};
        if (endProcess)
            ::_exit(endCode);
        return std::error_code(EIO, std::generic_category());
    }
};

// A file layer whose every creation of a file (of those whose name ends
// with `suffix`, or all) fails with one error, as on a full file system (no
// free inode) or a read-only one.
class CreateFails : public platform::FileOps {
public:
    explicit CreateFails(int error, std::string suffix = {})
        : error_(error), suffix_(std::move(suffix))
    {}
    std::error_code OpenFile(const std::filesystem::path& path, int flags, int& fd) override
    {
        if ((flags & O_CREAT) && path.native().ends_with(suffix_)) {
            fd = -1;
            return std::error_code(error_, std::generic_category());
        }
        return FileOps::OpenFile(path, flags, fd);
    }

private:
    int error_;
    std::string suffix_;
};

// A file layer whose new files (those whose name ends with `suffix`, or
// all) are the system's full device instead: every write to them fails with
// ENOSPC, as on a full disk. The name itself is not made.
class FullDisk : public platform::FileOps {
public:
    explicit FullDisk(std::string suffix = {}) : suffix_(std::move(suffix)) {}
    std::error_code OpenFile(const std::filesystem::path& path, int flags, int& fd) override
    {
        if ((flags & O_CREAT) && path.native().ends_with(suffix_))
            return FileOps::OpenFile("/dev/full", flags & O_ACCMODE, fd);
        return FileOps::OpenFile(path, flags, fd);
    }

private:
    std::string suffix_;
};

}  // namespace testsupport
