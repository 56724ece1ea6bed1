// Wires against the ground plane: which go below it (under it or through
// it) and which only end on it or lie above, and the refusal that names
// them by their place in the list.
#include "model/GroundEnds.h"
#include "model/WireList.h"
#include "test_wire_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using wiretest::Build;

constexpr double kRadius = 1e-3;
// The contact tolerance of a wire of kRadius.
constexpr double kContact = 0.05 * kRadius;

std::unique_ptr<Wire> Line(double z1, double z2, double x = 0.0)
{
    return Build<Linear>(5, [&](Linear& w) {
        w.SetSectionAndMaterial(5, SectionKind::Circular, kRadius, 0, 0, 1, 1, 0);
        w.SetByTwoPoints(x, 0, z1, x + 0.3, 0.2, z2, true);
    });
}

std::unique_ptr<Wire> Arc(double z1, double zMiddle, double z3)
{
    return Build<ArcCurve>(9, [&](ArcCurve& w) {
        w.SetSectionAndMaterial(9, SectionKind::Circular, kRadius, 0, 0, 1, 1, 0);
        w.SetByThreePoints(-1, 0, z1, 0, 0, zMiddle, 1, 0, z3, true);
    });
}

// A circle of radius `r` about (0, 0, cz) in a plane of normal n.
std::unique_ptr<Wire> Ring(double cz, double r, double nx, double ny, double nz, double x = 0.0)
{
    return Build<Circle>(12, [&](Circle& w) {
        w.SetSectionAndMaterial(12, SectionKind::Circular, kRadius, 0, 0, 1, 1, 0);
        w.SetByCenterRadiusVector(x, 0, cz, r, nx, ny, nz, 0.3, true);
    });
}

