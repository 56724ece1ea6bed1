// The notes panel's lines through a user's edits: keys, mouse, clipboard,
// the context menu, input methods, drags and drops, Undo and Redo on notes
// with lines of up to 200,000 characters (shown in pieces), each checked
// against the same edits on a plain string.
#include "widgets/NotesPanel.h"

#include "support/TestNames.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int kPiece = static_cast<int>(notespanel::kNotesPieceChars);

// A block of the panel and where its characters stand in the plain text
// (the lines joined by line ends).
struct BlockSpan {
    int position;  // the block's start in the panel's document
    int length;    // its characters
    int plain;     // the plain-text offset of its first character
};

// A message of words and numbers, joined by appending: GCC 12 at -O3
// takes `"..." + std::string` inlined for an overlapping copy
// (-Wrestrict), a false alarm that would still stop the build.
std::string& Append(std::string& out, const char* part) { return out.append(part); }
std::string& Append(std::string& out, const std::string& part) { return out.append(part); }
std::string& Append(std::string& out, long long number)
{
    return out.append(std::to_string(number));
}
template <class... Parts>
std::string Say(const Parts&... parts)
{
    std::string out;
    (Append(out, parts), ...);
    return out;
}

// The model's text as the lines read: a line end typed with Shift+Return
// (a line separator, which the model keeps as one, within its row) is one.
QString Plain(QString text)
{
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

// The panel's blocks matched to `text` by their characters: each block
// follows the one before after a line end of `text` or, where none stands
// there, goes on its line (a piece). False when they do not match.
bool SpansOf(QPlainTextEdit& panel, const QString& text, std::vector<BlockSpan>& spans)
{
    spans.clear();
    const QStringView plain(text);
    int at = 0;
    for (QTextBlock block = panel.document()->begin(); block.isValid(); block = block.next()) {
        const QString chars = block.text();
        const auto n = static_cast<int>(chars.size());
        if (block.blockNumber() > 0 && at < plain.size() && plain[at] == u'\n')
            ++at;  // no block holds a line end: one of the text is between two
        if (plain.mid(at, n) != chars)
            return false;
        spans.push_back({block.position(), n, at});
        at += n;
    }
    return at == plain.size();
}

// The panel position of the plain-text offset `at`. At a piece's edge (the
// end of one block and the start of the next on the same line) the earlier
// block's end, or the later one's start when `later`.
int PanelPosition(const std::vector<BlockSpan>& spans, int at, bool later)
{
    int found = -1;
    for (const BlockSpan& s : spans) {
        if (at >= s.plain && at <= s.plain + s.length) {
            found = s.position + at - s.plain;
            if (!later)
                return found;
        }
    }
    return found;
}

QStringList LinesOf(const QString& text)
{
    return text.isEmpty() ? QStringList() : Plain(text).split(u'\n');
}

// Letters, digits and spaces, `n` of them.
QString RandomText(std::mt19937& random, int n)
{
    static const QString kChars = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789 ");
    QString text(n, Qt::Uninitialized);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(kChars.size()) - 1);
    for (QChar& c : text)
        c = kChars[pick(random)];
    return text;
}

// A character outside the first plane: two UTF-16 units (a surrogate pair).
const QString kFace = QString::fromUtf8("\xF0\x9F\x98\x80");  // U+1F600

// `n` UTF-16 units of letters, digits and spaces with some tabs, word
// separators ('.', '-') and characters of two units each; where `n` passes
// a piece's length, maybe one such character over the piece's edge.
QString RichText(std::mt19937& random, int n)
{
    QString text = RandomText(random, n);
    std::uniform_int_distribution<int> kind(0, 199);
    for (int i = 0; i < n; ++i) {
        const int k = kind(random);
        if (k == 0)
            text[i] = u'\t';
        else if (k == 2)
            text[i] = u'.';
        else if (k == 3)
            text[i] = u'-';
        else if (k == 1 && i + 1 < n) {
            text[i] = kFace[0];
            text[++i] = kFace[1];
        }
    }
    if (n > kPiece + 1 && kind(random) < 70) {
        const int at = kPiece - 1;
        if (text[at].isLowSurrogate())
            text[at - 1] = u'x';
        if (text[at + 2].isLowSurrogate())
            text[at + 2] = u'y';
        text[at] = kFace[0];
        text[at + 1] = kFace[1];
    }
    return text;
}

// True where `at` stands between the two units of a surrogate pair.
bool WithinPair(const QString& text, int at)
{
    return at > 0 && at < text.size() && text[at - 1].isHighSurrogate() &&
           text[at].isLowSurrogate();
}

// Scrolls `editor` (wrapped) so that the row of its position `position`
// is row `row` of the view (as far as the scroll bar goes), as a user
// brings it there by the scroll bar. Qt's scroll bar counts rows, a block
// not yet laid out as one: the block and those above it that the view's
// rows above the place reach are laid out first (a block at the view's
// top that is not would show its many rows once laid out, the place far
// below the view).
void ShowRowIn(QPlainTextEdit& editor, int position, int row)
{
    QTextDocument& document = *editor.document();
    const QTextBlock block = document.findBlock(position);
    document.documentLayout()->blockBoundingRect(block);  // lays the block out
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    int above = line.isValid() ? line.lineNumber() : 0;  // rows above the place's, laid out
    for (QTextBlock b = block.previous(); b.isValid() && above <= row; b = b.previous()) {
        document.documentLayout()->blockBoundingRect(b);
        above += b.lineCount();
    }
    editor.verticalScrollBar()->setValue(block.firstLineNumber() +
                                         (line.isValid() ? line.lineNumber() : 0) - row);
}

// The point of `editor`'s viewport that shows its position `position`,
// scrolled into view (wrapped: on the view's fourth row).
QPoint PointIn(QPlainTextEdit& editor, int position)
{
    QTextCursor cursor(editor.document());
    cursor.setPosition(position);
    // The panel's place as it shows it (Qt's cursorRect measures a tab on
    // a row's part a piece goes on from the piece's start).
    const auto shown = [&editor, &cursor] {
        auto* notes = qobject_cast<notespanel::NotesEdit*>(&editor);
        return notes != nullptr ? notes->PlaceRect(cursor) : editor.cursorRect(cursor);
    };
    if (editor.lineWrapMode() != QPlainTextEdit::NoWrap) {
        ShowRowIn(editor, position, 3);
        const QRect rect = shown();
        return {rect.x(), rect.center().y()};
    }
    editor.verticalScrollBar()->setValue(std::max(0, cursor.blockNumber() - 1));
    QScrollBar* bar = editor.horizontalScrollBar();
    bar->setValue(bar->value() + shown().x() - editor.viewport()->width() / 2);
    const QRect rect = shown();
    return {rect.x(), rect.center().y()};
}

// Whether a drag within a window reaches its drop here: Qt's offscreen
// platform ends every drag at once, as refused; the minimal platform runs
// it in the program (see tests/CMakeLists.txt).
bool DragsDrop() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }

// A selection by the mouse by words or lines (see Session::Select).
enum class Gesture {
    TripleClick,
    DoubleClickDrag,
    DoubleClickShiftClick,
    TripleClickDrag,
    TripleClickShiftClick
};

// A notes panel as a user edits it, with a plain string that takes the same
// edits (its own cursor, clipboard and Undo and Redo stacks of whole texts;
// a line end typed by Shift+Return kept as the line separator it is, a
// space within its row as far as the word keys go).
// Every step places the cursor by the mouse (a click, a Shift+click) and
// the arrow keys, then edits through the keys, the clipboard, the context
// menu, an input method, a drag or a drop, or goes back and forth by Undo
// and Redo.
class Session {
public:
    // With `plain`, the events go to a plain editor instead (each line one
    // block, laid out whole): a check of the model itself.
    explicit Session(const QStringList& lines, bool plain = false)
        : editor_(plain ? std::make_unique<QPlainTextEdit>()
                        : std::make_unique<notespanel::NotesEdit>()),
          panel_(*editor_), plain_(plain), text_(lines.join(u'\n')),
          clipboard_(QGuiApplication::clipboard()->text()), states_{text_}
    {
        panel_.resize(640, 320);
        // One row a block: a click reaches any character by the scroll bars.
        panel_.setLineWrapMode(QPlainTextEdit::NoWrap);
        panel_.show();
        panel_.activateWindow();
        panel_.setFocus();
        if (plain_)
            panel_.setPlainText(text_);
        else
            notespanel::ShowLines(panel_, lines);
    }

    // With `wrapped`, the edits go to the panel wrapped at its width, as
    // the application shows it; with `clicks` too, the clicks and the
    // gestures of the mouse, which go where a plain editor of the same
    // size, wrapped, puts them (a scroll bar shown throughout, so that the
    // widths agree). Without, the panel is unwrapped for them: one row a
    // block, any character reached by the scroll bars.
    void SetWrapped(bool wrapped, bool clicks = false)
    {
        wrapped_ = wrapped && clicks;
        wrappedEdits_ = wrapped && !clicks;
        if (!wrapped_)
            return;
        panel_.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        panel_.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    }

    const QString& Text() const { return text_; }
    QPlainTextEdit& Panel() { return panel_; }
    // The editor's lines (the panel's as Save writes them).
    QStringList Lines() const
    {
        return plain_ ? LinesOf(panel_.toPlainText()) : notespanel::Lines(panel_);
    }
    const std::string& Log() const { return log_; }
    // Whether the editor may still hold the word or the line of a double
    // or triple click (see Select), which a Shift+click would extend by
    // words or lines, not to its place.
    bool Sticky() const { return sticky_; }
    bool Failed() const { return failed_; }
    const QString& Clipboard() const { return clipboard_; }
    int Anchor() const { return anchor_; }
    int Position() const { return position_; }

    // The panel's blocks over the model's text (false: they do not match).
    bool Spans(std::vector<BlockSpan>& spans) { return SpansOf(panel_, text_, spans); }

    // Clicks at plain offset `at` (with Shift: extends the selection), on
    // the later block's start where `at` is a piece's edge and `later`.
    // Wrapped, the click goes where a plain editor of the same size puts
    // it, and with `partly` the clicked row is the view's last, shown in
    // part (where the view has such a row).
    bool Click(int at, bool later, bool shift, bool partly = false)
    {
        if (WithinPair(text_, at))
            --at;  // the mouse reaches no place within a character
        Note(Say(shift ? "shift-click " : "click ", at, later ? "+" : ""));
        if (!shift) {
            // A press in the selection may start a drag: Qt then keeps the
            // word or line of a double or triple click for a Shift+click.
            const auto [lo, hi] = Selection();
            if (!(lo < hi && at >= lo && at <= hi))
                sticky_ = false;
        }
        std::vector<BlockSpan> spans;
        if (!Spans(spans))
            return Fail("the panel's blocks do not match the lines");
        const int target = PanelPosition(spans, at, later);
        if (target < 0)
            return Fail("no panel position for the offset");
        if (wrapped_)
            return WrappedClick(at, PanelPosition(spans, at, true), shift, partly);
        QTest::mouseClick(panel_.viewport(), Qt::LeftButton,
                          shift ? Qt::ShiftModifier : Qt::NoModifier, PointOf(target));
        const int landed = panel_.textCursor().position();
        if (landed != target) {
            const int reached = PlainOffset(landed);
            if (reached < 0 || reached != RowEndPastSpaces(at))
                return Fail(Say("the click landed at ", landed, ", not ", target));
            at = reached;
        }
        position_ = at;
        if (!shift)
            anchor_ = at;
        return true;
    }

    // The plain text a plain editor is given to stand for the panel around
    // plain offsets `lo` to `hi`: from the line end before `lo` (or the
    // start) to past the line end after `hi` (or the end).
    std::pair<int, int> Around(int lo, int hi) const
    {
        const int from =
            lo > 0 ? std::max(0, static_cast<int>(text_.lastIndexOf(u'\n', lo - 1))) : 0;
        const qsizetype next = text_.indexOf(u'\n', hi);
        return {from, next < 0 ? static_cast<int>(text_.size()) : static_cast<int>(next) + 1};
    }

    // The click of Click on the wrapped panel at plain offset `at` (its
    // panel position `target`, at a piece's edge the later piece's start,
    // which shows on the row a plain editor shows the place on): a plain
    // editor of the same size given the line, clicked at the place's x on
    // its row, tells where it goes.
    bool WrappedClick(int at, int target, bool shift, bool partly)
    {
        const auto [from, to] = Around(at, at);
        QPlainTextEdit plain;
        ShowInPlain(plain, text_.mid(from, to - from));
        const QPoint place = PointIn(plain, at - from);
        QTest::mouseClick(plain.viewport(), Qt::LeftButton, Qt::NoModifier, place);
        const int expected = from + plain.textCursor().position();
        // The panel: the place's row mid-view, or the view's last row shown
        // in part.
        const int spacing = panel_.fontMetrics().lineSpacing();
        const int height = panel_.viewport()->height();
        QTextCursor cursor(panel_.document());
        cursor.setPosition(target);
        ShowRowIn(panel_, target, partly ? height / spacing : 3);
        QRect row = panel_.cursorRect(cursor);
        partly = partly && row.top() + 2 < height && row.bottom() >= height;
        if (!partly && !panel_.viewport()->rect().contains(row.center())) {
            ShowRowIn(panel_, target, 3);
            row = panel_.cursorRect(cursor);
        }
        const QPoint point(place.x(), partly ? row.top() + 2 : row.center().y());
        QTest::mouseClick(panel_.viewport(), Qt::LeftButton,
                          shift ? Qt::ShiftModifier : Qt::NoModifier, point);
        const int landed = PlainOffset(panel_.textCursor().position());
        if (landed != expected)
            return Fail(Say("the click", partly ? " on a row shown in part" : "", " landed at ",
                            landed, ", a plain editor's at ", expected));
        position_ = expected;
        if (!shift)
            anchor_ = expected;
        return true;
    }

