// The rows of a notes line longer than a piece, wrapped at the panel's
// width, against a plain editor of the same size holding the line in one
// block: every character near a piece's edge on the same row at the same
// x, the same number of rows, the same picture, and clicks, Up, Down,
// Home and End on and around the row an edge falls in.
#include "widgets/NotesPanel.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Named: the unity build puts this file in one unit with the other notes
// tests.
namespace notes_rows_test {
namespace {

constexpr int kPiece = static_cast<int>(notespanel::kNotesPieceChars);

// Words of `word` letters, each followed by a space, `n` characters.
QString Words(int n, int word)
{
    QString line(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        line[i] = i % (word + 1) == word ? QChar(u' ') : QChar(u'a' + i / (word + 1) % 26);
    return line;
}

struct LineCase {
    const char* name;
    QString line;
};

// The edges of the lines fall mid-word, before a space, right after a
// space, between characters of two units; one line has three pieces.
std::vector<LineCase> Lines()
{
    std::vector<LineCase> lines;
    lines.push_back({"edge mid-word, three pieces", Words(140000, 8)});
    QString atSpace = Words(70000, 6);
    atSpace[kPiece] = u' ';
    atSpace[kPiece - 1] = u'q';
    lines.push_back({"edge before a space", atSpace});
    QString afterSpace = Words(70000, 6);
    afterSpace[kPiece - 1] = u' ';
    afterSpace[kPiece] = u'q';
    lines.push_back({"edge after a space", afterSpace});
    QString pairs = Words(70000, 5);
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");  // two units
    for (const int at : {kPiece - 3, kPiece + 1}) {
        pairs[at] = face[0];
        pairs[at + 1] = face[1];
    }
    lines.push_back({"characters of two units either side of the edge", pairs});
    return lines;
}

struct Size {
    int width;
    int height;
};

const Size kSizes[] = {{1280, 720}, {613, 400}, {347, 300}};

// The plain offsets where a piece's edge falls in `line`.
std::vector<int> EdgesOf(const QString& line)
{
    std::vector<int> edges;
    for (int at = 0; line.size() - at > kPiece;) {
        at += kPiece - (line[at + kPiece - 1].isHighSurrogate() ? 1 : 0);
        edges.push_back(at);
    }
    return edges;
}

// A panel and a plain editor of one size showing the same line, wrapped.
class Pair {
public:
    Pair(const QString& line, Size size) : edges_(EdgesOf(line))
    {
        for (QPlainTextEdit* e : {static_cast<QPlainTextEdit*>(&panel_), &plain_}) {
            e->resize(size.width, size.height);
            e->setLineWrapMode(QPlainTextEdit::WidgetWidth);
            e->show();
        }
        plain_.setPlainText(line);
        notespanel::ShowLines(panel_, {line});
        // Every block laid out, so that both count all their rows.
        for (QPlainTextEdit* e : {static_cast<QPlainTextEdit*>(&panel_), &plain_}) {
            for (QTextBlock b = e->document()->begin(); b.isValid(); b = b.next())
                e->document()->documentLayout()->blockBoundingRect(b);
        }
        QCoreApplication::processEvents();
    }

    notespanel::NotesEdit& Panel() { return panel_; }
    QPlainTextEdit& Plain() { return plain_; }

    // The panel position of plain offset `at` (the later piece's start at
    // an edge): a position between every two pieces.
    int PanelPosition(int at) const
    {
        int position = at;
        for (const int edge : edges_)
            position += edge <= at ? 1 : 0;
        return position;
    }
    // The plain offset of panel position `position`.
    int Offset(int position) const
    {
        const QTextBlock b = panel_.document()->findBlock(position);
        return position - b.blockNumber();
    }

    // Both scrolled to show the row of plain offset `at` as their fourth.
    void ShowRow(int at)
    {
        QTextCursor cursor(plain_.document());
        cursor.setPosition(at);
        const int row =
            cursor.block().layout()->lineForTextPosition(at).lineNumber();
        for (QPlainTextEdit* e : {static_cast<QPlainTextEdit*>(&panel_), &plain_})
            e->verticalScrollBar()->setValue(row - 3);
        QCoreApplication::processEvents();
    }

    QRect PanelRect(int at)
    {
        QTextCursor c(panel_.document());
        c.setPosition(PanelPosition(at));
        return panel_.cursorRect(c);
    }
    QRect PlainRect(int at)
    {
        QTextCursor c(plain_.document());
        c.setPosition(at);
        return plain_.cursorRect(c);
    }

private:
    std::vector<int> edges_;
    notespanel::NotesEdit panel_;
    QPlainTextEdit plain_;
};

std::string Name(const LineCase& line, Size size)
{
    return std::string(line.name) + " at " + std::to_string(size.width) + "x" +
           std::to_string(size.height);
}

TEST(NotesRows, AsAPlainEditorLaysTheLineOut)
{
    for (const LineCase& line : Lines()) {
        for (const Size size : kSizes) {
            SCOPED_TRACE(Name(line, size));
            Pair pair(line.line, size);
            // Every row counted once: the scroll bars go as far.
            EXPECT_EQ(pair.Panel().document()->lineCount(), pair.Plain().document()->lineCount());
            EXPECT_EQ(pair.Panel().verticalScrollBar()->maximum(),
                      pair.Plain().verticalScrollBar()->maximum());
            for (const int edge : EdgesOf(line.line)) {
                pair.ShowRow(edge);
                for (int at = edge - 60; at <= edge + 60; ++at) {
                    if (at > 0 && line.line[at - 1].isHighSurrogate())
                        continue;
                    ASSERT_EQ(pair.PanelRect(at), pair.PlainRect(at))
                        << "offset " << at << " (edge " << edge << ")";
                }
                // The same picture: the rows' text and a selection over
                // the edge.
                for (const bool selected : {false, true}) {
                    if (selected) {
                        QTextCursor p(pair.Panel().document());
                        p.setPosition(pair.PanelPosition(edge - 25));
                        p.setPosition(pair.PanelPosition(edge + 25), QTextCursor::KeepAnchor);
                        pair.Panel().setTextCursor(p);
                        QTextCursor q(pair.Plain().document());
                        q.setPosition(edge - 25);
                        q.setPosition(edge + 25, QTextCursor::KeepAnchor);
                        pair.Plain().setTextCursor(q);
                        pair.ShowRow(edge);
                    }
                    const QImage panel = pair.Panel().viewport()->grab().toImage();
                    const QImage plain = pair.Plain().viewport()->grab().toImage();
                    EXPECT_TRUE(panel == plain)
                        << "the panel shows other pixels than the plain editor"
                        << (selected ? " (a selection over the edge)" : "");
                }
            }
        }
    }
}

// A click on the row an edge falls in, left and right of the edge, and
// Up, Down, Home and End to, from and on it, in both editors.
TEST(NotesRows, KeysAndClicksAsInAPlainEditor)
{
    const struct {
        const char* name;
        Qt::Key key;
    } keys[] = {{"Up", Qt::Key_Up}, {"Down", Qt::Key_Down}, {"Home", Qt::Key_Home},
                {"End", Qt::Key_End}};
    for (const LineCase& line : Lines()) {
        for (const Size size : kSizes) {
            SCOPED_TRACE(Name(line, size));
            Pair pair(line.line, size);
            for (const int edge : EdgesOf(line.line)) {
                pair.ShowRow(edge);
                const int row = pair.PlainRect(edge).height();
                for (const int step : {-9, -2, 3, 11}) {
                    // On the edge's row, and the rows above and below it.
                    for (const int dy : {-row, 0, row}) {
                        const int at = edge + step;
                        if (line.line[at - 1].isHighSurrogate())
                            continue;
                        const QRect shown = pair.PlainRect(at);
                        const QPoint point(shown.x() + 1, shown.center().y() + dy);
                        QTest::mouseClick(pair.Plain().viewport(), Qt::LeftButton,
                                          Qt::NoModifier, point);
                        QTest::mouseClick(pair.Panel().viewport(), Qt::LeftButton,
                                          Qt::NoModifier, point);
                        const int clicked = pair.Plain().textCursor().position();
                        ASSERT_EQ(pair.Offset(pair.Panel().textCursor().position()), clicked)
                            << "a click at " << at << " and " << dy << " px";
                        for (const auto& k : keys) {
                            for (const auto modifier : {Qt::NoModifier, Qt::ShiftModifier}) {
                                pair.ShowRow(edge);
                                QTest::mouseClick(pair.Plain().viewport(), Qt::LeftButton,
                                                  Qt::NoModifier, point);
                                QTest::mouseClick(pair.Panel().viewport(), Qt::LeftButton,
                                                  Qt::NoModifier, point);
                                QTest::keyClick(&pair.Plain(), k.key, modifier);
                                QTest::keyClick(&pair.Panel(), k.key, modifier);
                                // Twice: the second keeps the first's x.
                                QTest::keyClick(&pair.Plain(), k.key, modifier);
                                QTest::keyClick(&pair.Panel(), k.key, modifier);
                                const QTextCursor plain = pair.Plain().textCursor();
                                const QTextCursor panel = pair.Panel().textCursor();
                                EXPECT_EQ(pair.Offset(panel.position()), plain.position())
                                    << k.name << " twice from " << clicked
                                    << (modifier == Qt::ShiftModifier ? " with Shift" : "");
                                EXPECT_EQ(pair.Offset(panel.anchor()), plain.anchor())
                                    << k.name << " twice from " << clicked;
                            }
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace notes_rows_test
