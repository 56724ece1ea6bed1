// The wire import and export commands of the File menu: "Import Wires"
// (VELMOR, NEC, DXF, MM and EZ formats) and "Export Wires...".
#include "app/ExchangeCommands.h"
#include "app/ModelLink.h"
#include "app/TForm_Main.h"
#include "app/WorkspaceCommon.h"
#include "exchange/ImportCheckpoint.h"
#include "exchange/NecImport.h"
#include "exchange/WireExport.h"
#include "exchange/WireTables.h"
#include "files/WireFile.h"
#include "model/Connections.h"
#include "model/GroundEnds.h"
#include "model/Helpers.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireChecks.h"
#include "model/WireList.h"
#include "platform/BinaryIO.h"
#include "platform/Dialogs.h"
#include "platform/MemoryReserve.h"
#include "settings/AppSettings.h"
#include "setup/SetupPage.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <exception>
#include <fstream>
#include <functional>
#include <new>
#include <numbers>
#include <optional>
#include <sstream>
#include <system_error>
#include <type_traits>
#include <utility>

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

// The results an import makes invalid: every result dropped, the stored
// matrix factors no longer valid. Undo is enabled once the import is kept.
void DropResults(TForm_Main& w)
{
    w.UpdateResultsState(0);
    AppSettings.NgfReady = 0;
    w.ClearResultViews();
}

// One import command from the file's reading to its end: what the command
// may change is kept before, and the undo snapshot of that state is staged
// and held back until the import is kept. A failure anywhere (the reader,
// the notes, Apply Configuration, the repaint; memory or stream) then puts
// back the model, the settings with the result state and the change mark,
// the Setup page, the notes panel and the Undo button, and drops the held
// snapshot, so that Undo still takes back the change made before the
// import.
class ImportFrame {
public:
    explicit ImportFrame(TForm_Main& w)
        : w_(w),
          model_(*ModelWireList, *ModelConnectList, *ModelTransLineList, ModelGNDConnectList),
          settings_(AppSettings), page_(w.Setup->Values()),
          notesEnd_(w.MemoSide->document()->characterCount() - 1), undoShown_(w.Undo1->isEnabled())
    {
        w.WriteUndoSnapshotPending();
    }
    ImportFrame(const ImportFrame&) = delete;
    ImportFrame& operator=(const ImportFrame&) = delete;
    ~ImportFrame()
    {
        if (!settled_)
            w_.DiscardUndoSnapshot();
    }

    // The settings as they were before the import.
    const AppSettingsBlock& SettingsBefore() const { return settings_; }

    // The import stays. With `changed` (the model or a setting changed) the
    // held snapshot is written and Undo enabled; otherwise the snapshot is
    // dropped and Undo stays as it was. An import that stays without its
    // snapshot cannot be undone, and a box says so (on stderr when no box
    // can be shown). The last step of a command; never throws.
    void Keep(bool changed) noexcept
    {
        settled_ = true;
        if (!changed) {
            w_.DiscardUndoSnapshot();
            return;
        }
        bool committed = false;
        try {
            committed = w_.CommitUndoSnapshot();
        } catch (...) {
            // Out of memory while noting why: the snapshot is not there.
            platform::RenewMemoryReserve();
            Try([this] { w_.DisableUndo(); });
        }
        if (committed) {
            // The buttons take their state before they repaint: a failure
            // of the repaint leaves them right.
            Try([this] { w_.EnableUndo(); });
            return;
        }
        platform::ShowFailureBox(
            platform::MessageKind::Warning,
            [this] {
                return QStringLiteral("The import cannot be undone: the model as it was before "
                                      "could not be kept.\n") +
                       w_.UndoSnapshotFailure();
            },
            "The import cannot be undone: the model as it was before could not be kept.");
    }

