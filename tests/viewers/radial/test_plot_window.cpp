// The plot window: start-up with and without a hand-over, the quantity and
// menu rules, the paint sequence, the info text and the pointer read-out.
#include "radial_test_support.h"

#include "viewers/radial/CText.h"
#include "viewers/radial/RadialSettings.h"
#include "widgets/ImageLists.h"
#include "widgets/Widgets.h"

#include <QLabel>
#include <QMenu>

using namespace radialtest;
using Op = platform::RecordingCanvas::OpKind;

namespace {

FieldAt Cardioid()
{
    return ThetaField([](double a) { return 1.0 + 0.5 * std::cos(a); });
}

// Counts by exact pen colour only. Trace segments and beam lines are both recorded as lines, so
// tests tell them apart by colour and by how many there are.
int LinesOf(const platform::RecordingCanvas& c, platform::Color color)
{
    return static_cast<int>(std::count_if(c.ops.begin(), c.ops.end(), [&](const auto& op) {
        return op.kind == Op::Line && op.penColor == color;
    }));
}

// The whole text must match, wherever on the canvas it was written.
bool HasText(const platform::RecordingCanvas& c, const std::string& text)
{
    return std::any_of(c.ops.begin(), c.ops.end(),
                       [&](const auto& op) { return op.kind == Op::Text && op.text == text; });
}

}  // namespace

// These tests lay out the files first and then call Start() themselves, because the hand-over is
// looked for while the window starts.
class PlotStart : public RadialTest {};

TEST_F(PlotStart, HandOverLoadsUnderTheFirstFreePlotName)
{
    // The contents are no valid plots. Their presence alone takes the names Plot1 and Plot2, which
    // leaves Plot3 for the title.
    WriteBytes(Path("Plot1.plr"), "x");
    WriteBytes(Path("Plot2.plr"), "x");
    SliceData d = OneSlice(37, 0.0, 10 * kDeg, Cardioid());
    WriteBytes(Path("Zavuz.tmp"), PlotFile(0, d));
    TForm_Plot& w = Start();
    EXPECT_EQ(w.windowTitle(), "DA-Virez - Plot3");
    // A hand-over that was read is used up, so a later start can't load it again. It still counts
    // as unsaved, hence PlotSaved stays 0.
    EXPECT_FALSE(QFile::exists(Path("Zavuz.tmp")));
    EXPECT_EQ(PlotLoaded, 1);
    EXPECT_EQ(PlotSaved, 0);
    EXPECT_TRUE(w.Edit1->menuAction()->isEnabled());
    EXPECT_TRUE(w.Plot1->menuAction()->isEnabled());
    EXPECT_TRUE(w.SaveAs1->isEnabled());
    EXPECT_EQ(w.Label_PolarTitle->text(), "Radiation Pattern [dB] at 150 MHz - Theta = 90°");
    EXPECT_TRUE(dialogs.shown.empty());
    // The paint box fills the client area below the title: 842 x 578.
    EXPECT_EQ(PlotChart.Width, 842);
    EXPECT_EQ(PlotChart.Height, 578);
    // From a width of 500 the diameter is 0.85 of the smaller side: 0.85 * 578 = 491.3, truncated
    // to 491.
    EXPECT_EQ(PlotChart.Diameter, 491);
}

TEST_F(PlotStart, TruncatedHandOverStaysAndIsReported)
{
    SliceData d = OneSlice(37, 0.0, 10 * kDeg, Cardioid());
    const std::string bytes = PlotFile(0, d);
    // Only the tail is cut off, so the counts at the front stay readable and promise ten bytes
    // more than the file holds.
    WriteBytes(Path("Zavuz.tmp"), bytes.substr(0, bytes.size() - 10));
    TForm_Plot& w = Start();
    EXPECT_EQ(w.windowTitle(), "DA-Virez");
    // A file that failed to load is kept, unlike one that was read.
    EXPECT_TRUE(QFile::exists(Path("Zavuz.tmp")));
    ASSERT_EQ(dialogs.Texts(), QStringList{"Can't open Zavuz.tmp file. The plot file is shorter "
                                           "than its counts say."});
    EXPECT_EQ(PlotLoaded, 0);
    EXPECT_FALSE(w.Edit1->menuAction()->isEnabled());
    EXPECT_FALSE(w.Plot1->menuAction()->isEnabled());
    EXPECT_EQ(Slices.EphiValues1.Rows(), 0) << "nothing of the short file is kept";
}

