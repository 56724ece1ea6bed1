/*
 * Provides what the wire shapes have in common: parameter sampling, segment ends and cutting,
 * cross-section radius, load and source lists, and the file format. A shape supplies
 * PointTangentAt, and the generic methods here build on it. Reading an entry runs in a fixed
 * order: the kind selects the class, its ReadRecord fills the fields, and only then can loads and
 * sources be checked against the segment count N. Loads and sources hang in owning chains handled
 * by shared templates that keep one record per segment. The path-length integral at the end serves
 * curves whose speed has the form sqrt(s^2 + h^2).
 */
#include "model/Wire.h"

#include "model/ArcCurve.h"
#include "model/Circle.h"
#include "model/Helix.h"
#include "model/Linear.h"
#include "model/Quadratic.h"
#include "model/Spiral.h"
#include "settings/AppSettings.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

// ---------------------------------------------------------------------------
// Load and source records
// ---------------------------------------------------------------------------

WireLoad::~WireLoad()
{
    // Unlink the chain one record at a time: the default destruction would
    // recurse once per record.
    std::unique_ptr<WireLoad> rest = std::move(Next);
    // The assignment first takes Next out of the current record and then frees that record, so its
    // own destructor finds an empty chain and the recursion is one level deep.
    while (rest)
        rest = std::move(rest->Next);
}

WireSource::~WireSource()
{
    // Same one-by-one unlinking as for the loads, for the same reason.
    std::unique_ptr<WireSource> rest = std::move(Next);
    while (rest)
        rest = std::move(rest->Next);
}

