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

// The commit record of the group whose first file is `target`: in the same
// folder, named by the target's name without its extension and ".commit~"
// ("Yagi.emm" gives "Yagi.commit~"). Its presence means that every new file
// of that group is complete on the disk and the group is being put in place.
std::filesystem::path CommitJournalPath(const std::filesystem::path& target);

// A group of files replaced all together or not at all. Write and Copy put
// the new content at the file's staging path and throw ProjectFileError
// (naming the target) when that fails or when the target is a folder;
// Delete only notes a file to delete.
//
// Commit puts every staged file in place so that a failure or a crash at any
// point leaves the whole old group or the whole new one:
//  1. the staged files and their folders are flushed to the disk;
//  2. the commit record (CommitJournalPath of the first staged target) is
//     written, flushed and renamed into place: from here on the group is
//     committed;
//  3. each old file is set aside and its new file renamed into place;
//  4. the deletions are carried out (a folder of a deleted name stays), the
//     set-aside files removed, and the record removed last; a file that
//     cannot be removed keeps the record for the recovery to try again.
// An error in steps 1 and 2 removes the staged files and throws; an error in
// step 3 moves the files back to where they were before the commit and
// throws, the message naming the file that failed. When even that fails the
// record stays, and RecoverFileSet completes the group later. Whatever is not
// committed is removed again by Discard or the destructor. The files of one
// group lie in one folder and share the first file's base name ("Yagi.emm",
// "Yagi.wre", ...; another file is refused with std::invalid_argument); only
// the deletions may name other files, and those the commit carries out
// without the record (the recovery does not repeat them). All changes go
// through platform::CurrentFileOps().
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
    void Stage(const std::filesystem::path& target);

    std::vector<std::filesystem::path> staged_;     // targets whose staging file exists
    std::vector<std::filesystem::path> deletions_;  // deleted at commit
};

// Brings the group of `folder`/`baseName` back to a whole state after a
// commit that a crash or an error interrupted: with a commit record the new
// group is put in place and the record's deletions are carried out;
// without one the staged files are removed. Either way the leftover staging
// and set-aside files of the group's extensions (kProjectSetExtensions) go.
// Returns false when a file could not be moved or removed (the record then
// stays for a later try).
bool RecoverFileSet(const std::filesystem::path& folder, const std::string& baseName);
// RecoverFileSet for every group of `folder` that has a commit record, or a
// leftover staging or set-aside file and a settings file (".emm", staged or
// not): leftovers of other programs' files stay.
void RecoverFileSetsInFolder(const std::filesystem::path& folder);

// The extensions of the files of a project set and of the undo snapshot.
inline constexpr std::array<const char*, 10> kProjectSetExtensions{
    ".emm", ".txt", ".wre", ".cur", ".phi", ".the", ".pwr", ".nef", ".nhf", ".ngf"};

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
