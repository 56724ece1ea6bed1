// The input-impedance list, the power budget and the radar cross section,
// and the nearest grid index of the cut through the maximum.
#include "results_test_support.h"

#include "engine/FeederTuner.h"
#include "files/PlotBodies.h"
#include "results/AngleIndex.h"
#include "results/FarFieldFigures.h"
#include "results/GridCsvFile.h"
#include "results/ResultLists.h"
#include "results/TForm_List.h"
#include "support/TestNames.h"

#include <QListWidget>
#include <QPushButton>

#include <array>
#include <cmath>
#include <limits>

using namespace resultstest;

namespace {

// The value cells of one row, columns `first` to `first + n - 1`.
QStringList Row(const ResultTable& t, int valueRow, int first, int n)
{
    // `Value` counts value rows from 0. The title and unit rows come before them, so a table of
    // three frequencies has five rows in all, and the window shows value row 0 as its grid row 2.
    QStringList cells;
    for (int c = first; c < first + n; ++c)
        cells << t.Value(c, valueRow);
    return cells;
}

// ---------------------------------------------------------------------------
// Nearest grid index
// ---------------------------------------------------------------------------

struct IndexCase {
    const char* label;
    double angle;
    double start;
    double step;
    std::uint16_t count;
    std::uint16_t expected;
};

// Each case gives an angle, a grid (start, step and number of values) and the index that must come
// back.
class NearestIndex : public ::testing::TestWithParam<IndexCase> {};

TEST_P(NearestIndex, RoundsAndClamps)
{
    const IndexCase& c = GetParam();
    EXPECT_EQ(NearestGridIndex(c.angle, c.start, c.step, c.count), c.expected);
}

const double kStep = 10 * kDeg;
// The middle cases by number: from -90 in steps of 10, -30 degrees is index (-30 + 90) / 10 = 6;
// 200 degrees would be index 20 and is held at 18, the last of 19; -5 degrees is held at 0. A NaN
// angle, an empty grid and a zero step give no usable quotient, and all three must yield 0. The
// two "hair" cases need rounding, as 2.999... would truncate to 2.
const IndexCase kIndexCases[] = {
    {"on_a_grid_value", 3 * kStep, 0.0, kStep, 19, 3},
    {"a_hair_below_a_grid_value", 3 * kStep*(1 - 1e-14), 0.0, kStep, 19, 3},
    {"a_hair_above_a_grid_value", 3 * kStep*(1 + 1e-14), 0.0, kStep, 19, 3},
    {"with_a_start", -30 * kDeg, -90 * kDeg, kStep, 19, 6},
    {"beyond_the_last_value", 200 * kDeg, 0.0, kStep, 19, 18},
    {"below_the_start", -5 * kDeg, 0.0, kStep, 19, 0},
    {"not_a_number", std::numeric_limits<double>::quiet_NaN(), 0.0, kStep, 19, 0},
    {"empty_grid", 0.0, 0.0, kStep, 0, 0},
    {"zero_step", 1.0, 0.0, 0.0, 5, 0},
};
// The generator names each case after its label. GoogleTest needs these names to be unique within
// the suite, so two cases must not share a label.
INSTANTIATE_TEST_SUITE_P(Angles, NearestIndex, ::testing::ValuesIn(kIndexCases),
                         [](const auto& info) {
                             return testsupport::TestNamePart(info.param.label);
                         });

// ---------------------------------------------------------------------------
// Input impedances
// ---------------------------------------------------------------------------

class InputImpedanceList : public ResultsTest {
public:
    void SetUp() override
    {
        ResultsTest::SetUp();
        // A wire of three currents with a 25 V source at index 1, which is why only the middle
        // value of each record below differs from zero.
        AddWire(3, 0.0, 1, 25.0);
        // 25 V over 0.25 A, over 0.5 A, and no current at all.
        WriteCurrents({{0.0, 0.25, 0.0}, {0.0, 0.5, 0.0}, {0.0, 0.0, 0.0}});
    }
    TForm_List window;
};

TEST_F(InputImpedanceList, RowsOfAMismatchAPerfectMatchAndNoCurrent)
{
    const ResultTable t = InputImpedanceTable();
    ASSERT_EQ(t.ColumnCount(), 14);
    ASSERT_EQ(t.RowCount(), 5);
    // Against 50 ohms, Z = 100 gives a reflection of (100 - 50) / (100 + 50) = 1/3. From it follow
    // the VSWR (1 + 1/3) / (1 - 1/3) = 2, the level 20 log10(1/3) = -9.54243 dB, and the loss -10
    // log10(1 - 1/9) = 0.511525 dB.
    EXPECT_EQ(Row(t, 0, 0, 14),
              (QStringList{"1", "100", "100", "0", "100", "0", "0.333333", "0", "0.333333", "0",
                           "2", "-9.54243", "9.54243", "0.511525"}));
    // With no reflection the VSWR is 1 and the transmission loss 0. The logarithm of zero has no
    // finite value, and both decibel columns show it as INF.
    EXPECT_EQ(Row(t, 1, 0, 14), (QStringList{"2", "200", "50", "0", "50", "0", "0", "0", "0", "0",
                                             "1", "INF", "INF", "0"}));
    // No current: no resistance, and nothing formed from it.
    EXPECT_EQ(Row(t, 2, 0, 14), (QStringList{"3", "300", "---", "0", "---", "---", "---", "---",
                                             "---", "---", "---", "---", "---", "---"}));
    // Titles and units carry leading blanks as part of the text, so these comparisons also fix the
    // padding of each column.
    EXPECT_EQ(t.Title(0), "    No.");
    EXPECT_EQ(t.Unit(1), "                MHz");
    EXPECT_EQ(t.Title(2), "           Real (Zin)");
    EXPECT_EQ(t.Title(10), "             VSWR");
    EXPECT_EQ(t.Unit(11), "                dB");
    EXPECT_EQ(t.Title(13), "          Trans. Loss");
}

TEST_F(InputImpedanceList, ListsTheFirstSourceInModelOrder)
{
    AddWire(2, 1.0, 0, 10.0);
    AddWire(2, 2.0, 1, 99.0);
    // Each record holds the currents of all wires in model order: three for the first wire, then
    // two and two. The sources therefore see 0.25, 0.5 and 1 A, which would list 25 / 0.25 = 100,
    // 10 / 0.5 = 20 or 99 / 1 = 99 ohms.
    WriteCurrents(
        {{0, 0.25, 0, 0.5, 0, 0, 1}, {0, 0.25, 0, 0.5, 0, 0, 1}, {0, 0.25, 0, 0.5, 0, 0, 1}});
    const ResultTable t = InputImpedanceTable();
    EXPECT_EQ(t.Value(2, 0), "100");  // the first wire's source, not 20 or 99
}

TEST_F(InputImpedanceList, FillPutsTheListIntoTheWindow)
{
    ASSERT_TRUE(FillInputImpedanceList(window));
    EXPECT_EQ(window.windowTitle(), "Input Impedance List");
    // The kind number tells the lists apart in the shared window: 2 here, 5 for the power budget
    // and 7 for the radar cross section.
    EXPECT_EQ(window.ListKind, 2);
    ASSERT_EQ(window.ListBox_Plot->count(), 6);
    EXPECT_EQ(window.ListBox_Plot->item(1)->text(), "Rho vs. Freq");
    EXPECT_EQ(window.ListBox_Plot->currentRow(), 0);
    EXPECT_FALSE(window.ListBox_Plot->isHidden());
    EXPECT_FALSE(window.Button_Smith->isHidden());
    EXPECT_EQ(window.StringGrid1->ColCount(), 14);
    EXPECT_EQ(window.StringGrid1->RowCount(), 5);
    // Grid row 2 is the first frequency, below the title and unit rows, and column 10 is its VSWR.
    EXPECT_EQ(window.StringGrid1->Cells(10, 2), "2");
}

// `setUp` spoils one condition of an otherwise complete model. `boxes` holds the message texts the
// user must then see, and is empty where the list just does not apply.
struct NotListedCase {
    const char* label;
    std::function<void(InputImpedanceList&)> setUp;
    QStringList boxes;
};

// `InputImpedanceList` is already a GoogleTest fixture, so the parameter comes in through
// `WithParamInterface`. `TestWithParam` would bring in a second `Test` base.
class InputImpedanceNotListed : public InputImpedanceList,
                                public ::testing::WithParamInterface<NotListedCase> {};

TEST_P(InputImpedanceNotListed, ReportsNotFilledAndLeavesTheEarlierList)
{
    // The earlier list differs from the impedance list in title, kind and cell text, so even a
    // partial overwrite by the failed fill shows up in one of the checks below.
    ResultTable earlier(3, 1);
    earlier.SetValue(2, 0, QStringLiteral("earlier"));
    window.ShowList(QStringLiteral("Power Budget"), 5, {QStringLiteral("Input Power")}, false,
                    earlier);
    // The case is applied after the fixture has built its model and files, and before the fill,
    // which must find the changed state.
    GetParam().setUp(*this);
    EXPECT_FALSE(FillInputImpedanceList(window));
    EXPECT_EQ(window.windowTitle(), "Power Budget");
    EXPECT_EQ(window.ListKind, 5);
    EXPECT_EQ(window.StringGrid1->Cells(2, 2), "earlier");
    EXPECT_EQ(dialogs.Texts(), GetParam().boxes);
}

// The first three cases are ordinary states without an impedance list and stay silent. The last
// two are results that should be there but can't be used, and these are reported in a box.
const NotListedCase kNotListedCases[] = {
    {"no_source", [](InputImpedanceList&) { ModelWireList->Head()->ClearSources(); }, {}},
    {"incident_wave", [](InputImpedanceList&) { AppSettings.IncidentWave = 1; }, {}},
    {"currents_not_done", [](InputImpedanceList&) { AppSettings.CurrentsDone = 0; }, {}},
    {"missing_record",
     [](InputImpedanceList& t) {
         // Two records for three frequencies. The first two could be listed, yet the fill must
         // show none of them, and the message names the missing frequency by its number counted
         // from 1.
         t.WriteCurrents({{0.0, 0.25, 0.0}, {0.0, 0.5, 0.0}});
     },
     {"The currents result of frequency 3 is missing or does not match the model and "
      "settings."}},
    {"missing_file",
     [](InputImpedanceList& t) { QFile::remove(t.WorkPath(ResultFileName::Current)); },
     {"Can't open files"}},
};
INSTANTIATE_TEST_SUITE_P(Cases, InputImpedanceNotListed, ::testing::ValuesIn(kNotListedCases),
                         [](const auto& info) {
                             return testsupport::TestNamePart(info.param.label);
                         });

// ---------------------------------------------------------------------------
// Power budget
// ---------------------------------------------------------------------------

// A free-space far field of 5 x 5 directions whose power record gives
// Pin 10 W, Ploss 1 W, A Savg 8.5 W and A Speak 30 W on a sphere of 1 m.
class PowerBudget : public ResultsTest {
public:
    void SetUp() override
    {
        ResultsTest::SetUp();
        AddWire(3, 0.0, 1);
        SetFrequencies({100e6});
        AppSettings.FarFieldOption = 0;
        AppSettings.FarFieldDistance = 1.0;
        // The phi range comes first, then theta, each as start, step and end: 0 to 360 by 90 and 0
        // to 180 by 45 degrees, five values each.
        SetFarFieldGrid(0, 90, 360, 0, 45, 180);
        // Phi is the outer loop, so direction (p, t) is stored at 5 * p + t. For p = 1, t = 2 that
        // is index 7 with E-theta 5.5 + 0.4j. The values depend on both indices so that
        // neighbouring cuts give different ratios.
        for (int p = 0; p < 5; ++p) {
            for (int t = 0; t < 5; ++t) {
                ePhi.emplace_back(0.1 * p, 0.0);
                eTheta.emplace_back(1.0 + t * t + 0.5 * p, 0.2 * t);
            }
        }
        // The densities are the wanted powers divided by the sphere's area, so multiplying by the
        // area gives back 30 W and 8.5 W. The maximum at 90 and 90 degrees falls on theta index 2
        // and phi index 1.
        power = PowerRecord{100e6, 30.0 / kArea, 8.5 / kArea, 90 * kDeg, 90 * kDeg, 10.0, 1.0};
        WriteFiles();
    }

