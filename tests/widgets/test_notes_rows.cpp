// The rows of a notes line longer than a piece, wrapped at the panel's
// width, against a plain editor of the same size holding the line in one
// block: every character near a piece's edge on the same row at the same
// x, the same number of rows, the same picture, and clicks, Up, Down,
// Home and End on and around the row an edge falls in.
#include "widgets/NotesPanel.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QImage>
#include <QMimeData>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <tuple>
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

// A word wider than any row of the editor (a hash, base64: no place to
// break a row for hundreds of characters), `n` characters of `alphabet`.
QString LongWord(int n, QStringView alphabet, unsigned salt)
{
    std::mt19937 random(salt);
    std::uniform_int_distribution<qsizetype> pick(0, alphabet.size() - 1);
    QString word(n, Qt::Uninitialized);
    for (QChar& c : word)
        c = alphabet[pick(random)];
    return word;
}

const QString kHex = QStringLiteral("0123456789abcdef");
const QString kBase64 =
    QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");

// Lines whose edges fall in a word wider than a row: a plain editor starts
// a row with the word (after the words before it on its row) and breaks
// it anywhere, where the row is full; the piece's edge is no row's end.
std::vector<LineCase> LongWordLines()
{
    std::vector<LineCase> lines;
    const auto over = [](int before, int n, const QString& alphabet, unsigned salt) {
        QString line = Words(70000, 6);
        line.replace(kPiece - before, n, LongWord(n, alphabet, salt));
        return line;
    };
    lines.push_back({"a hash from some rows before the edge", over(700, 1300, kHex, 1)});
    lines.push_back({"a hash from the edge's row", over(9, 600, kHex, 2)});
    lines.push_back({"base64 from just before the edge", over(2, 900, kBase64, 3)});
    lines.push_back({"a hash ending just past the edge", over(500, 503, kHex, 4)});
    lines.push_back({"a hash from the edge", over(0, 700, kHex, 5)});
    lines.push_back({"a line of one word, three pieces", LongWord(140000, kBase64, 6)});
    return lines;
}

// Lines whose edges fall where Qt's layout ends rows otherwise than the
// line-break rules tell: after a space between two digits (where the rules
// find no place, Qt ends a word at every space), not after the spaces a
// row starts with (Qt takes them with the row's first word), and after the
// spaces a piece starts with where the word after them does not fit on
// the row (they hang past its end). Each word after the place is wider
// than any row, so that it never fits there.
std::vector<LineCase> SpaceLines()
{
    std::vector<LineCase> lines;
    const auto put = [](int before, const QString& text) {
        QString line = Words(70000, 6);
        line.replace(kPiece - before, text.size(), text);
        return line;
    };
    lines.push_back({"a hash after a space between digits",
                     put(12, QStringLiteral("xy ab0 7") + LongWord(600, kHex, 7))});
    lines.push_back(
        {"spaces starting a row before a hash",
         put(12, QString(QChar::LineSeparator) + QStringLiteral("  ") + LongWord(600, kHex, 8))});
    lines.push_back({"a piece starting with a space before a hash",
                     put(0, QStringLiteral(" ") + LongWord(600, kHex, 9))});
    lines.push_back({"a piece starting with spaces before base64",
                     put(0, QStringLiteral("   ") + LongWord(600, kBase64, 10))});
    return lines;
}

struct Size {
    int width;
    int height;
};

// The main window's size, and widths at which an edge's word fits at the
// row's end only when the piece before gives it a row of its own.
const Size kSizes[] = {{1280, 720}, {853, 400}, {664, 300}, {321, 300}};

// Gives `panel` and `plain` one size, wraps them at their width and shows
// them.
void ShowWrappedAlike(QPlainTextEdit& panel, QPlainTextEdit& plain, Size size)
{
    for (QPlainTextEdit* e : {&panel, &plain}) {
        e->resize(size.width, size.height);
        e->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        e->show();
    }
}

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

// A panel and a plain editor of one size showing the same lines, wrapped.
class Pair {
public:
    Pair(const QStringList& lines, Size size)
    {
        int start = 0;
        for (const QString& line : lines) {
            for (const int edge : EdgesOf(line))
                edges_.push_back(start + edge);
            start += static_cast<int>(line.size()) + 1;
        }
        ShowWrappedAlike(panel_, plain_, size);
        plain_.setPlainText(lines.join(u'\n'));
        notespanel::ShowLines(panel_, lines);
        // Every block laid out at the width the view settles at (a scroll
        // bar shown narrows it), so that both count all their rows.
        for (int pass = 0; pass < 2; ++pass) {
            QCoreApplication::processEvents();
            for (QPlainTextEdit* e : {static_cast<QPlainTextEdit*>(&panel_), &plain_}) {
                for (QTextBlock b = e->document()->begin(); b.isValid(); b = b.next())
                    e->document()->documentLayout()->blockBoundingRect(b);
            }
        }
    }

    // The plain offsets of the pieces' edges.
    const std::vector<int>& Edges() const { return edges_; }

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
        int offset = position;
        for (std::size_t i = 0; i < edges_.size(); ++i)
            offset -= edges_[i] + static_cast<int>(i) + 1 <= position ? 1 : 0;
        return offset;
    }

    // Both scrolled to show the row of plain offset `at` as their row
    // `shown` from the top.
    void ShowRow(int at, int shown = 3)
    {
        QTextCursor cursor(plain_.document());
        cursor.setPosition(at);
        const int row =
            cursor.block().firstLineNumber() +
            cursor.block().layout()->lineForTextPosition(cursor.positionInBlock()).lineNumber();
        for (QPlainTextEdit* e : {static_cast<QPlainTextEdit*>(&panel_), &plain_})
            e->verticalScrollBar()->setValue(row - shown);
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

// The pixels in which the panel's picture differs from the plain editor's
// (`dy` pixels lower there), below the top pixels the row above may reach
// into and but for the pixel columns by the edge on its row (`edge`, the
// cursor's rectangle there), where two blocks' characters and selections
// meet at a fraction of a pixel. A glyph's edge may take a shade more or
// less where the rows' heights hold fractions of a pixel (summed within
// one block or over several): a pixel differs where a colour's part
// differs by more than that.
int Differences(const QImage& panel, const QImage& plain, int dy, const QRect& edge)
{
    const auto far = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) > 96 || std::abs(qGreen(a) - qGreen(b)) > 96 ||
               std::abs(qBlue(a) - qBlue(b)) > 96;
    };
    int count = 0;
    for (int y = 2; y < panel.height() - 2 && y + dy < plain.height(); ++y) {
        for (int x = 0; x < panel.width(); ++x) {
            const bool byEdge =
                y >= edge.top() && y <= edge.bottom() && std::abs(x - edge.x()) <= 1;
            count += !byEdge && far(panel.pixel(x, y), plain.pixel(x, y + dy)) ? 1 : 0;
        }
    }
    return count;
}

std::string Name(const LineCase& line, Size size)
{
    return std::string(line.name) + " at " + std::to_string(size.width) + "x" +
           std::to_string(size.height);
}

