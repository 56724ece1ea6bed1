// The grid builders of the surface dialogs against small hand-worked grids.
#include "dialogs/shapes/SurfaceGrids.h"
#include "model/ArcCurve.h"
#include "model/Arrays.h"
#include "model/Wire.h"

#include "surface_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using surfacetest::Dist;

// The index only labels the failure message. It lets ExpectWires and the tests that read single
// wires report which wire was off.
void ExpectPoint(const SurfacePoint& got, const SurfacePoint& want, const char* what, int index)
{
    // The limit is absolute, which suits grids a few metres across. A NaN coordinate also fails
    // here, because a comparison with NaN is false.
    EXPECT_LT(Dist(got, want), 1e-12) << what << " of wire " << index << ": (" << got[0] << ", "
                                      << got[1] << ", " << got[2] << ")";
}

// There is no middle point here, so ExpectWires does not check where an arc bulges. The curved
// disc test checks one middle point itself.
struct Expected {
    SurfaceWireKind kind;
    SurfacePoint start;
    SurfacePoint end;
    double width;
};

// Wires are compared by position and direction, so a builder that gives the right geometry in
// another order, or with start and end exchanged, fails.
void ExpectWires(const SurfaceWires& got, const std::vector<Expected>& want)
{
    // The size must match before the loop indexes both lists. A failed ASSERT leaves only this
    // helper, and the calling test carries on after it.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(got[k].kind, want[k].kind) << "wire " << k;
        ExpectPoint(got[k].start, want[k].start, "start", static_cast<int>(k));
        ExpectPoint(got[k].end, want[k].end, "end", static_cast<int>(k));
        EXPECT_NEAR(got[k].width, want[k].width, 1e-12) << "width of wire " << k;
    }
}

constexpr auto S = SurfaceWireKind::Straight;

TEST(SurfaceGrids, PatchTwoByTwoGivesTheEdgeStripsThenTheCentreGrid)
{
    // Corners (0,0) and (2,2): facets of 1 m, centres at 0.5 and 1.5.
    const SurfaceWires w = BuildPatchWires(0, 0, 2, 2, 0, 2, 2);
    // The first eight wires run from a facet centre out to the border and are 0.5 m long; the last
    // four join neighbouring centres and are 1 m long. The width is the facet size across the
    // wire, 1 m for both kinds.
    ExpectWires(w, {
                       {S, {0.5, 0.5, 0}, {0.5, 0, 0}, 1},
                       {S, {0.5, 0.5, 0}, {0, 0.5, 0}, 1},
                       {S, {1.5, 1.5, 0}, {1.5, 2, 0}, 1},
                       {S, {1.5, 1.5, 0}, {2, 1.5, 0}, 1},
                       {S, {0.5, 1.5, 0}, {0.5, 2, 0}, 1},
                       {S, {0.5, 1.5, 0}, {0, 1.5, 0}, 1},
                       {S, {1.5, 0.5, 0}, {1.5, 0, 0}, 1},
                       {S, {1.5, 0.5, 0}, {2, 0.5, 0}, 1},
                       {S, {0.5, 1.5, 0}, {1.5, 1.5, 0}, 1},
                       {S, {0.5, 0.5, 0}, {0.5, 1.5, 0}, 1},
                       {S, {0.5, 0.5, 0}, {1.5, 0.5, 0}, 1},
                       {S, {1.5, 0.5, 0}, {1.5, 1.5, 0}, 1},
                   });
}

