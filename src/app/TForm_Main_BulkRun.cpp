// "Run Bulk Simulation": every chosen NEC file is imported into an empty
// model, its cards are taken into the Setup page, Run ALL runs every step,
// and a project of the file's name with CSV exports of its results is left
// beside it; then the model is emptied for the next file.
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
#include "results/TForm_DataList.h"
#include "results/TForm_List.h"
#include "results/TForm_SelectFreq.h"
#include "settings/AppSettings.h"
#include "setup/SetupPage.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <utility>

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

std::filesystem::path FsPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString WorkFile(const char* name)
{
    return QDir(QFile::decodeName(AppSettings.WorkFolder)).filePath(QString::fromLatin1(name));
}

void RemoveIfPresent(const QString& path)
{
    if (QFile::exists(path) && !QFile::remove(path))
        throw BulkFileError("cannot delete");
}

void Require(bool done)
{
    if (!done)
        throw BulkFileError("cannot write");
}

// A result copy by its flag: copied when the result is there; otherwise the
// stale copy and the stale work file go.
void CopyResult(const ResultCopy& copy, const QString& base, bool done)
{
    const QString target = base + QString::fromLatin1(copy.extension);
    const QString work = WorkFile(copy.workFile);
    if (done) {
        Require(ReplaceByCopy(FsPath(target), FsPath(work)));
    } else {
        RemoveIfPresent(target);
        RemoveIfPresent(work);
    }
}

// The bulk mark and the forced near magnetic field step, restored on every
// way out of the command.
class BulkRunMark {
public:
    explicit BulkRunMark(TForm_Main& w) : w_(w), keptHfield_(AppSettings.CalculateHfield)
    {
        w_.RunBulkSimulation1->setChecked(true);
        AppSettings.CalculateHfield = 1;
    }
    ~BulkRunMark()
    {
        w_.RunBulkSimulation1->setChecked(false);
        AppSettings.CalculateHfield = keptHfield_;
    }
    BulkRunMark(const BulkRunMark&) = delete;
    BulkRunMark& operator=(const BulkRunMark&) = delete;

private:
    TForm_Main& w_;
    std::uint8_t keptHfield_;
};

void WriteProjectFiles(TForm_Main& w, const QString& base)
{
    const AppSettingsBlock& s = AppSettings;
    Require(SaveProjectSettingsFile(FsPath(base + ".emm")));
    const std::string notes = EncodeNotes(w.MemoSide->toPlainText().split(u'\n'));
    Require(
        platform::WriteFileAtomically(FsPath(base + ".txt"), [&notes](platform::BinaryWriter& out) {
            out.Bytes(notes.data(), notes.size());
        }));
    if (s.CurrentsDone) {
        CopyResult(kCurrentsCopy, base, true);
        for (const ResultCopy& c : kFarFieldCopies)
            CopyResult(c, base, s.FarFieldDone != 0);
        CopyResult(kNearECopy, base, s.NearEDone != 0);
        CopyResult(kNearHCopy, base, s.NearHDone != 0);
    } else {
        CopyResult(kCurrentsCopy, base, false);
    }
    CopyResult(kStoredFactorsCopy, base, s.NgfReady != 0);
    Require(SaveWireFile(FsPath(base + ".wre"), *ModelWireList, *ModelTransLineList, true));
    AppSettings.ProjectModified = 0;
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
        frequencies->addItems(
            w.Setup->Memo_FreqList->toPlainText().split(u'\n', Qt::SkipEmptyParts));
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
    AppSettings.ProjectModified = 0;
}

void RunBulkFile(TForm_Main& w, QObject* sender, const QString& path)
{
    NecImportSettings settings;
    settings.Preset();
    std::uint8_t imported = 0;
    QString notes;
    {
        std::ifstream in(FsPath(path), std::ios::binary);
        if (!in.is_open())
            throw BulkFileError("cannot open");
        ImportNecFile(in, *ModelWireList, *ModelConnectList, *ModelTransLineList, notes, imported,
                      settings);
    }
    w.PageControl_Main->SetActivePageIndex(1);
    w.MemoSide->clear();
    w.WriteNotesBanner();
    AppendImportNotes(w, notes);
    CarryNecSettingsIntoSetupPage(w, settings);
    // A refused page has shown its box. Solving with the settings of the
    // file before would give outputs that do not belong to this file, so it
    // gets none.
    const bool applied = ApplyImportedSettings(w, sender);
    RebuildGroundContacts();
    if (NecImportChangedModel(imported, settings)) {
        w.UpdateResultsState(0);
        AppSettings.NgfReady = 0;
    }
    if (applied) {
        w.Simulate_RunALLExecute(sender);
        const QString base = BulkBasePath(path);
        WriteProjectFiles(w, base);
        WriteExports(w, base);
    }
    EmptyModelAfterFile(w);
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
    // Cancel at the save question ends the command with nothing changed.
    if (ModelWireList->Head() != nullptr) {
        if (!AskSaveChanges())
            return;
        StartNewProject();
    }
    {
        const BulkRunMark mark(*this);
        ImportDialog1.multiSelect = true;
        ImportDialog1.filterIndex = 2;  // "NEC File (*.nec)"
        const std::optional<platform::FileDialogAnswer> answer =
            platform::PromptOpenFile(ImportDialog1);
        ImportDialog1.multiSelect = false;
        if (answer) {
            ImportDialog1.fileName = answer->fileName;
            ImportDialog1.filterIndex = answer->filterIndex;
            const QStringList files =
                answer->fileNames.isEmpty() ? QStringList{answer->fileName} : answer->fileNames;
            try {
                for (const QString& file : files)
                    RunBulkFile(*this, Sender, file);
            } catch (const std::exception&) {
                platform::ShowError(QStringLiteral("Can't open bulk simulation files."));
            }
        }
    }
    MemoSide->clear();
    WriteNotesBanner();
    Resize1Click(this);
    // The model the run leaves is empty; nothing is there to undo to.
    DisableUndo();
}
