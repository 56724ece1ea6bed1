// The plot doors against the results grid, as a user gets them (File >
// Import Wires > NEC, Run ALL, Results > Far-Field 3D Plot and Results >
// Far-Field: Rectangular Plot through the frequency and cut dialogs): every
// frequency whose grid row shows a gain or a directivity is plotted, its
// record passes the checks the viewers load it with, and the gain and
// directivity the viewers form from it are the grid's; a row without a gain
// is written without an input power, so that the viewers leave out its gain
// views alone (GainLeftOut), and one with neither is left out with its
// reason. A cut of a Setup grid that covers part of the sphere
// does not claim to hold the sphere's peak.
#include "deck_run_fixture.h"

#include "dialogs/shapes/TForm_FieldCut.h"
#include "files/FileTag.h"
#include "files/GainLeftOut.h"
#include "files/PlotBodies.h"
#include "files/PlotRecords.h"
#include "platform/BinaryIO.h"
#include "platform/Launcher.h"
#include "results/InputResolution.h"
#include "results/ResultsPages.h"
#include "results/TForm_SelectFreq.h"
#include "support/ShownDigits.h"
#include "support/TestNames.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace plot_doors {

// The grid's columns: Dir., Gain (dBi).
constexpr int kDir = 6, kGain = 7;
// The grid shows dBi to three decimals at most (to the digits its rounding
// leaves: a viewer agrees with it to a unit of its last shown digit).
constexpr double kCellDb = 0.0006;

double Decibels(double ratio) { return 10.0 * std::log10(ratio); }

double SphereArea()
{
    const double r = AppSettings.FarFieldDistance;
    return 4.0 * std::numbers::pi * r * r;
}

// What a viewer forms of a radiation record: its gain, and its directivity
// where the record gives it one: over input minus loss or the average
// density (DirectivityOmission), else over the power of the sphere the run
// integrated, 4 pi r^2 times the average density, on every grid.
struct Formed {
    std::optional<double> gainDb;  // none where the record has no gain (GainLeftOut)
    std::optional<double> directivityDb;
};

// The checks the viewers load a radiation record with (the 3D viewer in
// single precision, and its own cover of the sphere), then what they form.
Formed ViewerFigures(const PowerFigures& figures)
{
    const bool gain = !GainLeftOut(figures.InputPower);
    if (gain) {
        EXPECT_GT(figures.InputPower, 0.0);
        EXPECT_TRUE(std::isnormal(figures.InputPower)) << figures.InputPower;
    }
    const char* fault = PowerFiguresFault(figures, true, std::numeric_limits<float>::max());
    EXPECT_EQ(fault, nullptr) << fault;
    const double sphere = SphereArea();
    Formed formed{std::nullopt, std::nullopt};
    if (gain)
        formed.gainDb = Decibels(sphere * figures.PeakDensity / figures.InputPower);
    if (DirectivityOmission(figures) == nullptr)
        formed.directivityDb = DirectivityOverRadiatedPower(figures.GroundKind)
                                   ? Decibels(sphere * figures.PeakDensity /
                                              (figures.InputPower - figures.StructureLoss))
                                   : Decibels(figures.PeakDensity / figures.AverageDensity);
    else if (std::isnormal(figures.AverageDensity))
        formed.directivityDb = Decibels(figures.PeakDensity / figures.AverageDensity);
    return formed;
}

// The figures a viewer takes from a cut record.
PowerFigures CutFigures(const PatternCutRecord& cut)
{
    return PowerFigures{cut.Distance,
                        cut.PeakDensity,
                        cut.AverageDensity,
                        cut.InputPower,
                        cut.StructureLoss,
                        cut.GroundType,
                        PatternCutPeakOverWholeSphere(cut.FarFieldOption)};
}

// A viewer's figures against the grid row's: the gain and the directivity
// wherever the grid shows them, and no gain where it shows none: the record
// carries what the grid formed them from.
void ExpectGridFigures(const Formed& formed, const QStringList& row)
{
    SCOPED_TRACE(row.join(u'|').toStdString());
    ASSERT_EQ(formed.gainDb.has_value(), GridNumber(row[kGain]).has_value());
    if (formed.gainDb) {
        EXPECT_NEAR(*formed.gainDb, *GridNumber(row[kGain]),
                    testsupport::WithinShownDigits(row[kGain], kCellDb));
    }
    if (GridNumber(row[kDir])) {
        ASSERT_TRUE(formed.directivityDb.has_value());
        EXPECT_NEAR(*formed.directivityDb, *GridNumber(row[kDir]),
                    testsupport::WithinShownDigits(row[kDir], kCellDb));
    }
}

// Whether the grid row shows a gain or a directivity: its frequency is
// plotted.
bool Plotted(const QStringList& row)
{
    return GridNumber(row[kGain]).has_value() || GridNumber(row[kDir]).has_value();
}

