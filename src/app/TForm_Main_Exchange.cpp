// The wire import and export commands of the File menu: "Import Wires"
// (VELMOR, NEC, DXF, MM and EZ formats) and "Export Wires...".
#include "app/ExchangeCommands.h"
#include "app/ModelLink.h"
#include "app/TForm_Main.h"
#include "app/WorkspaceCommon.h"
#include "exchange/NecImport.h"
#include "exchange/WireExport.h"
#include "exchange/WireTables.h"
#include "files/WireFile.h"
#include "model/Connections.h"
#include "model/Helpers.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/WireChecks.h"
#include "model/WireList.h"
#include "platform/BinaryIO.h"
#include "platform/Dialogs.h"
#include "settings/AppSettings.h"
#include "setup/SetupPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

#include <cmath>
#include <exception>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

namespace {

// Filter indices of ImportDialog1.
constexpr int kFilterWre = 1;
constexpr int kFilterNec = 2;
constexpr int kFilterText = 3;
constexpr int kFilterDxf = 5;

const char* const kTableFailure =
    "Can't perform one of the following file operations: Open, Read, Close.";

// The reader of one table command, reading the open file.
using TableReader = std::function<void(std::istream&, std::uint8_t&)>;

// Shows ImportDialog1 for one file with the given filter; the chosen name.
std::optional<QString> ChooseImportFile(TForm_Main& w, int filterIndex)
{
    w.ImportDialog1.multiSelect = false;
    w.ImportDialog1.filterIndex = filterIndex;
    const std::optional<platform::FileDialogAnswer> answer =
        platform::PromptOpenFile(w.ImportDialog1);
    if (!answer)
        return std::nullopt;
    w.ImportDialog1.fileName = answer->fileName;
    w.ImportDialog1.filterIndex = answer->filterIndex;
    return answer->fileName;
}

std::ifstream OpenForReading(const QString& path)
{
    std::ifstream in(platform::NativePath(path), std::ios::binary);
    if (!in.is_open())
        throw std::ios_base::failure("cannot open");
    return in;
}

// The model-changed steps of an import: Undo enabled, every result dropped,
// the stored matrix factors no longer valid.
void ModelChanged(TForm_Main& w)
{
    w.EnableUndo();
    w.UpdateResultsState(0);
    AppSettings.NgfReady = 0;
    w.ClearResultViews();
}

// The frame of the DXF, MM and EZ commands.
void RunTableImport(TForm_Main& w, int filterIndex, const TableReader& read)
{
    WipeSelectionBox(w);
    const std::optional<QString> path = ChooseImportFile(w, filterIndex);
    if (!path)
        return;
    std::uint8_t added = 0;
    try {
        w.WriteUndoSnapshot();
        std::ifstream in = OpenForReading(*path);
        read(in, added);
        in.close();
        if (added)
            RebuildGroundContacts();
        w.Resize1Click(&w);
        if (added)
            ModelChanged(w);
    } catch (const std::exception&) {
        // Wires appended before the failure stay: the model changed.
        if (added) {
            RebuildGroundContacts();
            w.Resize1Click(&w);
            ModelChanged(w);
        }
        platform::ShowError(QString::fromLatin1(kTableFailure));
    }
}

QString NumberText(double value) { return FloatToText(value); }

void SetCombo(QComboBox* box, int index)
{
    // A combo box set by the program runs no handler.
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(index);
}

void ShowRadialFields(TForm_Main& w, bool on)
{
    for (QWidget* c : {static_cast<QWidget*>(w.Setup->Label_RadialsNumber),
                       static_cast<QWidget*>(w.Setup->Label_RadialsLength),
                       static_cast<QWidget*>(w.Setup->Label_RadialsRadius),
                       static_cast<QWidget*>(w.Setup->Edit_RadialsNumber),
                       static_cast<QWidget*>(w.Setup->Edit_RadialsLength),
                       static_cast<QWidget*>(w.Setup->Edit_RadialsRadius)})
        c->setVisible(on);
}

// The far-field part of a "GE" card: the "RP" values, or the default range
// with the theta stop that fits the ground.
void CarryPattern(TForm_Main& w, const NecImportSettings& s, double thetaStop)
{
    if (s.PatternMode == 0.0) {
        const double nth = s.ThetaCount == 0.0 ? 1.0 : s.ThetaCount;
        const double nph = s.PhiCount == 0.0 ? 1.0 : s.PhiCount;
        const double distance = s.PatternDistance == 0.0 ? 1.0 : s.PatternDistance;
        int option = 0;
        if (nth == 1.0 && nph != 1.0)
            option = 2;
        else if (nth != 1.0 && nph == 1.0)
            option = 1;
        w.Setup->RadioGroup_FarField->SetItemIndex(option);
        w.Setup->Edit_ThetaStart->setText(NumberText(s.ThetaStart));
        w.Setup->Edit_ThetaStep->setText(NumberText(s.ThetaStep));
        w.Setup->Edit_ThetaStop->setText(NumberText(s.ThetaStart + (nth - 1.0) * s.ThetaStep));
        w.Setup->Edit_PhiStart->setText(NumberText(s.PhiStart));
        w.Setup->Edit_PhiStep->setText(NumberText(s.PhiStep));
        w.Setup->Edit_PhiStop->setText(NumberText(s.PhiStart + (nph - 1.0) * s.PhiStep));
        w.Setup->Edit_Distance->setText(NumberText(distance * AppSettings.LengthUnitFactor));
    } else {
        w.Setup->RadioGroup_FarField->SetItemIndex(0);
        w.Setup->Edit_ThetaStart->setText(NumberText(0.0));
        w.Setup->Edit_ThetaStop->setText(NumberText(thetaStop));
        w.Setup->Edit_PhiStart->setText(NumberText(0.0));
        w.Setup->Edit_PhiStop->setText(NumberText(360.0));
    }
}

}  // namespace

