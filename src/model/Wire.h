// The base of every conductor of the model, with its loads and sources.
//
// A wire is a parametric curve P(t), t from T0 (always 0) to T1, cut into N
// moment-method segments. Its class (straight line, quadratic, arc, circle,
// helix, spirals) supplies the geometry through the virtual operations; this
// base keeps what all classes share: the parameter range and end points, the
// segment count and parameter step, the cross section with its equivalent
// thin-wire radius, colour, conductor and coating materials, the lumped loads
// and sources keyed by segment, the link to the next wire of its list, the
// class code and the definition values as the user entered them.
//
// Segments: an open wire of N segments has the parameter step
// (T1 - T0) / (N + 1), the closed Circle (T1 - T0) / N. Segment s (0 to N - 1)
// is centred at T0 + (s + 1) * Step and covers
// [T0 + (s + 0.5) * Step, T0 + (s + 1.5) * Step].
//
// Records: every class writes and reads its record in the wire file as the
// 130-byte Wire part followed by its class part, little-endian, field by
// field. Reads are checked: a short record, a version without a known layout,
// a segment count of 0, an unknown definition mode, a geometry that does not
// come out finite, a parameter beyond kMaxWireParameter, or a load or
// source on a segment at or past N throw
// WireRecordError (a platform::BinaryReadError; a plain short read throws
// BinaryReadError itself). A wire whose read failed is left in an unspecified
// state and must be discarded.
#pragma once

#include "model/Complex.h"
#include "platform/BinaryIO.h"
#include "platform/Canvas.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

// Class code of a wire (the i32 written before each record of a wire file).
namespace WireKind {
inline constexpr std::int32_t Linear = 0;
inline constexpr std::int32_t ArcCurve = 1;
inline constexpr std::int32_t Circle = 2;
inline constexpr std::int32_t Helix = 3;
inline constexpr std::int32_t Quadratic = 4;
inline constexpr std::int32_t Archspiral = 6;
inline constexpr std::int32_t Logspiral = 7;
}  // namespace WireKind

// Cross-section code of a wire.
namespace SectionKind {
inline constexpr std::int32_t Circular = 0;
inline constexpr std::int32_t Square = 1;
inline constexpr std::int32_t Flat = 2;
inline constexpr std::int32_t Elliptical = 3;
inline constexpr std::int32_t Rectangular = 4;
inline constexpr std::int32_t Triangular = 5;
}  // namespace SectionKind

// Kind of a lumped load, and of the internal impedance of a source.
namespace LoadKind {
inline constexpr std::int32_t SeriesRL = 0;  // R and L in series (second value in henries)
inline constexpr std::int32_t SeriesRC = 1;  // R and C in series (second value in farads)
inline constexpr std::int32_t ResistanceReactance = 2;  // R + jX (second value in ohms)
// R, L and C on one segment, in series or in parallel (second value L in
// henries, WireLoad::C in farads). A zero L or C is no such element: in
// series no inductance and no capacitor (a short), in parallel no inductive
// or capacitive branch; a zero R in parallel is no resistive branch.
// Loads only, never a source's internal impedance.
inline constexpr std::int32_t SeriesRLC = 3;
inline constexpr std::int32_t ParallelRLC = 4;
inline constexpr std::int32_t PortMarker = 11;  // transmission-line port marker, no impedance
}  // namespace LoadKind

namespace SourceKind {
inline constexpr std::int32_t Voltage = 0;
inline constexpr std::int32_t Current = 1;
}  // namespace SourceKind

// A wire record could not be read: unknown class code or version layout, a
// segment count of 0, an unknown definition mode, a geometry that is not
// finite, or a load or source on a segment the wire does not have.
class WireRecordError : public platform::BinaryReadError {
public:
    using platform::BinaryReadError::BinaryReadError;
};

// One lumped load on one segment of a wire.
struct WireLoad {
    std::int32_t Kind = LoadKind::SeriesRL;  // LoadKind
    double R = 0.0;  // resistance, ohms (a port marker's port index during a run)
    double LCX =
        0.0;  // inductance, capacitance or reactance by Kind (a port marker's role during a run)
    std::uint16_t Segment = 0;       // segment index 0 to N - 1
    std::unique_ptr<WireLoad> Next;  // next load of the wire
    // Capacitance of the kinds SeriesRLC and ParallelRLC, farads. The load
    // block of a wire file keeps it in its gap and link bytes (low and high
    // 32 bits of the f64), which stay zero for every other kind.
    double C = 0.0;

