// Built outside the unity batches: the X11 headers define macros (None,
// Bool, Status, Always...) that would break the Qt headers of later files.
#include "viewers/lobes/DisplayCheck.h"

#include "platform/MemoryReserve.h"
#include "platform/OpenGlDriver.h"

#include <QGuiApplication>
#include <QOpenGLContext>

#include <GL/glx.h>
#include <X11/Xlib.h>

QString GlutDisplayProblem()
{
    // The connection freeglut makes: XOpenDisplay of DISPLAY, then the GLX
    // extension on it.
    const QString name = QString::fromLocal8Bit(XDisplayName(nullptr));
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return QStringLiteral("The X display \"%1\", which the plot texts need, cannot be opened")
            .arg(name);
    const bool glx = glXQueryExtension(display, nullptr, nullptr) != False;
    XCloseDisplay(display);
    if (!glx)
        return QStringLiteral("The display \"%1\" has no GLX extension, which the plot texts need")
            .arg(name);
    return QString();
}

QString SceneDisplayProblem()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QStringLiteral("offscreen") || platform == QStringLiteral("minimal"))
        return QStringLiteral("OpenGL is not available on this display");
    // The first context of the program: under an address-space limit the
    // driver's threads are what the room left beside kOpenGlContextSpace
    // gives, and no context is made without that room.
    if (!platform::PrepareOpenGlDriver(kOpenGlContextSpace))
        return QStringLiteral("Not enough memory for OpenGL on this display");
    QOpenGLContext context;
    if (!context.create()) {
        // The driver does not say why. Under an address-space limit its
        // software renderer (Mesa's llvmpipe) is refused the memory for a
        // context: named when the room for one is not there.
        if (platform::AddressSpaceShort(kOpenGlContextSpace))
            return QStringLiteral("Not enough memory for OpenGL on this display");
        return QStringLiteral("OpenGL is not available on this display");
    }
    platform::EndDriverFatalErrorsWithMessage("vl_lobes");
    return GlutDisplayProblem();
}
