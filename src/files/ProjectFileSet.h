// The files of a project and of the undo snapshot, written as one group.
//
// A project is a set of files with one base name in one folder: the settings
// (".emm"), the notes (".txt"), the wires (".wre") and byte copies of the
// work folder's result files. The undo snapshot is the same kind of set in
// the work folder, named "velmorundo". A set is written through a
// StagedFileSet, so that a failure anywhere leaves the old set whole.
//
// The notes file holds one line of the notes panel per line, each followed
// by CR LF, in UTF-8 without a byte-order mark. It is read as UTF-8 (or
// UTF-16 of either byte order when it starts with that byte-order mark) and,
// when its bytes are no valid UTF-8, as Windows-1252; CR LF, a lone CR and a
// lone LF all end a line.
//
// The recent-projects list "recentfiles.txt" holds up to ten paths, newest
// first, each followed by one LF.
#pragma once

#include "platform/BinaryIO.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// A file operation of a project command failed; the message names the file.
class ProjectFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where a file of a group is written before the group is put in place
// (the target's name with ".new~" appended), and where an old file is set
// aside while that happens (".old~").
std::filesystem::path StagingPath(const std::filesystem::path& target);
std::filesystem::path SetAsidePath(const std::filesystem::path& target);

// A group of files replaced all together or not at all. Write and Copy put
// the new content at the file's staging path and throw ProjectFileError
// (naming the target) when that fails; Delete only notes a file to delete.
// Commit puts every staged file in place: the old files are first set aside
// and, when a rename fails, put back, so either the whole new group or the
// whole old one is there; it then carries out the deletions (unchecked: a
// file that cannot be deleted stays). Whatever is not committed is removed
// again by Discard or the destructor. Files of one group lie on one file
// system (the staging path is beside the target).
class StagedFileSet {
public:
    StagedFileSet() = default;
    ~StagedFileSet();
    StagedFileSet(const StagedFileSet&) = delete;
    StagedFileSet& operator=(const StagedFileSet&) = delete;
    StagedFileSet(StagedFileSet&& other) noexcept;
    StagedFileSet& operator=(StagedFileSet&& other) noexcept;

    void Write(const std::filesystem::path& target,
               const std::function<void(platform::BinaryWriter&)>& write);
    void WriteBytes(const std::filesystem::path& target, const std::string& bytes);
    // A byte copy of `source` made by the file system; a missing source is a
    // failure naming `source`.
    void Copy(const std::filesystem::path& target, const std::filesystem::path& source);
    void Delete(const std::filesystem::path& target);

    void Commit();
    void Discard();
    // True while something is staged or noted for deletion.
    bool Pending() const { return !staged_.empty() || !deletions_.empty(); }

private:
    std::vector<std::filesystem::path> staged_;     // targets whose staging file exists
    std::vector<std::filesystem::path> deletions_;  // deleted at commit
};

// The path of `name` in `folder`; "/" joins them, and an empty folder is the
// root folder ("/Yagi.emm").
std::filesystem::path FileInFolder(const QString& folder, const QString& name);

// The folder of `path` without a trailing separator (the root folder gives
// an empty text) and the file name without its extension.
QString FolderOfPath(const QString& path);
QString BaseNameOfPath(const QString& path);

// ---- Result files and their copies ----

// A result file of the work folder and the extension of its copies.
struct ResultCopy {
    const char* workFile;   // "current.tmp"
    const char* extension;  // ".cur"
};
inline constexpr ResultCopy kCurrentsCopy{"current.tmp", ".cur"};
inline constexpr std::array<ResultCopy, 3> kFarFieldCopies{{
    {"Ephi.tmp", ".phi"},
    {"Etheta.tmp", ".the"},
    {"Poynting.tmp", ".pwr"},
}};
inline constexpr ResultCopy kNearECopy{"Efield.tmp", ".nef"};
inline constexpr ResultCopy kNearHCopy{"Hfield.tmp", ".nhf"};
inline constexpr ResultCopy kStoredFactorsCopy{"ngf.tmp", ".ngf"};

// The result flags that decide which copies belong to a set.
struct ResultFlags {
    bool currents = false;
    bool farField = false;
    bool nearE = false;
    bool nearH = false;
    bool storedFactors = false;
};

// Stages the result copies of a set whose files are `setBase` plus an
// extension, from the result files of `workFolder`, by the flags: a set
// flag copies its files; a clear one deletes the set's copies and the work
// folder's stale result files. With the currents clear the field groups are
// not looked at; the stored factors are looked at in every case.
void StageResultCopies(StagedFileSet& set, const QString& setFolder, const QString& setBaseName,
                       const QString& workFolder, const ResultFlags& flags);

// Copies `source` over `target` by the file system (the target is deleted
// first). False when the source is missing or the copy failed; a failed copy
// leaves no target behind.
bool ReplaceByCopy(const std::filesystem::path& target, const std::filesystem::path& source);

// ---- Notes file ----

// The notes file's bytes for these lines.
std::string EncodeNotes(const QStringList& lines);
// The lines of a notes file's bytes.
QStringList DecodeNotes(const QByteArray& bytes);

// ---- Recent-projects list ----

inline constexpr int kRecentFileCount = 10;
using RecentFileEntries = std::array<QString, kRecentFileCount>;

// The entries of a list file's bytes: line k (from 0, split at LF bytes)
// goes to entry k; empty lines leave their entry empty and lines from the
// eleventh on are ignored. Paths are in the file system's 8-bit encoding.
RecentFileEntries DecodeRecentFiles(const QByteArray& bytes);
// The list file's bytes: every non-empty entry, in order, followed by LF.
QByteArray EncodeRecentFiles(const RecentFileEntries& entries);
// Puts `path` at the top: an entry equal to it (byte for byte) moves up,
// otherwise the last entry drops off.
void PutRecentFileFirst(RecentFileEntries& entries, const QString& path);
