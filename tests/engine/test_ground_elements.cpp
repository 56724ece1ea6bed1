#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

#include "engine/ImpedanceElements.h"
#include "engine/Kernels.h"
#include "engine/engine_test_support.h"
#include "model/Linear.h"
#include "settings/AppSettings.h"

namespace {

using namespace enginetest;

complexd GndTest(const Half& g, const Half& s1, const Half& s2)
{
    return ZElementGndTest(g.w, g.flag, g.index, s1.w, s1.flag, s1.index, s2.w, s2.flag, s2.index);
}
complexd GndSource(const Half& t1, const Half& t2, const Half& g)
{
    return ZElementGndSource(t1.w, t1.flag, t1.index, t2.w, t2.flag, t2.index, g.w, g.flag,
                             g.index);
}
complexd GndGnd(const Half& g1, const Half& g2)
{
    return ZElementGndGnd(g1.w, g1.flag, g1.index, g2.w, g2.flag, g2.index);
}

// A wire grounded at one end and its mirror image in the ground plane, a
// separate wire object with the same parameterisation.
struct GroundedWire {
    std::unique_ptr<Linear> wire, image;
    Half ground;     // the ground half
    Half imageHalf;  // its continuation on the image wire, as a second half
};

GroundedWire MakeGrounded(const V3& s, const V3& e, std::uint16_t n, double radius, double groundZ,
                          bool groundedAtStart)
{
    GroundedWire g;
    g.wire = MakeLinear(s, e, n, radius);
    g.image = MakeLinear(Mirror(s, groundZ), Mirror(e, groundZ), n, radius);
    if (groundedAtStart) {
        g.ground = {g.wire.get(), 0, 0};
        g.imageHalf = {g.image.get(), 0, 0};
    } else {
        g.ground = {g.wire.get(), 1, n};
        g.imageHalf = {g.image.get(), 1, n};
    }
    return g;
}

class GroundElementTest : public ElementFixture {
protected:
    static constexpr double kGroundZ = -0.2;

    void SetUp() override
    {
        ElementFixture::SetUp();
        AppSettings.EnvironmentKind = 1;
        AppSettings.GroundZ = kGroundZ;
        AppSettings.QuadTolerance = 1e-10;
    }
};

TEST_F(GroundElementTest, GroundSourceIsTheHalfJoinedToItsImage)
{
    // The ground-connection source basis is the end half continued by its
    // mirror image: the element equals the free-space element of that
    // two-wire basis, for any test basis and any wire slant.
    for (bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "grounded at start" : "grounded at end");
        const V3 top{0.1, 0.2, 0.4}, foot{0.3, 0.0, kGroundZ};
        GroundedWire g = atStart ? MakeGrounded(foot, top, 6, 2e-3, kGroundZ, true)
                                 : MakeGrounded(top, foot, 6, 2e-3, kGroundZ, false);
        const Wire* w = g.wire.get();
        auto other = MakeLinear({-0.2, 0.1, 0.0}, {-0.2, 0.1, 0.5}, 5, 1e-3);
        auto arm = MakeLinear(top, {0.4, 0.4, 0.5}, 4, 1.5e-3);
        const Half endHalf = atStart ? Half{w, 1, 6} : Half{w, 0, 0};  // the wire's free end
        const Half armHalf{arm.get(), 0, 0};
        const Half tests[][2] = {
            {{w, 1, 0}, {w, 0, 1}},  // first wire basis
            {{w, 1, 5}, {w, 0, 6}},  // last wire basis
            {{w, 1, 2}, {w, 0, 3}},
            {{other.get(), 1, 2}, {other.get(), 0, 3}},
            {atStart ? endHalf : armHalf, atStart ? armHalf : endHalf},  // junction at the top
        };
        for (const auto& t : tests) {
            const complexd gs = GndSource(t[0], t[1], g.ground);
            const complexd ref = Z(t[0], t[1], g.ground, g.imageHalf);
            EXPECT_LT(RelDiff(gs, ref), 1e-9) << gs << " vs " << ref;
        }
    }
}

