// The start-up view of a fresh window: the window's constructor sets it
// before the window is laid out, yet the first wire drawn in the window as
// shown lies in the middle of the Workspace, as after Save and Open; a pan
// of the empty Workspace is kept.
#include "test_workspace_fixture.h"

#include "support/TestNames.h"

#include <QDir>

namespace {

struct StartViewCase {
    const char* label;
    int width;
    int height;
    QPoint pan;  // a Move drag on the empty Workspace before the wire
};

class StartView : public WorkspaceTest, public ::testing::WithParamInterface<StartViewCase> {};

TEST_P(StartView, FirstWireOfAFreshWindowLiesWhereTheViewPutsIt)
{
    const StartViewCase& c = GetParam();
    TForm_Main& w = Start();
    w.setAttribute(Qt::WA_DontShowOnScreen);
    w.resize(c.width, c.height);
    w.show();
    w.PageControl_Main->SetActivePageIndex(1);
    QCoreApplication::processEvents();
    const QSize box = w.PaintBox3D->size();
    ASSERT_GT(box.height(), 100);
    if (!c.pan.isNull()) {
        Drag(200, 200, 200 + c.pan.x(), 200 + c.pan.y());
        QCoreApplication::processEvents();
    }
    // A vertical wire 2 m long through the origin, as Draw adds it.
    AddLine(0, 0, -1, 0, 0, 1);
    w.Resize1Click();
    QCoreApplication::processEvents();
    // Where Save and Open put the origin (the middle of the box), moved by
    // the pan.
    const QPoint middle(box.width() / 2 + c.pan.x(), box.height() / 2 + c.pan.y());
    EXPECT_EQ(QPoint(AppSettings.ViewCenterX, AppSettings.ViewCenterY), middle);
    for (const float z : {-1.0f, 1.0f}) {
        const platform::CanvasPoint end = PointOf(0.0f, 0.0f, z);
        EXPECT_TRUE(QRect(QPoint(0, 0), box).contains(QPoint(end.x, end.y)))
            << "end at z " << z << ": " << end.x << ", " << end.y << " in " << box.width() << " x "
            << box.height();
    }
    w.grab().save(QDir::temp().filePath(
        QStringLiteral("velmor_first_wire_%1x%2.png").arg(c.width).arg(c.height)));
}

const StartViewCase kStartViews[] = {
    {"at 1280 x 720", 1280, 720, {}},
    {"at 1024 x 600", 1024, 600, {}},
    {"at 1920 x 1080", 1920, 1080, {}},
    {"panned at 1280 x 720", 1280, 720, {40, -30}},
};

INSTANTIATE_TEST_SUITE_P(Windows, StartView, ::testing::ValuesIn(kStartViews),
                         [](const ::testing::TestParamInfo<StartViewCase>& info) {
                             return testsupport::TestNamePart(info.param.label);
                         });

}  // namespace
