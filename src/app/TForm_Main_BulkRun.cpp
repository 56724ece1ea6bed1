// "Run Bulk Simulation": every chosen NEC file is imported into an empty
// model, its cards are taken into the Setup page, Run ALL runs every step,
// and a project of the file's name with CSV exports of its results is left
// beside it; then the model is emptied for the next file. A file that would
// not run as the deck it is (see ImportAndRunDeck) is skipped without a box,
// and the run ends with a summary of the skipped files. An abort ends the
// run: the summary and a box name every deck it did not run. The summary
// file beside the first deck is always the last run's: each run deletes the
// one an earlier run left before it starts. The open project is never
// thrown away: a changed one gets the save question first, the decks run
// in a new project, and the window ends on a new project; a run through
// all its decks ends with a box that says so. Each deck's project keeps
// the notes the window's import and run of the deck write. Projects of the
// decks' names already beside them are named in one question before the
// first deck; No runs nothing. An exit asked for during a deck is said at
// once in the status bar and carried out when the deck ends.
#include "app/ExchangeCommands.h"
#include "app/ModelLink.h"
#include "app/TForm_Main.h"
#include "exchange/NecImport.h"
#include "files/ProjectFileSet.h"
#include "files/ProjectSettingsFile.h"
#include "files/WireFile.h"
#include "model/Connections.h"
#include "model/Helpers.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/WireList.h"
#include "platform/BinaryIO.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/MemoryReserve.h"
#include "results/GridCsvFile.h"
#include "results/TForm_DataList.h"
#include "results/TForm_List.h"
#include "results/TForm_SelectFreq.h"
#include "settings/AppSettings.h"
#include "setup/SetupPage.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// The result lists' own writer: lists the pattern of the selected result
// frequency in the data list window (not shown) and writes it as CSV; no
// box: `error` says why a write failed.
bool WriteDataListPattern(BulkFieldList kind, int /*frequencyIndex*/, const QString& path,
                          std::error_code& error)
{
    if (Form_DataList == nullptr)
        return false;
    const bool listed = kind == BulkFieldList::FarField ? Form_DataList->ListFarFieldPattern()
                        : kind == BulkFieldList::NearE  ? Form_DataList->ListNearEPattern()
                                                        : Form_DataList->ListNearHPattern();
    return listed && GridCsvFile(platform::NativePath(path), *Form_DataList->StringGrid, error);
}

BulkFieldListWriter& FieldListWriter()
{
    static BulkFieldListWriter writer = WriteDataListPattern;
    return writer;
}

// A project file of the bulk run could not be written: ends the file steps.
class BulkFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QString WorkFile(const char* name)
{
    return QDir(QFile::decodeName(AppSettings.WorkFolder)).filePath(QString::fromLatin1(name));
}

void RemoveIfPresent(const QString& path)
{
    if (QFile::exists(path) && !QFile::remove(path))
        throw BulkFileError(QStringLiteral("Can't delete file %1.")
                                .arg(QDir::toNativeSeparators(path))
                                .toStdString());
}

// The bulk mark and the forced near magnetic field step, restored on every
// way out of the command.
class BulkRunMark {
public:
    explicit BulkRunMark(TForm_Main& w) : w_(w), keptHfield_(AppSettings.CalculateHfield)
    {
        w_.BulkRunInProgress = true;
        AppSettings.CalculateHfield = 1;
    }
    ~BulkRunMark()
    {
        w_.BulkRunInProgress = false;
        AppSettings.CalculateHfield = keptHfield_;
    }
    BulkRunMark(const BulkRunMark&) = delete;
    BulkRunMark& operator=(const BulkRunMark&) = delete;

private:
    TForm_Main& w_;
    std::uint8_t keptHfield_;
};

// Exit asked for while the decks run: Ctrl+Q in any of the program's
// windows (the progress window has the keyboard while a deck runs) or a
// close of the main window. The window's own exit would empty the work
// folder under the running deck, so the request is taken here and carried
// out once the deck has ended.
class BulkExitWatch : public QObject {
public:
    // A child of the window named "BulkExitWatch" while the decks run,
    // taken into the window's tree as the last step before the first deck.
    // `deck` is the path of the deck that runs.
    BulkExitWatch(TForm_Main& w, const QString& deck) : w_(w), deck_(deck)
    {
        QCoreApplication::instance()->installEventFilter(this);
        setObjectName(QStringLiteral("BulkExitWatch"));
        setParent(&w);
    }
    ~BulkExitWatch() override
    {
        QCoreApplication::instance()->removeEventFilter(this);
        if (w_.StatusBar != nullptr)
            w_.StatusBar->clearMessage();
    }
    BulkExitWatch(const BulkExitWatch&) = delete;
    BulkExitWatch& operator=(const BulkExitWatch&) = delete;

    bool Asked() const { return asked_; }

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
            if (!IsExitKey(*static_cast<QKeyEvent*>(event)))
                return false;
            // The override is taken so that no shortcut acts on the key;
            // the press that follows is the request.
            event->accept();
            if (event->type() == QEvent::KeyPress)
                Ask(QString());
            return true;
        case QEvent::Close:
            if (target != &w_)
                return false;
            event->ignore();
            Ask(QStringLiteral("The window cannot close while a deck of the bulk run runs. "));
            return true;
        default:
            return false;
        }
    }

private:
    // Takes the request and says at once, in the window's status bar, when
    // it is carried out: the deck that runs is not cut short. `why` opens
    // the words (why the window stays, for a close).
    void Ask(const QString& why)
    {
        asked_ = true;
        if (w_.StatusBar == nullptr)
            return;
        w_.StatusBar->showMessage(
            why + QStringLiteral("Exit chosen: VELMOR will exit when the deck %1 ends; no deck "
                                 "after it will be run.")
                      .arg(QFileInfo(deck_).fileName()));
    }

    bool IsExitKey(const QKeyEvent& key) const
    {
        const QKeySequence pressed(QKeyCombination(
            key.modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier), Qt::Key(key.key())));
        const auto* exit = w_.findChild<QAction*>(QStringLiteral("File_Exit"));
        if (exit == nullptr)
            return false;
        const QList<QKeySequence> exits = exit->shortcuts();
        return std::any_of(exits.begin(), exits.end(), [&pressed](const QKeySequence& key) {
            return !key.isEmpty() && key.matches(pressed) == QKeySequence::ExactMatch;
        });
    }

    TForm_Main& w_;
    const QString& deck_;
    bool asked_ = false;
};

