#include "files/ProjectFileSet.h"

#include "engine/BlockFill.h"
#include "files/PlotBodies.h"
#include "files/ProjectSettingsFile.h"
#include "files/ResultCheck.h"
#include "files/WireFile.h"
#include "model/Connections.h"
#include "model/TransLine.h"
#include "model/WireList.h"
#include "platform/FileOps.h"
#include "platform/MemoryReserve.h"
#include "settings/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <dirent.h>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

QString Shown(const fs::path& p) { return QFile::decodeName(QByteArray(p.c_str())); }

QString Reason(std::error_code ec)
{
    return QString::fromStdString(ec ? ec.message() : std::string("Input/output error"));
}

// The error of the last failed system call, or a generic I/O error.
std::error_code LastSystemError()
{
    return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
}

[[noreturn]] void FailSaving(const fs::path& target, std::error_code ec)
{
    throw ProjectFileError(
        QStringLiteral("Can't save file \"%1\": %2.").arg(Shown(target), Reason(ec)).toStdString());
}

// A commit whose roll-back failed too: its record stays, and the recovery
// that the next Open (or Save) of the set runs first completes it.
[[noreturn]] void FailSavingHalfway(const fs::path& target, std::error_code ec)
{
    throw ProjectFileError(QStringLiteral("Can't save file \"%1\": %2. The save could not be "
                                          "taken back: the project is left half-saved and will "
                                          "be completed at the next Open.")
                               .arg(Shown(target), Reason(ec))
                               .toStdString());
}

// Removes a file; a folder of that name is left alone.
void RemoveQuietly(const fs::path& p) { platform::CurrentFileOps().Remove(p); }

fs::path WithSuffix(const fs::path& target, const char* suffix)
{
    fs::path p = target;
    p += suffix;
    return p;
}

// Windows-1252 characters of the bytes 0x80 to 0x9F; the five bytes the code
// page leaves undefined keep their own code.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString DecodeCp1252(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text.append(b >= 0x80 && b < 0xA0 ? QChar(kCp1252High[b - 0x80]) : QChar(b));
    }
    return text;
}

QString DecodeNotesText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringDecoder::Utf16LE);
        return d.decode(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringDecoder::Utf16BE);
        return d.decode(bytes.mid(2));
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? DecodeCp1252(bytes) : text;
}

}  // namespace

// ---------------------------------------------------------------------------
// StagedFileSet
// ---------------------------------------------------------------------------

namespace {

[[noreturn]] void FailFolderInTheWay(const fs::path& target)
{
    throw ProjectFileError(QStringLiteral("Can't save file \"%1\": a folder of that name is in "
                                          "the way.")
                               .arg(Shown(target))
                               .toStdString());
}

bool IsFolder(const fs::path& p)
{
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(p, ec));
}

bool IsThere(const fs::path& p)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

fs::path FolderOf(const fs::path& p)
{
    return p.has_parent_path() ? p.parent_path() : fs::path(".");
}

// ---- Commit record ----
//
// Text lines: the header line, then one line per file, then "end". A renamed
// file is "R" with 1 when it had an old file (else 0), a blank, the byte
// length of the file's name, a colon, the name's bytes, a blank and the
// byte size of its staged file; a deleted file is "D", a blank and its name
// the same way. Only names of the group (in the record's folder, beginning
// with the group's base name and a dot) are recorded, so a folder moved
// after a crash is still recovered. A deletion in another folder (a stale
// work-folder result file) is carried out by the commit alone. Records of
// the first form (header "VELMOR commit 1") carry no sizes.
//
// The recovery follows only a record that this program can have written:
// a regular file of a bounded size, whose files are files of a project set
// and whose deletions are result copies, and whose staged files are regular
// files of the recorded sizes. Anything else is left as it is.

constexpr std::string_view kJournalHeader = "VELMOR commit 2\n";
constexpr std::string_view kJournalHeaderWithoutSizes = "VELMOR commit 1\n";
constexpr std::string_view kJournalEnd = "end\n";
constexpr std::string_view kJournalSuffix = ".commit~";
// Far more than a record of a whole set needs.
constexpr std::uintmax_t kJournalMaxBytes = 64 * 1024;

// The extensions a record may delete: the result copies.
constexpr std::array<std::string_view, 7> kResultCopyExtensions{".cur", ".phi", ".the", ".pwr",
                                                                ".nef", ".nhf", ".ngf"};

struct JournalEntry {
    char kind = 'R';  // 'R' put in place, 'D' deleted
    bool hadOld = false;
    fs::path path;
    std::optional<std::uintmax_t> size;  // of the staged file ('R' entries of new records)
};

fs::path JournalTempPath(const fs::path& journal) { return StagingPath(journal); }

// The base name of the group whose record is `journal`.
std::string JournalBase(const fs::path& journal)
{
    const std::string name = journal.filename().native();
    return name.substr(0, name.size() - kJournalSuffix.size());
}

// Whether `name` is a plain file name of the group `base`.
bool NameOfGroup(const std::string& name, const std::string& base)
{
    return name.size() > base.size() + 1 && name.starts_with(base + '.') &&
           name.find('/') == std::string::npos && name != "." && name != "..";
}

// Whether `name` is `base` with one of `extensions`.
template <typename Extensions>
bool NameWithExtension(const std::string& name, const std::string& base,
                       const Extensions& extensions)
{
    for (const std::string_view extension : extensions)
        if (name.size() == base.size() + extension.size() && name.starts_with(base) &&
            name.ends_with(extension))
            return true;
    return false;
}

std::uintmax_t SizeOf(const fs::path& p)
{
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(p, ec);
    return ec ? 0 : size;
}

bool IsRegularFile(const fs::path& p)
{
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(p, ec));
}

