// Model builders of the solver benchmarks: they fill the global model
// containers (created and linked by the caller).
#pragma once

#include "engine/LinePorts.h"
#include "model/Connections.h"
#include "model/Linear.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace benchsupport {

using Point = std::array<double, 3>;

// A straight wire of n segments from s to e, appended to the model.
inline Wire* AddDipole(const Point& s, const Point& e, std::uint16_t n, double radius)
{
    auto w = std::make_unique<Linear>();
    w->SetSectionAndMaterial(n, SectionKind::Circular, radius, 0.0, 0.0, 1.0, 1.0, 0.0);
    w->SetByTwoPoints(s[0], s[1], s[2], e[0], e[1], e[2], true);
    Wire* p = w.get();
    ModelWireList->Append(std::move(w));
    return p;
}

// The centre of segment s (from 0) of a wire.
inline Point SegmentCentre(const Wire* w, std::uint16_t s)
{
    double x, y, z, dx, dy, dz;
    w->PointTangentAt(w->T0 + (s + 1.0) * w->Step, x, y, z, dx, dy, dz);
    return {x, y, z};
}

inline void AddVoltageSource(Wire* w, std::uint16_t segment)
{
    auto s = std::make_unique<WireSource>();
    s->Kind = SourceKind::Voltage;
    s->Amplitude = 1.0;
    s->ImpedanceKind = LoadKind::ResistanceReactance;
    w->SetSource(std::move(s), segment);
}

inline void AddPort(Wire* w, std::uint16_t segment)
{
    auto l = std::make_unique<WireLoad>();
    l->Kind = LoadKind::PortMarker;
    w->SetLoad(std::move(l), segment);
}

// A line of impedance z0 (negative: crossed) and velocity factor 0.95.
inline void AddLine(const Point& a, const Point& b, double z0, double length)
{
    auto line = std::make_unique<TransLine>();
    line->Set(a, b, 1, 1, 0, z0, 0.95, length, 0.0, 0.0, 0.0, 0.0, complexd{}, complexd{});
    ModelTransLineList->Append(std::move(line));
}

inline void ClearModel()
{
    ModelTransLineList->Clear();
    ModelGNDConnectList->Clear();
    ModelConnectList->Clear();
    ModelWireList->Clear();
}

// Log-periodic array for 14 to 30 MHz, tau 0.9, sigma 0.06, longest half
// length 5.6 m, 6 mm radius: 11 dipoles (the five longest of `longSegments`
// segments, the others of `shortSegments`) with a port at the centre,
// crossed 100-ohm lines between neighbours, fed at the shortest, and a
// 0.75 m stub of 100 ohm from the longest to a short wire behind it. The
// model is cleared first; the frequencies are the caller's.
inline void BuildLogPeriodic(std::uint16_t longSegments, std::uint16_t shortSegments)
{
    ClearModel();
    double half = 5.6;
    double x = 0.0;
    std::vector<Wire*> dipoles;
    for (int k = 0; k < 11; ++k) {
        const std::uint16_t n = k < 5 ? longSegments : shortSegments;
        Wire* w = AddDipole({x, -half, 0.0}, {x, half, 0.0}, n, 0.006);
        AddPort(w, static_cast<std::uint16_t>(n / 2));
        dipoles.push_back(w);
        const double next = half * 0.9;
        x += 4.0 * 0.06 * half;
        half = next;
    }
    const auto centre = [](const Wire* w) {
        return SegmentCentre(w, static_cast<std::uint16_t>(w->N / 2));
    };
    for (std::size_t k = 0; k + 1 < dipoles.size(); ++k) {
        const Point pa = centre(dipoles[k]);
        const Point pb = centre(dipoles[k + 1]);
        AddLine(pa, pb, -100.0, std::abs(pb[0] - pa[0]));
    }
    Wire* shortest = dipoles.back();
    AddVoltageSource(shortest, static_cast<std::uint16_t>(shortest->N / 2));
    Wire* stubEnd = AddDipole({-1.0, -0.2, 0.0}, {-1.0, 0.2, 0.0}, 3, 0.006);
    AddPort(stubEnd, 1);
    AddLine(centre(dipoles.front()), SegmentCentre(stubEnd, 1), 100.0, 0.75);
    ValidateLinePorts(*ModelWireList, *ModelTransLineList, AppSettings);
}

}  // namespace benchsupport
