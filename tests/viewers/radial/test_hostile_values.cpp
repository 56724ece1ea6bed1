// Quantities that must stay readable: the axial ratio of linear and circular
// fields, angles past a full turn, values that are no finite numbers and a
// settings file with a depth that is no number.
#include "radial_test_support.h"

#include "viewers/radial/RadialSettings.h"

#include <cstring>

using namespace radialtest;

namespace {

QString DataFile(const char* name)
{
    return QStringLiteral(VELMOR_TEST_DATA_DIR "/radial/") + QString::fromLatin1(name);
}

std::string FileBytes(const char* name) { return ReadBytes(DataFile(name)); }

// A dipole's linear field with rounding noise: E-phi 1e-17 of E-theta in
// quadrature, so the axial ratio is near 1e-17.
FieldAt NoisyLinear()
{
    return [](double a) {
        const double e = 0.2 + std::fabs(std::sin(a));
        return std::make_pair(complexd(0.0, 1e-17 * e), complexd(e, 0.0));
    };
}

// A helix on its axis: E-phi = j E-theta, circular everywhere.
FieldAt Circular()
{
    return [](double a) {
        const double e = 0.2 + std::fabs(std::sin(a));
        return std::make_pair(complexd(0.0, e), complexd(e, 0.0));
    };
}

}  // namespace

class HostileValues : public RadialTest {};

TEST_F(HostileValues, AxialRatioInDecibelsOfLinearAndCircularFields)
{
    struct Case {
        const char* name;
        FieldAt field;
        double expected;  // dB, every sample
    };
    const Case cases[] = {{"linear", NoisyLinear(), -100.0}, {"circular", Circular(), 0.0}};
    for (const Case& c : cases) {
        PlotView = 16;
        Show(0, OneSlice(37, 0.0, 10 * kDeg, c.field));
        const PolarChart& chart = PlotChart;
        ASSERT_EQ(chart.Count1, 37) << c.name;
        EXPECT_NEAR(chart.MaxValue, c.expected, 1e-6) << c.name;
        EXPECT_NEAR(chart.RearValue, c.expected, 1e-6) << c.name;
        EXPECT_NEAR(chart.BackValue, c.expected, 1e-6) << c.name;
        EXPECT_NEAR(chart.FrontToRear, 0.0, 1e-6) << c.name;
        EXPECT_NEAR(chart.FrontToBack, 0.0, 1e-6) << c.name;
        for (std::size_t i = 0; i < chart.Count1; ++i)
            ASSERT_NEAR(chart.Values1[i], 1.0, 1e-9) << c.name << " sample " << i;
        EXPECT_EQ(TextAt(canvas, 12, 10), c.expected == 0.0 ? "Max: 0 dB (uniform pattern)"
                                                            : "Max: -100 dB (uniform pattern)")
            << c.name;

        // The pointer read-out of the sample at 90 degrees, on the outer ring.
        const ChartGeometry g = chart.Geometry(true, LogScale, DBDepth);
        const platform::CanvasPoint p = g.PointOf(chart.Values1[9], chart.Angles1[9]);
        window->PaintBox1MouseDown(Qt::LeftButton, p.x, p.y);
        EXPECT_EQ(window->PaintBoxHint.toStdString(),
                  c.expected == 0.0 ? "0 \n 90°" : "-100 \n 90°")
            << c.name;
    }
}

