#include "widgets/NotesPanel.h"

#include <QAbstractTextDocumentLayout>
#include <QDropEvent>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace notespanel {

namespace {

const QString kKeeperName = QStringLiteral("notesPieceKeeper");

// The length of the piece of `line` that starts at `at`: at most
// kNotesPieceChars characters, never ending between the halves of a
// surrogate pair.
qsizetype PieceLength(QStringView line, qsizetype at)
{
    qsizetype n = std::min(kNotesPieceChars, line.size() - at);
    if (n == kNotesPieceChars && line[at + n - 1].isHighSurrogate())
        --n;
    return n;
}

// Turns a block's text into the panel's plain text; true when it holds a
// line end (a line separator).
bool ToPlainText(QString& text)
{
    bool breaks = false;
    for (QChar& c : text) {
        switch (c.unicode()) {
        case 0xFDD0:  // beginning and end of a frame
        case 0xFDD1:
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
            c = u'\n';
            breaks = true;
            break;
        case QChar::Nbsp:
            c = u' ';
            break;
        default:
            break;
        }
    }
    return breaks;
}

int TextLength(const QTextBlock& block) { return block.length() - 1; }

class PieceKeeper;

// One step of Undo's share in the pieces: which of the blocks from `first`
// on were the rest of a line before the step and after it.
class PieceStep : public QAbstractUndoItem {
public:
    PieceStep(PieceKeeper& keeper, int first, std::vector<char> before, std::vector<char> after)
        : keeper_(&keeper), first_(first), before_(std::move(before)), after_(std::move(after))
    {}
    void undo() override;
    void redo() override;

private:
    QPointer<PieceKeeper> keeper_;
    int first_;
    std::vector<char> before_;
    std::vector<char> after_;
};

// Knows, for every block of the panel, whether it goes on the line of the
// block before (the rest of a line longer than a piece) or starts a line,
// and keeps the pieces so through every edit.
//
// The knowledge is the keeper's own, not the blocks' formats (which Qt
// hands from block to block when it joins or splits them). After an edit
// (contentsChange) the blocks before the edit and after it keep what they
// were, a block the edit's own line ends made starts a line (the edit as
// the editor told it, see Exact and Announce, or else as Qt reports it),
// and then,
// within the same step of Undo, the pieces the edit reached are set right
// again: a block longer than a piece is cut into pieces as ShowLines cuts
// a line, and two pieces of one line that fit in one are joined (so no
// piece is empty, and an empty row is always an empty line). Each step
// that changes what the blocks are carries a PieceStep, through which
// Undo and Redo set them back as they were; their own change of the text
// is then no edit to keep.
class PieceKeeper : public QObject {
public:
    explicit PieceKeeper(QTextDocument& document) : QObject(&document), document_(document)
    {
        setObjectName(kKeeperName);
        rests_.assign(static_cast<std::size_t>(document.blockCount()), 0);
        connect(&document, &QTextDocument::contentsChange, this, &PieceKeeper::Changed);
        // Every edit Qt records in the Undo stack says so here before its
        // contentsChange (a typed character joined to the step before
        // excepted); Undo and Redo never do.
        connect(&document, &QTextDocument::undoCommandAdded, this, [this] {
            if (!busy_)
                recorded_ = true;
        });
    }

    // True when block `number` goes on the line of the block before.
    bool Rest(int number) const
    {
        return number > 0 && number < static_cast<int>(rests_.size()) &&
               rests_[static_cast<std::size_t>(number)] != 0;
    }

    // Counts the changes of the document the keeper has seen (a
    // composition shown excepted).
    int Serial() const { return serial_; }

    // The offset in the plain text (the lines joined by line ends) of the
    // panel's position `position`.
    int Logical(int position) const
    {
        const int number = document_.findBlock(position).blockNumber();
        const auto end =
            rests_.begin() + std::clamp<std::ptrdiff_t>(number + 1, 0, std::ssize(rests_));
        return position - static_cast<int>(std::count(rests_.begin(), end, 1));
    }

    // Replaces the panel's text, one entry of `rests` a block.
    void Show(QPlainTextEdit& panel, const QString& text, std::vector<char> rests)
    {
        busy_ = true;
        panel.setPlainText(text);
        busy_ = false;
        exact_ = announced_ = recorded_ = quiet_ = false;
        saved_.clear();
        rests_ = std::move(rests);
        rests_.resize(static_cast<std::size_t>(document_.blockCount()), 0);
    }

    // Undo or Redo of a step: blocks [first, first + count) become `now`.
    void Replay(int first, std::size_t count, const std::vector<char>& now)
    {
        const auto at = rests_.begin() + std::min<std::ptrdiff_t>(first, std::ssize(rests_));
        rests_.erase(at, at + std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(count),
                                                       rests_.end() - at));
        rests_.insert(rests_.begin() + std::min<std::ptrdiff_t>(first, std::ssize(rests_)),
                      now.begin(), now.end());
    }

    // An edit that may change the blocks' formats and layout (an input
    // method's composition) but not the text is coming, or has passed.
    void Quiet(bool on) { quiet_ = on; }

    // The editor's own account of an edit it has just made (Qt's
    // contentsChange comes later, for all of an edit block at once, and
    // may reach over blocks the edit left as they were): the characters
    // [start, start + removed) were replaced by `added` new ones. Its line
    // ends start lines; no other block changes what it is.
    void Exact(int start, int /*removed*/, int added)
    {
        if (!exact_) {
            saved_ = rests_;
            exact_ = true;
        }
        const int count = document_.blockCount();
        const QTextBlock first = document_.findBlock(start);
        QTextBlock last = document_.findBlock(start + added);
        if (!last.isValid())
            last = document_.lastBlock();
        const int b0 = first.blockNumber();
        const int newLast = last.blockNumber();
        const int oldLast = newLast + (static_cast<int>(rests_.size()) - count);
        if (!first.isValid() || oldLast < b0 || oldLast >= static_cast<int>(rests_.size())) {
            // The account cannot be the edit made: Keep sets the blocks
            // from Qt's report instead.
            misfit_ = true;
            return;
        }
        rests_.erase(rests_.begin() + b0 + 1, rests_.begin() + oldLast + 1);
        rests_.insert(rests_.begin() + b0 + 1, static_cast<std::size_t>(newLast - b0), 0);
    }
    // The editor's account of an edit Qt is about to make for a key: it
    // replaces the characters [start, end) (or, with none, types at start
    // or deletes before or after it), the document having `size`
    // characters. Settle takes it when Qt is done with the key.
    void Announce(int start, int end, int size)
    {
        announced_ = true;
        start_ = start;
        end_ = end;
        size_ = size;
        probe_ = QTextCursor(&document_);
        probe_.setPosition(start);
        changed_ = false;
    }
    // True between Announce and Settle.
    bool Announced() const { return announced_; }
    // After Qt's handling of the announced key: the blocks set as the edit
    // made them, the pieces cut and joined, all in the key's step of Undo.
    // Qt may report one key's edit in more than one contentsChange (the
    // first before the text changes); they are gathered until here.
    void Settle()
    {
        announced_ = false;
        recorded_ = false;
        if (!changed_)
            return;
        changed_ = false;
        if (!exact_) {
            const int grown = document_.characterCount() - size_;
            if (end_ > start_)
                Exact(start_, end_ - start_, grown + end_ - start_);
            else if (grown >= 0)
                Exact(start_, 0, grown);
            else if (probe_.position() != start_)  // deleted before it
                Exact(start_ + grown, -grown, 0);
            else
                Exact(start_, -grown, 0);
        }
        Keep(from_, document_.characterCount() - suffix_ - from_);
    }

private:
    void Changed(int position, int removed, int added)
    {
        if (busy_)
            return;
        if (!quiet_)
            ++serial_;
        if (announced_) {
            // The span the key's edit has reached so far: what lies before
            // from_ and the last suffix_ characters stayed as they were.
            const int suffix = document_.characterCount() - (position + added);
            from_ = changed_ ? std::min(from_, position) : position;
            suffix_ = changed_ ? std::min(suffix_, suffix) : suffix;
            changed_ = true;
            return;
        }
        // (An edit Qt records empties the Redo stack.)
        const bool recorded = std::exchange(recorded_, false) && !document_.isRedoAvailable();
        const int count = document_.blockCount();
        if (exact_) {
            Keep(position, added);
            return;
        }
        if (quiet_ || (!recorded && removed == added && count == std::ssize(rests_))) {
            // A composition shown or taken away, formats: no text changed.
            Q_ASSERT(count == std::ssize(rests_));
            if (count != std::ssize(rests_))
                Repair(rests_, position, added);
            return;
        }
        if (!recorded && (document_.isUndoAvailable() || document_.isRedoAvailable())) {
            // Undo or Redo: the PieceSteps of the step have set the blocks
            // already, and a step without one left them as they were.
            Q_ASSERT(count == std::ssize(rests_));
            if (count != std::ssize(rests_))
                Repair(rests_, position, added);
            return;
        }
        // An edit not the editor's (an added note, a new text, the context
        // menu's Cut and Delete). One Qt does not record (a new text) leaves
        // nothing to undo, and so do the keeper's additions to it.
        const bool unrecorded = !recorded && !document_.isUndoAvailable();
        Keep(position, added);
        if (unrecorded)
            document_.clearUndoRedoStacks();
    }

    // Sets the blocks as Qt's report of an edit says: those before the
    // block `position` is in, and those after the last block the edit's
    // `added` characters reach, keep what they were in `old`; the blocks
    // of line ends in between start lines. Used where an account does not
    // fit the document: the blocks outside Qt's report, which covers every
    // change, stay right.
    void Repair(const std::vector<char>& old, int position, int added)
    {
        const int count = document_.blockCount();
        const QTextBlock first = document_.findBlock(position);
        QTextBlock last = document_.findBlock(position + added);
        if (!last.isValid())
            last = document_.lastBlock();
        const int b0 = first.isValid() ? first.blockNumber() : count - 1;
        const int newLast = std::max(b0, last.blockNumber());
        const int oldCount = static_cast<int>(old.size());
        const int head = std::min(b0 + 1, oldCount);
        const int tail = std::max(0, std::min(count - 1 - newLast, oldCount - head));
        std::vector<char> rests(old.begin(), old.begin() + head);
        rests.resize(static_cast<std::size_t>(count - tail), 0);
        rests.insert(rests.end(), old.end() - tail, old.end());
        rests_ = std::move(rests);
    }

