// The axes of the near-field grid as the selection dialogs list them.
//
// By AppSettings.NearFieldCoords the three axes are X, Y, Z (Cartesian),
// R, Phi, Z (cylindrical) or R, Theta, Phi (spherical), with start, step and
// count from NearX..., NearY..., NearZ.... Item i of an axis's list is the
// "%g" text of its grid value i: lengths in the length unit, angles in
// degrees. The Cartesian axes and the cylindrical Z include the grid origin
// (X0, Y0 or Z0) when `withOrigin` is set (the cut and point dialogs) and
// are relative to it otherwise (the 3D dialog); radii never include it.
#pragma once

#include <QString>
#include <QStringList>

namespace nearfield {

// "X [m]", "Phi [deg]", ... for axis 0, 1 or 2 of the present system.
QString AxisLabel(int axis);
// The values of axis 0, 1 or 2 of the present system.
QStringList AxisValues(int axis, bool withOrigin);

}  // namespace nearfield
