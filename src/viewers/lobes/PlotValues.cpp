// The plotted quantity (ComputePlotValues) and the tables it reads.
#include "viewers/lobes/PlotValues.h"
#include "files/GainLeftOut.h"
#include "viewers/lobes/QuantityMath.h"

#include "files/PlotRecords.h"
#include "platform/Dialogs.h"

#include <cmath>
#include <numbers>
#include <span>

using namespace lobesmath;

namespace {

// A choice of display unit: a value in the base unit times factor is the number shown, so 0.5 A
// under mA (1000) reads 500. The place of an entry in its table is the index kept in
// QuantityUnitIndex, so reordering a table changes what a stored index means.
struct UnitEntry {
    const char* text;
    double factor;
};

constexpr UnitEntry kPowerDensity[] = {
    {"uW/m^2", 1e6}, {"mW/m^2", 1000}, {"W/m^2", 1}, {"KW/m^2", 0.001}};
// The factor is the inverse of the label: 25 under "x10" is shown as 2.5, and the reader
// multiplies back.
constexpr UnitEntry kRatio[] = {{"", 1}, {"x10", 0.1}, {"x100", 0.01}, {"/10", 10}, {"/100", 100}};
constexpr UnitEntry kDbi[] = {
    {"dBi", 1}, {"dBi x10", 0.1}, {"dBi x100", 0.01}, {"dBi /10", 10}, {"dBi /100", 100}};
constexpr UnitEntry kDb[] = {
    {"dB", 1}, {"dB x10", 0.1}, {"dB x100", 0.01}, {"dB /10", 10}, {"dB /100", 100}};
// Area factors are the squares of the length factors: 39.37007874 inches per metre squared gives
// 1550.0031.
constexpr UnitEntry kArea[] = {{"mm^2", 1e6},
                               {"cm^2", 1e4},
                               {"m^2", 1},
                               {"Km^2", 1e-6},
                               {"in^2", 1550.0031000062},
                               {"ft^2", 10.76391041670972}};
constexpr UnitEntry kSquareWavelength[] = {{"lambda^2", 1},
                                           {"lambda^2 x10", 0.1},
                                           {"lambda^2 x100", 0.01},
                                           {"lambda^2 /10", 10},
                                           {"lambda^2 /100", 100}};
constexpr UnitEntry kDbsw[] = {
    {"dBsw", 1}, {"dBsw x10", 0.1}, {"dBsw x100", 0.01}, {"dBsw /10", 10}, {"dBsw /100", 100}};
constexpr UnitEntry kElectric[] = {{"uV/m", 1e6}, {"mV/m", 1000}, {"V/m", 1}, {"KV/m", 0.001}};
constexpr UnitEntry kMagnetic[] = {{"uA/m", 1e6}, {"mA/m", 1000}, {"A/m", 1}, {"KA/m", 0.001}};
constexpr UnitEntry kCurrent[] = {{"uA", 1e6}, {"mA", 1000}, {"A", 1}, {"KA", 0.001}};
// Phases are held in radians; 57.29577951308232 is 180 / pi.
constexpr UnitEntry kPhase[] = {{"deg", 57.29577951308232}, {"rad", 1}};

// Gives the unit table of a slot from QuantitySlotOf. Whatever is not named or electric falls to
// the magnetic table, a slot of -1 too, so the caller has to reject unknown codes first.
std::span<const UnitEntry> UnitListOf(int slot)
{
    switch (slot) {
    case 0:
        return kPowerDensity;
    case 1:
    case 3:
    case 5:
    case 12:
        return kRatio;
    case 2:
    case 4:
        return kDbi;
    case 6:
    case 13:
        return kDb;
    case 14:
        return kArea;
    case 15:
        return kSquareWavelength;
    case 16:
        return kDbsw;
    case 17:
    case 19:
    case 20:
        return kCurrent;
    case 18:
        return kPhase;
    default:
        if ((slot >= 7 && slot <= 11) || (slot >= 21 && slot <= 24))
            return kElectric;
        return kMagnetic;
    }
}

// Each text is a printf format that takes a double and then a C string, in that order;
// ComputePlotValues passes exactly those two, so a new title must keep "%g" before "%s". The code
// must lie in 0 to 44, as nothing here checks it before indexing.
const char* TitleFormat(std::int32_t code)
{
    static const char* const kFar[] = {"Power Density at %g %s",
                                       "Directivity at %g %s",
                                       "Directivity [dBi] at %g %s",
                                       "Gain at %g %s",
                                       "Gain [dBi] at %g %s",
                                       "Radiation Pattern at %g %s",
                                       "Radiation Pattern [dB] at %g %s",
                                       "Total E-Field at %g %s",
                                       "E-theta Field at %g %s",
                                       "E-phi Field at %g %s",
                                       "E-right Field at %g %s",
                                       "E-left Field at %g %s",
                                       "Radar Cross Section at %g %s",
                                       "Radar Cross Section at %g %s",
                                       "Radar Cross Section [dBsw] at %g %s"};
    // Near field by system (Cartesian, cylindrical, spherical), then row.
    static const char* const kNearE[3][4] = {
        {"Total E-Field at %g %s", "Ex Field at %g %s", "Ey Field at %g %s", "Ez Field at %g %s"},
        {"Total E-Field at %g %s", "Er Field at %g %s", "E-phi Field at %g %s",
         "Ez Field at %g %s"},
        {"Total E-Field at %g %s", "Er Field at %g %s", "E-theta Field at %g %s",
         "E-phi Field at %g %s"}};
    static const char* const kNearH[3][4] = {
        {"Total H-field at %g %s", "Hx Field at %g %s", "Hy Field at %g %s", "Hz Field at %g %s"},
        {"Total H-Field at %g %s", "Hr Field at %g %s", "H-phi Field at %g %s",
         "Hz Field at %g %s"},
        {"Total H-Field at %g %s", "Hr Field at %g %s", "H-theta Field at %g %s",
         "H-phi Field at %g %s"}};
    if (code <= 14)
        return kFar[code];
    if (code <= 18)
        return "Current Distribution at %g %s";
    // Four rows per coordinate system: code 24 gives (24 - 19) / 4 = 1 and remainder 1, the
    // cylindrical "Er Field".
    if (code <= 30)
        return kNearE[(code - 19) / 4][(code - 19) % 4];
    if (code <= 42)
        return kNearH[(code - 31) / 4][(code - 31) % 4];
    return code == 43 ? "Axial Ratio at %g %s" : "Axial Ratio [dB] at %g %s";
}

// The family tests assume a code already accepted by QuantitySlotOf: a negative one would pass
// here as far field.
bool IsFarFieldCode(std::int32_t code) { return code <= 14 || code == 43 || code == 44; }
bool IsCurrentCode(std::int32_t code) { return code >= 15 && code <= 18; }

// The far-field radius of `code` at one point.
double FarRadius(std::int32_t code, const FarFieldTerms& t, complexd ephi, complexd etheta,
                 double noise)
{
    const double v = SumOfSquares(ephi, etheta);
    switch (code) {
    case 0:
        return Quot(v, t.eta);
    case 1:
        return v * t.DirectivityFactor();
    case 3:
        return v * t.GainFactor();
    case 5:
        return Quot(v, t.eta * t.pk);
    case 7:
        return std::sqrt(v);
    case 8:
        return std::abs(etheta);
    case 9:
        return std::abs(ephi);
    case 10:
        return RightCircular(ephi, etheta) * kCircularFactor;
    case 11:
        return LeftCircular(ephi, etheta) * kCircularFactor;
    case 12:
        return v * t.RcsFactor();
    case 13:
        return v * t.RcsWavelengthFactor();
    case 43:
        return AxialRatio(ephi, etheta, noise);
    // The decibel codes do not come through here; FarFieldValues works out their radius itself.
    default:
        return 0.0;
    }
}

// The peak of a decibel quantity (the level the floor is measured from).
double DbOffset(std::int32_t code, const FarFieldTerms& t)
{
    // Code 6 takes the default 0, being relative to its own peak. Code 44 does as well, since its
    // offset comes from the ArDbScale in FarFieldValues.
    switch (code) {
    case 2:
        return t.DirectivityOffset();
    case 4:
        return t.GainOffset();
    case 14:
        return t.RcsDbOffset();
    default:
        return 0.0;
    }
}

// The near-field position of grid point (u, w) with the fixed coordinate c.
void NearPosition(int system, std::int32_t option, double u, double w, double c, float& x, float& y,
                  float& z)
{
    double px = 0, py = 0, pz = 0;
    // One case per system and fixed coordinate: cylindrical (1) with z fixed (2) is case 5. The
    // option has to stay within 0 to 2, or it would land among the cases of the next system. The
    // free coordinates u and w keep the system's own order, so with phi fixed in a cylindrical
    // grid u is r and w is z.
    switch (system * 3 + option) {
    case 0:  // Cartesian, x fixed
        px = c, py = u, pz = w;
        break;
    case 1:
        px = u, py = c, pz = w;
        break;
    case 2:
        px = u, py = w, pz = c;
        break;
    case 3:  // cylindrical, r fixed
        px = c * std::cos(u), py = c * std::sin(u), pz = w;
        break;
    case 4:  // phi fixed
        px = u * std::cos(c), py = u * std::sin(c), pz = w;
        break;
    case 5:  // z fixed
        px = u * std::cos(w), py = u * std::sin(w), pz = c;
        break;
    case 6:  // spherical, r fixed
        px = c * std::sin(u) * std::cos(w), py = c * std::sin(u) * std::sin(w),
        pz = c * std::cos(u);
        break;
    case 7:  // theta fixed
        px = u * std::sin(c) * std::cos(w), py = u * std::sin(c) * std::sin(w),
        pz = u * std::cos(c);
        break;
    case 8:  // phi fixed
        px = u * std::sin(w) * std::cos(c), py = u * std::sin(w) * std::sin(c),
        pz = u * std::cos(w);
        break;
    default:
        return;  // no such plane: the point stays where it was
    }
    x = static_cast<float>(px);
    y = static_cast<float>(py);
    z = static_cast<float>(pz);
}

// Sizes and clears in one step: assign overwrites the old elements too, so a point that is not
// written later sits at the origin instead of keeping a value of the previous plot.
void Reallocate(std::vector<float>& v, std::size_t n) { v.assign(n, 0.0f); }

// Far-field codes: the surface points, and the range of the dB codes.
void FarFieldValues(const PlotData& plot, LobesView& view, int slot)
{
    const std::int32_t code = view.PlotView;
    const std::size_t f = view.FrequencyIndex;
    // The constructor indexes the per-frequency vectors unchecked; HasData has already compared
    // the index with the frequency count.
    const FarFieldTerms t(plot, f, view.DBDepth);
    // Rounding noise reads 0, as in the colour ranges.
    const double noise = NoiseFloor({plot.Ephi(f), plot.Etheta(f)});
    // Filtered copies are made, so the loaded grids stay as they were read and another view can
    // start from them again.
    const std::vector<complexd> ephi = AboveNoise(plot.Ephi(f), noise);
    const std::vector<complexd> etheta = AboveNoise(plot.Etheta(f), noise);
    const std::size_t n = plot.FarGridSize();
    for (std::vector<float>* v : {&view.PlotX, &view.PlotY, &view.PlotZ})
        Reallocate(*v, n);

    const double offset = DbOffset(code, t);
    // Slot 12 is the plain axial ratio (code 43). Its range has to be in the table for this
    // frequency before the decibel form is computed, as nothing here fills it.
    const ArDbScale ar(view.ColorRangeTable[12].DataMax, view.DBDepth);
    const double floor = code == 44 ? ar.Offset() : offset;
    // Only a decibel view whose offset is below zero gets a shift: an offset of -5 gives 5, an
    // offset of 3 gives 0. The shift is only recorded for the view; the points below are not moved
    // by it.
    view.FloorShift = IsDecibelView(code) && floor < 0.0 ? static_cast<float>(-floor) : 0.0f;
    // The radius of grid point i. Decibel codes are formed here from the level plus the offset,
    // the other codes by FarRadius.
    auto radius = [&](std::size_t i) {
        if (code == 44)
            return ar.Radius(AxialRatio(ephi[i], etheta[i], noise));
        if (IsDecibelView(code))
            return t.Level(SumOfSquares(ephi[i], etheta[i])) + offset;
        return FarRadius(code, t, ephi[i], etheta[i], noise);
    };

    ColorRange& entry = view.ColorRangeTable[slot];
    // Decibel ranges are not taken ready from the table but found in the loop below. Seeding both
    // ends with the first point, not with 0, keeps a range that lies wholly above or below zero
    // correct; an empty grid has no first point to read.
    if (IsDecibelView(code) && n > 0) {
        entry.DataMax = entry.DataMin = Finite(radius(0));
        view.ActiveColorRange.ScaleMax = entry.ScaleMax;
        view.ActiveColorRange.ScaleMin = entry.ScaleMin;
    }
    // i runs on through both loops, phi outside and theta inside, which is the storage order of
    // the grids.
    std::size_t i = 0;
    for (std::size_t m = 0; m < plot.PhiCount; ++m) {
        // Angles are computed from the index, not by repeated addition, so rounding does not build
        // up along the grid.
        const double phi = plot.PlotPhiStart + static_cast<double>(m) * plot.PlotPhiStep;
        for (std::size_t k = 0; k < plot.ThetaCount; ++k, ++i) {
            const double theta = plot.PlotThetaStart + static_cast<double>(k) * plot.PlotThetaStep;
            double r = radius(i);
            // A radius that is infinite or not a number is drawn at the centre, and so cannot
            // spoil the range either.
            if (!std::isfinite(r))
                r = 0.0;
            if (IsDecibelView(code)) {
                if (r > entry.DataMax)
                    entry.DataMax = static_cast<float>(r);
                if (r < entry.DataMin)
                    entry.DataMin = static_cast<float>(r);
            }
            // Spherical to Cartesian with theta measured from the z axis: r = 2, theta = 90
            // degrees and phi = 0 gives (2, 0, 0).
            view.PlotX[i] = static_cast<float>(r * std::sin(theta) * std::cos(phi));
            view.PlotY[i] = static_cast<float>(r * std::sin(theta) * std::sin(phi));
            view.PlotZ[i] = static_cast<float>(r * std::cos(theta));
        }
    }
    // Copied only now, because the range is complete only after the last point.
    if (IsDecibelView(code)) {
        view.ActiveColorRange.DataMax = entry.DataMax;
        view.ActiveColorRange.DataMin = entry.DataMin;
    }
}

// Stores one raw value per current of the selected frequency. ComputePlotValues maps them to 0 to
// 1 afterwards, once it has the scale limits.
void CurrentValuesOf(const PlotData& plot, LobesView& view)
{
    const std::span<const complexd> raw = plot.Currents(view.FrequencyIndex);
    const std::vector<complexd> c = AboveNoise(raw, NoiseFloor({raw}));
    Reallocate(view.PlotValue, c.size());
    for (std::size_t k = 0; k < c.size(); ++k) {
        double v = 0.0;
        switch (view.PlotView) {
        case 15:
            v = std::abs(c[k]);
            break;
        case 16:
            v = PhaseOf(c[k]);
            break;
        case 17:
            v = c[k].real();
            break;
        // Code 18, the imaginary part.
        default:
            v = c[k].imag();
            break;
        }
        view.PlotValue[k] = static_cast<float>(v);
    }
}

void NearFieldValues(const PlotData& plot, LobesView& view)
{
    const std::int32_t code = view.PlotView;
    const std::size_t f = view.FrequencyIndex;
    // This holds for the magnetic codes too, because they start 12, a multiple of 4, after the
    // electric ones: code 34 gives 15 % 4 = 3, the third component, and the system below is (34 -
    // 31) / 4 = 0, Cartesian.
    const int row = (code - 19) % 4;  // total, first, second, third component
    const int system = code <= 30 ? (code - 19) / 4 : (code - 31) / 4;
    // One noise level for the three components together, so that a component which is only
    // rounding residue beside a strong one is not judged by its own size.
    const double noise = NoiseFloor({plot.Near(1, f), plot.Near(2, f), plot.Near(3, f)});
    const std::vector<complexd> c1 = AboveNoise(plot.Near(1, f), noise);
    const std::vector<complexd> c2 = AboveNoise(plot.Near(2, f), noise);
    const std::vector<complexd> c3 = AboveNoise(plot.Near(3, f), noise);
    const std::size_t n = plot.NearGridSize();
    for (std::vector<float>* v : {&view.PlotX, &view.PlotY, &view.PlotZ, &view.PlotValue})
        Reallocate(*v, n);

    std::size_t i = 0;
    for (std::size_t m = 0; m < plot.FieldCount1; ++m) {
        const double u = plot.PlotAxis1Start + static_cast<double>(m) * plot.PlotAxis1Step;
        for (std::size_t k = 0; k < plot.FieldCount2; ++k, ++i) {
            const double w = plot.PlotAxis2Start + static_cast<double>(k) * plot.PlotAxis2Step;
            double v = 0.0;
            switch (row) {
            case 0:
                v = FieldTotal(c1[i], c2[i], c3[i]);
                break;
            case 1:
                v = std::abs(c1[i]);
                break;
            case 2:
                v = std::abs(c2[i]);
                break;
            default:
                v = std::abs(c3[i]);
                break;
            }
            view.PlotValue[i] = static_cast<float>(v);
            // The position is written straight into the point arrays. Unlike the far field, the
            // surface keeps the shape of the grid and the quantity goes into PlotValue alone.
            NearPosition(system, plot.PlotPlaneOption, u, w, plot.PlotPlaneFixed, view.PlotX[i],
                         view.PlotY[i], view.PlotZ[i]);
        }
    }
}

// Whether the grids of the code's family are loaded for the selected frequency.
bool HasData(const PlotData& plot, const LobesView& view)
{
    const std::size_t f = view.FrequencyIndex;
    // This has to come first: the size tests below use f + 1 frequencies.
    if (f >= plot.PlotFrequencyCount)
        return false;
    const std::int32_t code = view.PlotView;
    // The grids of all frequencies are contiguous, so frequency f needs (f + 1) whole grids: for f
    // = 1 and 73 by 37 points that is 5402 values. An empty grid counts as no data, although its
    // size test would pass.
    if (IsFarFieldCode(code))
        return LobesKind::IsFarField(plot.PlotKind) &&
               plot.EphiGrids.size() >= (f + 1) * plot.FarGridSize() && plot.FarGridSize() > 0;
    if (IsCurrentCode(code))
        return plot.PlotKind == LobesKind::Currents &&
               plot.CurrentValues.size() >= (f + 1) * plot.CurrentCount && plot.CurrentCount > 0;
    // Electric and magnetic sections share the NearField vectors, so only the plot kind tells
    // whether the loaded values suit the code.
    const bool electric = code <= 30;
    return LobesKind::IsNearField(plot.PlotKind) &&
           (plot.PlotKind < LobesKind::FirstNearH) == electric &&
           plot.NearField1.size() >= (f + 1) * plot.NearGridSize() && plot.NearGridSize() > 0;
}

}  // namespace

