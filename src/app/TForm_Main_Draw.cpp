// The Draw commands: the curve, tapered and surface dialogs, the tabular
// input of straight wires and the transmission-line table.
//
// The dialogs build their wires themselves and append them to the model on
// OK. They write the undo snapshot through the window's hooks right before
// the first change (DrawingHost::BeforeModelChange, ShapeDialogsHost), never
// on Cancel or when nothing changes, so a cancelled command keeps the earlier
// snapshot and Undo still restores the state before it. The commands here
// run the steps that follow a confirmed change of the model.
#include "app/TForm_Main.h"

#include "app/EditCommon.h"
#include "app/ModelLink.h"

#include "app/WorkspaceCommon.h"
#include "dialogs/curves/TForm_Arc.h"
#include "dialogs/curves/TForm_Archspiral.h"
#include "dialogs/curves/TForm_Circle.h"
#include "dialogs/curves/TForm_Helix.h"
#include "dialogs/curves/TForm_Line.h"
#include "dialogs/curves/TForm_Logspiral.h"
#include "dialogs/curves/TForm_Quadratic.h"
#include "dialogs/curves/TForm_TaperArc.h"
#include "dialogs/curves/TForm_TaperArchSpiral.h"
#include "dialogs/curves/TForm_TaperCircle.h"
#include "dialogs/curves/TForm_TaperHelix.h"
#include "dialogs/curves/TForm_TaperLine.h"
#include "dialogs/curves/TForm_TaperLogSpiral.h"
#include "dialogs/curves/TForm_TaperQuadratic.h"
#include "dialogs/shapes/TForm_Cone.h"
#include "dialogs/shapes/TForm_Cylinder.h"
#include "dialogs/shapes/TForm_Disc.h"
#include "dialogs/shapes/TForm_FlatRing.h"
#include "dialogs/shapes/TForm_Paraboloid.h"
#include "dialogs/shapes/TForm_Patch.h"
#include "dialogs/shapes/TForm_Plate.h"
#include "dialogs/shapes/TForm_Sphere.h"
#include "dialogs/shapes/TForm_TabularInput.h"
#include "dialogs/shapes/TForm_TransLines.h"
#include "dialogs/shapes/TForm_TruncCone.h"
#include "engine/LinePorts.h"
#include "model/Connections.h"
#include "model/Helpers.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"

#include <QComboBox>
#include <QLineEdit>

#include <vector>

namespace {

// The steps after the wires changed: Undo, the ground connections of every
// wire when a ground is set, the repaint, the results and the stored matrix
// factors dropped.
void AfterWiresChanged(TForm_Main& w, QObject* sender)
{
    w.EnableUndo();
    RebuildGroundContacts();
    w.Resize1Click(sender);
    w.UpdateResultsState(0);
    AppSettings.NgfReady = 0;
}

// The cross-section radius edits of a curve, tapered or surface dialog (the
// tapered ones have a start and an end radius), and its section selector.
std::vector<QLineEdit*> RadiusEdits(const QDialog& dialog)
{
    std::vector<QLineEdit*> edits;
    for (const char* name : {"Edit_r1", "Edit_StartRadius", "Edit_EndRadius"})
        if (auto* edit = dialog.findChild<QLineEdit*>(QString::fromLatin1(name)))
            edits.push_back(edit);
    return edits;
}

bool CircularSection(const QDialog& dialog)
{
    const auto* section = dialog.findChild<QComboBox*>(QStringLiteral("ComboBox_Section"));
    return section == nullptr || section->currentIndex() == 0;
}

// The number of a radius edit; 0 for a text that is no number.
double RadiusValue(const QLineEdit* edit)
{
    try {
        return EditNumber(edit);
    } catch (const ConversionError&) {
        return 0.0;
    }
}

// A radius edit at 0 (or empty, or no number), which no wire accepts, or
// still showing the radius offered at its last opening, shows the radius
// offered now; a radius the user typed or Modify wrote is kept.
void OfferRadius(double offeredRadius, const QDialog& dialog)
{
    static const char* const kOffered = "offeredRadius";
    const QString offered = FloatToText(offeredRadius * AppSettings.RadiusUnitFactor);
    for (QLineEdit* edit : RadiusEdits(dialog)) {
        if (RadiusValue(edit) == 0.0 || edit->text() == edit->property(kOffered).toString()) {
            edit->setText(offered);
            edit->setProperty(kOffered, offered);
        }
    }
}

// After OK: the circular radius the new wires got is the next one offered.
void KeepConfirmedRadius(double& offeredRadius, const QDialog& dialog)
{
    const std::vector<QLineEdit*> edits = RadiusEdits(dialog);
    if (edits.empty() || !CircularSection(dialog))
        return;
    const double value = RadiusValue(edits.front());
    if (value > 0.0 && AppSettings.RadiusUnitFactor > 0.0)
        offeredRadius = value / AppSettings.RadiusUnitFactor;
}

}  // namespace

// One command of the curve, tapered and surface family. An active selection
// box ends first; Draw Line leaves out the repaint of that step, so its
// caller's drawing stays on the workspace while the dialog is up.
void TForm_Main::RunDrawDialog(QDialog* dialog, QObject* Sender, bool repaintBox)
{
    if (repaintBox)
        WipeSelectionBox(*this);
    else
        EndSelectionBox(*this);
    if (dialog == nullptr)
        return;
    // The curve dialogs are shared with Modify, which retitles them.
    dialog->setWindowTitle(QStringLiteral("Draw"));
    OfferRadius(OfferedWireRadius, *dialog);
    if (dialog->exec() != mrOk)
        return;
    KeepConfirmedRadius(OfferedWireRadius, *dialog);
    AfterWiresChanged(*this, Sender);
}