// Fixtures about a ground plane at z = 2 m: ends on it within the contact
// tolerance are on it; a point past that tolerance below it is below.
TEST(GroundEnds, WiresUnderOrThroughThePlaneAreBelowIt)
{
    const double g = 2.0;
    struct Case {
        const char* name;
        std::unique_ptr<Wire> wire;
        bool below;
    };
    Case cases[] = {
        {"line above", Line(g + 0.5, g + 1.0), false},
        {"line ending on the plane", Line(g, g + 1.0), false},
        {"line ending on the plane at its end", Line(g + 1.0, g), false},
        {"line ending just inside the contact tolerance", Line(g - 0.8 * kContact, g + 1.0), false},
        {"line ending past the contact tolerance", Line(g - 1.2 * kContact, g + 1.0), true},
        {"line 0.1 mm above", Line(g + 1e-4, g + 1.0), false},
        {"line lying in the plane", Line(g, g), false},
        {"line crossing the plane", Line(g - 1.0, g + 1.0), true},
        {"line wholly below", Line(g - 2.0, g - 1.0), true},
        {"arc dipping through the plane between ends above it", Arc(g + 0.1, g - 0.5, g + 0.1),
         true},
        {"arc rising from the plane", Arc(g, g + 1.0, g), false},
        {"vertical ring touching the plane from above", Ring(g + 1.0, 1.0, 0, 1, 0), false},
        {"tilted ring sunk into the plane", Ring(g + 0.5, 1.0, 1, 1, 1), true},
        {"horizontal ring below the plane", Ring(g - 0.5, 1.0, 0, 0, 1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WireBelowGround(*c.wire, g), c.below);
    }
}

// The refusal names the wires below by their number in the list, only where
// a ground plane is set; the substrate's plane is its ground plane under the
// slab, so a wire inside the slab is above it.
TEST(GroundEnds, RefusalNamesTheWiresBelowWhereTheGroundHasAPlane)
{
    WireList list;
    list.Append(Line(0.5, 1.0));
    list.Append(Line(-0.5, -0.2));  // inside a slab 0.6 m thick, below a plane at 0
    list.Append(Line(0.0, 1.0));
    list.Append(Line(-1.0, 1.0));
    struct Case {
        const char* name;
        int kind;
        double groundZ;
        std::string refusal;
    };
    const std::string twoAndFour =
        "Wires 2, 4 go below the ground plane at z = 0 m. The thin-wire model over a ground has "
        "no meaning for a wire under the plane, so the model is not solved: raise the wires "
        "above the ground, or let them end on it.";
    const Case cases[] = {
        {"free space", 0, 0.0, ""},
        {"perfect ground", 1, 0.0, twoAndFour},
        {"real ground", 2, 0.0, twoAndFour},
        {"perfect ground low down", 1, -3.0, ""},
        {"substrate 0.6 m thick", 3, -0.6,
         "Wire 4 goes below the ground plane at z = -0.6 m. "
         "The thin-wire model over a ground has no meaning for "
         "a wire under the plane, so the model is not solved: "
         "raise the wire above the ground, or let it end on "
         "it."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BelowGroundRefusal(list, c.kind, c.groundZ).toStdString(), c.refusal);
    }
}

// Past twenty wires the refusal counts the rest.
TEST(GroundEnds, RefusalNamesTwentyWiresAndCountsTheRest)
{
    WireList list;
    for (int k = 0; k < 23; ++k)
        list.Append(Line(-1.0, -0.5, k));
    const QString text = BelowGroundRefusal(list, 1, 0.0);
    EXPECT_TRUE(text.startsWith(QStringLiteral(
        "Wires 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 and 3 more "
        "go below the ground plane at z = 0 m.")))
        << text.toStdString();
}

// Drawn (fixed seed): models of lines and rings over a plane at a drawn
// height, every point at or above it (ends on it as often as not), are
// never refused; one wire of such a model sunk below by more than the
// contact tolerance is refused, and named alone.
TEST(GroundEnds, DrawnModelsAboveThePlaneAreKeptAndOneSunkWireIsNamed)
{
    std::mt19937_64 draw(1616);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int model = 0; model < 400; ++model) {
        const double g = 4.0 * (unit(draw) - 0.5);
        const int count = 1 + static_cast<int>(unit(draw) * 5.0);
        const int sunk = static_cast<int>(unit(draw) * count);
        const double depth = 1.2 * kContact + unit(draw) * 2.0;
        for (const bool sink : {false, true}) {
            WireList list;
            for (int k = 0; k < count; ++k) {
                // The lowest point's height over the plane: 0 about half the
                // time, and the depth below it for the sunk wire.
                double low = unit(draw) < 0.5 ? 0.0 : unit(draw);
                if (sink && k == sunk)
                    low = -depth;
                if (unit(draw) < 0.5) {
                    const double rise = unit(draw);
                    list.Append(unit(draw) < 0.5 ? Line(g + low, g + low + rise, 2.0 * k)
                                                 : Line(g + low + rise, g + low, 2.0 * k));
                } else {
                    const double nx = unit(draw) - 0.5, ny = unit(draw) - 0.5,
                                 nz = unit(draw) - 0.5;
                    const double r = 0.1 + unit(draw);
                    const double norm = std::sqrt(nx * nx + ny * ny + nz * nz);
                    // The ring's lowest point lies r sin(tilt) below its centre.
                    const double drop = r * std::sqrt(1.0 - (nz / norm) * (nz / norm));
                    list.Append(Ring(g + low + drop, r, nx, ny, nz, 3.0 * k));
                }
            }
            SCOPED_TRACE(testing::Message() << "model " << model << " sunk " << sink);
            const std::vector<std::size_t> below = WiresBelowGround(list, g);
            if (sink) {
                EXPECT_EQ(below, std::vector<std::size_t>{static_cast<std::size_t>(sunk + 1)});
            } else {
                EXPECT_TRUE(below.empty());
                EXPECT_TRUE(BelowGroundRefusal(list, 1, g).isEmpty());
            }
        }
    }
}

}  // namespace

