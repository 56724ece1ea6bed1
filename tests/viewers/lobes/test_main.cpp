// Test entry of the 3D viewer: its window draws through OpenGL, which needs
// a display with a GL context, and its texts through freeglut, which needs
// the GLX extension of that display. Under a display server (xvfb-run) that
// offers both the tests use it, whatever platform the environment asks for;
// otherwise they run on the offscreen platform, where the cases that need
// the context skip.
#include "viewers/lobes/DisplayCheck.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && *display != '\0') {
        const QString problem = GlutDisplayProblem();
        if (problem.isEmpty()) {
            setenv("QT_QPA_PLATFORM", "xcb", 1);
        } else {
            // Without the display: the offscreen platform would otherwise
            // make its OpenGL contexts there and abort without GLX.
            std::fprintf(stderr, "%s: the tests run offscreen\n", qPrintable(problem));
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            unsetenv("DISPLAY");
        }
    } else if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
