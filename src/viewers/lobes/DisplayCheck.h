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

// The address space the software renderer (Mesa's llvmpipe) takes beside
// its threads' stacks (platform/OpenGlDriver.h): its driver and code
// generator libraries, the test context and the window's, the window's
// buffers up to a full 1280x1024 screen and its compiled code. vl_lobes
// measured 227 MB more at its window's first paint than before its first
// context with no driver thread, 251 MB once its window filled the screen
// and turned; 16.8 MB more for each LP_NUM_THREADS.
inline constexpr std::size_t kOpenGlContextSpace = std::size_t{256} << 20;

// Why this application's display cannot show the scene: Qt's offscreen and
// minimal platforms compose no OpenGL into windows, no OpenGL context can be
// made (for want of memory when kOpenGlContextSpace is not free, checked
// before the context under an address-space limit), or
// GlutDisplayProblem(). Empty when it can. Needs the
// QGuiApplication.
QString SceneDisplayProblem();
