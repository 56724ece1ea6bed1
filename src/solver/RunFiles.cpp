#include "solver/RunFiles.h"

#include "files/ResultFiles.h"
#include "platform/FileOps.h"
#include "platform/MemoryReserve.h"
#include "settings/AppSettings.h"

#include <ext/stdio_filebuf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <new>

ResultFileSet SolverResultFiles;

namespace {

std::int32_t& HandleOf(ResultFile file)
{
    switch (file) {
    case ResultFile::Current:
        return AppSettings.CurrentTmpHandle;
    case ResultFile::Ephi:
        return AppSettings.EphiTmpHandle;
    case ResultFile::Etheta:
        return AppSettings.EthetaTmpHandle;
    case ResultFile::Poynting:
        return AppSettings.PoyntingTmpHandle;
    case ResultFile::Efield:
        return AppSettings.EfieldTmpHandle;
    case ResultFile::Hfield:
        return AppSettings.HfieldTmpHandle;
    case ResultFile::Ngf:
        break;
    }
    return AppSettings.NgfTmpHandle;
}

}  // namespace

const char* ResultFileNameOf(ResultFile file)
{
    switch (file) {
    case ResultFile::Current:
        return ResultFileName::Current;
    case ResultFile::Ephi:
        return ResultFileName::Ephi;
    case ResultFile::Etheta:
        return ResultFileName::Etheta;
    case ResultFile::Poynting:
        return ResultFileName::Poynting;
    case ResultFile::Efield:
        return ResultFileName::Efield;
    case ResultFile::Hfield:
        return ResultFileName::Hfield;
    case ResultFile::Ngf:
        break;
    }
    return ResultFileName::Ngf;
}

// The stream of an open result file: the library's file buffer over the
// stdio file of the descriptor this program opened (and so made, for a
// created file). The buffer writes to the descriptor itself; the stream
// closes the file with it.
class ResultStream : public std::iostream {
public:
    ResultStream(std::FILE* file, std::ios::openmode mode)
        : std::iostream(nullptr), file_(file), buffer_(file, mode | std::ios::binary)
    {
        rdbuf(&buffer_);
    }
    ResultStream(const ResultStream&) = delete;
    ResultStream& operator=(const ResultStream&) = delete;
    ~ResultStream() override { CloseFile(); }

    // Closes the file; false when that failed (or it was closed already).
    bool CloseFile()
    {
        if (file_ == nullptr)
            return false;
        const bool flushed = buffer_.close() != nullptr;
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        return flushed && closed;
    }

    // Closes the file emptied: what is still buffered goes first (or fails
    // to), so no byte lands after the emptying.
    void DiscardFile()
    {
        if (file_ == nullptr)
            return;
        buffer_.close();
        [[maybe_unused]] const int emptied = ::ftruncate(::fileno(file_), 0);
        std::fclose(file_);
        file_ = nullptr;
    }

private:
    std::FILE* file_;
    __gnu_cxx::stdio_filebuf<char> buffer_;
};

ResultFileSet::ResultFileSet() = default;

ResultFileSet::~ResultFileSet() = default;

bool ResultFileSet::Adopt(ResultFile file, int fd, std::error_code error, std::ios::openmode mode,
                          ResultFileOpening* opening)
{
    if (fd >= 0) {
        // The stdio file owns the descriptor from here on: every failure
        // below closes it once, through the file.
        std::FILE* stdioFile = ::fdopen(fd, (mode & std::ios::out) ? "r+" : "r");
        if (stdioFile == nullptr) {
            error = std::error_code(errno, std::generic_category());
            ::close(fd);
            fd = -1;
        } else {
            try {
                streams_[static_cast<std::size_t>(file)] =
                    std::make_unique<ResultStream>(stdioFile, mode);
            } catch (const std::bad_alloc&) {
                platform::RenewMemoryReserve();
                std::fclose(stdioFile);
                fd = -1;
                error = std::make_error_code(std::errc::not_enough_memory);
            }
        }
    }
    if (opening != nullptr)
        opening->error = error;
    if (mirrorsHandles_)
        HandleOf(file) = fd >= 0 ? 1 : -1;
    return fd >= 0;
}

