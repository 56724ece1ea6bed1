// The lines of a notes panel (a QPlainTextEdit) as the notes file holds
// them, for the project's Open and Save.
//
// Qt lays out a paragraph (a block) of the panel whole, at some tens of
// bytes per character, once any part of it shows: a notes line of millions
// of characters would take that many times the memory and seconds at every
// Open. A line longer than kNotesPieceChars characters is therefore shown
// in pieces of at most that many, each a block of its own. Where the text
// wraps, the panel's document layout lays a piece's first row out from
// where the piece before ends, in the row it ends in, as a plain editor
// wraps the line in one block; the editor paints, hit-tests and steps Up,
// Down, Home and End over such a shared row. Which blocks are the rest of a
// line a keeper of the panel's document knows, through every edit, Undo
// and Redo: the lines read back are always those of the same edits on the
// plain text (a piece's edge is never a line end, a line end typed at it
// breaks the line there), and the keeper cuts and joins the pieces an edit
// reaches so that none is longer than kNotesPieceChars or empty.
//
// The panel's editor (NotesEdit) tells the keeper its edits exactly; at a
// piece's edge its arrow keys, Backspace and Delete take one character as
// anywhere in a line, and its word keys and double click take words over
// the edge as a plain editor does. Its clipboard, drag and drop go by the same lines:
// a copy carries the selected characters with a line end only where a line
// ends (none between the pieces of a line).
#pragma once

#include <QBasicTimer>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextCursor>

class QInputMethodEvent;
class QMimeData;

namespace notespanel {

inline constexpr qsizetype kNotesPieceChars = qsizetype{1} << 16;

// Replaces the panel's text with `lines` (no line end after the last).
void ShowLines(QPlainTextEdit& panel, const QStringList& lines);

// The panel's lines, as its plain text split at the line ends (nothing for
// an empty panel), with the pieces of a long line joined again.
QStringList Lines(const QPlainTextEdit& panel);

// The characters of Lines(panel) joined by line ends, counted without
// joining them.
qsizetype JoinedLength(const QPlainTextEdit& panel);

// The notes panel's editor: its copy, cut, drag and paste carry lines as
// the panel shows them (see above).
class NotesEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit NotesEdit(QWidget* parent = nullptr);

    // Plain text only: the selection's characters, a line end where a line
    // of the panel ends. What Copy and Cut put on the clipboard and what a
    // drag carries.
    QMimeData* createMimeDataFromSelection() const override;

