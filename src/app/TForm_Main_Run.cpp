// The Run commands of the main window and the end of an aborted run.
//
// A step command prepares the result files of its step in the work folder,
// starts the solver thread and shows the progress window modally; when the
// window has closed it refreshes what depends on the results and resets the
// selection and the workspace drawing. The chained commands run the missing
// steps one after the other with their chain mark set; the window closes by
// itself between the steps, and the last step of every command (but in a
// bulk run) waits with its outcome until "OK".
//
// Every command first stores what the Setup page shows (an edit still being
// typed included), so the steps it finds due are those of the settings on
// screen; a page the store refuses runs nothing.
//
// A result file that cannot be created or opened stops the step before the
// thread starts: what was opened is closed again, an error box names the
// file and the system's reason, and the command runs no further step; the
// notes say that the simulation failed and name the steps not computed. A
// step whose system cannot be solved ends the command the same way. A
// link at a result file's name is replaced by the new file, never written
// through, and the notes say so.
//
// A model with a wire below its ground plane runs no step: the command
// ends as on a step that could not be solved, its box and notes naming the
// wires (BelowGroundRefusal); the solver thread refuses such a model too.
//
// An aborted step ends the command: a chain starts no further step, and
// where the program stays open the notes say that the simulation was
// aborted and name the steps of the command that are not done. A command
// whose steps all ran to their end says so in the notes too.
#include "app/ModelLink.h"
#include "app/TForm_Main.h"
#include "app/WorkFolder.h"

#include "engine/LinePorts.h"
#include "model/GroundEnds.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireChecks.h"
#include "model/WireList.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "results/FarFieldFigures.h"
#include "results/InputResolution.h"
#include "results/ResultsPages.h"
#include "settings/AppSettings.h"
#include "setup/SetupPage.h"
#include "solver/RunFiles.h"
#include "solver/TForm_Processing.h"
#include "solver/Thread_MatrixFilling.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QStringList>

#include <filesystem>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

using StepCommand = void (TForm_Main::*)(QObject*);

// Simulation modes of the steps.
constexpr int kCurrentsMode = 0;
constexpr int kFarFieldMode = 1;
constexpr int kNearEMode = 2;
constexpr int kNearHMode = 3;

// One result file of a step: created (emptied when present) or opened for
// reading.
struct StepFile {
    ResultFile file;
    bool create;
};

// The files of the step of `mode`, in the order they are opened.
std::vector<StepFile> FilesOfStep(int mode)
{
    const AppSettingsBlock& s = AppSettings;
    switch (mode) {
    case kCurrentsMode: {
        std::vector<StepFile> files{{ResultFile::Current, true}};
        if (s.NgfReady != 0)
            files.push_back({ResultFile::Ngf, false});  // solved with the stored factors
        else if (s.NgfEnabled != 0)
            files.push_back({ResultFile::Ngf, true});
        return files;
    }
    case kFarFieldMode:
        return {{ResultFile::Current, false},
                {ResultFile::Ephi, true},
                {ResultFile::Etheta, true},
                {ResultFile::Poynting, true}};
    case kNearEMode:
        return {{ResultFile::Current, false}, {ResultFile::Efield, true}};
    default:
        return {{ResultFile::Current, false}, {ResultFile::Hfield, true}};
    }
}

// Whether a chained command is under way: a step command is then one of
// its steps. (A checkable action is checked by Qt as it triggers, so a
// chained command's own mark is set already when it starts: the chained
// commands never ask, and set their marks first, so that a command that
// runs nothing still clears its own.)
bool ChainRunning(const TForm_Main& w)
{
    return w.Simulate_RunALL->isChecked() || w.Simulate_RunCurrentsFarField->isChecked() ||
           w.Simulate_RunCurrentsNearField->isChecked();
}

// The names of the steps, by mode, as the notes give them.
QString StepName(int mode)
{
    switch (mode) {
    case kCurrentsMode:
        return QStringLiteral("Currents");
    case kFarFieldMode:
        return QStringLiteral("Far-Field");
    case kNearEMode:
        return QStringLiteral("Near E-Field");
    default:
        return QStringLiteral("Near H-Field");
    }
}

// The notes line of a run that stopped at a step whose files could not be
// made or opened, or whose system could not be solved (RunFailure): the
// reason, and the steps not computed, the failed one first.
void NoteFailedRun(TForm_Main& w, const QStringList& notComputed)
{
    w.AppendNotes(QStringLiteral("The simulation failed: %1 Not computed: %2.")
                      .arg(w.RunFailure, notComputed.join(QStringLiteral(", "))));
}

