// Every setting the preferences dialog accepts and every settings file
// leaves the window drawing: the paint returns with a bounded grid, and the
// settings a chart cannot be drawn for are refused with words (the dialog)
// or brought within reach (the file).
#include "radial_test_support.h"

#include "viewers/radial/RadialSettings.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstring>
#include <limits>

using namespace radialtest;

namespace {

using FuzzOp = platform::RecordingCanvas::OpKind;

// The rings (circles about the centre) and texts a recording holds.
struct GridCount {
    int rings = 0;
    int texts = 0;
};

GridCount Count(const platform::RecordingCanvas& canvas)
{
    GridCount d;
    for (const auto& op : canvas.ops) {
        if (op.kind == FuzzOp::Ellipse)
            ++d.rings;
        if (op.kind == FuzzOp::Text)
            ++d.texts;
    }
    return d;
}

// A grid holds its outer ring and at most 64 inside it; the texts are the
// twelve angle labels, the ring values and the read-out's few lines.
constexpr int kMostRings = 65;
constexpr int kMostTexts = 120;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kHuge = std::numeric_limits<double>::max();
constexpr double kTiniest = std::numeric_limits<double>::denorm_min();

SliceData Dipole()
{
    return OneSlice(73, 0.0, 5 * kDeg, ThetaField([](double a) { return std::fabs(std::sin(a)); }));
}

}  // namespace

// The grid of any scale: its rings are counted out, never more than a chart
// holds, each inside the outer ring, whatever the outer value, the step and
// the depth (a depth of 1e-15 dB beside a 2 dBi maximum once counted a
// double down past 2^53 for good).
TEST(PolarChartRings, AnyScaleGivesABoundedGrid)
{
    const double maxima[] = {0.0,   2.15,   -20.79, 1e17,     -1e18, 1e300,
                             kHuge, -kHuge, 1e-300, kTiniest, kNan,  kInf};
    const double steps[] = {0.0, 20.0, 1e-16, 2e-16, kTiniest, 1e300, kNan, kInf, -5.0};
    const double depths[] = {100.0, 1e-14, 1e-15, 1e-300, kTiniest, 0.0,
                             -40.0, 1e18,  kHuge, kInf,   kNan};
    for (const double max : maxima)
        for (const double step : steps)
            for (const double depth : depths)
                for (const std::uint8_t logScale : {0, 1})
                    for (const std::int32_t kind : {0, 1, 2}) {
                        PolarChart chart;
                        chart.ValueKind = kind;
                        chart.ScaleMax = max;
                        chart.RingStep = step;
                        const std::vector<RingMark> rings = chart.Rings(logScale, depth);
                        ASSERT_LE(rings.size(), static_cast<std::size_t>(kMostRings))
                            << max << " " << step << " " << depth << " " << int{logScale};
                        for (std::size_t i = 1; i < rings.size(); ++i)
                            ASSERT_TRUE(rings[i].share > 0.0 && rings[i].share < 1.0)
                                << max << " " << step << " " << depth << " " << int{logScale};
                    }
}

class SettingsFuzz : public RadialTest {
protected:
    // Runs Preferences with the texts typed; true when the dialog took them.
    bool Apply(const QString& depth, const QString& maximum, const QString& rotation)
    {
        TForm_Preferences* f = Form_Preferences;
        bool taken = false;
        QTimer::singleShot(0, f, [&] {
            f->Edit_dBDepth->setText(depth);
            f->Edit_Max->setText(maximum);
            f->Edit_RotateSlice1->setText(rotation);
            f->Button_OK->click();
            taken = !f->isVisible();
            if (f->isVisible())
                f->Button_Cancel->click();
        });
        window->Preferences1->trigger();
        return taken;
    }
};

