// A model moved away from the origin gives the impedance it gives at the
// origin: small loops of every curve kind the NEC import and the Draw
// dialogs make (circle, arc, helix, parabola, Archimedean and logarithmic
// spiral, each closed where it is open by straight wires), at frequencies
// where their charge terms outweigh their inductive terms by ten to fifteen
// orders, moved by up to 10 km with the model's Move (as a GM card moves
// them): in free space along every axis, over a perfect and a real ground
// horizontally. Each moved run keeps a reactance within 2 % of the same
// model at the origin or stops with its reason, and keeps wherever the model
// at the origin keeps. Forming the fill's distances from absolute positions
// (a 5 cm loop 300 m up at 10 kHz came out 8 % off, 3 km up capacitive)
// fails it.
#include "solver_fixture.h"

#include "engine/InputImpedance.h"
#include "model/ArcCurve.h"
#include "model/Circle.h"
#include "model/Helix.h"
#include "model/ModelContainers.h"
#include "model/Quadratic.h"
#include "model/Spiral.h"
#include "model/WireTransforms.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace solvertest;

class MovedLoopTest : public SolverTest {
protected:
    void SetUp() override
    {
        SolverTest::SetUp();
        AppSettings.FrequencyUnitFactor = 1.0;
        std::snprintf(AppSettings.FrequencyUnitText, sizeof AppSettings.FrequencyUnitText, "Hz");
    }

    template <class W>
    static W* Add(std::unique_ptr<W> w)
    {
        W* p = w.get();
        ModelWireList->Append(std::move(w));
        return p;
    }

    template <class W>
    static std::unique_ptr<W> Sectioned(std::uint16_t segments, double a)
    {
        auto w = std::make_unique<W>();
        w->SetSectionAndMaterial(segments, SectionKind::Circular, a, 0.0, 0.0, 2.0, 1.0, 0.0);
        return w;
    }

    // A straight wire between two stored wire ends.
    static void Close(const Wire::Point3& from, const Wire::Point3& to, std::uint16_t segments,
                      double a)
    {
        AddLinear({from[0], from[1], from[2]}, {to[0], to[1], to[2]}, segments, a);
    }

    static std::string TooSmallNotice(double f)
    {
        char hertz[32];
        std::snprintf(hertz, sizeof hertz, "%g", f);
        return "The model is too small for its wavelength at " + std::string(hertz) +
               " Hz: its currents lost their digits in the matrix, whose charge terms are too "
               "large beside its inductive terms at this frequency, and the run has ended "
               "without results. A higher frequency, or fewer and longer segments, keep them.";
    }
};

struct Loop {
    const char* name;
    double f;
    // Builds the loop about the origin (raised by `lift` in z) and feeds it.
    std::function<void(double lift)> build;
};

struct Placement {
    const char* name;
    std::int32_t environment;  // 0 free space, 1 perfect ground, 2 real ground
    double dx, dy, dz;
};