    // Must be called again after a test changes `power` or the fields, because the tables are
    // built from the files and not from these members. It writes a 5 x 5 grid.
    void WriteFiles()
    {
        WriteFarField(ResultFileName::Ephi, 5, 5, {ePhi});
        WriteFarField(ResultFileName::Etheta, 5, 5, {eTheta});
        WritePowers({power});
    }

    // The front-to-rear and front-to-back ratios of one cut of the grid.
    complexd Ratios(std::uint8_t overPhi, std::uint16_t index) const
    {
        // `FrontToBackRatio` takes one pointer for each phi row, so the flat vectors are split at
        // every fifth value.
        std::vector<const complexd*> phiRows;
        std::vector<const complexd*> thetaRows;
        for (int p = 0; p < 5; ++p) {
            phiRows.push_back(ePhi.data() + 5 * p);
            thetaRows.push_back(eTheta.data() + 5 * p);
        }
        // With `overPhi` 1 the cut runs over phi at theta index `index`; with 0 it runs over theta
        // at phi index `index`.
        const CutRatios r =
            FrontToBackRatio(phiRows.data(), thetaRows.data(), 5, 5, overPhi, index, AppSettings);
        // The grid covers whole circles: both ratios are there (NaN would
        // show where one is not).
        constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
        // The complex number only serves as a pair: front-to-rear in the real part, front-to-back
        // in the imaginary part.
        return {r.frontToRear.value_or(kNone), r.frontToBack.value_or(kNone)};
    }