std::string EncodeJournal(const fs::path& journal, const std::vector<JournalEntry>& entries)
{
    const fs::path folder = FolderOf(journal);
    const std::string base = JournalBase(journal);
    std::string text(kJournalHeader);
    for (const JournalEntry& e : entries) {
        const std::string name = e.path.filename().native();
        if (FolderOf(e.path) != folder || !NameOfGroup(name, base))
            continue;
        text += e.kind == 'D' ? std::string("D") : std::string(e.hadOld ? "R1" : "R0");
        text += ' ' + std::to_string(name.size()) + ':' + name;
        if (e.kind == 'R')
            text += ' ' + std::to_string(e.size.value_or(0));
        text += '\n';
    }
    text += kJournalEnd;
    return text;
}

// A decimal number of at most `maxDigits` digits at `at`, which moves past it.
std::optional<std::uintmax_t> DecodeNumber(const std::string& text, std::size_t& at,
                                           std::size_t stop, std::size_t maxDigits)
{
    std::uintmax_t value = 0;
    const std::size_t from = at;
    while (at < stop && text[at] >= '0' && text[at] <= '9' && at - from < maxDigits)
        value = value * 10 + static_cast<std::uintmax_t>(text[at++] - '0');
    if (at == from)
        return std::nullopt;
    return value;
}

// The entries of a record, or nothing when the record is not one this
// program wrote for the group (torn, foreign, naming other files or
// deleting more than result copies).
std::optional<std::vector<JournalEntry>> DecodeJournal(const fs::path& journal,
                                                       const std::string& text)
{
    const bool sizes = text.starts_with(kJournalHeader);
    if ((!sizes && !text.starts_with(kJournalHeaderWithoutSizes)) || !text.ends_with(kJournalEnd))
        return std::nullopt;
    const fs::path folder = FolderOf(journal);
    const std::string base = JournalBase(journal);
    std::vector<JournalEntry> entries;
    std::size_t at = kJournalHeader.size();
    const std::size_t stop = text.size() - kJournalEnd.size();
    while (at < stop) {
        JournalEntry e;
        if (text.compare(at, 3, "R1 ") == 0 || text.compare(at, 3, "R0 ") == 0) {
            e.hadOld = text[at + 1] == '1';
            at += 3;
        } else if (text.compare(at, 2, "D ") == 0) {
            e.kind = 'D';
            at += 2;
        } else {
            return std::nullopt;
        }
        const std::optional<std::uintmax_t> length = DecodeNumber(text, at, stop, 4);
        if (!length || at >= stop || text[at] != ':' || *length == 0 || *length > stop - at - 1)
            return std::nullopt;
        ++at;
        const std::string name = text.substr(at, *length);
        at += *length;
        if (e.kind == 'R' && sizes) {
            if (at >= stop || text[at] != ' ')
                return std::nullopt;
            ++at;
            e.size = DecodeNumber(text, at, stop, 19);
            if (!e.size)
                return std::nullopt;
        }
        if (at >= stop || text[at] != '\n')
            return std::nullopt;
        ++at;
        if (!NameOfGroup(name, base))
            return std::nullopt;
        if (e.kind == 'D' ? !NameWithExtension(name, base, kResultCopyExtensions)
                          : !NameWithExtension(name, base, kProjectSetExtensions))
            return std::nullopt;
        e.path = folder / name;
        entries.push_back(std::move(e));
    }
    return entries;
}

// Writes the record beside its final name, flushes it and renames it into
// place, so that the record is either whole or absent. The error says why
// it failed.
std::error_code WriteJournal(const fs::path& journal, const std::vector<JournalEntry>& entries,
                             bool& recordLeft)
{
    recordLeft = false;
    platform::FileOps& ops = platform::CurrentFileOps();
    const fs::path folder = FolderOf(journal);
    const fs::path temp = JournalTempPath(journal);
    // Made before the file is, so that a failure to make it (no memory)
    // leaves no open file and no temporary file behind.
    const std::string text = EncodeJournal(journal, entries);
    {
        // A leftover goes first, and a name put there meanwhile (a link) is
        // refused, never followed.
        ops.Remove(temp);
        int fd = -1;
        if (const std::error_code ec =
                ops.OpenFile(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, fd))
            return ec;
        std::error_code ec = platform::WriteAll(fd, text.data(), text.size());
        if (::close(fd) != 0 && !ec)
            ec = LastSystemError();
        if (ec) {
            ops.Remove(temp);
            return ec;
        }
    }
    if (std::error_code ec = ops.SyncFile(temp); ec || (ec = ops.Rename(temp, journal))) {
        ops.Remove(temp);
        return ec;
    }
    if (const std::error_code ec = ops.SyncFolder(folder)) {
        // The record may not be on the disk: the commit does not go on.
        // A record that cannot be removed again stays in force.
        recordLeft = static_cast<bool>(ops.Remove(journal));
        return ec;
    }
    return {};
}

// The text of a record that is a regular file of a bounded size.
std::optional<std::string> ReadJournal(const fs::path& journal)
{
    if (!IsRegularFile(journal) || SizeOf(journal) > kJournalMaxBytes)
        return std::nullopt;
    try {
        std::ifstream in(journal, std::ios::binary);
        if (!in)
            return std::nullopt;
        std::string text(kJournalMaxBytes + 1, '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        if (in.bad())
            return std::nullopt;
        text.resize(static_cast<std::size_t>(in.gcount()));
        if (text.size() > kJournalMaxBytes)
            return std::nullopt;
        return text;
    } catch (const std::exception&) {
        platform::RenewMemoryReserve();  // a refusal: the next one finds a reserve
        return std::nullopt;
    }
}

}  // namespace

fs::path StagingPath(const fs::path& target) { return WithSuffix(target, ".new~"); }
fs::path SetAsidePath(const fs::path& target) { return WithSuffix(target, ".old~"); }

fs::path CommitJournalPath(const fs::path& target)
{
    fs::path p = target.parent_path() / target.stem();
    p += kJournalSuffix;
    return p;
}

StagedFileSet::~StagedFileSet() { Discard(); }

StagedFileSet::StagedFileSet(StagedFileSet&& other) noexcept
    : staged_(std::exchange(other.staged_, {})), deletions_(std::exchange(other.deletions_, {}))
{}

StagedFileSet& StagedFileSet::operator=(StagedFileSet&& other) noexcept
{
    if (this != &other) {
        Discard();
        staged_ = std::exchange(other.staged_, {});
        deletions_ = std::exchange(other.deletions_, {});
    }
    return *this;
}

