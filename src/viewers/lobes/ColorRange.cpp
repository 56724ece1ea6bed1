// The colour ranges of the quantities of the loaded kind (ComputeColorRange).
#include "viewers/lobes/PlotValues.h"
#include "viewers/lobes/QuantityMath.h"

#include <cmath>
#include <complex>

using namespace lobesmath;

namespace {

// The smallest and largest value of one quantity: seeded with the first
// element, strict comparisons, ends kept in single precision (a NaN never
// enters).
class RangeScan {
public:
    // max_ is declared before min_, so it is initialised first and min_ can copy the already
    // rounded float. With the two declarations swapped, min_ would be seeded from an uninitialised
    // value.
    explicit RangeScan(double first) : max_(static_cast<float>(first)), min_(max_) {}
    // The comparison is made in double against the stored float, and only the value that wins is
    // rounded.
    void Add(double v)
    {
        if (v > max_)
            max_ = static_cast<float>(v);
        if (v < min_)
            min_ = static_cast<float>(v);
    }
    float Max() const { return max_; }
    float Min() const { return min_; }

private:
    float max_;
    float min_;
};

// Both pairs of ends get the same values, so after a scan the second pair equals the range of the
// data.
ColorRange RangeOf(float max, float min) { return ColorRange{max, min, max, min}; }

// A scan of `value(i)` over n elements; `post` maps both ends (factor,
// divisor or offset) before they are stored.
template <class F, class P>
ColorRange Scan(std::size_t n, F value, P post)
{
    // Element 0 is read before the loop, so n must be at least 1. ComputeColorRange keeps this by
    // testing the grid sizes and the current count for 0.
    RangeScan scan(value(0));
    for (std::size_t i = 0; i < n; ++i)
        scan.Add(value(i));
    // Only the two ends are mapped, which gives the same result as mapping every element as long
    // as post is increasing. Values 2, 8 and 5 with Times(0.5) scan to 8 and 2 and are stored as 4
    // and 1. A negative factor would swap the ends.
    return RangeOf(Finite(post(static_cast<double>(scan.Max()))),
                   Finite(post(static_cast<double>(scan.Min()))));
}

// The factor is captured by value, since the returned function outlives this call. Over and Plus
// do the same.
auto Times(double factor)
{
    return [factor](double v) { return v * factor; };
}
auto Over(double divisor)
{
    return [divisor](double v) { return Quot(v, divisor); };
}
auto Plus(double offset)
{
    return [offset](double v) { return v + offset; };
}
auto AsIs()
{
    return [](double v) { return v; };
}

// Fills slots 0 to 16 by fixed number. Slots 1 to 4 are left untouched for a scattering plot and
// slots 14 to 16 for the others, so they keep what the table held before.
void FarFieldRanges(const PlotData& plot, std::size_t f, double depth,
                    std::array<ColorRange, kQuantitySlotCount>& table)
{
    const FarFieldTerms t(plot, f, depth);
    const std::size_t n = plot.FarGridSize();
    // One floor is computed from both components together and applied to both, so a weak component
    // is judged against the same level as the strong one.
    const double noise = NoiseFloor({plot.Ephi(f), plot.Etheta(f)});
    const std::vector<complexd> ephi = AboveNoise(plot.Ephi(f), noise);
    const std::vector<complexd> etheta = AboveNoise(plot.Etheta(f), noise);

    // The sum of squares is the common base of the density, directivity, gain and RCS slots, which
    // differ just in the factor, divisor or offset applied to its ends.
    auto s = [&](std::size_t i) { return SumOfSquares(ephi[i], etheta[i]); };
    auto level = [&](std::size_t i) { return t.Level(s(i)); };
    auto rp = [&](std::size_t i) { return RightCircular(ephi[i], etheta[i]); };
    auto rm = [&](std::size_t i) { return LeftCircular(ephi[i], etheta[i]); };
    auto rho = [&](std::size_t i) { return AxialRatio(ephi[i], etheta[i], noise); };

    const bool scattering = plot.PlotKind == LobesKind::Scattering;
    table[0] = Scan(n, s, Over(t.eta));
    if (!scattering) {
        table[1] = Scan(n, s, Times(t.DirectivityFactor()));
        table[2] = Scan(n, level, Plus(t.DirectivityOffset()));
        table[3] = Scan(n, s, Times(t.GainFactor()));
        table[4] = Scan(n, level, Plus(t.GainOffset()));
    }
    // A sample whose sum of squares equals eta times pk comes out as 1.
    table[5] = Scan(n, s, Over(t.eta * t.pk));
    table[6] = Scan(n, level, AsIs());
    table[7] = Scan(
        n, [&](std::size_t i) { return std::sqrt(s(i)); }, AsIs());
    table[8] = Scan(
        n, [&](std::size_t i) { return std::abs(etheta[i]); }, AsIs());
    table[9] = Scan(
        n, [&](std::size_t i) { return std::abs(ephi[i]); }, AsIs());
    table[10] = Scan(n, rp, Times(kCircularFactor));
    table[11] = Scan(n, rm, Times(kCircularFactor));
    table[12] = Scan(n, rho, AsIs());
    // The axial ratio in dB is measured against the largest ratio just found.
    const ArDbScale ar(table[12].DataMax, depth);
    // As in the other dB slots, the offset is added to the two ends only. The scan needs slot 12
    // complete, because its maximum went into the scale.
    table[13] = Scan(
        n, [&](std::size_t i) { return ar.AboveFloor(rho(i)); }, Plus(ar.Offset()));
    if (scattering) {
        table[14] = Scan(n, s, Times(t.RcsFactor()));
        table[15] = Scan(n, s, Times(t.RcsWavelengthFactor()));
        table[16] = Scan(n, level, Plus(t.RcsDbOffset()));
    }
}

void CurrentRanges(const PlotData& plot, std::size_t f,
                   std::array<ColorRange, kQuantitySlotCount>& table)
{
    // The floor comes from the currents of this frequency alone, so each frequency is cut at its
    // own level.
    const std::vector<complexd> c = AboveNoise(plot.Currents(f), NoiseFloor({plot.Currents(f)}));
    const std::size_t n = c.size();
    table[17] = Scan(
        n, [&](std::size_t i) { return std::abs(c[i]); }, AsIs());
    table[18] = Scan(
        n, [&](std::size_t i) { return PhaseOf(c[i]); }, AsIs());
    table[19] = Scan(
        n, [&](std::size_t i) { return c[i].real(); }, AsIs());
    table[20] = Scan(
        n, [&](std::size_t i) { return c[i].imag(); }, AsIs());
}

// The block of four slots starts at first: the total, then the three components in their stored
// order. Kinds below FirstNearH use 21 to 24, the others 25 to 28.
void NearFieldRanges(const PlotData& plot, std::size_t f, int first,
                     std::array<ColorRange, kQuantitySlotCount>& table)
{
    const double noise = NoiseFloor({plot.Near(1, f), plot.Near(2, f), plot.Near(3, f)});
    const std::vector<complexd> c1 = AboveNoise(plot.Near(1, f), noise);
    const std::vector<complexd> c2 = AboveNoise(plot.Near(2, f), noise);
    const std::vector<complexd> c3 = AboveNoise(plot.Near(3, f), noise);
    const std::size_t n = c1.size();
    table[first] = Scan(
        n, [&](std::size_t i) { return FieldTotal(c1[i], c2[i], c3[i]); }, AsIs());
    table[first + 1] = Scan(
        n, [&](std::size_t i) { return std::abs(c1[i]); }, AsIs());
    table[first + 2] = Scan(
        n, [&](std::size_t i) { return std::abs(c2[i]); }, AsIs());
    table[first + 3] = Scan(
        n, [&](std::size_t i) { return std::abs(c3[i]); }, AsIs());
}

}  // namespace

