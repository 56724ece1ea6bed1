// vl_lobes: the 3D pattern viewer. It shows the plot that the main program
// left in "Zavuz.tmp" in the current folder, or a saved ".p3d" plot.
#include "platform/Dialogs.h"
#include "viewers/lobes/TForm_Plot.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("vl_lobes"));
    platform::SetApplicationTitle(QStringLiteral("vl_lobes"));
    TForm_Plot form;
    form.show();
    app.exec();
    return 0;
}