// The codes whose range FarFieldValues finds itself and whose scale limits carry the DBDepth
// shift. IsDbSlot names the same quantities by slot, so the two must change together.
bool IsDecibelView(std::int32_t code)
{
    return code == 2 || code == 4 || code == 6 || code == 14 || code == 44;
}

// Display units per metre: 2 m in unit 5 is about 6.56 ft. An unknown unit gives 0, which
// ComputePlotValues takes as a sign to leave the axis length alone.
double LengthFactor(std::int32_t unit)
{
    static constexpr double kFactors[] = {1e6, 1000, 100, 1, 39.37007874015748, 3.280839895013123};
    return unit >= 0 && unit <= 5 ? kFactors[unit] : 0.0;
}

namespace lobesmath {
// floor is built from eta and pk, so the class must declare those two before it: members are
// initialised in declaration order, whatever the order written here. A depth of 40 dB puts floor
// at 1e-4 of eta * pk. The index f must be below the frequency count.
FarFieldTerms::FarFieldTerms(const PlotData& plot, std::size_t f, double depth)
    : eta(WaveImpedanceOf(plot)), area(SphereAreaOf(plot)), pk(plot.PeakDensityValues[f]),
      pa(plot.AverageDensityValues[f]), pin(plot.InputPowerValues[f]),
      pl(plot.StructureLossValues[f]), radiated(DirectivityRadiatedPower(plot, f)),
      freq(plot.FrequencyValues[f]), er(plot.PlotEpsR), mr(plot.PlotMuR),
      ground(plot.PlotGroundKind), floor(std::pow(10.0, -0.1 * depth) * (eta * pk))
{}
}  // namespace lobesmath

