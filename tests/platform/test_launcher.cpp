// The started suite programs are remembered by process id, and only those
// are ended, in the order asked.
#include "platform/Launcher.h"

#include "platform/ApplicationStart.h"
#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

using namespace platform;

namespace {

// Whether a process of that id still runs (a zombie has ended).
bool Running(qint64 processId)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(processId));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray record = stat.readAll();
    const qsizetype close = record.lastIndexOf(')');
    return close >= 0 && record.mid(close + 2, 1) != "Z";
}

bool EndsWithin(qint64 processId, int milliseconds)
{
    for (int waited = 0; waited < milliseconds; waited += 20) {
        if (!Running(processId))
            return true;
        QThread::msleep(20);
    }
    return !Running(processId);
}

TEST(StartedPrograms, OnlyThoseStartedHereEndInTheOrderAsked)
{
    RecordingLaunchResponder r;
    ScopedLaunchResponder guard(r);
    const qint64 graph = StartSuiteProgram("vl_graph", "/tmp/work");
    const qint64 lobes1 = StartSuiteProgram("vl_lobes", "/tmp/work");
    const qint64 lobes2 = StartSuiteProgram("vl_lobes", "/tmp/work");
    r.result = false;  // a failed start is not remembered
    EXPECT_EQ(StartSuiteProgram("vl_radial", "/tmp/work"), 0);
    EXPECT_EQ(StartSuiteProgram("../vl_radial", "/tmp/work"), 0);
    EXPECT_EQ(graph, 1000);
    EXPECT_EQ(StartedSuitePrograms("vl_lobes"), (std::vector<qint64>{lobes1, lobes2}));
    EXPECT_TRUE(StartedSuitePrograms("vl_radial").empty());

    for (const char* name : {"vl_lobes", "vl_radial", "vl_impchart", "vl_graph"})
        EndStartedSuitePrograms(name);
    ASSERT_EQ(r.ended.size(), 3u);
    EXPECT_EQ(r.ended[0].processId, lobes1);
    EXPECT_EQ(r.ended[1].processId, lobes2);
    EXPECT_EQ(r.ended[2].processId, graph);
    EXPECT_EQ(r.ended[2].program, QDir(ExecutableFolder()).filePath("vl_graph"));
    // Ended programs are forgotten: asking again ends nothing more.
    EndStartedSuitePrograms("vl_lobes");
    EXPECT_EQ(r.ended.size(), 3u);
    EXPECT_TRUE(StartedSuitePrograms("vl_lobes").empty());
}

TEST(StartedPrograms, AScriptedResponderTakesItsMadeUpIdsAlongWhenItGoes)
{
    RecordingLaunchResponder outer;
    ScopedLaunchResponder outerGuard(outer);
    const qint64 kept = StartSuiteProgram("vl_graph", "/tmp/work");
    {
        RecordingLaunchResponder inner;
        inner.nextProcessId = 5000;
        ScopedLaunchResponder innerGuard(inner);
        StartSuiteProgram("vl_graph", "/tmp/work");
        StartSuiteProgram("vl_radial", "/tmp/work");
        EXPECT_EQ(StartedSuitePrograms("vl_graph"), (std::vector<qint64>{kept, 5000}));
    }
    // The ids the inner responder made up are forgotten, so ending the
    // programs later cannot reach a process that happens to carry them.
    EXPECT_EQ(StartedSuitePrograms("vl_graph"), (std::vector<qint64>{kept}));
    EXPECT_TRUE(StartedSuitePrograms("vl_radial").empty());
    EndStartedSuitePrograms("vl_graph");
    ASSERT_EQ(outer.ended.size(), 1u);
    EXPECT_EQ(outer.ended[0].processId, kept);
}

class RealProcesses : public ::testing::Test {
protected:
    void SetUp() override
    {
        sleep_ = QStandardPaths::findExecutable(QStringLiteral("sleep"));
        if (sleep_.isEmpty())
            GTEST_SKIP() << "no sleep program";
        ASSERT_TRUE(folder_.isValid());
    }
    void TearDown() override
    {
        for (qint64 id : cleanUp_)
            ::kill(static_cast<pid_t>(id), SIGKILL);
        for (pid_t child : children_)
            ::waitpid(child, nullptr, 0);
    }
    qint64 Start()
    {
        const qint64 id = launcher_.StartProgram(sleep_, {QStringLiteral("30")}, folder_.path());
        if (id > 0)
            cleanUp_.push_back(id);
        return id;
    }
    // A process of the same program that the launcher did not start.
    qint64 StartElsewhere()
    {
        const QByteArray path = QFile::encodeName(sleep_);
        char arg0[] = "sleep";
        char arg1[] = "30";
        char* argv[] = {arg0, arg1, nullptr};
        pid_t child = 0;
        if (posix_spawn(&child, path.constData(), nullptr, nullptr, argv, environ) != 0)
            return 0;
        children_.push_back(child);
        cleanUp_.push_back(child);
        return child;
    }