TEST_F(GroundElementTest, GroundTestOfAVerticalWireIsTheHalfJoinedToItsImage)
{
    // For a vertical wire the ground-connection test basis samples the same
    // field as the test basis of the half joined to its image, with the source
    // and its image: ZElementGndTest = ZElement + ZElementImage of that basis.
    // A source on the ground half's own segment agrees only roughly: there the
    // image element integrates the mirror of that segment, which runs through
    // the test point, without the static subtraction.
    for (bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "grounded at start" : "grounded at end");
        const V3 top{0.1, 0.2, 0.5}, foot{0.1, 0.2, kGroundZ};
        GroundedWire g = atStart ? MakeGrounded(foot, top, 7, 2e-3, kGroundZ, true)
                                 : MakeGrounded(top, foot, 7, 2e-3, kGroundZ, false);
        const Wire* w = g.wire.get();
        auto other = MakeLinear({0.3, 0.0, 0.1}, {0.6, 0.2, 0.3}, 5, 1e-3);
        struct Case {
            Half s1, s2;
            bool ownSegment;
        };
        const Case cases[] = {
            {{w, 1, 0}, {w, 0, 1}, atStart}, {{w, 1, 6}, {w, 0, 7}, !atStart},
            {{w, 1, 3}, {w, 0, 4}, false},   {{w, 1, 1}, {w, 0, 2}, false},
            {{w, 1, 5}, {w, 0, 6}, false},   {{other.get(), 1, 1}, {other.get(), 0, 2}, false},
        };
        for (const Case& c : cases) {
            const complexd gt = GndTest(g.ground, c.s1, c.s2);
            const complexd ref =
                Z(g.ground, g.imageHalf, c.s1, c.s2) + ZImage(g.ground, g.imageHalf, c.s1, c.s2);
            EXPECT_LT(RelDiff(gt, ref), c.ownSegment ? 1e-3 : 1e-9) << gt << " vs " << ref;
        }
    }
}

TEST_F(GroundElementTest, GroundToGroundOfTwoVerticalWires)
{
    GroundedWire a = MakeGrounded({0.0, 0.0, kGroundZ}, {0.0, 0.0, 0.4}, 6, 2e-3, kGroundZ, true);
    GroundedWire b = MakeGrounded({0.3, 0.1, 0.6}, {0.3, 0.1, kGroundZ}, 5, 1e-3, kGroundZ, false);
    for (const auto& [t, s] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        const complexd gg = GndGnd(t->ground, s->ground);
        const complexd ref = Z(t->ground, t->imageHalf, s->ground, s->imageHalf);
        EXPECT_LT(RelDiff(gg, ref), 1e-9) << gg << " vs " << ref;
    }
}

