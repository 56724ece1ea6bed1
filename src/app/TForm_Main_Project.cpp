// The project commands of the main window: New, Open, Save, Save As, the
// recent-projects entries, Exit and the window's close query, and the undo
// snapshot with Edit Undo.
//
// Every file group (a project's file set, the undo snapshot) is written
// through a StagedFileSet, so a failure leaves the old group whole. A save
// and an Open hold the project group's lock from its recovery to their end
// (one that cannot be taken refuses them), and a box says what a recovery
// did; the notes never keep that line. Open and Undo read
// everything into temporaries first (regular files only, each bounded by its
// kind's size) and change the model and the settings only once all of it was
// read.
#include "app/ModelLink.h"
#include "app/TForm_Main.h"
#include "widgets/BusyCursor.h"

#include "app/ViewState.h"
#include "app/WorkFolder.h"
#include "app/WorkspaceCommon.h"
#include "engine/BlockFill.h"
#include "files/PlotBodies.h"
#include "files/ProjectFileSet.h"
#include "files/ProjectSettingsFile.h"
#include "files/ResultCheck.h"
#include "files/WireFile.h"
#include "model/Connections.h"
#include "model/Helpers.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/WireList.h"
#include "platform/BinaryIO.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/FolderLock.h"
#include "platform/Launcher.h"
#include "platform/MemoryReserve.h"
#include "settings/AppSettings.h"
#include "setup/SetupPage.h"
#include "solver/MatrixMemory.h"
#include "widgets/NotesPanel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