struct DoorDeck {
    const char* name;  // under tests/data/nec
};

class PlotDoorsTest : public DeckRunTest {
protected:
    // Imports the deck and runs Run ALL; the grid's value rows.
    std::vector<QStringList> RunAll(const char* name)
    {
        TForm_Main& w = StartAfresh(failure);
        ImportDeck(w, CopyDeck(name));
        const std::size_t boxes = dialogs.shown.size();
        w.Simulate_RunALLExecute(nullptr);
        StopWatching();
        EXPECT_EQ(failure.toStdString(), "");
        EXPECT_EQ(BoxesFrom(boxes).join(u'|').toStdString(), "");
        return GridRows(w);
    }

    // Results > Far-Field: Rectangular Plot of frequency `f`, through the
    // frequency dialog and the cut dialog (its own choice of cut).
    void PlotCut(int f)
    {
        TForm_SelectFreq selectFreq(window.get());
        TForm_FieldCut cut(window.get());
        PlotFrequency(selectFreq, f, QStringLiteral("Res_FarFieldRect"));
    }

    // The cut record the hand-over holds, read as the XY chart viewer reads
    // it (the header, then ReadPatternCut).
    PatternCutRecord HandedCut() const
    {
        const std::string bytes = HandOver();
        std::istringstream stream(bytes);
        platform::BinaryReader in(stream);
        const std::optional<PlotFileHeader> header = ReadPlotHeader(in);
        EXPECT_TRUE(header.has_value());
        return ReadPatternCut(in);
    }

    QString failure;
    platform::RecordingLaunchResponder launches;
    platform::ScopedLaunchResponder launchGuard{launches};
};

class PlotDoors : public PlotDoorsTest, public ::testing::WithParamInterface<DoorDeck> {};

