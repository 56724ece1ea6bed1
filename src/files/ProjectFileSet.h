// The files of a project and of the undo snapshot, written as one group.
//
// A project is a set of files with one base name in one folder: the settings
// (".emm"), the notes (".txt"), the wires (".wre") and byte copies of the
// work folder's result files. The undo snapshot is the same kind of set in
// the work folder, named "velmorundo". A set is written through a
// StagedFileSet, so that a failure anywhere leaves the old set whole.
//
// The notes file holds one line of the notes panel per line, each followed
// by CR LF, in UTF-8 without a byte-order mark, and at most
// kNotesFileMaxBytes bytes: longer notes lose their oldest lines, and a
// first line says how many. It is read as UTF-8 (or
// UTF-16 of either byte order when it starts with that byte-order mark) and,
// when its bytes are no valid UTF-8, as Windows-1252; CR LF, a lone CR and a
// lone LF all end a line.
//
// The recent-projects list "recentfiles.txt" holds up to ten paths, newest
// first, each followed by one LF.
#pragma once

#include "platform/BinaryIO.h"
#include "platform/FolderLock.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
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

// A file that a commit was to delete and could not, and why.
struct UndeletedFile {
    std::filesystem::path path;
    std::error_code error;
};

// A group of files replaced all together or not at all. Write and Copy put
// the new content at the file's staging path (a file this object makes: a
// leftover there goes first) and throw ProjectFileError (naming the target)
// when that fails or when the target is a folder; Delete only notes a file
// to delete.
//
// Commit puts every staged file in place so that a failure or a crash at any
// point leaves the whole old group or the whole new one, and every name of
// the group that had a file keeps one all the time:
//  1. the staged files and their folders are flushed to the disk;
//  2. the commit record (CommitJournalPath of the first staged target, with
//     the size of every staged file) is written, flushed and renamed into
//     place: from here on the group is committed;
//  3. each old file gets a second name at its set-aside path (a hard link)
//     and its new file is renamed over it;
//  4. the deletions are carried out (a folder of a deleted name stays), the
//     set-aside names removed, and the record removed last; a file that
//     cannot be removed keeps the record for the recovery to try again.
// An error in steps 1 and 2 removes the staged files and throws; an error in
// step 3 puts the old files back and throws. The message is "Can't save file
// "<file>": <reason>." and names the file that failed, or the group's first
// file for the record. When even that fails the record stays, RecoverFileSet
// completes the group later (Open and Save run it first), and the message
// says so: "Can't save file "<file>": <reason>. The save could not be taken
// back: the project is left half-saved and will be completed at the next
// Open." Whatever is not committed is
// removed again by Discard or the destructor. The files of one group lie in
// one folder and share the first file's base name ("Yagi.emm", "Yagi.wre",
// ...; another file is refused with std::invalid_argument) and have the
// extensions of kProjectSetExtensions; only the deletions may name other
// files, and those the commit carries out without the record (the recovery
// does not repeat them). The deletions of a group's own files are of
// result copies only. Commit returns the files it could not delete. All
// changes go through platform::CurrentFileOps(). A save holds the group's
// lock (LockFileGroup) from before the first Write to after the Commit.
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
    // A byte copy of `source`; a missing source is a failure naming
    // `source`, a failed read or write "Can't copy "<source>" to "<target>":
    // <reason>." with the system's reason (a full disk: "No space left on
    // device").
    void Copy(const std::filesystem::path& target, const std::filesystem::path& source);
    void Delete(const std::filesystem::path& target);

    std::vector<UndeletedFile> Commit();
    // Removes the staged files and forgets the deletions. Allocates nothing
    // and never throws (the destructor runs it, also when memory has run
    // out); a staged file that cannot be removed is left for the recovery.
    void Discard() noexcept;
    // True while something is staged or noted for deletion.
    bool Pending() const { return !staged_.empty() || !deletions_.empty(); }

private:
    // A target and the name its new version is staged under.
    struct StagedFile {
        std::filesystem::path target;
        std::filesystem::path staging;
    };

    // Checks that `target` belongs to the group and makes room for it in
    // the list, so that Staged cannot fail once its file exists.
    void Admit(const std::filesystem::path& target);
    // Lists a file whose staging file now exists (after Admit).
    void Staged(std::filesystem::path target, std::filesystem::path staging) noexcept;

    std::vector<StagedFile> staged_;                // files whose staging file exists
    std::vector<std::filesystem::path> deletions_;  // deleted at commit
};

