// Modify and Stack Wires of the Edit menu, with the three operations they
// run on one wire: the replacement of a wire through its own curve dialog,
// the Modify Wires options applied to a wire, and the stacking of a wire.
#include "app/EditCommon.h"
#include "app/ModelLink.h"
#include "app/ModifyStack.h"
#include "app/TForm_Main.h"
#include "app/ViewState.h"
#include "app/WorkspaceCommon.h"
#include "dialogs/curves/CurveCore.h"
#include "dialogs/curves/TForm_Arc.h"
#include "dialogs/curves/TForm_Archspiral.h"
#include "dialogs/curves/TForm_Circle.h"
#include "dialogs/curves/TForm_Helix.h"
#include "dialogs/curves/TForm_Line.h"
#include "dialogs/curves/TForm_Logspiral.h"
#include "dialogs/curves/TForm_Quadratic.h"
#include "dialogs/shapes/TForm_Modify.h"
#include "dialogs/shapes/TForm_Stack.h"
#include "model/Helpers.h"
#include "model/ModelContainers.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "model/WireTransforms.h"
#include "platform/Dialogs.h"
#include "settings/AppSettings.h"
#include "widgets/BusyCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// Kept as a double so that counts can be compared with the 16-bit limit before they are narrowed;
// the same limit serves one wire, the whole model and the elements of a stack.
constexpr double kMaxCount = std::numeric_limits<std::uint16_t>::max();

const QString kTooManySegments =
    QStringLiteral("The wires would take the model past 65535 segments; nothing has been changed.");
const QString kTooManyElements =
    QStringLiteral("A stack cannot have more than 65535 elements; nothing has been changed.");
const QString kTooManyJunctions = QStringLiteral(
    "The stack would take the model past 65535 junctions; nothing has been changed.");

// Detaches a record chain into a vector, in list order, without recursion.
template <class Record>
std::vector<std::unique_ptr<Record>> Detach(std::unique_ptr<Record>& head)
{
    // Each record gives up its Next before it is stored, so the vector holds single records and
    // the head is left null. That lets the caller relink them onto the very list they came from.
    std::vector<std::unique_ptr<Record>> records;
    while (head) {
        std::unique_ptr<Record> r = std::move(head);
        head = std::move(r->Next);
        records.push_back(std::move(r));
    }
    return records;
}

// Renumbers the records and links them at the tail of `to`: a record that
// lands on a segment already taken takes the earlier record's place.
template <class Record>
void RelinkRenumbered(std::vector<std::unique_ptr<Record>> records, std::unique_ptr<Record>& to,
                      std::uint16_t n, std::uint16_t newCount)
{
    std::vector<std::unique_ptr<Record>> kept;
    kept.reserve(records.size());
    // Maps each new segment to its record's place in `kept`, with -1 for a free segment. Segments
    // index this table directly, so newCount must not be zero.
    std::vector<std::int32_t> slotOf(newCount, -1);
    for (std::unique_ptr<Record>& r : records) {
        const std::uint16_t s = RenumberedSegment(r->Segment, n, newCount);
        r->Segment = s;
        // Shrinking a wire can put two records on one segment: from 10 segments to 5, old segments
        // 0 and 1 both become 0. The one later in the list wins, and the displaced record is
        // destroyed by the assignment.
        if (slotOf[s] >= 0) {
            kept[static_cast<std::size_t>(slotOf[s])] = std::move(r);
        } else {
            slotOf[s] = static_cast<std::int32_t>(kept.size());
            kept.push_back(std::move(r));
        }
    }
    // Walks to the null link at the end, so records already on `to` keep their place ahead of the
    // moved ones. An empty list simply leaves the link at the head.
    std::unique_ptr<Record>* link = &to;
    while (*link)
        link = &(*link)->Next;
    for (std::unique_ptr<Record>& r : kept) {
        *link = std::move(r);
        link = &(*link)->Next;
    }
}

