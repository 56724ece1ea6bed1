// Copy Workspace and Print: the picture of the workspace as it is on the
// screen, to the clipboard or onto a printed page at its screen size.
#include "app/TForm_Main.h"

#include "app/WorkspaceCommon.h"
#include "platform/Dialogs.h"
#include "platform/Printing.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

namespace {

// The picture is taken as shown on a screen of 96 pixels per inch.
constexpr double kScreenDpi = 96.0;
// The margin of the print, in inches.
constexpr double kPrintMargin = 0.18;

}  // namespace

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

    const int left = static_cast<int>(printer->dpiX * kPrintMargin);
    const int top = static_cast<int>(printer->dpiY * kPrintMargin);
    const int right = static_cast<int>(picture.width() / kScreenDpi * printer->dpiX) + left;
    const int bottom = static_cast<int>(picture.height() / kScreenDpi * printer->dpiY) + top;

    // The device-independent form of the picture that goes to the printer.
    const QImage page = picture.convertToFormat(QImage::Format_RGB32);
    if (page.isNull()) {
        platform::ShowMessage(QStringLiteral("Print: Malloc Error"));
        return;
    }
    platform::PrintImage(page, QRect(left, top, right - left, bottom - top));
}
