// The notes panel's lines through a user's edits: keys, mouse, clipboard,
// drops, Undo and Redo on notes with lines of up to 200,000 characters
// (shown in pieces), each checked against the same edits on a plain string.
#include "widgets/NotesPanel.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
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

// The panel's blocks matched to the lines of `text` by their lengths alone:
// a line takes the blocks that follow until their characters make its
// length (an empty line one empty block). False when they do not match.
bool SpansOf(const QPlainTextEdit& panel, const QString& text, std::vector<BlockSpan>& spans)
{
    spans.clear();
    const QStringList lines = text.split(u'\n');
    QTextBlock block = panel.document()->begin();
    int plain = 0;
    for (const QString& line : lines) {
        int got = 0;
        do {
            if (!block.isValid())
                return false;
            const int n = block.length() - 1;
            spans.push_back({block.position(), n, plain + got});
            got += n;
            block = block.next();
        } while (got < line.size());
        if (got != line.size())
            return false;
        plain += static_cast<int>(line.size()) + 1;
    }
    return !block.isValid();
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
    return text.isEmpty() ? QStringList() : text.split(u'\n');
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

// A notes panel as a user edits it, with a plain string that takes the same
// edits (its own cursor, clipboard and Undo and Redo stacks of whole texts).
// Every step places the cursor by the mouse (a click, a Shift+click) and
// the arrow keys, then edits through the keys, the clipboard or a drop.
class Session {
public:
    explicit Session(const QStringList& lines) : text_(lines.join(u'\n')), states_{text_}
    {
        panel_.resize(640, 320);
        // One row a block: a click reaches any character by the scroll bars.
        panel_.setLineWrapMode(QPlainTextEdit::NoWrap);
        panel_.show();
        panel_.activateWindow();
        panel_.setFocus();
        notespanel::ShowLines(panel_, lines);
    }

    // With `wrapped`, the edits (not the clicks) go to the panel wrapped
    // at its width, as the application shows it.
    void SetWrapped(bool wrapped) { wrapped_ = wrapped; }

    const QString& Text() const { return text_; }
    notespanel::NotesEdit& Panel() { return panel_; }
    const std::string& Log() const { return log_; }
    int Anchor() const { return anchor_; }
    int Position() const { return position_; }

    // The panel's blocks over the model's text (false: they do not match).
    bool Spans(std::vector<BlockSpan>& spans) const { return SpansOf(panel_, text_, spans); }

    // Clicks at plain offset `at` (with Shift: extends the selection), on
    // the later block's start where `at` is a piece's edge and `later`.
    bool Click(int at, bool later, bool shift)
    {
        Note(std::string(shift ? "shift-click " : "click ") + std::to_string(at) +
             (later ? "+" : ""));
        std::vector<BlockSpan> spans;
        if (!Spans(spans))
            return Fail("the panel's blocks do not match the lines");
        const int target = PanelPosition(spans, at, later);
        if (target < 0)
            return Fail("no panel position for the offset");
        QTest::mouseClick(panel_.viewport(), Qt::LeftButton,
                          shift ? Qt::ShiftModifier : Qt::NoModifier, PointOf(target));
        if (panel_.textCursor().position() != target)
            return Fail("the click landed at " + std::to_string(panel_.textCursor().position()) +
                        ", not " + std::to_string(target));
        position_ = at;
        if (!shift)
            anchor_ = at;
        return true;
    }

    // Left or Right (with Shift: extends the selection), `count` times;
    // `count` < 0 for Left.
    void Arrows(int count, bool shift)
    {
        Note((shift ? "shift-arrows " : "arrows ") + std::to_string(count));
        for (int i = 0; i < std::abs(count); ++i)
            QTest::keyClick(&panel_, count < 0 ? Qt::Key_Left : Qt::Key_Right,
                            shift ? Qt::ShiftModifier : Qt::NoModifier);
        position_ = std::clamp(position_ + count, 0, static_cast<int>(text_.size()));
        if (!shift)
            anchor_ = position_;
    }

    // Types the characters one by one, each an edit of its own (Qt may
    // join them into one step of Undo, or not).
    void Type(const QString& typed)
    {
        Note("type " + typed.toStdString());
        for (const QChar c : typed)
            Edit([&] { QTest::keyClicks(&panel_, QString(c)); }, [&] { Replace(QString(c)); });
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Note("key " + QKeySequence(key | modifiers).toString().toStdString());
        Edit([&] { QTest::keyClick(&panel_, key, modifiers); },
             [&] {
                 const auto [lo, hi] = Selection();
                 switch (key) {
                 case Qt::Key_Return:
                     Replace(QStringLiteral("\n"));
                     break;
                 case Qt::Key_Backspace:
                     if (lo < hi)
                         Replace(QString());
                     else if (lo > 0)
                         text_.remove(lo - 1, 1);
                     break;
                 case Qt::Key_Delete:
                     if (lo < hi)
                         Replace(QString());
                     else if (lo < text_.size())
                         text_.remove(lo, 1);
                     break;
                 default:
                     break;
                 }
             });
    }
    // Ctrl+C; the clipboard then holds the selected characters.
    void Copy()
    {
        Note("copy");
        const auto [lo, hi] = Selection();
        Edit([&] { QTest::keyClick(&panel_, Qt::Key_C, Qt::ControlModifier); }, [] {});
        if (lo < hi) {
            clipboard_ = text_.mid(lo, hi - lo);
            CheckClipboard();
        }
    }
    void Cut()
    {
        Note("cut");
        const auto [lo, hi] = Selection();
        const QString selected = text_.mid(lo, hi - lo);
        Edit([&] { QTest::keyClick(&panel_, Qt::Key_X, Qt::ControlModifier); },
             [&] { Replace(QString()); });
        if (lo < hi) {
            clipboard_ = selected;
            CheckClipboard();
        }
    }
    // What another program puts on the clipboard.
    void PutOnClipboard(const QString& text)
    {
        Note("clipboard " + std::to_string(text.size()) + " characters, " +
             std::to_string(text.count(u'\n')) + " line ends");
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
        Note("drag to " + std::to_string(at) + (later ? "+" : ""));
        const auto [lo, hi] = Selection();
        const std::unique_ptr<QMimeData> data(panel_.createMimeDataFromSelection());
        const QString dragged = text_.mid(lo, hi - lo);
        if (data->text() != dragged) {
            Fail("the drag carries " + std::to_string(data->text().size()) + " characters, not " +
                 std::to_string(dragged.size()));
            return;
        }
        std::vector<BlockSpan> spans;
        if (!Spans(spans)) {
            Fail("the panel's blocks do not match the lines");
            return;
        }
        // Wrapped, the point is the cursor's, clicked there first (the
        // drag's text is taken).
        QPoint point = wrapped_ ? QPoint() : PointOf(PanelPosition(spans, at, later));
        if (wrapped_ && !Click(at, later, false))
            return;
        Edit(
            [&] {
                if (wrapped_) {
                    panel_.ensureCursorVisible();
                    point = panel_.cursorRect().center();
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
            [&] { text_.insert(at, dragged); });
    }
    // Ctrl+Z: the panel goes back to a text the model had before (Qt joins
    // a run of typing into one step of Undo, so maybe more than one back).
    void Undo()
    {
        Note("undo");
        Wrap(true);
        QTest::keyClick(&panel_, Qt::Key_Z, Qt::ControlModifier);
        Wrap(false);
        const QStringList now = notespanel::Lines(panel_);
        for (int j = current_ - 1; j >= 0; --j) {
            if (LinesOf(states_[static_cast<std::size_t>(j)]) == now) {
                current_ = j;
                text_ = states_[static_cast<std::size_t>(j)];
                return;
            }
        }
        if (now != LinesOf(text_))
            Fail("Undo gave lines the notes never had");
    }
    // Ctrl+Shift+Z: the panel goes forward to a text it had.
    void Redo()
    {
        Note("redo");
        Wrap(true);
        QTest::keyClick(&panel_, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        Wrap(false);
        const QStringList now = notespanel::Lines(panel_);
        for (int j = current_ + 1; j < static_cast<int>(states_.size()); ++j) {
            if (LinesOf(states_[static_cast<std::size_t>(j)]) == now) {
                current_ = j;
                text_ = states_[static_cast<std::size_t>(j)];
                return;
            }
        }
        if (now != LinesOf(text_))
            Fail("Redo gave lines the notes never had");
    }

    // The panel's lines are the model's; false (with a failure) when not.
    bool Check()
    {
        if (failed_)
            return false;
        const QStringList got = notespanel::Lines(panel_);
        const QStringList want = LinesOf(text_);
        if (got == want)
            return true;
        std::string lengths = "panel:";
        for (const QString& l : got)
            lengths += " " + std::to_string(l.size());
        lengths += "; plain:";
        for (const QString& l : want)
            lengths += " " + std::to_string(l.size());
        return Fail("the lines differ (" + lengths + ")");
    }

    std::pair<int, int> Selection() const
    {
        return {std::min(anchor_, position_), std::max(anchor_, position_)};
    }

private:
    void Note(const std::string& step) { log_ += step + "; "; }

    bool Fail(const std::string& why)
    {
        if (!failed_)
            ADD_FAILURE() << why << "\n  after: " << log_;
        failed_ = true;
        return false;
    }

    // The point of the viewport that shows panel position `position`,
    // scrolled into view.
    QPoint PointOf(int position)
    {
        QTextCursor cursor(panel_.document());
        cursor.setPosition(position);
        panel_.verticalScrollBar()->setValue(std::max(0, cursor.blockNumber() - 1));
        QScrollBar* bar = panel_.horizontalScrollBar();
        bar->setValue(bar->value() + panel_.cursorRect(cursor).x() -
                      panel_.viewport()->width() / 2);
        const QRect rect = panel_.cursorRect(cursor);
        return {rect.x(), rect.center().y()};
    }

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

    void Wrap(bool on)
    {
        if (wrapped_)
            panel_.setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    }

    void CheckClipboard()
    {
        if (QGuiApplication::clipboard()->text() != clipboard_)
            Fail("the clipboard holds " +
                 std::to_string(QGuiApplication::clipboard()->text().size()) + " characters, not " +
                 std::to_string(clipboard_.size()));
    }

    notespanel::NotesEdit panel_;
    QString text_;
    int anchor_ = 0;
    int position_ = 0;
    QString clipboard_;
    std::vector<QString> states_;  // the texts the notes had, for Undo and Redo
    int current_ = 0;              // the one they have
    std::string log_;
    bool failed_ = false;
    bool wrapped_ = false;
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

const QString kBefore = QStringLiteral("before line");
const QString kAfter = QStringLiteral("after line");
const QString kLong = Line(200000, 1);
const QString kFirst = Line(131072, 2);
const QString kSecond = Line(131073, 3);
const int kLongStart = static_cast<int>(kBefore.size()) + 1;       // of the long line
const int kSecondStart = static_cast<int>(kFirst.size()) + 1;      // of the second line
const int kLongEnd = kLongStart + static_cast<int>(kLong.size());  // the long line's end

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
                  {kLong.left(kPiece), kLong.mid(kPiece)}}),
    [](const auto& info) { return std::string(info.param.name); });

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

// A text another program copies: short or long, with or without line ends.
QString ClipboardText(std::mt19937& random)
{
    switch (std::uniform_int_distribution<int>(0, 5)(random)) {
    case 0:
        return RandomText(random, 3);
    case 1:
        return QStringLiteral("\n");
    case 2:
        return RandomText(random, 2) + u'\n' + RandomText(random, 4);
    case 3:
        return RandomText(random, kPiece + 5);
    case 4:
        return RandomText(random, 3) + u'\n' + RandomText(random, 140000) + u'\n';
    default:
        return u'\n' + RandomText(random, 2 * kPiece - 1) + u'\n' + u'\n';
    }
}

// An offset where edits go wrong: a block's edge, two characters around it,
// the text's ends, or any.
std::pair<int, bool> PickOffset(std::mt19937& random, const std::vector<BlockSpan>& spans, int size)
{
    const bool later = std::uniform_int_distribution<int>(0, 1)(random) == 1;
    const int kind = std::uniform_int_distribution<int>(0, 9)(random);
    if (kind == 0 || spans.empty())
        return {std::uniform_int_distribution<int>(0, size)(random), later};
    if (kind == 1)
        return {std::uniform_int_distribution<int>(0, 1)(random) * size, later};
    const BlockSpan& s =
        spans[std::uniform_int_distribution<std::size_t>(0, spans.size() - 1)(random)];
    const int edge = std::uniform_int_distribution<int>(0, 1)(random) * s.length + s.plain;
    const int around = std::uniform_int_distribution<int>(-2, 2)(random);
    return {std::clamp(edge + around, 0, size), later};
}

TEST(NotesPanelModel, RandomEditsKeepTheLinesOfThePlainText)
{
    const unsigned seed = EnvNumber("NOTES_MODEL_SEED", 1);
    const unsigned sequences = EnvNumber("NOTES_MODEL_SEQUENCES", 6);
    const unsigned steps = EnvNumber("NOTES_MODEL_STEPS", 25);
    std::mt19937 random(seed);
    for (unsigned sequence = 0; sequence < sequences; ++sequence) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", sequence " + std::to_string(sequence));
        QStringList lines;
        const int count = std::uniform_int_distribution<int>(1, 4)(random);
        for (int i = 0; i < count; ++i)
            lines << RandomText(random, LineLength(random));
        if (lines == QStringList{QString()})
            lines.clear();
        Session session(lines);
        session.SetWrapped(sequence % 2 == 1);
        if (!session.Check())
            continue;
        for (unsigned step = 0; step < steps; ++step) {
            std::vector<BlockSpan> spans;
            const int size = static_cast<int>(session.Text().size());
            if (!session.Spans(spans)) {
                ADD_FAILURE() << "the panel's blocks do not match the lines after "
                              << session.Log();
                break;
            }
            // The cursor: a click, maybe moved by the arrows, maybe a
            // selection by Shift+click and Shift+arrows.
            const auto [anchor, later] = PickOffset(random, spans, size);
            if (!session.Click(anchor, later, false))
                break;
            if (const int move = std::uniform_int_distribution<int>(-3, 3)(random);
                std::abs(move) <= 2 && move != 0)
                session.Arrows(move, false);
            if (std::uniform_int_distribution<int>(0, 9)(random) < 6) {
                const auto [to, toLater] = PickOffset(random, spans, size);
                if (!session.Click(to, toLater, true))
                    break;
                if (const int move = std::uniform_int_distribution<int>(-3, 3)(random);
                    std::abs(move) <= 2 && move != 0)
                    session.Arrows(move, true);
            }
            const auto [lo, hi] = session.Selection();
            switch (std::uniform_int_distribution<int>(0, 12)(random)) {
            case 0:
                session.Type(RandomText(random, std::uniform_int_distribution<int>(1, 3)(random))
                                 .replace(u' ', u'_'));
                break;
            case 1:
                session.Key(Qt::Key_Return);
                break;
            case 2:
                session.Key(Qt::Key_Backspace);
                break;
            case 3:
                session.Key(Qt::Key_Delete);
                break;
            case 4:
                session.Copy();
                break;
            case 5:
                session.Cut();
                break;
            case 6:
                if (lo < hi)
                    session.Copy();
                else
                    session.PutOnClipboard(ClipboardText(random));
                session.Paste();
                break;
            case 7:
                session.PutOnClipboard(ClipboardText(random));
                session.Paste();
                break;
            case 8:
                if (lo < hi) {
                    const auto [to, toLater] = PickOffset(random, spans, size);
                    session.DragTo(to, toLater);
                }
                break;
            case 9:
            case 10:
                session.Undo();
                break;
            default:
                session.Redo();
                break;
            }
            if (!session.Check())
                break;
        }
    }
}

}  // namespace
