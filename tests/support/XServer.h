// An X server of its own (Xvfb) for a test that starts a viewer program as
// the main program does, and the titles of the windows a program shows on
// it, as the user would see them (xwininfo).
#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

namespace testsupport {

// How long a step may take before the test counts it as hung.
inline constexpr int kHangGuardMs = 300000;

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

// Whether Xvfb and xwininfo are there to run an XServer and read its windows.
inline bool XServerToolsPresent()
{
    return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty();
}

}  // namespace testsupport