    // Sets the blocks right after an edit of the characters from `position`
    // on, `added` of them now (a span that may reach over more than the
    // edit changed).
    void Keep(int position, int added)
    {
        const int count = document_.blockCount();
        // What the blocks were before the edit: as the editor told them
        // (Exact), or else as the keeper knew them.
        const bool exact = exact_;
        const bool misfit = std::exchange(misfit_, false);
        exact_ = false;
        std::vector<char> old = exact ? std::move(saved_) : rests_;
        saved_.clear();
        const QTextBlock first = document_.findBlock(position);
        QTextBlock last = document_.findBlock(position + added);
        if (!last.isValid())
            last = document_.lastBlock();
        const int oldCount = static_cast<int>(old.size());
        const int b0 = first.blockNumber();
        const int newLast = last.blockNumber();
        const int oldLast = newLast + (oldCount - count);
        if (!first.isValid() || oldLast < b0 || oldLast >= oldCount) {
            // Qt's report does not fit what the keeper knew: the record
            // went wrong before. The blocks outside the report stay as
            // they were.
            Q_ASSERT(!"the notes keeper's record does not fit the document");
            Repair(old, position, added);
            return;
        }
        // The editor's account must come out at the document's blocks,
        // and reach no block outside Qt's report.
        const bool fits = !exact || (!misfit && std::ssize(rests_) == count &&
                                     std::equal(old.begin(), old.begin() + b0, rests_.begin()) &&
                                     std::equal(old.end() - (count - 1 - newLast), old.end(),
                                                rests_.end() - (count - 1 - newLast)));
        Q_ASSERT(fits);
        // The blocks from lo on may change: the edit's and one on either
        // side, which a join or a cut may reach.
        const int lo = std::max(0, b0 - 1);
        const int oldHi = std::min(oldCount - 1, oldLast + 1);
        std::vector<char> before(old.begin() + lo, old.begin() + oldHi + 1);
        if (!exact || !fits) {
            // An edit not the editor's (an added note, a new text): the
            // block it starts in keeps what it was, the line ends in its
            // range start lines.
            rests_ = old;
            rests_.erase(rests_.begin() + b0 + 1, rests_.begin() + oldLast + 1);
            rests_.insert(rests_.begin() + b0 + 1, static_cast<std::size_t>(newLast - b0), 0);
        }
        rests_.resize(static_cast<std::size_t>(count), 0);
        int hi = std::min(count - 1, newLast + 1);

        QTextCursor cursor(&document_);
        bool editing = false;
        const auto edit = [&] {
            if (!editing)
                cursor.joinPreviousEditBlock();
            editing = true;
        };
        busy_ = true;
        // Cuts the blocks longer than a piece.
        for (int number = lo; number <= hi; ++number) {
            const QTextBlock block = document_.findBlockByNumber(number);
            if (TextLength(block) <= kNotesPieceChars)
                continue;
            const QString text = block.text();
            std::vector<int> cuts;
            for (qsizetype from = 0; text.size() - from > kNotesPieceChars;) {
                from += PieceLength(text, from);
                cuts.push_back(static_cast<int>(from));
            }
            edit();
            const int start = block.position();
            for (auto cut = cuts.rbegin(); cut != cuts.rend(); ++cut) {
                cursor.setPosition(start + *cut);
                cursor.insertBlock();
            }
            rests_.insert(rests_.begin() + number + 1, cuts.size(), 1);
            hi += static_cast<int>(cuts.size());
            number += static_cast<int>(cuts.size());
        }
        // Joins two pieces of a line that fit in one.
        for (int number = std::max(lo, 1); number <= hi;) {
            const QTextBlock block = document_.findBlockByNumber(number);
            if (rests_[static_cast<std::size_t>(number)] == 0 ||
                TextLength(block.previous()) + TextLength(block) > kNotesPieceChars) {
                ++number;
                continue;
            }
            edit();
            cursor.setPosition(block.position() - 1);
            cursor.setPosition(block.position(), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            rests_.erase(rests_.begin() + number);
            --hi;
        }
        // Every step that adds or removes a block's edge carries what the
        // blocks were and are: its Undo puts edges back that only the step
        // knows the kind of.
        std::vector<char> after(rests_.begin() + lo, rests_.begin() + hi + 1);
        if (editing || oldLast != b0 || newLast != b0) {
            edit();
            document_.appendUndoItem(new PieceStep(*this, lo, std::move(before), std::move(after)));
        }
        if (editing)
            cursor.endEditBlock();
        busy_ = false;
    }

    QTextDocument& document_;
    std::vector<char> rests_;  // per block: 1 where it goes on the line of the block before
    bool busy_ = false;        // the keeper's own edits, or a new text
    int serial_ = 0;           // see Serial
    bool recorded_ = false;    // Qt has recorded an edit in the Undo stack
    bool quiet_ = false;       // an edit of no text (Quiet)
    bool exact_ = false;       // the editor has told of the edit (Exact)
    bool misfit_ = false;      // then: its account did not fit
    std::vector<char> saved_;  // then: the blocks before it
    bool announced_ = false;   // an edit by a key is coming (Announce)
    int start_ = 0;
    int end_ = 0;
    int size_ = 0;
    QTextCursor probe_;     // at start_: where a deletion went
    bool changed_ = false;  // the announced key has changed the text
    int from_ = 0;          // then: the span it reached (see Changed)
    int suffix_ = 0;
};

void PieceStep::undo()
{
    if (keeper_ != nullptr)
        keeper_->Replay(first_, after_.size(), before_);
}

void PieceStep::redo()
{
    if (keeper_ != nullptr)
        keeper_->Replay(first_, before_.size(), after_);
}

const PieceKeeper* FindKeeper(const QTextDocument& document)
{
    return dynamic_cast<const PieceKeeper*>(
        document.findChild<QObject*>(kKeeperName, Qt::FindDirectChildrenOnly));
}

PieceKeeper& KeeperOf(QTextDocument& document)
{
    auto* keeper = dynamic_cast<PieceKeeper*>(
        document.findChild<QObject*>(kKeeperName, Qt::FindDirectChildrenOnly));
    if (keeper == nullptr)
        keeper = new PieceKeeper(document);
    return *keeper;
}

// The panel's document layout: the rows of a line's pieces as a plain
// editor shows the line in one block. Where the text wraps, a piece's
// first row goes on in the row where the piece before ends (its first
// line laid from there, in the width left), when its first word fits
// there; the pieces' blocks are still laid out one by one, so no line
// is laid out whole.
//
// That row belongs to the later block: the earlier block's height and
// its row count (Qt's scroll bar counts rows by the blocks' line counts)
// leave its last row out, so the rows below follow on, every row counted
// once. Qt paints and hit-tests a row by the block it belongs to; the
// editor (NotesEdit) paints and hit-tests the earlier block's part of
// it, left of the later block's first character.
class RowsLayout final : public QPlainTextDocumentLayout {
public:
    explicit RowsLayout(QTextDocument* document) : QPlainTextDocumentLayout(document) {}

    QRectF blockBoundingRect(const QTextBlock& block) const override
    {
        if (!block.isValid() || !block.isVisible() || !Chains())
            return QPlainTextDocumentLayout::blockBoundingRect(block);
        Lay(block);
        const bool nextShares = Lay(block.next());
        Count(block);
        QRectF rect = QPlainTextDocumentLayout::blockBoundingRect(block);
        const QTextLayout* layout = block.layout();
        if (nextShares && layout->lineCount() > 0)
            rect.setHeight(layout->lineAt(layout->lineCount() - 1).y());
        Signal();
        return rect;
    }

    // True where the text wraps (rows go on over a piece's edge).
    bool Chains() const
    {
        return document()->defaultTextOption().wrapMode() != QTextOption::NoWrap &&
               Available() < kUnbounded;
    }

    // Within the scope, a piece whose piece before is not laid out is laid
    // out alone, on rows of its own, not after the pieces before: the
    // scroll bars' count of the rows from the document's end asks for the
    // last pieces' heights, and laying a piece out after the pieces before
    // lays out every piece of the line before it. A piece so laid out is
    // laid out again, after the pieces before, when it is asked for out of
    // the scope (to paint, hit-test or step): the view lays out what it
    // shows, as Qt lays out only the blocks it shows.
    class Provisional {
    public:
        explicit Provisional(const RowsLayout* rows) : rows_(rows)
        {
            if (rows_ != nullptr)
                ++rows_->provisional_;
        }
        ~Provisional()
        {
            if (rows_ != nullptr)
                --rows_->provisional_;
        }
        Provisional(const Provisional&) = delete;
        Provisional& operator=(const Provisional&) = delete;

    private:
        const RowsLayout* rows_;
    };

    // True where `block`'s first row is the last row of the block before.
    bool Shares(const QTextBlock& block) const
    {
        if (!block.isValid() || !Chains())
            return false;
        const bool shares = Lay(block);
        Signal();
        return shares;
    }

    // Where `block`'s first row goes on the row of the block before and
    // holds a tab: that part of the row laid out alone as it shows, one
    // line at x 0, else none. Qt measures a line's tab to its stop from
    // the line's own start, whatever its x (the line of the block shows
    // and hit-tests its tabs so), and a plain editor from the row's start:
    // the part's own layout has stops offset by where the part starts.
    const QTextLayout* TabbedRow(const QTextBlock& block) const
    {
        if (!Shares(block))
            return nullptr;
        const Shape* shape = ShapeOf(block);
        const QTextLine first = block.layout()->lineAt(0);
        if (shape == nullptr || first.x() != shape->from)
            return nullptr;
        // (A part of only blanks hangs past the row's end: no place of it
        // shows otherwise.)
        const QString text = block.text().left(first.textStart() + first.textLength());
        if (!text.contains(u'\t') || first.naturalTextWidth() <= 0)
            return nullptr;
        if (shape->tabbed != nullptr && shape->tabbedFrom == shape->from &&
            shape->tabbed->text().chopped(1) == text)
            return shape->tabbed.get();
        QTextOption option = document()->defaultTextOption();
        option.setWrapMode(QTextOption::NoWrap);
        const QFont font = document()->defaultFont();
        // The stops' distance as shown (Qt scales the option's by the
        // paint device's resolution, the stop list too): a tab's width
        // from x 0.
        const qreal stop = OneLine(QStringLiteral("\t"), 0)->lineAt(0).cursorToX(1);
        const qreal distance = option.tabStopDistance() > 0 ? option.tabStopDistance() : 80;
        if (!(stop > 0))
            return nullptr;
        // The row's stops from the part's start (`x0` of the row) to past
        // the row's end (blanks hang past it): Qt takes the first one past
        // a tab's x in the line, and past the last goes on by its own grid.
        const auto stops = [&](qreal x0) {
            QList<QTextOption::Tab> tabs;
            for (qreal k = std::floor(x0 / stop) + 1;
                 k * stop - x0 <= Available() + 2 * stop && tabs.size() < kTabStops; ++k)
                tabs.append(
                    QTextOption::Tab((k * stop - x0) * distance / stop, QTextOption::LeftTab));
            return tabs;
        };
        // The part in the row's width left, laid out as the row (a tab to
        // its stop from the row's start, blanks past the row's end hanging
        // as in the row), else in one line whole; shown as Qt shows the row
        // (see Lag). (A line separator after the text: the line is no
        // layout's last, as the row is none in a plain editor, which paints
        // a selection going on past the row's end over the rest of the row.)
        const qreal x0 = shape->from - document()->documentMargin();
        auto layout =
            std::make_shared<QTextLayout>(text + QChar(QChar::LineSeparator), font, paintDevice());
        layout->setCacheEnabled(true);  // (hit tests ask for many places)
        option.setTabs(stops(x0));
        for (const qreal width : {first.width(), kUnbounded}) {
            option.setWrapMode(width < kUnbounded ? document()->defaultTextOption().wrapMode()
                                                  : QTextOption::NoWrap);
            layout->setTextOption(option);
            layout->beginLayout();
            for (QTextLine line = layout->createLine(); line.isValid();
                 line = layout->createLine()) {
                line.setLeadingIncluded(true);
                line.setLineWidth(line.lineNumber() == 0 ? width : kUnbounded);
            }
            layout->endLayout();
            if (layout->lineAt(0).textLength() >= text.size())
                break;
        }
        option.setTabs(stops(x0 - Lag(block)));
        layout->setTextOption(option);
        shape->tabbed = std::move(layout);
        shape->tabbedFrom = shape->from;
        return shape->tabbed.get();
    }

private:
    // How much less than the row's text before `block`'s first row shows
    // Qt measures the row's tabs from in a plain editor. Qt parts a line
    // into items (runs of one script and kind, a tab one of its own, at
    // most kItemChars characters each) and measures a row's tabs from
    // where the row starts in its first item, which it finds by taking as
    // many glyphs off the item's start as the item has characters before
    // the row: where those characters make fewer glyphs (a character of
    // two units, a ligature), it takes some of the row's own first glyphs
    // too. (0 where it takes more glyphs than the item has.)
    qreal Lag(const QTextBlock& block) const
    {
        const PieceKeeper* keeper = FindKeeper(*document());
        const qreal margin = document()->documentMargin();
        // The line's text before the row and the row's own first part.
        QString text;
        int start = -1;  // the row's start in `text`
        for (QTextBlock before = block; keeper != nullptr && keeper->Rest(before.blockNumber());) {
            before = before.previous();
            const QTextLayout* layout = before.layout();
            text.prepend(before.text());
            if (start < 0 && layout->lineCount() > 0) {
                const QTextLine last = layout->lineAt(layout->lineCount() - 1);
                if (last.x() == margin)
                    start = last.textStart();
            } else if (start >= 0) {
                start += static_cast<int>(before.text().size());
            }
            if (start >= 0 && (start > kItemChars * 64 || text.left(start).contains(u'\t')))
                break;  // (far enough back for the item's start)
        }
        if (start < 0)
            return 0;
        const int row = start;
        text += block.text().left(block.layout()->lineAt(0).textLength());
        // The item's start: where a run of one script and kind begins, on
        // by whole items.
        const auto kind = [](char32_t c) {
            return c == u'\t' || c == 0xFFFC                                     ? 2
                   : c == QChar::LineSeparator || c == QChar::ParagraphSeparator ? 1
                                                                                 : 0;
        };
        const auto script = [](char32_t c) {
            const QChar::Script s = QChar::script(c);
            const bool mark = (QChar::category(c) == QChar::Mark_NonSpacing ||
                               QChar::category(c) == QChar::Mark_SpacingCombining ||
                               QChar::category(c) == QChar::Mark_Enclosing);
            return s <= QChar::Script_Common || mark ? QChar::Script_Unknown : s;
        };
        const auto at = [&text](int i, int& units) {
            if (i > 0 && text[i].isLowSurrogate() && text[i - 1].isHighSurrogate()) {
                units = 2;
                return QChar::surrogateToUcs4(text[i - 1], text[i]);
            }
            units = 1;
            return static_cast<char32_t>(text[i].unicode());
        };
        int units = 1;
        if (row >= text.size() || kind(text[row].unicode()) != 0)
            return 0;
        int run = 0;
        QChar::Script current = QChar::Script_Unknown;
        int earliest = row;  // the run's first character of its script
        for (int i = row - 1; i >= 0; i -= units) {
            const char32_t c = at(i, units);
            const int first = i - units + 1;
            if (kind(c) != 0) {
                run = first + units;
                break;
            }
            const QChar::Script s = script(c);
            if (s == QChar::Script_Unknown)
                continue;
            if (current == QChar::Script_Unknown || s == current) {
                current = s;
                earliest = first;
                continue;
            }
            run = earliest;
            break;
        }
        const int item = run + (row - run) / kItemChars * kItemChars;
        const int taken = row - item;  // characters before the row
        if (taken == 0)
            return 0;
        int end = row;
        for (int units2 = 1; end < text.size() && end < item + kItemChars; end += units2) {
            units2 = text[end].isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
            const char32_t c = units2 == 2 ? QChar::surrogateToUcs4(text[end], text[end + 1])
                                           : static_cast<char32_t>(text[end].unicode());
            const QChar::Script s = script(c);
            if (kind(c) != 0 ||
                (s != QChar::Script_Unknown && current != QChar::Script_Unknown && s != current))
                break;
            if (s != QChar::Script_Unknown)
                current = s;
        }
        // The item's glyphs as Qt shapes it: the x the glyph as many
        // glyphs on as `taken` starts at, less that of the row's start.
        const std::unique_ptr<QTextLayout> shaped = OneLine(text.mid(item, end - item), 0);
        const QTextLine line = shaped->lineAt(0);
        std::vector<qreal> glyphs;
        for (const QGlyphRun& run : shaped->glyphRuns()) {
            for (const QPointF& position : run.positions())
                glyphs.push_back(position.x());
        }
        std::stable_sort(glyphs.begin(), glyphs.end());
        if (taken > std::ssize(glyphs))
            return 0;
        const qreal skipped = taken == std::ssize(glyphs) ? line.naturalTextWidth()
                                                          : glyphs[static_cast<std::size_t>(taken)];
        return std::max<qreal>(0, skipped - line.cursorToX(taken));
    }

