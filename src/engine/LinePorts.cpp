// Transmission lines in the solution: the two-port admittances of a line, the
// port check before a currents run, the temporary terminations that turn
// current sources on ports into voltage-driven networks for the length of a
// run, and the snapshots that tell the line dialog whether anything changed.
#include "engine/LinePorts.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <stdexcept>

#include "engine/EngineSettings.h"
#include "engine/FeederTuner.h"
#include "model/CableTypes.h"
#include "model/Connections.h"
#include "model/Helpers.h"
#include "model/Linear.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"

namespace {

using Point3 = std::array<double, 3>;

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kHalfPi = std::numbers::pi / 2.0;
// mu0 eps0 (s^2/m^2): sqrt of it is 1/c.
constexpr double kLineMu0Eps0 = 1.1126500560535692e-17;
// ln 10 / 10: twice the dB-to-neper factor.
constexpr double kRlgcFactor = 0.230258509299405;

bool IsPortMarker(const WireLoad* load)
{
    return load != nullptr && load->Kind == LoadKind::PortMarker;
}

Point3 SegmentCentre(const Wire& w, std::uint16_t segment)
{
    double x = 0.0, y = 0.0, z = 0.0, dx = 0.0, dy = 0.0, dz = 0.0;
    w.PointTangentAt(w.SegmentCenter(segment), x, y, z, dx, dy, dz);
    return {x, y, z};
}

// The centre of the segment meets the point, by the wire's own radius.
bool SegmentMeets(const Wire& w, std::uint16_t segment, const Point3& p)
{
    return PointsCoincide(SegmentCentre(w, segment), w.EquivalentRadius, p, w.EquivalentRadius);
}

// Some port marker of the list meets the point.
bool AnyMarkerMeets(const WireList& wires, const Point3& p)
{
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next) {
        for (const WireLoad* l = w->Loads.get(); l != nullptr; l = l->Next.get()) {
            if (l->Kind == LoadKind::PortMarker && SegmentMeets(*w, l->Segment, p))
                return true;
        }
    }
    return false;
}

// The segment meets an end of a line whose port flag at that end is set.
bool MeetsFlaggedLineEnd(const Wire& w, std::uint16_t segment, const TransLineList& lines)
{
    const Point3 centre = SegmentCentre(w, segment);
    const double r = w.EquivalentRadius;
    for (const TransLine* l = lines.Head(); l != nullptr; l = l->Next) {
        if (l->End1OnPort != 0 && PointsCoincide(centre, r, l->End1, r))
            return true;
        if (l->End2OnPort != 0 && PointsCoincide(centre, r, l->End2, r))
            return true;
    }
    return false;
}

// The segment meets an end of an active line (a line with both ends on ports).
bool MeetsActiveLineEnd(const Wire& w, std::uint16_t segment, const TransLineList& lines)
{
    const Point3 centre = SegmentCentre(w, segment);
    const double r = w.EquivalentRadius;
    for (const TransLine* l = lines.Head(); l != nullptr; l = l->Next) {
        if (!l->IsActive())
            continue;
        if (PointsCoincide(centre, r, l->End1, r) || PointsCoincide(centre, r, l->End2, r))
            return true;
    }
    return false;
}

bool HasInternalImpedance(const WireSource& s) { return s.R != 0.0 || s.LCX != 0.0; }

// A line takes power through its attenuation and through the real parts of
// the admittances at its ends; a network given by its admittances through
// the real part of any of them (y11 = Y1, y12 = loss 2 + j loss 3, y22 = Y2).
// Power its ends take is power the structure's currents never see: such a
// model's radiated power must come from the far-field sphere.
bool LineIsLossy(const TransLine& l)
{
    const bool endConductance = l.Y1.real() != 0.0 || l.Y2.real() != 0.0;
    if (l.Z0 == 0.0)
        return endConductance || l.Loss[1] != 0.0;
    if (CableUsesRlgcModel(l.CableType))
        return endConductance || l.Loss[0] != 0.0 || l.Loss[1] != 0.0 || l.Loss[2] != 0.0;
    return endConductance || l.Loss[0] != 0.0 || l.Loss[2] != 0.0;
}

