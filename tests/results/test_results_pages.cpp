// The results grid and the four charts of the Plots tab: the refresh's two
// passes, the export, the title clicks and the chart options, driven through
// the page's own controls.
#include "results_test_support.h"

#include "engine/FeederTuner.h"
#include "files/PlotBodies.h"
#include "platform/BinaryIO.h"
#include "results/GridCsvFile.h"
#include "results/InputResolution.h"
#include "results/ResultsPages.h"
#include "support/TestNames.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGraphicsTextItem>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <ostream>

using namespace resultstest;

namespace {

constexpr double kArea = 12.566370614359172;

template <typename Case>
std::string PageLabelName(const ::testing::TestParamInfo<Case>& info)
{
    return testsupport::TestNamePart(info.param.label);
}

class ResultsGrid : public ResultsTest {
public:
    void SetUp() override
    {
        ResultsTest::SetUp();
        resultsTab = std::make_unique<QWidget>();
        plotsTab = std::make_unique<QWidget>();
        pages = new ResultsPages(resultsTab.get(), plotsTab.get());
        grid = pages->StringGrid_Results;
        AppSettings.FarFieldDone = 0;
        AppSettings.ZinPlotType = 0;
    }

    void TearDown() override
    {
        plotsTab.reset();
        resultsTab.reset();
        ResultsTest::TearDown();
    }

    // One wire with a 25 V source on its middle segment: a middle current of
    // 0.25 A gives Z = 100 ohms.
    void OneSourceModel() { AddWire(3, 0.0, 1, 25.0); }

    QStringList Cells(int row, int first, int last) const
    {
        QStringList cells;
        for (int c = first; c <= last; ++c)
            cells << grid->Cells(c, row);
        return cells;
    }

    // Points of a filled series as (x, y) pairs in their order.
    std::vector<QPointF> Points(int series)
    {
        std::vector<QPointF> points;
        const ChartSeries& s = pages->Filled(series);
        for (int i = 0; i < s.Count(); ++i)
            points.emplace_back(s.X(i), s.Y(i));
        return points;
    }

    void Click(QRadioButton* button) { button->click(); }

    std::unique_ptr<QWidget> resultsTab;
    std::unique_ptr<QWidget> plotsTab;
    ResultsPages* pages = nullptr;
    TStringGrid* grid = nullptr;
};

// ---------------------------------------------------------------------------
// Header rows and the refresh frame
// ---------------------------------------------------------------------------

TEST_F(ResultsGrid, HeaderRowsAndOneFixedRowAndColumn)
{
    SetFrequencies({});
    pages->Refresh(false);
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->ColCount(), 13);
    EXPECT_EQ(grid->FixedRows(), 1);
    EXPECT_EQ(grid->FixedCols(), 1);
    EXPECT_EQ(grid->Cells(2, 0), "           Rin");
    EXPECT_EQ(grid->Cells(9, 0), "        F/ R   H");
    EXPECT_EQ(grid->Cells(1, 1), "          MHz");
    EXPECT_EQ(pages->Label_ChartFreq->text(), "MHz");
    // The unit row is an ordinary, editable row.
    EXPECT_TRUE(grid->item(1, 2)->flags() & Qt::ItemIsEditable);
}

TEST_F(ResultsGrid, RefreshDuringTheBulkRunChangesNothing)
{
    OneSourceModel();
    WriteCurrents({{0.0, 0.25, 0.0}, {0.0, 0.25, 0.0}, {0.0, 0.25, 0.0}});
    grid->SetCells(2, 0, "old title");
    CopySettingText(AppSettings.FrequencyUnitText, "GHz");
    pages->Refresh(true);
    EXPECT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->Cells(2, 0), "old title");
    EXPECT_EQ(grid->Cells(1, 1), "          MHz");
    EXPECT_EQ(pages->Filled(1).Count(), 0);
}

// ---------------------------------------------------------------------------
// Impedance pass
// ---------------------------------------------------------------------------

struct ImpedanceCase {
    const char* label;
    complexd current;
    QStringList cells;  // columns 2 to 5
};

class ImpedancePass : public ResultsGrid, public ::testing::WithParamInterface<ImpedanceCase> {};

TEST_P(ImpedancePass, WritesColumnsTwoToFiveAndBlanksTheFarField)
{
    const ImpedanceCase& c = GetParam();
    OneSourceModel();
    SetFrequencies({100e6});
    WriteCurrents({{0.0, c.current, 0.0}});
    pages->Refresh(false);
    ASSERT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(Cells(2, 0, 1), (QStringList{"1", "100"}));
    EXPECT_EQ(Cells(2, 2, 5), c.cells);
    EXPECT_EQ(Cells(2, 6, 12), QStringList(7, " "));
    ASSERT_EQ(pages->Filled(1).Count(), 1);
    EXPECT_EQ(pages->Filled(1).X(0), 100.0);
    EXPECT_EQ(pages->Filled(1).Y(0), TextToFloat(c.cells[0]));
    EXPECT_EQ(pages->Filled(3).Y(0), TextToFloat(c.cells[2]));
}

const ImpedanceCase kImpedanceCases[] = {
    {"mismatch", {0.25, 0.0}, {"100", "0", "2", "-9.54243"}},
    {"perfect_match", {0.5, 0.0}, {"50", "0", "1", "-100"}},
};
INSTANTIATE_TEST_SUITE_P(Cases, ImpedancePass, ::testing::ValuesIn(kImpedanceCases),
                         PageLabelName<ImpedanceCase>);

// A source that draws no current has no input resistance: the grid shows
// neither a figure for it (1e308) nor the VSWR and S11 formed from it, and
// the resistance chart has no point there; a current of 1e-300 A still has
// its resistance.
TEST_F(ResultsGrid, ZeroCurrentShowsNoInputResistance)
{
    OneSourceModel();
    SetFrequencies({100e6, 200e6});
    WriteCurrents({{0.0, 0.0, 0.0}, {0.0, 1e-300, 0.0}});
    pages->Refresh(false);
    ASSERT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(Cells(2, 2, 5), (QStringList{" ", "0", " ", " "}));
    EXPECT_EQ(grid->Cells(2, 3), "2.5E+301");
    ASSERT_EQ(pages->Filled(1).Count(), 1);
    EXPECT_EQ(pages->Filled(1).X(0), 200.0);
}

TEST_F(ResultsGrid, NumbersStayOnOneLineAndWhole)
{
    OneSourceModel();
    SetFrequencies({0.000123456789e6, 1234.56789e6});
    // Long numbers in every impedance column.
    WriteCurrents({{0.0, {1.23456789e-7, -3.3e-9}, 0.0}, {0.0, {0.0123, 0.0456}, 0.0}});
    pages->Refresh(false);
    ASSERT_EQ(grid->RowCount(), 4);
    EXPECT_FALSE(grid->wordWrap());
    EXPECT_EQ(grid->Cells(1, 2), "0.000123456789");
    EXPECT_EQ(Cells(2, 2, 3), (QStringList{"2.02355E+08", "5.40896E+06"}));
    const QFontMetrics metrics(grid->font());
    for (int row = 0; row < grid->RowCount(); ++row)
        for (int c = 0; c < grid->ColCount(); ++c) {
            SCOPED_TRACE(grid->Cells(c, row).toStdString());
            EXPECT_GT(grid->columnWidth(c), metrics.horizontalAdvance(grid->Cells(c, row)));
        }
}

