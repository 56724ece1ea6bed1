// vl_lobes: the 3D pattern viewer. It shows the plot that the main program
// left in "Zavuz.tmp" in the current folder, or a saved ".p3d" plot.
#include "platform/ApplicationStart.h"
#include "platform/Dialogs.h"
#include "platform/MemoryReserveHeap.h"
#include "viewers/common/ViewerWindow.h"
#include "viewers/lobes/DisplayCheck.h"
#include "viewers/lobes/TForm_Plot.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <malloc.h>

int main(int argc, char* argv[])
{
    // The OpenGL driver (Mesa's llvmpipe) starts a thread per core, and each
    // thread's first allocation opens a malloc arena of its own, 64 MB of
    // address space: 1.1 GB of a 1.7 GB process on 8 cores. Two arenas serve
    // the viewer. Under an address-space limit PrepareApplication keeps
    // every thread to the one main heap instead (there an arena opened late,
    // after the room for the driver was measured, would take the room the
    // measurement counted on; DisplayCheck.h), so the second arena is opened
    // only where no such limit applies, whenever a thread first allocates.
    mallopt(M_ARENA_MAX, 2);
    // The plot handed over is this start's alone, whatever ends it.
    ClaimPlotHandOver();
    platform::PrepareApplication("vl_lobes", argc, argv);
    QApplication app(argc, argv);
    platform::StartApplicationServices();
    app.setApplicationName(QStringLiteral("vl_lobes"));
    platform::SetApplicationTitle(QStringLiteral("vl_lobes"));
    // Before the window reads the hand-over: a display that cannot show the
    // scene says why, and the plot this start claimed goes with it.
    const QString problem = SceneDisplayProblem();
    if (!problem.isEmpty()) {
        const QString text = problem + QStringLiteral(": VL-3D Pattern cannot show its plots.");
        std::fprintf(stderr, "vl_lobes: %s\n", qPrintable(text));
        // A box only where someone can see it and close it.
        const QString name = QGuiApplication::platformName();
        if (name != QStringLiteral("offscreen") && name != QStringLiteral("minimal"))
            platform::ShowError(text);
        return 1;
    }
    TForm_Plot form;
    form.show();
    app.exec();
    return 0;
}
