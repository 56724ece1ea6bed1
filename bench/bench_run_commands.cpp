// What a Run command costs beyond its steps: the real Run Currents and Run
// ALL commands of a headless main window (progress window, result-state
// updates, result grid and calculator refreshes, workspace redraw) against
// the same steps run by the solver thread without any window.
//
// Two small hand-written models over a sweep of 21 frequencies:
// - a log-periodic array of 11 dipoles, about 150 unknowns, fed at the
//   shortest dipole and joined by 10 crossed transmission lines between the
//   dipoles' centres plus a short-circuit stub behind the longest (11 lines);
// - a 3-element yagi with Run ALL: currents, far field 37 x 73 (5 degrees;
//   181 x 361 at 1 degree), one near-field point.
// Counters: `window_s` the command, `steps_s` the same steps headless,
// `ratio` their quotient (the aim is at most 1.2), `cpu_ratio` the quotient
// of the processor time of all threads (steadier on a loaded machine). Nine
// runs of each, the headless steps and the command in turn: the program's
// first run of all (fonts and text shapes met for the first time) and the
// machine's own hiccups weigh less in the sums. The window is not shown,
// and its charts' page is not in front: their axes are laid out when the
// page shows (about 4 ms after a run whose ranges moved, on its own).
//
// Also: the 1-degree far field over 4 frequencies through Run Far-Field
// against the headless step (aim: at most 1.1), and Abort during the fill of
// a 6,000-unknown model: `close_s` from the click until the progress window
// has closed (aim: under 0.5 s), `command_s` until the Run command has
// returned (Save As, the recovery start, the redraw and result refreshes
// included), `late_end_s` until the stopped thread has ended, and a new run
// that completes afterwards.
#include "app/TForm_Main.h"
#include "bench_model.h"
#include "bench_qt.h"
#include "engine/LinePorts.h"
#include "model/Connections.h"
#include "model/Linear.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "platform/Dialogs.h"
#include "settings/AppSettings.h"
#include "solver/RunFiles.h"
#include "solver/TForm_Processing.h"
#include "solver/Thread_MatrixFilling.h"

#include <benchmark/benchmark.h>

#include <numbers>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

using benchsupport::Application;

using benchsupport::AddDipole;
using benchsupport::AddPort;
using benchsupport::ClearModel;

void AddSource(Wire* w, std::uint16_t segment) { benchsupport::AddVoltageSource(w, segment); }

void SetSweep(double low, double high)
{
    AppSettingsBlock& s = AppSettings;
    s.Frequencies.clear();
    for (int i = 0; i < 21; ++i)
        s.Frequencies.push_back(low + (high - low) * i / 20.0);
    s.FrequencyCount = 21;
    s.MaxWaveNumber = MaxWaveNumberAt(s, high);
}

// Log-periodic array, tau 0.9, sigma 0.06, 14 to 30 MHz: 11 dipoles of 15
// or 13 segments (an odd count puts a port at the centre), crossed lines of
// 100 ohm between neighbours, a stub behind the longest.
void BuildLogPeriodic()
{
    benchsupport::BuildLogPeriodic(15, 13);
    SetSweep(14e6, 30e6);
}

// 3-element yagi for 300 MHz: reflector, driven element, director.
void BuildYagi()
{
    ClearModel();
    AddDipole({-0.2, -0.255, 0.0}, {-0.2, 0.255, 0.0}, 21, 0.002);
    Wire* driven = AddDipole({0.0, -0.24, 0.0}, {0.0, 0.24, 0.0}, 21, 0.002);
    AddSource(driven, 10);
    AddDipole({0.15, -0.22, 0.0}, {0.15, 0.22, 0.0}, 21, 0.002);
    SetSweep(280e6, 320e6);
}

void FieldSettings()
{
    AppSettingsBlock& s = AppSettings;
    s.EnvironmentKind = 0;
    s.IncidentWave = 0;
    s.NgfEnabled = 0;
    s.NgfReady = 0;
    s.AskAbort = 0;
    s.PlotResults = 0;
    s.CalculateHfield = 0;
    s.FarFieldOption = 0;
    s.PhiStart = 0.0;
    s.PhiStep = 5.0 * kPi / 180.0;
    s.PhiStop = 2.0 * kPi;
    s.ThetaStart = 0.0;
    s.ThetaStep = 5.0 * kPi / 180.0;
    s.ThetaStop = kPi;
    s.NearFieldCoords = 0;
    s.NearXStart = 1.0;
    s.NearXStep = s.NearYStep = s.NearZStep = 0.1;
    s.NearYStart = s.NearZStart = 0.0;
    s.NearXCount = s.NearYCount = s.NearZCount = 1;
    s.FarFieldDistance = 1.0;
}

