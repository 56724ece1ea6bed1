/*
 * Turns a mouse position into a model point and formats that point as text. The plane-view flags
 * choose the mapping, and the view's height, extents, zoom and centre come from the shared
 * settings. The X-Y and Y-Z views share one formula, while Z-X mirrors its horizontal axis. The
 * text function reads the flags afresh, so the view must not change between computing a point and
 * formatting it.
 */
#include "app/WorkspaceView.h"

#include "app/ViewState.h"
#include "model/Helpers.h"
#include "settings/AppSettings.h"

namespace {

// Model units per pixel (a) and the model value of the centre line (b).
void PlaneScale(std::int32_t height, float extent, float extentNegative, float zoom, float& a,
                float& b)
{
    const float span = extent - extentNegative;
    const float pixels = static_cast<float>(height) * zoom;
    // Height and zoom must not be zero. With extents 10 and -2, height 400 and zoom 1, a is 12 /
    // 400 = 0.03 and b is 4.
    a = span / pixels;
    b = (extent + extentNegative) * 0.5f;
}

}  // namespace

void ScreenToPlaneXY(float mx, float my, std::int32_t height, float extent, float extentNegative,
                     float zoom, std::int32_t cx, std::int32_t cy, float& x, float& y)
{
    float a, b;
    PlaneScale(height, extent, extentNegative, zoom, a, b);
    const float dx = mx - static_cast<float>(cx);
    // Canvas y grows downwards, so the difference is taken the other way round to make up
    // positive.
    const float dy = static_cast<float>(cy) - my;
    const float ax = dx * a;
    const float ay = dy * a;
    x = ax + b;
    y = ay + b;
}

void ScreenToPlaneYZ(float mx, float my, std::int32_t height, float extent, float extentNegative,
                     float zoom, std::int32_t cx, std::int32_t cy, float& y, float& z)
{
    // The Y-Z view maps like the X-Y view, with y to the right and z up.
    ScreenToPlaneXY(mx, my, height, extent, extentNegative, zoom, cx, cy, y, z);
}

void ScreenToPlaneZX(float mx, float my, std::int32_t height, float extent, float extentNegative,
                     float zoom, std::int32_t cx, std::int32_t cy, float& z, float& x)
{
    float a, b;
    PlaneScale(height, extent, extentNegative, zoom, a, b);
    const float dz = static_cast<float>(cy) - my;
    const float dx = static_cast<float>(cx) - mx;
    const float az = dz * a;
    const float ax = dx * a;
    z = az + b;
    // Because x runs leftwards, the middle value is subtracted here. With a = 0.03 and b = 4, a
    // point 100 pixels left of the centre gives 3 - 4 = -1.
    x = ax - b;
}

PlaneView CurrentPlaneView()
{
    // Should more than one flag be set, the first in this order wins.
    if (PlaneViewXY)
        return PlaneView::XY;
    if (PlaneViewYZ)
        return PlaneView::YZ;
    if (PlaneViewZX)
        return PlaneView::ZX;
    return PlaneView::None;
}

std::array<float, 3> PlanePointAt(std::int32_t mx, std::int32_t my)
{
    const AppSettingsBlock& s = AppSettings;
    const float fx = static_cast<float>(mx);
    const float fy = static_cast<float>(my);
    // The coordinate that the plane fixes is not written below and keeps this zero.
    std::array<float, 3> p = {0.0f, 0.0f, 0.0f};
    switch (CurrentPlaneView()) {
    case PlaneView::XY:
        ScreenToPlaneXY(fx, fy, s.ViewHeight, s.ViewExtent, s.ViewExtentNegative, s.ViewZoom,
                        s.ViewCenterX, s.ViewCenterY, p[0], p[1]);
        break;
    case PlaneView::YZ:
        ScreenToPlaneYZ(fx, fy, s.ViewHeight, s.ViewExtent, s.ViewExtentNegative, s.ViewZoom,
                        s.ViewCenterX, s.ViewCenterY, p[1], p[2]);
        break;
    case PlaneView::ZX:
        // This mapping returns z before x, hence p[2] ahead of p[0].
        ScreenToPlaneZX(fx, fy, s.ViewHeight, s.ViewExtent, s.ViewExtentNegative, s.ViewZoom,
                        s.ViewCenterX, s.ViewCenterY, p[2], p[0]);
        break;
    case PlaneView::None:
        break;
    }
    return p;
}

QString PlanePointText(const std::array<float, 3>& p, const char* index)
{
    const double f = AppSettings.LengthUnitFactor;
    // One arg() call replaces every %1, so index "2" gives "(X2,Y2,Z2) = ".
    const QString head = QStringLiteral("(X%1,Y%1,Z%1) = ").arg(QLatin1String(index));
    QString body;
    switch (CurrentPlaneView()) {
    case PlaneView::XY:
        body = QStringLiteral("(%1, %2, 0) ")
                   .arg(FormatShortNumber(p[0] * f), FormatShortNumber(p[1] * f));
        break;
    case PlaneView::YZ:
        body = QStringLiteral("(0, %1, %2) ")
                   .arg(FormatShortNumber(p[1] * f), FormatShortNumber(p[2] * f));
        break;
    case PlaneView::ZX:
        body = QStringLiteral("(%1, 0, %2) ")
                   .arg(FormatShortNumber(p[0] * f), FormatShortNumber(p[2] * f));
        break;
    case PlaneView::None:
        return QString();
    }
    return head + body + QString::fromUtf8(static_cast<const char*>(AppSettings.LengthUnitText));
}
