// The plot composer without a window: the chart content of each data kind
// and view from the loaded values and the display settings.
#include "graph_test_support.h"

#include "viewers/graph/PlotComposer.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <vector>

using namespace graphtest;
using platform::clBlack;
using platform::clBlue;
using platform::clGreen;
using platform::clRed;

namespace {

// The tests put plot values and display settings straight into the shared plot globals, call
// ComposePlot and compare the ChartContent it returns: captions, colours, title and points.
// ComposePlot also writes back the unit text and factors in force, which some tests read after the
// call. Settings stay in place between two calls within a test, so later steps build on what
// earlier ones left and must reset what they need changed. The stored values are in base units
// (metres, hertz, radians, volts per metre), and the expected figures are those values after the
// scaling chosen by a unit code.
constexpr double kPi = 3.141592653589793;

// Stores the list as one column, with the row index as the point index. The count is narrowed to
// 16 bits, so a list may hold at most 65535 values. A failed resize returns from this helper
// alone: the test is marked failed but goes on with its next line.
void Fill(Matrix& m, const std::vector<complexd>& values)
{
    ASSERT_TRUE(m.Resize(static_cast<std::uint16_t>(values.size()), 1));
    for (std::size_t i = 0; i < values.size(); ++i)
        m.Set(values[i], static_cast<std::uint16_t>(i), 0);
}

// The real counterpart. The type of the matrix picks the overload, so a plain list such as {1.0,
// 2.0, 3.0, 4.0} can fill either a complex or a real store.
void Fill(Matrixd& m, std::initializer_list<double> values)
{
    ASSERT_TRUE(m.Resize(static_cast<std::uint16_t>(values.size()), 1));
    std::uint16_t i = 0;
    for (double v : values)
        m.Set(v, i++, 0);
}

// The sizes are compared first, which keeps the indexing of both vectors in range. The tolerance
// is absolute, so it suits figures of ordinary size such as the decibel levels passed here, not
// very large or very small ones.
void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-12) << "point " << i;
}

std::vector<double> Ys(const std::vector<ChartPoint>& series)
{
    std::vector<double> ys;
    for (const ChartPoint& p : series)
        ys.push_back(p.y);
    return ys;
}

// Shared loaders for the composer tests. They set the data and the kind but neither the view nor
// the display units, so a test chooses those itself.
class Composer : public ViewerTest {
protected:
    // A real curve of kind 5 or 7 with one stored value at 1 MHz.
    ChartContent RealPoint(std::int32_t kind, std::int32_t subKind, double value)
    {
        // PlotView and the unit indexes are taken as they stand, so a caller sets its units before
        // the call. The call composes at once, unlike Cut, which only loads.
        PlotKind = kind;
        PlotSubKind = subKind;
        XValues = {1e6};
        Fill(*RealValues, {value});
        return ComposePlot();
    }

    // A pattern cut of kind 8 or 9 with the given E-theta and E-phi values,
    // theta varying from 0 in steps of 1 degree.
    void Cut(std::int32_t kind, const std::vector<complexd>& etheta,
             const std::vector<complexd>& ephi)
    {
        // A test that wants another start angle, distance or sphere area has to assign it after
        // this call, because the call puts the defaults back. The peak density, the input power
        // and the loss are left to the test.
        PlotKind = kind;
        PlotCutFlag = 0;
        PlotAngleStart = 0.0;
        PlotAngleStep = kPi / 180.0;
        Fill(*EthetaValues, etheta);
        Fill(*EphiValues, ephi);
        // About 376.7 ohm. It links a field to its power density, |E|^2 / impedance, so tests can
        // write a wanted density as a field of sqrt(density x impedance).
        PlotWaveImpedance = std::sqrt(FreeSpacePermeability / FreeSpacePermittivity);
        PlotDistance = 1.0;
        // The sphere's area for the distance of 1 m set above, 4 pi R^2. The two belong together:
        // a test at 10 m must also set an area 100 times as large.
        PlotSphereArea = 4.0 * kPi;
        // A custom cut: its peak is the cut's, not the whole sphere's.
        PlotFarFieldOption = 3;
    }
};

// ---- Frame, units and the complex views ----

TEST_F(Composer, AmplitudeViewDrawsThePhaseOnTheRightWithTwoPlots)
{
    // Code 1 means millimetres on the position axis and milliamperes on the left, so 0.5 m reads
    // 500 and 0.002 A reads 2. The value is real and positive, which makes its phase 0.
    PlotKind = 0;
    PlotView = 0;
    XUnitIndex = 1;
    YUnitIndex = 1;
    YAngleUnitIndex = 0;
    XValues = {0.5};
    Fill(*ComplexValues, {complexd(0.002, 0.0)});

    // The right axis is composed after the left one, so the unit text left behind is the phase's.
    // The second half of the test shows the difference: with one plot the amplitude's unit stays
    // in force.
    TwoPlots = 1;
    ChartContent c = ComposePlot();
    EXPECT_EQ(c.bottomCaption, "Position [mm]");
    EXPECT_EQ(c.leftCaption, "Amplitude [mA]");
    EXPECT_TRUE(c.rightAxisVisible);
    EXPECT_EQ(c.rightCaption, "Phase [deg]");
    EXPECT_EQ(c.rightCaptionColor, clRed);
    ASSERT_EQ(c.series1.size(), 1u);
    EXPECT_DOUBLE_EQ(c.series1[0].x, 500.0);
    EXPECT_DOUBLE_EQ(c.series1[0].y, 2.0);
    EXPECT_EQ(c.series1[0].color, clBlue);
    ASSERT_EQ(c.series2.size(), 1u);
    EXPECT_DOUBLE_EQ(c.series2[0].x, 500.0);
    EXPECT_DOUBLE_EQ(c.series2[0].y, 0.0);
    EXPECT_EQ(c.series2[0].color, clRed);
    // The phase unit is the one in force afterwards.
    EXPECT_EQ(YUnitText, " [deg]");
    // Titles are optional, and this kind gives none.
    EXPECT_FALSE(c.title);

    TwoPlots = 0;
    c = ComposePlot();
    EXPECT_FALSE(c.rightAxisVisible);
    EXPECT_TRUE(c.series2.empty());
    EXPECT_FALSE(c.rightCaption);
    EXPECT_EQ(YUnitText, " [mA]");
}