// Before deck `index` (from 0) of `files`: the status bar names it and says
// how to leave. (The close box of the main window under the progress window
// never reaches BulkExitWatch: the window system's close of a window that a
// modal one blocks is dropped before any event is sent, so the words stand
// there first.)
void ShowDeckStarts(TForm_Main& w, const QStringList& files, qsizetype index)
{
    if (w.StatusBar == nullptr || index >= files.size())
        return;
    w.StatusBar->showMessage(
        QStringLiteral("Bulk run: deck %1 of %2 (%3) runs. The window cannot close while a deck "
                       "runs; Ctrl+Q exits when the deck ends.")
            .arg(index + 1)
            .arg(files.size())
            .arg(QFileInfo(files.at(index)).fileName()));
}

// The files the run writes for a deck, by kind, as its question counts
// them: the project (settings, notes, wires), the result copies, and the
// CSV exports. Every name is the deck's base path followed by a suffix;
// the per-frequency exports' suffixes hold the frequency in hertz.
enum OutputKind { kProject, kCopies, kBudget, kZin, kFarField, kEField, kHField, kKindCount };

const char* const kKindLabels[kKindCount] = {
    "project settings, notes and wires (.emm, .txt, .wre)",
    "result copies (.cur, .phi, .the, .pwr, .nef, .nhf, .ngf)",
    "power budget or RCS CSVs (_PowerBudget.csv, _RCS.csv)",
    "input impedance CSVs (_Zin.csv)",
    "far-field CSVs (_FarField<Hz>.csv)",
    "near E-field CSVs (_EField<Hz>.csv)",
    "near H-field CSVs (_HField<Hz>.csv)",
};

struct FixedSuffix {
    const char* text;
    OutputKind kind;
};
const FixedSuffix kFixedSuffixes[] = {
    {".emm", kProject}, {".txt", kProject}, {".wre", kProject},    {".cur", kCopies},
    {".phi", kCopies},  {".the", kCopies},  {".pwr", kCopies},     {".nef", kCopies},
    {".nhf", kCopies},  {".ngf", kCopies},  {"_RCS.csv", kBudget}, {"_PowerBudget.csv", kBudget},
    {"_Zin.csv", kZin},
};

// The per-frequency exports: the suffix before the frequency, and its kind.
const std::pair<const char*, OutputKind> kFrequencySuffixes[] = {
    {"_FarField", kFarField}, {"_EField", kEField}, {"_HField", kHField}};

// How many names a question or a box names of a list before "... and N
// more", so that it fits a laptop's screen with its buttons.
constexpr qsizetype kNamedFiles = 4;
constexpr qsizetype kNamedDecks = 4;

// The first `count` of `names` joined by `separator`, then "... and N more"
// for the rest.
QString SomeOf(const QStringList& names, qsizetype count, const QString& separator)
{
    QString text = names.mid(0, count).join(separator);
    if (names.size() > count)
        text += QStringLiteral("%1... and %2 more").arg(separator).arg(names.size() - count);
    return text;
}

QString CleanPath(const QString& path) { return QDir::cleanPath(QDir::fromNativeSeparators(path)); }

// The names in `folder` of what is there, read once per folder.
class FolderNames {
public:
    const QStringList& Of(const QString& folder)
    {
        auto found = names_.find(folder);
        if (found == names_.end())
            found =
                names_
                    .emplace(folder, QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                            QDir::System | QDir::NoDotAndDotDot))
                    .first;
        return found->second;
    }

private:
    std::map<QString, QStringList> names_;
};

// Whether `text` is a frequency as the per-frequency exports write it.
bool IsFrequencyText(QStringView text)
{
    if (text.isEmpty() || !text.front().isDigit())
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.isDigit() || c == u'.' || c == u'e' || c == u'E' || c == u'+' || c == u'-';
    });
}

// Every name of a deck's outputs that is there already (a file, a folder
// or anything else), with its kind: the fixed names, and the per-frequency
// exports of any frequency (the frequencies are the deck's, known only once
// it is imported, so every frequency's is counted).
std::vector<std::pair<QString, OutputKind>> OutputsThere(const QString& base, FolderNames& folders)
{
    std::vector<std::pair<QString, OutputKind>> there;
    for (const FixedSuffix& suffix : kFixedSuffixes) {
        const QString path = base + QLatin1String(suffix.text);
        std::error_code error;
        if (std::filesystem::symlink_status(platform::NativePath(path), error).type() !=
            std::filesystem::file_type::not_found)
            there.emplace_back(path, suffix.kind);
    }
    const QFileInfo info(base);
    const QString name = info.fileName();
    for (const QString& entry : folders.Of(info.path())) {
        if (!entry.startsWith(name) || !entry.endsWith(QStringLiteral(".csv")))
            continue;
        const QStringView rest = QStringView(entry).mid(name.size());
        for (const auto& [suffix, kind] : kFrequencySuffixes) {
            const QLatin1String head(suffix);
            if (rest.startsWith(head) &&
                IsFrequencyText(rest.mid(head.size(), rest.size() - head.size() - 4)))
                there.emplace_back(info.path() + u'/' + entry, kind);
        }
    }
    return there;
}

bool IsFolderPath(const QString& path)
{
    std::error_code error;
    return std::filesystem::symlink_status(platform::NativePath(path), error).type() ==
           std::filesystem::file_type::directory;
}

