// Work Qt hands to its global thread pool runs on the calling thread.
//
// Qt's raster painter (Qt 6.4) splits a fill of many spans, and the
// conversion of a large image, into parts, gives each part to
// QThreadPool::globalInstance() and waits until every part has run. A pool
// thread the system refuses (a thread limit: ulimit -u, a cgroup's
// pids.max, a memory limit for its stack) keeps its part, and the painter
// waits for it for ever: the window freezes at its first toolbar. Qt has no
// setting that keeps the painter off the pool, and the pool has no way to
// run a part whose thread would not start. So the program defines the
// pool's start of a function itself: it takes the place of Qt's for every
// caller in the process (Qt's own libraries call it through the dynamic
// linker, which finds the program's definition first), and for the global
// pool it runs the function at once on the calling thread, as Qt itself
// does on a machine of one core; the painter then finds every part done.
// Any other pool keeps Qt's own start. Painting uses no thread of its own
// then, under a limit or not; our code uses no Qt pool (engine/WorkerPool.h).
//
// The platform library's link options pull this file into every program
// (velmor_qt_pool_work_anchor), whether or not it refers to it.
#include <QThreadPool>

#include <dlfcn.h>

#include <functional>
#include <utility>

extern "C" {
int velmor_qt_pool_work_anchor = 0;
}

namespace {

// Qt's own definition, next in the search order after the program's: a
// member function taking the function object by hidden reference.
using QtStart = void (*)(QThreadPool*, std::function<void()>*, int);

QtStart QtOwnStart()
{
    static const QtStart start =
        reinterpret_cast<QtStart>(dlsym(RTLD_NEXT, "_ZN11QThreadPool5startESt8functionIFvvEEi"));
    return start;
}

}  // namespace

void QThreadPool::start(std::function<void()> functionToRun, int priority)
{
    if (!functionToRun)
        return;
    const QtStart own = this == QThreadPool::globalInstance() ? nullptr : QtOwnStart();
    if (own == nullptr) {
        functionToRun();
        return;
    }
    own(this, &functionToRun, priority);
}
