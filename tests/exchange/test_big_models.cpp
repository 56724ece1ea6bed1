// Models at the limits built by the imports: what the NEC import makes of a
// deck of one-segment GW cards, the wire file takes whole and gives back
// equal.
#include "exchange_test_support.h"

#include "exchange/NecImport.h"
#include "files/WireFile.h"

#include <sstream>
#include <string>

namespace {

class BigModels : public ExchangeTest {};

// A chain of n one-segment GW cards, wire i from (i, 0, 0) to (i + 1, 0, 0).
std::string ChainDeck(int n)
{
    std::string deck;
    for (int i = 0; i < n; ++i)
        deck += "GW " + std::to_string(i + 1) + " 1 " + std::to_string(i) + " 0 0 " +
                std::to_string(i + 1) + " 0 0 0.001\n";
    return deck + "GE 0\nEN\n";
}

std::string WireFileOf(const WireList& wires, const TransLineList& lines)
{
    std::ostringstream out;
    platform::BinaryWriter w(out);
    WriteWireFile(w, wires, lines, true);
    return out.str();
}

TEST_F(BigModels, ANecChainAtTheWireLimitsReadsBackFromItsWireFile)
{
    for (const int n : {32768, 65535}) {
        SCOPED_TRACE(n);
        wires.Clear();
        connections.Clear();
        TransLineList lines;
        NecImportSettings settings;
        settings.Preset();
        QString notes;
        std::uint8_t imported = 0;
        std::istringstream deck(ChainDeck(n));
        ImportNecFile(deck, wires, connections, lines, notes, imported, settings);
        ASSERT_EQ(int{wires.Total()}, n);
        ASSERT_EQ(int{connections.Count()}, n - 1);
        const std::string file = WireFileOf(wires, lines);

        ConnectList readJunctions;
        WireList read;
        read.SetConnectList(&readJunctions);
        TransLineList readLines;
        std::istringstream in(file);
        platform::BinaryReader reader(in);
        ASSERT_TRUE(ReadWireFile(reader, read, readLines));
        EXPECT_EQ(int{read.Total()}, n);
        EXPECT_EQ(int{readJunctions.Count()}, n - 1);
        EXPECT_EQ(WireFileOf(read, readLines), file);
    }
}

}  // namespace
