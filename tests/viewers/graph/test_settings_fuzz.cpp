// Every value the preferences dialog accepts and every settings file leaves
// the window drawing: the paint returns with a bounded count of tick
// labels, and a dB Depth the decibel views cannot be drawn for is refused
// with words (the dialog) or brought within reach (the file).
#include "graph_test_support.h"

#include "viewers/graph/TForm_Preferences.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <limits>

using namespace graphtest;

class GraphSettingsFuzz : public ViewerTest {
protected:
    // A pattern cut shown in Directivity [dBi], whose floor lies the depth
    // under its peak.
    static constexpr std::int32_t kDecibelView = 2;
    // A chart readable at its size holds a few dozen labels an axis at most.
    static constexpr qsizetype kMostLabels = 40;

    void StartWithCut()
    {
        WriteBytes(Path("Zavuz.tmp"), SamplePlot(8));
        Start();
        ASSERT_EQ(PlotKind, 8);
        new TForm_Preferences(window.get());
        PlotView = kDecibelView;
        window->DrawPlot();
    }

    // The window paints, every axis with a bounded count of labels.
    void ExpectDrawn()
    {
        EXPECT_FALSE(window->grab().isNull());
        for (const ChartAxis axis : {ChartAxis::Bottom, ChartAxis::Left, ChartAxis::Right})
            EXPECT_LE(window->Chart1->TickLabels(axis).size(), kMostLabels)
                << static_cast<int>(axis);
    }
};

// Every dB Depth and Draw Every the dialog can be typed, with every scale
// and every box: the dialog takes what the views can be drawn for, names
// what it refuses, and the window then paints.
TEST_F(GraphSettingsFuzz, EveryDialogValueLeavesTheWindowDrawing)
{
    const QString message =
        QStringLiteral("The dB Depth must be from 0.01 to 1000 dB below the maximum (-0.01 to "
                       "-1000).");
    struct Value {
        const char* depth;
        const char* every;
        QString refusal;  // empty where the dialog takes the values
    };
    const Value values[] = {
        {"-50", "1", {}},
        {"-0.01", "10", {}},
        {"0.01", "1", {}},
        {"-1000", "1", {}},
        {"1000", "5", {}},
        {"0", "1", message},
        {"-0.009", "1", message},
        {"-1000.5", "1", message},
        {"-1e-15", "1", message},
        {"1e18", "1", message},
        {"-1e308", "1", message},
        {"-4.9E-324", "1", message},
        {"nan", "1", "Invalid dB Depth in Axes panel."},
        {"inf", "1", "Invalid dB Depth in Axes panel."},
        {"-50", "0", "Invalid Draw Every in Show panel."},
        {"-50", "11", "Invalid Draw Every in Show panel."},
        {"-50", "-2147483648", "Invalid Draw Every in Show panel."},
        {"-50", "99999999999", "Invalid Draw Every in Show panel."},
    };
    StartWithCut();
    for (int scales = 0; scales < 4; ++scales)
        for (const bool boxes : {false, true})
            for (const Value& v : values) {
                SCOPED_TRACE(std::string(v.depth) + " every " + v.every + " scales " +
                             std::to_string(scales) + " boxes " + std::to_string(boxes));
                DbDepth = 50.0;
                dialogs.shown.clear();
                bool taken = false;
                TForm_Preferences* f = Form_Preferences;
                QTimer::singleShot(0, f, [&] {
                    f->ComboBox_Scales->setCurrentIndex(scales);
                    for (QCheckBox* box :
                         {f->CheckBox_EqualScales, f->CheckBox_Background, f->CheckBox_ThickLine,
                          f->CheckBox_Points, f->CheckBox_Marks, f->CheckBox_GridX,
                          f->CheckBox_GridY, f->CheckBox_Plot2})
                        box->setChecked(boxes);
                    f->Edit_MindB->setText(v.depth);
                    f->Edit_DrawEvery->setText(v.every);
                    f->Button_OK->click();
                    taken = !f->isVisible();
                    if (f->isVisible())
                        f->Button_Cancel->click();
                });
                window->Preferences1->trigger();
                EXPECT_EQ(taken, v.refusal.isEmpty());
                // A refusal says why, once; a log scale over decibels is
                // refused after the values are taken.
                if (!v.refusal.isEmpty())
                    EXPECT_EQ(dialogs.Texts(), QStringList{v.refusal});
                else
                    EXPECT_LE(dialogs.shown.size(), 1u);
                EXPECT_GE(DbDepth, kLeastDbDepth);
                EXPECT_LE(DbDepth, kMostDbDepth);
                ExpectDrawn();
            }
}

// Every field of "vl_graph.cfg" at its extremes: the viewer starts, shows a
// decibel view and paints with a depth it can draw.
TEST_F(GraphSettingsFuzz, EverySettingsFileFieldLeavesTheWindowDrawing)
{
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kHuge = std::numeric_limits<double>::max();
    constexpr double kTiniest = std::numeric_limits<double>::denorm_min();
    const auto file = [](std::uint8_t fill, double depth) {
        std::ostringstream s;
        platform::BinaryWriter out(s);
        out.Bytes("REZazo", 6);
        out.U16(85);
        for (int i = 0; i < 3; ++i)
            out.U8(fill);
        out.F64(depth);
        for (int i = 0; i < 9; ++i)
            out.U8(fill);
        return s.str();
    };
    struct Case {
        double depth;
        double expectedDepth;
    };
    const Case cases[] = {
        {30.0, 30.0},   {-30.0, 30.0},    {0.0, 0.01},     {-0.0, 0.01},     {1e-15, 0.01},
        {-1e-14, 0.01}, {kTiniest, 0.01}, {0.01, 0.01},    {1000.0, 1000.0}, {1000.5, 1000.0},
        {1e18, 1000.0}, {-1e18, 1000.0},  {kHuge, 1000.0}, {-kHuge, 1000.0}, {kNan, 50.0},
        {kInf, 50.0},   {-kInf, 50.0},
    };
    for (const std::uint8_t fill : {0, 1, 2, 3, 4, 10, 11, 127, 255})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.depth) + " fill " + std::to_string(fill));
            window.reset();
            SetDefaultDisplaySettings();
            WriteBytes(Path("vl_graph.cfg"), file(fill, c.depth));
            StartWithCut();
            EXPECT_EQ(DbDepth, c.expectedDepth);
            ExpectDrawn();
        }
}
