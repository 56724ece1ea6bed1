// Starting programs and opening documents.
//
// Programs are started detached and never through a shell, in a given working
// folder, with posix_spawn: no fork handler of the process runs (a fork would
// run the LAPACK library's, which ends its workers). A started program runs in
// a session of its own with standard input, output and error on /dev/null;
// it is waited for once it ends (no zombie is left), and a program of the
// suite's own (velmor, vl_graph, vl_lobes, vl_radial next to the running
// executable) that ended because the system refused it a thread at its start
// (status kThreadRefusedStatus, platform/ApplicationStart.h) is named in an
// error box; another program's status 75 is its own concern. Documents and links open
// through the desktop's opener (xdg-open) started the same way; only where
// that is missing does Qt's own opener start it (which forks). The suite's own programs (vl_graph,
// vl_lobes, vl_radial and the outside vl_impchart and vl_rescue) are looked up next to the running
// executable only, never through the search path or the work folder.
// Everything goes through one replaceable responder; a test installs a
// RecordingLaunchResponder to see what would have been started.
//
// The suite's programs started here are remembered with their process ids,
// so that the main program can end exactly the viewers it started (at exit)
// and never another process that merely bears the same name.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

namespace platform {

// How a start request ended. OutOfResources: the program is there and can be
// run, but the system could not start it (no memory, no process slot).
enum class StartOutcome { Started, NotStarted, OutOfResources };

class LaunchResponder {
public:
    virtual ~LaunchResponder() = default;
    // Starts `program` (an absolute path) detached in `workingFolder`.
    // Returns the started process's id, or 0 when it could not be started.
    virtual qint64 StartProgram(const QString& program, const QStringList& arguments,
                                const QString& workingFolder) = 0;
    // Ends, by force, the process `processId` that StartProgram started from
    // `program`, provided that process still runs that program (an id
    // reused by another process is left alone). Does not wait for anything.
    virtual void EndProgram(const QString& program, qint64 processId) = 0;
    // StartProgram, telling why a start failed; `processId`, when given,
    // receives the started process's id (0 when not started). By default
    // every failure is NotStarted.
    virtual StartOutcome StartProgramChecked(const QString& program, const QStringList& arguments,
                                             const QString& workingFolder,
                                             qint64* processId = nullptr)
    {
        const qint64 id = StartProgram(program, arguments, workingFolder);
        if (processId != nullptr)
            *processId = id;
        return id != 0 ? StartOutcome::Started : StartOutcome::NotStarted;
    }
    // Opens a document or link (a local path or a URL) with the desktop's handler.
    virtual bool OpenDocument(const QString& target) = 0;
    // Whether `program` (an absolute path) is a file that can be run.
    virtual bool ProgramInstalled(const QString& program);
};

class QtLaunchResponder : public LaunchResponder {
public:
    qint64 StartProgram(const QString& program, const QStringList& arguments,
                        const QString& workingFolder) override;
    void EndProgram(const QString& program, qint64 processId) override;
    // A start the system refused (no process slot, no memory: EAGAIN,
    // ENOMEM) counts as OutOfResources; so does any other failed start of a
    // program file that is there and executable, but for a missing or
    // unusable program or folder (ENOENT, EACCES, ENOEXEC, ENOTDIR).
    StartOutcome StartProgramChecked(const QString& program, const QStringList& arguments,
                                     const QString& workingFolder,
                                     qint64* processId = nullptr) override;
    bool OpenDocument(const QString& target) override;
};

class RecordingLaunchResponder : public LaunchResponder {
public:
    struct Started {
        QString program;
        QStringList arguments;
        QString workingFolder;
        qint64 processId = 0;
    };
    struct Ended {
        QString program;
        qint64 processId = 0;
    };
    // Records the start; a successful start gets the next made-up id
    // (1000, 1001, ...), a failed one (result false) gets 0.
    qint64 StartProgram(const QString& program, const QStringList& arguments,
                        const QString& workingFolder) override;
    void EndProgram(const QString& program, qint64 processId) override;
    StartOutcome StartProgramChecked(const QString& program, const QStringList& arguments,
                                     const QString& workingFolder,
                                     qint64* processId = nullptr) override;
    bool OpenDocument(const QString& target) override;
    // `installed`, whatever the program.
    bool ProgramInstalled(const QString& program) override;