    // Puts everything back as it was before the import. The model and the
    // settings come back first, by steps that allocate nothing; then the
    // window is brought in line with them, each step on its own, so that
    // one that fails for want of memory leaves the others done. Never
    // throws.
    void RollBack() noexcept
    {
        settled_ = true;
        // The wires, junctions, ground contacts and lines as they were.
        model_.Restore();

        // The settings as they were; what describes the window as it is now
        // (the segment bar the result state may have closed, the paint box)
        // stays.
        AppSettingsBlock& s = AppSettings;
        const bool frequenciesChanged = s.Frequencies != settings_.Frequencies;
        const bool resultsChanged =
            s.CurrentsDone != settings_.CurrentsDone || s.FarFieldDone != settings_.FarFieldDone ||
            s.NearEDone != settings_.NearEDone || s.NearHDone != settings_.NearHDone;
        const std::uint8_t segmentBar = s.SegmentToolbarShown;
        platform::Canvas* const canvas = s.ViewCanvas;
        const std::int32_t viewHeight = s.ViewHeight;
        s = std::move(settings_);
        s.SegmentToolbarShown = segmentBar;
        s.ViewCanvas = canvas;
        s.ViewHeight = viewHeight;
        const std::uint8_t modified = s.ProjectModified;
        const std::int32_t selectedFrequency = s.SelectedFrequencyIndex;
        const bool currents = s.CurrentsDone != 0;
        const bool farField = s.FarFieldDone != 0;
        const bool nearE = s.NearEDone != 0;
        const bool nearH = s.NearHDone != 0;

        w_.DiscardUndoSnapshot();
        // The buttons take their state before they repaint.
        Try([&] {
            if (undoShown_)
                w_.EnableUndo();
            else
                w_.DisableUndo();
        });

        if (resultsChanged)
            Try([&] {
                // The result files are still there: the commands of the
                // results come back as after the runs.
                w_.UpdateResultsState(0);
                if (currents) {
                    w_.UpdateResultsState(1);
                    if (farField)
                        w_.UpdateResultsState(2);
                    if (nearE)
                        w_.UpdateResultsState(3);
                    if (nearH)
                        w_.UpdateResultsState(4);
                }
            });
        // The replay marks the project; the mark stays as it was.
        AppSettings.ProjectModified = modified;
        w_.Setup->RestoreValues(page_);
        Try([&] { TakeBackNotes(); });
        if (frequenciesChanged)
            Try([&] {
                w_.RefillCalculatorFrequencies();
                AppSettings.SelectedFrequencyIndex = selectedFrequency;
            });
        Try([&] { w_.Resize1Click(&w_); });
        if (resultsChanged)
            Try([&] {
                // The restored results in the grid, the pages' loads fetched
                // anew.
                w_.ListResultsAgain();
                w_.RefreshCalculatorPages();
            });
    }

private:
    // Runs one step of the window's roll-back; a failure (no memory) leaves
    // that step undone and the others go on, with the memory reserve the
    // refusal spent taken again.
    template <class Step>
    static void Try(const Step& step) noexcept
    {
        try {
            step();
        } catch (...) {
            platform::RenewMemoryReserve();
        }
    }

    // Removes what the import appended to the notes panel. The NEC command
    // appends its notes in one addition as its last step but Keep (which
    // never throws), so a failure before it finds the panel's document as
    // it was and this step returns without allocating; only a failure
    // inside the addition itself has text to take back.
    void TakeBackNotes()
    {
        QTextDocument* notes = w_.MemoSide->document();
        if (notes->characterCount() - 1 <= notesEnd_)
            return;
        QTextCursor cursor(notes);
        const TForm_Main::ProgramNotesWrite own(w_);
        cursor.setPosition(notesEnd_);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }

    TForm_Main& w_;
    ImportCheckpoint model_;
    AppSettingsBlock settings_;  // moved back by RollBack
    const SetupValues page_;
    const int notesEnd_;
    const bool undoShown_;
    bool settled_ = false;
};

static_assert(std::is_nothrow_move_assignable_v<AppSettingsBlock>,
              "the roll-back moves the settings back without allocating");

// The box of an import that failed: for want of memory it says so,
// otherwise the command's own text. Never throws: when no box can be shown
// (no memory left for it) the text goes to stderr.
void ShowImportFailure(const std::exception& e, const char* memoryFailure,
                       const char* failure) noexcept
{
    const bool refused = dynamic_cast<const std::bad_alloc*>(&e) != nullptr;
    const char* const text = refused ? memoryFailure : failure;
    platform::ShowFailureBox(
        platform::MessageKind::Error, [text] { return QString::fromLatin1(text); }, text);
    if (refused)
        platform::RenewMemoryReserve();
}