// The rows of `cases` as a plain editor's: their rectangles around every
// edge and the pictures, with the first `pictures` of the selections.
void CheckAsAPlainEditorLaysTheLineOut(const std::vector<LineCase>& cases, std::size_t pictures)
{
    for (const LineCase& line : cases) {
        for (const Size size : kSizes) {
            SCOPED_TRACE(Name(line, size));
            Pair pair({line.line}, size);
            // Every row counted once: the scroll bars go as far.
            EXPECT_EQ(pair.Panel().document()->lineCount(), pair.Plain().document()->lineCount());
            EXPECT_EQ(pair.Panel().verticalScrollBar()->maximum(),
                      pair.Plain().verticalScrollBar()->maximum());
            for (const int edge : pair.Edges()) {
                pair.ShowRow(edge);
                for (int at = edge - 60; at <= edge + 60; ++at) {
                    if (at > 0 && line.line[at - 1].isHighSurrogate())
                        continue;
                    ASSERT_EQ(pair.PanelRect(at), pair.PlainRect(at))
                        << "offset " << at << " (edge " << edge << ")";
                }
                // The same picture: the rows' text, and selections up to
                // the edge and over it, the edge's row mid-view and at the
                // view's top.
                const struct {
                    const char* name;
                    int from;
                    int to;
                } selections[] = {{"no selection", 0, 0},
                                  {"a selection up to the edge", -25, 0},
                                  {"a selection from the edge", 0, 25},
                                  {"a selection over the edge", -25, 25}};
                for (std::size_t i = 0; i < std::min(pictures, std::size(selections)); ++i) {
                    const auto& selection = selections[i];
                    QTextCursor p(pair.Panel().document());
                    p.setPosition(pair.PanelPosition(edge + selection.from));
                    p.setPosition(pair.PanelPosition(edge + selection.to), QTextCursor::KeepAnchor);
                    pair.Panel().setTextCursor(p);
                    QTextCursor q(pair.Plain().document());
                    q.setPosition(edge + selection.from);
                    q.setPosition(edge + selection.to, QTextCursor::KeepAnchor);
                    pair.Plain().setTextCursor(q);
                    for (const int shown : {3, 0}) {
                        pair.ShowRow(edge, shown);
                        // Qt shows a row at the view's top a pixel lower
                        // where it is not a block's first (rows overlap by
                        // the font's negative leading): the pictures are
                        // compared that far apart, below the top pixels
                        // the row above reaches into.
                        const int dy = pair.PlainRect(edge).y() - pair.PanelRect(edge).y();
                        ASSERT_LE(std::abs(dy), 1);
                        EXPECT_EQ(Differences(pair.Panel().viewport()->grab().toImage(),
                                              pair.Plain().viewport()->grab().toImage(), dy,
                                              pair.PanelRect(edge)),
                                  0)
                            << "the panel shows other pixels than the plain editor: "
                            << selection.name << ", the edge's row "
                            << (shown == 0 ? "at the top" : "mid-view");
                    }
                }
            }
        }
    }
}

TEST(NotesRows, AsAPlainEditorLaysTheLineOut) { CheckAsAPlainEditorLaysTheLineOut(Lines(), 4); }

// Lines with tabs in the later piece's part of the row the edge falls in:
// right after the edge, a few characters on, several in a row. Qt lays a
// row out measuring a tab to its stop from the row's start, which decides
// what fits on the row.
std::vector<LineCase> TabLines()
{
    std::vector<LineCase> lines;
    const auto tabbed = [](std::initializer_list<int> tabs) {
        QString line = Words(70000, 6);
        for (const int at : tabs)
            line[kPiece + at] = u'\t';
        return line;
    };
    lines.push_back({"a tab right after the edge", tabbed({0})});
    lines.push_back({"a tab a few characters after the edge", tabbed({3})});
    lines.push_back({"tabs after the edge, one after another", tabbed({2, 3, 4, 9})});
    return lines;
}

// Each character around the edges of the lines with tabs on the row a
// plain editor puts it on, at every size, and as many rows. (Qt shows a
// tab on a row after a block's first by a width of its own, not to the
// row's stop: the x's after a tab are not compared.)
TEST(NotesRowsTabs, RowsAsAPlainEditorBreaksThem)
{
    for (const LineCase& line : TabLines()) {
        for (const Size size : kSizes) {
            SCOPED_TRACE(Name(line, size));
            Pair pair({line.line}, size);
            EXPECT_EQ(pair.Panel().document()->lineCount(), pair.Plain().document()->lineCount());
            for (const int edge : pair.Edges()) {
                pair.ShowRow(edge);
                for (int at = edge - 60; at <= edge + 300; ++at)
                    ASSERT_EQ(pair.PanelRect(at).y(), pair.PlainRect(at).y())
                        << "offset " << at << " (edge " << edge << ")";
            }
        }
    }
}

// Lines whose edge's row holds a tab before the edge, characters of two
// units on the rows before (Qt then shows the tab wider or narrower than
// it laid it out), the line ending just after the edge or going on: a
// click right of where the edge's row's text ends as laid out (left of
// where it shows, too) goes to the row's end, as in a plain editor.
TEST(NotesRowsTabs, ClicksRightOfTheRowAsInAPlainEditor)
{
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
    const auto tabbed = [&face](int step, int tab, const QString& after) {
        QString line = Words(kPiece, 6);
        for (int at = kPiece - 1000; at < kPiece - 40; at += step) {
            line[at] = face[0];
            line[at + 1] = face[1];
        }
        line[kPiece - tab] = u'\t';
        return line + after;
    };
    const std::vector<LineCase> lines = {
        {"a tab six characters before the edge, a character after it", tabbed(10, 6, "a")},
        {"a tab nine characters before the edge, a character after it", tabbed(16, 9, "a")},
        {"a tab before the edge, the line going on", tabbed(22, 6, Words(3000, 6))},
    };
    for (const LineCase& line : lines) {
        for (const Size size : kSizes) {
            SCOPED_TRACE(Name(line, size));
            Pair pair({line.line}, size);
            const int edge = pair.Edges().front();
            pair.ShowRow(edge);
            const int y = pair.PlainRect(edge).center().y();
            const QTextLayout* plain = pair.Plain().document()->firstBlock().layout();
            const QTextLine row = plain->lineForTextPosition(edge);
            for (int x = static_cast<int>(std::ceil(row.x() + row.naturalTextWidth())) + 1;
                 x < pair.Plain().viewport()->width(); x += 2) {
                for (QPlainTextEdit* e :
                     {static_cast<QPlainTextEdit*>(&pair.Panel()), &pair.Plain()})
                    QTest::mouseClick(e->viewport(), Qt::LeftButton, Qt::NoModifier, {x, y});
                ASSERT_EQ(pair.Offset(pair.Panel().textCursor().position()),
                          pair.Plain().textCursor().position())
                    << "a click at x " << x;
            }
        }
    }
}

