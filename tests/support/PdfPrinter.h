// A printer for print tests: the set-up dialog answers with an A4 page of a
// PDF printer in the orientation asked for, and every page goes into a PDF
// file through the same calls the Qt responder makes, so a test sees where a
// picture lands on a real page and that the page is written.
#pragma once

#include "platform/Printing.h"

#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QRect>
#include <QString>

#include <vector>

namespace testsupport {

class PdfPrinter : public platform::PrintResponder {
public:
    PdfPrinter(const QString& path, QPageLayout::Orientation orientation) : path_(path)
    {
        printer_.setOutputFormat(QPrinter::PdfFormat);
        printer_.setOutputFileName(path);
        printer_.setPageSize(QPageSize(QPageSize::A4));
        printer_.setPageOrientation(orientation);
        // Margins as a real printer has them: the page's edge is not
        // printable.
        printer_.setPageMargins(QMarginsF(6.35, 6.35, 6.35, 6.35), QPageLayout::Millimeter);
        choice = platform::PrinterChoiceOf(printer_);
    }

    std::optional<platform::PrinterChoice> SetUpPrinter() override { return choice; }
    void PrintImage(const QImage& image, const QRect& target) override
    {
        images.push_back(image);
        targets.push_back(target);
        platform::PrintImageOn(printer_, image, target);
    }

    // The whole sheet, in printer dots.
    QRect Paper() const { return printer_.pageLayout().fullRectPixels(printer_.resolution()); }
    // Whether the PDF file was written.
    bool Written() const
    {
        QFile f(path_);
        return f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-";
    }

    platform::PrinterChoice choice;
    std::vector<QImage> images;
    std::vector<QRect> targets;

private:
    QString path_;
    QPrinter printer_{QPrinter::HighResolution};
};

}  // namespace testsupport
