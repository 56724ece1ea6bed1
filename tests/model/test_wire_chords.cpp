// Wire::ChordTangentAt of every wire class: the chord P(ts) - P(t) formed
// from the parameter difference equals the difference of the two points
// where those are far enough apart to carry it, and the derivative is
// PointTangentAt's.
#include <gtest/gtest.h>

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

}  // namespace