// Shows `form` titled "Modify" and filled from `wire`; the wire its OK
// appended, or null.
template <class Form>
Wire* RunModifyDialog(Form* form, const Wire& wire)
{
    // A form that does not exist gives the same null as a cancelled dialog, so the caller needs
    // one test for both and leaves the old wire alone.
    if (!form)
        return nullptr;
    form->setWindowTitle(QStringLiteral("Modify"));
    form->FillFromWire(wire);
    if (form->exec() != mrOk)
        return nullptr;
    return form->AppendedWire();
}

// Picks the dialog by the kind of the wire, since each curve has its own parameters. A kind
// without a case yields null, and ModifyWireByKind then changes nothing.
Wire* RunModifyDialogOfKind(const Wire& wire)
{
    switch (wire.Kind) {
    case WireKind::Linear:
        return RunModifyDialog(Form_Line, wire);
    case WireKind::ArcCurve:
        return RunModifyDialog(Form_Arc, wire);
    case WireKind::Circle:
        return RunModifyDialog(Form_Circle, wire);
    case WireKind::Helix:
        return RunModifyDialog(Form_Helix, wire);
    case WireKind::Quadratic:
        return RunModifyDialog(Form_Quadratic, wire);
    case WireKind::Archspiral:
        return RunModifyDialog(Form_Archspiral, wire);
    case WireKind::Logspiral:
        return RunModifyDialog(Form_Logspiral, wire);
    default:
        return nullptr;
    }
}

// The step between two elements of a stack, metres.
std::array<double, 3> StackStep(const StackOptions& o)
{
    // Spherical direction times spacing, with theta measured from the z axis and phi in the xy
    // plane from x. A spacing of 0.5 with theta 90 and phi 0 degrees gives about (0.5, 0, 0).
    const double st = std::sin(o.theta);
    return {o.spacing * (st * std::cos(o.phi)), o.spacing * (st * std::sin(o.phi)),
            o.spacing * std::cos(o.theta)};
}

// The shifts, in steps, of the farthest elements of a stack from the wire
// as it is: every other element lies between them.
std::vector<double> StackExtremes(const StackOptions& o)
{
    // The element count includes the wire itself, so a one-sided stack reaches n - 1 steps.
    // Centred, 5 elements reach 2 steps either way, and 4 elements reach 1.5. These values must
    // follow the placement in StackWires if that changes.
    const double n = o.elements;
    if (o.elements <= 1)
        return {};
    switch (o.position) {
    case 1:
        return {n - 1.0};
    case 2:
        return {-(n - 1.0)};
    case 0:
        if (o.elements % 2 != 0)
            return {(n - 1.0) / 2.0, -(n - 1.0) / 2.0};
        // The wire itself moves half a step back before its copies.
        return {-0.5, n / 2.0 - 0.5, -(n / 2.0 - 1.0) - 0.5};
    default:
        return {};
    }
}

// The segments a stack appends for one wire.
double StackSegments(const Wire& wire, const StackOptions& options)
{
    // The original is one of the elements, so only the others add segments: a wire of 10 segments
    // in a stack of 4 adds 30. Working in double keeps the product from wrapping.
    return static_cast<double>(wire.N) * (static_cast<double>(options.elements) - 1.0);
}

}  // namespace

// ---- Options ----