bool ResultFileSet::Create(ResultFile file, const std::filesystem::path& folder,
                           ResultFileOpening* opening)
{
    // The old file is removed and a new one made, rather than emptied in
    // place: a file system that delays writing (ext4) starts writing a file
    // emptied in place to disk as soon as it is closed again, and the next
    // emptying waits for that writing to end. A removed file's data that is
    // not on disk yet is dropped instead. (Readers that still hold the old
    // file keep what it held.) A link at the name goes the same way: the
    // run writes its own new file, never the link's target, and a link put
    // there between the removal and the creation makes the creation fail.
    Close(file);
    if (opening != nullptr)
        *opening = {};
    const std::filesystem::path path = folder / ResultFileNameOf(file);
    std::error_code ec;
    if (opening != nullptr &&
        std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) {
        std::error_code ignored;
        opening->replacedLink = true;
        opening->linkTarget = std::filesystem::read_symlink(path, ignored).native();
    }
    platform::FileOps& ops = platform::CurrentFileOps();
    int fd = -1;
    ec = ops.Remove(path);  // a folder stays and gives EISDIR
    if (!ec)
        ec = ops.OpenFile(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, fd);
    if (ec && opening != nullptr)
        opening->replacedLink = false;
    return Adopt(file, fd, ec, std::ios::in | std::ios::out, opening);
}

bool ResultFileSet::OpenForReading(ResultFile file, const std::filesystem::path& folder,
                                   ResultFileOpening* opening)
{
    Close(file);
    if (opening != nullptr)
        *opening = {};
    const std::filesystem::path path = folder / ResultFileNameOf(file);
    int fd = -1;
    std::error_code ec = platform::CurrentFileOps().OpenFile(path, O_RDONLY, fd);
    // A folder opens for reading and then fails every read.
    struct stat st {};
    if (!ec && ::fstat(fd, &st) != 0)
        ec = std::error_code(errno, std::generic_category());
    else if (!ec && S_ISDIR(st.st_mode))
        ec = std::make_error_code(std::errc::is_a_directory);
    if (ec && fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    return Adopt(file, fd, ec, std::ios::in, opening);
}

bool ResultFileSet::IsOpen(ResultFile file) const
{
    return streams_[static_cast<std::size_t>(file)] != nullptr;
}

std::iostream* ResultFileSet::Stream(ResultFile file)
{
    return streams_[static_cast<std::size_t>(file)].get();
}

bool ResultFileSet::Close(ResultFile file)
{
    auto& stream = streams_[static_cast<std::size_t>(file)];
    if (stream == nullptr)
        return false;
    stream->flush();
    bool ok = !stream->bad();
    stream->clear();  // an end-of-file state left by a read is no write failure
    ok = stream->CloseFile() && ok;
    stream.reset();
    if (mirrorsHandles_)
        HandleOf(file) = 0;
    return ok;
}

void ResultFileSet::Discard(ResultFile file)
{
    auto& stream = streams_[static_cast<std::size_t>(file)];
    if (stream == nullptr)
        return;
    stream->DiscardFile();
    stream.reset();
    if (mirrorsHandles_)
        HandleOf(file) = 0;
}

void ResultFileSet::CloseAll()
{
    for (std::size_t i = 0; i < kResultFileCount; ++i)
        if (streams_[i] != nullptr)
            Close(static_cast<ResultFile>(i));
}

void ResultFileSet::TakeOver(ResultFileSet& from)
{
    CloseAll();
    mirrorsHandles_ = false;
    for (std::size_t i = 0; i < kResultFileCount; ++i) {
        if (from.streams_[i] == nullptr)
            continue;
        streams_[i] = std::move(from.streams_[i]);
        if (from.mirrorsHandles_)
            HandleOf(static_cast<ResultFile>(i)) = 0;
    }
}

void CloseStepFiles(ResultFileSet& files, int simulationMode)
{
    auto close = [&files](std::initializer_list<ResultFile> list) {
        for (ResultFile f : list)
            if (files.IsOpen(f))
                files.Close(f);
    };
    switch (simulationMode) {
    case 0:
        close({ResultFile::Current, ResultFile::Ngf});
        break;
    case 1:
        close({ResultFile::Current, ResultFile::Ephi, ResultFile::Etheta, ResultFile::Poynting});
        break;
    case 2:
        close({ResultFile::Current, ResultFile::Efield});
        break;
    case 3:
        close({ResultFile::Current, ResultFile::Hfield});
        break;
    default:
        break;
    }
}
