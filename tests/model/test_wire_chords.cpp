// Wire::ChordTangentAt of every wire class: the chord P(ts) - P(t) formed
// from the parameter difference equals the difference of the two points
// where those are far enough apart to carry it, and the derivative is
// PointTangentAt's; and it keeps its relative precision however close the
// points lie and wherever the wire stands, against the chord worked out in
// quadruple precision from the class's parametric formula.
#include <gtest/gtest.h>

#include <quadmath.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "model/ArcCurve.h"
#include "model/Circle.h"
#include "model/Helix.h"
#include "model/Linear.h"
#include "model/Quadratic.h"
#include "model/Spiral.h"

namespace {

template <class W>
std::unique_ptr<W> Sectioned()
{
    auto w = std::make_unique<W>();
    w->SetSectionAndMaterial(10, 0, 1e-3, 0.0, 0.0, 1.0, 1.0, 0.0);
    return w;
}

TEST(WireChords, ChordFromTheParameterDifferenceEqualsThePointsDifference)
{
    std::vector<std::pair<std::string, std::unique_ptr<Wire>>> wires;
    {
        auto w = Sectioned<Linear>();
        w->SetByTwoPoints(0.9, -0.5, 0.7, 1.2, 0.4, -0.3, true);
        wires.emplace_back("straight", std::move(w));
    }
    {
        auto w = Sectioned<Quadratic>();
        w->SetByThreePoints(0.9, -0.5, 0.7, 1.4, 0.1, 0.2, 1.2, 0.4, -0.3, true);
        wires.emplace_back("parabola", std::move(w));
    }
    {
        auto w = Sectioned<Circle>();
        w->SetByCenterRadiusAngles(0.8, -0.6, 0.9, 0.37, 0.4, 0.7, 0.2, true);
        wires.emplace_back("circle", std::move(w));
    }
    {
        auto w = Sectioned<ArcCurve>();
        w->SetByThreePoints(1.0, 0.0, 0.0, 0.0, 1.0, 0.2, -1.0, 0.1, 0.3, true);
        wires.emplace_back("arc", std::move(w));
    }
    {
        auto w = Sectioned<Helix>();
        w->SetByStartRadiusPitchTurns(0.3, 0.2, 0.1, 0.25, 0.1, 3.0, 0.3, 0.5, 0.1, true);
        wires.emplace_back("helix", std::move(w));
    }
    {
        auto w = Sectioned<Archspiral>();
        w->SetByStartRadiusPitchTurns(0.3, 0.2, 0.1, 0.05, 0.1, 3.0, 0.3, 0.5, 0.1, true);
        wires.emplace_back("Archimedean spiral", std::move(w));
    }
    {
        auto w = Sectioned<Logspiral>();
        w->SetByStartRadiusPitchTurns(0.3, 0.2, 0.1, 0.05, 0.02, 2.0, 0.3, 0.5, 0.1, true);
        wires.emplace_back("logarithmic spiral", std::move(w));
    }
    for (const auto& [name, w] : wires) {
        SCOPED_TRACE(name);
        const double span = w->T1 - w->T0;
        for (const double a : {0.1, 0.45, 0.8})
            for (const double b : {0.05, 0.5, 0.93}) {
                const double ts = w->T0 + a * span, t = w->T0 + b * span;
                double c[3], d[3], p[3], q[3], e[3], unused[3];
                w->ChordTangentAt(ts, t, c[0], c[1], c[2], d[0], d[1], d[2]);
                w->PointTangentAt(ts, p[0], p[1], p[2], unused[0], unused[1], unused[2]);
                w->PointTangentAt(t, q[0], q[1], q[2], e[0], e[1], e[2]);
                for (int i = 0; i < 3; ++i) {
                    EXPECT_NEAR(c[i], p[i] - q[i], 1e-12 * (1.0 + std::abs(p[i]) + std::abs(q[i])))
                        << ts << " " << t << " " << i;
                    EXPECT_NEAR(d[i], e[i], 1e-12 * (1.0 + std::abs(e[i])));
                }
            }
    }
}

// Every class near the origin and 10 km from it.
std::vector<std::pair<std::string, std::unique_ptr<Wire>>> EveryClass(double x, double y, double z)
{
    std::vector<std::pair<std::string, std::unique_ptr<Wire>>> wires;
    {
        auto w = Sectioned<Linear>();
        w->SetByTwoPoints(x + 0.9, y - 0.5, z + 0.7, x + 1.2, y + 0.4, z - 0.3, true);
        wires.emplace_back("straight", std::move(w));
    }
    {
        auto w = Sectioned<Quadratic>();
        w->SetByThreePoints(x + 0.9, y - 0.5, z + 0.7, x + 1.4, y + 0.1, z + 0.2, x + 1.2, y + 0.4,
                            z - 0.3, true);
        wires.emplace_back("parabola", std::move(w));
    }
    {
        auto w = Sectioned<Circle>();
        w->SetByCenterRadiusAngles(x + 0.8, y - 0.6, z + 0.9, 0.37, 0.4, 0.7, 0.2, true);
        wires.emplace_back("circle", std::move(w));
    }
    {
        auto w = Sectioned<ArcCurve>();
        w->SetByThreePoints(x + 1.0, y, z, x, y + 1.0, z + 0.2, x - 1.0, y + 0.1, z + 0.3, true);
        wires.emplace_back("arc", std::move(w));
    }
    {
        auto w = Sectioned<Helix>();
        w->SetByStartRadiusPitchTurns(x + 0.3, y + 0.2, z + 0.1, 0.25, 0.1, 3.0, 0.3, 0.5, 0.1,
                                      true);
        wires.emplace_back("helix", std::move(w));
    }
    {
        auto w = Sectioned<Archspiral>();
        w->SetByStartRadiusPitchTurns(x + 0.3, y + 0.2, z + 0.1, 0.05, 0.1, 3.0, 0.3, 0.5, 0.1,
                                      true);
        wires.emplace_back("Archimedean spiral", std::move(w));
    }
    {
        auto w = Sectioned<Logspiral>();
        w->SetByStartRadiusPitchTurns(x + 0.3, y + 0.2, z + 0.1, 0.05, 0.02, 2.0, 0.3, 0.5, 0.1,
                                      true);
        wires.emplace_back("logarithmic spiral", std::move(w));
    }
    return wires;
}

using Q = __float128;

// P(t) and P'(t) of the wire in quadruple precision, from its class's
// parametric formula and its stored values.
void QuadPointTangent(const Wire& w, Q t, Q* p, Q* d)
{
    if (const auto* l = dynamic_cast<const Linear*>(&w)) {
        for (int i = 0; i < 3; ++i) {
            p[i] = Q(l->Origin[i]) + t * Q(l->Direction[i]);
            d[i] = l->Direction[i];
        }
        return;
    }
    if (const auto* q = dynamic_cast<const Quadratic*>(&w)) {
        for (int i = 0; i < 3; ++i) {
            const Q s = q->Start[i], m = q->Middle[i], e = q->End[i];
            p[i] = (2 * t - 1) * (t - 1) * s - 4 * t * (t - 1) * m + t * (2 * t - 1) * e;
            d[i] = (4 * t - 3) * s + (4 - 8 * t) * m + (4 * t - 1) * e;
        }
        return;
    }
    const auto& c = dynamic_cast<const Curve&>(w);
    Q rho = 0, drho = 0, rise[3] = {0, 0, 0};
    if (const auto* k = dynamic_cast<const Circle*>(&w)) {
        rho = k->Radius;
    } else if (const auto* a = dynamic_cast<const ArcCurve*>(&w)) {
        rho = a->Radius;
    } else if (const auto* h = dynamic_cast<const Helix*>(&w)) {
        rho = h->Radius;
        for (int i = 0; i < 3; ++i)
            rise[i] = h->AxisStep[i];
    } else {
        const auto& s = dynamic_cast<const SpiralCurve&>(w);
        if (w.Kind == WireKind::Archspiral) {
            rho = Q(s.StartRadius) + Q(s.Rate) * t;
            drho = s.Rate;
        } else {
            rho = Q(s.StartRadius) * expq(Q(s.Rate) * t);
            drho = Q(s.Rate) * rho;
        }
    }
    const Q ct = cosq(t), st = sinq(t);
    for (int i = 0; i < 3; ++i) {
        const Q u = c.U[i], v = c.V[i];
        p[i] = Q(c.Center[i]) + rho * (ct * u + st * v) + t * rise[i];
        d[i] = drho * (ct * u + st * v) + rho * (ct * v - st * u) + rise[i];
    }
}

// Chords between points 1e-6 to 1e-12 of the wire's size apart, and far
// apart, on wires near the origin and 10 km from it, each within 1e-12 of
// its length of the chord worked out in quadruple precision; the derivative
// within 1e-13 of its length. The chord formed by subtracting the two points
// misses by the points' rounding over its length: 6e-10 at 1e-6 of the size
// a metre from the origin, far more 10 km out.
TEST(WireChords, CloseChordsKeepTheirRelativePrecisionWhereverTheWireStands)
{
    for (const double offset : {0.0, 1e4})
        for (const auto& [name, w] : EveryClass(offset, -0.6 * offset, 0.8 * offset)) {
            SCOPED_TRACE(name + (offset == 0.0 ? " near the origin" : " 10 km out"));
            const double span = w->T1 - w->T0;
            // The parameter step of a chord of 1e-6 of the wire's length.
            const double unit = 1e-6 * span;
            for (const double b : {0.05, 0.5, 0.93})
                for (const double apart : {1.0, 1e-3, 1e-6, -1e-6, 0.5 * span / unit}) {
                    const double t = w->T0 + b * span;
                    const double ts = t + apart * unit;
                    double c[3], d[3];
                    w->ChordTangentAt(ts, t, c[0], c[1], c[2], d[0], d[1], d[2]);
                    Q ps[3], pt[3], ds[3], dt[3];
                    QuadPointTangent(*w, ts, ps, ds);
                    QuadPointTangent(*w, t, pt, dt);
                    Q chord = 0, speed = 0, miss = 0, tangentMiss = 0;
                    for (int i = 0; i < 3; ++i) {
                        const Q ref = ps[i] - pt[i];
                        chord += ref * ref;
                        speed += dt[i] * dt[i];
                        miss += (Q(c[i]) - ref) * (Q(c[i]) - ref);
                        tangentMiss += (Q(d[i]) - dt[i]) * (Q(d[i]) - dt[i]);
                    }
                    const double error = static_cast<double>(sqrtq(miss / chord));
                    const double tangentError = static_cast<double>(sqrtq(tangentMiss / speed));
                    EXPECT_LT(error, 1e-12) << "ts - t = " << ts - t << ", t = " << t;
                    EXPECT_LT(tangentError, 1e-13) << "t = " << t;
                }
        }
}

}  // namespace