// The frame of the DXF, MM and EZ commands.
void RunTableImport(TForm_Main& w, int filterIndex, const char* memoryFailure,
                    const TableReader& read)
{
    WipeSelectionBox(w);
    const std::optional<QString> path = ChooseImportFile(w, filterIndex);
    if (!path)
        return;
    std::optional<ImportFrame> frame;
    try {
        std::ifstream in = OpenForReading(*path);
        frame.emplace(w);
        std::uint8_t added = 0;
        read(in, added);
        in.close();
        if (added)
            RebuildGroundContacts();
        w.Resize1Click(&w);
        if (added)
            DropResults(w);
        frame->Keep(added != 0);
    } catch (const std::exception& e) {
        if (frame)
            frame->RollBack();
        ShowImportFailure(e, memoryFailure, kTableFailure);
    } catch (...) {
        if (frame)
            frame->RollBack();
        throw;
    }
}

QString NumberText(double value) { return FloatToText(value); }

// The far-field part of a "GE" card: the "RP" values, or the default range
// with the theta stop that fits the ground.
void CarryPattern(SetupValues& v, const NecImportSettings& s, double thetaStop)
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
        v.SelectFarField(option);
        v.ThetaStart = NumberText(s.ThetaStart);
        v.ThetaStep = NumberText(s.ThetaStep);
        v.ThetaStop = NumberText(s.ThetaStart + (nth - 1.0) * s.ThetaStep);
        v.PhiStart = NumberText(s.PhiStart);
        v.PhiStep = NumberText(s.PhiStep);
        v.PhiStop = NumberText(s.PhiStart + (nph - 1.0) * s.PhiStep);
        v.Distance = NumberText(distance * AppSettings.LengthUnitFactor);
    } else {
        v.SelectFarField(0);
        v.ThetaStart = NumberText(0.0);
        v.ThetaStop = NumberText(thetaStop);
        v.PhiStart = NumberText(0.0);
        v.PhiStop = NumberText(360.0);
    }
}

// "300 MHz", or "1 to 30 MHz" for several frequencies.
QString FrequencyRangeText(const std::vector<double>& hz)
{
    if (hz.empty())
        return QString();
    const QString last = FloatToText(hz.back() / 1e6) + QStringLiteral(" MHz");
    return hz.size() == 1 ? last : FloatToText(hz.front() / 1e6) + QStringLiteral(" to ") + last;
}

bool SameFrequencies(const AppSettingsBlock& a, const AppSettingsBlock& b)
{
    return a.Frequencies == b.Frequencies && a.FrequencyMode == b.FrequencyMode &&
           a.SweepLog == b.SweepLog;
}

bool SameGround(const AppSettingsBlock& a, const AppSettingsBlock& b)
{
    return a.EnvironmentKind == b.EnvironmentKind && a.RealGroundModel == b.RealGroundModel &&
           a.GroundHeight == b.GroundHeight && a.GroundEpsR == b.GroundEpsR &&
           a.GroundConductivity == b.GroundConductivity && a.ZeroOhmGNDs == b.ZeroOhmGNDs &&
           a.RadialCount == b.RadialCount && a.RadialLength == b.RadialLength &&
           a.RadialRadius == b.RadialRadius;
}

bool SamePattern(const AppSettingsBlock& a, const AppSettingsBlock& b)
{
    return a.FarFieldOption == b.FarFieldOption && a.FarFieldDistance == b.FarFieldDistance &&
           a.PhiStart == b.PhiStart && a.PhiStep == b.PhiStep && a.PhiStop == b.PhiStop &&
           a.ThetaStart == b.ThetaStart && a.ThetaStep == b.ThetaStep && a.ThetaStop == b.ThetaStop;
}

// What a NEC import added to the model: counted on the wires after the
// last one from before, and from the line count.
struct NecImportAdded {
    std::size_t wires = 0;
    std::size_t sources = 0;
    std::size_t loads = 0;
    std::size_t lines = 0;
};