// Gives the sources saved by AddPortTerminations their internal impedances
// back and forgets them.
void RestorePortSourceImpedances(WireList& wires)
{
    std::vector<WireList::SavedSourceImpedance>& savedList = wires.SavedPortImpedances();
    for (const WireList::SavedSourceImpedance& saved : savedList) {
        for (Wire* w = wires.Head(); w != nullptr; w = w->Next) {
            if (w != saved.wire)
                continue;
            if (WireSource* s = w->FindSource(saved.segment)) {
                s->ImpedanceKind = saved.kind;
                s->R = saved.r;
                s->LCX = saved.lcx;
            }
            break;
        }
    }
    savedList.clear();
}

}  // namespace

// ---------------------------------------------------------------------------
// Two-port admittances
// ---------------------------------------------------------------------------

namespace {

// The propagation constant times the length and the characteristic
// admittance of a uniform line (Z0 not 0) at settings.RunFrequency, under
// the loss model of its cable type.
void LinePropagation(TransLine& line, const AppSettingsBlock& settings, complexd& gammaL,
                     complexd& yc)
{
    const double f = settings.RunFrequency;
    if (line.VelocityFactor == 0.0)
        line.VelocityFactor = 1e-16;
    const double beta = kTwoPi * f * std::sqrt(kLineMu0Eps0) / line.VelocityFactor;
    const double z0 = std::abs(line.Z0);

    if (!CableUsesRlgcModel(line.CableType)) {
        // Matched loss from two points of the attenuation curve, A(f) = a1 (f/f1)^m.
        const double att1 = line.Loss[0], f1 = line.Loss[1], att2 = line.Loss[2];
        // Equal reference frequencies are moved 1 Hz apart in the line itself.
        if (att1 != 0.0 && f1 != 0.0 && att2 != 0.0 && line.Loss[3] == f1)
            line.Loss[3] += 1.0;
        const double alpha = TwoPointAttenuation(att1, att2, f1, line.Loss[3], f);
        gammaL = complexd(alpha, beta) * line.Length;
        // Without loss the impedance is Z0 itself (also at f = 0, where beta is 0).
        const complexd zc = alpha == 0.0 ? complexd(z0, 0.0) : z0 * complexd(1.0, -alpha / beta);
        yc = 1.0 / zc;
    } else {
        // Series and shunt elements per metre from the loss coefficients.
        const double k0 = line.Loss[0], k1 = line.Loss[1], k2 = line.Loss[2];
        const double u = kRlgcFactor * z0;
        const complexd zs = complexd(0.0, beta * z0) +
                            std::sqrt(complexd(u * u * k0 * k0, 2.0 * u * u * k1 * k1 * f));
        const complexd ys = complexd(k2 * f * kRlgcFactor / z0, beta / z0);
        const complexd gamma = std::sqrt(zs * ys);
        yc = gamma / zs;
        gammaL = gamma * line.Length;
    }
}

}  // namespace

void ComputeAdmittances(TransLine& line, const AppSettingsBlock& settings)
{
    if (line.Z0 == 0.0) {
        // A network given directly by its admittances.
        line.Y11 = line.Y1;
        line.Y12 = complexd(line.Loss[1], line.Loss[2]);
        line.Y22 = line.Y2;
        return;
    }

    complexd gammaL, yc;
    LinePropagation(line, settings, gammaL, yc);

    complexd s = std::sinh(gammaL);
    if (s.real() == 0.0 && s.imag() == 0.0)
        s = complexd(1e-16, 1e-16);  // zero length
    const complexd ycs = yc / s;
    complexd y12 = -ycs;
    const complexd y11 = ycs * std::cosh(gammaL);
    if (line.Z0 < 0.0)
        y12 = -y12;
    line.Y12 = y12;
    line.Y22 = y11 + line.Y2;
    line.Y11 = y11 + line.Y1;
}

LineChain ComputeChain(TransLine& line, const AppSettingsBlock& settings)
{
    ComputeAdmittances(line, settings);
    LineChain chain;
    if (line.Z0 == 0.0) {
        chain.Admittance = true;
        return chain;
    }
    complexd gammaL;
    LinePropagation(line, settings, gammaL, chain.Yc);
    chain.Cosh = std::cosh(gammaL);
    chain.Sinh = std::sinh(gammaL);
    chain.Sign = line.Z0 < 0.0 ? -1.0 : 1.0;
    return chain;
}

// ---------------------------------------------------------------------------
// Port check
// ---------------------------------------------------------------------------