// Words of letters a ligature never joins (no "f", "i" or "l": where a
// row's first characters take fewer glyphs than characters, Qt measures
// its tabs from elsewhere), `n` characters, with tabs at the places
// `tabs` from the first piece's edge.
QString TabbedWords(int n, std::initializer_list<int> tabs)
{
    static const QString kLetters = QStringLiteral("abcdeghjkmnopqrstuvwxyz");
    QString line(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        line[i] = i % 7 == 6 ? QChar(u' ') : kLetters[i / 7 % kLetters.size()];
    for (const int at : tabs)
        line[kPiece + at] = u'\t';
    return line;
}

// Such words with characters of two units `before` characters before the
// first piece's edge and a tab `tab` characters after it.
QString TwoUnitsBefore(std::initializer_list<int> before, int tab)
{
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
    QString line = TabbedWords(70000, {tab});
    for (const int at : before)
        line.replace(kPiece - at, 2, face);
    return line;
}

// Each place of the row an edge falls in, its later piece's part holding
// tabs, where a plain editor shows it: the cursor's rectangle, a click at
// it, Down from the row above and Up from the row below to it, and the
// picture with a selection over the tabs and the cursor among them. Qt
// measures such a row's tabs from the row's start, or (characters of two
// units on the rows before) from a glyph or so into the row.
TEST(NotesRowsTabs, PlacesAsInAPlainEditor)
{
    const std::vector<LineCase> lines = {
        {"a tab right after the edge", TabbedWords(70000, {0})},
        {"a tab a few characters after the edge", TabbedWords(70000, {3})},
        {"tabs after the edge, two in a row", TabbedWords(70000, {5, 6, 12})},
        {"a tab before the edge and after it", TabbedWords(70000, {-5, 4})},
        {"characters of two units on the rows before", TwoUnitsBefore({200, 900}, 3)},
    };
    // (Widths at which the tabs are within the row, not past its end.)
    for (const LineCase& line : lines) {
        for (const Size size : {kSizes[0], kSizes[1], kSizes[2]}) {
            SCOPED_TRACE(Name(line, size));
            Pair pair({line.line}, size);
            const int edge = pair.Edges().front();
            pair.ShowRow(edge);
            const QRect row = pair.PlainRect(edge);
            const auto panelRect = [&pair](int at) {
                QTextCursor cursor(pair.Panel().document());
                cursor.setPosition(pair.PanelPosition(at));
                return pair.Panel().PlaceRect(cursor);
            };
            std::vector<int> places;
            for (int at = edge - 40; at <= edge + 60; ++at) {
                if (pair.PlainRect(at).y() == row.y())
                    places.push_back(at);
            }
            for (const int at : places)
                ASSERT_EQ(panelRect(at), pair.PlainRect(at)) << "offset " << at;
            for (const int at : places) {
                pair.ShowRow(edge);
                const QRect shown = pair.PlainRect(at);
                for (const int dy : {0, -row.height(), row.height()}) {
                    const QPoint point(shown.x() + 1, shown.center().y() + dy);
                    for (QPlainTextEdit* e :
                         {static_cast<QPlainTextEdit*>(&pair.Panel()), &pair.Plain()}) {
                        QTest::mouseClick(e->viewport(), Qt::LeftButton, Qt::NoModifier, point);
                        if (dy != 0)
                            QTest::keyClick(e, dy < 0 ? Qt::Key_Down : Qt::Key_Up);
                    }
                    ASSERT_EQ(pair.Offset(pair.Panel().textCursor().position()),
                              pair.Plain().textCursor().position())
                        << (dy == 0  ? "a click at "
                            : dy < 0 ? "Down to "
                                     : "Up to ")
                        << at;
                }
            }
            // (Each editor's window active in turn: it shows its cursor.)
            pair.ShowRow(edge);
            std::vector<QImage> pictures;
            for (QPlainTextEdit* e : {static_cast<QPlainTextEdit*>(&pair.Panel()), &pair.Plain()}) {
                e->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(e));
                e->setFocus();
                for (const int at : {edge - 8, edge + 7}) {
                    const QRect place = pair.PlainRect(at);
                    QTest::mouseClick(e->viewport(), Qt::LeftButton,
                                      at > edge ? Qt::ShiftModifier : Qt::NoModifier,
                                      {place.x(), place.center().y()});
                }
                pictures.push_back(e->viewport()->grab().toImage());
            }
            ASSERT_EQ(pair.Offset(pair.Panel().textCursor().position()),
                      pair.Plain().textCursor().position());
            EXPECT_EQ(Differences(pictures[0], pictures[1], 0, pair.PanelRect(edge)), 0)
                << "the panel shows other pixels than the plain editor";
        }
    }
}

// (The pictures without a selection: where a row breaks in a word, a
// selection's end may fall a pixel column aside at a fraction of a pixel.)
TEST(NotesRowsLongWords, AsAPlainEditorLaysTheLineOut)
{
    CheckAsAPlainEditorLaysTheLineOut(LongWordLines(), 1);
}

TEST(NotesRowsSpaces, AsAPlainEditorLaysTheLineOut)
{
    CheckAsAPlainEditorLaysTheLineOut(SpaceLines(), 2);
}