NecImportAdded AddedSince(const Wire* lastBefore, std::size_t linesBefore)
{
    NecImportAdded added;
    for (const Wire* wire = lastBefore ? lastBefore->Next : ModelWireList->Head(); wire;
         wire = wire->Next) {
        ++added.wires;
        added.sources += wire->CountSources();
        // A line's port markers are no loads.
        for (const WireLoad* load = wire->Loads.get(); load; load = load->Next.get())
            if (load->Kind != LoadKind::PortMarker)
                ++added.loads;
    }
    added.lines = ModelTransLineList->Count() - linesBefore;
    return added;
}

// "1 wire" or "3 wires"; nothing for none.
void AddCount(QStringList& items, std::size_t count, const char* one, const char* many)
{
    if (count == 1)
        items << QStringLiteral("1 ") + QLatin1String(one);
    else if (count > 1)
        items << QString::number(count) + u' ' + QLatin1String(many);
}

// Where a part of the settings goes in the report: a part the deck carries
// and Apply stored is taken, "(unchanged)" when it equals what was set
// before; a part the deck does not carry is taken when the import still
// changed it (the defaults a "GE" card or a missing "FR" card bring), and
// otherwise not taken.
void PlaceSetting(QStringList& taken, QStringList& notTaken, const QString& name, bool carried,
                  bool applied, bool same)
{
    if (carried && applied)
        taken << (same ? name + QStringLiteral(" (unchanged)") : name);
    else if (!same)
        taken << name;
    else
        notTaken << name;
}

const char* FarFieldOptionName(std::int32_t option)
{
    switch (option) {
    case 0:
        return "Full 3D";
    case 1:
        return "Vertical";
    case 2:
        return "Horizontal";
    default:
        return "Custom";
    }
}

// "theta 10 to 50", or "theta 10" for a single angle.
QString AngleRange(const char* name, double start, double stop)
{
    QString text = QLatin1String(name) + u' ' + NumberText(start);
    if (stop != start)
        text += QStringLiteral(" to ") + NumberText(stop);
    return text;
}

// Whether the deck's "RP" values reach the Setup page: only with a "GE"
// card.
bool PatternCarried(const NecImportSettings& deck)
{
    const double g = deck.GroundPlane;
    return deck.PatternMode == 0.0 && (g == 1.0 || g == -1.0 || g == 0.0);
}

// The far-field pattern the Setup page holds after the import, when it is
// not the grid the deck's "RP" card asks for: the ground the deck selects
// after the card refits the angles as that selection on the page does (a
// real ground keeps the pattern above the ground, theta ending at the
// horizon). Names what the page holds, what the card asked and why; empty
// when the page holds the card's grid or the card was not taken.
QString PatternRefitNote(const NecImportSettings& deck, bool carried, bool applied,
                         const AppSettingsBlock& after)
{
    if (!carried || !applied)
        return {};
    const double nth = deck.ThetaCount == 0.0 ? 1.0 : deck.ThetaCount;
    const double nph = deck.PhiCount == 0.0 ? 1.0 : deck.PhiCount;
    const std::int32_t option = nth == 1.0 && nph != 1.0 ? 2 : (nth != 1.0 && nph == 1.0 ? 1 : 0);
    const double thetaStart = deck.ThetaStart;
    const double thetaStop = deck.ThetaStart + (nth - 1.0) * deck.ThetaStep;
    const double phiStart = deck.PhiStart;
    const double phiStop = deck.PhiStart + (nph - 1.0) * deck.PhiStep;
    const auto same = [](double a, double b) {
        return std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)});
    };
    // The stored angles are radians; the card's and the page's degrees.
    const auto degrees = [](double radians) {
        return std::round(radians * (180.0 / std::numbers::pi) * 1e9) / 1e9;
    };
    const double heldThetaStart = degrees(after.ThetaStart);
    const double heldThetaStop = degrees(after.ThetaStop);
    const double heldPhiStart = degrees(after.PhiStart);
    const double heldPhiStop = degrees(after.PhiStop);
    const bool sameTheta = same(heldThetaStart, thetaStart) && same(heldThetaStop, thetaStop);
    const bool samePhi = same(heldPhiStart, phiStart) && same(heldPhiStop, phiStop);
    if (after.FarFieldOption == option && sameTheta && samePhi)
        return {};
    QStringList asked;
    if (after.FarFieldOption != option)
        asked << QStringLiteral("a %1 pattern").arg(QLatin1String(FarFieldOptionName(option)));
    if (!sameTheta)
        asked << AngleRange("theta", thetaStart, thetaStop);
    if (!samePhi)
        asked << AngleRange("phi", phiStart, phiStop);
    const double t = deck.GroundType;
    const QString why = t == 0.0 || t == 2.0 || t == 3.0
                            ? QStringLiteral("the real ground of the GN card keeps the pattern "
                                             "above the ground, as choosing Real on the Setup "
                                             "page does")
                            : QStringLiteral("the Setup page fits the angles to the ground");
    return QStringLiteral(
               "the far-field pattern as %1, %2 and %3 degrees (the RP card asks %4; %5)")
        .arg(QLatin1String(FarFieldOptionName(after.FarFieldOption)),
             AngleRange("theta", heldThetaStart, heldThetaStop),
             AngleRange("phi", heldPhiStart, heldPhiStop), asked.join(QStringLiteral(", ")), why);
}