bool IsLinePort(const Wire& wire, std::uint16_t segment, const TransLineList& lines)
{
    return MeetsFlaggedLineEnd(wire, segment, lines);
}

void ValidateLinePorts(WireList& wires, TransLineList& lines, AppSettingsBlock& settings)
{
    const EngineSettingsScope scope(settings);
    std::vector<std::int32_t> snapshot;
    if (settings.IncidentWave == 0)
        SnapshotPortSources(wires, snapshot);

    // Line ends that no longer lie on a marker lose their port flag.
    for (TransLine* l = lines.Head(); l != nullptr; l = l->Next) {
        if (l->End1OnPort != 0 && !AnyMarkerMeets(wires, l->End1))
            l->End1OnPort = 0;
        if (l->End2OnPort != 0 && !AnyMarkerMeets(wires, l->End2))
            l->End2OnPort = 0;
    }

    // The markers' values are scratch of the coming run.
    for (Wire* w = wires.Head(); w != nullptr; w = w->Next) {
        for (WireLoad* l = w->Loads.get(); l != nullptr; l = l->Next.get()) {
            if (l->Kind != LoadKind::PortMarker)
                continue;
            l->R = 0.0;
            l->LCX = 0.0;
        }
    }

    std::uint16_t active = 0;
    std::uint8_t lossy = 0;
    for (const TransLine* l = lines.Head(); l != nullptr; l = l->Next) {
        if (!l->IsActive())
            continue;
        ++active;
        if (LineIsLossy(*l))
            lossy = 1;
    }
    lines.ActiveCount = active;
    lines.Lossy = lossy;

    // Markers that no flagged line end reaches are removed from the model.
    std::vector<std::uint16_t> orphans;
    for (Wire* w = wires.Head(); w != nullptr; w = w->Next) {
        orphans.clear();
        for (const WireLoad* l = w->Loads.get(); l != nullptr; l = l->Next.get()) {
            if (l->Kind == LoadKind::PortMarker && !MeetsFlaggedLineEnd(*w, l->Segment, lines))
                orphans.push_back(l->Segment);
        }
        for (const std::uint16_t segment : orphans)
            w->DeleteLoad(segment);
    }

    // A source with an internal impedance that gained or lost its port changes
    // the matrix diagonal: the stored factors no longer fit.
    if (!snapshot.empty() && PortSourcesChanged(wires, snapshot) != 0)
        settings.NgfReady = 0;
}

// ---------------------------------------------------------------------------
// Port terminations
// ---------------------------------------------------------------------------

namespace {

// A source that drives a port.
struct PortSource {
    Wire* wire;
    WireSource* source;
};

// The sources that drive a port, from the wires present now, in wire and
// source order: every current source on a marker, and every voltage source
// on a marker that meets an end of an active line (one on a marker that
// meets none stays an ordinary source with its impedance).
std::vector<PortSource> PortDrivers(WireList& wires, const TransLineList& lines)
{
    std::vector<PortSource> drivers;
    for (Wire* w = wires.Head(); w != nullptr; w = w->Next) {
        for (WireSource* s = w->Sources.get(); s != nullptr; s = s->Next.get()) {
            if (!IsPortMarker(w->FindLoad(s->Segment)))
                continue;
            if (s->Kind == SourceKind::Current || MeetsActiveLineEnd(*w, s->Segment, lines))
                drivers.push_back({w, s});
        }
    }
    return drivers;
}

// Saves the drivers' internal impedances in the list and sets them to 0.
void SaveDriverImpedances(WireList& wires, const std::vector<PortSource>& drivers)
{
    std::vector<WireList::SavedSourceImpedance>& saved = wires.SavedPortImpedances();
    for (const PortSource& p : drivers) {
        WireSource& s = *p.source;
        saved.push_back({p.wire, s.Segment, s.ImpedanceKind, s.R, s.LCX});
        s.ImpedanceKind = LoadKind::SeriesRL;
        s.R = 0.0;
        s.LCX = 0.0;
    }
}

}  // namespace

void TakePortSourceImpedances(WireList& wires, const TransLineList& lines,
                              const AppSettingsBlock& settings)
{
    wires.SavedPortImpedances().clear();
    if (lines.ActiveCount == 0 || settings.IncidentWave != 0)
        return;
    SaveDriverImpedances(wires, PortDrivers(wires, lines));
}

