/*
 * Holds the steps by which commands and mouse tools change the shared view state in AppSettings
 * and the ViewState flags. Apart from WipeSelectionBox, these helpers do not repaint, so callers
 * follow them with Resize1Click when the picture must change.
 */
#include "app/WorkspaceCommon.h"

#include "app/TForm_Main.h"
#include "app/ViewState.h"
#include "settings/AppSettings.h"

#include <QGroupBox>

#include <array>

bool OnWorkspacePage(const TForm_Main& w)
{
    return w.PageControl_Main && w.PageControl_Main->currentWidget() == w.TabSheet_WorkSpace;
}

void EndSelectionBox(TForm_Main& w)
{
    if (!SelectionBoxActive)
        return;
    w.UpdateSelectionMenus(0);
    SelectionBoxActive = 0;
}

void ClearPlaneViews()
{
    PlaneViewXY = 0;
    PlaneViewYZ = 0;
    PlaneViewZX = 0;
}

namespace {

// Turns `first` and then `second` about `axis` by `angle` radians.
void TurnViewVectors(std::array<float, 3>& first, std::array<float, 3>& second,
                     const std::array<float, 3>& axis, float angle)
{
    // The axis vector itself needs no turn, as a rotation about it leaves it in place.
    RotateViewVector(first, axis, angle);
    RotateViewVector(second, axis, angle);
}

}  // namespace

void TurnAboutModelAxis(int axis, float angle)
{
    AppSettingsBlock& s = AppSettings;
    switch (axis) {
    case 0:
        TurnViewVectors(s.ViewAxisY, s.ViewAxisZ, s.ViewAxisX, angle);
        break;
    case 1:
        TurnViewVectors(s.ViewAxisX, s.ViewAxisZ, s.ViewAxisY, angle);
        break;
    default:
        TurnViewVectors(s.ViewAxisX, s.ViewAxisY, s.ViewAxisZ, angle);
        break;
    }
}

void SetInitialViewVectors()
{
    AppSettingsBlock& s = AppSettings;
    s.ViewAxisX = {1.0f, 0.0f, 0.0f};
    s.ViewAxisY = {0.0f, 1.0f, 0.0f};
    s.ViewAxisZ = {0.0f, 0.0f, 1.0f};
    // The order matters: each turn uses the axis as the turns before it left it, so swapping two
    // of them gives a different view.
    TurnAboutModelAxis(2, -0.2617994f);
    TurnAboutModelAxis(1, 0.2617994f);
    TurnAboutModelAxis(0, -0.06981317f);
}

void WipeSelectionBox(TForm_Main& w)
{
    if (!SelectionBoxActive)
        return;
    // The flag must still be set when EndSelectionBox runs, or it would return without resetting
    // the menus.
    w.Resize1Click(&w);
    EndSelectionBox(w);
}

void CloseSegmentToolbar(TForm_Main& w)
{
    if (!AppSettings.SegmentToolbarShown)
        return;
    AppSettings.SegmentToolbarShown = 0;
    w.GroupBox_WToolBar->setVisible(false);
}