    static constexpr int kItemChars = 4096;  // Qt's longest item

protected:
    void documentChanged(int from, int removed, int added) override
    {
        // A changed block's rows, and so where the next piece's first row
        // goes on and whether the block before keeps its last row, are
        // laid out anew.
        QTextDocument& document = *this->document();
        QTextBlock block = document.findBlock(from);
        QTextBlock last = document.findBlock(std::max(0, from + removed + added - 1));
        if (!last.isValid())
            last = document.lastBlock();  // (Qt's report may reach past the text's end)
        if (block.previous().isValid())
            block = block.previous();
        bool chained = false;
        for (; block.isValid(); block = block.next()) {
            const Shape* shape = ShapeOf(block);
            chained = chained || shape != nullptr;
            if (shape != nullptr && shape->cut >= 0)
                block.clearLayout();  // its last row cut for the next block's
            block.setUserData(nullptr);
            if (block.blockNumber() > last.blockNumber()) {
                break;
            }
        }
        {
            // (Qt sets the scroll bars' range from here.)
            const Provisional scope(this);
            QPlainTextDocumentLayout::documentChanged(from, removed, added);
        }
        if (chained)
            emit update();  // the rows of the pieces after it move
    }

private:
    static constexpr qreal kUnbounded = 1e8;

    // What a piece's rows were laid out from: the text's width, the x at
    // which the piece before ends and whether the first row goes on there.
    struct Shape : QTextBlockUserData {
        qreal width = 0;
        qreal from = 0;
        bool shares = false;
        int lines = 0;
        int cut = -1;    // where the last row was made to end (-1: not)
        qreal end = 0;   // the x at which the text ends, on its last row
        qreal laid = 0;  // the x from the row's start at which it ends as laid out
        // The first row's part as it shows where it holds a tab (see
        // TabbedRow), laid out for a row's part from `tabbedFrom`.
        mutable std::shared_ptr<QTextLayout> tabbed;
        mutable qreal tabbedFrom = -1;
    };

    static constexpr int kTabStops = 512;  // stops a row's part is given, at most

    // `text` laid out alone in the document's font and options, in one
    // line of no bounded width laid out at `x` (Qt measures its tabs from
    // there as it lays it out).
    std::unique_ptr<QTextLayout> OneLine(const QString& text, qreal x) const
    {
        auto layout = std::make_unique<QTextLayout>(text, document()->defaultFont(), paintDevice());
        QTextOption option = document()->defaultTextOption();
        option.setWrapMode(QTextOption::NoWrap);
        layout->setTextOption(option);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        line.setPosition(QPointF(x, 0));
        line.setLineWidth(kUnbounded);
        layout->endLayout();
        return layout;
    }

    // The width Qt lays the text out in (its rows' width): the first
    // block's, which never goes on a row of another.
    qreal Available() const
    {
        const QTextBlock first = document()->firstBlock();
        Ensure(first);
        const QTextLayout* layout = first.layout();
        return layout->lineCount() > 0 ? layout->lineAt(0).width() : kUnbounded;
    }

    // Qt's own layout of `block` where it has none; Qt tells the views
    // of a new row count from there, and they count the scroll bars'
    // rows (see Provisional).
    void Ensure(const QTextBlock& block) const
    {
        const Provisional scope(this);
        ensureBlockLayout(block);
    }

    static const Shape* ShapeOf(const QTextBlock& block)
    {
        return dynamic_cast<const Shape*>(block.userData());
    }

    // Whether `block` goes on the row of the block before as it stands
    // laid out (not laying it out).
    bool SharesNow(const QTextBlock& block) const
    {
        const PieceKeeper* keeper = FindKeeper(*document());
        if (!block.isValid() || keeper == nullptr || !keeper->Rest(block.blockNumber()))
            return false;
        const Shape* shape = ShapeOf(block);
        const QTextLayout* layout = block.layout();
        return shape != nullptr && shape->shares && layout->lineCount() == shape->lines &&
               layout->lineCount() > 0 && layout->lineAt(0).x() == shape->from;
    }

    // Lays `block` out where it is not (a piece after the first from the
    // end of the piece before, laid out first); true where its first row
    // goes on the last row of the block before.
    bool Lay(const QTextBlock& block) const
    {
        if (!block.isValid() || !block.isVisible())
            return false;
        const PieceKeeper* keeper = FindKeeper(*document());
        if (const Shape* shape = ShapeOf(block);
            shape != nullptr &&
            (keeper == nullptr || (shape->shares && !keeper->Rest(block.blockNumber())) ||
             (shape->cut >= 0 && !keeper->Rest(block.blockNumber() + 1)))) {
            // Laid out as a piece going on a row, or cut for the next, where
            // an edit has since made it (or the next) start a line without
            // changing its text: laid out again as Qt lays a block out.
            QTextBlock(block).clearLayout();
            QTextBlock(block).setUserData(nullptr);
        }
        const bool rest = keeper != nullptr && keeper->Rest(block.blockNumber());
        // A piece after the first is laid out below from the end of the
        // piece before: Qt's own layout of it there would go to waste (a
        // walk to the line's end lays out every piece before).
        if (!rest || provisional_ > 0)
            Ensure(block);
        if (!rest)
            return false;
        const QTextBlock before = block.previous();
        if (provisional_ > 0) {
            // Only the scroll bars' count asks (see Provisional): the piece
            // as it stands laid out, on rows of its own where it is not yet
            // laid out after the piece before (then, asked for out of the
            // scope, it is).
            const Shape* shape = ShapeOf(block);
            const QTextLayout* layout = block.layout();
            return shape != nullptr && shape->shares && shape->width == Available() &&
                   shape->lines == layout->lineCount() && layout->lineCount() > 0 &&
                   layout->lineAt(0).x() == shape->from;
        }
        Lay(before);
        if (before.layout()->lineCount() == 0) {
            Ensure(block);
            return false;
        }
        const QTextLayout* layout = block.layout();
        const qreal width = Available();
        const qreal margin = document()->documentMargin();
        const Shape* shape = ShapeOf(block);
        if (shape != nullptr && shape->width == width && shape->from == EndOf(before) &&
            shape->lines == layout->lineCount() &&
            layout->lineAt(0).x() == (shape->shares ? shape->from : margin))
            return shape->shares;

        // The piece before as it lays out alone, without a cut (below).
        const Shape* earlier = ShapeOf(before);
        const qreal beforeFrom = earlier != nullptr ? earlier->from : -1;
        const bool beforeShares = earlier != nullptr && earlier->shares;
        if (earlier != nullptr && earlier->cut >= 0)
            Relay(before, beforeFrom, beforeShares, -1);
        bool shares = Relay(block, EndOf(before), true, -1);
        if (!shares && !BreaksAt(before.text().right(kNear) + block.text().left(kNear),
                                 std::min(kNear, TextLength(before)))) {
            // The edge falls in a word that does not fit where the piece
            // before ends: a plain editor starts a row with the word whole.
            // The piece before's last row ends where the word starts, the
            // word's start a row of its own, on which the piece goes on.
            const int cut = WordStartOnLastRow(before);
            if (cut >= 0) {
                Relay(before, beforeFrom, beforeShares, cut);
                shares = Relay(block, EndOf(before), true, -1);
                if (!shares)
                    Relay(before, beforeFrom, beforeShares, -1);
            }
        }
        // The shape is kept from the end the piece before has now.
        auto* made = new Shape(*ShapeOf(block));
        made->from = EndOf(before);
        QTextBlock(block).setUserData(made);
        Count(before);
        Count(block);
        return shares;
    }

    static constexpr int kNear = 32;  // characters either side of a place a break needs

    // The x at which `block`'s text ends, on its last row: as its shape
    // keeps it while its rows are those laid out with the shape.
    qreal EndOf(const QTextBlock& block) const
    {
        const QTextLayout* layout = block.layout();
        const Shape* shape = ShapeOf(block);
        if (shape != nullptr && shape->cut < 0 && shape->lines == layout->lineCount() &&
            shape->width == Available() && layout->lineCount() > 0 &&
            layout->lineAt(0).x() == (shape->shares ? shape->from : document()->documentMargin()))
            return shape->end;
        return layout->lineAt(layout->lineCount() - 1).cursorToX(TextLength(block));
    }

    // The x from the row's start at which `block`'s text ends, on its last
    // row, as Qt laid the row out (with the widths it fits a row by). Blanks
    // the text ends in that do not fit on the row count too: Qt lets them
    // hang past the row's end, out of the row's advance, and the row takes
    // nothing after them (past the row's width, see Relay).
    qreal LaidEndOf(const QTextBlock& block) const
    {
        const QTextLayout* layout = block.layout();
        if (!block.isValid() || layout->lineCount() == 0)
            return 0;
        const QTextLine last = layout->lineAt(layout->lineCount() - 1);
        const Shape* shape = ShapeOf(block);
        const qreal margin = document()->documentMargin();
        const qreal laid = last.x() == margin ? last.horizontalAdvance()
                           : shape != nullptr ? shape->laid
                                              : last.x() - margin + last.horizontalAdvance();
        const QString text = block.text();
        if (text.isEmpty() || !IsBreakableBlank(text.back()))
            return laid;
        // The row's text laid out again, from where the row was laid out,
        // in no width: its blanks fit.
        const qreal from = laid - last.horizontalAdvance();
        const std::unique_ptr<QTextLayout> row = OneLine(text.mid(last.textStart()), from);
        return std::max(laid, from + row->lineAt(0).horizontalAdvance());
    }

    // Where the word that ends `block`'s text starts, on its last row, after
    // that row's start (-1: none such).
    int WordStartOnLastRow(const QTextBlock& block) const
    {
        const QTextLayout* layout = block.layout();
        const QTextLine last = layout->lineAt(layout->lineCount() - 1);
        if (last.x() != document()->documentMargin())
            return -1;  // a row of the piece before it
        const QString row = block.text().mid(last.textStart());
        const int start = LastRowEnd(row, static_cast<int>(row.size()));
        return start > 0 ? last.textStart() + start : -1;
    }

    // Lays `block`'s lines out: the first from `from` where `tryShare`
    // and its first word fits there (the result), else every line from
    // the margin in the whole width; with `cut` >= 0, the last line ends
    // at `cut` and the rest makes one more. Keeps the shape with `from`.
    bool Relay(const QTextBlock& block, qreal from, bool tryShare, int cut) const
    {
        QTextLayout* layout = block.layout();
        const QString text = block.text();
        const qreal width = Available();
        const qreal margin = document()->documentMargin();
        // Qt fits a row's text by the widths it lays it out with, a tab's
        // may show otherwise: the row's part left of the piece takes the
        // width it was laid out in. (Spaces the piece starts with go on the
        // row even where it is full: they hang past its end, as in a plain
        // editor.)
        const qreal start = tryShare ? LaidEndOf(block.previous()) : 0;
        int blanks = static_cast<int>(std::find_if_not(text.begin(), text.end(), IsBreakableBlank) -
                                      text.begin());
        if (const QString before = block.previous().text();
            tryShare && start > width && !before.isEmpty() && IsBreakableBlank(before.back())) {
            // The piece before ends in blanks that hang past the row's end:
            // spaces the piece starts with hang there too, but a tab that
            // does not fit ends its row at once (and one after the spaces
            // starts the next row).
            blanks = before.back() == u'\t'
                         ? 0
                         : static_cast<int>(std::find_if_not(text.begin(), text.begin() + blanks,
                                                             [](QChar c) { return c != u'\t'; }) -
                                            text.begin());
        }
        bool shares = tryShare && from >= 0 && (width - start > 0 || blanks > 0);
        // (Qt's own layout of a block sets its options first.)
        layout->setTextOption(document()->defaultTextOption());
        layout->beginLayout();
        qreal height = 0;
        QTextLine last;
        for (bool first = true;; first = false) {
            QTextLine line = layout->createLine();
            if (!line.isValid())
                break;
            last = line;
            line.setLeadingIncluded(true);
            // Qt measures a tab to its stop from the line's x as the line
            // is laid out, and a plain editor lays a row out at x 0 and
            // then moves it to the margin: a line is laid out at x 0, a
            // first row going on the row of the piece before at the x it
            // has from that row's start, and moved to its place after.
            if (first && shares) {
                line.setPosition(QPointF(start, 0));
                line.setLineWidth(width - start);
                const int end = line.textStart() + line.textLength();
                // The whole piece fits where its last word goes on in the
                // next piece: the word's rest must fit too; where it does
                // not, the row ends where the word starts, in this piece
                // (the rest of the piece a row of its own) or before it.
                const bool whole = end >= text.size();
                const bool goesOn = whole && !RestFits(block, line, from - margin);
                const int wordStart = goesOn && cut < 0 ? WordStart(text, end) : -1;
                // (Qt ends no line after its leading blanks alone: a word
                // before the word's start.)
                if (wordStart > line.textStart() &&
                    std::any_of(text.begin() + line.textStart(), text.begin() + wordStart,
                                [](QChar c) { return !c.isSpace(); }))
                    cut = wordStart;
                shares = line.naturalTextWidth() <= line.width() &&
                         ((whole && (!goesOn || cut >= 0)) ||
                          (!whole && BreaksAt(text.mid(end - std::min(end, kNear), 2 * kNear),
                                              std::min(end, kNear))) ||
                          Unbroken(block, end));
                if ((!shares || line.width() < 0) && blanks > 0 && !Unbroken(block, blanks + 1)) {
                    // The piece starts with spaces and its first word does
                    // not fit (or the row is full): Qt takes a line's
                    // leading spaces with its first word, but here they end
                    // a row begun in the piece before, where a plain editor
                    // lets them hang past the row's end and starts the next
                    // row after. (Qt ends a line at its leading spaces alone
                    // where they are wider than the line.)
                    const qreal spaces = line.cursorToX(blanks) - line.cursorToX(0);
                    line.setLineWidth(std::max(0.0, std::min(line.width(), spaces - 1.0 / 64)));
                    shares = line.textLength() == blanks;
                }
                if (!shares)
                    line.setPosition(QPointF(0, 0));  // as a new line stands
            }
            if (!(first && shares)) {
                // (A first row that does not fit where the piece before
                // ends is laid out again here, in the whole width, as in a
                // layout from the margin: the text is shaped once.)
                line.setLineWidth(width);
            }
            if (cut > line.textStart() && line.textStart() + line.textLength() >= text.size()) {
                // Qt counts the columns by glyphs (a tab as several, a
                // character of two units as one): as many as end the line
                // at `cut`.
                int columns = cut - line.textStart();
                for (int tries = 0; tries < 8 && columns > 0; ++tries) {
                    line.setNumColumns(columns);
                    const int end = line.textStart() + line.textLength();
                    if (end == cut)
                        break;
                    columns += cut - end;
                }
            }
            line.setPosition(first && shares ? QPointF(from, 0) : QPointF(margin, height));
            height += line.height();
            if (line.leading() < 0)
                height += std::ceil(line.leading());
        }
        // Where the text ends, taken while the layout still has the
        // text's shapes: Qt lets them go at the layout's end, and a later
        // question would shape the whole piece again and keep the shapes.
        const qreal end = last.isValid() ? last.cursorToX(TextLength(block)) : 0;
        const qreal laid = !last.isValid()                      ? 0
                           : layout->lineCount() == 1 && shares ? start + last.horizontalAdvance()
                                                                : last.horizontalAdvance();
        layout->endLayout();
        auto* made = new Shape;
        made->width = width;
        made->from = from;
        made->shares = shares;
        made->lines = layout->lineCount();
        made->cut = cut;
        made->end = end;
        made->laid = laid;
        QTextBlock(block).setUserData(made);
        return shares;
    }

