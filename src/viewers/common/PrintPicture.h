// The Print command of the viewer windows: one page with the window's
// picture, fitted into the printable area of the page chosen.
#pragma once

class QImage;

// Shows the printer set-up dialog and prints `picture` (what the window
// shows, its title included) on one page where platform::FitPictureRect
// puts it: at its screen size where that fits, smaller where it would pass
// the printable area. Cancel prints nothing; a picture that cannot be made
// ready for the printer shows "Print: Malloc Error" and prints nothing.
void PrintWindowPicture(const QImage& picture);