    WireLoad() = default;
    WireLoad(const WireLoad&) = delete;
    WireLoad& operator=(const WireLoad&) = delete;
    ~WireLoad();  // frees the rest of the chain without recursion
};

// One source on one segment of a wire.
struct WireSource {
    std::int32_t ImpedanceKind = LoadKind::SeriesRL;  // internal impedance Zs: 0 R-L, 1 R-C, 2 R+jX
    double R = 0.0;                                   // resistance of Zs, ohms
    double LCX = 0.0;  // inductance, capacitance or reactance of Zs by ImpedanceKind
    std::int32_t Kind = SourceKind::Voltage;  // SourceKind
    double Amplitude = 0.0;                   // volts or amperes
    double Phase = 0.0;                       // radians
    complexd Excitation{};      // amplitude e^(j phase), times Zs for a current source; set per
                                // frequency by a run
    std::uint16_t Segment = 0;  // segment index 0 to N - 1
    std::unique_ptr<WireSource> Next;  // next source of the wire

    WireSource() = default;
    WireSource(const WireSource&) = delete;
    WireSource& operator=(const WireSource&) = delete;
    ~WireSource();  // frees the rest of the chain without recursion
};

class Wire {
public:
    using Point3 = std::array<double, 3>;

    // Sizes of the fixed parts of a wire file.
    static constexpr std::size_t kWirePartSize = 130;     // record of version 26 and above
    static constexpr std::size_t kOldWirePartSize = 106;  // record of version 25 and below
    static constexpr std::size_t kLoadBlockSize = 32;
    static constexpr std::size_t kSourceBlockSize = 72;

    // ---- Fields ----
    double T0 = 0.0;      // parameter at the start (always 0)
    double T1 = 0.0;      // parameter at the end
    Point3 Start{};       // start point
    Point3 End{};         // end point; for the closed Circle equal to Start
    std::uint16_t N = 0;  // segment count (moment-method unknowns of the wire)
    std::int32_t Section = SectionKind::Circular;  // SectionKind
    double A = 0.0;  // first cross-section size: radius, side, width or first semi-axis
    double B = 0.0;  // second cross-section size: thickness or second semi-axis
    double EquivalentRadius = 0.0;        // radius of the round thin wire standing for the section
    platform::Color Color = 0;            // 0x00BBGGRR
    double Resistivity = 0.0;             // ohm metres
    double CoatingPermittivity = 1.0;     // relative
    double CoatingPermeability = 1.0;     // relative
    double CoatingThickness = 0.0;        // metres; 0 (with 1 and 1) is no coating
    double Step = 0.0;                    // parameter step of the segmentation
    std::unique_ptr<WireLoad> Loads;      // head of the load list (the wire owns it)
    std::unique_ptr<WireSource> Sources;  // head of the source list (the wire owns it)
    Wire* Next = nullptr;                 // next wire of its WireList (the list owns the wires)
    std::int32_t Kind;                    // WireKind of the class
    // The values of the definition as entered that the geometry fields do not
    // keep, in the order of the class and mode; empty when there are none.
    std::vector<double> DefiningValues;

    Wire(const Wire&) = delete;
    Wire& operator=(const Wire&) = delete;

