// NEC decks read and solved: wires joined at inner segment ends are split so
// that the model joins them as the deck means, and a turned helix keeps its
// shape and its impedance.
#include "engine/engine_test_support.h"
#include "exchange/NecImport.h"
#include "model/Connections.h"
#include "model/ModelContainers.h"
#include "model/Spiral.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireChecks.h"
#include "platform/Dialogs.h"
#include "settings/AppSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace enginetest;

class NecModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = AppSettings;
        SetDefaultSettings(AppSettings);
        InitEngineConstants();
        CurrentWire = nullptr;
    }
    void TearDown() override
    {
        AppSettings = saved_;
        CurrentWire = nullptr;
    }

    // Reads the deck into `m`; no error box may be shown.
    QString Import(Model& m, const std::string& deck)
    {
        platform::ScriptedDialogResponder dialogs;
        platform::ScopedDialogResponder guard(dialogs);
        std::istringstream in(deck);
        TransLineList lines;
        QString notes;
        std::uint8_t imported = 0;
        NecImportSettings settings;
        settings.Preset();
        ImportNecFile(in, m.wires, m.junctions, lines, notes, imported, settings);
        EXPECT_TRUE(dialogs.shown.empty()) << notes.toStdString();
        return notes;
    }

    complexd InputImpedance(const std::string& deck, double frequency)
    {
        Model m;
        Import(m, deck);
        UseFreeSpaceRun(frequency);
        const Solution s = Solve(m);
        EXPECT_TRUE(s.status.Ok());
        return s.zin.at(0);
    }

    static std::size_t Count(const WireList& wires)
    {
        std::size_t n = 0;
        for (const Wire* w = wires.Head(); w != nullptr; w = w->Next)
            ++n;
        return n;
    }

private:
    AppSettingsBlock saved_;
};

const std::string kSplitNote = "Wires split where other wires join them at inner segment ends: ";

// A T whose stem starts on an inner segment end of the bar: the bar is split
// there into pieces of its own segment density and tag, so the source row
// (segment 3 of the stem) and a row naming a segment of the bar by its
// tag-wide number land where the deck means, and the T solves as its twin
// written with the bar already split.
TEST_F(NecModelTest, StemOnAnInnerSegmentEndSplitsTheBar)
{
    const std::string joined = "GW 1 10 -0.5 0 0 0.5 0 0 0.001\n"
                               "GW 2 5 0 0 0 0 0 0.25 0.001\n"
                               "LD 4 1 7 7 5 0\n"
                               "EX 0 2 3 0 1 0\n";
    Model m;
    const QString notes = Import(m, joined);
    EXPECT_TRUE(notes.contains(QString::fromStdString(kSplitNote + "1\r\n")))
        << notes.toStdString();
    ASSERT_EQ(Count(m.wires), 3u);
    const Wire* left = m.wires.Head();
    const Wire* right = left->Next;
    EXPECT_EQ(left->N, 5);
    EXPECT_EQ(right->N, 5);
    EXPECT_NEAR(left->End[0], 0.0, 1e-15);
    EXPECT_NEAR(right->Start[0], 0.0, 1e-15);
    EXPECT_EQ(right->End[0], 0.5);
    // Segment 7 of tag 1 is segment 2 of the right-hand piece.
    EXPECT_EQ(left->CountLoads(), 0);
    ASSERT_NE(right->FindLoad(1), nullptr);
    EXPECT_EQ(right->FindLoad(1)->R, 5.0);
    // Every piece end at x = 0 is joined.
    int atJunction = 0;
    for (const Connection* c = m.junctions.Head(); c != nullptr; c = c->Next)
        ++atJunction;
    EXPECT_GE(atJunction, 2);

    const std::string twin = "GW 1 5 -0.5 0 0 0 0 0 0.001\n"
                             "GW 3 5 0 0 0 0.5 0 0 0.001\n"
                             "GW 2 5 0 0 0 0 0 0.25 0.001\n"
                             "EX 0 2 3 0 1 0\n";
    const std::string base = "GW 1 10 -0.5 0 0 0.5 0 0 0.001\n"
                             "GW 2 5 0 0 0 0 0 0.25 0.001\n"
                             "EX 0 2 3 0 1 0\n";
    const complexd zJoined = InputImpedance(base, 300e6);
    const complexd zTwin = InputImpedance(twin, 300e6);
    EXPECT_LT(RelDiff(zJoined, zTwin), 0.005) << zJoined << " vs " << zTwin;
}

