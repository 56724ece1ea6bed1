#include "platform/Launcher.h"

#include "platform/ApplicationStart.h"
#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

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

// The programs started here and not yet waited for. A started program is
// our child (a start through fork would run every fork handler of the
// process, among them the LAPACK library's, which ends its workers), so an
// ended one is waited for here, lest it stay a zombie.
struct Child {
    pid_t processId = 0;
    QString program;
    // One of the suite's own programs, whose status kThreadRefusedStatus
    // says that the system refused it a thread (another program's status
    // is its own concern).
    bool own = false;
};
struct Children {
    std::mutex lock;
    std::vector<Child> running;
};
Children& StartedChildren()
{
    static Children children;
    return children;
}

// Whether `program` is one of the programs this suite builds, next to the
// running executable (platform/ApplicationStart.h: they end with
// kThreadRefusedStatus when the system refused Qt a thread at their start).
bool IsOwnProgram(const QString& program)
{
    static const QStringList kOwn = {QStringLiteral("velmor"), QStringLiteral("vl_graph"),
                                     QStringLiteral("vl_lobes"), QStringLiteral("vl_radial")};
    const QString name = QFileInfo(program).fileName();
    return kOwn.contains(name) && program == SuiteProgramPath(name);
}

// Waits for the started programs that have ended; never blocks. Returns
// those that ended because the system refused Qt a thread at their start.
QStringList WaitForEndedChildren()
{
    QStringList refused;
    Children& children = StartedChildren();
    const std::lock_guard<std::mutex> guard(children.lock);
    std::erase_if(children.running, [&refused](const Child& child) {
        int status = 0;
        const pid_t waited = ::waitpid(child.processId, &status, WNOHANG);
        if (waited == child.processId && child.own && WIFEXITED(status) &&
            WEXITSTATUS(status) == kThreadRefusedStatus)
            refused << child.program;
        return waited == child.processId || (waited < 0 && errno == ECHILD);
    });
    return refused;
}

// The watch of one started child: a notifier on its process descriptor,
// which it closes when it goes.
class ChildWatch : public QSocketNotifier {
public:
    ChildWatch(int descriptor, QObject* parent)
        : QSocketNotifier(descriptor, QSocketNotifier::Read, parent)
    {}
    ~ChildWatch() override { ::close(static_cast<int>(socket())); }
    ChildWatch(const ChildWatch&) = delete;
    ChildWatch& operator=(const ChildWatch&) = delete;
};

// Takes `child` (started from `program`) into the started programs, and has
// the application's event loop wait for it as soon as it ends (its process
// descriptor turns readable then); a child that ended because the system
// refused it a thread at its start is then named in a box. The watch goes
// when its child has ended, or with the application object when the
// program ends first. Started from another thread, or without an event
// loop or a process descriptor, the child is waited for at the next start
// or end of a program.
void WatchChild(pid_t child, const QString& program)
{
    {
        Children& children = StartedChildren();
        const std::lock_guard<std::mutex> guard(children.lock);
        children.running.push_back(Child{child, program, IsOwnProgram(program)});
    }
    QCoreApplication* const application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() != application->thread() ||
        QThread::currentThread()->eventDispatcher() == nullptr)
        return;
    const int descriptor = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    if (descriptor < 0)
        return;
    auto* notifier = new ChildWatch(descriptor, application);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
        notifier->setEnabled(false);
        notifier->deleteLater();
        // A program of the suite that could not start has no stderr here.
        for (const QString& program : WaitForEndedChildren())
            ShowError(QStringLiteral("\"%1\" could not start: the system refused it a thread "
                                     "(a limit on processes or memory).")
                          .arg(QFileInfo(program).fileName()));
    });
}

struct SpawnResult {
    qint64 processId = 0;  // 0: not started
    int error = 0;         // why not (an errno value)
};