    // ---- Virtual operations, in slot order ----
    virtual ~Wire();
    // Point P(t) and derivative P'(t) (not normalised: |P'| dt is the arc
    // element), double precision.
    virtual void PointTangentAt(double t, double& x, double& y, double& z, double& dx, double& dy,
                                double& dz) const = 0;
    // The chord P(ts) - P(t) and the derivative P'(t). The chord is formed
    // from the parameter difference ts - t, not from the two points, so it
    // keeps its relative precision however close the points lie (a wire
    // radius apart on a wire a metre from the origin). The base version
    // subtracts the two points; every class of the model forms it from ts - t.
    virtual void ChordTangentAt(double ts, double t, double& cx, double& cy, double& cz, double& dx,
                                double& dy, double& dz) const;
    // P(t) in single precision.
    virtual void PointAt(float t, float& x, float& y, float& z) const;
    // P'(t) in single precision.
    virtual void TangentAt(float t, float& dx, float& dy, float& dz) const;
    // Arc length from ta to tb.
    virtual double LengthBetween(double ta, double tb) const = 0;
    // Raises AppSettings.ViewExtent to the largest absolute coordinate of the
    // wire's sample points (ViewExtentNegative follows); never lowers it.
    virtual void ExtendViewExtent() const;
    // Drawing and picking on the workspace canvas (AppSettings.ViewCanvas).
    // The base versions draw nothing and hit nothing.
    virtual void DrawOnCanvas() const;
    virtual void DrawHighlighted() const;
    virtual bool HitTestScreen(std::int32_t x, std::int32_t y, float tx, float ty,
                               std::uint8_t boxFlag) const;
    // Draws the stretch of one segment with the given pen colour and width,
    // then sets the pen width to restoreWidth and the pen colour back.
    void DrawSegment(std::uint16_t segment, platform::Color color, std::int32_t width,
                     std::int32_t restoreWidth) const;
    // The wire's record: the Wire part here, each class appends its part.
    virtual void WriteRecord(platform::BinaryWriter& out) const;
    virtual void ReadRecord(platform::BinaryReader& in, std::uint16_t version);

    // ---- Section and material ----
    // Stores the eight values and computes the equivalent radius from the
    // section (reading AppSettings.EnvironmentKind and GroundZ now). Leaves
    // the step alone: the class setter run after it computes the step.
    void SetSectionAndMaterial(std::uint16_t n, std::int32_t sectionKind, double a, double b,
                               double resistivity, double coatingPermittivity,
                               double coatingPermeability, double coatingThickness);

    // ---- Segments ----
    bool IsClosed() const { return Kind == WireKind::Circle; }
    // Parameter of the centre of segment s.
    double SegmentCenter(std::uint16_t s) const { return T0 + (s + 1.0) * Step; }

    // ---- Loads and sources keyed by segment ----
    // Takes the record and attaches it to the segment; a record already on
    // that segment is replaced in its list position and freed. A null record
    // is ignored.
    void SetLoad(std::unique_ptr<WireLoad> load, std::uint16_t segment);
    WireLoad* FindLoad(std::uint16_t segment) const;
    // Unlinks and frees the load of the segment; 1 when there was one, else 0.
    int DeleteLoad(std::uint16_t segment);
    void SetSource(std::unique_ptr<WireSource> source, std::uint16_t segment);
    WireSource* FindSource(std::uint16_t segment) const;
    int DeleteSource(std::uint16_t segment);
    // Frees every load / every source of the wire.
    void ClearLoads();
    void ClearSources();
    // Number of records in the lists.
    std::uint16_t CountLoads() const;
    std::uint16_t CountSources() const;

    // Length of the whole wire.
    double Length() const { return LengthBetween(T0, T1); }

    // True when the wire file reader would take the wire back: its geometry
    // is finite (GeometryIsFinite) and its parameter range within
    // kMaxWireParameter. Imports and edit commands store no other wire.
    bool GeometryUsable() const;

    // ---- Segment ends and pieces ----
    // Segment end k (0 to N) as the NEC format counts the segments: the point
    // at the fraction k / N of the parameter range. End 0 is Start, end N is
    // End (a closed wire's Start); those of a straight wire lie on the line
    // from Start to End.
    Point3 SegmentEnd(std::uint16_t k) const;
    // The stretch between the segment ends `from` and `to` (from < to <= N)
    // as a new wire of to - from segments: the same curve (a circle's stretch
    // is an arc), section, materials and colour, from SegmentEnd(from) to
    // SegmentEnd(to) exactly, without loads or sources. Null when the class
    // cannot be cut or the range is empty or past the end.
    std::unique_ptr<Wire> Piece(std::uint16_t from, std::uint16_t to) const;

    // The defining value at i, or 0 when the array is shorter.
    double DefiningValueOr0(std::size_t i) const;

protected:
    explicit Wire(std::int32_t kind);
    // The same with a colour of the caller's (a wire made away from the
    // main thread must not read the global default).
    Wire(std::int32_t kind, platform::Color color);

