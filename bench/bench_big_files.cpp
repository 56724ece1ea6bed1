// Readers fed with big valid files: the wire file, the DXF, MM and EZ tables
// and a whole project opened by the main window. Each must cost in
// proportion to its input (the whole read well under a second at the
// model's limits), not in proportion to the square of its wires.
#include "app/TForm_Main.h"
#include "exchange/WireTables.h"
#include "files/ProjectSettingsFile.h"
#include "files/WireFile.h"
#include "model/Connections.h"
#include "model/Linear.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/WireList.h"
#include "platform/BinaryIO.h"
#include "platform/Dialogs.h"
#include "settings/AppSettings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <sstream>
#include <string>

namespace {

// `n` one-segment wires in a chain along x, wire i from (i, 0, 0) to
// (i + 1, 0, 0): the model a NEC deck of n one-segment GW cards gives.
void FillChain(WireList& wires, int n)
{
    WireList::Batch batch(wires);
    for (int i = 0; i < n; ++i) {
        auto w = std::make_unique<Linear>();
        w->SetSectionAndMaterial(1, SectionKind::Circular, 0.001, 0.0, 0.0, 1.0, 1.0, 0.0);
        w->SetByTwoPoints(i, 0, 0, i + 1, 0, 0, true);
        batch.Append(std::move(w));
    }
}

std::string ChainWireFile(int n)
{
    ConnectList connections;
    WireList wires;
    wires.SetConnectList(&connections);
    TransLineList lines;
    FillChain(wires, n);
    std::ostringstream out;
    platform::BinaryWriter writer(out);
    WriteWireFile(writer, wires, lines, true);
    return out.str();
}

std::string Number(int i) { return std::to_string(i); }

// The tables of the same chain, as the reproducer script writes them.
std::string DxfLines(int n)
{
    std::string s = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < n; ++i)
        s += "0\nLINE\n8\n0\n10\n" + Number(i) + "\n20\n0\n30\n0\n11\n" + Number(i + 1) +
             "\n21\n0\n31\n0\n";
    return s + "0\nENDSEC\n0\nEOF\n";
}

std::string MmLines(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += Number(i) + " 0 0 " + Number(i + 1) + " 0 0 0.001 1\r\n";
    return s;
}

std::string EzRecords(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) {
        std::string r(104, ' ');
        r.replace(0, 5, "W  1 ");
        for (std::size_t at : {13, 21, 29, 46, 54, 62})
            r[at] = '0';
        const std::string a = Number(i), b = Number(i + 1);
        r.replace(13, a.size(), a);
        r.replace(46, b.size(), b);
        r.replace(70, 5, "0.002");
        r[82] = '1';
        r[89] = '1';
        r[96] = '0';
        s += r + "\r\n";
    }
    return s;
}

void ReportModel(benchmark::State& state, const WireList& wires, const ConnectList& connections)
{
    state.counters["segments"] = wires.Total();
    state.counters["junctions"] = connections.Count();
}

void BM_ReadWireFile(benchmark::State& state)
{
    SetDefaultSettings(AppSettings);
    const std::string file = ChainWireFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ConnectList connections;
        WireList wires;
        wires.SetConnectList(&connections);
        TransLineList lines;
        std::istringstream in(file);
        platform::BinaryReader reader(in);
        if (!ReadWireFile(reader, wires, lines))
            state.SkipWithError("the wire file was refused");
        ReportModel(state, wires, connections);
    }
}
BENCHMARK(BM_ReadWireFile)->Arg(16000)->Arg(32767)->Unit(benchmark::kMillisecond);

// Runs a table import into an empty model; the boxes are answered by script.
template <class Import>
void ImportTable(benchmark::State& state, const std::string& text, Import import)
{
    SetDefaultSettings(AppSettings);
    // Every DXF line of a metre gets the automatic count: one segment.
    AppSettings.MaxWaveNumber = 0.0;
    platform::ScriptedDialogResponder dialogs;
    platform::ScopedDialogResponder guard(dialogs);
    for (auto _ : state) {
        ConnectList connections;
        WireList wires;
        wires.SetConnectList(&connections);
        std::istringstream in(text);
        std::uint8_t added = 0;
        import(in, wires, added);
        if (!added || !dialogs.shown.empty())
            state.SkipWithError("the table was not read cleanly");
        ReportModel(state, wires, connections);
    }
}

void BM_DxfImport(benchmark::State& state)
{
    ImportTable(state, DxfLines(static_cast<int>(state.range(0))), ImportDxfFile);
}
BENCHMARK(BM_DxfImport)->Arg(16000)->Arg(65000)->Unit(benchmark::kMillisecond);

void BM_MmImport(benchmark::State& state)
{
    ImportTable(state, MmLines(static_cast<int>(state.range(0))),
                [](std::istream& in, WireList& wires, std::uint8_t& added) {
                    ImportTextWires(in, wires, 1.0, 1.0, added);
                });
}
BENCHMARK(BM_MmImport)->Arg(16000)->Arg(65000)->Unit(benchmark::kMillisecond);

void BM_EzImport(benchmark::State& state)
{
    ImportTable(state, EzRecords(static_cast<int>(state.range(0))),
                [](std::istream& in, WireList& wires, std::uint8_t& added) {
                    ImportDataWires(in, wires, 1.0, 1.0, added);
                });
}
BENCHMARK(BM_EzImport)->Arg(16000)->Arg(65000)->Unit(benchmark::kMillisecond);

// The application object the main window needs, made once, off screen.
void EnsureApplication()
{
    if (QApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "velmor_bench";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}

// File Open of a project of `n` chained one-segment wires with the main
// window, as the user runs it from the recent-projects list.
void BM_OpenProject(benchmark::State& state)
{
    EnsureApplication();
    SetDefaultSettings(AppSettings);
    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    CopySettingText(AppSettings.WorkFolder, QFile::encodeName(folder.path()).toStdString());
    CreateModelContainers();
    {
        platform::ScriptedDialogResponder dialogs;
        platform::ScopedDialogResponder guard(dialogs);
        const QString path = QDir(folder.path()).filePath(QStringLiteral("Chain.emm"));
        {
            ConnectList connections;
            WireList wires;
            wires.SetConnectList(&connections);
            TransLineList lines;
            FillChain(wires, static_cast<int>(state.range(0)));
            const QString wireFile = QDir(folder.path()).filePath(QStringLiteral("Chain.wre"));
            if (!SaveWireFile(QFile::encodeName(wireFile).toStdString(), wires, lines, true) ||
                !SaveProjectSettingsFile(QFile::encodeName(path).toStdString(), AppSettings))
                state.SkipWithError("the project could not be written");
        }

        TForm_Main window;
        for (auto _ : state) {
            window.LoadProject(path);
            ReportModel(state, *ModelWireList, *ModelConnectList);
        }
        if (!dialogs.shown.empty() || ModelWireList->Total() != state.range(0))
            state.SkipWithError("the project did not open cleanly");
    }
    ReleaseModelContainers();
    QDir::setCurrent(previous);
}
BENCHMARK(BM_OpenProject)->Arg(32767)->Unit(benchmark::kMillisecond);

}  // namespace