    // The area 4 pi r² of a sphere of 1 m, matching the far-field distance set above.
    static constexpr double kArea = 12.566370614359172;
    std::vector<complexd> ePhi;
    std::vector<complexd> eTheta;
    PowerRecord power;
};

TEST_F(PowerBudget, FreeSpaceFullSphereHas24ColumnsAndTheBalance)
{
    const ResultTable t = PowerBudgetTable();
    ASSERT_EQ(t.ColumnCount(), 24);
    // From Pin 10 and Ploss 1: 9 W radiated and 90 % efficiency. The 30 W peak over 9 gives
    // 3.33333 (5.22879 dB), and over 10 gives 3 (4.77121 dB). The densities are 8.5 / 12.566 =
    // 0.676409 and 30 / 12.566 = 2.38732 W/m².
    EXPECT_EQ(Row(t, 0, 0, 18),
              (QStringList{"1", "100", "10", "9", "1", "90", "3.33333", "5.22879", "3", "4.77121",
                           "9", "9.54243", "30", "14.7712", "0.676409", "2.38732", "90", "90"}));
    // The error is the share of the 9 W that the far field does not account for: 100 * (9 - 8.5) /
    // 9 = 5.55556 %.
    EXPECT_EQ(t.Value(22, 0), "5.55556");
    // The far-field power plus the structure loss, over the input power: (8.5 + 1) / 10 = 0.95.
    EXPECT_EQ(t.Value(23, 0), "0.95");
    EXPECT_EQ(t.Title(22), "               Error");
    EXPECT_EQ(t.Title(23), "        Av. Gain Test");
    EXPECT_EQ(t.Unit(23), "                 ---");
    EXPECT_EQ(t.Unit(14), QString::fromUtf8("               W/m²"));
    EXPECT_EQ(t.Title(4), "         Structure Loss");
}

TEST_F(PowerBudget, CutsGoThroughTheGridValueNearestTheMaximum)
{
    // The stored maximum lies a hair below theta index 2 and phi index 1:
    // truncating would take the cuts through index 1 and 0.
    power.ThetaOfMax = 2 * AppSettings.ThetaStep * (1 - 1e-14);
    power.PhiOfMax = AppSettings.PhiStep * (1 - 1e-14);
    WriteFiles();
    // The neighbouring cuts must differ in their ratios, or the comparisons below would pass with
    // the wrong index as well.
    ASSERT_NE(Ratios(1, 2), Ratios(1, 1));
    ASSERT_NE(Ratios(0, 1), Ratios(0, 0));
    const ResultTable t = PowerBudgetTable();
    // Columns 18 and 19 hold the front-to-rear and front-to-back ratios of the cut over phi,
    // columns 20 and 21 those of the cut over theta.
    EXPECT_EQ(t.Value(18, 0), FormatNumber(Ratios(1, 2).real()));
    EXPECT_EQ(t.Value(19, 0), FormatNumber(Ratios(1, 2).imag()));
    EXPECT_EQ(t.Value(20, 0), FormatNumber(Ratios(0, 1).real()));
    EXPECT_EQ(t.Value(21, 0), FormatNumber(Ratios(0, 1).imag()));
}

TEST_F(PowerBudget, VerticalOptionLeavesTheBalanceOut)
{
    AppSettings.FarFieldOption = 1;
    const ResultTable t = PowerBudgetTable();
    // The vertical cut of one phi row is half a circle: the rear of its
    // maximum lies off the grid (NaN, "---"); its back lies on it. The cut
    // over phi is the grid's, which holds it whole.
    ASSERT_TRUE(std::isnan(Ratios(0, 1).real()));
    // The two balance cells keep their columns and read "NN", unlike the "---" of a single ratio
    // that can't be formed.
    EXPECT_EQ(Row(t, 0, 18, 6),
              (QStringList{FormatNumber(Ratios(1, 2).real()), FormatNumber(Ratios(1, 2).imag()),
                           "---", FormatNumber(Ratios(0, 1).imag()), "NN", "NN"}));
}

// A grid of one cut: the other cut is one direction, and its ratios are
// left out ("---"), never 0 dB.
TEST_F(PowerBudget, RatiosOfACutOfOneDirectionAreLeftOut)
{
    struct Case {
        const char* name;
        std::int32_t option;
        bool phiRow;  // the phi 0 row alone, else the theta 90 column alone
        std::array<bool, 4> leftOut;
    };
    // The flags stand for columns 18 to 21. One phi row leaves a single direction over phi, so
    // both of those ratios go, while its half circle over theta still holds the back but not the
    // rear. One theta column keeps the whole circle over phi and loses both ratios over theta.
    const Case cases[] = {
        {"one cut over theta", 1, true, {true, true, true, false}},
        {"one cut over theta, Full 3D", 0, true, {true, true, true, false}},
        {"one cut over phi", 2, false, {false, false, true, true}},
    };
    // The loop overwrites the members with a part of the grid, so each case must cut from these
    // copies of the full sphere.
    const std::vector<complexd> sphereEPhi = ePhi;
    const std::vector<complexd> sphereETheta = eTheta;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppSettings.FarFieldOption = c.option;
        ePhi.clear();
        eTheta.clear();
        // Of the 25 directions, k < 5 is the row at phi 0, and k % 5 == 2 picks 2, 7, 12, 17 and
        // 22, the theta 90 value of each row.
        for (int k = 0; k < 25; ++k)
            if (c.phiRow ? k < 5 : k % 5 == 2) {
                ePhi.push_back(sphereEPhi[k]);
                eTheta.push_back(sphereETheta[k]);
            }
        if (c.phiRow)
            SetFarFieldGrid(0, 90, 0, 0, 45, 180);
        else
            SetFarFieldGrid(0, 90, 360, 90, 45, 90);
        const std::uint16_t phiCount = c.phiRow ? 1 : 5;
        const std::uint16_t thetaCount = c.phiRow ? 5 : 1;
        // The fields are written directly because `WriteFiles` assumes 5 x 5. The power record
        // written in `SetUp` stays valid.
        WriteFarField(ResultFileName::Ephi, phiCount, thetaCount, {ePhi});
        WriteFarField(ResultFileName::Etheta, phiCount, thetaCount, {eTheta});
        const ResultTable t = PowerBudgetTable();
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            const QString cell = t.Value(18 + k, 0).trimmed();
            if (c.leftOut[k]) {
                EXPECT_EQ(cell, "---");
            } else {
                bool number = false;
                // Only the presence of a number is checked here; the tests above compare the
                // values of the ratios.
                cell.toDouble(&number);
                EXPECT_TRUE(number) << cell.toStdString();
            }
        }
    }
}

