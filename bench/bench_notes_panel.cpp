// The notes panel (a window of 1280 x 720, as the main window's at that
// screen) on one notes line of 10,000,000 or 30,000,000 characters (words
// of seven letters), wrapped and not: Open (the lines given, the top of
// the notes painted), Ctrl+End to the line's end, a character typed there
// and Ctrl+Home back. The same steps on a plain editor holding the line in
// one block, for comparison. Arguments: millions of characters, 1 for the
// plain editor, 1 for wrapped. Counters: `step_mb`, the largest growth of
// the program's resident size during the step measured over its size when
// the step began (Linux: the peak is reset through /proc/self/clear_refs;
// where it cannot be, the peak of the program so far), and `peak_rss_mb`,
// the program's peak resident size after the run.
#include "bench_qt.h"
#include "widgets/NotesPanel.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include <QFile>

#include <algorithm>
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

struct Setting {
    qsizetype chars = 0;
    bool plain = false;
    bool wrapped = true;
};

Setting SettingOf(const benchmark::State& state)
{
    return {static_cast<qsizetype>(state.range(0)) * 1'000'000, state.range(1) != 0,
            state.range(2) != 0};
}

// The line of each length, made once.
const QString& Line(qsizetype chars)
{
    static QString line;
    if (line.size() != chars)
        line = LongLine(chars);
    return line;
}

std::unique_ptr<QPlainTextEdit> Editor(const Setting& setting)
{
    std::unique_ptr<QPlainTextEdit> editor = setting.plain
                                                 ? std::make_unique<QPlainTextEdit>()
                                                 : std::make_unique<notespanel::NotesEdit>();
    editor->resize(1280, 720);
    editor->setLineWrapMode(setting.wrapped ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    editor->show();
    editor->setFocus();
    QCoreApplication::processEvents();
    return editor;
}

// The view painted and the events handled, as after a step in the program.
void Settle(QPlainTextEdit& editor)
{
    editor.viewport()->repaint();
    QCoreApplication::processEvents();
}

// The lines given and the view painted.
void Show(QPlainTextEdit& editor, const Setting& setting)
{
    if (setting.plain)
        editor.setPlainText(Line(setting.chars));
    else
        notespanel::ShowLines(editor, {Line(setting.chars)});
    Settle(editor);
}

// A key pressed and let go, as typed, and the view painted.
void Key(QPlainTextEdit& editor, Qt::Key key, Qt::KeyboardModifiers modifiers,
         const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(&editor, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(&editor, &release);
    Settle(editor);
}

// A field of /proc/self/status in kB (0 where there is none).
double StatusKb(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').front().toDouble();
    }
    return 0;
}

// The growth of the resident size from its construction to its peak since.
class StepMemory {
public:
    StepMemory()
    {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");  // the peak starts again from the size now
        start_ = StatusKb("VmRSS");
    }
    double GrowthMb() const { return std::max(0.0, StatusKb("VmHWM") - start_) / 1024.0; }

private:
    double start_ = 0;
};

void Counters(benchmark::State& state, double stepMb)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["step_mb"] = stepMb;
}

// A step timed on a new editor, after the steps `before` untimed.
template <class Before, class Step>
void Timed(benchmark::State& state, Before before, Step step)
{
    benchsupport::Application();
    const Setting setting = SettingOf(state);
    Line(setting.chars);
    double stepMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto editor = Editor(setting);
        before(*editor, setting);
        const StepMemory memory;
        state.ResumeTiming();
        step(*editor, setting);
        state.PauseTiming();
        stepMb = std::max(stepMb, memory.GrowthMb());
        editor.reset();
        state.ResumeTiming();
    }
    Counters(state, stepMb);
}

void BM_NotesPanelOpensALongLine(benchmark::State& state)
{
    Timed(
        state, [](QPlainTextEdit&, const Setting&) {}, Show);
}

void BM_NotesPanelCtrlEndOnALongLine(benchmark::State& state)
{
    Timed(state, Show, [](QPlainTextEdit& editor, const Setting&) {
        Key(editor, Qt::Key_End, Qt::ControlModifier);
    });
}

void BM_NotesPanelCtrlHomeFromALongLinesEnd(benchmark::State& state)
{
    Timed(
        state,
        [](QPlainTextEdit& editor, const Setting& setting) {
            Show(editor, setting);
            Key(editor, Qt::Key_End, Qt::ControlModifier);
        },
        [](QPlainTextEdit& editor, const Setting&) {
            Key(editor, Qt::Key_Home, Qt::ControlModifier);
        });
}

// One character an iteration, typed at the line's end, the view painted
// after each as when typing.
void BM_NotesPanelTypesAtALongLinesEnd(benchmark::State& state)
{
    benchsupport::Application();
    const Setting setting = SettingOf(state);
    auto editor = Editor(setting);
    Show(*editor, setting);
    Key(*editor, Qt::Key_End, Qt::ControlModifier);
    const StepMemory memory;
    for (auto _ : state)
        Key(*editor, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    Counters(state, memory.GrowthMb());
}

// Millions of characters, plain editor, wrapped.
void Settings(benchmark::internal::Benchmark* bench)
{
    bench->ArgNames({"mchars", "plain", "wrapped"});
    for (int wrapped : {1, 0})
        for (int chars : {10, 30})
            for (int plain : {0, 1})
                bench->Args({chars, plain, wrapped});
    bench->Unit(benchmark::kMillisecond)->Iterations(1);
}

// The panel types 100 characters, a plain editor (seconds a character on
// such a line) three.
void TypingSettings(benchmark::internal::Benchmark* bench, int plain)
{
    bench->ArgNames({"mchars", "plain", "wrapped"});
    for (int wrapped : {1, 0})
        for (int chars : {10, 30})
            bench->Args({chars, plain, wrapped});
    bench->Unit(benchmark::kMillisecond)->Iterations(plain != 0 ? 3 : 100);
}

}  // namespace

BENCHMARK(BM_NotesPanelOpensALongLine)->Apply(Settings);
BENCHMARK(BM_NotesPanelCtrlEndOnALongLine)->Apply(Settings);
BENCHMARK(BM_NotesPanelCtrlHomeFromALongLinesEnd)->Apply(Settings);
BENCHMARK(BM_NotesPanelTypesAtALongLinesEnd)->Apply([](benchmark::internal::Benchmark* bench) {
    TypingSettings(bench, 0);
});
BENCHMARK(BM_NotesPanelTypesAtALongLinesEnd)->Apply([](benchmark::internal::Benchmark* bench) {
    TypingSettings(bench, 1);
});