// Recomputes the ranges for the view's current frequency and dB depth, so it has to run again when
// either changes. A frequency index out of range, or data too short for it, leaves the table as it
// was.
void ComputeColorRange(const PlotData& plot, LobesView& view)
{
    const std::size_t f = view.FrequencyIndex;
    if (f >= plot.PlotFrequencyCount)
        return;
    if (LobesKind::IsFarField(plot.PlotKind)) {
        // The samples of all frequencies lie in one vector, so frequency f needs f + 1 whole
        // grids. With f = 2 and 10 points in a grid, 30 samples must be there.
        if (plot.FarGridSize() > 0 && plot.EphiGrids.size() >= (f + 1) * plot.FarGridSize())
            FarFieldRanges(plot, f, view.DBDepth, view.ColorRangeTable);
    } else if (plot.PlotKind == LobesKind::Currents) {
        if (plot.CurrentCount > 0 && plot.CurrentValues.size() >= (f + 1) * plot.CurrentCount)
            CurrentRanges(plot, f, view.ColorRangeTable);
    } else if (LobesKind::IsNearField(plot.PlotKind)) {
        if (plot.NearGridSize() > 0 && plot.NearField1.size() >= (f + 1) * plot.NearGridSize())
            NearFieldRanges(plot, f, plot.PlotKind < LobesKind::FirstNearH ? 21 : 25,
                            view.ColorRangeTable);
    }
}