// Crossings: a grid whose wires cross at inner segment ends of both is split
// at every crossing; wires that only pass each other between segment ends,
// or a stem that ends off the bar's segment ends, are left whole.
TEST_F(NecModelTest, GridCrossingsAreSplitAndReported)
{
    struct Case {
        const char* what;
        std::string deck;
        std::size_t wires;
        int split;
    };
    const Case cases[] = {
        {"two crossing wires", "GW 1 4 -1 0 0 1 0 0 0.001\nGW 2 4 0 -1 0 0 1 0 0.001\n", 4, 2},
        {"a 3 x 3 grid",
         "GW 1 4 -1 -0.5 0 1 -0.5 0 0.001\nGW 2 4 -1 0 0 1 0 0 0.001\n"
         "GW 3 4 -1 0.5 0 1 0.5 0 0.001\n"
         "GW 4 4 -0.5 -1 0 -0.5 1 0 0.001\nGW 5 4 0 -1 0 0 1 0 0.001\n"
         "GW 6 4 0.5 -1 0 0.5 1 0 0.001\n",
         24, 6},
        {"crossing between segment ends", "GW 1 3 -1 0 0 1 0 0 0.001\nGW 2 3 0 -1 0 0 1 0 0.001\n",
         2, 0},
        {"stem off a segment end",
         "GW 1 10 -0.5 0 0 0.5 0 0 0.001\nGW 2 5 0.05 0 0 0.05 0 0.25 0.001\n", 2, 0},
        {"end joined to an end", "GW 1 4 0 0 0 1 0 0 0.001\nGW 2 4 1 0 0 1 1 0 0.001\n", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Model m;
        const QString notes = Import(m, c.deck);
        EXPECT_EQ(Count(m.wires), c.wires);
        if (c.split == 0)
            EXPECT_FALSE(notes.contains(QString::fromStdString(kSplitNote))) << notes.toStdString();
        else
            EXPECT_TRUE(notes.contains(
                QString::fromStdString(kSplitNote + std::to_string(c.split) + "\r\n")))
                << notes.toStdString();
    }
}

std::string DataDeck(const std::string& name)
{
    std::ifstream in(std::string(VELMOR_TEST_DATA_DIR) + "/nec/" + name, std::ios::binary);
    EXPECT_TRUE(in.is_open()) << name;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The Archimedean spiral of two turns in the plane z = 0 about the origin,
// from (0.2, 0, 0) outwards by 0.1 m a turn, 16 segments (segment end 8 at
// (0.3, 0, 0)), or one turn of it from `turn` (8 segments).
std::unique_ptr<Wire> SpiralTurns(int turns, int turn)
{
    auto w = std::make_unique<Archspiral>();
    w->SetSectionAndMaterial(static_cast<std::uint16_t>(8 * turns), SectionKind::Circular, 0.001, 0,
                             0, 1, 1, 0);
    const double r = 0.2 + 0.1 * turn;
    w->SetByStartRadiusPitchTurns(r, 0, 0, r, 0.1, turns, 0, 0, 0, true);
    return w;
}

// A stem up from the spiral's segment end 8, fed at its first segment.
void AddSpiralStem(Model& m)
{
    auto stem = std::make_unique<Linear>();
    stem->SetSectionAndMaterial(5, SectionKind::Circular, 0.001, 0, 0, 1, 1, 0);
    stem->SetByTwoPoints(0.3, 0, 0, 0.3, 0, 0.25, true);
    AddVoltageSource(*m.Add(std::move(stem)), 0);
}

// Curved wires touched at inner segment ends: an arc, a circle and a helix
// read from decks, each with another wire ending on one of its inner segment
// ends, are cut there as the twin deck writes them in pieces, and a spiral
// (which no card makes) is cut the same way by the function the import
// uses. Wire by wire the pieces have the twin's class, segments, ends and
// points, the rows naming the curve's tag land on the same segments, the
// junctions are the twin's, and the input impedances agree within 0.5 %.
TEST_F(NecModelTest, CurvedWiresAreCutWhereWiresEndOnTheirInnerSegmentEnds)
{
    using Build = std::function<void(Model&)>;
    const auto deck = [this](std::string text, bool split) -> Build {
        return [this, text, split](Model& m) {
            const QString notes = Import(m, text);
            EXPECT_EQ(notes.contains(QString::fromStdString(kSplitNote + "1\r\n")), split)
                << notes.toStdString();
        };
    };
    struct Case {
        const char* name;
        Build joined, twin;
        double frequency;
        std::size_t wires;
    };
    const Case cases[] = {
        {"arc of 12 segments with a wire on its middle", deck(DataDeck("arc-inner-node.nec"), true),
         deck(DataDeck("arc-inner-node-split.nec"), false), 200e6, 3},
        {"arc with a load past the cut",
         deck("GA 1 12 0.5 0 180 0.001\nGW 2 5 0 0 0.5 0 0 0.75 0.001\n"
              "LD 4 1 9 9 50 0\nEX 0 2 1 0 1 0\n",
              true),
         deck("GA 1 6 0.5 0 90 0.001\nGA 3 6 0.5 90 180 0.001\nGW 2 5 0 0 0.5 0 0 0.75 0.001\n"
              "LD 4 3 3 3 50 0\nEX 0 2 1 0 1 0\n",
              false),
         200e6, 3},
        {"circle with a wire on its quarter",
         deck("GA 1 12 0.5 0 360 0.001\nGW 2 5 0 0 0.5 0 0 0.75 0.001\n"
              "LD 4 1 5 5 50 0\nEX 0 1 2 0 1 0\n",
              true),
         deck("GA 1 3 0.5 0 90 0.001\nGA 3 9 0.5 90 360 0.001\nGW 2 5 0 0 0.5 0 0 0.75 0.001\n"
              "LD 4 3 2 2 50 0\nEX 0 1 2 0 1 0\n",
              false),
         200e6, 3},
        {"helix with a wire on its first turn's end",
         deck("GH 1 40 0.05 0.25 0.05 0.05 0.05 0.05 0.001\nGW 2 4 0.05 0 0.05 0.15 0 0.05 0.001\n"
              "LD 4 1 20 20 50 0\nEX 0 2 1 0 1 0\n",
              true),
         deck("GH 1 8 0.05 0.05 0.05 0.05 0.05 0.05 0.001\n"
              "GH 3 32 0.05 0.2 0.05 0.05 0.05 0.05 0.001\nGM 0 0 0 0 0 0 0 0.05 3\n"
              "GW 2 4 0.05 0 0.05 0.15 0 0.05 0.001\nLD 4 3 12 12 50 0\nEX 0 2 1 0 1 0\n",
              false),
         300e6, 3},
        {"spiral with a wire on its first turn's end",
         [](Model& m) {
             Wire* spiral = m.Add(SpiralTurns(2, 0));
             AddSpiralStem(m);
             const InnerJoinSplit split =
                 SplitAtInnerJoins(m.wires, {spiral, m.wires.Head()->Next});
             EXPECT_EQ(split.split, 1u);
             EXPECT_TRUE(split.uncut.empty());
             m.junctions.Clear();
             m.junctions.Rebuild(m.wires);
         },
         [](Model& m) {
             m.Add(SpiralTurns(1, 0));
             m.Add(SpiralTurns(1, 1));
             AddSpiralStem(m);
         },
         300e6, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseFreeSpaceRun(c.frequency);
        Model joined, twin;
        c.joined(joined);
        c.twin(twin);
        ASSERT_EQ(Count(joined.wires), c.wires);
        ASSERT_EQ(Count(twin.wires), c.wires);
        const Wire* a = joined.wires.Head();
        const Wire* b = twin.wires.Head();
        for (int i = 0; a != nullptr && b != nullptr; ++i, a = a->Next, b = b->Next) {
            SCOPED_TRACE(i);
            EXPECT_EQ(a->Kind, b->Kind);
            EXPECT_EQ(a->N, b->N);
            EXPECT_EQ(a->EquivalentRadius, b->EquivalentRadius);
            for (int k = 0; k <= 8; ++k) {
                double p[6], q[6];
                a->PointTangentAt(a->T0 + k / 8.0 * (a->T1 - a->T0), p[0], p[1], p[2], p[3], p[4],
                                  p[5]);
                b->PointTangentAt(b->T0 + k / 8.0 * (b->T1 - b->T0), q[0], q[1], q[2], q[3], q[4],
                                  q[5]);
                for (int j = 0; j < 3; ++j)
                    EXPECT_NEAR(p[j], q[j], 1e-12) << "point " << k;
            }
            ASSERT_EQ(a->CountLoads(), b->CountLoads());
            ASSERT_EQ(a->CountSources(), b->CountSources());
            for (std::uint16_t s = 0; s < a->N; ++s) {
                const WireLoad* la = a->FindLoad(s);
                const WireLoad* lb = b->FindLoad(s);
                ASSERT_EQ(la != nullptr, lb != nullptr) << "load on segment " << s;
                if (la != nullptr) {
                    EXPECT_EQ(la->R, lb->R);
                }
                EXPECT_EQ(a->FindSource(s) != nullptr, b->FindSource(s) != nullptr)
                    << "source on segment " << s;
            }
        }
        EXPECT_EQ(joined.junctions.Count(), twin.junctions.Count());
        const Solution sj = Solve(joined);
        const Solution st = Solve(twin);
        ASSERT_TRUE(sj.status.Ok());
        ASSERT_TRUE(st.status.Ok());
        ASSERT_EQ(sj.zin.size(), 1u);
        ASSERT_EQ(st.zin.size(), 1u);
        EXPECT_LT(RelDiff(sj.zin[0], st.zin[0]), 0.005) << sj.zin[0] << " vs " << st.zin[0];
    }
}

// A helix turned 90 degrees about x by a GM card: every point stays at the
// helix radius from the turned axis (the line x = z = 0), and the input
// impedance is that of the helix as read.
TEST_F(NecModelTest, TurnedHelixKeepsItsShapeAndImpedance)
{
    const std::string helix = "GH 1 40 0.05 0.25 0.05 0.05 0.05 0.05 0.001\n";
    const std::string feed = "EX 0 1 20 0 1 0\n";
    Model m;
    Import(m, helix + "GM 0 0 90 0 0 0 0 0 0\n");
    ASSERT_EQ(Count(m.wires), 1u);
    const Wire& w = *m.wires.Head();
    for (int i = 0; i <= 50; ++i) {
        double x, y, z, dx, dy, dz;
        w.PointTangentAt(w.T1 * i / 50.0, x, y, z, dx, dy, dz);
        EXPECT_NEAR(std::hypot(x, z), 0.05, 1e-12) << i;
        EXPECT_NEAR(y, -0.25 * i / 50.0, 1e-12) << i;
    }
    const complexd upright = InputImpedance(helix + feed, 300e6);
    const complexd turned = InputImpedance(helix + "GM 0 0 90 0 0 0 0 0 0\n" + feed, 300e6);
    EXPECT_LT(RelDiff(turned, upright), 0.001) << turned << " vs " << upright;
}

}  // namespace