// What a bulk run will do, found once the decks are chosen and the save
// question answered: which decks run, and which files that are there
// already the run will replace. Named in one question before any deck runs.
struct BulkPlan {
    struct Deck {
        QString path;
        QString base;
        QString notRun;  // why it will not run (said in the question); empty: it runs
    };
    std::vector<Deck> decks;
    std::array<QStringList, kKindCount> replaced;  // files there already, by kind
    QStringList readOnly;                          // those of them marked read-only
    QSet<QString> named;                           // all of them (CleanPath)
    QString openProject;  // the open project's settings file, when among them
    QString openProjectDeck;
    bool perFrequency = false;  // a per-frequency export is among them

    qsizetype ReplacedCount() const
    {
        qsizetype n = 0;
        for (const QStringList& files : replaced)
            n += files.size();
        return n;
    }
    qsizetype NotRunCount() const
    {
        return std::count_if(decks.begin(), decks.end(),
                             [](const Deck& d) { return !d.notRun.isEmpty(); });
    }
};

// The plan of a run of `files`; `openSettings` the open project's settings
// file (empty for a project never saved). A deck whose base path is that of
// a deck before it (b.nec and b.NEC) would write over that deck's files: it
// is not run. Nor is a deck one of whose output names is a folder.
BulkPlan MakeBulkPlan(const QStringList& files, const QString& openSettings)
{
    BulkPlan plan;
    FolderNames folders;
    std::map<QString, QString> firstOfBase;  // base path -> the deck that writes it
    const QString open = openSettings.isEmpty() ? QString() : CleanPath(openSettings);
    for (const QString& file : files) {
        BulkPlan::Deck deck{file, BulkBasePath(file), {}};
        const auto [first, isNew] = firstOfBase.emplace(deck.base, file);
        if (!isNew) {
            deck.notRun = QStringLiteral("its project and CSV files would have the names of "
                                         "those of %1, which runs before it")
                              .arg(QFileInfo(first->second).fileName());
            plan.decks.push_back(std::move(deck));
            continue;
        }
        const std::vector<std::pair<QString, OutputKind>> there = OutputsThere(deck.base, folders);
        QStringList inTheWay;
        for (const auto& [path, kind] : there)
            if (IsFolderPath(path))
                inTheWay << QFileInfo(path).fileName();
        if (!inTheWay.isEmpty()) {
            deck.notRun =
                QStringLiteral("%1 %2 (its %3 of that name cannot be written)")
                    .arg(SomeOf(inTheWay, 3, QStringLiteral(", ")),
                         inTheWay.size() == 1 ? QStringLiteral("is a folder")
                                              : QStringLiteral("are folders"),
                         inTheWay.size() == 1 ? QStringLiteral("file") : QStringLiteral("files"));
            plan.decks.push_back(std::move(deck));
            continue;
        }
        for (const auto& [path, kind] : there) {
            plan.replaced[kind] << path;
            plan.named.insert(CleanPath(path));
            if (platform::IsReadOnlyFile(platform::NativePath(path)))
                plan.readOnly << path;
            if (kind >= kFarField)
                plan.perFrequency = true;
            if (!open.isEmpty() && CleanPath(path) == open) {
                plan.openProject = path;
                plan.openProjectDeck = file;
            }
        }
        plan.decks.push_back(std::move(deck));
    }
    return plan;
}

// `paths` for a question: file names after "In <folder>: " when they share
// one folder, full paths otherwise; at most kNamedFiles of them.
QString NamedFiles(const QStringList& paths)
{
    QString folder = QFileInfo(paths.value(0)).path();
    const bool oneFolder = std::all_of(paths.begin(), paths.end(), [&folder](const QString& p) {
        return QFileInfo(p).path() == folder;
    });
    QStringList names;
    for (const QString& p : paths)
        names << (oneFolder ? QFileInfo(p).fileName() : QDir::toNativeSeparators(p));
    const QString list = SomeOf(names, kNamedFiles, QStringLiteral(", "));
    return oneFolder ? QStringLiteral("In %1: %2").arg(QDir::toNativeSeparators(folder), list)
                     : list;
}

// The question before the first deck: every file there already that the
// run will replace, counted by kind and some of them named, those marked
// read-only, the open project when it is among them, and the decks that
// will not run and why. A few lines whatever the number of files or decks.
QString BulkQuestionText(const BulkPlan& plan, const QString& openProjectName)
{
    QStringList lines;
    lines << QStringLiteral("The bulk run saves each deck's project and CSV files beside the "
                            "deck under the deck's name.");
    const qsizetype replaced = plan.ReplacedCount();
    if (replaced > 0) {
        lines << (replaced == 1 ? QStringLiteral("1 file of those names is there already and "
                                                 "would be replaced:")
                                : QStringLiteral("%1 files of those names are there already and "
                                                 "would be replaced:")
                                      .arg(replaced));
        QStringList all;
        for (int kind = 0; kind < kKindCount; ++kind) {
            if (plan.replaced[kind].isEmpty())
                continue;
            lines << QStringLiteral("    %1 %2")
                         .arg(plan.replaced[kind].size())
                         .arg(QLatin1String(kKindLabels[kind]));
            all += plan.replaced[kind];
        }
        lines << NamedFiles(all) + u'.';
        if (!plan.readOnly.isEmpty())
            lines << QStringLiteral("%1 of them %2 read-only and will stay so: %3.")
                         .arg(plan.readOnly.size())
                         .arg(plan.readOnly.size() == 1 ? QStringLiteral("is")
                                                        : QStringLiteral("are"))
                         .arg(NamedFiles(plan.readOnly));
        if (plan.perFrequency)
            lines << QStringLiteral("(A far- or near-field CSV of a frequency its deck does not "
                                    "run stays as it is.)");
        if (!plan.openProject.isEmpty())
            lines << QStringLiteral("Among them is the open project %1: the deck %2 replaces it.")
                         .arg(openProjectName, QDir::toNativeSeparators(plan.openProjectDeck));
    }
    const qsizetype notRun = plan.NotRunCount();
    if (notRun > 0) {
        lines << (notRun == 1 ? QStringLiteral("1 deck will not be run:")
                              : QStringLiteral("%1 decks will not be run:").arg(notRun));
        QStringList decks;
        for (const BulkPlan::Deck& d : plan.decks)
            if (!d.notRun.isEmpty())
                decks << QStringLiteral("    %1: %2").arg(QFileInfo(d.path).fileName(), d.notRun);
        lines << SomeOf(decks, kNamedDecks, QStringLiteral("\n"));
    }
    const bool others = notRun < static_cast<qsizetype>(plan.decks.size());
    QString ask;
    if (replaced > 0)
        ask = replaced == 1 ? QStringLiteral("Replace it?") : QStringLiteral("Replace them?");
    else
        ask = others ? QStringLiteral("Run the other decks?")
                     : QStringLiteral("Go on (no deck will run)?");
    lines << ask + QStringLiteral(" (No: no deck is run and nothing is changed.)");
    return lines.join(u'\n');
}