    // Gives `plain` the panel's size, wrap and scroll bar and shows `text`
    // in it (a model of the panel's lines from a line end on).
    void ShowInPlain(QPlainTextEdit& plain, const QString& text)
    {
        plain.resize(panel_.size());
        plain.setVerticalScrollBarPolicy(panel_.verticalScrollBarPolicy());
        plain.setLineWrapMode(panel_.lineWrapMode());
        plain.setPlainText(text);
        plain.show();
    }

    // The place other than plain offset `at` itself that a pointer at its
    // x may reach, by the text alone (-1: none). Qt leaves the spaces that
    // end a row before a line separator out of the row's width, as in a
    // plain editor, and a point at or past a row's width goes to the row's
    // end: from a space of them, or from just before them, to the line
    // separator.
    int RowEndPastSpaces(int at) const
    {
        int end = at;
        while (end < text_.size() && text_[end] == u' ')
            ++end;
        return end > at && end < text_.size() && text_[end] == QChar::LineSeparator ? end : -1;
    }

    // The text `insertAt` makes with the text inserted where a pointer at
    // plain offset `at` puts it: at `at` or, where it may go past the
    // spaces that end a row (RowEndPastSpaces), there if that gives the
    // panel's lines.
    QString Dropped(int at, const std::function<QString(int)>& insertAt) const
    {
        QString text = insertAt(at);
        if (const int past = RowEndPastSpaces(at); past >= 0 && LinesOf(text) != Lines()) {
            QString skipped = insertAt(past);
            if (LinesOf(skipped) == Lines())
                return skipped;
        }
        return text;
    }

    // Left or Right (with Shift: extends the selection), `count` times;
    // `count` < 0 for Left.
    void Arrows(int count, bool shift)
    {
        Note(Say(shift ? "shift-arrows " : "arrows ", count));
        for (int i = 0; i < std::abs(count); ++i)
            QTest::keyClick(&panel_, count < 0 ? Qt::Key_Left : Qt::Key_Right,
                            shift ? Qt::ShiftModifier : Qt::NoModifier);
        for (int i = 0; i < std::abs(count); ++i) {
            position_ =
                std::clamp(position_ + (count < 0 ? -1 : 1), 0, static_cast<int>(text_.size()));
            if (WithinPair(text_, position_))
                position_ += count < 0 ? -1 : 1;  // a character of two units is one step
        }
        if (!shift)
            anchor_ = position_;
        // The panel's cursor and selection are where the model's are.
        const QTextCursor cursor = panel_.textCursor();
        const int anchor = PlainOffset(cursor.anchor());
        const int position = PlainOffset(cursor.position());
        if (anchor != anchor_ || position != position_)
            Fail(Say("the arrows went to ", anchor, "-", position, ", not ", anchor_, "-",
                     position_));
    }

    // The plain offset of panel position `position` (-1: none).
    int PlainOffset(int position)
    {
        std::vector<BlockSpan> spans;
        if (!Spans(spans))
            return -1;
        for (const BlockSpan& s : spans) {
            if (position >= s.position && position <= s.position + s.length)
                return s.plain + position - s.position;
        }
        return -1;
    }