TEST_F(ResultsGrid, CurrentsOnlyRefreshClearsTheGainAndRatioCharts)
{
    OneSourceModel();
    WriteCurrents({{0.0, 0.25, 0.0}, {0.0, 0.25, 0.0}, {0.0, 0.25, 0.0}});
    for (int k : {5, 7, 8})
        pages->Filled(k).Add(1.0, 2.0, 0);
    pages->Refresh(false);
    for (int k : {5, 7, 8})
        EXPECT_EQ(pages->Filled(k).Count(), 0) << "Series" << k;
    EXPECT_EQ(pages->Filled(2).Count(), 3);
}

TEST_F(ResultsGrid, ARefusedRecordShowsOneBoxAndBlanksTheRowsNotReached)
{
    OneSourceModel();
    WriteCurrents({{0.0, 0.25, 0.0}});  // one record for three frequencies
    pages->Refresh(false);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].text.contains("current.tmp"))
        << dialogs.shown[0].text.toStdString();
    EXPECT_EQ(Cells(2, 2, 3), (QStringList{"100", "0"}));
    for (int row : {3, 4}) {
        EXPECT_EQ(Cells(row, 0, 1),
                  (QStringList{QString::number(row - 1), QString::number((row - 1) * 100)}));
        EXPECT_EQ(Cells(row, 2, 12), QStringList(11, " ")) << row;
    }
}

TEST_F(ResultsGrid, IncidentWaveWritesOnlyTheFrequencyColumnsAndClearsTheCharts)
{
    OneSourceModel();
    AppSettings.IncidentWave = 1;
    for (int k : {1, 2, 3, 5, 7, 8})
        pages->Filled(k).Add(1.0, 2.0, 0);
    pages->Refresh(false);
    EXPECT_EQ(Cells(3, 0, 1), (QStringList{"2", "200"}));
    EXPECT_EQ(Cells(3, 2, 12), QStringList(11, " "));
    for (int k : {1, 2, 3, 5, 7, 8})
        EXPECT_EQ(pages->Filled(k).Count(), 0) << "Series" << k;
    EXPECT_TRUE(dialogs.shown.empty());
}

// ---------------------------------------------------------------------------
// Far-field pass
// ---------------------------------------------------------------------------

// R 100 m, one frequency, a 5 x 5 grid (phi 0..360 by 90, theta 0..180 by 45).
class FarFieldPass : public ResultsGrid {
public:
    void SetUp() override
    {
        ResultsGrid::SetUp();
        OneSourceModel();
        SetFrequencies({100e6});
        AppSettings.FarFieldDone = 1;
        AppSettings.FarFieldOption = 0;
        AppSettings.FarFieldDistance = 100.0;
        SetFarFieldGrid(0, 90, 360, 0, 45, 180);
        for (int p = 0; p < 5; ++p)
            for (int t = 0; t < 5; ++t) {
                ePhi.emplace_back(0.1 * p, 0.0);
                eTheta.emplace_back(1.0 + t * t + 0.5 * p, 0.2 * t);
            }
        const double area = kArea * 100.0 * 100.0;
        power = PowerRecord{100e6, 1.64 / area, 0.5 / area, 90 * kDeg, 90 * kDeg, 1.0, 0.1};
    }

    void WriteFiles(std::uint16_t phiCount = 5, std::uint16_t thetaCount = 5)
    {
        WriteFarField(ResultFileName::Ephi, phiCount, thetaCount, {ePhi});
        WriteFarField(ResultFileName::Etheta, phiCount, thetaCount, {eTheta});
        WritePowers({power});
    }

    complexd Ratios(std::uint16_t phiCount, std::uint16_t thetaCount, std::uint8_t overPhi,
                    std::uint16_t index) const
    {
        std::vector<const complexd*> phiRows;
        std::vector<const complexd*> thetaRows;
        for (int p = 0; p < phiCount; ++p) {
            phiRows.push_back(ePhi.data() + thetaCount * p);
            thetaRows.push_back(eTheta.data() + thetaCount * p);
        }
        const CutRatios r = FrontToBackRatio(phiRows.data(), thetaRows.data(), phiCount, thetaCount,
                                             overPhi, index, AppSettings);
        // The grid covers whole circles: both ratios are there (NaN would
        // show where one is not).
        constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
        return {r.frontToRear.value_or(kNone), r.frontToBack.value_or(kNone)};
    }

    std::vector<complexd> ePhi;
    std::vector<complexd> eTheta;
    PowerRecord power;
};

TEST_F(FarFieldPass, DirectivityGainAndEfficiency)
{
    WriteFiles();
    pages->Refresh(false);
    EXPECT_EQ(Cells(2, 6, 8), (QStringList{"2.60601", "2.14844", "90"}));
    EXPECT_EQ(grid->Cells(9, 2), FormatNumber(Ratios(5, 5, 1, 2).real()));
    EXPECT_EQ(grid->Cells(12, 2), FormatNumber(Ratios(5, 5, 0, 1).imag()));
    ASSERT_EQ(Points(5).size(), 1u);
    EXPECT_EQ(Points(5)[0], QPointF(100.0, 2.14844));
    // The impedance columns are left to the impedance pass.
    EXPECT_EQ(grid->Cells(2, 2), "");
}

TEST_F(FarFieldPass, ZeroInputPowerGivesInfAndAGainPointAtAMillion)
{
    power.InputPower = 0.0;
    WriteFiles();
    pages->Refresh(false);
    EXPECT_EQ(Cells(2, 7, 8), (QStringList{"INF", "INF"}));
    ASSERT_EQ(Points(5).size(), 1u);
    EXPECT_EQ(Points(5)[0].y(), 1e6);
}