void StagedFileSet::Admit(const fs::path& target)
{
    // A folder is never replaced, nor moved aside in favour of a file.
    if (IsFolder(target))
        FailFolderInTheWay(target);
    // The commit record is beside the first file, named by its base name,
    // and names the others by their names alone.
    const fs::path& first = staged_.empty() ? target : staged_.front().target;
    if (!first.has_extension() || FolderOf(target) != FolderOf(first) ||
        !NameOfGroup(target.filename().native(), first.stem().native()))
        throw std::invalid_argument(
            "StagedFileSet: the files of a group share one folder and one base name");
    staged_.reserve(staged_.size() + 1);
}

void StagedFileSet::Staged(fs::path target, fs::path staging) noexcept
{
    // The room was made by Admit: moving the names in allocates nothing.
    staged_.push_back(StagedFile{std::move(target), std::move(staging)});
}

namespace {

using platform::DescriptorBuffer;

// A new file at `path`, made by this call: a name already there (a link
// put there after the leftover was removed included) is an error.
int CreateNewFile(const fs::path& path, const fs::path& target)
{
    int fd = -1;
    if (const std::error_code ec =
            platform::CurrentFileOps().OpenFile(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, fd))
        FailSaving(target, ec);
    // A read-only file the user agreed to replace stays read-only.
    platform::KeepModeOf(fd, target);
    return fd;
}

// Copies the bytes of the regular file `source` into the new file `fd`,
// which it closes; the first error of the writes (a full disk first) or of
// the read.
std::error_code CopyInto(int fd, const fs::path& source)
{
    DescriptorBuffer buffer(fd);
    std::ostream out(&buffer);
    std::error_code readError;
    const bool read = platform::ReadRegularFileInChunks(
        source, std::size_t{1} << 16,
        [&out](std::string_view piece) {
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        },
        readError);
    out.flush();
    if (const std::error_code writeError = buffer.Close())
        return writeError;
    if (!read)
        return readError ? readError : std::make_error_code(std::errc::io_error);
    return out ? std::error_code() : std::make_error_code(std::errc::io_error);
}

// A folder at the staging or set-aside name of `target` would stop the
// save at a name the user does not know: it is named instead.
void CheckNamesFree(const fs::path& target)
{
    if (IsFolder(target))
        FailFolderInTheWay(target);
    for (const fs::path& p : {StagingPath(target), SetAsidePath(target)})
        if (IsFolder(p))
            throw ProjectFileError(QStringLiteral("Can't save file \"%1\": a folder \"%2\" is "
                                                  "in the way.")
                                       .arg(Shown(target), Shown(p))
                                       .toStdString());
}

}  // namespace

void StagedFileSet::Write(const fs::path& target,
                          const std::function<void(platform::BinaryWriter&)>& write)
{
    try {
        fs::path staging = StagingPath(target);
        CheckNamesFree(target);
        Admit(target);
        fs::path listed = target;
        // A leftover at the staging place (a link among them) goes first:
        // the new file is always one this program made.
        RemoveQuietly(staging);
        DescriptorBuffer buffer(CreateNewFile(staging, target));
        Staged(std::move(listed), std::move(staging));
        std::ostream out(&buffer);
        platform::BinaryWriter w(out);
        write(w);
        out.flush();
        if (const std::error_code ec = buffer.Close())
            FailSaving(target, ec);
        if (!out)
            FailSaving(target, std::make_error_code(std::errc::io_error));
    } catch (const ProjectFileError&) {
        throw;
    } catch (const std::bad_alloc&) {
        // Said by the command as a refusal ("Not enough memory."); the
        // staged file goes with the set.
        throw;
    } catch (const std::exception&) {
        FailSaving(target, LastSystemError());
    }
}

void StagedFileSet::WriteBytes(const fs::path& target, const std::string& bytes)
{
    Write(target, [&bytes](platform::BinaryWriter& w) { w.Bytes(bytes.data(), bytes.size()); });
}

void StagedFileSet::Copy(const fs::path& target, const fs::path& source)
{
    std::error_code ec;
    if (!fs::is_regular_file(source, ec))
        throw ProjectFileError(QStringLiteral("Can't copy \"%1\": the file is missing.")
                                   .arg(Shown(source))
                                   .toStdString());
    CheckNamesFree(target);
    Admit(target);
    fs::path staging = StagingPath(target);
    fs::path listed = target;
    RemoveQuietly(staging);
    const int fd = CreateNewFile(staging, target);
    Staged(std::move(listed), std::move(staging));
    if (const std::error_code error = CopyInto(fd, source))
        throw ProjectFileError(QStringLiteral("Can't copy \"%1\" to \"%2\": %3.")
                                   .arg(Shown(source), Shown(target), Reason(error))
                                   .toStdString());
}

void StagedFileSet::Delete(const fs::path& target) { deletions_.push_back(target); }

