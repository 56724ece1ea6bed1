// The wire list: junctions made on appending and by rebuilding, deletion,
// the previous wire, ground contacts, picking, drawing all wires, and the
// model containers.
#include "model/test_wire_support.h"

#include "model/Connections.h"
#include "model/GroundEnds.h"
#include "model/ModelContainers.h"
#include "model/SceneObjects.h"
#include "model/TransLine.h"
#include "model/WireList.h"
#include "platform/Canvas.h"
#include "support/AllocationWatch.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <new>
#include <optional>
#include <random>
#include <stdexcept>
#include <vector>

using namespace wiretest;

namespace {

using P3 = Wire::Point3;

std::unique_ptr<Wire> Line(const P3& a, const P3& b, std::uint16_t n = 3, double radius = 1e-3)
{
    auto w = std::make_unique<Linear>();
    w->SetSectionAndMaterial(n, SectionKind::Circular, radius, 0, 0, 1, 1, 0);
    w->SetByTwoPoints(a[0], a[1], a[2], b[0], b[1], b[2], true);
    return w;
}

// A circle in the x-y plane about `centre` starting at centre + (radius, 0, 0).
std::unique_ptr<Wire> Ring(const P3& centre, double radius, std::uint16_t n = 8,
                           double wireRadius = 1e-3)
{
    auto w = std::make_unique<Circle>();
    w->SetSectionAndMaterial(n, SectionKind::Circular, wireRadius, 0, 0, 1, 1, 0);
    w->SetByCenterRadiusAngles(centre[0], centre[1], centre[2], radius, 0, 0, 0, true);
    return w;
}

// A junction as (position of wire a, position of wire b, end of a, end of b).
using JunctionRow = std::array<int, 4>;

int PositionOf(const WireList& list, const Wire* w)
{
    int i = 0;
    for (const Wire* x = list.Head(); x; x = x->Next, ++i)
        if (x == w)
            return i;
    return -1;
}

std::vector<JunctionRow> Describe(const WireList& list, const ConnectList& connections)
{
    std::vector<JunctionRow> rows;
    for (const Connection* c = connections.Head(); c; c = c->Next)
        rows.push_back({PositionOf(list, c->WireA), PositionOf(list, c->WireB), c->EndA, c->EndB});
    return rows;
}

class WireListTest : public ::testing::Test {
protected:
    WireListTest() { list.SetConnectList(&connections); }

    Wire* Add(std::unique_ptr<Wire> w)
    {
        Wire* raw = w.get();
        list.Append(std::move(w));
        return raw;
    }