TEST_F(MovedLoopTest, ReactanceOfTheModelAtTheOriginWhereverItStands)
{
    constexpr double kWire = 1e-3;
    const std::vector<Loop> loops = {
        // The NEC import's full-turn GA: a circle through three points in the
        // x-z plane; 5 cm of 37 segments at 10 kHz, 0.3 m of 40 at 1 kHz.
        {"circle 5 cm, 37 segments", 1e4,
         [](double lift) {
             auto w = Sectioned<Circle>(37, kWire);
             const double r = 0.05;
             w->SetByThreePoints(r, 0.0, lift, r * std::cos(2.0 * kPi / 3.0), 0.0,
                                 lift + r * std::sin(2.0 * kPi / 3.0),
                                 r * std::cos(4.0 * kPi / 3.0), 0.0,
                                 lift + r * std::sin(4.0 * kPi / 3.0), true);
             AddSource(Add(std::move(w)), 0);
         }},
        {"circle 0.3 m, 40 segments", 1e3,
         [](double lift) {
             auto w = Sectioned<Circle>(40, kWire);
             w->SetByCenterRadiusAngles(0.0, 0.0, lift, 0.3, 0.4, 1.1, 0.3, true);
             AddSource(Add(std::move(w)), 0);
         }},
        // Two half-turn arcs (two GA cards) joined at both ends.
        {"two arcs 0.1 m", 3e3,
         [](double lift) {
             auto a = Sectioned<ArcCurve>(19, kWire);
             a->SetByThreePoints(0.1, 0.0, lift, 0.0, 0.0, lift + 0.1, -0.1, 0.0, lift, true);
             auto b = Sectioned<ArcCurve>(19, kWire);
             b->SetByThreePoints(-0.1, 0.0, lift, 0.0, 0.0, lift - 0.1, 0.1, 0.0, lift, true);
             AddSource(Add(std::move(a)), 9);
             Add(std::move(b));
         }},
        // An arc of 300 degrees closed by its chord.
        {"arc 0.1 m and chord", 3e3,
         [](double lift) {
             auto a = Sectioned<ArcCurve>(40, kWire);
             a->SetByThreePoints(0.1 * std::cos(0.5), 0.1 * std::sin(0.5), lift, -0.1, 0.0, lift,
                                 0.1 * std::cos(0.5), -0.1 * std::sin(0.5), lift, true);
             const Wire::Point3 s = a->Start, e = a->End;
             AddSource(Add(std::move(a)), 20);
             Close(e, s, 4, kWire);
         }},
        // One turn of a helix closed along its axis.
        {"helix 0.1 m and return", 3e3,
         [](double lift) {
             auto h = Sectioned<Helix>(40, kWire);
             h->SetByStartRadiusPitchTurns(0.1, 0.0, lift, 0.1, 0.05, 1.0, 0.0, 0.0, 0.0, true);
             const Wire::Point3 s = h->Start, e = h->End;
             AddSource(Add(std::move(h)), 20);
             Close(e, s, 3, kWire);
         }},
        // A parabola closed by a straight wire between its ends.
        {"parabola 0.2 m and base", 3e3,
         [](double lift) {
             auto q = Sectioned<Quadratic>(30, kWire);
             q->SetByThreePoints(-0.1, 0.0, lift, 0.0, 0.03, lift + 0.12, 0.1, 0.0, lift, true);
             const Wire::Point3 s = q->Start, e = q->End;
             AddSource(Add(std::move(q)), 15);
             Close(e, s, 11, kWire);
         }},
        // One turn of each spiral closed radially.
        {"Archimedean spiral and spoke", 3e3,
         [](double lift) {
             auto w = Sectioned<Archspiral>(40, kWire);
             w->SetByStartRadiusPitchTurns(0.08, 0.0, lift, 0.08, 0.04, 1.0, 0.0, 0.0, 0.0, true);
             const Wire::Point3 s = w->Start, e = w->End;
             AddSource(Add(std::move(w)), 20);
             Close(e, s, 3, kWire);
         }},
        {"logarithmic spiral and spoke", 3e3,
         [](double lift) {
             auto w = Sectioned<Logspiral>(40, kWire);
             w->SetByStartRadiusPitchTurns(0.08, 0.0, lift, 0.08, 0.04, 1.0, 0.0, 0.0, 0.0, true);
             const Wire::Point3 s = w->Start, e = w->End;
             AddSource(Add(std::move(w)), 20);
             Close(e, s, 3, kWire);
         }},
    };
    const std::vector<Placement> placements = {
        {"free space, 300 m up", 0, 0.0, 0.0, 300.0},
        {"free space, 3 km up", 0, 0.0, 0.0, 3e3},
        {"free space, 10 km along x", 0, 1e4, 0.0, 0.0},
        {"free space, 10 km along y", 0, 0.0, -1e4, 0.0},
        {"free space, 10 km along z", 0, 0.0, 0.0, 1e4},
        {"free space, 10 km diagonally", 0, 5773.5, -5773.5, 5773.5},
        {"perfect ground, 1 km along x", 1, 1e3, 0.0, 0.0},
        {"perfect ground, 10 km diagonally", 1, -7071.1, 7071.1, 0.0},
        {"real ground, 10 km along y", 2, 0.0, 1e4, 0.0},
    };
    // Over a ground the loops stand 0.5 m above it.
    const auto run = [this](const Loop& loop, const Placement& at, bool moved,
                            std::string& notice) {
        ClearModel();
        AppSettings.EnvironmentKind = at.environment;
        AppSettings.RealGroundModel = 1;
        AppSettings.GroundEpsR = 13.0;
        AppSettings.GroundConductivity = 5e-3;
        AppSettings.GroundHeight = 0.0;
        AppSettings.GroundZ = 0.0;
        loop.build(at.environment == 0 ? 0.0 : 0.5);
        if (moved)
            for (Wire* w = ModelWireList->Head(); w != nullptr; w = w->Next) {
                CurrentWire = w;
                MoveCurrentWire(at.dx, at.dy, at.dz);
            }
        CurrentWire = nullptr;
        SetFrequencies({loop.f});
        const StepRun step = RunStep(0);
        notice = step.FailureNotice;
        if (step.ResultStates.empty())
            return std::numeric_limits<double>::quiet_NaN();
        const std::vector<complexd> i = ReadRecord(ResultFileName::Current, 0, ModelUnknowns());
        std::vector<complexd> z(ModelWireList->WireCount() + 1);
        InputImpedances(*ModelWireList, ModelUnknowns(), i.data(), loop.f, z.data());
        return z[0].imag();
    };
    int keptAtOrigin = 0, keptMoved = 0;
    for (const Loop& loop : loops) {
        double origin[3];  // by environment
        for (std::int32_t environment = 0; environment < 3; ++environment) {
            SCOPED_TRACE(std::string(loop.name) + " at the origin");
            std::string notice;
            origin[environment] = run(loop, {"", environment, 0.0, 0.0, 0.0}, false, notice);
            ASSERT_EQ(notice, "");
            ASSERT_FALSE(std::isnan(origin[environment]));
        }
        for (const Placement& at : placements) {
            const std::string name = std::string(loop.name) + ", " + at.name;
            SCOPED_TRACE(name);
            std::string notice;
            ++keptAtOrigin;
            const double x = run(loop, at, true, notice);
            if (std::isnan(x)) {
                EXPECT_EQ(notice, TooSmallNotice(loop.f));
                std::printf("%s: stopped (%.7g at the origin)\n", name.c_str(),
                            origin[at.environment]);
                continue;
            }
            ++keptMoved;
            const double at0 = origin[at.environment];
            EXPECT_EQ(notice, "");
            EXPECT_NEAR(x, at0, 0.02 * std::abs(at0));
            std::printf("%s: X %.9g against %.9g (%+.2e)\n", name.c_str(), x, at0, (x - at0) / at0);
        }
    }
    // Moving a model must not turn a kept answer into a stop either.
    EXPECT_EQ(keptMoved, keptAtOrigin);
}

}  // namespace
