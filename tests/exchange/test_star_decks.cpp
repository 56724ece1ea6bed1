// Decks of many wires meeting at one inner segment end: a wire of two
// segments and k copies of it, each turned 0.005 degrees further about z,
// all crossing at their middles. The import splits every wire there and
// joins the pieces, with work and memory that follow the wires: the search
// once kept a record per pair of crossing wires (k = 4000: 16 million).
#include "exchange_test_support.h"

#include "exchange/NecImport.h"
#include "model/WireChecks.h"

#include "support/AllocationWatch.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class StarDecks : public ExchangeTest {
protected:
    // Imports the deck `file` of the test data into the emptied lists, with
    // the import's preset settings. Returns the largest block allocated by
    // the import; `notes` gets the import's notes.
    std::size_t ImportStar(const char* file, QString& notes)
    {
        wires.Clear();
        connections.Clear();
        std::ifstream in(std::string(VELMOR_TEST_DATA_DIR) + "/nec/" + file, std::ios::binary);
        EXPECT_TRUE(in.is_open());
        TransLineList lines;
        std::uint8_t imported = 0;
        NecImportSettings settings;
        settings.Preset();
        testsupport::AllocationWatch watch;
        ImportNecFile(in, wires, connections, lines, notes, imported, settings);
        return watch.Largest();
    }
};

TEST_F(StarDecks, EveryWireIsSplitAtTheCommonNodeWithMemoryPerWire)
{
    struct Case {
        const char* file;
        std::size_t wires;  // as the deck makes them
    };
    const Case cases[] = {{"star-1000.nec", 1001}, {"star-4000.nec", 4001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QString notes;
        const std::size_t largest = ImportStar(c.file, notes);
        // No single block of a kilobyte per wire, let alone one per pair.
        EXPECT_LT(largest, 1024 * c.wires);
        EXPECT_TRUE(notes.contains(
            QStringLiteral("Wires split where other wires join them at inner segment ends: %1\r\n")
                .arg(c.wires)))
            << notes.toStdString();
        EXPECT_EQ(wires.WireCount(), 2 * c.wires);
        EXPECT_EQ(wires.Total(), 2 * c.wires);
        // Each half ends at the centre: every one is joined there.
        std::size_t atCentre = 0;
        for (const Wire* w : Wires()) {
            EXPECT_EQ(w->N, 1);
            const Wire::Point3& centre =
                w->Start[0] * w->Start[0] < w->End[0] * w->End[0] ? w->Start : w->End;
            atCentre += std::hypot(centre[0], centre[1]) < 1e-12 ? 1 : 0;
        }
        EXPECT_EQ(atCentre, 2 * c.wires);
        EXPECT_EQ(connections.Count(), 4 * c.wires - 3);
    }
}

// The halves of the star on one side of the centre are copies turned 0.005
// degrees apart that meet at the centre: each lies within its radii (s =
// 2 mm) of the halves turned up to 30 steps from it (0.75 m x sin 0.15
// degrees = 1.96 mm at the far end of its segment) from end to end, and so
// those pairs coincide; halves on opposite sides only cross. The search
// names exactly those pairs, with memory that follows the wires and pairs.
TEST_F(StarDecks, CoincidentHalvesAreTheCopiesTurnedLessThanTheirRadii)
{
    struct Case {
        const char* file;
        std::size_t pieces;
    };
    const Case cases[] = {{"star-1000.nec", 2002}, {"star-4000.nec", 8002}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QString notes;
        ImportStar(c.file, notes);
        ASSERT_EQ(wires.WireCount(), c.pieces);
        // The two halves of a wire are consecutive: halves of one side have
        // numbers of one parity.
        std::vector<std::pair<int, int>> expected;
        const int n = static_cast<int>(c.pieces);
        for (int p = 1; p <= n; ++p)
            for (int q = p + 2; q <= std::min(n, p + 60); q += 2)
                expected.emplace_back(p, q);
        std::vector<std::pair<int, int>> found;
        std::size_t largest = 0;
        {
            testsupport::AllocationWatch watch;
            found = FindCoincidentWires(wires);
            largest = watch.Largest();
        }
        EXPECT_EQ(found.size(), expected.size());
        EXPECT_TRUE(found == expected);
        // No block of 64 bytes per wire and pair found, let alone one per
        // crossing pair (k = 4000: 32 million).
        EXPECT_LT(largest, 64 * (c.pieces + expected.size())) << largest;
    }
}

}  // namespace