// A click on the row an edge falls in, left and right of the edge, and
// Up, Down, Home, End, PageUp and PageDown to, from and on it, in both
// editors; a click after them may fall in the selection they made.
void CheckKeysAndClicksAsInAPlainEditor(const std::vector<LineCase>& cases)
{
    const struct {
        const char* name;
        Qt::Key key;
    } keys[] = {{"Up", Qt::Key_Up},   {"Down", Qt::Key_Down},     {"Home", Qt::Key_Home},
                {"End", Qt::Key_End}, {"PageUp", Qt::Key_PageUp}, {"PageDown", Qt::Key_PageDown}};
    for (const LineCase& line : cases) {
        for (const Size size : kSizes) {
            SCOPED_TRACE(Name(line, size));
            Pair pair({line.line}, size);
            for (const int edge : pair.Edges()) {
                pair.ShowRow(edge);
                const int row = pair.PlainRect(edge).height();
                for (const int step : {-9, -2, 3, 11}) {
                    // On the edge's row, and the rows above and below it.
                    for (const int dy : {-row, 0, row}) {
                        const int at = edge + step;
                        if (line.line[at - 1].isHighSurrogate())
                            continue;
                        pair.ShowRow(edge);  // (a key before may have scrolled)
                        const QRect shown = pair.PlainRect(at);
                        const QPoint point(shown.x() + 1, shown.center().y() + dy);
                        QTest::mouseClick(pair.Plain().viewport(), Qt::LeftButton, Qt::NoModifier,
                                          point);
                        QTest::mouseClick(pair.Panel().viewport(), Qt::LeftButton, Qt::NoModifier,
                                          point);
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

TEST(NotesRows, KeysAndClicksAsInAPlainEditor) { CheckKeysAndClicksAsInAPlainEditor(Lines()); }

TEST(NotesRowsLongWords, KeysAndClicksAsInAPlainEditor)
{
    CheckKeysAndClicksAsInAPlainEditor(LongWordLines());
}

TEST(NotesRowsSpaces, KeysAndClicksAsInAPlainEditor)
{
    CheckKeysAndClicksAsInAPlainEditor(SpaceLines());
}

// Seeded random notes (short lines and lines of up to three pieces, words
// of random lengths) at random sizes: the same rows as a plain editor's,
// every row counted once, the same picture at every edge.
TEST(NotesRows, RandomNotesAsAPlainEditorLaysThemOut)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        std::mt19937 random(seed);
        const auto pick = [&random](int lo, int hi) {
            return std::uniform_int_distribution<int>(lo, hi)(random);
        };
        QStringList lines;
        for (int n = pick(1, 3); n > 0; --n) {
            const int length =
                pick(0, 2) == 0 ? pick(0, 300) : pick(kPiece - 200, 2 * kPiece + 9000);
            QString line;
            while (line.size() < length) {
                for (int w = pick(1, 14); w > 0; --w)
                    line += QChar(u'a' + pick(0, 25));
                line += pick(0, 9) == 0 ? QChar(u'.') : QChar(u' ');
            }
            line.truncate(length);
            lines << line;
        }
        const Size size{pick(250, 1400), pick(200, 800)};
        SCOPED_TRACE("seed " + std::to_string(seed) + " at " + std::to_string(size.width) + "x" +
                     std::to_string(size.height));
        Pair pair(lines, size);
        EXPECT_EQ(pair.Panel().document()->lineCount(), pair.Plain().document()->lineCount());
        EXPECT_EQ(pair.Panel().verticalScrollBar()->maximum(),
                  pair.Plain().verticalScrollBar()->maximum());
        std::vector<int> places = pair.Edges();
        places.push_back(0);
        places.push_back(static_cast<int>(lines.join(u'\n').size()));
        for (const int place : places) {
            pair.ShowRow(place);
            for (int at = std::max(0, place - 40);
                 at <= std::min(place + 40, static_cast<int>(lines.join(u'\n').size())); ++at)
                ASSERT_EQ(pair.PanelRect(at), pair.PlainRect(at)) << "offset " << at;
            EXPECT_EQ(Differences(pair.Panel().viewport()->grab().toImage(),
                                  pair.Plain().viewport()->grab().toImage(),
                                  pair.PlainRect(place).y() - pair.PanelRect(place).y(),
                                  pair.PanelRect(place)),
                      0)
                << "the panel shows other pixels than the plain editor at " << place;
        }
    }
}

// A click on a row the view shows only in part at its foot (the row of
// an edge, and the notes' last row), left and right of the edge: the
// caret goes where a plain editor's does, though the press scrolls the
// row into view.
void CheckClicksOnAPartlyShownRowAsInAPlainEditor(const std::vector<LineCase>& cases)
{
    for (const LineCase& line : cases) {
        for (const Size size : kSizes) {
            SCOPED_TRACE(Name(line, size));
            const QStringList lines{line.line, QStringLiteral("the last line of the notes")};
            const int last = static_cast<int>(line.line.size()) + 5;
            std::vector<int> places{last};
            for (const int edge : EdgesOf(line.line)) {
                for (const int step : {-9, -2, 3, 11})
                    places.push_back(edge + step);
            }
            Pair pair(lines, size);
            for (const int at : places) {
                if (line.line.size() > at && at > 0 && line.line[at - 1].isHighSurrogate())
                    continue;
                const int row = pair.PlainRect(at).height();
                const int height = pair.Plain().viewport()->height();
                if (height % row < 4)
                    continue;  // no row shown in part at the foot
                // The place's row the view's last, shown in part.
                pair.ShowRow(at, height / row);
                const QRect shown = pair.PlainRect(at);
                ASSERT_GT(shown.bottom(), height) << "the row is shown whole";
                ASSERT_LT(shown.top() + 2, height) << "the row is not shown";
                ASSERT_EQ(pair.PanelRect(at), shown);
                const QPoint point(shown.x() + 1, shown.top() + 2);
                QTest::mouseClick(pair.Plain().viewport(), Qt::LeftButton, Qt::NoModifier, point);
                QTest::mouseClick(pair.Panel().viewport(), Qt::LeftButton, Qt::NoModifier, point);
                EXPECT_EQ(pair.Offset(pair.Panel().textCursor().position()),
                          pair.Plain().textCursor().position())
                    << "a click at " << at << " on the row shown in part";
            }
        }
    }
}

TEST(NotesRows, ClicksOnAPartlyShownRowAsInAPlainEditor)
{
    CheckClicksOnAPartlyShownRowAsInAPlainEditor(Lines());
}

TEST(NotesRowsLongWords, ClicksOnAPartlyShownRowAsInAPlainEditor)
{
    CheckClicksOnAPartlyShownRowAsInAPlainEditor(LongWordLines());
}

// Narrow panels (at the narrowest, no room for one character a row) with
// a word wider than a row over the edge and a line of one word: the panel
// shows them as a plain editor does, every row counted once, its lines
// read back as they were, and the keys that step by rows go where a plain
// editor's go.
TEST(NotesRowsLongWords, NarrowPanelsAsAPlainEditor)
{
    const std::vector<LineCase> lines = LongWordLines();
    const struct {
        std::size_t line;
        Size size;
    } cases[] = {{1, {1, 60}}, {1, {24, 60}}, {1, {40, 90}}, {lines.size() - 1, {24, 60}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Name(lines[c.line], c.size));
        const QString& line = lines[c.line].line;
        Pair pair({line}, c.size);
        EXPECT_EQ(notespanel::Lines(pair.Panel()), QStringList{line});
        EXPECT_EQ(pair.Panel().document()->lineCount(), pair.Plain().document()->lineCount());
        const int edge = pair.Edges().front();
        for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End}) {
            QTextCursor p(pair.Panel().document());
            p.setPosition(pair.PanelPosition(edge));
            pair.Panel().setTextCursor(p);
            QTextCursor q(pair.Plain().document());
            q.setPosition(edge);
            pair.Plain().setTextCursor(q);
            QTest::keyClick(&pair.Panel(), key);
            QTest::keyClick(&pair.Plain(), key);
            EXPECT_EQ(pair.Offset(pair.Panel().textCursor().position()),
                      pair.Plain().textCursor().position())
                << "key " << key;
        }
    }
}

// A line of four pieces shown from its top lays out the pieces the view
// shows, the next and the last (for the scroll bars), not the third,
// which laying the last out after the pieces before would; Ctrl+End then shows
// the end as a plain editor does, and every row is counted once.
TEST(NotesRows, TheTopShowsWithoutLayingOutThePiecesBelow)
{
    for (const Size size : {kSizes[0], kSizes[3]}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        const QString line = Words(4 * kPiece - 100, 8);
        notespanel::NotesEdit panel;
        QPlainTextEdit plain;
        ShowWrappedAlike(panel, plain, size);
        notespanel::ShowLines(panel, {line});
        plain.setPlainText(line);
        for (QPlainTextEdit* e : {static_cast<QPlainTextEdit*>(&panel), &plain})
            e->viewport()->repaint();
        QCoreApplication::processEvents();
        ASSERT_EQ(panel.document()->blockCount(), 4);
        EXPECT_EQ(panel.document()->findBlockByNumber(2).layout()->lineCount(), 0)
            << "the piece between the top and the end was laid out";
        for (QPlainTextEdit* e : {static_cast<QPlainTextEdit*>(&panel), &plain}) {
            QTest::keyClick(e, Qt::Key_End, Qt::ControlModifier);
            e->viewport()->repaint();
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(panel.cursorRect(), plain.cursorRect());
        EXPECT_EQ(panel.document()->lineCount(), plain.document()->lineCount());
        EXPECT_EQ(panel.verticalScrollBar()->maximum(), plain.verticalScrollBar()->maximum());
        EXPECT_EQ(panel.verticalScrollBar()->value(), plain.verticalScrollBar()->value());
    }
}

// Ctrl+End on a line of many pieces lays each piece out once, after the
// piece before, and tells the view of the new rows when they are laid
// out, not once a piece: Qt's own layout of each piece on its way (which
// the panel's then replaced) told the view of its rows every time, and
// the view fits its scroll bars at each.
TEST(NotesRows, CtrlEndTellsTheViewOfTheRowsFewerTimesThanThereArePieces)
{
    constexpr int kPieces = 40;
    notespanel::NotesEdit panel;
    panel.resize(kSizes[0].width, kSizes[0].height);
    panel.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    panel.show();
    notespanel::ShowLines(panel, {Words(kPieces * kPiece - 100, 8)});
    panel.viewport()->repaint();
    QCoreApplication::processEvents();
    ASSERT_EQ(panel.document()->blockCount(), kPieces);
    int told = 0;
    QObject::connect(panel.document()->documentLayout(),
                     &QAbstractTextDocumentLayout::documentSizeChanged, &panel,
                     [&told] { ++told; });
    QTest::keyClick(&panel, Qt::Key_End, Qt::ControlModifier);
    panel.viewport()->repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.textCursor().position(), panel.document()->characterCount() - 1);
    EXPECT_LT(told, kPieces / 2) << "the view was told of the rows " << told << " times";
}

// A drop from outside and a drag of the mouse on the row an edge falls
// in, left and right of the edge, in both editors.
void CheckDropsAndDragsAsInAPlainEditor(const std::vector<LineCase>& cases)
{
    for (const LineCase& line : cases) {
        for (const Size size : {kSizes[0], kSizes[3]}) {
            SCOPED_TRACE(Name(line, size));
            for (const int step : {-9, 3}) {
                Pair pair({line.line}, size);
                const int edge = pair.Edges().front();
                pair.ShowRow(edge);
                const QRect shown = pair.PlainRect(edge + step);
                const QPoint point(shown.x() + 1, shown.center().y());
                for (QPlainTextEdit* e :
                     {static_cast<QPlainTextEdit*>(&pair.Panel()), &pair.Plain()}) {
                    QMimeData data;
                    data.setText(QStringLiteral("XY"));
                    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton,
                                          Qt::NoModifier);
                    QCoreApplication::sendEvent(e->viewport(), &enter);
                    QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton,
                                        Qt::NoModifier);
                    QCoreApplication::sendEvent(e->viewport(), &move);
                    QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton,
                                    Qt::NoModifier);
                    QCoreApplication::sendEvent(e->viewport(), &drop);
                }
                EXPECT_TRUE(notespanel::Lines(pair.Panel()) ==
                            pair.Plain().toPlainText().split(u'\n'))
                    << "a drop at " << step << " from the edge went elsewhere";
            }
            // A drag from left of the edge to right of it on its row, and
            // back.
            for (const auto& [from, to] : {std::pair(-9, 7), std::pair(7, -9)}) {
                Pair pair({line.line}, size);
                const int edge = pair.Edges().front();
                pair.ShowRow(edge);
                const QRect a = pair.PlainRect(edge + from);
                const QRect b = pair.PlainRect(edge + to);
                for (QPlainTextEdit* e :
                     {static_cast<QPlainTextEdit*>(&pair.Panel()), &pair.Plain()}) {
                    QTest::mousePress(e->viewport(), Qt::LeftButton, Qt::NoModifier,
                                      QPoint(a.x() + 1, a.center().y()));
                    QTest::mouseMove(e->viewport(), QPoint(b.x() + 1, b.center().y()));
                    QTest::mouseRelease(e->viewport(), Qt::LeftButton, Qt::NoModifier,
                                        QPoint(b.x() + 1, b.center().y()));
                }
                const QTextCursor panel = pair.Panel().textCursor();
                const QTextCursor plain = pair.Plain().textCursor();
                EXPECT_EQ(pair.Offset(panel.anchor()), plain.anchor())
                    << "drag " << from << " to " << to;
                EXPECT_EQ(pair.Offset(panel.position()), plain.position())
                    << "drag " << from << " to " << to;
            }
        }
    }
}

