// Copy Workspace and Print: the picture of the workspace as it is on the
// screen, to the clipboard or onto a printed page at its screen size where
// that fits the printable area, else fitted into it.
#include "app/TForm_Main.h"

#include "app/WorkspaceCommon.h"
#include "platform/Printing.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

void TForm_Main::File_CopyWorkspaceExecute(QObject*)
{
    const QImage picture = WorkspacePicture();
    QGuiApplication::clipboard()->setImage(picture);
}

void TForm_Main::File_PrintExecute(QObject*)
{
    // The print shows the model alone: a selection box and its highlights
    // are wiped first.
    WipeSelectionBox(*this);
    const QImage picture = WorkspacePicture();

    platform::PrintWindowPicture(picture);
}
