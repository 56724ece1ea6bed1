// The notes panel wrapped, as the main window shows it, on one notes line
// of 10,000,000 characters (words of seven letters): showing its top (the
// lines given, the view painted), Ctrl+End to its end, and a character
// typed there. The same steps on a plain editor holding the line in one
// block, for comparison. Counter `peak_rss_mb`: the program's peak
// resident size after the run (run one benchmark a process to read it per
// step).
#include "bench_qt.h"
#include "widgets/NotesPanel.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include <memory>

#include <sys/resource.h>

namespace {

QString LongLine(qsizetype n)
{
    QString line(n, u'n');
    for (qsizetype i = 7; i < n; i += 8)
        line[i] = u' ';
    return line;
}

std::unique_ptr<QPlainTextEdit> Editor(bool plain)
{
    std::unique_ptr<QPlainTextEdit> editor =
        plain ? std::make_unique<QPlainTextEdit>() : std::make_unique<notespanel::NotesEdit>();
    editor->resize(640, 480);
    editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    editor->show();
    QCoreApplication::processEvents();
    return editor;
}

// The lines given and the view painted.
void Show(QPlainTextEdit& editor, bool plain, const QString& line)
{
    if (plain)
        editor.setPlainText(line);
    else
        notespanel::ShowLines(editor, {line});
    editor.viewport()->repaint();
    QCoreApplication::processEvents();
}

// A key pressed and let go, as typed.
void Key(QPlainTextEdit& editor, Qt::Key key, Qt::KeyboardModifiers modifiers,
         const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(&editor, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(&editor, &release);
}

void PeakMemory(benchmark::State& state)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Arg: 1 for the plain editor.
void BM_NotesPanelShowsTheTopOfALongLine(benchmark::State& state)
{
    benchsupport::Application();
    const bool plain = state.range(0) != 0;
    const QString line = LongLine(10'000'000);
    for (auto _ : state) {
        state.PauseTiming();
        auto editor = Editor(plain);
        state.ResumeTiming();
        Show(*editor, plain, line);
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
    PeakMemory(state);
}

void BM_NotesPanelCtrlEndOnALongLine(benchmark::State& state)
{
    benchsupport::Application();
    const bool plain = state.range(0) != 0;
    const QString line = LongLine(10'000'000);
    for (auto _ : state) {
        state.PauseTiming();
        auto editor = Editor(plain);
        Show(*editor, plain, line);
        state.ResumeTiming();
        Key(*editor, Qt::Key_End, Qt::ControlModifier);
        editor->viewport()->repaint();
        QCoreApplication::processEvents();
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
    PeakMemory(state);
}

void BM_NotesPanelTypesAtTheEndOfALongLine(benchmark::State& state)
{
    benchsupport::Application();
    const bool plain = state.range(0) != 0;
    const QString line = LongLine(10'000'000);
    auto editor = Editor(plain);
    Show(*editor, plain, line);
    Key(*editor, Qt::Key_End, Qt::ControlModifier);
    editor->viewport()->repaint();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        Key(*editor, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        editor->viewport()->repaint();
        QCoreApplication::processEvents();
    }
    PeakMemory(state);
}

}  // namespace

BENCHMARK(BM_NotesPanelShowsTheTopOfALongLine)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_NotesPanelCtrlEndOnALongLine)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_NotesPanelTypesAtTheEndOfALongLine)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