TEST(NotesRows, DropsAndDragsAsInAPlainEditor) { CheckDropsAndDragsAsInAPlainEditor(Lines()); }

TEST(NotesRowsLongWords, DropsAndDragsAsInAPlainEditor)
{
    CheckDropsAndDragsAsInAPlainEditor(LongWordLines());
}

// The width a wrapped editor of `size` lays its rows out in (a scroll bar
// shown, as for a long line), its default font and its tab stops' distance.
std::tuple<qreal, QFont, qreal> RowWidth(Size size)
{
    QPlainTextEdit probe;
    probe.resize(size.width, size.height);
    probe.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    probe.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    probe.show();
    probe.setPlainText(QStringLiteral("w"));
    QCoreApplication::processEvents();
    const QTextBlock block = probe.document()->firstBlock();
    probe.document()->documentLayout()->blockBoundingRect(block);
    return {block.layout()->lineAt(0).width(), probe.document()->defaultFont(),
            probe.document()->defaultTextOption().tabStopDistance()};
}

// The most letters "w" a wrapped editor of `size` holds on a row (a scroll
// bar shown, as for a long line).
int WsOnARow(Size size)
{
    const auto [width, font, tabs] = RowWidth(size);
    const QFontMetricsF metrics(font);
    int n = 1;
    while (metrics.horizontalAdvance(QString(n + 1, u'w')) <= width)
        ++n;
    return n;
}

// Lines whose first piece ends in a word and a blank or a character of
// two units, the later piece in a word that fits on a row alone but not
// after them: the later piece starts the next row, and the earlier
// piece's last row is a row within the line, not its last.
std::vector<LineCase> RowEndLines(Size size)
{
    const int word = WsOnARow(size) - 1;
    std::vector<LineCase> lines;
    const auto ending = [word](const char* name, const QString& end) {
        QString line = Words(70000, 6);
        const QString tail = QStringLiteral(" wwwwww") + end;
        line.replace(kPiece - tail.size(), tail.size(), tail);
        line.replace(kPiece, word, QString(word, u'w'));
        line[kPiece + word] = u' ';
        return LineCase{name, line};
    };
    lines.push_back(ending("a space at the edge", QStringLiteral(" ")));
    lines.push_back(ending("a tab at the edge", QStringLiteral("\t")));
    lines.push_back(
        ending("a character of two units at the edge", QString::fromUtf8("a\xF0\x9F\x98\x80")));
    return lines;
}

// A click right of a row's text, on the row an edge's earlier piece ends
// on, shown whole and as the view's last row shown in part: a plain editor
// puts it before the row's last character on every row but the line's
// last, a piece's last row among them.
TEST(NotesRowsRowEnds, ClicksRightOfARowAsInAPlainEditor)
{
    for (const Size size : kSizes) {
        for (const LineCase& line : RowEndLines(size)) {
            SCOPED_TRACE(Name(line, size));
            Pair pair({line.line, QStringLiteral("the last line")}, size);
            const int edge = pair.Edges().front();
            ASSERT_GT(pair.PlainRect(edge).y(), pair.PlainRect(edge - 1).y())
                << "the later piece does not start a row";
            const int row = pair.PlainRect(edge).height();
            const int height = pair.Plain().viewport()->height();
            for (const int shown : {3, height / row}) {
                for (const int dx : {2, 40}) {
                    pair.ShowRow(edge - 1, shown);
                    const QRect end = pair.PlainRect(edge - 1);
                    if (end.top() + 2 >= height)
                        continue;  // the row not shown
                    const QPoint point(pair.Plain().viewport()->width() - dx,
                                       std::min(end.center().y(), end.top() + 2));
                    QTest::mouseClick(pair.Plain().viewport(), Qt::LeftButton, Qt::NoModifier,
                                      point);
                    QTest::mouseClick(pair.Panel().viewport(), Qt::LeftButton, Qt::NoModifier,
                                      point);
                    EXPECT_EQ(pair.Offset(pair.Panel().textCursor().position()),
                              pair.Plain().textCursor().position())
                        << "a click " << dx << " px from the view's right, the row " << shown
                        << " from the top";
                }
            }
        }
    }
}

// A double click on a word, then a Shift+click on the word the later
// piece starts a row with (the earlier piece ending in a space): the
// selection goes to the nearer end of that word, as a plain editor's,
// though its start is also the earlier piece's end, on the row before.
TEST(NotesRowsRowEnds, WordwiseSelectionsToAPieceStartingARowAsInAPlainEditor)
{
    for (const Size size : kSizes) {
        const LineCase line = RowEndLines(size).front();
        SCOPED_TRACE(Name(line, size));
        Pair pair({line.line, QStringLiteral("the last line")}, size);
        const int edge = pair.Edges().front();
        const int after = edge + WsOnARow(size) + 3;  // a word on the row after
        ASSERT_GT(pair.PlainRect(edge).y(), pair.PlainRect(edge - 1).y())
            << "the later piece does not start a row";
        ASSERT_GT(pair.PlainRect(after).y(), pair.PlainRect(edge).y());
        const struct {
            const char* name;
            int from;  // the word double clicked
            int to;    // the place the pointer goes to, a pixel right of it
        } cases[] = {
            {"back to the word's start", after, edge},
            {"back to the word's second character", after, edge + 1},
            {"on to the word's start", edge - 4, edge},
        };
        for (const auto& c : cases) {
            pair.ShowRow(edge);
            const QPoint from(pair.PlainRect(c.from).x() + 1, pair.PlainRect(c.from).center().y());
            const QPoint to(pair.PlainRect(c.to).x() + 1, pair.PlainRect(c.to).center().y());
            for (QPlainTextEdit* e : {static_cast<QPlainTextEdit*>(&pair.Panel()), &pair.Plain()}) {
                QWidget* port = e->viewport();
                QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, from);
                QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, from);
                QTest::mouseDClick(port, Qt::LeftButton, Qt::NoModifier, from);
                QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, from);
                QTest::mouseClick(port, Qt::LeftButton, Qt::ShiftModifier, to);
            }
            EXPECT_EQ(pair.Offset(pair.Panel().textCursor().anchor()),
                      pair.Plain().textCursor().anchor())
                << c.name;
            EXPECT_EQ(pair.Offset(pair.Panel().textCursor().position()),
                      pair.Plain().textCursor().position())
                << c.name;
        }
    }
}

