// The lines of a notes panel (a QPlainTextEdit) as the notes file holds
// them, for the project's Open and Save.
//
// Qt lays out a paragraph (a block) of the panel whole, at some tens of
// bytes per character, once any part of it shows: a notes line of millions
// of characters would take that many times the memory and seconds at every
// Open. A line longer than kNotesPieceChars characters is therefore shown
// in pieces of at most that many, each a block of its own after the first
// marked as the rest of the line before (a property of its block format,
// so that Undo and Redo carry it); the lines read back join them again, so
// the notes come back exactly as they were given. The rows between the
// pieces look like the wraps of the line, and the lines read back are the
// ones the panel shows through any edit: joining two pieces leaves one
// line, joining a piece with the line above or below makes one line of
// both, a line end typed in a piece breaks the line there, and an empty
// row is a line of its own. Blocks added otherwise (typing, an import's
// report) are lines of their own.
//
// The panel's clipboard, drag and drop go by the same lines (NotesEdit):
// a copy carries the selected characters with a line end only where the
// panel shows one (none between the pieces of a line), and a paste or a
// drop keeps a long line in marked pieces as Open does.
#pragma once

#include <QPlainTextEdit>
#include <QStringList>

class QMimeData;

namespace notespanel {

inline constexpr qsizetype kNotesPieceChars = qsizetype{1} << 16;

// Replaces the panel's text with `lines` (no line end after the last).
void ShowLines(QPlainTextEdit& panel, const QStringList& lines);

// The panel's lines, as its plain text split at the line ends (nothing for
// an empty panel), with the pieces of a long line joined again.
QStringList Lines(const QPlainTextEdit& panel);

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

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    // Replaces the selection with the text, its lines longer than a piece
    // held in pieces; one step of Undo.
    void insertFromMimeData(const QMimeData* source) override;
    // Left, Right, Backspace and Delete take one character at a piece's
    // edge, from either side of it.
    void keyPressEvent(QKeyEvent* event) override;
    // An input method's text goes in as one step of Undo, pieces and all.
    void inputMethodEvent(QInputMethodEvent* event) override;
};

}  // namespace notespanel