TEST_F(PowerBudget, SetInputPowerScalesLossesAndDensitiesButNotTheRatios)
{
    AppSettings.SetInputPowerOn = 1;
    AppSettings.InputPower = 1000.0;
    const ResultTable t = PowerBudgetTable();
    // The factor is 1000 / 10 = 100, so the powers become 1000, 900 and 100 W and the density
    // 67.6409. Efficiency, directivity and gain are quotients of two scaled powers and stay as
    // they were.
    EXPECT_EQ(Row(t, 0, 2, 8),
              (QStringList{"1000", "900", "100", "90", "3.33333", "5.22879", "3", "4.77121"}));
    EXPECT_EQ(t.Value(14, 0), "67.6409");
    EXPECT_EQ(t.Value(22, 0), "5.55556");
}

TEST_F(PowerBudget, ZeroInputPowerIsListedAsComputedWithInfiniteRatios)
{
    power.InputPower = 0.0;
    power.StructureLoss = 0.0;
    WriteFiles();
    // Both settings must list the same: with Pin = 0 the factor 1000 / Pin does not exist, so the
    // set input power is not applied.
    for (const std::uint8_t on : {0, 1}) {
        AppSettings.SetInputPowerOn = on;
        AppSettings.InputPower = 1000.0;
        const ResultTable t = PowerBudgetTable();
        // The three powers are 0, and each figure divided by one of them reads INF, including the
        // efficiency, which would be 0 / 0.
        EXPECT_EQ(Row(t, 0, 2, 8), (QStringList{"0", "0", "0", "INF", "INF", "INF", "INF", "INF"}));
        EXPECT_EQ(t.Value(22, 0), "INF");
        EXPECT_EQ(t.Value(23, 0), "1");
        // Zero radiated power in decibels is the logarithm of zero, shown with its sign. The
        // density below it comes from the record and stays unscaled.
        EXPECT_EQ(t.Value(11, 0), "-INF");
        EXPECT_EQ(t.Value(14, 0), "0.676409");
    }
}

