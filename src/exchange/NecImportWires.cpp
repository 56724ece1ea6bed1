// NEC card reader: the geometry cards ("GW", "GH", "GA", "GM", "GS"), what the
// pending source, load, insulation and line tables do to each wire made, and
// the transmission lines created at the end of an import.
#include "exchange/NecReader.h"

#include "model/ArcCurve.h"
#include "model/Circle.h"
#include "model/Connections.h"
#include "model/GroundEnds.h"
#include "model/Helix.h"
#include "model/Helpers.h"
#include "model/Linear.h"
#include "model/ModelContainers.h"
#include "model/SourceAmplitude.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireChecks.h"
#include "model/WireList.h"
#include "model/WireTransforms.h"
#include "settings/AppSettings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace nec {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180.0;
// Cable list entry "002 - Custom line RLGC model".
constexpr std::uint16_t kCustomLineCable = 2;
constexpr double kCurrentSourceResistance = 1000000.0;

std::unique_ptr<WireLoad> MakeLoad(std::int32_t kind, double r, double lcx, double c)
{
    auto load = std::make_unique<WireLoad>();
    load->Kind = kind;
    load->R = r;
    load->LCX = lcx;
    load->C = c;
    return load;
}

QString Message(const char* text, const CardLine& line)
{
    return QString::fromLatin1(text) + line.code;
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

void Reader::Refuse(const char* message) const
{
    const int number = geometryLine_ ? geometryLine_->number : 0;
    const QString code = geometryLine_ ? geometryLine_->code : QString();
    QString text = QString::fromLatin1(message) + code;
    throw ImportRefusal(text.replace(QStringLiteral("%d"), QString::number(number)));
}

void Reader::ReadGeometry(const CardLine& line)
{
    geometryLine_ = &line;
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
    } catch (const WireGeometryError&) {
        // A wire the card made or changed would not be finite: no wire file
        // could hold the model, so nothing of the deck is kept.
        Refuse("Line %d: wire coordinates or length not finite in ");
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
    const CoatRow* coat = nullptr;
    LookUpMaterial(tag, radius, resistivity, permittivity, thickness, coat);
    wire->SetSectionAndMaterial(n, SectionKind::Circular, radius, 0.0, resistivity, permittivity,
                                1.0, thickness);
    place(*wire);
    if (!wire->GeometryUsable())
        throw WireGeometryError();
    wire->ExtendViewExtent();
    W* made = wire.get();
    AppendWire(std::move(wire));
    wiresImported_ = 1;
    added_.push_back({made, tag, geometryLine_ != nullptr ? geometryLine_->number : 0});
    CoatTaken(coat, permittivity != 1.0 || thickness != 0.0);
}

void Reader::AppendWire(std::unique_ptr<Wire> wire)
{
    if (!batch_)
        batch_ = std::make_unique<WireList::Batch>(wires_);
    batch_->Append(std::move(wire));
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
    // Tag 0 is a wire no other card names.
    if (!(tag >= 0.0))
        return Report(line.number, "Line %d: wire tag must not be negative in GW");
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
    // The other radii of a tapered or elliptic helix (y at the start, x and
    // y at the end): the model's helix keeps the start radius throughout,
    // so they are read only to be named, and a field that does not convert
    // names nothing (the card stays complete, as when they were skipped).
    double otherRadii[3] = {};
    for (double& r : otherRadii) {
        QString text = f.Next();
        try {
            r = text.isEmpty() ? 0.0 : ParseDecimal(text);
        } catch (const ConversionError&) {
            r = 0.0;
        }
    }
    f.NextReal(radius);

    if (!f.Complete())
        return Report(line.number, "Line %d: incomplete GH command");
    // Tag 0 is a helix no other card names.
    if (!(tag >= 0.0))
        return Report(line.number, "Line %d: helix tag must not be negative in GH");
    if (spacing < 0.0)
        return Report(line.number, "Line %d: invalid spacing between turns in GH");
    if (!(helixRadius > 0.0))
        return Report(line.number, "Line %d: invalid helix radius in GH");
    if (!(radius > 0.0))
        return Report(line.number, "Line %d: invalid wire radius in GH");
    // Turns of spacing S over no length would make a wire of no length.
    if (spacing > 0.0 && helixLength == 0.0)
        return Report(line.number, "Line %d: invalid helix length in GH");

    // A radius of 0 stands for the start radius.
    bool tapered = false;
    for (double r : otherRadii)
        tapered = tapered || (r != 0.0 && r != helixRadius);
    const auto noteTaper = [&] {
        if (!tapered)
            return;
        differences_ << QStringLiteral("Line %1: GH radii other than the start radius are not "
                                       "modelled; the helix has the radius %2 m throughout")
                            .arg(line.number)
                            .arg(FloatToText(helixRadius, QStringLiteral(".")));
        if (!differenceClauses_.contains(QStringLiteral("the GH helix taper is not modelled")))
            differenceClauses_ << QStringLiteral("the GH helix taper is not modelled");
    };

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
        noteTaper();
        return;
    }
    const double turns = std::fabs(helixLength) / spacing;
    // More turns than a model could give a segment each: no wire record
    // could hold the helix.
    if (!(2.0 * kPi * turns <= kMaxWireParameter))
        return Report(line.number, "Line %d: too many turns in GH");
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
    noteTaper();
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
    // Tag 0 is a arc no other card names.
    if (!(tag >= 0.0))
        return Report(line.number, "Line %d: arc tag must not be negative in GA");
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
    try {
        connections_.Rebuild(wires_);
    } catch (const std::length_error&) {
        // The list holds only part of the junctions now: the model cannot be
        // kept as it is.
        Refuse("Line %d: too many segments or junctions in ");
    }
}

