#include "engine/ImpedanceElements.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "engine/EngineSettings.h"
#include "engine/Kernels.h"
#include "engine/Quadrature.h"
#include "engine/SinCos.h"
#include "engine/SpecialFunctions.h"
#include "model/Wire.h"

namespace {

constexpr double kPi = std::numbers::pi;

struct Vec3 {
    double x, y, z;
};

inline double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline Vec3 Scaled(const Vec3& v, double f) { return {v.x * f, v.y * f, v.z * f}; }

// Every point of the fill is formed in the frame of its wire: relative to
// the wire's point at T0 (its anchor), as the chord from the anchor
// (Wire::ChordTangentAt, formed from the parameter difference). A distance
// between two points of one wire is then a difference of numbers of the
// wire's own size, and comes out the same wherever the model stands; points
// of two wires meet through the difference of their anchors, one number per
// pair of wires. Subtracting absolute positions instead would leave each
// distance the rounding of the coordinates (a unit in the last place of a
// coordinate hundreds of metres from the origin, over distances of
// millimetres), which the charge terms of a small loop amplify far beyond
// the answer.
struct WireSample {
    Vec3 point;    // P(t) minus the wire's anchor
    Vec3 tangent;  // dP/dt, not normalised
};

inline WireSample Sample(const Wire* w, double t)
{
    WireSample s;
    double cx, cy, cz;
    w->ChordTangentAt(w->T0, t, cx, cy, cz, s.tangent.x, s.tangent.y, s.tangent.z);
    s.point = {-cx, -cy, -cz};
    return s;
}

// The anchor of a wire, P(T0).
inline Vec3 Anchor(const Wire* w)
{
    Vec3 p, unused;
    w->PointTangentAt(w->T0, p.x, p.y, p.z, unused.x, unused.y, unused.z);
    return p;
}

// The anchor of `from` minus that of `to`: what turns a point in the frame
// of `from` into the frame of `to` (exactly 0 on one wire).
inline Vec3 FrameShift(const Wire* from, const Wire* to)
{
    if (from == to)
        return {0.0, 0.0, 0.0};
    const Vec3 a = Anchor(from), b = Anchor(to);
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

inline Vec3 Shifted(const Vec3& p, const Vec3& shift)
{
    return {p.x + shift.x, p.y + shift.y, p.z + shift.z};
}

// The anchor of the wire a test point or a source half lies on, taken the
// first time a term needs it (a term across two wires, an image) and kept
// for every other term of that point or half: each anchor costs a curved
// wire a sine and cosine.
struct KeptAnchor {
    const Vec3& Of(const Wire* w) const
    {
        if (!known) {
            value = Anchor(w);
            known = true;
        }
        return value;
    }

private:
    mutable Vec3 value{};
    mutable bool known = false;
};

// Constants of one element computation.
struct ElementConstants {
    double kappa;       // k^2 / 4
    double nearLimit2;  // (InteractionDistance wavelengths)^2
    double tol;         // relative tolerance of the adaptive rule
    complexd prefactor;
};

ElementConstants BeginElement()
{
    ElementConstants c;
    const AppSettingsBlock& s = EngineSettings();
    const double k = s.WaveNumber;
    c.kappa = k * k * 0.25;
    const double d = kPi * s.InteractionDistance;
    c.nearLimit2 = d * d / c.kappa;
    c.tol = s.QuadTolerance;
    c.prefactor = SetKernelConstants();
    return c;
}

// A half of the test basis with its two sample points.
struct TestHalf {
    const Wire* wire;
    std::uint16_t index;
    double step;
    double radius;
    double orientation;  // +1 when the basis current runs along increasing t, else -1
    double chargeSign;   // +1 on a first half, -1 on a second half
    double centreT;
    WireSample centre;
    double peakT;
    WireSample peak;
};

TestHalf MakeTestHalf(const Wire* w, std::int32_t flag, std::uint16_t index, bool first)
{
    TestHalf h;
    const bool rising = flag != 0;
    h.wire = w;
    h.index = index;
    h.step = w->Step;
    h.radius = w->EquivalentRadius;
    // A first half carries the current towards its peak, a second half away from it.
    h.orientation = (rising == first) ? 1.0 : -1.0;
    h.chargeSign = first ? 1.0 : -1.0;
    h.centreT = (index + 0.5) * h.step;
    h.centre = Sample(w, h.centreT);
    h.peakT = rising ? (index + 1) * h.step : index * h.step;
    h.peak = Sample(w, h.peakT);
    return h;
}

// What a source half on the test half's own segment needs for the static
// subtraction. K is the integrand's numerator at the singular point
// (without the charge term, which the term adds at a centre).
struct SelfCandidate {
    const Wire* wire;
    std::uint16_t index;
    double tangentLengthSquared;
    double singularParameter;
    double staticCoefficient;
    double x;       // length of the subtracted range in radii
    double factor;  // 2 at a centre (both sides of the singular point), 1 at a peak
};

struct TestPoint {
    const Wire* frame;  // the wire in whose frame `observation` is given
    KeptAnchor anchor;  // of `frame`
    Vec3 observation;
    Vec3 testVector;
    double radiusSquared;
    bool centre;        // the scalar-potential (charge) term is sampled here
    double chargeSign;  // +1 at the centre of a first half, -1 at a second
    int candidates;
    SelfCandidate self[2];
};

TestPoint CentrePoint(const TestHalf& h, double kappa)
{
    TestPoint p;
    p.frame = h.wire;
    p.observation = h.centre.point;
    p.testVector = Scaled(h.centre.tangent, h.step * h.orientation);
    p.radiusSquared = h.radius * h.radius;
    p.centre = true;
    p.chargeSign = h.chargeSign;
    p.candidates = 1;
    const double L = Dot(h.centre.tangent, h.centre.tangent);
    p.self[0] = {h.wire,
                 h.index,
                 L,
                 h.centreT,
                 h.orientation * 0.5 * kappa * h.step * L,
                 std::sqrt(L) * h.step / (2.0 * h.radius),
                 2.0};
    return p;
}

// The peak of a test basis that has only this half (a ground half).
TestPoint SinglePeakPoint(const TestHalf& h, double kappa)
{
    TestPoint p;
    p.frame = h.wire;
    p.observation = h.peak.point;
    p.testVector = Scaled(h.peak.tangent, h.step * h.orientation);
    p.radiusSquared = h.radius * h.radius;
    p.centre = false;
    p.chargeSign = 0.0;
    p.candidates = 1;
    const double L = Dot(h.peak.tangent, h.peak.tangent);
    p.self[0] = {h.wire,
                 h.index,
                 L,
                 h.peakT,
                 h.orientation * kappa * h.step * L,
                 std::sqrt(L) * h.step / h.radius,
                 1.0};
    return p;
}

// The shared peak of a two-half test basis: observed at the second half's
// peak, test vector the sum of both halves', mean radius.
TestPoint SharedPeakPoint(const TestHalf& h1, const TestHalf& h2, double kappa)
{
    TestPoint p;
    const Vec3 v1 = Scaled(h1.peak.tangent, h1.orientation);
    const Vec3 v2 = Scaled(h2.peak.tangent, h2.orientation);
    p.frame = h2.wire;
    p.observation = h2.peak.point;
    p.testVector = {h1.step * v1.x + h2.step * v2.x, h1.step * v1.y + h2.step * v2.y,
                    h1.step * v1.z + h2.step * v2.z};
    const double sumRadii = h1.radius + h2.radius;
    const double meanRadius = sumRadii / 2.0;
    p.radiusSquared = meanRadius * meanRadius;
    p.centre = false;
    p.chargeSign = 0.0;
    p.candidates = 2;
    const double cross = Dot(v1, v2);
    const double L1 = Dot(h1.peak.tangent, h1.peak.tangent);
    const double L2 = Dot(h2.peak.tangent, h2.peak.tangent);
    p.self[0] = {h1.wire,
                 h1.index,
                 L1,
                 h1.peakT,
                 h1.orientation * kappa * (h1.step * L1 + h2.step * cross),
                 2.0 * std::sqrt(L1) * h1.step / sumRadii,
                 1.0};
    p.self[1] = {h2.wire,
                 h2.index,
                 L2,
                 h2.peakT,
                 h2.orientation * kappa * (h2.step * L2 + h1.step * cross),
                 2.0 * std::sqrt(L2) * h2.step / sumRadii,
                 1.0};
    return p;
}

// Twice the ground plane's height above a wire's anchor at anchorZ: the
// image's offset in z in the frame of that wire.
inline double TwiceGroundLevel(double anchorZ)
{
    return 2.0 * EngineSettings().GroundZ - 2.0 * anchorZ;
}

// Loads the test point, its observation point `o` in the frame of the
// source wire (anchored at `source`); for an image also the ground's level
// in that frame.
void LoadTestPoint(const TestPoint& p, const Vec3& o, const Vec3& source, bool image)
{
    KernelParamsBlock& kp = KernelParams;
    kp.ObservationPoint[0] = o.x;
    kp.ObservationPoint[1] = o.y;
    kp.ObservationPoint[2] = o.z;
    if (image) {
        const double anchorZ = source.z;
        kp.TwiceGroundZ = TwiceGroundLevel(anchorZ);
        kp.TwiceAnchorZ = 2.0 * anchorZ;
    }
    kp.TestVector[0] = p.testVector.x;
    kp.TestVector[1] = p.testVector.y;
    kp.TestVector[2] = p.testVector.z;
    kp.RadiusSquared = p.radiusSquared;
}

// A half of the source basis.
// The squared distance from a segment's centre within which an observation
// point is close to it: kCloseSegments segment lengths (the chord between its
// ends), so the points on the segment and at its ends (a test point at a
// junction lies half a segment from the centres on either side), not the
// centres of the segments beside it (a whole segment away). There the
// integrand can peak between the adaptive rule's top-level nodes, and the
// rule refines at least once.
constexpr double kCloseSegments = 0.75;

double CloseLimit2(const Vec3& a, const Vec3& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return kCloseSegments * kCloseSegments * (dx * dx + dy * dy + dz * dz);
}

struct SourceHalf {
    const Wire* wire;
    std::uint16_t index;
    double step;
    bool rising;
    bool reversed;  // its current runs against increasing t: the term is negated
    double lo, hi;  // its parametric segment
    Vec3 centre;
    KeptAnchor anchor;  // of `wire`

    // CloseLimit2 of its segment's ends, taken the first time a near term
    // needs it and kept for the other terms of the half.
    double CloseLimit() const
    {
        if (closeLimit2 < 0.0)
            closeLimit2 = CloseLimit2(Sample(wire, lo).point, Sample(wire, hi).point);
        return closeLimit2;
    }

private:
    mutable double closeLimit2 = -1.0;
};

// The observation point of p in the frame of the source half's wire.
inline Vec3 ObservationFor(const TestPoint& p, const SourceHalf& s)
{
    if (p.frame == s.wire)
        return p.observation;
    const Vec3& a = p.anchor.Of(p.frame);
    const Vec3& b = s.anchor.Of(s.wire);
    return Shifted(p.observation, {a.x - b.x, a.y - b.y, a.z - b.z});
}

SourceHalf MakeSourceHalf(const Wire* w, std::int32_t flag, std::uint16_t index, bool first)
{
    SourceHalf s;
    s.wire = w;
    s.index = index;
    s.step = w->Step;
    s.rising = flag != 0;
    s.reversed = first ? !s.rising : s.rising;
    s.lo = index * s.step;
    s.hi = (index + 1) * s.step;
    s.centre = Sample(w, (index + 0.5) * s.step).point;
    return s;
}

enum class Part { Direct, Image };

// The current factor A t + B (times kappa) of a source half and the charge
// coefficient C it has at a test point.
struct HalfShape {
    double slope, offset, charge;
};

HalfShape ShapeOf(const TestPoint& p, const SourceHalf& s, Part part, const ElementConstants& c)
{
    HalfShape h;
    if (s.rising) {
        h.slope = c.kappa / s.step;
        h.offset = -c.kappa * s.index;
    } else {
        h.slope = -c.kappa / s.step;
        h.offset = c.kappa * (s.index + 1);
    }
    h.charge = 0.0;
    if (p.centre) {
        h.charge = p.chargeSign * (s.rising ? -1.0 : 1.0) / s.step;
        if (part == Part::Image)
            h.charge = -h.charge;  // the image charge is opposite
    }
    return h;
}

void LoadHalfShape(const SourceHalf& s, const HalfShape& h)
{
    KernelParamsBlock& kp = KernelParams;
    kp.SourceWire = s.wire;
    kp.CurrentSlope = h.slope;
    kp.CurrentOffset = h.offset;
    kp.ChargeTerm = h.charge;
}

// Whether the source half lies on the test half's own segment. On a closed
// wire (a Circle of N segments) parametric segment N is segment 0 again, one
// turn later: the last basis reaches over the start point. `shift` receives
// the parameter offset of the source segment against the test segment (0, or
// plus or minus one turn), so that the singular point can be taken on the
// source's own parameter range.
bool OnSameSegment(const SelfCandidate& self, const SourceHalf& s, double& shift)
{
    shift = 0.0;
    if (self.wire != s.wire)
        return false;
    if (self.index == s.index)
        return true;
    const Wire& w = *s.wire;
    if (!w.IsClosed() || w.N == 0)
        return false;
    const int turn = static_cast<int>(w.N);
    const int d = static_cast<int>(s.index) - static_cast<int>(self.index);
    if (d != turn && d != -turn)
        return false;
    shift = d * s.step;
    return true;
}

// The self candidate of the test point whose segment the source half lies
// on (the static part is subtracted there), or null; `shift` as above.
const SelfCandidate* OwnSegment(const TestPoint& p, const SourceHalf& s, double& shift)
{
    shift = 0.0;
    for (int i = 0; i < p.candidates; ++i) {
        if (OnSameSegment(p.self[i], s, shift))
            return &p.self[i];
    }
    return nullptr;
}

// The integral over one source half seen from the loaded test point.
complexd Term(const TestPoint& p, const SourceHalf& s, Part part, Integrand image,
              const ElementConstants& c)
{
    KernelParamsBlock& kp = KernelParams;
    const Vec3 o = ObservationFor(p, s);
    LoadTestPoint(p, o, part == Part::Image ? s.anchor.Of(s.wire) : Vec3{}, part == Part::Image);
    const HalfShape shape = ShapeOf(p, s, part, c);
    LoadHalfShape(s, shape);
    const double charge = shape.charge;
    double shift = 0.0;  // parameter of the source segment minus that of the test segment
    const SelfCandidate* self = part == Part::Direct ? OwnSegment(p, s, shift) : nullptr;

    complexd v;
    if (self) {
        // On the test half's own segment the static part is subtracted from
        // the integrand and its integral added back in closed form. The
        // element adds back K F(x) (the static term of the kernel the
        // settings choose) for the K asinh(x) of K / R0 over the segment. The
        // integrand subtracts the numerator's own value at the singular
        // point, Ks / R0, so that no peak of width a wire radius is left to
        // the quadrature where the two differ (a test peak on a source half
        // whose current is not 1 there), and (Ks - K) asinh(x) is added back
        // beside K F(x): the same element, the same bits where Ks is K.
        const double K = self->staticCoefficient + charge;
        const WireSample singular = Sample(self->wire, self->singularParameter);
        const double ts = self->singularParameter + shift;
        const double Ks =
            Dot(p.testVector, singular.tangent) * (shape.slope * ts + shape.offset) + charge;
        kp.TangentLengthSquared = self->tangentLengthSquared;
        kp.SingularParameter = ts;
        kp.StaticCoefficient = Ks;
        // The test point is the singular point itself (0 exactly) except at
        // a junction's shared peak, the other wire's end.
        kp.SingularOffset[0] = o.x - singular.point.x;
        kp.SingularOffset[1] = o.y - singular.point.y;
        kp.SingularOffset[2] = o.z - singular.point.z;
        v = CompositeQuadrature8(KernelSelfSubtracted, s.lo, s.hi, c.tol, true);
        const double staticPart =
            K * StaticKernelIntegral(self->x) + (Ks == K ? 0.0 : (Ks - K) * std::asinh(self->x));
        v = complexd(v.real() + self->factor * staticPart / std::sqrt(self->tangentLengthSquared),
                     v.imag());
    } else {
        const double dx = o.x - s.centre.x;
        const double dy = o.y - s.centre.y;
        const double dz =
            (part == Part::Image) ? o.z + s.centre.z - kp.TwiceGroundZ : o.z - s.centre.z;
        const Integrand f = (part == Part::Image) ? image : KernelFreeSpace;
        const double d2 = dx * dx + dy * dy + dz * dz;
        if (d2 <= c.nearLimit2) {
            const bool close = d2 <= s.CloseLimit();
            v = CompositeQuadrature8(f, s.lo, s.hi, c.tol, close);
        } else
            v = GaussLegendre2(f, s.lo, s.hi);
    }
    return s.reversed ? NegateComplex(v) : v;
}

bool ReflectionGround()
{
    return EngineSettings().EnvironmentKind == 2 && EngineSettings().RealGroundModel == 1;
}

// The six terms of a two-half test basis against a two-half source basis.
complexd SixTerms(const Wire* W1, std::int32_t e1, std::uint16_t m1, const Wire* W2,
                  std::int32_t e2, std::uint16_t m2, const Wire* S1, std::int32_t f1,
                  std::uint16_t q1, const Wire* S2, std::int32_t f2, std::uint16_t q2, Part part,
                  Integrand image, const ElementConstants& c)
{
    const TestHalf t1 = MakeTestHalf(W1, e1, m1, true);
    const TestHalf t2 = MakeTestHalf(W2, e2, m2, false);
    const SourceHalf h1 = MakeSourceHalf(S1, f1, q1, true);
    const SourceHalf h2 = MakeSourceHalf(S2, f2, q2, false);

    const TestPoint c1 = CentrePoint(t1, c.kappa);
    const complexd c1h1 = Term(c1, h1, part, image, c);
    const complexd c1h2 = Term(c1, h2, part, image, c);

    const TestPoint c2 = CentrePoint(t2, c.kappa);
    const complexd c2h1 = Term(c2, h1, part, image, c);
    const complexd c2h2 = Term(c2, h2, part, image, c);

    const TestPoint j = SharedPeakPoint(t1, t2, c.kappa);
    const complexd jh1 = Term(j, h1, part, image, c);
    const complexd jh2 = Term(j, h2, part, image, c);

    return c.prefactor * ((c1h1 + c1h2) + (c2h1 + c2h2) + (jh1 + jh2));
}

}  // namespace

complexd ZElement(const Wire* W1, std::int32_t e1, std::uint16_t m1, const Wire* W2,
                  std::int32_t e2, std::uint16_t m2, const Wire* S1, std::int32_t f1,
                  std::uint16_t q1, const Wire* S2, std::int32_t f2, std::uint16_t q2)
{
    const ElementConstants c = BeginElement();
    return SixTerms(W1, e1, m1, W2, e2, m2, S1, f1, q1, S2, f2, q2, Part::Direct, nullptr, c);
}

complexd ZElementImage(const Wire* W1, std::int32_t e1, std::uint16_t m1, const Wire* W2,
                       std::int32_t e2, std::uint16_t m2, const Wire* S1, std::int32_t f1,
                       std::uint16_t q1, const Wire* S2, std::int32_t f2, std::uint16_t q2)
{
    const ElementConstants c = BeginElement();
    const Integrand image = ReflectionGround() ? KernelReflectionImage : KernelPecImage;
    return SixTerms(W1, e1, m1, W2, e2, m2, S1, f1, q1, S2, f2, q2, Part::Image, image, c);
}

complexd ZElementGndTest(const Wire* G, std::int32_t g, std::uint16_t i, const Wire* S1,
                         std::int32_t f1, std::uint16_t q1, const Wire* S2, std::int32_t f2,
                         std::uint16_t q2)
{
    const ElementConstants c = BeginElement();
    // The ground-half test always takes the perfect-ground image.
    const Integrand image = KernelPecImage;
    const TestHalf t = MakeTestHalf(G, g, i, true);
    const SourceHalf h1 = MakeSourceHalf(S1, f1, q1, true);
    const SourceHalf h2 = MakeSourceHalf(S2, f2, q2, false);
    const TestPoint centre = CentrePoint(t, c.kappa);
    const TestPoint peak = SinglePeakPoint(t, c.kappa);

    const complexd d1 = Term(centre, h1, Part::Direct, image, c);
    const complexd d2 = Term(centre, h2, Part::Direct, image, c);
    complexd sum = d1 + d2;
    const complexd d3 = Term(peak, h1, Part::Direct, image, c);
    const complexd d4 = Term(peak, h2, Part::Direct, image, c);
    sum = sum + (d3 + d4);
    const complexd i1 = Term(centre, h1, Part::Image, image, c);
    const complexd i2 = Term(centre, h2, Part::Image, image, c);
    sum = sum + (i1 + i2);
    const complexd i3 = Term(peak, h1, Part::Image, image, c);
    const complexd i4 = Term(peak, h2, Part::Image, image, c);
    sum = sum + (i3 + i4);
    return (2.0 * sum) * c.prefactor;
}

complexd ZElementGndSource(const Wire* T1, std::int32_t e1, std::uint16_t m1, const Wire* T2,
                           std::int32_t e2, std::uint16_t m2, const Wire* G, std::int32_t g,
                           std::uint16_t i)
{
    const ElementConstants c = BeginElement();
    const Integrand image = ReflectionGround() ? KernelReflectionImage : KernelPecImage;
    const TestHalf t1 = MakeTestHalf(T1, e1, m1, true);
    const TestHalf t2 = MakeTestHalf(T2, e2, m2, false);
    const SourceHalf h = MakeSourceHalf(G, g, i, true);
    const TestPoint c1 = CentrePoint(t1, c.kappa);
    const TestPoint c2 = CentrePoint(t2, c.kappa);
    const TestPoint peak = SharedPeakPoint(t1, t2, c.kappa);

    const complexd d1 = Term(c1, h, Part::Direct, image, c);
    const complexd d2 = Term(c2, h, Part::Direct, image, c);
    complexd sum = d1 + d2;
    const complexd d3 = Term(peak, h, Part::Direct, image, c);
    sum = sum + d3;
    const complexd i1 = Term(c1, h, Part::Image, image, c);
    const complexd i2 = Term(c2, h, Part::Image, image, c);
    sum = sum + (i1 + i2);
    const complexd i3 = Term(peak, h, Part::Image, image, c);
    sum = sum + i3;
    return sum * c.prefactor;
}

complexd ZElementGndGnd(const Wire* G1, std::int32_t g1, std::uint16_t i1, const Wire* G2,
                        std::int32_t g2, std::uint16_t i2)
{
    const ElementConstants c = BeginElement();
    // Two contacts on one wire keep the perfect-ground image even over real ground.
    const Integrand image =
        (ReflectionGround() && G1 != G2) ? KernelReflectionImage : KernelPecImage;
    const TestHalf t = MakeTestHalf(G1, g1, i1, true);
    const SourceHalf h = MakeSourceHalf(G2, g2, i2, true);
    const TestPoint centre = CentrePoint(t, c.kappa);
    const TestPoint peak = SinglePeakPoint(t, c.kappa);

    const complexd d1 = Term(centre, h, Part::Direct, image, c);
    const complexd d2 = Term(peak, h, Part::Direct, image, c);
    complexd sum = d1 + d2;
    const complexd e1 = Term(centre, h, Part::Image, image, c);
    const complexd e2 = Term(peak, h, Part::Image, image, c);
    sum = sum + (e1 + e2);
    return (2.0 * sum) * c.prefactor;
}

// ---- Rows of wire bases against the bases of another wire ----
//
// ZElement of a test basis s against a source basis j integrates six terms:
// the test points c1 (centre of segment s), c2 (centre of segment s + 1) and
// J (node s + 1), each over the source segments j and j + 1. Seen across a
// block of pairs, each test point meets each source segment in up to four
// terms (two test bases share a centre, two source bases a segment), and the
// costly part of the integrand, the point and tangent of the source, the
// distance R and e^(-jkR), depends only on that meeting. So the rows below
// evaluate the kernel once per test point, source segment and quadrature
// node, and form every term's integrand from those values exactly as
// KernelFreeSpace does: each element is ZElement's, bit for bit.

namespace {

// A quadrature node on the source wire: parameter, point and tangent.
struct SourceNode {
    double t;
    Vec3 point;
    Vec3 tangent;
};

// The nodes of every parametric segment of a source wire: its centre and
// close limit (the near and close tests), the two nodes of GaussLegendre2
// with the rule's half length, and the nine top-level nodes of
// CompositeQuadrature8.
struct SourceNodes {
    std::vector<Vec3> centre;
    std::vector<double> closeLimit2;
    std::vector<double> gaussHalf;
    std::vector<SourceNode> gauss;  // 2 per segment
    std::vector<SourceNode> cotes;  // 9 per segment

