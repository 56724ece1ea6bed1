// Slab terms of impedance elements: which edges take part, the projection on
// the test basis, the signs of connection and ground-connection bases, and
// the symmetries of the slab.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "SlabTestSupport.h"
#include "engine/NearField.h"
#include "model/Connections.h"
#include "model/Linear.h"
#include "model/WireList.h"
#include "slab/SlabDiffraction.h"
#include "slab/SlabEdgeGeometry.h"
#include "slab/SlabTerms.h"

namespace {

using slabtest::Finite;
using slabtest::MakeLinear;
using slabtest::RelativeError;

class SlabTermsTest : public slabtest::SlabTest {
protected:
    static complexd Prefactor()
    {
        complexd c1, c2;
        SetNearEConstants(c1, c2);
        return c1;
    }
    static complexd Dot(const UtdField& f, const double t[3])
    {
        return f[0] * t[0] + f[1] * t[1] + f[2] * t[2];
    }
};

// A source wire over the slab and a test wire near edge 1 (y = -3).
struct Pair {
    std::unique_ptr<Linear> source = MakeLinear({-0.3, -1.2, 0.1}, {0.4, -0.9, 0.35}, 5);
    std::unique_ptr<Linear> test = MakeLinear({0.2, -2.6, 0.2}, {0.1, -3.4, 0.45}, 4);
};

TEST_F(SlabTermsTest, TestPointOnTheGroundPlaneGetsExactlyZero)
{
    Pair p;
    auto flat = MakeLinear({-0.5, 0.2, -0.25}, {0.5, 0.2, -0.25}, 5);
    auto grounded = MakeLinear({0.3, 0.1, -0.25}, {0.3, 0.1, 0.5}, 4);
    EXPECT_EQ(ZSlabDiffraction(flat.get(), 1, 2, flat.get(), 0, 3, p.source.get(), 1, 1,
                               p.source.get(), 0, 2),
              complexd(0.0, 0.0));
    EXPECT_EQ(
        ZSlabDiffractionGndTest(grounded.get(), 0, 0, p.source.get(), 1, 1, p.source.get(), 0, 2),
        complexd(0.0, 0.0));
    EXPECT_EQ(ZSlabDiffractionGndGnd(grounded.get(), 0, 0, grounded.get(), 0, 0),
              complexd(0.0, 0.0));
    // The smallest step above the plane already gets the full term.
    const double above = std::nextafter(-0.25, 0.0);
    auto raised = MakeLinear({-0.5, 0.2, above}, {0.5, 0.2, above}, 5);
    const complexd z = ZSlabDiffraction(raised.get(), 1, 2, raised.get(), 0, 3, p.source.get(), 1,
                                        1, p.source.get(), 0, 2);
    EXPECT_TRUE(Finite(z));
    EXPECT_GT(std::abs(z), 0.0);
}

TEST_F(SlabTermsTest, PointInTheVerticalPlaneOfAnEdgeDropsOnlyThatEdge)
{
    Pair p;
    Prefactor();
    const SlabSource source = SlabSourceBasis(p.source.get(), 1, 2, p.source.get(), 0, 3);
    const std::array<SlabEdge, 4> table = SlabEdgeTable();
    const UtdVector points[4] = {
        {0.3, -3.0, 0.6}, {2.0, 0.4, 0.6}, {-0.7, 3.0, 0.6}, {-2.0, -1.1, 0.6}};
    for (int dropped = 0; dropped < 4; ++dropped) {
        SCOPED_TRACE(dropped);
        const UtdVector& x = points[dropped];
        const UtdField total = SlabDiffractedField(source, x);
        UtdField others{};
        for (int i = 0; i < 4; ++i) {
            const UtdField f = SlabEdgeDiffractedField(table[i], source, x);
            if (i == dropped) {
                EXPECT_GT(std::abs(f[0]) + std::abs(f[1]) + std::abs(f[2]), 0.0);
                continue;
            }
            for (int c = 0; c < 3; ++c)
                others[c] += f[c];
        }
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(total[c] - others[c]), 1e-13 * std::abs(others[c]));
    }
}

