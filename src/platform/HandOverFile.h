// Deleting a hand-over file only while its name still refers to the file
// that was read.
//
// The main program replaces "Zavuz.tmp" by writing a new file and renaming it
// into place. A viewer that read the old file must not delete a newer one
// renamed in while it was loading: it identifies the file (device and inode)
// before opening it and deletes the name afterwards only while it still
// names that same file.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <istream>

namespace platform {

struct FileIdentity {
    bool valid = false;  // false when the file did not exist or could not be examined
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file `path` names now (not following a final link).
FileIdentity IdentifyFile(const QString& path);

// Deletes `path` when it still names the file identified by `read`; returns
// true when it was deleted. A name that now refers to another file, or to
// none, is left alone.
bool RemoveIfSameFile(const QString& path, const FileIdentity& read);

// A viewer's load of the hand-over file: identifies `path`, opens it for
// binary reading, lets `load` read it, closes it and deletes it while the
// name still refers to the file read. A file that cannot be opened throws
// std::runtime_error; whatever `load` throws passes through and the file
// stays. Returns true when the file was deleted.
bool LoadHandOverFile(const QString& path, const std::function<void(std::istream&)>& load);

}  // namespace platform