    void Build(const Wire& w, std::size_t segments)
    {
        centre.resize(segments);
        closeLimit2.resize(segments);
        gaussHalf.resize(segments);
        gauss.resize(2 * segments);
        cotes.resize(9 * segments);
        auto node = [&w](double t) {
            const WireSample s = Sample(&w, t);
            return SourceNode{t, s.point, s.tangent};
        };
        for (std::size_t n = 0; n < segments; ++n) {
            const auto index = static_cast<std::uint16_t>(n);
            const double lo = index * w.Step;
            const double hi = (index + 1) * w.Step;
            centre[n] = Sample(&w, (index + 0.5) * w.Step).point;
            double g0, g1;
            gaussHalf[n] = GaussLegendre2Nodes(lo, hi, g0, g1);
            gauss[2 * n] = node(g0);
            gauss[2 * n + 1] = node(g1);
            double x[9];
            Quadrature8Nodes(lo, hi, x);
            for (int i = 0; i < 9; ++i)
                cotes[9 * n + i] = node(x[i]);
            closeLimit2[n] = CloseLimit2(cotes[9 * n].point, Sample(&w, hi).point);
        }
    }
};

// The test vector's product with the node's tangent, 1 / R and e^(-jkR) at
// a node as seen from one test point.
struct NodeKernel {
    double dot, inverseR, re, im;
};

// One test point against every segment of the source wire: which segments
// are near (adaptive rule: 1) or close (the rule refines at least once: 2),
// and the kernel at the nodes the rule takes. The
// phases -kR of all those nodes are gathered first and their sines and
// cosines taken in one vectorised pass.
struct PointKernels {
    std::vector<std::uint8_t> near;
    std::vector<NodeKernel> gauss;  // 2 per far segment
    std::vector<NodeKernel> cotes;  // 9 per near segment
    std::vector<double> phase, sine, cosine;
    std::vector<NodeKernel*> target;  // the node each phase belongs to