TEST_F(SlabTermsTest, TermsProjectTheDiffractedFieldOnTheTestBasis)
{
    Pair p;
    auto grounded = MakeLinear({0.6, -2.2, -0.2499}, {0.6, -2.2, 0.5}, 3);
    const complexd c1 = Prefactor();
    const Linear& t = *p.test;
    double pt[3], tau[3];

    // Wire basis 1 of the test wire: both halves weighted by half the step,
    // together the full step.
    t.PointTangentAt(2 * t.Step, pt[0], pt[1], pt[2], tau[0], tau[1], tau[2]);
    UtdField s = SlabDiffractedField(SlabSourceBasis(p.source.get(), 1, 2, p.source.get(), 0, 3),
                                     {pt[0], pt[1], pt[2]});
    EXPECT_LT(RelativeError(
                  ZSlabDiffraction(&t, 1, 1, &t, 0, 2, p.source.get(), 1, 2, p.source.get(), 0, 3),
                  c1 * t.Step * Dot(s, tau)),
              1e-13);

    // The same test basis against a ground connection at the start of a wire.
    s = SlabDiffractedField(SlabSourceGround(grounded.get(), 0, 0), {pt[0], pt[1], pt[2]});
    EXPECT_LT(RelativeError(ZSlabDiffractionGndSource(&t, 1, 1, &t, 0, 2, grounded.get(), 0, 0),
                            c1 * t.Step * Dot(s, tau)),
              1e-13);

    // A ground-connection test half: the full step, signed so that the
    // weighted tangent points out through the contact.
    const Linear& g = *grounded;
    g.PointTangentAt(0.0, pt[0], pt[1], pt[2], tau[0], tau[1], tau[2]);
    s = SlabDiffractedField(SlabSourceBasis(p.source.get(), 1, 2, p.source.get(), 0, 3),
                            {pt[0], pt[1], pt[2]});
    EXPECT_LT(
        RelativeError(ZSlabDiffractionGndTest(&g, 0, 0, p.source.get(), 1, 2, p.source.get(), 0, 3),
                      -c1 * g.Step * Dot(s, tau)),
        1e-13);
    s = SlabDiffractedField(SlabSourceGround(&g, 0, 0), {pt[0], pt[1], pt[2]});
    EXPECT_LT(RelativeError(ZSlabDiffractionGndGnd(&g, 0, 0, &g, 0, 0), -c1 * g.Step * Dot(s, tau)),
              1e-13);
}

TEST_F(SlabTermsTest, ReversedGroundedWireGivesTheSameTerms)
{
    Pair p;
    // The same vertical wire entered bottom-up (contact at its start) and
    // top-down (contact at its end); its foot just above the ground plane so
    // that it also gets a term as a test basis.
    auto up = MakeLinear({0.6, -2.2, -0.2499}, {0.6, -2.2, 0.5}, 3);
    auto down = MakeLinear({0.6, -2.2, 0.5}, {0.6, -2.2, -0.2499}, 3);
    auto other = MakeLinear({-0.4, 1.5, -0.2498}, {-0.4, 1.5, 0.25}, 2);
    const Linear* s = p.source.get();
    const Linear* t = p.test.get();

    const complexd src = ZSlabDiffractionGndSource(t, 1, 1, t, 0, 2, up.get(), 0, 0);
    EXPECT_GT(std::abs(src), 0.0);
    EXPECT_LT(RelativeError(ZSlabDiffractionGndSource(t, 1, 1, t, 0, 2, down.get(), 1, 3), src),
              1e-9);

    const complexd test = ZSlabDiffractionGndTest(up.get(), 0, 0, s, 1, 2, s, 0, 3);
    EXPECT_GT(std::abs(test), 0.0);
    EXPECT_LT(RelativeError(ZSlabDiffractionGndTest(down.get(), 1, 3, s, 1, 2, s, 0, 3), test),
              1e-9);

    const complexd gg = ZSlabDiffractionGndGnd(up.get(), 0, 0, other.get(), 0, 0);
    EXPECT_GT(std::abs(gg), 0.0);
    EXPECT_LT(RelativeError(ZSlabDiffractionGndGnd(down.get(), 1, 3, other.get(), 0, 0), gg), 1e-9);
    const complexd self = ZSlabDiffractionGndGnd(up.get(), 0, 0, up.get(), 0, 0);
    EXPECT_TRUE(Finite(self));
    EXPECT_LT(RelativeError(ZSlabDiffractionGndGnd(down.get(), 1, 3, down.get(), 1, 3), self),
              1e-9);
}

