// The Tools menu's wire checks: segment length, cross-section size and
// thin-wire ratio of each wire, wires below the ground plane, the spacing
// between wires, and the removal of wires entered twice.
#include "app/ModelLink.h"
#include "app/TForm_Main.h"
#include "app/ViewState.h"
#include "app/WorkspaceCommon.h"
#include "dialogs/shapes/TForm_Check.h"
#include "model/Connections.h"
#include "model/GroundEnds.h"
#include "model/ModelContainers.h"
#include "model/Wire.h"
#include "model/WireChecks.h"
#include "model/WireList.h"
#include "platform/Dialogs.h"
#include "settings/AppSettings.h"
#include "widgets/BusyCursor.h"

#include <QPlainTextEdit>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// Shows the check window with its tree opened, once the hourglass is gone.
void ShowCheckResults(std::optional<BusyCursor>& busy)
{
    Form_Check->TreeView_Check->expandAll();
    busy.reset();
    Form_Check->exec();
}

// The wires' colours in list order.
std::vector<platform::Color> WireColors()
{
    std::vector<platform::Color> colors;
    for (const Wire* w = ModelWireList->Head(); w != nullptr; w = w->Next)
        colors.push_back(w->Color);
    return colors;
}

// A check colours the wires it finds in warning or error; the colours are
// saved with the wires, so a check that changed one marks the project.
void MarkWhenRecoloured(const std::vector<platform::Color>& before)
{
    if (WireColors() != before)
        AppSettings.ProjectModified = 1;
}

// The wires numbered `numbers` (from 1, in list order, ascending) in the
// error colour.
void MarkWires(const std::vector<std::size_t>& numbers)
{
    std::size_t number = 1;
    auto next = numbers.begin();
    for (Wire* w = ModelWireList->Head(); w != nullptr && next != numbers.end();
         w = w->Next, ++number)
        if (number == *next) {
            w->Color = kCheckErrorColor;
            ++next;
        }
}

// The numbers (from 1, in list order) of the wires of the model that lie in
// the plane of a perfect ground; none over any other environment.
std::vector<std::size_t> WiresInPerfectGroundPlane()
{
    std::vector<std::size_t> numbers;
    if (AppSettings.EnvironmentKind != 1)
        return numbers;
    std::size_t number = 1;
    for (const Wire* w = ModelWireList->Head(); w != nullptr; w = w->Next, ++number)
        if (WireInGroundPlane(*w, AppSettings.GroundZ))
            numbers.push_back(number);
    return numbers;
}

// The words on the wires numbered `numbers` that lie in a perfect ground
// plane: the image of such a wire carries the opposite current in the same
// place, so the two cancel and the wire carries no radiating current. Empty
// without any.
QString InGroundPlaneText(const std::vector<std::size_t>& numbers)
{
    if (numbers.empty())
        return {};
    QStringList named;
    for (const std::size_t n : numbers)
        named << QString::number(n);
    const bool one = numbers.size() == 1;
    return QStringLiteral("%1 %2 %3 in the perfect ground plane at z = %4 m: a wire lying in a "
                          "perfect ground plane carries no radiating current (its image cancels "
                          "it), so the far field of %5 vanishes and no directivity, gain or "
                          "efficiency is formed from it. Raise %6 above the ground.")
        .arg(one ? QStringLiteral("Wire") : QStringLiteral("Wires"),
             named.join(QStringLiteral(", ")), one ? QStringLiteral("lies") : QStringLiteral("lie"),
             QString::number(AppSettings.GroundZ, 'g', 6),
             one ? QStringLiteral("its current") : QStringLiteral("their currents"),
             one ? QStringLiteral("the wire") : QStringLiteral("the wires"));
}

// The wires numbered `numbers` in the warning colour.
void MarkWarnings(const std::vector<std::size_t>& numbers)
{
    std::size_t number = 1;
    auto next = numbers.begin();
    for (Wire* w = ModelWireList->Head(); w != nullptr && next != numbers.end();
         w = w->Next, ++number)
        if (number == *next) {
            w->Color = kCheckWarningColor;
            ++next;
        }
}

}  // namespace