namespace {

// Attaches `record` to `segment` in the list starting at `head`: a record
// already on the segment is replaced in place (and freed), otherwise the new
// one goes to the tail.
template <typename Record>
void SetRecord(std::unique_ptr<Record>& head, std::unique_ptr<Record> record, std::uint16_t segment)
{
    // A null record changes nothing; it does not remove what is on the segment.
    if (!record)
        return;
    record->Segment = segment;
    // `link` points at the owning pointer itself, either the head or some record's Next, so the
    // first record needs no special case. With records on 2, 5, 7, setting 5 gives 2, new 5, 7,
    // and setting 9 appends it.
    std::unique_ptr<Record>* link = &head;
    while (*link && (*link)->Segment != segment)
        link = &(*link)->Next;
    if (*link) {
        // The rest of the chain has to move over first, or it would be freed along with the
        // replaced record.
        record->Next = std::move((*link)->Next);
        *link = std::move(record);  // frees the old record (its Next is empty now)
    } else {
        // Drops any chain the new record brought along, so exactly one record is added.
        record->Next.reset();
        *link = std::move(record);
    }
}

// The result is a non-owning pointer to the first match; it goes stale once that record is
// replaced or deleted.
template <typename Record>
Record* FindRecord(const std::unique_ptr<Record>& head, std::uint16_t segment)
{
    for (Record* r = head.get(); r; r = r->Next.get())
        if (r->Segment == segment)
            return r;
    return nullptr;
}

template <typename Record>
int DeleteRecord(std::unique_ptr<Record>& head, std::uint16_t segment)
{
    std::unique_ptr<Record>* link = &head;
    while (*link && (*link)->Segment != segment)
        link = &(*link)->Next;
    if (!*link)
        return 0;
    // `gone` keeps the record alive while its successor moves into the link, then frees it on
    // return. The result is the number of records removed, 0 or 1.
    std::unique_ptr<Record> gone = std::move(*link);
    *link = std::move(gone->Next);
    return 1;
}

template <typename Record>
std::uint16_t CountRecords(const std::unique_ptr<Record>& head)
{
    std::uint16_t n = 0;
    for (const Record* r = head.get(); r; r = r->Next.get())
        ++n;
    return n;
}

// Walks of more samples than this take evenly spread samples instead.
constexpr int kMaxViewSamples = 16384;
// Parameters a float holds with room to spare.
constexpr double kMaxWalkParameter = 1e30;

bool AllFinite(const Wire::Point3& p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

}  // namespace

// ---------------------------------------------------------------------------
// Wire
// ---------------------------------------------------------------------------

Wire::Wire(std::int32_t kind) : Color(AppSettings.ForegroundColor), Kind(kind) {}

// Takes the colour from the caller and so, unlike the other constructor, does not read
// AppSettings.
Wire::Wire(std::int32_t kind, platform::Color color) : Color(color), Kind(kind) {}

Wire::~Wire() = default;

void Wire::PointAt(float t, float& x, float& y, float& z) const
{
    // Evaluated in double precision and narrowed only at the end; the tangent is computed as well
    // and dropped.
    double px, py, pz, dx, dy, dz;
    PointTangentAt(t, px, py, pz, dx, dy, dz);
    x = SaturatedFloat(px);
    y = SaturatedFloat(py);
    z = SaturatedFloat(pz);
}

void Wire::TangentAt(float t, float& dx, float& dy, float& dz) const
{
    double px, py, pz, tx, ty, tz;
    PointTangentAt(t, px, py, pz, tx, ty, tz);
    dx = SaturatedFloat(tx);
    dy = SaturatedFloat(ty);
    dz = SaturatedFloat(tz);
}

// General form: two points are evaluated and subtracted, which loses digits when ts is close to t.
// A shape with a closed form for the chord can override it, as the spirals do. The tangent
// returned is the one at t, not at ts.
void Wire::ChordTangentAt(double ts, double t, double& cx, double& cy, double& cz, double& dx,
                          double& dy, double& dz) const
{
    double sx, sy, sz, unused[3];
    PointTangentAt(ts, sx, sy, sz, unused[0], unused[1], unused[2]);
    double x, y, z;
    PointTangentAt(t, x, y, z, dx, dy, dz);
    cx = sx - x;
    cy = sy - y;
    cz = sz - z;
}

// Quarter steps: for t from 0 to 2 the samples lie at 0, 0.5, 1, 1.5 and 2.
void Wire::ExtendViewExtent() const { ExtendViewExtentBySamples((T1 - T0) / 4.0); }

// DrawOnCanvas, DrawHighlighted, HitTestScreen and DrawSegment: WireDrawing.cpp.

void Wire::ExtendViewExtentBySamples(double delta) const
{
    // The view extent is the largest absolute coordinate met so far and is only ever raised here,
    // so wires can be sampled one after another. A NaN coordinate fails the comparison and is
    // ignored.
    auto raise = [](double c) {
        const double a = std::fabs(c);
        if (a > AppSettings.ViewExtent) {
            AppSettings.ViewExtent = SaturatedFloat(a);
            AppSettings.ViewExtentNegative = -AppSettings.ViewExtent;
        }
    };
    auto sample = [this, &raise](double t) {
        double x, y, z, dx, dy, dz;
        PointTangentAt(t, x, y, z, dx, dy, dz);
        raise(x);
        raise(y);
        raise(z);
    };

    // The walk steps t in single precision, which holds only ranges and
    // steps of a float's size and a bounded number of steps.
    const double span = T1 - T0;
    // A step of zero, below zero or not finite does not rule out the walk by itself; the walk then
    // takes the start only.
    const bool advances = delta > 0.0 && std::isfinite(delta);
    // With a step of pi/2, 1000 turns need 4000 steps and are walked, while 5000 turns would need
    // 20000, more than the limit, and get spread samples. A NaN end fails its comparison and lands
    // there too.
    const bool walkable = std::fabs(T0) <= kMaxWalkParameter &&
                          std::fabs(T1) <= kMaxWalkParameter &&
                          (!advances || span / delta <= kMaxViewSamples);
    if (!walkable) {
        // Evenly spread samples, both ends included, in double precision.
        if (!std::isfinite(span))
            return;
        // The last sample uses T1 itself, since T0 + span can round to a slightly different value.
        for (int i = 0; i <= kMaxViewSamples; ++i)
            sample(i == kMaxViewSamples ? T1
                                        : T0 + span * (static_cast<double>(i) / kMaxViewSamples));
        return;
    }
    const float step = static_cast<float>(delta);
    float t = static_cast<float>(T0);
    // A step that cannot advance t would never end the walk: take the start only.
    const bool stepAdvances = step > 0.0f && std::isfinite(step);
    // The test comes last, so the start is sampled whatever the range and step are.
    do {
        sample(t);
        if (!stepAdvances)
            break;
        // A float step can vanish against a large t: at t = 16777216 a step of 0.5 rounds back to
        // t. Without this check the loop would not end.
        const float next = t + step;
        if (!(next > t))
            break;
        t = next;
    } while (t <= T1);
}

// The range is split into N + 1 steps, so Step differs from the parameter width of a segment,
// which is (T1 - T0) / N in SegmentEnd. For a range of 1 and N = 9 it is 0.1. N has to be set
// before this runs; N = 0 gives the whole range and no division by zero.
void Wire::UpdateOpenStep() { Step = (T1 - T0) / (N + 1); }

bool Wire::GeometryIsFinite() const
{
    if (!std::isfinite(T0) || !std::isfinite(T1) || !std::isfinite(Step) || !AllFinite(Start) ||
        !AllFinite(End))
        return false;
    // Finite stored values can still overflow in the shape's formula: a logarithmic spiral with
    // Rate * T1 = 800 exceeds what exp can return in a double. The curve is therefore evaluated at
    // both ends, tangent included; points in between are not tested.
    for (double t : {T0, T1}) {
        double x, y, z, dx, dy, dz;
        PointTangentAt(t, x, y, z, dx, dy, dz);
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) || !std::isfinite(dx) ||
            !std::isfinite(dy) || !std::isfinite(dz))
            return false;
    }
    return true;
}