TEST_F(PlotStart, WithoutHandOverTheWindowStaysEmpty)
{
    TForm_Plot& w = Start();
    EXPECT_EQ(w.windowTitle(), "DA-Virez");
    EXPECT_FALSE(w.Edit1->menuAction()->isEnabled());
    EXPECT_FALSE(w.Plot1->menuAction()->isEnabled());
    EXPECT_FALSE(w.SaveAs1->isEnabled());
    EXPECT_FALSE(w.Export1->isEnabled());
    EXPECT_FALSE(w.Print1->isEnabled());
    EXPECT_TRUE(w.Open1->isEnabled());
    EXPECT_TRUE(Record().ops.empty());
    EXPECT_TRUE(w.Label_PolarTitle->text().isEmpty());
}

TEST_F(PlotStart, QuantityAndMenusFollowThePlotKind)
{
    // Odd kinds are incident, and kinds from 2 up carry two slices. `stored` is the quantity in
    // the settings file, `shown` the one in use after start-up. A quantity that doesn't fit the
    // kind falls back to 6: code 2 does so for kind 1, code 13 for kind 0. Code 16 is kept for
    // kind 0 but not for kind 3.
    struct Case {
        std::int32_t kind;
        std::int32_t stored;
        std::int32_t shown;
    };
    for (const Case c : {Case{1, 2, 6}, Case{3, 2, 6}, Case{0, 13, 6}, Case{0, 15, 15},
                         Case{0, 16, 16}, Case{2, 4, 4}, Case{3, 16, 6}}) {
        // The window of the previous case goes first, before the globals it works with are reset.
        window.reset();
        InitializePlotUnit();
        PlotView = c.stored;
        ASSERT_TRUE(WriteRadialSettings(Path("vl_radial.cfg")));
        // The settings file was written from this global. Putting 6 back means that the 15, 16 and
        // 4 expected in some cases can only have come from the file.
        PlotView = 6;
        SliceData d = OneSlice(37, 0.0, 10 * kDeg, Cardioid());
        if (c.kind >= 2)
            AddSlice2(d, 37, 0.0, 10 * kDeg, Cardioid(), 0);
        WriteBytes(Path("Zavuz.tmp"), PlotFile(c.kind, d));
        TForm_Plot& w = Start();
        EXPECT_EQ(PlotView, c.shown) << c.kind << " " << c.stored;
        const bool incident = c.kind % 2 == 1;
        // Items that don't fit the kind are hidden, not greyed out, and the two groups of codes
        // swap places with the kind.
        for (const int code : {1, 2, 3, 4})
            EXPECT_EQ(w.QuantityItem(code)->isVisible(), !incident) << c.kind << " " << code;
        for (const int code : {12, 13, 14})
            EXPECT_EQ(w.QuantityItem(code)->isVisible(), incident) << c.kind << " " << code;
    }
}

class PlotWindow : public RadialTest {};

