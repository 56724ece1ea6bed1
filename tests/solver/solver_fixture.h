// Shared set-up of the solver tests: a model in the main program's
// containers, a work folder with the step's result files, a sink that
// records the progress calls, and a run of one step through the thread.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/InputImpedance.h"
#include "files/ResultFiles.h"
#include "model/Connections.h"
#include "model/Linear.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "platform/BinaryIO.h"
#include "settings/AppSettings.h"
#include "solver/RunFiles.h"
#include "solver/Thread_MatrixFilling.h"

namespace solvertest {

constexpr double kPi = 3.141592653589793;
// The frequency whose free-space wavelength is 1 m.
inline const double kOneMetreWave = 1.0 / std::sqrt(kEpsilon0 * kMu0);
inline const double kEta0 = std::sqrt(kMu0 / kEpsilon0);

using V3 = std::array<double, 3>;

// Records every progress call as a text, in order. `OnCall` runs after each
// record (on the solver thread) so a test can act at a chosen point.
class RecordingSink : public ProgressSink {
public:
    std::vector<std::string> Calls;
    std::function<void(const std::string&)> OnCall;

    void ResetProgress(std::int32_t maximum) override
    {
        Add("ResetProgress " + std::to_string(maximum));
    }
    void SetPhaseState(int phase, int state) override
    {
        Add("SetPhaseState " + std::to_string(phase) + " " + std::to_string(state));
    }
    void SetPhaseText(int phase, const std::string& text) override
    {
        Add("SetPhaseText " + std::to_string(phase) + " " + text);
    }
    void ShowRunning() override { Add("ShowRunning"); }
    void ShowFrequency(double hertz) override { Add("ShowFrequency " + std::to_string(hertz)); }
    void StepProgress(std::int32_t weight) override
    {
        Add("StepProgress " + std::to_string(weight));
    }
    void SetAbortEnabled(bool enabled) override
    {
        Add(std::string("SetAbortEnabled ") + (enabled ? "1" : "0"));
    }
    void FinishStep(float, bool closeWindow) override
    {
        Add(std::string("FinishStep close=") + (closeWindow ? "1" : "0"));
    }
    void ShowFailure(const std::string& message, bool closeWindow) override
    {
        Add("ShowFailure " + message + (closeWindow ? " (close)" : ""));
    }

    std::size_t Count(const std::string& prefix) const
    {
        std::size_t n = 0;
        for (const std::string& c : Calls)
            if (c.rfind(prefix, 0) == 0)
                ++n;
        return n;
    }
    bool Has(const std::string& call) const
    {
        for (const std::string& c : Calls)
            if (c == call)
                return true;
        return false;
    }

private:
    void Add(std::string call)
    {
        Calls.push_back(call);
        if (OnCall)
            OnCall(call);
    }
};

// What a finished run left.
struct StepRun {
    std::vector<std::string> Calls;
    std::vector<std::uint32_t> ResultStates;
    std::string FailureNotice;  // the thread's, once it has ended
    std::string RetryNote;      // the thread's, once it has ended
    std::string FactorsNote;    // the thread's, once it has ended
};

// A currents run at one frequency: kept with its first source's input
// impedance, or stopped with its failure's short text and notice.
struct FirstSourceRun {
    bool kept = false;
    complexd z;                 // the first source's input impedance, where kept
    std::vector<complexd> all;  // every source's, in model order, where kept
    std::string caption;        // the failure's short text, where stopped
    std::string notice;         // the failure's notice, where stopped
    // The matrix was filled (its phase ran): a run from scratch, not one on
    // stored factors; the notes line of factors dropped.
    bool filled = false;
    std::string factorsNote;
};

class SolverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = AppSettings;
        CreateModelContainers();
        LinkModelContainers();
        ClearModel();
        ASSERT_TRUE(dir_.isValid());
        folder_ = dir_.path().toStdString();

