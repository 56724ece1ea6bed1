#include "platform/Printing.h"

#include "platform/Dialogs.h"

#include <QApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <stdexcept>

namespace platform {

namespace {

PrintResponder* g_printResponder = nullptr;

QtPrintResponder& QtPrinterResponder()
{
    static QtPrintResponder r;
    return r;
}

}  // namespace

QPrinter& QtPrintResponder::Printer()
{
    // Made on first use and kept until the program ends: the printer must
    // not be torn down after the application object is gone.
    if (!printer_)
        printer_ = new QPrinter(QPrinter::HighResolution);
    return *printer_;
}

std::optional<PrinterChoice> QtPrintResponder::SetUpPrinter()
{
    QPrintDialog dialog(&Printer(), QApplication::activeWindow());
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return PrinterChoiceOf(Printer());
}

void QtPrintResponder::PrintImage(const QImage& image, const QRect& target)
{
    PrintImageOn(Printer(), image, target);
}

PrinterChoice PrinterChoiceOf(const QPrinter& printer)
{
    // The margins are the page's whether the printer draws from the paper's
    // corner or from the margins.
    const QPageLayout layout = printer.pageLayout();
    const int resolution = printer.resolution();
    const QRect page = layout.fullRectPixels(resolution);
    return PrinterChoice{printer.logicalDpiX(), printer.logicalDpiY(),
                         page.marginsRemoved(layout.marginsPixels(resolution))};
}

void PrintImageOn(QPrinter& printer, const QImage& image, const QRect& target)
{
    // Positions are taken from the page's corner, not from its margins.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("The printer could not start the print job.");
    painter.drawImage(target, image);
    if (!painter.end())
        throw std::runtime_error("The printer could not finish the print job.");
}

std::optional<PrinterChoice> ScriptedPrintResponder::SetUpPrinter()
{
    ++setupDialogs;
    if (setups.empty())
        return std::nullopt;
    const std::optional<PrinterChoice> answer = setups.front();
    setups.pop_front();
    if (answer)
        chosen_ = *answer;
    return answer;
}

void ScriptedPrintResponder::PrintImage(const QImage& image, const QRect& target)
{
    printed.push_back(Printed{image, target, chosen_});
}

PrintResponder* SetPrintResponder(PrintResponder* responder)
{
    PrintResponder* previous = g_printResponder;
    g_printResponder = responder;
    return previous;
}

PrintResponder& CurrentPrintResponder()
{
    return g_printResponder ? *g_printResponder : QtPrinterResponder();
}

QRect PrintPictureRect(const QSize& pictureSize, const PrinterChoice& printer)
{
    constexpr double kScreenDpi = 96.0;
    constexpr double kMarginInches = 0.18;
    const int left = static_cast<int>(printer.dpiX * kMarginInches);
    const int top = static_cast<int>(printer.dpiY * kMarginInches);
    const int width = static_cast<int>(pictureSize.width() / kScreenDpi * printer.dpiX);
    const int height = static_cast<int>(pictureSize.height() / kScreenDpi * printer.dpiY);
    return QRect(left, top, width, height);
}

QRect FitPictureRect(const QSize& pictureSize, const PrinterChoice& printer)
{
    const QRect natural = PrintPictureRect(pictureSize, printer);
    const QRect& printable = printer.printable;
    if (printable.isEmpty() || natural.isEmpty())
        return natural;
    // The margins, where the page leaves room for them.
    QRect room = printable.adjusted(natural.left(), natural.top(), -natural.left(), -natural.top());
    if (room.isEmpty())
        room = printable;
    // The largest size of the picture's shape within the room, never larger
    // than the screen size.
    QSize size = natural.size();
    if (size.width() > room.width() || size.height() > room.height())
        size.scale(room.size(), Qt::KeepAspectRatio);
    return QRect(room.topLeft(), size);
}

void PrintWindowPicture(const QImage& picture)
{
    const std::optional<PrinterChoice> printer = RunPrinterSetupDialog();
    if (!printer)
        return;
    const QImage page = picture.convertToFormat(QImage::Format_RGB32);
    if (page.isNull()) {
        ShowMessage(QStringLiteral("Print: Malloc Error"));
        return;
    }
    // The picture's size on the screen, whatever the screen's pixel ratio.
    const QSize size = picture.deviceIndependentSize().toSize();
    PrintImage(page, FitPictureRect(size, *printer));
}

std::optional<PrinterChoice> RunPrinterSetupDialog()
{
    return CurrentPrintResponder().SetUpPrinter();
}

void PrintImage(const QImage& image, const QRect& target)
{
    CurrentPrintResponder().PrintImage(image, target);
}

}  // namespace platform