// A model without loss whose input power the far-field step wrote as none
// (0 W): the sphere's power contradicted input minus loss, so the input
// resistance is in doubt though it lies far above its rounding (100 ohm
// here). Neither the resistance nor the VSWR and S11 formed from it are
// shown, the reactance is; the directivity is the sphere's (peak over
// average density), the gain the directivity and the efficiency 100 %, and
// the note says so in the words of a model that takes no power but by
// radiation. The sphere's power errs by 1e-4 of itself (4.3e-4 dB), so its
// directivity, 5.15874 dBi, shows to 0.0001 dB (the error's decade); a record with its input
// power (100 ohm, far above its rounding) is shown as the circuit gives it,
// to every digit.
TEST_F(FarFieldPass, LosslessModelTheSphereContradictsShowsTheSpheresFigures)
{
    AppSettings.CurrentsDone = 1;
    WriteCurrents({{0.0, 0.25, 0.0}});
    power.InputPower = 0.0;
    power.StructureLoss = 0.0;
    WriteFiles();
    pages->Refresh(false);
    EXPECT_EQ(Cells(2, 2, 5), (QStringList{" ", "0", " ", " "}));
    const QString directivity = FormatNumber(10.0 * std::log10(1.64 / 0.5));
    EXPECT_EQ(directivity, "5.15874");
    EXPECT_EQ(Cells(2, 6, 8), (QStringList{"5.1587", "5.1587", "100"}));
    const QString note = SphereBalanceNote(JudgeRunInputs());
    EXPECT_TRUE(note.contains("in a model that takes no power but by radiation: the input "
                              "resistance carries no digit there"))
        << note.toStdString();

    // As File Open refreshes: the impedance pass, then the far-field pass.
    power.InputPower = 0.5;
    WriteFiles();
    AppSettings.FarFieldDone = 0;
    pages->Refresh(false);
    AppSettings.FarFieldDone = 1;
    pages->Refresh(false);
    EXPECT_EQ(Cells(2, 2, 5),
              (QStringList{"100", "0", "2", FormatNumber(20.0 * std::log10(1.0 / 3.0))}));
    EXPECT_EQ(Cells(2, 6, 8), (QStringList{directivity, directivity, "100"}));
    EXPECT_EQ(SphereBalanceNote(JudgeRunInputs()), "");
}

// The sphere's power against the record's input power (1 W) over a real
// ground, where the radiated power is the sphere's, and a record whose
// sphere quadrature did not converge in free space and over a real ground:
// what the grid shows of Dir., Gain and Eff., the gain chart's points, and
// the words of the run's note and of a plot's box. The sphere's power errs
// by 1e-4 of itself (4.3e-4 dB): the Dir. formed over it shows to 0.0001 dB,
// the Eff. to the decade of its 1e-4 (0.001 % of 50 %, 0.01 % of 100 %; an
// efficiency above 100 % by no more than that reads 100);
// the gain over the resolved input power keeps every digit (2.14844 dBi).
struct SphereVerdictCase {
    const char* name;
    std::int32_t environment;
    double sphere;               // W; below zero: the record says kSphereNotConverged
    std::vector<QString> cells;  // Dir., Gain, Eff.
    const char* words;           // nullptr: no note
};

void PrintTo(const SphereVerdictCase& c, std::ostream* os) { *os << c.name; }

class SphereVerdicts : public FarFieldPass,
                       public ::testing::WithParamInterface<SphereVerdictCase> {};