    QString sleep_;
    QtLaunchResponder launcher_;

private:
    QTemporaryDir folder_;
    std::vector<qint64> cleanUp_;
    std::vector<pid_t> children_;
};

TEST_F(RealProcesses, EndProgramEndsTheStartedProcessOnly)
{
    const qint64 first = Start();
    const qint64 second = Start();
    const qint64 other = StartElsewhere();
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    ASSERT_GT(other, 0);
    ASSERT_TRUE(Running(first));

    launcher_.EndProgram(sleep_, first);
    EXPECT_TRUE(EndsWithin(first, 2000));
    EXPECT_TRUE(Running(second));
    // Same program, not started through the launcher: left alone.
    launcher_.EndProgram(sleep_, other);
    QThread::msleep(100);
    EXPECT_TRUE(Running(other));
    // The id of a started process that now runs another program: left alone.
    launcher_.EndProgram(QStringLiteral("/bin/true"), second);
    QThread::msleep(100);
    EXPECT_TRUE(Running(second));
}

// Whether the started child has ended and been waited for (by the
// launcher, through the event loop) within a minute: no zombie is left.
bool WaitedForWithinAMinute(qint64 processId)
{
    for (int k = 0; k < 3000; ++k) {
        QCoreApplication::processEvents();
        if (!QFile::exists(QStringLiteral("/proc/%1").arg(processId)))
            return true;
        QThread::msleep(20);
    }
    return false;
}

// The watch of the started child `processId` that the application object
// holds (a notifier on the child's process descriptor, whose fdinfo names
// the process), or null.
QSocketNotifier* WatchOf(qint64 processId)
{
    for (QSocketNotifier* watch :
         QCoreApplication::instance()->findChildren<QSocketNotifier*>(Qt::FindDirectChildrenOnly)) {
        QFile info(QStringLiteral("/proc/self/fdinfo/%1").arg(watch->socket()));
        if (!info.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : info.readAll().split('\n'))
            if (line.simplified() == "Pid: " + QByteArray::number(processId))
                return watch;
    }
    return nullptr;
}

// Whether descriptor `number` is a process descriptor of this process.
bool ProcessDescriptorOpen(qintptr number)
{
    char target[64] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(number);
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    return length > 0 && std::string_view(target, static_cast<std::size_t>(length)) ==
                             std::string_view("anon_inode:[pidfd]");
}

// The watch of a started child (its process descriptor's notifier) goes
// with the child once it has ended, or with the application object when
// the program ends first: nothing of it is left, its descriptor closed.
TEST_F(RealProcesses, TheWatchOfAChildGoesWithItOrWithTheApplication)
{
    const qint64 ends = Start();
    ASSERT_GT(ends, 0);
    QSocketNotifier* watch = WatchOf(ends);
    ASSERT_NE(watch, nullptr) << "the application holds the watch";
    QPointer<QSocketNotifier> watched(watch);
    const qintptr descriptor = watch->socket();
    ::kill(static_cast<pid_t>(ends), SIGKILL);
    ASSERT_TRUE(WaitedForWithinAMinute(ends));
    // Another child's watch may have waited for this one first: its own
    // watch then goes at its next turn of the event loop.
    for (int k = 0; k < 3000 && !watched.isNull(); ++k) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!watched.isNull())
            QThread::msleep(20);
    }
    EXPECT_TRUE(watched.isNull()) << "gone with its child";
    EXPECT_FALSE(ProcessDescriptorOpen(descriptor));

    // A child that outlives the program: the application's end deletes its
    // children, the watch among them, which closes its descriptor.
    const qint64 runs = Start();
    ASSERT_GT(runs, 0);
    QSocketNotifier* held = WatchOf(runs);
    ASSERT_NE(held, nullptr);
    const qintptr heldDescriptor = held->socket();
    ASSERT_TRUE(ProcessDescriptorOpen(heldDescriptor));
    delete held;
    EXPECT_FALSE(ProcessDescriptorOpen(heldDescriptor));
    EXPECT_TRUE(Running(runs));
}

// The program runs in the folder given, with the arguments as given (no
// shell sees them), standard input, output and error on /dev/null, in a
// session of its own; once it ends it is waited for.
TEST_F(RealProcesses, StartsTheProgramInItsFolderWithItsArgumentsAsTheyAre)
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sh"));
    if (shell.isEmpty())
        GTEST_SKIP() << "no sh program";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The shell is the program here: it writes what it was given.
    const QString script = QStringLiteral(
        "fds=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2); "
        "{ pwd; for a in \"$@\"; do printf '<%s>\\n' \"$a\"; done; echo \"$fds\"; "
        "set -- $(cat /proc/$$/stat); [ \"$6\" = $$ ] && echo session; } > seen.tmp; "
        "mv seen.tmp seen.txt");
    const QStringList arguments = {QStringLiteral("-c"),           script,
                                   QStringLiteral("sh"),           QStringLiteral("a  b"),
                                   QStringLiteral("$(touch bad)"), QStringLiteral("*"),
                                   QStringLiteral(";x'\"")};
    const qint64 child = launcher_.StartProgram(shell, arguments, folder.path());
    ASSERT_GT(child, 0);
    const QString seen = QDir(folder.path()).filePath(QStringLiteral("seen.txt"));
    ASSERT_TRUE(WaitedForWithinAMinute(child));
    QFile file(seen);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(),
              QFile::encodeName(QDir(folder.path()).canonicalPath()).toStdString() +
                  "\n<a  b>\n<$(touch bad)>\n<*>\n<;x'\">\n"
                  "/dev/null\n/dev/null\n/dev/null\nsession\n");
    EXPECT_FALSE(QFile::exists(QDir(folder.path()).filePath(QStringLiteral("bad"))));
}

