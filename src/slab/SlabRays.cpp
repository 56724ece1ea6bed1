#include "slab/SlabRays.h"

#include <cmath>

#include "setup/AppSettings.h"
#include "slab/SlabNearCoefficients.h"

namespace {

constexpr double kPi = 3.141592653589793;

void Append(SlabRaySet& set, const UtdVector& start, const UtdField& field) {
  SlabRay& r = set.rays[static_cast<std::size_t>(set.count++)];
  r.start = start;
  r.field = field;
}

// The rays of one edge from source point s; cornerField(true) gives the
// source field at corner A, cornerField(false) at corner B.
template <class CornerField>
void EdgeRays(const SlabEdge& edge, const SlabSource& source, const UtdVector& s,
              const UtdVector& p, SlabAngleRule rule, CornerField&& cornerField,
              SlabRaySet& set) {
  bool accepted = false;
  const UtdVector q = SlabEdgePoint(edge, s, p, accepted);
  UtdRay ray;
  UtdWedgeAngles(s, q, p, edge.direction, ray);
  const double phi = SlabAdjustedAngle(ray.phi, ray.phiPrime, rule);
  const double total = ray.sPrime + ray.s;
  const double rho = total > 0.0 ? ray.sPrime / total : 0.0;
  UtdNearCoefficients c;
  UtdWedgeCoefficients(std::sin(ray.beta0), ray.phiPrime, phi, rho, ray.s, s, p, edge.cornerA,
                       edge.cornerB, edge.direction, c);
  if (c.edge.c0 == 0.0) return;  // caustic of the edge: every coefficient is zero

  Append(set, edge.cornerA, UtdDiffractedField(cornerField(true), c.edge.tA, c.edge.uA, ray));
  Append(set, edge.cornerB, UtdDiffractedField(cornerField(false), c.edge.tB, c.edge.uB, ray));
  if (accepted) {
    complexd ds;
    complexd dh;
    UtdHalfPlaneCoefficient(c.edge.c0, c.edge.tMinus, c.edge.tPlus, c.faceArgument, ray.s, ds,
                            dh);
    Append(set, q, UtdDiffractedField(SlabSourceField(source, q[0], q[1]), ds, dh, ray));
  }
}

}  // namespace

double SlabAdjustedAngle(double phi, double phiPrime, SlabAngleRule rule) {
  if (rule == SlabAngleRule::GroundContact) return phi == kPi ? kPi - 1e-6 : phi;
  const double sum = phi + phiPrime;
  const double difference = phi - phiPrime;
  if (sum >= kPi && sum <= kPi + phiPrime) return kPi - 1.1 * phiPrime;
  if (difference > kPi - phiPrime && difference <= kPi) return kPi + 1.1 * phiPrime;
  return phi;
}

void SlabEdgeRays(const SlabEdge& edge, const SlabSource& source, const UtdVector& p,
                  SlabAngleRule rule, SlabRaySet& set) {
  EdgeRays(
      edge, source, SlabSourcePoint(source), p, rule,
      [&](bool cornerA) {
        const UtdVector& c = cornerA ? edge.cornerA : edge.cornerB;
        return SlabSourceField(source, c[0], c[1]);
      },
      set);
}

void SlabBasisRays(const SlabSource& source, const UtdVector& p, SlabAngleRule rule,
                   SlabRaySet& set) {
  set.count = 0;
  if (p[2] == AppSettings.GroundZ) return;
  const std::array<SlabEdge, 4> table = SlabEdgeTable();
  const UtdVector s = SlabSourcePoint(source);

  // Corner i of the table is corner A of edge i and corner B of edge
  // (i + 1) % 4; its source field serves both.
  std::array<UtdField, 4> corner{};
  std::array<bool, 4> known{};
  for (int i = 0; i < 4; ++i) {
    const SlabEdge& edge = table[static_cast<std::size_t>(i)];
    if (SlabEdgeSkipped(edge, p)) continue;
    EdgeRays(
        edge, source, s, p, rule,
        [&](bool cornerA) -> const UtdField& {
          const auto c = static_cast<std::size_t>(cornerA ? i : (i + 3) % 4);
          if (!known[c]) {
            const UtdVector& at = cornerA ? edge.cornerA : edge.cornerB;
            corner[c] = SlabSourceField(source, at[0], at[1]);
            known[c] = true;
          }
          return corner[c];
        },
        set);
  }
}

void AddSlabEdgeRays(const SlabSource& source, const UtdVector& p, SlabAngleRule rule,
                     UtdField& acc) {
  SlabRaySet set;
  SlabBasisRays(source, p, rule, set);
  for (int i = 0; i < set.count; ++i) {
    const SlabRay& r = set.rays[static_cast<std::size_t>(i)];
    UtdField h;
    UtdRayMagneticField(r.start, p, r.field, h);
    acc[0] += h[0];
    acc[1] += h[1];
    acc[2] += h[2];
  }
}
