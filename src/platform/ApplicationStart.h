// The start of a program's Qt application under a thread or memory limit.
//
// Qt starts a thread of its own for D-Bus the first time anything asks for
// the session bus, and a caller that asks then waits for that thread for
// ever when the system refused it ("QThread::start: Thread creation
// error"): the program shows nothing, at no CPU. Under Xorg two things ask:
// the platform theme for a native (global) menu bar, which every QMenuBar
// requests, and the accessibility bridge, on the first window shown. The
// suite has no use for a global menu bar, so the menu bars stay in their
// windows; the accessibility bridge is kept, and started at once after the
// QApplication is made, while the program has few threads (before the
// OpenGL driver's take the rest of a thread limit). Should Qt be refused a
// thread all the same before the first window is up, the program ends at
// once with its message on stderr (status kThreadRefusedStatus) rather than
// wait.
#pragma once

namespace platform {

// The status a program ends with when Qt was refused a thread at its start
// (EX_TEMPFAIL). Its message went to stderr; a program started by another of
// the suite has no stderr to see (platform/Launcher.h), so the starting
// program says it in a box when it finds its child ended so.
inline constexpr int kThreadRefusedStatus = 75;

// The threads Qt starts at a program's start: its X event reader and the
// accessibility bridge's D-Bus thread.
inline constexpr long kQtStartThreads = 2;

// The threads the OpenGL driver (Mesa's llvmpipe) is asked for
// (LP_NUM_THREADS) when `room` more tasks are left under the process limit
// before Qt has started its own: what Qt's threads and one spare leave,
// each rasteriser thread with a compute thread beside it, at most one per
// core of `cores`; 0 (the driver draws on the calling thread) when nothing
// is left.
int DriverThreadsFor(long room, int cores);

// Before the QApplication is made. `program`: the name the program's stderr
// messages begin with (static text); `argc` and `argv`: those the
// QApplication will be given. Under a process limit, the OpenGL
// driver is asked for no more threads than DriverThreadsFor leaves (a
// thread it is refused would make it wait for ever); an address-space limit
// lowers the count again before the first context (OpenGlDriver.h). Takes the memory reserve
// (MemoryReserve.h), then loads the platform plugin the QApplication will
// take (Qt ends the program by abort() when it cannot load it); when the
// system refuses the memory for either, the program ends at once with its
// message naming memory on stderr (status 1). From then until the first
// turn of the event loop a fatal message of Qt's (no platform plugin could
// be loaded: under an address-space limit every plugin "failed to map to
// memory"), after which Qt would end the program by abort(), ends it with
// status 1: with that message naming memory where the address space is
// short (the reserve spent, or no room for another), else with Qt's words.
void PrepareApplication(const char* program, int argc, char** argv);

// Right after the QApplication is made: starts the accessibility bridge (and
// so Qt's D-Bus thread) now. From the first turn of the event loop on, a
// refused thread is Qt's own concern again. Throughout, Qt's end for an X
// connection closed for want of memory ("The X11 connection broke (error
// 3)", status 1) is preceded by a line naming memory on stderr. A memory
// reserve spent during the QApplication's start and not to be taken again
// ends the start with the message of PrepareApplication (status 1).
void StartApplicationServices();

}  // namespace platform
