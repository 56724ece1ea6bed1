/*
 * Ties the deletion of a file to the load before it: LoadHandOverFile notes device and inode, and
 * RemoveIfSameFile compares them with a fresh look at the name.
 */
#include "platform/HandOverFile.h"

#include "platform/BinaryIO.h"

#include <QFile>

#include <fstream>
#include <stdexcept>

#include <sys/stat.h>

namespace platform {

FileIdentity IdentifyFile(const QString& path)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (::lstat(native.constData(), &st) != 0)
        return {};
    return FileIdentity{true, static_cast<std::uint64_t>(st.st_dev),
                        static_cast<std::uint64_t>(st.st_ino)};
}

bool RemoveIfSameFile(const QString& path, const FileIdentity& read)
{
    // Two invalid identities compare equal, hence the separate test.
    if (!read.valid || IdentifyFile(path) != read)
        return false;
    return QFile::remove(path);
}

bool LoadHandOverFile(const QString& path, const std::function<void(std::istream&)>& load)
{
    // Taken before the open; taken later, it could describe a newer file that was never read.
    const FileIdentity read = IdentifyFile(path);
    {
        std::ifstream file(NativePath(path), std::ios::binary);
        if (!file)
            throw std::runtime_error("The hand-over file cannot be opened.");
        load(file);
    }
    return RemoveIfSameFile(path, read);
}

}  // namespace platform
