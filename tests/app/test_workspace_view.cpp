// The workspace view: the mapping back from the canvas in the plane views,
// the scene objects, the repaint and the View commands.
#include "test_workspace_fixture.h"

#include "app/TForm_Axes.h"
#include "support/TestNames.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

using platform::RecordingCanvas;

// ---------------------------------------------------------------------------
// Plane views and their inverse mapping
// ---------------------------------------------------------------------------

struct PlaneCase {
    const char* name;
    // Invoked on the window with a null sender; it has to set exactly the plane flag that the test
    // later reads to pick the inverse mapping.
    void (TForm_Main::*command)(QObject*);
    // The coordinate normal to the plane must be 0, because the inverse mapping returns only two
    // coordinates and the third is left at 0.
    std::array<float, 3> point;  // a point of the plane, metres
};

class PlaneViews : public WorkspaceTest, public ::testing::WithParamInterface<PlaneCase> {};

// Runs the round trip twice: model to unrounded screen and back, then model to whole canvas pixel
// and back. The first catches an error in the formulas, the second covers the rounding a real
// mouse position brings.
TEST_P(PlaneViews, CanvasPointMapsBackToTheModelPoint)
{
    const PlaneCase& c = GetParam();
    TForm_Main& w = StartWorkspace(800, 600);
    AddLine(-2, -2, -2, 2, 2, 2);  // extent 2
    (w.*c.command)(nullptr);
    const AppSettingsBlock& s = AppSettings;
    // Size of one canvas pixel in metres, used as the tolerance of the pixel round trip. At zoom
    // 0.8, extent 2 and height 600 it is 4 / 480, about 8.3 mm.
    const float pixel = 2.0f * s.ViewExtent / (s.ViewZoom * static_cast<float>(s.ViewHeight));

    float sx, sy;
    ProjectToScreen(c.point[0], c.point[1], c.point[2], sx, sy);
    // Fed the unrounded screen point the mapping is exact up to float rounding,
    // fed the canvas pixel it is within one pixel.
    const auto back = [&](float mx, float my) {
        std::array<float, 3> p = {0, 0, 0};
        // The flags left by the view command choose the mapping, not the test case. Z-X is the
        // fall-through branch, so its own flag is not checked here.
        if (PlaneViewXY)
            ScreenToPlaneXY(mx, my, s.ViewHeight, s.ViewExtent, s.ViewExtentNegative, s.ViewZoom,
                            s.ViewCenterX, s.ViewCenterY, p[0], p[1]);
        else if (PlaneViewYZ)
            ScreenToPlaneYZ(mx, my, s.ViewHeight, s.ViewExtent, s.ViewExtentNegative, s.ViewZoom,
                            s.ViewCenterX, s.ViewCenterY, p[1], p[2]);
        else
            ScreenToPlaneZX(mx, my, s.ViewHeight, s.ViewExtent, s.ViewExtentNegative, s.ViewZoom,
                            s.ViewCenterX, s.ViewCenterY, p[2], p[0]);
        // The two outputs follow the order in the function's name, so Z-X writes z before x. The
        // coordinate that no branch writes keeps its 0.
        return p;
    };
    ExpectVector(back(sx, sy), c.point, 1e-5f, c.name);
    // PointOf yields whole pixels, so the way back can miss by a fraction of a pixel, hence the
    // wider tolerance.
    const platform::CanvasPoint px = PointOf(c.point[0], c.point[1], c.point[2]);
    ExpectVector(PlanePointAt(px.x, px.y), c.point, pixel, c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Views, PlaneViews,
    ::testing::Values(PlaneCase{"X-Y", &TForm_Main::View_XYPlaneExecute, {0.7f, -1.3f, 0.0f}},
                      PlaneCase{"Y-Z", &TForm_Main::View_YZPlaneExecute, {0.0f, 1.1f, -0.4f}},
                      PlaneCase{"Z-X", &TForm_Main::View_ZXPlaneExecute, {-1.6f, 0.0f, 0.9f}}),
    [](const auto& info) { return testsupport::TestNamePart(info.param.name); });

// Checks the forward mapping against a formula written out here, since a round trip alone would
// also pass if both directions shared the same wrong scale.
TEST_F(WorkspaceTest, XYPlaneViewDrawsAPointWhereTheScaleSays)
{
    TForm_Main& w = StartWorkspace(800, 600);
    AddLine(0, 0, 0, 1.5, 0, 0);
    w.View_XYPlaneExecute();
    const AppSettingsBlock& s = AppSettings;
    const float x = 0.75f, y = -1.125f;
    // Pixels per metre: the canvas height spans twice the extent at zoom 1. With extent 1.5,
    // height 600 and zoom 0.8 this is 160, so the point lies 120 pixels right of the centre and
    // 180 below it.
    const double scale = s.ViewZoom * s.ViewHeight / (2.0 * s.ViewExtent);
    const platform::CanvasPoint p = PointOf(x, y, 0.0f);
    EXPECT_NEAR(p.x, s.ViewCenterX + scale * x, 1.0);
    // Canvas y grows downwards, so the model's y is subtracted.
    EXPECT_NEAR(p.y, s.ViewCenterY - scale * y, 1.0);
    EXPECT_EQ(PlaneViewXY, 1);
    // The plane flags exclude each other; a sum of 0 shows that both of the others are clear.
    EXPECT_EQ(PlaneViewYZ + PlaneViewZX, 0);
}

TEST_F(WorkspaceTest, ZXPlaneViewPutsLargerXFurtherLeft)
{
    TForm_Main& w = StartWorkspace();
    AddLine(0, 0, 0, 1, 0, 0);
    w.View_ZXPlaneExecute();
    // Strict comparisons are enough here: only the direction of the axes is at stake, as
    // PlaneViews covers the scale.
    EXPECT_LT(PointOf(0.8f, 0, 0).x, PointOf(0.2f, 0, 0).x);
    EXPECT_LT(PointOf(0, 0, 0.5f).y, PointOf(0, 0, 0).y);  // z up
}

TEST_F(WorkspaceTest, InitialViewClearsEveryPlaneViewFlag)
{
    TForm_Main& w = StartWorkspace();
    // Every plane view is entered in turn before going home, so each flag is seen to be cleared
    // from its set state.
    for (auto command : {&TForm_Main::View_XYPlaneExecute, &TForm_Main::View_YZPlaneExecute,
                         &TForm_Main::View_ZXPlaneExecute}) {
        (w.*command)(nullptr);
        w.View_HomeExecute();
        EXPECT_EQ(PlaneViewXY + PlaneViewYZ + PlaneViewZX, 0);
    }
}

// ---------------------------------------------------------------------------
// Initial view, turns and zoom
// ---------------------------------------------------------------------------

TEST_F(WorkspaceTest, InitialViewTurnsTheUnitVectors)
{
    TForm_Main& w = StartWorkspace(800, 600);
    // A zoom other than the default, so the 0.8 expected below can only come from the command
    // resetting it.
    AppSettings.ViewZoom = 3.0f;
    w.View_HomeExecute();
    // Each vector is the image of a model axis in view coordinates and has length 1. The tolerance
    // of 2e-4 allows for the four decimals given here.
    ExpectVector(AppSettings.ViewAxisX, {0.9330f, -0.25f, -0.2588f}, 2e-4f, "X");
    ExpectVector(AppSettings.ViewAxisY, {0.2407f, 0.9682f, -0.0674f}, 2e-4f, "Y");
    ExpectVector(AppSettings.ViewAxisZ, {0.2674f, 0.0006f, 0.9636f}, 2e-4f, "Z");
    EXPECT_FLOAT_EQ(AppSettings.ViewZoom, 0.8f);
    // Half of the 800 x 600 canvas: going home also puts the origin back in the middle.
    EXPECT_EQ(AppSettings.ViewCenterX, 400);
    EXPECT_EQ(AppSettings.ViewCenterY, 300);
    EXPECT_EQ(AppSettings.SmallAxes, 1);
}

TEST_F(WorkspaceTest, SeventyTwoTurnsOfF1ComeBackAndTheSetupPageIgnoresThem)
{
    TForm_Main& w = StartWorkspace();
    MakeActive();
    w.PageControl_Main->SetActivePageIndex(1);
    const auto x0 = AppSettings.ViewAxisX, y0 = AppSettings.ViewAxisY, z0 = AppSettings.ViewAxisZ;
    // The first press is checked on its own; otherwise a key that did nothing would pass the
    // return to the start below.
    Key(Qt::Key_F1);
    EXPECT_GT(std::fabs(AppSettings.ViewAxisY[2] - y0[2]), 1e-3f);
    // Starts at 1 because one press has been made already: 72 in all, a full circle in steps of
    // five degrees.
    for (int i = 1; i < 72; ++i)
        Key(Qt::Key_F1);
    // The rotations add up in single precision, so the axes come back only approximately.
    ExpectVector(AppSettings.ViewAxisX, x0, 1e-4f, "X");
    ExpectVector(AppSettings.ViewAxisY, y0, 1e-4f, "Y");
    ExpectVector(AppSettings.ViewAxisZ, z0, 1e-4f, "Z");

    w.PageControl_Main->SetActivePageIndex(0);
    const auto y1 = AppSettings.ViewAxisY;
    const float zoom = AppSettings.ViewZoom;
    Key(Qt::Key_F1);
    // Compared exactly, since an ignored key must not touch the vector at all.
    EXPECT_EQ(AppSettings.ViewAxisY, y1);
    // The zoom shortcut, unlike the turn keys, still works on this page.
    Key(Qt::Key_I, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(AppSettings.ViewZoom, zoom + 0.1f);
    w.hide();
}

TEST_F(WorkspaceTest, ZoomOutWorksSevenTimesFromTheStart)
{
    TForm_Main& w = StartWorkspace();
    ASSERT_FLOAT_EQ(AppSettings.ViewZoom, 0.8f);
    // Seven steps of 0.1 lead from 0.8 to 0.1. In single precision the result ends a hair below
    // 0.1, which the next two checks pin down.
    for (int i = 0; i < 7; ++i)
        w.View_ZoomOutExecute();
    EXPECT_LT(AppSettings.ViewZoom, 0.1f);
    EXPECT_NEAR(AppSettings.ViewZoom, 0.1f, 1e-6f);
    const float last = AppSettings.ViewZoom;
    w.View_ZoomOutExecute();
    // Exact equality: the eighth step is refused outright and does not shrink the zoom by a
    // smaller amount.
    EXPECT_EQ(AppSettings.ViewZoom, last);
}

TEST_F(WorkspaceTest, RotationCommandsTurnAboutTheirAxisAndLeaveItFixed)
{
    TForm_Main& w = StartWorkspace();
    w.View_XYPlaneExecute();
    const auto x0 = AppSettings.ViewAxisX;
    w.View_RotateXplusExecute();
    // The axis of rotation must stay the same bit for bit, not just nearly so; otherwise repeated
    // turns would let it drift.
    EXPECT_EQ(AppSettings.ViewAxisX, x0);
    // A tilted view is no longer a plane view. If the flag stayed set, canvas points would be
    // mapped back as though the plane still faced the viewer.
    EXPECT_EQ(PlaneViewXY, 0);
    // y was screen up: five degrees about x (the depth axis here) tilt it.
    EXPECT_NEAR(AppSettings.ViewAxisY[2], std::cos(0.0872665f), 1e-6f);
    // The opposite turn undoes the tilt, so y points straight up again within rounding.
    w.View_RotateXminusExecute();
    ExpectVector(AppSettings.ViewAxisY, {0, 0, 1}, 1e-6f, "Y");
}

// ---------------------------------------------------------------------------
// Scene objects
// ---------------------------------------------------------------------------

TEST_F(WorkspaceTest, SmallTriadLooksTheSameAtAnyZoomAndPan)
{
    TForm_Main& w = StartWorkspace(800, 600);
    AddLine(0, 0, 0, 3, 0, 0);
    w.View_YZPlaneExecute();  // x into the screen, y right, z up
    // Draws the triad on a fresh recording canvas. The global canvas pointer is cleared before
    // returning because it refers to a local object.
    const auto draw = [&] {
        RecordingCanvas c;
        AppSettings.ViewCanvas = &c;
        ViewAxis->SetPosition(60, 538);
        ViewAxis->DrawOnCanvas();
        AppSettings.ViewCanvas = nullptr;
        return c;
    };
    const RecordingCanvas a = draw();
    AppSettings.ViewZoom = 5.0f;
    // Zoom and pan both change between the two recordings, so a triad that used either would move
    // or grow.
    AppSettings.ViewCenterX += 123;
    const RecordingCanvas b = draw();
    // Must stop the test on a mismatch, because the loop indexes b by the size of a.
    ASSERT_EQ(a.ops.size(), b.ops.size());
    for (std::size_t i = 0; i < a.ops.size(); ++i)
        EXPECT_EQ(a.ops[i].points, b.ops[i].points) << i;

    // Axis lines from the origin to 50 pixels along each unit vector.
    ASSERT_GE(a.ops.size(), 9u);
    // Operation 1 is the y axis. Operation 0 is the x axis, which points into the screen and has
    // no visible length, so only its colour is checked.
    EXPECT_EQ(a.ops[1].points,
              (std::vector<platform::CanvasPoint>{{60, 538}, {110, 538}}));  // y right
    EXPECT_EQ(a.ops[2].points, (std::vector<platform::CanvasPoint>{{60, 538}, {60, 488}}));  // z up
    EXPECT_EQ(a.ops[0].penColor, platform::clSilver);
    const auto& z = a.ops.back();
    EXPECT_EQ(z.text, "z");
    // The z axis ends at 538 - 50 = 488, and its label sits 12 pixels higher, at 476.
    EXPECT_EQ(z.points[0], (platform::CanvasPoint{60, 476}));  // raised by 12
}

// The number drawn is the count modulo 256: 255 gives 255 ticks, 256 gives none and 260 gives 4.
struct TickCase {
    std::int32_t count;
    int drawn;
};

class AxisTicks : public WorkspaceTest, public ::testing::WithParamInterface<TickCase> {};

TEST_P(AxisTicks, LowEightBitsOfTheCountAreDrawn)
{
    TForm_Main& w = StartWorkspace();
    AddLine(0, 0, 0, 2, 0, 0);
    w.View_XYPlaneExecute();
    Axis3D& axes = *ViewAxis3D;
    // Only the positive x half is shown, so the other axes add no labels to the count of texts.
    axes.ShowXPlus = 1;
    axes.ShowYPlus = axes.ShowZPlus = 0;
    axes.ShowTicks = 1;
    axes.TickCount = GetParam().count;
    RecordingCanvas c;
    AppSettings.ViewCanvas = &c;
    axes.DrawOnCanvas(1000.0);  // labels in millimetres
    AppSettings.ViewCanvas = nullptr;
    // The label "x" and one label per tick.
    EXPECT_EQ(CountTexts(c), 1 + GetParam().drawn);
    // With extent 2 and four ticks the spacing is 0.5 m, which gives labels 500, 1000, 1500 and
    // 2000. Each tick records two operations, so the label before the last is third from the end.
    if (GetParam().count == 4) {
        EXPECT_EQ(c.ops.back().text, "2000");  // the last tick lies at the extent
        EXPECT_EQ(c.ops[c.ops.size() - 3].text, "1500");
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, AxisTicks,
                         ::testing::Values(TickCase{0, 0}, TickCase{4, 4}, TickCase{255, 255},
                                           TickCase{256, 0}, TickCase{260, 4}),
                         [](const auto& info) {
                             return "count_" + std::to_string(info.param.count);
                         });

// ---------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------

TEST_F(WorkspaceTest, EmptyModelWithMainAxesDrawsOnlyTheBackground)
{
    TForm_Main& w = StartWorkspace();
    // Main axes and the ground used by the radial tests are chosen on purpose: with no wire in the
    // model neither may add anything to the background.
    AppSettings.SmallAxes = 0;
    AppSettings.EnvironmentKind = 2;
    AppSettings.RealGroundModel = 2;
    const RecordingCanvas c = Record();
    ASSERT_EQ(c.ops.size(), 1u);
    EXPECT_EQ(c.ops[0].kind, RecordingCanvas::OpKind::FillRect);
    EXPECT_EQ(c.ops[0].points[1], (platform::CanvasPoint{800, 600}));
    // The status panels are refreshed even when there is nothing to draw.
    EXPECT_EQ(w.StatusBar->PanelText(0).toStdString(), "Wires: 0  Sources: 0  Loads: 0");
    EXPECT_EQ(w.StatusBar->PanelText(1).toStdString(),
              "Segments: 0  Connections: 0  GNDs: 0  Total: 0");
}

TEST_F(WorkspaceTest, PaintLeavesTheCanvasInTheColoursOfThePreferences)
{
    StartWorkspace();
    AddLine(0, 0, 0, 1, 0, 0);
    AppSettings.BackgroundColor = 0x102030;
    AppSettings.ForegroundColor = 0x405060;
    AppSettings.PenWidth = 2;
    RecordingCanvas c;
    // Called directly, not through Record, so that the state of the canvas can be examined after
    // painting.
    window->PaintWorkspace(c, 800, 600);
    EXPECT_EQ(c.ops[0].brushColor, 0x102030u);
    // Painting ends with the brush, pen and font set to the preferences, so whatever is drawn over
    // the picture next does not inherit the colour of the last scene object.
    EXPECT_EQ(c.BrushColor(), 0x102030u);
    EXPECT_EQ(c.GetBrushStyle(), platform::BrushStyle::Solid);
    EXPECT_EQ(c.PenColor(), 0x405060u);
    EXPECT_EQ(c.PenWidth(), 2);
    EXPECT_EQ(c.FontColor(), 0x405060u);
    EXPECT_EQ(AppSettings.ViewHeight, 600);
    EXPECT_EQ(ViewAxis->X, 60);
    // The triad is anchored to the lower left corner: 600 - 62 = 538, the position the triad test
    // uses.
    EXPECT_EQ(ViewAxis->Y, 538);
    // The canvas is local to this test, so the global pointer must not outlive it.
    AppSettings.ViewCanvas = nullptr;
}

// The setting is a real number. It is rounded up, capped at 720, and draws nothing when zero or
// negative: 12.2 gives 13, 1000 gives 720, -3 gives 0.
struct RadialCase {
    double setting;
    int drawn;
};

class GroundScreenRadials : public WorkspaceTest,
                            public ::testing::WithParamInterface<RadialCase> {};

TEST_P(GroundScreenRadials, AtMost720RoundedUp)
{
    StartWorkspace();
    // Some wire is needed, as an empty model is painted as background only.
    AddLine(0, 0, 0.5, 0, 0, 1);
    AppSettings.EnvironmentKind = 2;
    AppSettings.RealGroundModel = 2;
    AppSettings.RadialCount = GetParam().setting;
    // A colour of its own lets CountLines tell the radials from the wire and the axes.
    ViewGroundScreen->Color = 0x123456;
    const RecordingCanvas c = Record();
    EXPECT_EQ(CountLines(c, 0x123456), GetParam().drawn);
    // Rounding and capping apply to the drawing alone; the stored setting keeps its value.
    EXPECT_EQ(AppSettings.RadialCount, GetParam().setting);
}

INSTANTIATE_TEST_SUITE_P(Counts, GroundScreenRadials,
                         ::testing::Values(RadialCase{1000, 720}, RadialCase{720, 720},
                                           RadialCase{12.2, 13}, RadialCase{0, 0},
                                           RadialCase{-3, 0}),
                         [](const auto& info) {
                             // Test names allow only letters, digits and underscores, so the sign
                             // and the decimal point become words: 12.2 reads "setting 12 point 2"
                             // and -3 reads "setting minus 3".
                             std::ostringstream text;
                             text << info.param.setting;
                             std::string label = "setting ";
                             for (const char c : text.str())
                                 label += c == '-'   ? std::string("minus ")
                                          : c == '.' ? std::string(" point ")
                                                     : std::string(1, c);
                             return testsupport::TestNamePart(label);
                         });

TEST_F(WorkspaceTest, RadialsReachTheirLengthInTheGroundPlane)
{
    TForm_Main& w = StartWorkspace(800, 600);
    AddLine(0, 0, 0, 0, 0, 1);  // extent 1
    // Seen from along z, the ground plane is not foreshortened, so the radials appear at full
    // length.
    w.View_XYPlaneExecute();
    AppSettings.EnvironmentKind = 2;
    AppSettings.RealGroundModel = 2;
    AppSettings.RadialCount = 4;
    AppSettings.RadialLength = 0.5;
    ViewGroundScreen->Color = 0x123456;
    const RecordingCanvas c = Record();
    std::vector<platform::CanvasPoint> ends;
    for (const auto& op : c.ops)
        if (op.kind == RecordingCanvas::OpKind::Line && op.penColor == 0x123456) {
            // Every radial starts at the model's origin, which is the middle of the 800 x 600
            // canvas.
            EXPECT_EQ(op.points[0], (platform::CanvasPoint{400, 300}));
            ends.push_back(op.points[1]);
        }
    // Half a metre is 0.8 * 600 / 2 * 0.5 = 120 pixels.
    const std::vector<platform::CanvasPoint> expected = {
        {520, 300}, {400, 180}, {280, 300}, {400, 420}};
    // The order of drawing counts too: +x, +y, -x, -y, a quarter turn apart, with +y upwards at
    // canvas y 180.
    ASSERT_EQ(ends.size(), expected.size());
    for (std::size_t i = 0; i < ends.size(); ++i) {
        EXPECT_NEAR(ends[i].x, expected[i].x, 1) << i;
        EXPECT_NEAR(ends[i].y, expected[i].y, 1) << i;
    }
}

TEST_F(WorkspaceTest, SubstrateOutlineOnlyForAFiniteSlab)
{
    StartWorkspace();
    AddLine(0, 0, 0.1, 0, 0, 1);
    AppSettings.EnvironmentKind = 3;
    ViewSubstrate->Color = 0x654321;
    AppSettings.SlabLx = 0.5;
    AppSettings.SlabLy = 0.3;
    AppSettings.GroundZ = -0.02;
    AppSettings.FiniteSlab = 1;
    // A box has 12 edges, and each is drawn as one line.
    EXPECT_EQ(CountLines(Record(), 0x654321), 12);
    // The slab object takes its measures from the settings during painting; GroundZ becomes its
    // bottom.
    EXPECT_FLOAT_EQ(ViewSubstrate->LengthX, 0.5f);
    EXPECT_FLOAT_EQ(ViewSubstrate->BottomZ, -0.02f);
    AppSettings.FiniteSlab = 0;
    EXPECT_EQ(CountLines(Record(), 0x654321), 0);
    // The finite slab is switched on again so that only the environment can be the reason for the
    // missing outline.
    AppSettings.FiniteSlab = 1;
    AppSettings.EnvironmentKind = 2;
    EXPECT_EQ(CountLines(Record(), 0x654321), 0);
}

TEST_F(WorkspaceTest, StatusPanelsCountWiresSourcesLoadsAndUnknowns)
{
    TForm_Main& w = StartWorkspace();
    AppSettings.EnvironmentKind = 1;
    AppSettings.GroundZ = 0.0;
    Wire* a = AddLine(0, 0, 0, 0, 0, 1, 5);
    AddLine(0, 0, 1, 0, 1, 1, 7);  // joined to the first
    auto port = std::make_unique<WireLoad>();
    // A port marker occupies a load slot but must not be counted as a load.
    port->Kind = LoadKind::PortMarker;
    a->SetLoad(std::move(port), 1);
    // Run after the wires and the ground height are set, as it finds the wire ends that touch the
    // ground: here the lower end of the first wire, at z 0.
    ModelWireList->BuildGroundConnections(*ModelGNDConnectList);
    w.Resize1Click();
    // The total in the second panel is the sum of its parts: 5 + 7 segments, 1 joint between the
    // wires and 1 ground contact make 14.
    EXPECT_EQ(w.StatusBar->PanelText(0).toStdString(), "Wires: 2  Sources: 0  Loads: 0");
    EXPECT_EQ(w.StatusBar->PanelText(1).toStdString(),
              "Segments: 12  Connections: 1  GNDs: 1  Total: 14");

    auto load = std::make_unique<WireLoad>();
    load->Kind = LoadKind::SeriesRL;
    a->SetLoad(std::move(load), 3);
    a->SetSource(std::make_unique<WireSource>(), 2);
    w.Resize1Click();
    // The real load and the source are now counted, while the port marker still adds nothing.
    EXPECT_EQ(w.StatusBar->PanelText(0).toStdString(), "Wires: 2  Sources: 1  Loads: 1");
}

TEST_F(WorkspaceTest, RepaintWipesWhatWasDrawnOverThePicture)
{
    TForm_Main& w = StartWorkspace(300, 200);
    // On white, gray pixels in the examined row can come only from the rectangle.
    AppSettings.BackgroundColor = platform::clWhite;
    w.Resize1Click();
    // Draws straight onto the picture without a repaint, so the rectangle stays until the scene is
    // painted again.
    w.DrawSelectionRect(20, 20, 120, 120);
    EXPECT_GT(GrayPixelsInRow(w.WorkspacePicture(), 20, 20, 120), 10);
    w.Resize1Click();
    EXPECT_EQ(GrayPixelsInRow(w.WorkspacePicture(), 20, 20, 120), 0);
    EXPECT_EQ(w.WorkspacePicture().size(), QSize(300, 200));
}

// ---------------------------------------------------------------------------
// Selection commands
// ---------------------------------------------------------------------------

TEST_F(WorkspaceTest, SelectRightAndLeftWalkTheListAround)
{
    TForm_Main& w = StartWorkspace();
    w.View_SelectRightExecute();  // empty model: nothing
    EXPECT_EQ(CurrentWire, nullptr);
    Wire* a = AddLine(0, 0, 0, 1, 0, 0);
    Wire* b = AddLine(0, 1, 0, 1, 1, 0);
    Wire* c = AddLine(0, 2, 0, 1, 2, 0);
    // With nothing selected, the walk to the right begins at the first wire.
    w.View_SelectRightExecute();
    EXPECT_EQ(CurrentWire, a);
    EXPECT_TRUE(IsEnabled(QStringLiteral("Modify1")));
    w.View_SelectRightExecute();
    w.View_SelectRightExecute();
    EXPECT_EQ(CurrentWire, c);
    // Stepping past the last wire returns to the first, and a step left from there goes back to
    // the last.
    w.View_SelectRightExecute();
    EXPECT_EQ(CurrentWire, a);
    w.View_SelectLeftExecute();
    EXPECT_EQ(CurrentWire, c);
    w.View_SelectLeftExecute();
    EXPECT_EQ(CurrentWire, b);
}

TEST_F(WorkspaceTest, SelectionCommandsWaitWhileTheSegmentBarIsUp)
{
    TForm_Main& w = StartWorkspace();
    Wire* a = AddLine(0, 0, 0, 1, 0, 0);
    AddLine(0, 1, 0, 1, 1, 0);
    CurrentWire = a;
    // While this flag is set, both Escape and the selection commands must leave the current wire
    // alone, since the segment bar is working on it.
    AppSettings.SegmentToolbarShown = 1;
    MakeActive();
    w.PageControl_Main->SetActivePageIndex(1);
    Key(Qt::Key_Escape);
    w.View_SelectRightExecute();
    EXPECT_EQ(CurrentWire, a);
    AppSettings.SegmentToolbarShown = 0;
    // The same key that was ignored above now clears the selection and disables the wire commands
    // with it.
    Key(Qt::Key_Escape);
    EXPECT_EQ(CurrentWire, nullptr);
    EXPECT_FALSE(IsEnabled(QStringLiteral("Modify1")));
    w.hide();
}

TEST_F(WorkspaceTest, ResetZoomScaleTakesTheExtentAndLeavesNoWireSelected)
{
    TForm_Main& w = StartWorkspace();
    // The largest absolute coordinate is 3, from y = -3, so the extent must become 3 and its
    // negative -3, replacing the stale 10.
    Wire* a = AddLine(0, 0, 0, 1, -3, 0.5);
    AppSettings.ViewExtent = 10.0f;
    AppSettings.ViewExtentNegative = -10.0f;
    CurrentWire = a;
    // Menus and segment bar are switched on first, so that the command is seen to switch them off.
    w.UpdateSelectionMenus(1);
    AppSettings.SegmentToolbarShown = 1;
    w.GroupBox_WToolBar->setVisible(true);
    w.View_ResetZoomScaleExecute();
    EXPECT_FLOAT_EQ(AppSettings.ViewExtent, 3.0f);
    EXPECT_FLOAT_EQ(AppSettings.ViewExtentNegative, -3.0f);
    EXPECT_EQ(CurrentWire, nullptr);
    EXPECT_EQ(AppSettings.SegmentToolbarShown, 0);
    // isVisibleTo asks whether the bar would show if its page did. isVisible would be false for an
    // unshown window whatever the command did.
    EXPECT_FALSE(w.GroupBox_WToolBar->isVisibleTo(w.TabSheet_WorkSpace));
    EXPECT_FALSE(IsEnabled(QStringLiteral("Modify1")));
    EXPECT_FALSE(IsEnabled(QStringLiteral("Delete1")));
}

TEST_F(WorkspaceTest, ResetZoomScaleOnAnEmptyModelLeavesNoExtentAndNoAxes)
{
    TForm_Main& w = StartWorkspace();
    AppSettings.ViewExtent = 4.0f;
    AppSettings.ViewExtentNegative = -4.0f;
    w.View_ResetZoomScaleExecute();
    EXPECT_EQ(AppSettings.ViewExtent, 0.0f);
    AppSettings.SmallAxes = 0;
    // The single operation is the background fill: without an extent the main axes are not drawn.
    EXPECT_EQ(Record().ops.size(), 1u);
}

// ---------------------------------------------------------------------------
// Axes dialog and drawing panel
// ---------------------------------------------------------------------------

class AxesDialogTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        StartWorkspace();
        AddLine(0, 0, 0, 1, 1, 1);
        axes_ = std::make_unique<TForm_Axes>(window.get());
    }
    void TearDown() override
    {
        // The dialog is a child of the window, which would delete it as well. It has to go first,
        // or it would be destroyed twice.
        axes_.reset();
        WorkspaceTest::TearDown();
    }

    // Runs the Axes command; `fill` sets the dialog up before OK.
    void RunAxes(const std::function<void(TForm_Axes&)>& fill, bool ok = true)
    {
        // Queued before the command is triggered, because the command does not return until the
        // dialog closes. The timer fires inside the dialog's own event loop and presses the button
        // there.
        QTimer::singleShot(0, axes_.get(), [this, fill, ok] {
            fill(*axes_);
            (ok ? axes_->Button_OK : axes_->Button_Cancel)->click();
        });
        window->View_Axes->trigger();
    }

    std::unique_ptr<TForm_Axes> axes_;
};

TEST_F(AxesDialogTest, StartsWithSmallAxesAndItsControlsDisabled)
{
    TForm_Axes& f = *axes_;
    EXPECT_EQ(f.windowTitle().toStdString(), "Axes");
    EXPECT_EQ(f.RadioGroup_Type->ItemIndex(), 0);
    EXPECT_TRUE(f.CheckBox_XPlus->isChecked());
    EXPECT_FALSE(f.CheckBox_X_->isChecked());
    EXPECT_TRUE(f.CheckBox_Ticks->isChecked());
    EXPECT_EQ(f.Edit_Numbers->text().toStdString(), "4");
    // These controls belong to the main axes, so they are disabled while small axes, index 0, are
    // chosen. The colour applies to both kinds and stays available.
    for (QWidget* c : std::initializer_list<QWidget*>{
             f.CheckBox_XPlus, f.CheckBox_Z_, f.CheckBox_Ticks, f.Edit_Numbers, f.UpDown_Ticks})
        EXPECT_FALSE(c->isEnabled());
    EXPECT_TRUE(f.Button_Color->isEnabled());
    EXPECT_EQ(f.ColorDialog1.Color, platform::clSilver);

    f.RadioGroup_Type->SetItemIndex(1);
    EXPECT_TRUE(f.CheckBox_Z_->isEnabled());
    EXPECT_TRUE(f.Edit_Numbers->isEnabled());
    // The tick count depends on two things: main axes must be chosen and ticks must be on.
    f.CheckBox_Ticks->click();
    EXPECT_FALSE(f.Edit_Numbers->isEnabled());
    EXPECT_FALSE(f.UpDown_Ticks->isEnabled());
    // A value set by code updates the tick count too.
    f.CheckBox_Ticks->setChecked(true);
    EXPECT_TRUE(f.Edit_Numbers->isEnabled());
    EXPECT_TRUE(f.UpDown_Ticks->isEnabled());
    f.CheckBox_Ticks->setChecked(false);
    EXPECT_FALSE(f.Edit_Numbers->isEnabled());
    // Choosing small axes disables the tick box itself too, whatever its state.
    f.RadioGroup_Type->SetItemIndex(0);
    EXPECT_FALSE(f.CheckBox_Ticks->isEnabled());

    f.Edit_Numbers->setText(QStringLiteral("254"));
    // The first step reaches 255 and the second is held there, the largest count that the low
    // eight bits can carry.
    f.UpDown_Ticks->Step(1);
    f.UpDown_Ticks->Step(1);
    EXPECT_EQ(f.Edit_Numbers->text().toStdString(), "255");
}

TEST_F(AxesDialogTest, ColourButtonTakesTheChosenColourAndKeepsItOnCancel)
{
    TForm_Axes& f = *axes_;
    dialogs.QueueColor(0x000080FFu);
    f.Button_Color->click();
    EXPECT_EQ(f.ColorDialog1.Color, 0x000080FFu);
    dialogs.QueueColorCancel();
    f.Button_Color->click();
    EXPECT_EQ(f.ColorDialog1.Color, 0x000080FFu);
    ASSERT_EQ(dialogs.colorDialogs.size(), 2u);
    // The dialog opens with the colour in force: silver the first time, the colour just chosen the
    // second time.
    EXPECT_EQ(dialogs.colorDialogs[0].color, platform::clSilver);
    EXPECT_EQ(dialogs.colorDialogs[1].color, 0x000080FFu);
}

TEST_F(AxesDialogTest, MainAxesAreStoredOnOk)
{
    RunAxes([](TForm_Axes& f) {
        f.RadioGroup_Type->SetItemIndex(1);
        f.CheckBox_YPlus->setChecked(false);
        f.CheckBox_Z_->setChecked(true);
        f.Edit_Numbers->setText(QStringLiteral("7"));
        f.ColorDialog1.Color = 0x00FF00;
    });
    // Each control is moved away from its initial state or left alone, so both changed and
    // untouched values are seen to arrive.
    const Axis3D& a = *ViewAxis3D;
    EXPECT_EQ(AppSettings.SmallAxes, 0);
    EXPECT_EQ(a.ShowXPlus, 1);
    EXPECT_EQ(a.ShowYPlus, 0);
    EXPECT_EQ(a.ShowZMinus, 1);
    EXPECT_EQ(a.ShowTicks, 1);
    EXPECT_EQ(a.TickCount, 7);
    EXPECT_EQ(a.Color, 0x00FF00u);
    EXPECT_TRUE(dialogs.shown.empty());

    RunAxes([](TForm_Axes& f) { f.RadioGroup_Type->SetItemIndex(0); });
    EXPECT_EQ(AppSettings.SmallAxes, 1);
    // Going back to small axes keeps the tick count of the main axes for the next time they are
    // chosen.
    EXPECT_EQ(ViewAxis3D->TickCount, 7);
}

TEST_F(AxesDialogTest, CancelChangesNothing)
{
    // The type is changed before Cancel, so a dialog that stored its values at once would fail
    // here.
    RunAxes([](TForm_Axes& f) { f.RadioGroup_Type->SetItemIndex(1); }, false);
    EXPECT_EQ(AppSettings.SmallAxes, 1);
}

TEST_F(AxesDialogTest, ATickCountThatIsNoWholeNumberStoresNothing)
{
    RunAxes([](TForm_Axes& f) {
        f.RadioGroup_Type->SetItemIndex(1);
        f.CheckBox_X_->setChecked(true);
        f.CheckBox_Ticks->setChecked(false);
        f.Edit_Numbers->setText(QStringLiteral("2.5"));
    });
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text.toStdString(), "'2.5' is not a valid integer value");
    const Axis3D& a = *ViewAxis3D;
    // The box for the negative x half was ticked, yet the flag stays 0: the failed conversion ends
    // the command before that flag is stored. Tick count and axes type keep their former values as
    // well.
    EXPECT_EQ(a.ShowXMinus, 0);
    EXPECT_EQ(a.ShowTicks, 0);
    EXPECT_EQ(a.TickCount, 4);
    EXPECT_EQ(AppSettings.SmallAxes, 1);
}

TEST_F(WorkspaceTest, DrawingPanelTogglesWithItsCheckMark)
{
    TForm_Main& w = Start();
    w.PageControl_Main->SetActivePageIndex(1);
    EXPECT_TRUE(w.DrawingPanel1->isCheckable());
    EXPECT_FALSE(w.DrawingPanel1->isChecked());
    EXPECT_FALSE(w.Category_Draw->isVisibleTo(w.TabSheet_WorkSpace));
    // One trigger flips the check mark and the panel together, and the second must bring both
    // back.
    w.DrawingPanel1->trigger();
    EXPECT_TRUE(w.DrawingPanel1->isChecked());
    EXPECT_TRUE(w.Category_Draw->isVisibleTo(w.TabSheet_WorkSpace));
    w.DrawingPanel1->trigger();
    EXPECT_FALSE(w.DrawingPanel1->isChecked());
    EXPECT_FALSE(w.Category_Draw->isVisibleTo(w.TabSheet_WorkSpace));
}

}  // namespace