    // Where the word that ends at `end` of `text` starts (-1: none).
    static int WordStart(const QString& text, int end)
    {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
        finder.setPosition(end);
        return static_cast<int>(finder.toPreviousBoundary());
    }

    // True unless `block`'s text ends in a word that goes on in the next
    // piece (no place a row may end at the edge) and the rest of the word,
    // over the pieces after, is wider than the room `line` (its first row,
    // from `x` of the row, to the text's end) leaves on its row.
    bool RestFits(const QTextBlock& block, const QTextLine& line, qreal x) const
    {
        const PieceKeeper* keeper = FindKeeper(*document());
        const QString text = block.text();
        const QString tail = text.right(kNear);
        QString rest;  // the next pieces' first characters
        for (QTextBlock piece = block.next();
             rest.size() < kRestChars && piece.isValid() && keeper != nullptr &&
             keeper->Rest(piece.blockNumber());
             piece = piece.next())
            rest += piece.text().left(kRestChars);
        if (rest.isEmpty() || BreaksAt(tail + rest.left(kNear), static_cast<int>(tail.size())))
            return true;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, tail + rest);
        finder.setPosition(static_cast<int>(tail.size()));
        const qsizetype next = finder.toNextBoundary();
        QString word = rest.left(next < 0 ? rest.size() : next - tail.size());
        while (!word.isEmpty() && word.back().isSpace())
            word.chop(1);  // (spaces after a word hang past a row's end)
        // The row's text from the line's start to the word's end, laid out
        // as the row lays it out.
        return OneLine(text.mid(line.textStart()) + word, x)->lineAt(0).naturalTextWidth() <=
               line.width();
    }

    static constexpr int kRestChars = 1024;  // characters a row may hold, at most

    // True where the row `block`'s first line goes on holds no place a row
    // may end before `end` of `block`'s text: from the row's start in the
    // blocks before, over their edges, on to `end`. A plain editor breaks
    // such a row (a word wider than a row: a hash, base64) anywhere, where
    // the row is full, as Qt lays `block`'s first line out from there.
    bool Unbroken(const QTextBlock& block, int end) const
    {
        const PieceKeeper* keeper = FindKeeper(*document());
        const qreal margin = document()->documentMargin();
        QString head;  // the row's text in the blocks before
        for (QTextBlock before = block;;) {
            if (keeper == nullptr || !keeper->Rest(before.blockNumber()))
                return false;
            before = before.previous();
            const QTextLayout* layout = before.layout();
            if (layout->lineCount() == 0)
                return false;
            const QTextLine last = layout->lineAt(layout->lineCount() - 1);
            head.prepend(before.text().mid(last.textStart()));
            if (last.x() == margin)
                break;  // the row starts in this block
        }
        const QString row = head + block.text().left(end + kNear);
        return NextRowEnd(row, static_cast<int>(head.size() + end)) < 0;
    }

    // A space or tab Qt's layout may end a row after, and lets hang past a
    // row's end (not a no-break space, nor a line separator, which ends
    // its row).
    static bool IsBreakableBlank(QChar c)
    {
        return c.isSpace() && c.decompositionTag() != QChar::NoBreak && c != QChar::LineSeparator &&
               c != QChar::ParagraphSeparator;
    }

    // True where Qt's layout may end a row before `at` in `text` (`finder`
    // on `text`), the row holding some character other than a space before
    // `at`: at a place the line-break rules allow, and after any spaces as
    // well (between "0 " and "7" the rules allow none, but Qt ends a word
    // at every space); never before a space (a row's spaces hang past its
    // end).
    static bool EndsRowAt(const QString& text, QTextBoundaryFinder& finder, int at)
    {
        if (at >= text.size())
            return true;
        if (at <= 0 || text[at].isSpace())
            return false;
        if (IsBreakableBlank(text[at - 1]))
            return true;
        finder.setPosition(at);
        return finder.isAtBoundary();
    }

    // True where a row may end before `at` in `text`, a row's text with
    // more of it before `text`.
    static bool BreaksAt(const QString& text, int at)
    {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
        return EndsRowAt(text, finder, at);
    }

    // The first place before `to` where a row whose text from its start is
    // `row` may end (-1: none): Qt takes a row's leading spaces with its
    // first word, so none before that word's end.
    static int NextRowEnd(const QString& row, int to)
    {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, row);
        const int first = static_cast<int>(
            std::find_if_not(row.begin(), row.end(), IsBreakableBlank) - row.begin());
        for (int at = first + 1; at < std::min<int>(to, static_cast<int>(row.size())); ++at) {
            if (EndsRowAt(row, finder, at))
                return at;
        }
        return -1;
    }

    // The last such place before `to` (-1: none).
    static int LastRowEnd(const QString& row, int to)
    {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, row);
        const int first = static_cast<int>(
            std::find_if_not(row.begin(), row.end(), IsBreakableBlank) - row.begin());
        for (int at = std::min<int>(to, static_cast<int>(row.size())) - 1; at > first; --at) {
            if (EndsRowAt(row, finder, at))
                return at;
        }
        return -1;
    }

    // Sets `block`'s row count: its lines, less its last where the next
    // block goes on it.
    void Count(const QTextBlock& block) const
    {
        if (!block.isValid() || !block.isVisible() || block.layout()->lineCount() == 0)
            return;
        const int lines = block.layout()->lineCount();
        const int count = lines - (SharesNow(block.next()) ? 1 : 0);
        if (block.lineCount() != count) {
            QTextBlock(block).setLineCount(count);
            counted_ = true;
        }
    }

    // Tells the views that the row counts changed.
    void Signal() const
    {
        if (!counted_ || signalling_)
            return;
        counted_ = false;
        signalling_ = true;
        auto* self = const_cast<RowsLayout*>(this);
        const Provisional scope(this);
        emit self->documentSizeChanged(documentSize());
        emit self->update();
        signalling_ = false;
    }

    mutable bool counted_ = false;
    mutable bool signalling_ = false;
    mutable int provisional_ = 0;  // within Provisional scopes
};

const RowsLayout* RowsOf(const QTextDocument& document)
{
    return dynamic_cast<const RowsLayout*>(document.documentLayout());
}

// The part of a row `block`'s first row is, where it goes on the row of
// the block before and holds a tab, laid out as it shows (see
// RowsLayout::TabbedRow); else none.
const QTextLayout* TabbedLayout(const QTextDocument& document, const QTextBlock& block)
{
    const RowsLayout* rows = RowsOf(document);
    return rows != nullptr && block.isValid() && rows->Chains() ? rows->TabbedRow(block) : nullptr;
}

// Its line, at x 0 (none: an invalid line).
QTextLine TabbedLine(const QTextDocument& document, const QTextBlock& block)
{
    const QTextLayout* layout = TabbedLayout(document, block);
    return layout != nullptr ? layout->lineAt(0) : QTextLine();
}

// The x of `block`'s position `at` in the block's layout, as it shows.
qreal ShownX(const QTextDocument& document, const QTextBlock& block, int at)
{
    const QTextLine tabbed = TabbedLine(document, block);
    const QTextLine row = block.layout()->lineForTextPosition(at);
    if (!row.isValid())
        return 0;
    if (tabbed.isValid() && row.lineNumber() == 0)
        return row.x() + tabbed.cursorToX(at);
    return row.cursorToX(at);
}

// The place of `block` at x `x` of its layout on its first row, a part
// of the row of the block before with a tab (`tabbed`, its TabbedLine),
// as a plain editor finds it within the row: by the part as it shows,
// and right of its text as laid out (its blanks at the row's end left
// out) at the row's end as Qt puts it there.
int TabbedHit(const QTextBlock& block, const QTextLine& tabbed, qreal x)
{
    const QTextLine first = block.layout()->lineAt(0);
    if (x - first.x() < first.naturalTextWidth())
        return tabbed.xToCursor(std::max<qreal>(0, x - first.x()));
    return first.xToCursor(first.x() + std::max(first.width(), first.naturalTextWidth()) + 1);
}

// Calls visit(block, rest) for the blocks of the document in order, until
// it returns false; `rest` tells that the block goes on the line of the
// block before.
template <class Visit>
void VisitBlocks(const QTextDocument& document, Visit visit)
{
    const PieceKeeper* keeper = FindKeeper(document);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (!visit(block, keeper != nullptr && keeper->Rest(block.blockNumber())))
            return;
    }
}

// The selected characters of the panel as its plain text, with a line end
// between two blocks only where the lower one is not the rest of a line.
QString SelectedText(const QPlainTextEdit& panel)
{
    const QTextCursor cursor = panel.textCursor();
    const QTextDocument& document = *panel.document();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    const int firstNumber = document.findBlock(start).blockNumber();
    const int lastNumber = document.findBlock(end).blockNumber();
    QString text;
    VisitBlocks(document, [&](const QTextBlock& block, bool rest) {
        const int number = block.blockNumber();
        if (number < firstNumber)
            return true;
        if (number > firstNumber && !rest)
            text += u'\n';
        const int from = std::max(start, block.position()) - block.position();
        const int to = std::min(end, block.position() + block.length() - 1) - block.position();
        QString part = block.text().mid(from, to - from);
        ToPlainText(part);
        text += part;
        return number < lastNumber;
    });
    return text;
}

}  // namespace

void ShowLines(QPlainTextEdit& panel, const QStringList& lines)
{
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + 1;
    QString text;
    text.reserve(size + size / kNotesPieceChars);
    std::vector<char> rests{0};  // per block: the rest of a line
    rests.reserve(static_cast<std::size_t>(lines.size() + size / kNotesPieceChars + 1));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView line = lines[i];
        if (i > 0) {
            text += u'\n';
            rests.push_back(0);
        }
        qsizetype at = 0;
        while (line.size() - at > kNotesPieceChars) {
            const qsizetype n = PieceLength(line, at);
            text += line.mid(at, n);
            text += u'\n';
            rests.push_back(1);
            at += n;
        }
        text += line.mid(at);
    }
    KeeperOf(*panel.document()).Show(panel, text, std::move(rests));
}

QStringList Lines(const QPlainTextEdit& panel)
{
    const QTextDocument* document = panel.document();
    QStringList lines;
    if (document->isEmpty())
        return lines;
    VisitBlocks(*document, [&lines](const QTextBlock& block, bool rest) {
        QString text = block.text();
        if (!ToPlainText(text)) {
            if (rest && !lines.isEmpty())
                lines.back() += text;
            else
                lines << text;
            return true;
        }
        QStringList parts = text.split(u'\n');
        if (rest && !lines.isEmpty())
            lines.back() += parts.takeFirst();
        lines += parts;
        return true;
    });
    return lines;
}

qsizetype JoinedLength(const QPlainTextEdit& panel)
{
    const QTextDocument& document = *panel.document();
    if (document.isEmpty())
        return 0;
    // Every block's edge is a character of the panel, a line end only
    // where the block after it starts a line.
    qsizetype length = document.characterCount() - 1;
    VisitBlocks(document, [&length](const QTextBlock&, bool rest) {
        length -= rest ? 1 : 0;
        return true;
    });
    return length;
}

NotesEdit::NotesEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    // A document whose layout goes on over the pieces' edges.
    auto* notes = new QTextDocument(this);
    auto* layout = new RowsLayout(notes);
    layout->setPaintDevice(viewport());
    notes->setDocumentLayout(layout);
    notes->setDefaultFont(font());
    setDocument(notes);
    KeeperOf(*document());
    connect(this, &QPlainTextEdit::selectionChanged, this, &NotesEdit::CollapseEdgeSelection);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &NotesEdit::FitScrollRange);
}

