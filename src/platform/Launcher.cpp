#include "platform/Launcher.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace platform {

namespace {
LaunchResponder* g_launch = nullptr;

QtLaunchResponder& QtLauncher()
{
    static QtLaunchResponder r;
    return r;
}
}  // namespace

bool QtLaunchResponder::StartProgram(const QString& program, const QStringList& arguments,
                                     const QString& workingFolder)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingFolder);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

StartOutcome QtLaunchResponder::StartProgramChecked(const QString& program,
                                                    const QStringList& arguments,
                                                    const QString& workingFolder)
{
    if (StartProgram(program, arguments, workingFolder))
        return StartOutcome::Started;
    const QFileInfo file(program);
    return file.isFile() && file.isExecutable() ? StartOutcome::OutOfResources
                                                : StartOutcome::NotStarted;
}

bool QtLaunchResponder::OpenDocument(const QString& target)
{
    const QUrl url =
        target.contains(QStringLiteral("://")) || target.startsWith(QStringLiteral("mailto:"))
            ? QUrl(target)
            : QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
    return QDesktopServices::openUrl(url);
}

bool RecordingLaunchResponder::StartProgram(const QString& program, const QStringList& arguments,
                                            const QString& workingFolder)
{
    started.push_back(Started{program, arguments, workingFolder});
    return result;
}

StartOutcome RecordingLaunchResponder::StartProgramChecked(const QString& program,
                                                           const QStringList& arguments,
                                                           const QString& workingFolder)
{
    return StartProgram(program, arguments, workingFolder) ? StartOutcome::Started : failure;
}

bool RecordingLaunchResponder::OpenDocument(const QString& target)
{
    opened << target;
    return result;
}

LaunchResponder* SetLaunchResponder(LaunchResponder* responder)
{
    LaunchResponder* previous = g_launch;
    g_launch = responder;
    return previous;
}

LaunchResponder& CurrentLaunchResponder() { return g_launch ? *g_launch : QtLauncher(); }

QString ExecutableFolder()
{
    if (QCoreApplication::instance() != nullptr)
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

QString SuiteProgramPath(const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name == QStringLiteral(".") || name == QStringLiteral(".."))
        return QString();
    return QDir(ExecutableFolder()).filePath(name);
}

bool StartSuiteProgram(const QString& name, const QString& workingFolder)
{
    const QString path = SuiteProgramPath(name);
    if (path.isEmpty())
        return false;
    return CurrentLaunchResponder().StartProgram(path, {}, workingFolder);
}

StartOutcome StartSuiteProgramChecked(const QString& name, const QString& workingFolder)
{
    const QString path = SuiteProgramPath(name);
    if (path.isEmpty())
        return StartOutcome::NotStarted;
    return CurrentLaunchResponder().StartProgramChecked(path, {}, workingFolder);
}

bool StartProgram(const QString& program, const QStringList& arguments,
                  const QString& workingFolder)
{
    return CurrentLaunchResponder().StartProgram(program, arguments, workingFolder);
}

bool OpenDocument(const QString& target) { return CurrentLaunchResponder().OpenDocument(target); }

}  // namespace platform