// Asks once, before any deck runs, when the run would replace files there
// already or leave decks unrun; true when there is nothing to ask or the
// answer is Yes.
bool BulkPlanAllowed(const BulkPlan& plan, const QString& openProjectName)
{
    if (plan.ReplacedCount() == 0 && plan.NotRunCount() == 0)
        return true;
    return platform::MessageDlg(BulkQuestionText(plan, openProjectName),
                                platform::MessageKind::Confirmation,
                                platform::MessageButtons::YesNo) == platform::MessageResult::Yes;
}

// Keeps a run to the files its question named: a file there already is
// replaced only when the question named it, and never one a deck before in
// the same run wrote (another name of it, in a folder that does not tell
// upper from lower case). Files are told apart by the file system's
// identity, not their names.
class BulkWriteGuard {
public:
    explicit BulkWriteGuard(const BulkPlan& plan) : named_(plan.named) {}

    // Why `path` is not to be written; empty when it may be.
    QString Refusal(const QString& path) const
    {
        struct stat st {};
        if (::lstat(platform::NativePath(path).c_str(), &st) != 0)
            return {};
        if (S_ISDIR(st.st_mode))
            return QStringLiteral("a folder has its name");
        if (const auto by = written_.find({st.st_dev, st.st_ino}); by != written_.end())
            return QStringLiteral("the deck %1 of this run wrote a file of that name")
                .arg(QFileInfo(by->second).fileName());
        if (!named_.contains(CleanPath(path)))
            return QStringLiteral("a file of that name came after the question before the run "
                                  "and was not replaced");
        return {};
    }
    // `path` was written for `deck`.
    void Written(const QString& path, const QString& deck)
    {
        struct stat st {};
        if (::lstat(platform::NativePath(path).c_str(), &st) == 0)
            written_[{st.st_dev, st.st_ino}] = deck;
    }

private:
    QSet<QString> named_;
    std::map<std::pair<dev_t, ino_t>, QString> written_;
};

// The files of a deck the run could not write, each "<file>: <reason>".
using MissingFiles = QStringList;

// The deck's project, saved as File Save saves one: under the group's lock,
// all its files replaced in one commit, its notes within what Open reads.
// An error ends the file steps. None of its files is written when one of
// them may not be (BulkWriteGuard): the refusal is returned.
QString WriteProjectFiles(TForm_Main& w, const QString& deck, const QString& base,
                          BulkWriteGuard& guard)
{
    for (const char* extension : kProjectSetExtensions) {
        const QString path = base + QLatin1String(extension);
        if (const QString why = guard.Refusal(path); !why.isEmpty())
            return QStringLiteral("its project was not saved: %1: %2")
                .arg(QDir::toNativeSeparators(path), why);
    }
    const QString settingsFile = base + QStringLiteral(".emm");
    w.WriteProjectFileSet(FolderOfPath(settingsFile), BaseNameOfPath(settingsFile));
    w.MarkProjectSaved();
    for (const char* extension : kProjectSetExtensions)
        guard.Written(base + QLatin1String(extension), deck);
    return {};
}

// Why a write failed, in words.
QString WriteFailure(const std::error_code& error)
{
    if (platform::IsMemoryRefusal(error)) {
        platform::RenewMemoryReserve();
        return QStringLiteral("not enough memory");
    }
    if (!error)
        return QStringLiteral("its list could not be made from the results");
    return QString::fromLocal8Bit(error.message());
}

// The CSV exports of the results that are there, without a box: each file
// that may not be written (BulkWriteGuard) or whose write fails (a full
// disk) goes to `missing` with its reason.
void WriteExports(TForm_Main& w, const QString& deck, const QString& base, BulkWriteGuard& guard,
                  MissingFiles& missing)
{
    const auto write = [&](const QString& path, const std::function<bool(std::error_code&)>& body) {
        if (const QString why = guard.Refusal(path); !why.isEmpty()) {
            missing << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), why);
            return;
        }
        std::error_code error;
        bool written = false;
        try {
            written = body(error);
        } catch (const std::bad_alloc&) {
            error = std::make_error_code(std::errc::not_enough_memory);
        }
        if (written)
            guard.Written(path, deck);
        else
            missing << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path),
                                                    WriteFailure(error));
    };
    const AppSettingsBlock& s = AppSettings;
    // The list windows' lists, filled without showing them.
    const auto listCsv = [](bool listed) {
        return [listed](const QString& path, std::error_code& error) {
            return listed && Form_List != nullptr &&
                   GridCsvFile(platform::NativePath(path), *Form_List->StringGrid1, error);
        };
    };
    if (s.FarFieldDone) {
        const QString path = base + (s.IncidentWave ? "_RCS.csv" : "_PowerBudget.csv");
        const bool listed = w.ListPowers();
        write(path, [&](std::error_code& error) { return listCsv(listed)(path, error); });
    }
    if (s.CurrentsDone) {
        const QString path = base + "_Zin.csv";
        const bool listed = w.ListInputImpedances();
        write(path, [&](std::error_code& error) { return listCsv(listed)(path, error); });
    }

    QComboBox* frequencies =
        Form_SelectFreq != nullptr ? Form_SelectFreq->ComboBox_ListFreq : nullptr;
    if (frequencies != nullptr) {
        frequencies->clear();
        frequencies->addItems(w.Setup->Values().FreqList.split(u'\n', Qt::SkipEmptyParts));
        frequencies->setCurrentIndex(0);
    }
    AppSettings.SelectedFrequencyIndex = 0;

    const BulkFieldListWriter& writer = FieldListWriter();
    if (!writer)
        return;
    const std::array<std::pair<BulkFieldList, const char*>, 3> kinds{{
        {BulkFieldList::FarField, "_FarField"},
        {BulkFieldList::NearE, "_EField"},
        {BulkFieldList::NearH, "_HField"},
    }};
    for (const auto& [kind, suffix] : kinds) {
        const bool done = kind == BulkFieldList::FarField ? s.FarFieldDone != 0
                          : kind == BulkFieldList::NearE  ? s.NearEDone != 0
                                                          : s.NearHDone != 0;
        if (!done)
            continue;
        for (int i = 0;
             i < static_cast<int>(s.FrequencyCount) && i < static_cast<int>(s.Frequencies.size());
             ++i) {
            if (frequencies != nullptr && i < frequencies->count())
                frequencies->setCurrentIndex(i);
            AppSettings.SelectedFrequencyIndex = i;
            const QString path = base + suffix + FloatToText(s.Frequencies[i]) + ".csv";
            write(path, [&, kind = kind](std::error_code& error) {
                return writer(kind, i, path, error);
            });
        }
    }
}