// What RecoverFileSet found and did.
struct RecoveryResult {
    enum class Outcome {
        Nothing,     // no leftover of a save
        Completed,   // a committed save was completed: the group is the new one
        RolledBack,  // a save that never committed was removed: the group is the old one
        Refused,     // a commit record this program cannot have written: nothing was touched
    };
    Outcome outcome = Outcome::Nothing;
    // Every file was moved and removed (false: a later try is needed, or
    // the record was refused).
    bool whole = true;
    std::string reason;  // why a record was refused
    // The files at staging names that a roll-back removed (the new files of
    // a save that never committed, or whatever else was put at such a name).
    std::vector<std::filesystem::path> removedStaging;
};

// Brings the group of `folder`/`baseName` back to a whole state after a
// commit that a crash or an error interrupted: with a commit record the new
// group is put in place and the record's deletions are carried out;
// without one the staged files are removed. Either way the leftover staging
// and set-aside files of the group's extensions (kProjectSetExtensions) go.
// A record that is no regular file, is damaged, names files that are not of
// a project set, deletes more than result copies, or whose staged files are
// not regular files of the recorded sizes is refused: the group stays as it
// is. A record of the first form (without sizes) is completed only when
// every new file reads back with its own reader (settings, wires, notes
// within their bound, result copies of the records the new settings and
// wires give); otherwise it is refused. A folder at a staging or set-aside
// name is no leftover and stays. The caller holds the group's lock.
RecoveryResult RecoverFileSet(const std::filesystem::path& folder, const std::string& baseName);

struct GroupRecovery {
    std::string baseName;
    RecoveryResult result;
};
// RecoverFileSet for every group of `folder` that has a commit record, or a
// leftover staging or set-aside file and a settings file (".emm", staged or
// not), each under its lock: a group locked by another program is left to
// it, and in a folder where nothing can be written (no lock file can be
// made) nothing is done. A group whose lock cannot be taken otherwise is
// not touched and its result is LockRefusal. Leftovers of other programs'
// files stay. Returns each group recovered or refused.
std::vector<GroupRecovery> RecoverFileSetsInFolder(const std::filesystem::path& folder);

// The refusal of a recovery whose group lock could not be taken for `error`;
// the reason names the lock file.
RecoveryResult LockRefusal(const std::filesystem::path& folder, const std::string& baseName,
                           std::error_code error);

// The line the note panel shows after a recovery of the project whose
// settings file is `settingsFile`, naming it and the version it now holds;
// empty when there was nothing to recover.
QString RecoveryNote(const std::filesystem::path& settingsFile, const RecoveryResult& result);

// The lock file of a group ("Yagi.lock~" beside "Yagi.emm"). Every save,
// Open and recovery of the group holds its lock for the whole of its work,
// so two programs never stage, commit or recover one group at once. The
// file is removed when the lock is let go.
std::filesystem::path GroupLockPath(const std::filesystem::path& folder,
                                    const std::string& baseName);
platform::FolderLock::Result LockFileGroup(platform::FolderLock& lock,
                                           const std::filesystem::path& folder,
                                           const std::string& baseName);

// The largest set files an Open reads whole, each far above what a model of
// the program's limits writes (the notes are trimmed to theirs when saved)
// and far below what a reader can hold; the wire file's bound follows from
// its wire count (WireFileMaxBytes).
inline constexpr std::uintmax_t kSettingsFileMaxBytes = 16u << 20;
inline constexpr std::uintmax_t kNotesFileMaxBytes = 16u << 20;
inline constexpr std::uintmax_t kRecentListMaxBytes = 1u << 20;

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

// Copies `source` over `target`: what has the target's name is removed first
// (a link too, never followed) and the copy is a new file (O_EXCL |
// O_NOFOLLOW). False when the source is missing, a folder has the target's
// name or the copy failed; a failed copy leaves no target behind.
bool ReplaceByCopy(const std::filesystem::path& target, const std::filesystem::path& source);

// ---- Notes file ----

// The notes file's bytes for these lines.
std::string EncodeNotes(const QStringList& lines);
// The same within `maxBytes`: when all the lines do not fit, the oldest
// lines are left out and a first line names their number (a newest line
// that alone is too long keeps its end).
std::string EncodeNotes(const QStringList& lines, std::uintmax_t maxBytes);
// The lines of a notes file's bytes.
QStringList DecodeNotes(const QByteArray& bytes);
// The lines of the notes file `path` as Open shows them. A file of at most
// `maxBytes` bytes is read whole (DecodeNotes); a larger one as Save would
// have written it, its newest lines within `maxBytes` after a first line
// naming how many were left out (EncodeNotes), read in pieces of
// `chunkBytes` so that no more than a few times `maxBytes` is held. Nothing,
// with `error` set, when it is no regular file or cannot be read.
std::optional<QStringList> ReadNotesFile(const std::filesystem::path& path, std::uintmax_t maxBytes,
                                         std::error_code& error,
                                         std::size_t chunkBytes = std::size_t{1} << 20);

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
