// vl_lobes: the 3D pattern viewer. It shows the plot that the main program
// left in "Zavuz.tmp" in the current folder, or a saved ".p3d" plot.
#include "platform/ApplicationStart.h"
#include "platform/Dialogs.h"
#include "viewers/lobes/DisplayCheck.h"
#include "viewers/lobes/TForm_Plot.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    platform::PrepareApplication("vl_lobes");
    QApplication app(argc, argv);
    platform::StartApplicationServices();
    app.setApplicationName(QStringLiteral("vl_lobes"));
    platform::SetApplicationTitle(QStringLiteral("vl_lobes"));
    // Before the window reads the hand-over file: a display that cannot show
    // the scene leaves the file in place and says why.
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