namespace {

// What a Save or Save As refused memory did not do.
constexpr char kProjectNotSaved[] = "The project was not saved.";

const QString kOpenFailure =
    QStringLiteral("Can't perform one of the following file operations: Open, Read, Close.");

// The work folder's files that belong to the open project: the result files,
// the plot hand-over file and the undo snapshot.
const char* const kWorkFolderFiles[] = {
    "current.tmp",    "Ephi.tmp",       "Etheta.tmp",     "Poynting.tmp",   "Zavuz.tmp",
    "ngf.tmp",        "Efield.tmp",     "Hfield.tmp",     "velmorundo.emm", "velmorundo.wre",
    "velmorundo.cur", "velmorundo.phi", "velmorundo.the", "velmorundo.pwr", "velmorundo.nef",
    "velmorundo.nhf", "velmorundo.ngf",
};

const QString kUndoBaseName = QStringLiteral("velmorundo");

// The work folder's files of the open project, which the project dialogs do
// not list: none of them is a project.
QStringList OwnWorkFiles()
{
    QStringList paths;
    const QString work = WorkFolder();
    for (const char* name : kWorkFolderFiles)
        paths << QFile::decodeName(
            QByteArray(FileInFolder(work, QString::fromLatin1(name)).c_str()));
    return paths;
}

// Whether `path` names the undo snapshot's set in the work folder: a project
// of that name would be read as the snapshot, and deleted with it by File
// New and the exit.
bool IsUndoSnapshotPath(const QString& path)
{
    if (BaseNameOfPath(path) != kUndoBaseName)
        return false;
    const QString folder = QFileInfo(FolderOfPath(path)).canonicalFilePath();
    return !folder.isEmpty() && folder == QFileInfo(WorkFolder()).canonicalFilePath();
}

// The viewers ended at exit when CloseCharts is set, in this order.
const char* const kViewerPrograms[] = {"vl_lobes", "vl_radial", "vl_impchart", "vl_graph"};

QString SettingText(const char* field) { return QFile::decodeName(QByteArray(field)); }
QString ProjectFolder() { return SettingText(AppSettings.ProjectFolder); }
QString ProjectName() { return SettingText(AppSettings.ProjectName); }

// Whether a text fits a 255-character path field of the settings block.
bool FitsSettingText(const QString& text)
{
    return QFile::encodeName(text).size() <=
           static_cast<qsizetype>(sizeof AppSettings.ProjectName) - 1;
}

void StoreSettingText(char (&field)[256], const QString& text)
{
    const QByteArray bytes = QFile::encodeName(text);
    CopySettingText(field,
                    std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

std::filesystem::path ProjectFile(const QString& folder, const QString& name, const char* extension)
{
    return FileInFolder(folder, name + QString::fromLatin1(extension));
}

ResultFlags FlagsOf(const AppSettingsBlock& s)
{
    return ResultFlags{s.CurrentsDone != 0, s.FarFieldDone != 0, s.NearEDone != 0, s.NearHDone != 0,
                       s.NgfReady != 0};
}

// Why a set file could not be read, for the box that names it.
QString ReadFailure(std::error_code error, std::uintmax_t maxBytes)
{
    if (error == std::errc::invalid_argument)
        return QStringLiteral("it is not a regular file (a pipe, a device or a socket)");
    if (error == std::errc::is_a_directory)
        return QStringLiteral("it is a folder");
    if (error == std::errc::file_too_large)
        return QStringLiteral("it is larger than the %1 MiB such a file may have")
            .arg(maxBytes >> 20);
    return QString::fromStdString(error.message());
}

// The whole content of a file, or nothing when it is no regular file (a
// pipe, a device, a folder), is larger than `maxBytes`, or cannot be read;
// then `why` says which.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::uintmax_t maxBytes,
                                         QString& why)
{
    std::error_code error;
    std::optional<std::string> bytes = platform::ReadRegularFile(path, maxBytes, error);
    if (!bytes)
        why = ReadFailure(error, maxBytes);
    return bytes;
}

// A wire file's bytes, read only when its size fits its wire count (a junk
// file is refused before its records are read).
std::optional<std::string> ReadWireFileBytes(const std::filesystem::path& path, QString& why)
{
    std::error_code error;
    const std::optional<std::string> head =
        platform::ReadRegularFileHead(path, kWireFileHeadBytes, error);
    if (!head) {
        why = ReadFailure(error, 0);
        return std::nullopt;
    }
    const std::optional<std::uint16_t> count = WireFileWireCount(*head);
    if (!count) {
        why = QStringLiteral("it is too short for a wire file");
        return std::nullopt;
    }
    std::optional<std::string> bytes =
        platform::ReadRegularFile(path, WireFileMaxBytes(*count), error);
    if (bytes)
        return bytes;
    why = error == std::errc::file_too_large
              ? QStringLiteral("it is larger than a wire file of its %1 wires can be").arg(*count)
              : ReadFailure(error, 0);
    return std::nullopt;
}

// The settings of a settings file that is a regular file (a link to one
// counts) within its kind's size, into `settings`; false, with `why` set,
// when it is none, cannot be read or is damaged.
bool LoadSettingsFile(const std::filesystem::path& path, std::uint16_t& version,
                      AppSettingsBlock& settings, QString& why)
{
    const std::optional<std::string> bytes = ReadWholeFile(path, kSettingsFileMaxBytes, why);
    if (!bytes)
        return false;
    std::istringstream stream(*bytes);
    platform::BinaryReader in(stream);
    if (ReadProjectSettings(in, version, settings))
        return true;
    why = QStringLiteral("it is damaged or no VELMOR project file");
    return false;
}

QString Native(const std::filesystem::path& path)
{
    return QDir::toNativeSeparators(QFile::decodeName(QByteArray(path.c_str())));
}

// Asks before a save replaces read-only files of the set folder/name
// (those of its files that are there and marked read-only, named); true
// when there are none or the answer is Yes. The new files keep the marks.
bool ReadOnlySaveAllowed(const QString& folder, const QString& name)
{
    QStringList files;
    for (const char* extension : kProjectSetExtensions) {
        const std::filesystem::path file = ProjectFile(folder, name, extension);
        if (platform::IsReadOnlyFile(file))
            files << QStringLiteral("\"%1\"").arg(
                QDir::toNativeSeparators(QFile::decodeName(QByteArray(file.c_str()))));
    }
    if (files.isEmpty())
        return true;
    const bool one = files.size() == 1;
    const QString text = (one ? QStringLiteral("The file %1 is read-only.").arg(files.front())
                              : QStringLiteral("These files of the project are read-only:\n%1")
                                    .arg(files.join(u'\n'))) +
                         (one ? QStringLiteral("\nReplace it anyway? It stays read-only.")
                              : QStringLiteral("\nReplace them anyway? They stay read-only."));
    return platform::MessageDlg(text, platform::MessageKind::Warning,
                                platform::MessageButtons::YesNo) == platform::MessageResult::Yes;
}

// An Open failure's box: the generic text, then the file and the reason.
QString OpenFailure(const std::filesystem::path& file, const QString& why)
{
    return kOpenFailure + QStringLiteral("\n\"%1\": %2.").arg(Native(file), why);
}

// Takes the lock on a project's group.
platform::FolderLock::Result LockGroup(platform::FolderLock& lock, const QString& folder,
                                       const QString& name)
{
    return LockFileGroup(lock, FileInFolder(folder, name + QStringLiteral(".emm")).parent_path(),
                         QFile::encodeName(name).toStdString());
}

// Why a group's lock could not be taken (Failed), naming its lock file.
QString LockFailure(const platform::FolderLock& lock, const QString& folder, const QString& name)
{
    return QStringLiteral("its lock file \"%1\" cannot be opened (%2)")
        .arg(Native(ProjectFile(folder, name, ".lock~")),
             QString::fromStdString(lock.Error().message()));
}

// The box that says what a recovery of the project whose settings file is
// `settingsFile` did; none when there was nothing to recover. The line is
// not put into the notes: saved with them, it would outlive what it says.
void ShowRecovery(const std::filesystem::path& settingsFile, const RecoveryResult& result)
{
    const QString note = RecoveryNote(settingsFile, result);
    if (note.isEmpty())
        return;
    if (result.whole)
        platform::ShowInformation(note);
    else
        platform::ShowWarning(note);
}

// The box of a save that removed the files at its staging names
// (`removed`) before it wrote its own there, and whether it then completed.
QString InTheWayNote(const std::filesystem::path& settingsFile,
                     const std::vector<std::filesystem::path>& removed, bool saved)
{
    QStringList names;
    for (const std::filesystem::path& f : removed)
        names << QStringLiteral("\"%1\"").arg(Native(f));
    QString text = (removed.size() == 1 ? QStringLiteral("The file %1 was in the way of the save "
                                                         "of \"%2\" and was removed")
                                        : QStringLiteral("The files %1 were in the way of the save "
                                                         "of \"%2\" and were removed"))
                       .arg(names.join(QStringLiteral(", ")), Native(settingsFile));
    if (saved)
        text += QStringLiteral("; the save completed: the project holds the version just saved");
    return text + QLatin1Char('.');
}

// Reads wire-file bytes into the given lists (appending, all or nothing).
bool ReadWires(const std::string& bytes, WireList& wires, TransLineList& lines)
{
    std::istringstream stream(bytes);
    platform::BinaryReader in(stream);
    return ReadWireFile(in, wires, lines);
}

// Whether wire-file bytes can be read into an empty model; nothing of the
// program's state changes (view extent and selection are kept).
bool WiresReadable(const std::string& bytes)
{
    const float extent = AppSettings.ViewExtent;
    const float extentNegative = AppSettings.ViewExtentNegative;
    Wire* const selected = CurrentWire;
    const std::uint16_t segment = CurrentSegment;
    bool ok = false;
    {
        ConnectList junctions;
        WireList wires;
        wires.SetConnectList(&junctions);
        TransLineList lines;
        ok = ReadWires(bytes, wires, lines);
    }
    AppSettings.ViewExtent = extent;
    AppSettings.ViewExtentNegative = extentNegative;
    CurrentWire = selected;
    CurrentSegment = segment;
    return ok;
}

// Empties the four model lists, keeping the list objects.
void EmptyModel()
{
    ModelWireList->Clear();
    ModelConnectList->Clear();
    ModelGNDConnectList->Clear();
    ModelTransLineList->Clear();
    CurrentWire = nullptr;
    CurrentTransLine = nullptr;
}

// Copies a result group from `fromFolder`/`fromBase` + extension to the
// work folder. False, with none of the group's work files left, when any
// copy failed.
template <typename Copies>
bool RestoreGroup(const Copies& copies, const QString& fromFolder, const QString& fromBase)
{
    const QString work = WorkFolder();
    bool ok = true;
    for (const ResultCopy& c : copies)
        ok = ok && ReplaceByCopy(FileInFolder(work, QString::fromLatin1(c.workFile)),
                                 ProjectFile(fromFolder, fromBase, c.extension));
    if (!ok)
        for (const ResultCopy& c : copies)
            QFile::remove(QFile::decodeName(
                QByteArray(FileInFolder(work, QString::fromLatin1(c.workFile)).c_str())));
    return ok;
}

// Whether the project's copy `c` holds results of the model and settings
// now loaded: the record counts and sizes they give, and finite numbers.
bool CopyUsable(const ResultCopy& c, const QString& folder, const QString& name)
{
    const AppSettingsBlock& s = AppSettings;
    const std::filesystem::path copy = ProjectFile(folder, name, c.extension);
    const std::string_view extension = c.extension;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(copy, ec))
        return false;  // a pipe would never end the check
    try {
        if (extension == kCurrentsCopy.extension)
            return ComplexFileUsable(copy, s.FrequencyCount,
                                     ResultUnknownCount(*ModelWireList, *ModelConnectList,
                                                        *ModelGNDConnectList, *ModelTransLineList),
                                     1);
        if (extension == ".pwr")
            return PowerFileUsable(copy, s.FrequencyCount);
        if (extension == ".phi" || extension == ".the")
            return ComplexFileUsable(copy, s.FrequencyCount, FarFieldPhiCount(),
                                     FarFieldThetaCount());
        if (extension == kNearECopy.extension || extension == kNearHCopy.extension)
            return FieldGridFileUsable(copy, s.FrequencyCount, s.NearXCount, s.NearYCount,
                                       s.NearZCount);
        const std::size_t unknowns =
            ModelUnknownCount(*ModelWireList, *ModelConnectList, *ModelGNDConnectList);
        return unknowns <= 0xFFFF && StoredFactorsFileUsable(copy, s.FrequencyCount,
                                                             static_cast<std::uint16_t>(unknowns));
    } catch (const std::bad_alloc&) {
        throw;  // no damaged copy: the caller says that the memory was refused
    } catch (const std::exception&) {
        return false;  // a model too large for a result record
    }
}

// RestoreGroup for the copies of an opened project: a group with a copy that
// is missing, damaged or not of this model is not restored, and the first
// such copy is named in an error box; so is a copy whose check the memory
// refused ("Not enough memory. ..."), and the reserve is taken again.
template <typename Copies>
bool RestoreCheckedGroup(const Copies& copies, const QString& folder, const QString& name)
{
    for (const ResultCopy& c : copies) {
        bool usable = false;
        try {
            usable = CopyUsable(c, folder, name);
        } catch (const std::bad_alloc&) {
            platform::SpendMemoryReserve();
            platform::ShowFailureBox(
                platform::MessageKind::Error,
                [&] {
                    return QStringLiteral("Not enough memory. The results in \"%1\" were not "
                                          "loaded.")
                        .arg(QDir::toNativeSeparators(QFile::decodeName(
                            QByteArray(ProjectFile(folder, name, c.extension).c_str()))));
                },
                "Not enough memory. The results of the project were not loaded.");
            platform::RenewMemoryReserve();
            return false;
        }
        if (!usable) {
            platform::ShowError(
                QStringLiteral("The results in \"%1\" are missing, damaged or do not match the "
                               "project; they were not loaded.")
                    .arg(QDir::toNativeSeparators(QFile::decodeName(
                        QByteArray(ProjectFile(folder, name, c.extension).c_str())))));
            return false;
        }
    }
    return RestoreGroup(copies, folder, name);
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared steps
// ---------------------------------------------------------------------------

void TForm_Main::WriteNotesBanner()
{
    const ProgramNotesWrite own(*this);
    MemoSide->setPlainText(QStringLiteral("    VELMOR WIRE ANTENNA SIMULATION\n") +
                           QString(51, QLatin1Char('-')) + QLatin1Char('\n'));
}

void TForm_Main::AppendNotes(const QString& text)
{
    const ProgramNotesWrite own(*this);
    MemoSide->appendPlainText(text);
}

void TForm_Main::MarkProjectSaved()
{
    AppSettings.ProjectModified = 0;
    // The notes as saved: typing after this is a new step of Undo, not one
    // with the typing before (Qt joins typing only within a modification).
    MemoSide->document()->setModified(false);
    savedNotes_ = notespanel::Lines(*MemoSide);
    savedNotesLength_ = 0;
    for (const QString& line : savedNotes_)
        savedNotesLength_ += line.size() + 1;
    savedNotesLength_ = std::max<qsizetype>(0, savedNotesLength_ - 1);
}

void TForm_Main::DeleteWorkFolderFiles()
{
    const QString work = WorkFolder();
    for (const char* name : kWorkFolderFiles) {
        const QString path =
            QFile::decodeName(QByteArray(FileInFolder(work, QString::fromLatin1(name)).c_str()));
        if (QFileInfo::exists(path))
            QFile::remove(path);  // a file that cannot be deleted stays
    }
}

bool TForm_Main::AskSaveChanges(const QString& note)
{
    if (!AppSettings.ProjectModified)
        return true;
    const platform::MessageResult answer = platform::MessageDlg(
        QStringLiteral("Do you want to save changes to ") + ProjectName() + QStringLiteral("?") +
            (note.isEmpty() ? QString() : u'\n' + note),
        platform::MessageKind::Confirmation, platform::MessageButtons::YesNoCancel);
    if (answer == platform::MessageResult::Cancel)
        return false;
    if (answer == platform::MessageResult::No)
        return true;
    // A save that did not happen (its Save As cancelled) or failed (its box
    // names the file) stops the asking command: the model and its change
    // mark stay as they are.
    try {
        return SaveProject();
    } catch (const std::exception& e) {
        ShowHandlerException(e);
        return false;
    }
}

// ---------------------------------------------------------------------------
// File New
// ---------------------------------------------------------------------------

void TForm_Main::File_NewExecute(QObject*)
{
    if (!AskSaveChanges())
        return;
    StartNewProject();
}

void TForm_Main::StartNewProject()
{
    AppSettingsBlock& s = AppSettings;
    s.SegmentToolbarShown = 0;
    GroupBox_WToolBar->setVisible(false);
    EmptyModel();
    MatrixBlock::GiveBack();

    // The start-up view.
    s.SmallAxes = 1;
    s.ViewCenterX = static_cast<std::int32_t>(PaintBox3D->width() * 0.5);
    s.ViewCenterY = static_cast<std::int32_t>(PaintBox3D->height() * 0.5);
    s.ViewExtent = 0.0f;
    s.ViewExtentNegative = -0.0f;
    s.ViewZoom = 0.8f;
    SetInitialViewVectors();
    ClearPlaneViews();
    startCentreFollowed_ = true;
    startCentre_ = QPoint(s.ViewCenterX, s.ViewCenterY);

    // The first ProjectN without a settings file in the project folder.
    const QString folder = ProjectFolder();
    std::uint16_t n = 1;
    while (
        std::filesystem::exists(ProjectFile(folder, QStringLiteral("Project%1").arg(n), ".emm")) &&
        n != 0xFFFF)
        ++n;
    StoreSettingText(s.ProjectName, QStringLiteral("Project%1").arg(n));
    setWindowTitle(QStringLiteral("VELMOR - ") + ProjectName());

    DeleteWorkFolderFiles();
    DiscardUndoSnapshot();
    undoSnapshotReady_ = false;
    DisableUndo();
    WriteNotesBanner();
    Resize1Click(this);

    UpdateResultsState(0);
    ClearResultViews();
    s.NgfReady = 0;
    // Stored factors belong to a project: a new one starts without them.
    s.NgfEnabled = 0;
    SetupValues values = Setup->Values();
    values.NGF = false;
    Setup->ShowValues(values);
    UpdateSelectionMenus(0);
    RunCurrents1->setEnabled(false);

    MarkProjectSaved();
    MouseDragActive = 0;
    SelectionBoxActive = 0;
}

// ---------------------------------------------------------------------------
// File Open
// ---------------------------------------------------------------------------

void TForm_Main::File_OpenExecute(QObject*)
{
    WipeSelectionBox(*this);
    // A recent-projects request holds for this one run, however it ends.
    const bool fromRecent = RecentOpenPending != 0;
    RecentOpenPending = 0;
    if (!AskSaveChanges())
        return;

    QString path;
    if (fromRecent) {
        path = AppSettings.RecentFilePath;
    } else {
        OpenDialog1.hiddenFiles = OwnWorkFiles();
        const std::optional<platform::FileDialogAnswer> chosen =
            platform::PromptOpenFile(OpenDialog1);
        if (!chosen)
            return;
        path = chosen->fileName;
    }
    LoadProject(path);
}

void TForm_Main::LoadProject(const QString& path)
{
    const QString folder = FolderOfPath(path);
    const QString name = BaseNameOfPath(path);
    const std::filesystem::path settingsFile = ProjectFile(folder, name, ".emm");
    if (IsUndoSnapshotPath(path)) {
        platform::ShowError(QStringLiteral("Can't open file \"%1\": it is VELMOR's undo copy "
                                           "in its work folder, not a project; it was not opened.")
                                .arg(Native(settingsFile)));
        return;
    }
    // The project's group stays locked while it is recovered and read, so
    // no other program's save mixes into it.
    platform::FolderLock groupLock;
    switch (LockGroup(groupLock, folder, name)) {
    case platform::FolderLock::Result::InUse:
        platform::ShowError(QStringLiteral("The project \"%1\" is being saved or opened by "
                                           "another VELMOR; it was not opened.")
                                .arg(Native(settingsFile)));
        return;
    case platform::FolderLock::Result::Failed:
        // Without the lock a save of another program could mix into what
        // is read, and the recovery could undo it.
        platform::ShowError(QStringLiteral("Can't open file \"%1\": %2; it was not opened.")
                                .arg(Native(settingsFile), LockFailure(groupLock, folder, name)));
        return;
    case platform::FolderLock::Result::Locked:
    case platform::FolderLock::Result::Unlocked:  // a folder where nothing can be changed
        break;
    }
    // A save of this project that a crash interrupted is completed first,
    // and a box says what was done.
    ShowRecovery(settingsFile,
                 RecoverFileSet(settingsFile.parent_path(), QFile::encodeName(name).toStdString()));
    {
        BusyCursor busy;
        AppSettings.ProjectModified = 0;
        StartNewProject();

        // Read the settings, the notes and the wires into temporaries.
        AppSettingsBlock settings = AppSettings;
        std::uint16_t version = 0;
        QString why = QStringLiteral("the path is too long");
        if (!FitsSettingText(folder) || !FitsSettingText(name) ||
            !LoadSettingsFile(platform::NativePath(path), version, settings, why)) {
            platform::ShowError(IsNewerFileVersion(version)
                                    ? NewerVersionText(version, false)
                                    : OpenFailure(platform::NativePath(path), why));
            return;
        }

        std::optional<QStringList> notes;
        const std::filesystem::path notesFile = ProjectFile(folder, name, ".txt");
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::symlink_status(notesFile, ec))) {
            // Notes longer than a save keeps are read as a save would keep
            // them, so the next save loses nothing more.
            notes = ReadNotesFile(notesFile, kNotesFileMaxBytes, ec);
            if (!notes)
                platform::ShowError(QStringLiteral("Can't open text file of notes.\n\"%1\": %2.")
                                        .arg(Native(notesFile), ReadFailure(ec, 0)));
        }

        const std::filesystem::path wiresFile = ProjectFile(folder, name, ".wre");
        const std::optional<std::string> wires = ReadWireFileBytes(wiresFile, why);
        if (!wires) {
            platform::ShowError(OpenFailure(wiresFile, why));
            return;
        }

        // The wires are read once, straight into the emptied model under the
        // project's settings; the read is all or nothing, and when it fails
        // the settings before it come back.
        AppSettingsBlock previous = AppSettings;
        AppSettings = settings;
        if (!ReadWires(*wires, *ModelWireList, *ModelTransLineList)) {
            AppSettings = std::move(previous);
            platform::ShowError(
                OpenFailure(wiresFile, QStringLiteral("it is damaged or no VELMOR wire file")));
            return;
        }

        // Everything was read: take it over.
        if (IsNewerFileVersion(version))
            platform::ShowWarning(NewerVersionText(version, true));
        AppSettingsBlock& s = AppSettings;
        StoreSettingText(s.ProjectName, name);
        StoreSettingText(s.ProjectFolder, folder);
        AddRecentFile(path);
        if (notes) {
            const ProgramNotesWrite own(*this);
            notespanel::ShowLines(*MemoSide, *notes);
        }
        RebuildGroundContacts();

        // The stored results go back into the work folder; a result whose
        // copies are missing stays undone. The result-state updates clear
        // the field flags, so they are taken first.
        const ResultFlags stored = FlagsOf(s);
        UpdateResultsState(0);
        if (stored.currents &&
            RestoreCheckedGroup(std::array<ResultCopy, 1>{kCurrentsCopy}, folder, name)) {
            const bool farField =
                stored.farField && RestoreCheckedGroup(kFarFieldCopies, folder, name);
            const bool nearE =
                stored.nearE &&
                RestoreCheckedGroup(std::array<ResultCopy, 1>{kNearECopy}, folder, name);
            const bool nearH =
                stored.nearH &&
                RestoreCheckedGroup(std::array<ResultCopy, 1>{kNearHCopy}, folder, name);
            UpdateResultsState(1);
            if (farField)
                UpdateResultsState(2);
            if (nearE)
                UpdateResultsState(3);
            if (nearH)
                UpdateResultsState(4);
        }
        if (stored.storedFactors &&
            !RestoreCheckedGroup(std::array<ResultCopy, 1>{kStoredFactorsCopy}, folder, name))
            s.NgfReady = 0;

        setWindowTitle(QStringLiteral("VELMOR - ") + ProjectName());
        Resize1Click(this);
        WriteSetupPageFromSettings();
        RefreshCalculatorPages();
        MarkProjectSaved();
    }
    ListResultsAgain();
    PageControl_Main->SetActivePageIndex(1);
}

