// The far-field pattern surface and the near-field plane.
#include "viewers/lobes/SceneDraw.h"

#include <GL/gl.h>

#include <cmath>

namespace {

Vec3f Minus(const Vec3f& a, const Vec3f& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// Vertex and colour value of each point, computed once per drawing.
struct SurfacePoints {
    std::vector<Vec3f> vertex;
    std::vector<float> value;
};

// Turns the grid into scene coordinates. The far field is scaled by its own maximum, so its size
// does not depend on the model's, while the near field uses the model's scale. DrawSurface checks
// the pointers and sizes beforehand.
SurfacePoints PointsOf(const SurfaceInput& in)
{
    const std::size_t n = in.n1 * in.n2;
    SurfacePoints p;
    p.vertex.resize(n);
    p.value.resize(n);
    const std::vector<float>& x = *in.x;
    const std::vector<float>& y = *in.y;
    const std::vector<float>& z = *in.z;
    const double extent =
        in.viewExtent > 0.0f && std::isfinite(in.viewExtent) ? in.viewExtent : 1.0;
    const double shift = in.floorShift;
    // The shifted radius of the maximum, which therefore lands 25 units from the pattern's origin.
    const double normaliser = static_cast<double>(in.range.DataMax) + shift;
    for (std::size_t k = 0; k < n; ++k) {
        if (in.farField) {
            double px = x[k], py = y[k], pz = z[k];
            const double r =
                std::sqrt(static_cast<double>(x[k]) * x[k] + static_cast<double>(y[k]) * y[k] +
                          static_cast<double>(z[k]) * z[k]);
            double v = r;
            if (shift != 0.0 && k < in.directions.size()) {
                // The signed radius along the point's direction, moved out by
                // the floor's magnitude so that no point passes the centre.
                const Vec3f& d = in.directions[k];
                // The projection recovers the sign that the square root loses; it needs directions
                // of unit length.
                const double signedR = px * d[0] + py * d[1] + pz * d[2];
                // The colour value stays unshifted, so it still compares with the range's limits.
                v = signedR;
                // With a shift of 40 and a maximum of 10, a signed radius of -10 moves to 30 and
                // is drawn at 30 / 50 * 25 = 15 units. Anything below -40 ends at the centre.
                const double moved = std::max(0.0, signedR + shift);
                px = moved * d[0];
                py = moved * d[1];
                pz = moved * d[2];
            }
            // A zero normaliser would divide by zero; a factor of 0 puts the points at the origin
            // instead.
            const double q = normaliser != 0.0 ? 1.0 / normaliser : 0.0;
            p.vertex[k] = {static_cast<float>((in.origin[0] / extent + px * q) * 25.0),
                           static_cast<float>((in.origin[1] / extent + py * q) * 25.0),
                           static_cast<float>((in.origin[2] / extent + pz * q) * 25.0)};
            p.value[k] = static_cast<float>(v);
        } else {
            const double s = 25.0 / extent;
            p.vertex[k] = {static_cast<float>((in.origin[0] + x[k]) * s),
                           static_cast<float>((in.origin[1] + y[k]) * s),
                           static_cast<float>((in.origin[2] + z[k]) * s)};
            p.value[k] = (*in.values)[k];
        }
    }
    return p;
}

// Position of a value within the colour limits, clamped to 0 to 1 for ColorScale. Limits of -40
// and 0 put -10 at 0.75. Equal limits give 1, the top colour, and avoid the division by zero.
float ScaleParameter(float v, const ColorRange& r)
{
    if (r.ScaleMax == r.ScaleMin || v >= r.ScaleMax)
        return 1.0f;
    if (v <= r.ScaleMin)
        return 0.0f;
    return (v - r.ScaleMin) / (r.ScaleMax - r.ScaleMin);
}

// What Pass sends along with each vertex. With Nothing the surface takes the colour current at the
// call, and the normals are read for ColourAndNormal alone, so they may be empty otherwise.
enum class PerPoint { Nothing, Colour, ColourAndNormal };

void Pass(SceneGL& gl, const SurfaceInput& in, const SurfacePoints& p,
          const std::vector<Vec3f>& normals, PerPoint what)
{
    if (in.n1 < 2)
        return;
    for (std::size_t i = 0; i + 1 < in.n1; ++i) {
        gl.Begin(GL_QUAD_STRIP);
        for (std::size_t j = 0; j < in.n2; ++j) {
            // Alternating between row i and row i + 1 is the vertex order a quad strip needs; n1
            // rows make n1 - 1 strips.
            for (std::size_t k : {i * in.n2 + j, (i + 1) * in.n2 + j}) {
                if (what != PerPoint::Nothing) {
                    const RGBf c = ColorScale(ScaleParameter(p.value[k], in.range));
                    gl.Color3f(c[0], c[1], c[2]);
                }
                if (what == PerPoint::ColourAndNormal)
                    gl.Normal3f(normals[k][0], normals[k][1], normals[k][2]);
                // The vertex goes last, because OpenGL attaches the colour and normal current at
                // that moment.
                gl.Vertex3f(p.vertex[k][0], p.vertex[k][1], p.vertex[k][2]);
            }
        }
        gl.End();
    }
}

}  // namespace

std::vector<Vec3f> SurfaceNormals(std::size_t n1, std::size_t n2, const std::vector<float>& x,
                                  const std::vector<float>& y, const std::vector<float>& z)
{
    std::vector<Vec3f> normals(n1 * n2, Vec3f{0.0f, 0.0f, 0.0f});
    auto point = [&](std::size_t i, std::size_t j) {
        const std::size_t k = i * n2 + j;
        return Vec3f{x[k], y[k], z[k]};
    };
    for (std::size_t i = 0; i + 1 < n1; ++i) {
        for (std::size_t j = 0; j + 1 < n2; ++j) {
            const Vec3f a = point(i, j), b = point(i, j + 1), c = point(i + 1, j + 1),
                        d = point(i + 1, j);
            // At each corner the edge to the next corner is crossed with the edge to the previous
            // one, going round a, b, c, d, so the four normals of a flat cell agree. With rows
            // stepping along x and points along y they are (0, 0, -1).
            normals[i * n2 + j] = TriangleNormal(Minus(b, a), Minus(d, a));
            normals[(i + 1) * n2 + j] = TriangleNormal(Minus(a, d), Minus(c, d));
            normals[i * n2 + j + 1] = TriangleNormal(Minus(c, b), Minus(a, b));
            // Cells overwrite shared corners instead of averaging them. An inner point (i, j) is
            // written last by cell (i, j), so changing the loop order changes the shading.
            normals[(i + 1) * n2 + j + 1] = TriangleNormal(Minus(d, c), Minus(b, c));
        }
    }
    return normals;
}

void DrawSurface(SceneGL& gl, const SurfaceInput& in)
{
    const std::size_t n = in.n1 * in.n2;
    // A zero maximum draws nothing. Only x and the near-field values are tested for null, so a
    // caller that sets x must set y and z as well.
    if (in.range.DataMax == 0.0f || n == 0 || !in.x || in.x->size() < n || in.y->size() < n ||
        in.z->size() < n || (!in.farField && (!in.values || in.values->size() < n)))
        return;
    // Rejected before the first OpenGL call, so an unknown type leaves the state untouched.
    if (in.surfaceType < 0 || in.surfaceType > 3)
        return;
    const SurfacePoints p = PointsOf(in);
    std::vector<Vec3f> normals;
    // Works on the scene vertices, not the input coordinates, so the normals fit the surface after
    // the floor shift.
    auto computeNormals = [&] {
        std::vector<float> x(n), y(n), z(n);
        for (std::size_t k = 0; k < n; ++k) {
            x[k] = p.vertex[k][0];
            y[k] = p.vertex[k][1];
            z[k] = p.vertex[k][2];
        }
        normals = SurfaceNormals(in.n1, in.n2, x, y, z);
    };
    auto mesh = [&] { gl.Color3f(in.meshColor[0], in.meshColor[1], in.meshColor[2]); };

    switch (in.surfaceType) {
    case 0:  // "Colored Surface"
        gl.LightAmbient(kHalfAmbient);
        // This offset affects filled polygons, not those drawn as lines, so a fill can be set
        // apart in depth from its mesh. The amount is whatever glPolygonOffset last set.
        gl.Enable(GL_POLYGON_OFFSET_FILL);
        gl.PolygonMode(GL_FILL);
        computeNormals();
        Pass(gl, in, p, normals, PerPoint::ColourAndNormal);
        break;
    case 1:  // "Colored Mesh"
        gl.LightAmbient(kFullAmbient);
        gl.Enable(GL_POLYGON_OFFSET_FILL);
        gl.PolygonMode(GL_LINE);
        Pass(gl, in, p, normals, PerPoint::Colour);
        // The coloured lines are done; the fill that follows sends no colours and takes this one.
        mesh();
        gl.PolygonMode(GL_FILL);
        Pass(gl, in, p, normals, PerPoint::Nothing);
        break;
    case 2:  // "Surface and Mesh 1"
        gl.LightAmbient(kFullAmbient);
        gl.Enable(GL_POLYGON_OFFSET_FILL);
        gl.PolygonMode(GL_LINE);
        Pass(gl, in, p, normals, PerPoint::Colour);
        // The fill carries normals, so the ambient light drops to half between the two passes.
        gl.LightAmbient(kHalfAmbient);
        gl.PolygonMode(GL_FILL);
        computeNormals();
        Pass(gl, in, p, normals, PerPoint::ColourAndNormal);
        break;
    default:  // "Surface and Mesh 2"
        gl.LightAmbient(kFullAmbient);
        gl.Enable(GL_POLYGON_OFFSET_FILL);
        gl.PolygonMode(GL_LINE);
        // Must precede the line pass, which sends no colour of its own.
        mesh();
        Pass(gl, in, p, normals, PerPoint::Nothing);
        gl.PolygonMode(GL_FILL);
        Pass(gl, in, p, normals, PerPoint::Colour);
        break;
    }
    // Each case also ends in GL_FILL, so later drawing finds filled polygons without an offset.
    gl.Disable(GL_POLYGON_OFFSET_FILL);
}