std::size_t Reader::SplitAtInnerJunctions()
{
    std::vector<Wire*> made;
    made.reserve(added_.size());
    for (const AddedWire& a : added_)
        made.push_back(a.wire);
    const InnerJoinSplit result = SplitAtInnerJoins(wires_, made);
    for (const auto& [index, point] : result.uncut)
        unsplit_.push_back({point, added_[index].tag});
    if (result.split == 0)
        return 0;
    // The pieces keep the tag; the rows of the deck are placed on them
    // afterwards, counting segments over the tag as the deck does.
    std::vector<AddedWire> kept;
    kept.reserve(added_.size() + result.split);
    for (std::size_t i = 0; i < added_.size(); ++i) {
        if (result.pieces[i].empty()) {
            kept.push_back(added_[i]);
            continue;
        }
        for (Wire* piece : result.pieces[i])
            kept.push_back({piece, added_[i].tag, added_[i].line});
    }
    added_ = std::move(kept);
    RebuildConnections();
    return result.split;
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
    // Every copy adds a segment at least, so a count past the segments a
    // model can hold cannot be met (and is not turned into an integer).
    if (!(copies >= 0.0 && copies < 65536.0))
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
            batch_.reset();  // the wires' ends move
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
    // tag. Each copy is placed before it is appended, so it is joined where
    // it stays.
    bool copied = false;
    try {
        for (long k = 1; k <= count; ++k) {
            for (AddedWire& image : images) {
                CurrentWire = image.wire;
                std::unique_ptr<Wire> copy = CopyOfCurrentWire(0.0, 0.0, 0.0);
                if (!copy)
                    continue;
                CurrentWire = copy.get();
                TransformCurrentWire(rot[0], rot[1], rot[2], shift[0], shift[1], shift[2]);
                copy->ExtendViewExtent();
                // A wire of tag 0 stays untagged in its copies.
                const double tag = image.tag == 0.0 ? 0.0 : image.tag + increment;
                bool coatChanged = false;
                const CoatRow* coat = ApplyOwnMaterial(*copy, tag, coatChanged);
                Wire* made = copy.get();
                AppendWire(std::move(copy));
                added_.push_back({made, tag, line.number});
                image = {made, tag, line.number};
                CoatTaken(coat, coatChanged);
                copied = true;
            }
        }
    } catch (const std::length_error&) {
        Report(line.number, "Line %d: too many segments or junctions in GM");
        // The copies made before the model was full stay.
        if (copied)
            TakenWithError(line.number);
    }
    CurrentWire = nullptr;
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
    batch_.reset();  // the wires' ends move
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

void Reader::IndexMaterialRows()
{
    conductivityRows_.clear();
    coatRows_.clear();
    for (const LoadRow& row : loads_.Rows())
        if (row.type == 5.0 && !std::isnan(row.tag))
            conductivityRows_.try_emplace(row.tag, &row);  // the first of each tag
    for (const CoatRow& row : coats_.Rows())
        if (!std::isnan(row.tag))
            coatRows_.try_emplace(row.tag, &row);
}

namespace {

template <class Row>
const Row* FirstRowOf(const std::map<double, const Row*>& rows, double tag)
{
    if (std::isnan(tag))
        return nullptr;
    const auto found = rows.find(tag);
    return found != rows.end() ? found->second : nullptr;
}

}  // namespace

void Reader::LookUpMaterial(double tag, double radius, double& resistivity, double& permittivity,
                            double& thickness, const CoatRow*& coat)
{
    // Conductivity: the wire's own "LD 5" card, else one for every wire.
    const LoadRow* conductivity = FirstRowOf(conductivityRows_, tag);
    if (conductivity == nullptr)
        conductivity = FirstRowOf(conductivityRows_, 0.0);
    resistivity = conductivity != nullptr ? ResistivityOf(*conductivity) : 0.0;

    // Coat: the wire's own "IS" card; else, or when that gives no thickness,
    // one for every wire.
    permittivity = 1.0;
    thickness = 0.0;
    coat = nullptr;
    for (double wanted : {tag, 0.0}) {
        if (const CoatRow* row = FirstRowOf(coatRows_, wanted)) {
            permittivity = row->permittivity;
            thickness = CoatThickness(*row, radius);
            coat = row;
        }
        if (thickness != 0.0)
            break;
    }
}

const CoatRow* Reader::ApplyOwnMaterial(Wire& wire, double tag, bool& coatChanged)
{
    // A copy keeps the material of the wire it copies unless a card names the
    // copy's own tag.
    double resistivity = wire.Resistivity;
    double permittivity = wire.CoatingPermittivity;
    double thickness = wire.CoatingThickness;
    bool own = false;
    if (const LoadRow* conductivity = FirstRowOf(conductivityRows_, tag)) {
        resistivity = ResistivityOf(*conductivity);
        own = true;
    }
    const CoatRow* coat = FirstRowOf(coatRows_, tag);
    if (coat != nullptr) {
        permittivity = coat->permittivity;
        thickness = CoatThickness(*coat, wire.A);
        own = true;
    }
    coatChanged = permittivity != wire.CoatingPermittivity || thickness != wire.CoatingThickness;
    if (own)
        wire.SetSectionAndMaterial(wire.N, wire.Section, wire.A, wire.B, resistivity, permittivity,
                                   wire.CoatingPermeability, thickness);
    return coat;
}

namespace {

// For segments 0 to n - 1 written by `writes` (each a range, in order): the
// segments in the order they were first written, and for each the last write
// that reached it. Each segment is visited once per pass, whatever the
// ranges, so the work follows the number of writes and segments.
template <class Range>
void ResolveWrites(std::size_t n, std::size_t count, Range range, std::vector<std::uint16_t>& order,
                   std::vector<std::int32_t>& last)
{
    std::vector<std::uint32_t> next(n + 1);
    const auto reset = [&next] {
        for (std::size_t i = 0; i < next.size(); ++i)
            next[i] = static_cast<std::uint32_t>(i);
    };
    // The first segment at or after s not yet visited in this pass.
    const auto find = [&next](std::uint32_t s) {
        while (next[s] != s) {
            next[s] = next[next[s]];
            s = next[s];
        }
        return s;
    };
    order.clear();
    last.assign(n, -1);
    reset();
    for (std::size_t w = 0; w < count; ++w) {
        const auto [a, b] = range(w);
        for (std::uint32_t s = find(a); s <= b; s = find(s)) {
            order.push_back(static_cast<std::uint16_t>(s));
            next[s] = s + 1;
        }
    }
    reset();
    for (std::size_t w = count; w-- > 0;) {
        const auto [a, b] = range(w);
        for (std::uint32_t s = find(a); s <= b; s = find(s)) {
            last[s] = static_cast<std::int32_t>(w);
            next[s] = s + 1;
        }
    }
}

// Chains the records, in order, as the wire's list.
template <class Record>
void Chain(std::vector<std::unique_ptr<Record>>& records, std::unique_ptr<Record>& head)
{
    std::unique_ptr<Record> rest;
    for (std::size_t i = records.size(); i-- > 0;) {
        records[i]->Next = std::move(rest);
        rest = std::move(records[i]);
    }
    head = std::move(rest);
}

void ApplyPlan(Wire& wire, const WirePlan& plan)
{
    std::vector<std::uint16_t> order;
    std::vector<std::int32_t> last;

    ResolveWrites(
        wire.N, plan.sources.size(),
        [&plan](std::size_t w) {
            const std::uint32_t s = plan.sources[w].segment;
            return std::pair{s, s};
        },
        order, last);
    std::vector<std::unique_ptr<WireSource>> sources;
    for (std::uint16_t segment : order) {
        const SourceRow& row = *plan.sources[static_cast<std::size_t>(last[segment])].row;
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
        source->Segment = segment;
        sources.push_back(std::move(source));
    }

    ResolveWrites(
        wire.N, plan.loads.size(),
        [&plan](std::size_t w) {
            return std::pair{std::uint32_t{plan.loads[w].first}, std::uint32_t{plan.loads[w].last}};
        },
        order, last);
    std::vector<std::unique_ptr<WireLoad>> loads;
    for (std::uint16_t segment : order) {
        const LoadWrite& write = plan.loads[static_cast<std::size_t>(last[segment])];
        auto load = MakeLoad(write.kind, write.r, write.value, write.c);
        load->Segment = segment;
        loads.push_back(std::move(load));
    }

    // The wires of an import carry nothing yet; should one, the records go
    // through the usual replacement.
    if (!wire.Sources && !wire.Loads) {
        Chain(sources, wire.Sources);
        Chain(loads, wire.Loads);
        return;
    }
    for (auto& source : sources) {
        const std::uint16_t segment = source->Segment;
        wire.SetSource(std::move(source), segment);
    }
    for (auto& load : loads) {
        const std::uint16_t segment = load->Segment;
        wire.SetLoad(std::move(load), segment);
    }
}

}  // namespace

std::optional<SegmentPlace> Reader::Locate(double tag, double s) const
{
    if (std::isnan(tag))
        return std::nullopt;
    const auto found = tags_.find(tag);
    if (found == tags_.end())
        return std::nullopt;
    const TagWires& t = found->second;
    if (!NamesASegment(s) || SegmentNamed(s) > t.total)
        return std::nullopt;
    const auto g = static_cast<std::uint32_t>(SegmentNamed(s) - 1.0);
    // The last wire whose first segment is at or before g.
    const auto it = std::upper_bound(t.before.begin(), t.before.end(), g);
    const auto i = static_cast<std::size_t>(it - t.before.begin()) - 1;
    return SegmentPlace{t.wires[i], i, static_cast<std::uint16_t>(g - t.before[i])};
}

void Reader::AttachRows()
{
    tags_.clear();
    for (const AddedWire& a : added_) {
        // Untagged wires (tag 0) take no rows by tag.
        if (std::isnan(a.tag) || a.tag == 0.0)
            continue;
        TagWires& t = tags_[a.tag];
        t.wires.push_back(a.wire);
        t.before.push_back(t.total);
        t.total += a.wire->N;
    }
    plans_.clear();
    loadReach_.clear();
    const auto reportOnce = [this](auto& row, const char* message) {
        if (!row.reported) {
            Report(row.line, message);
            row.reported = true;
        }
    };

    // Sources: a row of value 0, or of an amplitude outside what a run can
    // use, gives none (reported with its card).
    for (SourceRow& row : sources_.Rows()) {
        if (row.value == complexd{} || !SourceAmplitudeUsable(std::abs(row.value)))
            continue;
        if (row.tag == 0.0 || !HasWireOfTag(row.tag)) {
            reportOnce(row, "Line %d: tag matches no wire in EX");
            continue;
        }
        const std::optional<SegmentPlace> at = Locate(row.tag, row.segment);
        if (!at) {
            reportOnce(row, "Line %d: invalid segment position in EX");
            continue;
        }
        plans_[at->wire].sources.push_back({at->index, &row});
        // A source of another type than 0, 5 or 6 is a voltage source.
        if (row.reported)
            TakenWithError(row.line);
    }

    // Loads: types 0 and 4 (type 5 is the conductivity, other types were
    // reported with their card).
    for (LoadRow& row : loads_.Rows()) {
        if ((row.tag == 0.0 && row.type != 5.0) || !HasWireOfTag(row.tag)) {
            reportOnce(row, "Line %d: tag matches no wire in LD");
            continue;
        }
        if (row.type != 0.0 && row.type != 1.0 && row.type != 4.0)
            continue;
        const TagWires& t = tags_.at(row.tag);
        // The segment range: numbers 0 and 0 load every segment of the tag; a
        // missing last segment means the first alone.
        std::optional<SegmentPlace> from, to;
        if (row.first == 0.0 && row.last == 0.0) {
            from = Locate(row.tag, 1.0);
            to = Locate(row.tag, t.total);
        } else {
            if (!NamesASegment(row.first) ||
                (row.last != 0.0 && !(SegmentNamed(row.last) >= SegmentNamed(row.first))))
                continue;  // reported with the card
            from = Locate(row.tag, row.first);
            to = Locate(row.tag, row.last == 0.0 ? row.first : row.last);
            if (!from || !to) {
                reportOnce(row, "Line %d: invalid segment position in LD");
                continue;
            }
        }
        const double r = row.r, second = row.second, c = row.third;
        const auto loadRange = [&](std::int32_t kind, double value, double capacitance) {
            for (std::size_t i = from->wireIndex; i <= to->wireIndex; ++i) {
                Wire* w = t.wires[i];
                const std::uint16_t a = i == from->wireIndex ? from->index : 0;
                const std::uint16_t b =
                    i == to->wireIndex ? to->index : static_cast<std::uint16_t>(w->N - 1);
                plans_[w].loads.push_back({a, b, kind, r, value, capacitance});
                loadReach_.push_back({&row, w, t.before[i], a, b});
            }
        };
        if (row.type == 4.0) {
            if (!(c == 0.0 && r == 0.0 && second == 0.0))
                loadRange(LoadKind::ResistanceReactance, second, 0.0);
            continue;
        }
        if (row.type == 1.0) {
            // Parallel R, L and C: a zero value is a branch the card leaves out.
            if (!(c == 0.0 && r == 0.0 && second == 0.0))
                loadRange(LoadKind::ParallelRLC, second, c);
            continue;
        }
        // Series R, L and C, each segment of the range with the whole of it.
        if (c == 0.0) {
            if (!(r == 0.0 && second == 0.0))
                loadRange(LoadKind::SeriesRL, second, 0.0);
        } else if (second == 0.0) {
            loadRange(LoadKind::SeriesRC, c, 0.0);
        } else {
            loadRange(LoadKind::SeriesRLC, second, c);
        }
    }

    for (CoatRow& row : coats_.Rows())
        if (!HasWireOfTag(row.tag))
            reportOnce(row, "Line %d: tag matches no wire in IS");

    // Line ends: each on the one segment its number names.
    for (LineRow& row : lineRows_.Rows()) {
        for (LineEnd* end : {&row.end1, &row.end2}) {
            const std::optional<SegmentPlace> at = Locate(end->tag, end->segment);
            if (!at)
                continue;
            end->wire = at->wire;
            end->index = at->index;
        }
        if (row.end1.wire == nullptr || row.end2.wire == nullptr)
            reportOnce(row, "Line %d: line end on no wire segment in TL");
    }
}

void Reader::PlaceRows(bool linesMade)
{
    if (!linesMade) {
        ApplyPlans();
        return;
    }
    // A segment holds one load record, and a line's port marker is that
    // record: a load row that reaches a port segment is not imported there.
    // Each such row is named, and a row left with no segment is not taken.
    std::unordered_map<const Wire*, std::vector<std::uint16_t>> ports;
    for (const LineRow& row : lineRows_.Rows())
        for (const LineEnd* end : {&row.end1, &row.end2})
            if (end->wire != nullptr)
                ports[end->wire].push_back(end->index);
    for (auto& [wire, segments] : ports) {
        std::sort(segments.begin(), segments.end());
        segments.erase(std::unique(segments.begin(), segments.end()), segments.end());
    }
    // The loads' writes leave the port segments out: a write there would
    // give the segment its place in the wire's list of loads (a later record
    // replaces an earlier one in its place), and a load not imported must not
    // move the markers that the file keeps in that order.
    for (auto& [wire, plan] : plans_) {
        const auto on = ports.find(wire);
        if (on == ports.end())
            continue;
        const std::vector<std::uint16_t>& s = on->second;
        std::vector<LoadWrite> kept;
        for (const LoadWrite& write : plan.loads) {
            std::uint32_t from = write.first;
            for (auto p = std::lower_bound(s.begin(), s.end(), write.first);
                 p != s.end() && *p <= write.last; ++p) {
                if (*p > from) {
                    kept.push_back(write);
                    kept.back().first = static_cast<std::uint16_t>(from);
                    kept.back().last = static_cast<std::uint16_t>(*p - 1);
                }
                from = std::uint32_t{*p} + 1;
            }
            if (from <= write.last) {
                kept.push_back(write);
                kept.back().first = static_cast<std::uint16_t>(from);
            }
        }
        plan.loads = std::move(kept);
    }
    for (const LineRow& row : lineRows_.Rows())
        for (const LineEnd* end : {&row.end1, &row.end2})
            if (end->wire != nullptr)
                plans_[end->wire].loads.push_back(
                    {end->index, end->index, LoadKind::PortMarker, 0.0, 0.0});
    for (std::size_t k = 0; k < loadReach_.size();) {
        const LoadRow& row = *loadReach_[k].row;
        QStringList dropped;
        std::uint32_t reached = 0;
        for (; k < loadReach_.size() && loadReach_[k].row == &row; ++k) {
            const LoadReach& r = loadReach_[k];
            reached += std::uint32_t{r.last} - r.first + 1;
            const auto on = ports.find(r.wire);
            if (on == ports.end())
                continue;
            const std::vector<std::uint16_t>& s = on->second;
            for (auto p = std::lower_bound(s.begin(), s.end(), r.first);
                 p != s.end() && *p <= r.last; ++p)
                dropped << QString::number(r.before + *p + 1);
        }
        if (dropped.isEmpty())
            continue;
        differences_ << QStringLiteral("Line %1: LD load on %2 %3 of tag %4 not imported: a "
                                       "segment holds a load or a TL port, not both, and the "
                                       "port is kept")
                            .arg(row.line)
                            .arg(dropped.size() == 1 ? QStringLiteral("segment")
                                                     : QStringLiteral("segments"))
                            .arg(dropped.join(QStringLiteral(", ")))
                            .arg(row.tag, 0, 'f', 0);
        const QString clause = QStringLiteral("LD loads on TL port segments are not imported");
        if (!differenceClauses_.contains(clause))
            differenceClauses_ << clause;
        if (static_cast<std::uint32_t>(dropped.size()) == reached)
            notTakenLines_.push_back(row.line);
    }

    ApplyPlans();
}

void Reader::ApplyPlans()
{
    // In the order the wires were made, so nothing depends on the map's order.
    for (const AddedWire& a : added_) {
        const auto plan = plans_.find(a.wire);
        if (plan != plans_.end()) {
            ApplyPlan(*a.wire, plan->second);
            plans_.erase(plan);
        }
    }
}

bool Reader::HasWireOfTag(double tag) const
{
    if (tag == 0.0)
        return !added_.empty();
    return !std::isnan(tag) && tags_.count(tag) != 0;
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

namespace nec {

namespace {

// The length of the segment of `wire` at its start (`atEnd` false) or at
// its end: the chord between the segment ends there.
double EndSegmentLength(const Wire& wire, bool atEnd)
{
    const std::uint16_t n = wire.N;
    const Wire::Point3 a = wire.SegmentEnd(atEnd ? static_cast<std::uint16_t>(n - 1) : 0);
    const Wire::Point3 b = wire.SegmentEnd(atEnd ? n : 1);
    return std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
}

// Whether a junction of `connections` joins `wire` at an end that `held`
// (start, end) does not hold on the ground. A closed wire's junctions are at
// its start.
bool JoinedAwayFrom(const ConnectList& connections, const Wire& wire,
                    const std::array<bool, 2>& held)
{
    const auto away = [&](std::int32_t end) { return !held[wire.IsClosed() || end == 0 ? 0 : 1]; };
    for (const Connection* c = connections.Head(); c != nullptr; c = c->Next)
        if ((c->WireA == &wire && away(c->EndA)) || (c->WireB == &wire && away(c->EndB)))
            return true;
    return false;
}

// Puts the ends `held` (start, end) of the curve `wire` on the plane z = 0,
// each within a thousandth of its end segment of it: with both ends held the
// curve is first turned about its start, about the level axis across its
// chord, until its end is as high as its start; then the whole curve is
// moved up or down. No point moves further than the ends. Returns how the
// curve moved, as the notes say it.
QString GroundCurve(Wire& wire, const std::array<bool, 2>& held)
{
    struct CurrentGuard {
        Wire* const saved = CurrentWire;
        ~CurrentGuard() { CurrentWire = saved; }
    } guard;
    CurrentWire = &wire;
    QString turned;
    if (held[0] && held[1]) {
        const double dx = wire.End[0] - wire.Start[0];
        const double dy = wire.End[1] - wire.Start[1];
        const double dz = wire.End[2] - wire.Start[2];
        const double level = std::hypot(dx, dy);
        // Ends as high as each other, to far less than a ground contact's
        // tolerance, need no turn; nor do ends above each other, both within
        // it once the start lies on the plane.
        if (level > 0.0 && std::fabs(dz) > 1e-6 * wire.EquivalentRadius) {
            // The axis (-dy, dx, 0) / level turns the end downwards for a
            // positive angle, by the chord's elevation back to level.
            const double elevation = std::atan2(dz, level);
            RotateCurrentWire(elevation, kPi / 2.0, std::atan2(dx, -dy), wire.Start[0],
                              wire.Start[1], wire.Start[2]);
            turned = QStringLiteral("turned %1 degrees about its start and ")
                         .arg(std::fabs(elevation) / kDegree);
        }
    }
    const double shift = -(held[0] ? wire.Start[2] : wire.End[2]);
    if (shift == 0.0 && !turned.isEmpty())
        return turned.chopped(5);  // " and "
    MoveCurrentWire(0.0, 0.0, shift);
    return turned + QStringLiteral("moved %1 m %2")
                        .arg(std::fabs(shift))
                        .arg(shift > 0.0 ? QStringLiteral("up") : QStringLiteral("down"));
}

}  // namespace

void Reader::CheckAgainstGround(const std::vector<CardLine>& lines, QString& notes)
{
    if (!DeckHasGround(settings_))
        return;
    const auto code = [&lines](int line) {
        return line >= 1 && static_cast<std::size_t>(line) <= lines.size()
                   ? lines[static_cast<std::size_t>(line - 1)].code
                   : QString();
    };
    std::unordered_map<const Wire*, std::size_t> numbers;
    std::size_t number = 1;
    for (const Wire* w = wires_.Head(); w != nullptr; w = w->Next, ++number)
        numbers.emplace(w, number);

    // "GE 1": ends that close to the plane are on it, as NEC connects them.
    bool moved = false;
    if (geCard_ == 1.0) {
        for (const AddedWire& a : added_) {
            Wire& w = *a.wire;
            if (w.N == 0)
                continue;
            Wire::Point3 start = w.Start;
            Wire::Point3 end = w.End;
            QStringList grounded;
            // The ends that are to lie on the plane: those put there now and
            // those already on it.
            std::array<bool, 2> held{};
            for (const bool atEnd : {false, true}) {
                if (atEnd && w.IsClosed())
                    continue;
                double& z = atEnd ? end[2] : start[2];
                const bool contact = std::fabs(z) < 0.05 * w.EquivalentRadius;
                held[atEnd ? 1 : 0] = contact;
                if (contact || !(std::fabs(z) <= 1e-3 * EndSegmentLength(w, atEnd)))
                    continue;
                held[atEnd ? 1 : 0] = true;
                grounded << QStringLiteral("%1 (%2 m %3 the ground)")
                                .arg(atEnd ? QStringLiteral("end") : QStringLiteral("start"))
                                .arg(std::fabs(z))
                                .arg(z > 0.0 ? QStringLiteral("above") : QStringLiteral("below"));
                z = 0.0;
            }
            if (grounded.isEmpty())
                continue;
            const QString which =
                QStringLiteral("Line %1: the %2 of wire %3 %4")
                    .arg(a.line)
                    .arg(grounded.join(QStringLiteral(" and the ")))
                    .arg(numbers[&w])
                    .arg(grounded.size() == 1 ? QStringLiteral("lies") : QStringLiteral("lie"));
            const QString rule = QStringLiteral(
                " within a thousandth of its end segment of the ground, which GE 1 connects to "
                "the ground");
            if (w.Kind == WireKind::Linear) {
                static_cast<Linear&>(w).SetByTwoPoints(start[0], start[1], start[2], end[0], end[1],
                                                       end[2], true);
                moved = true;
                notes += which + rule + QStringLiteral(": it is put on the ground (z = 0).\r\n");
                continue;
            }
            // A curve cannot move one end alone: the whole curve goes, so
            // that the other wires joined to it stay joined only where they
            // meet it at the ground.
            if (JoinedAwayFrom(connections_, w, held)) {
                differences_ << which + rule +
                                    QStringLiteral(", but stays open: the %1 curve, joined to "
                                                   "another wire away from the ground, cannot "
                                                   "be moved there")
                                        .arg(code(a.line));
                differenceClauses_ << QStringLiteral(
                    "wire ends next to the ground that NEC connects to it stay open");
                differenceClauses_.removeDuplicates();
                continue;
            }
            const QString motion = GroundCurve(w, held);
            moved = true;
            notes += which + rule +
                     QStringLiteral(": it is put on the ground (z = 0), the whole %1 curve %2.\r\n")
                         .arg(code(a.line), motion);
        }
    }
    if (moved)
        RebuildConnections();

    // Below the plane the model over a ground means nothing: an error of
    // the card that made the wire, which the model still holds (a Run
    // refuses it until it is raised).
    for (const AddedWire& a : added_)
        if (WireBelowGround(*a.wire, 0.0)) {
            Report(a.line, QStringLiteral("Line %1: wire %2 goes below the ground plane (z = 0) "
                                          "in %3")
                               .arg(a.line)
                               .arg(numbers[a.wire])
                               .arg(code(a.line)));
            TakenWithError(a.line);
        }
}

}  // namespace nec