void NotesEdit::FitScrollRange()
{
    const RowsLayout* rows = RowsOf(*document());
    if (fitting_ || rows == nullptr || !rows->Chains() || centerOnScroll() || !isVisible())
        return;
    fitting_ = true;
    const RowsLayout::Provisional scope(rows);
    // Qt's range counts the rows that fill the view from the document's
    // end by the blocks' lines: a row two blocks share would count twice.
    // The same count here by the blocks' row counts.
    const QTextDocument& document = *this->document();
    const qreal visible = viewport()->rect().height() - document.documentMargin() - 1;
    qreal y = 0;
    int fromBottom = 0;
    for (QTextBlock block = document.lastBlock(); block.isValid(); block = block.previous()) {
        if (!block.isVisible())
            continue;
        y += blockBoundingRect(block).height();
        const int count = block.lineCount();
        if (y > visible) {
            int line = 0;
            while (line < count &&
                   block.layout()->lineAt(line).naturalTextRect().top() < y - visible)
                ++line;
            fromBottom += count - line;
            break;
        }
        fromBottom += count;
    }
    const int maximum = std::max(0, document.lineCount() - fromBottom);
    if (maximum != verticalScrollBar()->maximum())
        verticalScrollBar()->setMaximum(maximum);
    fitting_ = false;
}

void NotesEdit::resizeEvent(QResizeEvent* event)
{
    const RowsLayout::Provisional scope(RowsOf(*document()));
    QPlainTextEdit::resizeEvent(event);
}

int NotesEdit::HitPosition(const QPoint& point) const
{
    int own = cursorForPosition(point).position();
    if (const QTextBlock owner = document()->findBlock(own); !dropping_) {
        // Qt hit-tests a row's part a piece goes on with a tab by the tab
        // as measured from the piece's start: the part as it shows.
        if (const QTextLine tabbed = TabbedLine(*document(), owner); tabbed.isValid()) {
            const QTextLine first = owner.layout()->lineAt(0);
            const QRectF geometry = blockBoundingGeometry(owner).translated(contentOffset());
            const qreal top = geometry.top() + first.y();
            const qreal x = point.x() - geometry.left();
            if (point.y() >= top && point.y() < top + first.height() && x >= first.x())
                own = owner.position() + TabbedHit(owner, tabbed, x);
        }
    }
    int hit = own;
    const RowsLayout* rows = RowsOf(*document());
    if (rows == nullptr)
        return hit;
    if (const QTextBlock owner = document()->findBlock(hit); rows->Shares(owner)) {
        // Qt takes a point right of where a row's text ends as it was laid
        // out (a tab measured as then, which may show otherwise) for the
        // row's end, and a point left of that for the nearest place as the
        // row shows: on a row pieces share, by where the text of all of
        // them ends, as a plain editor lays the row out whole.
        const QTextLine first = owner.layout()->lineAt(0);
        const QRectF geometry = blockBoundingGeometry(owner).translated(contentOffset());
        const qreal top = geometry.top() + first.y();
        if (point.y() >= top && point.y() < top + first.height()) {
            std::vector<std::pair<QTextBlock, QTextLine>> parts{{owner, first}};  // right to left
            for (QTextBlock block = owner; rows->Shares(block);) {
                block = block.previous();
                const QTextLayout* layout = block.layout();
                parts.emplace_back(block, layout->lineAt(layout->lineCount() - 1));
                if (layout->lineCount() > 1)
                    break;
            }
            qreal advance = 0;
            qreal width = 0;  // to the last character but spaces
            // (The later piece's part of blanks alone wider than the room
            // left on the row: Qt lays a line's first blanks out as its
            // text whatever their width, but in one block those that do
            // not fit hang past the row's end, out of its width.)
            const QString tail = owner.text().left(first.textLength());
            const bool hangs = first.naturalTextWidth() > first.width() &&
                               std::all_of(tail.begin(), tail.end(), [](QChar c) {
                                   return c.isSpace() && c.decompositionTag() != QChar::NoBreak;
                               });
            for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
                if (part->second.naturalTextWidth() > 0 && !(hangs && part->first == owner))
                    width = advance + part->second.naturalTextWidth();
                advance += part->second.horizontalAdvance();
            }
            const qreal margin = document()->documentMargin();
            const qreal x = point.x() - geometry.left();
            if (first.textLength() > 0 && x - margin >= width) {
                // The row's end, as Qt's hit test right of a row puts it:
                // before its last character but on its block's last row.
                // (A tab Qt laid out wider than the row may show past any
                // x right of the row's width.)
                const int end = first.textStart() + first.textLength();
                return owner.position() +
                       (first.lineNumber() + 1 < owner.layout()->lineCount()
                            ? std::min(owner.layout()->previousCursorPosition(end), end)
                            : end);
            }
            for (const auto& [block, line] : parts) {
                if (x < line.x() && &line != &parts.back().second)
                    continue;  // left of the part
                if (x - line.x() < line.naturalTextWidth() || x <= margin)
                    break;  // Qt finds the place as the row shows
                int nearest = line.textStart();
                qreal distance = std::numeric_limits<qreal>::max();
                for (int at = line.textStart(); at <= line.textStart() + line.textLength(); ++at) {
                    if (block.layout()->isValidCursorPosition(at) &&
                        std::abs(line.cursorToX(at) - x) < distance) {
                        distance = std::abs(line.cursorToX(at) - x);
                        nearest = at;
                    }
                }
                return block.position() + nearest;
            }
        }
    }
    // Qt finds a row by the block it belongs to: on a row a piece goes on,
    // the later piece; left of that piece's first character the row is the
    // piece's before.
    for (QTextBlock block = document()->findBlock(hit); rows->Shares(block);) {
        const QTextLine first = block.layout()->lineAt(0);
        const QRectF geometry = blockBoundingGeometry(block).translated(contentOffset());
        const qreal top = geometry.top() + first.y();
        if (point.y() < top || point.y() >= top + first.height() ||
            point.x() >= geometry.left() + first.x())
            break;
        block = block.previous();
        const QTextLayout* layout = block.layout();
        const QTextLine last = layout->lineAt(layout->lineCount() - 1);
        hit = block.position() + last.xToCursor(point.x() - geometry.left());
    }
    // (A drop goes where the drag's caret showed it, at Qt's place.)
    if (!rows->Chains() || dropping_)
        return hit;
    // A point right of a row's text goes to the row's end, before its last
    // character where the line goes on in the next row (Qt's, on every row
    // but a block's last, which is taken for the space the row breaks at).
    // Qt finds the row in its latest block: the row's text may end in an
    // earlier piece's part of it (the later piece's part only blanks), and
    // a piece's last row whose next piece starts the next row is no last
    // row of the line.
    const QTextBlock latest = document()->findBlock(own);
    const QTextLayout* layout = latest.layout();
    const QRectF geometry = blockBoundingGeometry(latest).translated(contentOffset());
    QTextLine row;
    for (int i = 0; i < layout->lineCount() && !row.isValid(); ++i) {
        const QTextLine line = layout->lineAt(i);
        const qreal top = geometry.top() + line.y();
        if (point.y() >= top && point.y() < top + line.height())
            row = line;
    }
    const PieceKeeper& keeper = KeeperOf(*document());
    const bool lastOfBlock = row.isValid() && row.lineNumber() == layout->lineCount() - 1;
    if (!row.isValid() || row.textLength() == 0 || (lastOfBlock && rows->Shares(latest.next())))
        return hit;
    QTextBlock part = latest;
    QTextLine text = row;
    while (text.naturalTextWidth() <= 0 && text.lineNumber() == 0 && rows->Shares(part)) {
        part = part.previous();
        text = part.layout()->lineAt(part.layout()->lineCount() - 1);
    }
    const qreal x = point.x() - geometry.left();
    if (x <= document()->documentMargin() || x < text.x() + text.naturalTextWidth())
        return hit;
    int end = row.textStart() + row.textLength();
    if (!lastOfBlock || keeper.Rest(latest.blockNumber() + 1))
        end = std::min(layout->previousCursorPosition(end), end);
    return latest.position() + end;
}

namespace {

// The parts of `selections` in `block`, as Qt paints a block's: at most
// to `end` (a position of the block).
QList<QTextLayout::FormatRange>
SelectionsIn(const QList<QAbstractTextDocumentLayout::Selection>& selections,
             const QTextBlock& block, int end)
{
    QList<QTextLayout::FormatRange> ranges;
    const int position = block.position();
    for (const QAbstractTextDocumentLayout::Selection& range : selections) {
        const int start = range.cursor.selectionStart() - position;
        const int stop = std::min(range.cursor.selectionEnd() - position, end);
        if (start < block.length() && stop > 0 && stop > start)
            ranges.append({start, stop - start, range.format});
    }
    return ranges;
}

}  // namespace

void NotesEdit::paintEvent(QPaintEvent* event)
{
    const RowsLayout* rows = RowsOf(*document());
    if (rows == nullptr || !rows->Chains()) {
        QPlainTextEdit::paintEvent(event);
        return;
    }
    // Qt paints a block where its own rows meet the part repainted: a row
    // two blocks share is painted by both wherever any of it is.
    const int row = fontMetrics().lineSpacing();
    QPaintEvent wider(event->rect().adjusted(0, -2 * row, 0, 2 * row));
    QPlainTextEdit::paintEvent(&wider);
    const QRectF area(wider.rect());
    const QAbstractTextDocumentLayout::PaintContext context = getPaintContext();
    const bool cursorShown =
        !isReadOnly() || (textInteractionFlags() & Qt::TextSelectableByKeyboard);
    QPainter painter(viewport());
    painter.setPen(context.palette.text().color());
    // Paints `block`'s part of a shared row (`clip`) with the block at
    // `at`; a selection up to `end` of it.
    const auto paint = [&](const QTextBlock& block, QPointF at, const QRectF& clip, int end) {
        painter.setClipRect(clip);
        QTextLayout* layout = block.layout();
        layout->draw(&painter, at, SelectionsIn(context.selections, block, end), clip);
        const int position = block.position();
        if (cursorShown && context.cursorPosition >= position &&
            context.cursorPosition < position + block.length())
            layout->drawCursor(&painter, at, context.cursorPosition - position, cursorWidth());
    };
    // Qt marks a selection over a block's end with a sliver after its last
    // row: where the line goes on in the next block (on the same row or
    // the next) that place is painted again, as a plain editor shows it.
    const PieceKeeper& keeper = KeeperOf(*document());
    QPointF offset = contentOffset();
    const QTextBlock top = firstVisibleBlock();
    for (QTextBlock block = top; block.isValid() && offset.y() <= area.bottom();
         block = block.next()) {
        const qreal height = blockBoundingRect(block).height();
        const QTextBlock next = block.next();
        const int end = block.position() + TextLength(block);
        const bool over = std::any_of(context.selections.begin(), context.selections.end(),
                                      [end](const QAbstractTextDocumentLayout::Selection& s) {
                                          return s.cursor.selectionStart() <= end &&
                                                 s.cursor.selectionEnd() > end;
                                      });
        if (over && keeper.Rest(next.blockNumber())) {
            const QTextLayout* layout = block.layout();
            const QRectF last =
                layout->lineAt(layout->lineCount() - 1).naturalTextRect().translated(offset);
            // (From a pixel before the row's end: the next block's first
            // character reaches into the selection's last pixel, where a
            // plain editor paints the selection over it.)
            const QRectF sliver(std::floor(last.right()) - 1, last.top(), last.height() / 4 + 3,
                                last.height());
            painter.setClipRect(sliver);
            painter.fillRect(sliver, palette().brush(QPalette::Base));
            paint(next, QPointF(offset.x(), offset.y() + height), sliver, next.length());
            paint(block, offset, sliver, TextLength(block));
        }
        offset.ry() += height;
    }
    // Qt shows a row's part a piece goes on with a tab by the tab's width
    // from the piece's start: that part is painted again as it shows, the
    // piece before's part of the row over it (a character may reach over
    // the edge). A change Qt repaints part of it for (the cursor, the
    // selection, as Qt places them) repaints it whole.
    offset = contentOffset();
    for (QTextBlock block = top; block.isValid() && offset.y() <= area.bottom();
         block = block.next()) {
        const qreal height = blockBoundingRect(block).height();
        if (const QTextLayout* tabbed = TabbedLayout(*document(), block); tabbed != nullptr) {
            const QTextLine first = block.layout()->lineAt(0);
            const QPointF at(offset.x() + first.x(), offset.y() + first.y());
            // (To where Qt keeps the right margin clean.)
            const qreal right =
                offset.x() - document()->documentMargin() + cursorWidth() + 1 +
                std::max<qreal>(viewport()->width(),
                                document()->documentLayout()->documentSize().width());
            const QRectF row(at, QPointF(right, at.y() + first.height()));
            const QRect whole = row.toAlignedRect();
            if (event->region().intersects(whole) && !event->region().contains(whole))
                viewport()->update(whole);
            const QRectF clip = row.intersected(area);
            if (!clip.isEmpty()) {
                painter.setClipRect(clip);
                painter.fillRect(clip, palette().brush(QPalette::Base));
                const QTextBlock before = block.previous();
                const QTextLayout* earlier = before.layout();
                const QTextLine last = earlier->lineAt(earlier->lineCount() - 1);
                paint(before, QPointF(offset.x(), at.y() - last.y()), clip, TextLength(before));
                painter.setClipRect(clip);
                const int end = first.textStart() + first.textLength();
                tabbed->draw(&painter, at, SelectionsIn(context.selections, block, end + 1), clip);
                const int place = context.cursorPosition - block.position();
                if (cursorShown && place >= 0 && place <= end &&
                    block.layout()->lineForTextPosition(place).lineNumber() == 0)
                    tabbed->drawCursor(&painter, at, place, cursorWidth());
            }
        }
        offset.ry() += height;
    }
    // Qt paints from the block at the view's top on: where its first row
    // is the last one of the block before, that block's part of it too.
    if (!rows->Shares(top))
        return;
    offset = contentOffset();
    const QTextLine first = top.layout()->lineAt(0);
    const QRectF shared(0, offset.y() + first.y(), viewport()->width(), first.height());
    const QRectF clip = shared.intersected(area);
    if (clip.isEmpty())
        return;
    for (QTextBlock block = top; rows->Shares(block);) {
        block = block.previous();
        const QTextLayout* layout = block.layout();
        const QTextLine last = layout->lineAt(layout->lineCount() - 1);
        // (No sliver: the row goes on.)
        paint(block, QPointF(offset.x(), shared.top() - last.y()), clip, TextLength(block));
        if (layout->lineCount() > 1)
            break;
    }
}

