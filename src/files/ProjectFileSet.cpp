#include "files/ProjectFileSet.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <fstream>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

QString Shown(const fs::path& p) { return QFile::decodeName(QByteArray(p.c_str())); }

[[noreturn]] void FailSaving(const fs::path& target)
{
    throw ProjectFileError(
        QStringLiteral("Can't save file \"%1\".").arg(Shown(target)).toStdString());
}

void RemoveQuietly(const fs::path& p)
{
    std::error_code ec;
    fs::remove(p, ec);
}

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

fs::path StagingPath(const fs::path& target) { return WithSuffix(target, ".new~"); }
fs::path SetAsidePath(const fs::path& target) { return WithSuffix(target, ".old~"); }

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

void StagedFileSet::Write(const fs::path& target,
                          const std::function<void(platform::BinaryWriter&)>& write)
{
    const fs::path staging = StagingPath(target);
    try {
        std::ofstream out(staging, std::ios::binary | std::ios::trunc);
        if (!out)
            FailSaving(target);
        staged_.push_back(target);
        platform::BinaryWriter w(out);
        write(w);
        out.close();
        if (!out)
            FailSaving(target);
    } catch (const ProjectFileError&) {
        throw;
    } catch (const std::exception&) {
        FailSaving(target);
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
    const fs::path staging = StagingPath(target);
    RemoveQuietly(staging);
    staged_.push_back(target);
    if (!fs::copy_file(source, staging, fs::copy_options::overwrite_existing, ec) || ec)
        throw ProjectFileError(QStringLiteral("Can't copy \"%1\" to \"%2\".")
                                   .arg(Shown(source), Shown(target))
                                   .toStdString());
}

void StagedFileSet::Delete(const fs::path& target) { deletions_.push_back(target); }

void StagedFileSet::Commit()
{
    // Set the old files aside and put the new ones in place; on a failure
    // undo the renames done so far, in reverse order.
    struct Done {
        fs::path target;
        bool hadOld;
    };
    std::vector<Done> done;
    std::error_code ec;
    for (const fs::path& target : staged_) {
        const bool hadOld = fs::exists(target, ec);
        bool ok = true;
        if (hadOld) {
            fs::rename(target, SetAsidePath(target), ec);
            ok = !ec;
        }
        if (ok) {
            fs::rename(StagingPath(target), target, ec);
            if (ec) {
                if (hadOld)
                    fs::rename(SetAsidePath(target), target, ec);
                ok = false;
            }
        }
        if (!ok) {
            for (auto it = done.rbegin(); it != done.rend(); ++it) {
                if (it->hadOld)
                    fs::rename(SetAsidePath(it->target), it->target, ec);
                else
                    RemoveQuietly(it->target);
            }
            Discard();
            FailSaving(target);
        }
        done.push_back(Done{target, hadOld});
    }
    for (const Done& d : done)
        if (d.hadOld)
            RemoveQuietly(SetAsidePath(d.target));
    staged_.clear();
    for (const fs::path& p : deletions_)
        RemoveQuietly(p);
    deletions_.clear();
}

void StagedFileSet::Discard()
{
    for (const fs::path& target : staged_)
        RemoveQuietly(StagingPath(target));
    staged_.clear();
    deletions_.clear();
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
    std::error_code ec;
    if (fs::exists(target, ec))
        RemoveQuietly(target);
    if (!fs::is_regular_file(source, ec))
        return false;
    if (!fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec) || ec) {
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
