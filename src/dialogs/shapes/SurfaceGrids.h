// Wire grids of the surface dialogs, without widgets.
//
// Each builder turns the geometry of one surface (metres, radians, facet
// counts) into the ordered list of its wires: kind, start, middle (arcs and
// quadratic curves), end and the strip width that stands for the wire's share
// of a solid surface. The order is the order of appending, which decides the
// junctions and the order of the unknowns, so it is part of each builder's
// contract. MakeSurfaceWires turns such a list into model wires with the
// dialog's attributes, refusing grids that would give degenerate wires or
// pass the model's 16-bit segment total; AppendSurfaceWires appends them.
//
// The grids of points are held in a PointGrid, a 3-tensor from
// AllocDouble3Tensor that is freed on every path (a failed allocation throws
// AllocationError).
#pragma once

#include "model/Helpers.h"

#include <array>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

class Wire;
class WireList;

using SurfacePoint = std::array<double, 3>;

enum class SurfaceWireKind { Straight, Arc, Quadratic };

struct SurfaceWire {
    SurfaceWireKind kind = SurfaceWireKind::Straight;
    SurfacePoint start{};
    SurfacePoint middle{};  // arcs and quadratic curves pass through it
    SurfacePoint end{};
    double width = 0.0;  // strip width, metres
};

using SurfaceWires = std::vector<SurfaceWire>;

// The grid of points of a surface: P[i][j] over the inclusive index ranges
// given, three coordinates each.
class PointGrid {
public:
    PointGrid(long il, long ih, long jl, long jh);
    ~PointGrid();
    PointGrid(const PointGrid&) = delete;
    PointGrid& operator=(const PointGrid&) = delete;

    void Set(long i, long j, const SurfacePoint& p);
    SurfacePoint At(long i, long j) const;

private:
    double*** t_;
    long il_, ih_, jl_, jh_;
};

double Distance(const SurfacePoint& a, const SurfacePoint& b);

// ---- Builders ----

// Patch between the corners (x1, y1) and (x2, y2) at height z, nx by ny
// facets (both at least 2): eight half-facet edge strips, then the grid of
// facet centres.
SurfaceWires BuildPatchWires(double x1, double y1, double x2, double y2, double z, std::uint16_t nx,
                             std::uint16_t ny);
// The facet count of a patch side: the typed count (already rounded up), or
// when that is 0 or 1 ten facets per wavelength along `extent`, at least 2.
std::uint32_t PatchFacetCount(std::uint32_t typed, double extent, double maxWaveNumber);

// Plate over the corners p1 to p4: nu facets from p1 towards p4, nv from p1
// towards p2.
SurfaceWires BuildPlateWires(const SurfacePoint& p1, const SurfacePoint& p2, const SurfacePoint& p3,
                             const SurfacePoint& p4, std::uint16_t nu, std::uint16_t nv);

// The spider web shared by the disc, flat ring, cone, truncated cone,
// cylinder and the straight paraboloid: `rings` rings crossed by `lines`
// radial lines. `point(beta, i)` gives the point of ring i (1..rings) at
// the angle beta. With a centre, the pieces from `centre` to ring 1 follow
// the rings, and the centre stands for ring 0 where a strip width names it
// (one ring only). lines must be at least 2, rings at least 1 (2 without a
// centre).
struct RingWeb {
    bool curved = false;
    std::uint16_t lines = 0;
    std::uint16_t rings = 0;
    bool hasCentre = false;
    SurfacePoint centre{};
};
template <class PointOf>
SurfaceWires BuildRingWeb(const RingWeb& web, const PointOf& point);

// Sphere of centre c and radius r about the frame's third axis.
SurfaceWires BuildSphereWires(const SurfacePoint& c, double r, const AngleFrame& frame,
                              std::uint16_t nphi, std::uint16_t ntheta, bool curved);

// Curved paraboloid: quadratic radial curves and ring arcs.
SurfaceWires BuildCurvedParaboloidWires(const SurfacePoint& vertex, double focus,
                                        double apertureRadius, const AngleFrame& frame,
                                        std::uint16_t nphi, std::uint16_t nr);

// The point base + x e1 + y e2 + z e3 of the frame (thetaHat, phiHat, rHat).
SurfacePoint FramePoint(const SurfacePoint& base, const AngleFrame& f, double x, double y,
                        double z);

// ---- Turning the list into wires ----

struct SurfaceAttributes {
    std::int32_t section = 0;  // SectionKind: 0, 2 or 4
    double radius = 0.0;       // a of a circular section, metres
    double thickness = 0.0;    // b of a rectangular section, metres
    double resistivity = 0.0;
    double coatingEpsR = 1.0;
    double coatingMuR = 1.0;
    double coatingThickness = 0.0;  // metres
    // Segments of every wire; 0 gives each wire ten segments per wavelength
    // along its chord or its two chords.
    std::uint32_t segmentsPerWire = 0;
    double maxWaveNumber = 0.0;
};