// The end of OpenStepFiles where the file at `path` could not be made
// (`create`) or opened: closes those opened before, sets RunFailure, shows
// the error box (in a bulk run BulkStepFailure) and returns false.
bool OpenStepFilesFailed(TForm_Main& w, int mode, const QString& path, bool create,
                         const ResultFileOpening& opening)
{
    CloseStepFiles(SolverResultFiles, mode);
    const QString reason = QString::fromStdString(opening.error.message());
    // A refused allocation (the file's stream) is said as memory.
    if (opening.error == std::errc::not_enough_memory)
        w.RunFailure = QStringLiteral("Not enough memory. The run was not started: the "
                                      "result file \"%1\" could not be opened.")
                           .arg(path);
    else
        w.RunFailure = (create ? QStringLiteral("Can't create result file \"%1\": %2.")
                               : QStringLiteral("Can't open result file \"%1\": %2."))
                           .arg(path, reason);
    if (w.BulkRunInProgress)
        w.BulkStepFailure = w.RunFailure;
    else
        platform::ShowError(w.RunFailure);
    return false;
}

// Opens the files of the step of `mode` in the work folder. A link at the
// name of a file the step creates is replaced by the new file (its target
// is left as it is) and the notes name it. When a file cannot be made or
// opened, closes those opened before, sets RunFailure, shows the error
// box naming the file and the system's reason (in a bulk run, which shows
// no box, the text goes to BulkStepFailure) and returns false; but stored
// factors that cannot be opened are dropped (NgfReady cleared, the notes
// told) and made anew where they can be, and a factor file that cannot be
// made leaves the run without one (the notes told): neither stops a run.
bool OpenStepFiles(TForm_Main& w, int mode)
{
    const std::filesystem::path folder(std::string(AppSettings.WorkFolder));
    for (const StepFile& f : FilesOfStep(mode)) {
        ResultFileOpening opening;
        bool ok = f.create ? SolverResultFiles.Create(f.file, folder, &opening)
                           : SolverResultFiles.OpenForReading(f.file, folder, &opening);
        const QString path =
            QDir::toNativeSeparators(QDir(WorkFolder()).filePath(ResultFileNameOf(f.file)));
        if (!ok && f.file == ResultFile::Ngf && opening.error != std::errc::not_enough_memory) {
            // No factor file stops a run: stored factors that cannot be
            // opened are dropped and the model solved from scratch, keeping
            // new factors where they can be made; a file that cannot be made
            // leaves the run without stored factors.
            const QString reason = QString::fromStdString(opening.error.message());
            if (!f.create) {
                AppSettings.NgfReady = 0;
                w.AppendNotes(QStringLiteral("The stored matrix factors \"%1\" could not be "
                                             "opened: %2. The run dropped them and solves the "
                                             "model from scratch.")
                                  .arg(path, reason));
                if (AppSettings.NgfEnabled == 0)
                    continue;
                opening = {};
                ok = SolverResultFiles.Create(f.file, folder, &opening);
            }
            if (!ok) {
                if (opening.error == std::errc::not_enough_memory)
                    return OpenStepFilesFailed(w, mode, path, true, opening);
                w.AppendNotes(QStringLiteral("The matrix factors file \"%1\" could not be "
                                             "created: %2. The run keeps no matrix factors.")
                                  .arg(path, QString::fromStdString(opening.error.message())));
                continue;
            }
        }
        if (ok) {
            if (opening.replacedLink)
                w.AppendNotes(
                    QStringLiteral("\"%1\" was a link to \"%2\": the run replaced the link by a "
                                   "new result file and left \"%2\" unchanged.")
                        .arg(path,
                             QFile::decodeName(QByteArray::fromStdString(opening.linkTarget))));
            continue;
        }
        return OpenStepFilesFailed(w, mode, path, f.create, opening);
    }
    return true;
}

// Refuses the step of `mode` when a wire of the model goes below the ground
// plane (BelowGroundRefusal): as a step that could not be solved, the box
// naming the wires (in a bulk run, which shows no box, BulkStepFailure),
// RunFailure set so that a chain runs no further step, and outside a chain
// the notes line of the failed step. True when the step is refused.
bool RefusedBelowGround(TForm_Main& w, int mode)
{
    const AppSettingsBlock& s = AppSettings;
    const QString refusal = BelowGroundRefusal(*ModelWireList, s.EnvironmentKind, s.GroundZ);
    if (refusal.isEmpty())
        return false;
    w.RunFailure = refusal;
    if (w.BulkRunInProgress)
        w.BulkStepFailure = refusal;
    else
        platform::ShowError(refusal);
    if (!ChainRunning(w))
        NoteFailedRun(w, {StepName(mode)});
    return true;
}

