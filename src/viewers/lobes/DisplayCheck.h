// What the display must offer before the 3D viewer reads a plot.
//
// The scene is drawn through OpenGL, and its texts through freeglut's bitmap
// fonts. freeglut opens its own connection to the X display named by DISPLAY
// at its first use and ends the process when that display cannot be opened
// or has no GLX extension, even where Qt draws through EGL. The viewer
// therefore asks both questions at its start, before it reads (and later
// deletes) the hand-over file, and names the reason in its box.
#pragma once

#include <QString>

#include <cstddef>

// Why the bitmap texts cannot be drawn: the X display named by DISPLAY
// cannot be opened, or it has no GLX extension. Empty when they can. Needs
// no application object.
QString GlutDisplayProblem();

// The address space an OpenGL context of a software renderer takes: its
// driver and compiler libraries and a thread per core (vl_lobes with its
// window up takes 560 MB on 8 cores, and came up under a limit of 450 MB).
inline constexpr std::size_t kOpenGlContextSpace = std::size_t{256} << 20;

// Why this application's display cannot show the scene: Qt's offscreen and
// minimal platforms compose no OpenGL into windows, no OpenGL context can be
// made (for want of memory when kOpenGlContextSpace is not free), or
// GlutDisplayProblem(). Empty when it can. Needs the
// QGuiApplication.
QString SceneDisplayProblem();