    std::vector<Started> started;
    std::vector<Ended> ended;
    QStringList opened;
    bool result = true;
    qint64 nextProcessId = 1000;
    // What a failed start (result false) reports to StartProgramChecked.
    StartOutcome failure = StartOutcome::NotStarted;
    bool installed = true;
};

LaunchResponder* SetLaunchResponder(LaunchResponder* responder);
LaunchResponder& CurrentLaunchResponder();

// Forgets the started suite programs whose start went through `responder`
// (the ids a scripted responder made up mean nothing once it is gone).
void ForgetSuiteProgramsStartedBy(const LaunchResponder* responder);

class ScopedLaunchResponder {
public:
    explicit ScopedLaunchResponder(LaunchResponder& r)
        : responder_(&r), previous_(SetLaunchResponder(&r))
    {}
    ~ScopedLaunchResponder()
    {
        ForgetSuiteProgramsStartedBy(responder_);
        SetLaunchResponder(previous_);
    }
    ScopedLaunchResponder(const ScopedLaunchResponder&) = delete;
    ScopedLaunchResponder& operator=(const ScopedLaunchResponder&) = delete;

private:
    LaunchResponder* responder_;
    LaunchResponder* previous_;
};

// Folder of the running executable, or the folder set in its place.
QString ExecutableFolder();
// Sets the folder ExecutableFolder gives in place of the running
// executable's (empty: the executable's own again) and returns the one set
// before. Tests plant stand-in programs and files there, in a temporary
// folder, not beside a build that may be read-only.
QString SetExecutableFolder(const QString& folder);
class ScopedExecutableFolder {
public:
    explicit ScopedExecutableFolder(const QString& folder) : previous_(SetExecutableFolder(folder))
    {}
    ~ScopedExecutableFolder() { SetExecutableFolder(previous_); }
    ScopedExecutableFolder(const ScopedExecutableFolder&) = delete;
    ScopedExecutableFolder& operator=(const ScopedExecutableFolder&) = delete;

private:
    QString previous_;
};
// Absolute path of a program of the suite: `name` must be a bare program name
// (no folder part); it is resolved next to the running executable.
QString SuiteProgramPath(const QString& name);
// Starts a program of the suite hidden in `workingFolder` without waiting.
// Returns the process id, or 0 when the name is not a bare name or the start
// failed. A started program is kept in the list of started suite programs.
qint64 StartSuiteProgram(const QString& name, const QString& workingFolder);
// The same, telling in `outcome` why a start failed (a name with a folder
// part is NotStarted).
qint64 StartSuiteProgram(const QString& name, const QString& workingFolder, StartOutcome& outcome);
// Ends, by force and in the order they were started, the programs named
// `name` that StartSuiteProgram started and that still run, and forgets
// them. Processes of that name started by anyone else are not touched.
void EndStartedSuitePrograms(const QString& name);
// Process ids of the programs named `name` started by StartSuiteProgram and
// not yet ended through EndStartedSuitePrograms, in the order started.
std::vector<qint64> StartedSuitePrograms(const QString& name);
// The same, telling why a start failed (a name with a folder part is
// NotStarted).
StartOutcome StartSuiteProgramChecked(const QString& name, const QString& workingFolder);
// Whether the program of the suite `name` (a bare name) is installed next to
// the running executable, ready to be run.
bool SuiteProgramInstalled(const QString& name);
// Starts any program by absolute path (no shell) without waiting.
bool StartProgram(const QString& program, const QStringList& arguments,
                  const QString& workingFolder);
// Opens a local document (path) or a link (http, https, mailto).
bool OpenDocument(const QString& target);

}  // namespace platform