ModifyWireOptions ReadModifyOptions(const TForm_Modify& f)
{
    // Radii and coating thickness are typed in the user's radius unit; dividing by this factor
    // brings them to the unit the wire stores.
    const double radiusFactor = AppSettings.RadiusUnitFactor;
    ModifyWireOptions o;
    // If both count boxes are ticked, the count per wire wins and the count per wavelength is not
    // read.
    if (f.CheckBox_SegsWire->isChecked()) {
        o.count = ModifyWireOptions::Count::PerWire;
        o.segmentsPerWire = EditNumber(f.Edit_SegsWire);
    } else if (f.CheckBox_SegsWL->isChecked()) {
        o.count = ModifyWireOptions::Count::PerWavelength;
        o.segmentsPerWavelength = EditNumber(f.Edit_SegsWL);
    }
    // Optional fields are filled only for ticked boxes. One left empty makes ApplyModifyToWire
    // keep the wire's own value, so a single set of options can serve wires that differ.
    if (f.CheckBox_Section->isChecked()) {
        ModifyWireOptions::Section section;
        section.kind = f.ComboBox_Section->currentIndex();
        section.a = EditNumber(f.Edit_r1) / radiusFactor;
        section.b = EditNumber(f.Edit_r2) / radiusFactor;
        o.section = section;
    }
    if (f.CheckBox_res->isChecked())
        o.resistivity = EditNumber(f.Edit_res);
    if (f.CheckBox_Permittivity->isChecked())
        o.permittivity = EditNumber(f.Edit_eps);
    if (f.CheckBox_Permeability->isChecked())
        o.permeability = EditNumber(f.Edit_mu);
    if (f.CheckBox_Thickness->isChecked())
        o.coatingThickness = EditNumber(f.Edit_Thickness) / radiusFactor;
    o.deleteSources = f.CheckBox_DeleteSources->isChecked();
    o.deleteLoads = f.CheckBox_DeleteLoads->isChecked();
    return o;
}

std::optional<std::uint16_t> ModifiedSegmentCount(const Wire& wire,
                                                  const ModifyWireOptions& options)
{
    // With k as the wave number 2 pi / wavelength, length * k / (2 pi) is the wire's length in
    // wavelengths, which both counting rules below build on.
    const double k = AppSettings.MaxWaveNumber;
    double n = wire.N;
    switch (options.count) {
    case ModifyWireOptions::Count::Keep:
        return wire.N;
    case ModifyWireOptions::Count::PerWire:
        // The entry is cut to a whole number, so 2.9 means 2, and anything that cuts to 0 asks for
        // an automatic count of ten segments per wavelength. A length of 1 with k = 2 pi then
        // gives 10.
        n = std::trunc(options.segmentsPerWire);
        if (n == 0.0)
            n = std::ceil(wire.LengthBetween(wire.T0, wire.T1) * 5.0 * k / std::numbers::pi);
        break;
    case ModifyWireOptions::Count::PerWavelength:
        // The factor 0.5 turns k / pi into 1 / wavelength: 20 segments per wavelength on a length
        // of 1.5 with k = 2 pi give 30. Rounding up keeps the density at or above the one asked
        // for.
        n = std::ceil(wire.LengthBetween(wire.T0, wire.T1) * (options.segmentsPerWavelength * 0.5) *
                      k / std::numbers::pi);
        break;
    }
    // Also refuses a count that did not come out a number.
    if (!(n <= kMaxCount))
        return std::nullopt;
    // A wire keeps at least one segment, also one too short for the rule.
    if (n < 1.0)
        n = 1.0;
    return static_cast<std::uint16_t>(n);
}

std::uint16_t RenumberedSegment(std::uint16_t s, std::uint16_t n, std::uint16_t newCount)
{
    // Scales the position (s + 1) / (n + 1) along the wire to the new count. From 3 segments to 7,
    // segments 0, 1 and 2 give 1.75, 3.5 and 5.25, hence 1, 3 and 5, so the middle stays the
    // middle. With equal counts a valid index maps to itself. The narrowing to float can lift a
    // quotient just below a whole number onto it when counts are large.
    const float q = static_cast<float>(static_cast<double>(newCount) * (s + 1.0) / (n + 1.0));
    const double r = std::floor(static_cast<double>(q));
    if (r < 0.0)
        return 0;
    // An index at or past the old count would land beyond the new last segment: s = n gives
    // exactly newCount. It is held at the last segment instead.
    if (newCount > 0 && r > newCount - 1.0)
        return static_cast<std::uint16_t>(newCount - 1);
    return static_cast<std::uint16_t>(r);
}