std::vector<UndeletedFile> StagedFileSet::Commit()
{
    platform::FileOps& ops = platform::CurrentFileOps();
    // The lists are emptied before the error is raised; `failed` names a
    // file of `entries`, which outlive them. The lists are emptied first,
    // so that a message that cannot be made (no memory) leaves them as the
    // failure needs them too.
    const auto fail = [this](const fs::path& failed, std::error_code ec, bool discard) {
        if (discard)
            Discard();
        else
            staged_.clear();  // the record stays and needs the staged files
        deletions_.clear();
        if (!discard)
            FailSavingHalfway(failed, ec);
        FailSaving(failed, ec);
    };

    // Every name the steps below use is made here, so that from the first
    // rename on nothing is allocated before the group is whole again.
    struct Entry {
        fs::path target;
        fs::path staging;
        fs::path aside;
        bool hadOld = false;
        int stage = 0;  // 0 nothing changed, 1 old file linked aside, 2 new in place
    };
    std::vector<Entry> entries;
    std::vector<JournalEntry> record;
    entries.reserve(staged_.size());
    for (const StagedFile& f : staged_) {
        if (IsFolder(f.target)) {
            const fs::path named = f.target;
            Discard();
            FailFolderInTheWay(named);
        }
        entries.push_back(Entry{f.target, f.staging, SetAsidePath(f.target), IsThere(f.target), 0});
        record.push_back(JournalEntry{'R', entries.back().hadOld, f.target, SizeOf(f.staging)});
    }
    for (const fs::path& p : deletions_)
        record.push_back(JournalEntry{'D', false, p, std::nullopt});

    // 1. Every new file and its folder on the disk.
    std::vector<fs::path> folders;
    for (const Entry& e : entries) {
        if (const std::error_code ec = ops.SyncFile(e.staging))
            fail(e.target, ec, true);
        const fs::path folder = FolderOf(e.target);
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    for (const fs::path& folder : folders)
        if (const std::error_code ec = ops.SyncFolder(folder))
            fail(entries.front().target, ec, true);

    // 2. The commit record. Its errors name the group's first file, the
    // one the user knows.
    const fs::path journal =
        entries.empty() ? fs::path() : CommitJournalPath(entries.front().target);
    if (!entries.empty()) {
        if (IsFolder(journal)) {
            const fs::path named = entries.front().target;
            Discard();
            deletions_.clear();
            throw ProjectFileError(
                QStringLiteral("Can't save file \"%1\": a folder \"%2\" is in the way.")
                    .arg(Shown(named), Shown(journal))
                    .toStdString());
        }
        // A record that was put in place and cannot be taken away again
        // commits the group: its staged files stay for the recovery.
        bool recordLeft = false;
        if (const std::error_code ec = WriteJournal(journal, record, recordLeft))
            fail(entries.front().target, ec, !recordLeft);
    }

    // 3. Each old file gets its second name aside, then the new file
    // replaces it by one rename: every name of the group holds the old file
    // or the new one at every moment. On a failure everything goes back, in
    // reverse order, by the same kind of steps.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Entry& e = entries[i];
        std::error_code ec;
        if (e.hadOld) {
            ec = ops.Remove(e.aside);  // a leftover of an older commit
            if (!ec)
                ec = ops.Link(e.target, e.aside);
            if (!ec)
                e.stage = 1;
        }
        if (!ec)
            ec = ops.Rename(e.staging, e.target);
        if (!ec) {
            e.stage = 2;
            continue;
        }
        bool undone = true;
        for (std::size_t k = i + 1; k-- > 0 && undone;) {
            Entry& d = entries[k];
            if (d.stage == 2) {
                // The new file keeps its staged name for the recovery.
                undone = d.hadOld ? !ops.Link(d.target, d.staging) && !ops.Rename(d.aside, d.target)
                                  : !ops.Rename(d.target, d.staging);
                if (undone)
                    d.stage = 0;
            } else if (d.stage == 1) {
                undone = !ops.Remove(d.aside);
                if (undone)
                    d.stage = 0;
            }
        }
        if (undone) {
            for (const fs::path& folder : folders)
                ops.SyncFolder(folder);
            undone = !ops.Remove(journal);
        }
        fail(e.target, ec, undone);
    }

    // 4. The deletions, then the set-aside names, then the record.
    for (const fs::path& folder : folders)
        ops.SyncFolder(folder);
    // A file that could not be deleted keeps the record, so the recovery
    // tries again, and is given back to the caller to report.
    std::vector<UndeletedFile> undeleted;
    bool clean = true;
    for (const fs::path& p : deletions_)
        if (const std::error_code ec = ops.Remove(p)) {
            undeleted.push_back(UndeletedFile{p, ec});
            if (!IsFolder(p))
                clean = false;
        }
    for (const Entry& e : entries)
        if (e.hadOld && ops.Remove(e.aside))
            clean = false;
    if (clean && !entries.empty()) {
        for (const fs::path& folder : folders)
            ops.SyncFolder(folder);
        ops.Remove(journal);
    }
    staged_.clear();
    deletions_.clear();
    return undeleted;
}

void StagedFileSet::Discard() noexcept
{
    for (const StagedFile& f : staged_) {
        try {
            RemoveQuietly(f.staging);
        } catch (...) {
            // A layer that failed the removal by throwing: the file stays
            // for the recovery, as one whose removal failed.
        }
    }
    staged_.clear();
    deletions_.clear();
}

// ---------------------------------------------------------------------------
// Recovery
// ---------------------------------------------------------------------------

namespace {

RecoveryResult Refused(std::string reason)
{
    RecoveryResult r;
    r.outcome = RecoveryResult::Outcome::Refused;
    r.whole = false;
    r.reason = std::move(reason);
    return r;
}

}  // namespace