TEST(SurfaceGrids, PatchWithSwappedCornersCoversTheSamePointsWithPositiveWidths)
{
    // Swapping the corners may change the order and direction of the wires, so the key removes
    // both. Only x and y enter it; the last two slots stay zero and the comparison below skips
    // them.
    auto key = [](const SurfaceWires& w) {
        std::vector<std::array<double, 6>> out;
        for (const SurfaceWire& s : w) {
            std::array<double, 6> a{s.start[0], s.start[1], s.end[0], s.end[1], 0, 0};
            // The lexicographically smaller end goes first: a wire from (2, 1) to (1, 1) and one
            // from (1, 1) to (2, 1) both become (1, 1, 2, 1).
            if (std::make_pair(a[2], a[3]) < std::make_pair(a[0], a[1])) {
                std::swap(a[0], a[2]);
                std::swap(a[1], a[3]);
            }
            out.push_back(a);
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    const SurfaceWires a = BuildPatchWires(0, 0, 3, 2, 1, 3, 2);
    const SurfaceWires b = BuildPatchWires(3, 2, 0, 0, 1, 3, 2);
    // Equal sizes are required before the loop, which runs over ka and indexes kb with the same k.
    ASSERT_EQ(a.size(), b.size());
    const auto ka = key(a);
    const auto kb = key(b);
    for (std::size_t k = 0; k < ka.size(); ++k)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(ka[k][c], kb[k][c], 1e-12);
    // From the swapped corners the steps are (0 - 3) / 3 and (0 - 2) / 2, both -1, while the
    // widths must still come out as +1.
    for (const SurfaceWire& s : b)
        EXPECT_NEAR(s.width, 1.0, 1e-12);
}

TEST(SurfaceGrids, PatchFacetCountOfZeroOrOneIsAutomaticAndAtLeastTwo)
{
    const double k = 2 * std::numbers::pi;  // wavelength 1 m: ten facets per metre
    // 0.05 m at ten facets per metre is half a facet, which is raised to the minimum of two.
    EXPECT_EQ(PatchFacetCount(0, 0.05, k), 2u);
    EXPECT_EQ(PatchFacetCount(1, 0.05, k), 2u);
    // The extent counts by its magnitude, so a side running backwards over 3 m gets the same 30
    // facets as one running forwards.
    EXPECT_EQ(PatchFacetCount(1, -3.0, k), 30u);
    // 3.05 m asks for 30.5 facets and gets 31, so a facet is not longer than a tenth of a
    // wavelength here.
    EXPECT_EQ(PatchFacetCount(0, 3.05, k), 31u);
    // A count of two or more is taken as given, although the automatic count for 3 m would be 30.
    EXPECT_EQ(PatchFacetCount(5, 3.0, k), 5u);
}

TEST(SurfaceGrids, PlateOneByOneGivesItsFourSidesInOrder)
{
    const SurfacePoint p1{0, 0, 0}, p2{0, 0, 2}, p3{0, 1, 2}, p4{0, 1, 0};
    // With one division each way the width is the distance to the opposite side: the 2 m sides
    // p1-p2 and p4-p3 are 1 m apart, and the 1 m sides are 2 m apart. Opposite sides run in the
    // same direction, hence p4 to p3.
    ExpectWires(BuildPlateWires(p1, p2, p3, p4, 1, 1), {
                                                           {S, p1, p2, 1},
                                                           {S, p1, p4, 2},
                                                           {S, p2, p3, 2},
                                                           {S, p4, p3, 1},
                                                       });
}

TEST(SurfaceGrids, PlateGridIsTheBilinearMapOfItsCorners)
{
    // A twisted quadrilateral: the centre point is the mean of the corners.
    const SurfacePoint p1{0, 0, 0}, p2{0, 2, 0}, p3{2, 2, 1}, p4{2, 0, 0};
    const SurfaceWires w = BuildPlateWires(p1, p2, p3, p4, 2, 2);
    // A 2 by 2 grid has three grid lines of two pieces in each direction, 6 + 6 = 12 wires. The
    // check also guards the read of w[6].
    ASSERT_EQ(w.size(), 2u * 2 * 2 + 2 + 2);
    // Wire 6 starts at grid point (1, 1).
    ExpectPoint(w[6].start, {1, 1, 0.25}, "start", 6);
}

// Disc of radius 2 about the origin with 2 rings and 3 spokes.
TEST(SurfaceGrids, StraightDiscFollowsItsGroupOrder)
{
    // The builder knows only the topology set here; the shape comes from the point function, which
    // maps a spoke angle and a ring number to a place.
    RingWeb web;
    web.lines = 3;
    web.rings = 2;
    web.hasCentre = true;
    auto point = [](double beta, long i) {
        return SurfacePoint{i * std::cos(beta), i * std::sin(beta), 0.0};
    };
    // Spokes count from 1 at angle zero, so P(2, 1) lies on ring 1 at 120 degrees.
    auto P = [&](int t, int i) { return point((t - 1) * 2 * std::numbers::pi / 3, i); };
    const SurfacePoint c{0, 0, 0};
    const double chord1 = std::sqrt(3.0);  // between neighbouring spokes at ring 1
    // Spoke pieces between the rings take the chord at their inner end, and those from the centre
    // take half the chord at ring 1, since the spokes meet there. Ring pieces take the 1 m ring
    // spacing. The D wires close each ring from the last spoke back to the first.
    ExpectWires(BuildRingWeb(web, point), {
                                              {S, P(1, 1), P(1, 2), chord1},  // A1
                                              {S, P(1, 1), P(2, 1), 1},       // A2
                                              {S, P(2, 1), P(2, 2), chord1},  // A1
                                              {S, P(2, 1), P(3, 1), 1},       // A2
                                              {S, P(1, 2), P(2, 2), 1},       // B
                                              {S, P(2, 2), P(3, 2), 1},       // B
                                              {S, P(3, 1), P(3, 2), chord1},  // C
                                              {S, P(3, 1), P(1, 1), 1},       // D
                                              {S, P(3, 2), P(1, 2), 1},       // D
                                              {S, c, P(1, 1), chord1 / 2},    // E
                                              {S, c, P(2, 1), chord1 / 2},    // E
                                              {S, c, P(3, 1), chord1 / 2},    // E
                                          });
}

TEST(SurfaceGrids, CurvedDiscMakesRingArcsThroughTheHalfWayPoints)
{
    RingWeb web;
    web.curved = true;
    web.lines = 4;
    web.rings = 1;
    web.hasCentre = true;
    const SurfaceWires w = BuildRingWeb(web, [](double beta, long i) {
        return SurfacePoint{i * std::cos(beta), i * std::sin(beta), 0.0};
    });
    // One ring: B (3 arcs), D (1 arc), E (4 spokes); the rim's widths reach
    // the centre, which stands for ring 0.
    ASSERT_EQ(w.size(), 8u);
    // Wires 0 to 2 are the B arcs and wire 3 is the D arc that closes the ring.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(w[k].kind, SurfaceWireKind::Arc);
        EXPECT_NEAR(w[k].width, 1.0, 1e-12);
    }
    // The first arc spans 0 to 90 degrees, so its middle lies on the rim at 45 degrees and not on
    // the chord.
    ExpectPoint(w[0].middle, {std::cos(std::numbers::pi / 4), std::sin(std::numbers::pi / 4), 0},
                "middle", 0);
    ExpectPoint(w[3].end, {1, 0, 0}, "end", 3);
    // A spoke takes the chord to the half-way point at ring 1.
    EXPECT_NEAR(w[4].width, 2 * std::sin(std::numbers::pi / 8), 1e-12);
}

TEST(SurfaceGrids, StraightDiscWithOneRingMeasuresToTheCentre)
{
    RingWeb web;
    web.lines = 4;
    web.rings = 1;
    web.hasCentre = true;
    const SurfaceWires w = BuildRingWeb(web, [](double beta, long i) {
        return SurfacePoint{2 * i * std::cos(beta), 2 * i * std::sin(beta), 0.0};
    });
    ASSERT_EQ(w.size(), 8u);  // 2 N_phi
    // MakeSurfaceWires refuses wires of zero length and flat strips of zero width, so with a
    // single ring neither may appear.
    for (const SurfaceWire& s : w) {
        EXPECT_TRUE(std::isfinite(s.width));
        EXPECT_GT(s.width, 0);
        EXPECT_GT(Dist(s.start, s.end), 0);
    }
    EXPECT_NEAR(w[0].width, 2.0, 1e-12);  // rim chord: the distance to the centre
}

TEST(SurfaceGrids, SphereStraightTwoByTwoIsMeridianParallelPairsThenLastPieces)
{
    const AngleFrame f = FrameFromAngles(0, 0);
    const SurfaceWires w = BuildSphereWires({0, 0, 0}, 1, f, 3, 2, false);
    // Each of the three meridians gives an upper piece and a parallel piece, six wires, and then
    // three lower pieces reach the south pole.
    ASSERT_EQ(w.size(), 3u * 3);
    // M, L for each meridian, then S.
    ExpectPoint(w[0].start, {0, 0, 1}, "start", 0);
    ExpectPoint(w[0].end, {1, 0, 0}, "end", 0);
    ExpectPoint(w[1].start, {1, 0, 0}, "start", 1);
    ExpectPoint(w[1].end,
                {std::cos(2 * std::numbers::pi / 3), std::sin(2 * std::numbers::pi / 3), 0}, "end",
                1);
    // The equator piece takes the straight distance to the neighbouring pole, from (1, 0, 0) to
    // (0, 0, 1).
    EXPECT_NEAR(w[1].width, std::sqrt(2.0), 1e-12);
    for (int k = 6; k < 9; ++k)
        ExpectPoint(w[k].end, {0, 0, -1}, "end", k);
}

TEST(SurfaceGrids, CurvedSphereWithOneDivisionHasHalfCircleMeridiansOfNonZeroWidth)
{
    // One division leaves no parallels, only four arcs from pole to pole. Neighbouring meridians
    // meet at both ends, so a width taken there would be zero; at the equator they are 90 degrees
    // apart, which gives sqrt(2) on the unit sphere.
    const SurfaceWires w = BuildSphereWires({0, 0, 0}, 1, FrameFromAngles(0, 0), 4, 1, true);
    ASSERT_EQ(w.size(), 4u);
    for (const SurfaceWire& s : w) {
        EXPECT_EQ(s.kind, SurfaceWireKind::Arc);
        EXPECT_NEAR(s.width, std::sqrt(2.0), 1e-12);  // chord at the equator
    }
}

TEST(SurfaceGrids, PointGridFailureIsAnAllocationError)
{
    // Two extents of 2^40 ask for about 2^80 points, more than a 64-bit size can count, and this
    // must surface as AllocationError too.
    EXPECT_THROW(PointGrid(0, 1L << 40, 0, 1L << 40), AllocationError);
}

struct GridRefusalCase {
    const char* name;
    SurfaceWires wires;
    std::uint32_t segmentsPerWire;
    std::uint32_t segmentsInModel;
    SurfaceRefusal expected;
};

class MakeSurfaceWiresRefusal : public surfacetest::ModelFixture,
                                public ::testing::WithParamInterface<GridRefusalCase> {};

TEST_P(MakeSurfaceWiresRefusal, RefusesBeforeMakingAnything)
{
    const GridRefusalCase& c = GetParam();
    SurfaceAttributes a;
    // A flat section makes the strip width matter, which the zero_strip_width case relies on. The
    // circular wires of the last test are accepted with width 0.
    a.section = SectionKind::Flat;
    a.segmentsPerWire = c.segmentsPerWire;
    a.maxWaveNumber = AppSettings.MaxWaveNumber;
    std::vector<std::unique_ptr<Wire>> out;
    EXPECT_EQ(MakeSurfaceWires(c.wires, a, c.segmentsInModel, 0, out), c.expected);
    // A refusal must leave no wires behind, even when a good wire precedes the bad one, as in
    // zero_length.
    EXPECT_EQ(out.empty(), c.expected != SurfaceRefusal::None);
}

const double kNaN = std::nan("");
const SurfaceWire kGood{S, {0, 0, 0}, {}, {1, 0, 0}, 1};

// An arc needs three distinct points off a common line to define its circle. The limit of 65535
// segments is inclusive and counts the model's own: 65515 + 2 * 10 = 65535 passes, while 65520 +
// 20 = 65540 is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, MakeSurfaceWiresRefusal,
    ::testing::Values(
        GridRefusalCase{"good", {kGood}, 0, 0, SurfaceRefusal::None},
        GridRefusalCase{"zero_length",
                        {kGood, {S, {1, 1, 1}, {}, {1, 1, 1}, 1}},
                        0,
                        0,
                        SurfaceRefusal::InvalidPoints},
        GridRefusalCase{"not_finite",
                        {{S, {0, 0, 0}, {}, {kNaN, 0, 0}, 1}},
                        0,
                        0,
                        SurfaceRefusal::InvalidPoints},
        GridRefusalCase{"zero_strip_width",
                        {{S, {0, 0, 0}, {}, {1, 0, 0}, 0}},
                        0,
                        0,
                        SurfaceRefusal::InvalidPoints},
        GridRefusalCase{"arc_on_a_line",
                        {{SurfaceWireKind::Arc, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, 1}},
                        0,
                        0,
                        SurfaceRefusal::InvalidPoints},
        GridRefusalCase{"arc_closing_on_itself",
                        {{SurfaceWireKind::Arc, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, 1}},
                        0,
                        0,
                        SurfaceRefusal::InvalidPoints},
        GridRefusalCase{
            "wire_past_65535_segments", {kGood}, 65536, 0, SurfaceRefusal::TooManySegments},
        GridRefusalCase{"model_past_65535_segments",
                        {kGood, kGood},
                        10,
                        65520,
                        SurfaceRefusal::TooManySegments},
        GridRefusalCase{
            "model_at_65535_segments", {kGood, kGood}, 10, 65515, SurfaceRefusal::None}),
    [](const ::testing::TestParamInfo<GridRefusalCase>& info) {
        // The name becomes part of the test name, so it must be unique and use only letters,
        // digits and underscores.
        return std::string(info.param.name);
    });

