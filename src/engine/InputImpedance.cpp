/*
 * Derives what each source sees from a solved current vector: its current first, then its internal
 * impedance and voltage, and from these the input impedance. SourceDriveOf does the work for one
 * source, and the list functions walk the wires while keeping a running offset to each wire's
 * first unknown. The Evaluate variants also write the voltage back into the model, whereas
 * SourceDrives leaves it untouched.
 */
#include "engine/InputImpedance.h"

#include <cmath>
#include <numbers>

#include "model/Wire.h"
#include "model/WireList.h"

// LCX is read as an inductance, a capacitance or a plain reactance, depending on the kind. At 1
// MHz, 1e-6 as SeriesRL gives about +6.28 ohm, and 1e-9 as SeriesRC about -159 ohm.
complexd SourceInternalImpedance(const WireSource& source, double frequency)
{
    switch (source.ImpedanceKind) {
    case LoadKind::SeriesRL:
        return {source.R, (2.0 * std::numbers::pi) * frequency * source.LCX};
    case LoadKind::SeriesRC:
        return {source.R, -0.5 / (std::numbers::pi * frequency * source.LCX)};
    default:
        return {source.R, source.LCX};
    }
}

complexd SourceCurrent(const Wire& wire, const WireSource& source, std::size_t firstUnknown,
                       std::uint16_t firstPortUnknown, const complexd* currents)
{
    const WireLoad* marker = wire.FindLoad(source.Segment);
    // The marker value is compared exactly, so any other port marker falls through to the
    // segment's own basis current.
    if (marker != nullptr && marker->Kind == LoadKind::PortMarker && marker->LCX == 2.0)
        return currents[firstPortUnknown + static_cast<std::size_t>(std::trunc(marker->R))];
    return currents[firstUnknown + source.Segment];
}

SourceDrive SourceDriveOf(const Wire& wire, const WireSource& source, std::size_t firstUnknown,
                          std::uint16_t firstPortUnknown, const complexd* currents,
                          double frequency)
{
    SourceDrive d;
    const WireLoad* marker = wire.FindLoad(source.Segment);
    d.onPort = marker != nullptr && marker->Kind == LoadKind::PortMarker;
    d.portSource = d.onPort && marker->LCX == 2.0;
    d.current = SourceCurrent(wire, source, firstUnknown, firstPortUnknown, currents);
    // A source on a driven port was solved without its internal impedance:
    // the run sets it to 0 for its length and gives it back afterwards.
    d.impedance = d.portSource ? complexd(0.0, 0.0) : SourceInternalImpedance(source, frequency);
    // Phase is in radians.
    const complexd drive =
        source.Amplitude * complexd(std::cos(source.Phase), std::sin(source.Phase));
    if (source.Kind == SourceKind::Voltage) {
        d.voltage = drive;
    } else if (!d.portSource) {
        d.voltage = d.impedance * drive;
    } else {
        // The impedance is 0 here, so V is -j I^2 / Is. With I = 2j and Is = 1, V is 4j and the
        // input impedance 2 ohm.
        d.voltage = d.current * (d.impedance - complexd(0.0, 1.0) * d.current / drive);
    }
    // A current source counts as a port source only for its current and voltage.
    d.portSource = d.portSource && source.Kind == SourceKind::Current;
    // Exact test that avoids dividing by zero; InputImpedanceErrors recognises the marker value
    // and skips such a source.
    if (d.current == complexd(0.0, 0.0)) {
        d.input = complexd(kZeroCurrentImpedance, 0.0);
    } else {
        // V is the voltage behind Zs, so Zs is taken off again: 10 V, 0.1 A and 50 ohm leave 50
        // ohm.
        d.input = d.voltage / d.current - d.impedance;
    }
    return d;
}

SourceDrive EvaluateSource(const Wire& wire, WireSource& source, std::size_t firstUnknown,
                           std::uint16_t firstPortUnknown, const complexd* currents,
                           double frequency)
{
    const SourceDrive d =
        SourceDriveOf(wire, source, firstUnknown, firstPortUnknown, currents, frequency);
    source.Excitation = d.voltage;
    return d;
}

std::vector<SourceDrive> SourceDrives(const WireList& wires, std::uint16_t firstPortUnknown,
                                      const complexd* currents, double frequency)
{
    std::vector<SourceDrive> drives;
    std::size_t offset = 0;
    // The offset grows by N even for wires without sources. After a wire with N = 5, segment 2 of
    // the next wire is unknown 7, so the list must keep the order in which the unknowns were
    // numbered.
    for (const Wire* w = wires.Head(); w != nullptr; offset += w->N, w = w->Next)
        for (const WireSource* s = w->Sources.get(); s != nullptr; s = s->Next.get())
            drives.push_back(SourceDriveOf(*w, *s, offset, firstPortUnknown, currents, frequency));
    return drives;
}

std::vector<SourceDrive> EvaluateSources(WireList& wires, std::uint16_t firstPortUnknown,
                                         const complexd* currents, double frequency)
{
    std::vector<SourceDrive> drives;
    std::size_t offset = 0;
    for (Wire* w = wires.Head(); w != nullptr; offset += w->N, w = w->Next)
        for (WireSource* s = w->Sources.get(); s != nullptr; s = s->Next.get())
            drives.push_back(EvaluateSource(*w, *s, offset, firstPortUnknown, currents, frequency));
    return drives;
}

void InputImpedances(WireList& wires, std::uint16_t firstPortUnknown, const complexd* currents,
                     double frequency, complexd* out)
{
    // Nothing limits n, so the caller must size out for every source in the model.
    std::size_t n = 0;
    for (const SourceDrive& d : EvaluateSources(wires, firstPortUnknown, currents, frequency))
        out[n++] = d.input;
}
