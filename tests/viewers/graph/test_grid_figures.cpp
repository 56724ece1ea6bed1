// The XY chart's directivity and gain of the main program's own pattern cut
// records against the results grid of the same run, for lossless, lossy and
// very lossy models: each at the cut's peak (the Directivity [dBi] and
// Gain [dBi] curves' largest point less the Radiation Pattern [dB] curve's,
// which places the cut's largest sample under the peak) reads the grid's
// figure, and the title says nothing is left out.
#include "graph_test_support.h"

#include "support/GridFigureRecords.h"
#include "support/TestNames.h"

#include <QAction>

#include <algorithm>
#include <limits>
#include <string>

namespace {

class GridFigures : public ViewerTest,
                    public ::testing::WithParamInterface<testsupport::GridFigureRecord> {
protected:
    // The largest value the chart draws of the view `item`.
    double ShownMax(const char* item)
    {
        window->PlotItem(item)->trigger();
        EXPECT_GT(window->Series1->Count(), 0) << item;
        EXPECT_FALSE(window->Chart1->Title().contains("not shown"))
            << window->Chart1->Title().toStdString();
        double largest = -std::numeric_limits<double>::infinity();
        for (int i = 0; i < window->Series1->Count(); ++i)
            largest = std::max(largest, window->Series1->YValue(i) / YUnitFactor);
        return largest;
    }
};

TEST_P(GridFigures, DirectivityAndGainAtThePeakAreTheGrids)
{
    const testsupport::GridFigureRecord& g = GetParam();
    const std::string bytes = testsupport::GridFigureRecordBytes(g.deck, "cut");
    ASSERT_FALSE(bytes.empty());
    WriteBytes(Path("Zavuz.tmp"), bytes);
    Start();
    EXPECT_TRUE(dialogs.Texts().isEmpty()) << dialogs.Texts().join('|').toStdString();
    ASSERT_EQ(PlotLoaded, 1);
    const double pattern = ShownMax("RadiationPatterndB1");
    EXPECT_NEAR(ShownMax("DirectivitydBi1") - pattern, g.directivityDbi,
                testsupport::kGridFigureTolerance);
    EXPECT_NEAR(ShownMax("GaindBi1") - pattern, g.gainDbi, testsupport::kGridFigureTolerance);
}

INSTANTIATE_TEST_SUITE_P(Decks, GridFigures, ::testing::ValuesIn(testsupport::kGridFigureRecords),
                         [](const auto& info) {
                             return testsupport::TestNamePart(info.param.deck);
                         });

}  // namespace
