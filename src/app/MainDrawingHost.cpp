#include "app/MainDrawingHost.h"

#include "app/TForm_Main.h"
#include "dialogs/curves/DrawingHost.h"
#include "settings/AppSettings.h"
#include "widgets/ImageLists.h"

#include <QAction>

namespace {

class MainDrawingHost : public DrawingHost {
public:
    explicit MainDrawingHost(TForm_Main& window) : window_(window) {}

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
};

}  // namespace

void InstallDrawingHost(TForm_Main& window)
{
    window.DrawingDialogHost = std::make_unique<MainDrawingHost>(window);
    SetDrawingHost(window.DrawingDialogHost.get());
}
