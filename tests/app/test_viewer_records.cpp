// The plot records the viewers' tests read as the main program's own
// (tests/data/viewers) are what Run ALL and the plot commands write of
// their decks today, and the grid figures those tests hold them against
// are what the results grid shows: each deck is run again, its grid's Dir.
// and Gain read, and the figures every one-frequency record ends with (peak
// and average density, input power, structure loss; units, far-field
// option, ground), and the figures of the 3D plot's frequency where the
// deck's grid spans a solid angle (else the box that refuses it), compared
// with the stored record's, the densities and
// powers to a hundredth of their size: the solve's rounding differs by
// kernel, and a copper loop at 1 kHz, whose input resistance lies far below
// its reactance, moves them by 2e-4 from one kernel to the next, while a
// plot that writes another power (the loss where the sphere's power
// belongs, say) moves them by their whole size.
#include "deck_run_fixture.h"

#include "dialogs/shapes/TForm_FieldCut.h"
#include "dialogs/shapes/TForm_FieldCut2.h"
#include "files/PlotBodies.h"
#include "platform/Launcher.h"
#include "results/TForm_SelectFreq.h"
#include "support/GridFigureRecords.h"
#include "support/ShownDigits.h"
#include "support/TestNames.h"

#include <cmath>
#include <string>

namespace {

// The grid's columns of the directivity and the gain.
constexpr int kDirColumn = 6, kGainColumn = 7;
// The figures and settings that end every one-frequency far-field record.
constexpr std::size_t kTrailBytes = 4 * 8 + 5 * 4;
// How far a density or power of a record may lie from the stored one, as a
// share of it: well above any kernel's rounding (see above).
constexpr double kFigureShare = 1e-2;

class ViewerRecords : public DeckRunTest,
                      public ::testing::WithParamInterface<testsupport::GridFigureRecord> {
protected:
    platform::RecordingLaunchResponder launches;
    platform::ScopedLaunchResponder launchGuard{launches};
};

TEST_P(ViewerRecords, AreWhatThePlotCommandsWriteAndTheGridShows)
{
    const testsupport::GridFigureRecord& g = GetParam();
    QString failure;
    const std::string deck = std::string(g.deck) + ".nec";
    TForm_Main& w = StartWithDeck(deck.c_str(), failure);
    w.Simulate_RunALLExecute(nullptr);
    StopWatching();
    ASSERT_EQ(failure, "");
    const std::vector<QStringList> rows = GridRows(w);
    ASSERT_FALSE(rows.empty());
    const std::optional<double> dir = GridNumber(rows[0][kDirColumn]);
    const std::optional<double> gain = GridNumber(rows[0][kGainColumn]);
    ASSERT_TRUE(dir && gain) << rows[0].join(u'|').toStdString();
    // The records' figures are the viewers' of full precision; the grid
    // shows them to the digits their rounding leaves.
    EXPECT_NEAR(
        *dir, g.directivityDbi,
        testsupport::WithinShownDigits(rows[0][kDirColumn], testsupport::kGridFigureTolerance));
    EXPECT_NEAR(
        *gain, g.gainDbi,
        testsupport::WithinShownDigits(rows[0][kGainColumn], testsupport::kGridFigureTolerance));

    TForm_SelectFreq selectFreq(window.get());
    TForm_FieldCut cut(window.get());
    TForm_FieldCut2 cut2(window.get());
    const struct {
        const char* action;
        const char* command;
    } plots[] = {{"Res_FarFieldPolar1", "slice1"},
                 {"Res_FarFieldPolar2", "slices2"},
                 {"Res_FarFieldRect", "cut"}};
    for (const auto& p : plots) {
        SCOPED_TRACE(p.action);
        QFile::remove(QDir(Folder()).filePath("Zavuz.tmp"));
        const std::size_t boxes = dialogs.shown.size();
        PlotFrequency(selectFreq, 0, QString::fromLatin1(p.action));
        EXPECT_EQ(BoxesFrom(boxes), QStringList());
        const std::string written = HandOver();
        const std::string stored = testsupport::GridFigureRecordBytes(g.deck, p.command);
        ASSERT_EQ(written.size(), stored.size());
        ASSERT_GT(written.size(), kTrailBytes);
        const std::size_t trail = written.size() - kTrailBytes;
        for (std::size_t k = 0; k < 4; ++k) {
            const double now = HandOverField<double>(written, trail + 8 * k);
            const double then = HandOverField<double>(stored, trail + 8 * k);
            EXPECT_NEAR(now, then, kFigureShare * std::fabs(then)) << "figure " << k;
        }
        for (std::size_t k = 0; k < 5; ++k)
            EXPECT_EQ(HandOverField<std::int32_t>(written, trail + 32 + 4 * k),
                      HandOverField<std::int32_t>(stored, trail + 32 + 4 * k))
                << "setting " << k;
    }

    // 3D Plot: one frequency's record ends the file, its figures after the
    // frequency (peak and average density, the direction of the peak, input
    // power, structure loss), then its grids.
    SCOPED_TRACE("Res_FarField3D");
    QFile::remove(QDir(Folder()).filePath("Zavuz.tmp"));
    const std::size_t boxes = dialogs.shown.size();
    window->findChild<QAction*>(QStringLiteral("Res_FarField3D"))->trigger();
    const std::string written = HandOver();
    const std::string stored = testsupport::GridFigureRecordBytes(g.deck, "3d");
    if (!g.threeD) {
        EXPECT_EQ(BoxesFrom(boxes).size(), 1u);
        EXPECT_EQ(written, "");
        EXPECT_EQ(stored, "");
        return;
    }
    EXPECT_EQ(BoxesFrom(boxes), QStringList());
    ASSERT_EQ(written.size(), stored.size());
    const std::size_t record = 56 + 2 * 16 * std::size_t{FarFieldPhiCount()} * FarFieldThetaCount();
    ASSERT_GT(written.size(), record);
    const std::size_t at = written.size() - record;
    for (const std::size_t k : {1, 2, 5, 6}) {
        const double now = HandOverField<double>(written, at + 8 * k);
        const double then = HandOverField<double>(stored, at + 8 * k);
        EXPECT_NEAR(now, then, kFigureShare * std::fabs(then)) << "figure " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Decks, ViewerRecords, ::testing::ValuesIn(testsupport::kGridFigureRecords),
                         [](const auto& info) {
                             return testsupport::TestNamePart(info.param.deck);
                         });

}  // namespace