// What a step left for the user: the notice of a step that ended on a
// system it could not solve, and the notes line of a step that solved
// frequencies again in double precision (each empty otherwise, and for an
// aborted step); whether the step was aborted.
struct StepOutcome {
    std::string notice;
    std::string retryNote;
    // The notes line of a step that found the stored factors unreadable.
    std::string factorsNote;
    bool aborted = false;
    // The step failed on the main thread (its end there refused), where the
    // result state may be half changed.
    bool mainThreadFailed = false;
};

// Runs the step of `mode`, whose files are open: the solver thread and the
// modal progress window. Returns when the window has closed and the thread
// has ended.
StepOutcome RunOpenedStep(TForm_Main& w, int mode, std::optional<bool> coincidentWires)
{
    AppSettings.SimulationMode = mode;
    SolverRunOptions options;
    options.CoincidentWires = coincidentWires;
    options.UpdateResultsState = [&w](std::uint32_t code) { w.UpdateResultsState(code); };
    options.Chain.RunAll = w.Simulate_RunALL->isChecked();
    options.Chain.RunCurrentsFarField = w.Simulate_RunCurrentsFarField->isChecked();
    options.Chain.RunCurrentsNearField = w.Simulate_RunCurrentsNearField->isChecked();
    options.Chain.BulkRun = w.BulkRunInProgress;
    options.Chain.StepFollows = w.RunStepFollows;

    TForm_Processing* window = Form_Processing;
    if (window == nullptr) {
        // No progress window: the step runs to its end unseen.
        options.MainThread = &w;
        Thread_MatrixFilling* thread = StartSolverThread(options);
        thread->WaitFor();
        DeliverQueuedProgress(&w);
        return {thread->FailureNotice(), thread->RetryNote(), thread->FactorsNote(), false,
                thread->MainThreadFailed()};
    }
    options.Sink = window;
    options.MainThread = window;
    window->PrepareStep();
    window->AfterAbort = [&w] { w.EndAfterAbort(); };
    Thread_MatrixFilling* thread = StartSolverThread(options);
    window->ShowModal();
    // An aborted thread is not waited for: it ends by itself and shows
    // nothing more. Any other has issued its last call when the window closes.
    if (thread->Abandoned())
        return {{}, {}, {}, true};
    thread->WaitFor();
    return {thread->FailureNotice(), thread->RetryNote(), thread->FactorsNote(), false,
            thread->MainThreadFailed()};
}

// Removes the files the step of `mode` created: what a step wrote before it
// failed is no result, and a later look at the work folder must not take it
// for one.
void RemoveCreatedStepFiles(int mode)
{
    for (const StepFile& f : FilesOfStep(mode))
        if (f.create)
            QFile::remove(QDir(WorkFolder()).filePath(ResultFileNameOf(f.file)));
}

void KeepOtherFieldResults(TForm_Main& w, int mode);

// Opens the step's files and runs it; false when a file could not be opened
// (outside a chain the notes then say that the step failed) or the program
// is ending. A step that ended on a system it could not solve leaves no
// files and says so in an error box (in a bulk run, which shows no box, in
// BulkStepFailure) and in the notes, as a file that could not be opened
// does: RunFailure is set, so a chain runs no further step. An aborted step
// sets RunAborted. `coincidentWires`: the command's finding, when it
// searched the model for coincident wires.
bool RunStep(TForm_Main& w, int mode, std::optional<bool> coincidentWires = std::nullopt)
{
    if (w.EndRequested || w.RunAborted)
        return false;
    if (!OpenStepFiles(w, mode)) {
        if (!ChainRunning(w))
            NoteFailedRun(w, {StepName(mode)});
        return false;
    }
    const auto [notice, retryNote, factorsNote, aborted, mainThreadFailed] =
        RunOpenedStep(w, mode, coincidentWires);
    if (!factorsNote.empty())
        w.AppendNotes(QString::fromStdString(factorsNote));
    if (aborted)
        w.RunAborted = true;
    else if (notice.empty() && !mainThreadFailed)
        w.RunStepsComputed << StepName(mode);
    // The result state as the command set it before the step.
    if (mainThreadFailed) {
        if (mode == kCurrentsMode)
            w.UpdateResultsState(0);
        else
            KeepOtherFieldResults(w, mode);
    }
    if (!retryNote.empty())
        w.AppendNotes(QString::fromStdString(retryNote));
    if (!notice.empty()) {
        RemoveCreatedStepFiles(mode);
        w.RunFailure = QString::fromStdString(notice);
        if (w.BulkRunInProgress)
            w.BulkStepFailure = w.RunFailure;
        else
            platform::ShowError(w.RunFailure);
        if (!ChainRunning(w))
            NoteFailedRun(w, {StepName(mode)});
    }
    return true;
}