void TForm_Main::Tools_CheckIndividualWiresExecute(QObject*)
{
    std::optional<BusyCursor> busy(std::in_place);
    const std::vector<platform::Color> colors = WireColors();
    const IndividualCheckCounts counts = CheckIndividualWires(*ModelWireList);
    // A wire below the ground plane is in error whatever its other
    // criteria say: the model over the ground cannot be solved with it. The
    // box and the notes name it, as the Run that refuses it does.
    const AppSettingsBlock& s = AppSettings;
    std::vector<std::size_t> below;
    if (HasGroundPlane(s.EnvironmentKind))
        below = WiresBelowGround(*ModelWireList, s.GroundZ);
    const QString refusal = BelowGroundText(below, s.GroundZ);
    // A wire lying in a perfect ground plane is solved, but radiates
    // nothing: the check says so and marks it in warning.
    const std::vector<std::size_t> inPlane = WiresInPerfectGroundPlane();
    const QString inPlaneWords = InGroundPlaneText(inPlane);
    MarkWarnings(inPlane);
    MarkWires(below);
    MarkWhenRecoloured(colors);
    Form_Check->WriteIndividualChecks(counts);
    if (!refusal.isEmpty()) {
        AppendNotes(refusal);
        busy.reset();
        platform::ShowError(refusal);
    }
    if (!inPlaneWords.isEmpty()) {
        AppendNotes(inPlaneWords);
        busy.reset();
        platform::ShowWarning(inPlaneWords);
    }
    ShowCheckResults(busy);
    // The wires show their new colours.
    Resize1Click(this);
}

void TForm_Main::Tools_CheckWireSpacingExecute(QObject*)
{
    std::optional<BusyCursor> busy(std::in_place);
    const std::vector<platform::Color> colors = WireColors();
    QStringList coincident;
    SpacingCheckCounts counts = CheckWireSpacing(*ModelWireList, &coincident);
    // A wire touching another at one of its inner segment ends is not joined
    // there (junctions join wire ends): both are in warning. Coincident or
    // overlapping wires are in error by their distance already; the window
    // and the notes name each pair and each touch (the note comes from the
    // check's own search).
    const QStringList touches = MarkInnerJoinWarnings(*ModelWireList, counts);
    MarkWhenRecoloured(colors);
    Form_Check->WriteSpacingCheck(counts);
    Form_Check->ListSpacingFindings(coincident, touches);
    const QStringList notes = coincident + touches;
    if (!notes.isEmpty())
        AppendNotes(notes.join(QLatin1Char('\n')));
    ShowCheckResults(busy);
    Resize1Click(this);
}

void TForm_Main::Tools_DeleteDuplicateWiresExecute(QObject*)
{
    AppSettingsBlock& s = AppSettings;
    DuplicateCounts counts;
    {
        BusyCursor busy;
        if (HasDuplicateWires(*ModelWireList)) {
            // Deleting wires renumbers the unknowns: like every other change
            // of wires it is undoable and drops the results and the stored
            // factors, which belong to the model as it was.
            WriteUndoSnapshot();
            EnableUndo();
            ModelGNDConnectList->Clear();
            counts = DeleteDuplicateWires(*ModelWireList, *ModelConnectList);
            RebuildGroundContacts();
            CurrentWire = nullptr;
            CloseSegmentToolbar(*this);
            SelectionBoxActive = 0;
            UpdateSelectionMenus(0);
            UpdateResultsState(0);
            s.NgfReady = 0;
        } else {
            // Nothing to delete: the model, the selection and the results
            // stay as they are.
            counts.remaining = static_cast<std::uint16_t>(ModelWireList->WireCount());
        }
        platform::ShowInformation(QStringLiteral("Number of deleted wires: %1\nNumber of remaining "
                                                 "wires: %2")
                                      .arg(counts.deleted)
                                      .arg(counts.remaining));
    }
    Resize1Click(this);
}