// A Run command stores what the Setup page shows: the page shows the
// settings set here (several frequencies as a list).
void ShowOnSetupPage(TForm_Main& w)
{
    AppSettings.FrequencyMode = AppSettings.FrequencyCount > 1 ? 1 : 0;
    w.WriteSetupPageFromSettings();
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The processor time of all the program's threads so far: on a loaded
// machine a steadier measure of the work than the elapsed time.
double ProcessorSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The steps of `modes` by the solver thread with no window.
double HeadlessSteps(const std::vector<int>& modes, const std::filesystem::path& folder)
{
    const auto start = std::chrono::steady_clock::now();
    for (int mode : modes) {
        switch (mode) {
        case 0:
            SolverResultFiles.Create(ResultFile::Current, folder);
            if (AppSettings.NgfEnabled != 0)
                SolverResultFiles.Create(ResultFile::Ngf, folder);
            break;
        case 1:
            SolverResultFiles.OpenForReading(ResultFile::Current, folder);
            SolverResultFiles.Create(ResultFile::Ephi, folder);
            SolverResultFiles.Create(ResultFile::Etheta, folder);
            SolverResultFiles.Create(ResultFile::Poynting, folder);
            break;
        default:
            SolverResultFiles.OpenForReading(ResultFile::Current, folder);
            SolverResultFiles.Create(ResultFile::Efield, folder);
            break;
        }
        AppSettings.SimulationMode = mode;
        SolverRunOptions options;
        Thread_MatrixFilling thread(false, options);
        thread.WaitFor();
        SolverResultFiles.CloseAll();
    }
    return Seconds(start);
}

// Calls `onChange` at each change of the watched window's title and each
// time it shows.
class FinishWatch : public QObject {
public:
    std::function<void()> onChange;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::WindowTitleChange || event->type() == QEvent::Show) &&
            onChange)
            onChange();
        return QObject::eventFilter(watched, event);
    }
};

// A main window with its progress window, in a temporary work folder; "OK"
// of a window that waits for it is pressed as soon as it shows.
struct HeadlessProgram {
    HeadlessProgram()
    {
        Application();
        previous = QDir::currentPath();
        QDir::setCurrent(folder.path());
        CreateModelContainers();
        window = std::make_unique<TForm_Main>();
        processing = new TForm_Processing(window.get());
        // "OK" is pressed as soon as the finished step has set the window's
        // texts (the title changes first, the button last), or as soon as a
        // window shows whose step has finished already: a user's reaction
        // time is no cost of the program, and nothing polls meanwhile (a
        // timer that woke the window's thread every millisecond took cores
        // from the running step).
        finishWatch.onChange = [this] {
            QMetaObject::invokeMethod(
                processing, [this] { PressOk(); }, Qt::QueuedConnection);
        };
        processing->installEventFilter(&finishWatch);
    }
    void PressOk()
    {
        if (processing->isVisible() && processing->Button_Abort->text() == "OK")
            processing->Button_Abort->click();
    }
    ~HeadlessProgram()
    {
        window.reset();
        ReleaseModelContainers();
        QDir::setCurrent(previous);
    }

    QTemporaryDir folder;
    QString previous;
    platform::ScriptedDialogResponder dialogs;
    platform::ScopedDialogResponder dialogsGuard{dialogs};
    std::unique_ptr<TForm_Main> window;
    TForm_Processing* processing = nullptr;
    FinishWatch finishWatch;
};

void BM_RunCommandOverhead(benchmark::State& state)
{
    const bool yagi = state.range(0) != 0;
    const bool oneDegree = state.range(0) == 2;
    const AppSettingsBlock saved = AppSettings;
    HeadlessProgram program;
    const std::filesystem::path folder = program.folder.path().toStdString();
    TForm_Main& w = *program.window;
    double windowSeconds = 0.0;
    double stepSeconds = 0.0;
    double windowProcessor = 0.0;
    double stepProcessor = 0.0;
    for (auto _ : state) {
        FieldSettings();
        if (oneDegree)
            AppSettings.PhiStep = AppSettings.ThetaStep = kPi / 180.0;
        if (yagi)
            BuildYagi();
        else
            BuildLogPeriodic();
        const std::vector<int> modes = yagi ? std::vector<int>{0, 1, 2} : std::vector<int>{0};
        if (!yagi)
            AppSettings.NgfEnabled = 1;  // a line between ports needs the factors
        const double stepsFrom = ProcessorSeconds();
        stepSeconds += HeadlessSteps(modes, folder);
        stepProcessor += ProcessorSeconds() - stepsFrom;

        AppSettings.NgfReady = 0;
        w.UpdateResultsState(0);
        ShowOnSetupPage(w);
        const auto start = std::chrono::steady_clock::now();
        const double windowFrom = ProcessorSeconds();
        if (yagi)
            w.Simulate_RunALLExecute(nullptr);
        else
            w.Simulate_RunCurrentsExecute(nullptr);
        // The chart and widget layouts the command left for the event loop
        // are part of its cost.
        QCoreApplication::sendPostedEvents();
        windowSeconds += Seconds(start);
        windowProcessor += ProcessorSeconds() - windowFrom;
        if (AppSettings.CurrentsDone == 0)
            state.SkipWithError("the Run command did not complete");
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["window_s"] = windowSeconds / runs;
    state.counters["steps_s"] = stepSeconds / runs;
    state.counters["ratio"] = windowSeconds / stepSeconds;
    state.counters["cpu_ratio"] = windowProcessor / stepProcessor;
    state.SetLabel(oneDegree ? "yagi, Run ALL, 1-degree pattern, 21 frequencies"
                   : yagi    ? "yagi, Run ALL, 21 frequencies"
                             : "log-periodic with lines, Run Currents, 21 frequencies");
    ClearModel();
    AppSettings = saved;
}
BENCHMARK(BM_RunCommandOverhead)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kSecond)
    ->Iterations(9)
    ->UseRealTime();

