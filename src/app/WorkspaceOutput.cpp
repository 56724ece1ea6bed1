// Copy Workspace and Print: the picture of the workspace as it is on the
// screen, to the clipboard or onto a printed page at its screen size.
#include "app/TForm_Main.h"

#include "app/WorkspaceCommon.h"
#include "platform/Dialogs.h"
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

    const std::optional<platform::PrinterChoice> printer = platform::RunPrinterSetupDialog();
    if (!printer)
        return;

    // The device-independent form of the picture that goes to the printer.
    const QImage page = picture.convertToFormat(QImage::Format_RGB32);
    if (page.isNull()) {
        platform::ShowMessage(QStringLiteral("Print: Malloc Error"));
        return;
    }
    platform::PrintImage(page, platform::PrintPictureRect(picture.size(), *printer));
}
