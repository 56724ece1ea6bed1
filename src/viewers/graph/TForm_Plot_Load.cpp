// Loading a plot file into the viewer's values and holders, and writing them
// back as a plot body.
#include "viewers/graph/TForm_Plot.h"

#include "files/FileTag.h"
#include "files/GainLeftOut.h"
#include "model/Helpers.h"
#include "viewers/graph/GraphRecords.h"
#include "viewers/graph/PlotComposer.h"
#include "viewers/graph/PlotState.h"

#include <cmath>
#include <optional>
#include <utility>

namespace {

// Everything one plot file holds, read before any of it is taken over.
struct PlotFileContents {
    // The kind decides which optional below is filled: each file that ReadPlotFile accepts fills
    // exactly one of them, and LoadPlotData dereferences it by the same kind. A new kind has to be
    // added to both.
    std::int32_t kind = 0;
    std::int32_t subKind = 0;
    // Stays 0 except for kind 0, whose frequency stands in front of its curve. The cut and line
    // records carry their own frequency.
    double frequency = 0.0;
    std::optional<ComplexCurveRecord> complexCurve;
    std::optional<RealCurveRecord> realCurve;
    std::optional<PatternCutRecord> cut;
    std::optional<NearFieldLineRecord> line;
    std::optional<FarFieldSweepRecord> farSweep;
    std::optional<NearFieldSweepRecord> nearSweep;
};

// These two ranges decide how the curve of a kind 2 file is stored, for reading and for writing.
// With the titles below, subkind 4 (reflection coefficient) is complex and subkind 5 (VSWR) is
// real.
bool IsComplexCircuit(std::int32_t subKind) { return subKind >= 0 && subKind <= 4; }
bool IsRealCircuit(std::int32_t subKind) { return subKind >= 5 && subKind <= 8; }

// Works on a local PlotFileContents and leaves the viewer's state alone, so a throw at any point
// here costs the plot on display nothing. The steps are header, body by kind, checks, then the
// test for the end of the file.
PlotFileContents ReadPlotFile(platform::BinaryReader& in)
{
    const std::optional<PlotFileHeader> header = ReadPlotHeader(in);
    if (!header)
        throw PlotRecordError("The file is shorter than a plot header.");
    PlotFileContents c;
    c.kind = header->PlotKind;
    switch (c.kind) {
    case 0:
        c.frequency = in.F64();
        c.complexCurve = ReadComplexCurve(in);
        break;
    case 1:
        c.complexCurve = ReadComplexCurve(in);
        break;
    case 2:
        // The subkind comes before the curve because it settles the format: 0 to 4 is followed by
        // complex values, 5 to 8 by real ones. With another value the layout of the rest is
        // unknown, so the file is refused.
        c.subKind = in.I32();
        if (IsComplexCircuit(c.subKind))
            c.complexCurve = ReadComplexCurve(in);
        else if (IsRealCircuit(c.subKind))
            c.realCurve = ReadRealCurve(in);
        else
            throw PlotRecordError("The circuit curve names no known quantity.");
        break;
    case 3:
    case 4:
        // Unlike kind 2, the subkind does not choose a format here and is not checked. An unlisted
        // one still loads; SweepTitle later finds no title for it.
        c.subKind = in.I32();
        c.complexCurve = ReadComplexCurve(in);
        break;
    case 5:
    case 7:
        // As for kinds 3 and 4, an unlisted subkind is let through, because the curve is real
        // whatever its value.
        c.subKind = in.I32();
        c.realCurve = ReadRealCurve(in);
        break;
    case 6:
        c.farSweep = ReadFarFieldSweep(in);
        break;
    case 8:
    case 9:
        c.cut = ReadPatternCut(in);
        // An incident-field cut's amplitude is never left out.
        if (c.kind == 9)
            RequirePositiveInputPower(c.cut->InputPower);
        // The gain and directivity views of a radiation cut divide by the
        // input power, the radiated power (the input power less the structure
        // loss, in free space and over a perfect ground) or the average
        // density: a cut with nothing radiated, no average density, or a gain
        // or directivity that is no finite number leaves them nothing to draw.
        RequireShowablePowerFigures({c.cut->Distance, c.cut->PeakDensity, c.cut->AverageDensity,
                                     c.cut->InputPower, c.cut->StructureLoss, c.cut->GroundType,
                                     PatternCutPeakOverWholeSphere(c.cut->FarFieldOption)},
                                    c.kind == 8);
        break;
    // Negative kinds and those above 21 end up here too and fall through both ranges to the throw.
    // That is what lets LoadPlotData rely on a kind from 0 to 21.
    default:
        if (c.kind >= 10 && c.kind <= 15)
            c.line = ReadNearFieldLine(in);
        else if (c.kind >= 16 && c.kind <= 21)
            c.nearSweep = ReadNearFieldSweep(in);
        else
            // Random bytes or a plot of another viewer: nothing to show.
            throw PlotRecordError("The file holds no plot of a kind this viewer shows.");
        break;
    }
    // This frequency is read outside the curve record, so it gets its own checks here. The span
    // makes a one-element list of it for a check that takes several frequencies.
    if (c.kind == 0) {
        RequireFinite({c.frequency});
        RequirePositiveFrequencies(std::span<const double>(&c.frequency, 1));
    }
    // The body ends the file: bytes behind it mean a count that the file
    // does not agree with.
    RequirePlotEnd(in);
    return c;
}

// The row is the kind less 2 and the column is the subkind, so kind 3 with subkind 0 gives
// "Internal Impedance vs. Frequency". Rows 1 and 2 list four quantities; the null entries mean
// "not listed" to SweepTitle's caller.
const char* const kCircuitTitles[3][9] = {
    {"Input Impedance vs. Frequency", "Current vs. Frequency", "Voltage vs. Frequency",
     "Power vs. Frequency", "Reflection Coefficient vs. Frequency", "VSWR vs. Frequency",
     "S11 vs. Frequency", "Return Loss vs. Frequency", "Transmission Loss vs. Frequency"},
    {"Internal Impedance vs. Frequency", "Current vs. Frequency", "Voltage vs. Frequency",
     "Power vs. Frequency", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"Load Impedance vs. Frequency", "Current vs. Frequency", "Voltage vs. Frequency",
     "Power vs. Frequency", nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Indexed by the subkind of kind 5, so the order is part of the file format: subkind 6 is "Peak
// Gain vs. Frequency". Inserting a title in the middle would mislabel existing files.
const char* const kPowerBudgetTitles[20] = {
    "Input Power vs. Frequency",
    "Radiated Power vs. Frequency",
    "Structure Loss vs. Frequency",
    "Efficiency vs. Frequency",
    "Peak Directivity vs. Frequency",
    "Peak Directivity [dBi] vs. Frequency",
    "Peak Gain vs. Frequency",
    "Peak Gain [dBi] vs. Frequency",
    "Average EIRP vs. Frequency",
    "Average EIRP [dBW] vs. Frequency",
    "Peak EIRP vs. Frequency",
    "Peak EIRP [dBW] vs. Frequency",
    "Average Power Density vs. Frequency",
    "Peak Power Density vs. Frequency",
    "Theta (Max. Power Density) vs. Frequency",
    "Phi (Max. Power Density) vs. Frequency",
    "Horizontal Front-to-Rear Ratio vs. Frequency",
    "Horizontal Front-to-Back Ratio vs. Frequency",
    "Vertical Front-to-Rear Ratio vs. Frequency",
    "Vertical Front-to-Back Ratio vs. Frequency",
};

// Indexed by the subkind of kind 7. Subkinds 0 to 2 share one title, and subkind 3 is the radiated
// power.
const char* const kScatteringTitles[9] = {
    "Radar Cross Section vs. Frequency",      "Radar Cross Section vs. Frequency",
    "Radar Cross Section vs. Frequency",      "Radiated Power vs. Frequency",
    "Structure Loss vs. Frequency",           "Average Power Density vs. Frequency",
    "Peak Power Density vs. Frequency",       "Theta (Max. Power Density) vs. Frequency",
    "Phi (Max. Power Density) vs. Frequency",
};

// The title of a frequency curve of kinds 2-5 and 7 with a listed subkind,
// or nothing when the subkind is not listed for the kind.
const char* SweepTitle(std::int32_t kind, std::int32_t subKind)
{
    // The subkind comes unchecked from the file for kinds 3, 4, 5 and 7. This test and the upper
    // limits below keep it inside the tables before it is used as an index.
    if (subKind < 0)
        return nullptr;
    if (kind >= 2 && kind <= 4)
        return subKind < 9 ? kCircuitTitles[kind - 2][subKind] : nullptr;
    if (kind == 5)
        return subKind < 20 ? kPowerBudgetTitles[subKind] : nullptr;
    if (kind == 7)
        return subKind < 9 ? kScatteringTitles[subKind] : nullptr;
    return nullptr;
}

// Moves the arrays out of the record, which must not be read for them afterwards. The units are
// copied to the shared state here, so a caller that derives XUnitIndex from them has to call this
// first.
void TakeComplexCurve(ComplexCurveRecord& r)
{
    XValues = std::move(r.XValues);
    *ComplexValues = std::move(r.Values);
    PlotFrequencyUnit = r.FrequencyUnit;
    PlotLengthUnit = r.LengthUnit;
}

// The real counterpart of TakeComplexCurve. It fills RealValues and leaves ComplexValues as it
// was, so the kind and subkind tell which of the two belongs to the plot.
void TakeRealCurve(RealCurveRecord& r)
{
    XValues = std::move(r.XValues);
    *RealValues = std::move(r.Values);
    PlotFrequencyUnit = r.FrequencyUnit;
    PlotLengthUnit = r.LengthUnit;
}

// Takes the square root of permeability over permittivity, from PlotMuR and PlotEpsR, so both must
// be set before the call. With PlotMuR at 1, a PlotEpsR of 4 gives half the impedance of a
// PlotEpsR of 1.
void DeriveWaveImpedance()
{
    PlotWaveImpedance =
        std::sqrt((PlotMuR * FreeSpacePermeability) / (PlotEpsR * FreeSpacePermittivity));
}

// Swaps a holder into a record for the time of a write and back afterwards.
template <typename T>
class Lend {
public:
    // Swapping hands the arrays over without copying them. While a Lend lives, the owner holds
    // what the record held before, so the viewer's values must not be used in that time.
    Lend(T& owner, T& borrower) : owner_(owner), borrower_(borrower)
    {
        std::swap(owner_, borrower_);
    }
    // Runs on every way out of the scope, also when the write throws, so the viewer gets its
    // arrays back. The record has to outlive the Lend, which is why the writers declare it first.
    ~Lend() { std::swap(owner_, borrower_); }
    // A copy would swap once more in its own destructor and so undo the return of the arrays.
    Lend(const Lend&) = delete;
    Lend& operator=(const Lend&) = delete;

private:
    T& owner_;
    T& borrower_;
};

}  // namespace

// Reads and checks the whole file first, then moves it into the shared plot state, sets the menus,
// the first view, the x unit and, for frequency curves, the title, and draws last. A failed read
// throws before PlotKind or anything else has changed.
void TForm_Plot::LoadPlotData(platform::BinaryReader& in)
{
    PlotFileContents c = ReadPlotFile(in);

    // The whole file was read: take it over.
    PlotKind = c.kind;
    const std::int32_t kind = c.kind;
    if (kind >= 0 && kind <= 21) {
        std::optional<std::uint32_t> group;
        // Kinds 2 to 5 and 7 get these three together, after the switch and only if SweepTitle
        // knows the subkind. The other kinds set view and x unit inside their case.
        bool defaults = false;  // view, x unit and title of a listed subkind
        std::int32_t firstView = 0;
        switch (kind) {
        case 0:
        case 1:
            PlotSubKind = 0;
            // A kind 1 file stores no single frequency, so the previous value stays in place.
            PlotFrequency = kind == 0 ? c.frequency : PlotFrequency;
            TakeComplexCurve(*c.complexCurve);
            group = PlotMenuGroup::ComplexCurve;
            PlotView = 0;
            if (kind == 0) {
                // Kind 0 runs along a length, kind 1 over frequency, so the x unit comes from a
                // different field in each. Both fields have just been set by TakeComplexCurve.
                XUnitIndex = static_cast<std::uint8_t>(PlotLengthUnit);
                static const char* const kUnits[] = {"Hz", "KHz", "MHz", "GHz"};
                static const double kScale[] = {1.0, 0.001, 1e-6, 1e-9};
                // The range test guards the two table lookups. A frequency of 300000000 with unit
                // 2 is scaled by 1e-6 and titled "Current Distribution at 300 MHz"; a unit outside
                // 0 to 3 gives an empty title.
                if (PlotFrequencyUnit >= 0 && PlotFrequencyUnit <= 3)
                    Chart1->SetTitle(QStringLiteral("Current Distribution at ") +
                                     FormatG(PlotFrequency * kScale[PlotFrequencyUnit]) +
                                     QLatin1Char(' ') + QLatin1String(kUnits[PlotFrequencyUnit]));
                else
                    Chart1->SetTitle(QString());
            } else {
                XUnitIndex = static_cast<std::uint8_t>(PlotFrequencyUnit);
                Chart1->SetTitle(QStringLiteral("Current vs. Frequency"));
            }
            break;
        case 2:
        case 3:
        case 4:
            PlotSubKind = c.subKind;
            // Kinds 3 and 4 take the complex branch in all cases. Kind 2 takes the real one for
            // subkinds 5 to 8, as ReadPlotFile decided.
            if (c.complexCurve) {
                TakeComplexCurve(*c.complexCurve);
                group = PlotMenuGroup::ComplexCurve;
            } else if (c.realCurve) {
                TakeRealCurve(*c.realCurve);
                group = PlotMenuGroup::RealCurve;
            }
            defaults = c.complexCurve || c.realCurve;
            // Subkind 0 is the impedance in all three circuit tables and opens in view 2; the
            // other quantities open in view 0.
            firstView = c.subKind == 0 ? 2 : 0;
            break;
        case 5:
        case 7:
            PlotSubKind = c.subKind;
            TakeRealCurve(*c.realCurve);
            group = PlotMenuGroup::RealCurve;
            defaults = true;
            break;
        case 6: {
            FarFieldSweepRecord& r = *c.farSweep;
            PlotSubKind = 0;
            PlotEpsR = r.EpsR;
            PlotMuR = r.MuR;
            PlotDistance = r.Distance;
            PlotPhi = r.Phi;
            PlotTheta = r.Theta;
            XValues = std::move(r.XValues);
            *EphiValues = std::move(r.EphiValues);
            *EthetaValues = std::move(r.EthetaValues);
            PlotFrequencyUnit = r.FrequencyUnit;
            PlotLengthUnit = r.LengthUnit;
            group = PlotMenuGroup::FarFieldSweep;
            PlotView = 0;
            XUnitIndex = static_cast<std::uint8_t>(PlotFrequencyUnit);
            // Needs the PlotEpsR and PlotMuR assigned above. The impedance is not stored in the
            // file, so it is derived anew on each load of a field plot.
            DeriveWaveImpedance();
            break;
        }
        case 8:
        case 9: {
            PatternCutRecord& r = *c.cut;
            PlotSubKind = 0;
            PlotFrequency = r.Frequency;
            PlotEpsR = r.EpsR;
            PlotMuR = r.MuR;
            PlotDistance = r.Distance;
            PlotCutFlag = r.CutFlag;
            PlotFixedAngle = r.FixedAngle;
            PlotAngleStart = r.AngleStart;
            PlotAngleStep = r.AngleStep;
            *EphiValues = std::move(r.EphiValues);
            *EthetaValues = std::move(r.EthetaValues);
            PlotPeakDensity = r.PeakDensity;
            PlotAverageDensity = r.AverageDensity;
            PlotInputPower = r.InputPower;
            PlotStructureLoss = r.StructureLoss;
            PlotFrequencyUnit = r.FrequencyUnit;
            PlotLengthUnit = r.LengthUnit;
            PlotFarFieldOption = r.FarFieldOption;
            PlotGroundType = r.GroundType;
            PlotSlabType = r.SlabType;
            // Kinds 8 and 9 share one record layout and all the assignments here; they differ in
            // the menus they get.
            group = kind == 8 ? PlotMenuGroup::RadiationCut : PlotMenuGroup::ScatteringCut;
            PlotView = 5;
            XUnitIndex = 0;
            DeriveWaveImpedance();
            // The sphere's area, 4 pi r squared, at the distance of the cut: a distance of 2 gives
            // about 50.27. It follows PlotDistance, so it has to be recomputed if that changes.
            PlotSphereArea = 12.566370614359172 * PlotDistance * PlotDistance;
            break;
        }
        default:
            if (kind <= 15) {
                NearFieldLineRecord& r = *c.line;
                PlotSubKind = 0;
                PlotFrequency = r.Frequency;
                PlotEpsR = r.EpsR;
                PlotMuR = r.MuR;
                LineAxis = r.LineAxis;
                PlotCoordinate1 = r.Coordinate1;
                PlotCoordinate2 = r.Coordinate2;
                PlotLineStart = r.LineStart;
                PlotLineStep = r.LineStep;
                PlotLineStop = r.LineStop;
                *FieldComponent1 = std::move(r.Component1);
                *FieldComponent2 = std::move(r.Component2);
                *FieldComponent3 = std::move(r.Component3);
                PlotFrequencyUnit = r.FrequencyUnit;
                PlotLengthUnit = r.LengthUnit;
                // Even kinds hold the electric field and odd ones the magnetic field: 10, 12 and
                // 14 get the E menus, 11, 13 and 15 the H menus.
                group = kind % 2 == 0 ? PlotMenuGroup::NearELine : PlotMenuGroup::NearHLine;
                PlotView = 0;
                // The x axis is the varying coordinate: a length or an angle.
                const bool cartesian = kind <= 11;
                const bool cylindrical = kind == 12 || kind == 13;
                // Kinds 10 and 11 run along a length on each axis. Kinds 12 and 13 do so on axes 0
                // and 1, kinds 14 and 15 on axis 1 only. So kind 12 with LineAxis 2, or kind 14
                // with LineAxis 0, runs over an angle and gets unit index 0.
                const bool alongLength = cartesian ||
                                         (cylindrical && (LineAxis == 0 || LineAxis == 1)) ||
                                         (!cylindrical && LineAxis == 1);
                XUnitIndex = alongLength ? static_cast<std::uint8_t>(PlotLengthUnit) : 0;
            } else {
                NearFieldSweepRecord& r = *c.nearSweep;
                PlotSubKind = 0;
                PlotEpsR = r.EpsR;
                PlotMuR = r.MuR;
                PlotCoordinate1 = r.Coordinate1;
                PlotCoordinate2 = r.Coordinate2;
                PlotCoordinate3 = r.Coordinate3;
                XValues = std::move(r.XValues);
                *FieldComponent1 = std::move(r.Component1);
                *FieldComponent2 = std::move(r.Component2);
                *FieldComponent3 = std::move(r.Component3);
                PlotFrequencyUnit = r.FrequencyUnit;
                PlotLengthUnit = r.LengthUnit;
                // The same even and odd split as for the lines: 16, 18 and 20 are E sweeps, 17, 19
                // and 21 are H sweeps.
                group = kind % 2 == 0 ? PlotMenuGroup::NearESweep : PlotMenuGroup::NearHSweep;
                PlotView = 0;
                XUnitIndex = static_cast<std::uint8_t>(PlotFrequencyUnit);
            }
            DeriveWaveImpedance();
            break;
        }
        if (group)
            SetPlotMenus(*group);
        if (defaults) {
            // A subkind without a title, such as 4 for kind 3, leaves the view, the x unit and the
            // chart title as they were. The curve itself is still taken over and drawn.
            if (const char* title = SweepTitle(kind, PlotSubKind)) {
                PlotView = firstView;
                XUnitIndex = static_cast<std::uint8_t>(PlotFrequencyUnit);
                Chart1->SetTitle(QString::fromLatin1(title));
            }
        }
    }
    // Comes last because the values, view, unit and derived figures of the new plot must all be in
    // place before it is drawn.
    DrawPlot();
}

// Writes the fields in the order in which ReadPlotFile reads them behind the header; the header
// itself is not written here. Any change to the layout has to be made on both sides.
void TForm_Plot::WritePlotBody(platform::BinaryWriter& out)
{
    switch (PlotKind) {
    case 0:
        out.F64(PlotFrequency);
        WriteComplexCurve(out, XValues, *ComplexValues, PlotFrequencyUnit, PlotLengthUnit);
        return;
    case 1:
        WriteComplexCurve(out, XValues, *ComplexValues, PlotFrequencyUnit, PlotLengthUnit);
        return;
    case 2:
    case 3:
    case 4:
        out.I32(PlotSubKind);
        // Must make the same choice as the reader, which picks the format from the subkind just
        // written. Real values written under subkinds 0 to 4 would be read back as a complex
        // curve.
        if (PlotKind == 2 && IsRealCircuit(PlotSubKind))
            WriteRealCurve(out, XValues, *RealValues, PlotFrequencyUnit, PlotLengthUnit);
        else
            WriteComplexCurve(out, XValues, *ComplexValues, PlotFrequencyUnit, PlotLengthUnit);
        return;
    case 5:
    case 7:
        out.I32(PlotSubKind);
        WriteRealCurve(out, XValues, *RealValues, PlotFrequencyUnit, PlotLengthUnit);
        return;
    case 6: {
        FarFieldSweepRecord r;
        r.EpsR = PlotEpsR;
        r.MuR = PlotMuR;
        r.Distance = PlotDistance;
        r.Phi = PlotPhi;
        r.Theta = PlotTheta;
        r.FrequencyUnit = PlotFrequencyUnit;
        r.LengthUnit = PlotLengthUnit;
        // The Lends are declared after the record, so they are destroyed before it and swap the
        // arrays back while it still exists.
        Lend x(XValues, r.XValues);
        Lend ephi(*EphiValues, r.EphiValues);
        Lend etheta(*EthetaValues, r.EthetaValues);
        WriteFarFieldSweep(out, r);
        return;
    }
    case 8:
    case 9: {
        // PlotWaveImpedance and PlotSphereArea are left out of the record, since LoadPlotData
        // derives them from the fields that are stored.
        PatternCutRecord r;
        r.Frequency = PlotFrequency;
        r.EpsR = PlotEpsR;
        r.MuR = PlotMuR;
        r.Distance = PlotDistance;
        r.CutFlag = PlotCutFlag;
        r.FixedAngle = PlotFixedAngle;
        r.AngleStart = PlotAngleStart;
        r.AngleStep = PlotAngleStep;
        r.PeakDensity = PlotPeakDensity;
        r.AverageDensity = PlotAverageDensity;
        r.InputPower = PlotInputPower;
        r.StructureLoss = PlotStructureLoss;
        r.FrequencyUnit = PlotFrequencyUnit;
        r.LengthUnit = PlotLengthUnit;
        r.FarFieldOption = PlotFarFieldOption;
        r.GroundType = PlotGroundType;
        r.SlabType = PlotSlabType;
        Lend ephi(*EphiValues, r.EphiValues);
        Lend etheta(*EthetaValues, r.EthetaValues);
        WritePatternCut(out, r);
        return;
    }
    default:
        break;
    }
    // A kind outside 0 to 21 matches neither the switch nor the two ranges, and nothing is
    // written.
    if (PlotKind >= 10 && PlotKind <= 15) {
        NearFieldLineRecord r;
        r.Frequency = PlotFrequency;
        r.EpsR = PlotEpsR;
        r.MuR = PlotMuR;
        r.LineAxis = LineAxis;
        r.Coordinate1 = PlotCoordinate1;
        r.Coordinate2 = PlotCoordinate2;
        r.LineStart = PlotLineStart;
        r.LineStep = PlotLineStep;
        // A line describes its positions by start, step and stop, so XValues is not lent here as
        // it is for the sweep below.
        r.LineStop = PlotLineStop;
        r.FrequencyUnit = PlotFrequencyUnit;
        r.LengthUnit = PlotLengthUnit;
        Lend c1(*FieldComponent1, r.Component1);
        Lend c2(*FieldComponent2, r.Component2);
        Lend c3(*FieldComponent3, r.Component3);
        WriteNearFieldLine(out, r);
    } else if (PlotKind >= 16 && PlotKind <= 21) {
        NearFieldSweepRecord r;
        r.EpsR = PlotEpsR;
        r.MuR = PlotMuR;
        r.Coordinate1 = PlotCoordinate1;
        r.Coordinate2 = PlotCoordinate2;
        r.Coordinate3 = PlotCoordinate3;
        r.FrequencyUnit = PlotFrequencyUnit;
        r.LengthUnit = PlotLengthUnit;
        Lend x(XValues, r.XValues);
        Lend c1(*FieldComponent1, r.Component1);
        Lend c2(*FieldComponent2, r.Component2);
        Lend c3(*FieldComponent3, r.Component3);
        WriteNearFieldSweep(out, r);
    }
}
