// The main window's result commands that hand 3D plots to the pattern viewer
// and fill the result list window; the work itself is in results/.
#include "app/TForm_Main.h"

#include "app/WorkspaceCommon.h"
#include "dialogs/shapes/TForm_NearField3D.h"
#include "model/ModelContainers.h"
#include "model/Wire.h"
#include "results/Plots3D.h"
#include "results/ResultLists.h"
#include "results/TForm_List.h"
#include "settings/AppSettings.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

namespace {

// Asks for the plane with the Near Field 3D dialog and plots it. The dialog
// offers the three planes of the coordinate system in RadioGroup_Options and
// the values of the held axis in ComboBox_Coord; anything but OK ends the
// command before anything is written.
void PlotNearFieldPlane(bool magnetic)
{
    if (Form_NearField3D == nullptr || Form_NearField3D->exec() != mrOk)
        return;
    const auto* options =
        Form_NearField3D->findChild<TRadioGroup*>(QStringLiteral("RadioGroup_Options"));
    const auto* coordinate =
        Form_NearField3D->findChild<QComboBox*>(QStringLiteral("ComboBox_Coord"));
    if (options == nullptr || coordinate == nullptr)
        return;
    PlotNearField3D(magnetic, options->ItemIndex(),
                    static_cast<std::uint16_t>(coordinate->currentIndex()));
}

}  // namespace

void TForm_Main::Res_CurrentDistributionExecute(QObject*) { PlotCurrentDistribution3D(); }

void TForm_Main::Res_FarField3DExecute(QObject*) { PlotFarField3D(); }

void TForm_Main::Res_PlotE3DExecute(QObject*)
{
    WipeSelectionBox(*this);
    PlotNearFieldPlane(false);
}

void TForm_Main::Res_PlotH3DExecute(QObject*) { PlotNearFieldPlane(true); }

void TForm_Main::Res_ListCurrentsExecute(QObject* Sender)
{
    if (CurrentWire == nullptr)
        return;
    PageControl_Main->setCurrentWidget(TabSheet_WorkSpace);
    AppSettings.SegmentToolbarShown = 1;
    UpdateSelectionMenus(1);

    GroupBox_WToolBar->setVisible(true);
    WTrackBar->setFocus();
    {
        // The change handler runs once below, after the buttons are set.
        const QSignalBlocker quiet(WTrackBar);
        WTrackBar->setRange(0, CurrentWire->N > 0 ? CurrentWire->N - 1 : 0);
        WTrackBar->setValue(0);
    }
    CurrentSegment = 0;

    // The results mode: the hint of ToolButton_1 is its marker.
    const auto mode = [](QToolButton* button, const char* hint, const char* text) {
        button->setToolTip(QString::fromUtf8(hint));
        button->setText(QString::fromUtf8(text));
    };
    mode(ToolButton_1, "Current on Segment", "Current");
    mode(ToolButton_2, "Input List", "Input");
    mode(ToolButton_3, "Source List", "Source");
    mode(ToolButton_4, "Load List", "Load");
    ToolButtonSep3->setVisible(false);
    ToolButton_TL->setVisible(false);

    WTrackBarChange(Sender);
}

void TForm_Main::Res_ListZinExecute(QObject*) { ListInputImpedances(); }

void TForm_Main::Res_ListPowersExecute(QObject*) { ListPowers(); }

bool TForm_Main::ListInputImpedances()
{
    if (Form_List == nullptr || !FillInputImpedanceList(*Form_List))
        return false;
    if (!RunBulkSimulation1->isChecked())
        Form_List->exec();
    return true;
}

bool TForm_Main::ListPowers()
{
    if (Form_List == nullptr || !FillPowerList(*Form_List))
        return false;
    if (!RunBulkSimulation1->isChecked())
        Form_List->exec();
    return true;
}
