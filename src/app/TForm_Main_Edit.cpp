// The Edit menu's commands on wires already in the model: Wire Color,
// Delete, Copy Start Point and Copy End Point, Start Point to GND and End
// Point to GND, and Copy, Move, Rotate and Scale Wires.
//
// Each command acts on the selected wire or, while a selection box is drawn,
// on every wire inside the box. A command that needs a wire returns at once
// when there is neither a box nor a selected wire of the model: the keyboard
// shortcuts reach the commands whatever their menu items show.
//
// Every number a command reads from its dialog is converted before the undo
// snapshot is written and before anything changes, so a text that is no
// number ends the command with the conversion error and leaves the model,
// the snapshot and the Undo command as they were.
#include "app/TForm_Main.h"

#include "app/EditCommon.h"
#include "app/ModelLink.h"
#include "app/ViewState.h"
#include "app/WorkspaceCommon.h"
#include "dialogs/curves/TForm_Line.h"
#include "dialogs/shapes/TForm_Copy.h"
#include "dialogs/shapes/TForm_Move.h"
#include "dialogs/shapes/TForm_Rotate.h"
#include "dialogs/shapes/TForm_Scale.h"
#include "model/Helpers.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "model/WireTransforms.h"
#include "platform/Dialogs.h"
#include "settings/AppSettings.h"
#include "widgets/BusyCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <cstddef>
#include <functional>
#include <limits>
#include <vector>

namespace {

constexpr std::size_t kEveryWire = std::numeric_limits<std::size_t>::max();

// The command has something to act on: the selection box or a selected wire.
bool HasEditTarget() { return SelectionBoxActive || SelectedModelWire() != nullptr; }

// Sets CurrentWire to each wire inside the selection box among the first
// `limit` wires of the model, in list order, and runs `act`. The wires are
// found before `act` first runs, so `act` may delete the current wire;
// wires that `act` appends lie beyond `limit` when the caller counted the
// wires first.
void WalkWiresInBox(std::size_t limit, const std::function<void()>& act)
{
    for (Wire* wire : WiresInEditBox(limit)) {
        CurrentWire = wire;
        act();
    }
}

// Runs `act` for every active transmission line inside the selection box,
// through CurrentTransLine, which is none afterwards.
void WalkLinesInBox(const std::function<void(TransLine&)>& act)
{
    const EditBox box = CurrentEditBox();
    for (CurrentTransLine = ModelTransLineList ? ModelTransLineList->Head() : nullptr;
         CurrentTransLine != nullptr; CurrentTransLine = CurrentTransLine->Next) {
        if (LineInEditBox(*CurrentTransLine, box))
            act(*CurrentTransLine);
    }
}

// The wires a command acts on: those in the selection box, else the
// selected wire.
std::vector<Wire*> EditTargets(Wire* selected)
{
    if (SelectionBoxActive)
        return WiresInEditBox(kEveryWire);
    if (selected == nullptr)
        return {};
    return {selected};
}

// Move, Rotate and Scale once their numbers are read: the undo steps, the
// transform of the selected wire alone, or of every wire and active line in
// the box, and the closing steps. A transform that would leave a wire not
// finite is refused before anything changes. A transform that fails half
// way still closes the command (some wires have changed: the results go),
// then the failure is passed on.
void TransformWires(TForm_Main& w, const std::function<void()>& wireAct,
                    const std::function<void(TransLine&)>& lineAct)
{
    Wire* const selected = SelectedModelWire();
    {
        BusyCursor busy;
        if (!TransformStaysFinite(EditTargets(selected), wireAct)) {
            ShowNotFiniteRefusal();
            return;
        }
    }
    EditUndoSteps(w);
    try {
        if (SelectionBoxActive) {
            if (EndOnEmptyModel(w))
                return;
            BusyCursor busy;
            WalkWiresInBox(kEveryWire, wireAct);
            WalkLinesInBox(lineAct);
        } else {
            CurrentWire = selected;
            wireAct();
        }
    } catch (...) {
        CloseEditCommand(w, true);
        throw;
    }
    CloseEditCommand(w, true);
}

// Removes the wires after the first `count` of the model (the copies a
// failed Copy appended), rebuilding the junctions.
void RemoveWiresAfter(std::size_t count)
{
    while (ModelWireList->WireCount() > count) {
        CurrentWire = ModelWireList->Last();
        ModelWireList->DeleteCurrentWire(*ModelConnectList);
    }
}

// Start Point to GND and End Point to GND: the Line dialog in "2 Points"
// from `p` straight down to the ground plane (the top of the ground, or the
// bottom face of the substrate), then Draw Line.
void LineToGround(TForm_Main& w, QObject* sender, const Wire::Point3& p)
{
    if (Form_Line == nullptr)
        return;
    const AppSettingsBlock& s = AppSettings;
    const double f = s.LengthUnitFactor;
    Form_Line->ComboBox_Options->setCurrentIndex(0);
    Form_Line->ComboBox_OptionsChange(Form_Line->ComboBox_Options);
    Form_Line->Edit_X1->setText(FloatToText(p[0] * f));
    Form_Line->Edit_Y1->setText(FloatToText(p[1] * f));
    Form_Line->Edit_Z1->setText(FloatToText(p[2] * f));
    Form_Line->Edit_X2->setText(FloatToText(p[0] * f));
    Form_Line->Edit_Y2->setText(FloatToText(p[1] * f));
    switch (s.EnvironmentKind) {
    case 1:  // perfect ground at its height
        Form_Line->Edit_Z2->setText(FloatToText(s.GroundHeight * f));
        break;
    case 2:  // real ground
        Form_Line->Edit_Z2->setText(FloatToText(0.0));
        break;
    case 3:  // grounded substrate: its ground plane lies under the slab
        Form_Line->Edit_Z2->setText(FloatToText(-s.SlabThickness * f));
        break;
    default:  // free space: the field keeps its text
        break;
    }
    w.Draw_LineExecute(sender);
}

}  // namespace