    // Types the characters one by one, each an edit of its own (Qt may
    // join them into one step of Undo, or not).
    void Type(const QString& typed)
    {
        Note(Say("type ", typed.toStdString()));
        for (const QChar c : typed)
            Edit([&] { QTest::keyClicks(&panel_, QString(c)); }, [&] { Replace(QString(c)); });
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Note(Say("key ", QKeySequence(key | modifiers).toString().toStdString()));
        Edit([&] { QTest::keyClick(&panel_, key, modifiers); },
             [&] {
                 const auto [lo, hi] = Selection();
                 switch (key) {
                 case Qt::Key_Return:  // with Shift a line separator, within the row
                     Replace(modifiers & Qt::ShiftModifier ? QString(QChar::LineSeparator)
                                                           : QStringLiteral("\n"));
                     break;
                 case Qt::Key_Tab:
                     Replace(QStringLiteral("\t"));
                     break;
                 case Qt::Key_Backspace:
                     if (lo < hi)
                         Replace(QString());
                     else if (lo > 0)
                         text_.remove(lo - 1 - (WithinPair(text_, lo - 1) ? 1 : 0),
                                      WithinPair(text_, lo - 1) ? 2 : 1);
                     break;
                 case Qt::Key_Delete:
                     if (lo < hi)
                         Replace(QString());
                     else if (lo < text_.size())
                         text_.remove(lo, WithinPair(text_, lo + 1) ? 2 : 1);
                     break;
                 default:
                     break;
                 }
             });
    }
    // A word key (Ctrl+Left, Ctrl+Right, Ctrl+Backspace, Ctrl+Delete, the
    // steps with Shift too), checked against a plain editor given the same
    // lines (those of the cursor and the selection, and the line ends
    // around them, where a step may go), cursor and key: the panel's text
    // and cursor come out as its.
    void WordKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        Note(Say("key ", QKeySequence(key | modifiers).toString().toStdString()));
        const auto [lo, hi] = Selection();
        const int from =
            lo > 0 ? std::max(0, static_cast<int>(text_.lastIndexOf(u'\n', lo - 1))) : 0;
        const qsizetype next = text_.indexOf(u'\n', hi);
        const int to = next < 0 ? static_cast<int>(text_.size()) : static_cast<int>(next) + 1;
        QPlainTextEdit plain;
        plain.setPlainText(text_.mid(from, to - from));
        QTextCursor cursor(plain.document());
        cursor.setPosition(anchor_ - from);
        cursor.setPosition(position_ - from, QTextCursor::KeepAnchor);
        plain.setTextCursor(cursor);
        QTest::keyClick(&plain, key, modifiers);
        QString lines;  // the plain editor's, its line separators kept
        for (QTextBlock block = plain.document()->begin(); block.isValid(); block = block.next())
            lines += (block.blockNumber() > 0 ? QStringLiteral("\n") : QString()) + block.text();
        Edit([&] { QTest::keyClick(&panel_, key, modifiers); },
             [&] {
                 text_.replace(from, to - from, lines);
                 anchor_ = from + plain.textCursor().anchor();
                 position_ = from + plain.textCursor().position();
             });
        if (!Check())
            return;
        const QTextCursor now = panel_.textCursor();
        const int anchor = PlainOffset(now.anchor());
        const int position = PlainOffset(now.position());
        if (anchor != anchor_ || position != position_)
            Fail(Say("the word key went to ", anchor, "-", position, ", a plain editor's to ",
                     anchor_, "-", position_));
    }

    // A double click at plain offset `at` (on the later block's start where
    // `at` is a piece's edge and `later`), checked against a double click
    // at `at` in a plain editor given the same line (and the line ends
    // around it): the panel selects the same characters.
    void DoubleClick(int at, bool later)
    {
        Note(Say("double-click ", at, later ? "+" : ""));
        std::vector<BlockSpan> spans;
        if (!Spans(spans)) {
            Fail("the panel's blocks do not match the lines");
            return;
        }
        const auto [from, to] = Around(at, at);
        QPlainTextEdit plain;
        ShowInPlain(plain, text_.mid(from, to - from));
        QTest::mouseDClick(plain.viewport(), Qt::LeftButton, Qt::NoModifier,
                           PointIn(plain, at - from));
        QTest::mouseDClick(panel_.viewport(), Qt::LeftButton, Qt::NoModifier,
                           PointOf(PanelPosition(spans, at, later)));
        anchor_ = from + plain.textCursor().anchor();
        position_ = from + plain.textCursor().position();
        const QTextCursor now = panel_.textCursor();
        const int anchor = PlainOffset(now.anchor());
        const int position = PlainOffset(now.position());
        if (anchor != anchor_ || position != position_)
            Fail(Say("the double click selected ", anchor, "-", position, ", a plain editor's ",
                     anchor_, "-", position_));
    }

    // A selection by words or lines: a double click or a triple click at
    // plain offset `at` (on the later block's start where `at` is a
    // piece's edge and `later`), then maybe a drag or a Shift+click to
    // `to`, as a user's hand sends them (press, release, press, double
    // click, ...). Checked against the same gesture in a plain editor
    // given the same lines (those from `at` to `to`, and the line ends
    // around them): the panel selects the same characters, and a triple
    // click leaves its view where it was (a plain editor's goes to the
    // cursor, past the line's end). Gestures need `to` some characters
    // away from `at`: a press near a double click's place, soon after it,
    // is a triple click.
    void Select(Gesture how, int at, bool later, int to = 0, bool toLater = false)
    {
        if (WithinPair(text_, at))
            --at;
        if (WithinPair(text_, to))
            --to;
        static const char* const kNames[] = {
            "triple-click ", "double-click and drag ", "double-click and shift-click ",
            "triple-click and drag ", "triple-click and shift-click "};
        const bool extends = how != Gesture::TripleClick;
        Note(Say(kNames[static_cast<int>(how)], at, later ? "+" : "",
                 extends ? Say(" to ", to, toLater ? "+" : "") : std::string()));
        std::vector<BlockSpan> spans;
        if (!Spans(spans)) {
            Fail("the panel's blocks do not match the lines");
            return;
        }
        const int lo = extends ? std::min(at, to) : at;
        const int hi = extends ? std::max(at, to) : at;
        const auto [from, end] = Around(lo, hi);
        // The pointer a pixel into the character after the place, as a
        // hand holds it (exactly on the place, which of a word's ends is
        // nearer may turn on how a row's start rounds).
        const QPoint kInside(1, 0);
        QPlainTextEdit plain;
        ShowInPlain(plain, text_.mid(from, end - from));
        Perform(
            plain, how, [&] { return PointIn(plain, at - from) + kInside; },
            [&] { return PointIn(plain, to - from) + kInside; }, nullptr);
        std::pair<int, int> view;
        Perform(
            panel_, how, [&] { return PointOf(PanelPosition(spans, at, later)) + kInside; },
            [&] { return PointOf(PanelPosition(spans, to, toLater)) + kInside; }, &view);
        if (how == Gesture::TripleClick && !plain_ &&
            view != std::pair(panel_.horizontalScrollBar()->value(),
                              panel_.verticalScrollBar()->value()))
            Fail(Say("the triple click moved the view from ", view.first, ",", view.second, " to ",
                     panel_.horizontalScrollBar()->value(), ",",
                     panel_.verticalScrollBar()->value()));
        sticky_ = true;
        anchor_ = from + plain.textCursor().anchor();
        position_ = from + plain.textCursor().position();
        const QTextCursor now = panel_.textCursor();
        const int anchor = PlainOffset(now.anchor());
        const int position = PlainOffset(now.position());
        if (anchor != anchor_ || position != position_)
            Fail(Say("the panel selected ", anchor, "-", position, ", a plain editor ", anchor_,
                     "-", position_));
    }

    // Ctrl+C; the clipboard then holds the selected characters.
    void Copy()
    {
        Note("copy");
        const auto [lo, hi] = Selection();
        Edit([&] { QTest::keyClick(&panel_, Qt::Key_C, Qt::ControlModifier); }, [] {});
        if (lo < hi)
            clipboard_ = Plain(text_.mid(lo, hi - lo));
        CheckClipboard();
    }
    void Cut()
    {
        Note("cut");
        const auto [lo, hi] = Selection();
        const QString selected = Plain(text_.mid(lo, hi - lo));
        Edit([&] { QTest::keyClick(&panel_, Qt::Key_X, Qt::ControlModifier); },
             [&] { Replace(QString()); });
        if (lo < hi)
            clipboard_ = selected;
        CheckClipboard();
    }
    // What another program puts on the clipboard.
    void PutOnClipboard(const QString& text)
    {
        Note(Say("clipboard ", text.size(), " characters, ", text.count(u'\n'), " line ends"));
        clipboard_ = text;
        QGuiApplication::clipboard()->setText(text);
    }
    void Paste()
    {
        Note("paste");
        Edit([&] { QTest::keyClick(&panel_, Qt::Key_V, Qt::ControlModifier); },
             [&] { Replace(clipboard_); });
    }
    // The selection dragged (the mime data the panel makes for a drag) and
    // dropped at plain offset `at`, a copy.
    void DragTo(int at, bool later)
    {
        if (WithinPair(text_, at))
            --at;
        Note(Say("drop from outside at ", at, later ? "+" : ""));
        const auto [lo, hi] = Selection();
        std::unique_ptr<QMimeData> data;
        if (plain_) {
            data = std::make_unique<QMimeData>();
            data->setText(Plain(text_.mid(lo, hi - lo)));
        } else {
            data.reset(static_cast<notespanel::NotesEdit&>(panel_).createMimeDataFromSelection());
        }
        const QString dragged = Plain(text_.mid(lo, hi - lo));
        if (data->text() != dragged) {
            Fail(
                Say("the drag carries ", data->text().size(), " characters, not ", dragged.size()));
            return;
        }
        std::vector<BlockSpan> spans;
        if (!Spans(spans)) {
            Fail("the panel's blocks do not match the lines");
            return;
        }
        // Wrapped, the point is the cursor's, clicked there first (the
        // drag's text is taken).
        const int target = PanelPosition(spans, at, later);
        const bool wrapped = wrapped_ || wrappedEdits_;
        QPoint point = wrapped ? QPoint() : PointOf(target);
        if (wrapped) {
            if (!Click(at, later, false))
                return;
            at = position_;  // where the click went (see RowEndPastSpaces)
        }
        bool aimed = true;
        Edit(
            [&] {
                if (wrapped) {
                    panel_.ensureCursorVisible();
                    const QPoint shown = panel_.cursorRect().center();
                    // Qt may keep a tab's width from before the wrap changed
                    // for the cursor but not for the row: the point is then
                    // the nearest one aside on the row (by up to two tabs'
                    // widths) that the row's own hit test puts at the
                    // cursor's place, as a user aims a drop. Where none
                    // does (the place past the row's width), no drop.
                    const int place = PlainOffset(panel_.textCursor().position());
                    aimed = false;
                    for (int dx = 0; dx <= 160 && !aimed; dx = dx > 0 ? -dx : 1 - dx) {
                        point = shown + QPoint(dx, 0);
                        aimed = PlainOffset(panel_.cursorForPosition(point).position()) == place;
                    }
                    if (!aimed) {
                        Note("no point of the row reaches the place: not dropped");
                        return;
                    }
                }
                QDragEnterEvent enter(point, Qt::CopyAction, data.get(), Qt::LeftButton,
                                      Qt::NoModifier);
                QCoreApplication::sendEvent(panel_.viewport(), &enter);
                QDragMoveEvent move(point, Qt::CopyAction, data.get(), Qt::LeftButton,
                                    Qt::NoModifier);
                QCoreApplication::sendEvent(panel_.viewport(), &move);
                QDropEvent drop(QPointF(point), Qt::CopyAction, data.get(), Qt::LeftButton,
                                Qt::NoModifier);
                QCoreApplication::sendEvent(panel_.viewport(), &drop);
                if (!drop.isAccepted())
                    Fail("the drop was refused");
            },
            [&] {
                if (aimed)
                    text_ = Dropped(
                        at, [&](int place) { return QString(text_).insert(place, dragged); });
            });
    }
    // The cursor's room within its block, for an input method (which is
    // told the block's text around the cursor): the characters before it
    // and after it.
    std::pair<int, int> RoomInBlock() const
    {
        const QTextCursor cursor = panel_.textCursor();
        const int before = cursor.positionInBlock();
        return {before, cursor.block().length() - 1 - before};
    }

    // An input method commits `commit` (a dead key, a compose sequence, a
    // character chosen from a list), replacing the `length` characters
    // from `from` on around the cursor (within its block; none with a
    // selection, which the commit replaces).
    void Commit(const QString& commit, int from = 0, int length = 0)
    {
        Note(Say("input method commits ", commit.size(), " units at ", from, " over ", length));
        Edit(
            [&] {
                QInputMethodEvent event;
                event.setCommitString(commit, from, length);
                QCoreApplication::sendEvent(&panel_, &event);
            },
            [&] {
                const auto [lo, hi] = Selection();
                if (lo < hi)
                    Replace(commit);
                else
                    text_.replace(lo + from, length, commit);
            });
    }

    // An input method composes `preedit` at the cursor (shown, not yet
    // text), maybe in two goes, then commits `commit` or, with none,
    // cancels. Qt takes a selection away as the composition starts.
    void Compose(const QString& preedit, const QString& commit)
    {
        Note(Say("input method composes ", preedit.size(), " units, then commits ", commit.size()));
        // The composition's start and its end are two steps of Undo.
        Edit(
            [&] {
                for (qsizetype shown = 1; shown <= preedit.size(); shown += preedit.size()) {
                    QTextCharFormat underline;
                    underline.setFontUnderline(true);
                    const QString part = preedit.left(shown);
                    QInputMethodEvent event(part, {{QInputMethodEvent::TextFormat, 0,
                                                    static_cast<int>(part.size()), underline},
                                                   {QInputMethodEvent::Cursor,
                                                    static_cast<int>(part.size()), 1, QVariant()}});
                    QCoreApplication::sendEvent(&panel_, &event);
                }
            },
            [&] { Replace(QString()); });
        Edit(
            [&] {
                QInputMethodEvent end;
                end.setCommitString(commit);
                QCoreApplication::sendEvent(&panel_, &end);
            },
            [&] { Replace(commit); });
    }

    // The panel's context menu, opened by the mouse at the cursor, and its
    // action `name` ("edit-cut", "edit-paste", "edit-delete") chosen.
    void Menu(const char* name)
    {
        Note(Say("menu ", name));
        const auto [lo, hi] = Selection();
        const QString selected = Plain(text_.mid(lo, hi - lo));
        const bool cut = qstrcmp(name, "edit-cut") == 0;
        const bool paste = qstrcmp(name, "edit-paste") == 0;
        Edit(
            [&] {
                const QPoint at = panel_.cursorRect().center();
                QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                                        panel_.viewport()->mapToGlobal(at));
                QCoreApplication::sendEvent(panel_.viewport(), &event);
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (menu == nullptr) {
                    Fail("no context menu");
                    return;
                }
                QAction* action = menu->findChild<QAction*>(QLatin1String(name));
                if (action == nullptr)
                    Fail(Say("the context menu has no ", name));
                else if (!action->isEnabled() && (paste || lo < hi))
                    Fail(Say("the context menu's ", name, " is disabled"));
                else if (action->isEnabled())
                    action->trigger();
                menu->close();
            },
            [&] { Replace(paste ? clipboard_ : QString()); });
        if (cut && lo < hi)
            clipboard_ = selected;
        CheckClipboard();
    }

    // The selection dragged by the mouse within the panel and dropped at
    // plain offset `at`: a move, or with Ctrl at the drop a copy. Where the
    // platform ends drags at once (see DragsDrop) nothing changes.
    void DragWithin(int at, bool later, bool copy)
    {
        if (WithinPair(text_, at))
            --at;
        Note(Say(copy ? "drag a copy to " : "drag to ", at, later ? "+" : ""));
        const auto [lo, hi] = Selection();
        const QString dragged = Plain(text_.mid(lo, hi - lo));
        std::vector<BlockSpan> spans;
        if (!Spans(spans)) {
            Fail("the panel's blocks do not match the lines");
            return;
        }
        // The press: on the selection's first character.
        int press = -1;
        for (const BlockSpan& s : spans) {
            const int from = std::max(lo, s.plain);
            if (from < std::min(hi, s.plain + s.length)) {
                press = s.position + from - s.plain;
                break;
            }
        }
        if (press < 0)
            return;  // only line ends selected: no character to take hold of
        const int target = PanelPosition(spans, at, later);
        if (target < 0) {
            Fail("no panel position for the drop");
            return;
        }
        const bool drops = DragsDrop();
        Edit(
            [&] {
                const QPoint from = PointOf(press) + QPoint(2, 0);
                QTest::mousePress(panel_.viewport(), Qt::LeftButton, Qt::NoModifier, from);
                // Qt runs the drag within the move that starts it: the
                // pointer goes to the drop and lets go from there.
                bool dropped = false;
                QTimer drop;
                drop.setSingleShot(true);
                QObject::connect(&drop, &QTimer::timeout, [&] {
                    const QPoint to = PointOf(target);
                    QTest::mouseMove(panel_.viewport(), to);
                    QTest::mouseRelease(panel_.viewport(), Qt::LeftButton,
                                        copy ? Qt::ControlModifier : Qt::NoModifier, to);
                    dropped = true;
                });
                drop.start(0);
                QTest::mouseMove(panel_.viewport(),
                                 from + QPoint(0, 3 * QApplication::startDragDistance()));
                drop.stop();
                // The drag hands the pointer's release on to the panel
                // after it ends: taken now, not by the next drag.
                QCoreApplication::sendPostedEvents();
                if (!dropped)
                    QTest::mouseRelease(panel_.viewport(), Qt::LeftButton, Qt::NoModifier, from);
                if (dropped != drops)
                    Fail(dropped ? "a drag ran where none can" : "the drag did not start");
            },
            [&] {
                if (!drops)
                    return;
                // A move: Qt takes the text away, then inserts it where the
                // drop's place has gone.
                text_ = Dropped(at, [&](int place) {
                    if (copy)
                        return QString(text_).insert(place, dragged);
                    return QString(text_)
                        .remove(lo, hi - lo)
                        .insert(place <= lo   ? place
                                : place >= hi ? place - (hi - lo)
                                              : lo,
                                dragged);
                });
            },
            wrapped_);
    }

    // Ctrl+Z: the panel goes back to a text the notes had (Qt joins a run
    // of typing into one step of Undo, so maybe more than one back; a step
    // may also change nothing that shows).
    void Undo() { Travel(false); }
    // Ctrl+Shift+Z: the panel goes forward to a text the notes had.
    void Redo() { Travel(true); }

    // Ctrl+Shift+Z until Redo has nothing left: the panel comes back to the
    // newest text the notes had (every edit undone comes back).
    void RedoAll()
    {
        Note("redo all:");
        for (int i = 0; i < 1000 && panel_.document()->isRedoAvailable() && !failed_; ++i)
            Redo();
        if (failed_)
            return;
        if (!Shows(states_.back())) {
            Fail("Redo to its end gave lines other than the newest the notes had");
            return;
        }
        current_ = static_cast<int>(states_.size()) - 1;
        text_ = states_.back();
    }

private:
    // The mouse events of a gesture (see Select) on `editor`, at the points
    // `first` and `second` give (each scrolls the place into view); with
    // `view`, the editor's scroll bars just before a triple click's third
    // press.
    static void Perform(QPlainTextEdit& editor, Gesture how, const std::function<QPoint()>& first,
                        const std::function<QPoint()>& second, std::pair<int, int>* view)
    {
        QWidget* port = editor.viewport();
        QPoint point = first();
        QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, point);
        QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, point);
        QTest::mouseDClick(port, Qt::LeftButton, Qt::NoModifier, point);
        if (how == Gesture::TripleClick || how == Gesture::TripleClickDrag ||
            how == Gesture::TripleClickShiftClick) {
            QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, point);
            point = first();
            if (view != nullptr)
                *view = {editor.horizontalScrollBar()->value(),
                         editor.verticalScrollBar()->value()};
            QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, point);
        }
        if (how == Gesture::DoubleClickDrag || how == Gesture::TripleClickDrag) {
            point = second();
            QTest::mouseMove(port, point);  // the button held
        }
        QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, point);
        if (how == Gesture::DoubleClickShiftClick || how == Gesture::TripleClickShiftClick)
            QTest::mouseClick(port, Qt::LeftButton, Qt::ShiftModifier, second());
    }

    void Travel(bool forward)
    {
        Note(forward ? "redo" : "undo");
        Wrap(true);
        QTest::keyClick(&panel_, Qt::Key_Z,
                        forward ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
        Wrap(false);
        if (Shows(text_))
            return;
        const int step = forward ? 1 : -1;
        for (int j = current_ + step; j >= 0 && j < static_cast<int>(states_.size()); j += step) {
            if (Shows(states_[static_cast<std::size_t>(j)])) {
                current_ = j;
                text_ = states_[static_cast<std::size_t>(j)];
                return;
            }
        }
        Fail(forward ? "Redo gave lines the notes never had"
                     : "Undo gave lines the notes never had");
    }

    // Whether the panel shows `text`: its lines, and its characters (a line
    // end typed by Shift+Return, a line separator, where `text` has one).
    bool Shows(const QString& text)
    {
        std::vector<BlockSpan> spans;
        return Lines() == LinesOf(text) && SpansOf(panel_, text, spans);
    }

public:
    // The panel's lines are the model's; false (with a failure) when not.
    bool Check()
    {
        if (failed_)
            return false;
        // No composition shows once its input method is done: one left in
        // a row would move the clicks and the arrows there.
        for (QTextBlock block = panel_.document()->begin(); block.isValid(); block = block.next()) {
            if (!block.layout()->preeditAreaText().isEmpty())
                return Fail(Say("a composition is left showing in block ", block.blockNumber()));
        }
        const QStringList got = Lines();
        const QStringList want = LinesOf(text_);
        if (got == want)
            return true;
        std::string why = "the lines differ (panel:";
        for (const QString& l : got)
            Append(Append(why, " "), l.size());
        Append(why, "; plain:");
        for (const QString& l : want)
            Append(Append(why, " "), l.size());
        // Where they part: the first line and character that differ.
        const QString mine = got.join(u'\n');
        const QString plain = Plain(text_);
        long long at = 0;
        while (at < mine.size() && at < plain.size() && mine[at] == plain[at])
            ++at;
        return Fail(Say(why, "; from character ", at, " on)"));
    }

    std::pair<int, int> Selection() const
    {
        return {std::min(anchor_, position_), std::max(anchor_, position_)};
    }

private:
    void Note(const std::string& step) { Append(Append(log_, step), "; "); }

    bool Fail(const std::string& why)
    {
        if (!failed_)
            ADD_FAILURE() << why << "\n  after: " << log_;
        failed_ = true;
        return false;
    }

    QPoint PointOf(int position) { return PointIn(panel_, position); }

    void Replace(const QString& with)
    {
        const auto [lo, hi] = Selection();
        text_.replace(lo, hi - lo, with);
        anchor_ = position_ = lo + static_cast<int>(with.size());
    }

    // Runs a user's edit on the panel and the model. The model keeps the
    // texts it had, for Undo and Redo: an edit drops those Redo would have
    // gone to, as the panel's does.
    void Edit(const std::function<void()>& onPanel, const std::function<void()>& onModel,
              bool wrap = true)
    {
        const QString before = text_;
        const bool redoBefore = panel_.document()->isRedoAvailable();
        Wrap(wrap);
        onPanel();
        Wrap(false);
        onModel();
        if (text_ != before || (redoBefore && !panel_.document()->isRedoAvailable())) {
            states_.resize(static_cast<std::size_t>(current_) + 1);
            states_.push_back(text_);
            ++current_;
        }
    }

    // Wraps the panel for an edit where only the edits go to it wrapped.
    void Wrap(bool on)
    {
        if (wrappedEdits_)
            panel_.setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    }

    void CheckClipboard()
    {
        if (QGuiApplication::clipboard()->text() != clipboard_)
            Fail(Say("the clipboard holds ", QGuiApplication::clipboard()->text().size(),
                     " characters, not ", clipboard_.size()));
    }

    std::unique_ptr<QPlainTextEdit> editor_;
    QPlainTextEdit& panel_;
    bool plain_;
    QString text_;
    int anchor_ = 0;
    int position_ = 0;
    QString clipboard_;
    std::vector<QString> states_;  // the texts the notes had, for Undo and Redo
    int current_ = 0;              // the one they have
    std::string log_;
    bool failed_ = false;
    bool wrapped_ = false;       // the panel wraps throughout (see SetWrapped)
    bool wrappedEdits_ = false;  // it wraps for the edits alone
    bool sticky_ = false;        // see Sticky
};

