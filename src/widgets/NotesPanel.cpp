#include "widgets/NotesPanel.h"

#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace notespanel {

namespace {

// The block-format property that marks a block as the rest of the line of
// the block before it; its value, unique in the panel, tells the pieces
// apart. Being part of the block's format, it goes back and forth with
// Undo and Redo, and a join of two blocks keeps the upper one's.
constexpr int kPieceProperty = QTextFormat::UserProperty + 0x4E50;

const QString kKeeperName = QStringLiteral("notesPieceKeeper");

int PieceOf(const QTextBlock& block) { return block.blockFormat().intProperty(kPieceProperty); }

void SetPiece(QTextCursor& cursor, int piece)
{
    QTextBlockFormat format = cursor.blockFormat();
    if (piece == 0)
        format.clearProperty(kPieceProperty);
    else
        format.setProperty(kPieceProperty, piece);
    cursor.setBlockFormat(format);
}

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

// Calls visit(block, rest) for the blocks of the document in order, until
// it returns false; `rest` tells that the block goes on the line of the
// block before as the panel shows it: where its mark first stands (a block
// split from it is a line of its own), and neither it nor the block before
// is empty (an empty row is a line the panel shows).
template <class Visit>
void VisitBlocks(const QTextDocument& document, Visit visit)
{
    std::unordered_set<int> seen;  // the marks met so far
    bool previousEmpty = true;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const int piece = PieceOf(block);
        const bool first = piece != 0 && seen.insert(piece).second;
        const bool empty = block.length() <= 1;
        const bool rest = first && !previousEmpty && !empty && block != document.begin();
        previousEmpty = empty;
        if (!visit(block, rest))
            return;
    }
}

// Keeps the marks right through the edits of a panel that shows pieces.
//
// Qt joins two blocks into the upper one, with its format, except where
// the removed text starts at the start of a block: the block left there
// then takes the format of the last block the removal reached, and so the
// mark of a line end it removed, although the line end before it stays.
// The keeper holds the mark of every block as it was after the last change
// and gives such a block its own mark back, as part of the same edit (so
// Undo takes both back). New blocks (Enter, an added note) take the
// format of the block they were split from; Lines counts a mark only where
// it first stands.
class PieceKeeper : public QObject {
public:
    explicit PieceKeeper(QTextDocument& document) : QObject(&document), document_(document)
    {
        setObjectName(kKeeperName);
        connect(&document, &QTextDocument::contentsChange, this, &PieceKeeper::Changed);
    }

    void Resync()
    {
        pieces_.clear();
        pieces_.reserve(static_cast<std::size_t>(document_.blockCount()));
        for (QTextBlock block = document_.begin(); block.isValid(); block = block.next())
            pieces_.push_back(PieceOf(block));
    }

private:
    void Changed(int position, int /*removed*/, int added)
    {
        const QTextBlock first = document_.findBlock(position);
        QTextBlock last = document_.findBlock(position + added);
        if (!last.isValid())
            last = document_.lastBlock();
        const auto oldCount = static_cast<qsizetype>(pieces_.size());
        const qsizetype newCount = document_.blockCount();
        const qsizetype b0 = first.blockNumber();
        const qsizetype newLast = last.blockNumber();
        const qsizetype oldLast = newLast + (oldCount - newCount);
        if (!first.isValid() || b0 > oldLast || oldLast >= oldCount) {
            Resync();
            return;
        }
        const int before = pieces_[static_cast<std::size_t>(b0)];
        if (first.position() == position && oldLast > b0 && PieceOf(first) != before) {
            QTextCursor cursor(first);
            cursor.joinPreviousEditBlock();
            SetPiece(cursor, before);
            cursor.endEditBlock();
        }
        std::vector<int> now;
        now.reserve(static_cast<std::size_t>(newLast - b0 + 1));
        for (QTextBlock block = first; block.isValid() && block.blockNumber() <= newLast;
             block = block.next())
            now.push_back(PieceOf(block));
        pieces_.erase(pieces_.begin() + b0, pieces_.begin() + oldLast + 1);
        pieces_.insert(pieces_.begin() + b0, now.begin(), now.end());
    }

