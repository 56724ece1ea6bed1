#include "platform/Launcher.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <map>
#include <optional>
#include <signal.h>
#include <sys/types.h>

namespace platform {

namespace {
LaunchResponder* g_launch = nullptr;

QtLaunchResponder& QtLauncher()
{
    static QtLaunchResponder r;
    return r;
}

// A suite program started by StartSuiteProgram and not yet ended.
struct StartedProgram {
    QString program;  // absolute path it was started from
    qint64 processId = 0;
    const LaunchResponder* startedBy = nullptr;
};
std::map<QString, std::vector<StartedProgram>>& StartedByName()
{
    static std::map<QString, std::vector<StartedProgram>> started;
    return started;
}

// The start time of a process (clock ticks after boot, field 22 of its
// stat record), or nothing when no such process is left.
std::optional<qulonglong> ProcessStartTime(qint64 processId)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(processId));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray record = stat.readAll();
    // The command name in parentheses may hold blanks and parentheses.
    const qsizetype close = record.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = record.mid(close + 2).split(' ');
    // fields[0] is field 3 (the state); a zombie has ended already.
    if (fields.size() < 20 || fields[0] == "Z")
        return std::nullopt;
    bool ok = false;
    const qulonglong ticks = fields[19].toULongLong(&ok);
    return ok ? std::optional<qulonglong>(ticks) : std::nullopt;
}

// Start times of the processes this program started, to tell them from
// later processes that reuse their ids.
std::map<qint64, qulonglong>& StartTimes()
{
    static std::map<qint64, qulonglong> times;
    return times;
}
}  // namespace

qint64 QtLaunchResponder::StartProgram(const QString& program, const QStringList& arguments,
                                       const QString& workingFolder)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingFolder);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    qint64 processId = 0;
    if (!process.startDetached(&processId) || processId <= 0)
        return 0;
    if (const std::optional<qulonglong> t = ProcessStartTime(processId))
        StartTimes()[processId] = *t;
    return processId;
}

void QtLaunchResponder::EndProgram(const QString& program, qint64 processId)
{
    if (processId <= 0)
        return;
    const std::optional<qulonglong> started = ProcessStartTime(processId);
    const auto known = StartTimes().find(processId);
    const bool sameStart = started && known != StartTimes().end() && known->second == *started;
    if (known != StartTimes().end())
        StartTimes().erase(known);
    if (!sameStart)
        return;  // ended already, or the id now belongs to another process
    // The process must still run the program file it was started from.
    const QString running =
        QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(processId)))
            .canonicalFilePath();
    const QString expected = QFileInfo(program).canonicalFilePath();
    if (running.isEmpty() || running != expected)
        return;
    ::kill(static_cast<pid_t>(processId), SIGKILL);
}

StartOutcome QtLaunchResponder::StartProgramChecked(const QString& program,
                                                    const QStringList& arguments,
                                                    const QString& workingFolder)
{
    if (StartProgram(program, arguments, workingFolder))
        return StartOutcome::Started;
    return ProgramInstalled(program) ? StartOutcome::OutOfResources : StartOutcome::NotStarted;
}

bool LaunchResponder::ProgramInstalled(const QString& program)
{
    const QFileInfo file(program);
    return file.isFile() && file.isExecutable();
}

bool QtLaunchResponder::OpenDocument(const QString& target)
{
    const QUrl url =
        target.contains(QStringLiteral("://")) || target.startsWith(QStringLiteral("mailto:"))
            ? QUrl(target)
            : QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
    return QDesktopServices::openUrl(url);
}

qint64 RecordingLaunchResponder::StartProgram(const QString& program, const QStringList& arguments,
                                              const QString& workingFolder)
{
    const qint64 processId = result ? nextProcessId++ : 0;
    started.push_back(Started{program, arguments, workingFolder, processId});
    return processId;
}

void RecordingLaunchResponder::EndProgram(const QString& program, qint64 processId)
{
    ended.push_back(Ended{program, processId});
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

bool RecordingLaunchResponder::ProgramInstalled(const QString&) { return installed; }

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

qint64 StartSuiteProgram(const QString& name, const QString& workingFolder)
{
    const QString path = SuiteProgramPath(name);
    if (path.isEmpty())
        return 0;
    const qint64 processId = CurrentLaunchResponder().StartProgram(path, {}, workingFolder);
    if (processId > 0)
        StartedByName()[name].push_back(StartedProgram{path, processId, &CurrentLaunchResponder()});
    return processId;
}

void EndStartedSuitePrograms(const QString& name)
{
    const auto found = StartedByName().find(name);
    if (found == StartedByName().end())
        return;
    const std::vector<StartedProgram> programs = std::move(found->second);
    StartedByName().erase(found);
    for (const StartedProgram& p : programs)
        CurrentLaunchResponder().EndProgram(p.program, p.processId);
}

void ForgetSuiteProgramsStartedBy(const LaunchResponder* responder)
{
    for (auto it = StartedByName().begin(); it != StartedByName().end();) {
        std::erase_if(it->second,
                      [responder](const StartedProgram& p) { return p.startedBy == responder; });
        it = it->second.empty() ? StartedByName().erase(it) : std::next(it);
    }
}

std::vector<qint64> StartedSuitePrograms(const QString& name)
{
    std::vector<qint64> ids;
    const auto found = StartedByName().find(name);
    if (found != StartedByName().end())
        for (const StartedProgram& p : found->second)
            ids.push_back(p.processId);
    return ids;
}

StartOutcome StartSuiteProgramChecked(const QString& name, const QString& workingFolder)
{
    const QString path = SuiteProgramPath(name);
    if (path.isEmpty())
        return StartOutcome::NotStarted;
    return CurrentLaunchResponder().StartProgramChecked(path, {}, workingFolder);
}

bool SuiteProgramInstalled(const QString& name)
{
    const QString path = SuiteProgramPath(name);
    return !path.isEmpty() && CurrentLaunchResponder().ProgramInstalled(path);
}

bool StartProgram(const QString& program, const QStringList& arguments,
                  const QString& workingFolder)
{
    return CurrentLaunchResponder().StartProgram(program, arguments, workingFolder) > 0;
}

bool OpenDocument(const QString& target) { return CurrentLaunchResponder().OpenDocument(target); }

}  // namespace platform