// ---------------------------------------------------------------------------
// The cases found by hand, each one sequence.

QString Line(int n, int salt)
{
    std::mt19937 random(static_cast<unsigned>(n * 31 + salt));
    return RandomText(random, n);
}

struct NotesCase {
    const char* name;
    QStringList lines;
    std::function<void(Session&)> steps;
    QStringList want;
};

void PrintTo(const NotesCase& c, std::ostream* out) { *out << c.name; }

class NotesPanelCase : public ::testing::TestWithParam<NotesCase> {};

TEST_P(NotesPanelCase, KeepsTheLinesOfThePlainText)
{
    const NotesCase& c = GetParam();
    Session session(c.lines);
    ASSERT_TRUE(session.Check());
    c.steps(session);
    EXPECT_TRUE(notespanel::Lines(session.Panel()) == c.want)
        << "lines " << notespanel::Lines(session.Panel()).size() << ", want " << c.want.size();
    ASSERT_TRUE(session.Check());
    // Undo takes the whole sequence back step by step, Redo brings it again.
    const int steps = session.Panel().document()->availableUndoSteps();
    for (int i = 0; i < steps; ++i)
        session.Undo();
    EXPECT_TRUE(notespanel::Lines(session.Panel()) == c.lines);
    for (int i = 0; i < steps; ++i)
        session.Redo();
    EXPECT_TRUE(notespanel::Lines(session.Panel()) == c.want);
    EXPECT_TRUE(session.Check());
}

// The same steps in a plain editor give the same lines: the panel puts the
// edits where a plain editor does.
TEST_P(NotesPanelCase, AsInAPlainEditor)
{
    const NotesCase& c = GetParam();
    Session session(c.lines, true);
    c.steps(session);
    EXPECT_TRUE(session.Lines() == c.want)
        << "lines " << session.Lines().size() << ", want " << c.want.size();
    EXPECT_TRUE(session.Check());
}

const QString kBefore = QStringLiteral("before line");
const QString kAfter = QStringLiteral("after line");
const QString kLong = Line(200000, 1);
const QString kFirst = Line(131072, 2);
const QString kSecond = Line(131073, 3);
const QString kShort = Line(40, 4);
const QString kIdeograph = QString::fromUtf8("\xE4\xB8\xAD");
const QString kEAcute = QString::fromUtf8("\xC3\xA9");
const int kLongStart = static_cast<int>(kBefore.size()) + 1;       // of the long line
const int kSecondStart = static_cast<int>(kFirst.size()) + 1;      // of the second line
const int kLongEnd = kLongStart + static_cast<int>(kLong.size());  // the long line's end
const QString kWord = QString(70000, u'w');                        // one word over an edge

// Text of two lines (the first line and the long line's first characters)
// dropped from outside on a piece's edge of the long line, by the earlier
// piece's end or the later one's start, with the panel wrapped or not: it
// goes in at the edge, its line end breaking the line there.
NotesCase DropOnAPieceEdge(const char* name, bool wrapped, bool later)
{
    return NotesCase{
        name,
        {kBefore, kLong, kAfter},
        [wrapped, later](Session& s) {
            s.SetWrapped(wrapped);
            s.Click(kLongStart + 3, false, false);
            s.Click(0, true, true);
            s.DragTo(kLongStart + kPiece, later);
            s.Click(kLongStart + kPiece, true, false);
        },
        {kBefore, kLong.left(kPiece) + kBefore, kLong.left(3) + kLong.mid(kPiece), kAfter}};
}

INSTANTIATE_TEST_SUITE_P(
    Edits, NotesPanelCase,
    ::testing::Values(
        // Exactly the characters of one middle piece of the long line.
        NotesCase{"AMiddlePieceDeleted",
                  {kBefore, kLong, kAfter},
                  [](Session& s) {
                      s.Click(kLongStart + 2 * kPiece, true, false);
                      s.Click(kLongStart + 3 * kPiece, false, true);
                      s.Key(Qt::Key_Delete);
                  },
                  {kBefore, kLong.left(2 * kPiece) + kLong.mid(3 * kPiece), kAfter}},
        NotesCase{"AMiddlePieceCut",
                  {kBefore, kLong, kAfter},
                  [](Session& s) {
                      s.Click(kLongStart + 3 * kPiece, false, false);
                      s.Click(kLongStart + 2 * kPiece, true, true);
                      s.Cut();
                  },
                  {kBefore, kLong.left(2 * kPiece) + kLong.mid(3 * kPiece), kAfter}},
        // The last piece: 3,392 characters back from the line's end.
        NotesCase{"TheLastPieceDeleted",
                  {kBefore, kLong, kAfter},
                  [](Session& s) {
                      s.Click(kLongEnd, false, false);
                      s.Click(kLongStart + 3 * kPiece, true, true);
                      s.Key(Qt::Key_Delete);
                  },
                  {kBefore, kLong.left(3 * kPiece), kAfter}},
        NotesCase{"TheLastPieceCut",
                  {kBefore, kLong, kAfter},
                  [](Session& s) {
                      s.Click(kLongEnd, false, false);
                      s.Click(kLongStart + 3 * kPiece, true, true);
                      s.Cut();
                  },
                  {kBefore, kLong.left(3 * kPiece), kAfter}},
        NotesCase{"TheLastPieceBackspaced",
                  {kBefore, kLong, kAfter},
                  [](Session& s) {
                      s.Click(kLongEnd, false, false);
                      s.Click(kLongStart + 3 * kPiece, true, true);
                      s.Key(Qt::Key_Backspace);
                  },
                  {kBefore, kLong.left(3 * kPiece), kAfter}},
        // Return over a selection that ends 2 characters into a line's
        // second piece: from the line before, within the line, from a
        // short line.
        NotesCase{"ReturnFromTheLineBeforeIntoASecondPiece",
                  {kFirst, kSecond},
                  [](Session& s) {
                      s.Click(4687, false, false);
                      s.Click(kSecondStart + kPiece + 2, false, true);
                      s.Key(Qt::Key_Return);
                  },
                  {kFirst.left(4687), kSecond.mid(kPiece + 2)}},
        NotesCase{"ReturnWithinALineIntoItsSecondPiece",
                  {kFirst, kSecond},
                  [](Session& s) {
                      s.Click(kSecondStart + 10, false, false);
                      s.Click(kSecondStart + kPiece + 2, false, true);
                      s.Key(Qt::Key_Return);
                  },
                  {kFirst, kSecond.left(10), kSecond.mid(kPiece + 2)}},
        NotesCase{"ReturnFromAShortLineIntoASecondPiece",
                  {QStringLiteral("short"), kSecond},
                  [](Session& s) {
                      s.Click(2, false, false);
                      s.Click(6 + kPiece + 2, false, true);
                      s.Key(Qt::Key_Return);
                  },
                  {QStringLiteral("sh"), kSecond.mid(kPiece + 2)}},
        // At a piece's edge the cursor stands between two characters of
        // the line, whichever of its rows it shows on: one arrow key, one
        // Backspace, one Delete for one character; Return breaks the line
        // there.
        NotesCase{"RightFromAPieceEdgeThenTyped",
                  {kBefore, kLong},
                  [](Session& s) {
                      s.Click(kLongStart + kPiece, false, false);
                      s.Arrows(1, false);
                      s.Type(QStringLiteral("x"));
                  },
                  {kBefore, kLong.left(kPiece + 1) + u'x' + kLong.mid(kPiece + 1)}},
        NotesCase{"LeftFromAPieceEdgeThenTyped",
                  {kBefore, kLong},
                  [](Session& s) {
                      s.Click(kLongStart + kPiece, true, false);
                      s.Arrows(-1, false);
                      s.Type(QStringLiteral("x"));
                  },
                  {kBefore, kLong.left(kPiece - 1) + u'x' + kLong.mid(kPiece - 1)}},
        NotesCase{"TwoCharactersAcrossAPieceEdgeSelectedAndCut",
                  {kLong},
                  [](Session& s) {
                      s.Click(kPiece - 1, false, false);
                      s.Arrows(2, true);
                      s.Cut();
                  },
                  {kLong.left(kPiece - 1) + kLong.mid(kPiece + 1)}},
        NotesCase{"BackspaceAtTheSecondPiece",
                  {kLong},
                  [](Session& s) {
                      s.Click(kPiece, true, false);
                      s.Key(Qt::Key_Backspace);
                  },
                  {kLong.left(kPiece - 1) + kLong.mid(kPiece)}},
        NotesCase{"DeleteAtTheEndOfTheFirstPiece",
                  {kLong},
                  [](Session& s) {
                      s.Click(kPiece, false, false);
                      s.Key(Qt::Key_Delete);
                  },
                  {kLong.left(kPiece) + kLong.mid(kPiece + 1)}},
        NotesCase{"ReturnAtTheStartOfTheSecondPiece",
                  {kLong},
                  [](Session& s) {
                      s.Click(kPiece, true, false);
                      s.Key(Qt::Key_Return);
                  },
                  {kLong.left(kPiece), kLong.mid(kPiece)}},
        // Return over the line end of an empty first line, before a line
        // of two pieces: the same text again.
        NotesCase{"ReturnOverTheFirstLineEnd",
                  {QString(), kSecond.left(kPiece + 6)},
                  [](Session& s) {
                      s.Click(1, false, false);
                      s.Click(0, false, true);
                      s.Key(Qt::Key_Return);
                  },
                  {QString(), kSecond.left(kPiece + 6)}},
        // A short line joined with a long one: the first piece grows over
        // a piece's length and is cut anew.
        NotesCase{"BackspaceJoinsAShortLineWithALongOne",
                  {QStringLiteral("first"), kLong, kAfter},
                  [](Session& s) {
                      s.Click(6, false, false);
                      s.Key(Qt::Key_Backspace);
                  },
                  {QStringLiteral("first") + kLong, kAfter}},
        NotesCase{"ReturnAtTheEndOfTheFirstPiece",
                  {kLong},
                  [](Session& s) {
                      s.Click(kPiece, false, false);
                      s.Key(Qt::Key_Return);
                  },
                  {kLong.left(kPiece), kLong.mid(kPiece)}},
        // Return over a selection, Return, a letter: Undo takes each back
        // and Redo brings each again, in short notes too.
        NotesCase{"ReturnOverASelectionThenReturnAndTyping",
                  {QStringLiteral("ab"), kShort},
                  [](Session& s) {
                      s.Click(0, false, false);
                      s.Click(1, false, true);
                      s.Key(Qt::Key_Return);
                      s.Click(0, false, false);
                      s.Key(Qt::Key_Return);
                      s.Type(QStringLiteral("b"));
                  },
                  {QString(), QStringLiteral("b"), QStringLiteral("b"), kShort}},
        // An input method's commit, a dead key's (over the character before
        // the cursor) and a composition cancelled, in a line's first piece.
        NotesCase{"AnInputMethodCommitInTheFirstPiece",
                  {kLong},
                  [](Session& s) {
                      s.Click(100, false, false);
                      s.Commit(kIdeograph);
                  },
                  {kLong.left(100) + kIdeograph + kLong.mid(100)}},
        NotesCase{"ADeadKeyCommitInTheFirstPiece",
                  {kLong},
                  [](Session& s) {
                      s.Click(100, false, false);
                      s.Commit(kEAcute, -1, 1);
                  },
                  {kLong.left(99) + kEAcute + kLong.mid(100)}},
        // A composition at the end of a full piece, committed: the commit
        // cuts the piece, and the composition goes from the row it showed
        // in (a composition left there shifts the arrows and the clicks).
        // A composition of the first unit of a character of two units,
        // two before a piece's end, committed as the whole character: the
        // piece grows over its length and is cut, and the composition
        // goes from the row it showed in (left there, it moves the arrows
        // and the clicks one place).
        NotesCase{"ACompositionCommittedTwoBeforeAPiecesEnd",
                  {kSecond},
                  [](Session& s) {
                      s.Click(kPiece - 2, false, false);
                      s.Compose(kFace, kFace);
                      s.Click(kPiece - 3, false, false);
                      s.Arrows(2, false);
                      s.Type(QStringLiteral("x"));
                  },
                  {kSecond.left(kPiece - 2) + kFace + u'x' + kSecond.mid(kPiece - 2)}},
        // Qt leaves the spaces that end a row before a line separator out
        // of the row's width: a click at the left edge of such a space goes
        // to the row's end, where the typing goes then.
        NotesCase{"AClickBeforeTheSpaceThatEndsARow",
                  {QStringLiteral("ab  cd")},
                  [](Session& s) {
                      s.Click(3, false, false);
                      s.Key(Qt::Key_Return, Qt::ShiftModifier);
                      s.Click(2, false, false);
                      s.Type(QStringLiteral("x"));
                  },
                  {QStringLiteral("ab x"), QStringLiteral(" cd")}},
        NotesCase{"ACompositionCancelledInTheFirstPiece",
                  {kLong},
                  [](Session& s) {
                      s.Click(100, false, false);
                      s.Compose(QStringLiteral("zh"), QString());
                  },
                  {kLong}},
        // A selection of only a piece's edge (from the end of one row to
        // the start of the next) selects no character: Delete and
        // Backspace take one, Cut takes none and leaves the clipboard.
        NotesCase{"DeleteOverAPieceEdgeOnly",
                  {kFirst},
                  [](Session& s) {
                      s.Click(kPiece, false, false);
                      s.Click(kPiece, true, true);
                      s.Key(Qt::Key_Delete);
                  },
                  {kFirst.left(kPiece) + kFirst.mid(kPiece + 1)}},
        NotesCase{"BackspaceOverAPieceEdgeOnly",
                  {kFirst},
                  [](Session& s) {
                      s.Click(kPiece, false, false);
                      s.Click(kPiece, true, true);
                      s.Key(Qt::Key_Backspace);
                  },
                  {kFirst.left(kPiece - 1) + kFirst.mid(kPiece)}},
        // Ctrl+Backspace 4 characters after a piece's edge, in a word of
        // 70,000 letters, takes the word's characters before the cursor, of
        // both pieces; Ctrl+Delete there takes the rest of it.
        NotesCase{"CtrlBackspaceInAWordOverAPieceEdge",
                  {kBefore, kWord},
                  [](Session& s) {
                      s.Click(kLongStart + kPiece + 4, false, false);
                      s.WordKey(Qt::Key_Backspace, Qt::ControlModifier);
                  },
                  {kBefore, kWord.mid(kPiece + 4)}},
        NotesCase{"CtrlDeleteInAWordOverAPieceEdge",
                  {kWord},
                  [](Session& s) {
                      s.Click(kPiece - 4, false, false);
                      s.WordKey(Qt::Key_Delete, Qt::ControlModifier);
                  },
                  {kWord.left(kPiece - 4)}},
        NotesCase{"CutOverAPieceEdgeOnly",
                  {kFirst},
                  [](Session& s) {
                      s.PutOnClipboard(QStringLiteral("kept"));
                      s.Click(kPiece, false, false);
                      s.Click(kPiece, true, true);
                      s.Cut();
                  },
                  {kFirst}},
        DropOnAPieceEdge("DropOnAPieceEdgeByTheEarlierPiece", false, false),
        DropOnAPieceEdge("DropOnAPieceEdgeByTheLaterPiece", false, true),
        DropOnAPieceEdge("DropOnAPieceEdgeWrappedByTheEarlierPiece", true, false),
        DropOnAPieceEdge("DropOnAPieceEdgeWrappedByTheLaterPiece", true, true)),
    [](const auto& info) { return std::string(info.param.name); });

