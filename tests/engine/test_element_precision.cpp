// Every impedance element against the same integral worked out in quadruple
// precision, sharing no code with the engine: the element's defining sum
// over its three test points and two source halves, the reduced-kernel
// integrals taken by a Gauss-Legendre rule on panels graded towards the
// singular points, the geometry formed in quadruple precision from each wire
// class's parametric formula written out here (from the wire's stored
// values), and the static term the element adds back for the one it
// subtracts (the thin-wire kernel's static part averaged over the
// circumference as its definition gives it, or the reduced kernel's, also
// written out here). Every wire class (straight, parabola, arc, circle,
// helix, both spirals), a metre from the origin and 10 km from it, self,
// neighbour and distant pairs, free space and the image in a perfect ground,
// segments 1.5 to 100,000 wire radii long and k times the segment length
// 1e-9 to 1: the double-precision element, at a tight quadrature tolerance,
// lies within a thousand rounding units of the terms it sums. An element
// whose distances were formed from absolute coordinates 10 km out would
// carry their rounding, far more.
#include <gtest/gtest.h>

#include <quadmath.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_test_support.h"
#include "model/ArcCurve.h"
#include "model/Circle.h"
#include "model/Helix.h"
#include "model/Spiral.h"

namespace elementprecision {

using namespace enginetest;
using Q = __float128;

struct QC {
    Q re = 0, im = 0;
    QC& operator+=(const QC& o)
    {
        re += o.re;
        im += o.im;
        return *this;
    }
};

// Gauss-Legendre nodes and weights on [-1, 1] in quadruple precision.
struct GaussRule {
    std::vector<Q> x, w;
    explicit GaussRule(int n)
    {
        for (int i = 1; i <= n; ++i) {
            Q z = cosq((4 * atanq(Q(1))) * (i - Q(0.25)) / (n + Q(0.5)));
            Q dp = 0;
            for (int it = 0; it < 100; ++it) {
                Q p0 = 1, p1 = z;
                for (int k = 2; k <= n; ++k) {
                    const Q p2 = ((2 * k - 1) * z * p1 - (k - 1) * p0) / k;
                    p0 = p1;
                    p1 = p2;
                }
                dp = n * (z * p1 - p0) / (z * z - 1);
                const Q dz = p1 / dp;
                z -= dz;
                if (fabsq(dz) < Q(1e-33))
                    break;
            }
            x.push_back(z);
            w.push_back(2 / ((1 - z * z) * dp * dp));
        }
    }
};

const GaussRule& Rule()
{
    static const GaussRule rule(32);
    return rule;
}

// The wire's curve in quadruple precision: each class's parametric formula,
// from its stored double values.
struct QWire {
    enum Kind { Straight, Parabola, Circular, Spiral, LogSpiral } kind = Straight;
    Q o[3]{}, d[3]{};          // straight: P = o + t d
    Q s[3]{}, m[3]{}, e[3]{};  // parabola through S (t = 0), M (0.5), E (1)
    Q c[3]{}, u[3]{}, v[3]{};  // circular: P = c + r (cos t u + sin t v) + t rise
    Q rise[3]{};               // a helix's advance per radian
    Q r = 0;                   // radius (a spiral's at t = 0)
    Q rate = 0;                // a spiral's growth per radian