TEST_F(HostileValues, AnglesPastAFullTurnAreShownAndWrittenWithinOneTurn)
{
    // Samples from 90 to 450 degrees (a rotated cut), largest at 450.
    PlotView = 8;
    Show(0, OneSlice(5, 90 * kDeg, 90 * kDeg, ThetaField([](double a) { return a; })));
    EXPECT_EQ(TextAt(canvas, 12, 10), "Max: 7.854 V/m @ 90°");

    dialogs.QueueFile(Path("rotated"), 2);
    window->Export1->trigger();
    const std::string text = ReadBytes(Path("rotated.csv"));
    EXPECT_EQ(text.substr(0, text.find("\r\n", 6)), "SEP=;\r\nAngle [deg];Magnitude [V/m]");
    for (const char* line : {"\r\n90;", "\r\n180;", "\r\n270;", "\r\n0;"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(text.find("\r\n360;"), std::string::npos);
    EXPECT_EQ(text.find("\r\n450;"), std::string::npos);

    // Without rotation the last sample of a 0..360 cut reads 0, not 360.
    Show(0, OneSlice(5, 0.0, 90 * kDeg, ThetaField([](double a) { return a; })));
    EXPECT_EQ(TextAt(canvas, 12, 10), "Max: 6.283 V/m @ 0°");
}

TEST_F(HostileValues, TwoSliceExportWritesBothSlicesUnderTheirNames)
{
    PlotView = 8;
    SliceData d = OneSlice(3, 0.0, 90 * kDeg, ThetaField([](double) { return 2.0; }));
    AddSlice2(d, 2, 0.0, 90 * kDeg, ThetaField([](double) { return 1.0; }), 0);
    Show(2, std::move(d));
    dialogs.QueueFile(Path("both.csv"), 2);
    window->Export1->trigger();
    const QString text = QString::fromStdString(ReadBytes(Path("both.csv")));
    EXPECT_EQ(text, "SEP=;\r\n"
                    "Theta1 = 90 deg Angle [deg];Theta1 = 90 deg Magnitude [V/m];"
                    "Phi2 = 45 deg Angle [deg];Phi2 = 45 deg Magnitude [V/m]\r\n"
                    "0;2;0;1\r\n"
                    "90;2;90;1\r\n"
                    "180;2;;\r\n");
}

TEST_F(HostileValues, ValuesThatAreNoFiniteNumbersDrawNothingAndSaySo)
{
    // (The files with a step of 1e308, a sample of 1e200, whose power is no
    // finite number, a NaN distance, and a gain or directivity at the peak
    // past the doubles are refused at load: the broken-number table of the
    // file commands.) A sample of 1e150 of an incident-field plot has a
    // finite power, 1e300, and a finite incident amplitude, 1 V/m; at 10 km
    // its cross section, 4 pi r^2 times the power over the amplitude
    // squared, passes the doubles.
    SliceData huge = OneSlice(2, 0.0, 0.1745, ThetaField([](double) { return 1.0; }));
    huge.EphiValues1.Set({1e150, 0.0}, 0, 0);
    huge.PlotDistance = 1e4;
    huge.InputPower = 1.0;
    huge.PeakDensity = 1e300 / kEta0;  // the sample's own density
    const std::string bytes = PlotFile(1, huge);
    Show(bytes);
    ASSERT_EQ(PlotLoaded, 1);
    for (int view = 0; view <= 16; ++view) {
        PlotView = view;
        Record();
        const PolarChart& chart = PlotChart;
        if (!chart.NotFinite)
            continue;  // this quantity stays finite for this file
        EXPECT_EQ(chart.Count1, 0) << "view " << view;
        EXPECT_EQ(TextAt(canvas, 12, 10), "Max: no finite values to draw") << "view " << view;
        for (const auto& op : canvas.ops)
            for (const auto& p : op.points)
                ASSERT_TRUE(std::abs(p.x) < 100000 && std::abs(p.y) < 100000) << "view " << view;
    }
    // The file gives no finite cross section.
    PlotView = 12;
    Record();
    EXPECT_TRUE(PlotChart.NotFinite);
}

TEST_F(HostileValues, ASettingsFileDepthThatIsNoFiniteNumberKeepsTheStartValue)
{
    const double start = DBDepth;
    ReadRadialSettings(DataFile("radial_cfg_nan_depth.vl_radial.cfg"));
    EXPECT_EQ(DBDepth, start);

    // The same file with a finite negative depth counts by its magnitude.
    std::string bytes = FileBytes("radial_cfg_nan_depth.vl_radial.cfg");
    const double depth = -42.0;
    ASSERT_GE(bytes.size(), 19u);
    std::memcpy(bytes.data() + 11, &depth, sizeof depth);
    WriteBytes(Path("finite.cfg"), bytes);
    ReadRadialSettings(Path("finite.cfg"));
    EXPECT_EQ(DBDepth, 42.0);
}