// The last lines of a NEC import's report: what of the deck the model took
// (the wires, sources, loads and transmission lines added, and the
// frequencies, the ground and the far-field pattern) and what it did not
// (no wire, the settings the deck lacks or Apply refused, the cards with
// errors that had no effect, the cards not supported and the sound "TL"
// cards whose lines the errors kept out).
QString NecImportSummary(const NecImportOutcome& outcome, const NecImportSettings& deck,
                         const NecImportAdded& added, bool applied, const AppSettingsBlock& before,
                         const AppSettingsBlock& after)
{
    QStringList taken;
    QStringList notTaken;
    if (added.wires == 0)
        notTaken << QStringLiteral("any wire");
    AddCount(taken, added.wires, "wire", "wires");
    AddCount(taken, added.sources, "source", "sources");
    AddCount(taken, added.loads, "load", "loads");
    AddCount(taken, added.lines, "transmission line", "transmission lines");

    const bool sameFrequencies = SameFrequencies(before, after);
    const bool frequenciesCarried = deck.StartFrequency > 0.0;
    if ((frequenciesCarried && applied) || !sameFrequencies)
        PlaceSetting(taken, notTaken,
                     (after.Frequencies.size() == 1 ? QStringLiteral("the frequency ")
                                                    : QStringLiteral("the frequencies ")) +
                         FrequencyRangeText(after.Frequencies),
                     frequenciesCarried, applied, sameFrequencies);
    else
        notTaken << QStringLiteral("the frequencies");
    const double g = deck.GroundPlane;
    const double t = deck.GroundType;
    const bool groundCarried =
        g == 1.0 || g == -1.0 || g == 0.0 || t == 0.0 || t == 2.0 || t == 3.0;
    PlaceSetting(taken, notTaken, QStringLiteral("the ground"), groundCarried, applied,
                 SameGround(before, after));
    const bool patternCarried = PatternCarried(deck);
    const QString refit = PatternRefitNote(deck, patternCarried, applied, after);
    if (!refit.isEmpty())
        taken << refit;
    else
        PlaceSetting(taken, notTaken, QStringLiteral("the far-field pattern"), patternCarried,
                     applied, SamePattern(before, after));

    // A card reported with an error that still changed the model or the
    // settings is not listed: what it gave is counted above.
    std::vector<int> cardLines;
    for (const int line : outcome.errorLines)
        if (!std::binary_search(outcome.takenWithErrorLines.begin(),
                                outcome.takenWithErrorLines.end(), line))
            cardLines.push_back(line);
    cardLines.insert(cardLines.end(), outcome.unsupportedLines.begin(),
                     outcome.unsupportedLines.end());
    cardLines.insert(cardLines.end(), outcome.notTakenLines.begin(), outcome.notTakenLines.end());
    cardLines.insert(cardLines.end(), outcome.linesNotCreated.begin(),
                     outcome.linesNotCreated.end());
    std::sort(cardLines.begin(), cardLines.end());
    cardLines.erase(std::unique(cardLines.begin(), cardLines.end()), cardLines.end());
    if (!cardLines.empty()) {
        QStringList lines;
        for (const int line : cardLines)
            lines << QString::number(line);
        notTaken << (lines.size() == 1 ? QStringLiteral("the card of line ")
                                       : QStringLiteral("the cards of lines ")) +
                        lines.join(QStringLiteral(", "));
    }
    const auto list = [](const QStringList& items) {
        return items.isEmpty() ? QStringLiteral("nothing") : items.join(QStringLiteral(", "));
    };
    return QStringLiteral("Taken from the NEC file: ") + list(taken) +
           QStringLiteral(".\r\nNot taken: ") + list(notTaken) + QStringLiteral(".\r\n");
}

}  // namespace

