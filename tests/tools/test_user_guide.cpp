// The user guide's printing and the guide the build puts beside velmor.
#include "tools/UserGuide.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty bytes, just like an empty one, so the tests that
// need content check for it before going on.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The heading comes first because WriteGuidePdf refuses a text without one. The blank line after
// each sentence makes it a Markdown paragraph of its own; a count of 0 leaves the heading alone.
QString Paragraphs(int count)
{
    QString text = QStringLiteral("# Long\n\n");
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("Paragraph %1 of the long guide.\n\n").arg(i);
    return text;
}

TEST(UserGuide, SectionTitlesAreTheHeadingsOfLevelsOneAndTwoInOrder)
{
    struct Case {
        const char* name;
        const char* markdown;
        QStringList titles;
    };
    const Case cases[] = {
        {"one heading", "# Guide\n\nText.", {"Guide"}},
        {"levels 1 and 2", "# A\n\n## B\n\ntext\n\n# C\n", {"A", "B", "C"}},
        {"level 3 left out", "# A\n\n### Detail\n\n## B\n", {"A", "B"}},
        {"emphasis dropped", "## The **Setup** page\n", {"The Setup page"}},
        {"no heading", "Just a paragraph.\n\n- and a list", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto document = guide::GuideDocument(QString::fromUtf8(c.markdown));
        // Titles are compared as plain text and as a whole list, so a missing, extra or reordered
        // heading fails as well as a wrong one.
        EXPECT_EQ(guide::SectionTitles(*document), c.titles);
    }
}

TEST(UserGuide, PageCountCountsThePageObjectsOfAPdf)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        int pages;
    };
    // The name after /Type must be exactly /Page: /Pages and /PageLabel begin the same way but are
    // no pages. "two pages" therefore holds three /Type entries and counts 2, with or without a
    // space before /Page. Without the %PDF- header nothing counts.
    const Case cases[] = {
        {"no pdf", "/Type /Page\n/Type /Page\n", 0},
        {"tree only", "%PDF-1.4\n<< /Type /Pages /Count 0 >>\n", 0},
        {"two pages",
         "%PDF-1.4\n<< /Type /Pages >>\n<< /Type /Page\n>>\n<</Type/Page/Parent 3 0 R>>", 2},
        {"other types", "%PDF-1.4\n/Type /PageLabel\n/Type /Page /Contents\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(guide::PdfPageCount(c.bytes), c.pages);
    }
}

TEST(UserGuide, TextIsPrintedOnAsManyA4PagesAsItNeeds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        QString markdown;
        // A range, not one figure, because the line height depends on the fonts installed: 300
        // paragraphs at about 60 a page make 5 pages, and 3 to 8 pass.
        int minPages;
        int maxPages;
    };
    const Case cases[] = {
        {"one paragraph", QStringLiteral("# Short\n\nOne paragraph."), 1, 1},
        // About 60 paragraphs fit on a page of 10-point text.
        {"300 paragraphs", Paragraphs(300), 3, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString pdf = dir.filePath(QString::fromUtf8(c.name) + ".pdf");
        // An empty string means success; otherwise the result is the reason, which the failure
        // message then shows.
        ASSERT_EQ(guide::WriteGuidePdf(c.markdown, pdf), QString());
        const QByteArray bytes = ReadAll(pdf);
        EXPECT_TRUE(bytes.startsWith("%PDF-"));
        // The end marker shows that the file was written to its end; trimming allows for a line
        // break after it.
        EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
        // A4 in points.
        EXPECT_TRUE(bytes.contains("/MediaBox [0 0 595.000000 842.000000]"));
        const int pages = guide::PdfPageCount(bytes);
        EXPECT_GE(pages, c.minPages);
        EXPECT_LE(pages, c.maxPages);
        EXPECT_FALSE(QFileInfo::exists(pdf + ".part"));
    }
}

TEST(UserGuide, FailedPrintNamesItsReasonAndKeepsTheEarlierGuide)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath("guide.pdf");
    {
        // The inner block closes the file, so its bytes are on disk before the print is tried.
        QFile earlier(pdf);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier guide");
    }
    EXPECT_EQ(guide::WriteGuidePdf(QStringLiteral("No heading here."), pdf),
              QStringLiteral("The guide's text has no heading."));
    EXPECT_EQ(ReadAll(pdf), QByteArray("earlier guide"));

    // The text has a heading this time, so the print gets as far as the file, whose folder does
    // not exist.
    const QString nowhere = dir.filePath("missing/guide.pdf");
    EXPECT_EQ(guide::WriteGuidePdf(QStringLiteral("# Guide\n"), nowhere),
              QStringLiteral("Cannot write \"%1\".").arg(nowhere));
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}

// The guide that the build printed beside velmor from docs/user-guide.md.
TEST(UserGuide, BuiltGuideIsBesideTheProgramAndCoversTheSession)
{
    const QString built =
        QDir(QStringLiteral(VELMOR_PROGRAM_DIR)).filePath(QStringLiteral("VELMOR User Guide.pdf"));
    const QByteArray bytes = ReadAll(built);
    // A guide that was not built reads as empty and stops the test here, with the path looked for.
    ASSERT_TRUE(bytes.startsWith("%PDF-")) << built.toStdString();
    const int pages = guide::PdfPageCount(bytes);
    EXPECT_GE(pages, 3);
    EXPECT_LE(pages, 10);

    const QByteArray source = ReadAll(QStringLiteral(VELMOR_USER_GUIDE_SOURCE));
    ASSERT_FALSE(source.isEmpty());
    const auto document = guide::GuideDocument(QString::fromUtf8(source));
    // Adding, renaming or moving a heading of level 1 or 2 in the guide's source needs the same
    // change here; deeper headings do not.
    EXPECT_EQ(guide::SectionTitles(*document),
              QStringList({"VELMOR User Guide", "Getting started", "Drawing or importing a model",
                           "The Setup page", "Running a simulation", "Results", "The three viewers",
                           "Help"}));
    // The guide names the commands by the captions the program shows.
    const QString text = document->toPlainText();
    // The captions are sought in the text without its markup, so emphasis around one does not hide
    // it; case and dots must match.
    for (const char* caption :
         {"Source / Load / TL", "Add Source", "Run ALL", "Import Wires", "NEC Format...",
          "Plot Far-Field Pattern", "Preferences...", "User Guide"}) {
        SCOPED_TRACE(caption);
        EXPECT_TRUE(text.contains(QString::fromUtf8(caption)));
    }

    // The built file is the print of today's text.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fresh = dir.filePath("fresh.pdf");
    ASSERT_EQ(guide::WriteGuidePdf(QString::fromUtf8(source), fresh), QString());
    // Only the page counts are compared, as a PDF also records when it was made and two prints of
    // one text differ in their bytes.
    EXPECT_EQ(guide::PdfPageCount(ReadAll(fresh)), pages);
}

}  // namespace
