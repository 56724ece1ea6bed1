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
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

namespace {

// Mesa's GL driver (swrast_dri.so under Xvfb) keeps a few blocks of its own
// for the whole process, reached only from its static data. Mesa unloads the
// driver when the last display that uses it closes (Qt's connection at the
// end of the QApplication, freeglut's at exit), before the leak check runs:
// the blocks then look leaked, from a module that no longer exists, so no
// suppression can name them. Marking every loaded driver as never unloaded
// keeps its static data, and so its blocks, in the leak check's view.
void KeepGlDriversLoaded()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            const size_t length = name == nullptr ? 0 : std::strlen(name);
            const char suffix[] = "_dri.so";
            const size_t suffixLength = sizeof(suffix) - 1;
            if (length > suffixLength && std::strcmp(name + length - suffixLength, suffix) == 0) {
                // A second reference with RTLD_NODELETE, never closed.
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}

}  // namespace
#endif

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
    const int status = RUN_ALL_TESTS();
#if defined(__SANITIZE_ADDRESS__)
    KeepGlDriversLoaded();
#endif
    return status;
}