TEST_P(SphereVerdicts, LeaveOutWhatTheSphereCannotHold)
{
    const SphereVerdictCase& c = GetParam();
    AppSettings.EnvironmentKind = c.environment;
    AppSettings.CurrentsDone = 1;
    WriteCurrents({{0.0, 0.25, 0.0}});
    const double area = kArea * 100.0 * 100.0;
    power.AverageDensity = c.sphere < 0.0 ? kSphereNotConverged : c.sphere / area;
    WriteFiles();
    pages->Refresh(false);
    EXPECT_EQ(Cells(2, 6, 8), QStringList(c.cells.begin(), c.cells.end()));
    EXPECT_EQ(Points(5).size(), c.cells[1] == " " ? 0u : 1u);
    const QString note = SphereBalanceNote(JudgeRunInputs());
    const QString box = NoGainReason({0}, JudgeRunInputs());
    if (c.words == nullptr) {
        EXPECT_EQ(note.toStdString(), "");
        return;
    }
    EXPECT_TRUE(note.contains(QString::fromLatin1(c.words))) << note.toStdString();
    // A plot's box gives the words where the grid shows no gain.
    if (c.cells[1] == " ") {
        EXPECT_TRUE(box.contains(QString::fromLatin1(c.words))) << box.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Records, SphereVerdicts,
    ::testing::Values(SphereVerdictCase{"RealGroundSphereBelowInput",
                                        2,
                                        0.5,
                                        // 5.15874 dBi
                                        {"5.1587", FormatNumber(10.0 * std::log10(1.64)), "50"},
                                        nullptr},
                      // Within the sphere's error (1e-4 of it) of the input power: shown.
                      SphereVerdictCase{"RealGroundSphereAtInput",
                                        2,
                                        1.00005,
                                        // 2.14822 dBi; 100.005 % within 0.0100005 %
                                        {"2.1482", FormatNumber(10.0 * std::log10(1.64)), "100"},
                                        nullptr},
                      SphereVerdictCase{"RealGroundSphereAboveInput",
                                        2,
                                        2.4,
                                        // -1.65367 dBi
                                        {"-1.6537", " ", " "},
                                        "exceeds the input power by more than both their errors"},
                      // The gain, the peak over the input power, needs no
                      // sphere.
                      SphereVerdictCase{"FreeSpaceUnconverged",
                                        0,
                                        -1.0,
                                        {" ", "2.14844", " "},
                                        "the far-field sphere's integral did not converge"},
                      SphereVerdictCase{"RealGroundUnconverged",
                                        2,
                                        -1.0,
                                        {" ", "2.14844", " "},
                                        "the far-field sphere's integral did not converge"}),
    [](const ::testing::TestParamInfo<SphereVerdictCase>& info) {
        return std::string(info.param.name);
    });

// The grid of a case: the fixture's whole sphere, its phi 0 row alone (a
// cut over theta) or its theta 90 column alone (a cut over phi).
enum class CutGrid { Sphere, PhiRow, ThetaColumn };

struct CutOptionCase {
    const char* label;
    std::int32_t farFieldOption;
    std::int32_t environment;
    CutGrid grid;
    std::vector<int> blankColumns;  // ratios the grid leaves out
};

void PrintTo(const CutOptionCase& c, std::ostream* os) { *os << c.label; }

class FarFieldCuts : public FarFieldPass, public ::testing::WithParamInterface<CutOptionCase> {};

// Whatever the far-field option, the ratios of a cut are the grid's where it
// holds their directions and blank where it does not: a cut of one
// direction (a single cut's other) shows neither, never 0 dB, and neither
// chart takes a point of it.
TEST_P(FarFieldCuts, RatiosAreTheGridsCutsWhateverTheOption)
{
    const CutOptionCase& c = GetParam();
    AppSettings.FarFieldOption = c.farFieldOption;
    AppSettings.EnvironmentKind = c.environment;
    std::uint16_t phiCount = 5;
    std::uint16_t thetaCount = 5;
    if (c.grid == CutGrid::PhiRow) {
        SetFarFieldGrid(0, 90, 0, 0, 45, 180);
        ePhi.resize(5);
        eTheta.resize(5);
        phiCount = 1;
    } else if (c.grid == CutGrid::ThetaColumn) {
        SetFarFieldGrid(0, 90, 360, 90, 45, 90);
        std::vector<complexd> phiColumn, thetaColumn;
        for (int p = 0; p < 5; ++p) {
            phiColumn.push_back(ePhi[5 * p + 2]);
            thetaColumn.push_back(eTheta[5 * p + 2]);
        }
        ePhi = phiColumn;
        eTheta = thetaColumn;
        thetaCount = 1;
    }
    WriteFiles(phiCount, thetaCount);
    pages->Refresh(false);
    // The record's maximum, theta 90 and phi 90, in the grid.
    const std::uint16_t thetaIndex = thetaCount == 5 ? 2 : 0;
    const std::uint16_t phiIndex = phiCount == 5 ? 1 : 0;
    const complexd h = Ratios(phiCount, thetaCount, 1, thetaIndex);
    const complexd v = Ratios(phiCount, thetaCount, 0, phiIndex);
    const double expected[4] = {h.real(), h.imag(), v.real(), v.imag()};
    for (int k = 0; k < 4; ++k) {
        const int column = 9 + k;
        SCOPED_TRACE(column);
        const bool blank =
            std::find(c.blankColumns.begin(), c.blankColumns.end(), column) != c.blankColumns.end();
        EXPECT_EQ(std::isnan(expected[k]), blank);
        EXPECT_EQ(grid->Cells(column, 2), blank ? QString(" ") : FormatNumber(expected[k]));
    }
    // The chart of the horizontal cut (the page's default) takes what is shown.
    const bool hBlank = std::isnan(expected[0]);
    EXPECT_EQ(pages->Filled(7).Count(), hBlank ? 0 : 1);
    EXPECT_EQ(pages->Filled(8).Count(), std::isnan(expected[1]) ? 0 : 1);
    EXPECT_TRUE(dialogs.shown.empty());
}

const CutOptionCase kCutOptionCases[] = {
    // The whole sphere: the cut over theta of every option but "Full 3D"
    // is its half-plane, whose rear is off the grid.
    {"full_3d", 0, 0, CutGrid::Sphere, {}},
    {"vertical", 1, 0, CutGrid::Sphere, {11}},
    {"horizontal", 2, 0, CutGrid::Sphere, {11}},
    {"custom", 3, 0, CutGrid::Sphere, {11}},
    {"vertical_one_cut", 1, 0, CutGrid::PhiRow, {9, 10, 11}},
    {"full_3d_one_cut_over_theta", 0, 0, CutGrid::PhiRow, {9, 10, 11}},
    {"horizontal_one_cut", 2, 0, CutGrid::ThetaColumn, {11, 12}},
    {"horizontal_one_cut_over_ground", 2, 1, CutGrid::ThetaColumn, {11, 12}},
};
INSTANTIATE_TEST_SUITE_P(Options, FarFieldCuts, ::testing::ValuesIn(kCutOptionCases),
                         PageLabelName<CutOptionCase>);

TEST_F(FarFieldPass, CutThroughTheMaximumRoundsToTheNearestGridAngle)
{
    // Theta 0..180 by 5 degrees: 25 steps of 5 degrees in radians divided by
    // the step lands just under 25.
    SetFarFieldGrid(0, 90, 360, 0, 5, 180);
    ePhi.clear();
    eTheta.clear();
    for (int p = 0; p < 5; ++p)
        for (int t = 0; t < 37; ++t) {
            ePhi.emplace_back(0.01 * p * t, 0.0);
            eTheta.emplace_back(1.0 + 0.3 * t + 0.5 * p, 0.02 * t * t);
        }
    power.ThetaOfMax = 25 * AppSettings.ThetaStep;
    ASSERT_LT((power.ThetaOfMax - AppSettings.ThetaStart) / AppSettings.ThetaStep, 25.0);
    WriteFiles(5, 37);
    ASSERT_NE(Ratios(5, 37, 1, 25), Ratios(5, 37, 1, 24));
    pages->Refresh(false);
    EXPECT_EQ(grid->Cells(9, 2), FormatNumber(Ratios(5, 37, 1, 25).real()));
    EXPECT_EQ(grid->Cells(10, 2), FormatNumber(Ratios(5, 37, 1, 25).imag()));
}

TEST_F(FarFieldPass, MissingFileShowsOneBoxAndBlanksTheFarFieldColumns)
{
    WriteFarField(ResultFileName::Ephi, 5, 5, {ePhi});
    WritePowers({power});  // no "Etheta.tmp"
    grid->SetCells(6, 2, "old");
    pages->Refresh(false);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(Cells(2, 6, 12), QStringList(7, " "));
}

// ---------------------------------------------------------------------------
// Cell numbers
// ---------------------------------------------------------------------------

struct CellCase {
    const char* label;
    const char* decimal;
    const char* text;
    bool number;
    double value;
};

class CellNumbers : public ::testing::TestWithParam<CellCase> {};

TEST_P(CellNumbers, TakeWhatTheGridWritesAndRefuseTheRest)
{
    const CellCase& c = GetParam();
    ScopedDecimalSymbol symbol{QString::fromLatin1(c.decimal)};
    if (c.number) {
        EXPECT_EQ(CellNumber(QString::fromLatin1(c.text)), c.value);
    } else {
        try {
            CellNumber(QString::fromLatin1(c.text));
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const ConversionError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromLatin1(c.text).trimmed()))
                << e.what();
        }
    }
}

const CellCase kCellCases[] = {
    {"general_float", ".", "100.5", true, 100.5},
    {"capital_exponent", ".", "1E+308", true, 1e308},
    {"bare_exponent", ".", "1E16", true, 1e16},
    {"negative", ".", "-9.54243", true, -9.54243},
    {"comma_fraction", ",", "2,60601", true, 2.60601},
    {"comma_exponent", ",", "1,5E-7", true, 1.5e-7},
    {"inf", ".", "INF", false, 0.0},
    {"lower_inf", ".", "inf", false, 0.0},
    {"nan", ".", "nan", false, 0.0},
    {"point_under_comma", ",", "2.5", false, 0.0},
};
INSTANTIATE_TEST_SUITE_P(Texts, CellNumbers, ::testing::ValuesIn(kCellCases),
                         PageLabelName<CellCase>);

TEST_F(ResultsGrid, ChartsTakeTheCellsUnderACommaDecimalSymbol)
{
    ScopedDecimalSymbol comma{QStringLiteral(",")};
    OneSourceModel();
    SetFrequencies({100.5e6});
    WriteCurrents({{0.0, complexd(0.3, 0.0), 0.0}});
    pages->Refresh(false);
    EXPECT_EQ(grid->Cells(1, 2), "100,5");
    EXPECT_EQ(grid->Cells(2, 2), "83,3333");
    EXPECT_TRUE(dialogs.shown.empty());
    ASSERT_EQ(Points(1).size(), 1u);
    EXPECT_EQ(Points(1)[0], QPointF(100.5, 83.3333));
}

// ---------------------------------------------------------------------------
// Export
// ---------------------------------------------------------------------------