// The starting unit of each of the 29 slots, as an index into its table from UnitListOf. Index 2
// is the plain SI unit where the table begins with smaller units (W/m^2, m^2, V/m, A, A/m); index
// 0 is the unscaled entry elsewhere, and degrees for the phase in slot 18.
LobesView::LobesView()
    : QuantityUnitIndex{2, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 2, 0, 0, 2,
                        0, 0, 2, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}
{}

// Maps a view code to the slot that its unit choice and colour range share, or -1 for an unknown
// code. The three near-field systems fall on the same slots: codes 19, 23 and 27 all give 21, so a
// unit chosen for one system holds for the others.
int QuantitySlotOf(std::int32_t code)
{
    if (code < 0 || code > kLastPlotView)
        return -1;
    if (code <= 11)
        return code;
    if (code == 43)
        return 12;
    if (code == 44)
        return 13;
    if (code <= 14)
        return code + 2;  // RCS 12, 13, 14 -> 14, 15, 16
    if (code <= 18)
        return code + 2;  // currents 15 to 18 -> 17 to 20
    if (code <= 30)
        return 21 + (code - 19) % 4;
    return 25 + (code - 31) % 4;
}

// The view to open a plot of this kind with. A radiation plot keeps the current view if that is
// one of its own and otherwise starts at code 5; the other known kinds have a fixed start, for
// near fields the total of their system: kind 4 gives 23, kind 8 gives 39.
std::int32_t StartPlotView(std::int32_t kind, std::int32_t current)
{
    switch (kind) {
    case LobesKind::FarField:
        return (current >= 0 && current < 12) || current == 43 || current == 44 ? current : 5;
    case LobesKind::Scattering:
        return 5;
    case LobesKind::Currents:
        return 15;
    case 3:
    case 4:
    case 5:
        return 19 + 4 * (kind - 3);
    case 6:
    case 7:
    case 8:
        return 31 + 4 * (kind - 6);
    default:
        return current;
    }
}