void MoveRecordsRenumbered(Wire& from, Wire& to, std::uint16_t n, std::uint16_t newCount)
{
    // Without segments there is nothing to attach records to, and the slot table would be empty;
    // the records stay on `from`.
    if (newCount == 0)
        return;
    // The source list is emptied before the target list is walked, which is what allows `from` and
    // `to` to be the same wire, as in ApplyModifyToWire.
    RelinkRenumbered(Detach(from.Sources), to.Sources, n, newCount);
    RelinkRenumbered(Detach(from.Loads), to.Loads, n, newCount);
}

std::optional<StackOptions> ReadStackOptions(const TForm_Stack& f)
{
    StackOptions o;
    o.theta = EditNumber(f.Edit_theta) * kRadiansPerDegree;
    o.phi = EditNumber(f.Edit_phi) * kRadiansPerDegree;
    o.spacing = EditNumber(f.Edit_StackDistance) / AppSettings.LengthUnitFactor;
    // A fractional number of elements is rounded up, so 2.2 makes 3. The negated comparison below
    // also refuses a value that is not a number.
    const double n = std::ceil(EditNumber(f.Edit_StackNumber));
    if (!(n <= kMaxCount))
        return std::nullopt;
    // Negative values are caught before the cast, because converting a negative whole number from
    // double to an unsigned type is undefined.
    o.elements = n < 0.0 ? std::uint16_t{0} : static_cast<std::uint16_t>(n);
    o.position = f.RadioGroup_StackPosition->ItemIndex();
    return o;
}

// ---- Modify ----

void TForm_Main::Edit_ModifyExecute(QObject* Sender)
{
    if (!OnWorkspacePage(*this))
        return;
    // Without a selection box the command concerns one selected wire, which is edited through its
    // own curve dialog rather than the shared options.
    if (!SelectionBoxActive) {
        ModifyWireByKind(Sender);
        return;
    }
    if (!Form_Modify || Form_Modify->exec() != mrOk)
        return;

    // Every field and every new count before the snapshot: a refusal leaves
    // the model, the snapshot and the box as they were.
    const ModifyWireOptions options = ReadModifyOptions(*Form_Modify);
    std::vector<Wire*> wires;
    std::vector<std::uint16_t> counts;
    {
        BusyCursor busy;
        wires = WiresInEditBox();
    }
    // Starts from the present total and adds each wire's difference, since counts that fit singly
    // may not fit together: at 65000, a wire going from 100 to 700 segments gives 65600 and is
    // refused.
    double total = ModelWireList->Total();
    bool fits = true;
    for (Wire* w : wires) {
        const std::optional<std::uint16_t> n = ModifiedSegmentCount(*w, options);
        if (!n) {
            fits = false;
            break;
        }
        counts.push_back(*n);
        total += static_cast<double>(*n) - w->N;
    }
    if (!fits || total > kMaxCount) {
        platform::ShowError(kTooManySegments);
        return;
    }

    EditUndoSteps(*this);
    if (EndOnEmptyModel(*this))
        return;
    {
        BusyCursor busy;
        for (Wire* w : wires) {
            // ApplyModifyToWire works on CurrentWire, so it must be set for each wire first.
            CurrentWire = w;
            ApplyModifyToWire(options);
        }
    }
    // Attributes only: no end point moved, so the junctions stand.
    CloseEditCommand(*this, false);
}

void TForm_Main::ModifyWireByKind(QObject*)
{
    Wire* old = SelectedModelWire();
    if (!old)
        return;
    const std::uint16_t oldCount = old->N;
    Wire* replacement = RunModifyDialogOfKind(*old);
    if (!replacement)
        return;
    // The dialog wrote the snapshot right before it appended the new wire.
    EnableUndo();
    // Sources and loads are owned by the old wire, so they must move across before it is deleted.
    // The old count is needed because their segment numbers still refer to it.
    MoveRecordsRenumbered(*old, *replacement, oldCount, replacement->N);
    // DeleteCurrentWire removes whatever CurrentWire points to, and that must be the old wire, not
    // the appended replacement.
    CurrentWire = old;
    ModelWireList->DeleteCurrentWire(*ModelConnectList);
    CloseEditCommand(*this, false);
}