    // Step of an open wire from the N stored now: (T1 - T0) / (N + 1).
    void UpdateOpenStep();
    // The class's part of Piece: a new wire of the curve between the
    // parameters ta and tb, running from `a` to `b` (the points there), with
    // n segments and this wire's section and materials (CopySectionTo before
    // its setter). The base class cannot cut: null.
    virtual std::unique_ptr<Wire> ShapePiece(double ta, double tb, const Point3& a, const Point3& b,
                                             std::uint16_t n) const;
    // Gives `piece` n segments and this wire's section and materials.
    void CopySectionTo(Wire& piece, std::uint16_t n) const;
    // Raises the view extent by the points P(t), t = T0, T0 + delta, ... while
    // t <= T1, stepped in single precision. A walk of more than 16384 steps
    // (or over parameters beyond a float's range) takes 16385 evenly spread
    // samples from T0 to T1 instead, so the work is bounded whatever the
    // range.
    void ExtendViewExtentBySamples(double delta) const;
    // True when the range, step, end points and the point and derivative at
    // both ends are finite numbers.
    bool GeometryIsFinite() const;
    // Throws WireRecordError when the geometry a read produced is not finite.
    void CheckReadGeometry() const;
};

// The value as a float, held to the float range: beyond it a conversion
// would not be defined. NaN stays NaN.
inline float SaturatedFloat(double v)
{
    constexpr double kMax = std::numeric_limits<float>::max();
    if (v > kMax)
        return std::numeric_limits<float>::max();
    if (v < -kMax)
        return -std::numeric_limits<float>::max();
    return static_cast<float>(v);
}

// The largest parameter a wire may reach: 65535 turns (2 pi 65535 radians),
// as many as the segments a whole model may have. A curve of more turns
// cannot give each turn even one segment; records beyond it are refused.
inline constexpr double kMaxWireParameter = (2.0 * std::numbers::pi) * 65535.0;

// T0 and T1 both within [-kMaxWireParameter, kMaxWireParameter].
inline bool ParameterRangeAllowed(double t0, double t1)
{
    return std::fabs(t0) <= kMaxWireParameter && std::fabs(t1) <= kMaxWireParameter;
}

// Whether the Wire part has a known layout in files of this version: up to
// 25 (106 bytes), 26, 27, 30, 35 and 50 and above (130 bytes).
bool WireRecordVersionKnown(std::uint16_t version);

// Equivalent round-wire radius of a strip over a ground plane: w and t are
// the strip's width and thickness in units of the substrate thickness h; the
// result is the radius in units of h.
double MicrostripEquivalentRadius(double w, double t);

// Length of the path whose speed is sqrt(s^2 + h^2), s running linearly from
// sa at the start to sb at the end of a parameter interval of width dt: the
// exact integral, evaluated without cancellation so that it stays accurate
// (and finite) as the path becomes straight (s constant) or h goes to 0.
double HypotPathLength(double sa, double sb, double h, double dt);

// A new wire of the class of `kind` (WireKind), with empty lists and the
// default colour. Throws WireRecordError for a code without a class.
std::unique_ptr<Wire> CreateWire(std::int32_t kind);

// The 32-byte load block and the 72-byte source block of a wire file. Gaps
// and the link field are written as zeros and skipped on reading. A read
// block is checked against the wire's segment count: a segment at or past
// segmentCount throws WireRecordError.
void WriteLoadBlock(platform::BinaryWriter& out, const WireLoad& load);
std::unique_ptr<WireLoad> ReadLoadBlock(platform::BinaryReader& in, std::uint16_t segmentCount);
void WriteSourceBlock(platform::BinaryWriter& out, const WireSource& source);
std::unique_ptr<WireSource> ReadSourceBlock(platform::BinaryReader& in, std::uint16_t segmentCount);

// One wire entry of a wire file: the i32 WireKind, the record, the u16 load
// count and the load blocks, the u16 source count and the source blocks.
void WriteWireEntry(platform::BinaryWriter& out, const Wire& wire);
// Reads one entry into a new wire, loads and sources attached (a later block
// for the same segment replaces an earlier one). Returns the wire only when
// the whole entry was read and checked; throws otherwise.
std::unique_ptr<Wire> ReadWireEntry(platform::BinaryReader& in, std::uint16_t version);