TEST_F(ResultsGrid, ExportOfAHeaderOnlyGrid)
{
    SetFrequencies({});
    pages->Refresh(false);
    platform::FileDialogRequest dialog;
    const QString path = WorkPath("grid.csv");
    dialogs.QueueFile(path);
    pages->Export(dialog);
    EXPECT_EQ(dialog.fileName, path);
    QString expected = "SEP=;\r\n";
    for (int row = 0; row < 2; ++row) {
        for (int c = 0; c < 13; ++c)
            expected += grid->Cells(c, row) + ";";
        expected += "\r\n";
    }
    EXPECT_EQ(FileBytes(platform::NativePath(path)), expected.toStdString());
    EXPECT_EQ(expected.count(';'), 27);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(ResultsGrid, ExportThatCannotBeWrittenShowsTheBoxAndKeepsNothing)
{
    platform::FileDialogRequest dialog;
    dialogs.QueueFile(WorkPath("missing/grid.csv"));
    pages->Export(dialog);
    ASSERT_EQ(dialogs.Texts(), QStringList{QString::fromUtf8(kCsvFileOpen)});
    EXPECT_FALSE(QFileInfo::exists(WorkPath("missing/grid.csv")));
}

TEST_F(ResultsGrid, CancelledExportWritesNothing)
{
    platform::FileDialogRequest dialog;
    dialog.fileName = "Untitled.csv";
    dialogs.QueueFileCancel();
    pages->Export(dialog);
    EXPECT_EQ(dialog.fileName, "Untitled.csv");
    EXPECT_TRUE(dialogs.shown.empty());
}

// ---------------------------------------------------------------------------
// Title clicks
// ---------------------------------------------------------------------------

struct TitleCase {
    const char* label;
    int column;
    std::uint8_t zinPlotType;
    std::uint8_t incident;
    std::uint8_t farFieldDone;
    ResultsTitlePlot::List list;
    int item;
};

class TitleClicks : public ResultsTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(TitleClicks, ChooseTheListAndItem)
{
    const TitleCase& c = GetParam();
    AppSettings.ZinPlotType = c.zinPlotType;
    AppSettings.IncidentWave = c.incident;
    AppSettings.FarFieldDone = c.farFieldDone;
    const ResultsTitlePlot plot = TitlePlotOfColumn(c.column);
    EXPECT_EQ(plot.list, c.list);
    if (c.list != ResultsTitlePlot::List::None) {
        EXPECT_EQ(plot.item, c.item);
    }
}

using L = ResultsTitlePlot::List;
const TitleCase kTitleCases[] = {
    {"rin", 2, 0, 0, 1, L::InputImpedances, 0},
    {"xin", 3, 0, 0, 1, L::InputImpedances, 0},
    {"vswr", 4, 0, 0, 1, L::InputImpedances, 2},
    {"s11", 5, 0, 0, 1, L::InputImpedances, 3},
    {"directivity", 6, 0, 0, 1, L::PowerBudget, 5},
    {"gain", 7, 0, 0, 1, L::PowerBudget, 7},
    {"efficiency", 8, 0, 0, 1, L::PowerBudget, 3},
    {"front_to_rear_h", 9, 0, 0, 1, L::PowerBudget, 16},
    {"front_to_back_v", 12, 0, 0, 1, L::PowerBudget, 19},
    {"frequency_column", 1, 0, 0, 1, L::None, 0},
    {"number_column", 0, 0, 0, 1, L::None, 0},
    {"rin_under_feeder", 2, 1, 0, 1, L::None, 0},
    {"vswr_under_tuner", 4, 2, 0, 1, L::None, 0},
    {"gain_without_far_field", 7, 0, 0, 0, L::None, 0},
    {"incident_wave", 4, 0, 1, 1, L::None, 0},
    {"incident_wave_gain", 7, 0, 1, 1, L::None, 0},
};
INSTANTIATE_TEST_SUITE_P(Columns, TitleClicks, ::testing::ValuesIn(kTitleCases),
                         PageLabelName<TitleCase>);

// ---------------------------------------------------------------------------
// Chart options
// ---------------------------------------------------------------------------

// Three frequencies with currents and far field listed.
class ChartOptions : public FarFieldPass {
public:
    void SetUp() override
    {
        FarFieldPass::SetUp();
        SetFrequencies({100e6, 200e6, 300e6});
        WriteCurrents({{0.0, 0.25, 0.0}, {0.0, 0.5, 0.0}, {0.0, 0.2, 0.0}});
        WriteFarField(ResultFileName::Ephi, 5, 5, {ePhi, ePhi, ePhi});
        WriteFarField(ResultFileName::Etheta, 5, 5, {eTheta, eTheta, eTheta});
        PowerRecord lossless = power;
        lossless.StructureLoss = 0.0;
        WritePowers({power, lossless, power});
        AppSettings.FarFieldDone = 0;
        pages->Refresh(false);
        AppSettings.FarFieldDone = 1;
        pages->Refresh(false);
        ASSERT_TRUE(dialogs.shown.empty());
    }
};

// A run of one frequency draws no line: each filled chart series shows its
// one point whether or not "Points" is ticked (four charts looked empty until
// it was). Over three frequencies the points follow the box.
struct PointsCase {
    const char* label;
    int frequencies;
    bool ticked;
    bool shown;
};

class ChartPointsShown : public FarFieldPass, public ::testing::WithParamInterface<PointsCase> {};

TEST_P(ChartPointsShown, OneFrequencyShowsItsPointWithOrWithoutTheBox)
{
    const PointsCase& c = GetParam();
    std::vector<double> frequencies{100e6, 200e6, 300e6};
    std::vector<std::vector<complexd>> currents{{0.0, 0.25, 0.0}, {0.0, 0.5, 0.0}, {0.0, 0.2, 0.0}};
    frequencies.resize(static_cast<std::size_t>(c.frequencies));
    currents.resize(static_cast<std::size_t>(c.frequencies));
    SetFrequencies(frequencies);
    WriteCurrents(currents);
    const std::vector<std::vector<complexd>> phi(currents.size(), ePhi);
    const std::vector<std::vector<complexd>> theta(currents.size(), eTheta);
    WriteFarField(ResultFileName::Ephi, 5, 5, phi);
    WriteFarField(ResultFileName::Etheta, 5, 5, theta);
    WritePowers(std::vector<PowerRecord>(currents.size(), power));
    if (c.ticked)
        pages->CheckBox_Points->click();
    ASSERT_EQ(pages->CheckBox_Points->isChecked(), c.ticked);
    AppSettings.FarFieldDone = 0;
    pages->Refresh(false);
    AppSettings.FarFieldDone = 1;
    pages->Refresh(false);
    ASSERT_TRUE(dialogs.shown.empty());
    for (int k : {1, 2, 3, 5, 7, 8}) {
        SCOPED_TRACE(k);
        ASSERT_EQ(pages->Filled(k).Count(), c.frequencies);
        EXPECT_EQ(pages->Filled(k).Series()->pointsVisible(), c.shown);
    }
    // The box taken back (or ticked) after the refresh changes nothing for
    // a lone point.
    pages->CheckBox_Points->click();
    for (int k : {1, 2, 3, 5, 7, 8})
        EXPECT_EQ(pages->Filled(k).Series()->pointsVisible(), c.frequencies == 1 || !c.ticked)
            << "Series" << k;
}

const PointsCase kPointsCases[] = {
    {"one frequency, box clear", 1, false, true},
    {"one frequency, box ticked", 1, true, true},
    {"three frequencies, box clear", 3, false, false},
    {"three frequencies, box ticked", 3, true, true},
};

INSTANTIATE_TEST_SUITE_P(Runs, ChartPointsShown, ::testing::ValuesIn(kPointsCases),
                         PageLabelName<PointsCase>);

TEST_F(ChartOptions, BothPassesFillEveryColumnAndSeries)
{
    EXPECT_EQ(Cells(3, 2, 8), (QStringList{"50", "0", "1", "-100", "2.14844", "2.14844", "100"}));
    for (int k : {1, 2, 3, 5, 7, 8})
        EXPECT_EQ(pages->Filled(k).Count(), 3) << "Series" << k;
    EXPECT_EQ(Points(3)[1], QPointF(200.0, 1.0));
}

TEST_F(ChartOptions, S11TakesColumnFiveAndRetitlesTheAxis)
{
    Click(pages->RadioGroup_RFAnalysis->Button(1));
    EXPECT_EQ(pages->LeftAxis(2)->titleText(), "S11 [dB]");
    EXPECT_EQ(Points(3)[0], QPointF(100.0, -9.54243));
    EXPECT_EQ(Points(3)[1], QPointF(200.0, -100.0));
    Click(pages->RadioGroup_RFAnalysis->Button(0));
    EXPECT_EQ(pages->LeftAxis(2)->titleText(), "VSWR");
    EXPECT_EQ(Points(3)[0], QPointF(100.0, 2.0));
}

TEST_F(ChartOptions, ACellThatIsNoNumberStopsTheHandlerWithABoxNamingIt)
{
    grid->SetCells(5, 3, "abc");
    Click(pages->RadioGroup_RFAnalysis->Button(1));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].text.contains("abc"));
    // Rows before the bad one were taken.
    EXPECT_EQ(Points(3)[0].y(), -9.54243);
}