bool NotesEdit::RowKey(const QKeyEvent& event)
{
    const bool up = event.matches(QKeySequence::MoveToPreviousLine) ||
                    event.matches(QKeySequence::SelectPreviousLine);
    const bool down =
        event.matches(QKeySequence::MoveToNextLine) || event.matches(QKeySequence::SelectNextLine);
    const bool home = event.matches(QKeySequence::MoveToStartOfLine) ||
                      event.matches(QKeySequence::SelectStartOfLine);
    const bool end = event.matches(QKeySequence::MoveToEndOfLine) ||
                     event.matches(QKeySequence::SelectEndOfLine);
    const RowsLayout* rows = RowsOf(*document());
    if (!(up || down || home || end) || rows == nullptr || !rows->Chains())
        return false;
    const bool select = event.matches(QKeySequence::SelectPreviousLine) ||
                        event.matches(QKeySequence::SelectNextLine) ||
                        event.matches(QKeySequence::SelectStartOfLine) ||
                        event.matches(QKeySequence::SelectEndOfLine);
    const auto mode = select ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
    QTextCursor cursor = textCursor();
    const QTextBlock block = cursor.block();
    const QTextLayout* layout = block.layout();
    const QTextLine line = layout->lineForTextPosition(cursor.positionInBlock());
    if (!line.isValid())
        return false;
    // The row the cursor is on, where it is one two blocks share: the
    // first of the later block, or the last of the earlier.
    const bool onShared =
        (line.lineNumber() == 0 && rows->Shares(block)) ||
        (line.lineNumber() == layout->lineCount() - 1 && rows->Shares(block.next()));
    if (home || end) {
        if (!onShared)
            return false;
        // The row's start in the first block on it, its end in the last.
        QTextBlock at = block;
        if (home) {
            while (rows->Shares(at) && (at != block || line.lineNumber() == 0) &&
                   (at == block || at.layout()->lineCount() == 1))
                at = at.previous();
        } else {
            while (rows->Shares(at.next()) &&
                   (at == block ? line.lineNumber() == layout->lineCount() - 1
                                : at.layout()->lineCount() == 1))
                at = at.next();
        }
        QTextCursor probe(document());
        probe.setPosition(home ? at.position() + TextLength(at) : at.position());
        probe.movePosition(home ? QTextCursor::StartOfLine : QTextCursor::EndOfLine);
        cursor.setPosition(probe.position(), mode);
    } else {
        // Up and Down go to the row above or below as it shows, at the x
        // the cursor keeps for them: Qt's steps (which keep that x) go on
        // while they stay on one row, over the blocks that share it, and
        // the row's place is the one in the block whose part of the row
        // the x falls in.
        const QTextCursor::MoveOperation op = up ? QTextCursor::Up : QTextCursor::Down;
        const int from = cursorRect(cursor).top();
        QTextCursor probe = cursor;
        // Qt keeps the x of the place it set the cursor at (as the block's
        // line has it; on a row's part with a tab, the x the place shows
        // at), or of the step before; it tells whole pixels of it.
        const QTextLine tabbedHere =
            line.lineNumber() == 0 ? TabbedLine(*document(), block) : QTextLine();
        const int at = cursor.positionInBlock();
        const qreal own = line.cursorToX(at);
        const bool fresh =
            cursor.verticalMovementX() < 0 || cursor.verticalMovementX() == static_cast<int>(own);
        const qreal goal = !fresh                 ? cursor.verticalMovementX()
                           : tabbedHere.isValid() ? line.x() + tabbedHere.cursorToX(at)
                                                  : own;
        if (tabbedHere.isValid() && fresh)
            probe.setVerticalMovementX(static_cast<int>(goal));
        int row = from;
        do {
            if (!probe.movePosition(op, mode))
                return false;  // no row there: Qt's own
            row = cursorRect(probe).top();
        } while (row == from);
        const int x = probe.verticalMovementX();
        std::vector<QTextCursor> places{probe};
        for (QTextCursor next = probe;
             next.movePosition(op, mode) && cursorRect(next).top() == row;)
            places.push_back(next);
        // The row's place in its latest block whose part starts at or
        // before x.
        std::sort(places.begin(), places.end(), [](const QTextCursor& a, const QTextCursor& b) {
            return a.position() > b.position();
        });
        cursor = places.back();
        for (const QTextCursor& place : places) {
            const QTextBlock in = place.block();
            const QTextLine part = in.layout()->lineForTextPosition(place.positionInBlock());
            if (part.isValid() && part.x() <= x) {
                cursor = place;
                break;
            }
        }
        // On a row's part with a tab the place as the part shows (Qt's step
        // finds it by the block's line), and from one by the x the place
        // showed at.
        const QTextBlock in = cursor.block();
        const QTextLine part = in.layout()->lineForTextPosition(cursor.positionInBlock());
        const QTextLine tabbed = part.lineNumber() == 0 ? TabbedLine(*document(), in) : QTextLine();
        if (tabbed.isValid() || (tabbedHere.isValid() && fresh)) {
            cursor.setPosition(in.position() + (tabbed.isValid() ? TabbedHit(in, tabbed, goal)
                                                                 : part.xToCursor(goal)),
                               mode);
            cursor.setVerticalMovementX(static_cast<int>(goal));
        }
    }
    setTextCursor(cursor);
    ensureCursorVisible();
    return true;
}

void NotesEdit::CollapseEdgeSelection()
{
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection() || cursor.selectionEnd() != cursor.selectionStart() + 1)
        return;
    const QTextBlock block = document()->findBlock(cursor.selectionStart());
    if (cursor.selectionStart() != block.position() + TextLength(block) ||
        !KeeperOf(*document()).Rest(block.blockNumber() + 1))
        return;
    // Only a piece's edge, no character of the line: no selection, where
    // the cursor last went.
    cursor.clearSelection();
    setTextCursor(cursor);
}

// An item of the step of Undo of the editor's own edit: Undo and Redo
// set the editor's last edit back to what it was before the step and after
// it, so that typing after them joins the step as in a plain editor.
class NotesEdit::TailStep : public QAbstractUndoItem {
public:
    TailStep(NotesEdit& edit, const LastEdit& before, const LastEdit& after)
        : edit_(&edit), before_(before), after_(after)
    {}
    void undo() override { Set(before_); }
    void redo() override { Set(after_); }

private:
    void Set(LastEdit tail)
    {
        if (edit_ == nullptr)
            return;
        // The keeper counts the change Undo or Redo is about to report.
        tail.serial = KeeperOf(*edit_->document()).Serial() + 1;
        edit_->last_ = tail;
    }

    QPointer<NotesEdit> edit_;
    LastEdit before_;
    LastEdit after_;
};

void NotesEdit::Record(Edit edit, bool lone, int position)
{
    const PieceKeeper& keeper = KeeperOf(*document());
    const LastEdit before = last_.serial == keeper.Serial() ? last_ : LastEdit{};
    const LastEdit after{edit, lone, keeper.Logical(position), -1};
    document()->appendUndoItem(new TailStep(*this, before, after));
    last_ = after;
    ++records_;
}

void NotesEdit::Stamp() { last_.serial = KeeperOf(*document()).Serial(); }

QMimeData* NotesEdit::createMimeDataFromSelection() const
{
    auto* data = new QMimeData;
    data->setText(SelectedText(*this));
    return data;
}

bool NotesEdit::canInsertFromMimeData(const QMimeData* source) const { return source->hasText(); }

void NotesEdit::insertFromMimeData(const QMimeData* source)
{
    if (isReadOnly() || source == nullptr || !source->hasText())
        return;
    QTextCursor cursor = textCursor();
    PieceKeeper& keeper = KeeperOf(*document());  // cuts the lines longer than a piece
    const int start = cursor.selectionStart();
    const int removed = cursor.selectionEnd() - start;
    const int size = document()->characterCount();
    const int steps = document()->availableUndoSteps();
    const QString text = source->text();
    cursor.beginEditBlock();
    cursor.insertText(text);
    if (document()->availableUndoSteps() != steps) {
        keeper.Exact(start, removed, document()->characterCount() - size + removed);
        // Typing goes on in the same step of Undo, as after Qt's own
        // paste, unless the text ends a line.
        const bool endsLine = text.isEmpty() || text.back() == u'\n' || text.back() == u'\r';
        Record(endsLine ? Edit::None : Edit::Insert, false, cursor.position());
    }
    cursor.endEditBlock();
    // Pasted by a key, the text is cut into pieces here rather than after
    // the key (see keyPressEvent): the view goes to the cursor below, and
    // keeps its top block by number, which a later cut would make another
    // piece.
    if (keeper.Announced())
        keeper.Settle();
    Stamp();
    // The panel's cursor has moved past the text with it. A drop's edit
    // block is still open here, its layout not yet done: the drop shows
    // the cursor when it ends.
    if (!dropping_)
        ensureCursorVisible();
}

namespace {

// The text a key types where Qt would type it in a lone step of Undo, or
// none.
QString TypedText(const QKeyEvent& event)
{
    if (event.matches(QKeySequence::InsertLineSeparator))
        return QString(QChar::LineSeparator);
    const QString text = event.text();
    if (text.isEmpty() || (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) ||
        !(text.front().isPrint() || text.front() == u'\t'))
        return QString();
    return text;
}

}  // namespace

namespace {

// The panel position a scan forward from `at` in `block` reaches, where
// `reach` is how far the scan goes within a window of text from its start.
// Qt scans within one block, so where the scan reaches the window's end
// and the line goes on in the next piece, the window goes on there: from
// the last character it took (carried over), where the scan takes up the
// same run again as it would have gone on.
int ScanForward(QTextBlock block, int at, const PieceKeeper& keeper,
                const std::function<int(const QString&)>& reach)
{
    QString window = block.text().mid(at);
    int carried = 0;  // the window's first units, the piece before's last character
    for (;;) {
        const int reached = reach(window);
        if (reached < window.size() || !keeper.Rest(block.blockNumber() + 1))
            return block.position() + at + std::max(reached, carried) - carried;
        carried = window.size() > 1 && window.back().isLowSurrogate() ? 2 : 1;
        block = block.next();
        at = 0;
        window = window.right(carried) + block.text();
    }
}

// Where a word step from panel position `position` goes in a plain editor,
// which holds the line in one block: back to the start of a word, or on
// past it and the spaces after it (Qt's QTextLayout::SkipWords steps, over
// runs of letters, of word separators such as "." and of spaces). Qt steps
// within one block, so over a piece's edge the step goes on here in the
// next piece: from the last character it took (the window's first or last
// one, carried over), where Qt's scan takes up the same run again as it
// would have gone on. At a line's own start or end the step goes over the
// line end, as Qt's.
int WordStep(const QTextDocument& document, const PieceKeeper& keeper, int position, bool forward)
{
    QTextBlock block = document.findBlock(position);
    int at = position - block.position();
    if (forward) {
        if (at == TextLength(block) && keeper.Rest(block.blockNumber() + 1)) {
            block = block.next();
            at = 0;
        }
        if (at == TextLength(block))
            return std::min(block.position() + at + 1, document.characterCount() - 1);
        return ScanForward(block, at, keeper, [](const QString& window) {
            QTextLayout layout(window);
            return layout.nextCursorPosition(0, QTextLayout::SkipWords);
        });
    }
    if (at == 0 && keeper.Rest(block.blockNumber())) {
        block = block.previous();
        at = TextLength(block);
    }
    if (at == 0)
        return std::max(block.position() - 1, 0);
    QString window = block.text().left(at);
    int carried = 0;  // the window's last units, the piece after's first character
    for (;;) {
        QTextLayout layout(window);
        const int reached =
            layout.previousCursorPosition(static_cast<int>(window.size()), QTextLayout::SkipWords);
        if (reached > 0 || !keeper.Rest(block.blockNumber()))
            return block.position() + std::min(reached, static_cast<int>(window.size()) - carried);
        carried = window.size() > 1 && window.front().isHighSurrogate() ? 2 : 1;
        block = block.previous();
        window = block.text() + window.left(carried);
    }
}

// Where the word (or run of word separators) that starts at panel position
// `position` ends, over the line whole (Qt's QTextCursor::EndOfWord within
// a block), going on over a piece's edge as WordStep does.
int WordEnd(const QTextDocument& document, const PieceKeeper& keeper, int position)
{
    QTextBlock block = document.findBlock(position);
    int at = position - block.position();
    if (at == TextLength(block) && keeper.Rest(block.blockNumber() + 1)) {
        block = block.next();
        at = 0;
    }
    return ScanForward(block, at, keeper, [](const QString& window) {
        QTextDocument scratch(window);
        QTextCursor cursor(&scratch);
        cursor.movePosition(QTextCursor::EndOfWord);
        return cursor.position();
    });
}

// The panel position of the start of the line `block` is on.
int LineStart(const PieceKeeper& keeper, QTextBlock block)
{
    while (keeper.Rest(block.blockNumber()))
        block = block.previous();
    return block.position();
}

// The panel position past the end of the line `block` is on (its line
// end's), or the document's end: where Qt's third click ends.
int PastLineEnd(const QTextDocument& document, const PieceKeeper& keeper, QTextBlock block)
{
    while (keeper.Rest(block.blockNumber() + 1))
        block = block.next();
    return std::min(block.position() + block.length(), document.characterCount() - 1);
}

// Where Qt's QTextCursor::StartOfWord goes from panel position `position`
// in a plain editor, which holds the line in one block: none (no move, as
// Qt reports it) at the line's start or at its end after a space or a word
// separator, else to the start of the word before the next character.
std::optional<int> StartOfWord(const QTextDocument& document, const PieceKeeper& keeper,
                               int position)
{
    QTextBlock block = document.findBlock(position);
    int at = position - block.position();
    if (at == 0 && keeper.Rest(block.blockNumber())) {
        block = block.previous();
        at = TextLength(block);
    }
    if (at == 0)
        return std::nullopt;
    if (at < TextLength(block))
        return WordStep(document, keeper, block.position() + at + 1, false);
    if (keeper.Rest(block.blockNumber() + 1))
        return WordStep(document, keeper, block.next().position() + 1, false);
    // The line's end: Qt's own step on the line's last characters.
    QTextDocument scratch(block.text().right(8));
    QTextCursor tail(&scratch);
    tail.movePosition(QTextCursor::End);
    if (!tail.movePosition(QTextCursor::StartOfWord))
        return std::nullopt;
    return WordStep(document, keeper, block.position() + at, false);
}

// Where Qt's QTextCursor::EndOfWord goes from panel position `position` in
// a plain editor: none at the line's end.
std::optional<int> EndOfWord(const QTextDocument& document, const PieceKeeper& keeper, int position)
{
    QTextBlock block = document.findBlock(position);
    const int at = position - block.position();
    if (at == TextLength(block) && !keeper.Rest(block.blockNumber() + 1))
        return std::nullopt;
    return WordEnd(document, keeper, position);
}

}  // namespace