// Empties the model and the work folder's result files for the next file.
void EmptyModelAfterFile(TForm_Main& w)
{
    ModelWireList->Clear();
    ModelConnectList->Clear();
    ModelGNDConnectList->Clear();
    ModelTransLineList->Clear();
    CurrentWire = nullptr;
    CurrentTransLine = nullptr;
    for (const char* name : {"current.tmp", "Ephi.tmp", "Etheta.tmp", "Poynting.tmp", "Zavuz.tmp",
                             "ngf.tmp", "Efield.tmp", "Hfield.tmp"})
        RemoveIfPresent(WorkFile(name));
    w.UpdateResultsState(0);
    AppSettings.NgfReady = 0;
    w.UpdateSelectionMenus(0);
    w.RunCurrents1->setEnabled(false);
    w.MarkProjectSaved();
}

// Why a deck's bytes cannot be a card deck: empty (nothing but blanks and
// line ends) or binary (control bytes other than the text's own); an empty
// text when they can.
QString NotADeck(const std::string& bytes)
{
    bool blank = true;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != '\v' && b != 0x1A)
            return QStringLiteral("not a NEC card file (binary data)");
        if (b != ' ' && b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != '\v' && b != 0x1A)
            blank = false;
    }
    return blank ? QStringLiteral("empty file") : QString();
}

// Imports, runs and saves one deck. Returns why the deck was skipped (the
// first message of its report), or nothing when it ran. A deck that is not
// read as written (malformed or unsupported cards, no wires, settings the
// Setup page refuses) is not run as a different antenna, one without a
// source (and no incident field) is not run at all, and one whose system
// cannot be solved leaves no project; none shows a box.
std::optional<QString> ImportAndRunDeck(TForm_Main& w, QObject* sender, const QString& path,
                                        const AppSettingsBlock& before, BulkWriteGuard& guard,
                                        MissingFiles& missing)
{
    NecImportSettings settings;
    settings.Preset();
    std::uint8_t imported = 0;
    QString notes;
    NecImportOutcome outcome;
    // What the model held before the deck, for the import's report.
    const Wire* const lastBefore = ModelWireList->Last();
    const std::size_t linesBefore = ModelTransLineList->Count();
    // A deck that does not fit in the memory is skipped for that reason
    // (the reader put the model back); the next deck may fit.
    try {
        std::string bytes;
        {
            std::ifstream in(platform::NativePath(path), std::ios::binary);
            if (!in.is_open())
                return QStringLiteral("Can't open or read NEC file.");
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (in.bad())
                return QStringLiteral("Can't open or read NEC file.");
        }
        if (const QString why = NotADeck(bytes); !why.isEmpty())
            return why;
        std::istringstream deck(bytes);
        outcome = ReadNecFile(deck, *ModelWireList, *ModelConnectList, *ModelTransLineList, notes,
                              imported, settings);
    } catch (const std::bad_alloc&) {
        platform::RenewMemoryReserve();
        return QStringLiteral("Not enough memory to import the NEC file.");
    } catch (const std::ios_base::failure&) {
        // A read error (a folder of that name) raised by the file buffer.
        return QStringLiteral("Can't open or read NEC file.");
    }
    if (!outcome.Clean())
        return outcome.FirstMessage();
    if (!imported)
        return QStringLiteral("no wire in the deck");

    w.PageControl_Main->SetActivePageIndex(1);
    {
        const TForm_Main::ProgramNotesWrite own(w);
        w.MemoSide->clear();
        w.WriteNotesBanner();
    }
    const QString groundNote = CarryNecSettingsIntoSetupPage(w, settings);
    // Solving with the settings of the file before would give outputs that
    // do not belong to this file, so a refused page gets none.
    QString refusal;
    try {
        refusal = w.SetupPageRefusal();
    } catch (const ConversionError& e) {
        refusal = QString::fromLocal8Bit(e.what());
    }
    if (!refusal.isEmpty()) {
        // The next deck starts from the stored settings, not from these.
        w.WriteSetupPageFromSettings();
        return refusal;
    }
    const bool applied = ApplyImportedSettings(w, sender);
    // The import's lines, as the window's import of the deck writes them.
    w.AppendNotes(NecImportNotes(notes, outcome, settings, lastBefore, linesBefore, applied, before,
                                 groundNote));
    RebuildGroundContacts();
    if (NecImportChangedModel(imported, settings)) {
        w.UpdateResultsState(0);
        AppSettings.NgfReady = 0;
    }
    if (!applied)
        return QStringLiteral("the Setup page refused the deck's settings");
    // The currents step would stop at its box and leave a project of the
    // unsolved model.
    if (AppSettings.IncidentWave == 0 && !ModelHasSources())
        return QStringLiteral("no source on the wire structure and no incident field");
    w.BulkStepFailure.clear();
    w.Simulate_RunALLExecute(sender);
    // An aborted deck has not all its results: it leaves no project.
    if (w.RunAborted)
        return QStringLiteral("the simulation was aborted");
    // A system that could not be solved leaves nothing to save.
    if (!w.BulkStepFailure.isEmpty())
        return w.BulkStepFailure;
    const QString base = BulkBasePath(path);
    if (const QString refused = WriteProjectFiles(w, path, base, guard); !refused.isEmpty())
        return refused;
    WriteExports(w, path, base, guard, missing);
    return std::nullopt;
}

