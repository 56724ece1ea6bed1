// The viewers' picture list: every index painted, shared pictures equal to
// the main window's, and the marks that tell related pictures apart.
#include "widgets/ImageLists.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// The number of pixels that are not fully transparent.
int InkPixels(const QPixmap& p)
{
    const QImage image = p.toImage();
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qAlpha(image.pixel(x, y)) != 0 ? 1 : 0;
    return ink;
}

QImage Pixels(const QPixmap& p) { return p.toImage().convertToFormat(QImage::Format_ARGB32); }

TEST(ViewerPictures, EveryIndexHoldsAPaintedSixteenPixelPicture)
{
    TImageList list(16, 16);
    PaintViewerPictures(list);
    EXPECT_EQ(list.Count(), ViewerPicture::Count);
    for (int index = 0; index < ViewerPicture::Count; ++index) {
        const QPixmap p = list.Picture(index);
        ASSERT_FALSE(p.isNull()) << index;
        EXPECT_EQ(p.deviceIndependentSize().toSize(), QSize(16, 16)) << index;
        // More than a speck: at least a tenth of the 32 x 32 pixels drawn.
        EXPECT_GT(InkPixels(p), 102) << index;
        EXPECT_FALSE(list.Icon(index).isNull()) << index;
    }
}

TEST(ViewerPictures, SharedCommandsLookAsInTheMainWindow)
{
    TImageList main(16, 16);
    PaintMainPictures(main);
    TImageList viewer(16, 16);
    PaintViewerPictures(viewer);
    namespace V = ViewerPicture;
    namespace M = MainPicture;
    const struct {
        int viewer;
        int main;
    } kSame[] = {{V::Open, M::Open},
                 {V::Save, M::Save},
                 {V::Export, M::ExportResults},
                 {V::Exit, M::ExitBar},
                 {V::Preferences, M::Preferences},
                 {V::XYPlane, M::XYPlane},
                 {V::YZPlane, M::YZPlane},
                 {V::ZXPlane, M::ZXPlane},
                 {V::Home, M::Home},
                 {V::RotateX, M::RotateX},
                 {V::Rotate3D, M::Rotate3D},
                 {V::Move, M::Move},
                 {V::Zoom, M::Zoom}};
    for (const auto& c : kSame)
        EXPECT_EQ(Pixels(viewer.Picture(c.viewer)), Pixels(main.Picture(c.main))) << c.viewer;

    // A marked picture differs from the one it is drawn over, and from its
    // sibling.
    const struct {
        int a;
        int b;
    } kDifferent[] = {{V::ZoomIn, V::Zoom},
                      {V::ZoomOut, V::Zoom},
                      {V::ZoomIn, V::ZoomOut},
                      {V::Print, V::Save},
                      {V::Copy, V::Export},
                      {V::ResetTitles, V::ResetScale},
                      {V::ResetColorBar, V::ResetScale}};
    for (const auto& c : kDifferent)
        EXPECT_NE(Pixels(viewer.Picture(c.a)), Pixels(viewer.Picture(c.b))) << c.a << " " << c.b;
    EXPECT_NE(Pixels(viewer.Picture(V::ResetScale)), Pixels(main.Picture(M::FarFieldPolar)));
}

}  // namespace