TEST_F(PlotWindow, OneSliceAfterTwoEmptiesSlice2)
{
    SliceData two = OneSlice(37, 0.0, 10 * kDeg, Cardioid());
    AddSlice2(two, 19, 0.0, 10 * kDeg, Cardioid(), 0);
    Show(2, std::move(two));
    // Red is the second trace's colour here, but also that of the maximum's beam line once a
    // single slice is shown.
    EXPECT_GT(LinesOf(canvas, platform::clRed), 0);
    EXPECT_EQ(LinesOf(canvas, 0x800080), 0) << "no beam lines for two slices";

    Show(0, OneSlice(37, 0.0, 10 * kDeg, Cardioid()));
    EXPECT_EQ(Slices.EphiValues2.Rows(), 0);
    EXPECT_EQ(PlotChart.Count2, 0);
    EXPECT_TRUE(PlotChart.Values2.empty());
    // One beam line in red (the maximum), none of a second trace.
    EXPECT_EQ(LinesOf(canvas, platform::clRed), 1);
    EXPECT_EQ(LinesOf(canvas, 0x800080), 2);

    // Empties the record so that lines of the previous paint can't enter the count below.
    canvas.ops.clear();
    window->ShowBeam1->trigger();
    EXPECT_EQ(ShowBeamLines, 0);
    EXPECT_FALSE(window->ShowBeam1->isChecked());
    EXPECT_EQ(LinesOf(canvas, platform::clRed), 0);
}

TEST_F(PlotWindow, QuantityItemsSwitchTheQuantity)
{
    Show(0, OneSlice(37, 0.0, 10 * kDeg, Cardioid()));
    window->QuantityItem(9)->trigger();
    EXPECT_EQ(PlotView, 9);
    EXPECT_EQ(UnitText, "V/m");
    EXPECT_EQ(window->Label_PolarTitle->text().left(11), "E-phi Field");
}

TEST_F(PlotWindow, InfoTextLinesByScaleQuantityAndGround)
{
    // The positions depend on the case: a linear dBi scale puts its per-division line at 30 and
    // pushes the angle range to 50, while a logarithmic scale has the range at 30 and nothing at
    // 50. `empty` lists places where no text may stand.
    struct Case {
        const char* name;
        std::int32_t code;
        std::uint8_t log;
        std::uint8_t cutFlag;
        std::int32_t ground;
        std::vector<std::pair<int, std::string>> lines;  // y from the top, or from H when < 0
        std::vector<int> empty;
    };
    const std::vector<Case> cases = {
        {"log scale", 6, 1, 1, 0, {{30, "Phi: 0 : 10 : 360°"}}, {50}},
        {"linear dBi", 2, 0, 1, 0, {{30, "20 dBi/Div"}, {50, "Phi: 0 : 10 : 360°"}}, {}},
        {"linear directivity", 1, 0, 1, 0, {{10, "Max: 1.5  @ 0°"}}, {}},
        {"theta over perfect ground", 6, 1, 0, 1, {{30, "Theta: 0 : 10 : 360°"}}, {-150, -130}},
    };
    for (const Case& c : cases) {
        // Each case starts from the default globals, so no scale or quantity carries over from the
        // one before.
        InitializePlotUnit();
        LogScale = c.log;
        PlotView = c.code;
        // The square root makes the squared field 1 + 0.5 cos(a), with a peak of 1.5 at angle 0
        // that agrees with the peak density set below.
        SliceData d = OneSlice(
            37, 0.0, 10 * kDeg,
            ThetaField([](double a) { return std::sqrt(1.0 + 0.5 * std::cos(a)); }), c.cutFlag);
        d.PlotGroundKind = c.ground;
        d.PeakDensity = 1.5 / kEta0;
        // Directivity is 4 pi times the peak density over the power left after the loss. That
        // remainder is 4 pi / kEta0 here, giving 1.5; adding StructureLoss makes it cancel out.
        d.InputPower = 4.0 * kPi * 1.5 / kEta0 / 1.5 + d.StructureLoss;  // directivity max 1.5
        Show(0, std::move(d));
        const int h = PlotChart.Height;
        for (const auto& [y, text] : c.lines)
            EXPECT_EQ(TextAt(canvas, 12, y < 0 ? h + y : y), text) << c.name << " at " << y;
        for (const int y : c.empty)
            EXPECT_EQ(TextAt(canvas, 12, y < 0 ? h + y : y), "") << c.name << " at " << y;
        // Over perfect ground the block is shorter: it starts at H - 100 instead of H - 150 and
        // gives side values instead of back ones. Only the beginnings are compared, and a missing
        // text reads as empty, which fails the comparison.
        if (c.ground == 1) {
            EXPECT_EQ(TextAt(canvas, 12, h - 50).substr(0, 6), "Side: ") << c.name;
            EXPECT_EQ(TextAt(canvas, 12, h - 30).substr(0, 12), "Front/Side: ") << c.name;
            EXPECT_EQ(TextAt(canvas, 12, h - 100).substr(0, 11), "Beamwidth: ") << c.name;
        } else {
            EXPECT_EQ(TextAt(canvas, 12, h - 150).substr(0, 11), "Beamwidth: ") << c.name;
            EXPECT_EQ(TextAt(canvas, 12, h - 50).substr(0, 6), "Back: ") << c.name;
        }
        EXPECT_TRUE(HasText(canvas, "VELMOR")) << c.name;
    }
}

