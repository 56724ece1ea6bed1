// Start and run of the main program.
#pragma once

#include <QApplication>

// The application object of the main program: an exception that escapes the
// handling of an event is shown in an error box and the message loop goes on.
class VelmorApplication : public QApplication {
    Q_OBJECT
public:
    VelmorApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The lock file of the work folder (platform::FolderLock): one program per
// work folder.
inline constexpr const char* kWorkFolderLockName = "velmor.lock";

// Sets the title "VELMOR", takes the lock on the work folder (the current
// folder), creates the model containers and the 51 forms. A work folder
// locked by another program, or one whose lock cannot be taken, is reported
// in an error box (naming the lock file and the reason) and false is
// returned before any file is touched; a read-only work folder is used
// without a lock, and the note panel says so. Once the forms are there, one box
// names each project whose interrupted save the start recovered and what was
// done (TForm_Main::ShowStartRecoveries). An exception on the way is shown in
// an error box (memory that ran out: "Not enough memory to start VELMOR.",
// on stderr first); the forms created so far are destroyed again, the lock is
// let go and false is returned.
bool StartSession();

// Ends the solver threads (EndSolverThreads), frees the forms and the model
// containers and lets the work folder go. True when a thread aborted in its
// factorisation was left running: the process must then end without its
// static clean-up.
bool EndSession();

// The whole program: StartSession, the message loop until the main window
// closes, EndSession. The memory reserve found spent at the loop's first
// turn ends the program as a start without memory does. Returns 0, or 1
// when the start or the loop failed (the
// error has been shown).
int RunVelmor(QApplication& app);