namespace {

// The file that holds the new version of `target` once the commit is
// complete: its staged file, or the target when that was renamed in already.
fs::path NewFileOf(const fs::path& target)
{
    const fs::path staged = StagingPath(target);
    return IsThere(staged) ? staged : target;
}

std::optional<std::string> ReadSetFile(const fs::path& path, std::uintmax_t maxBytes)
{
    std::error_code ec;
    return platform::ReadRegularFile(path, maxBytes, ec);
}

bool SettingsReadBack(const fs::path& path, AppSettingsBlock& settings)
{
    const std::optional<std::string> bytes = ReadSetFile(path, kSettingsFileMaxBytes);
    if (!bytes)
        return false;
    std::istringstream stream(*bytes);
    platform::BinaryReader in(stream);
    std::uint16_t version = 0;
    return ReadProjectSettings(in, version, settings);
}

bool WiresReadBack(const fs::path& path, WireList& wires, TransLineList& lines)
{
    std::error_code ec;
    std::optional<std::string> head = platform::ReadRegularFileHead(path, kWireFileHeadBytes, ec);
    const std::optional<std::uint16_t> count =
        head ? WireFileWireCount(*head) : std::optional<std::uint16_t>();
    if (!count)
        return false;
    const std::optional<std::string> bytes = ReadSetFile(path, WireFileMaxBytes(*count));
    if (!bytes)
        return false;
    std::istringstream stream(*bytes);
    platform::BinaryReader in(stream);
    std::uint16_t version = 0;
    return ReadWireFile(in, wires, lines, version, true, false);
}

// The settings of the program for as long as it lives.
class SettingsInUse {
public:
    explicit SettingsInUse(const AppSettingsBlock& settings) : kept_(AppSettings)
    {
        AppSettings = settings;
    }
    ~SettingsInUse() { AppSettings = kept_; }
    SettingsInUse(const SettingsInUse&) = delete;
    SettingsInUse& operator=(const SettingsInUse&) = delete;

private:
    AppSettingsBlock kept_;
};

// Whether every new file of a record without sizes reads back with its own
// reader: the settings and the wires whole, the notes within their bound,
// and each result copy with the records the new settings and wires give.
// Such a record only says that a save began, not that its files are whole.
bool NewFilesReadBack(const fs::path& folder, const std::string& base,
                      const std::vector<JournalEntry>& entries)
{
    const auto renamed = [&entries](std::string_view extension) -> const JournalEntry* {
        for (const JournalEntry& e : entries)
            if (e.kind == 'R' && e.path.extension() == extension)
                return &e;
        return nullptr;
    };
    // The settings and wires the result copies belong to: the new ones, or
    // the ones in place when the save did not replace them.
    const JournalEntry* settingsEntry = renamed(".emm");
    const JournalEntry* wiresEntry = renamed(".wre");
    AppSettingsBlock settings = AppSettings;
    const bool settingsRead = SettingsReadBack(
        settingsEntry ? NewFileOf(settingsEntry->path) : folder / (base + ".emm"), settings);
    if (settingsEntry && !settingsRead)
        return false;
    ConnectList junctions;
    GNDConnectList contacts;
    WireList wires;
    wires.SetConnectList(&junctions);
    TransLineList lines;
    const bool wiresRead = WiresReadBack(
        wiresEntry ? NewFileOf(wiresEntry->path) : folder / (base + ".wre"), wires, lines);
    if (wiresEntry && !wiresRead)
        return false;

    for (const JournalEntry& e : entries) {
        if (e.kind != 'R' || &e == settingsEntry || &e == wiresEntry)
            continue;
        const fs::path file = NewFileOf(e.path);
        const std::string extension = e.path.extension().native();
        if (extension == ".txt") {
            if (!ReadSetFile(file, kNotesFileMaxBytes))
                return false;
            continue;
        }
        // A result copy: of the records of the new settings and wires.
        if (!settingsRead || !wiresRead || !IsRegularFile(file))
            return false;
        try {
            const SettingsInUse inUse(settings);
            if (settings.EnvironmentKind != 0)
                wires.BuildGroundConnections(contacts);
            const AppSettingsBlock& s = AppSettings;
            bool usable = false;
            if (extension == kCurrentsCopy.extension)
                usable =
                    ComplexFileUsable(file, s.FrequencyCount,
                                      ResultUnknownCount(wires, junctions, contacts, lines), 1);
            else if (extension == ".pwr")
                usable = PowerFileUsable(file, s.FrequencyCount);
            else if (extension == ".phi" || extension == ".the")
                usable = ComplexFileUsable(file, s.FrequencyCount, FarFieldPhiCount(),
                                           FarFieldThetaCount());
            else if (extension == kNearECopy.extension || extension == kNearHCopy.extension)
                usable = FieldGridFileUsable(file, s.FrequencyCount, s.NearXCount, s.NearYCount,
                                             s.NearZCount);
            else if (extension == kStoredFactorsCopy.extension) {
                const std::size_t unknowns = ModelUnknownCount(wires, junctions, contacts);
                usable = unknowns <= 0xFFFF &&
                         StoredFactorsFileUsable(file, s.FrequencyCount,
                                                 static_cast<std::uint16_t>(unknowns));
            }
            contacts.Clear();
            if (!usable)
                return false;
        } catch (const std::exception&) {
            // A model too large for a result record, or a refusal, after
            // which the next one finds a reserve.
            platform::RenewMemoryReserve();
            return false;
        }
    }
    return true;
}

}  // namespace

RecoveryResult RecoverFileSet(const fs::path& folder, const std::string& baseName)
{
    platform::FileOps& ops = platform::CurrentFileOps();
    const fs::path journal = folder / (baseName + std::string(kJournalSuffix));
    RecoveryResult result;

    if (IsThere(journal)) {
        // A record that this program cannot have written is not followed,
        // and nothing of the group is touched.
        const std::optional<std::string> text = ReadJournal(journal);
        if (!text)
            return Refused("the commit record is not a file VELMOR wrote");
        const std::optional<std::vector<JournalEntry>> entries = DecodeJournal(journal, *text);
        if (!entries)
            return Refused("the commit record is damaged or names files it may not change");
        for (const JournalEntry& e : *entries) {
            const fs::path staged = StagingPath(e.path);
            if (e.kind != 'R' || !IsThere(staged))
                continue;
            if (!IsRegularFile(staged))
                return Refused("a new file of the save is not a regular file");
            if (e.size && SizeOf(staged) != *e.size)
                return Refused("a new file of the save is not of the size recorded");
        }
        if (!text->starts_with(kJournalHeader) && !NewFilesReadBack(folder, baseName, *entries))
            return Refused("the commit record is damaged: a new file of the save cannot be read");
        // The new files were all on the disk before the record was
        // written: the commit is completed.
        result.outcome = RecoveryResult::Outcome::Completed;
        for (const JournalEntry& e : *entries) {
            if (e.kind != 'R')
                continue;
            const fs::path staged = StagingPath(e.path);
            if (IsThere(staged) && ops.Rename(staged, e.path)) {
                result.whole = false;  // the old file stays aside for the next try
                continue;
            }
            // An old file whose name is empty stays aside: the loop below
            // puts it back.
            if (IsThere(e.path) && ops.Remove(SetAsidePath(e.path)))
                result.whole = false;
        }
        for (const JournalEntry& e : *entries)
            if (e.kind == 'D')
                ops.Remove(e.path);
        ops.SyncFolder(folder);
        if (result.whole && !ops.Remove(journal))
            ops.SyncFolder(folder);
        else
            result.whole = false;
    }
    if (IsThere(JournalTempPath(journal)) && ops.Remove(JournalTempPath(journal)))
        result.whole = false;

    // Leftovers of a commit that never reached its record, or of files the
    // commit could not remove.
    bool leftovers = false;
    for (const char* extension : kProjectSetExtensions) {
        const fs::path target = folder / (baseName + extension);
        const fs::path staged = StagingPath(target);
        // A folder of such a name is no leftover of a save: it stays, and
        // the save that meets it names it.
        if (IsThere(staged) && !IsFolder(staged)) {
            leftovers = true;
            if (ops.Remove(staged))
                result.whole = false;
            else
                result.removedStaging.push_back(staged);
        }
        const fs::path aside = SetAsidePath(target);
        if (!IsThere(aside) || IsFolder(aside))
            continue;
        leftovers = true;
        const std::error_code ec = IsThere(target) ? ops.Remove(aside) : ops.Rename(aside, target);
        if (ec)
            result.whole = false;
    }
    if (leftovers && result.outcome == RecoveryResult::Outcome::Nothing)
        result.outcome = RecoveryResult::Outcome::RolledBack;
    return result;
}

