// Colour ranges and plotted values of the 3D viewer, headless.
#include "lobes_test_support.h"

#include "platform/Dialogs.h"
#include "viewers/lobes/PlotData.h"
#include "viewers/lobes/PlotValues.h"
#include "viewers/lobes/QuantityMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

using namespace lobestest;

namespace {

const double kEta = std::sqrt(kMu0 / kEps0);

std::unique_ptr<PlotData> ReadPlot(const std::string& bytes)
{
    std::istringstream s(bytes);
    platform::BinaryReader in(s);
    return ReadPlotFile(in);
}

// Ranges and values of `code` at frequency 0, messages recorded.
struct Computed {
    LobesView view;
    Axis3D axes;
    platform::ScriptedDialogResponder dialogs;
};

void Compute(const PlotData& plot, Computed& c, std::int32_t code, double depth = 50.0)
{
    platform::ScopedDialogResponder scope(c.dialogs);
    c.view.DBDepth = depth;
    c.view.PlotView = code;
    ComputeColorRange(plot, c.view);
    ComputePlotValues(plot, c.view, c.axes);
}

// A far field of one phi and several theta values, one E-theta value each.
FarFieldFile ThetaCut(std::vector<complexd> etheta, std::vector<complexd> ephi = {})
{
    FarFieldFile f;
    f.phiCount = 1;
    f.thetaCount = static_cast<std::uint16_t>(etheta.size());
    f.thetaStart = 0.0;
    f.thetaStep = 0.1;
    if (ephi.empty())
        ephi.assign(etheta.size(), complexd{});
    f.grid = [etheta, ephi](std::size_t, std::size_t, std::size_t n, complexd& p, complexd& t) {
        p = ephi[n];
        t = etheta[n];
    };
    return f;
}

// The Hertzian dipole in free space: E-theta = sin(theta) at R, peak density
// 1/eta, input power 8 pi R^2 / (3 eta), no loss.
FarFieldFile HertzianDipole(double r)
{
    FarFieldFile f;
    f.phiCount = 4;
    f.thetaCount = 19;
    f.phiStep = std::numbers::pi / 2;
    f.thetaStep = std::numbers::pi / 18;
    f.distance = r;
    f.peak = 1.0 / kEta;
    f.average = 0.0;
    f.inputPower = 8.0 * std::numbers::pi * r * r / (3.0 * kEta);
    f.loss = 0.0;
    f.grid = [](std::size_t, std::size_t, std::size_t n, complexd& ephi, complexd& etheta) {
        ephi = {};
        etheta = {std::sin(n * std::numbers::pi / 18), 0.0};
    };
    return f;
}

TEST(PlotValues, HertzianDipoleDirectivity)
{
    const auto plot = ReadPlot(HertzianDipole(2.0).Bytes());
    Computed d;
    Compute(*plot, d, 1);
    EXPECT_NEAR(d.view.ActiveColorRange.DataMax, 1.5f, 1e-6);
    EXPECT_NEAR(d.view.ActiveColorRange.DataMin, 0.0f, 1e-6);
    Computed db;
    Compute(*plot, db, 2);
    EXPECT_NEAR(db.view.ActiveColorRange.DataMax, 51.761f, 1e-3);
    EXPECT_NEAR(db.axes.ShownScaleMax, 1.761f, 1e-3);
    EXPECT_EQ(db.view.UnitText, "dBi");
    EXPECT_TRUE(db.dialogs.shown.empty());
}

TEST(PlotValues, ScatteringCrossSections)
{
    // R 1 m, |E| 1 everywhere, incident amplitude 1 V/m, 300 MHz.
    FarFieldFile f = ThetaCut({1.0, 1.0, 1.0});
    f.kind = 1;
    f.frequencies = {300e6};
    f.peak = 1.0 / kEta;
    f.inputPower = 1.0;
    const auto plot = ReadPlot(f.Bytes());
    struct {
        std::int32_t code;
        float value;
        double tolerance;
    } cases[] = {{12, 12.566f, 1e-3}, {13, 12.584f, 1e-3}, {14, 10.998f + 50.0f, 1e-3}};
    for (const auto& c : cases) {
        Computed r;
        Compute(*plot, r, c.code);
        EXPECT_NEAR(r.view.ActiveColorRange.DataMax, c.value, c.tolerance) << c.code;
    }
}

TEST(PlotValues, PatternDecibelsAgainstDepth)
{
    // The peak, a point 3 dB down and one 60 dB down.
    const auto plot = ReadPlot([] {
        FarFieldFile f = ThetaCut({1.0, std::sqrt(std::pow(10.0, -0.3)), 1e-3});
        f.peak = 1.0 / kEta;
        return f;
    }()
                                   .Bytes());
    Computed c;
    Compute(*plot, c, 6);
    // Theta 0, 0.1, 0.2 along phi 0: the radius is |(x, z)|.
    auto radius = [&](int i) { return std::hypot(c.view.PlotX[i], c.view.PlotZ[i]); };
    EXPECT_NEAR(radius(0), 50.0, 1e-4);
    EXPECT_NEAR(radius(1), 47.0, 1e-4);
    EXPECT_NEAR(radius(2), 0.0, 1e-6);
    EXPECT_NEAR(c.axes.ShownScaleMax, 0.0f, 1e-5);
    EXPECT_NEAR(c.axes.ShownScaleMin, -50.0f, 1e-5);
    EXPECT_EQ(c.view.PlotTitle, "Radiation Pattern [dB] at 100 MHz");
}

TEST(PlotValues, AxialRatioDecibelFloorSitsAtTheLargestRatio)
{
    // Axial ratio 0.5 at the first point (E-phi = j 0.5), linear at the second.
    const auto plot = ReadPlot(ThetaCut({1.0, 1.0}, {complexd(0.0, 0.5), 0.0}).Bytes());
    Computed c;
    Compute(*plot, c, 44);
    auto radius = [&](int i) {
        return std::copysign(std::hypot(c.view.PlotX[i], c.view.PlotZ[i]), c.view.PlotZ[i]);
    };
    EXPECT_NEAR(c.view.ColorRangeTable[12].DataMax, 0.5f, 1e-7);
    EXPECT_NEAR(radius(0), 50.0 - 6.0206, 1e-3);
    // Below the floor: 20 log10(0.5), as the colour range counts it.
    EXPECT_NEAR(c.view.PlotZ[1] / std::cos(0.1), -6.0206, 1e-3);
    EXPECT_NEAR(c.view.ActiveColorRange.DataMin, -6.0206f, 1e-3);
    EXPECT_NEAR(c.view.ColorRangeTable[13].DataMin, -6.0206f, 1e-3);
}

TEST(PlotValues, AxialRatioDecibelsOfLinearAndCircularFieldsWithoutNoise)
{
    // E-phi in quadrature with E-theta: rounding noise of a linear field
    // (1e-17), a field with no E-phi at all, and circular polarisation.
    struct Case {
        const char* name;
        complexd ephi;
        double db;  // every point
    } cases[] = {{"NoisyLinear", complexd(0.0, 1e-17), -100.0},
                 {"Linear", complexd(0.0, 0.0), -100.0},
                 {"Circular", complexd(0.0, 1.0), 0.0}};
    for (const Case& k : cases) {
        const auto plot = ReadPlot(ThetaCut({1.0, 1.0, 1.0}, {k.ephi, k.ephi, k.ephi}).Bytes());
        Computed c;
        Compute(*plot, c, 44, 50.0);
        EXPECT_TRUE(c.dialogs.Texts().isEmpty()) << k.name;
        EXPECT_NEAR(c.view.ActiveColorRange.DataMax - 50.0, k.db, 1e-4) << k.name;
        EXPECT_NEAR(c.view.ActiveColorRange.DataMin - 50.0, k.db, 1e-4) << k.name;
        // Drawn at the same distance from the centre, never through it.
        for (int i = 0; i < 3; ++i) {
            const double r = std::hypot(c.view.PlotX[i], c.view.PlotZ[i]) *
                             (c.view.PlotZ[i] < 0.0f ? -1.0 : 1.0);
            EXPECT_NEAR(r + c.view.FloorShift, k.db + 50.0 + c.view.FloorShift, 1e-3) << k.name;
            EXPECT_GT(r + c.view.FloorShift, 0.0) << k.name;
        }
    }
}

TEST(PlotValues, RightCircularFactorIsOneUlpBelowRootHalf)
{
    EXPECT_EQ(std::bit_cast<std::uint64_t>(lobesmath::kCircularFactor), 0x3FE6A09E667F3BCCull);
    // A field at which the two factors give different floats: the product
    // straddles the midpoint between 1 and the next float.
    const double correct = std::bit_cast<double>(std::uint64_t{0x3FE6A09E667F3BCD});
    const double mid = 1.0 + std::ldexp(1.0, -24);
    double x = mid / correct;
    for (int k = 0; k < 8; ++k, x = std::nextafter(x, 2.0))
        if (static_cast<float>(x * lobesmath::kCircularFactor) != static_cast<float>(x * correct))
            break;
    ASSERT_NE(static_cast<float>(x * lobesmath::kCircularFactor), static_cast<float>(x * correct));
    const auto plot = ReadPlot(ThetaCut({x}).Bytes());
    Computed c;
    Compute(*plot, c, 10);
    EXPECT_EQ(c.view.PlotZ[0], static_cast<float>(x * lobesmath::kCircularFactor));
}

TEST(PlotValues, NullMessagesByFamily)
{
    struct {
        const char* name;
        std::string bytes;
        std::int32_t code;
        const char* message;
    } cases[] = {
        {"ZeroEPhi", ThetaCut({1.0, 2.0}).Bytes(), 9, "Null Field"},
        {"LinearPolarisation", ThetaCut({1.0, 2.0}).Bytes(), 43, "Null Axial Ratio."},
        {"RealCurrents",
         [] {
             CurrentFile f;
             f.current = [](std::size_t, std::size_t k) { return complexd(k + 1.0, 0.0); };
             return f.Bytes();
         }(),
         18, "Null Current Distribution"},
    };
    for (const auto& c : cases) {
        const auto plot = ReadPlot(c.bytes);
        Computed r;
        r.axes.ShownScaleMax = 7.0f;
        Compute(*plot, r, c.code);
        ASSERT_EQ(r.dialogs.Texts().size(), 1) << c.name;
        EXPECT_EQ(r.dialogs.Texts()[0], c.message) << c.name;
        EXPECT_EQ(r.axes.ShownScaleMax, 7.0f) << c.name;
    }
}

// Rounding noise (below 1e-10 of the frequency's largest value) reads 0:
// E-phi noise is a null field, a noisy linear field has a null axial ratio,
// and a value that is small but no noise stays.
TEST(PlotValues, NoiseReadsZero)
{
    const std::vector<complexd> etheta{1.0, 2.0, 0.5};
    struct Case {
        const char* name;
        complexd ephi;
        std::int32_t code;
        const char* message;  // null: drawn
        float dataMax;
    } cases[] = {
        {"EPhiNoise", complexd(1e-17, 0.0), 9, "Null Field", 0.0f},
        {"AxialRatioOfNoisyLinear", complexd(0.0, 1e-13), 43, "Null Axial Ratio.", 0.0f},
        {"SmallEPhi", complexd(1e-9, 0.0), 9, nullptr, 1e-9f},
        {"AxialRatioOfSmallQuadratureEPhi", complexd(0.0, 1e-9), 43, nullptr, 2e-9f},
    };
    for (const Case& k : cases) {
        const auto plot = ReadPlot(ThetaCut(etheta, {k.ephi, k.ephi, k.ephi}).Bytes());
        Computed c;
        Compute(*plot, c, k.code);
        if (k.message) {
            ASSERT_EQ(c.dialogs.Texts().size(), 1) << k.name;
            EXPECT_EQ(c.dialogs.Texts()[0], k.message) << k.name;
        } else {
            EXPECT_TRUE(c.dialogs.Texts().isEmpty()) << k.name;
        }
        EXPECT_NEAR(c.view.ColorRangeTable[QuantitySlotOf(k.code)].DataMax, k.dataMax,
                    1e-6 * k.dataMax)
            << k.name;
    }
}

// A near-field component that is rounding noise beside the others reads 0.
TEST(PlotValues, NearFieldComponentNoiseReadsZero)
{
    NearFieldFile f;
    f.field = [](std::size_t, std::size_t i1, std::size_t i2, complexd c[3]) {
        c[0] = complexd(1.0 + static_cast<double>(i1), 0.0);
        c[1] = complexd(0.0, 1.0 + static_cast<double>(i2));
        c[2] = complexd(1e-16, -1e-16);
    };
    const auto plot = ReadPlot(f.Bytes());
    Computed c;
    Compute(*plot, c, 22);  // Ez, the third component
    ASSERT_EQ(c.dialogs.Texts().size(), 1);
    EXPECT_EQ(c.dialogs.Texts()[0], "Null Field");
    EXPECT_EQ(c.view.ColorRangeTable[QuantitySlotOf(22)].DataMax, 0.0f);
}

TEST(PlotValues, CurrentNormalisation)
{
    CurrentFile equal;
    equal.current = [](std::size_t, std::size_t) { return complexd(2.0, 0.0); };
    Computed e;
    Compute(*ReadPlot(equal.Bytes()), e, 15);
    for (float v : e.view.PlotValue)
        EXPECT_EQ(v, 1.0f);

    CurrentFile ramp;  // amplitudes 1 to 21
    Computed r;
    const auto plot = ReadPlot(ramp.Bytes());
    Compute(*plot, r, 15);
    EXPECT_EQ(r.view.PlotValue[0], 0.0f);
    EXPECT_EQ(r.view.PlotValue[20], 1.0f);
    EXPECT_FLOAT_EQ(r.view.PlotValue[10], 0.5f);
    EXPECT_EQ(r.axes.ShownScaleMax, 21.0f);  // A
    EXPECT_EQ(r.view.PlotTitle, "Current Distribution at 1 MHz");
}

TEST(PlotValues, UnitChoiceScalesTheShownLimits)
{
    const auto plot = ReadPlot(ThetaCut({1.0, 0.5}).Bytes());
    Computed c;
    c.view.QuantityUnitIndex[5] = 1;  // "x10"
    c.view.PlotView = 5;
    ComputeColorRange(*plot, c.view);
    c.view.ColorRangeTable[5].ScaleMax = 2.5f;
    ComputePlotValues(*plot, c.view, c.axes);
    EXPECT_EQ(c.view.UnitText, "x10");
    EXPECT_FLOAT_EQ(c.axes.ShownScaleMax, 0.25f);
    // An index outside the list keeps the unit.
    c.view.QuantityUnitIndex[5] = 9;
    ComputePlotValues(*plot, c.view, c.axes);
    EXPECT_EQ(c.view.UnitText, "x10");
}

TEST(PlotValues, TitlesAndFrequencyUnits)
{
    FarFieldFile far = ThetaCut({1.0});
    far.frequencies = {145.5e6};
    Computed c;
    Compute(*ReadPlot(far.Bytes()), c, 0);
    EXPECT_EQ(c.view.PlotTitle, "Power Density at 145.5 MHz");

    NearFieldFile h;
    h.kind = 6;
    h.env.frequencyUnit = 3;
    h.frequencies = {2.4e9};
    Computed n;
    Compute(*ReadPlot(h.Bytes()), n, 31);
    EXPECT_EQ(n.view.PlotTitle, "Total H-field at 2.4 GHz");
    EXPECT_EQ(n.view.UnitText, "A/m");
}

TEST(PlotValues, CylindricalPlanePosition)
{
    NearFieldFile f;
    f.kind = 4;
    f.planeOption = 2;
    f.fixed = 0.5;
    f.count1 = 1;
    f.count2 = 1;
    f.start1 = 1.0;
    f.start2 = std::numbers::pi / 2;
    Computed c;
    Compute(*ReadPlot(f.Bytes()), c, 23);
    EXPECT_NEAR(c.view.PlotX[0], 0.0f, 1e-7);
    EXPECT_FLOAT_EQ(c.view.PlotY[0], 1.0f);
    EXPECT_FLOAT_EQ(c.view.PlotZ[0], 0.5f);
}

TEST(ColorRanges, OnePointGridHasNoWidth)
{
    const auto plot = ReadPlot(ThetaCut({complexd(0.3, 0.4)}).Bytes());
    Computed c;
    Compute(*plot, c, 5);
    for (int slot = 0; slot <= 13; ++slot) {
        EXPECT_EQ(c.view.ColorRangeTable[slot].DataMax, c.view.ColorRangeTable[slot].DataMin)
            << slot;
        EXPECT_EQ(c.view.ColorRangeTable[slot].ScaleMax, c.view.ColorRangeTable[slot].DataMax)
            << slot;
    }
    EXPECT_FLOAT_EQ(c.view.ColorRangeTable[7].DataMax, 0.5f);
}

TEST(ColorRanges, PatternReachingTheDepthStartsAtZero)
{
    FarFieldFile f = ThetaCut({1.0, 1e-4});
    f.peak = 1.0 / kEta;
    f.inputPower = 4.0 * std::numbers::pi / kEta;  // directivity 1 at the peak
    const auto plot = ReadPlot(f.Bytes());
    Computed c;
    Compute(*plot, c, 6);
    EXPECT_EQ(c.view.ColorRangeTable[6].DataMin, 0.0f);
    EXPECT_FLOAT_EQ(c.view.ColorRangeTable[6].DataMax, 50.0f);
    EXPECT_NEAR(c.view.ColorRangeTable[2].DataMin, 0.0f, 1e-5);  // 10 log10(Dmax) = 0
}

TEST(ColorRanges, DirectivityReferenceByGround)
{
    // Pin 3, loss 1, average density 0.25 / eta: the directivity divides by
    // Pin - Pl over free space and a perfect ground, by Sa over the others.
    const double area = 4.0 * std::numbers::pi;
    for (std::int32_t ground : {0, 1, 2, 3}) {
        FarFieldFile f = ThetaCut({1.0});
        f.ground = ground;
        f.inputPower = 3.0;
        f.loss = 1.0;
        f.average = 0.25 / kEta;
        f.peak = 1.0 / kEta;
        const auto plot = ReadPlot(f.Bytes());
        Computed r;
        Compute(*plot, r, 1);
        const double expected = ground <= 1 ? area / (kEta * 2.0) : 4.0;
        EXPECT_NEAR(r.view.ColorRangeTable[1].DataMax, expected, 1e-6 * expected) << ground;
        // Gain always over the input power.
        EXPECT_NEAR(r.view.ColorRangeTable[3].DataMax, area / (kEta * 3.0), 1e-7) << ground;
    }
}

// A quantity whose divisor is zero (directivity and gain over no input
// power, directivity over no average density, anything over no peak density,
// whose dB floor is then 0 too) stores 0 for its range and puts every point of
// its plot at the origin; the power density itself is untouched.
TEST(ColorRanges, ZeroDivisorsStoreZero)
{
    struct {
        const char* name;
        std::int32_t ground;
        double pin, loss, average, peak;
        std::vector<int> zeroSlots;
        std::vector<std::int32_t> zeroCodes;  // plots collapsed to the origin
    } cases[] = {// A directivity without a divisor is left out in both its views
                 // (in free space and over a perfect ground neither input minus
                 // loss nor the sphere's average density gives one).
                 {"PinEqualsLoss", 0, 1.0, 1.0, 0.0, 0.1, {1}, {1, 2}},
                 // No input power: no gain (GainLeftOut), both its views
                 // left out.
                 {"NoInputPower", 1, 0.0, 0.0, 0.0, 0.1, {1, 3}, {1, 2, 3, 4}},
                 {"NoAverageDensity", 2, 1.0, 0.0, 0.0, 0.1, {1}, {1, 2}},
                 {"NoPeakDensity", 3, 1.0, 0.0, 0.1, 0.0, {2, 4, 5, 6}, {2, 4, 5}}};
    for (const auto& c : cases) {
        FarFieldFile f = ThetaCut({1.0, 0.5});
        f.ground = c.ground;
        const auto plot = ReadPlot(f.Bytes());
        // A file without input power, radiated power or average density, or
        // whose samples pass its peak density, is refused at load: the plot
        // holds them from here on.
        plot->InputPowerValues.assign(plot->InputPowerValues.size(), c.pin);
        plot->PeakDensityValues.assign(plot->PeakDensityValues.size(), c.peak);
        plot->StructureLossValues.assign(plot->StructureLossValues.size(), c.loss);
        plot->AverageDensityValues.assign(plot->AverageDensityValues.size(), c.average);
        for (std::int32_t code : {1, 2, 3, 4, 5}) {
            SCOPED_TRACE(std::string(c.name) + " code " + std::to_string(code));
            Computed r;
            Compute(*plot, r, code);
            for (int slot = 0; slot <= 13; ++slot) {
                const ColorRange& e = r.view.ColorRangeTable[slot];
                EXPECT_TRUE(std::isfinite(e.DataMax) && std::isfinite(e.DataMin)) << slot;
            }
            for (int slot : c.zeroSlots) {
                EXPECT_EQ(r.view.ColorRangeTable[slot].DataMax, 0.0f) << slot;
                EXPECT_EQ(r.view.ColorRangeTable[slot].DataMin, 0.0f) << slot;
            }
            EXPECT_GT(r.view.ColorRangeTable[0].DataMax, 0.0f);
            const bool collapsed =
                std::find(c.zeroCodes.begin(), c.zeroCodes.end(), code) != c.zeroCodes.end();
            ASSERT_EQ(r.view.PlotZ.size(), 2u);
            for (std::size_t i = 0; i < 2; ++i) {
                EXPECT_TRUE(std::isfinite(r.view.PlotX[i]) && std::isfinite(r.view.PlotZ[i]));
                if (collapsed) {
                    EXPECT_EQ(r.view.PlotX[i], 0.0f) << i;
                    EXPECT_EQ(r.view.PlotY[i], 0.0f) << i;
                    EXPECT_EQ(r.view.PlotZ[i], 0.0f) << i;
                }
            }
            if (!collapsed) {
                EXPECT_GT(r.view.PlotZ[0], 0.0f);
            }
        }
    }
}

TEST(ColorRanges, CurrentPlotLeavesFarFieldEntries)
{
    Computed c;
    Compute(*ReadPlot(HertzianDipole(1.0).Bytes()), c, 5);
    const auto before = c.view.ColorRangeTable;
    c.view.PlotView = 15;
    ComputeColorRange(*ReadPlot(CurrentFile{}.Bytes()), c.view);
    for (int slot = 0; slot <= 16; ++slot) {
        EXPECT_EQ(c.view.ColorRangeTable[slot].DataMax, before[slot].DataMax) << slot;
        EXPECT_EQ(c.view.ColorRangeTable[slot].DataMin, before[slot].DataMin) << slot;
    }
    EXPECT_EQ(c.view.ColorRangeTable[17].DataMax, 21.0f);
}

TEST(Selection, FrequencyIndexStaysInTheList)
{
    struct {
        std::uint16_t count;
        float fraction;
        std::uint16_t index;
    } cases[] = {{5, 0.5f, 2}, {5, 1.0f, 4}, {5, 7.5f, 4},          {5, 0.0f, 0},
                 {5, -1.f, 0}, {0, 0.5f, 0}, {5, std::nanf(""), 0}, {3, 0.99f, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(FrequencyIndexFor(c.count, c.fraction), c.index) << c.count << " " << c.fraction;
}

TEST(Selection, StartQuantityByKind)
{
    struct {
        std::int32_t kind, current, start;
    } cases[] = {{0, 14, 5}, {0, 44, 44}, {0, 43, 43}, {0, 11, 11}, {0, 12, 5},
                 {1, 7, 5},  {2, 5, 15},  {3, 5, 19},  {4, 5, 23},  {5, 5, 27},
                 {6, 5, 31}, {7, 5, 35},  {8, 5, 39},  {9, 7, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(StartPlotView(c.kind, c.current), c.start) << c.kind << " " << c.current;
}

TEST(SceneColors, ConversionRoundTripsEveryByte)
{
    // Every value of each byte, the other two bytes varying with it.
    for (std::uint32_t v = 0; v < 256; ++v) {
        const platform::Color c = v | ((255 - v) << 8) | (((v * 7) & 0xFF) << 16);
        EXPECT_EQ(RGBfToTColor(TColorToRGBf(c)), c) << std::hex << c;
    }
    EXPECT_EQ(RGBfToTColor(TColorToRGBf(0xAB123456u)), 0x123456u);
    const RGBf red = TColorToRGBf(0x0000FF);
    EXPECT_EQ(red[0], 1.0f);
    EXPECT_EQ(red[1], 0.0f);
    EXPECT_EQ(red[2], 0.0f);
}

}  // namespace
