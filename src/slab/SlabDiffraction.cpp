#include "slab/SlabDiffraction.h"

#include <cmath>

#include "engine/NearField.h"
#include "engine/Quadrature.h"
#include "model/Wire.h"
#include "setup/AppSettings.h"
#include "slab/SlabCoefficients.h"

namespace {

void AddInPlace(UtdField& sum, const UtdField& f) {
  sum[0] += f[0];
  sum[1] += f[1];
  sum[2] += f[2];
}

// Corner i of the rectangle: 0 (+x, -y), 1 (+x, +y), 2 (-x, +y), 3 (-x, -y).
// Edge i runs from corner (i + 3) % 4 (its corner B) to corner i (corner A).
constexpr int CornerB(int edge) { return (edge + 3) % 4; }

// Adds the rays of one edge to `sum`: corner A, corner B, then the edge
// point when it lies on the edge. The corner fields are obtained through
// `cornerField` only when the edge has a diffracted field at all.
template <class CornerField>
void AccumulateEdge(const SlabEdge& edge, const SlabSource& source, const UtdVector& s,
                    const UtdVector& p, CornerField&& cornerField, UtdField& sum) {
  bool accepted = false;
  const UtdVector q = SlabEdgePoint(edge, s, p, accepted);
  UtdRay ray;
  UtdWedgeAngles(s, q, p, edge.direction, ray);
  const double total = ray.s + ray.sPrime;
  const double ratio = total > 0.0 ? ray.sPrime / total : 0.0;
  UtdEdgeCoefficients c;
  UtdElementWedgeCoefficients(std::sin(ray.beta0), ray.phiPrime, ray.phi, ratio, ray.s, s, p,
                              edge.cornerA, edge.cornerB, edge.direction, c);
  if (c.c0 == 0.0) return;  // a caustic of this edge: no ray at all

  AddInPlace(sum, UtdDiffractedField(cornerField(true), c.tA, c.uA, ray));
  AddInPlace(sum, UtdDiffractedField(cornerField(false), c.tB, c.uB, ray));
  if (accepted) {
    complexd t;
    complexd u;
    UtdElementHalfPlaneCoefficient(c.c0, c.tMinus, c.tPlus, ray.s, t, u);
    AddInPlace(sum, UtdDiffractedField(SlabSourceField(source, q[0], q[1]), t, u, ray));
  }
}

}  // namespace

SlabSource SlabSourceBasis(const Wire* wA, std::int32_t fA, std::uint16_t iA, const Wire* wB,
                           std::int32_t fB, std::uint16_t iB) {
  SlabSource s;
  s.halves[0] = SlabSourceHalf{wA, fA, iA, fA != 0 ? 1.0 : -1.0};
  s.halves[1] = SlabSourceHalf{wB, fB, iB, fB != 0 ? -1.0 : 1.0};
  s.count = 2;
  return s;
}

SlabSource SlabSourceGround(const Wire* w, std::int32_t g, std::uint16_t i) {
  SlabSource s;
  s.halves[0] = SlabSourceHalf{w, g != 0 ? 1 : 0, i, g != 0 ? 1.0 : -1.0};
  s.count = 1;
  return s;
}

double SlabPeakParameter(const Wire* w, std::int32_t flag, std::uint16_t index) {
  const double n = flag != 0 ? index + 1.0 : static_cast<double>(index);
  return n * w->Step + w->T0;
}

UtdVector SlabSourcePoint(const SlabSource& source) {
  const SlabSourceHalf& h = source.halves[0];
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  h.wire->PointAt(static_cast<float>(SlabPeakParameter(h.wire, h.flag, h.index)), x, y, z);
  return {static_cast<double>(x), static_cast<double>(y), static_cast<double>(z)};
}

UtdField SlabSourceField(const SlabSource& source, double x, double y) {
  NearEParamsBlock& p = NearFieldParams.E;
  p.ObservationPoint[0] = x;
  p.ObservationPoint[1] = y;
  p.ObservationPoint[2] = AppSettings.GroundZ;
  UtdField e{};
  for (int k = 0; k < source.count; ++k) {
    const SlabSourceHalf& h = source.halves[k];
    p.CurrentWire = h.wire;
    if (h.flag != 0) {
      p.PeakIndex = static_cast<std::uint16_t>(h.index + 1);
      p.HalfSign = 1;
    } else {
      p.PeakIndex = h.index;
      p.HalfSign = -1;
    }
    const double a = h.index * h.wire->Step + h.wire->T0;
    const double b = a + h.wire->Step;
    e[0] += h.sign * MidpointRule(NearEFreeSpaceX, a, b);
    e[1] += h.sign * MidpointRule(NearEFreeSpaceY, a, b);
    e[2] += h.sign * MidpointRule(NearEFreeSpaceZ, a, b);
  }
  return e;
}

UtdField SlabEdgeDiffractedField(const SlabEdge& edge, const SlabSource& source,
                                 const UtdVector& p) {
  const UtdVector s = SlabSourcePoint(source);
  UtdField sum{};
  AccumulateEdge(
      edge, source, s, p,
      [&](bool cornerA) {
        const UtdVector& c = cornerA ? edge.cornerA : edge.cornerB;
        return SlabSourceField(source, c[0], c[1]);
      },
      sum);
  return sum;
}

UtdField SlabDiffractedField(const SlabSource& source, const UtdVector& p) {
  UtdField sum{};
  if (p[2] == AppSettings.GroundZ) return sum;
  const std::array<SlabEdge, 4> table = SlabEdgeTable();
  const UtdVector s = SlabSourcePoint(source);

  // Each corner ends two edges: its source field is evaluated once.
  std::array<UtdField, 4> corner{};
  std::array<bool, 4> known{};
  for (int i = 0; i < 4; ++i) {
    const SlabEdge& edge = table[i];
    if (SlabEdgeSkipped(edge, p)) continue;
    AccumulateEdge(
        edge, source, s, p,
        [&](bool cornerA) -> const UtdField& {
          const int c = cornerA ? i : CornerB(i);
          if (!known[c]) {
            const UtdVector& at = cornerA ? edge.cornerA : edge.cornerB;
            corner[c] = SlabSourceField(source, at[0], at[1]);
            known[c] = true;
          }
          return corner[c];
        },
        sum);
  }
  return sum;
}