TEST_F(PlotWindow, InfoTextOfZeroRearTwoSlicesAndTinyAngles)
{
    // A linear quantity whose rear sector is zero: the front/rear ratio is
    // infinite.
    LogScale = 0;
    PlotView = 8;
    // In floating point cos(90°) is about 6e-17, not 0. The 1e-9 threshold makes the rear samples
    // exactly zero, without which the ratio would be huge but finite.
    Show(0, OneSlice(36, 0.0, 10 * kDeg,
                     ThetaField([](double a) { return std::cos(a) > 1e-9 ? std::cos(a) : 0.0; })));
    const int h = PlotChart.Height;
    EXPECT_EQ(TextAt(canvas, 12, h - 80), "Front/Rear: inf");
    // Quantity 6 is in decibels, so the same line must now end in its unit; the number itself is
    // left open.
    window->QuantityItem(6)->trigger();
    EXPECT_EQ(TextAt(canvas, 12, h - 80).substr(0, 12), "Front/Rear: ");
    EXPECT_EQ(TextAt(canvas, 12, h - 80).substr(TextAt(canvas, 12, h - 80).size() - 3), " dB");

    // A maximum at 2e-15 rad prints as 0; the range start as %g gives it.
    Show(0, OneSlice(36, 2e-15, 10 * kDeg, ThetaField([](double a) { return 1.0 + std::cos(a); })));
    // The degree sign takes two bytes in UTF-8, so "@ 0°" is five bytes long.
    EXPECT_EQ(TextAt(canvas, 12, 10).substr(TextAt(canvas, 12, 10).size() - 5), "@ 0°");
    // 2e-15 rad times 180 / pi is 1.14592e-13 degrees.
    EXPECT_EQ(TextAt(canvas, 12, 50).substr(0, 16), "Phi: 1.14592e-13");

    // Two slices: two range lines, no beam block.
    SliceData two = OneSlice(37, 0.0, 10 * kDeg, Cardioid(), 1);
    AddSlice2(two, 19, 0.0, 10 * kDeg, Cardioid(), 0);
    Show(2, std::move(two));
    EXPECT_EQ(TextAt(canvas, 12, 50), "Phi1: 0 : 10 : 360°  (Theta1 = 90°)");
    // The second slice has 19 samples, so it ends at 18 * 10 = 180°, whereas the 37 samples of the
    // first reach 360°.
    EXPECT_EQ(TextAt(canvas, 12, 70), "Theta2: 0 : 10 : 180°  (Phi2 = 45°)");
    for (const int y : {150, 130, 100, 80, 50, 30})
        EXPECT_EQ(TextAt(canvas, 12, h - y), "") << y;
}

