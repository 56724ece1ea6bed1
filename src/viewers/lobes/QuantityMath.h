// The field arithmetic shared by the colour ranges and the plotted values.
#pragma once

#include "files/AxialRatioDecibels.h"
#include "model/Complex.h"
#include "viewers/lobes/PlotData.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace lobesmath {

// 1 / sqrt(2) one unit in the last place low, as the circular components
// have always been scaled.
inline const double kCircularFactor = std::bit_cast<double>(std::uint64_t{0x3FE6A09E667F3BCC});

// A stored value: single precision, 0 for what is no finite number.
inline float Finite(double v) { return std::isfinite(v) ? static_cast<float>(v) : 0.0f; }

// a / b, or 0 when b is 0 or the quotient is no finite number.
inline double Quot(double a, double b)
{
    if (b == 0.0)
        return 0.0;
    const double q = a / b;
    return std::isfinite(q) ? q : 0.0;
}

// 10 log10(x), or 0 when x is not a positive finite number.
inline double Db10(double x) { return x > 0.0 && std::isfinite(x) ? 10.0 * std::log10(x) : 0.0; }

inline double SumOfSquares(complexd ephi, complexd etheta)
{
    const double a = std::abs(ephi);
    const double b = std::abs(etheta);
    return a * a + b * b;
}

// j E: (-Im E, Re E).
inline complexd TimesJ(complexd e) { return {-e.imag(), e.real()}; }
inline double RightCircular(complexd ephi, complexd etheta)
{
    return std::abs(etheta + TimesJ(ephi));
}
inline double LeftCircular(complexd ephi, complexd etheta)
{
    return std::abs(etheta - TimesJ(ephi));
}

// Rounding noise: a value below kNoiseShare of the largest of the grids of
// a frequency counts as 0 in every view.
inline constexpr double kNoiseShare = 1e-10;

// kNoiseShare of the largest magnitude among `grids` (0 when that is no
// finite number).
inline double NoiseFloor(std::initializer_list<std::span<const complexd>> grids)
{
    double peak = 0.0;
    for (const std::span<const complexd>& grid : grids)
        for (const complexd& v : grid)
            peak = std::max(peak, std::abs(v));
    return std::isfinite(peak) ? kNoiseShare * peak : 0.0;
}

// A copy of `grid` with the values below `floor` set to 0.
inline std::vector<complexd> AboveNoise(std::span<const complexd> grid, double floor)
{
    std::vector<complexd> out(grid.begin(), grid.end());
    for (complexd& v : out)
        if (std::abs(v) < floor)
            v = complexd{};
    return out;
}

// Minor over major axis: 1 circular, 0 linear (and 0 without field, or when
// the two circular parts differ by less than `floor`, the rounding noise of
// a linear field).
inline double AxialRatio(complexd ephi, complexd etheta, double floor = 0.0)
{
    const double a = RightCircular(ephi, etheta);
    const double b = LeftCircular(ephi, etheta);
    return a + b == 0.0 || std::abs(a - b) < floor ? 0.0 : std::abs(a - b) / (a + b);
}

inline double PhaseOf(complexd i) { return i == complexd{} ? 0.0 : std::atan2(i.imag(), i.real()); }

inline double FieldTotal(complexd c1, complexd c2, complexd c3)
{
    const double a = std::abs(c1), b = std::abs(c2), c = std::abs(c3);
    return std::sqrt(a * a + b * b + c * c);
}

// The figures of one far-field frequency and the references built on them.
struct FarFieldTerms {
    double eta, area, pk, pa, pin, pl;
    // The radiated power the directivity refers to over ground kinds 0 and 1
    // (DirectivityRadiatedPower): input minus loss, or the sphere's.
    double radiated;
    double freq, er, mr;
    std::int32_t ground;
    double floor;  // the density sum `depth` dB below the peak

    FarFieldTerms(const PlotData& plot, std::size_t f, double depth);

    // 10 log10(S / floor) at or above the floor, else 0.
    double Level(double s) const
    {
        return s >= floor && floor != 0.0 ? 10.0 * std::log10(s / floor) : 0.0;
    }
    bool OverInputPower() const { return ground == 0 || ground == 1; }
    double DirectivityFactor() const
    {
        return OverInputPower() ? Quot(area, eta * radiated) : Quot(1.0, eta * pa);
    }
    double DirectivityOffset() const
    {
        return OverInputPower() ? Db10(Quot(area * pk, radiated)) : Db10(Quot(pk, pa));
    }
    double GainFactor() const { return Quot(area, eta * pin); }
    double GainOffset() const { return Db10(Quot(area * pk, pin)); }
    double InverseWavelength2() const { return mr * kMu0Value * er * kEps0Value * freq * freq; }
    double RcsFactor() const { return Quot(area, pin * pin); }
    double RcsWavelengthFactor() const { return Quot(InverseWavelength2() * area, pin * pin); }
    double RcsDbOffset() const
    {
        return Db10(Quot(InverseWavelength2() * area * eta * pk, pin * pin));
    }

    static constexpr double kEps0Value = 8.85418781762e-12;
    static constexpr double kMu0Value = 1.256637061435917e-06;
};

// The axial ratio in dB (20 log10(AR), never below -100 dB) against the
// largest ratio M of the frequency: the floor lies `depth` below M's level,
// the radius of a point is its level (at least the floor's) plus the depth,
// so the floor's radius is M's level in dB, the offset.
struct ArDbScale {
    double top;    // M in dB
    double depth;  // positive decibels

    ArDbScale(double largest, double depthDb) : top(AxialRatioDecibels(largest)), depth(depthDb) {}
    double Offset() const { return top; }
    // The level above the floor (0 at or below it).
    double AboveFloor(double ar) const
    {
        return std::max(0.0, AxialRatioDecibels(ar) - (top - depth));
    }
    // The plotted radius.
    double Radius(double ar) const { return AboveFloor(ar) + Offset(); }
};

}  // namespace lobesmath
