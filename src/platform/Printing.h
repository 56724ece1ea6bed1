// Printing of pictures for all programs of the suite: the printer set-up
// dialog and the print of one image onto a page.
//
// Both go through one replaceable responder, as the message boxes do. The
// default responder shows Qt's print dialog and prints on the printer chosen
// there; a test installs a ScriptedPrintResponder to answer the set-up dialog
// and to see what would have been printed.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include <deque>
#include <optional>
#include <vector>

class QPrinter;

namespace platform {

// The printer chosen in the set-up dialog: its resolution in pixels per inch
// and the printable area of the page chosen, in printer dots from the
// paper's top-left corner (empty when the printer does not say).
struct PrinterChoice {
    int dpiX = 0;
    int dpiY = 0;
    QRect printable;
};

class PrintResponder {
public:
    virtual ~PrintResponder() = default;
    // Shows the printer set-up dialog; the chosen printer, or nothing when
    // the dialog was cancelled.
    virtual std::optional<PrinterChoice> SetUpPrinter() = 0;
    // Prints one page on the printer chosen last: `image` stretched onto
    // `target` (printer pixels, from the page's top-left corner). A printer
    // that cannot print throws std::runtime_error with the reason.
    virtual void PrintImage(const QImage& image, const QRect& target) = 0;
};

// Qt's print dialog and printer.
class QtPrintResponder : public PrintResponder {
public:
    std::optional<PrinterChoice> SetUpPrinter() override;
    void PrintImage(const QImage& image, const QRect& target) override;

private:
    // The printer keeps the set-up dialog's choice between prints.
    QPrinter& Printer();
    QPrinter* printer_ = nullptr;
};

// Scripted answers for tests. A set-up dialog with no queued answer is
// cancelled. Every dialog shown and every page printed is recorded.
class ScriptedPrintResponder : public PrintResponder {
public:
    struct Printed {
        QImage image;
        QRect target;
        PrinterChoice printer;  // the printer chosen last when the page was printed
    };

    void QueuePrinter(int dpiX, int dpiY) { setups.push_back(PrinterChoice{dpiX, dpiY, QRect()}); }
    void QueuePrinter(const PrinterChoice& choice) { setups.push_back(choice); }
    void QueueCancel() { setups.push_back(std::nullopt); }

    std::optional<PrinterChoice> SetUpPrinter() override;
    void PrintImage(const QImage& image, const QRect& target) override;

    int setupDialogs = 0;
    std::vector<Printed> printed;
    std::deque<std::optional<PrinterChoice>> setups;

private:
    PrinterChoice chosen_;
};

// Installs a responder (nullptr restores the Qt one); returns the previous.
PrintResponder* SetPrintResponder(PrintResponder* responder);
PrintResponder& CurrentPrintResponder();

// Installs a responder for the lifetime of the guard.
class ScopedPrintResponder {
public:
    explicit ScopedPrintResponder(PrintResponder& r) : previous_(SetPrintResponder(&r)) {}
    ~ScopedPrintResponder() { SetPrintResponder(previous_); }
    ScopedPrintResponder(const ScopedPrintResponder&) = delete;
    ScopedPrintResponder& operator=(const ScopedPrintResponder&) = delete;

private:
    PrintResponder* previous_;
};

// Where a window's picture of `pictureSize` screen pixels goes on a page of
// `printer`: 0.18 inch from the left and the top of the printable area, one
// screen pixel taken as 1/96 inch whatever the screen has, margins and size
// each truncated to whole printer dots. Nothing is fitted to the page.
QRect PrintPictureRect(const QSize& pictureSize, const PrinterChoice& printer);

// Where a viewer window's picture of `pictureSize` screen pixels goes on the
// page chosen: at its screen size (one pixel a 1/96 inch) 0.18 inch from
// the left and the top of the printable area, made smaller, with its aspect
// ratio kept, where it would pass the printable area less a margin of 0.18
// inch on the right and at the bottom. The result always lies inside the
// printable area. Without a printable area, as PrintPictureRect.
QRect FitPictureRect(const QSize& pictureSize, const PrinterChoice& printer);

// The Print command of the windows that print what they show: the printer
// set-up dialog, then `picture` on one page where FitPictureRect puts it: at
// its screen size where that fits, smaller where it would pass the printable
// area. Cancel prints nothing; a picture that cannot be made ready for the
// printer shows "Print: Malloc Error" and prints nothing.
void PrintWindowPicture(const QImage& picture);

// What the set-up dialog gives for `printer`: its resolution and the
// printable area of its page (the page less its margins).
PrinterChoice PrinterChoiceOf(const QPrinter& printer);
// One page on `printer` with `image` stretched onto `target` (printer dots
// from the paper's top-left corner). Throws std::runtime_error when the
// printer cannot print.
void PrintImageOn(QPrinter& printer, const QImage& image, const QRect& target);

// The printer set-up dialog through the current responder.
std::optional<PrinterChoice> RunPrinterSetupDialog();
// One page with `image` stretched onto `target` through the current responder.
void PrintImage(const QImage& image, const QRect& target);

}  // namespace platform
