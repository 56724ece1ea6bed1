// Small steps shared by the workspace's view commands, mouse tools and
// picture commands.
#pragma once

#include <array>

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

// Turns `first` and then `second` about `axis` by `angle` radians.
void TurnViewVectors(std::array<float, 3>& first, std::array<float, 3>& second, const std::array<float, 3>& axis,
                     float angle);

// Closes the segment tool bar when it is up (the selection is left alone).
void CloseSegmentToolbar(TForm_Main& w);