// What every Run command does before it looks at the result state: stores
// what the Setup page shows, an edit still being typed or left with Tab
// included, so that the steps due are those of the settings shown and no
// edit is lost. False when the page was refused (its box has been shown, and
// a text that is no number raises its conversion error): the command then
// runs nothing. A command started through its action has applied the page
// already (RunCommand), and applies it only once. In a bulk run, which
// stores each deck's settings itself, Run ALL stores nothing.
bool StartRunCommand(TForm_Main& w, QObject* sender)
{
    w.RunAborted = false;
    w.RunFailure.clear();
    w.RunStepsComputed.clear();
    return w.BulkRunInProgress || w.ApplyForCommand(sender);
}

// StartRunCommand for a step command; a step of a chain starts from what
// its command stored.
bool StartStepRunCommand(TForm_Main& w, QObject* sender)
{
    return ChainRunning(w) || StartRunCommand(w, sender);
}

bool StepDone(int mode)
{
    const AppSettingsBlock& s = AppSettings;
    switch (mode) {
    case kCurrentsMode:
        return s.CurrentsDone != 0;
    case kFarFieldMode:
        return s.FarFieldDone != 0;
    case kNearEMode:
        return s.NearEDone != 0;
    default:
        return s.NearHDone != 0;
    }
}

// The notes line at the end of a Run command, where the program stays open:
// after an aborted step, that the simulation was aborted and the command's
// steps (`modes`) that are not done, which the next Run computes; after a
// command whose steps all ran to their end, that the simulation was
// completed and the steps computed, so that the notes never end on an
// earlier run's abort or failure. Nothing inside a chain, which notes it
// once at its end, nor for a command that failed (its own line is there) or
// computed nothing. A bulk run's deck gets the line too: its project keeps
// the notes the window's run of the deck writes.
void NoteRunEnd(TForm_Main& w, const std::vector<int>& modes)
{
    if (w.EndRequested || ChainRunning(w))
        return;
    if (!w.RunAborted) {
        if (w.RunFailure.isEmpty() && !w.RunStepsComputed.isEmpty())
            w.AppendNotes(QStringLiteral("The simulation was completed: %1 computed.")
                              .arg(w.RunStepsComputed.join(QStringLiteral(", "))));
        return;
    }
    QStringList missing;
    for (const int mode : modes)
        if (!StepDone(mode))
            missing << StepName(mode);
    w.AppendNotes(QStringLiteral("The simulation was aborted: %1 not computed.")
                      .arg(missing.join(QStringLiteral(", "))));
}

// What every step command does first: close the segment tool bar.
void StartStepCommand(TForm_Main& w)
{
    AppSettings.SegmentToolbarShown = 0;
    w.GroupBox_WToolBar->setVisible(false);
}

// What every step command does last: no wire selected, the workspace redrawn
// (as soon as the event loop runs: in a chain, while the next step runs).
void EndStepCommand(TForm_Main& w)
{
    CurrentWire = nullptr;
    w.UpdateSelectionMenus(0);
    w.RepaintWorkspaceSoon();
}

bool ModelHasLineBetweenPorts()
{
    for (const TransLine* line = ModelTransLineList->Head(); line != nullptr; line = line->Next)
        if (line->IsActive())
            return true;
    return false;
}

// Puts the result state back to the currents alone, keeping the field
// results other than that of the step of `mode`.
void KeepOtherFieldResults(TForm_Main& w, int mode)
{
    const AppSettingsBlock& s = AppSettings;
    const bool farField = s.FarFieldDone != 0;
    const bool nearE = s.NearEDone != 0;
    const bool nearH = s.NearHDone != 0;
    w.UpdateResultsState(0);
    w.UpdateResultsState(1);
    if (farField && mode != kFarFieldMode)
        w.UpdateResultsState(2);
    if (nearE && mode != kNearEMode)
        w.UpdateResultsState(3);
    if (nearH && mode != kNearHMode)
        w.UpdateResultsState(4);
}

