// The display settings file vl_graph.cfg and the chart properties it sets.
#include "graph_test_support.h"

#include <QFileInfo>
#include <QLineSeries>

#include <cstring>

using namespace graphtest;

namespace {

// The 28 bytes of a settings file with the given fields.
std::string SettingsFile(std::uint8_t scale, std::uint8_t yUnit, std::uint8_t angleUnit,
                         double depth, const std::vector<std::uint8_t>& trailing,
                         const char* tag = "REZazo")
{
    // The tag takes bytes 0 to 5 and the 16-bit 85 takes bytes 6 and 7. The three codes follow at
    // 8, 9 and 10, the depth at 11 to 18 and the trailing bytes from 19, so nine trailing bytes
    // make the 28.
    std::ostringstream s;
    platform::BinaryWriter out(s);
    out.Bytes(tag, 6);
    out.U16(85);
    out.U8(scale);
    out.U8(yUnit);
    out.U8(angleUnit);
    out.F64(depth);
    // These are the fields of Settings from gray to equal, in that order. Their count is not
    // checked here: another count gives a file of another length.
    for (std::uint8_t b : trailing)
        out.U8(b);
    return s.str();
}

// The fields stand in file order. The expected values below are brace lists by position, so a
// field added or moved here shifts those lists.
struct Settings {
    std::uint8_t scale, yUnit, angleUnit;
    double depth;
    std::uint8_t gray, width, points, marks, every, gridX, gridY, two, equal;
};

// Takes a snapshot of the global settings. The order must match Settings: twelve of the thirteen
// fields share one type, so two swapped names would compile and compare the wrong values.
Settings Current()
{
    return {ScaleMode, YUnitIndex, YAngleUnitIndex, DbDepth,        GrayBackground,
            LineWidth, ShowPoints, ShowMarks,       MarksDrawEvery, ShowGridX,
            ShowGridY, TwoPlots,   EqualScales};
}

// Uses EXPECT for each field, so that one run names every field that differs.
void ExpectSettings(const Settings& s)
{
    const Settings c = Current();
    EXPECT_EQ(c.scale, s.scale);
    EXPECT_EQ(c.yUnit, s.yUnit);
    EXPECT_EQ(c.angleUnit, s.angleUnit);
    EXPECT_EQ(c.depth, s.depth);
    EXPECT_EQ(c.gray, s.gray);
    EXPECT_EQ(c.width, s.width);
    EXPECT_EQ(c.points, s.points);
    EXPECT_EQ(c.marks, s.marks);
    EXPECT_EQ(c.every, s.every);
    EXPECT_EQ(c.gridX, s.gridX);
    EXPECT_EQ(c.gridY, s.gridY);
    EXPECT_EQ(c.two, s.two);
    EXPECT_EQ(c.equal, s.equal);
}

const Settings kDefaults = {0, 2, 0, 50.0, 1, 2, 0, 0, 1, 1, 1, 1, 0};

}  // namespace

using GraphSettings = ViewerTest;