std::uint16_t AddPortTerminations(WireList& wires, TransLineList& lines,
                                  const AppSettingsBlock& settings)
{
    const EngineSettingsScope scope(settings);
    // Impedances saved by an earlier call that was never ended belong to no run.
    std::vector<WireList::SavedSourceImpedance>& saved = wires.SavedPortImpedances();
    saved.clear();
    if (lines.ActiveCount == 0 || settings.IncidentWave != 0)
        return 0;

    const std::vector<PortSource> drivers = PortDrivers(wires, lines);
    std::size_t currentSources = 0;
    for (const PortSource& p : drivers)
        if (p.source->Kind == SourceKind::Current)
            ++currentSources;

    // 100 wavelengths away, in steps of a thousandth of the shortest wavelength.
    const double f = settings.RunFrequency;
    const double far =
        100.0 / (f * std::sqrt(kEpsilon0 * settings.HostEpsR * kMu0 * settings.HostMuR));
    const double d = 0.001 * kTwoPi / settings.MaxWaveNumber;
    if (currentSources > 0 && !(std::isfinite(far) && far > 0.0 && std::isfinite(d) && d > 0.0)) {
        throw std::invalid_argument(
            "The port terminations need a positive frequency and wave number.");
    }

    SaveDriverImpedances(wires, drivers);

    std::vector<Wire*> addedWires;
    std::vector<TransLine*> addedLines;
    try {
        for (const PortSource& p : drivers) {
            const WireSource& s = *p.source;
            if (s.Kind != SourceKind::Current)
                continue;
            const double x = far + 2.0 * static_cast<double>(addedWires.size()) * d;

            auto termination = std::make_unique<Linear>(settings.ForegroundColor);
            termination->SetSectionAndMaterial(1, SectionKind::Circular, 0.05 * d, 0.0, 0.0, 1.0,
                                               1.0, 0.0);
            termination->SetByTwoPoints(x, x, x, x + d, x + d, x + d, true);
            auto drive = std::make_unique<WireSource>();
            drive->Kind = SourceKind::Voltage;
            drive->Amplitude = s.Amplitude;
            drive->Phase = s.Phase + kHalfPi;
            drive->ImpedanceKind = LoadKind::SeriesRL;
            termination->SetSource(std::move(drive), 0);
            auto marker = std::make_unique<WireLoad>();
            marker->Kind = LoadKind::PortMarker;
            termination->SetLoad(std::move(marker), 0);
            Wire* added = termination.get();
            wires.Append(std::move(termination));
            addedWires.push_back(added);

            const double c = x + 0.5 * d;
            auto line = std::make_unique<TransLine>();
            line->Set({c, c, c}, SegmentCentre(*p.wire, s.Segment), 1, 1, 0, 0.0, 1.0, 0.0, 0.0,
                      0.0, 1.0, 0.0, complexd(0.0, 0.0), complexd(0.0, 0.0));
            TransLine* addedLine = line.get();
            lines.Append(std::move(line));
            addedLines.push_back(addedLine);
        }
    } catch (...) {
        // A full list: take back what was added and give the sources back.
        for (TransLine* l : addedLines)
            lines.Delete(l);
        ConnectList scratch;
        ConnectList& junctions = wires.Connections() != nullptr ? *wires.Connections() : scratch;
        for (Wire* w : addedWires)
            wires.DeleteWire(w, junctions);
        RestorePortSourceImpedances(wires);
        throw;
    }
    return static_cast<std::uint16_t>(addedWires.size());
}

