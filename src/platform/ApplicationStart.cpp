#include "platform/ApplicationStart.h"

#include "platform/MemoryReserve.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QTimer>

#include <dirent.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <string>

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

[[noreturn]] void EndWithoutMemory(const char* program)
{
    std::fprintf(stderr, "%s: %s The program cannot start.\n", program, kNotEnoughMemory);
    std::fflush(stderr);
    std::_Exit(1);
}

// Qt's fatal message during the start (above all "no Qt platform plugin
// could be initialized", after every platform plugin "failed to map to
// memory" under an address-space limit): Qt would end the program by
// abort() once the handler returns. It ends here with status 1 instead:
// with the start's message naming memory where the address space is short
// (the reserve was spent, or no room for another beside it), else with
// Qt's own words. Memory is judged before anything is allocated; a
// std::bad_alloc while Qt's words are written says memory as well.
[[noreturn]] void EndFatalStart(QtMsgType type, const QMessageLogContext& context,
                                const QString& text)
{
    if (MemoryReserveSpent() || AddressSpaceShort(kMemoryReserveBytes))
        EndWithoutMemory(gProgram);
    try {
        if (gPrevious != nullptr)
            gPrevious(type, context, text);
    } catch (const std::bad_alloc&) {
        EndWithoutMemory(gProgram);
    }
    std::fflush(stderr);
    std::_Exit(1);
}

// While the program starts: a thread refused to Qt ends the program with its
// message, for Qt would wait for that thread for ever; a fatal message ends
// it with status 1, never by a signal.
void StartMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (gStarting.load()) {
        if (type == QtFatalMsg)
            EndFatalStart(type, context, text);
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

// The tasks (threads of every process) whose real user id is `user`: what
// the system counts against a process limit (RLIMIT_NPROC).
long TasksOfUser(uid_t user)
{
    DIR* processes = opendir("/proc");
    if (processes == nullptr)
        return 0;
    long tasks = 0;
    while (const dirent* entry = readdir(processes)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        std::ifstream status(std::string("/proc/") + entry->d_name + "/status");
        std::string line;
        bool mine = false;
        while (std::getline(status, line)) {
            if (line.rfind("Uid:", 0) == 0)
                mine = std::strtol(line.c_str() + 4, nullptr, 10) == static_cast<long>(user);
            else if (line.rfind("Threads:", 0) == 0 && mine)
                tasks += std::strtol(line.c_str() + 8, nullptr, 10);
        }
    }
    closedir(processes);
    return tasks;
}

}  // namespace

int DriverThreadsFor(long room, int cores)
{
    // Qt's own threads (the X event reader, the accessibility bridge's
    // D-Bus thread) and one to spare come first; each rasteriser thread
    // of the driver comes with a compute thread.
    const long left = room - kQtStartThreads - 1;
    return static_cast<int>(std::clamp(left / 2, 0L, static_cast<long>(std::max(cores, 0))));
}

namespace {

// Mesa's software rasteriser (llvmpipe) starts its threads as the first
// OpenGL context is made: LP_NUM_THREADS of them (by default one per core)
// and as many for compute work, and it waits for every one, for ever, even
// for one the system refused: the window stays unpainted. Under a process
// limit the driver is asked for no more than the limit leaves beside the
// user's tasks now and Qt's threads (none: it draws on the calling thread);
// a smaller count of the user's own stands.
void LimitDriverThreads()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NPROC, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || geteuid() == 0)
        return;
    const long room = static_cast<long>(limit.rlim_cur) - TasksOfUser(getuid());
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    int threads = DriverThreadsFor(room, static_cast<int>(std::max(online, 1L)));
    if (const char* own = std::getenv("LP_NUM_THREADS")) {
        char* end = nullptr;
        const long value = std::strtol(own, &end, 10);
        if (end != own && *end == '\0' && value >= 0)
            threads = static_cast<int>(std::min<long>(value, threads));
    }
    setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
}

// Each thread's first allocation opens a malloc arena of its own, which
// takes 64 MB of address space (glibc maps 128 MB and keeps the aligned
// half, or maps 64 MB and keeps it only when that lands aligned, which the
// address-space randomisation decides), and opens none, using the main
// heap, when the limit refuses that. Under an address-space limit the
// program's start then depended on the limit and the chance of the
// mapping: velmor's Qt threads (the X event reader, the D-Bus thread) took
// two arenas at 330 MB, one at 300 MB, none at 250 MB, and velmor ran out
// at 310 MB where it started at 200 MB. Under a limit every thread uses
// the main heap, which takes address space only as it is used; without
// one the arenas cost nothing and stay.
void OneHeapUnderAddressLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        mallopt(M_ARENA_MAX, 1);
}

// The platform plugins Qt tries, in its order, when the application object
// is made: those the -platform argument or QT_QPA_PLATFORM names (a list
// separated by ';', each name perhaps followed by ':' and its arguments),
// else Wayland where a Wayland session is announced, then X11.
QStringList PlatformNames(int argc, char** argv)
{
    QString names;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            names = QString::fromLocal8Bit(argv[++i]);
    }
    if (names.isEmpty())
        names = qEnvironmentVariable("QT_QPA_PLATFORM");
    QStringList result;
    if (names.isEmpty()) {
        if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
            qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1StringView("wayland"))
            result << QStringLiteral("wayland");
        result << QStringLiteral("xcb");
        return result;
    }
    for (const QString& entry : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        result << entry.section(QLatin1Char(':'), 0, 0);
    return result;
}

