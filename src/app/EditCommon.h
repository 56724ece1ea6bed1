// Steps shared by the Edit menu's commands: the selection-box test, the undo
// steps, the empty-model rule and the closing steps after a change of wires.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

class QLineEdit;
class TForm_Main;
class TransLine;
class Wire;

// The selection box as the edit commands test against it: the centre
// (the corners' means, truncated toward zero) and the half sizes, pixels.
struct EditBox {
    std::int32_t cx = 0;
    std::int32_t cy = 0;
    float hx = 0.0f;
    float hy = 0.0f;
};

// The box between AppSettings.SelectionStart and SelectionEnd.
EditBox CurrentEditBox();

// Every projected point of the wire lies in the box (both ends of a
// straight wire).
bool WireInEditBox(const Wire& wire, const EditBox& box);

// The wires inside the selection box, in list order, from the first `limit`
// wires of the list (a command that appends copies counts the wires first,
// so that its copies are never visited).
std::vector<Wire*> WiresInEditBox(std::size_t limit = std::numeric_limits<std::size_t>::max());

// The line is active and both projected ends lie in the box.
bool LineInEditBox(const TransLine& line, const EditBox& box);

// Degrees to radians as the dialogs' angles are converted.
inline constexpr double kRadiansPerDegree = std::numbers::pi * (1.0 / 180.0);

// The number an edit of a dialog holds; ConversionError for a text that is
// no number.
double EditNumber(const QLineEdit* edit);

// True when `act`, a move, turn, scaling or copy of CurrentWire, leaves each
// of `wires` a wire the wire file can hold (Wire::GeometryUsable): it runs
// on a copy of each wire, so nothing of the model changes. CurrentWire is
// kept.
bool TransformStaysFinite(const std::vector<Wire*>& wires, const std::function<void()>& act);

// The box of an edit command refused because a wire would not be finite.
void ShowNotFiniteRefusal();

// The undo snapshot of the model as it is now, and Undo enabled.
void EditUndoSteps(TForm_Main& w);

// With a selection box and no wire in the model: Run Currents is disabled
// and true is returned (the command ends). False otherwise.
bool EndOnEmptyModel(TForm_Main& w);

// The steps after a command changed wires: (a) with `rebuildJunctions` the
// junction list rebuilt from all wires; (b) the ground contacts rebuilt when
// a ground is set; (c) no wire selected; (d) repaint; (e) Run Currents off
// when no wire is left; (f) the selection box dropped; (g) the selection
// menus for nothing selected; (h) every result dropped, project marked as
// modified; (i) the stored matrix factors marked stale.
void CloseEditCommand(TForm_Main& w, bool rebuildJunctions);