using SurfaceWireMaking = surfacetest::ModelFixture;

TEST_F(SurfaceWireMaking, AutomaticCountTakesTheChordsAndKeepsAtLeastOneSegment)
{
    SurfaceAttributes a;
    a.section = SectionKind::Circular;
    a.radius = 0.001;
    a.maxWaveNumber = 2 * std::numbers::pi;  // wavelength 1 m
    // At ten segments per metre, rounded up, 1.05 m gives 11 and 1 mm gives 1. The arc is measured
    // along its two chords, 2.83 m and so 29 segments; its true length of pi metres would give 32.
    const SurfaceWires list{
        {S, {0, 0, 0}, {}, {1.05, 0, 0}, 0},
        {SurfaceWireKind::Arc, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, 0},
        {S, {0, 0, 0}, {}, {0.001, 0, 0}, 0},
    };
    std::vector<std::unique_ptr<Wire>> out;
    ASSERT_EQ(MakeSurfaceWires(list, a, 0, 0, out), SurfaceRefusal::None);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0]->N, 11);
    EXPECT_EQ(out[1]->N, 29);  // 2 sqrt(2) m along the two chords
    EXPECT_EQ(out[2]->N, 1);
    EXPECT_EQ(out[1]->Kind, WireKind::ArcCurve);
    ASSERT_EQ(out[1]->DefiningValues.size(), 3u);
    EXPECT_EQ(out[1]->DefiningValues[1], 1.0);
    // The second call reuses the filled list. Reading 1 from out[0], which held 11 before, shows
    // that the old wires are replaced and not appended to.
    a.maxWaveNumber = 0;  // no frequency: still one segment
    ASSERT_EQ(MakeSurfaceWires(list, a, 0, 0, out), SurfaceRefusal::None);
    EXPECT_EQ(out[0]->N, 1);
}

}  // namespace
