// window_painted <window id>: whether a window shows something on the X
// display named by DISPLAY. Exit 0 when the part of the window that lies on
// the screen holds more than one colour (painted), 1 when it holds one
// colour or the window is not shown (a program that maps its window and
// never draws into it leaves it one colour), 2 when the display or the
// window cannot be read (a window gone counts as not shown: 1).
//
// The limits scripts (tests/system/*.sh) count a program's window only when
// it is painted.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

bool gFailed = false;

// A window that has gone meanwhile: the request fails, nothing ends.
int NoteError(Display*, XErrorEvent*)
{
    gFailed = true;
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <window id>\n", argv[0]);
        return 2;
    }
    char* end = nullptr;
    const unsigned long id = std::strtoul(argv[1], &end, 0);
    if (end == argv[1] || *end != '\0') {
        std::fprintf(stderr, "%s: not a window id: %s\n", argv[0], argv[1]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 2;
    }
    XSetErrorHandler(NoteError);
    const Window window = id;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0 || gFailed ||
        attributes.map_state != IsViewable) {
        XCloseDisplay(display);
        return 1;
    }
    // Only the part on the screen can be read.
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child);
    const int screenWidth = WidthOfScreen(attributes.screen);
    const int screenHeight = HeightOfScreen(attributes.screen);
    const int left = std::max(0, -x), top = std::max(0, -y);
    const int right = std::min(attributes.width, screenWidth - x);
    const int bottom = std::min(attributes.height, screenHeight - y);
    if (gFailed || right <= left || bottom <= top) {
        XCloseDisplay(display);
        return 1;
    }
    XImage* image = XGetImage(display, window, left, top, static_cast<unsigned>(right - left),
                              static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
    XSync(display, False);
    if (image == nullptr || gFailed) {
        if (image != nullptr)
            XDestroyImage(image);
        XCloseDisplay(display);
        return 1;
    }
    const unsigned long first = XGetPixel(image, 0, 0);
    bool painted = false;
    for (int row = 0; row < bottom - top && !painted; ++row)
        for (int column = 0; column < right - left && !painted; ++column)
            painted = XGetPixel(image, column, row) != first;
    XDestroyImage(image);
    XCloseDisplay(display);
    return painted ? 0 : 1;
}