// A negative input power (noise of a resistance below what the solve
// resolves, or a model that gives power back) is not brought to the set one
// either: scaled by InputPower / Pin it would turn the densities negative.
TEST_F(PowerBudget, NegativeInputPowerIsListedAsComputed)
{
    power.InputPower = -10.0;
    WriteFiles();
    AppSettings.SetInputPowerOn = 1;
    AppSettings.InputPower = 1000.0;
    const ResultTable t = PowerBudgetTable();
    // The factor would be 1000 / -10 = -100 and would list the density as -67.6409.
    EXPECT_EQ(t.Value(2, 0), "-10");
    EXPECT_EQ(t.Value(14, 0), "0.676409");
}

// The environment settings of one case and what they change in the table: the number of columns,
// the title of column 22, and the radiated power as text.
struct EnvironmentCase {
    const char* label;
    std::int32_t environment;
    std::uint8_t finiteSlab;
    std::uint8_t lossy;
    int columns;
    const char* balanceTitle;
    const char* radiated;
};

class PowerBudgetEnvironment : public PowerBudget,
                               public ::testing::WithParamInterface<EnvironmentCase> {};

TEST_P(PowerBudgetEnvironment, LayoutBalanceTitleAndRadiatedPower)
{
    const EnvironmentCase& c = GetParam();
    AppSettings.EnvironmentKind = c.environment;
    AppSettings.FiniteSlab = c.finiteSlab;
    ModelTransLineList->Lossy = c.lossy;
    const ResultTable t = PowerBudgetTable();
    EXPECT_EQ(t.ColumnCount(), c.columns);
    EXPECT_EQ(t.Title(22), QString::fromUtf8(c.balanceTitle));
    // The radiated power stands in two columns, 3 and 10, and both must come from the same source.
    EXPECT_EQ(t.Value(3, 0), c.radiated);
    EXPECT_EQ(t.Value(10, 0), c.radiated);
}

