// Cross sections and the load and source lists of a wire.
#include "model/test_wire_support.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace wiretest;

namespace {

// Each call uses a fresh wire, so no radius carries over from an earlier case. AppSettings must be
// set up before the call, because the radius depends on the environment at that moment.
double RadiusOf(std::int32_t section, double a, double b)
{
    Linear w;
    w.EquivalentRadius = -1.0;  // shows whether the section rule touched it
    // The material is neutral: resistivity 0, relative permittivity and permeability 1, and no
    // coating.
    w.SetSectionAndMaterial(3, section, a, b, 0, 1, 1, 0);
    return w.EquivalentRadius;
}

}  // namespace

TEST(WireSection, EquivalentRadiusInFreeSpace)
{
    SettingsGuard guard;
    AppSettings.EnvironmentKind = 0;
    struct Case {
        std::int32_t section;
        double a, b, radius;
    };
    // Circular takes a and ignores b. Flat is a quarter of the width, 4e-3 / 4 = 1e-3, whatever
    // the thickness. Elliptical is the mean of both values, (3e-3 + 1e-3) / 2 = 2e-3.
    const Case cases[] = {
        {SectionKind::Circular, 1e-3, 5e-3, 1e-3},
        {SectionKind::Square, 2e-3, 0, 0.59017 * 2e-3},
        {SectionKind::Flat, 4e-3, 1e-4, 1e-3},
        {SectionKind::Elliptical, 3e-3, 1e-3, 2e-3},
        {SectionKind::Rectangular, 2e-3, 1e-3, 0.0008747334684335451},
        {SectionKind::Rectangular, 1e-3, 2e-3, 0.0008747334684335451},  // reordered: the same
        {SectionKind::Rectangular, 1.0, 1.0, 0.5901556},                // next to the square's
        {SectionKind::Triangular, 1e-3, 0, 0.42e-3},
        {6, 1e-3, 1e-3, -1.0},  // unknown section: radius untouched
    };
    // The absolute value matters for the unknown section: its expected -1 would otherwise make the
    // tolerance negative, and the check could not pass.
    for (const Case& c : cases)
        EXPECT_NEAR(RadiusOf(c.section, c.a, c.b), c.radius, 1e-15 + 1e-14 * std::fabs(c.radius))
            << "section " << c.section << " a " << c.a << " b " << c.b;
}