// Applies the options to CurrentWire: the total is adjusted first, then unwanted records go, the
// rest are renumbered, and section, material and step are set last. Existing values stand in for
// options that are not set.
void TForm_Main::ApplyModifyToWire(const ModifyWireOptions& options)
{
    Wire* w = CurrentWire;
    if (!w)
        return;
    // The old count is saved because the records are still numbered by it.
    const std::uint16_t n = w->N;
    const std::optional<std::uint16_t> counted = ModifiedSegmentCount(*w, options);
    if (!counted)
        throw std::length_error("The model has more wire segments than can be numbered");
    const std::uint16_t newCount = *counted;
    // Checked before anything changes: the total stays the sum of the counts.
    ModelWireList->ExchangeSegmentCount(n, newCount);

    std::int32_t section = w->Section;
    double a = w->A;
    double b = w->B;
    if (options.section) {
        section = options.section->kind;
        a = options.section->a;
        b = options.section->b;
    }
    const double resistivity = options.resistivity.value_or(w->Resistivity);
    const double permittivity = options.permittivity.value_or(w->CoatingPermittivity);
    const double permeability = options.permeability.value_or(w->CoatingPermeability);
    const double thickness = options.coatingThickness.value_or(w->CoatingThickness);

    // Deletes by the head's segment until the list is empty; the head is read afresh each time
    // because the deletion frees it.
    if (options.deleteSources)
        while (w->Sources)
            w->DeleteSource(w->Sources->Segment);
    // Segments are collected first, as DeleteLoad changes the list that the loop would be walking.
    if (options.deleteLoads) {
        // Transmission-line port markers stay.
        std::vector<std::uint16_t> segments;
        for (const WireLoad* l = w->Loads.get(); l; l = l->Next.get())
            if (l->Kind != LoadKind::PortMarker)
                segments.push_back(l->Segment);
        for (std::uint16_t s : segments)
            w->DeleteLoad(s);
    }
    // Comes after the deletions, so a record that was to be removed cannot land on the segment of
    // a surviving one and displace it.
    if (options.count != ModifyWireOptions::Count::Keep && newCount != n)
        MoveRecordsRenumbered(*w, *w, n, newCount);

    w->SetSectionAndMaterial(newCount, section, a, b, resistivity, permittivity, permeability,
                             thickness);
    // A closed wire divides its parameter range into as many intervals as segments, an open one
    // into one more. Over a range of 0 to 1 with 4 segments the step is 0.25 closed and 0.2 open.
    // It must be renewed whenever the count changes.
    w->Step = w->IsClosed() ? (w->T1 - w->T0) / newCount : (w->T1 - w->T0) / (newCount + 1.0);

    // Tests the value the wire now has, so the warning also appears for a wire that was already
    // above the limit and kept its resistivity.
    if (w->Resistivity > 1e-5)
        platform::ShowWarning(CurveMessage::HighResistivity);
}

// ---- Stack ----

