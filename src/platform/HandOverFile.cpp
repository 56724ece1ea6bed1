#include "platform/HandOverFile.h"

#include <QFile>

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
    if (!read.valid || IdentifyFile(path) != read)
        return false;
    return QFile::remove(path);
}

}  // namespace platform
