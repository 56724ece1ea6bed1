#include "app/Startup.h"

#include "app/Forms.h"
#include "app/TForm_Main.h"
#include "model/ModelContainers.h"
#include "platform/Dialogs.h"
#include "platform/FolderLock.h"
#include "platform/MemoryReserve.h"
#include "solver/Thread_MatrixFilling.h"
#include "widgets/Widgets.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

namespace {

// The lock on the work folder, held from the start to the end of a session.
platform::FolderLock WorkFolderLock;

// Whether the work folder is used without a lock (it is read-only): said in
// the note panel once the main window is there.
bool WorkFolderUnlocked = false;

// Takes the lock on the current folder, the work folder of the session. A
// read-only folder is used without one: no program can write results there.
// False, with the reason shown, when another program holds the lock or no
// lock can be taken.
bool LockWorkFolder()
{
    const QString folder = QDir::currentPath();
    const QString lockFile = QDir(folder).filePath(QString::fromLatin1(kWorkFolderLockName));
    WorkFolderUnlocked = false;
    switch (WorkFolderLock.Acquire(lockFile)) {
    case platform::FolderLock::Result::Locked:
        return true;
    case platform::FolderLock::Result::Unlocked:
        WorkFolderUnlocked = true;
        return true;
    case platform::FolderLock::Result::InUse:
        platform::ShowError(
            QStringLiteral("The work folder \"%1\" is in use by another VELMOR. Start "
                           "VELMOR from another folder, or close the other one first.")
                .arg(QDir::toNativeSeparators(folder)));
        return false;
    case platform::FolderLock::Result::Failed:
        break;
    }
    platform::ShowError(
        QStringLiteral("VELMOR cannot lock the work folder \"%1\": the lock file \"%2\" "
                       "cannot be opened (%3). Start VELMOR from another folder, or make the "
                       "lock file usable.")
            .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(lockFile),
                 QString::fromStdString(WorkFolderLock.Error().message())));
    return false;
}

// The address space a session needs free beyond its start: the threads of
// its file dialogs and what an import and a small run take.
constexpr std::size_t kWorkingRoomBytes = std::size_t{32} << 20;

// The start's end for want of memory: the message on stderr (nothing
// allocated), then in a box where one can still be made.
void ShowStartWithoutMemory() noexcept
{
    constexpr const char* kText = "velmor: Not enough memory to start VELMOR.";
    platform::WriteToStandardError(kText);
    platform::SpendMemoryReserve();
    try {
        platform::ShowError(QStringLiteral("Not enough memory to start VELMOR."));
    } catch (...) {}
}

}  // namespace

VelmorApplication::VelmorApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool VelmorApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowHandlerException(e);
    } catch (...) {
        ShowUnknownHandlerException();
    }
    return false;
}

bool StartSession()
{
    try {
        platform::SetApplicationTitle(QStringLiteral("VELMOR"));
        QApplication::setApplicationName(QStringLiteral("VELMOR"));
        // A second program in the same work folder would delete and
        // overwrite the first one's result files: it stops before it touches
        // any file.
        if (!LockWorkFolder())
            return false;
        CreateModelContainers();
        CreateForms();
        // A session that starts with no room beyond its windows cannot do
        // the work they offer: at the smallest address-space limit it
        // started in, the thread of its first file dialog (Qt's, which ends
        // the program on a refused allocation) took velmor down after an
        // import. Such a start ends here, with its message.
        if (platform::AddressSpaceShort(kWorkingRoomBytes)) {
            ShowStartWithoutMemory();
            EndSession();
            return false;
        }
        if (WorkFolderUnlocked)
            Form_Main->AppendNotes(
                QStringLiteral("The work folder \"%1\" is read-only: VELMOR works there without "
                               "a lock and cannot write results there.")
                    .arg(QDir::toNativeSeparators(QDir::currentPath())));
        // What the start's recovery of interrupted saves did.
        Form_Main->ShowStartRecoveries();
        return true;
    } catch (const std::bad_alloc&) {
        ShowStartWithoutMemory();
    } catch (const std::exception& e) {
        ShowHandlerException(e);
    } catch (...) {
        ShowUnknownHandlerException();
    }
    EndSession();
    return false;
}

bool EndSession()
{
    // A run aborted just before Quit may still be in its fill: it stops at
    // its next item and is joined before anything it uses goes away. One in
    // its factorisation is left running (it has its own copies of all it
    // reads).
    const bool threadsLeft = EndSolverThreads() != 0;
    DestroyForms();
    ReleaseModelContainers();
    WorkFolderLock.Release();
    return threadsLeft;
}

int RunVelmor(QApplication& app)
{
    if (!StartSession())
        return 1;
    int result = 0;
    try {
        Form_Main->show();
        // Memory that ran out while the window was first shown (the reserve
        // served Qt's request) ends the start at the first turn of the loop.
        QTimer::singleShot(0, &app, [] {
            if (platform::MemoryReserveSpent()) {
                ShowStartWithoutMemory();
                QCoreApplication::exit(1);
            }
        });
        result = app.exec();
    } catch (const std::exception& e) {
        ShowHandlerException(e);
        result = 1;
    } catch (...) {
        ShowUnknownHandlerException();
        result = 1;
    }
    if (EndSession()) {
        // A run aborted in its factorisation still computes: the program
        // ends now, without the static clean-up that would wait for it.
        std::fflush(nullptr);
        std::_Exit(result);
    }
    return result;
}