// ---- Steps shared with the bulk run ----

bool NecImportChangedModel(std::uint8_t wiresImported, const NecImportSettings& s)
{
    return wiresImported != 0 || s.StartFrequency > 0.0 || s.GroundPlane >= -1.0 ||
           s.GroundType >= -1.0;
}

QString NecImportNotes(QString notes, const NecImportOutcome& outcome,
                       const NecImportSettings& deck, const Wire* lastBefore,
                       std::size_t linesBefore, bool applied, const AppSettingsBlock& before,
                       const QString& groundNote)
{
    // The report ends with what the import took. A deck read as written
    // whose pattern the page holds other than its "RP" card asks gets that
    // line alone.
    if (outcome.Reported())
        notes += QStringLiteral("\r\n") + NecImportSummary(outcome, deck,
                                                           AddedSince(lastBefore, linesBefore),
                                                           applied, before, AppSettings);
    else if (const QString refit =
                 PatternRefitNote(deck, PatternCarried(deck), applied, AppSettings);
             !refit.isEmpty()) {
        if (!notes.isEmpty() && !notes.endsWith(QStringLiteral("\r\n")))
            notes += QStringLiteral("\r\n");
        notes += QStringLiteral("The Setup page holds ") + refit + QStringLiteral(".\r\n");
    }
    QStringList moreLines = CoincidentWireNotes(*ModelWireList);
    if (!groundNote.isEmpty())
        moreLines.prepend(groundNote);
    notes.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (notes.endsWith(u'\n'))
        notes.chop(1);
    for (const QString& line : moreLines)
        notes += u'\n' + line;
    return notes;
}

bool ApplyImportedSettings(TForm_Main& w, QObject* sender)
{
    try {
        return w.ApplyConfiguration(sender, false);
    } catch (const ConversionError&) {
        return false;
    }
}

