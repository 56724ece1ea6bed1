/*
 * Turns the near-field grid settings into axis captions and value texts. Info looks up an axis's
 * letter and kind for the present coordinate system, and both public functions let that kind
 * decide the unit. The settings are read again at each call, so a list fetched earlier does not
 * follow a later change.
 */
#include "dialogs/shapes/NearFieldAxes.h"

#include "dialogs/shapes/EditDialogSupport.h"
#include "settings/AppSettings.h"

#include <numbers>

using namespace editdialogs;

namespace nearfield {

namespace {

enum class AxisKind { Length, LengthFromOrigin, Angle };

struct AxisInfo {
    const char* letter;
    AxisKind kind;
};

// Axis names and kinds by coordinate system.
constexpr AxisInfo kAxes[3][3] = {
    {{"X", AxisKind::LengthFromOrigin},
     {"Y", AxisKind::LengthFromOrigin},
     {"Z", AxisKind::LengthFromOrigin}},
    {{"R", AxisKind::Length}, {"Phi", AxisKind::Angle}, {"Z", AxisKind::LengthFromOrigin}},
    {{"R", AxisKind::Length}, {"Theta", AxisKind::Angle}, {"Phi", AxisKind::Angle}},
};

AxisInfo Info(int axis)
{
    int coords = AppSettings.NearFieldCoords;
    // An unknown system number falls back to Cartesian. The axis is not checked and must be 0 to
    // 2.
    if (coords < 0 || coords > 2)
        coords = 0;
    return kAxes[coords][axis];
}

}  // namespace

QString AxisLabel(int axis)
{
    const AxisInfo info = Info(axis);
    if (info.kind == AxisKind::Angle)
        return QString::fromLatin1(info.letter) + QStringLiteral(" [deg]");
    return QString::fromLatin1(info.letter) + QStringLiteral(" [") +
           UnitText(AppSettings.LengthUnitText) + QStringLiteral("]");
}

QStringList AxisValues(int axis, bool withOrigin)
{
    const AppSettingsBlock& s = AppSettings;
    const double starts[3] = {s.NearXStart, s.NearYStart, s.NearZStart};
    const double steps[3] = {s.NearXStep, s.NearYStep, s.NearZStep};
    const int counts[3] = {s.NearXCount, s.NearYCount, s.NearZCount};
    const AxisInfo info = Info(axis);
    const double start = starts[axis];
    const double step = steps[axis];
    const double origin =
        withOrigin && info.kind == AxisKind::LengthFromOrigin ? s.NearFieldOrigin[axis] : 0.0;
    QStringList values;
    values.reserve(counts[axis]);
    // Multiplying the step by i avoids the rounding error a running sum would gather. Angles are
    // stored in radians: start 0, step pi/2 and count 3 list 0, 90 and 180.
    for (int i = 0; i < counts[axis]; ++i) {
        if (info.kind == AxisKind::Angle)
            values << GText((start + i * step) * 180 / std::numbers::pi);
        else
            values << GText((origin + start + i * step) * s.LengthUnitFactor);
    }
    return values;
}

}  // namespace nearfield