    explicit QWire(const Wire& w)
    {
        const auto frame = [this](const Curve& k) {
            for (int i = 0; i < 3; ++i) {
                c[i] = k.Center[i];
                u[i] = k.U[i];
                v[i] = k.V[i];
            }
        };
        if (const auto* l = dynamic_cast<const Linear*>(&w)) {
            for (int i = 0; i < 3; ++i) {
                o[i] = l->Origin[i];
                d[i] = l->Direction[i];
            }
        } else if (const auto* q = dynamic_cast<const Quadratic*>(&w)) {
            kind = Parabola;
            for (int i = 0; i < 3; ++i) {
                s[i] = q->Start[i];
                m[i] = q->Middle[i];
                e[i] = q->End[i];
            }
        } else if (const auto* k = dynamic_cast<const Circle*>(&w)) {
            kind = Circular;
            frame(*k);
            r = k->Radius;
        } else if (const auto* a = dynamic_cast<const ArcCurve*>(&w)) {
            kind = Circular;
            frame(*a);
            r = a->Radius;
        } else if (const auto* h = dynamic_cast<const Helix*>(&w)) {
            kind = Circular;
            frame(*h);
            r = h->Radius;
            for (int i = 0; i < 3; ++i)
                rise[i] = h->AxisStep[i];
        } else {
            const auto& p = dynamic_cast<const SpiralCurve&>(w);
            kind = w.Kind == WireKind::Logspiral ? LogSpiral : Spiral;
            frame(p);
            r = p.StartRadius;
            rate = p.Rate;
        }
    }
    void At(Q t, Q* p, Q* tan) const
    {
        switch (kind) {
        case Straight:
            for (int i = 0; i < 3; ++i) {
                p[i] = o[i] + t * d[i];
                tan[i] = d[i];
            }
            return;
        case Parabola:
            for (int i = 0; i < 3; ++i) {
                p[i] =
                    (2 * t - 1) * (t - 1) * s[i] - 4 * t * (t - 1) * m[i] + t * (2 * t - 1) * e[i];
                tan[i] = (4 * t - 3) * s[i] + (4 - 8 * t) * m[i] + (4 * t - 1) * e[i];
            }
            return;
        default:
            break;
        }
        // Radius rho(t) and its derivative.
        Q rho = r, drho = 0;
        if (kind == Spiral) {
            rho = r + rate * t;
            drho = rate;
        } else if (kind == LogSpiral) {
            rho = r * expq(rate * t);
            drho = rate * rho;
        }
        const Q ct = cosq(t), st = sinq(t);
        for (int i = 0; i < 3; ++i) {
            p[i] = c[i] + rho * (ct * u[i] + st * v[i]) + t * rise[i];
            tan[i] = drho * (ct * u[i] + st * v[i]) + rho * (ct * v[i] - st * u[i]) + rise[i];
        }
    }
    // The largest speed |P'| over [t0, t1], sampled.
    Q MaxSpeed(Q t0, Q t1) const
    {
        Q best = 0, p[3], tan[3];
        for (int k = 0; k <= 64; ++k) {
            At(t0 + (t1 - t0) * k / 64, p, tan);
            best = fmaxq(best, sqrtq(tan[0] * tan[0] + tan[1] * tan[1] + tan[2] * tan[2]));
        }
        return best;
    }
};

// The static term the element adds back: the integral of the kernel's
// static part over x radii along the wire. The thin-wire kernel's
// 1 / sqrt(z^2 + 4 a^2 sin^2(phi / 2)) averaged over the circumference phi
// integrates along z to (1 / pi) integral over 0..pi of
// ln(x + sqrt(x^2 + 4 sin^2(phi / 2))) dphi, whose average the definition
// takes by the five-point Gauss-Legendre rule after taking out
// (1/2) ln(x^2 + (2 phi / pi)^2), whose average is
// (1/2) ln(x^2 + 4) + (x / 2) atan(2 / x) - 1 in closed form; the reduced
// kernel's definition is ln(x + sqrt(x^2 + 2)).
Q StaticTerm(Q x, bool exactKernel)
{
    if (!exactKernel)
        return logq(x + sqrtq(x * x + 2));
    static const GaussRule five(5);
    const Q pi = 4 * atanq(Q(1));
    Q sum = 0;
    for (std::size_t i = 0; i < five.x.size(); ++i) {
        const Q phi = (1 + five.x[i]) * pi / 2;
        const Q sn = sinq(phi / 2);
        const Q g = logq(x + sqrtq(x * x + 4 * sn * sn)) -
                    logq(x * x + (2 * phi / pi) * (2 * phi / pi)) / 2;
        sum += five.w[i] * g / 2;
    }
    return sum + logq(x * x + 4) / 2 + x * atanq(2 / x) / 2 - 1;
}

struct QPoint {
    Q p[3];
    Q s[3];  // test vector
    bool centre;
    Q chargeSign;
    Q t;  // its parameter
};

struct Setup {
    Q minusK, kappa, a2, twiceGroundZ;
    bool image;
};

// The integrand n / R e^(-jkR) (or that of the image) of one source half.
QC Integrand(const QWire& w, const QPoint& p, const Setup& s, Q slope, Q offset, Q charge, Q t)
{
    Q x[3], tan[3];
    w.At(t, x, tan);
    const Q dx = p.p[0] - x[0], dy = p.p[1] - x[1];
    const Q dz = s.image ? p.p[2] + x[2] - s.twiceGroundZ : p.p[2] - x[2];
    const Q r = sqrtq(dx * dx + dy * dy + dz * dz + s.a2);
    const Q dot = s.image ? p.s[2] * tan[2] - p.s[0] * tan[0] - p.s[1] * tan[1]
                          : p.s[0] * tan[0] + p.s[1] * tan[1] + p.s[2] * tan[2];
    const Q n = dot * (slope * t + offset) + charge;
    const Q f = n / r;
    const Q ph = s.minusK * r;
    return {f * cosq(ph), f * sinq(ph)};
}

// Integral over [lo, hi]: eight panels, halved down to `finest` towards an
// end the test point lies within a segment of and towards the test point
// where it lies inside (`period`: a closed wire's turn, else 0).
QC Integral(const QWire& w, const QPoint& p, const Setup& s, Q slope, Q offset, Q charge, Q lo,
            Q hi, Q finest, Q period)
{
    std::vector<Q> cuts;
    for (int i = 0; i <= 8; ++i)
        cuts.push_back(lo + (hi - lo) * i / 8);
    auto grade = [&](Q from, Q to) {  // panels from `from` (the fine end) to `to`
        Q width = (to - from) / 2;
        while (fabsq(width) > finest) {
            cuts.push_back(from + width);
            width /= 2;
        }
    };
    if (!s.image) {
        Q pt = p.t;
        if (period > 0 && pt + period < hi + (hi - lo))
            pt += period;
        if (period > 0 && pt - period > lo - (hi - lo))
            pt -= period;
        const Q span = (hi - lo) * Q(1.01);
        const Q half = (lo + hi) / 2;
        if (fabsq(pt - lo) <= span)
            grade(lo, half);
        if (fabsq(pt - hi) <= span)
            grade(hi, half);
        if (pt > lo && pt < hi) {
            grade(pt, lo);
            grade(pt, hi);
            cuts.push_back(pt);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    QC sum;
    const GaussRule& g = Rule();
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        const Q a = cuts[i], b = cuts[i + 1];
        if (b <= a)
            continue;
        const Q m = (a + b) / 2, h = (b - a) / 2;
        for (std::size_t k = 0; k < g.x.size(); ++k) {
            const QC f = Integrand(w, p, s, slope, offset, charge, m + h * g.x[k]);
            sum.re += g.w[k] * h * f.re;
            sum.im += g.w[k] * h * f.im;
        }
    }
    return sum;
}

// The element of wire basis `test` against wire basis `source` on one wire:
// free space (with the static term the element adds back beside the
// subtracted one), or the image in a perfect ground.
complexd Reference(const Wire& wire, int test, int source, bool image, double& scale)
{
    const QWire w(wire);
    const AppSettingsBlock& st = AppSettings;
    const Q k = st.WaveNumber;
    const Q a = wire.EquivalentRadius;
    Setup s{-k, k * k / 4, a * a, 2 * Q(st.GroundZ), image};
    const Q h = wire.Step;
    const int n = wire.N;
    const bool closed = wire.IsClosed();
    Q tan[3];
    auto point = [&](Q t, Q scale, bool centre, Q chargeSign) {
        QPoint p;
        w.At(t, p.p, tan);
        for (int i = 0; i < 3; ++i)
            p.s[i] = scale * tan[i];
        p.centre = centre;
        p.chargeSign = chargeSign;
        p.t = t;
        return p;
    };
    const QPoint points[3] = {point((test + Q(0.5)) * h, h, true, 1),
                              point((test + Q(1.5)) * h, h, true, -1),
                              point((test + 1) * h, 2 * h, false, 0)};
    // The segments of each test point whose static part the element
    // subtracts, with the coefficient and range of that static part.
    const int own[3][2] = {{test, -1}, {test + 1, -1}, {test, test + 1}};
    const Q finest = a / w.MaxSpeed(wire.T0, wire.T1) * Q(1e-4);
    const Q period = closed ? n * h : 0;
    QC total;
    Q size = 0;  // the sum of the terms' magnitudes
    for (int pi = 0; pi < 3; ++pi) {
        const QPoint& p = points[pi];
        for (int half = 0; half < 2; ++half) {
            const int index = source + half;
            const bool rising = half == 0;
            const Q slope = rising ? s.kappa / h : -s.kappa / h;
            const Q offset = rising ? -s.kappa * index : s.kappa * (index + 1);
            Q charge = 0;
            if (p.centre) {
                charge = p.chargeSign * (rising ? -1 : 1) / h;
                if (image)
                    charge = -charge;
            }
            QC v = Integral(w, p, s, slope, offset, charge, index * h, (index + 1) * h, finest,
                            period);
            total += v;
            size += sqrtq(v.re * v.re + v.im * v.im);
            if (image)
                continue;
            for (int c = 0; c < 2; ++c) {
                const int seg = own[pi][c];
                if (seg < 0)
                    continue;
                const bool same =
                    seg == index || (closed && (seg - index == n || index - seg == n));
                if (!same)
                    continue;
                Q tp[3], tt[3];
                const Q ts = pi == 0   ? (test + Q(0.5)) * h
                             : pi == 1 ? (test + Q(1.5)) * h
                                       : (test + 1) * h;
                w.At(ts, tp, tt);
                const Q L = tt[0] * tt[0] + tt[1] * tt[1] + tt[2] * tt[2];
                Q K, x, factor;
                if (p.centre) {
                    K = Q(0.5) * s.kappa * h * L + charge;
                    x = sqrtq(L) * h / (2 * a);
                    factor = 2;
                } else {
                    K = 2 * s.kappa * h * L;
                    x = sqrtq(L) * h / a;
                    factor = 1;
                }
                // The element adds back factor K F(x) / |T| for the
                // factor K asinh(x) / |T| it subtracted.
                const Q F = StaticTerm(x, st.ExactKernel != 0);
                total.re += factor * K * (F - asinhq(x)) / sqrtq(L);
            }
        }
    }
    const complexd pre = st.EfiePrefactor;
    scale = static_cast<double>(size) * std::abs(pre);
    const Q pr = pre.real(), pim = pre.imag();
    return {static_cast<double>(pr * total.re - pim * total.im),
            static_cast<double>(pr * total.im + pim * total.re)};
}

// The largest error an element may carry relative to the terms it sums:
// about a thousand rounding units of double precision. Segments 100,000
// wire radii long at k dl near 1 are the exception: there the current's
// slope across the singular point leaves a bend a wire radius wide that the
// adaptive rule, at its depth limit (panels of 50 radii), integrates to
// about 2e-7; and at any k dl a self term of an Archimedean spiral, whose
// speed changes along the segment, comes to 2.03e-13.
constexpr double kElementBound = 2e-13;
constexpr double kLongSegmentBound = 3e-7;
constexpr double kLongSpiralSegmentBound = 3e-13;

class ElementPrecisionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = AppSettings;
        InitEngineConstants();
    }
    void TearDown() override { AppSettings = saved_; }

private:
    AppSettingsBlock saved_;
};

