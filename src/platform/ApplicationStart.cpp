#include "platform/ApplicationStart.h"

#include "platform/MemoryReserve.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {
// The text Qt writes when the system refuses it a thread.
bool IsThreadRefusal(const char* message)
{
    constexpr const char* kRefusal = "QThread::start: Thread creation error";
    return message != nullptr && std::strncmp(message, kRefusal, std::strlen(kRefusal)) == 0;
}

const char* gProgram = "program";
QtMessageHandler gPrevious = nullptr;
std::atomic<bool> gStarting{false};

// Qt ends the program (status 1) when its X connection closes, and says
// "The X11 connection broke (error 3)" when the connection library closed
// it for want of memory (XCB_CONN_CLOSED_MEM_INSUFFICIENT): named so.
bool IsX11MemoryClose(const QString& message)
{
    return message.startsWith(QLatin1StringView("The X11 connection broke (error 3)"));
}

void RunMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (IsX11MemoryClose(text)) {
        std::fprintf(stderr, "%s: %s The connection to the X display was closed.\n", gProgram,
                     kNotEnoughMemory);
        std::fflush(stderr);
    }
    if (gPrevious != nullptr)
        gPrevious(type, context, text);
}

// While the program starts: a thread refused to Qt ends the program with its
// message, for Qt would wait for that thread for ever.
void StartMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (gStarting.load()) {
        const QByteArray message = text.toLocal8Bit();
        if (IsThreadRefusal(message.constData())) {
            std::fprintf(stderr,
                         "%s: %s\n%s: The system refused a thread that the window system needs "
                         "(a limit on processes or memory): the program cannot start.\n",
                         gProgram, message.constData(), gProgram);
            std::fflush(stderr);
            std::_Exit(kThreadRefusedStatus);
        }
    }
    RunMessages(type, context, text);
}

void EndStart()
{
    if (!gStarting.exchange(false))
        return;
    qInstallMessageHandler(RunMessages);
}
}  // namespace

void PrepareApplication(const char* program)
{
    gProgram = program;
    // The reserve before anything else takes memory: a start that cannot
    // have it could not finish either.
    if (!TakeMemoryReserve()) {
        std::fprintf(stderr, "%s: %s The program cannot start.\n", program, kNotEnoughMemory);
        std::fflush(stderr);
        std::_Exit(1);
    }
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    gStarting.store(true);
    gPrevious = qInstallMessageHandler(StartMessages);
}

void StartApplicationServices()
{
    // Asking whether a screen reader listens makes the platform start its
    // accessibility bridge, which connects to the session bus.
    (void)QAccessible::isActive();
    QTimer::singleShot(0, [] { EndStart(); });
}

}  // namespace platform
