// The main window's side of the drawing dialogs' host interface.
#pragma once

class TForm_Main;

// Makes the window's DrawingDialogHost and installs it for the dialogs:
// Run Currents is the window's RunCurrents1, the section pictures come from
// ImageList2, the picked point from AppSettings, and the undo hook writes
// the window's undo snapshot. The same host lends the surface dialogs and
// the tables their hooks (ShapeDialogsHost: the undo snapshot, Run Currents,
// the workspace repaint) until the window goes.
void InstallDrawingHost(TForm_Main& window);