void BM_FarFieldOneDegreeThroughTheWindow(benchmark::State& state)
{
    const AppSettingsBlock saved = AppSettings;
    HeadlessProgram program;
    const std::filesystem::path folder = program.folder.path().toStdString();
    TForm_Main& w = *program.window;
    FieldSettings();
    BuildYagi();
    AppSettings.Frequencies = {290e6, 297e6, 303e6, 310e6};
    AppSettings.FrequencyCount = 4;
    AppSettings.PhiStep = AppSettings.ThetaStep = kPi / 180.0;
    w.UpdateResultsState(0);
    ShowOnSetupPage(w);
    w.Simulate_RunCurrentsExecute(nullptr);
    double windowSeconds = 0.0;
    double stepSeconds = 0.0;
    for (auto _ : state) {
        stepSeconds += HeadlessSteps({1}, folder);
        ShowOnSetupPage(w);
        const auto start = std::chrono::steady_clock::now();
        w.Simulate_RunFarFieldExecute(nullptr);
        windowSeconds += Seconds(start);
        if (AppSettings.FarFieldDone == 0)
            state.SkipWithError("the far field did not complete");
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["window_s"] = windowSeconds / runs;
    state.counters["steps_s"] = stepSeconds / runs;
    state.counters["ratio"] = windowSeconds / stepSeconds;
    ClearModel();
    AppSettings = saved;
}
BENCHMARK(BM_FarFieldOneDegreeThroughTheWindow)
    ->Unit(benchmark::kSecond)
    ->Iterations(3)
    ->UseRealTime();

void BM_AbortDuringTheFill(benchmark::State& state)
{
    const AppSettingsBlock saved = AppSettings;
    HeadlessProgram program;
    TForm_Main& w = *program.window;
    TForm_Processing& window = *program.processing;
    double closeSeconds = 0.0;
    double commandSeconds = 0.0;
    double lateEndSeconds = 0.0;
    for (auto _ : state) {
        FieldSettings();
        ClearModel();
        // Four parallel wires of 1500 segments: 6000 unknowns.
        for (int k = 0; k < 4; ++k) {
            Wire* wire = AddDipole({0.5 * k, 0.0, -37.5}, {0.5 * k, 0.0, 37.5}, 1500, 1e-3);
            if (k == 0)
                AddSource(wire, 750);
        }
        AppSettings.Frequencies = {1.0 / std::sqrt(kEpsilon0 * kMu0)};
        AppSettings.FrequencyCount = 1;
        AppSettings.MaxWaveNumber = MaxWaveNumberAt(AppSettings, AppSettings.Frequencies[0]);
        AppSettings.SizeThreshold = 8000;
        w.UpdateResultsState(0);
        const std::size_t wiresBefore = ModelWireList->WireCount();

        std::chrono::steady_clock::time_point clicked{};
        QTimer aborter;
        aborter.setInterval(1);
        QObject::connect(&aborter, &QTimer::timeout, [&] {
            if (clicked == std::chrono::steady_clock::time_point{} && window.isVisible() &&
                window.PhaseImage(ProcessingPhase::PhaseWireElements) == PhaseState::Running) {
                // Well inside the fill.
                QThread::msleep(200);
                clicked = std::chrono::steady_clock::now();
                window.Button_Abort->click();
            }
        });
        double closedAfter = 0.0;
        const QMetaObject::Connection closed =
            QObject::connect(&window, &QDialog::finished, [&] { closedAfter = Seconds(clicked); });
        aborter.start();
        ShowOnSetupPage(w);
        w.Simulate_RunCurrentsExecute(nullptr);
        commandSeconds += Seconds(clicked);
        closeSeconds += closedAfter;
        QObject::disconnect(closed);
        aborter.stop();
        Thread_MatrixFilling* aborted = CurrentSolverThread();
        if (ModelWireList->WireCount() != wiresBefore || AppSettings.CurrentsDone != 0)
            state.SkipWithError("the model or the results changed");
        aborted->WaitFor();
        lateEndSeconds += Seconds(clicked);

        // A new run completes.
        ClearModel();
        AddSource(AddDipole({0.0, 0.0, -0.25}, {0.0, 0.0, 0.25}, 11, 1e-3), 5);
        w.UpdateResultsState(0);
        ShowOnSetupPage(w);
        w.Simulate_RunCurrentsExecute(nullptr);
        if (AppSettings.CurrentsDone == 0)
            state.SkipWithError("the run after the abort did not complete");
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["close_s"] = closeSeconds / runs;
    state.counters["command_s"] = commandSeconds / runs;
    state.counters["late_end_s"] = lateEndSeconds / runs;
    ClearModel();
    AppSettings = saved;
}
BENCHMARK(BM_AbortDuringTheFill)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
