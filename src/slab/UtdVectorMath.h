// Small vector helpers of the edge-diffraction code: dot products, lengths,
// unit vectors and clamped cosines on three-component vectors, and the sum
// of fields.
#pragma once

#include "model/Helpers.h"
#include "slab/SlabEdgeGeometry.h"

#include <cmath>

namespace utdmath {

// A cosine clamped to [-1, 1] before its arc cosine.
inline double Clamp1(double c)
{
    if (c > 1.0)
        return 1.0;
    if (c < -1.0)
        return -1.0;
    return c;
}

inline double Dot(const UtdVector& a, const UtdVector& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

inline double Length(const UtdVector& a) { return std::sqrt(Dot(a, a)); }

// a divided by its length, unless that length is 0.
inline void NormaliseInPlace(UtdVector& a)
{
    const double l = Length(a);
    if (l != 0.0) {
        a[0] /= l;
        a[1] /= l;
        a[2] /= l;
    }
}

// The unit vector of a x b (a zero product stays unnormalised).
inline UtdVector UnitCross(const UtdVector& a, const UtdVector& b)
{
    UtdVector o{};
    UnitCrossProduct(a[0], a[1], a[2], b[0], b[1], b[2], o[0], o[1], o[2]);
    return o;
}

// sum += f, component by component.
inline void AddInPlace(UtdField& sum, const UtdField& f)
{
    sum[0] += f[0];
    sum[1] += f[1];
    sum[2] += f[2];
}

}  // namespace utdmath