// The deck's steps, then the model emptied for the next deck. `before`:
// the settings the import's report compares the deck's with; `missing`
// gets the files of a deck that ran but could not all be written.
std::optional<QString> RunBulkFile(TForm_Main& w, QObject* sender, const QString& path,
                                   const AppSettingsBlock& before, BulkWriteGuard& guard,
                                   MissingFiles& missing)
{
    std::optional<QString> skipped;
    try {
        skipped = ImportAndRunDeck(w, sender, path, before, guard, missing);
    } catch (...) {
        // The deck the bulk run stopped at goes too: its model is the bulk
        // run's own, not one for the save question of the next command.
        EmptyModelAfterFile(w);
        throw;
    }
    EmptyModelAfterFile(w);
    return skipped;
}

// The summary file of a bulk run: "BulkRun.log" beside its first deck.
QString BulkLogPath(const QStringList& files)
{
    return QFileInfo(files.front()).absoluteDir().filePath(QStringLiteral("BulkRun.log"));
}

// The decks a bulk run went through, and how each ended.
struct BulkRecord {
    qsizetype processed = 0;                                   // decks run or skipped
    std::vector<std::pair<QString, QString>> skipped;          // deck, first message
    std::vector<std::pair<QString, MissingFiles>> incomplete;  // deck, files not written
    QStringList notReached;  // after an abort or an exit: the decks never come to

    // The decks that left their project and every file.
    qsizetype Complete() const
    {
        return processed - static_cast<qsizetype>(skipped.size()) -
               static_cast<qsizetype>(incomplete.size());
    }
};

// The summary of the decks without a project or without all their files:
// those skipped, each with its reason, those whose files were not all
// written, each file with its reason, and those the run never came to
// (after an abort ended it). The note panel gets it under the banner, and
// "BulkRun.log" beside the first deck holds it as plain text. A run that
// leaves every deck its project and files has no summary. False when the
// log could not be written.
bool ReportSkippedDecks(TForm_Main& w, const QStringList& files, const BulkRecord& record)
{
    if (record.skipped.empty() && record.incomplete.empty() && record.notReached.isEmpty())
        return true;
    QStringList lines;
    QString head = QStringLiteral("BULK RUN: %1 of %2 NEC file(s) run, %3 skipped")
                       .arg(record.Complete())
                       .arg(files.size())
                       .arg(record.skipped.size());
    if (!record.incomplete.empty())
        head += QStringLiteral(", %1 not complete").arg(record.incomplete.size());
    if (!record.notReached.isEmpty())
        head += QStringLiteral(", %1 not run").arg(record.notReached.size());
    lines << head;
    for (const auto& [file, message] : record.skipped)
        lines << QStringLiteral("Skipped %1: %2").arg(file, message);
    for (const auto& [file, missing] : record.incomplete)
        for (const QString& line : missing)
            lines << QStringLiteral("Not complete %1: not written %2").arg(file, line);
    for (const QString& file : record.notReached)
        lines << QStringLiteral("Not run %1: the bulk run ended before it").arg(file);
    const QString log = BulkLogPath(files);
    const QByteArray text = lines.join(u'\n').toUtf8() + '\n';
    std::error_code error;
    const bool written = platform::WriteFileAtomically(
        platform::NativePath(log),
        [&text](platform::BinaryWriter& out) {
            out.Bytes(text.constData(), static_cast<std::size_t>(text.size()));
        },
        error);
    // A refusal takes the memory reserve again for the next one.
    if (platform::IsMemoryRefusal(error))
        platform::RenewMemoryReserve();
    if (!written)
        lines
            << QStringLiteral("Can't save the summary file %1: %2.").arg(log, WriteFailure(error));
    w.AppendNotes(lines.join(u'\n'));
    return written;
}

// The decks of a box, one a line, at most kNamedDecks of them.
QString DeckLines(const QStringList& decks)
{
    return SomeOf(decks, kNamedDecks, QStringLiteral("\n"));
}

// The decks whose files were not all written, each as a line of a box.
QStringList IncompleteDecks(const BulkRecord& record)
{
    QStringList decks;
    for (const auto& [file, missing] : record.incomplete)
        decks << QStringLiteral("%1 (%2 file(s) not written)")
                     .arg(QDir::toNativeSeparators(file))
                     .arg(missing.size());
    return decks;
}

// The box after an aborted bulk run that stays open: every deck that left no
// project, the aborted one and those never come to included, and those
// whose files were not all written.
void ShowDecksNotRun(const QStringList& files, const BulkRecord& record)
{
    QStringList names;
    for (const auto& [file, message] : record.skipped)
        names << QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(file), message);
    for (const QString& file : record.notReached)
        names << QDir::toNativeSeparators(file);
    QString text =
        QStringLiteral("The bulk run was aborted: %1 of %2 NEC file(s) run. Not run:\n%3")
            .arg(record.Complete())
            .arg(files.size())
            .arg(DeckLines(names));
    if (!record.incomplete.empty())
        text += QStringLiteral("\nNot complete:\n%1").arg(DeckLines(IncompleteDecks(record)));
    platform::ShowWarning(text);
}