bool NotesEdit::WordKey(const QKeyEvent& event)
{
    const bool back = event.matches(QKeySequence::MoveToPreviousWord) ||
                      event.matches(QKeySequence::SelectPreviousWord);
    const bool forward =
        event.matches(QKeySequence::MoveToNextWord) || event.matches(QKeySequence::SelectNextWord);
    const bool removeBack = event.matches(QKeySequence::DeleteStartOfWord);
    const bool removeForward = event.matches(QKeySequence::DeleteEndOfWord);
    QTextCursor cursor = textCursor();
    if (!(back || forward || removeBack || removeForward) ||
        ((removeBack || removeForward) && (isReadOnly() || cursor.hasSelection())))
        return false;  // Qt's own (a selection taken away)
    // Ctrl+Left and Ctrl+Right go by the row's direction, as Qt's.
    const bool ahead =
        removeForward ||
        ((back || forward) && forward == (cursor.block().textDirection() != Qt::RightToLeft));
    PieceKeeper& keeper = KeeperOf(*document());
    const int target = WordStep(*document(), keeper, cursor.position(), ahead);
    QTextCursor own = cursor;
    own.movePosition(ahead ? QTextCursor::NextWord : QTextCursor::PreviousWord);
    if (keeper.Logical(own.position()) == keeper.Logical(target))
        return false;  // Qt's step within the piece is the line's
    if (back || forward) {
        cursor.setPosition(target, event.matches(QKeySequence::SelectPreviousWord) ||
                                           event.matches(QKeySequence::SelectNextWord)
                                       ? QTextCursor::KeepAnchor
                                       : QTextCursor::MoveAnchor);
        setTextCursor(cursor);
        ensureCursorVisible();
        return true;
    }
    // The characters up to the word's place go in a step of Undo of their
    // own, as Qt's deletion of a word makes it.
    const int from = std::min(cursor.position(), target);
    const int to = std::max(cursor.position(), target);
    cursor.beginEditBlock();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    keeper.Exact(from, to - from, 0);
    Record(Edit::None, false, cursor.position());
    cursor.endEditBlock();
    Stamp();
    setTextCursor(cursor);
    ensureCursorVisible();
    return true;
}

void NotesEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    const View view = ViewNow();
    const int clicked = HitPosition(event->position().toPoint());
    const QPointF place = event->position() - contentOffset();
    QPlainTextEdit::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton || !(textInteractionFlags() & Qt::TextSelectableByMouse))
        return;
    // Qt's double click leaves the view as it is; so does the word over a
    // piece's edge, whose end Qt would otherwise scroll to. Qt takes a
    // press near the place soon after for a third click only while its
    // top row is the same.
    SelectClickedWord(clicked, view);
    // Qt keeps the word it selected for a drag or a Shift+click to extend.
    word_ = textCursor();
    triplePlace_ = place;
    triple_.start(QGuiApplication::styleHints()->mouseDoubleClickInterval(), this);
}

void NotesEdit::SelectClickedWord(int clicked, const View& view)
{
    QTextCursor cursor = textCursor();
    // Qt selects the word at the place clicked within its block: from the
    // start of the word before the next character (the character before
    // the place, at the block's end), to that word's end. The same over
    // the line whole, where it differs.
    const PieceKeeper& keeper = KeeperOf(*document());
    const QTextBlock block = document()->findBlock(clicked);
    const bool pieceEnd =
        clicked == block.position() + TextLength(block) && keeper.Rest(block.blockNumber() + 1);
    int start = cursor.selectionStart();
    if (clicked != block.position() + TextLength(block) || pieceEnd) {
        // Mid-line: the word before the next character.
        const int next = pieceEnd ? block.position() + block.length() + 1 : clicked + 1;
        start = WordStep(*document(), keeper, next, false);
    } else if (start != clicked) {
        start = WordStep(*document(), keeper, clicked, false);
    }
    const int end = WordEnd(*document(), keeper, start);
    if (keeper.Logical(start) == keeper.Logical(end)) {
        // No word there as the line goes on: Qt's cursor stands (Qt moves
        // it to where a word would start). A word Qt selected away from
        // the place clicked is one at another place its press took (the
        // press may move the view, see mousePressEvent): the cursor stays
        // at the place clicked, as in a plain editor.
        const int at = keeper.Logical(clicked);
        if (cursor.hasSelection() && (at < keeper.Logical(cursor.selectionStart()) ||
                                      at > keeper.Logical(cursor.selectionEnd()))) {
            cursor.setPosition(clicked);
            SelectKeepingView(cursor, view);
        }
        return;
    }
    if (keeper.Logical(start) == keeper.Logical(cursor.selectionStart()) &&
        keeper.Logical(end) == keeper.Logical(cursor.selectionEnd()))
        return;
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    SelectKeepingView(cursor, view);
}

void NotesEdit::mousePressEvent(QMouseEvent* event)
{
    const QTextCursor before = textCursor();
    const View view = ViewNow();
    // Qt's third click: soon after a double click, near its place as Qt
    // measures it (from the top of the view's first block, which the
    // double click has left where it was).
    const bool near =
        triple_.isActive() &&
        (event->position() - contentOffset() - triplePlace_).toPoint().manhattanLength() <
            QGuiApplication::styleHints()->startDragDistance();
    // The place pressed as the view shows it now: Qt's press may scroll
    // the view (to the cursor, or as the scroll bars' range catches up
    // with pieces laid out since), after which the point shows another.
    const int pressed = HitPosition(event->position().toPoint());
    bool restore = false;
    if (!near && event->button() == Qt::LeftButton && event->modifiers() != Qt::ShiftModifier &&
        (textInteractionFlags() & Qt::TextSelectableByMouse) && before.hasSelection()) {
        // Qt takes a press in the selection (which a move would drag, and
        // after which Qt keeps its word or line) by its own place, which
        // on a row two pieces share may be the wrong piece's: a press out
        // of the selection, as the line shows it, places the cursor as in
        // a plain editor, and one in it is in it for Qt too (Qt is given
        // the selection reaching its place, then the selection again).
        const PieceKeeper& keeper = KeeperOf(*document());
        const int at = keeper.Logical(pressed);
        const int own = cursorForPosition(event->position().toPoint()).position();
        QTextCursor cursor = before;
        if (at < keeper.Logical(before.selectionStart()) ||
            at > keeper.Logical(before.selectionEnd())) {
            cursor.clearSelection();
            SelectKeepingView(cursor, view);
        } else if (own < before.selectionStart() || own > before.selectionEnd()) {
            cursor.setPosition(std::min(before.selectionStart(), own));
            cursor.setPosition(std::max(before.selectionEnd(), own), QTextCursor::KeepAnchor);
            SelectKeepingView(cursor, view);
            restore = true;
        }
    }
    QPlainTextEdit::mousePressEvent(event);
    if (restore && textCursor().hasSelection())
        SelectKeepingView(before, view);  // (Qt's press kept it: a move drags it)
    if (event->button() != Qt::LeftButton)
        return;
    const QTextCursor after = textCursor();
    if (near) {
        // Qt's third click selects the cursor's block and the character
        // after it (its line end), and shows the cursor there: here the
        // line whole, all its pieces, and the view where it was.
        const QTextBlock block = document()->findBlock(after.selectionStart());
        const int end =
            std::min(block.position() + block.length(), document()->characterCount() - 1);
        if (after.anchor() == block.position() && after.position() == end) {
            triple_.stop();
            const PieceKeeper& keeper = KeeperOf(*document());
            QTextCursor line(document());
            line.setPosition(LineStart(keeper, block));
            line.setPosition(PastLineEnd(*document(), keeper, block), QTextCursor::KeepAnchor);
            line_ = line;
            SelectKeepingView(line, view);
            return;
        }
    }
    if (event->modifiers() == Qt::ShiftModifier &&
        (textInteractionFlags() & Qt::TextSelectableByMouse)) {
        // Qt extends from the word or the line it keeps within a piece;
        // here from the one over the line, the pointer where the view was
        // (Qt's extension has shown its own cursor) and stays.
        ShowView(view);
        const int hit = HitPosition(event->position().toPoint());
        // (Without either, from the selection as it was: Qt's may have
        // gone from a word Qt's double click took at another place.)
        QTextCursor cursor = line_.hasSelection() ? LinewiseSelection(hit)
                             : word_.hasSelection()
                                 ? WordwiseSelection(before, hit, event->position().x())
                                 : before;
        if (!line_.hasSelection() && !word_.hasSelection())
            cursor.setPosition(hit, QTextCursor::KeepAnchor);
        if (cursor.anchor() != after.anchor() || cursor.position() != after.position())
            SelectKeepingView(cursor, view);
        return;
    }
    // A press that placed the cursor ends the word and the line; one in
    // the selection (which a move would drag) keeps them, as Qt's.
    pressDrags_ = after.hasSelection();
    if (!pressDrags_) {
        word_ = line_ = QTextCursor();
        // Qt's place on a row two pieces share may be the wrong piece's.
        PlaceAt(pressed, false);
    }
}

void NotesEdit::PlaceAt(int hit, bool extend)
{
    const PieceKeeper& keeper = KeeperOf(*document());
    QTextCursor cursor = textCursor();
    if (keeper.Logical(hit) == keeper.Logical(cursor.position()))
        return;
    cursor.setPosition(hit, extend ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    setTextCursor(cursor);
}

void NotesEdit::mouseMoveEvent(QMouseEvent* event)
{
    const QTextCursor before = textCursor();
    const View view = ViewNow();
    QPlainTextEdit::mouseMoveEvent(event);
    if (!(event->buttons() & Qt::LeftButton) || pressDrags_)
        return;
    if (!(line_.hasSelection() || word_.hasSelection())) {
        // Qt's selection to a row two pieces share may end in the wrong one.
        if (textCursor().hasSelection())
            PlaceAt(HitPosition(event->position().toPoint()), true);
        return;
    }
    // Qt extends by words or lines within a piece (its extension by lines
    // shows its cursor); here over the line, the view where it was: a
    // drag shows no more than its autoscroll does.
    ShowView(view);
    const int hit = HitPosition(event->position().toPoint());
    const QTextCursor cursor = line_.hasSelection()
                                   ? LinewiseSelection(hit)
                                   : WordwiseSelection(before, hit, event->position().x());
    const QTextCursor now = textCursor();
    if (cursor.anchor() != now.anchor() || cursor.position() != now.position())
        SelectKeepingView(cursor, view);
}

void NotesEdit::mouseReleaseEvent(QMouseEvent* event)
{
    const bool inSelection = std::exchange(pressDrags_, false);
    QPlainTextEdit::mouseReleaseEvent(event);
    // A press in the selection that dragged nothing places the cursor on
    // its release, at Qt's place, which on a row two pieces share may be
    // the wrong piece's.
    if (inSelection && event->button() == Qt::LeftButton && !textCursor().hasSelection())
        PlaceAt(HitPosition(event->position().toPoint()), false);
}

void NotesEdit::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == triple_.timerId()) {
        triple_.stop();
        return;
    }
    QPlainTextEdit::timerEvent(event);
}

NotesEdit::View NotesEdit::ViewNow() const
{
    const QTextBlock top = firstVisibleBlock();
    return {top.blockNumber(), verticalScrollBar()->value() - top.firstLineNumber(),
            horizontalScrollBar()->value()};
}

void NotesEdit::ShowView(const View& view)
{
    const QTextBlock top = document()->findBlockByNumber(view.block);
    if (top.isValid())
        verticalScrollBar()->setValue(top.firstLineNumber() + view.row);
    horizontalScrollBar()->setValue(view.h);
}

void NotesEdit::SelectKeepingView(const QTextCursor& cursor, const View& view)
{
    setTextCursor(cursor);  // scrolls to the cursor
    ShowView(view);
}

qreal NotesEdit::XOf(int position) const
{
    const QTextBlock block = document()->findBlock(position);
    const int at = position - block.position();
    // (The block's geometry lays it out where it was not yet.)
    const qreal left = blockBoundingGeometry(block).translated(contentOffset()).left();
    return left + ShownX(*document(), block, at);
}

QRect NotesEdit::PlaceRect(const QTextCursor& cursor) const
{
    QRect rect = cursorRect(cursor);
    const QTextBlock block = cursor.block();
    const int at = cursor.positionInBlock();
    if (const QTextLine tabbed = TabbedLine(*document(), block); tabbed.isValid()) {
        const QTextLine row = block.layout()->lineForTextPosition(at);
        if (row.isValid() && row.lineNumber() == 0)
            rect.translate(qRound(row.x() + tabbed.cursorToX(at)) - qRound(row.cursorToX(at)), 0);
    }
    return rect;
}