// ---------------------------------------------------------------------------
// Wire Color and Delete
// ---------------------------------------------------------------------------

void TForm_Main::Edit_WireColorExecute(QObject*)
{
    if (!OnWorkspacePage(*this) || !HasEditTarget())
        return;
    // The chooser opens with the colour chosen last, not with the wire's.
    if (!ColorDialog1.Execute())
        return;
    const platform::Color color = ColorDialog1.Color;
    Wire* const selected = SelectedModelWire();
    EditUndoSteps(*this);

    // A colour changes no computation: results, stored factors, junctions
    // and ground contacts stay; only the project is marked as modified.
    if (SelectionBoxActive) {
        if (ModelWireList->Head() == nullptr)
            return;
        {
            BusyCursor busy;
            WalkWiresInBox(kEveryWire, [color] { CurrentWire->Color = color; });
        }
        CurrentWire = nullptr;
        AppSettings.ProjectModified = 1;
        Resize1Click(this);
        SelectionBoxActive = 0;
        UpdateSelectionMenus(0);
    } else if (selected != nullptr) {
        selected->Color = color;  // the wire stays selected
        AppSettings.ProjectModified = 1;
        Resize1Click(this);
    }
}

void TForm_Main::Edit_DeleteExecute(QObject*)
{
    if (!OnWorkspacePage(*this) || !HasEditTarget())
        return;
    if (AppSettings.AskDelWires &&
        platform::MessageDlg(QStringLiteral("Are you sure you want to delete this structure?"),
                             platform::MessageKind::Confirmation,
                             platform::MessageButtons::YesNo) != platform::MessageResult::Yes) {
        Resize1Click(this);
        return;
    }
    Wire* const selected = SelectedModelWire();
    EditUndoSteps(*this);

    // Transmission lines stay in their list, also those that ended on a
    // deleted wire.
    if (SelectionBoxActive) {
        if (EndOnEmptyModel(*this))
            return;
        BusyCursor busy;
        WalkWiresInBox(kEveryWire, [] { ModelWireList->DeleteCurrentWire(*ModelConnectList); });
    } else {
        CurrentWire = selected;
        ModelWireList->DeleteCurrentWire(*ModelConnectList);
    }
    CloseEditCommand(*this, false);
}

// ---------------------------------------------------------------------------
// Wire ends: copy for pasting, line down to the ground
// ---------------------------------------------------------------------------

void TForm_Main::Edit_CopyStartExecute(QObject*)
{
    if (const Wire* wire = SelectedModelWire()) {
        AppSettings.PickedPoint = wire->Start;
        PointPasted = 0;
    }
}

void TForm_Main::Edit_CopyEndExecute(QObject*)
{
    if (const Wire* wire = SelectedModelWire()) {
        AppSettings.PickedPoint = wire->End;
        PointPasted = 0;
    }
}

void TForm_Main::Edit_StartToGNDExecute(QObject* Sender)
{
    if (const Wire* wire = SelectedModelWire())
        LineToGround(*this, Sender, wire->Start);
}

void TForm_Main::Edit_EndToGNDExecute(QObject* Sender)
{
    if (const Wire* wire = SelectedModelWire())
        LineToGround(*this, Sender, wire->End);
}

// ---------------------------------------------------------------------------
// Copy, Move, Rotate and Scale Wires
// ---------------------------------------------------------------------------

