// vl_lobes: the 3D pattern viewer. It shows the plot that the main program
// left in "Zavuz.tmp" in the current folder, or a saved ".p3d" plot.
#include "platform/Dialogs.h"
#include "viewers/lobes/TForm_Plot.h"

#include <QApplication>
#include <QOpenGLContext>

#include <cstdio>

namespace {

// Whether windows of this display can hold an OpenGL drawing area: a context
// can be made, and the platform composes OpenGL into its windows (Qt's
// offscreen and minimal platforms do not, and a window with an OpenGL widget
// would crash there when shown).
bool OpenGLAvailable()
{
    const QString name = QGuiApplication::platformName();
    if (name == QStringLiteral("offscreen") || name == QStringLiteral("minimal"))
        return false;
    QOpenGLContext context;
    return context.create();
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("vl_lobes"));
    platform::SetApplicationTitle(QStringLiteral("vl_lobes"));
    if (!OpenGLAvailable()) {
        const char* const text =
            "OpenGL is not available on this display: VL-3D Pattern cannot show its plots.";
        std::fprintf(stderr, "vl_lobes: %s\n", text);
        // A box only where someone can see it and close it.
        const QString name = QGuiApplication::platformName();
        if (name != QStringLiteral("offscreen") && name != QStringLiteral("minimal"))
            platform::ShowError(QString::fromLatin1(text));
        return 1;
    }
    TForm_Plot form;
    form.show();
    app.exec();
    return 0;
}
