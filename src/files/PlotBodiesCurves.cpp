// XY chart curve bodies: one curve of (x, y) points against position along a
// wire or against frequency, written as the curve records of
// files/PlotRecords.h (the XY chart viewer saves them with the same writers).
#include "files/PlotBodies.h"
#include "files/PlotBodiesInternal.h"
#include "files/PlotRecords.h"

#include "engine/LossTerms.h"
#include "engine/Reflection.h"
#include "files/ResultFiles.h"
#include "files/ResultTable.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

using namespace plotbodies;

namespace {

// The points of one curve, collected and then written as one curve record
// with the unit indices of the settings.
class CurvePoints {
public:
    // Both overloads fill x_, so one curve has to stay with one of them: Write counts the points
    // by x_ and then reads that many values from complex_ or from real_. Mixing them would leave
    // either list shorter than that count.
    void Add(double x, complexd y)
    {
        x_.push_back(x);
        complex_.push_back(y);
    }
    void Add(double x, double y)
    {
        x_.push_back(x);
        real_.push_back(y);
    }

    // The complex curve when complex points were added, else the real one.
    void Write(platform::BinaryWriter& out) const
    {
        const auto n = static_cast<std::uint16_t>(x_.size());
        const AppSettingsBlock& s = AppSettings;
        // A curve that received no point takes the real branch below, so a sweep with each of its
        // frequencies left out becomes a real record of zero points, even for a complex quantity.
        if (!complex_.empty()) {
            Matrix values;
            ResizeColumn(values, n);
            for (std::uint16_t i = 0; i < n; ++i)
                values.Set(complex_[i], i, 0);
            WriteComplexCurve(out, x_, values, s.FrequencyUnitIndex, s.LengthUnitIndex);
            return;
        }
        Matrixd values;
        ResizeColumn(values, n);
        for (std::uint16_t i = 0; i < n; ++i)
            values.Set(real_[i], i, 0);
        WriteRealCurve(out, x_, values, s.FrequencyUnitIndex, s.LengthUnitIndex);
    }

private:
    std::vector<double> x_;
    std::vector<complexd> complex_;
    std::vector<double> real_;
};

// Adds the point (f, quantity `subKind` of impedance z carrying current i,
// already multiplied by the input-power factor).
void AddCircuitQuantity(CurvePoints& points, double f, std::int32_t subKind, complexd z, complexd i)
{
    // The reflection figures follow from z and the reference impedance alone, so bringing the
    // current to a set input power does not change them.
    const Reflection reflection = ReflectionOf(z, AppSettings.RefImpedance);
    switch (subKind) {
    case CircuitQuantity::Impedance:
        points.Add(f, z);
        break;
    case CircuitQuantity::Current:
        points.Add(f, i);
        break;
    case CircuitQuantity::Voltage:
        points.Add(f, z * i);
        break;
    case CircuitQuantity::Power:
        // |i|^2 * z is the voltage z * i times the conjugate of i, without a factor of one half: i
        // = 2 and z = 50 + 10j give 200 + 40j.
        points.Add(f, std::norm(i) * z);
        break;
    case CircuitQuantity::Reflection:
        points.Add(f, reflection.gamma);
        break;
    case CircuitQuantity::Vswr:
        points.Add(f, reflection.vswr);
        break;
    case CircuitQuantity::S11:
        points.Add(f, reflection.s11);
        break;
    case CircuitQuantity::ReturnLoss:
        // The same figure as S11 with its sign turned, so -20 is drawn as 20.
        points.Add(f, -reflection.s11);
        break;
    case CircuitQuantity::TransmissionLoss:
        // A transmitted value of 0.5 gives about 3.01 dB and 1 gives 0 dB. The absolute value
        // keeps the logarithm defined for a negative one; exactly 0 gives plus infinity.
        points.Add(f, -10.0 * std::log10(std::abs(reflection.transmitted)));
        break;
    default:
        break;
    }
}

// Decides two things in WriteCircuitSweepPlot: whether the input-power factor is applied and
// whether the current columns of the list are read. The other quantities depend on the impedance
// alone.
bool UsesCurrent(std::int32_t subKind)
{
    return subKind == CircuitQuantity::Current || subKind == CircuitQuantity::Voltage ||
           subKind == CircuitQuantity::Power;
}

}  // namespace

