// The program vl_lobes started as the main program starts it: in a work
// folder holding "Zavuz.tmp", on an X server of its own (Xvfb), once with the
// GLX extension and once without it. The server's window list shows what the
// user sees.
#include "lobes_test_support.h"

#include "support/XServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace lobestest;
using testsupport::kHangGuardMs;
using testsupport::ProcessState;
using testsupport::XServer;

namespace {

struct StartCase {
    const char* name;
    bool glx;
    // The address-space limit the program starts under (prlimit --as), or
    // none.
    const char* addressLimit;
    // The titles of the program's windows on the screen.
    QStringList windows;
    // What the program writes to its error output (%1: the display).
    QString errorOutput;
    bool handOverKept;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class ProgramStart : public ::testing::TestWithParam<StartCase> {};

// The plot as the main program hands it over.
std::string HandOverBytes() { return FarFieldFile{}.Bytes(); }

std::string ReadBytes(const QString& path)
{
    std::ifstream f(path.toStdString(), std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST_P(ProgramStart, WindowsAndHandOverFile)
{
    const StartCase& c = GetParam();
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
        GTEST_SKIP() << "needs Xvfb and xwininfo";
    const QString prlimit = QStandardPaths::findExecutable(QStringLiteral("prlimit"));
    if (c.addressLimit != nullptr && prlimit.isEmpty())
        GTEST_SKIP() << "needs prlimit";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    if (c.addressLimit != nullptr)
        GTEST_SKIP() << "a sanitizer's shadow memory takes the address space of a limit";
#endif
    XServer server(c.glx);
    ASSERT_FALSE(server.Display().isEmpty());

    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString handOver = QDir(work.path()).filePath(QStringLiteral("Zavuz.tmp"));
    {
        std::ofstream f(handOver.toStdString(), std::ios::binary);
        f << HandOverBytes();
    }

    QProcess viewer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), server.Display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    viewer.setProcessEnvironment(env);
    viewer.setWorkingDirectory(work.path());
    if (c.addressLimit != nullptr)
        viewer.start(prlimit, {QStringLiteral("--as=") + QString::fromLatin1(c.addressLimit),
                               QStringLiteral(VELMOR_LOBES_PROGRAM)});
    else
        viewer.start(QStringLiteral(VELMOR_LOBES_PROGRAM), QStringList());
    ASSERT_TRUE(viewer.waitForStarted(kHangGuardMs));

    // Wait until the program shows the expected windows (and has taken the
    // hand-over where it goes), however long a busy machine makes its start.
    const QStringList shown =
        server.WaitForWindows(viewer, QStringLiteral("vl_lobes"), c.windows,
                              [&] { return c.handOverKept || !QFile::exists(handOver); });
    // The program still runs: the box waits for its answer, the window for
    // the user.
    EXPECT_EQ(viewer.state(), QProcess::Running);
    EXPECT_EQ(shown.join(QLatin1Char('|')).toStdString(),
              c.windows.join(QLatin1Char('|')).toStdString())
        << "the program: " << ProcessState(viewer.processId()).toStdString();
    EXPECT_EQ(QFile::exists(handOver), c.handOverKept);
    if (c.handOverKept) {
        EXPECT_EQ(ReadBytes(handOver), HandOverBytes());
    }

    viewer.kill();
    viewer.waitForFinished(10000);
    // The program's own lines (Qt may add lines of its own).
    const QStringList errorLines =
        QString::fromLocal8Bit(viewer.readAllStandardError()).split(QLatin1Char('\n'));
    // Only a message that names the display has a place for it.
    const QString expected = c.errorOutput.contains(QLatin1StringView("%1"))
                                 ? c.errorOutput.arg(server.Display())
                                 : c.errorOutput;
    EXPECT_EQ(errorLines.filter(QRegularExpression(QStringLiteral("^vl_lobes: ")))
                  .join(QLatin1Char('\n'))
                  .toStdString(),
              expected.toStdString());
}

// The server of a viewer's start serves a client as soon as the object is
// made, and stays the same session while clients come and go: a server that
// reset when its last client (a window question) left refused a viewer
// connecting meanwhile, now and then on a busy machine. A property that one
// client sets on the root window is there for the next.
TEST(XServerOfAStart, ServesAtOnceAndKeepsItsSessionBetweenClients)
{
    const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
    if (!testsupport::XServerToolsPresent() || xprop.isEmpty())
        GTEST_SKIP() << "needs Xvfb, xwininfo and xprop";
    XServer server(true);
    ASSERT_FALSE(server.Display().isEmpty());
    const auto run = [&](const QStringList& args) {
        QProcess client;
        client.start(xprop, QStringList{QStringLiteral("-display"), server.Display(),
                                        QStringLiteral("-root")} +
                                args);
        EXPECT_TRUE(client.waitForFinished(kHangGuardMs));
        EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
        return QString::fromLocal8Bit(client.readAllStandardOutput()).trimmed();
    };
    for (int round = 0; round < 3; ++round) {
        const QString value = QStringLiteral("round %1").arg(round);
        run({QStringLiteral("-f"), QStringLiteral("VELMOR_KEPT"), QStringLiteral("8s"),
             QStringLiteral("-set"), QStringLiteral("VELMOR_KEPT"), value});
        EXPECT_EQ(run({QStringLiteral("VELMOR_KEPT")}).toStdString(),
                  QStringLiteral("VELMOR_KEPT(STRING) = \"%1\"").arg(value).toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Displays, ProgramStart,
    ::testing::Values(
        StartCase{
            "WithGlx", true, nullptr, {QStringLiteral("VL-3D Pattern - Plot1")}, QString(), false},
        // A start that cannot show the plot leaves no hand-over behind for
        // a later start to show.
        StartCase{"WithoutGlx",
                  false,
                  nullptr,
                  {QStringLiteral("Error")},
                  QStringLiteral("vl_lobes: The display \"%1\" has no GLX extension, which the "
                                 "plot texts need: VL-3D Pattern cannot show its plots."),
                  false},
        // 300 MB: the program starts, but leaves too little for the OpenGL
        // driver (DisplayCheck.h).
        StartCase{"AddressLimitBelowTheDriver",
                  true,
                  "300000000",
                  {QStringLiteral("Error")},
                  QStringLiteral("vl_lobes: Not enough memory for OpenGL on this display: VL-3D "
                                 "Pattern cannot show its plots."),
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