// Every depth, maximum and rotation the dialog can be given, on a decibel
// and a linear quantity, on both scales: the dialog takes what the chart can
// be drawn for and names what it refuses; the window then paints a bounded
// grid.
TEST_F(SettingsFuzz, EveryDialogValueLeavesTheWindowDrawing)
{
    struct Value {
        const char* depth;
        const char* maximum;
        const char* rotation;
        bool decibelTaken;  // on a decibel quantity
        bool linearTaken;   // on a linear one
    };
    const Value values[] = {
        {"-100", "2", "0", true, true},           {"-1e-15", "2", "0", false, false},
        {"-1e-14", "2", "0", false, false},       {"1e18", "2", "0", false, false},
        {"-1e308", "2", "0", false, false},       {"-0.009", "2", "0", false, false},
        {"-0.01", "2", "0", true, true},          {"0.01", "1e4", "0", true, true},
        {"-1000", "-1e4", "0", true, true},       {"-1000.5", "2", "0", false, false},
        {"-4.9E-324", "2", "0", false, false},    {"-100", "1e17", "0", false, true},
        {"-100", "1e18", "0", false, true},       {"-100", "-1e18", "0", false, true},
        {"-100", "10001", "0", false, true},      {"-0.01", "9999.99", "1e308", true, true},
        {"-100", "1e308", "-1e308", false, true}, {"-100", "4.9E-324", "4.9E-324", true, true},
        {"-100", "0", "0", true, true},           {"-100", "-5", "0", true, true},
        {"-100", "nan", "0", false, false},       {"-100", "2", "inf", false, false},
        {"inf", "2", "0", false, false},
    };
    Show(0, Dipole());
    for (const std::int32_t view : {6, 0, 7}) {
        const bool decibels = IsDecibelQuantity(view);
        for (const std::uint8_t logScale : {0, 1})
            for (const Value& v : values) {
                SCOPED_TRACE(std::string(v.depth) + " " + v.maximum + " " + v.rotation + " view " +
                             std::to_string(view) + " log " + std::to_string(logScale));
                PlotView = view;
                LogScale = logScale;
                DBDepth = 100.0;
                dialogs.shown.clear();
                const bool taken = Apply(v.depth, v.maximum, v.rotation);
                EXPECT_EQ(taken, decibels ? v.decibelTaken : v.linearTaken);
                // A refusal says why, once.
                EXPECT_EQ(dialogs.shown.size(), taken ? 0u : 1u);
                EXPECT_GE(DBDepth, kLeastDBDepth);
                EXPECT_LE(DBDepth, kMostDBDepth);
                LogScale = logScale;
                const GridCount d = Count(Record());
                EXPECT_GE(d.rings, 1);
                EXPECT_LE(d.rings, kMostRings);
                EXPECT_LE(d.texts, kMostTexts);
                ResetUserMaximum();
                SliceRotation1 = 0.0;
            }
    }
}

// Every field of "vl_radial.cfg" at its extremes, and the file cut short at
// every length: the viewer starts, shows a plot and paints a bounded grid,
// with a depth it can draw.
TEST_F(SettingsFuzz, EverySettingsFileFieldLeavesTheWindowDrawing)
{
    const auto file = [](double depth, std::uint8_t lineWidth, std::uint16_t bold,
                         std::int32_t colour, double rotation1, double rotation2,
                         std::uint8_t logScale, std::uint8_t points, std::int32_t view) {
        std::string bytes = "DuzadUded";
        const auto put = [&bytes](const auto& v) {
            bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
        };
        put(std::uint16_t{85});
        put(depth);
        put(lineWidth);
        put(bold);
        put(colour);
        put(rotation1);
        put(rotation2);
        put(logScale);
        put(points);
        put(view);
        return bytes;
    };
    struct Case {
        double depth;
        double expectedDepth;
        std::uint8_t lineWidth, logScale, points;
        std::uint16_t bold;
        double rotation;
        std::int32_t view;
    };
    const Case cases[] = {
        {1e-15, 0.01, 2, 1, 0, 1, 0.0, 6},
        {-1e-14, 0.01, 2, 0, 0, 1, 0.0, 6},
        {1e18, 1000.0, 2, 1, 0, 1, 0.0, 6},
        {-1e18, 1000.0, 2, 0, 1, 1, 0.0, 2},
        {0.0, 0.01, 0, 1, 255, 0xFFFF, kNan, 16},
        {-0.0, 0.01, 255, 255, 1, 0, kInf, 14},
        {kTiniest, 0.01, 2, 1, 0, 1, -kInf, 0},
        {kHuge, 1000.0, 2, 0, 0, 1, kHuge, 12},
        {kNan, 100.0, 2, 1, 0, 1, 0.0, 6},
        {kInf, 100.0, 2, 1, 0, 1, 0.0, -1},
        {-kInf, 100.0, 2, 1, 0, 1, 0.0, 17},
        {60.0, 60.0, 1, 1, 1, 1, 1e308, std::numeric_limits<std::int32_t>::max()},
        {-0.01, 0.01, 1, 0, 1, 1, -1e308, std::numeric_limits<std::int32_t>::min()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.depth) + " view " + std::to_string(c.view));
        const std::string bytes = file(c.depth, c.lineWidth, c.bold, -1, c.rotation, -c.rotation,
                                       c.logScale, c.points, c.view);
        ASSERT_EQ(bytes.size(), 48u);
        for (std::size_t length : {std::size_t{48}, std::size_t{19}, std::size_t{11}}) {
            window.reset();
            FinalizePlotUnit();
            InitializePlotUnit();
            WriteBytes(Path("vl_radial.cfg"), bytes.substr(0, length));
            Start();
            EXPECT_EQ(DBDepth, length >= 19 ? c.expectedDepth : 100.0) << length;
            Show(0, Dipole());
            const GridCount d = Count(canvas);
            EXPECT_GE(d.rings, PlotView >= 0 && PlotView < kQuantityCount ? 1 : 0) << length;
            EXPECT_LE(d.rings, kMostRings) << length;
            EXPECT_LE(d.texts, kMostTexts) << length;
        }
    }
}
