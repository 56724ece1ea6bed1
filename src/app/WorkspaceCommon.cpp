#include "app/WorkspaceCommon.h"

#include "app/TForm_Main.h"
#include "app/ViewState.h"
#include "setup/AppSettings.h"

#include <QGroupBox>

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

void TurnViewVectors(std::array<float, 3>& first, std::array<float, 3>& second, const std::array<float, 3>& axis,
                     float angle)
{
    RotateViewVector(first, axis, angle);
    RotateViewVector(second, axis, angle);
}

void CloseSegmentToolbar(TForm_Main& w)
{
    if (!AppSettings.SegmentToolbarShown)
        return;
    AppSettings.SegmentToolbarShown = 0;
    w.GroupBox_WToolBar->setVisible(false);
}
