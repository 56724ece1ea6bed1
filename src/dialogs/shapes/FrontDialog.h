// Showing a cut or line dialog in front of the window that opened it.
//
// The frequency dialog stays on top of the other windows, and with a
// frequency list its OK button opens the cut and line dialogs of the plot
// steps. A window manager keeps a window that stays on top above every
// window without that hint, so a plain dialog opened from it would open
// underneath, only its title bar showing. While the active modal window
// stays on top, the dialog therefore stays on top for that showing too, and
// as the window shown last it comes in front; its own flags come back when
// it closes.
#pragma once

#include <QDialog>

#include <functional>

// Runs `exec` (the dialog's modal run) with `dialog` held in front of the
// active modal window as above; returns what `exec` returns.
int ExecInFrontOfOpener(QDialog& dialog, const std::function<int()>& exec);
