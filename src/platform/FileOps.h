// The file operations that put a group of files in place, behind one
// replaceable layer.
//
// A group commit (files/ProjectFileSet.h) links, renames, removes and flushes
// files only through CurrentFileOps(), and a lock file (FolderLock.h) is
// opened through it, so that tests can put a layer in front that fails a
// chosen operation or ends the process there (ScopedFileOps). The default
// layer calls the operating system directly.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

class FileOps {
public:
    virtual ~FileOps() = default;
    // Renames `from` to `to`, replacing a file `to` (never a folder).
    virtual std::error_code Rename(const std::filesystem::path& from,
                                   const std::filesystem::path& to);
    // Gives the file `from` the second name `to` (a hard link; where the
    // file system has none, a flushed byte copy). An existing `to` is an
    // error.
    virtual std::error_code Link(const std::filesystem::path& from,
                                 const std::filesystem::path& to);
    // Removes a file (or a link); a missing file is no error. A folder is
    // never removed: it gives an error.
    virtual std::error_code Remove(const std::filesystem::path& path);
    // Writes the file's data to the disk (fsync).
    virtual std::error_code SyncFile(const std::filesystem::path& path);
    // Writes the folder's entries to the disk, so renames and new names in
    // it survive a power loss.
    virtual std::error_code SyncFolder(const std::filesystem::path& folder);
    // Opens `path` with the open(2) flags (O_CLOEXEC added; a created file
    // gets mode 0644) and puts the descriptor in `fd` (-1 on an error).
    virtual std::error_code OpenFile(const std::filesystem::path& path, int flags, int& fd);
};

// Writes all `size` bytes at `bytes` to the descriptor `fd`, again after an
// interruption; the error of the first write that failed (EIO for one that
// wrote nothing). Allocates nothing.
std::error_code WriteAll(int fd, const char* bytes, std::size_t size) noexcept;

// A stream buffer that writes to a file descriptor it owns (one of
// FileOps::OpenFile); the first failed write is kept, and nothing is written
// after it.
class DescriptorBuffer : public std::streambuf {
public:
    explicit DescriptorBuffer(int fd);
    ~DescriptorBuffer() override;
    DescriptorBuffer(const DescriptorBuffer&) = delete;
    DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

    // Writes what is buffered and closes the file; the first error, if any.
    std::error_code Close();
    // The first error so far.
    std::error_code Error() const { return error_; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool Flush();

    int fd_;
    std::error_code error_;
    char buffer_[1 << 16];
};

// The bytes of `path` when it is a regular file (a link to one counts) of
// at most `maxBytes` bytes; otherwise nothing, and `error` says why
// (EISDIR for a folder, EINVAL for a device, a pipe or a socket, EFBIG for a
// larger file). A pipe is never waited on.
std::optional<std::string> ReadRegularFile(const std::filesystem::path& path,
                                           std::uintmax_t maxBytes, std::error_code& error);
// The first `count` bytes (fewer when the file is shorter) of `path` when it
// is a regular file, with the same checks as ReadRegularFile but no bound on
// the file's size.
std::optional<std::string> ReadRegularFileHead(const std::filesystem::path& path, std::size_t count,
                                               std::error_code& error);
// Reads `path`, when it is a regular file (the checks of ReadRegularFile, no
// bound on its size), from its start to its end in pieces of at most
// `chunkBytes` bytes, each given to `take` in order; only one piece is held
// at a time. False, with `error` set, when it is none or a read fails.
bool ReadRegularFileInChunks(const std::filesystem::path& path, std::size_t chunkBytes,
                             const std::function<void(std::string_view)>& take,
                             std::error_code& error);

// Gives the new file `fd` the permission bits of the regular file `target`
// (not followed through a link) that it is to replace, so that a replaced
// file stays read-only, or private, as it was; nothing when no regular file
// is there.
void KeepModeOf(int fd, const std::filesystem::path& target) noexcept;

// True when `path` is a regular file (not followed through a link) whose
// permission bits give this process's user no write permission: the
// owner's bits for its owner, the group's for a member of its group,
// the others' for the rest. The bits are read, not access(2), so that a
// user who may write anything (root) still sees a file marked read-only.
bool IsReadOnlyFile(const std::filesystem::path& path) noexcept;

// The layer in use: the installed one, or the operating system's.
FileOps& CurrentFileOps();

// Installs `ops` for its lifetime; the layer before comes back afterwards.
class ScopedFileOps {
public:
    explicit ScopedFileOps(FileOps& ops);
    ~ScopedFileOps();
    ScopedFileOps(const ScopedFileOps&) = delete;
    ScopedFileOps& operator=(const ScopedFileOps&) = delete;

private:
    FileOps* previous_;
};

}  // namespace platform