// Writes the currents as they are handed in, without input-power scaling. CurrentWire must point
// to a wire of `wires`, because its first unknown and its segment count select the stretch of the
// vector that is drawn.
void WriteWireCurrentPlot(platform::BinaryWriter& out, const WireList& wires,
                          std::span<const complexd> currents, double frequency)
{
    const std::size_t offset = FirstUnknownOf(wires, CurrentWire);
    const Wire& wire = *CurrentWire;
    const std::uint16_t n = wire.N;
    // With a first unknown of 40 and 21 segments the vector needs at least 61 entries; a shorter
    // one belongs to another model or was not filled.
    if (currents.size() < offset + n)
        throw PlotDataError("The current vector does not hold the currents of the selected wire.");

    CurvePoints points;
    // The sum is carried from segment to segment, so the loop has to run in ascending order; each
    // pass measures just one further parameter interval of the wire.
    double s = 0.0;
    for (std::uint16_t i = 0; i < n; ++i) {
        // Arc length from the wire start to the centre of segment i.
        s += wire.LengthBetween(wire.T0 + i * wire.Step, wire.T0 + (i + 1) * wire.Step);
        points.Add(s, currents[offset + i]);
    }
    // The frequency goes ahead of the curve record, whose x values are positions here and could
    // not tell it.
    out.F64(frequency);
    points.Write(out);
}

// Reads one current record per frequency and keeps a single entry of it. The returned indices
// count positions in the frequency list, not points of the curve: with five frequencies and no
// factor at index 2, the curve has four points and the result holds 2.
LeftOutFrequencies WriteSegmentCurrentSweepPlot(platform::BinaryReader& currentFile,
                                                platform::BinaryWriter& out, WireList& wires,
                                                const ConnectList& connections,
                                                const GNDConnectList& contacts,
                                                const TransLineList& lines)
{
    std::size_t offset = 0;
    // Called for `offset`, which it sets to the first unknown of the wire; the wire it returns is
    // not needed here.
    SelectedSegmentWire(wires, offset);
    const std::size_t unknown = offset + CurrentSegment;
    const auto frequencies = PlotFrequencies();
    // Sized for the unknowns of the whole model, not just the wire, since a record is read whole
    // and the power factor is formed from the complete vector.
    std::vector<complexd> currents(ResultUnknownCount(wires, connections, contacts, lines));
    if (unknown >= currents.size())
        throw PlotDataError("The selected segment is not part of the model.");
    const bool scale = InputPowerScalingOn();

    CurvePoints points;
    LeftOutFrequencies leftOut;
    for (std::size_t i = 0; i < frequencies.size(); ++i) {
        const double f = frequencies[i];
        ReadCurrentsOrThrow(currentFile, static_cast<std::uint16_t>(i), currents);
        complexd current = currents[unknown];
        if (scale) {
            const std::optional<double> factor =
                ResolvedPowerFactor(wires, connections, contacts, lines, currents, f);
            if (!factor) {
                leftOut.push_back(i);
                continue;
            }
            // The factor is real and applies to the amplitude, so the phase of the current stays
            // as computed.
            current *= *factor;
        }
        points.Add(f, current);
    }
    points.Write(out);
    return leftOut;
}