// The same two conditions as CheckReadGeometry, reported as a result instead of an exception.
bool Wire::GeometryUsable() const { return GeometryIsFinite() && ParameterRangeAllowed(T0, T1); }

// For the end of a shape's ReadRecord, once its setter has rebuilt the derived values; before that
// PointTangentAt would work with old ones.
void Wire::CheckReadGeometry() const
{
    if (!GeometryIsFinite())
        throw WireRecordError("Wire record gives a geometry that is not finite");
    if (!ParameterRangeAllowed(T0, T1))
        throw WireRecordError("Wire record gives a parameter range that no model can use");
}

// A wire whose setter has not run may hold fewer values; reading 0 for them keeps a record at its
// fixed number of fields.
double Wire::DefiningValueOr0(std::size_t i) const
{
    return i < DefiningValues.size() ? DefiningValues[i] : 0.0;
}

// ---- Segment ends and pieces ----

Wire::Point3 Wire::SegmentEnd(std::uint16_t k) const
{
    // Testing N == 0 here also protects the division by N below.
    if (k == 0 || N == 0)
        return Start;
    // Indices past the last segment are clamped to the end. A closed wire returns Start itself, so
    // the loop meets without a rounding gap.
    if (k >= N)
        return IsClosed() ? Start : End;
    const double f = static_cast<double>(k) / N;
    // A straight wire is interpolated between its stored ends and does not depend on the parameter
    // range. For N = 4 and k = 1, f is 0.25.
    if (Kind == WireKind::Linear)
        return {Start[0] + f * (End[0] - Start[0]), Start[1] + f * (End[1] - Start[1]),
                Start[2] + f * (End[2] - Start[2])};
    Point3 p;
    double dx, dy, dz;
    PointTangentAt(T0 + f * (T1 - T0), p[0], p[1], p[2], dx, dy, dz);
    return p;
}

std::unique_ptr<Wire> Wire::Piece(std::uint16_t from, std::uint16_t to) const
{
    // Refuses empty and reversed ranges as well as ends past the wire; a wire with N = 0 has no
    // valid range at all.
    if (from >= to || to > N)
        return nullptr;
    // The outer limits are taken as stored, because T0 + (T1 - T0) need not round back to T1. For
    // N = 10, cutting from 3 to 7 covers the fractions 0.3 to 0.7 and gives 4 segments.
    const double ta = from == 0 ? T0 : T0 + static_cast<double>(from) / N * (T1 - T0);
    const double tb = to == N ? T1 : T0 + static_cast<double>(to) / N * (T1 - T0);
    const Point3 a = SegmentEnd(from);
    const Point3 b = SegmentEnd(to);
    std::unique_ptr<Wire> piece = ShapePiece(ta, tb, a, b, static_cast<std::uint16_t>(to - from));
    if (!piece)
        return nullptr;
    // The setters place the end by the piece's own formula: the cut points
    // are the segment ends themselves, so neighbouring pieces meet exactly.
    piece->Start = a;
    // Start, End and Color are set after ShapePiece because the shape's setter and constructor
    // write them too. Loads and sources are not copied here.
    piece->End = b;
    piece->Color = Color;
    return piece;
}

