// Test entry of the 3D viewer: its window draws through OpenGL, which needs
// a display with a GL context. Under a display server (xvfb-run) the tests
// use it, whatever platform the environment asks for; without one they run
// on the offscreen platform.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && *display != '\0')
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    else if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
