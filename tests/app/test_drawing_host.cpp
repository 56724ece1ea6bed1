// The main window's side of the drawing dialogs' host interface.
#include "main_window_fixture.h"

#include "dialogs/curves/DrawingHost.h"
#include "widgets/ImageLists.h"

TEST_F(MainWindowTest, WindowServesTheDrawingDialogsWhileItLives)
{
    TForm_Main& w = Start();
    DrawingHost* host = CurrentDrawingHost();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host, w.DrawingDialogHost.get());

    // Pictures are compared as images, pixel by pixel. The null check after the loop matters
    // because two null images would compare equal too.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(host->SectionPicture(i).toImage(), w.ImageList2->Picture(i).toImage()) << i;
    EXPECT_FALSE(host->SectionPicture(5).isNull());

    AppSettings.PickedPoint = {0.25, -1.5, 3.0};
    EXPECT_EQ(host->PickedPoint(), (std::array<double, 3>{0.25, -1.5, 3.0}));

    // Switched off first, so the enabled state checked below can come only from the host's call.
    w.RunCurrents1->setEnabled(false);
    host->EnableRunCurrents();
    EXPECT_TRUE(w.RunCurrents1->isEnabled());

    EXPECT_FALSE(w.UndoSnapshotReady());
    host->BeforeModelChange();
    EXPECT_TRUE(w.UndoSnapshotReady());

    // Destroys the window, so w and host must not be used after this line.
    window.reset();
    EXPECT_EQ(CurrentDrawingHost(), nullptr);
}
