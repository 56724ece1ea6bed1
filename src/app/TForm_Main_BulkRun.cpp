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

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// The result lists' own writer: lists the pattern of the selected result
// frequency in the data list window (not shown) and writes it as CSV.
bool WriteDataListPattern(BulkFieldList kind, int /*frequencyIndex*/, const QString& path)
{
    if (Form_DataList == nullptr)
        return false;
    const bool listed = kind == BulkFieldList::FarField ? Form_DataList->ListFarFieldPattern()
                        : kind == BulkFieldList::NearE  ? Form_DataList->ListNearEPattern()
                                                        : Form_DataList->ListNearHPattern();
    return listed && Form_DataList->WriteListCsv(path);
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

// The deck's project, saved as File Save saves one: under the group's lock,
// all its files replaced in one commit, its notes within what Open reads.
// An error ends the file steps.
void WriteProjectFiles(TForm_Main& w, const QString& base)
{
    const QString settingsFile = base + QStringLiteral(".emm");
    w.WriteProjectFileSet(FolderOfPath(settingsFile), BaseNameOfPath(settingsFile));
    w.MarkProjectSaved();
}

// The CSV exports of the results that are there. A list that cannot be
// saved shows its own box; the run goes on.
void WriteExports(TForm_Main& w, const QString& base)
{
    const AppSettingsBlock& s = AppSettings;
    if (s.FarFieldDone && w.ListPowers())
        Form_List->WriteListCsv(base + (s.IncidentWave ? "_RCS.csv" : "_PowerBudget.csv"));
    if (s.CurrentsDone && w.ListInputImpedances())
        Form_List->WriteListCsv(base + "_Zin.csv");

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
            writer(kind, i, base + suffix + FloatToText(s.Frequencies[i]) + ".csv");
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
                                        const AppSettingsBlock& before)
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
    WriteProjectFiles(w, base);
    WriteExports(w, base);
    return std::nullopt;
}