std::unique_ptr<Wire> Wire::ShapePiece(double, double, const Point3&, const Point3&,
                                       std::uint16_t) const
{
    // A shape that does not override this cannot be cut, and Piece passes the null on to its
    // caller.
    return nullptr;
}

void Wire::CopySectionTo(Wire& piece, std::uint16_t n) const
{
    // N is copied before the shape's setter runs, since UpdateOpenStep divides by N + 1. The
    // equivalent radius is copied rather than recomputed, so the piece keeps it even if the
    // environment settings have changed.
    piece.N = n;
    piece.Section = Section;
    piece.A = A;
    piece.B = B;
    piece.EquivalentRadius = EquivalentRadius;
    piece.Resistivity = Resistivity;
    piece.CoatingPermittivity = CoatingPermittivity;
    piece.CoatingPermeability = CoatingPermeability;
    piece.CoatingThickness = CoatingThickness;
}

// ---- Section and material ----

double MicrostripEquivalentRadius(double w, double t)
{
    // Width and thickness are relative to the substrate height, and so is the result; the callers
    // scale by h. A thickness of 0 has to skip the correction, where the logarithm of a quotient
    // by t would be undefined.
    double we = w;
    if (t != 0.0) {
        if (w <= 0.159154943091895)
            we = w + 0.397887357729738 * t * (1.0 + std::log(12.5663706143592 * w / t));
        else
            we = w + 0.397887357729738 * t * (1.0 + std::log(2.0 / t));
    }
    double x;
    if (w <= 1.0)
        x = std::log(8.0 / we + we / 4.0);
    else
        x = 6.28318530717959 / (we + 1.393 + 0.667 * std::log(we + 1.444));
    // For a narrow flat strip this approaches a quarter of the width: w = 0.1 and t = 0 give 2 /
    // 80.025, about 0.025, in line with the 0.25 * a used without a substrate.
    return 2.0 * std::exp(-x);
}

void Wire::SetSectionAndMaterial(std::uint16_t n, std::int32_t sectionKind, double a, double b,
                                 double resistivity, double coatingPermittivity,
                                 double coatingPermeability, double coatingThickness)
{
    N = n;
    Section = sectionKind;
    A = a;
    B = b;
    Resistivity = resistivity;
    CoatingPermittivity = coatingPermittivity;
    CoatingPermeability = coatingPermeability;
    CoatingThickness = coatingThickness;

    // Only the flat and rectangular sections read the environment: the round
    // termination wires the solver thread makes never touch the global block.
    const auto substrate = [] { return AppSettings.EnvironmentKind == 3; };
    // The sign of GroundZ is dropped, so only the distance counts.
    const auto height = [] { return std::fabs(AppSettings.GroundZ); };
    switch (sectionKind) {
    case SectionKind::Circular:
        EquivalentRadius = a;
        break;
    case SectionKind::Square:
        EquivalentRadius = 0.59017 * a;
        break;
    case SectionKind::Flat:
        if (substrate()) {
            const double h = height();
            EquivalentRadius = h * MicrostripEquivalentRadius(a / h, 0.0);
        } else {
            EquivalentRadius = 0.25 * a;
        }
        break;
    case SectionKind::Elliptical:
        EquivalentRadius = (a + b) / 2.0;
        break;
    case SectionKind::Rectangular:
        if (substrate()) {
            const double h = height();
            // Over a substrate a is taken as the width and b as the thickness without sorting,
            // unlike the branch below.
            EquivalentRadius = h * MicrostripEquivalentRadius(a / h, b / h);
        } else {
            // Sorted so that swapping a and b gives the same radius. For a = b = 1 the logarithm
            // is 0 and the sum is 0.25 + 0.285842 + 0.0543136 = 0.5901556, which agrees with the
            // factor for the square section.
            const double w = a >= b ? a : b;
            const double th = a >= b ? b : a;
            const double x = th / w;
            EquivalentRadius = 0.25 * w + th * (0.285842 + 0.0543136 * x) -
                               th * std::log(x) * (0.0783391 + 0.0214504 * x);
        }
        break;
    case SectionKind::Triangular:
        EquivalentRadius = 0.42 * a;
        break;
    default:
        break;  // unknown section: the radius stays as it is
    }
}

