// Shared helpers of the wire tests: a settings guard, the plan view, a
// reference length by numerical integration, and a table of wires of every
// class and mode.
#pragma once

#include "model/ArcCurve.h"
#include "model/Circle.h"
#include "model/Helix.h"
#include "model/Linear.h"
#include "model/Quadratic.h"
#include "model/Spiral.h"
#include "settings/AppSettings.h"
#include "support/SettingsGuard.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wiretest {

using testsupport::SettingsGuard;

// The plan view: model x to the right, model y up, 200 pixels per metre,
// the origin at pixel (200, 200).
inline void SetPlanView()
{
    // Each vector gives the view components of one model axis. The second component runs right and
    // the third up, so model z, lying along the first, moves no pixel. These are global settings
    // and nothing here restores them, so tests hold a SettingsGuard.
    AppSettings.ViewAxisX = {0.0f, 1.0f, 0.0f};
    AppSettings.ViewAxisY = {0.0f, 0.0f, 1.0f};
    AppSettings.ViewAxisZ = {1.0f, 0.0f, 0.0f};
    AppSettings.ViewHeight = 400;
    // The extent from -1 to 1 spans 2 metres over a height of 400 pixels, which gives the 200
    // pixels per metre. Pixel y grows downward, so the model point (0, 0.5) lands on (200, 100).
    AppSettings.ViewExtent = 1.0f;
    AppSettings.ViewExtentNegative = -1.0f;
    AppSettings.ViewZoom = 1.0f;
    AppSettings.ViewCenterX = 200;
    AppSettings.ViewCenterY = 200;
}

// Integral of |P'(t)| from ta to tb: composite 5-point Gauss-Legendre rule.
inline double NumericLength(const Wire& w, double ta, double tb, int panels = 4000)
{
    // Nodes on the interval -1 to 1. The weights below stand in the same order and add up to 2,
    // the length of that interval, so reordering one array means reordering both.
    static const double x[5] = {0.0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640,
                                0.9061798459386640};
    static const double g[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
                                0.2369268850561891, 0.2369268850561891};
    // Signed, so a range given backwards yields a negative length. The panel count must be above
    // zero.
    const double h = (tb - ta) / panels;
    double sum = 0.0;
    for (int p = 0; p < panels; ++p) {
        // Centre of the panel: from 0 to 1 in 4 panels, h is 0.25 and the centres are 0.125,
        // 0.375, 0.625 and 0.875.
        const double mid = ta + (p + 0.5) * h;
        for (int i = 0; i < 5; ++i) {
            double px, py, pz, dx, dy, dz;
            // Scales the node from -1..1 to the half width of the panel. The point is not used;
            // the size of the tangent is the integrand.
            w.PointTangentAt(mid + 0.5 * h * x[i], px, py, pz, dx, dy, dz);
            sum += g[i] * std::sqrt(dx * dx + dy * dy + dz * dz);
        }
    }
    // The half width is the same for each panel, so it is applied once at the end.
    return 0.5 * h * sum;
}

// One row of the table that the record tests loop over. A new class or mode added there is picked
// up by those loops, provided its record size is right.
struct WireCase {
    std::string name;
    // A factory and not a wire, so each test gets a fresh object that it owns and may change
    // without affecting other tests.
    std::function<std::unique_ptr<Wire>()> make;
    std::size_t recordSize;  // Wire part and class part, version 85
};

// Applies a typical section and material, then the given setter.
template <typename W>
std::unique_ptr<Wire> Build(std::uint16_t n, const std::function<void(W&)>& set)
{
    auto w = std::make_unique<W>();
    // The coating values 3.5, 1.2 and 4e-4 differ from the 1, 1 and 0 given to records without
    // coating, so a lost field shows up in a round trip.
    w->SetSectionAndMaterial(n, SectionKind::Rectangular, 2e-3, 1e-3, 1.74e-8, 3.5, 1.2, 4e-4);
    set(*w);
    return w;
}

