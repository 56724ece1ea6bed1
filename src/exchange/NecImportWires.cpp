// NEC card reader: the geometry cards ("GW", "GH", "GA", "GM", "GS"), what the
// pending source, load, insulation and line tables do to each wire made, and
// the transmission lines created at the end of an import.
#include "exchange/NecReader.h"

#include "model/ArcCurve.h"
#include "model/Circle.h"
#include "model/Connections.h"
#include "model/Helix.h"
#include "model/Helpers.h"
#include "model/Linear.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "model/WireTransforms.h"
#include "settings/AppSettings.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>

namespace nec {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180.0;
// Cable list entry "002 - Custom line RLGC model".
constexpr std::uint16_t kCustomLineCable = 2;
constexpr double kCurrentSourceResistance = 1000000.0;

// The segment index of segment number s (from 1) on a wire of n segments, or
// -1 when the wire has no such segment.
long SegmentIndex(double s, std::uint16_t n)
{
    if (!(s > 0.0) || s > n)
        return -1;
    return static_cast<long>(std::trunc(s - 1.0));
}

std::unique_ptr<WireLoad> MakeLoad(std::int32_t kind, double r, double lcx)
{
    auto load = std::make_unique<WireLoad>();
    load->Kind = kind;
    load->R = r;
    load->LCX = lcx;
    return load;
}

QString Message(const char* text, const CardLine& line)
{
    return QString::fromLatin1(text) + line.code;
}

// The first conductivity ("LD 5") row of the tag, or null.
const LoadRow* ConductivityRow(const std::vector<LoadRow>& rows, double tag)
{
    for (const LoadRow& row : rows)
        if (row.type == 5.0 && row.tag == tag)
            return &row;
    return nullptr;
}

// The first insulation row of the tag, or null.
const CoatRow* CoatRowOf(const std::vector<CoatRow>& rows, double tag)
{
    for (const CoatRow& row : rows)
        if (row.tag == tag)
            return &row;
    return nullptr;
}

// The resistivity a conductivity row gives (conductivity 0: an insulator).
double ResistivityOf(const LoadRow& row)
{
    return row.r == 0.0 ? 1e308 : RoundToSignificant(1.0 / row.r);
}

// The coat thickness on a wire of radius a; none when the coat's outer
// radius is not above the wire's.
double CoatThickness(const CoatRow& row, double radius)
{
    return row.outerRadius > radius ? row.outerRadius - radius : 0.0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Geometry cards
// ---------------------------------------------------------------------------

void Reader::ReadGeometry(const CardLine& line)
{
    try {
        if (line.code == QLatin1String("GW"))
            ReadGw(line);
        else if (line.code == QLatin1String("GH"))
            ReadGh(line);
        else if (line.code == QLatin1String("GA"))
            ReadGa(line);
        else if (line.code == QLatin1String("GM"))
            ReadGm(line);
        else if (line.code == QLatin1String("GS"))
            ReadGs(line);
    } catch (const std::length_error&) {
        // The wire list or the junction list is full (16-bit counts).
        Report(line.number, Message("Line %d: too many segments or junctions in ", line));
        CurrentWire = nullptr;
    }
}

bool Reader::SegmentCount(const CardLine& line, double ns, double length, std::uint16_t minimum,
                          std::uint16_t& n)
{
    // Ten segments per wavelength at the highest frequency set before the
    // import, unless the card gives the count.
    const double count =
        ns > 0.0 ? std::trunc(ns) : std::ceil(length * 5.0 * AppSettings.MaxWaveNumber / kPi);
    if (!(count <= 65535.0)) {
        Report(line.number, Message("Line %d: too many segments in ", line));
        return false;
    }
    n = count < minimum ? minimum : static_cast<std::uint16_t>(count);
    return true;
}

template <class W, class Place>
void Reader::MakeWire(double tag, std::uint16_t n, double radius, Place place)
{
    auto wire = std::make_unique<W>();
    double resistivity, permittivity, thickness;
    LookUpMaterial(tag, radius, resistivity, permittivity, thickness);
    wire->SetSectionAndMaterial(n, SectionKind::Circular, radius, 0.0, resistivity, permittivity,
                                1.0, thickness);
    place(*wire);
    wire->ExtendViewExtent();
    W* made = wire.get();
    wires_.Append(std::move(wire));
    wiresImported_ = 1;
    added_.push_back({made, tag});
    Attach(*made, tag);
}

void Reader::ReadGw(const CardLine& line)
{
    CardFields f(line);
    double tag = 0.0, ns = 0.0, p[6] = {}, radius = 0.0;
    f.NextWhole(tag);
    f.NextWhole(ns);
    for (double& c : p)
        f.NextReal(c);
    f.NextReal(radius);

    if (!f.Complete())
        return Report(line.number, "Line %d: incomplete GW command");
    if (!(tag > 0.0))
        return Report(line.number, "Line %d: wire tag must be greater than zero in GW");
    if (p[0] == p[3] && p[1] == p[4] && p[2] == p[5])
        return Report(line.number, "Line %d: equal wire ends in GW");
    if (!(radius > 0.0))
        return Report(line.number, "Line %d: invalid wire radius in GW");
    const double length = std::sqrt(
        static_cast<double>(SquareOf(p[3] - p[0]) + SquareOf(p[4] - p[1]) + SquareOf(p[5] - p[2])));
    std::uint16_t n;
    if (!SegmentCount(line, ns, length, 1, n))
        return;
    MakeWire<Linear>(tag, n, radius, [&p](Linear& w) {
        w.SetByTwoPoints(p[0], p[1], p[2], p[3], p[4], p[5], true);
    });
}

void Reader::ReadGh(const CardLine& line)
{
    CardFields f(line);
    double tag = 0.0, ns = 0.0, spacing = 0.0, helixLength = 0.0, helixRadius = 0.0, radius = 0.0;
    f.NextWhole(tag);
    f.NextWhole(ns);
    f.NextReal(spacing);
    f.NextReal(helixLength);
    f.NextReal(helixRadius);
    f.Next();  // the other end radii of a tapered helix are not used
    f.Next();
    f.Next();
    f.NextReal(radius);

    if (!f.Complete())
        return Report(line.number, "Line %d: incomplete GH command");
    if (!(tag > 0.0))
        return Report(line.number, "Line %d: helix tag must be greater than zero in GH");
    if (spacing < 0.0)
        return Report(line.number, "Line %d: invalid spacing between turns in GH");
    if (!(helixRadius > 0.0))
        return Report(line.number, "Line %d: invalid helix radius in GH");
    if (!(radius > 0.0))
        return Report(line.number, "Line %d: invalid wire radius in GH");
    // Turns of spacing S over no length would make a wire of no length.
    if (spacing > 0.0 && helixLength == 0.0)
        return Report(line.number, "Line %d: invalid helix length in GH");

    const double turnLength = 2.0 * kPi * helixRadius;
    std::uint16_t n;
    if (spacing == 0.0) {
        // No spacing: one closed turn of radius A1 in the plane z = 0, wound
        // counter-clockwise seen from +z from (A1, 0, 0).
        if (!SegmentCount(line, ns, turnLength, 3, n))
            return;
        MakeWire<Circle>(tag, n, radius, [helixRadius](Circle& w) {
            w.SetByCenterRadiusAngles(0.0, 0.0, 0.0, helixRadius, 0.0, 0.0, 0.0, true);
        });
        return;
    }
    const double turns = std::fabs(helixLength) / spacing;
    const double length = turns * std::sqrt(turnLength * turnLength + spacing * spacing);
    if (!SegmentCount(line, ns, length, 1, n))
        return;
    // A negative length winds the helix the other way (clockwise seen from
    // +z); it still rises from z = 0 to z = |HL|.
    const bool leftHanded = helixLength < 0.0;
    const double pitch = leftHanded ? -spacing : spacing;
    const double theta = leftHanded ? kPi : 0.0;
    const double rotation = leftHanded ? kPi : 0.0;
    MakeWire<Helix>(tag, n, radius, [=](Helix& w) {
        w.SetByStartRadiusPitchTurns(helixRadius, 0.0, 0.0, helixRadius, pitch, turns, 0.0, theta,
                                     rotation, true);
    });
}

void Reader::ReadGa(const CardLine& line)
{
    CardFields f(line);
    double tag = 0.0, ns = 0.0, arcRadius = 0.0, angle1 = 0.0, angle2 = 0.0, radius = 0.0;
    f.NextWhole(tag);
    f.NextWhole(ns);
    f.NextReal(arcRadius);
    f.NextReal(angle1);
    f.NextReal(angle2);
    f.NextReal(radius);

    if (!f.Complete())
        return Report(line.number, "Line %d: incomplete GA command");
    if (!(tag > 0.0))
        return Report(line.number, "Line %d: arc tag must be greater than zero in GA");
    if (!(arcRadius > 0.0))
        return Report(line.number, "Line %d: invalid arc radius in GA");
    if (angle1 == angle2)
        return Report(line.number, "Line %d: equal angles in GA");
    if (!(radius > 0.0))
        return Report(line.number, "Line %d: invalid wire radius in GA");
    const double span = angle2 - angle1;
    constexpr double kFullTurnTolerance = 1e-9;
    const bool fullTurn = std::fabs(std::fabs(span) - 360.0) <= kFullTurnTolerance;
    if (std::fabs(span) > 360.0 && !fullTurn)
        return Report(line.number, "Line %d: invalid arc angles in GA");

    // The arc lies in the x-z plane about the origin; angles run from +x
    // towards +z, from ANG1 to ANG2 the way the card gives them.
    const auto pointAt = [arcRadius](double degrees) {
        const double a = degrees * kDegree;
        return Wire::Point3{arcRadius * std::cos(a), 0.0, arcRadius * std::sin(a)};
    };
    const double length = arcRadius * std::fabs(span) * kDegree;
    std::uint16_t n;
    if (fullTurn) {
        if (!SegmentCount(line, ns, length, 3, n))
            return;
        const double sense = span > 0.0 ? 1.0 : -1.0;
        const Wire::Point3 p1 = pointAt(angle1);
        const Wire::Point3 p2 = pointAt(angle1 + sense * 120.0);
        const Wire::Point3 p3 = pointAt(angle1 + sense * 240.0);
        MakeWire<Circle>(tag, n, radius, [&](Circle& w) {
            w.SetByThreePoints(p1[0], p1[1], p1[2], p2[0], p2[1], p2[2], p3[0], p3[1], p3[2], true);
        });
        return;
    }
    if (!SegmentCount(line, ns, length, 1, n))
        return;
    const Wire::Point3 p1 = pointAt(angle1);
    const Wire::Point3 p2 = pointAt((angle1 + angle2) / 2.0);
    const Wire::Point3 p3 = pointAt(angle2);
    MakeWire<ArcCurve>(tag, n, radius, [&](ArcCurve& w) {
        w.SetByThreePoints(p1[0], p1[1], p1[2], p2[0], p2[1], p2[2], p3[0], p3[1], p3[2], true);
    });
}

void Reader::TransformCurrentWire(double rox, double roy, double roz, double xs, double ys,
                                  double zs)
{
    // Right-handed turns about the x, y and z axes through the origin, in
    // this order, then the shift.
    if (rox != 0.0)
        RotateCurrentWire(rox * kDegree, kPi / 2.0, 0.0, 0.0, 0.0, 0.0);
    if (roy != 0.0)
        RotateCurrentWire(roy * kDegree, kPi / 2.0, kPi / 2.0, 0.0, 0.0, 0.0);
    if (roz != 0.0)
        RotateCurrentWire(roz * kDegree, 0.0, 0.0, 0.0, 0.0, 0.0);
    if (xs != 0.0 || ys != 0.0 || zs != 0.0)
        MoveCurrentWire(xs, ys, zs);
}

void Reader::RebuildConnections()
{
    connections_.Clear();
    connections_.Rebuild(wires_);
}

void Reader::ReadGm(const CardLine& line)
{
    CardFields f(line);
    double increment = 0.0, copies = 0.0, rot[3] = {}, shift[3] = {}, fromTag = 0.0;
    f.NextWhole(increment);
    f.NextWhole(copies);
    for (double& c : rot)
        f.NextReal(c);
    for (double& c : shift)
        f.NextReal(c);
    // The lowest tag taken part; a card that ends before it takes every wire.
    if (!f.AtEnd())
        f.NextWhole(fromTag);

    if (!f.Complete())
        return Report(line.number, "Line %d: incomplete GM command");
    if (copies < 0.0)
        return Report(line.number, "Line %d: invalid number of copies in GM");

    // Only the wires of this file take part, those of tag ITS and above.
    std::vector<AddedWire> images;
    for (const AddedWire& a : added_)
        if (a.tag >= fromTag)
            images.push_back(a);
    if (images.empty())
        return;
    const bool moves = rot[0] != 0.0 || rot[1] != 0.0 || rot[2] != 0.0 || shift[0] != 0.0 ||
                       shift[1] != 0.0 || shift[2] != 0.0;
    const long count = static_cast<long>(std::trunc(copies));

    if (count == 0) {
        // Move mode: the wires themselves are turned and shifted.
        if (moves) {
            for (const AddedWire& a : images) {
                CurrentWire = a.wire;
                TransformCurrentWire(rot[0], rot[1], rot[2], shift[0], shift[1], shift[2]);
                a.wire->ExtendViewExtent();
            }
            RebuildConnections();
        }
        CurrentWire = nullptr;
        return;
    }

    // Copy mode: copy k is copy k - 1 turned and shifted once more, with the
    // tag increased by ITGI; it takes the sources, loads and line ports of its
    // tag.
    bool full = false;
    try {
        for (long k = 1; k <= count; ++k) {
            for (AddedWire& image : images) {
                Wire* last = wires_.Last();
                CurrentWire = image.wire;
                CopyCurrentWire(wires_, 0.0, 0.0, 0.0);
                Wire* copy = wires_.Last();
                if (copy == last)
                    continue;
                CurrentWire = copy;
                TransformCurrentWire(rot[0], rot[1], rot[2], shift[0], shift[1], shift[2]);
                copy->ExtendViewExtent();
                const double tag = image.tag + increment;
                ApplyOwnMaterial(*copy, tag);
                added_.push_back({copy, tag});
                Attach(*copy, tag);
                image = {copy, tag};
            }
        }
    } catch (const std::length_error&) {
        full = true;
    }
    CurrentWire = nullptr;
    // The copies were joined where they were made, before their move.
    RebuildConnections();
    if (full)
        Report(line.number, "Line %d: too many segments or junctions in GM");
}

void Reader::ReadGs(const CardLine& line)
{
    CardFields f(line);
    double factor = 0.0;
    f.Next();  // the format's two integer fields are not used
    f.Next();
    f.NextReal(factor);

    if (!f.Complete())
        return Report(line.number, "Line %d: incomplete GS command");
    if (factor < 0.0)
        return Report(line.number, "Line %d: invalid scale factor in GS");
    if (added_.empty() || factor == 0.0)
        return;
    // Coordinates, radii and coating thicknesses of this file's wires.
    for (const AddedWire& a : added_) {
        CurrentWire = a.wire;
        ScaleCurrentWire(ScaleMode::SingleFactor, factor, 1, 1, 1.0, 1.0, 1.0);
        a.wire->ExtendViewExtent();
    }
    CurrentWire = nullptr;
    RebuildConnections();
}

// ---------------------------------------------------------------------------
// Tables applied to the wires
// ---------------------------------------------------------------------------

void Reader::LookUpMaterial(double tag, double radius, double& resistivity, double& permittivity,
                            double& thickness)
{
    // Conductivity: the wire's own "LD 5" card, else one for every wire.
    const LoadRow* conductivity = ConductivityRow(loads_.Rows(), tag);
    if (conductivity == nullptr)
        conductivity = ConductivityRow(loads_.Rows(), 0.0);
    resistivity = conductivity != nullptr ? ResistivityOf(*conductivity) : 0.0;

    // Coat: the wire's own "IS" card; else, or when that gives no thickness,
    // one for every wire.
    permittivity = 1.0;
    thickness = 0.0;
    for (double wanted : {tag, 0.0}) {
        if (const CoatRow* coat = CoatRowOf(coats_.Rows(), wanted)) {
            permittivity = coat->permittivity;
            thickness = CoatThickness(*coat, radius);
        }
        if (thickness != 0.0)
            break;
    }
}

void Reader::ApplyOwnMaterial(Wire& wire, double tag)
{
    // A copy keeps the material of the wire it copies unless a card names the
    // copy's own tag.
    double resistivity = wire.Resistivity;
    double permittivity = wire.CoatingPermittivity;
    double thickness = wire.CoatingThickness;
    bool own = false;
    if (const LoadRow* conductivity = ConductivityRow(loads_.Rows(), tag)) {
        resistivity = ResistivityOf(*conductivity);
        own = true;
    }
    if (const CoatRow* coat = CoatRowOf(coats_.Rows(), tag)) {
        permittivity = coat->permittivity;
        thickness = CoatThickness(*coat, wire.A);
        own = true;
    }
    if (own)
        wire.SetSectionAndMaterial(wire.N, wire.Section, wire.A, wire.B, resistivity, permittivity,
                                   wire.CoatingPermeability, thickness);
}

void Reader::Attach(Wire& wire, double tag)
{
    const std::uint16_t n = wire.N;

    for (SourceRow& row : sources_.Rows()) {
        if (row.tag != tag || row.value == complexd{})
            continue;
        const long index = SegmentIndex(row.segment, n);
        if (index < 0) {
            if (!row.reported) {
                Report(row.line, "Line %d: invalid segment position in EX");
                row.reported = true;
            }
            continue;
        }
        auto source = std::make_unique<WireSource>();
        source->ImpedanceKind = LoadKind::SeriesRL;
        source->LCX = 0.0;
        if (row.type == 6.0) {
            source->Kind = SourceKind::Current;
            source->R = kCurrentSourceResistance;
        } else {
            source->Kind = SourceKind::Voltage;
            source->R = 0.0;
        }
        source->Amplitude = std::abs(row.value);
        source->Phase = std::atan2(row.value.imag(), row.value.real());
        wire.SetSource(std::move(source), static_cast<std::uint16_t>(index));
    }

    for (LoadRow& row : loads_.Rows()) {
        if ((row.type == 0.0 || row.type == 4.0) && row.tag == tag)
            AttachLoad(wire, row);
    }

    for (LineRow& row : lineRows_.Rows()) {
        for (LineEnd* end : {&row.end1, &row.end2}) {
            if (end->tag != tag)
                continue;
            const long index = SegmentIndex(end->segment, n);
            if (index < 0)
                continue;
            const auto segment = static_cast<std::uint16_t>(index);
            wire.SetLoad(MakeLoad(LoadKind::PortMarker, 0.0, 0.0), segment);
            end->wire = &wire;
            end->index = segment;
        }
    }
}

void Reader::AttachLoad(Wire& wire, LoadRow& row)
{
    const std::uint16_t n = wire.N;
    const auto reportOnce = [&](const char* message) {
        if (!row.reported) {
            Report(row.line, message);
            row.reported = true;
        }
    };

    // The segment range: numbers 0 and 0 load every segment; a missing last
    // segment means the first alone.
    long first, last;
    if (row.first == 0.0 && row.last == 0.0) {
        first = 0;
        last = static_cast<long>(n) - 1;
    } else {
        if (!(row.first > 0.0) || (row.last != 0.0 && !(row.last >= row.first)))
            return;  // reported with the card
        const double lastNumber = row.last == 0.0 ? row.first : row.last;
        first = SegmentIndex(row.first, n);
        last = SegmentIndex(lastNumber, n);
        if (first < 0 || last < 0)
            return reportOnce("Line %d: invalid segment position in LD");
    }

    const double r = row.r, second = row.second, c = row.third;
    const auto loadRange = [&](std::int32_t kind, double value) {
        for (long s = first; s <= last; ++s)
            wire.SetLoad(MakeLoad(kind, r, value), static_cast<std::uint16_t>(s));
    };
    if (row.type == 4.0) {
        if (c == 0.0 && r == 0.0 && second == 0.0)
            return;
        return loadRange(LoadKind::ResistanceReactance, second);
    }
    if (c == 0.0) {
        if (r == 0.0 && second == 0.0)
            return;
        return loadRange(LoadKind::SeriesRL, second);
    }
    if (second == 0.0)
        return loadRange(LoadKind::SeriesRC, c);

    // Series R, L and C: one load holds R with one reactive part, so R-L sits
    // on the segment and C on a neighbour. That needs a single segment with a
    // neighbour.
    if (last > first)
        return reportOnce("Line %d: series RLC load on more than one segment in LD");
    wire.SetLoad(MakeLoad(LoadKind::SeriesRL, r, second), static_cast<std::uint16_t>(first));
    long neighbour = -1;
    if (first + 1 < n)
        neighbour = first + 1;
    else if (first >= 1)
        neighbour = first - 1;
    if (neighbour < 0)
        return reportOnce("Line %d: series RLC load on a wire of one segment in LD");
    wire.SetLoad(MakeLoad(LoadKind::SeriesRC, 0.0, c), static_cast<std::uint16_t>(neighbour));
}

bool Reader::HasWireOfTag(double tag) const
{
    if (tag == 0.0)
        return !added_.empty();
    for (const AddedWire& a : added_)
        if (a.tag == tag)
            return true;
    return false;
}

void Reader::ReportUnplacedRows()
{
    // Rows of tag 0 stand for every wire only as conductivity or coat.
    for (SourceRow& row : sources_.Rows())
        if (!row.reported && (row.tag == 0.0 || !HasWireOfTag(row.tag))) {
            Report(row.line, "Line %d: tag matches no wire in EX");
            row.reported = true;
        }
    for (LoadRow& row : loads_.Rows())
        if (!row.reported && ((row.tag == 0.0 && row.type != 5.0) || !HasWireOfTag(row.tag))) {
            Report(row.line, "Line %d: tag matches no wire in LD");
            row.reported = true;
        }
    for (CoatRow& row : coats_.Rows())
        if (!row.reported && !HasWireOfTag(row.tag)) {
            Report(row.line, "Line %d: tag matches no wire in IS");
            row.reported = true;
        }
    for (LineRow& row : lineRows_.Rows())
        if (!row.reported && (row.end1.wire == nullptr || row.end2.wire == nullptr)) {
            Report(row.line, "Line %d: line end on no wire segment in TL");
            row.reported = true;
        }
}

// ---------------------------------------------------------------------------
// Transmission lines
// ---------------------------------------------------------------------------

void Reader::CreateLines()
{
    const auto pointOf = [](const LineEnd& end) {
        TransLine::Point3 p{};
        if (end.wire != nullptr) {
            double dx, dy, dz;
            end.wire->PointTangentAt(end.wire->SegmentCenter(end.index), p[0], p[1], p[2], dx, dy,
                                     dz);
        }
        return p;
    };
    for (const LineRow& row : lineRows_.Rows()) {
        if (row.z0 == 0.0)
            break;
        // The ends are read from the wires now, after every move and scaling.
        const TransLine::Point3 p1 = pointOf(row.end1);
        const TransLine::Point3 p2 = pointOf(row.end2);
        double length = row.length;
        if (length == 0.0)
            length = std::sqrt(static_cast<double>(
                SquareOf(p2[0] - p1[0]) + SquareOf(p2[1] - p1[1]) + SquareOf(p2[2] - p1[2])));
        auto line = std::make_unique<TransLine>();
        line->Set(p1, p2, row.end1.wire != nullptr ? 1 : 0, row.end2.wire != nullptr ? 1 : 0,
                  kCustomLineCable, row.z0, 1.0, length, 0.0, 0.0, 0.0, 0.0, row.y1, row.y2);
        lines_.Append(std::move(line));
    }
}

}  // namespace nec