// ---- Loads and sources ----

void Wire::SetLoad(std::unique_ptr<WireLoad> load, std::uint16_t segment)
{
    // Takes ownership. Passing null leaves the list alone; removal goes through DeleteLoad or
    // ClearLoads.
    SetRecord(Loads, std::move(load), segment);
}

WireLoad* Wire::FindLoad(std::uint16_t segment) const { return FindRecord(Loads, segment); }

int Wire::DeleteLoad(std::uint16_t segment) { return DeleteRecord(Loads, segment); }

void Wire::SetSource(std::unique_ptr<WireSource> source, std::uint16_t segment)
{
    SetRecord(Sources, std::move(source), segment);
}

WireSource* Wire::FindSource(std::uint16_t segment) const { return FindRecord(Sources, segment); }

int Wire::DeleteSource(std::uint16_t segment) { return DeleteRecord(Sources, segment); }

void Wire::ClearLoads() { Loads.reset(); }

void Wire::ClearSources() { Sources.reset(); }

std::uint16_t Wire::CountLoads() const { return CountRecords(Loads); }

std::uint16_t Wire::CountSources() const { return CountRecords(Sources); }

// ---- Record ----

bool WireRecordVersionKnown(std::uint16_t version)
{
    // Versions 28, 29, 31 to 34 and 36 to 49 are refused; from 50 on every version is accepted.
    return version <= 25 || version == 26 || version == 27 || version == 30 || version == 35 ||
           version >= 50;
}

void Wire::WriteRecord(platform::BinaryWriter& out) const
{
    // The common part is 130 bytes and comes before the shape's own fields. Kind is written by
    // WriteWireEntry, and Step is left out because the shapes derive it again.
    out.F64(T0);
    out.F64(T1);
    for (double c : Start)
        out.F64(c);
    for (double c : End)
        out.F64(c);
    out.U16(N);
    out.I32(Section);
    out.F64(A);
    out.F64(B);
    out.F64(EquivalentRadius);
    out.U32(Color);
    out.F64(Resistivity);
    out.F64(CoatingPermittivity);
    out.F64(CoatingPermeability);
    out.F64(CoatingThickness);
}

void Wire::ReadRecord(platform::BinaryReader& in, std::uint16_t version)
{
    if (!WireRecordVersionKnown(version))
        throw WireRecordError("Wire records of file version " + std::to_string(version) +
                              " cannot be read");
    // Fields are overwritten as they are read, so an exception leaves the wire partly filled;
    // ReadWireEntry then discards it.
    T0 = in.F64();
    T1 = in.F64();
    for (double& c : Start)
        c = in.F64();
    for (double& c : End)
        c = in.F64();
    N = in.U16();
    Section = in.I32();
    A = in.F64();
    B = in.F64();
    EquivalentRadius = in.F64();
    Color = in.U32();
    Resistivity = in.F64();
    // Records up to version 25 end after the resistivity. The values set here describe a coating
    // of zero thickness.
    if (version <= 25) {
        CoatingPermittivity = 1.0;
        CoatingPermeability = 1.0;
        CoatingThickness = 0.0;
    } else {
        CoatingPermittivity = in.F64();
        CoatingPermeability = in.F64();
        CoatingThickness = in.F64();
    }
    // Without segments no load or source could have a valid index.
    if (N == 0)
        throw WireRecordError("Wire record has no segments");
}

// ---- Load and source blocks ----

namespace {

bool HasCapacitanceField(std::int32_t kind)
{
    return kind == LoadKind::SeriesRLC || kind == LoadKind::ParallelRLC;
}

}  // namespace