// Lines with blanks at the edge on the row it falls in: the earlier
// piece's last characters, or the later piece's first ones before a line
// separator.
std::vector<LineCase> BlankEdgeLines()
{
    std::vector<LineCase> lines;
    const auto blanks = [](const char* name, int at, const QString& blank) {
        QString line = Words(70000, 6);
        line.replace(at, blank.size(), blank);
        return LineCase{name, line};
    };
    lines.push_back(blanks("spaces before the edge", kPiece - 2, QStringLiteral("  ")));
    lines.push_back(
        blanks("a space and a line separator after the edge", kPiece, QStringLiteral(" \u2028")));
    lines.push_back(blanks("a line separator after the edge", kPiece, QStringLiteral("\u2028")));
    return lines;
}

// A click on the row an edge falls in, at the places around the edge and
// a pixel right of them, and right of the row's text: a plain editor puts
// a click at or right of the end of a row's text at the row's end, also
// where the text ends at the edge and the later piece's part of the row
// holds only blanks (Qt's hit test of that part, at its start).
TEST(NotesRowsRowEnds, ClicksOnBlanksAtAnEdgeAsInAPlainEditor)
{
    // Whole pixels a character, so that a click can fall exactly where a
    // row's text ends.
    const QFont font = QApplication::font();
    QFont hinted = font;
    hinted.setHintingPreference(QFont::PreferFullHinting);
    QApplication::setFont(hinted);
    const auto restore = qScopeGuard([&font] { QApplication::setFont(font); });
    for (const LineCase& line : BlankEdgeLines()) {
        for (const Size size : kSizes) {
            SCOPED_TRACE(Name(line, size));
            Pair pair({line.line, QStringLiteral("the last line")}, size);
            const int edge = pair.Edges().front();
            pair.ShowRow(edge);
            std::vector<QPoint> points;
            for (int at = edge - 3; at <= edge + 2; ++at) {
                const QRect place = pair.PlainRect(at);
                for (const int dx : {0, 1})
                    points.emplace_back(place.x() + dx, place.center().y());
            }
            points.emplace_back(pair.Plain().viewport()->width() - 2,
                                pair.PlainRect(edge - 1).center().y());
            for (const QPoint point : points) {
                pair.ShowRow(edge);
                QTest::mouseClick(pair.Plain().viewport(), Qt::LeftButton, Qt::NoModifier, point);
                QTest::mouseClick(pair.Panel().viewport(), Qt::LeftButton, Qt::NoModifier, point);
                EXPECT_EQ(pair.Offset(pair.Panel().textCursor().position()),
                          pair.Plain().textCursor().position())
                    << "a click at " << point.x() << "," << point.y();
            }
        }
    }
}

// A double click on a word either side of an edge mid-row (after a space),
// then a press on the row the edge falls in, left of the later piece's
// first character, where Qt's hit test finds that piece's start: out of
// the selection of the later piece's first word (Qt's place in it), or in
// that of the earlier piece's last word (Qt's place out of it). As in a
// plain editor, a press out of the selection places the cursor and ends
// the word (a Shift+click then extends by characters, a drag selects from
// the press), and a press in it keeps the word (a Shift+click extends by
// words) and a move drags the selection.
TEST(NotesRowsSelections, PressNearAWordAtTheEdgeAsInAPlainEditor)
{
    const struct {
        const char* name;
        bool drag;
    } gestures[] = {{"a press, then a Shift+click", false}, {"a press and a drag", true}};
    QStyleHints* hints = QGuiApplication::styleHints();
    const int interval = hints->mouseDoubleClickInterval();
    const auto restore = qScopeGuard([&] { hints->setMouseDoubleClickInterval(interval); });
    // The word double-clicked and the place pressed, from the edge.
    const struct {
        const char* name;
        int word;
        int press;
    } places[] = {{"out of the later piece's first word, a character before it", 2, -1},
                  {"out of the later piece's first word, three characters before it", 2, -3},
                  {"in the earlier piece's last word, on its second character", -4, -6}};
    QString line = Words(70000, 6);
    line[kPiece - 1] = u' ';
    for (const auto& place : places) {
        for (const Size size : kSizes) {
            for (const auto& gesture : gestures) {
                SCOPED_TRACE(std::string(gesture.name) + ", " + place.name + ", at " +
                             std::to_string(size.width) + "x" + std::to_string(size.height));
                Pair pair({line}, size);
                const int edge = pair.Edges().front();
                pair.ShowRow(edge);
                const auto pointAt = [&pair](int at) {
                    const QRect rect = pair.PlainRect(at);
                    return QPoint(rect.x() + 1, rect.center().y());
                };
                const QPoint word = pointAt(edge + place.word);
                const QPoint press = pointAt(edge + place.press);
                const QPoint to = pointAt(edge + 9);
                for (QPlainTextEdit* e :
                     {static_cast<QPlainTextEdit*>(&pair.Panel()), &pair.Plain()}) {
                    QWidget* port = e->viewport();
                    // (The double click's interval passed at once: the
                    // press after it is no third click.)
                    hints->setMouseDoubleClickInterval(1);
                    QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, word);
                    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, word);
                    QTest::mouseDClick(port, Qt::LeftButton, Qt::NoModifier, word);
                    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, word);
                    QTest::qSleep(3);
                    QCoreApplication::processEvents();
                    hints->setMouseDoubleClickInterval(interval);
                    if (gesture.drag) {
                        QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, press);
                        QTest::mouseMove(port, to);
                        QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, to);
                    } else {
                        QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, press);
                        QTest::mouseClick(port, Qt::LeftButton, Qt::ShiftModifier, to);
                    }
                }
                const QTextCursor panel = pair.Panel().textCursor();
                const QTextCursor plain = pair.Plain().textCursor();
                EXPECT_EQ(pair.Offset(panel.anchor()), plain.anchor());
                EXPECT_EQ(pair.Offset(panel.position()), plain.position());
            }
        }
    }
}

// A line whose first piece an edit has made longer (as typing at its end
// does): the piece is cut again there, and the characters past it make a
// short piece of their own between two whole ones.
struct ShortPieceCase {
    const char* name;
    int before;    // where the word starts: characters before the short piece
    QString line;  // the line; the short piece from kPiece on
    int length;    // the short piece's characters
};

// Words over the short piece: from the piece before to the piece after,
// and from within the short piece on, each wider than the room the row has
// left at some sizes, and narrower at others.
std::vector<ShortPieceCase> ShortPieceLines()
{
    std::vector<ShortPieceCase> lines;
    const auto over = [](const char* name, int before, const QString& word, int length) {
        QString line = Words(3 * kPiece, 1);
        line.replace(kPiece - before, word.size(), word);
        return ShortPieceCase{name, before, line, length};
    };
    const QString word = QString(30, u'q');
    for (const int before : {2, 6, 13, 21})
        lines.push_back(over("a word over a piece of one character", before, word, 1));
    lines.push_back(over("a word over a piece of two characters", 9, word, 2));
    for (const int before : {0, 1})
        lines.push_back(
            over("a word from within a short piece over its end", before, "ab " + word, 6));
    return lines;
}