// Gets impedance and current in one of two ways. An Input plot takes both from the rows of `list`
// and leaves the current file unread; a Source or Load plot computes the impedance of the element
// on the selected segment and reads the current from the file.
LeftOutFrequencies WriteCircuitSweepPlot(std::int32_t listKind, std::int32_t subKind,
                                         platform::BinaryReader& currentFile,
                                         platform::BinaryWriter& out, WireList& wires,
                                         const ConnectList& connections,
                                         const GNDConnectList& contacts, const TransLineList& lines,
                                         const ResultTable& list)
{
    if (listKind != CircuitListKind::Input && listKind != CircuitListKind::Source &&
        listKind != CircuitListKind::Load)
        throw PlotDataError("There is no circuit plot of list kind " + std::to_string(listKind) +
                            ".");
    if (subKind < CircuitQuantity::Impedance || subKind > CircuitQuantity::TransmissionLoss)
        throw PlotDataError("There is no circuit quantity " + std::to_string(subKind) + ".");

    const auto frequencies = PlotFrequencies();
    const bool fromList = listKind == CircuitListKind::Input;

    // Sources and loads: the element on the selected segment and its current.
    std::vector<complexd> currents;
    std::size_t unknown = 0;
    // For a source or load plot exactly one of these two is set once the checks below have passed;
    // the loop tells the kinds apart by `source` alone.
    const WireSource* source = nullptr;
    const WireLoad* load = nullptr;
    if (!fromList) {
        std::size_t offset = 0;
        Wire& wire = SelectedSegmentWire(wires, offset);
        unknown = offset + CurrentSegment;
        if (listKind == CircuitListKind::Source) {
            source = wire.FindSource(CurrentSegment);
            if (source == nullptr)
                throw PlotDataError("The selected segment carries no source.");
        } else {
            load = wire.FindLoad(CurrentSegment);
            if (load == nullptr)
                throw PlotDataError("The selected segment carries no load.");
        }
        currents.resize(ResultUnknownCount(wires, connections, contacts, lines));
        if (unknown >= currents.size())
            throw PlotDataError("The selected segment is not part of the model.");
    }
    const bool scaling = InputPowerScalingOn();
    // List values are used as they stand, so no factor is applied to them here. For impedance and
    // reflection quantities of a source or load the factor is not even asked for, and thus no
    // frequency is left out on its account.
    const bool scale = !fromList && UsesCurrent(subKind) && scaling;

    CurvePoints points;
    LeftOutFrequencies leftOut;
    for (std::size_t i = 0; i < frequencies.size(); ++i) {
        const double f = frequencies[i];
        complexd z;
        complexd current;
        if (fromList) {
            const int row = static_cast<int>(i);
            // The segment input list leaves the whole row empty where its
            // currents cannot be brought to the set input power.
            if (scaling && list.Value(2, row).isEmpty() && list.Value(3, row).isEmpty()) {
                // Both impedance cells have to be empty for this; a row with just one of them
                // empty still gives a point.
                leftOut.push_back(i);
                continue;
            }
            z = {list.ValueNumber(2, row), list.ValueNumber(3, row)};
            // The input-impedance list holds other values where the segment
            // input list shows the current; only the codes that use the
            // current read it.
            if (UsesCurrent(subKind))
                current = {list.ValueNumber(6, row), list.ValueNumber(7, row)};
        } else {
            // Read for impedance quantities too, so a current record that cannot be read stops the
            // plot whatever quantity is chosen.
            ReadCurrentsOrThrow(currentFile, static_cast<std::uint16_t>(i), currents);
            current = currents[unknown];
            if (source != nullptr) {
                z = LoadImpedance(source->ImpedanceKind, source->R, source->LCX, f);
                if (source->Kind == SourceKind::Current) {
                    // The current through the internal impedance.
                    const complexd is = source->Amplitude *
                                        complexd(std::cos(source->Phase), std::sin(source->Phase));
                    // The segment carries `current` and the rest of the source current flows
                    // inside: a source of 1 at phase 0 with 0.98 on the segment leaves 0.02. This
                    // must precede the scaling below, so that the factor covers the source
                    // amplitude as well as the segment current.
                    current = is - current;
                }
            } else {
                z = LoadImpedance(*load, f);
            }
            if (scale) {
                const std::optional<double> factor =
                    ResolvedPowerFactor(wires, connections, contacts, lines, currents, f);
                if (!factor) {
                    leftOut.push_back(i);
                    continue;
                }
                current *= *factor;
            }
        }
        AddCircuitQuantity(points, f, subKind, z, current);
    }
    // The quantity code leads the record, ahead of the points it describes.
    out.I32(subKind);
    points.Write(out);
    return leftOut;
}