// Ctrl+X from a line's end (before its line end) to the notes' end: the
// line end goes with the rest, onto the clipboard, for lines shorter than
// a piece, of a piece and more, and of whole pieces, before lines of each
// kind and an empty last line; in the panel and in a plain editor.
TEST(NotesPanelCut, FromALineEndToTheEnd)
{
    const QStringList firsts = {QStringLiteral("short"), Line(kPiece, 5), Line(kPiece + 1, 6),
                                Line(2 * kPiece, 7)};
    const QStringList rests = {QStringLiteral("after"), QString(), Line(kPiece + 3, 8)};
    for (const bool plain : {false, true}) {
        for (const QString& first : firsts) {
            for (const QString& rest : rests) {
                for (const bool later : {false, true}) {
                    SCOPED_TRACE(Say(plain ? "plain, " : "panel, ", first.size(), " then ",
                                     rest.size(), later ? ", clicked later" : ""));
                    const QStringList lines = {kBefore, first, rest};
                    Session session(lines, plain);
                    const int end = static_cast<int>(kBefore.size() + 1 + first.size());
                    ASSERT_TRUE(session.Click(end, later, false));
                    ASSERT_TRUE(
                        session.Click(static_cast<int>(session.Text().size()), later, true));
                    session.Cut();
                    EXPECT_TRUE(session.Check());
                    EXPECT_EQ(session.Lines(), (QStringList{kBefore, first}));
                    EXPECT_EQ(QGuiApplication::clipboard()->text(), u'\n' + rest);
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// The word keys around a piece's edge: each key at each place around the
// first edge of a long line, in words that cross it, end or start at it,
// with spaces, word separators and other characters there, each checked
// against a plain editor given the same lines, cursor and key
// (Session::WordKey); the panel's edit then undone.

struct WordLine {
    const char* name;
    QString line;
};

// `n` letters with `middle` put in from `before` characters before the
// first piece's edge on.
QString AroundTheEdge(const QString& middle, int before, int n = 70000)
{
    return QString(n, u'w').replace(kPiece - before, middle.size(), middle);
}

struct WordPlace {
    int at;  // the cursor's offset from the edge
    bool later;
    int anchor;  // with a selection: the anchor's (clicked on the same side)
};

// The long lines of the word keys' cases: one case a line, so that the
// program's shards share them (the lines together take minutes on a busy
// machine).
std::vector<WordLine> WordKeyLines()
{
    return {
        {"one word of 70000 letters", kWord},
        {"one word of 200000 letters (over two edges)", QString(200000, u'w')},
        {"a space before the edge", AroundTheEdge(QStringLiteral(" "), 1)},
        {"a space after the edge", AroundTheEdge(QStringLiteral(" "), 0)},
        {"spaces across the edge", AroundTheEdge(QStringLiteral("    "), 2)},
        {"spaces from the edge to the line's end", QString(kPiece, u'w') + QString(5000, u' ')},
        {"a full stop before the edge", AroundTheEdge(QStringLiteral("."), 1)},
        {"a full stop after the edge", AroundTheEdge(QStringLiteral("."), 0)},
        {"word separators across the edge", AroundTheEdge(QStringLiteral("..-."), 2)},
        {"separators and spaces", AroundTheEdge(QStringLiteral("w. -w"), 2)},
        {"a tab at the edge", AroundTheEdge(QStringLiteral("\t"), 0)},
        {"a character of two units before the edge", AroundTheEdge(kFace, 2)},
        {"a character of two units after the edge", AroundTheEdge(kFace, 0)},
    };
}

std::string LineCaseName(const std::vector<WordLine>& lines, int index)
{
    return testsupport::TestNamePart(lines[static_cast<std::size_t>(index)].name);
}

class NotesPanelWordKeyLine : public ::testing::TestWithParam<int> {};

TEST_P(NotesPanelWordKeyLine, AsInAPlainEditorAroundAPieceEdge)
{
    const WordLine lines[] = {WordKeyLines()[static_cast<std::size_t>(GetParam())]};
    const WordPlace places[] = {{-5, false, 0}, {-1, false, 0}, {0, false, 0},  {0, true, 0},
                                {1, false, 0},  {4, false, 0},  {-3, false, 2}, {3, true, -2}};
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_Backspace, Qt::ControlModifier},
                {Qt::Key_Delete, Qt::ControlModifier},
                {Qt::Key_Left, Qt::ControlModifier},
                {Qt::Key_Right, Qt::ControlModifier},
                {Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier},
                {Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier}};
    for (const WordLine& l : lines) {
        // One panel a line, each key's edit undone; a new one after a case
        // that failed.
        std::unique_ptr<Session> session;
        for (const WordPlace& p : places) {
            for (const auto& k : keys) {
                const std::string key = QKeySequence(k.key | k.modifiers).toString().toStdString();
                SCOPED_TRACE(Say(l.name, ", ", key, " at the edge ", p.at >= 0 ? "+" : "", p.at,
                                 p.later ? " (the later piece's start)" : "",
                                 p.anchor != 0 ? ", selected from " : "", p.anchor));
                if (session == nullptr || session->Failed())
                    session = std::make_unique<Session>(QStringList{kBefore, l.line, kAfter});
                const QString before = session->Text();
                if (p.anchor != 0 &&
                    !session->Click(kLongStart + kPiece + p.anchor, p.later, false))
                    continue;
                if (!session->Click(kLongStart + kPiece + p.at, p.later, p.anchor != 0))
                    continue;
                session->WordKey(k.key, k.modifiers);
                if (session->Failed() || session->Text() == before)
                    continue;
                session->Undo();
                EXPECT_TRUE(session->Check() && session->Text() == before)
                    << "Undo did not take the key's edit back";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, NotesPanelWordKeyLine,
                         ::testing::Range(0, static_cast<int>(WordKeyLines().size())),
                         [](const auto& info) { return LineCaseName(WordKeyLines(), info.param); });

// A double click around the edge of a long line's first two pieces selects
// the word (or the run of word separators) a plain editor selects there.
TEST(NotesPanelWordKeys, DoubleClickAsInAPlainEditorAroundAPieceEdge)
{
    const WordLine lines[] = {
        {"one word of 70000 letters", kWord},
        {"a space before the edge", AroundTheEdge(QStringLiteral(" "), 1)},
        {"a space after the edge", AroundTheEdge(QStringLiteral(" "), 0)},
        {"a full stop before the edge", AroundTheEdge(QStringLiteral("."), 1)},
        {"a full stop after the edge", AroundTheEdge(QStringLiteral("."), 0)},
        {"word separators across the edge", AroundTheEdge(QStringLiteral("..-."), 2)},
        {"a character of two units before the edge", AroundTheEdge(kFace, 2)},
    };
    const WordPlace places[] = {{-3, false, 0}, {-1, false, 0}, {0, false, 0},
                                {0, true, 0},   {1, false, 0},  {3, false, 0}};
    for (const WordLine& l : lines) {
        for (const WordPlace& p : places) {
            SCOPED_TRACE(Say(l.name, ", at the edge ", p.at >= 0 ? "+" : "", p.at,
                             p.later ? " (the later piece's start)" : ""));
            // A new panel each: a click soon after a double click near it
            // would be a triple click.
            Session session({kBefore, l.line, kAfter});
            session.DoubleClick(kLongStart + kPiece + p.at, p.later);
            EXPECT_FALSE(session.Failed());
        }
    }
}

// Words of seven letters and a space from the third character on: a word
// over every piece's edge (each edge five letters into one), `n`
// characters.
QString SevenLetterWords(int n)
{
    QString line = QStringLiteral("xyz");
    for (int i = 0; line.size() < n; ++i)
        line += QString(7, QChar(u'a' + i % 26)) + u' ';
    return line.left(n);
}

// A triple click, a double click then a drag or a Shift+click, a triple
// click then a drag or a Shift+click, on and around a line of 200,000
// characters (four pieces) between two short lines: the panel selects
// what a plain editor does with the line in one block, whole lines and
// whole words over the pieces' edges.
// The long lines of the selections' cases: one case a line (each some
// minutes on a busy machine), so that the program's shards share them.
std::vector<WordLine> EdgeSelectionLines()
{
    return {
        {"words, one over each edge", SevenLetterWords(200000)},
        {"one word of 200000 letters", QString(200000, u'w')},
        {"word separators and spaces around the edges",
         AroundTheEdge(QStringLiteral("w. -w"), 2, 200000)
             .replace(2 * kPiece - 2, 5, QStringLiteral("w. -w"))},
    };
}

class NotesPanelEdgeSelectionLine : public ::testing::TestWithParam<int> {};

TEST_P(NotesPanelEdgeSelectionLine, AsInAPlainEditorOverPieceEdges)
{
    const WordLine lines[] = {EdgeSelectionLines()[static_cast<std::size_t>(GetParam())]};
    const int L = kLongStart;
    const int kAfterStart = kLongStart + 200000 + 1;
    const struct {
        const char* name;
        Gesture how;
        int at;
        bool later;
        int to;
        bool toLater;
    } gestures[] = {
        {"triple click near the line's start", Gesture::TripleClick, L + 3, false, 0, false},
        {"triple click before the first edge", Gesture::TripleClick, L + kPiece - 1, false, 0,
         false},
        {"triple click on the second piece's start", Gesture::TripleClick, L + kPiece, true, 0,
         false},
        {"triple click after the first edge", Gesture::TripleClick, L + kPiece + 2, false, 0,
         false},
        {"triple click in the third piece", Gesture::TripleClick, L + 2 * kPiece + 5, false, 0,
         false},
        {"triple click on the line before", Gesture::TripleClick, 2, false, 0, false},
        {"double click and drag over an edge", Gesture::DoubleClickDrag, L + kPiece - 20, false,
         L + kPiece + 12, false},
        {"double click and drag back over an edge", Gesture::DoubleClickDrag, L + kPiece + 12,
         false, L + kPiece - 20, false},
        {"double click on a word over an edge and drag", Gesture::DoubleClickDrag, L + kPiece - 2,
         false, L + kPiece + 30, false},
        {"double click and drag over two edges", Gesture::DoubleClickDrag, L + 100, false,
         L + 2 * kPiece + 40, false},
        {"double click and drag back over two edges", Gesture::DoubleClickDrag, L + 2 * kPiece + 40,
         false, L + 100, false},
        {"double click and drag to a piece's end", Gesture::DoubleClickDrag, L + kPiece + 30, false,
         L + kPiece, false},
        {"double click and drag into a word over an edge", Gesture::DoubleClickDrag,
         L + kPiece - 30, false, L + kPiece + 1, false},
        {"double click and shift-click back into a word over an edge",
         Gesture::DoubleClickShiftClick, L + kPiece + 30, false, L + kPiece - 1, false},
        {"double click and drag to the line's start (no word there)", Gesture::DoubleClickDrag,
         L + kPiece + 5, false, L, false},
        {"double click and shift-click over an edge", Gesture::DoubleClickShiftClick,
         L + kPiece - 20, false, L + kPiece + 12, false},
        {"double click and shift-click back over an edge", Gesture::DoubleClickShiftClick,
         L + kPiece + 12, false, L + kPiece - 20, false},
        {"double click on a word over an edge and shift-click", Gesture::DoubleClickShiftClick,
         L + kPiece + 1, false, L + kPiece - 30, false},
        {"double click and shift-click over two edges", Gesture::DoubleClickShiftClick, L + 100,
         false, L + 2 * kPiece + 40, false},
        {"double click and shift-click a piece's start", Gesture::DoubleClickShiftClick,
         L + kPiece - 30, false, L + kPiece, true},
        {"triple click on the line before and drag into the long line", Gesture::TripleClickDrag, 2,
         false, L + kPiece + 100, false},
        {"triple click on the line after and drag into the long line", Gesture::TripleClickDrag,
         kAfterStart + 3, false, L + kPiece + 100, false},
        {"triple click on the line before and shift-click the long line",
         Gesture::TripleClickShiftClick, 2, false, L + 2 * kPiece + 7, false},
        {"triple click in the long line and shift-click the line after",
         Gesture::TripleClickShiftClick, L + kPiece + 3, false, kAfterStart + 4, false},
    };
    for (const WordLine& l : lines) {
        for (const auto& g : gestures) {
            SCOPED_TRACE(Say(l.name, ": ", g.name));
            // A new panel each: a press soon after a double click near it
            // would be a triple click.
            Session session({kBefore, l.line, kAfter});
            session.Select(g.how, g.at, g.later, g.to, g.toLater);
            EXPECT_FALSE(session.Failed());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, NotesPanelEdgeSelectionLine,
                         ::testing::Range(0, static_cast<int>(EdgeSelectionLines().size())),
                         [](const auto& info) {
                             return LineCaseName(EdgeSelectionLines(), info.param);
                         });

// After a triple click on a long line, typed text replaces the line and
// its line end, as in a plain editor, and Undo brings them back.
TEST(NotesPanelSelections, TypingOverATripleClickedLine)
{
    const QString line = SevenLetterWords(200000);
    for (const bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "plain" : "panel");
        Session session({kBefore, line, kAfter}, plain);
        session.Select(Gesture::TripleClick, kLongStart + kPiece + 2, false);
        session.Type(QStringLiteral("x"));
        EXPECT_TRUE(session.Check());
        EXPECT_TRUE(session.Lines() == (QStringList{kBefore, QStringLiteral("x") + kAfter}))
            << "lines " << session.Lines().size();
        session.Undo();
        EXPECT_TRUE(session.Check());
        EXPECT_TRUE(session.Lines() == (QStringList{kBefore, line, kAfter}))
            << "lines " << session.Lines().size();
    }
}

// ---------------------------------------------------------------------------
// Double and triple clicks on the first and last characters of every piece
// of a long line, in the panel wrapped at its width as the notes show it,
// each maybe followed by a drag or a Shift+click over the piece's edge,
// then a character typed over the selection and Undo: the panel selects
// and types what a plain editor of the same width does with the same
// gesture on the same characters, Undo brings the line back, and the view
// stays where it was (the clicked character where it showed before the
// first click, the pointer on the same character throughout).

// Words of eight letters, each followed by a space, `n` characters.
QString EightLetterWords(int n)
{
    QString line(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        line[i] = i % 9 == 8 ? QChar(u' ') : QChar(u'a' + i / 9 % 26);
    return line;
}

enum class EdgeGesture {
    DoubleClick,
    TripleClick,
    DoubleClickDrag,
    DoubleClickShiftClick,
    TripleClickDrag,
    TripleClickShiftClick
};

// A wrapped editor showing `lines` as the notes do: the panel, or with
// `plain` a plain editor (each line one block, laid out whole).
class WrappedNotes {
public:
    WrappedNotes(const QStringList& lines, bool plain, QSize size = QSize(480, 320))
        : editor_(plain ? std::make_unique<QPlainTextEdit>()
                        : std::make_unique<notespanel::NotesEdit>()),
          plain_(plain), text_(lines.join(u'\n'))
    {
        editor_->resize(size);
        editor_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        editor_->show();
        editor_->activateWindow();
        editor_->setFocus();
        if (plain)
            editor_->setPlainText(text_);
        else
            notespanel::ShowLines(*editor_, lines);
    }

    QPlainTextEdit& Editor() { return *editor_; }
    // The editor's text after an edit.
    void SetText(const QString& text) { text_ = text; }
    QStringList Lines() const
    {
        return plain_ ? LinesOf(editor_->toPlainText()) : notespanel::Lines(*editor_);
    }

    // The editor's position of plain offset `at` (at a piece's edge the
    // later piece's start where `later`); -1 where the blocks do not
    // match the text.
    int PositionOf(int at, bool later)
    {
        if (plain_)
            return at;
        std::vector<BlockSpan> spans;
        return SpansOf(*editor_, text_, spans) ? PanelPosition(spans, at, later) : -1;
    }
    // The plain offset of the editor's position `position`.
    int OffsetOf(int position)
    {
        if (plain_)
            return position;
        std::vector<BlockSpan> spans;
        if (!SpansOf(*editor_, text_, spans))
            return -1;
        for (const BlockSpan& s : spans) {
            if (position >= s.position && position <= s.position + s.length)
                return s.plain + position - s.position;
        }
        return -1;
    }

    // Scrolls the row of position `position` to row `row` of the view
    // (-1: its last), as a user brings it there by the scroll bar (at the
    // text's end no further than the bar goes). Qt's scroll bar counts
    // rows, a block not yet laid out as one: the block and the one above,
    // where the view may start, are laid out first.
    void ShowRowOf(int position, int row)
    {
        QTextDocument& document = *editor_->document();
        const QTextBlock block = document.findBlock(position);
        for (const QTextBlock& b : {block.previous(), block}) {
            if (b.isValid())
                document.documentLayout()->blockBoundingRect(b);  // lays the block out
        }
        const int rows = editor_->viewport()->height() / editor_->fontMetrics().lineSpacing();
        const int own =
            block.layout()->lineForTextPosition(position - block.position()).lineNumber();
        editor_->verticalScrollBar()->setValue(block.firstLineNumber() + own -
                                               (row < 0 ? rows - 1 : row));
    }

    // The viewport's rectangle of the cursor at position `position`.
    QRect CursorRectAt(int position)
    {
        QTextCursor cursor(editor_->document());
        cursor.setPosition(position);
        return editor_->cursorRect(cursor);
    }
    // A point a pixel into the character after position `position`, as a
    // hand holds the pointer on it.
    QPoint PointAt(int position)
    {
        const QRect rect = CursorRectAt(position);
        return {rect.x() + 1, rect.center().y()};
    }

    // Whether the cursor at position `position` shows where `shown` was:
    // on the same row of the view, at the same x. (Qt keeps the view's
    // offset to a fraction of a pixel, which a scroll away and back may
    // round the other way: a pixel up or down is the same place.)
    bool ShowsAt(int position, const QRect& shown)
    {
        const QRect now = CursorRectAt(position);
        return now.x() == shown.x() && std::abs(now.y() - shown.y()) <= 1;
    }

    // The selection as plain offsets: anchor, position.
    std::pair<int, int> Selection()
    {
        const QTextCursor cursor = editor_->textCursor();
        return {OffsetOf(cursor.anchor()), OffsetOf(cursor.position())};
    }

    // The mouse events of `how`, as a user's hand sends them (press,
    // release, press, double click, ...), at the points `at` and `to`
    // chosen before the first press: where the view moves, the pointer
    // stays on the screen and reaches another character.
    void Perform(EdgeGesture how, QPoint at, QPoint to)
    {
        QWidget* port = editor_->viewport();
        QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(port, Qt::LeftButton, Qt::NoModifier, at);
        const bool triple = how == EdgeGesture::TripleClick ||
                            how == EdgeGesture::TripleClickDrag ||
                            how == EdgeGesture::TripleClickShiftClick;
        if (triple) {
            QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, at);
            QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, at);
        }
        const bool drag =
            how == EdgeGesture::DoubleClickDrag || how == EdgeGesture::TripleClickDrag;
        if (drag)
            QTest::mouseMove(port, to);  // the button held
        QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, drag ? to : at);
        if (how == EdgeGesture::DoubleClickShiftClick || how == EdgeGesture::TripleClickShiftClick)
            QTest::mouseClick(port, Qt::LeftButton, Qt::ShiftModifier, to);
    }

private:
    std::unique_ptr<QPlainTextEdit> editor_;
    bool plain_;
    QString text_;
};

// The notes and gestures of the every-edge cases: one case a note and
// gesture (together they take many minutes on a busy machine), so that the
// program's shards share them.
struct EdgeNotes {
    const char* name;
    QStringList lines;
    int line;  // the long line's index
};

std::vector<EdgeNotes> EveryEdgeNotes()
{
    return {
        {"one line of 65542 characters", {EightLetterWords(65542)}, 0},
        {"one line of 300000 characters", {EightLetterWords(300000)}, 0},
        {"a line of 140000 characters between two short ones",
         {kBefore, EightLetterWords(140000), kAfter},
         1},
    };
}

struct NamedEdgeGesture {
    const char* name;
    EdgeGesture how;
};

const NamedEdgeGesture kEveryEdgeGestures[] = {
    {"double click", EdgeGesture::DoubleClick},
    {"triple click", EdgeGesture::TripleClick},
    {"double click and drag", EdgeGesture::DoubleClickDrag},
    {"double click and shift-click", EdgeGesture::DoubleClickShiftClick},
    {"triple click and drag", EdgeGesture::TripleClickDrag},
    {"triple click and shift-click", EdgeGesture::TripleClickShiftClick},
};

class NotesPanelEveryEdge : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(NotesPanelEveryEdge, AsInAPlainEditorTheViewKept)
{
    const EdgeNotes notes[] = {EveryEdgeNotes()[static_cast<std::size_t>(std::get<0>(GetParam()))]};
    const NamedEdgeGesture gestures[] = {
        kEveryEdgeGestures[static_cast<std::size_t>(std::get<1>(GetParam()))]};
    // The clicked row at the top of the view, in its middle, at its foot
    // (a word over the edge then ends below the view, or starts above it).
    const struct {
        const char* name;
        int row;  // of the view's rows, from the top; -1: the last
    } rows[] = {{"at the view's top", 0}, {"mid-view", 10}, {"at the view's foot", -1}};
    for (const auto& n : notes) {
        const int start =
            static_cast<int>(n.lines.mid(0, n.line).join(u'\n').size()) + (n.line > 0 ? 1 : 0);
        const int length = static_cast<int>(n.lines[n.line].size());
        // The first and the last character of every piece; a drag or a
        // Shift+click goes from each over the nearer edge into the next
        // piece or the piece before (from the line's ends, into the line).
        struct Place {
            int at;
            bool later;  // the later piece's start
            int to;
        };
        std::vector<Place> places;
        for (int first = 0; first < length; first += kPiece) {
            const int last = std::min(first + kPiece, length) - 1;
            places.push_back({start + first, first > 0, start + (first > 0 ? first - 21 : 21)});
            places.push_back(
                {start + last, false,
                 start + (last + 1 < length ? std::min(last + 21, length - 2) : last - 21)});
        }
        for (const Place& p : places) {
            for (const auto& g : gestures) {
                const bool extends =
                    g.how != EdgeGesture::DoubleClick && g.how != EdgeGesture::TripleClick;
                const std::string gesture =
                    Say(n.name, ": ", g.name, " at ", p.at - start,
                        p.later ? " (the later piece's start)" : "",
                        extends ? Say(" to ", p.to - start) : std::string());
                // What a plain editor selects, then types over it.
                WrappedNotes plain(n.lines, true);
                plain.ShowRowOf(p.at, 10);
                plain.Perform(g.how, plain.PointAt(p.at), plain.PointAt(p.to));
                const std::pair<int, int> selected = plain.Selection();
                QTest::keyClicks(&plain.Editor(), QStringLiteral("x"));
                const QStringList typed = plain.Lines();
                for (const auto& r : rows) {
                    SCOPED_TRACE(Say(gesture, ", the clicked row ", r.name));
                    // A new panel each: a press soon after a double click
                    // near its place would be a third click.
                    WrappedNotes panel(n.lines, false);
                    const int at = panel.PositionOf(p.at, p.later);
                    ASSERT_GE(at, 0) << "the panel's blocks do not match the lines";
                    panel.ShowRowOf(at, r.row);
                    const QRect shown = panel.CursorRectAt(at);
                    ASSERT_TRUE(panel.Editor().viewport()->rect().contains(shown.center()))
                        << "the clicked character is not in view";
                    // (A drag or a Shift+click goes to a character in view.)
                    const QPoint to = panel.PointAt(panel.PositionOf(p.to, false));
                    if (extends && !panel.Editor().viewport()->rect().contains(to))
                        continue;
                    panel.Perform(g.how, panel.PointAt(at), to);
                    EXPECT_TRUE(panel.ShowsAt(at, shown))
                        << "the view moved: the clicked character no longer shows where it was";
                    EXPECT_EQ(panel.Selection(), selected)
                        << "the panel's selection (anchor, position) is not a plain editor's";
                    // A character typed replaces the selection; Undo brings
                    // the lines back.
                    QTest::keyClicks(&panel.Editor(), QStringLiteral("x"));
                    EXPECT_TRUE(panel.Lines() == typed)
                        << "typing over the selection gave other lines than a plain editor's";
                    QTest::keyClick(&panel.Editor(), Qt::Key_Z, Qt::ControlModifier);
                    EXPECT_TRUE(panel.Lines() == n.lines) << "Undo did not bring the lines back";
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    NotesAndGestures, NotesPanelEveryEdge,
    ::testing::Combine(::testing::Range(0, static_cast<int>(EveryEdgeNotes().size())),
                       ::testing::Range(0, static_cast<int>(std::size(kEveryEdgeGestures)))),
    [](const auto& info) {
        const auto note = static_cast<std::size_t>(std::get<0>(info.param));
        const auto gesture = static_cast<std::size_t>(std::get<1>(info.param));
        return testsupport::TestNamePart(std::string(EveryEdgeNotes()[note].name) + " " +
                                         kEveryEdgeGestures[gesture].name);
    });

// A triple click on a line of 200,002 characters just pasted, in its third
// piece scrolled to by the scroll bar: the piece above it is not laid out
// yet (it counts as one row of the scroll bar) until Qt's scroll to the
// cursor passes it. The view stays, the line and its line end selected.
TEST(NotesPanelSelections, TripleClickOnAJustPastedLineKeepsTheView)
{
    const QString line = EightLetterWords(200002);
    WrappedNotes panel({kBefore, kAfter}, false);
    const int start = static_cast<int>(kBefore.size()) + 1;
    QTest::mouseClick(panel.Editor().viewport(), Qt::LeftButton, Qt::NoModifier,
                      panel.PointAt(start - 1));
    QGuiApplication::clipboard()->setText(u'\n' + line);
    QTest::keyClick(&panel.Editor(), Qt::Key_V, Qt::ControlModifier);
    panel.SetText(kBefore + u'\n' + line + u'\n' + kAfter);
    ASSERT_EQ(panel.Lines(), (QStringList{kBefore, line, kAfter}));
    const int clicked = panel.PositionOf(start + 2 * kPiece + 100, false);
    QCoreApplication::processEvents();  // the paste's rows laid out, as a user's event loop does
    panel.ShowRowOf(clicked, 10);
    const QRect shown = panel.CursorRectAt(clicked);
    ASSERT_TRUE(panel.Editor().viewport()->rect().contains(shown.center()));
    panel.Perform(EdgeGesture::TripleClick, panel.PointAt(clicked), QPoint());
    EXPECT_TRUE(panel.ShowsAt(clicked, shown))
        << "the view moved: the clicked character no longer shows where it was";
    EXPECT_EQ(panel.Selection(), std::pair(start, start + static_cast<int>(line.size()) + 1));
}

// A double click on a word over a piece's edge, then a Shift+click or a
// drag to a row of the same line below it (after a line end typed by
// Shift+Return): Qt weighs the pointer's x against the word's ends on its
// row whatever row the pointer is on, so the selection is a plain
// editor's (at the next row's start, far left of the word, it stays the
// word).
struct RowBelowCase {
    const char* name;
    Gesture gesture;
    int to;  // offset from the row's start below the word
    const char* below;
};

TEST(NotesPanelSelections, WordOverAPieceEdgeExtendedToTheRowBelow)
{
    static const RowBelowCase kCases[] = {
        {"ShiftClickAtTheRowStart", Gesture::DoubleClickShiftClick, 0, "\t5"},
        {"ShiftClickInTheRow", Gesture::DoubleClickShiftClick, 3, "ab cdef gh"},
        {"ShiftClickAtTheRowEnd", Gesture::DoubleClickShiftClick, 4, "ab c"},
        {"DragToTheRowStart", Gesture::DoubleClickDrag, 0, "\t5"},
        {"DragInTheRow", Gesture::DoubleClickDrag, 5, "ab cdef gh"},
    };
    for (const RowBelowCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // "ygvz0ji" from the first piece's last character on, then the row
        // below.
        QString line;
        while (line.size() < kPiece - 1)
            line += QStringLiteral("w ");
        line.truncate(kPiece - 2);
        line += u' ';
        line += QStringLiteral("ygvz0ji");
        const int rowStart = static_cast<int>(line.size()) + 1;
        line += QChar::LineSeparator;
        line += QString::fromLatin1(c.below);
        Session session({line});
        ASSERT_TRUE(session.Check());
        session.Select(c.gesture, kPiece + 1, true, rowStart + c.to, false);
        EXPECT_FALSE(session.Failed());
    }
}

// ---------------------------------------------------------------------------
// Random sequences of edits, checked against the plain string at every step.

unsigned EnvNumber(const char* name, unsigned otherwise)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? static_cast<unsigned>(std::stoul(value))
                                              : otherwise;
}

// The lengths the lines of a random panel take: around the pieces' edges
// and up to 200,000.
int LineLength(std::mt19937& random)
{
    static const int kLengths[] = {
        0, 1, 7, kPiece - 1, kPiece, kPiece + 1, 2 * kPiece, 2 * kPiece + 1, 200000, -1, -1, -1};
    const int n = kLengths[std::uniform_int_distribution<int>(0, std::size(kLengths) - 1)(random)];
    return n >= 0 ? n : std::uniform_int_distribution<int>(0, 200000)(random);
}

// A text another program copies: short or long, with or without line ends,
// tabs and characters of two units.
QString ClipboardText(std::mt19937& random)
{
    switch (std::uniform_int_distribution<int>(0, 6)(random)) {
    case 0:
        return RandomText(random, 3);
    case 1:
        return QStringLiteral("\n");
    case 2:
        return RandomText(random, 2) + u'\n' + RandomText(random, 4);
    case 3:
        return RichText(random, kPiece + 5);
    case 4:
        return RandomText(random, 3) + u'\n' + RichText(random, 140000) + u'\n';
    case 5:
        return kFace + u'\t' + kFace;
    default:
        return u'\n' + RandomText(random, 2 * kPiece - 1) + u'\n' + u'\n';
    }
}

// What an input method commits or shows while composing.
QString ImeText(std::mt19937& random)
{
    static const QString kTexts[] = {QString::fromUtf8("\xC3\xA9"),      // e acute
                                     QString::fromUtf8("\xE4\xB8\xAD"),  // a CJK ideograph
                                     QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87"),
                                     kFace,
                                     kFace + kFace,
                                     QStringLiteral("zh")};
    return kTexts[std::uniform_int_distribution<std::size_t>(0, std::size(kTexts) - 1)(random)];
}

// An offset where edits go wrong: the first or last character of a piece
// of a long line (on the piece's edge or one character in), a block's edge
// or two characters around it, the text's ends, or any.
std::pair<int, bool> PickOffset(std::mt19937& random, const std::vector<BlockSpan>& spans, int size)
{
    const bool later = std::uniform_int_distribution<int>(0, 1)(random) == 1;
    const int kind = std::uniform_int_distribution<int>(0, 9)(random);
    if (kind == 0 || spans.empty())
        return {std::uniform_int_distribution<int>(0, size)(random), later};
    if (kind == 1)
        return {std::uniform_int_distribution<int>(0, 1)(random) * size, later};
    if (kind <= 5) {
        // The blocks that are pieces of a line of more than one: no line
        // end between them and the block before or after.
        const auto joined = [&spans](std::size_t i) {
            return spans[i + 1].plain == spans[i].plain + spans[i].length;
        };
        std::vector<std::size_t> pieces;
        for (std::size_t i = 0; i < spans.size(); ++i) {
            if ((i + 1 < spans.size() && joined(i)) || (i > 0 && joined(i - 1)))
                pieces.push_back(i);
        }
        if (!pieces.empty()) {
            const BlockSpan& s = spans[pieces[std::uniform_int_distribution<std::size_t>(
                0, pieces.size() - 1)(random)]];
            const int in = std::uniform_int_distribution<int>(0, 1)(random);
            const bool last = std::uniform_int_distribution<int>(0, 1)(random) == 1;
            return {std::clamp(last ? s.plain + s.length - in : s.plain + in, 0, size), later};
        }
    }
    const BlockSpan& s =
        spans[std::uniform_int_distribution<std::size_t>(0, spans.size() - 1)(random)];
    const int edge = std::uniform_int_distribution<int>(0, 1)(random) * s.length + s.plain;
    const int around = std::uniform_int_distribution<int>(-2, 2)(random);
    return {std::clamp(edge + around, 0, size), later};
}

// Words wider than a row put into `line`: over some of its pieces'
// edges (starting rows before the edge, on its row, at it, or ending just
// past it), or the line made one such word whole.
void PutLongWords(std::mt19937& random, QString& line)
{
    static const QString kAlphabets[] = {
        QStringLiteral("0123456789abcdef"),
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")};
    const auto pick = [&random](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    const QString& alphabet = kAlphabets[pick(0, 1)];
    const auto word = [&](int n) {
        QString w(n, Qt::Uninitialized);
        for (QChar& c : w)
            c = alphabet[pick(0, static_cast<int>(alphabet.size()) - 1)];
        return w;
    };
    if (pick(0, 7) == 0) {
        line = word(static_cast<int>(line.size()));  // one word whole
        return;
    }
    for (int edge = kPiece; edge < line.size(); edge += kPiece) {
        if (pick(0, 1) == 0)
            continue;
        const int before = std::min(edge, pick(0, 2) == 0 ? pick(0, 12) : pick(0, 1500));
        const int n = std::min(static_cast<int>(line.size()) - (edge - before),
                               before + (pick(0, 2) == 0 ? pick(1, 6) : pick(1, 1500)));
        const int at = edge - before;
        // (Not between the units of a character.)
        if (WithinPair(line, at) || WithinPair(line, at + n))
            continue;
        line.replace(at, n, word(n));
    }
}

// One sequence of `steps` random steps on random notes, all drawn from
// `seed`; with an even seed the edits go to the panel wrapped, and with
// `wrappedClicks` the clicks and gestures too (see Session::SetWrapped).
void RunSequence(unsigned seed, unsigned steps, bool wrappedClicks)
{
    SCOPED_TRACE(Say("seed ", seed));
    std::mt19937 random(seed);
    QStringList lines;
    const int count = std::uniform_int_distribution<int>(1, 4)(random);
    for (int i = 0; i < count; ++i)
        lines << RichText(random, LineLength(random));
    // Drawn aside, so that a seed's edits stay those it always drew: words
    // wider than a row (a hash, base64) over the pieces' edges, or a line
    // of one such word, and the clicks on a row shown in part.
    std::mt19937 aside(seed * 2654435761U + 1U);
    const auto maybe = [&aside](int in) {
        return std::uniform_int_distribution<int>(0, in - 1)(aside) == 0;
    };
    for (QString& line : lines)
        PutLongWords(aside, line);
    if (lines == QStringList{QString()})
        lines.clear();
    Session session(lines, EnvNumber("NOTES_MODEL_PLAIN", 0) != 0);
    session.SetWrapped(seed % 2 == 0, wrappedClicks);
    if (!session.Check())
        return;
    const auto chance = [&random](int in) {
        return std::uniform_int_distribution<int>(0, in - 1)(random) == 0;
    };
    for (unsigned step = 0; step < steps; ++step) {
        std::vector<BlockSpan> spans;
        const int size = static_cast<int>(session.Text().size());
        if (!session.Spans(spans)) {
            ADD_FAILURE() << "the panel's blocks do not match the lines after " << session.Log();
            return;
        }
        // The cursor: a click, maybe moved by the arrows, maybe a
        // selection by Shift+click and Shift+arrows.
        const auto [anchor, later] = PickOffset(random, spans, size);
        if (!session.Click(anchor, later, false, maybe(4)))
            return;
        if (const int move = std::uniform_int_distribution<int>(-3, 3)(random);
            std::abs(move) <= 2 && move != 0)
            session.Arrows(move, false);
        // (No Shift+click where the editor may still extend by words or
        // lines: the model places a Shift+click where it goes.)
        if (const int how = std::uniform_int_distribution<int>(0, 12)(random); how == 6) {
            // Shift+click on the other side of the cursor's place: at a
            // piece's edge a selection of the edge alone, of no character.
            if (!session.Sticky() && !session.Click(session.Position(), !later, true))
                return;
        } else if (how >= 10) {
            // A selection by words or lines from the cursor's place: a
            // triple click, or a double or triple click and then a drag or
            // a Shift+click some characters away (nearer, the press would
            // be a triple click).
            auto [to, toLater] = PickOffset(random, spans, size);
            const int at = session.Position();
            if (std::abs(to - at) < 6)
                to = at + 6 <= size ? at + 6 : at - 6;
            const bool triple = how == 10 || chance(3);
            const Gesture gesture =
                how == 10 ? Gesture::TripleClick
                : how == 11
                    ? (triple ? Gesture::TripleClickDrag : Gesture::DoubleClickDrag)
                    : (triple ? Gesture::TripleClickShiftClick : Gesture::DoubleClickShiftClick);
            if (gesture == Gesture::TripleClick || to >= 0) {
                // The double click interval as short as can be, then
                // passed: the next step's click is no third click.
                QStyleHints* hints = QGuiApplication::styleHints();
                const int interval = hints->mouseDoubleClickInterval();
                hints->setMouseDoubleClickInterval(1);
                session.Select(gesture, at, later, to, toLater);
                QTest::qSleep(3);
                QCoreApplication::processEvents();
                hints->setMouseDoubleClickInterval(interval);
                if (session.Failed())
                    return;
            }
        } else if (how < 6) {
            const auto [to, toLater] = PickOffset(random, spans, size);
            if (!session.Sticky() && !session.Click(to, toLater, true))
                return;
            if (const int move = std::uniform_int_distribution<int>(-3, 3)(random);
                std::abs(move) <= 2 && move != 0)
                session.Arrows(move, true);
        }
        const auto [lo, hi] = session.Selection();
        switch (std::uniform_int_distribution<int>(0, 23)(random)) {
        case 0:
            session.Type(chance(4)
                             ? QStringLiteral("\t")
                             : RandomText(random, std::uniform_int_distribution<int>(1, 3)(random))
                                   .replace(u' ', u'_'));
            break;
        case 1:
            session.Key(Qt::Key_Return);
            break;
        case 2:
            session.Key(Qt::Key_Return, Qt::ShiftModifier);
            break;
        case 3:
            session.Key(Qt::Key_Backspace);
            break;
        case 4:
            session.Key(Qt::Key_Delete);
            break;
        case 5:
            session.Copy();
            break;
        case 6:
            session.Cut();
            break;
        case 7:
            if (lo < hi)
                session.Copy();
            else
                session.PutOnClipboard(ClipboardText(random));
            session.Paste();
            break;
        case 8:
            session.PutOnClipboard(ClipboardText(random));
            session.Paste();
            break;
        case 9:
            if (lo < hi) {
                const auto [to, toLater] = PickOffset(random, spans, size);
                session.DragTo(to, toLater);
            }
            break;
        case 10:
            if (lo < hi) {
                const auto [to, toLater] = PickOffset(random, spans, size);
                session.DragWithin(to, toLater, chance(3));
            }
            break;
        case 11: {
            // A commit, over the characters around the cursor in its block
            // or not, never between the units of a character.
            const QString commit = ImeText(random);
            int from = 0;
            int length = 0;
            if (lo == hi && chance(2)) {
                const auto [before, after] = session.RoomInBlock();
                from =
                    std::clamp(std::uniform_int_distribution<int>(-2, 1)(random), -before, after);
                length =
                    std::clamp(std::uniform_int_distribution<int>(0, 2)(random), 0, after - from);
                if (WithinPair(session.Text(), lo + from) ||
                    WithinPair(session.Text(), lo + from + length))
                    from = length = 0;
            }
            session.Commit(commit, from, length);
            break;
        }
        case 12:
            session.Compose(ImeText(random), chance(2) ? QString() : ImeText(random));
            break;
        case 13:
            session.Menu("edit-cut");
            break;
        case 14:
            if (chance(2) || session.Clipboard().isEmpty())
                session.PutOnClipboard(ClipboardText(random));
            session.Menu("edit-paste");
            break;
        case 15:
            session.Menu("edit-delete");
            break;
        case 16:
            session.Key(Qt::Key_Tab);
            break;
        case 17:
            session.Undo();
            break;
        case 18: {
            // A burst of Undo, each to a text the notes had; maybe Redo
            // to its end then, back to the newest.
            const int undos = std::uniform_int_distribution<int>(2, 6)(random);
            for (int i = 0; i < undos; ++i)
                session.Undo();
            if (chance(2))
                session.RedoAll();
            break;
        }
        case 19:
            session.Redo();
            break;
        case 20:
        case 21: {
            // A word key, maybe again.
            static const Qt::Key kWordKeys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Backspace,
                                                Qt::Key_Delete};
            const int times = chance(3) ? 2 : 1;
            for (int i = 0; i < times && !session.Failed(); ++i) {
                const Qt::Key key =
                    kWordKeys[std::uniform_int_distribution<std::size_t>(0, 3)(random)];
                const bool shift = key != Qt::Key_Backspace && key != Qt::Key_Delete && chance(2);
                session.WordKey(key, shift ? Qt::ControlModifier | Qt::ShiftModifier
                                           : Qt::ControlModifier);
            }
            break;
        }
        default:
            session.RedoAll();
            break;
        }
        if (!session.Check())
            return;
    }
}

// Seeds NOTES_MODEL_SEED on (1 unless set), NOTES_MODEL_SEQUENCES of them,
// NOTES_MODEL_STEPS steps each: a failure names its seed, which runs alone
// with NOTES_MODEL_SEED=<seed> NOTES_MODEL_SEQUENCES=1. NOTES_MODEL_PLAIN=1
// sends the same events to a plain editor instead, where the model must
// hold too (a check of the model, not of the panel).
// NOTES_MODEL_WRAPPED_CLICKS=1 keeps the panel of an even seed wrapped for
// the clicks and gestures too, each checked against a plain editor of the
// same size (clicks on rows shown in part among them).
TEST(NotesPanelModel, RandomEditsKeepTheLinesOfThePlainText)
{
    const unsigned seed = EnvNumber("NOTES_MODEL_SEED", 1);
    const unsigned sequences = EnvNumber("NOTES_MODEL_SEQUENCES", 4);
    const unsigned steps = EnvNumber("NOTES_MODEL_STEPS", 250);
    for (unsigned i = 0; i < sequences; ++i)
        RunSequence(seed + i, steps, EnvNumber("NOTES_MODEL_WRAPPED_CLICKS", 0) != 0);
}

// Seeds that once went wrong, each a row, run as the seeded entries run
// them (600 steps): a click whose press scrolled the view (the scroll bars'
// range catching up with pieces laid out since) landed where the point
// showed after the scroll, a character or a word away.
class NotesPanelKeptSeeds : public ::testing::TestWithParam<unsigned> {};

TEST_P(NotesPanelKeptSeeds, RandomEditsKeepTheLinesOfThePlainText)
{
    RunSequence(GetParam(), 600, false);
}

INSTANTIATE_TEST_SUITE_P(Seeds, NotesPanelKeptSeeds, ::testing::Values(16031u, 17009u, 17123u));

// Seeds run wrapped throughout (NOTES_MODEL_WRAPPED_CLICKS), each a row,
// that once went wrong: a piece's last row cut for the next piece's first
// word ended a character or more aside where the row held a tab or a
// character of two units (Qt counts a line's columns by glyphs: seeds 24
// and 36); a piece laid out to go on a row of the piece before kept that
// layout after an edit made it start a line (seed 34); a row two pieces
// share, holding a tab, was fitted and hit-tested by the widths it shows,
// not those it was laid out with (seed 20); a row cut a word early where
// Qt ends a row after a space the line-break rules keep (digit, space,
// digit), or after spaces a piece starts with (seeds 12, 18, 52); a double
// click where there is no word kept the word Qt's press had taken at
// another place (seed 30); a word over a short piece (an edit's leftover)
// shared the row before though its rest did not fit there (seed 28); a
// tab in a later piece's part of a shared row showed and took clicks
// measured to its stop from the piece's start, not the row's (seeds 2,
// 26, 40), or from the row's start where Qt measures it from a glyph or so
// into the row (a character of two units before the row: seed 14); an
// edit that shortened the text from a piece to its end left the piece the
// end of its row as laid out before (seed 16); a tab that did not fit on a
// row, at a piece's edge, was taken as the row's text (seeds 4, 22); a
// word a later piece starts a row with was taken to start on the row
// before, and a Shift+click on it left a word selection as it was (seed
// 4). The other rows (6, 10, 38, 44, 50, 56, 58, 60) failed on one or more
// of these faults or on a click right of a piece's last row, where the
// line goes on in the next piece's row or the row's later part holds only
// blanks, that went to the piece's end instead of the row's. Row 42 failed
// on the model's own fault: its gesture in the plain editor pointed far
// below the view where the rows above the place reached a line not yet
// laid out; row 46 on that and on the tabs above, rows 48 and 54 on the
// tabs and on a press Qt took to be in the selection by its own place on
// a shared row.
class NotesPanelWrappedSeeds : public ::testing::TestWithParam<unsigned> {};

TEST_P(NotesPanelWrappedSeeds, RandomEditsAndClicksAsInAPlainEditor)
{
    // Each seed as it runs alone: a sequence starts from the clipboard it
    // finds, which a seed run before would have left.
    QGuiApplication::clipboard()->clear();
    RunSequence(GetParam(), 600, true);
}

// (Each row runs in a ctest entry of its own: tests/CMakeLists.txt counts
// them.)
INSTANTIATE_TEST_SUITE_P(Seeds, NotesPanelWrappedSeeds,
                         ::testing::Values(2u, 4u, 6u, 10u, 12u, 14u, 16u, 18u, 20u, 22u, 24u, 26u,
                                           28u, 30u, 32u, 34u, 36u, 38u, 40u, 42u, 44u, 46u, 48u,
                                           50u, 52u, 54u, 56u, 58u, 60u));

// Where the model points at a place of a wrapped editor (PointIn): on the
// place's row, in the view, in a plain editor and in the panel alike,
// where the rows above it reach a line not yet laid out (Qt counts it as
// one row until it shows: once laid out at the view's top, its many rows
// would put the place far below the view, and a gesture there would go
// to another row).
struct PointCase {
    const char* name;
    int line;    // the place's line (after the short lines above)
    int column;  // and its column
    QStringList lines;
};

TEST(NotesModelPoints, OnThePlacesRowInTheView)
{
    // Short lines fill the view's first rows and its last (which Qt lays
    // out for the scroll bar's range), so that the long line is not laid
    // out until the model's scroll.
    QStringList top;
    for (int i = 0; i < 40; ++i)
        top << QStringLiteral("a short line");
    const QString many = EightLetterWords(70000);
    const PointCase cases[] = {
        {"below an empty line under a long line", 2, 0, {many, QString(), kShort}},
        {"below two empty lines under a long line", 3, 0, {many, QString(), QString(), kShort}},
        {"on a line's second row under a long line", 1, 120, {many, EightLetterWords(150)}},
        {"within a long line", 0, 30000, {many, kShort}},
    };
    for (const PointCase& c : cases) {
        for (const bool panel : {false, true}) {
            SCOPED_TRACE(Say(c.name, panel ? ", the panel" : ", a plain editor"));
            const QStringList lines = top + c.lines + top;
            const QString text = lines.join(u'\n');
            std::unique_ptr<QPlainTextEdit> editor;
            if (panel)
                editor = std::make_unique<notespanel::NotesEdit>();
            else
                editor = std::make_unique<QPlainTextEdit>();
            editor->resize(640, 320);
            editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
            if (panel)
                notespanel::ShowLines(*editor, lines);
            else
                editor->setPlainText(text);
            editor->show();
            QCoreApplication::processEvents();
            std::vector<BlockSpan> spans;
            ASSERT_TRUE(SpansOf(*editor, text, spans));
            const int at = static_cast<int>(top.join(u'\n').size()) + 1 + c.column +
                           static_cast<int>(c.lines.mid(0, c.line).join(u'\n').size()) +
                           (c.line > 0 ? 1 : 0);
            const int position = PanelPosition(spans, at, false);
            const QPoint point = PointIn(*editor, position);
            EXPECT_TRUE(editor->viewport()->rect().contains(point))
                << "at " << point.x() << "," << point.y();
            // (A pixel into the character after the place, as the gestures
            // point.)
            EXPECT_EQ(editor->cursorForPosition(point + QPoint(1, 0)).position(), position);
        }
    }
}

}  // namespace