enum class SurfaceRefusal {
    None,
    InvalidPoints,    // a point not finite, or a wire of zero length
    TooManySegments,  // a wire or the model would pass 65535 segments
};

// The wire count that would pass the 16-bit model limits.
inline constexpr std::uint64_t kMaxSurfaceWires = 65535;

// Makes every wire of `list` (nothing is appended). Refuses, making nothing,
// when a point is not finite, a wire would have zero length, a wire would have
// more than 65535 segments, or the model's segment total (`segmentsInModel`
// now) or its junction count (`junctionsInModel` now, at most two per wire)
// would pass 65535.
SurfaceRefusal MakeSurfaceWires(const SurfaceWires& list, const SurfaceAttributes& attributes,
                                std::uint32_t segmentsInModel, std::uint32_t junctionsInModel,
                                std::vector<std::unique_ptr<Wire>>& out);

// Appends the wires in order (each raising the view extent first).
void AppendSurfaceWires(WireList& list, std::vector<std::unique_ptr<Wire>>& wires);

// ---- Template definition ----

template <class PointOf>
SurfaceWires BuildRingWeb(const RingWeb& web, const PointOf& point)
{
    const long n = web.lines;
    const long m = web.rings;
    const long t1 = web.curved ? 2 * n : n;
    const double dBeta = web.curved ? std::numbers::pi / n : 2 * std::numbers::pi / n;
    const long ring0 = web.hasCentre ? 0 : 1;
    PointGrid p(1, t1, ring0, m);
    for (long t = 1; t <= t1; ++t) {
        const double beta = (t - 1) * dBeta;
        if (web.hasCentre)
            p.Set(t, 0, web.centre);
        for (long i = 1; i <= m; ++i)
            p.Set(t, i, point(beta, i));
    }
    SurfaceWires out;
    out.reserve(static_cast<std::size_t>(2 * n * m));
    auto straight = [&](const SurfacePoint& s, const SurfacePoint& e, double w) {
        out.push_back(SurfaceWire{SurfaceWireKind::Straight, s, SurfacePoint{}, e, w});
    };
    auto arc = [&](const SurfacePoint& s, const SurfacePoint& mid, const SurfacePoint& e,
                   double w) {
        out.push_back(SurfaceWire{SurfaceWireKind::Arc, s, mid, e, w});
    };
    // The point a closing width is measured to: the next ring out, or for the
    // outermost ring the one inside it (the centre when there is one ring).
    auto closingQ = [&](long i) { return i < m ? p.At(1, i + 1) : p.At(1, m - 1); };
    if (!web.curved) {
        for (long t = 1; t <= n - 1; ++t)
            for (long i = 1; i <= m - 1; ++i) {
                straight(p.At(t, i), p.At(t, i + 1), Distance(p.At(t + 1, i), p.At(t, i)));
                straight(p.At(t, i), p.At(t + 1, i), Distance(p.At(t, i + 1), p.At(t, i)));
            }
        for (long t = 1; t <= n - 1; ++t)
            straight(p.At(t, m), p.At(t + 1, m), Distance(p.At(t, m - 1), p.At(t, m)));
        for (long i = 1; i <= m - 1; ++i)
            straight(p.At(n, i), p.At(n, i + 1), Distance(p.At(n - 1, i), p.At(n, i)));
        for (long i = 1; i <= m; ++i)
            straight(p.At(n, i), p.At(1, i), Distance(closingQ(i), p.At(1, i)));
        if (web.hasCentre)
            for (long t = 1; t <= n; ++t) {
                const SurfacePoint q = t < n ? p.At(t + 1, 1) : p.At(n - 1, 1);
                straight(web.centre, p.At(t, 1), Distance(q, p.At(t, 1)) / 2);
            }
        return out;
    }
    for (long t = 1; t <= 2 * n - 3; t += 2)
        for (long i = 1; i <= m - 1; ++i) {
            straight(p.At(t, i), p.At(t, i + 1), Distance(p.At(t + 2, i), p.At(t, i)));
            arc(p.At(t, i), p.At(t + 1, i), p.At(t + 2, i), Distance(p.At(t, i + 1), p.At(t, i)));
        }
    for (long t = 1; t <= 2 * n - 3; t += 2)
        arc(p.At(t, m), p.At(t + 1, m), p.At(t + 2, m), Distance(p.At(t, m - 1), p.At(t, m)));
    for (long i = 1; i <= m - 1; ++i)
        straight(p.At(2 * n - 1, i), p.At(2 * n - 1, i + 1),
                 Distance(p.At(1, i), p.At(2 * n - 1, i)));
    for (long i = 1; i <= m; ++i)
        arc(p.At(2 * n - 1, i), p.At(2 * n, i), p.At(1, i), Distance(closingQ(i), p.At(1, i)));
    if (web.hasCentre)
        for (long t = 1; t <= 2 * n - 1; t += 2)
            straight(web.centre, p.At(t, 1), Distance(p.At(t + 1, 1), p.At(t, 1)));
    return out;
}
