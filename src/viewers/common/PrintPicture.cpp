/*
 * Turns a window picture into one printed page, laid out by its size on the screen.
 */
#include "viewers/common/PrintPicture.h"

#include "platform/Dialogs.h"
#include "platform/Printing.h"

#include <QImage>

void PrintWindowPicture(const QImage& picture)
{
    const std::optional<platform::PrinterChoice> printer = platform::RunPrinterSetupDialog();
    if (!printer)
        return;
    // A picture that is null to begin with converts to a null page too, so it ends in the same
    // box.
    const QImage page = picture.convertToFormat(QImage::Format_RGB32);
    if (page.isNull()) {
        platform::ShowMessage(QStringLiteral("Print: Malloc Error"));
        return;
    }
    // The picture's size on the screen, whatever the screen's pixel ratio.
    const QSize size = picture.deviceIndependentSize().toSize();
    platform::PrintImage(page, platform::FitPictureRect(size, *printer));
}