TEST_F(ChartOptions, PatternVTakesTheVerticalColumns)
{
    Click(pages->RadioGroup_Pattern->Button(1));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Points(7)[i].y(), TextToFloat(grid->Cells(11, 2 + i)));
        EXPECT_EQ(Points(8)[i].y(), TextToFloat(grid->Cells(12, 2 + i)));
    }
}

TEST_F(ChartOptions, FeederRebuildsOnlyTheImpedanceColumnsAndCharts)
{
    AppSettings.LineLoadType = 0;
    const QStringList farField = Cells(2, 6, 12);
    const std::vector<QPointF> gain = Points(5);
    grid->SetCells(2, 2, "edited");
    Click(pages->RadioGroup_ZinPlotType->Button(1));
    EXPECT_EQ(AppSettings.ZinPlotType, 1);
    AppSettings.RunFrequency = 100e6;
    const complexd z = FeedLineInputImpedance(complexd(100.0, 0.0), AppSettings);
    EXPECT_EQ(grid->Cells(2, 2), FormatNumber(z.real()));
    EXPECT_EQ(grid->Cells(3, 2), FormatNumber(z.imag()));
    EXPECT_EQ(Cells(2, 6, 12), farField);
    EXPECT_EQ(Points(5), gain);
    EXPECT_EQ(Points(1)[0].y(), TextToFloat(FormatNumber(z.real())));
}

TEST_F(ChartOptions, TunerWithoutCurrentsOnlyStoresTheChoice)
{
    AppSettings.CurrentsDone = 0;
    const QStringList row = Cells(2, 0, 12);
    Click(pages->RadioGroup_ZinPlotType->Button(2));
    EXPECT_EQ(AppSettings.ZinPlotType, 2);
    EXPECT_EQ(Cells(2, 0, 12), row);
}

TEST_F(ChartOptions, ClosedGateLeavesTheChoiceUnstored)
{
    pages->ZinPlotTypeTag = 0;
    Click(pages->RadioGroup_ZinPlotType->Button(2));
    EXPECT_EQ(AppSettings.ZinPlotType, 0);
}

struct DrawEveryCase {
    const char* label;
    const char* text;
    int every;
};

class DrawEvery : public ResultsGrid, public ::testing::WithParamInterface<DrawEveryCase> {};

TEST_P(DrawEvery, TakesPositiveIntegersOnlyAndReportsNothing)
{
    const DrawEveryCase& c = GetParam();
    pages->Edit_DrawEvery->setText(QString::fromLatin1(c.text));
    EXPECT_EQ(pages->MarksEvery(), c.every);
    EXPECT_TRUE(dialogs.shown.empty());
}

const DrawEveryCase kDrawEveryCases[] = {
    {"two", "2", 2}, {"ten", "10", 10}, {"zero", "0", 3}, {"negative", "-2", 3}, {"text", "abc", 3},
};
INSTANTIATE_TEST_SUITE_P(Texts, DrawEvery, ::testing::ValuesIn(kDrawEveryCases),
                         PageLabelName<DrawEveryCase>);

TEST_F(ChartOptions, MarksOnEveryNthPoint)
{
    pages->CheckBox_Marks->click();
    pages->Edit_DrawEvery->setText("2");
    QLineSeries* s = pages->Series1;
    EXPECT_TRUE(s->pointLabelsVisible());
    const auto config = s->pointsConfiguration();
    const auto shown = [&](int i) {
        return config.value(i).value(QXYSeries::PointConfiguration::LabelVisibility).toBool();
    };
    EXPECT_TRUE(shown(0));
    EXPECT_FALSE(shown(1));
    EXPECT_TRUE(shown(2));
}

TEST_F(ChartOptions, LineWidthPointsAndGrids)
{
    pages->CheckBox_ThickLine->click();
    EXPECT_EQ(pages->Series5->pen().width(), 1);
    pages->CheckBox_Points->click();
    EXPECT_TRUE(pages->Series8->pointsVisible());
    pages->CheckBox_XGrid->click();
    EXPECT_FALSE(pages->BottomAxis(3)->isGridLineVisible());
    pages->CheckBox_YGrid->click();
    EXPECT_FALSE(pages->LeftAxis(2)->isGridLineVisible());
    EXPECT_FALSE(pages->RightAxis(4)->isGridLineVisible());
}