// A field step command: Run Far-Field, Run Near E-Field or Run Near H-Field.
// Names in the notes the frequencies of the far field just computed whose
// input minus loss the sphere's power contradicts (SphereBalanceNote). A
// bulk run's deck gets the note too: its project keeps the notes.
void NoteSphereBalance(TForm_Main& w)
{
    if (AppSettings.FarFieldDone == 0)
        return;
    if (const QString note = SphereBalanceNote(JudgeRunInputs()); !note.isEmpty())
        w.AppendNotes(note);
}

// Names in the notes the front-to-rear and front-to-back ratios the results
// grid leaves out of the far field just computed, with the direction the
// grid lacks for each (LeftOutRatiosNote).
void NoteLeftOutRatios(TForm_Main& w)
{
    if (const QString note = LeftOutRatiosNote(); !note.isEmpty())
        w.AppendNotes(note);
}

void RunFieldStepCommand(TForm_Main& w, QObject* sender, int mode)
{
    if (!StartStepRunCommand(w, sender))
        return;
    StartStepCommand(w);
    if (RefusedBelowGround(w, mode)) {
        // Currents of such a model (of a project saved before it was
        // refused) give no field.
    } else if (AppSettings.CurrentsDone != 0) {
        KeepOtherFieldResults(w, mode);
        if (RunStep(w, mode) && mode == kFarFieldMode) {
            w.CalculatorsAfterRun();
            NoteSphereBalance(w);
            NoteLeftOutRatios(w);
        }
    } else if (!ChainRunning(w)) {
        // The Setup page's edit, stored as the command began, dropped the
        // currents the step would run on: say so rather than do nothing.
        platform::ShowInformation(QStringLiteral(
            "The currents are not computed for the settings shown. Run Currents first."));
    }
    EndStepCommand(w);
    if (mode == kFarFieldMode)
        w.RefreshResultsGrid();
    NoteRunEnd(w, {mode});
}

// The chain mark of a chained command, set while it lives.
class ChainMark {
public:
    explicit ChainMark(QAction* action) : action_(action) { action_->setChecked(true); }
    ~ChainMark() { action_->setChecked(false); }
    ChainMark(const ChainMark&) = delete;
    ChainMark& operator=(const ChainMark&) = delete;

private:
    QAction* action_;
};

// Names in the notes the frequencies of the currents just computed whose
// input resistance carries no digit. Currents that cannot be read give no
// note: the results grid's refresh that follows names the file in its box.
// A bulk run's deck gets the note too: its project keeps the notes.
void NoteUnresolvedInputs(TForm_Main& w)
{
    if (AppSettings.CurrentsDone == 0)
        return;
    if (const QString note = UnresolvedInputNote(JudgeRunInputs()); !note.isEmpty())
        w.AppendNotes(note);
}

// The height, in wavelengths, under which a horizontal current's figures
// over the Sommerfeld-Wait/Asymptotic ground are over-stated.
constexpr double kLevelWireReach = 0.2;

// The note of a run over the ground of `s`: what its method counts and
// leaves out, and what its efficiency and gain are then worth; empty unless
// it is a real ground. The loss terms of the matrix (AddGroundLossTerms)
// reach only bases with a vertical part less than half a wavelength above
// the ground and the ground contacts, and none at all with the zero-ohm
// connections; the matrix is otherwise that over a perfect ground's image,
// while the far field takes the soil's reflection coefficients. The
// reflection-weighted image (RealGroundModel 1) adds no loss term. The
// figures can lie above or below those of a full Sommerfeld solution: the
// far-field step holds them to the sphere's power (SphereBalanceNote).
QString GroundReachNote(const AppSettingsBlock& s)
{
    if (s.EnvironmentKind != 2)
        return {};
    if (s.RealGroundModel == 1)
        return QStringLiteral(
            "Real ground (Reflection Coeff./Asymptotic): the soil acts only through an image "
            "weighted by its plane-wave reflection coefficient; no soil loss is added under "
            "currents close to the ground or at ground connections. Close to lossy soil the "
            "input impedance, efficiency and gain can lie above or below those of a full "
            "Sommerfeld solution, which is not built here.");
    const QString method = s.RealGroundModel == 2 ? QStringLiteral("Radial wire ground screen")
                                                  : QStringLiteral("Sommerfeld-Wait/Asymptotic");
    const QString pattern = QStringLiteral(
        "The far field takes the soil's plane-wave reflection coefficients. Efficiency and gain "
        "can lie above or below those of a full Sommerfeld solution, which is not built here; "
        "where the far-field sphere holds more power than goes in, no gain or efficiency is "
        "shown. For horizontal wires close to the soil the Reflection Coeff./Asymptotic method "
        "fits.");
    if (s.ZeroOhmGNDs != 0)
        return QStringLiteral(
                   "Real ground (%1) with Zero-Ohm connections to gnd: no soil loss is counted, "
                   "at ground connections or under any wire: the currents and the input "
                   "impedance are those over a perfect ground's image. %2 Clear \"Zero-Ohm "
                   "connections to gnd\" on the Setup page to count the soil losses under "
                   "vertical currents.")
            .arg(method, pattern);
    const QString screen = s.RealGroundModel == 2
                               ? QStringLiteral(" (over the screen, lessened by the radials)")
                               : QString();
    return QStringLiteral(
               "Real ground (%1): the soil losses counted are those under currents with a "
               "vertical part less than half a wavelength above the ground%2 and at ground "
               "connections; under horizontal currents none, so that near the soil even their "
               "input impedance is that over a perfect ground's image. %3")
        .arg(method, screen, pattern);
}

