// Starting programs and opening documents.
//
// Programs are started detached and never through a shell, in a given working
// folder. The suite's own programs (vl_graph, vl_lobes, vl_radial and the
// outside vl_impchart and vl_rescue) are looked up next to the running
// executable only, never through the search path or the work folder.
// Everything goes through one replaceable responder; a test installs a
// RecordingLaunchResponder to see what would have been started.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace platform {

// How a start request ended. OutOfResources: the program is there and can be
// run, but the system could not start it (no memory, no process slot).
enum class StartOutcome { Started, NotStarted, OutOfResources };

class LaunchResponder {
public:
    virtual ~LaunchResponder() = default;
    // Starts `program` (an absolute path) detached in `workingFolder`.
    virtual bool StartProgram(const QString& program, const QStringList& arguments,
                              const QString& workingFolder) = 0;
    // StartProgram, telling why a start failed. By default every failure is
    // NotStarted.
    virtual StartOutcome StartProgramChecked(const QString& program, const QStringList& arguments,
                                             const QString& workingFolder)
    {
        return StartProgram(program, arguments, workingFolder) ? StartOutcome::Started
                                                               : StartOutcome::NotStarted;
    }
    // Opens a document or link (a local path or a URL) with the desktop's handler.
    virtual bool OpenDocument(const QString& target) = 0;
};

class QtLaunchResponder : public LaunchResponder {
public:
    bool StartProgram(const QString& program, const QStringList& arguments,
                      const QString& workingFolder) override;
    // A failed start of a program file that is there and executable counts
    // as OutOfResources (the system refused the new process).
    StartOutcome StartProgramChecked(const QString& program, const QStringList& arguments,
                                     const QString& workingFolder) override;
    bool OpenDocument(const QString& target) override;
};

class RecordingLaunchResponder : public LaunchResponder {
public:
    struct Started {
        QString program;
        QStringList arguments;
        QString workingFolder;
    };
    bool StartProgram(const QString& program, const QStringList& arguments,
                      const QString& workingFolder) override;
    StartOutcome StartProgramChecked(const QString& program, const QStringList& arguments,
                                     const QString& workingFolder) override;
    bool OpenDocument(const QString& target) override;

    std::vector<Started> started;
    QStringList opened;
    bool result = true;
    // What a failed start (result false) reports to StartProgramChecked.
    StartOutcome failure = StartOutcome::NotStarted;
};

LaunchResponder* SetLaunchResponder(LaunchResponder* responder);
LaunchResponder& CurrentLaunchResponder();

class ScopedLaunchResponder {
public:
    explicit ScopedLaunchResponder(LaunchResponder& r) : previous_(SetLaunchResponder(&r)) {}
    ~ScopedLaunchResponder() { SetLaunchResponder(previous_); }
    ScopedLaunchResponder(const ScopedLaunchResponder&) = delete;
    ScopedLaunchResponder& operator=(const ScopedLaunchResponder&) = delete;

private:
    LaunchResponder* previous_;
};

// Folder of the running executable.
QString ExecutableFolder();
// Absolute path of a program of the suite: `name` must be a bare program name
// (no folder part); it is resolved next to the running executable.
QString SuiteProgramPath(const QString& name);
// Starts a program of the suite hidden in `workingFolder` without waiting.
// Returns false when the name is not a bare name or the start failed.
bool StartSuiteProgram(const QString& name, const QString& workingFolder);
// The same, telling why a start failed (a name with a folder part is
// NotStarted).
StartOutcome StartSuiteProgramChecked(const QString& name, const QString& workingFolder);
// Starts any program by absolute path (no shell) without waiting.
bool StartProgram(const QString& program, const QStringList& arguments,
                  const QString& workingFolder);
// Opens a local document (path) or a link (http, https, mailto).
bool OpenDocument(const QString& target);

}  // namespace platform
