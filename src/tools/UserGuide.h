// The user guide as a PDF: the guide's Markdown text laid out as a rich-text
// document and printed page by page onto A4 through Qt's PDF printer. Used
// at build time by the program velmor_guide_pdf (tools/main.cpp), which puts
// "VELMOR User Guide.pdf" beside velmor.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QTextDocument;

namespace guide {

// The guide's text (CommonMark with tables) as a document in the guide's
// body font, not yet paginated.
std::unique_ptr<QTextDocument> GuideDocument(const QString& markdown);

// The titles of the document's headings of levels 1 and 2, in order.
QStringList SectionTitles(const QTextDocument& document);

// Prints `markdown` as the guide to the PDF file `pdfPath` (A4, 20 mm
// margins, page numbers at the foot), replacing any file there. Returns an
// empty string on success, else the reason: a text without a heading, or a
// file that cannot be written.
QString WriteGuidePdf(const QString& markdown, const QString& pdfPath);

// The number of pages of a PDF file's bytes: its page objects ("/Type
// /Page", not the "/Pages" tree). 0 for bytes that are no PDF.
int PdfPageCount(const QByteArray& pdf);

}  // namespace guide