// The note that names the wires whose figures the run over-states: over the
// Sommerfeld-Wait/Asymptotic ground a horizontal current near the soil gets
// no soil loss, so that within about 0.2 wavelength of it the efficiency and
// gain come out above those of a full Sommerfeld solution (a lossless
// 3-element yagi 0.1 wavelength over fresh water: 87 % where that solution
// gives 45 %), while the reflection-weighted image keeps within a few
// points of it. Judged at the run's lowest frequency, whose wavelength is
// the longest; empty for every other ground and method, and where no wire
// is concerned.
QString LevelWiresNote(const AppSettingsBlock& s, const WireList& wires)
{
    if (s.EnvironmentKind != 2 || s.RealGroundModel != 0)
        return {};
    double lowest = 0.0;
    for (std::size_t i = 0; i < s.FrequencyCount && i < s.Frequencies.size(); ++i)
        if (s.Frequencies[i] > 0.0 && (lowest == 0.0 || s.Frequencies[i] < lowest))
            lowest = s.Frequencies[i];
    if (!(lowest > 0.0))
        return {};
    const double wavelength = 2.0 * std::numbers::pi / MaxWaveNumberAt(s, lowest);
    const std::vector<std::size_t> numbers =
        WiresLevelNearGround(wires, 0.0, kLevelWireReach * wavelength);
    if (numbers.empty())
        return {};
    const bool one = numbers.size() == 1;
    return QStringLiteral(
               "%1 %2 horizontal currents within 0.2 wavelength of the soil, under which "
               "Sommerfeld-Wait/Asymptotic counts no soil loss: the efficiency and gain of "
               "this run are over-stated for %3. The Reflection Coeff./Asymptotic method fits "
               "%4: choose it under Real Ground Options on the Setup page.")
        .arg(WireNumbersText(numbers), one ? QStringLiteral("carries") : QStringLiteral("carry"),
             one ? QStringLiteral("it") : QStringLiteral("them"),
             one ? QStringLiteral("such a wire") : QStringLiteral("such wires"));
}

// Says in the notes, after currents over a real ground, which soil losses
// the ground method counts and what that makes of the efficiency and gain,
// then names the wires whose figures it over-states. A bulk run's deck gets
// the notes too.
void NoteGroundReach(TForm_Main& w)
{
    if (AppSettings.CurrentsDone == 0)
        return;
    if (const QString note = GroundReachNote(AppSettings); !note.isEmpty())
        w.AppendNotes(note);
    if (const QString note = LevelWiresNote(AppSettings, *ModelWireList); !note.isEmpty())
        w.AppendNotes(note);
}

// The mode of a step command.
int ModeOfStep(StepCommand step)
{
    if (step == &TForm_Main::Simulate_RunCurrentsExecute)
        return kCurrentsMode;
    if (step == &TForm_Main::Simulate_RunFarFieldExecute)
        return kFarFieldMode;
    if (step == &TForm_Main::Simulate_RunEFieldExecute)
        return kNearEMode;
    return kNearHMode;
}