// "9" is Pin - Ploss, used where the structure is the only loss counted. "8.5" is the far field's
// A Savg, used over real ground, on an infinite slab or with a lossy line, where other losses take
// power too. Only the layouts titled "Error" have the 24th column, the gain test; the others show
// the lost power in column 22.
const EnvironmentCase kEnvironmentCases[] = {
    {"free_space", 0, 0, 0, 24, "               Error", "9"},
    {"free_space_lossy_line", 0, 0, 1, 23, "             TL Loss", "8.5"},
    {"perfect_ground", 1, 0, 0, 24, "               Error", "9"},
    {"real_ground", 2, 0, 0, 23, "          Ground Loss", "8.5"},
    {"real_ground_lossy_line", 2, 0, 1, 23, "        GND + TL Loss", "8.5"},
    {"infinite_slab", 3, 0, 0, 23, "       Substrate Power", "8.5"},
    {"finite_slab", 3, 1, 0, 23, "       Substrate Power", "9"},
    {"finite_slab_lossy_line", 3, 1, 1, 23, " Subs. Power + TL Loss", "8.5"},
};
INSTANTIATE_TEST_SUITE_P(Environments, PowerBudgetEnvironment,
                         ::testing::ValuesIn(kEnvironmentCases), [](const auto& info) {
                             return testsupport::TestNamePart(info.param.label);
                         });