// A straight wire from (-0.3, 0.2, 0.3) to (0.3, 0.2, 0.3) as one wire with a
// basis in its middle, and as two wires joined at x = 0 in each of the four
// directions: every form carries the same triangle current.
struct SplitWire {
    std::unique_ptr<Linear> whole = MakeLinear({-0.3, 0.2, 0.3}, {0.3, 0.2, 0.3}, 1);
    std::unique_ptr<Linear> leftOut = MakeLinear({-0.3, 0.2, 0.3}, {0.0, 0.2, 0.3}, 0);
    std::unique_ptr<Linear> leftIn = MakeLinear({0.0, 0.2, 0.3}, {-0.3, 0.2, 0.3}, 0);
    std::unique_ptr<Linear> rightOut = MakeLinear({0.0, 0.2, 0.3}, {0.3, 0.2, 0.3}, 0);
    std::unique_ptr<Linear> rightIn = MakeLinear({0.3, 0.2, 0.3}, {0.0, 0.2, 0.3}, 0);

    struct Basis {
        const char* what;
        const Wire* a;
        std::int32_t fa;
        std::uint16_t ia;
        const Wire* b;
        std::int32_t fb;
        std::uint16_t ib;
    };
    std::vector<Basis> Forms() const
    {
        return {{"wire basis", whole.get(), 1, 0, whole.get(), 0, 1},
                {"end to start (1, 0)", leftOut.get(), 1, 0, rightOut.get(), 0, 0},
                {"start to start (0, 0)", leftIn.get(), 0, 0, rightOut.get(), 0, 0},
                {"end to end (1, 1)", leftOut.get(), 1, 0, rightIn.get(), 1, 0},
                {"start to end (0, 1)", leftIn.get(), 0, 0, rightIn.get(), 1, 0}};
    }
};

TEST_F(SlabTermsTest, ConnectionBasesCarryTheCurrentOfTheWireBasis)
{
    SplitWire w;
    Pair p;
    const Linear* t = p.test.get();
    const std::vector<SplitWire::Basis> forms = w.Forms();
    const SplitWire::Basis& ref = forms[0];
    const complexd asSource =
        ZSlabDiffraction(t, 1, 1, t, 0, 2, ref.a, ref.fa, ref.ia, ref.b, ref.fb, ref.ib);
    const complexd asTest = ZSlabDiffraction(ref.a, ref.fa, ref.ia, ref.b, ref.fb, ref.ib,
                                             p.source.get(), 1, 2, p.source.get(), 0, 3);
    auto raised = MakeLinear({0.6, -2.2, -0.2499}, {0.6, -2.2, 0.5}, 3);
    const complexd asGndTest =
        ZSlabDiffractionGndTest(raised.get(), 0, 0, ref.a, ref.fa, ref.ia, ref.b, ref.fb, ref.ib);
    const complexd asGndSourceTest =
        ZSlabDiffractionGndSource(ref.a, ref.fa, ref.ia, ref.b, ref.fb, ref.ib, raised.get(), 0, 0);
    for (const SplitWire::Basis& f : forms) {
        SCOPED_TRACE(f.what);
        EXPECT_LT(
            RelativeError(ZSlabDiffraction(t, 1, 1, t, 0, 2, f.a, f.fa, f.ia, f.b, f.fb, f.ib),
                          asSource),
            1e-6);
        EXPECT_LT(RelativeError(ZSlabDiffraction(f.a, f.fa, f.ia, f.b, f.fb, f.ib, p.source.get(),
                                                 1, 2, p.source.get(), 0, 3),
                                asTest),
                  1e-9);
        EXPECT_LT(RelativeError(
                      ZSlabDiffractionGndTest(raised.get(), 0, 0, f.a, f.fa, f.ia, f.b, f.fb, f.ib),
                      asGndTest),
                  1e-6);
        EXPECT_LT(RelativeError(ZSlabDiffractionGndSource(f.a, f.fa, f.ia, f.b, f.fb, f.ib,
                                                          raised.get(), 0, 0),
                                asGndSourceTest),
                  1e-9);
    }
}