// Runs the step commands in turn; none once the program is ending or a step
// was aborted. A step whose files could not be made or opened, or whose
// system could not be solved, ends the chain, and the notes name it and the
// steps after it as not computed. Each step but the last closes its progress
// window by itself. Each step refills the results grid; the charts are
// rescaled once, after the last.
void RunStepCommands(TForm_Main& w, QObject* sender, const std::vector<StepCommand>& steps)
{
    w.Results->HoldRescale();
    try {
        for (std::size_t i = 0; i < steps.size() && !w.EndRequested && !w.RunAborted; ++i) {
            w.RunStepFollows = i + 1 < steps.size();
            (w.*steps[i])(sender);
            w.RunStepFollows = false;
            if (w.RunFailure.isEmpty())
                continue;
            QStringList notComputed;
            for (std::size_t k = i; k < steps.size(); ++k)
                notComputed << StepName(ModeOfStep(steps[k]));
            NoteFailedRun(w, notComputed);
            break;
        }
    } catch (...) {
        w.RunStepFollows = false;
        w.Results->ReleaseRescale();
        throw;
    }
    w.Results->ReleaseRescale();
}

}  // namespace

// ---------------------------------------------------------------------------
// Step commands
// ---------------------------------------------------------------------------

void TForm_Main::Simulate_RunCurrentsExecute(QObject* Sender)
{
    if (!StartStepRunCommand(*this, Sender))
        return;
    AppSettingsBlock& s = AppSettings;
    StartStepCommand(*this);
    bool runs = true;
    if (RefusedBelowGround(*this, kCurrentsMode)) {
        runs = false;
    } else if (s.IncidentWave == 0 && !ModelHasSources()) {
        platform::ShowError(QStringLiteral("There are no sources on the wire structure. Add at "
                                           "least one source or set an incident field."));
        runs = false;
    }
    if (ModelHasLineBetweenPorts()) {
        // The port network needs the factored matrix.
        SetupValues values = Setup->Values();
        values.NGF = true;
        Setup->ShowValues(values);
        s.NgfEnabled = 1;
    }
    ValidateLinePorts(*ModelWireList, *ModelTransLineList, AppSettings);
    // Wires on one another leave the system singular: the notes name them
    // before the step finds out, and the step takes this search's finding
    // (a search stopped at its bound of work has a note without a pair).
    bool coincidentPair = false;
    const QStringList coincident = CoincidentWireNotes(*ModelWireList, kCoincidentPairBound,
                                                       kCoincidentWorkBound, &coincidentPair);
    if (!coincident.isEmpty())
        AppendNotes(coincident.join(u'\n'));
    UpdateResultsState(0);
    if (runs && RunStep(*this, kCurrentsMode, coincidentPair)) {
        CalculatorsAfterRun();
        NoteUnresolvedInputs(*this);
        NoteGroundReach(*this);
    }
    EndStepCommand(*this);
    RefreshResultsGrid();
    NoteRunEnd(*this, {kCurrentsMode});
}

void TForm_Main::Simulate_RunFarFieldExecute(QObject* Sender)
{
    RunFieldStepCommand(*this, Sender, kFarFieldMode);
}

void TForm_Main::Simulate_RunEFieldExecute(QObject* Sender)
{
    RunFieldStepCommand(*this, Sender, kNearEMode);
}

void TForm_Main::Simulate_RunHFieldExecute(QObject* Sender)
{
    RunFieldStepCommand(*this, Sender, kNearHMode);
}

// ---------------------------------------------------------------------------
// Chained commands
// ---------------------------------------------------------------------------

void TForm_Main::Simulate_RunALLExecute(QObject* Sender)
{
    const AppSettingsBlock& s = AppSettings;
    const bool withH = s.CalculateHfield != 0;
    {
        ChainMark mark(Simulate_RunALL);
        if (!StartRunCommand(*this, Sender))
            return;
        std::vector<StepCommand> steps;
        if (s.CurrentsDone == 0) {
            steps = {&TForm_Main::Simulate_RunCurrentsExecute,
                     &TForm_Main::Simulate_RunFarFieldExecute,
                     &TForm_Main::Simulate_RunEFieldExecute};
            if (withH)
                steps.push_back(&TForm_Main::Simulate_RunHFieldExecute);
        } else {
            if (s.FarFieldDone == 0)
                steps.push_back(&TForm_Main::Simulate_RunFarFieldExecute);
            if (s.NearEDone == 0)
                steps.push_back(&TForm_Main::Simulate_RunEFieldExecute);
            if (withH && s.NearHDone == 0)
                steps.push_back(&TForm_Main::Simulate_RunHFieldExecute);
            if (steps.empty())
                platform::ShowInformation(
                    QStringLiteral("Simulation of Currents, Far and Near Fields is already done."));
        }
        RunStepCommands(*this, Sender, steps);
    }
    std::vector<int> modes{kCurrentsMode, kFarFieldMode, kNearEMode};
    if (withH)
        modes.push_back(kNearHMode);
    NoteRunEnd(*this, modes);
}

