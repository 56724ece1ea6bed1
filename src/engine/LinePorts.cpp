// Transmission lines in the solution: the two-port admittances and the chain
// terms of a line, the port check before a currents run, the port sources'
// impedances during a run, and the snapshots that tell the line dialog
// whether anything changed.
#include "engine/LinePorts.h"

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

#include "engine/EngineSettings.h"
#include "engine/FeederTuner.h"
#include "model/CableTypes.h"
#include "model/Helpers.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"

namespace {

using Point3 = std::array<double, 3>;

constexpr double kTwoPi = 2.0 * std::numbers::pi;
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

// Gives the sources saved by TakePortSourceImpedances their internal
// impedances back and forgets them.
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

LineAdmittances ComputeAdmittances(TransLine& line, const AppSettingsBlock& settings)
{
    if (line.Z0 == 0.0) {
        // A network given directly by its admittances.
        return {line.Y1, complexd(line.Loss[1], line.Loss[2]), line.Y2};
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
    return {y11 + line.Y1, y12, y11 + line.Y2};
}

LineChain ComputeChain(TransLine& line, const AppSettingsBlock& settings)
{
    LineChain chain;
    if (line.Z0 == 0.0) {
        chain.Admittance = true;
        chain.Given = ComputeAdmittances(line, settings);
        return chain;
    }
    complexd gammaL;
    LinePropagation(line, settings, gammaL, chain.Yc);
    chain.Cosh = std::cosh(gammaL);
    chain.Sinh = std::sinh(gammaL);
    chain.Sign = line.Z0 < 0.0 ? -1.0 : 1.0;
    // The nearest whole number of half waves, taken off with pi in two
    // parts (the fused product leaves the difference exact where it is
    // small), so that the difference keeps its own digits.
    constexpr double kPiHigh = std::numbers::pi;
    constexpr double kPiLow = 1.2246467991473532e-16;
    const double m = std::nearbyint(gammaL.imag() / kPiHigh);
    chain.Reduced = complexd(gammaL.real(), std::fma(-m, kPiHigh, gammaL.imag()) - m * kPiLow);
    chain.Parity = std::fmod(std::abs(m), 2.0) == 0.0 ? 1.0 : -1.0;
    // gamma l is a product of a few rounded factors (the frequency, the
    // velocity factor, the length, the loss model's square roots).
    chain.Rounding = 8.0 * std::numeric_limits<double>::epsilon() * std::abs(gammaL);
    chain.Short = gammaL == complexd(0.0, 0.0);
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
// Port sources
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

void GivePortSourceImpedancesBack(WireList& wires) { RestorePortSourceImpedances(wires); }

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