TEST_F(SlabTermsTest, SwappingTheHalvesOfAConnectionTestBasisFlipsTheSign)
{
    SplitWire w;
    Pair p;
    const Wire* s = p.source.get();
    auto grounded = MakeLinear({0.6, -2.2, -0.25}, {0.6, -2.2, 0.5}, 3);
    for (const SplitWire::Basis& f : w.Forms()) {
        if (f.a == f.b)
            continue;
        SCOPED_TRACE(f.what);
        const complexd z = ZSlabDiffraction(f.a, f.fa, f.ia, f.b, f.fb, f.ib, s, 1, 2, s, 0, 3);
        EXPECT_GT(std::abs(z), 0.0);
        EXPECT_LT(
            RelativeError(ZSlabDiffraction(f.b, f.fb, f.ib, f.a, f.fa, f.ia, s, 1, 2, s, 0, 3), -z),
            1e-14);
        const complexd g =
            ZSlabDiffractionGndSource(f.a, f.fa, f.ia, f.b, f.fb, f.ib, grounded.get(), 0, 0);
        EXPECT_LT(RelativeError(ZSlabDiffractionGndSource(f.b, f.fb, f.ib, f.a, f.fa, f.ia,
                                                          grounded.get(), 0, 0),
                                -g),
                  1e-14);
    }
}

TEST_F(SlabTermsTest, QuarterTurnOfASquareSlabLeavesTheTermUnchanged)
{
    AppSettings.SlabLx = AppSettings.SlabLy = 4.0;
    // (x, y) -> (-y, x) maps the slab and its edge table onto themselves.
    auto src = MakeLinear({-0.5, -1.25, 0.125}, {0.25, -0.75, 0.375}, 5);
    auto tst = MakeLinear({0.5, -1.5, 0.25}, {1.25, -1.75, 0.5}, 4);
    auto srcR = MakeLinear({1.25, -0.5, 0.125}, {0.75, 0.25, 0.375}, 5);
    auto tstR = MakeLinear({1.5, 0.5, 0.25}, {1.75, 1.25, 0.5}, 4);
    const complexd z =
        ZSlabDiffraction(tst.get(), 1, 1, tst.get(), 0, 2, src.get(), 1, 2, src.get(), 0, 3);
    const complexd zR =
        ZSlabDiffraction(tstR.get(), 1, 1, tstR.get(), 0, 2, srcR.get(), 1, 2, srcR.get(), 0, 3);
    EXPECT_GT(std::abs(z), 0.0);
    EXPECT_LT(RelativeError(zR, z), 1e-9);
}

TEST_F(SlabTermsTest, MirrorPairAboutAnEdgeTakesTheLitSideContinuously)
{
    // Source segment over the plate and test segment beyond edge 2 (x = 2),
    // mirror images in the edge's vertical plane: the observation direction
    // lies on the reflection boundary of the edge point.
    auto src = MakeLinear({1.5, 0.0, 0.25}, {1.5, 0.5, 0.25}, 1);
    auto tst = MakeLinear({2.5, 0.0, 0.25}, {2.5, 0.5, 0.25}, 1);
    auto lit = MakeLinear({2.5, 0.0, 0.25 + 1e-7}, {2.5, 0.5, 0.25 + 1e-7}, 1);
    auto shadow = MakeLinear({2.5, 0.0, 0.25 - 1e-7}, {2.5, 0.5, 0.25 - 1e-7}, 1);
    auto z = [&](const Linear* t) {
        return ZSlabDiffraction(t, 1, 0, t, 0, 1, src.get(), 1, 0, src.get(), 0, 1);
    };
    const complexd onBoundary = z(tst.get());
    ASSERT_TRUE(Finite(onBoundary));
    EXPECT_LT(RelativeError(onBoundary, z(lit.get())), 1e-4);
    EXPECT_GT(RelativeError(onBoundary, z(shadow.get())), 1e-2);
}

