#include "tools/UserGuide.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace guide {

namespace {

constexpr int kResolution = 300;  // dots per inch of the PDF's page device
constexpr qreal kMarginMm = 20.0;
constexpr int kBodyPointSize = 10;

// Tables as a light grid across the text width, with room around the
// cells' text.
void FormatTables(QTextFrame* frame)
{
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child)) {
            QTextTableFormat format = table->format();
            format.setBorderCollapse(true);
            format.setBorder(0.5);
            format.setBorderBrush(QColor(0x80, 0x80, 0x80));
            format.setCellPadding(3);
            format.setCellSpacing(0);
            format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
            table->setFormat(format);
        }
        FormatTables(child);
    }
}

}  // namespace

std::unique_ptr<QTextDocument> GuideDocument(const QString& markdown)
{
    auto document = std::make_unique<QTextDocument>();
    QFont body(QStringLiteral("DejaVu Sans"));
    body.setStyleHint(QFont::SansSerif);
    body.setPointSize(kBodyPointSize);
    document->setDefaultFont(body);
    document->setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
    FormatTables(document->rootFrame());
    return document;
}

QStringList SectionTitles(const QTextDocument& document)
{
    QStringList titles;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        const int level = b.blockFormat().headingLevel();
        if (level == 1 || level == 2)
            titles << b.text().trimmed();
    }
    return titles;
}

QString WriteGuidePdf(const QString& markdown, const QString& pdfPath)
{
    const std::unique_ptr<QTextDocument> document = GuideDocument(markdown);
    if (SectionTitles(*document).isEmpty())
        return QStringLiteral("The guide's text has no heading.");

    // The printer writes into a file of its own name; a failed print leaves
    // any earlier guide as it was.
    const QString partial = pdfPath + QStringLiteral(".part");
    QFile::remove(partial);
    {
        QPdfWriter writer(partial);
        writer.setResolution(kResolution);
        writer.setTitle(QStringLiteral("VELMOR User Guide"));
        writer.setCreator(QStringLiteral("VELMOR"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                         QPageLayout::Millimeter));
        // Not paginated itself, the document is laid out on the writer's
        // page and each page gets its number at the foot.
        document->print(&writer);
    }
    QFile written(partial);
    if (!written.exists() || written.size() == 0) {
        QFile::remove(partial);
        return QStringLiteral("Cannot write \"%1\".").arg(pdfPath);
    }
    QFile::remove(pdfPath);
    if (!written.rename(pdfPath)) {
        QFile::remove(partial);
        return QStringLiteral("Cannot write \"%1\".").arg(pdfPath);
    }
    return QString();
}

int PdfPageCount(const QByteArray& pdf)
{
    if (!pdf.startsWith("%PDF-"))
        return 0;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    int count = 0;
    auto it = page.globalMatch(QString::fromLatin1(pdf));
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

}  // namespace guide