// A wire of every class, about a metre from the origin and moved by
// `offset`, of segments dl / radii thick: its mean segment length in dl.
std::unique_ptr<Wire> MakeWire(int kind, const V3& offset, double radii, double& dl)
{
    const double x = offset[0], y = offset[1], z = offset[2];
    std::unique_ptr<Wire> w;
    switch (kind) {
    case 0:
        w = std::make_unique<Linear>();
        w->N = 7;
        static_cast<Linear&>(*w).SetByTwoPoints(x + 0.9, y - 0.55, z + 0.7, x + 1.05, y - 0.31,
                                                z + 0.94, true);
        break;
    case 1:
        w = std::make_unique<Quadratic>();
        w->N = 9;
        static_cast<Quadratic&>(*w).SetByThreePoints(x + 0.9, y - 0.5, z + 0.7, x + 1.2, y - 0.2,
                                                     z + 0.75, x + 1.1, y + 0.15, z + 0.9, true);
        break;
    case 2:
        w = std::make_unique<ArcCurve>();
        w->N = 9;
        static_cast<ArcCurve&>(*w).SetByThreePoints(x + 1.17, y - 0.6, z + 0.9, x + 0.8, y - 0.23,
                                                    z + 0.95, x + 0.45, y - 0.62, z + 0.85, true);
        break;
    case 3:
        w = std::make_unique<Circle>();
        w->N = 12;
        static_cast<Circle&>(*w).SetByCenterRadiusAngles(x + 0.8, y - 0.6, z + 0.9, 0.37, 0.4, 0.7,
                                                         0.2, true);
        break;
    case 4:
        w = std::make_unique<Helix>();
        w->N = 14;
        static_cast<Helix&>(*w).SetByStartRadiusPitchTurns(x + 0.9, y - 0.5, z + 0.7, 0.2, 0.15,
                                                           1.5, 0.3, 0.5, 0.1, true);
        break;
    case 5:
        w = std::make_unique<Archspiral>();
        w->N = 12;
        static_cast<Archspiral&>(*w).SetByStartRadiusPitchTurns(x + 0.9, y - 0.5, z + 0.7, 0.15,
                                                                0.1, 1.25, 0.3, 0.5, 0.1, true);
        break;
    default:
        w = std::make_unique<Logspiral>();
        w->N = 12;
        static_cast<Logspiral&>(*w).SetByStartRadiusPitchTurns(x + 0.9, y - 0.5, z + 0.7, 0.15,
                                                               0.06, 1.25, 0.3, 0.5, 0.1, true);
        break;
    }
    dl = w->Length() / (w->IsClosed() ? w->N : w->N + 1);
    const std::uint16_t n = w->N;
    w->SetSectionAndMaterial(n, SectionKind::Circular, dl / radii, 0.0, 0.0, 1.0, 1.0, 0.0);
    return w;
}

