// NEC decks read and solved: wires joined at inner segment ends are split so
// that the model joins them as the deck means, and a turned helix keeps its
// shape and its impedance.
#include "engine/engine_test_support.h"
#include "exchange/NecImport.h"
#include "model/Connections.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "platform/Dialogs.h"
#include "settings/AppSettings.h"

#include <gtest/gtest.h>

#include <cmath>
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
