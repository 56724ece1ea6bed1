// The polar viewer's directivity and gain of the main program's own plot
// records (one and two slices) against the results grid of the same run,
// for lossless, lossy and very lossy models: each at its slice's peak (the
// Directivity [dBi] and Gain [dBi] read-outs less the Radiation Pattern [dB]
// one, which places the slice's largest sample under the peak) reads the
// grid's figure.
#include "radial_test_support.h"

#include "support/GridFigureRecords.h"
#include "support/TestNames.h"

#include <QAction>

#include <ostream>
#include <string>
#include <vector>

using namespace radialtest;

namespace {

struct RadialRecord {
    testsupport::GridFigureRecord grid;
    const char* command;
    std::int32_t kind;  // 0: one slice, 2: two slices
};

void PrintTo(const RadialRecord& r, std::ostream* os) { *os << r.grid.deck << " " << r.command; }

std::vector<RadialRecord> RadialRecords()
{
    std::vector<RadialRecord> records;
    for (const testsupport::GridFigureRecord& g : testsupport::kGridFigureRecords) {
        records.push_back({g, "slice1", 0});
        records.push_back({g, "slices2", 2});
    }
    return records;
}

class GridFigures : public RadialTest, public ::testing::WithParamInterface<RadialRecord> {
protected:
    // The largest value the chart shows of quantity `code`.
    double ShownMax(int code)
    {
        window->QuantityItem(code)->trigger();
        Record();
        EXPECT_EQ(PlotChart.LeftOut, nullptr) << code << ": " << PlotChart.LeftOut;
        EXPECT_GT(PlotChart.Count1, 0) << code;
        return PlotChart.MaxValue;
    }
};

TEST_P(GridFigures, DirectivityAndGainAtThePeakAreTheGrids)
{
    const RadialRecord& r = GetParam();
    const std::string bytes = testsupport::GridFigureRecordBytes(r.grid.deck, r.command);
    ASSERT_FALSE(bytes.empty());
    WriteBytes(Path("Zavuz.tmp"), bytes);
    Start();
    EXPECT_TRUE(dialogs.Texts().isEmpty()) << dialogs.Texts().join('|').toStdString();
    ASSERT_EQ(PlotLoaded, 1);
    const double pattern = ShownMax(6);
    const double directivity = ShownMax(2);
    // The read-out says what the chart holds.
    char digits[32];
    std::snprintf(digits, sizeof digits, "%1.4g", directivity);
    EXPECT_EQ(TextAt(canvas, 12, 10).rfind("Max: " + std::string(digits) + " dBi", 0), 0u)
        << TextAt(canvas, 12, 10);
    EXPECT_NEAR(directivity - pattern, r.grid.directivityDbi, testsupport::kGridFigureTolerance);
    const double gain = ShownMax(4);
    EXPECT_NEAR(gain - pattern, r.grid.gainDbi, testsupport::kGridFigureTolerance);
}

INSTANTIATE_TEST_SUITE_P(Decks, GridFigures, ::testing::ValuesIn(RadialRecords()),
                         [](const ::testing::TestParamInfo<RadialRecord>& info) {
                             return testsupport::TestNamePart(info.param.grid.deck) +
                                    testsupport::TestNamePart(info.param.command);
                         });

}  // namespace