    QTextDocument& document_;
    std::vector<int> pieces_;  // the mark of each block, 0 for none
};

PieceKeeper& KeeperOf(QTextDocument& document)
{
    auto* keeper = dynamic_cast<PieceKeeper*>(
        document.findChild<QObject*>(kKeeperName, Qt::FindDirectChildrenOnly));
    if (keeper == nullptr) {
        keeper = new PieceKeeper(document);
        keeper->Resync();
    }
    return *keeper;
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

// Replaces the panel's selection with `text` as a paste does, in one edit
// block: each line of the text after the first starts a line of its own,
// and every block the insertion reaches that is longer than a piece is
// split into pieces as ShowLines splits a line, each marked anew.
void InsertText(QPlainTextEdit& panel, const QString& text)
{
    QTextDocument& document = *panel.document();
    KeeperOf(document);  // keeps the marks through the removal of the selection
    QTextCursor cursor = panel.textCursor();
    const int start = cursor.selectionStart();
    cursor.beginEditBlock();
    cursor.insertText(text);
    int mark = 0;  // the marks given here go on from the greatest in the panel
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        mark = std::max(mark, PieceOf(block));
    const QTextBlock head = document.findBlock(start);
    const int lastNumber = document.findBlock(cursor.position()).blockNumber();
    std::vector<QTextBlock> reached;
    for (QTextBlock block = head; block.isValid() && block.blockNumber() <= lastNumber;
         block = block.next())
        reached.push_back(block);
    for (const QTextBlock& block : reached) {
        // The new blocks took the mark of the block they were split from.
        QTextCursor at(block);
        if (block != head && PieceOf(block) != 0)
            SetPiece(at, 0);
        const QString line = block.text();
        std::vector<qsizetype> cuts;  // where the pieces after the first start
        for (qsizetype from = 0; line.size() - from > kNotesPieceChars;) {
            from += PieceLength(line, from);
            cuts.push_back(from);
        }
        // From the last cut back, so that the offsets before stay right.
        for (auto cut = cuts.rbegin(); cut != cuts.rend(); ++cut) {
            at.setPosition(block.position() + static_cast<int>(*cut));
            QTextBlockFormat format = at.blockFormat();
            format.setProperty(kPieceProperty, ++mark);
            at.insertBlock(format);
        }
    }
    cursor.endEditBlock();
    panel.setTextCursor(cursor);
}

}  // namespace

void ShowLines(QPlainTextEdit& panel, const QStringList& lines)
{
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + 1;
    QString text;
    text.reserve(size + size / kNotesPieceChars);
    std::vector<int> rests;  // the numbers of the blocks that go on a line
    int block = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView line = lines[i];
        if (i > 0) {
            text += u'\n';
            ++block;
        }
        qsizetype at = 0;
        while (line.size() - at > kNotesPieceChars) {
            const qsizetype n = PieceLength(line, at);
            text += line.mid(at, n);
            text += u'\n';
            rests.push_back(++block);
            at += n;
        }
        text += line.mid(at);
    }
    QTextDocument* document = panel.document();
    auto* keeper = dynamic_cast<PieceKeeper*>(
        document->findChild<QObject*>(kKeeperName, Qt::FindDirectChildrenOnly));
    delete keeper;  // the marks are set below, not edits to keep
    panel.setPlainText(text);
    if (rests.empty())
        return;
    // The marks are no step of Undo (which setPlainText has emptied).
    document->setUndoRedoEnabled(false);
    int piece = 0;
    for (const int number : rests) {
        QTextCursor cursor(document->findBlockByNumber(number));
        SetPiece(cursor, ++piece);
    }
    document->setUndoRedoEnabled(true);
    KeeperOf(*document);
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
            if (rest)
                lines.back() += text;
            else
                lines << text;
            return true;
        }
        QStringList parts = text.split(u'\n');
        if (rest)
            lines.back() += parts.takeFirst();
        lines += parts;
        return true;
    });
    return lines;
}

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
    InsertText(*this, source->text());
    ensureCursorVisible();
}

}  // namespace notespanel