// Ordinary shapes of every class and definition mode.
inline std::vector<WireCase> OrdinaryWires()
{
    return {
        {"LinearTwoPoints",
         [] {
             // Record size 182: 130 common bytes, origin 24, direction 24 and mode 4. The mode by
             // length and angles adds three doubles, hence 206.
             return Build<Linear>(
                 7, [](Linear& w) { w.SetByTwoPoints(0.1, -0.2, 0.3, 1.4, 2.5, -0.6, true); });
         },
         182},
        {"LinearLengthAngles",
         [] {
             return Build<Linear>(
                 5, [](Linear& w) { w.SetByLengthAndAngles(1, 2, 3, 0.7, 1.1, 2.5, true); });
         },
         206},
        {"QuadraticArch",
         [] {
             // Beyond the common part a quadratic stores just its middle point, 130 + 24 = 154.
             return Build<Quadratic>(
                 9, [](Quadratic& w) { w.SetByThreePoints(0, 0, 0, 0.5, 1, 0, 1, 0, 0, true); });
         },
         154},
        {"QuadraticSkew",
         [] {
             return Build<Quadratic>(11, [](Quadratic& w) {
                 w.SetByThreePoints(-1, 0.5, 2, 0.3, 0.9, 1.1, 2, -1, 0.4, true);
             });
         },
         154},
        {"ArcThreePoints",
         [] {
             return Build<ArcCurve>(6, [](ArcCurve& w) {
                 w.SetByThreePoints(1, 0, 0.5, 0.2, 1.3, 0.1, -1, 0.4, 0, true);
             });
         },
         262},
        {"ArcStartCenterEnd",
         [] {
             return Build<ArcCurve>(6, [](ArcCurve& w) {
                 w.SetByStartCenterEnd(2, 1, 0, 1, 1, 0.2, 0.5, 2.5, -0.3, true);
             });
         },
         262},
        {"CircleAngles",
         [] {
             // The three circle modes share 130 + 108 bytes and differ in what follows: three
             // angles 24, two points 48, or a vector and an angle 32.
             return Build<Circle>(12, [](Circle& w) {
                 w.SetByCenterRadiusAngles(0.5, -0.5, 1, 0.75, 0.4, 0.9, 0.3, true);
             });
         },
         262},
        {"CircleThreePoints",
         [] {
             return Build<Circle>(
                 12, [](Circle& w) { w.SetByThreePoints(1, 0, 0, 0, 2, 0.5, -1, 0.2, 0, true); });
         },
         286},
        {"CircleVector",
         [] {
             return Build<Circle>(12, [](Circle& w) {
                 w.SetByCenterRadiusVector(0, 0, 2, 1.5, 1, 1, 1, 0.2, true);
             });
         },
         270},
        {"HelixAngles",
         [] {
             // A helix has 130 + 124 bytes before its mode's own values: three angles add 24, a
             // start-end helix one angle of 8, and an axis vector with its angle 32.
             return Build<Helix>(30, [](Helix& w) {
                 w.SetByStartRadiusPitchTurns(1, 0, 0, 0.5, 0.3, 3.5, 0.2, 0.4, 0.1, true);
             });
         },
         278},
        {"HelixStartEnd",
         [] {
             return Build<Helix>(30, [](Helix& w) {
                 w.SetByStartEndRadiusTurns(0, 0, 0, 0.2, 0.1, 2, 0.4, 4, 0.5, true);
             });
         },
         262},
        {"HelixStartEndNegativeTurns",
         [] {
             // The same ends as the case before but with negative turns, so the sign has to
             // survive the record.
             return Build<Helix>(30, [](Helix& w) {
                 w.SetByStartEndRadiusTurns(0, 0, 0, 0.2, 0.1, 2, 0.4, -3, 0.5, true);
             });
         },
         262},
        {"HelixVector",
         [] {
             return Build<Helix>(30, [](Helix& w) {
                 w.SetByStartRadiusPitchTurnsVector(0, 1, 0, 0.3, 0.25, 2, 1, -1, 2, 0.7, true);
             });
         },
         286},
        {"Archspiral",
         [] {
             return Build<Archspiral>(40, [](Archspiral& w) {
                 w.SetByStartRadiusPitchTurns(1, 0, 0, 0.2, 0.3, 3, 0.3, 0.6, 0.2, true);
             });
         },
         274},
        {"ArchspiralSlowGrowth",
         [] {
             // A pitch of 6.3e-5 is about 1e-5 per radian against a start radius of 1, so the
             // spiral is almost a circle.
             return Build<Archspiral>(40, [](Archspiral& w) {
                 w.SetByStartRadiusPitchTurns(1, 0, 0, 1, 6.3e-5, 2, 0, 0, 0, true);
             });
         },
         274},
        {"Logspiral",
         [] {
             return Build<Logspiral>(40, [](Logspiral& w) {
                 w.SetByStartRadiusPitchTurns(0, 0, 1, 0.1, 0.05, 2.5, 1.0, 0.5, 0.4, true);
             });
         },
         274},
        {"LogspiralSlowGrowth",
         [] {
             return Build<Logspiral>(40, [](Logspiral& w) {
                 w.SetByStartRadiusPitchTurns(0, 0, 1, 1, 6.3e-5, 1.5, 0, 0, 0, true);
             });
         },
         274},
    };
}

}  // namespace wiretest
