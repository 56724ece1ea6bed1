// The keys a focused text field edits or moves with itself, which a window's
// shortcuts must leave to it.
#pragma once

class QKeyEvent;
class QWidget;

// True when `focus` is a text field (a line edit, a plain or rich text edit,
// a spin box or an editable combo box) and `key` is one of its own editing
// keys as the platform binds them: copying and selecting all; moving and
// selecting, except in a read-only text edit that has no keyboard cursor;
// and, where the field is not read-only, typing, deleting (Delete,
// Backspace, a word or the rest of a line), cutting, pasting, undoing and
// redoing. A window
// accepts its ShortcutOverride for such a key, so that the field gets the
// key as in a plain editor and the window's command runs only where no
// text field has the focus.
bool TextFieldTakesKey(const QWidget* focus, const QKeyEvent& key);