void RemovePortTerminations(WireList& wires, ConnectList& connections, TransLineList& lines,
                            std::uint16_t n, const AppSettingsBlock& settings)
{
    if (n > 0 && lines.ActiveCount != 0 && settings.IncidentWave == 0) {
        // The terminations are the last n lines and the wires past the first
        // total - n segments (one segment each).
        std::vector<TransLine*> addedLines;
        const std::size_t lineCount = lines.Count();
        std::size_t index = 0;
        for (TransLine* l = lines.Head(); l != nullptr; l = l->Next, ++index) {
            if (index + n >= lineCount)
                addedLines.push_back(l);
        }
        std::vector<Wire*> addedWires;
        const std::size_t keep = wires.Total() > n ? wires.Total() - n : 0;
        std::size_t segments = 0;
        for (Wire* w = wires.Head(); w != nullptr; w = w->Next) {
            if (segments >= keep)
                addedWires.push_back(w);
            segments += w->N;
        }

        // Each current source's port takes the class and index of its
        // termination's port, under which the run solved it.
        for (const TransLine* l : addedLines) {
            for (const Wire* t : addedWires) {
                const WireLoad* from = t->FindLoad(0);
                if (!IsPortMarker(from) || !SegmentMeets(*t, 0, l->End1))
                    continue;
                for (Wire* w = wires.Head(); w != nullptr; w = w->Next) {
                    for (const WireSource* s = w->Sources.get(); s != nullptr; s = s->Next.get()) {
                        if (s->Kind != SourceKind::Current ||
                            !SegmentMeets(*w, s->Segment, l->End2))
                            continue;
                        WireLoad* to = w->FindLoad(s->Segment);
                        if (!IsPortMarker(to))
                            continue;
                        to->R = from->R;
                        to->LCX = from->LCX;
                    }
                }
            }
        }

        for (TransLine* l : addedLines)
            lines.Delete(l);
        for (Wire* w : addedWires)
            wires.DeleteWire(w, connections);
    }
    RestorePortSourceImpedances(wires);
}

// ---------------------------------------------------------------------------
// Snapshots
// ---------------------------------------------------------------------------

void SnapshotPortSources(const WireList& wires, std::vector<std::int32_t>& snapshot)
{
    snapshot.clear();
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next) {
        for (const WireSource* s = w->Sources.get(); s != nullptr; s = s->Next.get()) {
            if (HasInternalImpedance(*s))
                snapshot.push_back(IsPortMarker(w->FindLoad(s->Segment)) ? 1 : 0);
        }
    }
}

int PortSourcesChanged(const WireList& wires, const std::vector<std::int32_t>& snapshot)
{
    std::size_t i = 0;
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next) {
        for (const WireSource* s = w->Sources.get(); s != nullptr; s = s->Next.get()) {
            if (!HasInternalImpedance(*s))
                continue;
            if (i >= snapshot.size())
                return 1;
            const std::int32_t now = IsPortMarker(w->FindLoad(s->Segment)) ? 1 : 0;
            if (snapshot[i] != now)
                return 1;
            ++i;
        }
    }
    return i == snapshot.size() ? 0 : 1;
}

void SnapshotLines(const TransLineList& lines, LineSnapshot& snapshot)
{
    snapshot.clear();
    for (const TransLine* l = lines.Head(); l != nullptr && snapshot.size() < lines.ActiveCount;
         l = l->Next) {
        if (!l->IsActive())
            continue;
        snapshot.push_back({static_cast<double>(l->CableType), l->Z0, l->VelocityFactor, l->Length,
                            l->Loss[0], l->Loss[1], l->Loss[2], l->Loss[3], l->Y1.real(),
                            l->Y1.imag(), l->Y2.real(), l->Y2.imag(), l->End1[0], l->End1[1],
                            l->End1[2], l->End2[0], l->End2[1], l->End2[2]});
    }
}

int LinesChanged(const TransLineList& lines, const LineSnapshot& snapshot)
{
    if (lines.ActiveCount != snapshot.size())
        return 1;
    if (snapshot.empty())
        return 0;
    constexpr double kTolerance = 1e-6;
    std::size_t row = 0;
    for (const TransLine* l = lines.Head(); l != nullptr; l = l->Next) {
        if (!l->IsActive())
            continue;
        if (row >= snapshot.size())
            return 1;
        const LineSnapshotRow& r = snapshot[row++];
        if (r[0] != static_cast<double>(l->CableType) || r[1] != l->Z0 ||
            r[2] != l->VelocityFactor || r[8] != l->Y1.real() || r[9] != l->Y1.imag() ||
            r[10] != l->Y2.real() || r[11] != l->Y2.imag()) {
            return 1;
        }
        if (!NearlyEqual(r[3], l->Length, kTolerance))
            return 1;
        for (std::size_t i = 0; i < 4; ++i) {
            if (!NearlyEqual(r[4 + i], l->Loss[i], kTolerance))
                return 1;
        }
        for (std::size_t i = 0; i < 3; ++i) {
            if (!NearlyEqual(r[12 + i], l->End1[i], kTolerance) ||
                !NearlyEqual(r[15 + i], l->End2[i], kTolerance))
                return 1;
        }
    }
    return row == snapshot.size() ? 0 : 1;
}