namespace {

// A straight wire of 10 segments from (x, 0, z1) to (x + run, 0, z2).
std::unique_ptr<Wire> Sloped(double z1, double z2, double run, double x = 0.0)
{
    return Build<Linear>(10, [&](Linear& w) {
        w.SetSectionAndMaterial(10, SectionKind::Circular, kRadius, 0, 0, 1, 1, 0);
        w.SetByTwoPoints(x, 0, z1, x + run, 0, z2, true);
    });
}

// A helix of 40 segments, 0.2 m in radius, its axis along x at height z.
std::unique_ptr<Wire> LyingHelix(double z)
{
    return Build<Helix>(40, [&](Helix& w) {
        w.SetSectionAndMaterial(40, SectionKind::Circular, kRadius, 0, 0, 1, 1, 0);
        w.SetByStartRadiusPitchTurnsVector(0, 0, z, 0.2, 0.5, 4, 1, 0, 0, 0, true);
    });
}

// Wires with a horizontal current within `reach` (2 m here) of the plane at
// z = 1 m are named: a segment more horizontal than vertical whose lower end
// lies under the reach; a vertical wire, a steep one, or a level one above
// the reach is not.
TEST(GroundEnds, WiresLevelNearTheGroundAreNamed)
{
    const double g = 1.0, reach = 2.0;
    struct Case {
        const char* name;
        std::function<std::unique_ptr<Wire>()> make;
        bool named;
    };
    const Case cases[] = {
        {"level wire low down", [&] { return Sloped(g + 0.5, g + 0.5, 10.0); }, true},
        {"level wire on the plane", [&] { return Sloped(g, g, 10.0); }, true},
        {"level wire just under the reach", [&] { return Sloped(g + 1.999, g + 1.999, 10.0); },
         true},
        {"level wire at the reach", [&] { return Sloped(g + 2.0, g + 2.0, 10.0); }, false},
        {"level wire high up", [&] { return Sloped(g + 3.0, g + 3.0, 10.0); }, false},
        {"vertical wire from the plane", [&] { return Sloped(g, g + 10.0, 0.0); }, false},
        {"wire rising at 60 degrees", [&] { return Sloped(g, g + 10.0 * std::sqrt(3.0), 10.0); },
         false},
        {"wire rising at 30 degrees", [&] { return Sloped(g, g + 10.0 / std::sqrt(3.0), 10.0); },
         true},
        {"wire at 11 degrees reaching down under the reach only",
         [&] { return Sloped(g + 2.5, g + 1.9, 3.0); }, true},
        {"wire at 32 degrees above the reach", [&] { return Sloped(g + 2.1, g + 4.0, 3.0); },
         false},
        {"helix lying low", [&] { return LyingHelix(g + 0.5); }, true},
        {"helix lying high", [&] { return LyingHelix(g + 4.0); }, false},
        {"vertical ring standing on the plane", [&] { return Ring(g + 1.0, 1.0, 0, 1, 0); }, true},
        {"level ring high up", [&] { return Ring(g + 5.0, 1.0, 0, 0, 1); }, false},
    };
    WireList list;
    std::vector<std::size_t> expected;
    std::size_t number = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WireList alone;
        alone.Append(c.make());
        EXPECT_EQ(WiresLevelNearGround(alone, g, reach).size(), c.named ? 1u : 0u);
        // The same wires in one list are named by their numbers.
        list.Append(c.make());
        if (c.named)
            expected.push_back(number);
        ++number;
    }
    EXPECT_EQ(WiresLevelNearGround(list, g, reach), expected);
    EXPECT_TRUE(WiresLevelNearGround(WireList(), g, reach).empty());
}

// The numbers as a clause: one wire, several, and past twenty counted.
TEST(GroundEnds, WireNumbersReadAsAClause)
{
    EXPECT_EQ(WireNumbersText({3}).toStdString(), "Wire 3");
    EXPECT_EQ(WireNumbersText({1, 2, 5}).toStdString(), "Wires 1, 2, 5");
    std::vector<std::size_t> many(23);
    for (std::size_t k = 0; k < many.size(); ++k)
        many[k] = k + 1;
    EXPECT_EQ(WireNumbersText(many).toStdString(),
              "Wires 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 and 3 "
              "more");
}

}  // namespace