// ---- Steps shared with the bulk run ----

bool NecImportChangedModel(std::uint8_t wiresImported, const NecImportSettings& s)
{
    return wiresImported != 0 || s.StartFrequency > 0.0 || s.GroundPlane >= -1.0 ||
           s.GroundType >= -1.0;
}

void AppendImportNotes(TForm_Main& w, const QString& notes)
{
    QString text = notes;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(u'\n'))
        text.chop(1);
    w.MemoSide->appendPlainText(text);
}

bool ApplyImportedSettings(TForm_Main& w, QObject* sender)
{
    try {
        return w.ApplyConfiguration(sender, false);
    } catch (const ConversionError&) {
        return false;
    }
}

void CarryNecSettingsIntoSetupPage(TForm_Main& w, const NecImportSettings& s)
{
    const AppSettingsBlock& a = AppSettings;

    // Frequencies.
    const double k = 1e6 * a.FrequencyUnitFactor;
    const double f = s.StartFrequency;
    const double d = s.FrequencyIncrement;
    const double n = s.FrequencyCount;
    if (!(f > 0.0)) {
        w.Setup->RadioGroup_FreqMode->SetItemIndex(0);
        w.Setup->Edit_FreqSingle->setText(NumberText(2.998e8 * a.FrequencyUnitFactor));
    } else if (!(d > 0.0)) {
        w.Setup->RadioGroup_FreqMode->SetItemIndex(0);
        w.Setup->Edit_FreqSingle->setText(NumberText(f * k));
    } else {
        w.Setup->RadioGroup_FreqMode->SetItemIndex(2);
        w.Setup->Edit_FreqStart->setText(NumberText(f * k));
        if (s.FrequencyType == 0.0) {
            w.Setup->RadioGroup_LinLog->SetItemIndex(0);
            w.Setup->Edit_FreqStep->setText(NumberText(d * k));
            w.Setup->Edit_FreqStop->setText(NumberText((f + (n - 1.0) * d) * k));
        } else {
            w.Setup->RadioGroup_LinLog->SetItemIndex(1);
            w.Setup->Edit_FreqStep->setText(NumberText(d));
            w.Setup->Edit_FreqStop->setText(NumberText(f * std::pow(d, n - 1.0) * k));
        }
    }

    // Ground plane and far field.
    const double g = s.GroundPlane;
    if (g == 1.0 || g == -1.0) {
        w.Setup->RadioGroup_GND->SetItemIndex(1);
        w.Setup->Edit_GHeight->setText(NumberText(0.0));
        CarryPattern(w, s, 90.0);
        w.Setup->CheckBox_ZeroOhmGNDs->setChecked(g == 1.0);
    } else if (g == 0.0) {
        w.Setup->RadioGroup_GND->SetItemIndex(0);
        CarryPattern(w, s, 180.0);
    }

    // Real ground.
    const double t = s.GroundType;
    if (t == 0.0 || t == 2.0 || t == 3.0) {
        w.Setup->RadioGroup_GND->SetItemIndex(2);
        SetCombo(w.Setup->ComboBox_RealGroundOptions, t == 0.0 ? 1 : (t == 2.0 ? 0 : 2));
        SetCombo(w.Setup->ComboBox_RealGroundType, 0);
        w.Setup->CheckBox_ZeroOhmGNDs->setVisible(t != 0.0);
        w.Setup->Edit_GConduct->setText(NumberText(s.GroundConductivity));
        w.Setup->Edit_GDielr->setText(NumberText(s.GroundPermittivity));
        if (t == 3.0) {
            w.Setup->Edit_RadialsNumber->setText(NumberText(s.RadialCount));
            w.Setup->Edit_RadialsLength->setText(NumberText(s.RadialLength * a.LengthUnitFactor));
            w.Setup->Edit_RadialsRadius->setText(
                NumberText(s.RadialWireRadius * a.RadiusUnitFactor));
        }
        ShowRadialFields(w, t == 3.0);
    }

    // Kernel: an "EK" card decides; without one the choice stays.
    if (s.ExactKernel >= 0.0)
        w.Setup->CheckBox_ExactKernel->setChecked(s.ExactKernel > 0.0);

    w.Setup->RadioGroup_Excitation->SetItemIndex(0);
}