class ReadOut : public RadialTest {
protected:
    // Clicks at (x, y) with `button`.
    void Click(int x, int y, Qt::MouseButton button = Qt::LeftButton)
    {
        // Whatever is recorded afterwards comes from this click alone.
        canvas.ops.clear();
        window->PaintBox1MouseDown(button, x, y);
    }
    // The drawn point of slice-1 sample i.
    platform::CanvasPoint PointOf(std::size_t i) const
    {
        // Valid only after Show has filled the chart, and for i below the sample count.
        // Orientation, scale and depth must be those of the paint, or the point would miss the
        // drawn trace.
        const ChartGeometry g = PlotChart.Geometry(
            HorizontalOrientation(Slices.CutFlag1, Slices.CutFlag2), LogScale, DBDepth);
        return g.PointOf(PlotChart.Values1[i], PlotChart.Angles1[i]);
    }
};

TEST_F(ReadOut, HitRadiusIsAHalfPercentOfTheDiameter)
{
    LogScale = 0;
    PlotView = 8;
    Show(0, OneSlice(4, 0.0, kPi / 2, ThetaField([](double) { return 2.0; })));
    // The sample at angle 0 drawn at radius 247.5 of a 500-pixel chart.
    PlotChart.Diameter = 500;
    // Values1 holds shares of the outer radius, so 0.99 * 250 = 247.5. The reach is 0.005 * 500 =
    // 2.5 pixels and excludes its limit: a click at 250 is exactly 2.5 away and misses, one at 249
    // hits.
    PlotChart.Values1[0] = 0.99;
    const int cx = PlotChart.Width / 2;
    const int cy = PlotChart.Height / 2;
    Click(cx + 250, cy);
    EXPECT_FALSE(window->PaintBoxShowHint) << "2.5 pixels away";
    // Set again so that the second click doesn't depend on what the first one left in the chart.
    PlotChart.Diameter = 500;
    PlotChart.Values1[0] = 0.99;
    Click(cx + 249, cy);
    EXPECT_TRUE(window->PaintBoxShowHint) << "1.5 pixels away";
    // The reading is the field's own 2, not the overwritten share, which would give 1.98.
    EXPECT_EQ(window->PaintBoxHint, "2 \n 0°");
    // The text on the canvas carries 17 trailing blanks that the hint lacks.
    EXPECT_EQ(TextAt(canvas, 12, 130), "2 \n 0°" + std::string(17, ' '));

    // Another button takes the hint away and draws nothing.
    Click(cx + 249, cy, Qt::RightButton);
    EXPECT_FALSE(window->PaintBoxShowHint);
    EXPECT_TRUE(window->PaintBox1->toolTip().isEmpty());
    EXPECT_TRUE(canvas.ops.empty());
}

TEST_F(ReadOut, ValuesInTheQuantitysOwnUnit)
{
    // Radiation Pattern [dB] at depth 100: levels 0, -12.5 and -120 dB.
    const double levels[] = {0.0, -12.5, -120.0};
    const FieldAt field = [&](double a) {
        // Rounding keeps an angle a hair below a quarter turn from slipping to the previous level.
        const int i = static_cast<int>(std::lround(a / (kPi / 2)));
        return std::make_pair(complexd{},
                              complexd(std::sqrt(std::pow(10.0, 0.1 * levels[i % 3])), 0.0));
    };
    Show(0, OneSlice(3, 0.0, kPi / 2, field));
    const platform::CanvasPoint p1 = PointOf(1);
    Click(p1.x, p1.y);
    EXPECT_EQ(window->PaintBoxHint, "-12.5 \n 90°");
    const platform::CanvasPoint p2 = PointOf(2);
    Click(p2.x, p2.y);
    // The level of -120 dB lies below the scale's depth of 100 and is read at that limit.
    EXPECT_EQ(window->PaintBoxHint, "-100 \n 180°");

    // Power density of 0.0001234567 W/m^2 at 90 degrees.
    PlotView = 0;
    // Density is the squared field over kEta0, so the root of density times kEta0 gives the wanted
    // value back. Of the samples at 0, 90 and 180 degrees only the middle one, 1.57 rad, falls
    // between 1 and 2.
    Show(0, OneSlice(3, 0.0, kPi / 2, ThetaField([](double a) {
                         return std::sqrt((a > 1.0 && a < 2.0 ? 0.0001234567 : 0.0002) * kEta0);
                     })));
    const platform::CanvasPoint q = PointOf(1);
    Click(q.x, q.y);
    EXPECT_EQ(window->PaintBoxHint, "0.0001235 \n 90°");
    EXPECT_EQ(window->PaintBox1->toolTip(), "0.0001235 \n 90°");
}

