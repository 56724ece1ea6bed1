/*
 * Computes the wire grids of a patch, a plate, a sphere and a curved paraboloid, and turns such
 * lists into model wires. The builders only do geometry: each samples points, mostly into a
 * temporary PointGrid, and emits wire records whose widths are distances to neighbouring grid
 * lines. They check nothing themselves; coinciding or non-finite points come out as zero or
 * non-finite lengths and widths, which MakeSurfaceWires tests for. Making and appending are
 * separate steps, so a caller can still back out after a refusal with the model unchanged.
 * AppendSurfaceWires then moves the finished wires into the list and empties the vector.
 */
#include "dialogs/shapes/SurfaceGrids.h"

#include "model/ArcCurve.h"
#include "model/Arrays.h"
#include "model/Linear.h"
#include "model/Quadratic.h"
#include "model/WireList.h"

#include <cmath>
#include <numbers>

namespace {

// False for NaN as well as for either infinity in any coordinate.
bool Finite(const SurfacePoint& p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

SurfacePoint Minus(const SurfacePoint& a, const SurfacePoint& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

// True when the three points span a triangle, so an arc passes through them.
bool SpanTriangle(const SurfacePoint& s, const SurfacePoint& m, const SurfacePoint& e)
{
    // The cross product of the two edges from s is zero when the points are collinear or two of
    // them coincide. The comparison is exact, so nearly collinear points still pass.
    const SurfacePoint a = Minus(m, s);
    const SurfacePoint b = Minus(e, s);
    const double cx = a[1] * b[2] - a[2] * b[1];
    const double cy = a[2] * b[0] - a[0] * b[2];
    const double cz = a[0] * b[1] - a[1] * b[0];
    return cx != 0.0 || cy != 0.0 || cz != 0.0;
}

}  // namespace

// The bounds are kept because the destructor must free the tensor with the same ranges it was
// allocated with. If the allocation throws, the destructor does not run, so nothing is freed
// twice.
PointGrid::PointGrid(long il, long ih, long jl, long jh)
    : t_(AllocDouble3Tensor(il, ih, jl, jh, 1, 3)), il_(il), ih_(ih), jl_(jl), jh_(jh)
{}

PointGrid::~PointGrid() { FreeDouble3Tensor(t_, il_, ih_, jl_, jh_, 1, 3); }

void PointGrid::Set(long i, long j, const SurfacePoint& p)
{
    // The tensor's third index runs from 1 to 3 while SurfacePoint counts from 0, hence the shift
    // here and in At. Neither method checks i and j against the bounds.
    t_[i][j][1] = p[0];
    t_[i][j][2] = p[1];
    t_[i][j][3] = p[2];
}

SurfacePoint PointGrid::At(long i, long j) const { return {t_[i][j][1], t_[i][j][2], t_[i][j][3]}; }

double Distance(const SurfacePoint& a, const SurfacePoint& b)
{
    // Squaring can overflow to infinity for finite points that are very far apart, so a finite
    // input does not guarantee a finite result.
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

SurfacePoint FramePoint(const SurfacePoint& base, const AngleFrame& f, double x, double y, double z)
{
    SurfacePoint p{};
    // z runs along rHat, so the sphere's poles and the paraboloid's axis follow that direction.
    for (int k = 0; k < 3; ++k)
        p[k] = base[k] + x * f.thetaHat[k] + y * f.phiHat[k] + z * f.rHat[k];
    return p;
}

std::uint32_t PatchFacetCount(std::uint32_t typed, double extent, double maxWaveNumber)
{
    if (typed > 1)
        return typed;
    // With maxWaveNumber = 2 pi / wavelength this is 10 * extent / wavelength. For an extent of
    // 0.45 m at a wavelength of 1 m it gives 4.5, rounded up to 5. The absolute value lets the
    // corners be given in either order.
    const double automatic = std::ceil(std::fabs(extent) * 5 * maxWaveNumber / std::numbers::pi);
    // Written as a negation so that NaN also ends up at 2; BuildPatchWires divides by the count
    // minus one and cannot work with 1.
    if (!(automatic >= 2))
        return 2;
    // Clamped before the cast, because converting a double beyond the range of uint32 is
    // undefined.
    return automatic > 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(automatic);
}

SurfaceWires BuildPatchWires(double x1, double y1, double x2, double y2, double z, std::uint16_t nx,
                             std::uint16_t ny)
{
    // dx and dy keep their sign here: with x2 < x1 the step is negative, and the half-facet
    // offsets still point from the centres out to the edges. For x1 = 0, x2 = 4, nx = 4 the step
    // is 1 and the outer centres lie at 0.5 and 3.5.
    double dx = (x2 - x1) / nx;
    double dy = (y2 - y1) / ny;
    const double cx1 = x1 + dx / 2, cy1 = y1 + dy / 2;
    const double cx2 = x2 - dx / 2, cy2 = y2 - dy / 2;
    SurfaceWires out;
    auto strip = [&](double sx, double sy, double ex, double ey, double w) {
        out.push_back(
            SurfaceWire{SurfaceWireKind::Straight, {sx, sy, z}, SurfacePoint{}, {ex, ey, z}, w});
    };
    // Half-facet strips from the corner facets to the patch edges.
    strip(cx1, cy1, cx1, cy1 - dy / 2, std::fabs(dx));
    strip(cx1, cy1, cx1 - dx / 2, cy1, std::fabs(dy));
    strip(cx2, cy2, cx2, cy2 + dy / 2, std::fabs(dx));
    strip(cx2, cy2, cx2 + dx / 2, cy2, std::fabs(dy));
    strip(cx1, cy2, cx1, cy2 + dy / 2, std::fabs(dx));
    strip(cx1, cy2, cx1 - dx / 2, cy2, std::fabs(dy));
    strip(cx2, cy1, cx2, cy1 - dy / 2, std::fabs(dx));
    strip(cx2, cy1, cx2 + dx / 2, cy1, std::fabs(dy));
    // Only widths are needed from here on, so the signs are dropped; doing this earlier would turn
    // the edge strips inward when the corners are reversed.
    dx = std::fabs(dx);
    dy = std::fabs(dy);
    PointGrid p(0, nx - 1, 0, ny - 1);
    // The centres are interpolated between the two outer ones, which divides by nx - 1 and ny - 1.
    // In the example above the spacing is (3.5 - 0.5) / 3 = 1.
    for (long i = 0; i < nx; ++i)
        for (long j = 0; j < ny; ++j)
            p.Set(i, j, {cx1 + i * (cx2 - cx1) / (nx - 1), cy1 + j * (cy2 - cy1) / (ny - 1), z});
    auto gridStrip = [&](long i1, long j1, long i2, long j2, double w) {
        const SurfacePoint s = p.At(i1, j1);
        const SurfacePoint e = p.At(i2, j2);
        strip(s[0], s[1], e[0], e[1], w);
    };
    for (long i = 0; i <= nx - 2; ++i)
        gridStrip(i, ny - 1, i + 1, ny - 1, dy);
    for (long i = 0; i <= nx - 2; ++i)
        for (long j = 0; j <= ny - 2; ++j) {
            // A strip along y stands for a facet's extent in x and so has width dx; one along x
            // has width dy. The row j = ny - 1 was emitted before this loop and the column i = nx
            // - 1 follows it, so no strip is listed twice.
            gridStrip(i, j, i, j + 1, dx);
            gridStrip(i, j, i + 1, j, dy);
        }
    for (long j = 0; j <= ny - 2; ++j)
        gridStrip(nx - 1, j, nx - 1, j + 1, dx);
    return out;
}

SurfaceWires BuildPlateWires(const SurfacePoint& p1, const SurfacePoint& p2, const SurfacePoint& p3,
                             const SurfacePoint& p4, std::uint16_t nu, std::uint16_t nv)
{
    PointGrid p(0, nu, 0, nv);
    for (long i = 0; i <= nu; ++i)
        for (long j = 0; j <= nv; ++j) {
            // u and v run from -1 to 1, and the four bilinear weights add up to 1. At i = 0, j = 0
            // both are -1, so p1 gets 0.25 * 2 * 2 = 1 and the others 0. The corners need not lie
            // in one plane.
            const double u = 2.0 * i / nu - 1;
            const double v = 2.0 * j / nv - 1;
            SurfacePoint q{};
            for (int k = 0; k < 3; ++k)
                q[k] = 0.25 * ((1 - u) * (1 - v) * p1[k] + (1 - u) * (1 + v) * p2[k] +
                               (1 + u) * (1 + v) * p3[k] + (1 + u) * (1 - v) * p4[k]);
            p.Set(i, j, q);
        }
    SurfaceWires out;
    out.reserve(2u * nu * nv + nu + nv);
    auto straight = [&](long i1, long j1, long i2, long j2, double w) {
        out.push_back(
            SurfaceWire{SurfaceWireKind::Straight, p.At(i1, j1), SurfacePoint{}, p.At(i2, j2), w});
    };
    for (long i = 0; i < nu; ++i)
        for (long j = 0; j < nv; ++j) {
            // Each strip is as wide as the facet side leaving its start point in the other
            // direction, so on a skewed plate widths vary from strip to strip.
            straight(i, j, i, j + 1, Distance(p.At(i, j), p.At(i + 1, j)));
            straight(i, j, i + 1, j, Distance(p.At(i, j), p.At(i, j + 1)));
        }
    // The last row and column have no facet beyond them, so their widths are measured back to the
    // previous line.
    for (long i = 0; i < nu; ++i)
        straight(i, nv, i + 1, nv, Distance(p.At(i, nv), p.At(i, nv - 1)));
    for (long j = 0; j < nv; ++j)
        straight(nu, j, nu, j + 1, Distance(p.At(nu, j), p.At(nu - 1, j)));
    return out;
}

SurfaceWires BuildSphereWires(const SurfacePoint& c, double r, const AngleFrame& frame,
                              std::uint16_t nphi, std::uint16_t ntheta, bool curved)
{
    // Arcs need a middle point, so the curved grid is sampled twice as finely in both directions:
    // even indices are wire ends, odd ones the points between. The index i = ni repeats the
    // meridian i = 0 after a full turn, which lets rings close without wrapping the index.
    const long ni = curved ? 2L * nphi : nphi;
    const long nj = curved ? 2L * ntheta : ntheta;
    const double dPhi = curved ? std::numbers::pi / nphi : 2 * std::numbers::pi / nphi;
    const double dTheta = curved ? std::numbers::pi / (2.0 * ntheta) : std::numbers::pi / ntheta;
    PointGrid p(0, ni, 0, nj);
    for (long i = 0; i <= ni; ++i)
        for (long j = 0; j <= nj; ++j) {
            const double ph = i * dPhi;
            const double th = j * dTheta;
            p.Set(i, j,
                  FramePoint(c, frame, r * std::sin(th) * std::cos(ph),
                             r * std::sin(th) * std::sin(ph), r * std::cos(th)));
        }
    SurfaceWires out;
    // Each of the nphi meridians has ntheta pieces, and there are ntheta - 1 rings because the
    // poles get none. With nphi = 8 and ntheta = 4 that is 8 * 7 = 56 wires.
    out.reserve(static_cast<std::size_t>(nphi) * (2u * ntheta - 1));
    if (!curved) {
        auto straight = [&](long i1, long j1, long i2, long j2, double w) {
            out.push_back(SurfaceWire{SurfaceWireKind::Straight, p.At(i1, j1), SurfacePoint{},
                                      p.At(i2, j2), w});
        };
        for (long i = 0; i < nphi; ++i)
            for (long k = 0; k <= ntheta - 2; ++k) {
                // The width is taken at the piece's lower end, since at k = 0 the upper end is the
                // pole, where neighbouring meridians meet and the chord would be 0.
                straight(i, k, i, k + 1, Distance(p.At(i + 1, k + 1), p.At(i, k + 1)));
                straight(i, k + 1, i + 1, k + 1, Distance(p.At(i, k), p.At(i, k + 1)));
            }
        // The final piece ends at the other pole, so its width comes from its starting ring
        // instead.
        for (long i = 0; i < nphi; ++i)
            straight(i, ntheta - 1, i, ntheta,
                     Distance(p.At(i + 1, ntheta - 1), p.At(i, ntheta - 1)));
        return out;
    }
    auto arc = [&](long i1, long j1, long i2, long j2, long i3, long j3, double w) {
        out.push_back(
            SurfaceWire{SurfaceWireKind::Arc, p.At(i1, j1), p.At(i2, j2), p.At(i3, j3), w});
    };
    for (long i = 0; i <= 2 * nphi - 2; i += 2)
        for (long j = 0; j <= 2 * ntheta - 4; j += 2) {
            arc(i, j, i, j + 1, i, j + 2, Distance(p.At(i + 2, j + 2), p.At(i, j + 2)));
            arc(i, j + 2, i + 1, j + 2, i + 2, j + 2, Distance(p.At(i, j), p.At(i, j + 2)));
        }
    // The last piece of a meridian takes the chord to the next meridian at
    // its upper end; a single half-circle meridian starts at the pole, where
    // that chord is 0, so it takes the chord at the equator instead.
    const long jw = ntheta == 1 ? 1 : 2L * ntheta - 2;
    for (long i = 0; i <= 2 * nphi - 2; i += 2)
        arc(i, 2 * ntheta - 2, i, 2 * ntheta - 1, i, 2 * ntheta,
            Distance(p.At(i + 2, jw), p.At(i, jw)));
    return out;
}

SurfaceWires BuildCurvedParaboloidWires(const SurfacePoint& vertex, double focus,
                                        double apertureRadius, const AngleFrame& frame,
                                        std::uint16_t nphi, std::uint16_t nr)
{
    const long nt = 2L * nphi;
    const long ni = 2L * nr;
    PointGrid p(0, nt, 0, ni);
    for (long t = 0; t <= nt; ++t)
        for (long i = 0; i <= ni; ++i) {
            const double beta = std::numbers::pi * t / nphi;
            // Odd i gives the middle points, placed on the surface and not on the chord. With
            // focus 1, aperture radius 2 and nr = 1 the heights at i = 0, 1, 2 are 0, 0.25 and 1.
            const double rho = i * apertureRadius / ni;
            const double x = rho * std::cos(beta);
            const double y = rho * std::sin(beta);
            p.Set(t, i, FramePoint(vertex, frame, x, y, (x * x + y * y) / (4 * focus)));
        }
    SurfaceWires out;
    out.reserve(2u * nphi * nr);
    for (long t = 0; t <= nt - 2; t += 2)
        for (long i = 0; i <= ni - 2; i += 2) {
            // The width is the chord at the outer end, because at i = 0 all radial curves start at
            // the vertex and the inner chord would be 0.
            out.push_back(SurfaceWire{SurfaceWireKind::Quadratic, p.At(t, i), p.At(t, i + 1),
                                      p.At(t, i + 2),
                                      Distance(p.At(t + 2, i + 2), p.At(t, i + 2))});
            out.push_back(SurfaceWire{SurfaceWireKind::Arc, p.At(t, i + 2), p.At(t + 1, i + 2),
                                      p.At(t + 2, i + 2), Distance(p.At(t, i), p.At(t, i + 2))});
        }
    return out;
}

SurfaceRefusal MakeSurfaceWires(const SurfaceWires& list, const SurfaceAttributes& attributes,
                                std::uint32_t segmentsInModel, std::uint32_t junctionsInModel,
                                std::vector<std::unique_ptr<Wire>>& out)
{
    // Cleared first, so after any refusal the caller holds an empty vector, whatever it passed in.
    out.clear();
    // Counts the worst case of two new junctions per wire, in 64 bits so the sum cannot wrap. In a
    // model without junctions 32767 wires pass (65534) and 32768 are refused (65536).
    if (junctionsInModel + 2 * static_cast<std::uint64_t>(list.size()) > kMaxSurfaceWires)
        return SurfaceRefusal::TooManySegments;
    const bool strip = attributes.section != SectionKind::Circular;
    // Every point finite and every wire of non-zero length before any wire is
    // made, so a refusal leaves nothing behind.
    for (const SurfaceWire& w : list) {
        if (!Finite(w.start) || !Finite(w.end))
            return SurfaceRefusal::InvalidPoints;
        // The width matters only where it becomes the section's size; a circular section uses the
        // radius and ignores it.
        if (strip && !(std::isfinite(w.width) && w.width > 0))
            return SurfaceRefusal::InvalidPoints;
        if (w.kind == SurfaceWireKind::Straight) {
            // The negated comparison refuses NaN too. The middle point of a straight wire is an
            // unused default, so the checks below are skipped.
            if (!(Distance(w.start, w.end) > 0))
                return SurfaceRefusal::InvalidPoints;
            continue;
        }
        if (!Finite(w.middle) || !(Distance(w.start, w.middle) > 0) ||
            !(Distance(w.middle, w.end) > 0))
            return SurfaceRefusal::InvalidPoints;
        // A quadratic curve may have its three points in line, but an arc through such points has
        // no finite radius.
        if (w.kind == SurfaceWireKind::Arc && !SpanTriangle(w.start, w.middle, w.end))
            return SurfaceRefusal::InvalidPoints;
    }
    std::uint64_t total = segmentsInModel;
    std::vector<std::unique_ptr<Wire>> made;
    made.reserve(list.size());
    for (const SurfaceWire& w : list) {
        double n = attributes.segmentsPerWire;
        if (n == 0) {
            // Curved wires are measured along their two chords, slightly less than the true
            // length. At a wavelength of 1 m, a length of 0.25 m gives 2.5, rounded up to 3
            // segments.
            const double length = w.kind == SurfaceWireKind::Straight
                                      ? Distance(w.start, w.end)
                                      : Distance(w.middle, w.start) + Distance(w.end, w.middle);
            n = std::ceil(length * 5 * attributes.maxWaveNumber / std::numbers::pi);
            // A wire keeps at least one segment, also without a frequency.
            if (!(n >= 1))
                n = 1;
        }
        // Applies to typed counts as well, and must come before the casts below, which are
        // undefined for an infinite or too large value.
        if (!(n <= kMaxSurfaceWires))
            return SurfaceRefusal::TooManySegments;
        total += static_cast<std::uint64_t>(n);
        if (total > kMaxSurfaceWires)
            return SurfaceRefusal::TooManySegments;
        const auto segments = static_cast<std::uint16_t>(n);
        const double a = strip ? w.width : attributes.radius;
        const double b =
            attributes.section == SectionKind::Rectangular ? attributes.thickness : 0.0;
        std::unique_ptr<Wire> wire;
        // Each case applies this before its geometry call, so the wire has been given its segment
        // count by the time its points are set.
        auto setAttributes = [&](Wire& x) {
            x.SetSectionAndMaterial(segments, attributes.section, a, b, attributes.resistivity,
                                    attributes.coatingEpsR, attributes.coatingMuR,
                                    attributes.coatingThickness);
        };
        switch (w.kind) {
        case SurfaceWireKind::Straight: {
            auto line = std::make_unique<Linear>();
            setAttributes(*line);
            line->SetByTwoPoints(w.start[0], w.start[1], w.start[2], w.end[0], w.end[1], w.end[2],
                                 true);
            wire = std::move(line);
            break;
        }
        case SurfaceWireKind::Arc: {
            auto arc = std::make_unique<ArcCurve>();
            setAttributes(*arc);
            arc->DefiningValues = {w.middle[0], w.middle[1], w.middle[2]};
            arc->SetByThreePoints(w.start[0], w.start[1], w.start[2], w.middle[0], w.middle[1],
                                  w.middle[2], w.end[0], w.end[1], w.end[2], true);
            wire = std::move(arc);
            break;
        }
        case SurfaceWireKind::Quadratic: {
            auto quad = std::make_unique<Quadratic>();
            setAttributes(*quad);
            quad->SetByThreePoints(w.start[0], w.start[1], w.start[2], w.middle[0], w.middle[1],
                                   w.middle[2], w.end[0], w.end[1], w.end[2], true);
            wire = std::move(quad);
            break;
        }
        }
        // Checks the length the wire itself reports. Finite points can be so far apart that their
        // distance overflows, which the tests above let through as greater than zero.
        const double length = wire->Length();
        if (!(std::isfinite(length) && length > 0) || !std::isfinite(wire->Step))
            return SurfaceRefusal::InvalidPoints;
        made.push_back(std::move(wire));
    }
    // Handed over only when the whole list has succeeded; on an earlier return the wires made so
    // far are destroyed with the local vector.
    out = std::move(made);
    return SurfaceRefusal::None;
}

void AppendSurfaceWires(WireList& list, std::vector<std::unique_ptr<Wire>>& wires)
{
    WireList::Batch batch(list);
    for (auto& w : wires) {
        // Must precede the move, which leaves w empty.
        w->ExtendViewExtent();
        batch.Append(std::move(w));
    }
    // Only emptied pointers remain by now, as the batch has taken the wires.
    wires.clear();
}
