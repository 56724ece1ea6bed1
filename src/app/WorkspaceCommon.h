// Small steps shared by the workspace's view commands, mouse tools and
// picture commands.
#pragma once

class TForm_Main;

// Five degrees, the step of every rotation of the view.
inline constexpr float kViewTurnStep = 0.0872665f;

// The " Workspace " page is the active page of the main window.
bool OnWorkspacePage(const TForm_Main& w);

// Ends an active selection box: the selection menus go back to "nothing
// selected" and the box is dropped. Does nothing without a box.
void EndSelectionBox(TForm_Main& w);

// Clears the three plane-view flags.
void ClearPlaneViews();

// Turns the view about one of the model's axes as it lies on the screen
// (0 x, 1 y, 2 z): the other two view vectors turn about it by `angle`
// radians.
void TurnAboutModelAxis(int axis, float angle);

// The view vectors of the initial view: the unit vectors turned -15 degrees
// about z, +15 degrees about the new y and -4 degrees about the new x.
void SetInitialViewVectors();

// Ends an active selection box after a repaint has wiped its rectangle and
// highlights. Does nothing without a box.
void WipeSelectionBox(TForm_Main& w);

// Closes the segment tool bar when it is up (the selection is left alone).
void CloseSegmentToolbar(TForm_Main& w);