// The deck's steps, then the model emptied for the next deck. `before`:
// the settings the import's report compares the deck's with.
std::optional<QString> RunBulkFile(TForm_Main& w, QObject* sender, const QString& path,
                                   const AppSettingsBlock& before)
{
    std::optional<QString> skipped;
    try {
        skipped = ImportAndRunDeck(w, sender, path, before);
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

// The summary of the decks without a project: those skipped, each with its
// reason, and those the run never came to (`notReached`, after an abort
// ended it). The note panel gets it under the banner, and
// "BulkRun.log" beside the first deck holds it as plain text. A run that
// leaves every deck its project has no summary.
void ReportSkippedDecks(TForm_Main& w, const QStringList& files, qsizetype processed,
                        const std::vector<std::pair<QString, QString>>& skipped,
                        const QStringList& notReached)
{
    if (skipped.empty() && notReached.isEmpty())
        return;
    QStringList lines;
    QString head = QStringLiteral("BULK RUN: %1 of %2 NEC file(s) run, %3 skipped")
                       .arg(processed - static_cast<qsizetype>(skipped.size()))
                       .arg(files.size())
                       .arg(skipped.size());
    if (!notReached.isEmpty())
        head += QStringLiteral(", %1 not run").arg(notReached.size());
    lines << head;
    for (const auto& [file, message] : skipped)
        lines << QStringLiteral("Skipped %1: %2").arg(file, message);
    for (const QString& file : notReached)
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
        lines << QStringLiteral("Can't save the summary file %1.").arg(log);
    w.AppendNotes(lines.join(u'\n'));
}

// The box after an aborted bulk run that stays open: every deck that left no
// project, the aborted one and those never come to included.
void ShowDecksNotRun(const QStringList& files, qsizetype processed,
                     const std::vector<std::pair<QString, QString>>& skipped,
                     const QStringList& notReached)
{
    QStringList names;
    for (const auto& [file, message] : skipped)
        names << QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(file), message);
    for (const QString& file : notReached)
        names << QDir::toNativeSeparators(file);
    platform::ShowWarning(
        QStringLiteral("The bulk run was aborted: %1 of %2 NEC file(s) run. Not run:\n%3")
            .arg(processed - static_cast<qsizetype>(skipped.size()))
            .arg(files.size())
            .arg(names.join(u'\n')));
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

// The projects the run would replace: for each deck (once) whose project
// files (settings, notes, wires) are there already, those files, one line
// of native paths, in the decks' order.
QStringList ProjectsToReplace(const QStringList& files)
{
    QStringList projects;
    QStringList bases;
    for (const QString& file : files) {
        const QString base = BulkBasePath(file);
        if (bases.contains(base))
            continue;
        bases << base;
        QStringList there;
        for (const char* extension : {".emm", ".txt", ".wre"})
            if (QFileInfo::exists(base + QLatin1String(extension)))
                there << QDir::toNativeSeparators(base + QLatin1String(extension));
        if (!there.isEmpty())
            projects << there.join(QStringLiteral(", "));
    }
    return projects;
}

// Asks once, before any deck runs, whether the projects of the decks' names
// that are there already may be replaced, naming them; true when none is
// there or the answer is Yes.
bool ReplaceProjectsAllowed(const QStringList& files)
{
    const QStringList projects = ProjectsToReplace(files);
    if (projects.isEmpty())
        return true;
    const bool one = projects.size() == 1;
    const QString text =
        QStringLiteral("The bulk run saves each deck's project beside the deck under the "
                       "deck's name. %1\n%2\n%3 (No: no deck is run and nothing is changed.)")
            .arg(one ? QStringLiteral("This project is there already and would be replaced:")
                     : QStringLiteral("These %1 projects are there already and would be "
                                      "replaced:")
                           .arg(projects.size()),
                 projects.join(u'\n'),
                 one ? QStringLiteral("Replace it?") : QStringLiteral("Replace them?"));
    return platform::MessageDlg(text, platform::MessageKind::Confirmation,
                                platform::MessageButtons::YesNo) == platform::MessageResult::Yes;
}

// The box at the end of a bulk run that went through all its decks: how
// many left their project, and where the skipped ones are named.
QString BulkRunCompletedText(const QStringList& files, std::size_t skipped)
{
    QString text = QStringLiteral("The bulk simulation was completed: %1 of %2 NEC file(s) run")
                       .arg(files.size() - static_cast<qsizetype>(skipped))
                       .arg(files.size());
    if (skipped == 0)
        return text + u'.';
    return text + QStringLiteral(", %1 skipped; the notes and %2 name them.")
                      .arg(skipped)
                      .arg(QDir::toNativeSeparators(BulkLogPath(files)));
}

// The box before the exit asked for during a bulk run: the deck it
// stopped after, and how many decks left their project.
QString BulkRunExitText(const QStringList& files, qsizetype processed, std::size_t skipped)
{
    const qsizetype last = std::clamp<qsizetype>(processed, 1, files.size()) - 1;
    QString text =
        QStringLiteral("Exit was chosen during the bulk run: it stopped after %1, %2 of %3 NEC "
                       "file(s) run.")
            .arg(QDir::toNativeSeparators(files.at(last)))
            .arg(processed - static_cast<qsizetype>(skipped))
            .arg(files.size());
    if (processed < files.size() || skipped > 0)
        text += QStringLiteral(" %1 names the decks without a project.")
                    .arg(QDir::toNativeSeparators(BulkLogPath(files)));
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
    // question, and Cancel there ends the command with nothing changed.
    // Only then do the decks run in a new project, as after File New: none
    // of them is saved under the open project's name, and the open
    // project's files are never written.
    ImportDialog1.multiSelect = true;
    const int keptFilter = ImportDialog1.filterIndex;
    ImportDialog1.filterIndex = 2;  // "NEC File (*.nec)"
    const std::optional<platform::FileDialogAnswer> answer =
        platform::PromptOpenFile(ImportDialog1);
    ImportDialog1.multiSelect = false;
    // Projects of the decks' names already beside them are replaced only
    // when the user says so; otherwise nothing is done, as after a
    // cancelled dialog.
    if (!answer ||
        !ReplaceProjectsAllowed(answer->fileNames.isEmpty() ? QStringList{answer->fileName}
                                                            : answer->fileNames)) {
        ImportDialog1.filterIndex = keptFilter;
        return;
    }
    if (!AskSaveChanges())
        return;
    StartNewProject();
    ImportDialog1.fileName = answer->fileName;
    ImportDialog1.filterIndex = answer->filterIndex;
    // An abort of an earlier run is not this run's.
    RunAborted = false;
    QStringList files;
    qsizetype processed = 0;                           // decks run or skipped
    std::vector<std::pair<QString, QString>> skipped;  // deck, first message
    QString staleLog;        // an earlier run's summary that could not be deleted
    bool stopped = false;    // an error's box ended the run
    bool exitAsked = false;  // Exit was asked for during a deck
    {
        const BulkRunMark mark(*this);
        files = answer->fileNames.isEmpty() ? QStringList{answer->fileName} : answer->fileNames;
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
            for (const QString& file : files) {
                current = file;
                if (std::optional<QString> why = RunBulkFile(*this, Sender, file, newProject))
                    skipped.emplace_back(file, *why);
                ++processed;
                // An abort ends the bulk run: no further deck is run; so
                // does an exit asked for during the deck.
                exitAsked = exitWatch.Asked();
                if (RunAborted || EndRequested || exitAsked)
                    break;
                ShowDeckStarts(*this, files, processed);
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
    const QStringList notReached =
        ended ? files.mid(std::min(processed, files.size())) : QStringList();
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
    ReportSkippedDecks(*this, files, processed, skipped, notReached);
    if (!staleLog.isEmpty() && skipped.empty() && notReached.isEmpty())
        AppendNotes(QStringLiteral("Can't delete the summary file %1 of an earlier bulk run.")
                        .arg(staleLog));
    if (RunAborted && !EndRequested)
        ShowDecksNotRun(files, processed, skipped, notReached);
    Resize1Click(this);
    // The Tuner and Feeder pages fetch their loads again from what the run
    // leaves (an empty model without results), so that neither keeps the
    // last deck's impedance and power budget.
    CalculatorsAfterRun();
    // The model the run leaves is empty; nothing is there to undo to.
    DisableUndo();
    // A run that went through its decks says so; one that an error or an
    // abort ended has said so in its box.
    if (!stopped && !ended)
        platform::ShowInformation(BulkRunCompletedText(files, skipped.size()));
    // The exit asked for during a deck, now that the run has ended, with
    // its usual questions; the box says where the run stopped.
    if (exitAsked && !EndRequested) {
        if (!stopped && !RunAborted)
            platform::ShowInformation(BulkRunExitText(files, processed, skipped.size()));
        File_ExitExecute(Sender);
    }
}
