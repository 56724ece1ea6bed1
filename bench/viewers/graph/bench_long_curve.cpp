// The XY chart viewer with long curves: a plot of 4,096 to 65,535 points
// loaded, composed and drawn (one picture of the window), as a user opening
// it waits for.
#include "files/FileTag.h"
#include "platform/BinaryIO.h"
#include "viewers/graph/PlotState.h"
#include "viewers/graph/TForm_Plot.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

// A plot file of the complex-curve kind 1 with n points along x.
std::string LongCurve(std::uint16_t n)
{
    std::ostringstream s;
    platform::BinaryWriter out(s);
    WritePlotHeader(out, 1);
    out.U16(n);
    for (std::uint16_t i = 0; i < n; ++i) {
        out.F64(0.001 * i);
        out.ComplexD(complexd(std::sin(0.01 * i), std::cos(0.013 * i)));
    }
    out.I32(2);
    out.I32(3);
    return s.str();
}

void BM_ShowLongCurve(benchmark::State& state)
{
    const std::string bytes = LongCurve(static_cast<std::uint16_t>(state.range(0)));
    InitializePlotUnit();
    {
        TForm_Plot window;
        window.resize(900, 600);
        window.show();
        for (auto _ : state) {
            std::istringstream in(bytes);
            platform::BinaryReader reader(in);
            window.LoadPlotData(reader);
            window.DrawPlot();
            benchmark::DoNotOptimize(window.grab());
        }
    }
    FinalizePlotUnit();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_ShowLongCurve)->Arg(4096)->Arg(32768)->Arg(65535)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