std::uint16_t FrequencyIndexFor(std::uint16_t count, float fraction)
{
    // Written as a negation so that a fraction that is not a number also gives 0.
    if (count == 0 || !(fraction > 0.0f))
        return 0;
    // With 5 frequencies a fraction of 0.5 gives floor(2.5) = 2, while 1.0 gives 5, which is held
    // at the last index, 4.
    const double index = std::floor(static_cast<double>(count) * fraction);
    return index >= count ? static_cast<std::uint16_t>(count - 1)
                          : static_cast<std::uint16_t>(index);
}

// The square root of mu over epsilon of the medium: about 377 ohms with both relative constants 1,
// half that with PlotEpsR 4.
double WaveImpedanceOf(const PlotData& plot)
{
    return std::sqrt(Quot(plot.PlotMuR * kMu0, plot.PlotEpsR * kEps0));
}

// The area of the sphere at the plot distance, which turns an average power density into a power:
// 12.57 square metres at 1 m.
double SphereAreaOf(const PlotData& plot)
{
    return (4.0 * std::numbers::pi) * plot.PlotDistance * plot.PlotDistance;
}

// Fills the view for its selected code and frequency in a fixed order: slot and data check, title
// and unit, colour range, values, then the shown limits. The ranges of the codes that are not
// decibels must already be in ColorRangeTable. Each early return leaves the later results as they
// were, except where a quantity is left out and its results are cleared.
void ComputePlotValues(const PlotData& plot, LobesView& view, Axis3D& axes)
{
    // 1. Frequency label.
    static constexpr double kFreqFactors[] = {1, 0.001, 1e-6, 1e-9};
    // Runs parallel to the factors above: 3e8 with unit 2 is labelled 300 MHz. A unit outside 0 to
    // 3 falls back to Hz, so that neither array is read out of bounds.
    static const char* const kFreqTexts[] = {"Hz", "KHz", "MHz", "GHz"};
    const int funit =
        plot.PlotFrequencyUnit >= 0 && plot.PlotFrequencyUnit <= 3 ? plot.PlotFrequencyUnit : 0;

    // 2. Axis length in the display length unit.
    const double lengthFactor = LengthFactor(plot.PlotLengthUnit);
    // Done before the data check, so the axes follow the length unit even when the code has
    // nothing to show.
    if (lengthFactor != 0.0)
        axes.AxisLength = static_cast<float>(plot.PlotViewExtent * lengthFactor);

    // 3. The code, and data for it.
    const std::int32_t code = view.PlotView;
    const int slot = QuantitySlotOf(code);
    // The slot test must come before HasData and TitleFormat, which both rely on a known code. On
    // return the old title, unit and points remain.
    if (slot < 0 || !HasData(plot, view))
        return;

    // 4 to 6. Title and unit.
    const double frequency = plot.FrequencyValues[view.FrequencyIndex] * kFreqFactors[funit];
    view.PlotTitle = QString::asprintf(TitleFormat(code), frequency, kFreqTexts[funit]);
    const std::span<const UnitEntry> units = UnitListOf(slot);
    const std::int32_t unit = view.QuantityUnitIndex[slot];
    // An index outside the table leaves the previous text and factor in place.
    if (unit >= 0 && static_cast<std::size_t>(unit) < units.size()) {
        // These texts are pure ASCII, so reading them as Latin-1 is exact; the superscript of the
        // dialog's texts could not be relied on here.
        view.UnitText = QString::fromLatin1(units[unit].text);
        view.ValueUnitFactor = units[unit].factor;
    }

    // A radiation plot whose directivity has no divisor at this frequency
    // (nor a sphere's power to take instead: DirectivityBasisOf)
    // shows its gain; the directivity is left out, its surface at the
    // centre and its range 0.
    const std::size_t f = view.FrequencyIndex;
    // Cleared on each computation, or the reason of an earlier view would stay and blank this one.
    view.LeftOut = nullptr;
    if ((code == 1 || code == 2) && plot.PlotKind == LobesKind::FarField)
        view.LeftOut = DirectivityLeftOut(plot, f);
    // A frequency without an input power (the run shows no gain there)
    // leaves the gain views out with their reason.
    if ((code == 3 || code == 4) && plot.PlotKind == LobesKind::FarField &&
        GainLeftOut(plot.InputPowerValues[f]))
        view.LeftOut = kGainLeftOutReason;
    // The arrays keep the full grid size with all points at the centre, so they still match the
    // grid's counts. Returning here also avoids the null-field message that the zero range would
    // bring up below.
    if (view.LeftOut) {
        view.FloorShift = 0.0f;
        for (std::vector<float>* v : {&view.PlotX, &view.PlotY, &view.PlotZ})
            Reallocate(*v, plot.FarGridSize());
        view.ColorRangeTable[slot] = {};
        view.ActiveColorRange = {};
        axes.ShownScaleMax = axes.ShownScaleMin = 0.0f;
        return;
    }

    // 7, 8. Colour range and values.
    view.FloorShift = 0.0f;
    // For the decibel codes FarFieldValues sets the active range instead, since their table entry
    // may still hold the limits of another frequency.
    if (!IsDecibelView(code))
        view.ActiveColorRange = view.ColorRangeTable[slot];
    if (IsFarFieldCode(code))
        FarFieldValues(plot, view, slot);
    else if (IsCurrentCode(code))
        CurrentValuesOf(plot, view);
    else
        NearFieldValues(plot, view);

    // 9. Nothing to scale: say so and keep the shown limits.
    // The axial ratio in dB is defined everywhere (-100 dB for a linear
    // field), so only its plain form can be null.
    ColorRange& active = view.ActiveColorRange;
    if (active.DataMax == 0.0f && code != 44) {
        if (code == 43 || code == 44)
            platform::ShowMessage(QStringLiteral("Null Axial Ratio."));
        else if (IsCurrentCode(code))
            platform::ShowMessage(QStringLiteral("Null Current Distribution"));
        else
            platform::ShowMessage(QStringLiteral("Null Field"));
        return;
    }
    // Decibel limits are kept DBDepth above the level they stand for. The depth comes off before
    // the unit factor: a ScaleMax of 42 at depth 40 in "dB x10" is shown as (42 - 40) * 0.1 = 0.2.
    const double shift = IsDecibelView(code) ? view.DBDepth : 0.0;
    axes.ShownScaleMax = static_cast<float>((active.ScaleMax - shift) * view.ValueUnitFactor);
    axes.ShownScaleMin = static_cast<float>((active.ScaleMin - shift) * view.ValueUnitFactor);

    // Currents become a share of the scale, held to 0 to 1: with limits 1 and 3 a value of 1.5
    // gives 0.25. A constant distribution gets 1 throughout. Equal limits cannot lead to a
    // division by zero, since a finite value then meets one of the two comparisons first.
    if (IsCurrentCode(code)) {
        for (float& v : view.PlotValue) {
            if (active.DataMax == active.DataMin)
                v = 1.0f;
            else if (v >= active.ScaleMax)
                v = 1.0f;
            else if (v <= active.ScaleMin)
                v = 0.0f;
            else
                v = static_cast<float>((static_cast<double>(v) - active.ScaleMin) /
                                       (static_cast<double>(active.ScaleMax) - active.ScaleMin));
        }
    }
}

