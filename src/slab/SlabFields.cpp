#include "slab/SlabFields.h"

// The slab's field terms are not computed yet: every field over a finite
// slab comes out as zero.

void FarFieldSlabPoint(const WireList&, const ConnectList&, const GNDConnectList&,
                       const complexd*, double, double, complexd& ePhi, complexd& eTheta) {
  ePhi = complexd(0.0, 0.0);
  eTheta = complexd(0.0, 0.0);
}

void NearESlabPoint(const WireList&, const ConnectList&, const GNDConnectList&, const complexd*,
                    double, double, double, complexd& ex, complexd& ey, complexd& ez) {
  ex = ey = ez = complexd(0.0, 0.0);
}

void NearHSlabPoint(const WireList&, const ConnectList&, const GNDConnectList&, const complexd*,
                    double, double, double, complexd& hx, complexd& hy, complexd& hz) {
  hx = hy = hz = complexd(0.0, 0.0);
}
