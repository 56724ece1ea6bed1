// The program vl_lobes started as the main program starts it: in a work
// folder holding "Zavuz.tmp", on an X server of its own (Xvfb), once with the
// GLX extension and once without it. The server's window list shows what the
// user sees.
#include "lobes_test_support.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace lobestest;

namespace {

// How long a step may take before the test counts it as hung.
constexpr int kHangGuardMs = 300000;

// An Xvfb server on a free display number, ended with the object.
class XServer {
public:
    explicit XServer(bool glx)
    {
        QStringList args{QStringLiteral("-displayfd"), QStringLiteral("1"),
                         QStringLiteral("-nolisten"),  QStringLiteral("tcp"),
                         QStringLiteral("-screen"),    QStringLiteral("0"),
                         QStringLiteral("1024x768x24")};
        if (!glx)
            args << QStringLiteral("-extension") << QStringLiteral("GLX");
        server_.start(QStandardPaths::findExecutable(QStringLiteral("Xvfb")), args);
        // Every limit below only guards against a hang: a busy machine may
        // take long to start a program.
        server_.waitForStarted(kHangGuardMs);
        // The server writes its display number once it accepts clients.
        const QDeadlineTimer deadline(kHangGuardMs);
        QByteArray out;
        while (!out.contains('\n') && !deadline.hasExpired() &&
               server_.state() == QProcess::Running) {
            server_.waitForReadyRead(200);
            out += server_.readAllStandardOutput();
        }
        const QByteArray number = out.trimmed();
        if (!number.isEmpty())
            display_ = QStringLiteral(":") + QString::fromLatin1(number);
    }
    ~XServer()
    {
        server_.terminate();
        if (!server_.waitForFinished(5000))
            server_.kill();
        server_.waitForFinished(5000);
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    QString Display() const { return display_; }

    // The titles of the mapped top-level windows of the program `name`.
    QStringList ShownWindows(const QString& name) const
    {
        QStringList titles;
        const QString tree = Info({QStringLiteral("-root"), QStringLiteral("-tree")});
        const QRegularExpression line(QStringLiteral("(0x[0-9a-f]+) \"([^\"]*)\": \\(\"%1\" ")
                                          .arg(QRegularExpression::escape(name)));
        for (auto m = line.globalMatch(tree); m.hasNext();) {
            const auto found = m.next();
            const QString state = Info({QStringLiteral("-id"), found.captured(1)});
            if (state.contains(QStringLiteral("Map State: IsViewable")))
                titles << found.captured(2);
        }
        return titles;
    }

private:
    QString Info(QStringList args) const
    {
        QProcess info;
        args << QStringLiteral("-display") << display_;
        info.start(QStandardPaths::findExecutable(QStringLiteral("xwininfo")), args);
        info.waitForFinished(kHangGuardMs);
        return QString::fromLocal8Bit(info.readAllStandardOutput());
    }

    QProcess server_;
    QString display_;
};

struct StartCase {
    const char* name;
    bool glx;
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
    viewer.start(QStringLiteral(VELMOR_LOBES_PROGRAM), QStringList());
    ASSERT_TRUE(viewer.waitForStarted(kHangGuardMs));

    // Wait until the program shows the expected windows.
    QStringList shown;
    const QDeadlineTimer deadline(kHangGuardMs);
    while (!deadline.hasExpired() && viewer.state() == QProcess::Running) {
        shown = server.ShownWindows(QStringLiteral("vl_lobes"));
        const bool settled = c.handOverKept || !QFile::exists(handOver);
        if (shown == c.windows && settled)
            break;
        QThread::msleep(200);
    }
    // The program still runs: the box waits for its answer, the window for
    // the user.
    EXPECT_EQ(viewer.state(), QProcess::Running);
    EXPECT_EQ(shown.join(QLatin1Char('|')).toStdString(),
              c.windows.join(QLatin1Char('|')).toStdString());
    EXPECT_EQ(QFile::exists(handOver), c.handOverKept);
    if (c.handOverKept) {
        EXPECT_EQ(ReadBytes(handOver), HandOverBytes());
    }

    viewer.kill();
    viewer.waitForFinished(10000);
    // The program's own lines (Qt may add lines of its own).
    const QStringList errorLines =
        QString::fromLocal8Bit(viewer.readAllStandardError()).split(QLatin1Char('\n'));
    const QString expected =
        c.errorOutput.isEmpty() ? QString() : c.errorOutput.arg(server.Display());
    EXPECT_EQ(errorLines.filter(QRegularExpression(QStringLiteral("^vl_lobes: ")))
                  .join(QLatin1Char('\n'))
                  .toStdString(),
              expected.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Displays, ProgramStart,
    ::testing::Values(
        StartCase{"WithGlx", true, {QStringLiteral("VL-3D Pattern - Plot1")}, QString(), false},
        StartCase{"WithoutGlx",
                  false,
                  {QStringLiteral("Error")},
                  QStringLiteral("vl_lobes: The display \"%1\" has no GLX extension, which the "
                                 "plot texts need: VL-3D Pattern cannot show its plots."),
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