TEST_F(GroundElementTest, StaticSubtractionOnTheGroundHalf)
{
    // With the exact kernel switched, only the own-segment terms change, by
    // m K (F_exact(x) - F_plain(x)) / |T| each (times 2 for a ground test).
    const double kappa = Kappa();
    auto exactMinusPlain = [](auto&& element) {
        AppSettings.ExactKernel = 1;
        const complexd e = element();
        AppSettings.ExactKernel = 0;
        const complexd p = element();
        return e - p;
    };
    const double a = 0.01;
    const std::uint16_t N = 5;
    GroundedWire s = MakeGrounded({0.2, 0.0, kGroundZ}, {0.4, 0.1, 0.3}, N, a, kGroundZ, true);
    GroundedWire e = MakeGrounded({0.4, 0.1, 0.3}, {0.2, 0.0, kGroundZ}, N, a, kGroundZ, false);
    const double h = s.wire->Step;
    const double T = std::sqrt(0.2 * 0.2 + 0.1 * 0.1 + 0.5 * 0.5);  // |dP/dt| of both wires
    const double L = T * T;
    const complexd pre = AppSettings.EfiePrefactor;
    const double xc = T * h / (2.0 * a), xp = T * h / a;
    const Wire* ws = s.wire.get();
    const Wire* we = e.wire.get();

    // Start contact against wire basis 0: centre K = -0.5 kappa h L - 1/h, peak K = -kappa h L.
    complexd expected = 2.0 * pre *
                        (2.0 * (-0.5 * kappa * h * L - 1.0 / h) * StaticDelta(xc) / T +
                         (-kappa * h * L) * StaticDelta(xp) / T);
    complexd got = exactMinusPlain([&] { return GndTest(s.ground, {ws, 1, 0}, {ws, 0, 1}); });
    EXPECT_LT(std::abs(got - expected), 1e-9 * std::abs(expected)) << got << " vs " << expected;

    // End contact against wire basis N - 1: centre K = 0.5 kappa h L + 1/h, peak
    // K = kappa h L although the falling source ramp is 0 at the contact.
    expected = 2.0 * pre *
               (2.0 * (0.5 * kappa * h * L + 1.0 / h) * StaticDelta(xc) / T +
                (kappa * h * L) * StaticDelta(xp) / T);
    got = exactMinusPlain([&] { return GndTest(e.ground, {we, 1, N - 1}, {we, 0, N}); });
    EXPECT_LT(std::abs(got - expected), 1e-9 * std::abs(expected)) << got << " vs " << expected;

    // A contact with itself: the falling ground half is reversed (sign -1).
    expected = 2.0 * pre *
               (-2.0 * (-0.5 * kappa * h * L + 1.0 / h) * StaticDelta(xc) / T -
                (-kappa * h * L) * StaticDelta(xp) / T);
    got = exactMinusPlain([&] { return GndGnd(s.ground, s.ground); });
    EXPECT_LT(std::abs(got - expected), 1e-9 * std::abs(expected)) << got << " vs " << expected;

    // Wire basis 0 tested against the start contact: the centre of test half 1
    // and the shared peak lie on the ground half's segment (no factor 2).
    {
        const double x2 = 2.0 * T * h / (2.0 * a);
        expected = -pre * (2.0 * (0.5 * kappa * h * L + 1.0 / h) * StaticDelta(xc) / T +
                           kappa * (h * L + h * L) * StaticDelta(x2) / T);
        got = exactMinusPlain([&] { return GndSource({ws, 1, 0}, {ws, 0, 1}, s.ground); });
        EXPECT_LT(std::abs(got - expected), 1e-9 * std::abs(expected)) << got << " vs " << expected;
    }
}

TEST_F(GroundElementTest, RealGroundReflectionModelOnlyInTheSourceAndCrossWireElements)
{
    AppSettings.EnvironmentKind = 2;
    AppSettings.RealGroundModel = 1;
    AppSettings.GroundZ = 0.0;
    GroundedWire a = MakeGrounded({0.0, 0.0, 0.0}, {0.1, 0.0, 0.4}, 6, 2e-3, 0.0, true);
    GroundedWire b = MakeGrounded({0.3, 0.1, 0.5}, {0.3, 0.1, 0.0}, 5, 1e-3, 0.0, false);
    auto flat = MakeLinear({-0.5, 0.0, 0.0}, {-0.1, 0.0, 0.0}, 4, 1e-3);  // lies on the ground
    const Wire* w = a.wire.get();
    const Half flatStart{flat.get(), 0, 0}, flatEnd{flat.get(), 1, 4};

    auto evaluate = [&] {
        return std::array<complexd, 5>{
            GndTest(a.ground, {w, 1, 2}, {w, 0, 3}),
            GndSource({w, 1, 2}, {w, 0, 3}, a.ground),
            GndGnd(a.ground, b.ground),
            GndGnd(flatStart, flatEnd),
            GndGnd(a.ground, a.ground),
        };
    };
    // (A zero factor is no real ground: the factor is 1 / sqrt(permittivity).)
    AppSettings.GroundFactor = 1.0 / std::sqrt(complexd(4.0, -1.0));
    const auto dry = evaluate();
    AppSettings.GroundFactor = 1.0 / std::sqrt(complexd(12.0, -30.0));
    const auto wet = evaluate();
    EXPECT_EQ(wet[0], dry[0]) << "ground test element takes the perfect-ground image";
    EXPECT_GT(RelDiff(wet[1], dry[1]), 1e-4) << "ground source element takes the reflection";
    EXPECT_GT(RelDiff(wet[2], dry[2]), 1e-4) << "contacts on different wires take the reflection";
    EXPECT_EQ(wet[3], dry[3]) << "two contacts on one wire keep the perfect-ground image";
    EXPECT_EQ(wet[4], dry[4]);

    // With another ground model the ground factor is never read.
    AppSettings.RealGroundModel = 0;
    const auto other = evaluate();
    AppSettings.GroundFactor = 1.0 / std::sqrt(complexd(4.0, -1.0));
    EXPECT_EQ(evaluate(), other);
}

}  // namespace