TEST_F(ReadOut, DirectivityOverRealGroundReadsThePlottedValue)
{
    for (const std::int32_t code : {1, 2}) {
        PlotView = code;
        SliceData d = OneSlice(5, 0.0, kPi / 2, Cardioid());
        d.PlotGroundKind = 2;
        // Over this ground kind the directivity refers to the average density, not to the input
        // power as in the info text test.
        d.AverageDensity = 0.7 / kEta0;
        d.PeakDensity = 2.25 / kEta0;
        Show(0, std::move(d));
        // Sample 1: |E|^2 = 1, so the plotted directivity is 1 / 0.7.
        const platform::CanvasPoint p = PointOf(1);
        Click(p.x, p.y);
        // 1 / 0.7 reads as 1.429, and in decibels as 1.549.
        const double expected = code == 1 ? 1.0 / 0.7 : 10.0 * std::log10(1.0 / 0.7);
        EXPECT_EQ(window->PaintBoxHint.toStdString(), CText("%1.4g \n %1.4g°", expected, 90.0))
            << code;
    }
}

TEST_F(ReadOut, CrossingTracesReadBothSlicesAndHintTheSecond)
{
    LogScale = 0;
    PlotView = 8;
    SliceData d = OneSlice(4, 0.0, kPi / 2, ThetaField([](double) { return 1.0; }), 1);
    // The traces lie about 0.001 * 245 = 0.25 pixels apart, well inside the hit radius of some 2.5
    // pixels, so one click reaches both. Each slice has its own line on the canvas, but the single
    // hint keeps the second reading.
    AddSlice2(d, 4, 0.0, kPi / 2, ThetaField([](double) { return 0.999; }), 1);
    Show(2, std::move(d));
    const platform::CanvasPoint p = PointOf(0);
    Click(p.x, p.y);
    EXPECT_EQ(TextAt(canvas, 12, 130), "1 \n 0°" + std::string(17, ' '));
    EXPECT_EQ(TextAt(canvas, 12, 150), "0.999 \n 0°" + std::string(17, ' '));
    EXPECT_EQ(window->PaintBoxHint, "0.999 \n 0°");
}

TEST_F(PlotStart, MenuCommandsShowTheirPictures)
{
    TForm_Plot& w = Start();
    namespace V = ViewerPicture;
    const struct {
        QAction* item;
        int picture;
    } cases[] = {{w.Open1, V::Open},
                 {w.SaveAs1, V::Save},
                 {w.Export1, V::Export},
                 {w.Print1, V::Print},
                 {w.Quit1, V::Exit},
                 {w.CopyPlot1, V::Copy},
                 {w.ResetTitles1, V::ResetTitles},
                 {w.ResetScale1, V::ResetScale},
                 {w.Preferences1, V::Preferences}};
    ASSERT_NE(w.ImageList1, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item->objectName().toStdString());
        ASSERT_FALSE(c.item->icon().isNull());
        // Size 16 at a pixel ratio of 2 asks for 32 x 32 pixels, and the images are compared pixel
        // by pixel.
        EXPECT_EQ(c.item->icon().pixmap(QSize(16, 16), 2.0).toImage(),
                  w.ImageList1->Picture(c.picture).toImage());
    }
    // Show Beam Lines keeps its check mark in place of a picture.
    EXPECT_TRUE(w.ShowBeam1->icon().isNull());
}