    // Direct: the source itself (KernelFreeSpace); Image: its image in the
    // perfectly conducting plane (KernelPecImage). `shift` turns the test
    // point into the frame of the source wire (FrameShift), twiceGroundZ is
    // the ground's level there (TwiceGroundLevel).
    void Evaluate(const TestPoint& p, const Vec3& shift, double twiceGroundZ, const SourceNodes& s,
                  Part part, const ElementConstants& c)
    {
        const Vec3 o = Shifted(p.observation, shift);
        const std::size_t segments = s.centre.size();
        near.resize(segments);
        gauss.resize(2 * segments);
        cotes.resize(9 * segments);
        phase.resize(9 * segments);
        target.resize(9 * segments);
        const double minusK = KernelParams.MinusWaveNumber;
        const bool image = part == Part::Image;
        std::size_t count = 0;
        auto kernel = [&](const SourceNode& node, NodeKernel& out) {
            const double dx = o.x - node.point.x;
            const double dy = o.y - node.point.y;
            const double dz = image ? o.z + node.point.z - twiceGroundZ : o.z - node.point.z;
            const double r = std::sqrt(dx * dx + dy * dy + dz * dz + p.radiusSquared);
            const Vec3& T = p.testVector;
            // The image current has its horizontal components reversed.
            out.dot = image ? T.z * node.tangent.z - T.x * node.tangent.x - T.y * node.tangent.y
                            : T.x * node.tangent.x + T.y * node.tangent.y + T.z * node.tangent.z;
            out.inverseR = 1.0 / r;
            phase[count] = minusK * r;
            target[count] = &out;
            ++count;
        };
        for (std::size_t n = 0; n < segments; ++n) {
            const double dx = o.x - s.centre[n].x;
            const double dy = o.y - s.centre[n].y;
            const double dz = image ? o.z + s.centre[n].z - twiceGroundZ : o.z - s.centre[n].z;
            const double d2 = dx * dx + dy * dy + dz * dz;
            near[n] = d2 > c.nearLimit2 ? 0 : d2 > s.closeLimit2[n] ? 1 : 2;
            if (near[n]) {
                for (int i = 0; i < 9; ++i)
                    kernel(s.cotes[9 * n + i], cotes[9 * n + i]);
            } else {
                kernel(s.gauss[2 * n], gauss[2 * n]);
                kernel(s.gauss[2 * n + 1], gauss[2 * n + 1]);
            }
        }
        sine.resize(count);
        cosine.resize(count);
        SinCosArray(phase.data(), sine.data(), cosine.data(), count);
        for (std::size_t i = 0; i < count; ++i) {
            target[i]->re = cosine[i];
            target[i]->im = sine[i];
        }
    }
};

// KernelFreeSpace (KernelPecImage) at a node, from the node's shared kernel
// values.
inline complexd NodeValue(const HalfShape& h, const SourceNode& s, const NodeKernel& g)
{
    const double n = g.dot * (h.slope * s.t + h.offset) + h.charge;
    const double f = n * g.inverseR;
    return {f * g.re, f * g.im};
}

// A term of a wire basis (not reversed) from the shared kernel values, the
// kernels evaluated for `part`: Term's value, with h = ShapeOf(p, s, part)
// and the perfect-ground image. A direct term on the test point's own
// segment (only possible when `sameWire`) is Term's.
complexd NearOrOwnTerm(const TestPoint& p, const PointKernels& k, const SourceNodes& nodes,
                       const SourceHalf& s, const HalfShape& h, bool sameWire, Part part,
                       const ElementConstants& c);

// The common case inline: a far source segment (two Gauss nodes).
inline complexd SharedTerm(const TestPoint& p, const PointKernels& k, const SourceNodes& nodes,
                           const SourceHalf& s, const HalfShape& h, bool sameWire, Part part,
                           const ElementConstants& c)
{
    const std::size_t n = s.index;
    if (!k.near[n] && !sameWire) [[likely]] {
        const complexd lo = NodeValue(h, nodes.gauss[2 * n], k.gauss[2 * n]);
        const complexd hi = NodeValue(h, nodes.gauss[2 * n + 1], k.gauss[2 * n + 1]);
        return nodes.gaussHalf[n] * (lo + hi);
    }
    return NearOrOwnTerm(p, k, nodes, s, h, sameWire, part, c);
}

[[gnu::noinline]] complexd NearOrOwnTerm(const TestPoint& p, const PointKernels& k,
                                         const SourceNodes& nodes, const SourceHalf& s,
                                         const HalfShape& h, bool sameWire, Part part,
                                         const ElementConstants& c)
{
    double shift = 0.0;
    if (part == Part::Direct && sameWire && OwnSegment(p, s, shift) != nullptr)
        return Term(p, s, Part::Direct, nullptr, c);
    const std::size_t n = s.index;
    if (!k.near[n]) {
        const complexd lo = NodeValue(h, nodes.gauss[2 * n], k.gauss[2 * n]);
        const complexd hi = NodeValue(h, nodes.gauss[2 * n + 1], k.gauss[2 * n + 1]);
        return nodes.gaussHalf[n] * (lo + hi);
    }
    double x[9];
    complexd y[9];
    for (int i = 0; i < 9; ++i) {
        x[i] = nodes.cotes[9 * n + i].t;
        y[i] = NodeValue(h, nodes.cotes[9 * n + i], k.cotes[9 * n + i]);
    }
    const bool close = k.near[n] == 2;
    complexd v;
    const bool agreed = Quadrature8TopLevel(s.lo, s.hi, c.tol, y, v);
    if (agreed && !close)
        return v;
    // The rule refines: on with the integrand itself.
    LoadTestPoint(p, ObservationFor(p, s), part == Part::Image ? s.anchor.Of(s.wire) : Vec3{},
                  part == Part::Image);
    LoadHalfShape(s, h);
    const Integrand f = part == Part::Image ? KernelPecImage : KernelFreeSpace;
    return RefineQuadrature8(f, s.lo, s.hi, c.tol, 1, x, y, v, agreed, close);
}

void WireRows(const Wire& test, std::uint16_t s0, std::uint16_t s1, const Wire& source, Part part,
              complexd* out)
{
    const std::size_t nj = source.N;
    const ElementConstants c = BeginElement();
    thread_local SourceNodes nodes;
    thread_local std::vector<SourceHalf> rising, falling;
    // ShapeOf each source half at each kind of test point: a centre of a
    // first half, of a second half, a shared peak (the same for every row).
    thread_local std::vector<HalfShape> shapes[3][2];
    thread_local PointKernels kernels[3];
    nodes.Build(source, nj + 1);
    rising.resize(nj);
    falling.resize(nj);
    TestPoint kinds[3]{};
    kinds[0].centre = kinds[1].centre = true;
    kinds[0].chargeSign = 1.0;
    kinds[1].chargeSign = -1.0;
    kinds[2].centre = false;
    kinds[2].chargeSign = 0.0;
    for (auto& kind : shapes) {
        kind[0].resize(nj);
        kind[1].resize(nj);
    }
    for (std::size_t j = 0; j < nj; ++j) {
        const auto q = static_cast<std::uint16_t>(j);
        rising[j] = MakeSourceHalf(&source, 1, q, true);
        falling[j] = MakeSourceHalf(&source, 0, static_cast<std::uint16_t>(q + 1), false);
        for (int kind = 0; kind < 3; ++kind) {
            shapes[kind][0][j] = ShapeOf(kinds[kind], rising[j], part, c);
            shapes[kind][1][j] = ShapeOf(kinds[kind], falling[j], part, c);
        }
    }
    const bool same = &test == &source;
    const Vec3 shift = FrameShift(&test, &source);
    const double twiceGroundZ = part == Part::Image ? TwiceGroundLevel(Anchor(&source).z) : 0.0;
    PointKernels* centre1 = &kernels[0];
    PointKernels* centre2 = &kernels[1];
    PointKernels& shared = kernels[2];
    for (std::uint16_t s = s0; s < s1; ++s) {
        const TestHalf t1 = MakeTestHalf(&test, 1, s, true);
        const TestHalf t2 = MakeTestHalf(&test, 0, static_cast<std::uint16_t>(s + 1), false);
        const TestPoint c1 = CentrePoint(t1, c.kappa);
        const TestPoint c2 = CentrePoint(t2, c.kappa);
        const TestPoint jp = SharedPeakPoint(t1, t2, c.kappa);
        // Centre s + 1 is c2 of this row and c1 of the next: the same point,
        // test vector and radius; only the charge sign differs.
        if (s == s0)
            centre1->Evaluate(c1, shift, twiceGroundZ, nodes, part, c);
        centre2->Evaluate(c2, shift, twiceGroundZ, nodes, part, c);
        shared.Evaluate(jp, shift, twiceGroundZ, nodes, part, c);
        complexd* row = out + (s - s0) * nj;
        for (std::size_t j = 0; j < nj; ++j) {
            const SourceHalf& h1 = rising[j];
            const SourceHalf& h2 = falling[j];
            const complexd c1h1 =
                SharedTerm(c1, *centre1, nodes, h1, shapes[0][0][j], same, part, c);
            const complexd c1h2 =
                SharedTerm(c1, *centre1, nodes, h2, shapes[0][1][j], same, part, c);
            const complexd c2h1 =
                SharedTerm(c2, *centre2, nodes, h1, shapes[1][0][j], same, part, c);
            const complexd c2h2 =
                SharedTerm(c2, *centre2, nodes, h2, shapes[1][1][j], same, part, c);
            const complexd jh1 = SharedTerm(jp, shared, nodes, h1, shapes[2][0][j], same, part, c);
            const complexd jh2 = SharedTerm(jp, shared, nodes, h2, shapes[2][1][j], same, part, c);
            row[j] = c.prefactor * ((c1h1 + c1h2) + (c2h1 + c2h2) + (jh1 + jh2));
        }
        std::swap(centre1, centre2);
    }
}

}  // namespace

void ZElementWireRows(const Wire& test, std::uint16_t s0, std::uint16_t s1, const Wire& source,
                      complexd* out)
{
    if (s1 <= s0 || source.N == 0)
        return;
    WireRows(test, s0, s1, source, Part::Direct, out);
}

void ZElementImageWireRows(const Wire& test, std::uint16_t s0, std::uint16_t s1, const Wire& source,
                           complexd* out)
{
    const std::size_t nj = source.N;
    if (s1 <= s0 || nj == 0)
        return;
    if (!ReflectionGround()) {
        WireRows(test, s0, s1, source, Part::Image, out);
        return;
    }
    // The reflection image shares no kernel values: element by element.
    for (std::uint16_t s = s0; s < s1; ++s)
        for (std::size_t j = 0; j < nj; ++j) {
            const auto q = static_cast<std::uint16_t>(j);
            out[(s - s0) * nj + j] = ZElementImage(&test, 1, s, &test, 0, s + 1, &source, 1, q,
                                                   &source, 0, static_cast<std::uint16_t>(q + 1));
        }
}
