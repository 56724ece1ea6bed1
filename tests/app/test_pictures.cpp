// The main window's picture lists and the pictures on its tool bars.
#include "main_window_fixture.h"

#include "widgets/ImageLists.h"

#include <QImage>
#include <QToolBar>

namespace {

// Whether a picture has anything drawn on it.
bool Painted(const QPixmap& p)
{
    // A null pixmap gives an image of height 0, so the loops do not run and the answer is false.
    // An image without an alpha channel reads as opaque and counts as painted even if blank.
    const QImage image = p.toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
    return false;
}

TEST_F(MainWindowTest, PictureListsHoldEveryIndexInUse)
{
    TForm_Main& w = Start();
    ASSERT_NE(w.ImageList1, nullptr);
    // Segment tool bar, check marks and check headings.
    for (int index : {0, 1, 2, 3, 10, 11, 23, 77, 125, 126, 127, 135, 136}) {
        const QPixmap p = w.ImageList1->Picture(index);
        ASSERT_FALSE(p.isNull()) << index;
        // The size is in logical pixels, so it stays 16 by 16 on a scaled screen, where the pixmap
        // itself may hold more.
        EXPECT_EQ(p.deviceIndependentSize().toSize(), QSize(16, 16)) << index;
        EXPECT_TRUE(Painted(p)) << index;
    }
    // The highest index checked above is 136, so the list must end right there.
    EXPECT_EQ(w.ImageList1->Count(), 137);
    ASSERT_NE(w.ImageList2, nullptr);
    for (int index = 0; index < 6; ++index) {
        const QPixmap p = w.ImageList2->Picture(index);
        ASSERT_FALSE(p.isNull()) << index;
        EXPECT_EQ(p.deviceIndependentSize().toSize(), QSize(89, 65)) << index;
        EXPECT_TRUE(Painted(p)) << index;
    }
    // One index past the six pictures must give a null picture.
    EXPECT_TRUE(w.ImageList2->Picture(6).isNull());
}

TEST(PhasePictures, FiveStatesOfEighteenPixels)
{
    TImageList list(18, 18);
    PaintPhasePictures(list);
    EXPECT_EQ(list.Count(), 5);
    for (int index = 0; index < 5; ++index) {
        EXPECT_EQ(list.Picture(index).deviceIndependentSize().toSize(), QSize(18, 18));
        EXPECT_TRUE(Painted(list.Picture(index))) << index;
    }
}

TEST_F(MainWindowTest, ToolBarShowsPicturesWithCaptionsAsTooltipsAndFits)
{
    TForm_Main& w = Start();
    // A maximized window would not keep the size asked for next, so the state is cleared first.
    w.setWindowState(Qt::WindowNoState);
    w.resize(1280, 800);
    w.show();
    // Lets the pending show and layout events run, so that the tool bar has settled its overflow
    // before it is examined.
    QCoreApplication::processEvents();
    int buttons = 0;
    for (QToolButton* b : w.ToolBar_Standard->findChildren<QToolButton*>()) {
        // Qt's own overflow button is also a child of the tool bar; counted, it would spoil the
        // total below.
        if (b->objectName() == QLatin1String("qt_toolbar_ext_button"))
            continue;
        ++buttons;
        EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
        EXPECT_FALSE(b->toolTip().isEmpty()) << b->objectName().toStdString();
        EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonIconOnly);
    }
    EXPECT_EQ(buttons, 36);
    EXPECT_EQ(w.ToolButton_RunALL->toolTip().toStdString(), "Run ALL");
    // Every button fits: the overflow arrow stays hidden.
    auto* extension =
        w.ToolBar_Standard->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    // The button may be absent. Its visibility means something only while the window is shown, so
    // hiding the window comes last.
    if (extension) {
        EXPECT_FALSE(extension->isVisible());
    }
    EXPECT_LE(w.ToolBar_Standard->sizeHint().width(), 1280);
    w.hide();
}

}  // namespace