namespace {

// The dialog's own unit texts ("²" where the plot writes "^2").
const std::vector<PreferenceUnit> kPrefPowerDensity = {
    {"uW/m\u00b2", 1e6}, {"mW/m\u00b2", 1e3}, {"W/m\u00b2", 1}, {"KW/m\u00b2", 1e-3}};
// The dialog lists must match the plot's tables in order and factors, because both are addressed
// by the same unit index. Only the texts differ, as "x1" here for the empty text there.
const std::vector<PreferenceUnit> kPrefScale = {
    {"x1", 1}, {"x10", 0.1}, {"x100", 0.01}, {"/10", 10}, {"/100", 100}};
const std::vector<PreferenceUnit> kPrefDbi = {
    {"dBi", 1}, {"dBi x10", 0.1}, {"dBi x100", 0.01}, {"dBi /10", 10}, {"dBi /100", 100}};
const std::vector<PreferenceUnit> kPrefDb = {
    {"dB", 1}, {"dB x10", 0.1}, {"dB x100", 0.01}, {"dB /10", 10}, {"dB /100", 100}};
const std::vector<PreferenceUnit> kPrefElectric = {
    {"uV/m", 1e6}, {"mV/m", 1e3}, {"V/m", 1}, {"KV/m", 1e-3}};
const std::vector<PreferenceUnit> kPrefArea = {{"mm\u00b2", 1e6},
                                               {"cm\u00b2", 1e4},
                                               {"m\u00b2", 1},
                                               {"Km\u00b2", 1e-6},
                                               {"in\u00b2", 1550.0031000062},
                                               {"ft\u00b2", 10.76391041670972}};
const std::vector<PreferenceUnit> kPrefSquareWavelength = {{"lambda\u00b2", 1},
                                                           {"lambda\u00b2 x10", 0.1},
                                                           {"lambda\u00b2 x100", 0.01},
                                                           {"lambda\u00b2 /10", 10},
                                                           {"lambda\u00b2 /100", 100}};
const std::vector<PreferenceUnit> kPrefCurrent = {{"uA", 1e6}, {"mA", 1e3}, {"A", 1}, {"KA", 1e-3}};
const std::vector<PreferenceUnit> kPrefAngle = {{"deg", 57.29577951308232}, {"rad", 1}};
const std::vector<PreferenceUnit> kPrefMagnetic = {
    {"uA/m", 1e6}, {"mA/m", 1e3}, {"A/m", 1}, {"KA/m", 1e-3}};

// Follows the grouping of UnitListOf, but gives null for a slot outside 0 to 28 where that one
// falls back to the magnetic table. Slot 16 uses the plain dB texts, whose factors equal those of
// the dBsw table.
const std::vector<PreferenceUnit>* PreferenceListOf(int slot)
{
    if (slot == 0)
        return &kPrefPowerDensity;
    if (slot == 1 || slot == 3 || slot == 5 || slot == 12)
        return &kPrefScale;
    if (slot == 2 || slot == 4)
        return &kPrefDbi;
    if (slot == 6 || slot == 13 || slot == 16)
        return &kPrefDb;
    if ((slot >= 7 && slot <= 11) || (slot >= 21 && slot <= 24))
        return &kPrefElectric;
    if (slot == 14)
        return &kPrefArea;
    if (slot == 15)
        return &kPrefSquareWavelength;
    if (slot == 17 || slot == 19 || slot == 20)
        return &kPrefCurrent;
    if (slot == 18)
        return &kPrefAngle;
    if (slot >= 25 && slot <= 28)
        return &kPrefMagnetic;
    return nullptr;
}

}  // namespace

// Returns a copy, empty for an unknown slot. The lists are built during static initialisation, so
// this must not be called from the initialiser of a global in another source file.
std::vector<PreferenceUnit> PreferenceUnitsOf(int slot)
{
    const std::vector<PreferenceUnit>* list = PreferenceListOf(slot);
    return list ? *list : std::vector<PreferenceUnit>{};
}

// Counts without copying the list; 0 for an unknown slot.
int PreferenceUnitCount(int slot)
{
    const std::vector<PreferenceUnit>* list = PreferenceListOf(slot);
    return list ? static_cast<int>(list->size()) : 0;
}

// IsDecibelView by slot: codes 2, 4 and 6 keep their number, code 14 is slot 16 and code 44 is
// slot 13.
bool IsDbSlot(int slot) { return slot == 2 || slot == 4 || slot == 6 || slot == 13 || slot == 16; }