// Why new files cannot be made in `folder`: the system's reason when a
// trial file cannot be created there (the folder read-only, or not the
// user's to write to), nothing when one can. The trial file is removed.
QString FolderRefusesFiles(const QString& folder)
{
    const std::filesystem::path trial =
        std::filesystem::path(platform::NativePath(folder)) / ".velmor-write-test~";
    platform::FileOps& ops = platform::CurrentFileOps();
    int fd = -1;
    const std::error_code error = ops.OpenFile(trial, O_WRONLY | O_CREAT | O_EXCL, fd);
    if (fd >= 0) {
        ::close(fd);
        ops.Remove(trial);
        return {};
    }
    if (error == std::errc::permission_denied || error == std::errc::read_only_file_system ||
        error == std::errc::operation_not_permitted)
        return QString::fromStdString(error.message());
    return {};
}

// The box of an error that ended the file steps: the error, the deck the
// run stopped at and, when the deck's folder takes no new files, that the
// decks must be in a folder the run can write to.
QString BulkFailureText(const QString& deck, const QString& reason)
{
    QString text = QStringLiteral("Can't open bulk simulation files.\n");
    if (!reason.isEmpty())
        text += reason + u'\n';
    text += QStringLiteral("The bulk run stopped at %1.").arg(QDir::toNativeSeparators(deck));
    const QString folder = QFileInfo(deck).absolutePath();
    if (const QString why = FolderRefusesFiles(folder); !why.isEmpty())
        text += QStringLiteral("\nThe folder %1 takes no new files (%2), and the run saves each "
                               "deck's project and CSV files beside the deck: copy the decks to a "
                               "folder you can write to, or make this one writable, and run them "
                               "again.")
                    .arg(QDir::toNativeSeparators(folder), why);
    return text;
}

// The box at the end of a bulk run that went through all its decks: how
// many left their project and every file, and where the others are named
// (`logWritten`: the summary file could be written); the decks whose files
// were not all written are named in it too.
QString BulkRunCompletedText(const QStringList& files, const BulkRecord& record, bool logWritten)
{
    QString text = QStringLiteral("The bulk simulation was completed: %1 of %2 NEC file(s) run")
                       .arg(record.Complete())
                       .arg(files.size());
    if (record.skipped.empty() && record.incomplete.empty())
        return text + u'.';
    if (!record.skipped.empty())
        text += QStringLiteral(", %1 skipped").arg(record.skipped.size());
    if (!record.incomplete.empty())
        text +=
            QStringLiteral(", %1 not complete (files not written)").arg(record.incomplete.size());
    text += logWritten ? QStringLiteral("; the notes and %1 name them.")
                             .arg(QDir::toNativeSeparators(BulkLogPath(files)))
                       : QStringLiteral("; the notes name them.");
    if (!record.incomplete.empty())
        text += QStringLiteral("\nNot complete:\n%1").arg(DeckLines(IncompleteDecks(record)));
    return text;
}

// The box before the exit asked for during a bulk run: the deck it
// stopped after, and how many decks left their project and files.
QString BulkRunExitText(const QStringList& files, const BulkRecord& record)
{
    const qsizetype last = std::clamp<qsizetype>(record.processed, 1, files.size()) - 1;
    QString text =
        QStringLiteral("Exit was chosen during the bulk run: it stopped after %1, %2 of %3 NEC "
                       "file(s) run.")
            .arg(QDir::toNativeSeparators(files.at(last)))
            .arg(record.Complete())
            .arg(files.size());
    if (record.processed < files.size() || !record.skipped.empty())
        text += QStringLiteral(" %1 names the decks without a project.")
                    .arg(QDir::toNativeSeparators(BulkLogPath(files)));
    if (!record.incomplete.empty())
        text += QStringLiteral("\nNot complete:\n%1").arg(DeckLines(IncompleteDecks(record)));
    return text;
}

}  // namespace

void SetBulkFieldListWriter(BulkFieldListWriter writer)
{
    FieldListWriter() = writer ? std::move(writer) : BulkFieldListWriter(WriteDataListPattern);
}

QString BulkBasePath(const QString& necPath)
{
    if (necPath.endsWith(QStringLiteral(".NEC")) || necPath.endsWith(QStringLiteral(".nec"))) {
        const QString name = necPath.mid(necPath.lastIndexOf(u'/') + 1);
        if (name.size() > 4)
            return necPath.left(necPath.size() - 4);
    }
    return necPath;
}