TEST_F(Composer, RealPartViewDrawsTheImaginaryPartInGreen)
{
    // One unit code serves both axes in this view: 0.003 - 0.004j A reads 3 mA on the left and -4
    // mA on the right, sign kept. The left series is black here, not the blue of the amplitude
    // view.
    PlotKind = 1;
    PlotView = 2;
    XUnitIndex = 2;
    YUnitIndex = 1;
    TwoPlots = 1;
    XValues = {145e6};
    Fill(*ComplexValues, {complexd(0.003, -0.004)});
    const ChartContent c = ComposePlot();
    EXPECT_EQ(c.bottomCaption, "Frequency [MHz]");
    EXPECT_EQ(c.leftCaption, "Real Part [mA]");
    EXPECT_EQ(c.rightCaption, "Imaginary Part [mA]");
    EXPECT_EQ(c.rightCaptionColor, clGreen);
    ASSERT_EQ(c.series1.size(), 1u);
    EXPECT_DOUBLE_EQ(c.series1[0].x, 145.0);
    EXPECT_DOUBLE_EQ(c.series1[0].y, 3.0);
    EXPECT_EQ(c.series1[0].color, clBlack);
    ASSERT_EQ(c.series2.size(), 1u);
    EXPECT_DOUBLE_EQ(c.series2[0].y, -4.0);
    EXPECT_EQ(c.series2[0].color, clGreen);
}

TEST_F(Composer, ViewsWithoutACaseSetOnlyWhatTheyReach)
{
    // An empty `bottom` means the composer sets no bottom caption at all. That is what an unknown
    // kind gives; a known kind with an unknown view or subkind still gets its bottom axis, but no
    // left caption, title or points.
    struct Case {
        const char* name;
        std::int32_t kind, subKind, view;
        std::optional<QString> bottom;
    };
    // Two rows use views that exist for the other kind of cut: view 17 is a cross section on kind
    // 9 and has no case on kind 8, while view 3 is drawn on kind 8 and has no case on kind 9.
    const Case cases[] = {
        {"no kind 22", 22, 0, 0, std::nullopt},
        {"no kind -1", -1, 0, 0, std::nullopt},
        {"current view 4", 0, 0, 4, QString("Position [m]")},
        {"circuit subkind 9", 2, 9, 0, QString("Frequency [Hz]")},
        {"impedance view 4", 2, 0, 4, QString("Frequency [Hz]")},
        {"power budget 20", 5, 20, 0, QString("Frequency [Hz]")},
        {"scattering 9", 7, 9, 0, QString("Frequency [Hz]")},
        {"far field view 19", 6, 0, 19, QString("Frequency [Hz]")},
        {"radiation cut RCS", 8, 0, 17, QString("Theta [deg]")},
        {"scattering cut gain", 9, 0, 3, QString("Theta [deg]")},
        {"cut view 29", 8, 0, 29, QString("Theta [deg]")},
        {"near line view 13", 12, 0, 13, QString("Z [m]")},
        {"near point view -1", 19, 0, -1, QString("Frequency [Hz]")},
    };
    // Values are loaded for the circuit, real and far-field stores, so that an empty series in
    // those cases comes from the missing view and not from missing data.
    XValues = {1e6};
    Fill(*ComplexValues, {complexd(1.0, 1.0)});
    Fill(*RealValues, {1.0});
    Fill(*EphiValues, {complexd(1.0, 0.0)});
    Fill(*EthetaValues, {complexd(1.0, 0.0)});
    PlotLengthUnit = 3;
    XUnitIndex = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlotKind = c.kind;
        PlotSubKind = c.subKind;
        PlotView = c.view;
        LineAxis = 0;
        // Kinds 0 and 12 have a length along the bottom axis here, where code 3 is metres. For the
        // other kinds code 0 gives hertz or degrees.
        XUnitIndex = c.kind == 0 || c.kind == 12 ? 3 : 0;
        const ChartContent content = ComposePlot();
        EXPECT_EQ(content.bottomCaption, c.bottom);
        EXPECT_FALSE(content.leftCaption);
        EXPECT_FALSE(content.title);
        EXPECT_FALSE(content.rightAxisVisible);
        EXPECT_TRUE(content.series1.empty());
        EXPECT_TRUE(content.series2.empty());
    }
}