TEST_F(GraphSettings, FileFieldsAreTakenAsFarAsTheFileHoldsThem)
{
    // Each value differs from its default, so a field that is not read shows up as a default.
    const std::string full = SettingsFile(3, 4, 1, 30.0, {0, 1, 1, 1, 5, 0, 0, 0, 1});
    struct Case {
        const char* name;
        std::string bytes;
        Settings expected;
    };
    // A field counts only when all its bytes are there; the others keep their defaults. Ten bytes
    // end after the Y unit at offset 9. Fifteen hold four of the depth's eight bytes, so 50.0
    // stays. Twenty-three end after the marks at offset 22, so the count at 23 stays 1. Bytes past
    // the 28 change nothing, and another tag does not keep the fields from being taken.
    const Case cases[] = {
        {"no file", "", kDefaults},
        {"whole file", full, {3, 4, 1, 30.0, 0, 1, 1, 1, 5, 0, 0, 0, 1}},
        {"ten bytes", full.substr(0, 10), {3, 4, 0, 50.0, 1, 2, 0, 0, 1, 1, 1, 1, 0}},
        {"cut inside the depth", full.substr(0, 15), {3, 4, 1, 50.0, 1, 2, 0, 0, 1, 1, 1, 1, 0}},
        {"cut after the marks", full.substr(0, 23), {3, 4, 1, 30.0, 0, 1, 1, 1, 1, 1, 1, 1, 0}},
        {"longer file", full + "extra", {3, 4, 1, 30.0, 0, 1, 1, 1, 5, 0, 0, 0, 1}},
        {"another tag",
         SettingsFile(1, 0, 0, 10.0, {1, 2, 0, 0, 1, 1, 1, 1, 0}, "VELMOR"),
         {1, 0, 0, 10.0, 1, 2, 0, 0, 1, 1, 1, 1, 0}},
        // A depth stored negative counts by its magnitude.
        {"negative depth",
         SettingsFile(0, 2, 0, -30.0, {1, 2, 0, 0, 1, 1, 1, 1, 0}),
         {0, 2, 0, 30.0, 1, 2, 0, 0, 1, 1, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings are globals that outlive a window: without this reset a cut file would show
        // the previous case's values where it holds none. The old file goes too, since empty bytes
        // stand for no file at all.
        SetDefaultDisplaySettings();
        QFile::remove(Path("vl_graph.cfg"));
        if (!c.bytes.empty())
            WriteBytes(Path("vl_graph.cfg"), c.bytes);
        Start();
        ExpectSettings(c.expected);
    }
}

TEST_F(GraphSettings, SavedFileIs28BytesInFieldOrder)
{
    Start();
    // Set after the start, which reads a settings file into these same globals. All but the Y grid
    // differ from the defaults, so the read-back below cannot pass on defaults alone.
    ScaleMode = 2;
    YUnitIndex = 1;
    YAngleUnitIndex = 1;
    DbDepth = 30.0;
    GrayBackground = 0;
    LineWidth = 1;
    ShowPoints = 1;
    ShowMarks = 1;
    MarksDrawEvery = 7;
    ShowGridX = 0;
    ShowGridY = 1;
    TwoPlots = 0;
    EqualScales = 1;
    window->SaveConfig();
    const std::string bytes = ReadBytes(Path("vl_graph.cfg"));
    EXPECT_EQ(bytes, SettingsFile(2, 1, 1, 30.0, {0, 1, 1, 1, 7, 0, 1, 0, 1}));
    // An ASSERT, because the copy from offset 11 below needs 19 bytes to be there.
    ASSERT_EQ(bytes.size(), 28u);
    // The length 8 is given because the literal ends in a zero byte, where a plain C string would
    // stop. 85 is 0x55, stored low byte first.
    EXPECT_EQ(bytes.substr(0, 8), std::string("REZazo\x55\x00", 8));
    double depth = 0.0;
    // Offset 11 is not aligned for a double, so the bytes are copied out rather than read through
    // a cast pointer.
    std::memcpy(&depth, bytes.data() + 11, 8);
    EXPECT_EQ(depth, 30.0);

    // Read back by the next start.
    SetDefaultDisplaySettings();
    Start();
    ExpectSettings({2, 1, 1, 30.0, 0, 1, 1, 1, 7, 0, 1, 0, 1});
}

TEST_F(GraphSettings, AFailedSaveKeepsTheOldFile)
{
    Start();
    // A folder where the file should be: the save cannot replace it.
    QDir(Folder()).mkdir("vl_graph.cfg");
    window->SaveConfig();
    EXPECT_TRUE(QFileInfo(Path("vl_graph.cfg")).isDir());
    // The failure is silent: no dialog is recorded.
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(GraphSettings, ChartTakesTheSettings)
{
    // The columns are chart properties, not file fields. The scale code decides the first two: 0
    // is linear in both, 1 logarithmic in Y, 2 in X and 3 in both.
    struct Case {
        const char* name;
        std::string file;
        bool logX, logY, inside;
        int width;
        bool points, marks, arrows;
        int every;
        // The right axis keeps its labels with equal scales too (they make
        // room for its caption).
        bool gridX, gridY, both, rightLabels;
    };
    const Case cases[] = {
        {"defaults", "", false, false, true, 2, false, false, true, 1, true, true, false, true},
        {"all changed", SettingsFile(3, 2, 0, 50.0, {0, 1, 1, 1, 4, 0, 0, 1, 1}), true, true, false,
         1, true, true, false, 4, false, false, true, true},
        {"log x", SettingsFile(2, 2, 0, 50.0, {1, 2, 0, 1, 1, 1, 0, 1, 0}), true, false, true, 2,
         false, true, true, 1, true, false, false, true},
        {"log y", SettingsFile(1, 2, 0, 50.0, {1, 2, 0, 0, 1, 0, 1, 1, 0}), false, true, true, 2,
         false, false, true, 1, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetDefaultDisplaySettings();
        QFile::remove(Path("vl_graph.cfg"));
        if (!c.file.empty())
            WriteBytes(Path("vl_graph.cfg"), c.file);
        TForm_Plot& w = Start();
        TChart& chart = *w.Chart1;
        EXPECT_EQ(chart.Logarithmic(ChartAxis::Bottom), c.logX);
        // One Y scale serves both vertical axes, so the right axis must follow the left; the Y
        // grid flag below works the same way.
        EXPECT_EQ(chart.Logarithmic(ChartAxis::Left), c.logY);
        EXPECT_EQ(chart.Logarithmic(ChartAxis::Right), c.logY);
        EXPECT_EQ(chart.BackImageInside(), c.inside);
        EXPECT_EQ(chart.GridVisible(ChartAxis::Bottom), c.gridX);
        EXPECT_EQ(chart.GridVisible(ChartAxis::Left), c.gridY);
        EXPECT_EQ(chart.GridVisible(ChartAxis::Right), c.gridY);
        EXPECT_EQ(chart.Series2BothVerticalAxes(), c.both);
        EXPECT_EQ(chart.LabelsVisible(ChartAxis::Right), c.rightLabels);
        // Both series take the same settings. The width is checked twice, as the value the series
        // reports and in the pen of its line.
        for (TLineSeries* s : {w.Series1, w.Series2}) {
            EXPECT_EQ(s->PenWidth(), c.width);
            EXPECT_EQ(s->Line()->pen().width(), c.width);
            EXPECT_EQ(s->PointerVisible(), c.points);
            EXPECT_EQ(s->MarksVisible(), c.marks);
            EXPECT_EQ(s->MarksArrowVisible(), c.arrows);
            EXPECT_EQ(s->MarksDrawEvery(), c.every);
        }
    }
}

TEST_F(GraphSettings, UnknownScaleModeLeavesTheAxes)
{
    TForm_Plot& w = Start();
    // Mode 3 first makes the axes logarithmic, which the defaults do not, so that axes left alone
    // can be told from axes reset to linear.
    ScaleMode = 3;
    w.ApplyChartSettings();
    ASSERT_TRUE(w.Chart1->Logarithmic(ChartAxis::Left));
    ScaleMode = 255;
    w.ApplyChartSettings();
    EXPECT_TRUE(w.Chart1->Logarithmic(ChartAxis::Bottom));
    EXPECT_TRUE(w.Chart1->Logarithmic(ChartAxis::Left));

    WriteBytes(Path("vl_graph.cfg"), SettingsFile(255, 2, 0, 50.0, {1, 2, 0, 0, 1, 1, 1, 1, 0}));
    TForm_Plot& fresh = Start();
    // The unknown code is kept, not replaced by a known mode, and the axes of a new chart stay
    // linear under it.
    EXPECT_EQ(ScaleMode, 255);
    EXPECT_FALSE(fresh.Chart1->Logarithmic(ChartAxis::Bottom));
    EXPECT_FALSE(fresh.Chart1->Logarithmic(ChartAxis::Left));
}