// ---- Curves ----
// The workspace's Draw Line tool and Start or End Point to GND fill the Line
// dialog's fields and then run this command; it resets none of them.
void TForm_Main::Draw_LineExecute(QObject* Sender) { RunDrawDialog(Form_Line, Sender, false); }
void TForm_Main::Draw_ArcExecute(QObject* Sender) { RunDrawDialog(Form_Arc, Sender); }
void TForm_Main::Draw_CircleExecute(QObject* Sender) { RunDrawDialog(Form_Circle, Sender); }
void TForm_Main::Draw_HelixExecute(QObject* Sender) { RunDrawDialog(Form_Helix, Sender); }
void TForm_Main::Draw_QuadraticExecute(QObject* Sender) { RunDrawDialog(Form_Quadratic, Sender); }
void TForm_Main::Draw_ArchspiralExecute(QObject* Sender) { RunDrawDialog(Form_Archspiral, Sender); }
void TForm_Main::Draw_LogspiralExecute(QObject* Sender) { RunDrawDialog(Form_Logspiral, Sender); }

// ---- Wire-grid surfaces ----
void TForm_Main::Draw_PatchExecute(QObject* Sender) { RunDrawDialog(Form_Patch, Sender); }
void TForm_Main::Draw_PlateExecute(QObject* Sender) { RunDrawDialog(Form_Plate, Sender); }
void TForm_Main::Draw_DiscExecute(QObject* Sender) { RunDrawDialog(Form_Disc, Sender); }
void TForm_Main::Draw_FlatRingExecute(QObject* Sender) { RunDrawDialog(Form_FlatRing, Sender); }
void TForm_Main::Draw_ConeExecute(QObject* Sender) { RunDrawDialog(Form_Cone, Sender); }
void TForm_Main::Draw_TruncConeExecute(QObject* Sender) { RunDrawDialog(Form_TruncCone, Sender); }
void TForm_Main::Draw_CylinderExecute(QObject* Sender) { RunDrawDialog(Form_Cylinder, Sender); }
void TForm_Main::Draw_SphereExecute(QObject* Sender) { RunDrawDialog(Form_Sphere, Sender); }
void TForm_Main::Draw_ParaboloidExecute(QObject* Sender) { RunDrawDialog(Form_Paraboloid, Sender); }

// ---- Tapered wires ----
void TForm_Main::Draw_TaperLineExecute(QObject* Sender) { RunDrawDialog(Form_TaperLine, Sender); }
void TForm_Main::Draw_TaperArcExecute(QObject* Sender) { RunDrawDialog(Form_TaperArc, Sender); }
void TForm_Main::Draw_TaperCircleExecute(QObject* Sender)
{
    RunDrawDialog(Form_TaperCircle, Sender);
}
void TForm_Main::Draw_TaperHelixExecute(QObject* Sender) { RunDrawDialog(Form_TaperHelix, Sender); }
void TForm_Main::Draw_TaperQuadraticExecute(QObject* Sender)
{
    RunDrawDialog(Form_TaperQuadratic, Sender);
}
void TForm_Main::Draw_TaperArchSpiralExecute(QObject* Sender)
{
    RunDrawDialog(Form_TaperArchSpiral, Sender);
}
void TForm_Main::Draw_TaperLogSpiralExecute(QObject* Sender)
{
    RunDrawDialog(Form_TaperLogSpiral, Sender);
}

// ---- Tables ----

// The table of straight wires with their sources and loads. The window has
// no OK button; its close rebuilds the straight wires from the rows only
// when they differ from the model, and then writes the snapshot itself. A
// close without a change keeps the results and the stored factors.
void TForm_Main::Draw_TabularInputExecute(QObject* Sender)
{
    WipeSelectionBox(*this);
    if (Form_TabularInput == nullptr)
        return;
    Form_TabularInput->exec();
    if (Form_TabularInput->Changed())
        AfterWiresChanged(*this, Sender);
}

// The whole table of transmission lines. A change of the lines whose both
// ends lie on ports drops the results; lines change no wire, so the ground
// connections and the stored factors stay (the dialog clears NgfReady itself
// where a port meets a source with an internal impedance). The selection
// box stays in force.
void TForm_Main::Draw_TransLinesExecute(QObject* Sender)
{
    // Three fixed columns: the row number and the two port columns, which
    // show the state of each line end and cannot be edited.
    ShowTransLinesTable(false, Sender);
}

void TForm_Main::ShowTransLinesTable(bool segmentMode, QObject* Sender)
{
    if (Form_TransLines == nullptr)
        return;
    Form_TransLines->SetSegmentMode(segmentMode);
    Form_TransLines->StringGridT->SetFixedRows(2);
    LineSnapshot before;
    if (ModelTransLineList->ActiveCount > 0)
        SnapshotLines(*ModelTransLineList, before);
    // The table writes the undo snapshot itself, and only when its close
    // changes the lines or the port markers.
    if (Form_TransLines->exec() != mrOk)
        return;
    if (LinesChanged(*ModelTransLineList, before) != 0) {
        EnableUndo();
        UpdateResultsState(0);
        Resize1Click(Sender);
    } else if (Form_TransLines->Changed()) {
        // Only lines with a free end or stray port markers changed: the
        // results stand, but the change is undoable and must be saved.
        EnableUndo();
        AppSettings.ProjectModified = 1;
        Resize1Click(Sender);
    }
}