TEST_P(PlotDoors, OpenWithTheGridsFigures)
{
    const std::vector<QStringList> rows = RunAll(GetParam().name);
    ASSERT_FALSE(rows.empty());
    window->show();
    std::vector<std::size_t> plotted;
    for (std::size_t f = 0; f < rows.size(); ++f)
        if (Plotted(rows[f]))
            plotted.push_back(f);

    // The 3D plot: one record for every row with a gain or a directivity, in order (where
    // the deck's far-field option gives a 3D plot at all).
    QFile::remove(QDir(Folder()).filePath("Zavuz.tmp"));
    const std::size_t boxes = dialogs.shown.size();
    window->findChild<QAction*>(QStringLiteral("Res_FarField3D"))->trigger();
    const QStringList box = BoxesFrom(boxes);
    const bool threeD = AppSettings.FarFieldOption == 0 || AppSettings.FarFieldOption == 3;
    if (!threeD) {
        ASSERT_EQ(box.size(), 1);
        EXPECT_TRUE(box[0].contains("Full 3D")) << box[0].toStdString();
    } else if (plotted.size() < rows.size()) {
        ASSERT_EQ(box.size(), 1) << box.join(u'|').toStdString();
        EXPECT_TRUE(box[0].contains("Input resistance below what the solve resolves") ||
                    box[0].contains("is not positive") || box[0].contains("the far field vanishes"))
            << box[0].toStdString();
    } else {
        EXPECT_EQ(box.join(u'|').toStdString(), "");
    }
    if (threeD && !plotted.empty()) {
        const std::string handOver = HandOver();
        const std::size_t phi = FarFieldPhiCount();
        const std::size_t theta = FarFieldThetaCount();
        const std::size_t recordSize = 56 + 2 * 16 * phi * theta;
        ASSERT_EQ(HandOverField<std::uint16_t>(handOver, 12), plotted.size());
        ASSERT_GE(handOver.size(), plotted.size() * recordSize);
        const std::size_t first = handOver.size() - plotted.size() * recordSize;
        for (std::size_t i = 0; i < plotted.size(); ++i) {
            const std::size_t at = first + i * recordSize;
            SCOPED_TRACE("3D plot at " + std::to_string(HandOverField<double>(handOver, at)) +
                         " Hz");
            const PowerFigures figures{AppSettings.FarFieldDistance,
                                       HandOverField<double>(handOver, at + 8),
                                       HandOverField<double>(handOver, at + 16),
                                       HandOverField<double>(handOver, at + 40),
                                       HandOverField<double>(handOver, at + 48),
                                       AppSettings.EnvironmentKind,
                                       PatternCutPeakOverWholeSphere(CutRecordFarFieldOption())};
            std::vector<complexd> ePhi(phi * theta), eTheta(phi * theta);
            std::memcpy(ePhi.data(), handOver.data() + at + 56, ePhi.size() * 16);
            std::memcpy(eTheta.data(), handOver.data() + at + 56 + ePhi.size() * 16,
                        eTheta.size() * 16);
            EXPECT_TRUE(DensitiesWithinPeak(ePhi, eTheta, AppSettings.MediumEpsR,
                                            AppSettings.MediumMuR, figures.PeakDensity));
            ExpectGridFigures(ViewerFigures(figures), rows[plotted[i]]);
        }
    } else {
        EXPECT_EQ(HandOver(), "");
    }

    // The cut of the first and the last frequency.
    for (const std::size_t f : {std::size_t{0}, rows.size() - 1}) {
        SCOPED_TRACE("cut at row " + std::to_string(f));
        QFile::remove(QDir(Folder()).filePath("Zavuz.tmp"));
        const std::size_t before = dialogs.shown.size();
        PlotCut(static_cast<int>(f));
        if (!Plotted(rows[f])) {
            ASSERT_EQ(BoxesFrom(before).size(), 1);
            const QString why = BoxesFrom(before)[0];
            EXPECT_FALSE(NoGainReason({f}, JudgeRunInputs()).isEmpty());
            EXPECT_TRUE(why.contains(NoGainReason({f}, JudgeRunInputs()))) << why.toStdString();
            EXPECT_EQ(HandOver(), "");
            continue;
        }
        EXPECT_EQ(BoxesFrom(before).join(u'|').toStdString(), "");
        const PatternCutRecord cut = HandedCut();
        const PowerFigures figures = CutFigures(cut);
        RequireShowablePowerFigures(figures, true);
        ExpectGridFigures(ViewerFigures(figures), rows[f]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Decks, PlotDoors,
    ::testing::Values(DoorDeck{"small-loop-5khz.nec"}, DoorDeck{"small-loop-sweep.nec"},
                      DoorDeck{"copper-loop-vlf.nec"}, DoorDeck{"current-fed-line.nec"},
                      DoorDeck{"current-source-on-port.nec"}, DoorDeck{"active-dipole.nec"},
                      DoorDeck{"dipole.nec"}, DoorDeck{"yagi.nec"}, DoorDeck{"linefed.nec"},
                      DoorDeck{"line-fed-full-wave.nec"}, DoorDeck{"half-wave-line.nec"},
                      DoorDeck{"current-source-loop.nec"}, DoorDeck{"thin-loop-18seg-100hz.nec"},
                      DoorDeck{"resistive-loop-perfect-ground.nec"},
                      DoorDeck{"loop-300m-10khz.nec"}, DoorDeck{"dipole-partial-grid.nec"},
                      DoorDeck{"current-dipole-ground.nec"},
                      DoorDeck{"real-ground-partial-grid.nec"},
                      DoorDeck{"coarse-grid-lossless.nec"}, DoorDeck{"lossy-dipole-cut.nec"},
                      DoorDeck{"lossy-dipole-partial-grid.nec"},
                      DoorDeck{"lossy-loop-ground-cut.nec"}, DoorDeck{"low-dipole-poor-soil.nec"},
                      DoorDeck{"dipole-in-ground-plane.nec"}, DoorDeck{"pair-600wl-gn0.nec"}),
    [](const ::testing::TestParamInfo<DoorDeck>& info) {
        return testsupport::TestNamePart(info.param.name);
    });

// A cut of a "Full 3D" Setup grid that covers part of the sphere (a deck's
// own grid: a dipole along z seen from theta 0 to 40 degrees, its peak at
// 90 degrees outside it) states "Custom", so that no viewer takes its peak
// for the sphere's: the viewers show the directivity the grid shows, as
// before, rather than leave it out with words about input minus loss. A
// grid over the whole sphere keeps "Full 3D".
TEST_F(PlotDoorsTest, PartialGridCutsDoNotClaimTheWholeSphere)
{
    struct Case {
        const char* deck;
        std::int32_t option;
    };
    for (const Case& c : {Case{"dipole-partial-grid.nec", 3}, Case{"dipole.nec", 0}}) {
        SCOPED_TRACE(c.deck);
        const std::vector<QStringList> rows = RunAll(c.deck);
        ASSERT_EQ(rows.size(), 1u);
        window->show();
        EXPECT_EQ(AppSettings.FarFieldOption, 0);
        QFile::remove(QDir(Folder()).filePath("Zavuz.tmp"));
        PlotCut(0);
        const PatternCutRecord cut = HandedCut();
        EXPECT_EQ(cut.FarFieldOption, c.option);
        const PowerFigures figures = CutFigures(cut);
        EXPECT_EQ(DirectivityOmission(figures), nullptr) << DirectivityOmission(figures);
        ASSERT_TRUE(GridNumber(rows[0][kDir]).has_value());
        EXPECT_NEAR(Decibels(SphereArea() * cut.PeakDensity / (cut.InputPower - cut.StructureLoss)),
                    *GridNumber(rows[0][kDir]),
                    testsupport::WithinShownDigits(rows[0][kDir], kCellDb));
    }
}

}  // namespace plot_doors