// ---- Commands ----

void TForm_Main::File_ImportWiresVELMORExecute(QObject*)
{
    WipeSelectionBox(*this);
    const std::optional<QString> path = ChooseImportFile(*this, kFilterWre);
    if (!path)
        return;
    try {
        WriteUndoSnapshot();
        ModelGNDConnectList->Clear();
        CurrentWire = nullptr;
        std::ifstream in = OpenForReading(*path);
        platform::BinaryReader reader(in);
        // The read is all or nothing: a failed one appends nothing.
        if (!ReadWireFile(reader, *ModelWireList, *ModelTransLineList))
            throw std::ios_base::failure("bad wire file");
        in.close();
        RebuildGroundContacts();
        PageControl_Main->SetActivePageIndex(1);
        Resize1Click(this);
        ModelChanged(*this);
    } catch (const std::exception&) {
        // The contacts emptied above come back for the unchanged model.
        RebuildGroundContacts();
        platform::ShowError(QStringLiteral("Can't open VELMOR .wre file."));
    }
}

void TForm_Main::File_ImportWiresDXFExecute(QObject*)
{
    RunTableImport(*this, kFilterDxf, [](std::istream& in, std::uint8_t& added) {
        ImportDxfFile(in, *ModelWireList, added);
    });
}

void TForm_Main::File_ImportWiresMMExecute(QObject*)
{
    RunTableImport(*this, kFilterText, [](std::istream& in, std::uint8_t& added) {
        ImportTextWires(in, *ModelWireList, AppSettings.LengthUnitFactor,
                        AppSettings.RadiusUnitFactor, added);
    });
}

void TForm_Main::File_ImportWiresEZExecute(QObject*)
{
    RunTableImport(*this, kFilterText, [](std::istream& in, std::uint8_t& added) {
        ImportDataWires(in, *ModelWireList, AppSettings.LengthUnitFactor,
                        AppSettings.RadiusUnitFactor, added);
    });
}

void TForm_Main::File_ImportWiresNECExecute(QObject* Sender)
{
    NecImportSettings settings;
    settings.Preset();
    std::uint8_t imported = 0;
    QString notes;
    const std::optional<QString> path = ChooseImportFile(*this, kFilterNec);
    if (!path)
        return;
    try {
        WriteUndoSnapshot();
        std::ifstream in = OpenForReading(*path);
        ImportNecFile(in, *ModelWireList, *ModelConnectList, *ModelTransLineList, notes, imported,
                      settings);
        in.close();
        PageControl_Main->SetActivePageIndex(1);
        AppendImportNotes(*this, notes);
        if (const QStringList coincident = CoincidentWireNotes(*ModelWireList);
            !coincident.isEmpty())
            MemoSide->appendPlainText(coincident.join(u'\n'));
        CarryNecSettingsIntoSetupPage(*this, settings);
        // A refused page has shown its box; the import goes on.
        ApplyImportedSettings(*this, Sender);
        RebuildGroundContacts();
        Resize1Click(this);
        if (NecImportChangedModel(imported, settings))
            ModelChanged(*this);
        View_ResetZoomScaleExecute(Sender);
    } catch (const std::exception&) {
        // Wires appended before the failure stay: the model changed.
        if (imported) {
            RebuildGroundContacts();
            Resize1Click(this);
            ModelChanged(*this);
        }
        platform::ShowError(QStringLiteral("Can't open or read NEC file."));
    }
}

void TForm_Main::File_ExportWiresExecute(QObject*)
{
    WipeSelectionBox(*this);
    const std::optional<platform::FileDialogAnswer> answer = platform::PromptSaveFile(SaveDialog2);
    if (!answer)
        return;
    SaveDialog2.fileName = answer->fileName;
    SaveDialog2.filterIndex = answer->filterIndex;

    // A typed known extension decides the format; the filter only for a
    // name without one.
    std::ostringstream text;
    ExportOmissions omitted;
    switch (ExportFormatFor(answer->fileName, answer->filterIndex)) {
    case ExportFormat::Dxf:
        ExportDxfFile(text, *ModelWireList);
        break;
    case ExportFormat::Script:
        omitted = ExportSceFile(text, *ModelWireList, *ModelTransLineList);
        break;
    case ExportFormat::NecDeck:
        omitted = ExportNecFile(text, *ModelWireList, *ModelTransLineList);
        break;
    }

    // Written through a temporary file: a failed export leaves an existing
    // file as it was.
    const std::string bytes = text.str();
    const bool saved = platform::WriteFileAtomically(
        platform::NativePath(answer->fileName),
        [&bytes](platform::BinaryWriter& out) { out.Bytes(bytes.data(), bytes.size()); });
    if (!saved) {
        platform::ShowError(QStringLiteral("Can't save NEC file."));
        return;
    }
    if (omitted.Any())
        platform::ShowWarning(ExportOmissionsText(omitted));
}