// ---------------------------------------------------------------------------
// File Save and Save As
// ---------------------------------------------------------------------------

void TForm_Main::File_SaveExecute(QObject*) { SaveProject(); }

void TForm_Main::File_SaveAsExecute(QObject*) { SaveProjectAs(); }

bool TForm_Main::SaveProject()
{
    WipeSelectionBox(*this);
    bool named = false;
    try {
        const QString folder = ProjectFolder();
        const QString name = ProjectName();
        named = std::filesystem::exists(ProjectFile(folder, name, ".emm")) &&
                !(SaveRefusal && !SaveRefusal(folder, name).isEmpty());
        if (named && !ReadOnlySaveAllowed(folder, name))
            return false;
        if (named) {
            BusyCursor busy;
            WriteProjectFileSet(folder, name);
        }
    } catch (const std::bad_alloc&) {
        // The old files stay as they were, and the project stays changed.
        platform::ShowMemoryRefusal(kProjectNotSaved);
        return false;
    }
    if (!named)
        return SaveProjectAs();
    MarkProjectSaved();
    return true;
}

bool TForm_Main::SaveProjectAs()
{
    WipeSelectionBox(*this);
    SaveDialog1.fileName = ProjectName();
    SaveDialog1.overwritePrompt = true;
    SaveDialog1.hiddenFiles = OwnWorkFiles();
    // The undo copy's name, and one a bulk run will replace, are refused
    // below, before any replace question.
    SaveDialog1.refusedTarget = [this](const QString& path) {
        return IsUndoSnapshotPath(path) ||
               (SaveRefusal && !SaveRefusal(FolderOfPath(path), BaseNameOfPath(path)).isEmpty());
    };
    const std::optional<platform::FileDialogAnswer> chosen = platform::PromptSaveFile(SaveDialog1);
    if (!chosen)
        return false;

    BusyCursor busy;
    const QString path = chosen->fileName;
    const QString folder = FolderOfPath(path);
    const QString name = BaseNameOfPath(path);
    if (IsUndoSnapshotPath(path))
        throw ProjectFileError(QStringLiteral("Can't save file \"%1\": VELMOR keeps its undo "
                                              "copy under that name in its work folder; nothing "
                                              "was saved. Choose another name.")
                                   .arg(Native(ProjectFile(folder, name, ".emm")))
                                   .toStdString());
    if (!FitsSettingText(folder) || !FitsSettingText(name))
        throw ProjectFileError(QStringLiteral("Can't save file \"%1\": the path is too long.")
                                   .arg(path)
                                   .toStdString());
    if (SaveRefusal)
        if (const QString why = SaveRefusal(folder, name); !why.isEmpty())
            throw ProjectFileError(QStringLiteral("Can't save file \"%1\": %2; nothing was saved. "
                                                  "Choose another name.")
                                       .arg(Native(ProjectFile(folder, name, ".emm")), why)
                                       .toStdString());
    if (!ReadOnlySaveAllowed(folder, name))
        return false;
    // The project takes its new name and place only once its files are there.
    try {
        WriteProjectFileSet(folder, name);
    } catch (const std::bad_alloc&) {
        platform::ShowMemoryRefusal(kProjectNotSaved);
        return false;
    }
    StoreSettingText(AppSettings.ProjectName, name);
    StoreSettingText(AppSettings.ProjectFolder, folder);
    AddRecentFile(path);
    setWindowTitle(QStringLiteral("VELMOR - ") + ProjectName());
    MarkProjectSaved();
    return true;
}