qreal NotesEdit::LineX(int position) const
{
    const PieceKeeper& keeper = KeeperOf(*document());
    qreal x = XOf(position);
    const RowsLayout* rows = RowsOf(*document());
    if (rows != nullptr && rows->Chains())
        return x;  // the rows go on over the edges as they show
    // A piece's first row goes on from the end of the piece before.
    for (QTextBlock block = document()->findBlock(position); keeper.Rest(block.blockNumber());
         block = block.previous()) {
        const QTextLine row = block.layout()->lineForTextPosition(position - block.position());
        if (!row.isValid() || row.lineNumber() != 0)
            break;
        position = block.position() - 1;  // the end of the piece before
        x += XOf(position) - XOf(block.position());
    }
    return x;
}

QTextCursor NotesEdit::LinewiseSelection(int hit) const
{
    // Within the line selected: that line; before it: from its end to the
    // start of the line at `hit`; after it: from its start past the end
    // of the line at `hit`.
    const PieceKeeper& keeper = KeeperOf(*document());
    const int at = keeper.Logical(hit);
    if (at >= keeper.Logical(line_.selectionStart()) && at <= keeper.Logical(line_.selectionEnd()))
        return line_;
    const QTextBlock block = document()->findBlock(hit);
    QTextCursor cursor(document());
    if (at < keeper.Logical(line_.position())) {
        cursor.setPosition(line_.selectionEnd());
        cursor.setPosition(LineStart(keeper, block), QTextCursor::KeepAnchor);
    } else {
        cursor.setPosition(line_.selectionStart());
        cursor.setPosition(PastLineEnd(*document(), keeper, block), QTextCursor::KeepAnchor);
    }
    return cursor;
}

QTextCursor NotesEdit::WordwiseSelection(const QTextCursor& before, int hit, qreal x) const
{
    const QTextDocument& document = *this->document();
    const PieceKeeper& keeper = KeeperOf(*this->document());
    const int at = keeper.Logical(hit);
    if (at >= keeper.Logical(word_.selectionStart()) && at <= keeper.Logical(word_.selectionEnd()))
        return word_;
    // The word at `hit`, as Qt's QTextCursor::StartOfWord and EndOfWord
    // find it over the line whole; Qt leaves the selection where either
    // does not move or the word is empty.
    std::optional<int> start = StartOfWord(document, keeper, hit);
    if (!start)
        return before;
    // A word that starts at a piece's edge where the later piece starts a
    // row starts that row, as a place between two rows of one block is
    // the later row's.
    const RowsLayout* rows = RowsOf(document);
    if (const QTextBlock block = document.findBlock(*start);
        *start == block.position() + TextLength(block) && keeper.Rest(block.blockNumber() + 1) &&
        rows != nullptr && rows->Chains() && !rows->Shares(block.next()))
        start = block.next().position();
    const std::optional<int> end = EndOfWord(document, keeper, *start);
    if (!end || keeper.Logical(*end) == keeper.Logical(*start))
        return before;
    // Qt takes a word on one row only, and the pointer within it by x
    // alone, the pointer's row whichever it is: the rows here are those of
    // the line, a piece's edge no row's end, and the x's those the places
    // have on their rows of the line.
    const auto oneRow = [this, &document](int from, int to) {
        for (QTextBlock block = document.findBlock(from); block.isValid(); block = block.next()) {
            const int a = std::max(from, block.position()) - block.position();
            const int b = std::min(to, block.position() + TextLength(block)) - block.position();
            static_cast<void>(blockBoundingGeometry(block));  // lays the block out where not yet
            const QTextLayout* layout = block.layout();
            if (layout->lineForTextPosition(a).lineNumber() !=
                layout->lineForTextPosition(b).lineNumber())
                return false;
            if (block.position() + TextLength(block) >= to)
                break;
        }
        return true;
    };
    if (!oneRow(*start, *end))
        return before;
    const qreal pointer = LineX(hit) + x - XOf(hit);
    const qreal toStart = pointer - LineX(*start);
    const qreal toEnd = LineX(*end) - pointer;
    if (toStart < 0 || toEnd < 0)
        return before;
    // The word double clicked stays selected: the selection goes from its
    // far end to the nearer end of the word at `hit`.
    QTextCursor cursor(this->document());
    cursor.setPosition(at < keeper.Logical(word_.position()) ? word_.selectionEnd()
                                                             : word_.selectionStart());
    cursor.setPosition(toStart < toEnd ? *start : *end, QTextCursor::KeepAnchor);
    return cursor;
}

void NotesEdit::keyPressEvent(QKeyEvent* event)
{
    // At a piece's edge the cursor may stand at the end of one block or the
    // start of the next: one place between two characters of the line. A
    // key that steps or deletes over it first goes to the other side, so
    // that it takes a character, not the edge.
    CollapseEdgeSelection();
    if (WordKey(*event) || RowKey(*event)) {
        event->accept();
        return;
    }
    PieceKeeper& keeper = KeeperOf(*document());
    QTextCursor cursor = textCursor();
    const QTextBlock block = cursor.block();
    const bool selection = cursor.hasSelection();
    const auto mode = selection ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
    const bool backspace = event->key() == Qt::Key_Backspace &&
                           (event->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier;
    const bool del = event->matches(QKeySequence::Delete);
    const bool back =
        event->matches(QKeySequence::SelectPreviousChar) ||
        (!selection && (backspace || event->matches(QKeySequence::MoveToPreviousChar)));
    const bool forward = event->matches(QKeySequence::SelectNextChar) ||
                         (!selection && (del || event->matches(QKeySequence::MoveToNextChar)));
    if (back && cursor.position() == block.position() && keeper.Rest(block.blockNumber())) {
        cursor.setPosition(block.position() - 1, mode);
        setTextCursor(cursor);
    } else if (forward && cursor.position() == block.position() + TextLength(block) &&
               keeper.Rest(block.blockNumber() + 1)) {
        cursor.setPosition(block.position() + block.length(), mode);
        setTextCursor(cursor);
    }
    if (isReadOnly() || event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    const QString typed = TypedText(*event);
    if ((!selection && (backspace || del)) || !typed.isEmpty()) {
        // Typed text, Backspace and Delete: the editor makes the edit, in an
        // edit block the keeper's cuts and joins can go into, joined to the
        // step before where Qt would join its own (a run of typing, or of
        // Backspace or of Delete, going on where the last stopped).
        const Edit kind = !typed.isEmpty() ? Edit::Insert
                          : backspace      ? Edit::RemoveLeft
                                           : Edit::RemoveRight;
        const int at = cursor.position();
        const QTextBlock now = cursor.block();
        // A line end taken away is a step of its own, never joined.
        const bool lineEnd =
            !typed.isEmpty()
                ? false
                : (backspace ? at == now.position() : at == now.position() + TextLength(now));
        const bool join = !selection && !lineEnd && document()->isModified() &&
                          last_.edit == kind && (kind == Edit::Insert || last_.lone) &&
                          last_.serial == keeper.Serial() && last_.at == keeper.Logical(at);
        const int size = document()->characterCount();
        if (join)
            cursor.joinPreviousEditBlock();
        else
            cursor.beginEditBlock();
        if (selection) {
            const int start = cursor.selectionStart();
            const int removed = cursor.selectionEnd() - start;
            cursor.removeSelectedText();
            keeper.Exact(start, removed, 0);
        }
        const int from = cursor.position();
        const int before = document()->characterCount();
        if (!typed.isEmpty())
            cursor.insertText(typed);
        else if (backspace)
            cursor.deletePreviousChar();
        else
            cursor.deleteChar();
        const int grown = document()->characterCount() - before;
        if (grown > 0)
            keeper.Exact(from, 0, grown);
        else if (grown < 0)
            keeper.Exact(backspace ? from + grown : from, -grown, 0);
        if (document()->characterCount() != size || selection)
            Record(lineEnd ? Edit::None : kind, !selection, cursor.position());
        cursor.endEditBlock();
        Stamp();
        setTextCursor(cursor);
        ensureCursorVisible();
        event->accept();
        return;
    }
    keeper.Announce(cursor.selectionStart(), cursor.selectionEnd(), document()->characterCount());
    QPlainTextEdit::keyPressEvent(event);
    keeper.Settle();
}

namespace {

// The position `count` characters of the lines from `position` (before it
// where negative), a piece's edge no character.
int MoveByCharacters(const QTextDocument& document, const PieceKeeper& keeper, int position,
                     int count)
{
    const int end = document.characterCount() - 1;
    for (; count > 0 && position < end; --count) {
        const QTextBlock block = document.findBlock(position);
        if (position == block.position() + TextLength(block) &&
            keeper.Rest(block.blockNumber() + 1))
            ++position;  // over the edge first
        ++position;
    }
    for (; count < 0 && position > 0; ++count) {
        const QTextBlock block = document.findBlock(position);
        if (position == block.position() && keeper.Rest(block.blockNumber()))
            --position;
        --position;
    }
    return std::clamp(position, 0, end);
}

}  // namespace

void NotesEdit::inputMethodEvent(QInputMethodEvent* event)
{
    CollapseEdgeSelection();
    PieceKeeper& keeper = KeeperOf(*document());
    QTextCursor cursor = textCursor();
    const QString commit = event->commitString();
    const bool replaces = !commit.isEmpty() || event->replacementLength() > 0;
    const bool preedit = event->preeditString() != cursor.block().layout()->preeditAreaText();
    if (!isReadOnly() && (replaces || (preedit && cursor.hasSelection()))) {
        // The text the input method gives, in one step of Undo as Qt makes
        // it: the selection taken away, then the commit string in place of
        // the characters of its range (counted along the line, over a
        // piece's edge). The keeper is told each.
        if (!cursor.block().layout()->preeditAreaText().isEmpty()) {
            // The composition shown goes first, from the block it shows in:
            // the edit may cut that block and move the cursor to another,
            // where Qt would take away a composition that is not there.
            QInputMethodEvent hide;
            keeper.Quiet(true);
            QPlainTextEdit::inputMethodEvent(&hide);
            keeper.Quiet(false);
        }
        const int steps = document()->availableUndoSteps();
        cursor.beginEditBlock();
        if (cursor.hasSelection()) {
            const int start = cursor.selectionStart();
            const int removed = cursor.selectionEnd() - start;
            cursor.removeSelectedText();
            keeper.Exact(start, removed, 0);
        }
        if (replaces) {
            const int at = cursor.position();
            int from = MoveByCharacters(*document(), keeper, at, event->replacementStart());
            int to = MoveByCharacters(*document(), keeper, from, event->replacementLength());
            if (event->replacementLength() == 0)
                to = from;
            QTextCursor range(document());
            range.setPosition(from);
            range.setPosition(to, QTextCursor::KeepAnchor);
            const int size = document()->characterCount();
            range.insertText(commit);
            keeper.Exact(from, to - from, document()->characterCount() - size + to - from);
        }
        if (document()->availableUndoSteps() != steps)
            Record(commit.isEmpty() ? Edit::None : Edit::Insert, false, cursor.position());
        cursor.endEditBlock();
        Stamp();
        // The composition and its attributes as Qt shows them.
        QInputMethodEvent rest(event->preeditString(), event->attributes());
        keeper.Quiet(true);
        QPlainTextEdit::inputMethodEvent(&rest);
        keeper.Quiet(false);
        event->accept();
        return;
    }
    keeper.Quiet(true);
    QPlainTextEdit::inputMethodEvent(event);
    keeper.Quiet(false);
}

void NotesEdit::dropEvent(QDropEvent* event)
{
    dropping_ = true;
    const int records = records_;
    if (isReadOnly() || event->source() != viewport() || event->dropAction() != Qt::MoveAction ||
        !canInsertFromMimeData(event->mimeData())) {
        const QPoint point = event->position().toPoint();
        const PieceKeeper& keeper = KeeperOf(*document());
        const int hit = HitPosition(point);
        if (!isReadOnly() && canInsertFromMimeData(event->mimeData()) &&
            keeper.Logical(hit) != keeper.Logical(cursorForPosition(point).position())) {
            // Qt would insert at its own hit, on a row two pieces share
            // the wrong piece's place: the text goes in where it is dropped.
            QDragLeaveEvent leave;  // ends the drag's marks in the panel
            QPlainTextEdit::dragLeaveEvent(&leave);
            QTextCursor at(document());
            at.setPosition(hit);
            setTextCursor(at);
            insertFromMimeData(event->mimeData());
            dropping_ = false;
            if (records_ != records)
                Stamp();
            ensureCursorVisible();
            event->acceptProposedAction();
            return;
        }
        QPlainTextEdit::dropEvent(event);
        dropping_ = false;
        if (records_ != records)
            Stamp();  // after Qt's edit block of the drop
        return;
    }
    // A move within the panel. Qt would take the dragged text away itself,
    // out of the keeper's account; here the editor does, then inserts the
    // text where it is dropped, as one step of Undo.
    QDragLeaveEvent leave;  // ends the drag's marks in the panel
    QPlainTextEdit::dragLeaveEvent(&leave);
    PieceKeeper& keeper = KeeperOf(*document());
    QTextCursor moved = textCursor();
    QTextCursor dropped(document());
    dropped.setPosition(HitPosition(event->position().toPoint()));
    setTextCursor(dropped);  // follows the removal
    QTextCursor block(document());
    block.beginEditBlock();
    const int start = moved.selectionStart();
    const int removed = moved.selectionEnd() - start;
    moved.removeSelectedText();
    if (removed > 0)
        keeper.Exact(start, removed, 0);
    insertFromMimeData(event->mimeData());
    block.endEditBlock();
    if (records_ != records)
        Stamp();
    dropping_ = false;
    ensureCursorVisible();
    event->acceptProposedAction();
}

}  // namespace notespanel