TEST_F(Composer, CircuitQuantitiesTakeTheirViewsUnits)
{
    // Subkinds 0, 3 and 4 read the complex value, subkinds 5 to 8 the real one whatever the view.
    // The amplitude is |3 - 4j| = 5. A scale in the caption says what to do with the reading to
    // get the value back: [x100] shows 5 as 0.05, and [dB /10] shows -15 as -150.
    struct Case {
        const char* name;
        std::int32_t subKind, view;
        std::uint8_t yUnit;
        const char* left;
        double y;
    };
    // Stored values: complex (3, -4), real -15.
    const Case cases[] = {
        {"power amplitude", 3, 0, 2, "Amplitude [VA]", 5.0},
        {"power imaginary part", 3, 3, 2, "Imaginary Part [VA]", -4.0},
        {"power real part", 3, 2, 2, "Real Part [W]", 3.0},
        {"impedance in kilo-ohms", 0, 2, 3, "Real Part [KOhm]", 0.003},
        {"reflection plain", 4, 0, 2, "Amplitude", 5.0},
        {"reflection x100", 4, 0, 0, "Amplitude [x100]", 0.05},
        {"S11 /10", 6, 0, 3, "S11 [dB /10]", -150.0},
        {"VSWR in any view", 5, 3, 2, "VSWR", -15.0},
        {"return loss", 7, 1, 2, "Return Loss [dB]", -15.0},
        {"transmission loss", 8, 0, 1, "Transmission Loss [dB x10]", -1.5},
    };
    TwoPlots = 0;
    // The three kinds share these captions and scales, so the same table runs for each of them.
    for (std::int32_t kind : {2, 3, 4}) {
        for (const Case& c : cases) {
            // Kinds 3 and 4 draw no real curve, so the subkinds from 5 up would give an empty
            // series there; PointsStopAtTheShorterOfValuesAndXValues covers that.
            if (kind != 2 && c.subKind >= 5)
                continue;
            SCOPED_TRACE(std::to_string(kind) + " " + c.name);
            PlotKind = kind;
            PlotSubKind = c.subKind;
            PlotView = c.view;
            YUnitIndex = c.yUnit;
            XValues = {2e6};
            Fill(*ComplexValues, {complexd(3.0, -4.0)});
            Fill(*RealValues, {-15.0});
            const ChartContent content = ComposePlot();
            EXPECT_EQ(content.leftCaption, c.left);
            ASSERT_EQ(content.series1.size(), 1u);
            EXPECT_NEAR(content.series1[0].y, c.y, 1e-12);
            EXPECT_TRUE(content.series2.empty());
        }
    }
    // The real part of a power shows its imaginary part in watts too.
    PlotKind = 2;
    PlotSubKind = 3;
    PlotView = 2;
    YUnitIndex = 2;
    TwoPlots = 1;
    // The unit follows the view, not the part: view 3 captions the same imaginary part in VA.
    EXPECT_EQ(ComposePlot().rightCaption, "Imaginary Part [W]");
}