RecoveryResult LockRefusal(const fs::path& folder, const std::string& baseName,
                           std::error_code error)
{
    return Refused(
        QStringLiteral("its lock file \"%1\" cannot be opened: %2")
            .arg(QDir::toNativeSeparators(Shown(GroupLockPath(folder, baseName))), Reason(error))
            .toStdString());
}

std::vector<GroupRecovery> RecoverFileSetsInFolder(const fs::path& folder)
{
    std::vector<std::string> bases;
    const auto note = [&bases](std::string base) {
        if (!base.empty() && std::find(bases.begin(), bases.end(), base) == bases.end())
            bases.push_back(std::move(base));
    };
    // The folder is read through the system's own calls: the standard
    // library's folder iterator ends the program when an allocation of
    // its own is refused (it allocates inside noexcept code). An unreadable
    // folder has nothing to recover.
    if (DIR* dir = opendir(folder.c_str())) {
        const std::unique_ptr<DIR, int (*)(DIR*)> closer(dir, &closedir);
        while (const dirent* entry = readdir(dir)) {
            const std::string file = entry->d_name;
            std::string name = file;
            for (const std::string_view suffix : {".new~", ".old~"})
                if (name.ends_with(suffix))
                    name.resize(name.size() - suffix.size());
            if (name.ends_with(kJournalSuffix)) {
                note(name.substr(0, name.size() - kJournalSuffix.size()));
                continue;
            }
            if (name.size() == file.size())
                continue;  // no leftover suffix
            for (const std::string_view extension : kProjectSetExtensions)
                if (name.ends_with(extension))
                    note(name.substr(0, name.size() - extension.size()));
        }
    }
    // Only a group that is one of ours: its settings file (every group
    // stages it first) or its commit record is there. A group that another
    // program is saving or opening is left to it.
    std::vector<GroupRecovery> done;
    for (const std::string& base : bases)
        for (const char* mark : {".commit~", ".emm", ".emm.new~", ".emm.old~"})
            if (IsThere(folder / (base + mark))) {
                platform::FolderLock lock;
                switch (LockFileGroup(lock, folder, base)) {
                case platform::FolderLock::Result::Locked:
                    done.push_back(GroupRecovery{base, RecoverFileSet(folder, base)});
                    break;
                case platform::FolderLock::Result::Failed:
                    // Without the lock another program may be saving the
                    // group right now: its files are not touched.
                    done.push_back(GroupRecovery{base, LockRefusal(folder, base, lock.Error())});
                    break;
                case platform::FolderLock::Result::InUse:     // the other program's to finish
                case platform::FolderLock::Result::Unlocked:  // nothing can be changed there
                    break;
                }
                break;
            }
    return done;
}

// The note-panel line for a recovery of the project whose settings file is
// `settingsFile`; empty when there was nothing to recover.
QString RecoveryNote(const fs::path& settingsFile, const RecoveryResult& r)
{
    const QString project =
        QDir::toNativeSeparators(QFile::decodeName(QByteArray(settingsFile.c_str())));
    switch (r.outcome) {
    case RecoveryResult::Outcome::Nothing:
        return QString();
    case RecoveryResult::Outcome::Completed:
        return r.whole ? QStringLiteral("The interrupted save of \"%1\" was completed: the "
                                        "project holds the version that was being saved.")
                             .arg(project)
                       : QStringLiteral("The interrupted save of \"%1\" could not be completed "
                                        "yet: some of its files could not be moved. It is "
                                        "tried again when the project is next opened.")
                             .arg(project);
    case RecoveryResult::Outcome::RolledBack:
        return QStringLiteral("The interrupted save of \"%1\" was undone: the project holds "
                              "the version saved before.")
            .arg(project);
    case RecoveryResult::Outcome::Refused:
        break;
    }
    return QStringLiteral("The leftovers of an interrupted save of \"%1\" were not used (%2); "
                          "the files were left as they are.")
        .arg(project, QString::fromStdString(r.reason));
}

fs::path GroupLockPath(const fs::path& folder, const std::string& baseName)
{
    return folder / (baseName + ".lock~");
}

platform::FolderLock::Result LockFileGroup(platform::FolderLock& lock, const fs::path& folder,
                                           const std::string& baseName)
{
    return lock.Acquire(QFile::decodeName(QByteArray(GroupLockPath(folder, baseName).c_str())),
                        platform::FolderLock::LockFile::RemoveOnRelease);
}

// ---------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------

fs::path FileInFolder(const QString& folder, const QString& name)
{
    return fs::path(QFile::encodeName(folder + QLatin1Char('/') + name).toStdString());
}