void TForm_Main::Edit_StackExecute(QObject*)
{
    if (!OnWorkspacePage(*this))
        return;
    Wire* const selected = SelectionBoxActive ? nullptr : SelectedModelWire();
    if (!SelectionBoxActive && !selected)
        return;
    if (!Form_Stack || Form_Stack->exec() != mrOk)
        return;

    // Every field and the list's room before the snapshot.
    const std::optional<StackOptions> options = ReadStackOptions(*Form_Stack);
    if (!options) {
        platform::ShowError(kTooManyElements);
        return;
    }
    std::vector<Wire*> wires;
    if (SelectionBoxActive) {
        BusyCursor busy;
        // Only the wires that were there before: the copies go to the tail.
        wires = WiresInEditBox(ModelWireList->WireCount());
    } else {
        wires.push_back(selected);
    }
    double total = ModelWireList->Total();
    // Adds up the copies of all wires before any is made, so a stack that would not fit is refused
    // as a whole.
    for (const Wire* w : wires)
        total += StackSegments(*w, *options);
    if (total > kMaxCount) {
        platform::ShowError(kTooManySegments);
        return;
    }
    {
        BusyCursor busy;
        const std::array<double, 3> v = StackStep(*options);
        for (const double k : StackExtremes(*options)) {
            if (!TransformStaysFinite(wires,
                                      [&v, k] { MoveCurrentWire(k * v[0], k * v[1], k * v[2]); })) {
                ShowNotFiniteRefusal();
                return;
            }
        }
    }

    EditUndoSteps(*this);
    if (EndOnEmptyModel(*this))
        return;
    // Marks the tail of the list before stacking; everything behind it is a copy and can be
    // removed on failure.
    Wire* const lastBefore = ModelWireList->Last();
    // Counts wires whose stacking has begun, including the one that fails. It is raised before
    // StackWires because an even centred stack shifts the wire before making its first copy.
    std::size_t started = 0;
    // The stack is taken back as a whole: the copies go, the wires of an
    // even centred stack move back.
    const auto takeBack = [&] {
        while (ModelWireList->Last() != lastBefore) {
            CurrentWire = ModelWireList->Last();
            ModelWireList->DeleteCurrentWire(*ModelConnectList);
        }
        // Only this layout moves the originals, by minus half a step, so half a step forward
        // undoes it. Wires not yet started were never shifted and are left out.
        if (options->position == 0 && options->elements % 2 == 0) {
            const std::array<double, 3> v = StackStep(*options);
            for (std::size_t i = 0; i < started; ++i) {
                CurrentWire = wires[i];
                MoveCurrentWire(v[0] / 2.0, v[1] / 2.0, v[2] / 2.0);
            }
        }
    };
    bool junctionsFull = false;
    bool notFinite = false;
    {
        BusyCursor busy;
        try {
            for (Wire* w : wires) {
                CurrentWire = w;
                ++started;
                StackWires(*options);
            }
        } catch (const std::length_error&) {
            // The junction list is full.
            junctionsFull = true;
            takeBack();
        } catch (const WireGeometryError&) {
            // Not expected after the check above.
            notFinite = true;
            takeBack();
        }
    }
    // Runs after a take-back too, so the command is closed either way, and the error is shown only
    // once the model is back in order.
    CloseEditCommand(*this, true);
    if (junctionsFull)
        platform::ShowError(kTooManyJunctions);
    if (notFinite)
        ShowNotFiniteRefusal();
}

void TForm_Main::StackWires(const StackOptions& o)
{
    if (!CurrentWire)
        return;
    const int n = o.elements;
    const std::array<double, 3> v = StackStep(o);
    // Shifts are multiples of the step counted from CurrentWire, so it has to remain the original
    // throughout the copying, not the latest copy.
    const auto copy = [&v](double k) {
        CopyCurrentWire(*ModelWireList, k * v[0], k * v[1], k * v[2]);
    };
    switch (o.position) {
    case 1:
        for (int i = 1; i <= n - 1; ++i)
            copy(i);
        break;
    case 2:
        for (int i = 1; i <= n - 1; ++i)
            copy(-i);
        break;
    case 0:
        if (n % 2 != 0) {
            // An odd stack keeps the wire in the middle: 5 elements give copies at 1, -1, 2 and -2
            // steps.
            for (int i = 1; i <= (n - 1) / 2; ++i) {
                copy(i);
                copy(-i);
            }
        } else {
            // An even stack has no middle element, so the wire first steps back by half. With 4
            // elements it sits at -0.5, and copies at 1, 2 and -1 steps from there land at 0.5,
            // 1.5 and -1.5, centred on the old place. Moving it after the copies would leave the
            // spacing uneven.
            MoveCurrentWire(-v[0] / 2.0, -v[1] / 2.0, -v[2] / 2.0);
            for (int i = 1; i <= n / 2; ++i)
                copy(i);
            for (int i = 1; i <= n / 2 - 1; ++i)
                copy(-i);
        }
        break;
    default:
        break;
    }
}