void TForm_Main::WriteProjectFileSet(const QString& folder, const QString& name)
{
    const QStringList notes = notespanel::Lines(*MemoSide);
    const std::filesystem::path settingsFile = ProjectFile(folder, name, ".emm");
    BusyCursor busy;

    // The group stays locked from the recovery to the end of the commit: a
    // second program saving it at the same time changes nothing.
    platform::FolderLock groupLock;
    switch (LockGroup(groupLock, folder, name)) {
    case platform::FolderLock::Result::InUse:
        throw ProjectFileError(QStringLiteral("Can't save file \"%1\": the project is being "
                                              "saved or opened by another VELMOR; nothing was "
                                              "changed.")
                                   .arg(Native(settingsFile))
                                   .toStdString());
    case platform::FolderLock::Result::Failed:
        throw ProjectFileError(QStringLiteral("Can't save file \"%1\": %2; nothing was changed.")
                                   .arg(Native(settingsFile), LockFailure(groupLock, folder, name))
                                   .toStdString());
    case platform::FolderLock::Result::Locked:
    case platform::FolderLock::Result::Unlocked:
        break;
    }

    // The leftovers of an interrupted save of this set go before the new one.
    const RecoveryResult recovery =
        RecoverFileSet(settingsFile.parent_path(), QFile::encodeName(name).toStdString());
    // Files at the set's staging names were removed to make way for this
    // save: its box, naming them, comes once the save has ended, as what the
    // project then holds is this save's to say.
    const bool inTheWay = recovery.outcome == RecoveryResult::Outcome::RolledBack &&
                          recovery.whole && !recovery.removedStaging.empty();
    if (!inTheWay)
        ShowRecovery(settingsFile, recovery);
    std::vector<UndeletedFile> undeleted;
    try {
        StagedFileSet set;
        set.Write(settingsFile,
                  [](platform::BinaryWriter& out) { WriteProjectSettings(out, AppSettings); });
        // Within what Open reads: very long notes lose their oldest lines.
        set.WriteBytes(ProjectFile(folder, name, ".txt"), EncodeNotes(notes, kNotesFileMaxBytes));
        StageResultCopies(set, folder, name, WorkFolder(), FlagsOf(AppSettings));
        set.Write(ProjectFile(folder, name, ".wre"), [](platform::BinaryWriter& out) {
            WriteWireFile(out, *ModelWireList, *ModelTransLineList, true);
        });
        undeleted = set.Commit();
    } catch (...) {
        if (inTheWay)
            platform::ShowWarning(InTheWayNote(settingsFile, recovery.removedStaging, false));
        throw;
    }
    groupLock.Release();
    if (inTheWay)
        platform::ShowInformation(InTheWayNote(settingsFile, recovery.removedStaging, true));

    // The set is saved; a stale result file that is still there is named.
    if (!undeleted.empty()) {
        QStringList lines;
        for (const UndeletedFile& f : undeleted)
            lines << QStringLiteral("\"%1\" (%2)")
                         .arg(Native(f.path), QString::fromStdString(f.error.message()));
        platform::ShowWarning(QStringLiteral("The project \"%1\" was saved, but these old "
                                             "result files could not be deleted:\n%2")
                                  .arg(Native(settingsFile), lines.join(QLatin1Char('\n'))));
    }
}