QString CarryNecSettings(SetupValues& v, const NecImportSettings& s, bool endOnGround)
{
    QString note;
    const AppSettingsBlock& a = AppSettings;

    // Frequencies.
    const double k = 1e6 * a.FrequencyUnitFactor;
    const double f = s.StartFrequency;
    const double d = s.FrequencyIncrement;
    const double n = s.FrequencyCount;
    if (!(f > 0.0)) {
        v.FreqMode = 0;
        v.FreqSingle = NumberText(2.998e8 * a.FrequencyUnitFactor);
    } else if (!(d > 0.0)) {
        v.FreqMode = 0;
        v.FreqSingle = NumberText(f * k);
    } else {
        v.FreqMode = 2;
        v.FreqStart = NumberText(f * k);
        if (s.FrequencyType == 0.0) {
            v.LinLog = 0;
            v.FreqStep = NumberText(d * k);
            v.FreqStop = NumberText((f + (n - 1.0) * d) * k);
        } else {
            v.LinLog = 1;
            v.FreqStep = NumberText(d);
            v.FreqStop = NumberText(f * std::pow(d, n - 1.0) * k);
        }
    }

    // Ground plane and far field.
    const double g = s.GroundPlane;
    if (g == 1.0 || g == -1.0) {
        v.SelectGround(1);
        v.GHeight = NumberText(0.0);
        CarryPattern(v, s, 90.0);
        v.ZeroOhmGNDs = g == 1.0 && endOnGround;
    } else if (g == 0.0) {
        v.SelectGround(0);
        CarryPattern(v, s, 180.0);
    }

    // Real ground: the method 0 Fresnel coefficients, 1 Sommerfeld, 2
    // radial screen, with the custom soil.
    const double t = s.GroundType;
    if (t == 0.0 || t == 2.0 || t == 3.0) {
        v.SelectGround(2);
        v.RealGroundOptions = t == 0.0 ? 1 : (t == 2.0 ? 0 : 2);
        v.RealGroundType = 0;
        v.GConduct = NumberText(s.GroundConductivity);
        v.GDielr = NumberText(s.GroundPermittivity);
        if (t == 3.0) {
            v.RadialsNumber = NumberText(s.RadialCount);
            v.RadialsLength = NumberText(s.RadialLength * a.LengthUnitFactor);
            v.RadialsRadius = NumberText(s.RadialWireRadius * a.RadiusUnitFactor);
        }
    }

    // The box left clear says why only where it acts: over a real ground
    // whose method adds soil losses (not the reflection-weighted image, and
    // not a perfect ground, where the page hides it).
    if (g == 1.0 && !endOnGround && (t == 2.0 || t == 3.0))
        note = QStringLiteral(
            "GE 1: no wire end lies on the ground, so \"Zero-Ohm connections to gnd\" is "
            "left clear (ticked, it would leave out every soil loss of a real ground).");

    // Kernel: an "EK" card decides; without one the choice stays.
    if (s.ExactKernel >= 0.0)
        v.ExactKernel = s.ExactKernel > 0.0;

    v.Excitation = 0;
    return note;
}

QString CarryNecSettingsIntoSetupPage(TForm_Main& w, const NecImportSettings& s)
{
    SetupValues values = w.Setup->Values();
    QString note = CarryNecSettings(values, s, HasWireEndOnGround(*ModelWireList, 0.0));
    w.Setup->ShowValues(values);
    return note;
}

// ---- Commands ----

void TForm_Main::File_ImportWiresVELMORExecute(QObject*)
{
    WipeSelectionBox(*this);
    const std::optional<QString> path = ChooseImportFile(*this, kFilterWre);
    if (!path)
        return;
    std::optional<ImportFrame> frame;
    try {
        std::ifstream in = OpenForReading(*path);
        frame.emplace(*this);
        ModelGNDConnectList->Clear();
        CurrentWire = nullptr;
        platform::BinaryReader reader(in);
        // The read is all or nothing: a failed one appends nothing.
        if (!ReadWireFile(reader, *ModelWireList, *ModelTransLineList))
            throw std::ios_base::failure("bad wire file");
        in.close();
        RebuildGroundContacts();
        PageControl_Main->SetActivePageIndex(1);
        Resize1Click(this);
        DropResults(*this);
        frame->Keep(true);
    } catch (const std::exception& e) {
        // The contacts emptied above come back with the model as it was.
        if (frame)
            frame->RollBack();
        ShowImportFailure(e, "Not enough memory to import the VELMOR file: nothing was imported.",
                          "Can't open VELMOR .wre file.");
    } catch (...) {
        if (frame)
            frame->RollBack();
        throw;
    }
}

void TForm_Main::File_ImportWiresDXFExecute(QObject*)
{
    RunTableImport(
        *this, kFilterDxf, "Not enough memory to import the DXF file: nothing was imported.",
        [](std::istream& in, std::uint8_t& added) { ImportDxfFile(in, *ModelWireList, added); });
}

void TForm_Main::File_ImportWiresMMExecute(QObject*)
{
    RunTableImport(*this, kFilterText,
                   "Not enough memory to import the MM file: nothing was imported.",
                   [](std::istream& in, std::uint8_t& added) {
                       ImportTextWires(in, *ModelWireList, AppSettings.LengthUnitFactor,
                                       AppSettings.RadiusUnitFactor, added);
                   });
}