TEST_F(ChartOptions, LogScaleSwapsTheBottomAxes)
{
    Click(pages->RadioGroup_FreqScale->Button(1));
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(pages->BottomAxis(i)->type(), QAbstractAxis::AxisTypeLogValue) << i;
        EXPECT_TRUE(pages->Filled(1).Series()->attachedAxes().contains(pages->BottomAxis(1)));
    }
    Click(pages->RadioGroup_FreqScale->Button(0));
    EXPECT_EQ(pages->BottomAxis(3)->type(), QAbstractAxis::AxisTypeCategory);
}

TEST_F(ChartOptions, EqualScalesShareTheLeftRangeAndHideTheRightLabels)
{
    pages->CheckBox_EqualY->click();
    for (int i : {1, 4}) {
        EXPECT_EQ(pages->RightAxis(i)->labelsBrush().color().alpha(), 0);
        EXPECT_EQ(pages->RightAxis(i)->min(), pages->LeftAxis(i)->min());
        EXPECT_EQ(pages->RightAxis(i)->max(), pages->LeftAxis(i)->max());
    }
    // Xin (0) lies inside the shared range of Rin and Xin.
    EXPECT_LE(pages->LeftAxis(1)->min(), 0.0);
    pages->CheckBox_EqualY->click();
    EXPECT_TRUE(pages->RightAxis(1)->labelsVisible());
    EXPECT_GT(pages->RightAxis(1)->labelsBrush().color().alpha(), 0);
}

TEST_F(ChartOptions, UnsortedFrequenciesPairEachRowWithItsOwnPoint)
{
    SetFrequencies({300e6, 100e6, 200e6});
    WriteCurrents({{0.0, 0.2, 0.0}, {0.0, 0.25, 0.0}, {0.0, 0.5, 0.0}});
    AppSettings.FarFieldDone = 0;
    pages->Refresh(false);
    // Sorted by frequency: 100 (row 1), 200 (row 2), 300 (row 0).
    EXPECT_EQ(Points(1), (std::vector<QPointF>{{100, 100}, {200, 50}, {300, 125}}));
    Click(pages->RadioGroup_RFAnalysis->Button(1));
    EXPECT_EQ(Points(3)[0], QPointF(100.0, -9.54243));
    EXPECT_EQ(Points(3)[1], QPointF(200.0, -100.0));
    EXPECT_EQ(Points(3)[2].x(), 300.0);
    EXPECT_EQ(Points(3)[2].y(), TextToFloat(grid->Cells(5, 2)));
}

TEST_F(ChartOptions, UnitRedisplayRewritesColumnOneAndTheXValues)
{
    AppSettings.FrequencyUnitFactor = 1e-9;
    CopySettingText(AppSettings.FrequencyUnitText, "GHz");
    pages->RedisplayFrequencyUnit();
    EXPECT_EQ(grid->Cells(1, 1), "          GHz");
    EXPECT_EQ(grid->Cells(1, 3), "0.2");
    EXPECT_EQ(pages->Label_ChartFreq->text(), "GHz");
    EXPECT_EQ(Points(7)[2].x(), 0.3);
    EXPECT_EQ(Points(1)[0], QPointF(0.1, 100.0));
}

TEST_F(ChartOptions, RFAnalysisWithHeaderRowsOnlyChangesNothing)
{
    SetFrequencies({});
    pages->Refresh(false);
    Click(pages->RadioGroup_RFAnalysis->Button(1));
    EXPECT_EQ(pages->LeftAxis(2)->titleText(), "VSWR");
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(ChartOptions, PatternVWhileTheFarFieldColumnsAreBlankChangesNothing)
{
    AppSettings.FarFieldDone = 0;
    pages->Refresh(false);
    for (int k : {7, 8})
        pages->Filled(k).Add(100.0, 7.0, 0);
    Click(pages->RadioGroup_Pattern->Button(1));
    EXPECT_EQ(Points(7)[0].y(), 7.0);
    EXPECT_TRUE(dialogs.shown.empty());
}

// ---------------------------------------------------------------------------
// Read-out and enlarging
// ---------------------------------------------------------------------------

class ShownCharts : public ChartOptions {
public:
    void SetUp() override
    {
        ChartOptions::SetUp();
        plotsTab->resize(1200, 640);
        plotsTab->show();
        QApplication::processEvents();
    }

    // The chart shown at `point` of the group box.
    QWidget* ChartAt(QPoint point) const
    {
        QWidget* top = pages->GroupBox_Charts->childAt(point);
        while (top && top->parentWidget() != pages->GroupBox_Charts)
            top = top->parentWidget();
        return top;
    }

    // A left press at the screen place of point i of `series` on chart `index`.
    void PressOnPoint(int index, QLineSeries* series, int i, QPointF offset = {})
    {
        QChartView* view = pages->Chart(index);
        const QPointF inChart = view->chart()->mapToPosition(series->at(i), series);
        const QPoint at = view->mapFromScene(view->chart()->mapToScene(inChart)) + offset.toPoint();
        QMouseEvent press(QEvent::MouseButtonPress, at, view->viewport()->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &press);
    }
};

TEST_F(ShownCharts, PressOnAMarkerShowsItsValuesOnlyWithPointsShown)
{
    PressOnPoint(3, pages->Series5, 1);
    EXPECT_EQ(pages->ChartReadOut(3), "");
    pages->CheckBox_Points->click();
    PressOnPoint(3, pages->Series5, 1);
    EXPECT_EQ(pages->ChartReadOut(3), "200\n2.14844");
    EXPECT_EQ(pages->Chart(3)->toolTip(), "200\n2.14844");
    // A press between points hides the read-out and shows none.
    PressOnPoint(3, pages->Series5, 1, QPointF(0, 40));
    EXPECT_EQ(pages->ChartReadOut(3), "");
    EXPECT_EQ(pages->Chart(3)->toolTip(), "");
}

TEST_F(ShownCharts, EnlargeFillsTheTabAndRestorePutsTheChartBack)
{
    const QRect place = pages->Chart1->geometry();
    const QRect lower = pages->Chart2->geometry();
    // The charts lie side by side, each reading its frequencies.
    for (int i = 1; i <= 4; ++i) {
        EXPECT_TRUE(pages->BottomAxis(i)->labelsVisible()) << i;
        for (int j = i + 1; j <= 4; ++j)
            EXPECT_FALSE(pages->Chart(i)->geometry().intersects(pages->Chart(j)->geometry()))
                << i << " " << j;
    }
    pages->CheckBox_Chart1->click();
    EXPECT_EQ(pages->Chart1->geometry(), pages->GroupBox_Charts->rect());
    EXPECT_EQ(pages->Chart1->toolTip(), "Restore Down");
    EXPECT_EQ(ChartAt(lower.center()), pages->Chart1);
    pages->CheckBox_Chart1->click();
    EXPECT_EQ(pages->Chart1->geometry(), place);
    EXPECT_TRUE(pages->BottomAxis(1)->labelsVisible());
    EXPECT_EQ(pages->Chart1->toolTip(), "Maximize");
    EXPECT_EQ(ChartAt(lower.center()), pages->Chart2);
}

TEST_F(ShownCharts, PictureOfThePlotsTab)
{
    pages->CheckBox_Points->click();
    pages->CheckBox_Marks->click();
    QApplication::processEvents();
    const QImage picture = plotsTab->grab().toImage();
    EXPECT_EQ(picture.size(), QSize(1200, 640));
    picture.save(QDir::temp().filePath("velmor_results_plots.png"));
    resultsTab->resize(1200, 300);
    resultsTab->show();
    QApplication::processEvents();
    resultsTab->grab().save(QDir::temp().filePath("velmor_results_grid.png"));
}

}  // namespace