void TForm_Main::Simulate_RunCurrentsFarFieldExecute(QObject* Sender)
{
    const AppSettingsBlock& s = AppSettings;
    {
        ChainMark mark(Simulate_RunCurrentsFarField);
        if (!StartRunCommand(*this, Sender))
            return;
        std::vector<StepCommand> steps;
        if (s.CurrentsDone == 0)
            steps = {&TForm_Main::Simulate_RunCurrentsExecute,
                     &TForm_Main::Simulate_RunFarFieldExecute};
        else if (s.FarFieldDone == 0)
            steps = {&TForm_Main::Simulate_RunFarFieldExecute};
        else if (s.PlotResults == 0)
            platform::ShowInformation(
                QStringLiteral("Simulation of Currents and Far-Field is already done."));
        RunStepCommands(*this, Sender, steps);
    }
    NoteRunEnd(*this, {kCurrentsMode, kFarFieldMode});
    // The 3D plot needs the far field: after a chain that did not get it
    // (no sources, a file that could not be opened) there is nothing to plot.
    if (s.PlotResults != 0 && s.FarFieldDone != 0 && !EndRequested) {
        Res_FarField3D->trigger();
        PageControl_Main->SetActivePageIndex(4);
    }
}

void TForm_Main::Simulate_RunCurrentsNearFieldExecute(QObject* Sender)
{
    const AppSettingsBlock& s = AppSettings;
    const bool withH = s.CalculateHfield != 0;
    {
        ChainMark mark(Simulate_RunCurrentsNearField);
        if (!StartRunCommand(*this, Sender))
            return;
        std::vector<StepCommand> steps;
        if (s.CurrentsDone == 0) {
            steps = {&TForm_Main::Simulate_RunCurrentsExecute,
                     &TForm_Main::Simulate_RunEFieldExecute};
            if (s.CalculateHfield != 0)
                steps.push_back(&TForm_Main::Simulate_RunHFieldExecute);
        } else {
            if (s.NearEDone == 0)
                steps.push_back(&TForm_Main::Simulate_RunEFieldExecute);
            if (s.CalculateHfield != 0 && s.NearHDone == 0)
                steps.push_back(&TForm_Main::Simulate_RunHFieldExecute);
            if (steps.empty())
                platform::ShowInformation(
                    QStringLiteral("Simulation of Currents and Near-Field is already done."));
        }
        RunStepCommands(*this, Sender, steps);
    }
    std::vector<int> modes{kCurrentsMode, kNearEMode};
    if (withH)
        modes.push_back(kNearHMode);
    NoteRunEnd(*this, modes);
}

// ---------------------------------------------------------------------------
// End of an aborted run
// ---------------------------------------------------------------------------

void TForm_Main::EndAfterAbort()
{
    // Without the recovery program the program stays open with the model as
    // it was before the step: it is saved as usual, and nothing is offered.
    if (!platform::SuiteProgramInstalled(QStringLiteral("vl_rescue")))
        return;
    platform::ShowInformation(
        QStringLiteral("The simulation was aborted: VELMOR ends now and starts the recovery "
                       "program vl_rescue. In the dialog that follows you can first save the "
                       "project under a new name; Cancel there ends VELMOR without saving."));
    try {
        SaveProjectAs();  // cancelled: the program ends without saving
    } catch (const std::exception& e) {
        // The model was not saved: the program stays open with it.
        ShowHandlerException(e);
        return;
    }
    StartRecovery();
}

void TForm_Main::StartRecovery()
{
    const QString folder = WorkFolder();
    QDir::setCurrent(folder);
    const platform::StartOutcome outcome =
        platform::StartSuiteProgramChecked(QStringLiteral("vl_rescue"), folder);
    // The program ends only once the recovery program has started. When it
    // is not installed, cannot be run or the system lacks the resources,
    // the program stays open: the run has stopped, the model is as it was
    // before the step, and the project can be saved or run again.
    if (outcome != platform::StartOutcome::Started)
        return;
    EndRequested = true;
    // Ends the event loops without the exit question or the clean-up of the
    // work folder: the result files and the undo snapshot stay.
    QCoreApplication::exit(0);
}

void TForm_Main::RefreshResultsGrid() { Res_ListResultsExecute(nullptr); }
