/*
 * Supplies the edit commands with their common opening and closing steps. A command gathers the
 * wires in the selection box, can try its transform on throwaway copies, and ends by rebuilding
 * the lists derived from the wires and resetting selection and results. These steps work through
 * shared globals: CurrentWire is what copies and transforms act on, and ModelWireList must exist
 * except where it is tested for null.
 */
#include "app/EditCommon.h"

#include "app/ModelLink.h"
#include "app/TForm_Main.h"
#include "app/ViewState.h"
#include "model/Connections.h"
#include "model/Helpers.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "model/WireTransforms.h"
#include "platform/Dialogs.h"
#include "settings/AppSettings.h"

#include <QAction>
#include <QLineEdit>

#include <cstdlib>
#include <memory>

// The corners may come in either order, because the half sizes use absolute differences. Corners
// at x 10 and 15 give cx 12 but hx 2.5: only the centre loses the half pixel.
EditBox CurrentEditBox()
{
    const AppSettingsBlock& s = AppSettings;
    const std::int32_t x1 = s.SelectionStart[0], y1 = s.SelectionStart[1];
    const std::int32_t x2 = s.SelectionEnd[0], y2 = s.SelectionEnd[1];
    EditBox box;
    // Integer division truncates toward zero, as the centre is defined.
    box.cx = static_cast<std::int32_t>((static_cast<std::int64_t>(x1) + x2) / 2);
    // The sum is formed in 64 bits, since two large 32-bit coordinates could overflow before the
    // division.
    box.cy = static_cast<std::int32_t>((static_cast<std::int64_t>(y1) + y2) / 2);
    box.hx = static_cast<float>(std::llabs(static_cast<long long>(x1) - x2)) / 2.0f;
    box.hy = static_cast<float>(std::llabs(static_cast<long long>(y1) - y2)) / 2.0f;
    return box;
}

bool WireInEditBox(const Wire& wire, const EditBox& box)
{
    return wire.HitTestScreen(box.cx, box.cy, box.hx, box.hy, 1);
}

std::vector<Wire*> WiresInEditBox(std::size_t limit)
{
    const EditBox box = CurrentEditBox();
    std::vector<Wire*> wires;
    std::size_t visited = 0;
    // The limit counts wires visited, not wires found, so a limit of 0 returns an empty vector.
    for (Wire* w = ModelWireList->Head(); w && visited < limit; w = w->Next, ++visited)
        if (WireInEditBox(*w, box))
            wires.push_back(w);
    return wires;
}

bool LineInEditBox(const TransLine& line, const EditBox& box)
{
    return line.IsActive() && line.InsideBox(box.cx, box.cy, box.hx, box.hy);
}

double EditNumber(const QLineEdit* edit) { return TextToFloat(edit->text()); }

bool TransformStaysFinite(const std::vector<Wire*>& wires, const std::function<void()>& act)
{
    Wire* const selected = CurrentWire;
    bool finite = true;
    for (Wire* w : wires) {
        CurrentWire = w;
        try {
            // CopyOfCurrentWire takes its source from CurrentWire, hence the assignment before it;
            // CurrentWire then moves to the copy so that act changes only that.
            const std::unique_ptr<Wire> trial = CopyOfCurrentWire(0.0, 0.0, 0.0);
            if (trial) {
                CurrentWire = trial.get();
                act();
            }
        } catch (const WireGeometryError&) {
            finite = false;
        }
        // The copy died with the try block, so CurrentWire must stop pointing at it before
        // anything else reads it.
        CurrentWire = selected;
        if (!finite)
            break;
    }
    CurrentWire = selected;
    return finite;
}

void ShowNotFiniteRefusal()
{
    platform::ShowError(QStringLiteral("The wires would have coordinates or lengths that are not "
                                       "finite numbers; nothing has been changed."));
}

void EditUndoSteps(TForm_Main& w)
{
    w.WriteUndoSnapshot();
    w.EnableUndo();
}

bool EndOnEmptyModel(TForm_Main& w)
{
    if (!SelectionBoxActive || (ModelWireList && ModelWireList->Head()))
        return false;
    w.RunCurrents1->setEnabled(false);
    return true;
}

void CloseEditCommand(TForm_Main& w, bool rebuildJunctions)
{
    AppSettingsBlock& s = AppSettings;
    if (rebuildJunctions) {
        ModelConnectList->Clear();
        ModelConnectList->Rebuild(*ModelWireList);
    }
    RebuildGroundContacts();
    CurrentWire = nullptr;
    w.Resize1Click(&w);
    if (!ModelWireList->Head())
        w.RunCurrents1->setEnabled(false);
    SelectionBoxActive = 0;
    w.UpdateSelectionMenus(0);
    // Comes after both rebuilds because code 0 sizes the matrix block from the wire, junction and
    // ground lists.
    w.UpdateResultsState(0);
    s.NgfReady = 0;
}
