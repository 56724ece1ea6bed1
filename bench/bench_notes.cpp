// Open, Save and Open of a project whose notes file is one long line (1 and
// 17 MiB; the file's bound is 16 MiB, so the 17 MiB line opens as its last
// 16 MiB), through the commands of a main window that shows: the panel
// lays out what it shows. Counter `peak_rss_mb`: the program's peak
// resident size after the run (the largest argument last).
#include "app/TForm_Main.h"
#include "bench_model.h"
#include "bench_qt.h"
#include "model/ModelContainers.h"
#include "platform/Dialogs.h"
#include "settings/AppSettings.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include <sys/resource.h>

namespace {

void Trigger(TForm_Main& w, const char* action)
{
    w.findChild<QAction*>(QString::fromLatin1(action))->trigger();
    QCoreApplication::processEvents();
}

void BM_NotesOfOneLongLine(benchmark::State& state)
{
    benchsupport::Application();
    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    CreateModelContainers();
    {
        platform::ScriptedDialogResponder dialogs;
        platform::ScopedDialogResponder dialogsGuard{dialogs};
        auto window = std::make_unique<TForm_Main>();
        window->show();
        benchsupport::AddDipole({0, 0, -0.25}, {0, 0, 0.25}, 11, 0.001);
        const QString project = QDir(folder.path()).filePath(QStringLiteral("Long.emm"));
        dialogs.QueueFile(project);
        Trigger(*window, "SaveAs1");
        QByteArray line(static_cast<qsizetype>(state.range(0)) << 20, 'n');
        for (qsizetype i = 7; i < line.size(); i += 8)
            line[i] = ' ';
        QFile notes(QDir(folder.path()).filePath(QStringLiteral("Long.txt")));
        if (!notes.open(QIODevice::WriteOnly) || notes.write(line + "\r\n") != line.size() + 2) {
            state.SkipWithError("cannot write the notes file");
            return;
        }
        notes.close();
        line.clear();

        for (auto _ : state) {
            AppSettings.ProjectModified = 0;
            dialogs.QueueFile(project);
            Trigger(*window, "Open1");
            Trigger(*window, "Save1");
            AppSettings.ProjectModified = 0;
            dialogs.QueueFile(project);
            Trigger(*window, "Open1");
        }
        if (!dialogs.shown.empty())
            state.SkipWithError(dialogs.shown.front().text.toStdString().c_str());
    }
    ReleaseModelContainers();
    QDir::setCurrent(previous);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

BENCHMARK(BM_NotesOfOneLongLine)
    ->Arg(1)
    ->Arg(17)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
