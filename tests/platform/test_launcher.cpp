// The started suite programs are remembered by process id, and only those
// are ended, in the order asked.
#include "platform/Launcher.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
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

}  // namespace
