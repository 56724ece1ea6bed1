#include "app/MainDrawingHost.h"

#include "app/TForm_Main.h"
#include "dialogs/curves/DrawingHost.h"
#include "dialogs/shapes/SurfaceFrame.h"
#include "settings/AppSettings.h"
#include "widgets/ImageLists.h"

#include <QAction>

namespace {

class MainDrawingHost : public DrawingHost {
public:
    // Lends the surface dialogs and the tables the same hooks for as long as
    // the host lives; the hooks installed before come back afterwards.
    explicit MainDrawingHost(TForm_Main& window)
        : window_(window), previousShapeHooks_(ShapeDialogsHost)
    {
        ShapeDialogsHost.WriteUndoSnapshot = [this] { window_.WriteUndoSnapshot(); };
        ShapeDialogsHost.EnableRunCurrents = [this] { EnableRunCurrents(); };
        ShapeDialogsHost.RepaintWorkspace = [this] { window_.Resize1Click(&window_); };
    }
    // A window whose construction fails after installing its host never
    // runs its destructor: the host takes itself out, so that no dialog
    // reaches the window that is gone.
    ~MainDrawingHost() override
    {
        ShapeDialogsHost = previousShapeHooks_;
        if (CurrentDrawingHost() == this)
            SetDrawingHost(nullptr);
    }
    MainDrawingHost(const MainDrawingHost&) = delete;
    MainDrawingHost& operator=(const MainDrawingHost&) = delete;

    void EnableRunCurrents() override
    {
        if (window_.RunCurrents1)
            window_.RunCurrents1->setEnabled(true);
    }
    QPixmap SectionPicture(int index) const override
    {
        return window_.ImageList2 ? window_.ImageList2->Picture(index) : QPixmap();
    }
    std::array<double, 3> PickedPoint() const override { return AppSettings.PickedPoint; }
    void BeforeModelChange() override { window_.WriteUndoSnapshot(); }

private:
    TForm_Main& window_;
    ShapeDialogsHostHooks previousShapeHooks_;
};

}  // namespace

void InstallDrawingHost(TForm_Main& window)
{
    window.DrawingDialogHost = std::make_unique<MainDrawingHost>(window);
    SetDrawingHost(window.DrawingDialogHost.get());
}