LeftOutFrequencies WritePowerBudgetSweepPlot(std::int32_t subKind, platform::BinaryWriter& out,
                                             const ResultTable& list)
{
    // The quantity code picks the list column two places further on, so 0 to 19 read columns 2 to
    // 21.
    if (subKind < 0 || subKind > 19)
        throw PlotDataError("There is no power-budget quantity " + std::to_string(subKind) + ".");
    const auto frequencies = PlotFrequencies();
    // Efficiency is listed in percent, the direction of the maximum in degrees.
    double factor = 1.0;
    // The record holds a fraction and radians: a listed 85 percent becomes 0.85 and 90 degrees
    // become about 1.5708.
    if (subKind == 3)
        factor = 0.01;
    else if (subKind == 14 || subKind == 15)
        factor = kPi * (1.0 / 180.0);

    CurvePoints points;
    LeftOutFrequencies leftOut;
    for (std::size_t i = 0; i < frequencies.size(); ++i) {
        // A value the list leaves out ("---": formed from noise) is no point.
        if (list.Value(subKind + 2, static_cast<int>(i)).trimmed() == QLatin1String("---")) {
            leftOut.push_back(i);
            continue;
        }
        points.Add(frequencies[i], list.ValueNumber(subKind + 2, static_cast<int>(i)) * factor);
    }
    // Unlike the other sweeps, a curve without points is refused here. The test for an empty
    // frequency list is needed because zero left out of zero frequencies would otherwise count as
    // every value missing.
    if (!frequencies.empty() && leftOut.size() == frequencies.size())
        throw PlotDataError("The power budget shows no " +
                            list.Title(subKind + 2).trimmed().toStdString() +
                            " at any frequency; the notes of the run say why.");
    out.I32(subKind);
    points.Write(out);
    return leftOut;
}

void WriteScatteringSweepPlot(std::int32_t subKind, platform::BinaryReader& poyntingFile,
                              platform::BinaryWriter& out)
{
    if (subKind < 0 || subKind > 8)
        throw PlotDataError("There is no scattering quantity " + std::to_string(subKind) + ".");
    const auto frequencies = PlotFrequencies();

    const double r = AppSettings.FarFieldDistance;
    // Area of the sphere at the far-field distance; it turns a density there into a power or a
    // cross-section.
    const double sphere = kFourPi * (r * r);
    const double eta =
        std::sqrt(kMu0 * AppSettings.MediumMuR / (kEpsilon0 * AppSettings.MediumEpsR));
    const double e = AppSettings.IncidentEMajor;
    const double ea = AppSettings.IncidentEMajor * AppSettings.IncidentAxialRatio;
    // The incident wave is an ellipse with a major and a minor axis at right angles, so their
    // squares add: 1 and an axial ratio of 0.5 give 1.25.
    const double e0Squared = e * e + ea * ea;
    // Sphere area divided by the incident density e0Squared / eta, so that c times a scattered
    // density is a cross-section. Without an incident field c is 0, which makes the cross-sections
    // 0 instead of dividing by zero.
    const double c = e0Squared != 0.0 ? eta * sphere / e0Squared : 0.0;

    CurvePoints points;
    for (std::size_t i = 0; i < frequencies.size(); ++i) {
        const double f = frequencies[i];
        PowerRecord record;
        if (!ReadPowerRecord(poyntingFile, static_cast<std::uint16_t>(i), record))
            ThrowRecordMismatch("power", i);
        const double sigma = c * record.PeakDensity;
        // f squared times mu times epsilon is one over the wavelength squared in the medium. In
        // free space at 300 MHz the wavelength is close to 1 m, so 2 square metres come out near
        // 2.
        const double squareWavelengths =
            sigma * (f * f) * kMu0 * AppSettings.MediumMuR * kEpsilon0 * AppSettings.MediumEpsR;
        double value = 0.0;
        switch (subKind) {
        case 0:
            value = sigma;
            break;
        case 1:
            value = squareWavelengths;
            break;
        case 2:
            // Zero has no logarithm, so it is written as 0 instead of minus infinity. A
            // cross-section of 100 square wavelengths gives 20 dB.
            value = squareWavelengths != 0.0 ? 10.0 * std::log10(squareWavelengths) : 0.0;
            break;
        case 3:
            // Average density times sphere area is the total scattered power: at 100 m the area is
            // about 125664 square metres, so 1e-6 per square metre gives about 0.126.
            value = sphere * record.AverageDensity;
            break;
        case 4:
            value = record.StructureLoss;
            break;
        case 5:
            value = record.AverageDensity;
            break;
        case 6:
            value = record.PeakDensity;
            break;
        case 7:
            value = record.ThetaOfMax;
            break;
        default:
            value = record.PhiOfMax;
            break;
        }
        points.Add(f, value);
    }
    out.I32(subKind);
    points.Write(out);
}