// A program of the suite's own (next to the running executable, by its
// name) that ended because the system refused Qt a thread at its start (its
// status says so; its stderr went nowhere) is named in a box; any other end
// is the program's own concern, and so is any other program's status 75 (a
// desktop calculator or opener means something else by it).
TEST_F(RealProcesses, AProgramOfTheSuiteRefusedAThreadAtItsStartIsNamedInABox)
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sh"));
    if (shell.isEmpty())
        GTEST_SKIP() << "no sh program";
    // A stand-in for vl_radial in a folder of its own taken as the suite's
    // (the build folder may be read-only), which ends with the status its
    // work folder holds.
    QTemporaryDir programs;
    ASSERT_TRUE(programs.isValid());
    ScopedExecutableFolder suiteFolder(programs.path());
    const QString own = SuiteProgramPath(QStringLiteral("vl_radial"));
    ASSERT_EQ(own, QDir(programs.path()).filePath(QStringLiteral("vl_radial")));
    {
        QFile script(own);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexit $(cat status)\n");
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString box =
        QStringLiteral("\"vl_radial\" could not start: the system refused it a thread (a limit on "
                       "processes or memory).");
    struct Case {
        bool suite;  // the suite's vl_radial, or sh
        int status;
        QStringList boxes;
    };
    const Case cases[] = {
        {true, kThreadRefusedStatus, {box}},
        {true, kThreadRefusedStatus - 1, {}},
        {true, 1, {}},
        {true, 0, {}},
        {false, kThreadRefusedStatus, {}},
        {false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.suite ? "vl_radial " : "sh ") << c.status);
        ScriptedDialogResponder boxes;
        ScopedDialogResponder guard(boxes);
        QFile status(QDir(folder.path()).filePath(QStringLiteral("status")));
        ASSERT_TRUE(status.open(QIODevice::WriteOnly));
        status.write(QByteArray::number(c.status));
        status.close();
        const qint64 child =
            c.suite ? launcher_.StartProgram(own, {}, folder.path())
                    : launcher_.StartProgram(
                          shell, {QStringLiteral("-c"), QStringLiteral("exit %1").arg(c.status)},
                          QString());
        ASSERT_GT(child, 0);
        ASSERT_TRUE(WaitedForWithinAMinute(child));
        QCoreApplication::processEvents();
        EXPECT_EQ(boxes.Texts(), c.boxes);
    }
}

// Runs of a fork handler of this process.
std::atomic<int> gForkHandlerRuns{0};
[[maybe_unused]] const int kForkHandlerCounted = [] {
    const auto count = [] { gForkHandlerRuns.fetch_add(1); };
    return pthread_atfork(count, nullptr, nullptr);
}();

// Documents and links open through the desktop's opener (xdg-open, found on
// the search path), spawned as any program: a local path as a file URL, a
// link as it is, and no fork handler runs.
TEST_F(RealProcesses, DocumentsOpenThroughTheDesktopOpenerWithoutAFork)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir dir(folder.path());
    const QString seen = dir.filePath(QStringLiteral("seen.txt"));
    {
        QFile opener(dir.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        opener.write(
            QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\n").arg(seen).toLocal8Bit());
        opener.setPermissions(opener.permissions() | QFileDevice::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(folder.path()) + ":/usr/bin:/bin");
    const int handlersBefore = gForkHandlerRuns.load();
    const QString guide = dir.filePath(QStringLiteral("VELMOR User Guide.pdf"));
    const bool openedGuide = launcher_.OpenDocument(guide);
    const bool openedLink = launcher_.OpenDocument(QStringLiteral("https://example.org/a?b=c"));
    qputenv("PATH", path);
    EXPECT_TRUE(openedGuide);
    EXPECT_TRUE(openedLink);
    EXPECT_EQ(gForkHandlerRuns.load(), handlersBefore);
    QString text;
    for (int k = 0; k < 3000 && text.count(QLatin1Char('\n')) < 2; ++k) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
        QFile file(seen);
        if (file.open(QIODevice::ReadOnly))
            text = QString::fromLocal8Bit(file.readAll());
    }
    // The two openers may run in either order.
    QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.sort();
    EXPECT_EQ(lines, QStringList({QUrl::fromLocalFile(guide).toString(QUrl::FullyEncoded),
                                  QStringLiteral("https://example.org/a?b=c")}));
}

}  // namespace
