// An X server of its own (Xvfb) for a test that starts a viewer program as
// the main program does, and the titles of the windows a program shows on
// it, as the user would see them (xwininfo).
#pragma once

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace testsupport {

// How long a step may take before the test counts it as hung.
inline constexpr int kHangGuardMs = 300000;

// A guard against a hang that follows the machine's load: it expires after
// kHangGuardMs on a machine with a core free, and after as many times that
// as the processes waiting to run outnumber the cores (a program gets its
// share of a core, not the whole), read again at each question.
class LoadGuard {
public:
    bool Expired() const
    {
        double load = 0.0;
        const long cores = std::max(sysconf(_SC_NPROCESSORS_ONLN), 1L);
        const double share = getloadavg(&load, 1) == 1 ? load / static_cast<double>(cores) : 1.0;
        return static_cast<double>(started_.elapsed()) >
               static_cast<double>(kHangGuardMs) * std::max(share, 1.0);
    }

private:
    QElapsedTimer started_ = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
};

// What a running process is doing, from /proc: its state, where it waits
// and its thread count; for the message of a test that gave up waiting.
inline QString ProcessState(qint64 pid)
{
    const QString base = QStringLiteral("/proc/%1/").arg(pid);
    QFile status(base + QStringLiteral("status"));
    QString text;
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("State:") || line.startsWith("Threads:"))
                text += QString::fromLatin1(line.simplified()) + QLatin1Char(' ');
    QFile wchan(base + QStringLiteral("wchan"));
    if (wchan.open(QIODevice::ReadOnly))
        text += QStringLiteral("waits in ") + QString::fromLatin1(wchan.readAll());
    return text;
}

// An Xvfb server on a free display number, ended with the object.
//
// The server does not reset when its last client leaves (-noreset): each
// question of ShownWindows is a client of its own, and a program that
// connects while the server resets after one is refused ("could not connect
// to display"), now and then on a busy machine. The object is ready once
// the server has served a client: the number comes before the server serves
// every client, and a program started at once was refused the same way.
class XServer {
public:
    explicit XServer(bool glx)
    {
        QStringList args{QStringLiteral("-displayfd"), QStringLiteral("1"),
                         QStringLiteral("-nolisten"),  QStringLiteral("tcp"),
                         QStringLiteral("-noreset"),   QStringLiteral("-screen"),
                         QStringLiteral("0"),          QStringLiteral("1024x768x24")};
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
        if (number.isEmpty())
            return;
        const QString display = QStringLiteral(":") + QString::fromLatin1(number);
        const LoadGuard guard;
        while (server_.state() == QProcess::Running && !guard.Expired()) {
            QProcess probe;
            probe.start(QStandardPaths::findExecutable(QStringLiteral("xwininfo")),
                        {QStringLiteral("-root"), QStringLiteral("-display"), display});
            if (probe.waitForFinished(kHangGuardMs) && probe.exitStatus() == QProcess::NormalExit &&
                probe.exitCode() == 0) {
                display_ = display;
                return;
            }
            server_.waitForFinished(100);
        }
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

    // The display (":N"); empty when the server did not start or serves no
    // client.
    QString Display() const { return display_; }

    // Waits until `program` (named `name` on the screen) shows the windows
    // `expected` and `settled` (when given) holds, until it ends, or until
    // a LoadGuard expires; the titles last shown. The end of the program
    // ends the wait at once, and its output is read while it runs, so a
    // program that writes much never waits for the test to read it.
    QStringList WaitForWindows(QProcess& program, const QString& name, const QStringList& expected,
                               const std::function<bool()>& settled = {}) const
    {
        const LoadGuard guard;
        for (;;) {
            const QStringList shown = ShownWindows(name);
            if (shown == expected && (!settled || settled()))
                return shown;
            if (program.state() != QProcess::Running || guard.Expired())
                return shown;
            program.waitForFinished(200);
        }
    }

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

// Whether Xvfb and xwininfo are there to run an XServer and read its windows.
inline bool XServerToolsPresent()
{
    return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty();
}

}  // namespace testsupport