// The figures the power budget and the results page share, from one record:
// A Savg, A Speak, Pin - Ploss, and the cuts the grid holds whatever the
// far-field option (the cut over theta is its half-plane but with "Full
// 3D").
TEST_F(PowerBudget, FarFieldFiguresOfARecordAreTheGridsCuts)
{
    // Ratios of 0 dB in both parts would make the comparisons below say little about the cuts.
    ASSERT_NE(Ratios(1, 2), complexd(0.0, 0.0));
    ASSERT_NE(Ratios(0, 1), complexd(0.0, 0.0));
    for (const std::int32_t option : {0, 1, 2, 3}) {
        SCOPED_TRACE(option);
        // Set before both calculations, because `Ratios` reads `AppSettings` as well and the two
        // must work under the same option.
        AppSettings.FarFieldOption = option;
        const FarFieldFigures f = ComputeFarFieldFigures(power, ePhi, eTheta, 5, 5);
        EXPECT_DOUBLE_EQ(f.sphereAverage, 8.5);
        EXPECT_DOUBLE_EQ(f.peakEirp, 30.0);
        EXPECT_DOUBLE_EQ(f.radiated, 9.0);
        // As text, so that a ratio left out (NaN in Ratios) compares.
        const auto text = [](double v) { return std::isnan(v) ? QString("---") : FormatNumber(v); };
        const auto shown = [&](const CutRatios& r) {
            return QStringList{r.frontToRear ? FormatNumber(*r.frontToRear) : "---",
                               r.frontToBack ? FormatNumber(*r.frontToBack) : "---"};
        };
        const auto expected = [&](complexd ratios) {
            return QStringList{text(ratios.real()), text(ratios.imag())};
        };
        // The horizontal figures are the cut over phi at theta index 2, the vertical ones the cut
        // over theta at phi index 1, both through the stored maximum.
        EXPECT_EQ(shown(f.horizontal), expected(Ratios(1, 2)));
        EXPECT_EQ(shown(f.vertical), expected(Ratios(0, 1)));
    }
}

TEST_F(PowerBudget, CsvOfThe24ColumnLayout)
{
    const ResultTable t = PowerBudgetTable();
    const auto path = WorkFile("budget.csv");
    ASSERT_TRUE(GridCsvFile(path, t));
    const std::string bytes = FileBytes(path);
    ASSERT_EQ(bytes.substr(0, 7), "SEP=;\r\n");
    std::size_t lines = 0;
    // The separator line is 7 bytes long with its line end, so the table starts at byte 7.
    std::size_t at = 7;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", at);
        // This must stop the test when a line has no end: `npos + 2` wraps round to 1, and the
        // loop would start over near the beginning of the file.
        ASSERT_NE(end, std::string::npos);
        const std::string line = bytes.substr(at, end - at);
        // Every cell is followed by a separator, the last one too, so 24 columns give 24
        // semicolons and not 23.
        EXPECT_EQ(std::count(line.begin(), line.end(), ';'), 24) << line;
        EXPECT_EQ(line.back(), ';');
        at = end + 2;
        ++lines;
    }
    // The title line, the unit line and one frequency.
    EXPECT_EQ(lines, 3u);
    // The superscript two must be the single byte B2. In UTF-8 a C2 byte would stand between it
    // and the "m", and the search would fail.
    EXPECT_NE(bytes.find("               W/m\xB2;"), std::string::npos);
}