// The rows around a short piece within a line, as a plain editor of the
// same size lays the line out: every character near the piece on the same
// row at the same x, and a click on the rows there where a plain editor's
// goes.
TEST(NotesRowsShortPieces, AsAPlainEditorLaysTheLineOut)
{
    for (const ShortPieceCase& c : ShortPieceLines()) {
        for (const Size size : {Size{640, 320}, kSizes[0], kSizes[2], kSizes[3]}) {
            SCOPED_TRACE(std::string(c.name) + ", from " + std::to_string(c.before) +
                         " before it, at " + std::to_string(size.width) + "x" +
                         std::to_string(size.height));
            notespanel::NotesEdit panel;
            QPlainTextEdit plain;
            ShowWrappedAlike(panel, plain, size);
            plain.setPlainText(c.line);
            QString shown = c.line;
            shown.remove(kPiece, c.length);
            notespanel::ShowLines(panel, {shown});
            QTextCursor typing(panel.document());
            typing.setPosition(kPiece);
            typing.insertText(c.line.mid(kPiece, c.length));
            ASSERT_EQ(notespanel::Lines(panel), QStringList{c.line});
            ASSERT_EQ(panel.document()->findBlockByNumber(1).length(), c.length + 1);
            // Panel positions and plain offsets: one apart over each edge.
            std::vector<int> edges;
            for (QTextBlock b = panel.document()->begin().next(); b.isValid(); b = b.next())
                edges.push_back(b.position() - static_cast<int>(edges.size()) - 1);
            const auto position = [&edges](int at) {
                return at + static_cast<int>(std::count_if(edges.begin(), edges.end(),
                                                           [at](int e) { return e <= at; }));
            };
            const auto offsetOf = [&edges](int position) {
                int offset = position;
                for (std::size_t i = 0; i < edges.size(); ++i)
                    offset -= edges[i] + static_cast<int>(i) + 1 <= position ? 1 : 0;
                return offset;
            };
            for (int pass = 0; pass < 2; ++pass) {
                QCoreApplication::processEvents();
                for (QPlainTextEdit* e : {static_cast<QPlainTextEdit*>(&panel), &plain}) {
                    for (QTextBlock b = e->document()->begin(); b.isValid(); b = b.next())
                        e->document()->documentLayout()->blockBoundingRect(b);
                }
            }
            EXPECT_EQ(panel.document()->lineCount(), plain.document()->lineCount());
            QTextCursor at(plain.document());
            at.setPosition(kPiece);
            const int row =
                at.block().layout()->lineForTextPosition(at.positionInBlock()).lineNumber();
            for (QPlainTextEdit* e : {static_cast<QPlainTextEdit*>(&panel), &plain})
                e->verticalScrollBar()->setValue(row - 3);
            QCoreApplication::processEvents();
            for (int offset = kPiece - 60; offset <= kPiece + c.length + 60; ++offset) {
                QTextCursor p(panel.document());
                p.setPosition(position(offset));
                QTextCursor q(plain.document());
                q.setPosition(offset);
                ASSERT_EQ(panel.cursorRect(p), plain.cursorRect(q)) << "offset " << offset;
            }
            // The same picture. (Without a selection: where the short
            // piece's row ends at a fraction of a pixel, a selection's end
            // may fall a pixel column aside.)
            QTextCursor edge(panel.document());
            edge.setPosition(position(kPiece));
            EXPECT_EQ(Differences(panel.viewport()->grab().toImage(),
                                  plain.viewport()->grab().toImage(), 0, panel.cursorRect(edge)),
                      0)
                << "the panel shows other pixels than the plain editor";
            for (const int offset : {kPiece - 9, kPiece - 2, kPiece, kPiece + c.length + 3}) {
                QTextCursor q(plain.document());
                q.setPosition(offset);
                const QRect place = plain.cursorRect(q);
                const QPoint point(place.x() + 1, place.center().y());
                QTest::mouseClick(plain.viewport(), Qt::LeftButton, Qt::NoModifier, point);
                QTest::mouseClick(panel.viewport(), Qt::LeftButton, Qt::NoModifier, point);
                EXPECT_EQ(offsetOf(panel.textCursor().position()), plain.textCursor().position())
                    << "a click at " << offset;
            }
        }
    }
}

// A word of letters "w" and "i" whose advance in `font` is at least `lo`
// and at most `hi` (none such: empty).
QString WordBetween(const QFont& font, qreal lo, qreal hi)
{
    const QFontMetricsF metrics(font);
    for (int i = 0; i < 12; ++i) {
        for (QString word(i, u'i'); metrics.horizontalAdvance(word) <= hi; word.prepend(u'w')) {
            if (metrics.horizontalAdvance(word) >= lo)
                return word;
        }
    }
    return {};
}

// A row that ends in blanks at an edge: after a line separator, a word
// that fills the row but for room for a character, then blanks that do
// not fit in that room, in the earlier piece (`blanks`) or the later one
// (`later`'s first). Qt lets blanks that do not fit hang past the row's
// end, out of the row's width, and starts the next row after them; a tab
// that does not fit ends its row at once.
struct HangCase {
    const char* name;
    QString blanks;  // the earlier piece's last characters
    QString later;   // the later piece's first ones
};

// Each character around the edge on the row and at the x a plain editor
// shows it at, and a click on the row and the next, right of the row's
// text too, where a plain editor's goes.
TEST(NotesRowsHangingBlanks, AsInAPlainEditor)
{
    const HangCase cases[] = {
        {"a tab at the edge, a word after", QStringLiteral("\t"), QStringLiteral("y\tab cd")},
        {"a tab at the edge, a space after", QStringLiteral("\t"), QStringLiteral(" y ab cd")},
        {"a tab after the edge", QString(), QStringLiteral("\tyz ab cd")},
        {"spaces and a tab after the edge", QString(), QStringLiteral("  \tyz ab cd")},
        {"spaces at the edge, a word after", QStringLiteral("    "), QStringLiteral("y ab cd")},
        {"spaces at the edge, spaces after", QStringLiteral("    "), QStringLiteral("  y ab")},
        {"spaces at the edge, a tab after", QStringLiteral("    "), QStringLiteral("\ty ab")},
    };
    int shown = 0;
    for (const HangCase& c : cases) {
        for (const Size size : {Size{640, 320}, kSizes[0], kSizes[1], kSizes[2], kSizes[3]}) {
            const auto [width, font, stop] = RowWidth(size);
            const QFontMetricsF metrics(font);
            const qreal room = metrics.horizontalAdvance(u'y');
            // The word's end: where the earlier piece's spaces, or else the
            // first tab's stop, pass the row's width, with room for "y"
            // (and the spaces before the tab) before it.
            const bool spaces = !c.blanks.isEmpty() && !c.blanks.contains(u'\t');
            const QString blanks = c.blanks + c.later;
            const qreal pre =
                metrics.horizontalAdvance(blanks.left(std::max(0, int(blanks.indexOf(u'\t')))));
            const qreal lo = spaces ? width - metrics.horizontalAdvance(c.blanks) + 1
                                    : std::floor(width / stop) * stop - pre;
            const qreal hi = spaces ? width - room : width - std::max(room, pre);
            const QString word = WordBetween(font, lo, hi);
            if (word.isEmpty())
                continue;  // no word ends there at this size
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(size.width) + "x" +
                         std::to_string(size.height));
            ++shown;
            QString line = Words(70000, 6);
            const QString before = QChar(QChar::LineSeparator) + word + c.blanks;
            line.replace(kPiece - before.size(), before.size(), before);
            line.replace(kPiece, c.later.size(), c.later);
            Pair pair({line}, size);
            const int edge = pair.Edges().front();
            const int next = static_cast<int>(line.indexOf(u'y', edge));
            pair.ShowRow(edge - 1);
            ASSERT_GT(pair.PlainRect(next).y(), pair.PlainRect(edge - 1 - c.blanks.size()).y())
                << "the word after the blanks fits on the row";
            for (int at = edge - 40; at <= edge + 40; ++at)
                ASSERT_EQ(pair.PanelRect(at), pair.PlainRect(at))
                    << "offset " << at << " (edge " << edge << ")";
            const int y = pair.PlainRect(edge - 1 - c.blanks.size()).center().y();
            const int dy = pair.PlainRect(next).center().y() - y;
            for (const int row : {y, y + dy}) {
                for (int x = 1; x < pair.Plain().viewport()->width(); x += 3) {
                    for (QPlainTextEdit* e :
                         {static_cast<QPlainTextEdit*>(&pair.Panel()), &pair.Plain()})
                        QTest::mouseClick(e->viewport(), Qt::LeftButton, Qt::NoModifier, {x, row});
                    ASSERT_EQ(pair.Offset(pair.Panel().textCursor().position()),
                              pair.Plain().textCursor().position())
                        << "a click at " << x << "," << row;
                }
            }
        }
    }
    EXPECT_GT(shown, 0) << "no size has room for the cases";
}

