/*
 * Decides whether a key press belongs to the text field that has the focus. The widget is first
 * sorted into a kind of field by its class and read-only state; the key is then tried against
 * lists of standard keys, each list open to fewer kinds than the one before. What no list holds is
 * taken only by an editable field, and only if it is Backspace or types a printable character.
 * Nothing is changed or sent on; the answer is all the caller gets.
 */
#include "widgets/TextFieldKeys.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// What kind of text field `w` is: none, read-only without a cursor of the
// keyboard (a text edit selectable by the mouse only), read-only, or
// editable.
enum class Field { None, ReadOnlyNoCursor, ReadOnly, Editable };

// A null widget fails every cast and so counts as no text field. Subclasses match their base class
// here. A combo box that is not editable has no text to type in and is none either.
Field FieldOf(const QWidget* w)
{
    const auto by = [](bool readOnly) { return readOnly ? Field::ReadOnly : Field::Editable; };
    const auto byFlags = [](bool readOnly, Qt::TextInteractionFlags flags) {
        if (!readOnly)
            return Field::Editable;
        // Text that only the mouse can select has no cursor for arrow keys to move, so such a
        // field must not claim them.
        return (flags & Qt::TextSelectableByKeyboard) ? Field::ReadOnly : Field::ReadOnlyNoCursor;
    };
    if (const auto* edit = qobject_cast<const QLineEdit*>(w))
        return by(edit->isReadOnly());
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(w))
        return byFlags(edit->isReadOnly(), edit->textInteractionFlags());
    if (const auto* edit = qobject_cast<const QTextEdit*>(w))
        return byFlags(edit->isReadOnly(), edit->textInteractionFlags());
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w))
        return by(spin->isReadOnly());
    if (const auto* combo = qobject_cast<const QComboBox*>(w))
        return combo->isEditable() ? Field::Editable : Field::None;
    return Field::None;
}

}  // namespace

bool TextFieldTakesKey(const QWidget* focus, const QKeyEvent& key)
{
    const Field field = FieldOf(focus);
    if (field == Field::None)
        return false;
    // These act on the field's text without needing a cursor, so every kind of field takes them.
    static constexpr QKeySequence::StandardKey kWhole[] = {
        QKeySequence::Copy,
        QKeySequence::SelectAll,
    };
    static constexpr QKeySequence::StandardKey kReading[] = {
        QKeySequence::Deselect,
        QKeySequence::MoveToNextChar,
        QKeySequence::MoveToPreviousChar,
        QKeySequence::MoveToNextWord,
        QKeySequence::MoveToPreviousWord,
        QKeySequence::MoveToNextLine,
        QKeySequence::MoveToPreviousLine,
        QKeySequence::MoveToNextPage,
        QKeySequence::MoveToPreviousPage,
        QKeySequence::MoveToStartOfLine,
        QKeySequence::MoveToEndOfLine,
        QKeySequence::MoveToStartOfBlock,
        QKeySequence::MoveToEndOfBlock,
        QKeySequence::MoveToStartOfDocument,
        QKeySequence::MoveToEndOfDocument,
        QKeySequence::SelectNextChar,
        QKeySequence::SelectPreviousChar,
        QKeySequence::SelectNextWord,
        QKeySequence::SelectPreviousWord,
        QKeySequence::SelectNextLine,
        QKeySequence::SelectPreviousLine,
        QKeySequence::SelectNextPage,
        QKeySequence::SelectPreviousPage,
        QKeySequence::SelectStartOfLine,
        QKeySequence::SelectEndOfLine,
        QKeySequence::SelectStartOfBlock,
        QKeySequence::SelectEndOfBlock,
        QKeySequence::SelectStartOfDocument,
        QKeySequence::SelectEndOfDocument,
    };
    // The list is the same for every editable widget, single-line ones included. A read-only field
    // has returned before it: there Ctrl+C is taken, Ctrl+V is not.
    static constexpr QKeySequence::StandardKey kEditing[] = {
        QKeySequence::Undo,
        QKeySequence::Redo,
        QKeySequence::Cut,
        QKeySequence::Paste,
        QKeySequence::Delete,
        QKeySequence::Backspace,
        QKeySequence::DeleteStartOfWord,
        QKeySequence::DeleteEndOfWord,
        QKeySequence::DeleteEndOfLine,
        QKeySequence::DeleteCompleteLine,
        QKeySequence::InsertParagraphSeparator,
        QKeySequence::InsertLineSeparator,
    };
    // The standard keys must be tried before the modifier test below, since many of them, such as
    // Ctrl+C, carry a modifier that it turns away.
    for (const QKeySequence::StandardKey k : kWhole)
        if (key.matches(k))
            return true;
    if (field == Field::ReadOnlyNoCursor)
        return false;
    for (const QKeySequence::StandardKey k : kReading)
        if (key.matches(k))
            return true;
    if (field == Field::ReadOnly)
        return false;
    for (const QKeySequence::StandardKey k : kEditing)
        if (key.matches(k))
            return true;
    // Backspace (which not every platform binds as the standard key) and a
    // key that types its text, with Shift or none of Ctrl, Alt and Meta.
    const Qt::KeyboardModifiers commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    // Shift and the keypad flag are not in the mask, so capitals and keypad digits pass.
    if ((key.modifiers() & commands) != 0)
        return false;
    // Shift+A gives "A" and is taken. Escape and Tab carry control characters as their text, which
    // are not printable, and a function key has no text at all, so these are left to others. The
    // empty test must come first, as at(0) needs a character.
    return key.key() == Qt::Key_Backspace || (!key.text().isEmpty() && key.text().at(0).isPrint());
}