// Starts `program` with `arguments` as they are (no shell), in
// `workingFolder` (empty: this process's), in a session of its own, with
// standard input, output and error on /dev/null, no other descriptor of
// ours, the signal dispositions at their defaults and none blocked.
// glibc's posix_spawn starts the child with clone(CLONE_VM | CLONE_VFORK)
// and runs no fork handler (pthread_atfork), and it reports a child that
// could not run the program (a missing program or folder) with the reason.
SpawnResult SpawnDetached(const QString& program, const QStringList& arguments,
                          const QString& workingFolder)
{
    WaitForEndedChildren();
    const QByteArray path = QFile::encodeName(program);
    const QByteArray folder = QFile::encodeName(workingFolder);
    std::vector<QByteArray> texts;
    texts.reserve(static_cast<std::size_t>(arguments.size()) + 1);
    texts.push_back(path);
    for (const QString& a : arguments)
        texts.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    argv.reserve(texts.size() + 1);
    for (QByteArray& t : texts)
        argv.push_back(t.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return {0, ENOMEM};
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return {0, ENOMEM};
    }
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    int error = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (error == 0)
        error = posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (error == 0)
        error = posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (error == 0)
        error = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (error == 0 && !folder.isEmpty())
        error = posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    if (error == 0)
        error = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                                          POSIX_SPAWN_SETSIGDEF);
    if (error == 0)
        error = posix_spawnattr_setsigmask(&attributes, &none);
    if (error == 0)
        error = posix_spawnattr_setsigdefault(&attributes, &all);
    pid_t child = 0;
    if (error == 0)
        error = posix_spawn(&child, path.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0 || child <= 0)
        return {0, error != 0 ? error : EAGAIN};
    if (const std::optional<qulonglong> t = ProcessStartTime(child))
        StartTimes()[child] = *t;
    WatchChild(child, program);
    return {child, 0};
}
}  // namespace

qint64 QtLaunchResponder::StartProgram(const QString& program, const QStringList& arguments,
                                       const QString& workingFolder)
{
    const SpawnResult r = SpawnDetached(program, arguments, workingFolder);
    return r.processId;
}

void QtLaunchResponder::EndProgram(const QString& program, qint64 processId)
{
    if (processId <= 0)
        return;
    WaitForEndedChildren();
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
                                                    const QString& workingFolder, qint64* processId)
{
    const SpawnResult r = SpawnDetached(program, arguments, workingFolder);
    if (processId != nullptr)
        *processId = r.processId;
    if (r.processId > 0)
        return StartOutcome::Started;
    if (r.error == EAGAIN || r.error == ENOMEM)
        return StartOutcome::OutOfResources;
    return ProgramInstalled(program) && r.error != ENOENT && r.error != EACCES &&
                   r.error != ENOEXEC && r.error != ENOTDIR
               ? StartOutcome::OutOfResources
               : StartOutcome::NotStarted;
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
    // The desktop's opener, as Qt's own services start it (Qt would fork).
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty())
        return SpawnDetached(opener, {QString::fromLatin1(url.toEncoded())}, QString()).processId >
               0;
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
                                                           const QString& workingFolder,
                                                           qint64* processId)
{
    const qint64 id = StartProgram(program, arguments, workingFolder);
    if (processId != nullptr)
        *processId = id;
    return id != 0 ? StartOutcome::Started : failure;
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

namespace {
QString& SetFolder()
{
    static QString folder;
    return folder;
}
}  // namespace

QString SetExecutableFolder(const QString& folder)
{
    QString previous = SetFolder();
    SetFolder() = folder;
    return previous;
}

QString ExecutableFolder()
{
    if (!SetFolder().isEmpty())
        return SetFolder();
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

qint64 StartSuiteProgram(const QString& name, const QString& workingFolder, StartOutcome& outcome)
{
    const QString path = SuiteProgramPath(name);
    outcome = StartOutcome::NotStarted;
    if (path.isEmpty())
        return 0;
    qint64 processId = 0;
    outcome = CurrentLaunchResponder().StartProgramChecked(path, {}, workingFolder, &processId);
    if (outcome != StartOutcome::Started)
        return 0;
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