TEST(WireSection, EquivalentRadiusOverSubstrate)
{
    SettingsGuard guard;
    AppSettings.EnvironmentKind = 3;
    AppSettings.GroundZ = -1.6e-3;  // h = 1.6 mm
    struct Case {
        std::int32_t section;
        double a, b, radius;
    };
    // The two rectangular cases swap a and b and give different radii, whereas in free space they
    // agree. Sorting the sides before the substrate formula would break this.
    const Case cases[] = {
        // Flat: the strip formula without thickness correction.
        {SectionKind::Flat, 2e-3, 1e-3, 0.0004778153157827732},
        // Rectangular: width a and thickness b, not reordered.
        {SectionKind::Rectangular, 2e-3, 1e-3, 0.0006556286642351377},
        {SectionKind::Rectangular, 1e-3, 2e-3, 0.0005129673594922654},
        // The other sections ignore the substrate.
        {SectionKind::Square, 2e-3, 0, 0.59017 * 2e-3},
        {SectionKind::Circular, 1e-3, 0, 1e-3},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(RadiusOf(c.section, c.a, c.b), c.radius, 1e-14 * c.radius)
            << "section " << c.section << " a " << c.a << " b " << c.b;

    // The radius is taken when the section is set: a later change of the
    // environment leaves it.
    Linear w;
    // The thickness is 0 here and 1e-3 in the first case above, yet the same radius is expected,
    // since the flat strip ignores it.
    w.SetSectionAndMaterial(3, SectionKind::Flat, 2e-3, 0, 0, 1, 1, 0);
    // Code that changes the environment has to set the section again if the wire is to follow.
    AppSettings.EnvironmentKind = 0;
    EXPECT_NEAR(w.EquivalentRadius, 0.0004778153157827732, 1e-18);
}

TEST(WireSection, MicrostripBranches)
{
    struct Case {
        double w, t, result;
    };
    // The branches meet at w = 1 and w = 1/(2 pi), and the cases exactly on those values fix which
    // side owns the equality. The choice goes by w before the thickness correction: w = 1 with t =
    // 0.1 widens to about 1.159, and the logarithmic form 2 / (8 / 1.159 + 1.159 / 4) still gives
    // the expected 0.27807.
    const Case cases[] = {
        {1.0, 0.0, 0.24242424242424246},  // w exactly 1: logarithmic branch, 2 / (8 + 1/4)
        {1.0, 0.1, 0.2780737344456386},   // wide-strip thickness correction
        {0.159154943091895, 0.01, 0.046005000725861944},  // w exactly 1/(2 pi): narrow correction
        {3.0, 0.05, 0.6374441899905388},                  // wide strip
        {0.5, 0.02, 0.13490079494206594},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(MicrostripEquivalentRadius(c.w, c.t), c.result, 1e-15) << c.w << ", " << c.t;
}

TEST(WireSection, StoresMaterialAndCoating)
{
    Linear w;
    // No two arguments are equal, so values stored in each other's fields would be noticed.
    w.SetSectionAndMaterial(17, SectionKind::Elliptical, 3e-3, 1e-3, 2.44e-8, 2.2, 1.1, 5e-4);
    EXPECT_EQ(w.N, 17);
    EXPECT_EQ(w.Section, SectionKind::Elliptical);
    EXPECT_EQ(w.A, 3e-3);
    EXPECT_EQ(w.B, 1e-3);
    EXPECT_EQ(w.Resistivity, 2.44e-8);
    EXPECT_EQ(w.CoatingPermittivity, 2.2);
    EXPECT_EQ(w.CoatingPermeability, 1.1);
    EXPECT_EQ(w.CoatingThickness, 5e-4);
}

TEST(WireConstruction, EveryClassStartsEmptyInTheForegroundColour)
{
    SettingsGuard guard;
    // This must come before CreateWire, as a wire takes its colour when it is made.
    AppSettings.ForegroundColor = 0x00123456;
    const std::int32_t kinds[] = {WireKind::Linear,   WireKind::ArcCurve,  WireKind::Circle,
                                  WireKind::Helix,    WireKind::Quadratic, WireKind::Archspiral,
                                  WireKind::Logspiral};
    for (std::int32_t k : kinds) {
        const auto w = CreateWire(k);
        EXPECT_EQ(w->Kind, k);
        EXPECT_EQ(w->Color, 0x00123456u);
        EXPECT_EQ(w->Loads, nullptr);
        EXPECT_EQ(w->Sources, nullptr);
        EXPECT_EQ(w->Next, nullptr);
        EXPECT_TRUE(w->DefiningValues.empty());
    }
    // Kind is just a number and could be right on an object of the wrong class, so the casts check
    // the real type for two of the kinds.
    EXPECT_NE(dynamic_cast<Helix*>(CreateWire(WireKind::Helix).get()), nullptr);
    EXPECT_NE(dynamic_cast<Logspiral*>(CreateWire(WireKind::Logspiral).get()), nullptr);
    // A number without a wire class must throw; callers use the returned pointer without testing
    // it for null.
    for (std::int32_t k : {5, 8, -1})
        EXPECT_THROW(CreateWire(k), WireRecordError) << k;
}

// ---------------------------------------------------------------------------
// Loads and sources
// ---------------------------------------------------------------------------

namespace {

// R serves as a label that tells loads apart. The segment is left to SetLoad, which writes it into
// the load.
std::unique_ptr<WireLoad> MakeLoad(double r)
{
    auto l = std::make_unique<WireLoad>();
    l->R = r;
    return l;
}

// Walks the chain through plain pointers, so the wire keeps ownership of its loads.
std::vector<std::pair<int, double>> LoadOrder(const Wire& w)
{
    std::vector<std::pair<int, double>> order;
    for (const WireLoad* l = w.Loads.get(); l; l = l->Next.get())
        order.emplace_back(l->Segment, l->R);
    return order;
}

}  // namespace

TEST(WireLoads, KeyedBySegmentInFirstArrivalOrder)
{
    Linear w;
    w.SetSectionAndMaterial(10, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    // The segments arrive as 3, 1, 7 and stay in that order; the list is not sorted by segment.
    w.SetLoad(MakeLoad(1), 3);
    w.SetLoad(MakeLoad(2), 1);
    w.SetLoad(MakeLoad(3), 7);
    EXPECT_EQ(LoadOrder(w), (std::vector<std::pair<int, double>>{{3, 1}, {1, 2}, {7, 3}}));

    // Replacing keeps the list position, for the head, the middle and the tail.
    w.SetLoad(MakeLoad(20), 1);
    w.SetLoad(MakeLoad(10), 3);
    w.SetLoad(MakeLoad(30), 7);
    EXPECT_EQ(LoadOrder(w), (std::vector<std::pair<int, double>>{{3, 10}, {1, 20}, {7, 30}}));
    // Three replacements leave three loads, so a segment never holds two.
    EXPECT_EQ(w.CountLoads(), 3);
    ASSERT_NE(w.FindLoad(1), nullptr);
    EXPECT_EQ(w.FindLoad(1)->R, 20);
    EXPECT_EQ(w.FindLoad(4), nullptr);

    // The result is the number of loads removed, 0 when the segment has none.
    EXPECT_EQ(w.DeleteLoad(4), 0);
    EXPECT_EQ(w.CountLoads(), 3);
    EXPECT_EQ(w.DeleteLoad(1), 1);
    EXPECT_EQ(LoadOrder(w), (std::vector<std::pair<int, double>>{{3, 10}, {7, 30}}));
    // With the middle load gone, this removes the head while another load follows, and the next
    // call removes the only one left.
    EXPECT_EQ(w.DeleteLoad(3), 1);
    EXPECT_EQ(w.DeleteLoad(7), 1);
    EXPECT_EQ(w.Loads, nullptr);
    // A null load is ignored and creates no entry for segment 2.
    w.SetLoad(nullptr, 2);
    EXPECT_EQ(w.Loads, nullptr);
}

TEST(WireSources, SameRulesAsLoads)
{
    Linear w;
    w.SetSectionAndMaterial(10, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    // Segment 0 is an ordinary key, so it must not be taken to mean that there is no segment.
    for (int s : {5, 0, 9}) {
        auto src = std::make_unique<WireSource>();
        src->Amplitude = s;
        w.SetSource(std::move(src), static_cast<std::uint16_t>(s));
    }
    auto replacement = std::make_unique<WireSource>();
    replacement->Amplitude = 42;
    // The address is saved before the move empties the pointer. Finding the same address
    // afterwards shows that the list takes over the object itself and makes no copy.
    WireSource* raw = replacement.get();
    w.SetSource(std::move(replacement), 0);
    EXPECT_EQ(w.FindSource(0), raw);
    std::vector<double> order;
    for (const WireSource* s = w.Sources.get(); s; s = s->Next.get())
        order.push_back(s->Amplitude);
    EXPECT_EQ(order, (std::vector<double>{5, 42, 9}));
    EXPECT_EQ(w.DeleteSource(2), 0);
    EXPECT_EQ(w.DeleteSource(0), 1);
    EXPECT_EQ(w.CountSources(), 2);
    w.ClearSources();
    EXPECT_EQ(w.Sources, nullptr);
}

// Each load owns the next one, so letting the first destroy the rest would nest one destructor
// call per load. At 65535 loads that can exhaust the stack, so the chain has to be taken apart in
// a loop.
TEST(WireLoads, LongListsAreFreedWithoutDeepRecursion)
{
    Linear w;
    w.SetSectionAndMaterial(65535, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    // Build the chain directly (appending one by one walks the list each time).
    std::unique_ptr<WireLoad>* tail = &w.Loads;
    for (int s = 0; s < 65535; ++s) {
        *tail = MakeLoad(s);
        (*tail)->Segment = static_cast<std::uint16_t>(s);
        // tail points at the empty Next slot that will own the following load, which makes each
        // step constant time.
        tail = &(*tail)->Next;
    }
    EXPECT_EQ(w.CountLoads(), 65535);
    w.ClearLoads();
    EXPECT_EQ(w.Loads, nullptr);
}