// Lines whose last piece is blanks alone that fit on the row after a
// short word ending the piece before: they end the line, and Qt counts
// them in its last row's width. A click on the row, right of its text
// too, where a plain editor's goes. (Spaces: Qt shows a tab of the later
// piece by a width of its own.)
TEST(NotesRowsHangingBlanks, BlanksEndingTheLineAsInAPlainEditor)
{
    const HangCase cases[] = {
        {"spaces", QStringLiteral("abc"), QStringLiteral("   ")},
        {"spaces after a tab", QStringLiteral("ab\t"), QStringLiteral("  ")},
    };
    for (const HangCase& c : cases) {
        for (const Size size : {Size{640, 320}, kSizes[0], kSizes[3]}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(size.width) + "x" +
                         std::to_string(size.height));
            QString line = Words(kPiece, 6);
            const QString before = QChar(QChar::LineSeparator) + c.blanks;
            line.replace(kPiece - before.size(), before.size(), before);
            line += c.later;
            Pair pair({line}, size);
            const int edge = pair.Edges().front();
            pair.ShowRow(edge);
            ASSERT_EQ(pair.PlainRect(edge).y(), pair.PlainRect(edge + c.later.size()).y())
                << "the blanks do not fit on the row";
            const int y = pair.PlainRect(edge).center().y();
            for (int x = 1; x < pair.Plain().viewport()->width(); x += 3) {
                for (QPlainTextEdit* e :
                     {static_cast<QPlainTextEdit*>(&pair.Panel()), &pair.Plain()})
                    QTest::mouseClick(e->viewport(), Qt::LeftButton, Qt::NoModifier, {x, y});
                ASSERT_EQ(pair.Offset(pair.Panel().textCursor().position()),
                          pair.Plain().textCursor().position())
                    << "a click at " << x << "," << y;
            }
        }
    }
}

// Lays out every block of `editor`, as the view's walks over the text do.
void LayOutAll(QPlainTextEdit& editor)
{
    QCoreApplication::processEvents();
    for (QTextBlock b = editor.document()->begin(); b.isValid(); b = b.next())
        editor.document()->documentLayout()->blockBoundingRect(b);
}

// Typing in a line's full last piece, laid out before, makes it longer
// than a piece: the keeper cuts its last characters off into a piece of
// their own in the same edit, which Qt reports as a change reaching past
// the text's end. The piece starts a row (after a line separator), so Qt's
// own layout of it, made anew, has as many rows as before. The rows after
// the edit as a plain editor lays the line out: the piece's last row ends
// where its text now does, and the new piece goes on there.
TEST(NotesRowsEdits, TypingThatCutsAPieceAsAPlainEditor)
{
    const struct {
        const char* name;
        int before;  // where the text is typed: characters before the piece's end
        QString typed;
        QString after;  // the lines after the line
    } edits[] = {
        {"two characters typed far from the piece's end", 18000, QStringLiteral("xy"), {}},
        {"a character typed on the piece's last rows", 50, QStringLiteral("x"), {}},
        {"a word typed, a short line after", 9000, QStringLiteral("abcd "),
         QStringLiteral("\nthe last line")},
    };
    for (const auto& edit : edits) {
        for (const Size size : kSizes) {
            SCOPED_TRACE(std::string(edit.name) + " at " + std::to_string(size.width) + "x" +
                         std::to_string(size.height));
            QString line = Words(2 * kPiece, 5);
            line[kPiece - 1] = QChar::LineSeparator;
            const int at = 2 * kPiece - edit.before;
            QString typed = line;
            typed.insert(at, edit.typed);
            // Both shown the line as it was, laid out, and typed in; the
            // pair's places are those of the line as typed.
            Pair pair(QString(typed + edit.after).split(u'\n'), size);
            pair.Plain().setPlainText(line + edit.after);
            notespanel::ShowLines(pair.Panel(), QString(line + edit.after).split(u'\n'));
            for (QPlainTextEdit* e : {static_cast<QPlainTextEdit*>(&pair.Panel()), &pair.Plain()})
                LayOutAll(*e);
            for (const auto& [e, position] :
                 {std::pair<QPlainTextEdit*, int>{&pair.Panel(), at + 1},  // (an edge before)
                  std::pair<QPlainTextEdit*, int>{&pair.Plain(), at}}) {
                QTextCursor cursor(e->document());
                cursor.setPosition(position);
                e->setTextCursor(cursor);
                QTest::keyClicks(e, edit.typed);
                LayOutAll(*e);
            }
            // (The line separator reads back as a line end.)
            ASSERT_EQ(
                notespanel::Lines(pair.Panel()),
                QString(typed + edit.after).replace(QChar::LineSeparator, u'\n').split(u'\n'));
            ASSERT_EQ(pair.Panel().document()->blockCount(),
                      pair.Plain().document()->blockCount() + 2);
            EXPECT_EQ(pair.Panel().document()->lineCount(), pair.Plain().document()->lineCount());
            for (const int edge : pair.Edges()) {
                pair.ShowRow(edge);
                for (int offset = edge - 60; offset <= std::min<int>(edge + 60, typed.size());
                     ++offset)
                    ASSERT_EQ(pair.PanelRect(offset), pair.PlainRect(offset))
                        << "offset " << offset << " (edge " << edge << ")";
            }
        }
    }
}

}  // namespace
}  // namespace notes_rows_test

namespace notes_rows_test {
namespace {

struct PasteCase {
    const char* name;
    QStringList lines;  // before the paste
    int at;             // where the cursor stands (a position of the panel)
    QString text;       // on the clipboard
};

std::vector<PasteCase> PasteCases()
{
    return {
        {"lines ending in one over three pieces",
         {QStringLiteral("\u2028")},
         1,
         QStringLiteral("ukw\nabc\n") + Words(140000, 6)},
        {"a line over three pieces before a short one",
         {QString(), QString()},
         0,
         Words(140000, 6) + QStringLiteral("\nend")},
    };
}

// A paste by Ctrl+V of a line longer than a piece, wrapped, the cursor
// left in its last piece: the keeper cuts the pasted line into pieces,
// the view goes to the cursor at the text's end, and the scroll bar
// reaches the last row, as in a plain editor once it has laid every row
// out.
TEST(NotesRowsPaste, CtrlVShowsTheCursorAndEveryRow)
{
    for (const PasteCase& c : PasteCases()) {
        SCOPED_TRACE(c.name);
        notespanel::NotesEdit panel;
        QPlainTextEdit plain;
        ShowWrappedAlike(panel, plain, {640, 320});
        notespanel::ShowLines(panel, c.lines);
        plain.setPlainText(c.lines.join(u'\n'));
        QCoreApplication::processEvents();
        QApplication::clipboard()->setText(c.text);
        for (QPlainTextEdit* e : {static_cast<QPlainTextEdit*>(&panel), &plain}) {
            QTextCursor cursor(e->document());
            cursor.setPosition(c.at);
            e->setTextCursor(cursor);
            QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(notespanel::Lines(panel), plain.toPlainText().split(u'\n'));
        const QRect shown = panel.cursorRect();
        EXPECT_TRUE(shown.top() >= 0 && shown.top() < panel.viewport()->height())
            << "the cursor shows at y " << shown.y();
        for (QPlainTextEdit* e : {static_cast<QPlainTextEdit*>(&panel), &plain}) {
            for (QTextBlock b = e->document()->begin(); b.isValid(); b = b.next())
                e->document()->documentLayout()->blockBoundingRect(b);
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(panel.document()->lineCount(), plain.document()->lineCount());
        EXPECT_EQ(panel.verticalScrollBar()->maximum(), plain.verticalScrollBar()->maximum());
    }
}

}  // namespace
}  // namespace notes_rows_test
