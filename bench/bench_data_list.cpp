// Opening the data list window on a far-field pattern of 50,000 and
// 1,000,000 directions: reading the result files, filling the grid and
// painting the window once. Counters: `points`, and `peak_rss_mb`, the growth
// of the process's peak resident memory during one opening (aim for a
// million points: under 1 s and under 200 MB).
#include "bench_qt.h"
#include "files/PlotBodies.h"
#include "files/ResultFiles.h"
#include "model/ModelContainers.h"
#include "platform/BinaryIO.h"
#include "results/TForm_DataList.h"
#include "results/ViewerHandOver.h"
#include "settings/AppSettings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

using benchsupport::Application;

// A field of /proc/self/status in kB (VmRSS, VmHWM), 0 when unreadable.
double StatusKilobytes(const std::string& field)
{
    // The file is opened anew on each call, since the kernel writes out the figures when they are
    // read.
    std::ifstream status("/proc/self/status");
    std::string line;
    // The name must start the line and be followed by its colon. For "VmRSS:   1234 kB" the text
    // after the colon goes to std::stod, which skips the blanks and stops at the unit, giving
    // 1234.0.
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stod(line.substr(field.size() + 1));
    return 0.0;
}

// Sets the peak resident memory back to the current one.
void ResetPeakMemory()
{
    // Writing 5 here makes Linux set VmHWM back to the current VmRSS. The stream is closed on
    // return, so the request has reached the kernel before the caller takes its next reading.
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// The far-field files of one frequency over phiCount x thetaCount directions.
void WriteFarFieldFiles(int phiCount, int thetaCount)
{
    // The settings hold angles in radians. Each stop is the last direction, not the end of the
    // full range: 1000 phi steps of 0.36 degrees stop at 359.64, so 360 does not repeat 0.
    const double deg = std::numbers::pi / 180.0;
    const double phiStep = 360.0 / phiCount;
    const double thetaStep = 180.0 / thetaCount;
    AppSettings.PhiStart = 0.0;
    AppSettings.PhiStep = phiStep * deg;
    AppSettings.PhiStop = (phiCount - 1) * phiStep * deg;
    AppSettings.ThetaStart = 0.0;
    AppSettings.ThetaStep = thetaStep * deg;
    AppSettings.ThetaStop = (thetaCount - 1) * thetaStep * deg;
    const auto rows = static_cast<std::uint16_t>(phiCount);
    const auto columns = static_cast<std::uint16_t>(thetaCount);
    // The product is formed in std::size_t; two 16-bit counts would otherwise be multiplied as
    // int, which 65535 x 65535 overflows.
    std::vector<complexd> eTheta(std::size_t{rows} * columns);
    std::vector<complexd> ePhi(eTheta.size());
    for (std::size_t n = 0; n < eTheta.size(); ++n) {
        eTheta[n] = {std::sin(0.001 * n), std::cos(0.002 * n)};
        ePhi[n] = {0.5 * std::cos(0.003 * n), -std::sin(0.001 * n)};
    }
    // Each call opens, fills and closes one file, so every result is complete on disk before the
    // window reads it.
    const auto write = [&](const char* name,
                           const std::function<void(platform::BinaryWriter&)>& f) {
        std::ofstream out(WorkFolderFile(name), std::ios::binary | std::ios::trunc);
        platform::BinaryWriter w(out);
        f(w);
    };
    // The caller must have set the frequency list and the work folder before this point.
    const double frequency = AppSettings.Frequencies[0];
    write(ResultFileName::Etheta, [&](platform::BinaryWriter& out) {
        WriteComplexRecord(out, rows, columns, frequency, eTheta);
    });
    write(ResultFileName::Ephi, [&](platform::BinaryWriter& out) {
        WriteComplexRecord(out, rows, columns, frequency, ePhi);
    });
    write(ResultFileName::Poynting,
          [&](platform::BinaryWriter& out) { WritePowerRecord(out, PowerRecord{}); });
}

void BM_DataListFarFieldPattern(benchmark::State& state)
{
    Application();
    const int phiCount = static_cast<int>(state.range(0));
    const int thetaCount = static_cast<int>(state.range(1));
    QTemporaryDir work;
    CopySettingText(AppSettings.WorkFolder, QFile::encodeName(work.path()).toStdString());
    AppSettings.Frequencies = {100e6};
    AppSettings.FrequencyCount = 1;
    AppSettings.FrequencyMode = 0;
    AppSettings.FrequencyUnitFactor = 1e-6;
    CopySettingText(AppSettings.FrequencyUnitText, "MHz");
    AppSettings.SetInputPowerOn = 0;
    AppSettings.SignificantDigits = 6;
    WriteFarFieldFiles(phiCount, thetaCount);
    // The counts are worked out again from start, step and stop, where rounding could gain or lose
    // a direction. A mismatch ends the run before anything is timed.
    if (FarFieldPhiCount() != phiCount || FarFieldThetaCount() != thetaCount) {
        state.SkipWithError("the far-field grid of the settings does not match the files");
        return;
    }

    // The window is built once, outside the loop, so its construction is not part of the measured
    // opening.
    TForm_DataList window;
    double peakGrowth = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        // Drop the previous round's grid and let pending events run while the clock is stopped;
        // otherwise the old list would count in the new baseline.
        window.hide();
        window.StringGrid->SetSource(0, 0, {});
        QApplication::processEvents();
        ResetPeakMemory();
        // Read after the reset, so that the later peak and this baseline belong to the same
        // opening.
        const double before = StatusKilobytes("VmRSS");
        state.ResumeTiming();

        if (!window.ListFarFieldPattern()) {
            state.SkipWithError("the list could not be made");
            return;
        }
        window.show();
        // show() alone may leave painting to the event loop; repaint() and the event pass bring it
        // inside the timed part.
        window.repaint();
        QApplication::processEvents();

        state.PauseTiming();
        // The largest growth of the rounds is kept, in kB; dividing by 1024 below gives the
        // reported figure.
        peakGrowth = std::max(peakGrowth, StatusKilobytes("VmHWM") - before);
        state.ResumeTiming();
    }
    window.hide();
    state.counters["points"] = static_cast<double>(phiCount) * thetaCount;
    state.counters["peak_rss_mb"] = peakGrowth / 1024.0;
}
// 250 x 200 gives the 50,000 points and 1000 x 1000 the million.
BENCHMARK(BM_DataListFarFieldPattern)
    ->Args({250, 200})
    ->Args({1000, 1000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