void TForm_Main::Edit_CopyExecute(QObject*)
{
    if (!OnWorkspacePage(*this) || !HasEditTarget() || Form_Copy == nullptr)
        return;
    if (Form_Copy->exec() != mrOk)
        return;
    const double f = AppSettings.LengthUnitFactor;
    const double dx = EditNumber(Form_Copy->Edit_MoveX) / f;
    const double dy = EditNumber(Form_Copy->Edit_MoveY) / f;
    const double dz = EditNumber(Form_Copy->Edit_MoveZ) / f;
    Wire* const selected = SelectedModelWire();
    {
        BusyCursor busy;
        if (!TransformStaysFinite(EditTargets(selected),
                                  [dx, dy, dz] { MoveCurrentWire(dx, dy, dz); })) {
            ShowNotFiniteRefusal();
            return;
        }
    }
    EditUndoSteps(*this);

    // The copies go to the tail, without loads or sources and in the default
    // colour. A copy the list cannot take (too many segments or junctions)
    // takes the copies made before it back, leaving the model as it was.
    if (SelectionBoxActive) {
        if (EndOnEmptyModel(*this))
            return;
        const std::size_t count = ModelWireList->WireCount();
        BusyCursor busy;
        try {
            WalkWiresInBox(count, [dx, dy, dz] { CopyCurrentWire(*ModelWireList, dx, dy, dz); });
        } catch (...) {
            RemoveWiresAfter(count);
            CurrentWire = nullptr;
            throw;
        }
    } else {
        CurrentWire = selected;
        CopyCurrentWire(*ModelWireList, dx, dy, dz);
    }
    CloseEditCommand(*this, true);
}

void TForm_Main::Edit_MoveExecute(QObject*)
{
    if (!OnWorkspacePage(*this) || !HasEditTarget() || Form_Move == nullptr)
        return;
    if (Form_Move->exec() != mrOk)
        return;
    const double f = AppSettings.LengthUnitFactor;
    const double x = EditNumber(Form_Move->Edit_MoveX);
    const double y = EditNumber(Form_Move->Edit_MoveY);
    const double z = EditNumber(Form_Move->Edit_MoveZ);
    // No offset: nothing happens, not even a snapshot; the box stays.
    if (x == 0 && y == 0 && z == 0)
        return;
    const double dx = x / f, dy = y / f, dz = z / f;
    // Without a box only the wire moves, not the lines on its ports.
    TransformWires(
        *this, [dx, dy, dz] { MoveCurrentWire(dx, dy, dz); },
        [dx, dy, dz](TransLine& line) { line.Move(dx, dy, dz); });
}

void TForm_Main::Edit_RotateExecute(QObject*)
{
    if (!OnWorkspacePage(*this) || !HasEditTarget() || Form_Rotate == nullptr)
        return;
    if (Form_Rotate->exec() != mrOk)
        return;
    const double degrees = EditNumber(Form_Rotate->Edit_rotangle);
    if (degrees == 0)
        return;
    const double angle = degrees * kRadiansPerDegree;
    const double theta = EditNumber(Form_Rotate->Edit_theta) * kRadiansPerDegree;
    const double phi = EditNumber(Form_Rotate->Edit_phi) * kRadiansPerDegree;
    const double f = AppSettings.LengthUnitFactor;
    const double x0 = EditNumber(Form_Rotate->Edit_X0) / f;
    const double y0 = EditNumber(Form_Rotate->Edit_Y0) / f;
    const double z0 = EditNumber(Form_Rotate->Edit_Z0) / f;
    TransformWires(
        *this, [=] { RotateCurrentWire(angle, theta, phi, x0, y0, z0); },
        [=](TransLine& line) { line.Rotate(angle, theta, phi, x0, y0, z0); });
}

void TForm_Main::Edit_ScaleExecute(QObject*)
{
    if (!OnWorkspacePage(*this) || !HasEditTarget() || Form_Scale == nullptr)
        return;
    if (Form_Scale->exec() != mrOk)
        return;
    // Only the factors of the chosen mode are read (the others are hidden
    // and unchecked by the dialog); the transforms ignore the rest.
    const int item = Form_Scale->RadioGroup_Scale->ItemIndex();
    const auto mode = static_cast<std::uint8_t>(
        item == 2 ? ScaleMode::PerAxis
                  : (item == 1 ? ScaleMode::LineLength : ScaleMode::SingleFactor));
    double factor = 1, fx = 1, fy = 1, fz = 1;
    if (mode == ScaleMode::PerAxis) {
        fx = EditNumber(Form_Scale->Edit_Xscale);
        fy = EditNumber(Form_Scale->Edit_Yscale);
        fz = EditNumber(Form_Scale->Edit_Zscale);
        if (fx == 1 && fy == 1 && fz == 1)
            return;
    } else {
        factor = EditNumber(Form_Scale->Edit_ScaleFactor);
        if (factor == 1)
            return;
    }
    const std::uint8_t section = Form_Scale->CheckBox_CrossSection->isChecked() ? 1 : 0;
    const std::uint8_t coating = Form_Scale->CheckBox_CoatingThickness->isChecked() ? 1 : 0;
    TransformWires(
        *this, [=] { ScaleCurrentWire(mode, factor, section, coating, fx, fy, fz); },
        [=](TransLine& line) { line.Scale(mode, factor, fx, fy, fz); });
}