// The folders Qt looks for platform plugins in: the -platformpluginpath
// argument or QT_QPA_PLATFORM_PLUGIN_PATH first, then "platforms" in each
// folder of QT_PLUGIN_PATH, in Qt's own plugin folder and beside the program.
QStringList PlatformPluginFolders(int argc, char** argv)
{
    QStringList folders;
    QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platformpluginpath") == 0 ||
            std::strcmp(argv[i], "--platformpluginpath") == 0)
            own = QString::fromLocal8Bit(argv[++i]);
    }
    if (!own.isEmpty())
        folders << own;
    QStringList plugins =
        qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    plugins << QLibraryInfo::path(QLibraryInfo::PluginsPath);
    plugins << QFileInfo(QStringLiteral("/proc/self/exe")).absolutePath();
    for (const QString& folder : plugins)
        folders << folder + QStringLiteral("/platforms");
    return folders;
}

// Whether the plugin of `loader` lists `name` among the platforms it makes.
bool MakesPlatform(const QPluginLoader& loader, const QString& name)
{
    const QJsonArray keys = loader.metaData()
                                .value(QLatin1StringView("MetaData"))
                                .toObject()
                                .value(QLatin1StringView("Keys"))
                                .toArray();
    return std::any_of(keys.begin(), keys.end(), [&](const auto& key) {
        return key.toString().compare(name, Qt::CaseInsensitive) == 0;
    });
}

// Loads the plugin file `path` for the program's life (Qt's loader finds it
// loaded): true when it loaded.
bool LoadForGood(const QString& path)
{
    auto* loader = new QPluginLoader(path);
    if (loader->load())
        return true;
    delete loader;
    return false;
}

// Qt loads its platform plugin, and the libraries that plugin needs, while
// the application object is made, and ends the program by abort() when the
// system refuses the mapping of one of them ("Could not load the Qt
// platform plugin ... Reinstalling the application may fix this
// problem."): under an address-space limit, in a band of some 10 MB above
// the limits where the reserve is refused, every program ended so. The
// plugin Qt will take is loaded here instead, found as Qt finds it (by the
// names its metadata lists) and held, so that Qt's own load of it takes no
// more address space (and Qt reads its metadata from memory). A load that
// fails is made once more with the reserve given back: one that succeeds
// then failed for want of address space, and the start goes on only where
// the reserve can be taken again beside the plugin; else it ends with its
// message. A load that fails all the same (no such plugin, a library
// missing) is left for Qt to report, as is the rest of Qt's start.
void LoadPlatformPlugin(const char* program, int argc, char** argv)
{
    const QStringList folders = PlatformPluginFolders(argc, argv);
    const auto load = [&] {
        for (const QString& name : PlatformNames(argc, argv)) {
            for (const QString& folder : folders) {
                const QDir dir(folder);
                for (const QString& file : dir.entryList(QDir::Files, QDir::Name)) {
                    const QString path = dir.absoluteFilePath(file);
                    if (!MakesPlatform(QPluginLoader(path), name))
                        continue;
                    if (LoadForGood(path) || (SpendMemoryReserve() && LoadForGood(path)))
                        return;
                }
            }
        }
    };
    load();
    // The reserve given back for the plugin, or by a refused request of the
    // heap meanwhile, is taken again.
    RenewMemoryReserve();
    if (MemoryReserveSpent())
        EndWithoutMemory(program);
}

void EndStart()
{
    if (!gStarting.exchange(false))
        return;
    qInstallMessageHandler(RunMessages);
}
}  // namespace

void PrepareApplication(const char* program, int argc, char** argv)
{
    gProgram = program;
    // Before any thread of the program's own allocates.
    OneHeapUnderAddressLimit();
    // The reserve before anything else takes memory: a start that cannot
    // have it could not finish either.
    if (!TakeMemoryReserve())
        EndWithoutMemory(program);
    LoadPlatformPlugin(program, argc, argv);
    LimitDriverThreads();
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    gStarting.store(true);
    gPrevious = qInstallMessageHandler(StartMessages);
}

void StartApplicationServices()
{
    // Asking whether a screen reader listens makes the platform start its
    // accessibility bridge, which connects to the session bus.
    (void)QAccessible::isActive();
    // Qt's threads are up (their stacks take 8 MB each). A reserve spent
    // meanwhile, by a request of the QApplication's start served in its
    // room, and not to be had again would leave the program to go on with
    // none: it ended by a signal at its next refusal, or painted at a limit
    // below one where the held reserve left the threads no room (status
    // kThreadRefusedStatus). The start ends here instead, as where the
    // reserve is refused at its beginning.
    RenewMemoryReserve();
    if (MemoryReserveSpent())
        EndWithoutMemory(gProgram);
    QTimer::singleShot(0, [] { EndStart(); });
}

}  // namespace platform