void TForm_Main::Simulate_RunBulkExecute(QObject* Sender)
{
    // The decks are chosen first: a cancelled dialog leaves the open
    // project, its model, notes and Setup page as they were, as File Open
    // does. The open project is the user's, whatever the model holds (notes
    // and settings alone are work too): a changed one then gets the save
    // question, and Cancel there ends the command with nothing changed; it
    // is never saved into files the run will replace. Only then are the
    // files the run will replace looked for, and named in one question
    // (No ends the command with nothing changed), and the decks run in a
    // new project, as after File New: none of them is saved under the open
    // project's name.
    ImportDialog1.multiSelect = true;
    const int keptFilter = ImportDialog1.filterIndex;
    ImportDialog1.filterIndex = 2;  // "NEC File (*.nec)"
    const std::optional<platform::FileDialogAnswer> answer =
        platform::PromptOpenFile(ImportDialog1);
    ImportDialog1.multiSelect = false;
    if (!answer) {
        ImportDialog1.filterIndex = keptFilter;
        return;
    }
    const QStringList files =
        answer->fileNames.isEmpty() ? QStringList{answer->fileName} : answer->fileNames;
    const QString projectName = QFile::decodeName(QByteArray(AppSettings.ProjectName));
    const auto openSettings = [] {
        const QString settings = QFile::decodeName(
            QByteArray(FileInFolder(QFile::decodeName(QByteArray(AppSettings.ProjectFolder)),
                                    QFile::decodeName(QByteArray(AppSettings.ProjectName)) +
                                        QStringLiteral(".emm"))
                           .c_str()));
        return QFileInfo::exists(settings) ? settings : QString();
    };
    {
        // The decks' projects, by base path: the save question saves into
        // none of them.
        std::map<QString, QString> decksOfBase;
        for (const QString& file : files)
            decksOfBase.emplace(CleanPath(BulkBasePath(file)), file);
        const auto deckOf = [&decksOfBase](const QString& folder, const QString& name) {
            const auto found = decksOfBase.find(CleanPath(folder + u'/' + name));
            return found == decksOfBase.end() ? QString() : found->second;
        };
        SaveRefusal = [&deckOf](const QString& folder, const QString& name) {
            const QString deck = deckOf(folder, name);
            return deck.isEmpty() ? QString()
                                  : QStringLiteral("the bulk run replaces it with the project of "
                                                   "the deck %1")
                                        .arg(QDir::toNativeSeparators(deck));
        };
        const QString open = openSettings();
        const QString openDeck =
            open.isEmpty() ? QString() : deckOf(FolderOfPath(open), BaseNameOfPath(open));
        const QString note =
            openDeck.isEmpty()
                ? QString()
                : QStringLiteral("The bulk run replaces the files of %1 with the project of the "
                                 "deck %2: Yes saves %1 under another name.")
                      .arg(projectName, QDir::toNativeSeparators(openDeck));
        bool go = false;
        try {
            go = AskSaveChanges(note);
        } catch (...) {
            SaveRefusal = nullptr;
            throw;
        }
        SaveRefusal = nullptr;
        if (!go) {
            ImportDialog1.filterIndex = keptFilter;
            return;
        }
    }
    // Files of the decks' outputs that are there already are replaced only
    // when the user says so, after any save; otherwise nothing is done, as
    // after a cancelled dialog.
    const BulkPlan plan = MakeBulkPlan(files, openSettings());
    if (!BulkPlanAllowed(plan, QFile::decodeName(QByteArray(AppSettings.ProjectName)))) {
        ImportDialog1.filterIndex = keptFilter;
        return;
    }
    StartNewProject();
    ImportDialog1.fileName = answer->fileName;
    ImportDialog1.filterIndex = answer->filterIndex;
    // An abort of an earlier run is not this run's.
    RunAborted = false;
    BulkRecord record;
    BulkWriteGuard guard(plan);
    QString staleLog;        // an earlier run's summary that could not be deleted
    bool stopped = false;    // an error's box ended the run
    bool exitAsked = false;  // Exit was asked for during a deck
    {
        const BulkRunMark mark(*this);
        // A summary an earlier run left there describes that run, not
        // this one: it goes before the first deck runs, and this run
        // writes its own only when it has one.
        const QString log = BulkLogPath(files);
        if (QFileInfo::exists(log) && !QFile::remove(log))
            staleLog = log;
        // Each deck's import reports its settings against those of the new
        // project, as the window's import into a new project does, not
        // against the deck before.
        const AppSettingsBlock newProject = AppSettings;
        ShowDeckStarts(*this, files, 0);
        QString current;
        const BulkExitWatch exitWatch(*this, current);
        try {
            for (const BulkPlan::Deck& deck : plan.decks) {
                current = deck.path;
                if (!deck.notRun.isEmpty()) {
                    // Said in the question; not run.
                    record.skipped.emplace_back(deck.path, deck.notRun);
                } else {
                    MissingFiles missing;
                    if (std::optional<QString> why =
                            RunBulkFile(*this, Sender, deck.path, newProject, guard, missing))
                        record.skipped.emplace_back(deck.path, *why);
                    else if (!missing.isEmpty())
                        record.incomplete.emplace_back(deck.path, missing);
                }
                ++record.processed;
                // An abort ends the bulk run: no further deck is run; so
                // does an exit asked for during the deck.
                exitAsked = exitWatch.Asked();
                if (RunAborted || EndRequested || exitAsked)
                    break;
                ShowDeckStarts(*this, files, record.processed);
            }
        } catch (const std::bad_alloc&) {
            // Said as memory, with the deck it ended the run at, in the
            // reserve's room; the reserve is taken again after the box.
            platform::SpendMemoryReserve();
            platform::ShowFailureBox(
                platform::MessageKind::Error,
                [&current] {
                    return QStringLiteral("Not enough memory. The bulk simulation was "
                                          "stopped.\n") +
                           current;
                },
                "Not enough memory. The bulk simulation was stopped.");
            platform::RenewMemoryReserve();
            stopped = true;
        } catch (const std::exception& e) {
            platform::ShowError(BulkFailureText(current, QString::fromUtf8(e.what())));
            stopped = true;
        }
        exitAsked = exitWatch.Asked();
    }
    // The decks after the one an abort or an exit ended the run at. (An
    // error's box names the deck it ended the run at.)
    const bool ended = RunAborted || EndRequested || exitAsked;
    if (ended)
        record.notReached = files.mid(std::min(record.processed, files.size()));
    // The window ends on a new project, as File New leaves it (a name no
    // deck's project took, the notes the banner alone, nothing to undo),
    // so that no later Save writes over a deck's project or the project
    // that was open.
    if (EndRequested) {
        const ProgramNotesWrite own(*this);
        MemoSide->clear();
        WriteNotesBanner();
    } else {
        StartNewProject();
    }
    const bool logWritten = ReportSkippedDecks(*this, files, record);
    if (!staleLog.isEmpty() && record.skipped.empty() && record.incomplete.empty() &&
        record.notReached.isEmpty())
        AppendNotes(QStringLiteral("Can't delete the summary file %1 of an earlier bulk run.")
                        .arg(staleLog));
    if (RunAborted && !EndRequested)
        ShowDecksNotRun(files, record);
    Resize1Click(this);
    // The Tuner and Feeder pages fetch their loads again from what the run
    // leaves (an empty model without results), so that neither keeps the
    // last deck's impedance and power budget.
    CalculatorsAfterRun();
    // The model the run leaves is empty; nothing is there to undo to.
    DisableUndo();
    // A run that went through its decks says so, naming the decks whose
    // files are not all written; one that an error or an abort ended has
    // said so in its box.
    if (!stopped && !ended)
        platform::ShowInformation(BulkRunCompletedText(files, record, logWritten));
    // The exit asked for during a deck, now that the run has ended, with
    // its usual questions; the box says where the run stopped.
    if (exitAsked && !EndRequested) {
        if (!stopped && !RunAborted)
            platform::ShowInformation(BulkRunExitText(files, record));
        File_ExitExecute(Sender);
    }
}