    SettingsGuard guard;
    ConnectList connections;
    WireList list;
};

// ---------------------------------------------------------------------------
// Coincidence and junctions on appending
// ---------------------------------------------------------------------------

TEST(PointsCoincideTest, StrictlyWithinFivePercentOfTheRadiusSum)
{
    const double r1 = 1e-3, r2 = 3e-3;
    const double sum = r1 + r2;
    struct Case {
        double distance;
        bool coincide;
    };
    for (const Case& c : {Case{0.0, true}, Case{0.04 * sum, true}, Case{0.05 * sum, false},
                          Case{0.06 * sum, false}}) {
        EXPECT_EQ(PointsCoincide({0, 0, 0}, r1, {c.distance, 0, 0}, r2), c.coincide) << c.distance;
        EXPECT_EQ(PointsCoincide({0, -c.distance, 0}, r2, {0, 0, 0}, r1), c.coincide) << c.distance;
    }
}

TEST_F(WireListTest, AppendLinksAtTheTailAndCountsSegments)
{
    EXPECT_EQ(list.Append(Line({0, 0, 0}, {1, 0, 0}, 5)), 5);
    EXPECT_EQ(list.Append(Line({0, 1, 0}, {1, 1, 0}, 7)), 7);
    EXPECT_EQ(list.Total(), 12);
    EXPECT_EQ(list.WireCount(), 2u);
    EXPECT_EQ(list.Head()->N, 5);
    EXPECT_EQ(list.Head()->Next->N, 7);
    EXPECT_EQ(list.Head()->Next->Next, nullptr);
    EXPECT_EQ(connections.Count(), 0);
}

TEST_F(WireListTest, EndsJoinWithinTheToleranceOnly)
{
    // Radii 1 mm and 3 mm: the tolerance is 0.05 * 4 mm.
    const double r1 = 1e-3, r2 = 3e-3;
    struct Case {
        double factor;
        std::size_t junctions;
    };
    for (const Case& c : {Case{0.04, 1}, Case{0.05, 0}}) {
        WireList model;
        ConnectList junctions;
        model.SetConnectList(&junctions);
        model.Append(Line({0, 0, 0}, {-1, 0, 0}, 3, r1));
        model.Append(Line({c.factor * (r1 + r2), 0, 0}, {0, 1, 0}, 3, r2));
        EXPECT_EQ(junctions.Count(), c.junctions) << c.factor;
        if (c.junctions == 1) {
            EXPECT_EQ(Describe(model, junctions), (std::vector<JunctionRow>{{1, 0, 0, 0}}));
        }
    }
}

TEST_F(WireListTest, StartStartWinsOverAnEarlierCrossedPair)
{
    // Wire 0 ends at A, wire 1 starts at A (joined start-end to wire 0).
    // Wire 2 starts at A: it joins wire 1 start to start, not wire 0.
    Add(Line({-1, 0, 0}, {0, 0, 0}));
    Add(Line({0, 0, 0}, {0, 1, 0}));
    Add(Line({0, 0, 0}, {0, 0, 1}));
    EXPECT_EQ(Describe(list, connections), (std::vector<JunctionRow>{{1, 0, 0, 1}, {2, 1, 0, 0}}));
}

TEST_F(WireListTest, ThreeStartsAtOnePointJoinTheFirstWire)
{
    Add(Line({0, 0, 0}, {1, 0, 0}));
    Add(Line({0, 0, 0}, {0, 1, 0}));
    Add(Line({0, 0, 0}, {0, 0, 1}));
    EXPECT_EQ(Describe(list, connections), (std::vector<JunctionRow>{{1, 0, 0, 0}, {2, 0, 0, 0}}));
}

TEST_F(WireListTest, BothEndsMayJoinTheSameWireInStepOrder)
{
    // Wire 1 runs back along wire 0: end-end and start-start fail, then
    // start-end (its start on wire 0's end) comes before end-start.
    Add(Line({0, 0, 0}, {1, 0, 0}));
    Add(Line({1, 0, 0}, {0, 0, 0}));
    EXPECT_EQ(Describe(list, connections), (std::vector<JunctionRow>{{1, 0, 0, 1}, {1, 0, 1, 0}}));

    // An end-end junction is made before a start-end one.
    Add(Line({5, 0, 0}, {6, 0, 0}));
    Add(Line({6, 0, 0}, {1, 0, 0}));
    EXPECT_EQ(Describe(list, connections),
              (std::vector<JunctionRow>{{1, 0, 0, 1}, {1, 0, 1, 0}, {3, 0, 1, 1}, {3, 2, 0, 1}}));
}

TEST_F(WireListTest, CircleTakesPartOnlyWithItsStart)
{
    // The circle starts at (1, 0, 0) and passes through (-1, 0, 0).
    Add(Ring({0, 0, 0}, 1));
    // A line starting where the circle passes (not its start): no junction.
    Add(Line({-1, 0, 0}, {-2, 0, 0}));
    EXPECT_EQ(connections.Count(), 0);
    // A line ending on the circle's start joins it end to end; the circle's
    // end field is 0 (its end is its start).
    Add(Line({3, 0, 0}, {1, 0, 0}));
    EXPECT_EQ(Describe(list, connections), (std::vector<JunctionRow>{{2, 0, 1, 0}}));
    // A circle appended later joins with its start only: its start lies on
    // the end of wire 1; nothing else is looked at.
    Add(Ring({-3, 0, 0}, 1));
    EXPECT_EQ(Describe(list, connections), (std::vector<JunctionRow>{{2, 0, 1, 0}, {3, 1, 0, 1}}));
}

TEST_F(WireListTest, ShortWireGetsEndFieldZeroAtBothEnds)
{
    const double r = 1e-3;
    Add(Line({0, 0, 0}, {1, 0, 0}, 3, r));
    // Shorter than 0.1 r: both of its ends coincide with its start.
    Add(Line({1, 0, 0}, {1 + 0.01 * r, 0, 0}, 1, r));
    EXPECT_EQ(Describe(list, connections), (std::vector<JunctionRow>{{1, 0, 0, 1}, {1, 0, 0, 1}}));
}

TEST_F(WireListTest, WithoutAJunctionListAppendMakesNone)
{
    WireList bare;
    bare.Append(Line({0, 0, 0}, {1, 0, 0}));
    bare.Append(Line({0, 0, 0}, {0, 1, 0}));
    EXPECT_EQ(bare.Total(), 6);
    EXPECT_EQ(bare.Connections(), nullptr);
}

TEST_F(WireListTest, AppendRefusesMoreSegmentsThanTheTotalCanCount)
{
    Add(Line({0, 0, 0}, {1, 0, 0}, 40000));
    EXPECT_THROW(list.Append(Line({1, 0, 0}, {2, 0, 0}, 30000)), std::length_error);
    EXPECT_EQ(list.Total(), 40000);
    EXPECT_EQ(list.WireCount(), 1u);
    EXPECT_EQ(connections.Count(), 0);
    EXPECT_EQ(list.Append(Line({1, 0, 0}, {2, 0, 0}, 25535)), 25535);
    EXPECT_EQ(list.Total(), 65535);
}

TEST_F(WireListTest, ExchangeSegmentCountKeepsTheTotalWithinSixteenBits)
{
    Add(Line({0, 0, 0}, {1, 0, 0}, 40000));
    Add(Line({5, 0, 0}, {6, 0, 0}, 100));
    list.ExchangeSegmentCount(100, 25535);
    EXPECT_EQ(list.Total(), 65535);
    EXPECT_THROW(list.ExchangeSegmentCount(25535, 25536), std::length_error);
    EXPECT_EQ(list.Total(), 65535);
    list.ExchangeSegmentCount(40000, 1);
    EXPECT_EQ(list.Total(), 25536);
    // A count the total does not hold.
    EXPECT_THROW(list.ExchangeSegmentCount(30000, 0), std::length_error);
    EXPECT_EQ(list.Total(), 25536);
}

// ---------------------------------------------------------------------------
// Rebuilding and deleting
// ---------------------------------------------------------------------------

// A model with junctions of every kind: start-start, end-end, crossed pairs,
// a circle and a wire touching two others.
std::vector<std::unique_ptr<Wire>> SampleModel()
{
    std::vector<std::unique_ptr<Wire>> w;
    w.push_back(Line({0, 0, 0}, {1, 0, 0}));
    w.push_back(Line({0, 0, 0}, {0, 1, 0}));
    w.push_back(Line({1, 0, 0}, {1, 1, 0}));
    w.push_back(Line({0, 1, 0}, {1, 1, 0}));
    w.push_back(Ring({0, 1, 0}, 1));  // starts at (1, 1, 0)
    w.push_back(Line({0, 0, 0}, {0, 0, 1}));
    w.push_back(Line({2, 2, 2}, {0, 0, 1}));
    return w;
}

TEST_F(WireListTest, RebuildGivesTheJunctionsOfAppending)
{
    for (auto& w : SampleModel())
        Add(std::move(w));
    const std::vector<JunctionRow> appended = Describe(list, connections);
    ASSERT_GE(appended.size(), 7u);

    connections.Clear();
    EXPECT_EQ(connections.Count(), 0);
    connections.Rebuild(list);
    EXPECT_EQ(Describe(list, connections), appended);
    EXPECT_EQ(connections.Count(), appended.size());
}

// Appending through a batch (the ends kept in a spatial index) makes the
// junctions of appending one by one, whatever the radii and the scale of the
// coordinates; Last follows the tail.
TEST_F(WireListTest, BatchJoinsAsAppendDoes)
{
    struct Case {
        const char* name;
        double scale;   // of every coordinate
        double radius;  // of the later wires; the first ones keep 1e-3
    };
    const Case cases[] = {
        {"metres", 1.0, 1e-3},
        {"thick later wires", 1.0, 0.2},
        {"far from the origin", 1e9, 1e-3},
        {"tiny", 1e-6, 1e-9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto model = [&c] {
            std::vector<std::unique_ptr<Wire>> wires = SampleModel();
            const double k = c.scale;
            wires.push_back(Line({k * 5, 0, 0}, {k * 6, 0, 0}, 3, 1e-3));
            for (int i = 0; i < 6; ++i)  // a fan of thick wires from one point
                wires.push_back(Line({k * 6, 0, 0}, {k * 6, k * (1 + i), 0}, 2, c.radius));
            wires.push_back(
                Line({k * 6, k * 2, 0}, {k * 6 + 1e-4 * c.radius, k * 2, 0}, 1, c.radius));
            wires.push_back(Ring({k * 6, k * 3, 0}, k, 8, c.radius));
            return wires;
        };
        ConnectList one, batched;
        WireList a, b;
        a.SetConnectList(&one);
        b.SetConnectList(&batched);
        for (auto& w : model())
            a.Append(std::move(w));
        {
            WireList::Batch batch(b);
            for (auto& w : model()) {
                Wire* raw = w.get();
                batch.Append(std::move(w));
                EXPECT_EQ(b.Last(), raw);
            }
        }
        const std::vector<JunctionRow> expected = Describe(a, one);
        ASSERT_GE(expected.size(), 10u);
        EXPECT_EQ(Describe(b, batched), expected);
        EXPECT_EQ(b.Total(), a.Total());
    }
}

// A line that counts its destructions.
struct CountedLine : Linear {
    explicit CountedLine(int& destroyed) : destroyed_(destroyed) {}
    ~CountedLine() override { ++destroyed_; }
    int& destroyed_;
};

// An append refused for want of memory at any of its allocations (the
// junctions of a wire whose ends both meet earlier wires, through Append and
// through a batch) loses nothing: the wire handed over is freed, and the
// list and its junctions are as they were, or (the batch's index refused
// after the list took it) the list holds it; once memory is there the same
// append takes the wire with its two junctions.
TEST_F(WireListTest, AnAppendRefusedForWantOfMemoryFreesTheWireAndChangesNothing)
{
    for (const bool batched : {false, true}) {
        SCOPED_TRACE(batched ? "batch" : "append");
        bool appended = false;
        for (long failAt = 1; !appended; ++failAt) {
            SCOPED_TRACE(failAt);
            ConnectList junctions;
            WireList model;
            model.SetConnectList(&junctions);
            model.Append(Line({0, 0, 0}, {1, 0, 0}));
            model.Append(Line({2, 0, 0}, {3, 0, 0}));
            int destroyed = 0;
            auto wire = std::make_unique<CountedLine>(destroyed);
            wire->SetSectionAndMaterial(3, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
            wire->SetByTwoPoints(1, 0, 0, 2, 0, 0, true);
            const Wire* raw = wire.get();
            std::optional<WireList::Batch> batch;
            if (batched)
                batch.emplace(model);
            bool refused = false;
            {
                const testsupport::AllocationFault fault(failAt);
                try {
                    if (batched)
                        batch->Append(std::move(wire));
                    else
                        model.Append(std::move(wire));
                } catch (const std::bad_alloc&) {
                    refused = true;
                }
                ASSERT_EQ(fault.Fired(), refused) << "operator new is not watched";
            }
            batch.reset();
            if (refused && batched && model.Last() == raw) {
                // Refused by the batch's own index once the list had taken
                // the wire: the list keeps it (the batch is not used again).
                EXPECT_EQ(destroyed, 0);
                EXPECT_EQ(model.WireCount(), 3u);
            } else if (refused) {
                EXPECT_EQ(destroyed, 1) << "the refused wire is freed";
                EXPECT_EQ(model.WireCount(), 2u);
                EXPECT_EQ(model.Total(), 6);
                EXPECT_EQ(junctions.Count(), 0);
            } else {
                appended = true;
                EXPECT_EQ(destroyed, 0);
                EXPECT_EQ(model.Last(), raw);
                EXPECT_EQ(Describe(model, junctions),
                          (std::vector<JunctionRow>{{2, 0, 0, 1}, {2, 1, 1, 0}}));
            }
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

// A run of appends is taken back by removing the wires after the last one
// kept and truncating the junctions to their count then: the list and its
// junctions are as before the run, and appending goes on from there.
TEST_F(WireListTest, RemoveAfterAndTruncateTakeBackARunOfAppends)
{
    std::vector<Wire*> raw;
    for (auto& w : SampleModel())
        raw.push_back(Add(std::move(w)));
    ASSERT_GE(raw.size(), 4u);
    for (std::size_t kept : {std::size_t{0}, std::size_t{2}, raw.size()}) {
        SCOPED_TRACE(kept);
        ConnectList junctions;
        WireList model;
        model.SetConnectList(&junctions);
        std::uint16_t total = 0;
        std::vector<std::unique_ptr<Wire>> wires = SampleModel();
        for (std::size_t i = 0; i < kept; ++i) {
            total = static_cast<std::uint16_t>(total + wires[i]->N);
            model.Append(std::move(wires[i]));
        }
        const std::vector<JunctionRow> before = Describe(model, junctions);
        Wire* const last = model.Last();
        const std::uint16_t count = junctions.Count();
        for (std::size_t i = kept; i < wires.size(); ++i)
            model.Append(std::move(wires[i]));
        CurrentWire = model.Last();

        model.RemoveAfter(last);
        junctions.Truncate(count);
        EXPECT_EQ(model.WireCount(), kept);
        EXPECT_EQ(model.Total(), total);
        EXPECT_EQ(model.Last(), last);
        EXPECT_EQ(Describe(model, junctions), before);
        EXPECT_EQ(CurrentWire, kept == raw.size() ? last : nullptr);

        // Appending again gives the junctions of the whole model.
        std::vector<std::unique_ptr<Wire>> again = SampleModel();
        for (std::size_t i = kept; i < again.size(); ++i)
            model.Append(std::move(again[i]));
        EXPECT_EQ(Describe(model, junctions), Describe(list, connections));
        CurrentWire = nullptr;
    }
}

TEST_F(WireListTest, DeletingAWireRebuildsAsIfTheOthersWereAppendedAnew)
{
    for (std::size_t removed = 0; removed < 7; ++removed) {
        WireList model;
        ConnectList junctions;
        model.SetConnectList(&junctions);
        std::vector<Wire*> raw;
        for (auto& w : SampleModel()) {
            raw.push_back(w.get());
            model.Append(std::move(w));
        }
        raw[removed]->SetLoad(std::make_unique<WireLoad>(), 0);
        CurrentWire = raw[removed];
        model.DeleteCurrentWire(junctions);
        EXPECT_EQ(CurrentWire, nullptr);
        EXPECT_EQ(model.WireCount(), 6u);

        WireList fresh;
        ConnectList freshJunctions;
        fresh.SetConnectList(&freshJunctions);
        auto wires = SampleModel();
        std::uint16_t total = 0;
        for (std::size_t i = 0; i < wires.size(); ++i) {
            if (i == removed)
                continue;
            total = static_cast<std::uint16_t>(total + wires[i]->N);
            fresh.Append(std::move(wires[i]));
        }
        EXPECT_EQ(model.Total(), total) << removed;
        EXPECT_EQ(Describe(model, junctions), Describe(fresh, freshJunctions)) << removed;
    }
}

TEST_F(WireListTest, RebuildOfOneWireOrNoneMakesNothing)
{
    connections.Rebuild(list);
    EXPECT_EQ(connections.Count(), 0);
    // A circle's start coincides with its own end, but a list of one wire
    // has no junctions.
    Add(Ring({0, 0, 0}, 1));
    connections.Rebuild(list);
    EXPECT_EQ(connections.Count(), 0);
}

TEST_F(WireListTest, DeleteWithoutACurrentWireInTheListChangesNothing)
{
    Add(Line({0, 0, 0}, {1, 0, 0}));
    Add(Line({1, 0, 0}, {2, 0, 0}));
    ASSERT_EQ(connections.Count(), 1);

    CurrentWire = nullptr;
    list.DeleteCurrentWire(connections);
    auto stranger = Line({0, 0, 0}, {1, 0, 0});
    CurrentWire = stranger.get();
    list.DeleteCurrentWire(connections);
    EXPECT_EQ(CurrentWire, stranger.get());
    EXPECT_EQ(list.WireCount(), 2u);
    EXPECT_EQ(list.Total(), 6);
    EXPECT_EQ(connections.Count(), 1);
    CurrentWire = nullptr;
}

TEST_F(WireListTest, DeletingTheFirstWireMovesTheHead)
{
    Wire* first = Add(Line({0, 0, 0}, {1, 0, 0}, 4));
    Wire* second = Add(Line({1, 0, 0}, {2, 0, 0}, 5));
    CurrentWire = first;
    list.DeleteCurrentWire(connections);
    EXPECT_EQ(list.Head(), second);
    EXPECT_EQ(list.Total(), 5);
    EXPECT_EQ(connections.Count(), 0);
}

TEST_F(WireListTest, ClearEmptiesTheListAndTheSelection)
{
    Add(Line({0, 0, 0}, {1, 0, 0}));
    CurrentWire = Add(Line({1, 0, 0}, {2, 0, 0}));
    list.Clear();
    EXPECT_EQ(list.Head(), nullptr);
    EXPECT_EQ(list.Total(), 0);
    EXPECT_EQ(CurrentWire, nullptr);
    // The junctions are left to their owner.
    EXPECT_EQ(connections.Count(), 1);
    connections.Clear();
}

// ---------------------------------------------------------------------------
// Previous wire
// ---------------------------------------------------------------------------

TEST_F(WireListTest, PreviousWireWrapsFromTheFirstToTheLast)
{
    EXPECT_EQ(list.PreviousWire(nullptr), nullptr);
    Wire* a = Add(Line({0, 0, 0}, {1, 0, 0}));
    EXPECT_EQ(list.PreviousWire(a), a);
    Wire* b = Add(Line({5, 0, 0}, {6, 0, 0}));
    Wire* c = Add(Line({8, 0, 0}, {9, 0, 0}));
    EXPECT_EQ(list.PreviousWire(a), c);
    EXPECT_EQ(list.PreviousWire(b), a);
    EXPECT_EQ(list.PreviousWire(c), b);
    EXPECT_EQ(list.PreviousWire(nullptr), nullptr);
    auto stranger = Line({0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(list.PreviousWire(stranger.get()), nullptr);
}

// ---------------------------------------------------------------------------
// Ground contacts
// ---------------------------------------------------------------------------

TEST_F(WireListTest, GroundContactsOnlyCloserThanFivePercentOfTheRadius)
{
    AppSettings.GroundZ = 0.0;
    const double r = 2e-3;
    Wire* near = Add(Line({0, 0, 0.04 * r}, {0, 0, 1}, 3, r));
    Add(Line({1, 0, 0.05 * r}, {1, 0, 1}, 3, r));
    GNDConnectList contacts;
    list.BuildGroundConnections(contacts);
    ASSERT_EQ(contacts.Count(), 1);
    EXPECT_EQ(contacts.Head()->GroundedWire, near);
    EXPECT_EQ(contacts.Head()->End, 0);
}

TEST_F(WireListTest, GroundContactsAtTheGroundHeight)
{
    AppSettings.GroundZ = -0.5;
    const double r = 2e-3;
    Wire* flat = Add(Line({0, 0, -0.5}, {1, 0, -0.5}, 3, r));
    Wire* rising = Add(Line({0, 1, -0.5 + 0.04 * r}, {0, 1, 1}, 3, r));
    Add(Line({0, 2, -0.5 + 0.06 * r}, {0, 2, 1}, 3, r));
    Wire* falling = Add(Line({0, 3, 1}, {0, 3, -0.5 - 0.04 * r}, 3, r));
    Wire* ring = Add(Ring({5, 5, -0.5}, 1, 8, r));

    GNDConnectList contacts;
    list.BuildGroundConnections(contacts);
    std::vector<std::pair<Wire*, int>> got;
    for (const GNDConnection* g = contacts.Head(); g; g = g->Next)
        got.emplace_back(g->GroundedWire, g->End);
    EXPECT_EQ(got, (std::vector<std::pair<Wire*, int>>{
                       {flat, 0}, {flat, 1}, {rising, 0}, {falling, 1}, {ring, 0}}));
    EXPECT_EQ(contacts.Count(), 5);

    // It appends to what the list holds.
    list.BuildGroundConnections(contacts);
    EXPECT_EQ(contacts.Count(), 10);
    contacts.Clear();
    EXPECT_EQ(contacts.Count(), 0);
    EXPECT_EQ(contacts.Head(), nullptr);
}

// The question the NEC import asks of a deck's wires (is a wire end on the
// ground?) gets the answer the ground contacts give, on seeded models of
// lines and tilted rings whose ends lie within a few tolerances of grounds
// at random heights.
TEST_F(WireListTest, WireEndOnGroundWhereTheContactsFindOne)
{
    std::mt19937_64 engine(20261216);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto near = [&](double groundZ, double r) {
        // Within 0.08 of the radius of the ground (the tolerance is 0.05),
        // or well away from it.
        return unit(engine) < 0.7 ? groundZ + (unit(engine) - 0.5) * 0.16 * r
                                  : groundZ + (unit(engine) - 0.5) * 4.0;
    };
    int touching = 0;
    for (int model = 0; model < 600; ++model) {
        list.Clear();
        const double groundZ = (unit(engine) - 0.5) * 4.0;
        AppSettings.GroundZ = groundZ;
        const int wires = 1 + static_cast<int>(unit(engine) * 3.0);
        for (int k = 0; k < wires; ++k) {
            const double r = 1e-3 * (1.0 + 9.0 * unit(engine));
            const double x = 3.0 * k;
            if (unit(engine) < 0.3) {
                auto ring = std::make_unique<Circle>();
                ring->SetSectionAndMaterial(8, SectionKind::Circular, r, 0, 0, 1, 1, 0);
                const double tilt = unit(engine) < 0.5 ? 0.0 : unit(engine);
                ring->SetByCenterRadiusAngles(x, 0, near(groundZ, r), 1.0, tilt, 0, 0, true);
                Add(std::move(ring));
            } else {
                Add(Line({x, 0, near(groundZ, r)}, {x, 1, near(groundZ, r)}, 3, r));
            }
        }
        GNDConnectList contacts;
        list.BuildGroundConnections(contacts);
        touching += contacts.Count() > 0 ? 1 : 0;
        ASSERT_EQ(HasWireEndOnGround(list, groundZ), contacts.Count() > 0) << "model " << model;
    }
    // Both answers were asked for.
    EXPECT_GT(touching, 100);
    EXPECT_LT(touching, 500);
}

// ---------------------------------------------------------------------------
// Picking and drawing
// ---------------------------------------------------------------------------

// The plan view over free space, without segment marks.
void PlanView()
{
    SetPlanView();
    AppSettings.EnvironmentKind = 0;
    AppSettings.ShowSegments = 0;
}

TEST_F(WireListTest, PickWireTakesTheFirstWireThatAccepts)
{
    PlanView();
    auto other = Line({0, 0, 0}, {1, 0, 0});
    Wire* sentinel = other.get();
    CurrentWire = sentinel;
    EXPECT_EQ(list.PickWire(200, 200), 0);
    EXPECT_EQ(CurrentWire, sentinel);

    Add(Line({-0.5, 0.5, 0}, {0.5, 0.5, 0}));            // pixels y = 100
    Wire* lower = Add(Line({-0.5, 0, 0}, {0.5, 0, 0}));  // y = 200
    Add(Line({-0.5, 0.02, 0}, {0.5, 0.02, 0}));          // y = 196, also within 10 pixels
    EXPECT_EQ(list.PickWire(250, 205), 1);
    EXPECT_EQ(CurrentWire, lower);

    CurrentWire = sentinel;
    EXPECT_EQ(list.PickWire(250, 150), 0);
    EXPECT_EQ(CurrentWire, sentinel);
    CurrentWire = nullptr;
}

TEST_F(WireListTest, DrawAllDrawsEachWireInItsColourAndRestoresThePen)
{
    PlanView();
    platform::RecordingCanvas canvas;
    canvas.SetPenColor(0x123456);
    AppSettings.ViewCanvas = &canvas;

    Wire* a = Add(Line({-0.5, 0, 0}, {0.5, 0, 0}));
    a->Color = platform::clRed;
    Wire* b = Add(Line({0, -0.5, 0}, {0, 0.5, 0}));
    b->Color = platform::clLime;
    list.DrawAll();

    ASSERT_EQ(canvas.ops.size(), 2u);
    EXPECT_EQ(canvas.ops[0].penColor, platform::clRed);
    EXPECT_EQ(canvas.ops[0].points, (std::vector<platform::CanvasPoint>{{100, 200}, {300, 200}}));
    EXPECT_EQ(canvas.ops[1].penColor, platform::clLime);
    EXPECT_EQ(canvas.ops[1].points, (std::vector<platform::CanvasPoint>{{200, 300}, {200, 100}}));
    EXPECT_EQ(canvas.PenColor(), 0x123456u);

    // Without a canvas nothing is drawn.
    AppSettings.ViewCanvas = nullptr;
    list.DrawAll();
}

// ---------------------------------------------------------------------------
// Model containers
// ---------------------------------------------------------------------------

TEST(ModelContainersTest, CreatedOnceWithTheirDefaultsAndReleased)
{
    SettingsGuard guard;
    AppSettings.RecentFilePath = "old.emm";
    CreateModelContainers();
    ASSERT_NE(ModelWireList, nullptr);
    ASSERT_NE(ModelConnectList, nullptr);
    ASSERT_NE(ModelGNDConnectList, nullptr);
    ASSERT_NE(ModelTransLineList, nullptr);
    EXPECT_TRUE(AppSettings.RecentFilePath.isEmpty());

    // A second call keeps the same objects.
    WireList* wires = ModelWireList;
    CreateModelContainers();
    EXPECT_EQ(ModelWireList, wires);

    EXPECT_EQ(ViewAxis->Size, 50.0f);
    EXPECT_EQ(ViewAxis3D->ShowXMinus, 0);
    EXPECT_EQ(ViewAxis3D->ShowXPlus, 1);
    EXPECT_EQ(ViewAxis3D->ShowYMinus, 0);
    EXPECT_EQ(ViewAxis3D->ShowYPlus, 1);
    EXPECT_EQ(ViewAxis3D->ShowZMinus, 0);
    EXPECT_EQ(ViewAxis3D->ShowZPlus, 1);
    EXPECT_EQ(ViewAxis3D->ShowTicks, 0);
    EXPECT_EQ(ViewAxis3D->Color, 0x00C0C0C0u);
    EXPECT_EQ(ViewAxis3D->TickCount, 4);
    EXPECT_EQ(ViewGroundScreen->Color, 0x00C0C0C0u);
    EXPECT_EQ(ViewGroundScreen->Radials, 120);
    EXPECT_EQ(ViewGroundScreen->Length, 0.25f);
    EXPECT_EQ(ViewSubstrate->Color, 0x00C0C0C0u);
    EXPECT_EQ(ViewSubstrate->LengthX, 2.0f);
    EXPECT_EQ(ViewSubstrate->LengthY, 2.0f);
    EXPECT_EQ(ViewSubstrate->BottomZ, -0.01f);

    // Until the main window links them, appending makes no junctions.
    EXPECT_EQ(ModelWireList->Connections(), nullptr);
    LinkModelContainers();
    EXPECT_EQ(ModelWireList->Connections(), ModelConnectList);
    ModelWireList->Append(Line({0, 0, 0}, {1, 0, 0}));
    CurrentWire = ModelWireList->Head();
    ModelWireList->Append(Line({1, 0, 0}, {2, 0, 0}));
    EXPECT_EQ(ModelConnectList->Count(), 1);

    {
        std::lock_guard<std::mutex> lock(SolverLock);
    }

    ReleaseModelContainers();
    EXPECT_EQ(ModelWireList, nullptr);
    EXPECT_EQ(ModelConnectList, nullptr);
    EXPECT_EQ(ModelGNDConnectList, nullptr);
    EXPECT_EQ(ModelTransLineList, nullptr);
    EXPECT_EQ(ViewAxis, nullptr);
    EXPECT_EQ(ViewAxis3D, nullptr);
    EXPECT_EQ(ViewGroundScreen, nullptr);
    EXPECT_EQ(ViewSubstrate, nullptr);
    EXPECT_EQ(CurrentWire, nullptr);

    AppSettings.RecentFilePath = "x";
    ReleaseMainUnitString();
    EXPECT_TRUE(AppSettings.RecentFilePath.isEmpty());
}

}  // namespace