namespace {

// The texts of the axis labels a chart shows, as drawn in its scene.
QStringList ShownTexts(QChartView* view)
{
    QStringList texts;
    for (QGraphicsItem* item : view->scene()->items())
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->isVisible())
            texts << text->toPlainText();
    return texts;
}

// Charts refilled while their page cannot be seen are laid out when it
// shows: their axes then take in the new points, as after a refill on view.
TEST_F(ResultsGrid, ChartsRefilledWhileHiddenTakeInTheirPointsWhenShown)
{
    OneSourceModel();
    SetFrequencies({100e6, 200e6, 300e6});
    std::vector<std::vector<complexd>> records;
    for (int k = 0; k < 3; ++k)
        records.push_back({0.0, 1.0 / complexd(50.0 + 20.0 * k, 10.0 - 30.0 * k), 0.0});
    WriteCurrents(records);
    // The axes as the chart holds them, read without asking the pages.
    const auto range = [this] {
        for (QAbstractAxis* axis : pages->Series1->attachedAxes())
            if (axis->orientation() == Qt::Vertical)
                if (auto* value = qobject_cast<QValueAxis*>(axis))
                    return std::pair(value->min(), value->max());
        return std::pair(0.0, 0.0);
    };
    ASSERT_FALSE(plotsTab->isVisible());
    pages->Refresh(false);
    ASSERT_EQ(pages->Series1->count(), 3);
    plotsTab->resize(1200, 640);
    plotsTab->show();
    QApplication::processEvents();
    const auto [low, high] = range();
    double least = 1e300, most = -1e300;
    for (const QPointF& p : pages->Series1->points()) {
        least = std::min(least, p.y());
        most = std::max(most, p.y());
    }
    ASSERT_LT(least, most);
    EXPECT_LE(low, least);
    EXPECT_GE(high, most);
    EXPECT_LE(high - low, 1.2 * (most - least));
}

// Values of one sign spread over decades (a small loop's Rin from
// milliohms to ohms, its VSWR from thousands to millions): the margin
// around the points stops at 0, so no axis reads a negative figure none of
// them has ("-6.6e+08" for a VSWR) or a negative zero ("-0.00000").
TEST_F(ResultsGrid, AxesOfValuesOfOneSignDoNotCrossZero)
{
    OneSourceModel();
    SetFrequencies({1e6, 1e7, 1e8});
    std::vector<std::vector<complexd>> records;
    for (const complexd z : {complexd(0.002, 3.7), complexd(0.2, 37.0), complexd(20.0, 370.0)})
        records.push_back({0.0, 1.0 / z, 0.0});
    WriteCurrents(records);
    pages->Refresh(false);
    ASSERT_EQ(pages->Series1->count(), 3);
    ASSERT_EQ(pages->Series3->count(), 3);
    plotsTab->resize(1200, 640);
    plotsTab->show();
    QApplication::processEvents();
    for (const auto& [axis, name] :
         {std::pair{pages->LeftAxis(1), "Rin"}, std::pair{pages->RightAxis(1), "Xin"},
          std::pair{pages->LeftAxis(2), "VSWR"}}) {
        SCOPED_TRACE(name);
        EXPECT_GT(axis->min(), -0.06 * axis->max());
        EXPECT_GT(axis->max(), 0.0);
    }
    // Rin from 0.002 to 20 ohm: its margin of 1 ohm reaches below 0, where
    // no label stands, so that the point at 0.002 is drawn whole.
    EXPECT_LT(pages->LeftAxis(1)->min(), 0.0);
    for (int index : {1, 2}) {
        SCOPED_TRACE(index);
        for (const QString& t : ShownTexts(pages->Chart(index)))
            EXPECT_FALSE(t.startsWith(u'-')) << t.toStdString();
    }
    // Values of both signs keep their margin on both sides.
    records.clear();
    for (const complexd z : {complexd(30.0, -40.0), complexd(50.0, 5.0), complexd(70.0, 60.0)})
        records.push_back({0.0, 1.0 / z, 0.0});
    WriteCurrents(records);
    pages->Refresh(false);
    QApplication::processEvents();
    EXPECT_LT(pages->RightAxis(1)->min(), -40.0);
    EXPECT_GT(pages->RightAxis(1)->max(), 60.0);
}

// An antenna far off resonance: Rin near 0.08 ohm, Xin near -3383 ohm and a
// VSWR of some millions, drawn in the four charts side by side.
TEST_F(ResultsGrid, ChartLabelsOfExtremeValuesAreShownWhole)
{
    OneSourceModel();
    SetFrequencies({100e6, 200e6, 300e6});
    std::vector<std::vector<complexd>> records;
    for (int k = 0; k < 3; ++k) {
        const complexd z(0.08 + 0.01 * k, -3383.0 - 10.0 * k);
        records.push_back({0.0, 25.0 / z, 0.0});
    }
    WriteCurrents(records);
    pages->Refresh(false);
    ASSERT_EQ(grid->Cells(2, 2), "0.08");
    ASSERT_EQ(grid->Cells(3, 2), "-3383");
    ASSERT_GT(TextToFloat(grid->Cells(4, 2)), 2e6);
    plotsTab->resize(1200, 640);
    plotsTab->show();
    QApplication::processEvents();

    for (int index : {1, 2}) {
        SCOPED_TRACE(index);
        const QStringList texts = ShownTexts(pages->Chart(index));
        int numbers = 0;
        for (const QString& t : texts) {
            EXPECT_FALSE(t.contains("...") || t.contains(QChar(0x2026))) << t.toStdString();
            bool isNumber = false;
            t.toDouble(&isNumber);
            numbers += isNumber ? 1 : 0;
        }
        EXPECT_GE(numbers, 4) << texts.join('|').toStdString();
    }
    // Neighbouring ticks are told apart.
    for (QValueAxis* axis : {pages->LeftAxis(1), pages->RightAxis(1), pages->LeftAxis(2)}) {
        auto* labelled = qobject_cast<QCategoryAxis*>(axis);
        ASSERT_NE(labelled, nullptr);
        const QStringList labels = labelled->categoriesLabels();
        EXPECT_GE(labels.size(), 2);
        EXPECT_EQ(QSet<QString>(labels.begin(), labels.end()).size(), labels.size())
            << labels.join('|').toStdString();
    }
    plotsTab->grab().save(QDir::temp().filePath("velmor_extreme_charts.png"));
}

}  // namespace
