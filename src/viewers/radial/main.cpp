// vl_radial, the polar pattern viewer. Started by the main program in its
// work folder, where it finds the hand-over file "Zavuz.tmp"; it reads no
// arguments.
#include "platform/ApplicationStart.h"
#include "platform/Dialogs.h"
#include "platform/MemoryReserveHeap.h"
#include "viewers/common/ViewerWindow.h"
#include "viewers/radial/RadialState.h"
#include "viewers/radial/TForm_Plot.h"
#include "viewers/radial/TForm_Preferences.h"
#include "widgets/Widgets.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // The plot handed over is this start's alone, whatever ends it.
    ClaimPlotHandOver();
    platform::PrepareApplication("vl_radial", argc, argv);
    QApplication app(argc, argv);
    platform::StartApplicationServices();
    QApplication::setApplicationName(QStringLiteral("vl_radial"));
    platform::SetApplicationTitle(QStringLiteral("vl_radial"));
    InitializePlotUnit();
    try {
        Form_Plot = new TForm_Plot();
        Form_Plot->setAttribute(Qt::WA_DeleteOnClose);
        new TForm_Preferences(Form_Plot);
        Form_Plot->show();
        app.exec();
    } catch (const std::exception& e) {
        ShowHandlerException(e);
    }
    FinalizePlotUnit();
    return 0;
}