void WriteLoadBlock(platform::BinaryWriter& out, const WireLoad& load)
{
    // The R-L-C kinds keep C in the bytes that carry no meaning otherwise:
    // its low 32 bits in the gap after the kind, its high 32 bits in the link.
    const std::uint64_t c =
        HasCapacitanceField(load.Kind) ? std::bit_cast<std::uint64_t>(load.C) : 0;
    // A block has 32 bytes for every kind. The two halves of C carry its exact bit pattern: for C
    // = 1.0 the low half is 0 and the high half 0x3FF00000.
    out.I32(load.Kind);
    out.U32(static_cast<std::uint32_t>(c));
    out.F64(load.R);
    out.F64(load.LCX);
    out.U16(load.Segment);
    out.Zeros(2);                                  // gap
    out.U32(static_cast<std::uint32_t>(c >> 32));  // link
}

std::unique_ptr<WireLoad> ReadLoadBlock(platform::BinaryReader& in, std::uint16_t segmentCount)
{
    auto load = std::make_unique<WireLoad>();
    load->Kind = in.I32();
    const std::uint64_t low = in.U32();
    load->R = in.F64();
    load->LCX = in.F64();
    load->Segment = in.U16();
    in.Skip(2);
    const std::uint64_t high = in.U32();
    // Both halves are read for every kind to keep the reader in step, but only the R-L-C kinds use
    // them; otherwise C keeps its initial value.
    if (HasCapacitanceField(load->Kind))
        load->C = std::bit_cast<double>(low | (high << 32));
    // Segments count from 0: a wire with 5 segments accepts 0 to 4.
    if (load->Segment >= segmentCount)
        throw WireRecordError("Load on segment " + std::to_string(load->Segment) +
                              " of a wire with " + std::to_string(segmentCount) + " segments");
    return load;
}

void WriteSourceBlock(platform::BinaryWriter& out, const WireSource& source)
{
    // A block has 72 bytes; the zero runs stand where ReadSourceBlock skips, so both have to
    // change together.
    out.I32(source.ImpedanceKind);
    out.Zeros(4);
    out.F64(source.R);
    out.F64(source.LCX);
    out.I32(source.Kind);
    out.Zeros(4);
    out.F64(source.Amplitude);
    out.F64(source.Phase);
    out.ComplexD(source.Excitation);
    out.U16(source.Segment);
    out.Zeros(2 + 4);  // gap and link
}

std::unique_ptr<WireSource> ReadSourceBlock(platform::BinaryReader& in, std::uint16_t segmentCount)
{
    auto source = std::make_unique<WireSource>();
    source->ImpedanceKind = in.I32();
    in.Skip(4);
    source->R = in.F64();
    source->LCX = in.F64();
    source->Kind = in.I32();
    in.Skip(4);
    source->Amplitude = in.F64();
    source->Phase = in.F64();
    source->Excitation = in.ComplexD();
    source->Segment = in.U16();
    in.Skip(2 + 4);
    if (source->Segment >= segmentCount)
        throw WireRecordError("Source on segment " + std::to_string(source->Segment) +
                              " of a wire with " + std::to_string(segmentCount) + " segments");
    return source;
}

// ---------------------------------------------------------------------------
// Wire entries of a wire file
// ---------------------------------------------------------------------------

std::unique_ptr<Wire> CreateWire(std::int32_t kind)
{
    switch (kind) {
    case WireKind::Linear:
        return std::make_unique<Linear>();
    case WireKind::ArcCurve:
        return std::make_unique<ArcCurve>();
    case WireKind::Circle:
        return std::make_unique<Circle>();
    case WireKind::Helix:
        return std::make_unique<Helix>();
    case WireKind::Quadratic:
        return std::make_unique<Quadratic>();
    case WireKind::Archspiral:
        return std::make_unique<Archspiral>();
    case WireKind::Logspiral:
        return std::make_unique<Logspiral>();
    default:
        break;
    }
    // Reading cannot go on past an unknown kind, because the shape determines how long its record
    // is.
    throw WireRecordError("Unknown wire kind " + std::to_string(kind));
}