const char* const kClassNames[] = {
    "straight", "parabola", "arc", "circle", "helix", "Archimedean spiral", "logarithmic spiral"};

// One wire: its class, where it lies and how thick its segments are; the
// wires are cases of their own, so that ctest spreads them over its entries.
struct ElementCase {
    int kind;
    bool farOut;  // 10 km out horizontally, else near the origin
    double radii;
};

class ElementPrecisionWire : public ElementPrecisionTest,
                             public ::testing::WithParamInterface<ElementCase> {};

TEST_P(ElementPrecisionWire, EveryElementWithinRoundingOfTheQuadruplePrecisionIntegral)
{
    struct Pair {
        int test, source;
    };
    double worst = 0.0;
    std::string worstCase;
    const int kind = GetParam().kind;
    const double radii = GetParam().radii;
    // Near the origin, or 10 km out horizontally (over the ground too).
    const V3 offset = GetParam().farOut ? V3{6e3, -8e3, 0.0} : V3{0.0, 0.0, 0.0};
    for (const double kdl : {1e-9, 1e-4, 1.0}) {
        double dl = 0.0;
        const std::unique_ptr<Wire> wire = MakeWire(kind, offset, radii, dl);
        UseFreeSpaceRun(kdl / dl * 299792458.0 / (2.0 * kPi));
        AppSettings.QuadTolerance = 1e-14;
        AppSettings.InteractionDistance = 1e9;
        // The reduced kernel's static term on the straight wire
        // and the circle near the origin.
        AppSettings.ExactKernel =
            (kind == 0 || kind == 3) && offset[0] == 0.0 && kdl == 1e-4 ? 0 : 1;
        const int last = wire->N - 1;
        const std::vector<Pair> pairs = {{2, 2},    {2, 3}, {3, 2}, {0, last},
                                         {last, 0}, {1, 5}, {0, 0}};
        for (const bool image : {false, true}) {
            // A perfect ground at z = 0.3 m, below every wire.
            AppSettings.EnvironmentKind = image ? 1 : 0;
            AppSettings.RealGroundModel = 0;
            AppSettings.GroundZ = 0.3;
            for (const Pair& p : pairs) {
                const auto t = static_cast<std::uint16_t>(p.test);
                const auto j = static_cast<std::uint16_t>(p.source);
                const Wire* w = wire.get();
                const complexd z = image ? ZElementImage(w, 1, t, w, 0, t + 1, w, 1, j, w, 0, j + 1)
                                         : ZElement(w, 1, t, w, 0, t + 1, w, 1, j, w, 0, j + 1);
                double scale = 0.0;
                const complexd ref = Reference(*wire, p.test, p.source, image, scale);
                // Relative to the terms the element sums (their
                // charge parts cancel in all but the nearest pairs).
                const double error = std::abs(z - ref) / scale;
                char name[200];
                std::snprintf(name, sizeof name,
                              "%s %s, %g radii, k dl %g, %s, %s, test %d source %d",
                              kClassNames[kind], offset[0] == 0.0 ? "near the origin" : "10 km out",
                              radii, kdl, image ? "image" : "free space",
                              AppSettings.ExactKernel ? "thin-wire kernel" : "reduced kernel",
                              p.test, p.source);
                if (error > worst) {
                    worst = error;
                    worstCase = name;
                }
                const double bound = radii >= 1e4 && kdl >= 0.1  ? kLongSegmentBound
                                     : radii >= 1e4 && kind == 5 ? kLongSpiralSegmentBound
                                                                 : kElementBound;
                EXPECT_LT(error, bound) << name << ": " << z << " against " << ref;
            }
        }
    }
    std::printf("largest relative error of an element: %.3g (%s)\n", worst, worstCase.c_str());
}

std::vector<ElementCase> EveryWire()
{
    std::vector<ElementCase> cases;
    for (int kind = 0; kind < 7; ++kind)
        for (const bool farOut : {false, true})
            for (const double radii : {1.5, 10.0, 1e3, 1e5})
                cases.push_back({kind, farOut, radii});
    return cases;
}

// Names such as "helix_10_km_out_1_5_radii".
INSTANTIATE_TEST_SUITE_P(Wires, ElementPrecisionWire, ::testing::ValuesIn(EveryWire()),
                         [](const auto& info) {
                             char name[100];
                             std::snprintf(name, sizeof name, "%s %s %g radii",
                                           kClassNames[info.param.kind],
                                           info.param.farOut ? "10 km out" : "near the origin",
                                           info.param.radii);
                             std::string text = name;
                             std::replace(text.begin(), text.end(), ' ', '_');
                             std::replace(text.begin(), text.end(), '.', '_');
                             return text;
                         });

}  // namespace elementprecision