QString FolderOfPath(const QString& path)
{
    QString folder = QFileInfo(path).absolutePath();
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

QString BaseNameOfPath(const QString& path)
{
    // The name without its last extension ("Yagi.v2.emm" gives "Yagi.v2").
    return QFileInfo(path).completeBaseName();
}

// ---------------------------------------------------------------------------
// Result copies
// ---------------------------------------------------------------------------

void StageResultCopies(StagedFileSet& set, const QString& setFolder, const QString& setBaseName,
                       const QString& workFolder, const ResultFlags& flags)
{
    const auto copyOf = [&](const ResultCopy& c) {
        return FileInFolder(setFolder, setBaseName + QString::fromLatin1(c.extension));
    };
    const auto work = [&](const ResultCopy& c) {
        return FileInFolder(workFolder, QString::fromLatin1(c.workFile));
    };
    const auto group = [&](const ResultCopy& c, bool on) {
        if (on) {
            set.Copy(copyOf(c), work(c));
        } else {
            set.Delete(copyOf(c));
            set.Delete(work(c));
        }
    };

    group(kCurrentsCopy, flags.currents);
    if (flags.currents) {
        for (const ResultCopy& c : kFarFieldCopies)
            group(c, flags.farField);
        group(kNearECopy, flags.nearE);
        group(kNearHCopy, flags.nearH);
    }
    group(kStoredFactorsCopy, flags.storedFactors);
}

bool ReplaceByCopy(const fs::path& target, const fs::path& source)
{
    platform::FileOps& ops = platform::CurrentFileOps();
    // What has the target's name goes first (a link is removed, never
    // followed) and the copy is a new file made here.
    if (ops.Remove(target))
        return false;  // a folder of that name
    std::error_code ec;
    if (!fs::is_regular_file(source, ec))
        return false;
    int fd = -1;
    if (ops.OpenFile(target, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, fd))
        return false;
    if (CopyInto(fd, source)) {
        RemoveQuietly(target);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Notes
// ---------------------------------------------------------------------------

std::string EncodeNotes(const QStringList& lines)
{
    std::string bytes;
    for (const QString& line : lines) {
        bytes += line.toUtf8().toStdString();
        bytes += "\r\n";
    }
    return bytes;
}

namespace {

// The first line of notes whose `count` oldest lines were left out.
std::string NotesMarker(std::size_t count, std::uintmax_t maxBytes)
{
    return "[The " + std::to_string(count) +
           " oldest lines of these notes were left out: a notes file holds at most " +
           std::to_string(maxBytes >> 20) + " MiB.]\r\n";
}

// The notes file's bytes within `maxBytes` for encoded notes of `lineCount`
// lines, of which `tail` holds the bytes from `offset` on (all of them when
// they fit within `maxBytes`, at least their last `maxBytes` + 1 otherwise)
// and `newlinesBefore` line ends lie before it.
std::string TrimEncodedNotes(const std::string& tail, std::size_t offset,
                             std::size_t newlinesBefore, std::size_t lineCount,
                             std::uintmax_t maxBytes)
{
    const std::size_t size = offset + tail.size();
    if (size <= maxBytes)
        return tail;
    // The first line's length is budgeted for the largest count the notes
    // can give.
    const std::size_t markerMax = NotesMarker(lineCount, maxBytes).size();
    if (markerMax + 2 > maxBytes)
        return std::string();
    const std::size_t budget = static_cast<std::size_t>(maxBytes) - markerMax;
    // The newest lines that fit whole: they start behind a line end.
    std::size_t start = size - budget - offset;
    if (tail[start - 1] != '\n') {
        const std::size_t end = tail.find('\n', start);
        start = end == std::string::npos ? tail.size() : end + 1;
    }
    if (start == tail.size()) {
        // The newest line alone is too long: its end is kept, cut at a
        // character (never inside a UTF-8 sequence).
        start = tail.size() - budget;
        while (start < tail.size() && (static_cast<unsigned char>(tail[start]) & 0xC0) == 0x80)
            ++start;
    }
    const auto left = newlinesBefore +
                      static_cast<std::size_t>(std::count(
                          tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(start), '\n'));
    return NotesMarker(left, maxBytes) + tail.substr(start);
}

// The notes file's bytes within a bound for notes given as text piece after
// piece (as DecodeNotes splits it into lines), holding no more than about
// twice the bound: the encoded lines (EncodeNotes) are kept from their end.
class NotesTail {
public:
    explicit NotesTail(std::uintmax_t maxBytes)
        : maxBytes_(maxBytes), keep_(static_cast<std::size_t>(maxBytes) + 1)
    {}

    void Add(const QString& text)
    {
        qsizetype i = 0;
        while (i < text.size()) {
            if (pendingCr_) {
                pendingCr_ = false;
                if (text[i] == QLatin1Char('\n')) {
                    ++i;
                    continue;
                }
            }
            qsizetype end = i;
            while (end < text.size() && text[end] != QLatin1Char('\r') &&
                   text[end] != QLatin1Char('\n'))
                ++end;
            if (end > i) {
                line_.append(QStringView(text).mid(i, end - i));
                open_ = true;
            }
            if (end == text.size())
                break;
            pendingCr_ = text[end] == QLatin1Char('\r');
            EndLine();
            i = end + 1;
        }
        // A long line goes on in pieces, never between the halves of a
        // surrogate pair.
        if (line_.size() >= kLinePiece) {
            qsizetype n = line_.size();
            if (line_[n - 1].isHighSurrogate())
                --n;
            Append(line_.left(n).toUtf8());
            line_.remove(0, n);
        }
    }

    std::string Finish()
    {
        if (open_)
            EndLine();
        return TrimEncodedNotes(tail_, offset_, newlines_, lines_, maxBytes_);
    }

private:
    static constexpr qsizetype kLinePiece = 1 << 20;

    void EndLine()
    {
        Append(line_.toUtf8());
        Append(QByteArrayView("\r\n"));
        line_.clear();
        open_ = false;
        ++lines_;
    }

    void Append(QByteArrayView bytes)
    {
        tail_.append(bytes.data(), static_cast<std::size_t>(bytes.size()));
        if (tail_.size() < 2 * keep_)
            return;
        const std::size_t cut = tail_.size() - keep_;
        newlines_ += static_cast<std::size_t>(
            std::count(tail_.begin(), tail_.begin() + static_cast<std::ptrdiff_t>(cut), '\n'));
        tail_.erase(0, cut);
        offset_ += cut;
    }

    std::uintmax_t maxBytes_;
    std::size_t keep_;
    std::string tail_;
    std::size_t offset_ = 0;
    std::size_t newlines_ = 0;
    std::size_t lines_ = 0;
    QString line_;
    bool open_ = false;
    bool pendingCr_ = false;
};

// UTF-8 bytes given piece after piece, decoded as one decode of all of them
// would (invalid bytes become replacement characters): a sequence split
// between two pieces waits for the rest.
class Utf8Pieces {
public:
    QString Decode(std::string_view piece)
    {
        carry_.append(piece.data(), piece.size());
        std::size_t whole = carry_.size();
        // The last sequence, when it has not all its bytes yet.
        for (std::size_t back = 1; back <= 4 && back <= carry_.size(); ++back) {
            const auto b = static_cast<unsigned char>(carry_[carry_.size() - back]);
            if ((b & 0xC0) == 0x80)
                continue;
            const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            if (length > back)
                whole = carry_.size() - back;
            break;
        }
        QString text = DecodeBytes(std::string_view(carry_).substr(0, whole));
        carry_.erase(0, whole);
        return text;
    }
    QString Finish() { return DecodeBytes(std::exchange(carry_, std::string())); }
    bool HadError() const { return error_; }

private:
    QString DecodeBytes(std::string_view bytes)
    {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                      QStringDecoder::Flag::ConvertInitialBom);
        QString text =
            utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
        error_ = error_ || utf8.hasError();
        return text;
    }

    std::string carry_;
    bool error_ = false;
};

}  // namespace

std::string EncodeNotes(const QStringList& lines, std::uintmax_t maxBytes)
{
    return TrimEncodedNotes(EncodeNotes(lines), 0, 0, static_cast<std::size_t>(lines.size()),
                            maxBytes);
}

std::optional<QStringList> ReadNotesFile(const fs::path& path, std::uintmax_t maxBytes,
                                         std::error_code& error, std::size_t chunkBytes)
{
    if (std::optional<std::string> bytes = platform::ReadRegularFile(path, maxBytes, error))
        return DecodeNotes(
            QByteArray::fromRawData(bytes->data(), static_cast<qsizetype>(bytes->size())));
    if (error != std::errc::file_too_large)
        return std::nullopt;
    // Too long to be read whole: read as Save would have written it, the
    // file piece after piece, in the encoding its start names.
    const std::optional<std::string> head = platform::ReadRegularFileHead(path, 3, error);
    if (!head)
        return std::nullopt;
    const bool utf8Mark = head->starts_with("\xEF\xBB\xBF");
    const bool utf16Le = head->starts_with("\xFF\xFE");
    const bool utf16Be = head->starts_with("\xFE\xFF");
    const std::size_t markBytes = utf8Mark ? 3 : utf16Le || utf16Be ? 2 : 0;
    // Feeds the file's bytes after its mark to `take`.
    const auto read = [&](const std::function<void(std::string_view)>& take) {
        std::size_t skip = markBytes;
        return platform::ReadRegularFileInChunks(
            path, chunkBytes,
            [&](std::string_view piece) {
                const std::size_t n = std::min(skip, piece.size());
                skip -= n;
                if (piece.size() > n)
                    take(piece.substr(n));
            },
            error);
    };
    NotesTail notes(maxBytes);
    if (utf16Le || utf16Be) {
        QStringDecoder utf16(utf16Le ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        if (!read([&](std::string_view piece) {
                notes.Add(utf16.decode(
                    QByteArrayView(piece.data(), static_cast<qsizetype>(piece.size()))));
            }))
            return std::nullopt;
    } else {
        // Without a mark the file is UTF-8 only when all of it is.
        bool utf8 = utf8Mark;
        if (!utf8) {
            Utf8Pieces check;
            if (!read([&](std::string_view piece) { check.Decode(piece); }))
                return std::nullopt;
            check.Finish();
            utf8 = !check.HadError();
        }
        Utf8Pieces text;
        if (!read([&](std::string_view piece) {
                if (utf8)
                    notes.Add(text.Decode(piece));
                else
                    notes.Add(DecodeCp1252(QByteArray::fromRawData(
                        piece.data(), static_cast<qsizetype>(piece.size()))));
            }))
            return std::nullopt;
        notes.Add(text.Finish());
    }
    const std::string kept = notes.Finish();
    return DecodeNotes(QByteArray::fromRawData(kept.data(), static_cast<qsizetype>(kept.size())));
}

QStringList DecodeNotes(const QByteArray& bytes)
{
    const QString text = DecodeNotesText(bytes);
    QStringList lines;
    QString line;
    bool open = false;  // a line has begun that no line end has closed yet
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            lines << line;
            line.clear();
            open = false;
        } else {
            line.append(c);
            open = true;
        }
    }
    if (open)
        lines << line;
    return lines;
}

// ---------------------------------------------------------------------------
// Recent-projects list
// ---------------------------------------------------------------------------

RecentFileEntries DecodeRecentFiles(const QByteArray& bytes)
{
    RecentFileEntries entries;
    qsizetype start = 0;
    for (int k = 0; k < kRecentFileCount && start < bytes.size(); ++k) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        entries[k] = QFile::decodeName(bytes.mid(start, end - start));
        start = end + 1;
    }
    return entries;
}

QByteArray EncodeRecentFiles(const RecentFileEntries& entries)
{
    QByteArray bytes;
    for (const QString& e : entries) {
        if (e.isEmpty())
            continue;
        bytes += QFile::encodeName(e);
        bytes += '\n';
    }
    return bytes;
}

void PutRecentFileFirst(RecentFileEntries& entries, const QString& path)
{
    int k = kRecentFileCount - 1;
    for (int i = 0; i < kRecentFileCount; ++i) {
        if (entries[i] == path) {
            k = i;
            break;
        }
    }
    for (int i = k; i > 0; --i)
        entries[i] = entries[i - 1];
    entries[0] = path;
}
