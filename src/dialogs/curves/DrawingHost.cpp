/*
 * Keeps one host pointer for the whole program and forwards the dialogs' calls to it, testing for
 * null on each call. The pointer is not owned, so a host must be replaced here before it is
 * destroyed.
 */
#include "dialogs/curves/DrawingHost.h"

#include "settings/AppSettings.h"

namespace {
DrawingHost* installedHost = nullptr;
}

DrawingHost* CurrentDrawingHost() { return installedHost; }

DrawingHost* SetDrawingHost(DrawingHost* host)
{
    DrawingHost* previous = installedHost;
    installedHost = host;
    return previous;
}

void HostEnableRunCurrents()
{
    if (installedHost)
        installedHost->EnableRunCurrents();
}

QPixmap HostSectionPicture(int index)
{
    return installedHost ? installedHost->SectionPicture(index) : QPixmap();
}

std::array<double, 3> HostPickedPoint()
{
    return installedHost ? installedHost->PickedPoint() : AppSettings.PickedPoint;
}

void HostBeforeModelChange()
{
    if (installedHost)
        installedHost->BeforeModelChange();
}