    // The rectangle of the viewport at which `cursor`'s place shows: Qt's
    // cursorRect, but on a row's part a piece goes on with a tab at the
    // place's x as the part shows (Qt's measures the tab from the piece's
    // start; see the document's layout).
    QRect PlaceRect(const QTextCursor& cursor) const;

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    // Replaces the selection with the text, its lines longer than a piece
    // held in pieces; one step of Undo.
    void insertFromMimeData(const QMimeData* source) override;
    // Left, Right, Backspace and Delete take one character at a piece's
    // edge, from either side of it; the word keys (Ctrl+Left, Ctrl+Right,
    // Ctrl+Backspace, Ctrl+Delete, with Shift) step over the line whole.
    void keyPressEvent(QKeyEvent* event) override;
    // A double click selects a word over a piece's edge whole; a third
    // click the line whole (all its pieces and its line end), the view
    // left where it is. A drag or a Shift+click after them extends the
    // selection word by word or line by line over the line, as a plain
    // editor does within its one block.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    // A move of text within the panel goes through the keeper too.
    void dropEvent(QDropEvent* event) override;
    // Where the text wraps, a piece's first row goes on in the row where
    // the piece before ends (see the document's layout): the part of that
    // row left of the later piece is painted with the piece before.
    void paintEvent(QPaintEvent* event) override;
    // Qt sets the scroll bars' range by the rows of the document's last
    // blocks: a resize lays out no piece for that but those it shows.
    void resizeEvent(QResizeEvent* event) override;
    // An input method's commit string goes in as typed text; its
    // composition changes no text.
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // The editor's last edit, as far as Qt's own would join the next to
    // it in one step of Undo: typed text, Backspace or Delete (`lone`:
    // without a selection), ending at plain-text offset `at`, the document
    // as the keeper's change count `serial` left it.
    enum class Edit { None, Insert, RemoveLeft, RemoveRight };
    struct LastEdit {
        Edit edit = Edit::None;
        bool lone = false;
        int at = 0;
        int serial = -1;
    };
    class TailStep;
    // Up, Down, Home and End to, from and on a row two pieces share go by
    // the rows as they show (true: done).
    bool RowKey(const QKeyEvent& event);
    // The panel position a point of the viewport shows, on a row two
    // pieces share the earlier piece's left of the later one's text; right
    // of a row's text, the row's end as a plain editor puts it (a drop at
    // Qt's place, where its caret showed).
    int HitPosition(const QPoint& point) const;
    // Moves the cursor (`extend`: its selection's end) to `hit` where it
    // stands elsewhere on the line.
    void PlaceAt(int hit, bool extend);
    // Sets the vertical scroll bar's range by the rows as they show, a
    // row two pieces share counted once.
    void FitScrollRange();
    // A word key whose step over the line goes elsewhere than Qt's within
    // the cursor's piece: the editor moves or deletes itself (true).
    bool WordKey(const QKeyEvent& event);
    // Within an open edit block of the editor's own that changed the text:
    // the edit for the step of Undo, ending at panel position `position`.
    void Record(Edit edit, bool lone, int position);
    // After the block: the keeper's change count it left.
    void Stamp();

    // Where the view stands: the block shown at its top, the row of that
    // block there, and the horizontal scroll. Qt's vertical scroll bar
    // counts rows, and a block counts as one row until it is first laid
    // out: a piece laid out above the view (the walk of Qt's scroll to the
    // cursor lays out the blocks it passes) moves every later row's
    // number, so the view is kept by its block, not by the bar's value.
    struct View {
        int block = 0;
        int row = 0;
        int h = 0;
    };
    // The word a double click selects at panel position `clicked`, the
    // view left at `view`.
    void SelectClickedWord(int clicked, const View& view);
    // The selection a drag or a Shift+click to panel position `hit` (the
    // pointer at viewport x `x`) makes after a double click: Qt's
    // extension by words, over the line whole; `before` where Qt's would
    // leave the selection as it was.
    QTextCursor WordwiseSelection(const QTextCursor& before, int hit, qreal x) const;
    // The same after a triple click: whole lines.
    QTextCursor LinewiseSelection(int hit) const;
    // The viewport x of panel position `position` on its row.
    qreal XOf(int position) const;
    // The x panel position `position` has on its row of the line, as a
    // plain editor lays the line out in one block: on a piece's first row,
    // the row of the piece before goes on (a piece's edge is no row's end).
    qreal LineX(int position) const;
    // The view as it stands; the view brought back to `view`.
    View ViewNow() const;
    void ShowView(const View& view);
    // Sets the selection, the view left at `view`.
    void SelectKeepingView(const QTextCursor& cursor, const View& view);

    // A selection of a piece's edge alone (the end of one row, the start of
    // the next: no character of the line) is no selection.
    void CollapseEdgeSelection();

    // The word a double click selected and the line a triple click did
    // (no selection: none), as Qt keeps its own within a piece: a press
    // without Shift that places the cursor ends them.
    QTextCursor word_;
    QTextCursor line_;
    QBasicTimer triple_;       // a press now may be a triple click
    QPointF triplePlace_;      // near the double click's place, as Qt measures it
    bool pressDrags_ = false;  // a press in the selection, which a move drags

    bool dropping_ = false;  // within a drop's edit block
    bool fitting_ = false;   // within FitScrollRange
    LastEdit last_;
    int records_ = 0;  // Record's count
};

}  // namespace notespanel