void TForm_Main::File_ImportWiresEZExecute(QObject*)
{
    RunTableImport(*this, kFilterText,
                   "Not enough memory to import the EZ file: nothing was imported.",
                   [](std::istream& in, std::uint8_t& added) {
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
    std::optional<ImportFrame> frame;
    try {
        std::ifstream in = OpenForReading(*path);
        frame.emplace(*this);
        const Wire* const lastBefore = ModelWireList->Last();
        const std::size_t linesBefore = ModelTransLineList->Count();
        const NecImportOutcome outcome = ReadNecFile(
            in, *ModelWireList, *ModelConnectList, *ModelTransLineList, notes, imported, settings);
        in.close();
        ShowNecImportBox(outcome);
        // A refused deck left the model, the notes and the settings as they
        // were: the Setup page, the change mark and Undo stay too.
        if (outcome.refused) {
            frame->Keep(false);
            return;
        }
        PageControl_Main->SetActivePageIndex(1);
        const QString groundNote = CarryNecSettingsIntoSetupPage(*this, settings);
        // Apply marks the project when it stored a changed setting.
        const std::uint8_t marked = AppSettings.ProjectModified;
        AppSettings.ProjectModified = 0;
        // A refused page has shown its box; the import goes on.
        const bool applied = ApplyImportedSettings(*this, Sender);
        const bool settingsChanged = AppSettings.ProjectModified != 0;
        AppSettings.ProjectModified |= marked;
        const QString importNotes =
            NecImportNotes(notes, outcome, settings, lastBefore, linesBefore, applied,
                           frame->SettingsBefore(), groundNote);
        RebuildGroundContacts();
        Resize1Click(this);
        // Apply dropped the results its changes make invalid; new wires
        // make them all invalid.
        if (imported)
            DropResults(*this);
        View_ResetZoomScaleExecute(Sender);
        // The notes go in last, in one addition: a failure before them
        // leaves the panel untouched.
        AppendNotes(importNotes);
        // Undo leaves the import's lines in the notes: its own line says
        // they no longer hold.
        QString undoNote = QStringLiteral("The import of \"%1\" was undone: its lines above no "
                                          "longer describe the model.")
                               .arg(QDir::toNativeSeparators(*path));
        // An import that changed nothing leaves the Undo of the change
        // before it.
        const bool changed = imported != 0 || settingsChanged;
        frame->Keep(changed);
        if (changed && UndoSnapshotReady())
            SetUndoNote(std::move(undoNote));
    } catch (const std::exception& e) {
        if (frame)
            frame->RollBack();
        ShowImportFailure(e, "Not enough memory to import the NEC file: nothing was imported.",
                          "Can't open or read NEC file.");
    } catch (...) {
        if (frame)
            frame->RollBack();
        throw;
    }
}

void TForm_Main::File_ExportWiresExecute(QObject*)
{
    WipeSelectionBox(*this);
    const char* const notSaved = "The file was not saved.";
    std::optional<platform::FileDialogAnswer> answer;
    ExportOmissions omitted;
    std::error_code error;
    bool saved = false;
    try {
        answer = platform::PromptSaveFile(SaveDialog2);
        if (!answer)
            return;
        SaveDialog2.fileName = answer->fileName;
        SaveDialog2.filterIndex = answer->filterIndex;

        // A typed known extension decides the format; the filter only for a
        // name without one.
        // A refused allocation while the text is made leaves the stream (it
        // would otherwise end the text short and say nothing).
        std::ostringstream text;
        text.exceptions(std::ios::badbit);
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

        // Written through a temporary file: a failed export leaves an
        // existing file as it was.
        const std::string bytes = text.str();
        saved = platform::WriteFileAtomically(
            platform::NativePath(answer->fileName),
            [&bytes](platform::BinaryWriter& out) { out.Bytes(bytes.data(), bytes.size()); },
            error);
    } catch (const std::bad_alloc&) {
        // Refused before the write: nothing was written.
        platform::ShowMemoryRefusal(notSaved);
        return;
    }
    if (!saved) {
        if (platform::IsMemoryRefusal(error))
            platform::ShowMemoryRefusal(notSaved);
        else
            platform::ShowError(QStringLiteral("Can't save NEC file."));
        return;
    }
    if (omitted.Any())
        platform::ShowWarning(ExportOmissionsText(omitted));
}