void WriteWireEntry(platform::BinaryWriter& out, const Wire& wire)
{
    // The kind goes first because the reader needs it to choose the class, and each count goes
    // ahead of its blocks because they carry no end mark.
    out.I32(wire.Kind);
    wire.WriteRecord(out);
    out.U16(wire.CountLoads());
    for (const WireLoad* l = wire.Loads.get(); l; l = l->Next.get())
        WriteLoadBlock(out, *l);
    out.U16(wire.CountSources());
    for (const WireSource* s = wire.Sources.get(); s; s = s->Next.get())
        WriteSourceBlock(out, *s);
}

std::unique_ptr<Wire> ReadWireEntry(platform::BinaryReader& in, std::uint16_t version)
{
    std::unique_ptr<Wire> wire = CreateWire(in.I32());
    wire->ReadRecord(in, version);
    const std::uint16_t loads = in.U16();
    for (std::uint16_t i = 0; i < loads; ++i) {
        std::unique_ptr<WireLoad> load = ReadLoadBlock(in, wire->N);
        // Copied before the move: argument evaluation order is not fixed, so reading load->Segment
        // inside the call could meet an empty pointer. If two blocks name the same segment, the
        // later one replaces the earlier.
        const std::uint16_t segment = load->Segment;
        wire->SetLoad(std::move(load), segment);
    }
    const std::uint16_t sources = in.U16();
    for (std::uint16_t i = 0; i < sources; ++i) {
        std::unique_ptr<WireSource> source = ReadSourceBlock(in, wire->N);
        const std::uint16_t segment = source->Segment;
        wire->SetSource(std::move(source), segment);
    }
    return wire;
}

// ---------------------------------------------------------------------------
// Path length with speed sqrt(s^2 + h^2)
// ---------------------------------------------------------------------------

double HypotPathLength(double sa, double sb, double h, double dt)
{
    // With s = sa + u (t - ta), u = (sb - sa) / dt, the integral is
    //   [G(sb) - G(sa)] / (2 u),  G(s) = s sqrt(s^2 + h^2) + h^2 asinh(s / h).
    // Both differences are rewritten so that nothing cancels and u never
    // appears as a divisor:
    //   sb K - sa J = (sb - sa) [(J + K) / 2 + (sa + sb)^2 / (2 (J + K))],
    //   asinh(x) - asinh(y) = asinh((x^2 - y^2) / (x sqrt(1 + y^2) + y sqrt(1 + x^2))).
    const double J = std::sqrt(sa * sa + h * h);
    // Worked case: sa = sb = 3, h = 4, dt = 2 give J = K = 5. The first part is 5 + 1.8 = 6.8, the
    // second 3.2, together 10, which is the constant speed 5 times 2.
    const double K = std::sqrt(sb * sb + h * h);
    const double sum = sa + sb;
    double length = 0.0;
    // J + K is 0 only when the speed is 0 throughout, and the length then stays 0.
    if (J + K > 0.0)
        length = 0.5 * dt * (0.5 * (J + K) + 0.5 * sum * sum / (J + K));
    const double h2 = h * h;
    // Without h the asinh part vanishes, and returning here avoids the divisions by h, J and den
    // that could otherwise be by 0.
    if (h2 == 0.0)
        return length;
    // Equal ends would give 0 / 0 in the difference quotient; its limit is 1 / J.
    if (sa == sb) {
        length += 0.5 * h2 * dt / J;
    } else if ((sa > 0.0 && sb > 0.0) || (sa < 0.0 && sb < 0.0)) {
        // With equal signs the two asinh values could nearly cancel, so their difference is taken
        // as one asinh(z). For sa = 5, sb = 9, h = 12: J = 13, K = 15, den = 192, z = 56 / 192 =
        // 0.2917. The ratio asinh(z) / z tends to 1, which covers z = 0.
        const double den = sb * J + sa * K;
        const double z = (sb - sa) * sum / den;
        const double ratio = z == 0.0 ? 1.0 : std::asinh(z) / z;
        length += 0.5 * h2 * dt * sum / den * ratio;
    } else {
        // Here s passes through or touches 0, so the asinh terms do not cancel and sb - sa is not
        // 0. For sa = -3, sb = 3, h = 4 the quotient is (0.6931 + 0.6931) / 6.
        length += 0.5 * h2 * dt * (std::asinh(sb / h) - std::asinh(sa / h)) / (sb - sa);
    }
    return length;
}
