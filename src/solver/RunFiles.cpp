#include "solver/RunFiles.h"

#include "files/ResultFiles.h"
#include "settings/AppSettings.h"

#include <cstdint>
#include <initializer_list>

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

bool ResultFileSet::Open(ResultFile file, const std::filesystem::path& folder,
                         std::ios::openmode mode)
{
    Close(file);
    const std::filesystem::path path = folder / ResultFileNameOf(file);
    // A folder of that name would open for reading on some systems and then
    // fail every read.
    std::error_code ignored;
    auto stream = std::filesystem::is_directory(path, ignored)
                      ? std::make_unique<std::fstream>()
                      : std::make_unique<std::fstream>(path, mode | std::ios::binary);
    if (!stream->is_open()) {
        if (mirrorsHandles_)
            HandleOf(file) = -1;
        return false;
    }
    streams_[static_cast<std::size_t>(file)] = std::move(stream);
    if (mirrorsHandles_)
        HandleOf(file) = 1;
    return true;
}

bool ResultFileSet::Create(ResultFile file, const std::filesystem::path& folder)
{
    // The old file is removed and a new one made, rather than emptied in
    // place: a file system that delays writing (ext4) starts writing a file
    // emptied in place to disk as soon as it is closed again, and the next
    // emptying waits for that writing to end. A removed file's data that is
    // not on disk yet is dropped instead. (Readers that still hold the old
    // file keep what it held.) Anything but a plain file is left as it is.
    const std::filesystem::path path = folder / ResultFileNameOf(file);
    std::error_code ignored;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ignored)))
        std::filesystem::remove(path, ignored);
    return Open(file, folder, std::ios::in | std::ios::out | std::ios::trunc);
}

bool ResultFileSet::OpenForReading(ResultFile file, const std::filesystem::path& folder)
{
    return Open(file, folder, std::ios::in);
}

bool ResultFileSet::IsOpen(ResultFile file) const
{
    return streams_[static_cast<std::size_t>(file)] != nullptr;
}

std::fstream* ResultFileSet::Stream(ResultFile file)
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
    stream->close();
    ok = ok && !stream->fail();
    stream.reset();
    if (mirrorsHandles_)
        HandleOf(file) = 0;
    return ok;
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
