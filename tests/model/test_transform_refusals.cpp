// Move, rotate, scale and copy refuse a result the wire file could not hold
// again (coordinates or direction no longer finite): they throw before the
// wire changes.
#include "model/Connections.h"
#include "model/Linear.h"
#include "model/ModelContainers.h"
#include "model/WireList.h"
#include "model/WireTransforms.h"
#include "model/test_wire_support.h"
#include "platform/BinaryIO.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>
#include <sstream>
#include <string>

using namespace wiretest;

namespace {

// The wire's record as the wire file writes it.
std::string RecordOf(const Wire& w)
{
    std::ostringstream out;
    platform::BinaryWriter writer(out);
    w.WriteRecord(writer);
    return out.str();
}

// A transform repeated until its result would leave the double range.
struct Overflow {
    const char* name;
    std::function<void()> step;
};

const Overflow kOverflows[] = {
    {"ShiftsOf1e308", [] { MoveCurrentWire(1e308, 0.0, 0.0); }},
    {"ShiftsDownOf1e308", [] { MoveCurrentWire(0.0, 0.0, -1e308); }},
    {"ShiftAndEighthTurn",
     [] {
         MoveCurrentWire(0.6e308, 0.6e308, 0.0);
         RotateCurrentWire(std::numbers::pi / 4.0, 0.0, 0.0, 0.0, 0.0, 0.0);
     }},
    {"ScalingsBy1e200", [] { ScaleCurrentWire(ScaleMode::SingleFactor, 1e200, 1, 1, 1, 1, 1); }},
};

// Each step is taken until one throws: that one must leave the wire exactly
// as the step before it left it, and usable.
TEST(WireTransformRefusals, EveryClassAndModeIsLeftAsItWas)
{
    SettingsGuard guard;
    for (const WireCase& c : OrdinaryWires()) {
        for (const Overflow& o : kOverflows) {
            SCOPED_TRACE(std::string(c.name) + " " + o.name);
            auto w = c.make();
            CurrentWire = w.get();
            bool refused = false;
            for (int k = 0; k < 8 && !refused; ++k) {
                const std::string before = RecordOf(*w);
                const double radius = w->EquivalentRadius;
                try {
                    o.step();
                } catch (const WireGeometryError&) {
                    refused = true;
                    EXPECT_EQ(RecordOf(*w), before);
                    EXPECT_EQ(w->EquivalentRadius, radius);
                }
                EXPECT_TRUE(w->GeometryUsable());
            }
            EXPECT_TRUE(refused);
            EXPECT_EQ(CurrentWire, w.get());
            CurrentWire = nullptr;
        }
    }
}

// The straight-line modes of Scale: the length and the per-axis factors.
TEST(WireTransformRefusals, LineScaleModesAreLeftAsTheyWere)
{
    SettingsGuard guard;
    struct Case {
        const char* name;
        std::uint8_t mode;
        double factor, fx, fy, fz;
    };
    const Case cases[] = {
        {"LengthTimes1e308", ScaleMode::LineLength, 1e308, 1, 1, 1},
        {"LengthTimesMinus1e308", ScaleMode::LineLength, -1e308, 1, 1, 1},
        {"XTimes1e308", ScaleMode::PerAxis, 1, 1e308, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Linear w;
        w.SetSectionAndMaterial(5, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
        w.SetByTwoPoints(-1e300, 0, 0, 1e300, 0, 1, true);
        CurrentWire = &w;
        const std::string before = RecordOf(w);
        EXPECT_THROW(ScaleCurrentWire(c.mode, c.factor, 0, 0, c.fx, c.fy, c.fz), WireGeometryError);
        EXPECT_EQ(RecordOf(w), before);
        CurrentWire = nullptr;
    }
}

TEST(WireTransformRefusals, CopyPastTheRangeAppendsNothing)
{
    SettingsGuard guard;
    for (const WireCase& c : OrdinaryWires()) {
        SCOPED_TRACE(c.name);
        ConnectList connections;
        WireList list;
        list.SetConnectList(&connections);
        auto w = c.make();
        CurrentWire = w.get();
        // Far out along x, where one more shift of 1e308 leaves the range
        // (a class whose own arithmetic cannot go there is refused already).
        try {
            MoveCurrentWire(1e308, 0, 0);
        } catch (const WireGeometryError&) {
            CurrentWire = nullptr;
            continue;
        }
        Wire* original = w.get();
        list.Append(std::move(w));
        const std::string before = RecordOf(*original);
        EXPECT_THROW(CopyCurrentWire(list, 1e308, 0, 0), WireGeometryError);
        EXPECT_THROW(CopyOfCurrentWire(1e308, 0, 0), WireGeometryError);
        EXPECT_EQ(list.WireCount(), 1u);
        EXPECT_EQ(connections.Count(), 0);
        EXPECT_EQ(RecordOf(*original), before);
        // A copy that stays in the range is made as before.
        EXPECT_NO_THROW(CopyCurrentWire(list, -1e308, 0, 0));
        EXPECT_EQ(list.WireCount(), 2u);
        CurrentWire = nullptr;
    }
}

}  // namespace