// ---------------------------------------------------------------------------
// Recent projects
// ---------------------------------------------------------------------------

namespace {

QString RecentPrefix(int index)
{
    return index < 9 ? QStringLiteral("&%1 ").arg(index + 1) : QStringLiteral("1&0 ");
}

}  // namespace

void TForm_Main::ShowRecentEntries()
{
    QAction* const entries[kRecentFileCount] = {
        File_Recently0, File_Recently1, File_Recently2, File_Recently3, File_Recently4,
        File_Recently5, File_Recently6, File_Recently7, File_Recently8, File_Recently9};
    while (RecentPaths.size() < kRecentFileCount)
        RecentPaths << QString();
    for (int k = 0; k < kRecentFileCount; ++k) {
        const QString& path = RecentPaths[k];
        // "&" marks the accelerator in a caption; a path shows its own "&"
        // doubled, so it appears as it is.
        entries[k]->setText(
            path.isEmpty()
                ? QString()
                : RecentPrefix(k) + QString(path).replace(QLatin1Char('&'), QStringLiteral("&&")));
        entries[k]->setVisible(!path.isEmpty());
    }
}

void TForm_Main::LoadRecentFiles()
{
    const std::filesystem::path list =
        FileInFolder(WorkFolder(), QStringLiteral("recentfiles.txt"));
    if (!std::filesystem::exists(list))
        return;
    File_EmptyRecentFiles->setVisible(true);
    QString why;
    const std::string bytes = ReadWholeFile(list, kRecentListMaxBytes, why).value_or(std::string());
    const RecentFileEntries entries =
        DecodeRecentFiles(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    RecentPaths = QStringList(entries.begin(), entries.end());
    ShowRecentEntries();
}

void TForm_Main::RecoverRecentProjects()
{
    for (const QString& path : RecentPaths) {
        if (path.isEmpty())
            continue;
        const QString folder = FolderOfPath(path);
        const QString name = BaseNameOfPath(path);
        const std::filesystem::path settingsFile = ProjectFile(folder, name, ".emm");
        // Only a project with a leftover of a save is locked and recovered:
        // the others' folders are not written to.
        bool leftover = false;
        for (const char* mark : {".commit~", ".emm.new~", ".emm.old~"}) {
            std::error_code ec;
            leftover = leftover || std::filesystem::exists(std::filesystem::symlink_status(
                                       ProjectFile(folder, name, mark), ec));
        }
        if (!leftover)
            continue;
        platform::FolderLock groupLock;
        const std::string base = QFile::encodeName(name).toStdString();
        switch (LockGroup(groupLock, folder, name)) {
        case platform::FolderLock::Result::Locked:
            NoteStartRecovery(settingsFile, RecoverFileSet(settingsFile.parent_path(), base));
            break;
        case platform::FolderLock::Result::Failed:
            NoteStartRecovery(settingsFile,
                              LockRefusal(settingsFile.parent_path(), base, groupLock.Error()));
            break;
        case platform::FolderLock::Result::InUse:     // the other program's to finish
        case platform::FolderLock::Result::Unlocked:  // nothing can be changed there
            break;
        }
    }
}

void TForm_Main::NoteStartRecovery(const std::filesystem::path& settingsFile,
                                   const RecoveryResult& result)
{
    const QString note = RecoveryNote(settingsFile, result);
    if (note.isEmpty())
        return;
    // A project the start looked at twice (a recent one in the work folder)
    // is named once, by what was done last.
    const auto same =
        std::find_if(startRecoveries_.begin(), startRecoveries_.end(),
                     [&](const RecoveredProject& r) { return r.file == settingsFile; });
    if (same != startRecoveries_.end())
        startRecoveries_.erase(same);
    startRecoveries_.push_back(RecoveredProject{settingsFile, note, result.whole});
}

void TForm_Main::ShowStartRecoveries()
{
    if (startRecoveries_.empty())
        return;
    QStringList lines;
    bool whole = true;
    for (const RecoveredProject& r : startRecoveries_) {
        lines << r.note;
        whole = whole && r.whole;
    }
    startRecoveries_.clear();
    const QString text = lines.join(QStringLiteral("\n\n"));
    if (whole)
        platform::ShowInformation(text);
    else
        platform::ShowWarning(text);
}

void TForm_Main::AddRecentFile(const QString& path)
{
    RecentFileEntries entries;
    for (int k = 0; k < kRecentFileCount && k < RecentPaths.size(); ++k)
        entries[k] = RecentPaths[k];
    PutRecentFileFirst(entries, path);
    RecentPaths = QStringList(entries.begin(), entries.end());
    ShowRecentEntries();
    File_EmptyRecentFiles->setVisible(true);
    // The list is a convenience: a failed write is not reported; one refused
    // memory takes the reserve again for the next refusal.
    std::error_code error;
    try {
        const QByteArray bytes = EncodeRecentFiles(entries);
        platform::WriteFileAtomically(
            FileInFolder(WorkFolder(), QStringLiteral("recentfiles.txt")),
            [&bytes](platform::BinaryWriter& out) {
                out.Bytes(bytes.constData(), static_cast<std::size_t>(bytes.size()));
            },
            error);
    } catch (const std::bad_alloc&) {
        error = std::make_error_code(std::errc::not_enough_memory);
    }
    if (platform::IsMemoryRefusal(error))
        platform::RenewMemoryReserve();
}

void TForm_Main::File_EmptyRecentFilesClick(QObject*)
{
    RecentPaths = QStringList();
    ShowRecentEntries();
    File_EmptyRecentFiles->setVisible(false);
    QFile::remove(QFile::decodeName(
        QByteArray(FileInFolder(WorkFolder(), QStringLiteral("recentfiles.txt")).c_str())));
}

void TForm_Main::OpenRecentEntry(int index)
{
    ShowRecentEntries();  // makes sure there are ten paths
    const QString path = RecentPaths[index];
    AppSettings.RecentFilePath = path;
    if (QFileInfo(path).isFile()) {
        RecentOpenPending = 1;
        File_OpenExecute(this);
        return;
    }
    platform::ShowError(QStringLiteral("The project file no longer exists."));
    // Only this entry goes; the list file keeps it until it is next written.
    RecentPaths[index].clear();
    ShowRecentEntries();
}

void TForm_Main::File_Recently0Click(QObject*) { OpenRecentEntry(0); }
void TForm_Main::File_Recently1Click(QObject*) { OpenRecentEntry(1); }
void TForm_Main::File_Recently2Click(QObject*) { OpenRecentEntry(2); }
void TForm_Main::File_Recently3Click(QObject*) { OpenRecentEntry(3); }
void TForm_Main::File_Recently4Click(QObject*) { OpenRecentEntry(4); }
void TForm_Main::File_Recently5Click(QObject*) { OpenRecentEntry(5); }
void TForm_Main::File_Recently6Click(QObject*) { OpenRecentEntry(6); }
void TForm_Main::File_Recently7Click(QObject*) { OpenRecentEntry(7); }
void TForm_Main::File_Recently8Click(QObject*) { OpenRecentEntry(8); }
void TForm_Main::File_Recently9Click(QObject*) { OpenRecentEntry(9); }

// ---------------------------------------------------------------------------
// Exit and close
// ---------------------------------------------------------------------------

bool TForm_Main::ShutDown()
{
    // What the Setup page shows is what the save question asks about: a
    // refused field shows its box and keeps the program open, as every
    // other command that reads the settings is refused.
    if (!ApplyForCommand(this))
        return false;
    if (AppSettings.ProjectModified) {
        if (!AskSaveChanges())
            return false;
    } else if (AppSettings.AskExit) {
        if (platform::AskYesNo(QStringLiteral("Are you sure you want to exit VELMOR?")) !=
            platform::MessageResult::Yes)
            return false;
    }
    DeleteWorkFolderFiles();
    // The model containers are released when the session ends, after the
    // last event of the window, so nothing can reach them freed.
    if (AppSettings.CloseCharts)
        for (const char* viewer : kViewerPrograms)
            platform::EndStartedSuitePrograms(QString::fromLatin1(viewer));
    return true;
}

void TForm_Main::File_ExitExecute(QObject*)
{
    if (!ShutDown())
        return;
    // The window closes without asking again, and the program ends.
    exitConfirmed_ = true;
    close();
    QCoreApplication::quit();
}

void TForm_Main::FormCloseQuery(QObject*, bool& CanClose)
{
    if (exitConfirmed_) {
        CanClose = true;
        return;
    }
    // Stays false when the shutdown is stopped or raises an error.
    CanClose = false;
    CanClose = ShutDown();
}

// ---------------------------------------------------------------------------
// Undo snapshot
// ---------------------------------------------------------------------------

void TForm_Main::StageUndoSnapshot(StagedFileSet& set)
{
    const QString work = WorkFolder();
    set.Write(ProjectFile(work, kUndoBaseName, ".emm"),
              [](platform::BinaryWriter& out) { WriteProjectSettings(out, AppSettings); });
    StageResultCopies(set, work, kUndoBaseName, work, FlagsOf(AppSettings));
    set.Write(ProjectFile(work, kUndoBaseName, ".wre"), [](platform::BinaryWriter& out) {
        WriteWireFile(out, *ModelWireList, *ModelTransLineList, true);
    });
}

bool TForm_Main::WriteUndoSnapshot()
{
    DiscardUndoSnapshot();
    undoNote_.clear();
    BusyCursor busy;
    try {
        StagedFileSet set;
        StageUndoSnapshot(set);
        set.Commit();
        undoSnapshotReady_ = true;
    } catch (const std::bad_alloc&) {
        // The change goes on without Undo; the next refusal finds a reserve.
        platform::RenewMemoryReserve();
        undoSnapshotReady_ = false;
        DisableUndo();
    } catch (const std::exception&) {
        undoSnapshotReady_ = false;
        DisableUndo();
    }
    return undoSnapshotReady_;
}

bool TForm_Main::WriteUndoSnapshotPending()
{
    DiscardUndoSnapshot();
    BusyCursor busy;
    // A failure is held for the commit, which then disables Undo (the
    // earlier snapshot does not hold the state before this change); a
    // discard keeps the earlier snapshot.
    try {
        auto set = std::make_shared<StagedFileSet>();
        StageUndoSnapshot(*set);
        pendingUndo_ = std::move(set);
    } catch (const std::bad_alloc&) {
        platform::RenewMemoryReserve();
        undoFailure_ = QStringLiteral("Not enough memory.");
        pendingUndoFailed_ = true;
    } catch (const std::exception& e) {
        undoFailure_ = QString::fromLocal8Bit(e.what());
        pendingUndoFailed_ = true;
    }
    return pendingUndo_ != nullptr;
}

bool TForm_Main::CommitUndoSnapshot()
{
    if (!pendingUndo_ && !pendingUndoFailed_)
        return undoSnapshotReady_;
    const std::shared_ptr<StagedFileSet> set = std::move(pendingUndo_);
    pendingUndo_.reset();
    pendingUndoFailed_ = false;
    undoSnapshotReady_ = false;
    undoNote_.clear();
    if (set) {
        try {
            set->Commit();
            undoSnapshotReady_ = true;
        } catch (const std::bad_alloc&) {
            platform::RenewMemoryReserve();
            undoFailure_ = QStringLiteral("Not enough memory.");
        } catch (const std::exception& e) {
            undoFailure_ = QString::fromLocal8Bit(e.what());
        }
    }
    if (!undoSnapshotReady_)
        DisableUndo();
    return undoSnapshotReady_;
}

void TForm_Main::DiscardUndoSnapshot() noexcept
{
    if (pendingUndo_)
        pendingUndo_->Discard();
    pendingUndo_.reset();
    pendingUndoFailed_ = false;
}

void TForm_Main::EnableUndo()
{
    if (!undoSnapshotReady_)
        return;
    Undo1->setEnabled(true);
    ToolButton_Undo->setEnabled(true);
}

void TForm_Main::DisableUndo()
{
    Undo1->setEnabled(false);
    ToolButton_Undo->setEnabled(false);
}

bool TForm_Main::RestoreUndoSnapshot()
{
    BusyCursor busy;
    const QString work = WorkFolder();

    // Read the settings and the wires first; nothing changes when they
    // cannot be read.
    AppSettingsBlock settings = AppSettings;
    std::uint16_t version = 0;
    QString why;
    const std::optional<std::string> wires =
        ReadWireFileBytes(ProjectFile(work, kUndoBaseName, ".wre"), why);
    if (!LoadSettingsFile(ProjectFile(work, kUndoBaseName, ".emm"), version, settings, why) ||
        !wires || !WiresReadable(*wires)) {
        platform::ShowError(kOpenFailure);
        return false;
    }

    AppSettingsBlock& s = AppSettings;
    s = settings;
    s.SegmentToolbarShown = 0;
    GroupBox_WToolBar->setVisible(false);
    EmptyModel();
    ReadWires(*wires, *ModelWireList, *ModelTransLineList);
    RebuildGroundContacts();

    // The snapshot's flags say which copies belong to it; a group whose
    // copies do not come back stays undone.
    const ResultFlags stored = FlagsOf(s);
    if (stored.currents &&
        RestoreGroup(std::array<ResultCopy, 1>{kCurrentsCopy}, work, kUndoBaseName)) {
        const bool farField = stored.farField && RestoreGroup(kFarFieldCopies, work, kUndoBaseName);
        const bool nearE = stored.nearE &&
                           RestoreGroup(std::array<ResultCopy, 1>{kNearECopy}, work, kUndoBaseName);
        const bool nearH = stored.nearH &&
                           RestoreGroup(std::array<ResultCopy, 1>{kNearHCopy}, work, kUndoBaseName);
        UpdateResultsState(0);
        UpdateResultsState(1);
        if (farField)
            UpdateResultsState(2);
        if (nearE)
            UpdateResultsState(3);
        if (nearH)
            UpdateResultsState(4);
    } else {
        UpdateResultsState(0);
    }
    if (stored.storedFactors &&
        !RestoreGroup(std::array<ResultCopy, 1>{kStoredFactorsCopy}, work, kUndoBaseName))
        s.NgfReady = 0;
    return true;
}

void TForm_Main::Edit_UndoExecute(QObject*)
{
    // Only a snapshot written since the last New, Open or Undo is restored.
    if (!undoSnapshotReady_)
        return;
    if (RestoreUndoSnapshot()) {
        Resize1Click(this);
        WriteSetupPageFromSettings();
        RefillCalculatorFrequencies();
        AppSettings.SelectedFrequencyIndex = 0;
        ListResultsAgain();
        // The notes keep what the undone command wrote there: its line says
        // that it was undone.
        if (!undoNote_.isEmpty())
            AppendNotes(undoNote_);
    }
    undoSnapshotReady_ = false;
    undoNote_.clear();
    DisableUndo();
}