        AppSettings.EnvironmentKind = 0;
        AppSettings.GroundZ = 0.0;
        AppSettings.FiniteSlab = 0;
        AppSettings.MediumEpsR = AppSettings.MediumMuR = 1.0;
        AppSettings.HostEpsR = AppSettings.HostMuR = 1.0;
        AppSettings.TakeLoads = AppSettings.TakeResistivity = AppSettings.TakeCoating = 1;
        AppSettings.NgfEnabled = 0;
        AppSettings.NgfReady = 0;
        AppSettings.IncidentWave = 0;
        AppSettings.SizeThreshold = 4000;
        AppSettings.FarFieldDistance = 1.0;
        AppSettings.FarFieldOrigin = {0.0, 0.0, 0.0};
        AppSettings.FarFieldOption = 0;
        AppSettings.PlotResults = 0;
        AppSettings.CalculateHfield = 0;
        AppSettings.CurrentsDone = AppSettings.FarFieldDone = 0;
        AppSettings.NearEDone = AppSettings.NearHDone = 0;
        SetFrequencies({3e8});
    }

    void TearDown() override
    {
        SolverResultFiles.CloseAll();
        ClearModel();
        ModelTransLineList->PortUnknowns = 0;
        ModelTransLineList->Lossy = 0;
        AppSettings = saved_;
    }

    static void ClearModel()
    {
        ModelTransLineList->Clear();
        ModelGNDConnectList->Clear();
        ModelConnectList->Clear();
        ModelWireList->Clear();
    }

    static void SetFrequencies(const std::vector<double>& f)
    {
        AppSettings.Frequencies = f;
        AppSettings.FrequencyCount = static_cast<std::uint16_t>(f.size());
        double top = 0.0;
        for (double x : f)
            top = std::max(top, x);
        AppSettings.MaxWaveNumber = MaxWaveNumberAt(AppSettings, top);
    }

    // A straight round wire appended to the model.
    static Wire* AddLinear(const V3& s, const V3& e, std::uint16_t n, double radius,
                           double coatingThickness = 0.0)
    {
        auto w = std::make_unique<Linear>();
        w->SetSectionAndMaterial(n, SectionKind::Circular, radius, 0.0, 0.0, 2.0, 1.0,
                                 coatingThickness);
        w->SetByTwoPoints(s[0], s[1], s[2], e[0], e[1], e[2], true);
        Wire* p = w.get();
        ModelWireList->Append(std::move(w));
        return p;
    }

    static WireSource* AddSource(Wire* w, std::uint16_t segment,
                                 std::int32_t kind = SourceKind::Voltage, double amplitude = 1.0,
                                 double phase = 0.0)
    {
        auto s = std::make_unique<WireSource>();
        s->Kind = kind;
        s->Amplitude = amplitude;
        s->Phase = phase;
        s->ImpedanceKind = LoadKind::ResistanceReactance;
        WireSource* p = s.get();
        w->SetSource(std::move(s), segment);
        return p;
    }

    static void AddLoad(Wire* w, std::uint16_t segment, std::int32_t kind, double r, double lcx)
    {
        auto l = std::make_unique<WireLoad>();
        l->Kind = kind;
        l->R = r;
        l->LCX = lcx;
        w->SetLoad(std::move(l), segment);
    }

    static V3 SegmentCentre(const Wire* w, std::uint16_t s)
    {
        double x, y, z, dx, dy, dz;
        w->PointTangentAt(w->T0 + (s + 1.0) * w->Step, x, y, z, dx, dy, dz);
        return {x, y, z};
    }

    // A lossless line (cable type 0) between two segment centres.
    static void AddLine(const V3& a, const V3& b, double z0, double length)
    {
        auto line = std::make_unique<TransLine>();
        line->Set(a, b, 1, 1, 0, z0, 1.0, length, 0.0, 0.0, 0.0, 0.0, complexd{}, complexd{});
        ModelTransLineList->Append(std::move(line));
    }

    // Opens the files a Run command opens for the step of `mode`.
    void OpenStepFiles(int mode)
    {
        switch (mode) {
        case 0:
            ASSERT_TRUE(SolverResultFiles.Create(ResultFile::Current, folder_));
            if (AppSettings.NgfReady) {
                ASSERT_TRUE(SolverResultFiles.OpenForReading(ResultFile::Ngf, folder_));
            } else if (AppSettings.NgfEnabled) {
                ASSERT_TRUE(SolverResultFiles.Create(ResultFile::Ngf, folder_));
            }
            break;
        case 1:
            ASSERT_TRUE(SolverResultFiles.OpenForReading(ResultFile::Current, folder_));
            ASSERT_TRUE(SolverResultFiles.Create(ResultFile::Ephi, folder_));
            ASSERT_TRUE(SolverResultFiles.Create(ResultFile::Etheta, folder_));
            ASSERT_TRUE(SolverResultFiles.Create(ResultFile::Poynting, folder_));
            break;
        default:
            ASSERT_TRUE(SolverResultFiles.OpenForReading(ResultFile::Current, folder_));
            ASSERT_TRUE(SolverResultFiles.Create(
                mode == 2 ? ResultFile::Efield : ResultFile::Hfield, folder_));
            break;
        }
    }

    // Runs the step of `mode` through the thread and waits for its end.
    // `coincidentWires`: the Run command's finding, handed to the step.
    StepRun RunStep(int mode, RecordingSink* sink = nullptr, RunChain chain = {},
                    bool openFiles = true, std::optional<bool> coincidentWires = std::nullopt,
                    std::uint64_t coincidentWorkBound = kCoincidentWorkBound)
    {
        RecordingSink own;
        if (sink == nullptr)
            sink = &own;
        if (openFiles)
            OpenStepFiles(mode);
        AppSettings.SimulationMode = mode;
        StepRun run;
        SolverRunOptions options;
        options.Sink = sink;
        options.Chain = chain;
        options.CoincidentWires = coincidentWires;
        options.CoincidentWorkBound = coincidentWorkBound;
        options.UpdateResultsState = [&run](std::uint32_t code) {
            run.ResultStates.push_back(code);
        };
        Thread_MatrixFilling thread(false, options);
        thread.WaitFor();
        run.Calls = sink->Calls;
        run.FailureNotice = thread.FailureNotice();
        run.RetryNote = thread.RetryNote();
        run.FactorsNote = thread.FactorsNote();
        return run;
    }

    std::filesystem::path FilePath(const char* name) const { return folder_ / name; }

    // Record `index` of a ComplexRecord file.
    std::vector<complexd> ReadRecord(const char* name, std::uint16_t index, std::uint16_t rows,
                                     std::uint16_t columns = 1) const
    {
        std::ifstream in(FilePath(name), std::ios::binary);
        platform::BinaryReader reader(in);
        std::vector<complexd> data(std::size_t{rows} * columns);
        EXPECT_TRUE(ReadComplexRecord(reader, index, rows, columns, data))
            << name << " record " << index;
        return data;
    }

    PowerRecord ReadPower(std::uint16_t index) const
    {
        std::ifstream in(FilePath(ResultFileName::Poynting), std::ios::binary);
        platform::BinaryReader reader(in);
        PowerRecord record;
        EXPECT_TRUE(ReadPowerRecord(reader, index, record));
        return record;
    }

    // The bytes of a result file; empty when it is missing.
    std::string FileText(const char* name) const
    {
        std::ifstream in(FilePath(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::uintmax_t FileSize(const char* name) const
    {
        return std::filesystem::file_size(FilePath(name));
    }

    // Unknowns of the model (wire bases, junctions, ground contacts).
    static std::uint16_t ModelUnknowns()
    {
        return static_cast<std::uint16_t>(ModelWireList->Total() + ModelConnectList->Count() +
                                          ModelGNDConnectList->Count());
    }

    // The first frequency's currents of a finished run (the wires' unknowns,
    // then the line ports'), where it kept them; where it stopped, none, and
    // `caption` the short text of the failure it showed. The result files
    // are closed after.
    std::optional<std::vector<complexd>> KeptCurrents(const StepRun& step,
                                                      std::string& caption) const
    {
        if (step.ResultStates.empty()) {
            const std::string prefix = "ShowFailure ";
            for (const std::string& call : step.Calls)
                if (call.rfind(prefix, 0) == 0)
                    caption = call.substr(prefix.size());
            SolverResultFiles.CloseAll();
            return std::nullopt;
        }
        std::vector<complexd> i = ReadRecord(
            ResultFileName::Current, 0,
            static_cast<std::uint16_t>(ModelUnknowns() + ModelTransLineList->PortUnknowns));
        SolverResultFiles.CloseAll();
        return i;
    }

    // Runs the currents step of the model in hand at f at the quadrature
    // `tolerance` (the setting is put back after it), the line network on
    // where the model has lines, and reads the first source's input
    // impedance.
    FirstSourceRun RunFirstSource(double f, double tolerance)
    {
        SetFrequencies({f});
        const double setup = AppSettings.QuadTolerance;
        AppSettings.QuadTolerance = tolerance;
        AppSettings.NgfEnabled = ModelTransLineList->Count() != 0 ? 1 : 0;
        AppSettings.NgfReady = 0;
        const FirstSourceRun out = RunFirstSourceAsSet(f);
        AppSettings.QuadTolerance = setup;
        return out;
    }

    // Runs the currents step of the model in hand at its one frequency f as
    // the settings stand (the stored factors used where they are ready) and
    // reads the first source's input impedance.
    FirstSourceRun RunFirstSourceAsSet(double f)
    {
        RecordingSink sink;
        const StepRun step = RunStep(0, &sink);
        FirstSourceRun out;
        out.notice = step.FailureNotice;
        out.factorsNote = step.FactorsNote;
        const std::string filling = "SetPhaseState " +
                                    std::to_string(ProcessingPhase::PhaseWireElements) + " " +
                                    std::to_string(PhaseState::Running);
        for (const std::string& call : step.Calls)
            out.filled = out.filled || call == filling;
        const std::optional<std::vector<complexd>> i = KeptCurrents(step, out.caption);
        if (!i)
            return out;
        out.kept = true;
        const std::uint16_t n = ModelUnknowns();
        // One impedance per source of the model, which InputImpedances writes.
        std::size_t sources = 0;
        for (const Wire* w = ModelWireList->Head(); w != nullptr; w = w->Next)
            for (const WireSource* s = w->Sources.get(); s != nullptr; s = s->Next.get())
                ++sources;
        std::vector<complexd> z(std::max<std::size_t>(sources, 1));
        InputImpedances(*ModelWireList, n, i->data(), f, z.data());
        out.z = z[0];
        out.all = std::move(z);
        return out;
    }

    QTemporaryDir dir_;
    std::filesystem::path folder_;

private:
    AppSettingsBlock saved_;
};

}  // namespace solvertest