TEST_F(Composer, PowerBudgetQuantitiesUseTheirOwnScales)
{
    // `angleUnit` matters for the two angles, subkinds 14 and 15, whose rows show that `yUnit` has
    // no say there. The other quantities are scaled by `yUnit`.
    struct Case {
        std::int32_t subKind;
        std::uint8_t yUnit, angleUnit;
        double stored;
        const char* left;
        double y;
    };
    // The same unit code means different scales for different quantities. Code 0 divides the
    // efficiency by 10 (0.85 reads 0.085) but the directivity by 100 (3.2 reads 0.032), and code 2
    // shows the efficiency as a percentage, 0.85 x 100 = 85.
    const Case cases[] = {
        {3, 2, 0, 0.85, "Efficiency [%]", 85.0},    {3, 3, 0, 0.85, "Efficiency", 0.85},
        {3, 0, 0, 0.85, "Efficiency [x10]", 0.085}, {4, 0, 0, 3.2, "Directivity [x100]", 0.032},
        {14, 3, 0, kPi / 2, "Theta [deg]", 90.0},   {15, 3, 1, kPi / 2, "Phi [rad]", kPi / 2},
        {16, 2, 0, -3.5, "F/ R  H [dB]", -3.5},     {19, 4, 0, 2.0, "F/ B  V [dB /100]", 200.0},
        {9, 1, 0, 20.0, "EIRP [dBW x10]", 2.0},     {0, 1, 0, 0.5, "Power [mW]", 500.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        YUnitIndex = c.yUnit;
        YAngleUnitIndex = c.angleUnit;
        XUnitIndex = 2;
        // The unit indexes have to be set before this call, since it composes the chart itself.
        const ChartContent content = RealPoint(5, c.subKind, c.stored);
        EXPECT_EQ(content.bottomCaption, "Frequency [MHz]");
        EXPECT_EQ(content.leftCaption, c.left);
        ASSERT_EQ(content.series1.size(), 1u);
        EXPECT_DOUBLE_EQ(content.series1[0].x, 1.0);
        EXPECT_NEAR(content.series1[0].y, c.y, 1e-12);
        EXPECT_EQ(content.series1[0].color, clBlue);
        EXPECT_FALSE(content.title);
    }
}

TEST_F(Composer, ScatteringCrossSectionInEveryAreaUnit)
{
    struct Case {
        std::int32_t subKind;
        std::uint8_t yUnit;
        double stored;
        const char* left;
        double y;
    };
    // Areas scale with the square of the length unit: 2 m^2 is 2 x 1000^2 mm^2, 2 / 0.0254^2 =
    // 3100.006 in^2 and 2 / 0.3048^2 = 21.528 ft^2. The cross sections in square wavelengths and
    // in decibels have lists of their own, with multipliers in place of area units.
    const Case cases[] = {
        {0, 0, 2.0, "RCS [mm\u00B2]", 2000000.0},
        {0, 1, 2.0, "RCS [cm\u00B2]", 20000.0},
        {0, 2, 2.0, "RCS [m\u00B2]", 2.0},
        {0, 3, 2.0, "RCS [Km\u00B2]", 0.000002},
        {0, 4, 2.0, "RCS [in\u00B2]", 3100.0062000124},
        {0, 5, 2.0, "RCS [ft\u00B2]", 21.52782083341944},
        {1, 0, 0.5, "RCS [WL\u00B2]x100", 0.005},
        {2, 3, -6.0, "RCS [dBsw]/10", -60.0},
        {6, 0, 1.0, "Power Density [uW/m\u00B2]", 1000000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        YUnitIndex = c.yUnit;
        const ChartContent content = RealPoint(7, c.subKind, c.stored);
        EXPECT_EQ(content.leftCaption, QString::fromUtf8(c.left));
        ASSERT_EQ(content.series1.size(), 1u);
        // The tolerance is relative because the figures run from 2e-6 to 2e6. A fixed 1e-12 would
        // be finer than the spacing of doubles near 2e6 and needlessly coarse near 2e-6.
        EXPECT_NEAR(content.series1[0].y, c.y, std::fabs(c.y) * 1e-14);
    }
}

TEST_F(Composer, UnitCodeOutsideItsListTakesTheDefaultEntry)
{
    // Right after start nothing has chosen a unit: the factors are 0.
    ASSERT_EQ(YUnitFactor, 0.0);
    // Neither code is in the list it is used with: 5 is past the power units and 9 past the
    // frequency units. With the factors still 0, a code that chose nothing would draw 0 in place
    // of 0.5 and 1e6.
    YUnitIndex = 5;
    XUnitIndex = 9;
    ChartContent c = RealPoint(5, 0, 0.5);
    EXPECT_EQ(c.leftCaption, "Power [W]");
    EXPECT_EQ(c.bottomCaption, "Frequency [Hz]");
    ASSERT_EQ(c.series1.size(), 1u);
    EXPECT_DOUBLE_EQ(c.series1[0].y, 0.5);
    EXPECT_DOUBLE_EQ(c.series1[0].x, 1e6);

    // A cross section in square feet, then a power at the same code.
    RealPoint(7, 0, 1.0);
    // Code 5 is valid for an area, so the text and factor of square feet are now in force. The
    // power composed next must replace both with watts and 1, not inherit them.
    EXPECT_EQ(YUnitText, QString::fromUtf8(" [ft\u00B2]"));
    c = RealPoint(5, 0, 0.5);
    EXPECT_EQ(c.leftCaption, "Power [W]");
    EXPECT_EQ(YUnitFactor, 1.0);

    // YUnitIndex is still 5 and XUnitIndex still 9 for these rows, so both axes fall back to their
    // default entries. The phase row also gives the angle unit a code outside its list.
    struct Case {
        const char* name;
        std::int32_t kind, view;
        std::uint8_t angleUnit;
        const char* bottom;
        const char* left;
    };
    const Case cases[] = {
        {"position in metres", 0, 0, 0, "Position [m]", "Amplitude [A]"},
        {"cut angle in degrees", 8, 0, 0, "Theta [deg]", "Power Density [W/m\u00B2]"},
        {"phase in degrees", 1, 1, 7, "Frequency [Hz]", "Phase [deg]"},
        {"field in volts per metre", 6, 1, 0, "Frequency [Hz]", "Amplitude [V/m]"},
        {"ratio plain", 6, 17, 0, "Frequency [Hz]", "Axial Ratio"},
    };
    XValues = {1.0};
    Fill(*ComplexValues, {complexd(1.0, 0.0)});
    Fill(*EphiValues, {complexd(1.0, 0.0)});
    Fill(*EthetaValues, {complexd(1.0, 0.0)});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PlotKind = k.kind;
        PlotView = k.view;
        YAngleUnitIndex = k.angleUnit;
        c = ComposePlot();
        EXPECT_EQ(c.bottomCaption, QString::fromUtf8(k.bottom));
        EXPECT_EQ(c.leftCaption, QString::fromUtf8(k.left));
        // The factors are checked as well as the captions, because a zero factor would flatten the
        // curve under a correct caption.
        EXPECT_NE(XUnitFactor, 0.0);
        EXPECT_NE(YUnitFactor, 0.0);
    }
}

TEST_F(Composer, PointsStopAtTheShorterOfValuesAndXValues)
{
    // `xCount` is the number of frequencies loaded and `drawn` the number of points expected. Each
    // store holds four values, so in the drawn cases the shorter frequency list sets the count.
    struct Case {
        const char* name;
        std::int32_t kind, subKind;
        std::size_t xCount;
        std::size_t drawn;
    };
    const Case cases[] = {
        {"currents", 1, 0, 2, 2},
        {"circuit real curve", 2, 6, 1, 1},
        {"power budget", 5, 0, 3, 3},
        {"far field", 6, 0, 2, 2},
        {"near point", 16, 0, 1, 1},
        // A source or load file holds no real curve: what RealValues holds
        // belongs to an earlier plot.
        {"source with a real quantity", 3, 6, 3, 0},
        {"load with a real quantity", 4, 5, 3, 0},
    };
    Fill(*ComplexValues, {1.0, 2.0, 3.0, 4.0});
    Fill(*RealValues, {1.0, 2.0, 3.0, 4.0});
    Fill(*EphiValues, {1.0, 2.0, 3.0, 4.0});
    Fill(*EthetaValues, {1.0, 2.0, 3.0, 4.0});
    Fill(*FieldComponent1, {1.0, 2.0, 3.0, 4.0});
    Fill(*FieldComponent2, {1.0, 2.0, 3.0, 4.0});
    Fill(*FieldComponent3, {1.0, 2.0, 3.0, 4.0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlotKind = c.kind;
        PlotSubKind = c.subKind;
        PlotView = 0;
        // All the frequencies are equal, which is enough because the test counts points and does
        // not look at positions.
        XValues.assign(c.xCount, 1e6);
        const ChartContent content = ComposePlot();
        EXPECT_EQ(content.series1.size(), c.drawn);
        EXPECT_EQ(content.bottomCaption, "Frequency [Hz]");
    }
}

// ---- Far fields, cuts and near fields ----

TEST_F(Composer, FarFieldSweepTitleNamesTheDirection)
{
    // The two components are 3 and 4 V/m in quadrature, so the total is sqrt(9 + 16) = 5 V/m. The
    // title gives the distance in the record's length unit, code 3 for metres, and the angles in
    // degrees.
    PlotKind = 6;
    PlotView = 0;
    PlotLengthUnit = 3;
    PlotDistance = 100.0;
    PlotTheta = kPi / 2;
    PlotPhi = 0.0;
    XUnitIndex = 2;
    XValues = {3e8};
    Fill(*EthetaValues, {complexd(3.0, 0.0)});
    Fill(*EphiValues, {complexd(0.0, 4.0)});
    ChartContent c = ComposePlot();
    EXPECT_EQ(c.title, "Total E-Field at R = 100 m, Theta = 90 deg, Phi = 0 deg");
    EXPECT_EQ(c.bottomCaption, "Frequency [MHz]");
    EXPECT_EQ(c.leftCaption, "E-total [V/m]");
    ASSERT_EQ(c.series1.size(), 1u);
    EXPECT_DOUBLE_EQ(c.series1[0].x, 300.0);
    EXPECT_DOUBLE_EQ(c.series1[0].y, 5.0);

    // A record length unit outside its table: no unit text, factor 1.
    PlotLengthUnit = 9;
    // View 13 is the left-hand component. The distance keeps its number, as the factor is 1, and
    // the title shows a gap where the unit text would stand.
    PlotView = 13;
    c = ComposePlot();
    EXPECT_EQ(c.title, "E-left Field at R = 100 , Theta = 90 deg, Phi = 0 deg");
    // E-left = (E-theta - j E-phi) / sqrt 2 = (3 + 4) / sqrt 2.
    EXPECT_NEAR(c.series1[0].y, 7.0 * 0.7071067811865475, 1e-12);
}

TEST_F(Composer, AxialRatioOfCircularAndLinearFields)
{
    struct Case {
        const char* name;
        std::int32_t kind, view;
        bool circular;
        double y;
        double noise = 0.0;  // E-phi in quadrature, relative to E-theta
    };
    // A circular field has a ratio of 1, or 0 dB. A linear one has a ratio of 0, whose logarithm
    // does not exist, and reads -100 dB. The nearly linear rows show that -100 is a lower limit
    // and not just a substitute for zero: a ratio of 1e-9 would be 20 log10(1e-9) = -180 dB.
    const Case cases[] = {
        {"sweep ratio, right-hand", 6, 17, true, 1.0},
        {"sweep dB, right-hand", 6, 18, true, 0.0},
        {"sweep ratio, linear", 6, 17, false, 0.0},
        {"sweep dB, linear", 6, 18, false, -100.0},
        {"sweep dB, nearly linear", 6, 18, false, -100.0, 1e-9},
        {"radiation cut ratio, right-hand", 8, 27, true, 1.0},
        {"radiation cut dB, right-hand", 8, 28, true, 0.0},
        {"radiation cut dB, linear", 8, 28, false, -100.0},
        {"radiation cut dB, nearly linear", 8, 28, false, -100.0, 1e-9},
        {"scattering cut ratio, linear", 9, 27, false, 0.0},
        {"scattering cut dB, right-hand", 9, 28, true, 0.0},
    };
    // A value with both parts present, so the result cannot depend on a purely real E-theta.
    // Multiplied by -j it gives -0.2 - 0.3j, which is what swapping the parts and negating the old
    // real one produces in the loop.
    const complexd etheta(0.3, -0.2);
    // Code 2 is the plain scale for both the ratio and the decibel views, so the expected figures
    // need no factor.
    YUnitIndex = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // E-phi = -j E-theta is all E-right; E-phi = 0 is linear.
        const complexd ephi =
            c.circular ? complexd(etheta.imag(), -etheta.real()) : complexd(0.0, c.noise) * etheta;
        if (c.kind == 6) {
            PlotKind = 6;
            XValues = {1e6};
            Fill(*EthetaValues, {etheta});
            Fill(*EphiValues, {ephi});
        } else {
            Cut(c.kind, {etheta}, {ephi});
        }
        PlotView = c.view;
        const ChartContent content = ComposePlot();
        ASSERT_EQ(content.series1.size(), 1u);
        EXPECT_NEAR(content.series1[0].y, c.y, 1e-12);
    }
}

TEST(SeriesFloor, RaisesEverythingDeeperThanTheDepthBelowTheLargest)
{
    // The largest value is 3.2, so the floor lies at 3.2 - 50 = -46.8. The points at -100 and
    // -46.9 are raised to it, -10 stays as it is, and the order of the points does not change.
    std::vector<ChartPoint> series = {
        {0, -100.0}, {1, 3.2}, {2, 3.2 - 50.0}, {3, -46.9}, {4, -10.0}};
    ApplySeriesFloor(series, 50.0, 1.0);
    ExpectNear(Ys(series), {-46.8, 3.2, -46.8, -46.8, -10.0});
    EXPECT_EQ(series[2].y, 3.2 - 50.0);  // one at the floor keeps its value

    std::vector<ChartPoint> scaled = {{0, -100.0}, {1, 0.0}};
    ApplySeriesFloor(scaled, 50.0, 0.1);  // dB x10: the depth reads 5
    ExpectNear(Ys(scaled), {-5.0, 0.0});

    // An empty series has no largest value to measure from and must come back empty.
    std::vector<ChartPoint> none;
    ApplySeriesFloor(none, 50.0, 1.0);
    EXPECT_TRUE(none.empty());
}

TEST_F(Composer, PatternCutTitleAndAngleAxis)
{
    // The pattern is a ratio of densities, so it goes with the square of the field: half the field
    // reads 0.25.
    Cut(8, {complexd(1.0, 0.0), complexd(0.5, 0.0)}, {0.0, 0.0});
    // Set after Cut, which resets the start to 0. With the step of 1 degree the second point lies
    // at 91 degrees.
    PlotAngleStart = kPi / 2;
    PlotFrequency = 145e6;
    PlotFrequencyUnit = 2;
    PlotFixedAngle = kPi / 2;
    // The density of the first point's 1 V/m, which makes that point the reference of 1.
    PlotPeakDensity = 1.0 / PlotWaveImpedance;
    PlotView = 5;
    XUnitIndex = 0;
    ChartContent c = ComposePlot();
    EXPECT_EQ(c.title, "Radiation Pattern at 145 MHz - Phi = 90 deg");
    EXPECT_EQ(c.bottomCaption, "Theta [deg]");
    EXPECT_EQ(c.leftCaption, "Radiation Pattern");
    ASSERT_EQ(c.series1.size(), 2u);
    EXPECT_NEAR(c.series1[1].x, 91.0, 1e-12);
    EXPECT_NEAR(c.series1[1].y, 0.25, 1e-12);

    // The display unit changes the bottom axis alone. The fixed angle in the title stays in
    // degrees.
    XUnitIndex = 1;
    c = ComposePlot();
    EXPECT_EQ(c.bottomCaption, "Theta [rad]");
    EXPECT_NEAR(c.series1[1].x, kPi / 2 + kPi / 180.0, 1e-12);
    EXPECT_EQ(c.title, "Radiation Pattern at 145 MHz - Phi = 90 deg");

    // With the flag at 1 phi varies and theta is fixed, so the two names trade places between the
    // axis and the title.
    PlotCutFlag = 1;
    PlotView = 4;
    PlotInputPower = 1.0;
    c = ComposePlot();
    EXPECT_EQ(c.title, "Gain [dBi] at 145 MHz - Theta = 90 deg");
    EXPECT_EQ(c.bottomCaption, "Phi [rad]");
    EXPECT_EQ(c.leftCaption, "Gain [dBi]");
}

TEST_F(Composer, DirectivityRefersToRadiatedPowerOrAverageDensity)
{
    // One point of density 2 W/m^2 (|E|^2 = 2 eta) on a sphere of 4 pi m^2.
    const double eta = std::sqrt(FreeSpacePermeability / FreeSpacePermittivity);
    Cut(8, {complexd(std::sqrt(2.0 * eta), 0.0)}, {0.0});
    PlotView = 1;
    PlotInputPower = 10.0;
    PlotStructureLoss = 2.0;
    PlotAverageDensity = 0.5;
    PlotPeakDensity = 2.0;
    // `average` is the density over the whole sphere. An empty `y` means there is nothing to refer
    // to, so no point is drawn.
    struct Case {
        const char* name;
        std::int32_t environment;
        double input, loss, average;
        std::optional<double> y;
    };
    // Environments 0 and 1 refer to the radiated power: density x area / (input - loss) = 2 x 4 pi
    // / 8 = 3.14. Environments 2 and 3 divide by the average density instead: 2 / 0.5 = 4. The
    // substrate row has a loss equal to its input and still reads 4, so the power plays no part
    // there.
    const Case cases[] = {
        {"free space", 0, 10.0, 2.0, 0.5, 2.0 * 4.0 * kPi / 8.0},
        {"perfect ground", 1, 10.0, 2.0, 0.5, 2.0 * 4.0 * kPi / 8.0},
        {"real ground", 2, 10.0, 2.0, 0.5, 4.0},
        {"substrate", 3, 10.0, 10.0, 0.5, 4.0},
        // Input minus loss gives nothing: the sphere's average density
        // stands in, on a cut as on the whole sphere, unless there is none.
        {"nothing radiated", 0, 3.0, 3.0, 0.5, 4.0},
        {"nothing radiated, no average density", 0, 3.0, 3.0, 0.0, std::nullopt},
        {"no average density", 2, 10.0, 2.0, 0.0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlotGroundType = c.environment;
        PlotInputPower = c.input;
        PlotStructureLoss = c.loss;
        PlotAverageDensity = c.average;
        // View 1 is the plain ratio and view 2 the same figure in decibels, so a directivity of 4
        // reads 6.02 dBi. Both must use the same reference.
        for (std::int32_t view : {1, 2}) {
            PlotView = view;
            const ChartContent content = ComposePlot();
            EXPECT_TRUE(content.title);
            EXPECT_TRUE(content.leftCaption);
            // Without a reference the title and the left caption are still set; only the points
            // are left out.
            if (!c.y) {
                EXPECT_TRUE(content.series1.empty());
                continue;
            }
            ASSERT_EQ(content.series1.size(), 1u);
            const double expected = view == 1 ? *c.y : 10.0 * std::log10(*c.y);
            EXPECT_NEAR(content.series1[0].y, expected, 1e-9);
        }
    }
}

TEST_F(Composer, DecibelViewsPutDeepPointsOnTheFloor)
{
    // Densities 1, 1e-4 and 1e-6 of the peak 1e-3 W/m^2.
    const double eta = std::sqrt(FreeSpacePermeability / FreeSpacePermittivity);
    const double peak = 1e-3;
    Cut(8,
        {complexd(std::sqrt(peak * eta), 0.0), complexd(std::sqrt(peak * 1e-4 * eta), 0.0),
         complexd(std::sqrt(peak * 1e-6 * eta), 0.0)},
        {0.0, 0.0, 0.0});
    // The peak density is the first point's own, so that point reads 0 dB in the pattern view and
    // the others -40 and -60 dB before the floor is applied.
    PlotPeakDensity = peak;
    PlotInputPower = 2.0;
    PlotStructureLoss = 0.0;
    PlotGroundType = 0;
    DbDepth = 50.0;
    YUnitIndex = 2;
    struct Case {
        std::int32_t view;
        double top;  // the peak's figure in dB
    };
    // With no loss the directivity and the gain have the same top, 10 log10(4 pi x 1e-3 / 2),
    // about -22.0 dBi. The floor is measured from this top and not from 0 dB, so the third point,
    // 60 dB down, lands 50 dB below it.
    const double area = 4.0 * kPi;
    const Case cases[] = {
        {6, 0.0},
        {2, 10.0 * std::log10(area * peak / 2.0)},
        {4, 10.0 * std::log10(area * peak / 2.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        PlotView = c.view;
        const std::vector<double> ys = Ys(ComposePlot().series1);
        ASSERT_EQ(ys.size(), 3u);
        EXPECT_NEAR(ys[0], c.top, 1e-9);
        EXPECT_NEAR(ys[1], c.top - 40.0, 1e-9);
        EXPECT_NEAR(ys[2], c.top - 50.0, 1e-9);
    }
    // A zero peak density sends every point of the pattern in dB to the floor.
    PlotPeakDensity = 0.0;
    // There is no peak to refer to in this case, so the floor is the depth below 0 dB.
    PlotView = 6;
    ExpectNear(Ys(ComposePlot().series1), {-50.0, -50.0, -50.0});
}

TEST_F(Composer, ScatteringCutShowsTheRadarCrossSection)
{
    Cut(9, {complexd(0.1, 0.0)}, {0.0});
    // The distance and the area are changed together, after Cut has set both for 1 m: 4 pi x 10^2
    // = 1256.6 m^2.
    PlotDistance = 10.0;
    PlotSphereArea = 12.566370614359172 * 100.0;
    PlotInputPower = 1.0;
    PlotFrequency = 3e8;
    PlotFrequencyUnit = 2;
    PlotFixedAngle = 0.0;
    PlotPeakDensity = 0.01 / PlotWaveImpedance;
    YUnitIndex = 2;
    struct Case {
        std::int32_t view;
        const char* left;
        double y, tolerance;
    };
    // With an incident value of 1 the cross section is 1256.6 x 0.1^2 = 12.566 m^2. At 300 MHz the
    // wavelength is slightly under 1 m (0.9993 m), so the figure in square wavelengths is a little
    // larger, 12.58, and 10 log10 of that gives 11.00 dBsw.
    const Case cases[] = {
        {16, "RCS [m\u00B2]", 12.566, 1e-3},
        {17, "RCS [WL\u00B2]", 12.58, 5e-3},
        {18, "RCS [dBsw]", 11.00, 5e-3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        PlotView = c.view;
        const ChartContent content = ComposePlot();
        EXPECT_EQ(content.leftCaption, QString::fromUtf8(c.left));
        EXPECT_EQ(content.title, "Radar Cross Section at 300 MHz - Phi = 0 deg");
        ASSERT_EQ(content.series1.size(), 1u);
        EXPECT_NEAR(content.series1[0].y, c.y, c.tolerance);
    }
    // No incident field: no cross section in any of the three views.
    PlotInputPower = 0.0;
    for (std::int32_t view : {16, 17, 18}) {
        PlotView = view;
        EXPECT_TRUE(ComposePlot().series1.empty()) << view;
    }
}

TEST_F(Composer, NearFieldLinesNameTheirFixedCoordinates)
{
    PlotFrequency = 3e8;
    PlotFrequencyUnit = 2;
    PlotLineStart = 0.0;
    PlotLineStep = 0.01;
    Fill(*FieldComponent1, {1.0, 2.0, 3.0});
    Fill(*FieldComponent2, {0.0, 0.0, 0.0});
    Fill(*FieldComponent3, {0.0, 0.0, 0.0});

    // A line along z with x and y fixed. The title gives the fixed coordinates in the unit of the
    // bottom axis, here centimetres, so 0.1 m reads 10, and the third point lies at 2 x 0.01 m = 2
    // cm.
    PlotKind = 10;
    LineAxis = 0;
    PlotCoordinate1 = 0.1;
    PlotCoordinate2 = 0.0;
    XUnitIndex = 2;
    PlotView = 0;
    ChartContent c = ComposePlot();
    EXPECT_EQ(c.bottomCaption, "z [cm]");
    EXPECT_EQ(c.title, "Total E-Field at 300 MHz - x = 10, y = 0 [cm]");
    ASSERT_EQ(c.series1.size(), 3u);
    EXPECT_NEAR(c.series1[2].x, 2.0, 1e-12);

    // A line along phi in cylindrical coordinates. The bottom axis is now an angle, so its unit
    // cannot serve R and Z: they take the record's length unit, code 2 for centimetres, and 0.05 m
    // reads 5 cm. The step of pi / 18 puts the points 10 degrees apart.
    PlotKind = 12;
    LineAxis = 2;
    PlotLineStep = kPi / 18;
    PlotLengthUnit = 2;
    PlotCoordinate1 = 0.05;
    PlotCoordinate2 = 0.0;
    XUnitIndex = 0;
    PlotView = 9;
    PlotFrequency = 1e9;
    PlotFrequencyUnit = 3;
    c = ComposePlot();
    EXPECT_EQ(c.bottomCaption, "Phi [deg]");
    EXPECT_EQ(c.title, "Ez Field at 1 GHz - R = 5 cm, Z = 0 cm");
    ASSERT_EQ(c.series1.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(c.series1[static_cast<std::size_t>(i)].x, 10.0 * i, 1e-9);

    // The fixed coordinates are both angles here and appear in degrees. PlotCoordinate2 is still 0
    // from the step before, which gives the Phi in the title.
    PlotKind = 15;
    LineAxis = 1;
    PlotCoordinate1 = kPi / 2;
    PlotView = 6;
    EXPECT_EQ(ComposePlot().title, "H-theta Field at 1 GHz - Theta = 90 deg, Phi = 0 deg");
}

TEST_F(Composer, NearFieldAtAPointOverFrequency)
{
    XValues = {1.5e8};
    XUnitIndex = 2;
    Fill(*FieldComponent1, {complexd(3.0, 0.0)});
    Fill(*FieldComponent2, {complexd(0.0, 4.0)});
    Fill(*FieldComponent3, {complexd(-12.0, 0.0)});
    PlotKind = 16;
    PlotView = 0;
    // The total field has no companion curve, so the right axis stays hidden even with two plots
    // asked for.
    TwoPlots = 1;
    struct Case {
        std::uint8_t yUnit;
        const char* left;
        double y;
    };
    // The total is the root of the sum of the three squared magnitudes, sqrt(9 + 16 + 144) = 13
    // V/m, or 13000 in millivolts per metre.
    for (const Case& c : {Case{2, "E-total [V/m]", 13.0}, Case{1, "E-total [mV/m]", 13000.0}}) {
        YUnitIndex = c.yUnit;
        const ChartContent content = ComposePlot();
        EXPECT_EQ(content.leftCaption, c.left);
        EXPECT_EQ(content.bottomCaption, "Frequency [MHz]");
        ASSERT_EQ(content.series1.size(), 1u);
        EXPECT_DOUBLE_EQ(content.series1[0].x, 150.0);
        EXPECT_NEAR(content.series1[0].y, c.y, 1e-9);
        EXPECT_FALSE(content.rightAxisVisible);
    }

    // -1 + 1j lies in the second quadrant, so the phase of 135 degrees also shows that the signs
    // of both parts are used; the ratio alone would give -45.
    Fill(*FieldComponent2, {complexd(-1.0, 1.0)});
    PlotKind = 18;
    PlotView = 6;
    YAngleUnitIndex = 0;
    PlotLengthUnit = 3;
    PlotCoordinate1 = 0.5;
    PlotCoordinate2 = kPi / 2;
    PlotCoordinate3 = 0.0;
    ChartContent c = ComposePlot();
    EXPECT_EQ(c.title, "E-phi Field at R = 0.5 m, Phi = 90 deg, Z = 0 m");
    EXPECT_EQ(c.leftCaption, "Phase [deg]");
    ASSERT_EQ(c.series1.size(), 1u);
    EXPECT_NEAR(c.series1[0].y, 135.0, 1e-12);
    EXPECT_EQ(c.series1[0].color, clRed);

    // The first component is still 3 + 0j, so the imaginary part on the right reads 0. TwoPlots is
    // still 1 from above, while YUnitIndex was left at 1 by the loop and has to go back to 2 for
    // A/m.
    PlotKind = 17;
    PlotView = 3;
    YUnitIndex = 2;
    c = ComposePlot();
    EXPECT_EQ(c.leftCaption, "Real Part [A/m]");
    EXPECT_EQ(c.series1[0].color, clBlack);
    EXPECT_EQ(c.rightCaption, "Imaginary Part [A/m]");
    EXPECT_EQ(c.rightCaptionColor, clGreen);
    ASSERT_EQ(c.series2.size(), 1u);
    EXPECT_EQ(c.series2[0].color, clGreen);
    EXPECT_DOUBLE_EQ(c.series2[0].y, 0.0);
}

TEST_F(Composer, HalfWaveDipoleDirectivity)
{
    // Theta from 0 to 180 degrees; the field is 0 at the poles.
    std::vector<complexd> etheta;
    for (int i = 0; i <= 180; ++i) {
        const double theta = i * kPi / 180.0;
        const double s = std::sin(theta);
        // The poles are picked by index because the formula fails there: sin(0) is 0, and sin(pi)
        // in floating point is a tiny number, so a test of s against 0 would miss the second pole.
        etheta.emplace_back(i == 0 || i == 180 ? 0.0 : std::cos(kPi / 2 * std::cos(theta)) / s,
                            0.0);
    }
    Cut(8, etheta, std::vector<complexd>(etheta.size()));
    const double eta = PlotWaveImpedance;
    PlotPeakDensity = 1.0 / eta;
    // The impedance cancels out of the directivity: 4 pi / 7.658 = 1.641, or 2.151 dBi. With no
    // loss the gain of view 3 has the same peak, and the relative pattern of view 5 peaks at 1.
    PlotInputPower = 7.658 / eta;
    PlotStructureLoss = 0.0;
    PlotGroundType = 0;
    YUnitIndex = 2;
    struct Case {
        std::int32_t view;
        double peak;
    };
    for (const Case& c : {Case{1, 1.641}, Case{2, 2.151}, Case{3, 1.641}, Case{5, 1.0}}) {
        SCOPED_TRACE(c.view);
        PlotView = c.view;
        const std::vector<double> ys = Ys(ComposePlot().series1);
        ASSERT_EQ(ys.size(), 181u);
        EXPECT_NEAR(*std::max_element(ys.begin(), ys.end()), c.peak, 1e-3);
    }
}

TEST_F(Composer, DegenerateFieldsDrawOnlyFiniteValues)
{
    struct Case {
        const char* name;
        double input, peak, average;
        complexd field;
    };
    // Each row zeroes a quantity that a view may divide by or take the logarithm of. The test does
    // not ask for certain values or a certain number of points: leaving a point out is as good as
    // drawing a finite one.
    const Case cases[] = {
        {"zero input power", 0.0, 1.0, 1.0, complexd(1.0, 0.5)},
        {"zero peak density", 1.0, 0.0, 1.0, complexd(1.0, 0.5)},
        {"zero field", 1.0, 1.0, 1.0, 0.0},
        {"everything zero", 0.0, 0.0, 0.0, 0.0},
    };
    TwoPlots = 1;
    for (const Case& c : cases) {
        for (std::int32_t kind : {6, 8, 9}) {
            // The range covers the cut views up to the last axial ratio view, 28. Kind 6 has fewer
            // views, and the numbers beyond them simply give empty series.
            for (std::int32_t view = 0; view <= 28; ++view) {
                SCOPED_TRACE(std::string(c.name) + ", kind " + std::to_string(kind) + ", view " +
                             std::to_string(view));
                if (kind == 6) {
                    PlotKind = 6;
                    XValues = {1e6, 2e6};
                    Fill(*EthetaValues, {c.field, 0.0});
                    Fill(*EphiValues, {c.field, 0.0});
                } else {
                    // The second point is zero in each row, so even a row with a nonzero field has
                    // one point without any.
                    Cut(kind, {c.field, 0.0}, {c.field, 0.0});
                }
                PlotInputPower = c.input;
                PlotStructureLoss = 0.0;
                PlotPeakDensity = c.peak;
                PlotAverageDensity = c.average;
                PlotFrequency = 1e8;
                // These two values reach both references of the directivity, the radiated power
                // for 0 and the average density for 2.
                for (std::int32_t environment : {0, 2}) {
                    PlotGroundType = environment;
                    PlotView = view;
                    const ChartContent content = ComposePlot();
                    for (const auto* series : {&content.series1, &content.series2})
                        for (const ChartPoint& p : *series) {
                            EXPECT_TRUE(std::isfinite(p.x));
                            EXPECT_TRUE(std::isfinite(p.y));
                        }
                }
            }
        }
    }
}

}  // namespace