TEST_F(PowerBudget, FillShowsTheBudgetOrReportsUnreadableResults)
{
    TForm_List window;
    ASSERT_TRUE(FillPowerList(window));
    EXPECT_EQ(window.windowTitle(), "Power Budget");
    EXPECT_EQ(window.ListKind, 5);
    EXPECT_EQ(window.ListBox_Plot->count(), 20);
    EXPECT_EQ(window.ListBox_Plot->item(19)->text(), "F/ B  V");
    EXPECT_TRUE(window.Button_Smith->isHidden());
    EXPECT_EQ(window.StringGrid1->ColCount(), 24);

    QFile::remove(WorkPath(ResultFileName::Etheta));
    // The mark is set after the successful fill, which would have replaced it, and before the
    // failing one, which must leave it alone.
    window.StringGrid1->SetCells(2, 2, QStringLiteral("kept"));
    EXPECT_FALSE(FillPowerList(window));
    EXPECT_EQ(dialogs.Texts(), QStringList{QStringLiteral("Can't open files")});
    EXPECT_EQ(window.StringGrid1->Cells(2, 2), "kept");
}

// ---------------------------------------------------------------------------
// Radar cross section
// ---------------------------------------------------------------------------

class RadarCrossSection : public ResultsTest {
public:
    void SetUp() override
    {
        ResultsTest::SetUp();
        AddWire(3, 0.0);
        SetFrequencies({300e6});
        AppSettings.IncidentWave = 1;
        AppSettings.IncidentEMajor = 1.0;
        AppSettings.IncidentAxialRatio = 0.0;
        AppSettings.FarFieldDistance = 1.0;
        const double eta = std::sqrt(kMu0 / kEpsilon0);
        const double area = 12.566370614359172;
        // The peak density times the area is 1 / eta W, equal to the density of the incident wave
        // at 1 V/m, so the cross section comes out as 1 m².
        WritePowers(
            {PowerRecord{300e6, 1.0 / (eta * area), 0.5 / area, 0.0, 90 * kDeg, 0.0, 0.25}});
    }
};

TEST_F(RadarCrossSection, CrossSectionInSquareMetresSquareWavelengthsAndDecibels)
{
    const ResultTable t = RadarCrossSectionTable();
    ASSERT_EQ(t.ColumnCount(), 11);
    // At 300 MHz the wavelength is 0.999308 m, so 1 m² is 1 / 0.998617 = 1.00139 square
    // wavelengths, or 10 log10(1.00139) = 0.006 dB. Then follow the scattered 0.5 W, the 0.25 W of
    // loss and the average density 0.5 / 12.566 = 0.0397887.
    EXPECT_EQ(Row(t, 0, 2, 9),
              (QStringList{"1", "1.00139", "0.00601104", "0.5", "0.25", "0.0397887",
                           FormatNumber(1.0 / (std::sqrt(kMu0 / kEpsilon0) * 12.566370614359172)),
                           "90", "0"}));
    EXPECT_EQ(t.Unit(2), QString::fromUtf8("                m²"));
    EXPECT_EQ(t.Unit(3), QString::fromUtf8("                WL²"));
    EXPECT_EQ(t.Unit(4), "              dBsw");
}

TEST_F(RadarCrossSection, NoIncidentAmplitudeGivesZeroCrossSection)
{
    // Without an incident field the reference density is zero, and the cross section must be
    // listed as 0 and not as the result of a division by zero.
    AppSettings.IncidentEMajor = 0.0;
    AppSettings.SetInputPowerOn = 1;
    AppSettings.InputPower = 1000.0;  // changes nothing here
    const ResultTable t = RadarCrossSectionTable();
    EXPECT_EQ(Row(t, 0, 2, 4), (QStringList{"0", "0", "-INF", "0.5"}));
}

TEST_F(RadarCrossSection, FillShowsTheCrossSectionList)
{
    TForm_List window;
    // The same call as for the power budget: the incident wave set in the fixture makes it fill
    // the window with the cross-section list, kind 7.
    ASSERT_TRUE(FillPowerList(window));
    EXPECT_EQ(window.windowTitle(), "Radar Cross Section");
    EXPECT_EQ(window.ListKind, 7);
    EXPECT_EQ(window.ListBox_Plot->count(), 9);
    EXPECT_EQ(window.ListBox_Plot->item(1)->text(), QString::fromUtf8("RCS [WL²]"));
    EXPECT_EQ(window.StringGrid1->ColCount(), 11);
}

}  // namespace