TEST_F(SlabTermsTest, SourceFieldIsTheFieldOfTheBasisCurrent)
{
    // The field that a basis sends to a diffraction point, against the
    // engine's near field of a current vector with that one basis excited
    // (free space, the same one-point rule per half): wire bases, a junction
    // and a ground contact, each with the sign of its unknown's current.
    WireList wires;
    ConnectList junctions;
    GNDConnectList contacts;
    wires.SetConnectList(&junctions);
    wires.Append(MakeLinear({-0.3, 0.2, 0.3}, {0.0, 0.2, 0.3}, 2));
    wires.Append(MakeLinear({0.0, 0.2, 0.3}, {0.2, 0.5, 0.6}, 2));
    wires.Append(MakeLinear({0.6, -2.2, 0.5}, {0.6, -2.2, -0.25}, 3));
    wires.BuildGroundConnections(contacts);
    ASSERT_EQ(junctions.Count(), 1);
    ASSERT_EQ(contacts.Count(), 1);

    std::vector<SlabSource> forms;
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next)
        for (std::uint16_t b = 0; b < w->N; ++b)
            forms.push_back(SlabSourceBasis(w, 1, b, w, 0, static_cast<std::uint16_t>(b + 1)));
    const Connection* c = junctions.Head();
    forms.push_back(SlabSourceBasis(c->WireA, c->EndA, c->EndA != 0 ? c->WireA->N : 0, c->WireB,
                                    c->EndB, c->EndB != 0 ? c->WireB->N : 0));
    const GNDConnection* g = contacts.Head();
    forms.push_back(
        SlabSourceGround(g->GroundedWire, g->End, g->End != 0 ? g->GroundedWire->N : 0));

    AppSettings.EnvironmentKind = 0;
    const complexd c1 = Prefactor();
    const double x = 1.3;
    const double y = -3.0;
    for (std::size_t u = 0; u < forms.size(); ++u) {
        SCOPED_TRACE(u);
        std::vector<complexd> currents(forms.size(), complexd(0.0, 0.0));
        currents[u] = complexd(1.0, 0.0);
        UtdField expected;
        NearEPoint(wires, junctions, contacts, currents.data(), x, y, -0.25, expected[0],
                   expected[1], expected[2], AppSettings);
        Prefactor();
        const UtdField f = SlabSourceField(forms[u], x, y);
        const double scale = std::abs(expected[0]) + std::abs(expected[1]) + std::abs(expected[2]);
        ASSERT_GT(scale, 0.0);
        for (int k = 0; k < 3; ++k)
            EXPECT_LT(std::abs(c1 * f[k] - expected[k]), 1e-12 * scale);
    }
}

TEST_F(SlabTermsTest, SourceOnACornerGivesAFiniteTerm)
{
    // A wire grounded exactly on corner A of edge 1 (and corner B of edge 2):
    // the source point of its ground-connection basis is the corner itself.
    Pair p;
    auto onCorner = MakeLinear({2.0, -3.0, -0.25}, {2.0, -3.0, 0.5}, 3);
    const complexd z =
        ZSlabDiffractionGndSource(p.test.get(), 1, 1, p.test.get(), 0, 2, onCorner.get(), 0, 0);
    EXPECT_TRUE(Finite(z));
    EXPECT_GT(std::abs(z), 0.0);  // the edges away from that corner still diffract
}

TEST_F(SlabTermsTest, TermFadesAsTheSlabGrows)
{
    Pair p;
    std::vector<double> magnitude;
    for (double side : {8.0, 16.0, 32.0, 64.0, 128.0}) {
        AppSettings.SlabLx = AppSettings.SlabLy = side;
        magnitude.push_back(std::abs(ZSlabDiffraction(p.test.get(), 1, 1, p.test.get(), 0, 2,
                                                      p.source.get(), 1, 2, p.source.get(), 0, 3)));
    }
    for (std::size_t i = 1; i < magnitude.size(); ++i)
        EXPECT_LT(magnitude[i], magnitude[i - 1]);
    EXPECT_LT(magnitude.back(), 0.05 * magnitude.front());
}

}  // namespace
