// The frequency dialog, the far-field point dialog, the field lists of the
// data list window with its Plot and Export, and the one-frequency plot
// steps.
#include "results_test_support.h"

#include "engine/PowerBudget.h"
#include "files/FileTag.h"
#include "files/PlotBodies.h"
#include "results/FieldLists.h"
#include "results/GridCsvFile.h"
#include "results/OneFrequencyPlots.h"
#include "results/TForm_DataList.h"
#include "results/TForm_FarFieldPoint.h"
#include "results/TForm_List.h"
#include "results/TForm_SelectFreq.h"
#include "support/RefusedSave.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <cmath>

using namespace resultstest;

namespace {

// Builds a parameterized test's name from its row's own label, so a failure names the case instead
// of an index. A Case type needs a `label` member, and since gtest refuses two tests of one name,
// labels within one table have to differ after TestNamePart has treated them.
template <typename Case>
std::string LabelName(const ::testing::TestParamInfo<Case>& info)
{
    return testsupport::TestNamePart(info.param.label);
}

// Runs `action` once the next modal dialog is up.
void WhenShown(const std::function<void()>& action) { QTimer::singleShot(0, action); }

// Splits at CR LF and keeps empty parts, so text that ends in CR LF yields one more item than it
// has lines: "a\r\nb\r\n" gives "a", "b" and "". The line counts expected further down include
// that last empty item.
QStringList Lines(const std::string& bytes)
{
    // Latin-1 maps each byte to one character, and the size is passed along, so a zero byte in the
    // file would not cut the text short.
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()))
        .split(QStringLiteral("\r\n"));
}

// ---------------------------------------------------------------------------
// Frequency dialog
// ---------------------------------------------------------------------------

class SelectFreq : public ResultsTest {
public:
    // Being a member, the dialog is constructed before SetUp runs and may not reflect the settings
    // a test makes. The tests therefore call FillFrequencies or Open after changing the
    // frequencies.
    TForm_SelectFreq dialog;
};

TEST_F(SelectFreq, ItemsComeFromTheFrequenciesAndTheChoiceIsClamped)
{
    EXPECT_EQ(dialog.Label_SelectFreq->text(), "Select Frequency [MHz]");
    // The remembered index can outlive the list it was chosen from. With three entries the last
    // valid index is 2, so 7 has to end up selecting item 2, not an empty selection.
    AppSettings.SelectedFrequencyIndex = 7;  // beyond the three frequencies
    dialog.FillFrequencies();
    ASSERT_EQ(dialog.ComboBox_ListFreq->count(), 3);
    EXPECT_EQ(dialog.ComboBox_ListFreq->itemText(2), "300");
    EXPECT_EQ(dialog.ComboBox_ListFreq->currentIndex(), 2);
    EXPECT_FALSE(dialog.ComboBox_ListFreq->isEditable());
}

TEST_F(SelectFreq, OneEntryStillShowsTheDialogWithThatItem)
{
    SetFrequencies({145e6});
    AppSettings.FrequencyMode = 1;
    // Starts at a value no item count can have, so a callback that never ran fails the check on
    // `items` instead of passing by chance.
    int items = -1;
    QString item;
    // The callback has to be queued before Open, because Open returns only when the dialog has
    // closed. The zero timer fires inside the dialog's own event loop, where the click on OK ends
    // it.
    WhenShown([&] {
        items = dialog.ComboBox_ListFreq->count();
        item = dialog.ComboBox_ListFreq->currentText();
        dialog.Button_OK->click();
    });
    EXPECT_EQ(dialog.Open(SelectFreqCaption::ListFarField), mrOk);
    EXPECT_EQ(items, 1);
    EXPECT_EQ(item, "145");
    EXPECT_EQ(dialog.windowTitle(), "List Far-Field Pattern");
}

// One caption and what OK should do under it. `plotWritten` is the answer the stubbed plot step
// gives, `result` what Open returns, and `stepRun` whether the step is called at all.
struct CaptionCase {
    const char* label;
    const char* caption;
    bool plotWritten;
    int result;
    bool stepRun;
};

class SelectFreqCaptions : public SelectFreq, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(SelectFreqCaptions, OkActsOnTheCaption)
{
    const CaptionCase& c = GetParam();
    int stepIndex = -1;
    // Stands in for the real plot step: it notes the frequency index it was given and returns the
    // row's answer, so the test covers the choice made by caption without forming a plot.
    dialog.PlotStep = [&](int k) {
        stepIndex = k;
        return c.plotWritten;
    };
    AppSettings.SelectedFrequencyIndex = 1;
    // An OK that does not close the dialog would leave Open waiting without end. Cancel is clicked
    // in that case, which is how the unknown caption comes to its mrCancel.
    WhenShown([&] {
        dialog.Button_OK->click();
        if (dialog.isVisible())
            dialog.Button_Cancel->click();
    });
    EXPECT_EQ(dialog.Open(QString::fromUtf8(c.caption)), c.result);
    // The remembered index 1 must reach the step unchanged, while -1 shows the step was not
    // called. Index 0 would be a poor choice here, as it could also come from a default.
    EXPECT_EQ(stepIndex, c.stepRun ? 1 : -1);
    EXPECT_EQ(AppSettings.SelectedFrequencyIndex, 1);
    // The stub writes nothing, so a hand-over file found here could only have been written by the
    // dialog itself.
    EXPECT_FALSE(QFileInfo::exists(WorkPath(kHandOverFileName)));
}

// The list captions close with mrOk and run no step; the plot captions run it and take their
// result from its answer. The two "Polar Plot 1 Slice" rows differ only in that answer: true gives
// mrOk, false gives mrCancel.
const CaptionCase kCaptionCases[] = {
    {"list_far_field", "List Far-Field Pattern", true, mrOk, false},
    {"list_near_e", "List Near E-Field Pattern", true, mrOk, false},
    {"list_near_h", "List Near H-Field Pattern", true, mrOk, false},
    {"polar_written", "Polar Plot 1 Slice", true, mrOk, true},
    {"polar_cut_cancelled", "Polar Plot 1 Slice", false, mrCancel, true},
    {"currents", "Plot Current", true, mrOk, true},
    {"near_h_line", "Near H-Field: 2D Plot", true, mrOk, true},
    {"unknown_caption_stays_open", "Plot Something", true, mrCancel, false},
};
INSTANTIATE_TEST_SUITE_P(Captions, SelectFreqCaptions, ::testing::ValuesIn(kCaptionCases),
                         LabelName<CaptionCase>);

TEST_F(SelectFreq, CancelLeavesTheRememberedFrequency)
{
    // Index 0 is remembered and item 2 is picked before Cancel, so a choice stored as soon as the
    // box changes would show up as 2.
    AppSettings.SelectedFrequencyIndex = 0;
    WhenShown([&] {
        dialog.ComboBox_ListFreq->setCurrentIndex(2);
        dialog.Button_Cancel->click();
    });
    EXPECT_EQ(dialog.Open(SelectFreqCaption::ListFarField), mrCancel);
    EXPECT_EQ(AppSettings.SelectedFrequencyIndex, 0);
}

TEST_F(SelectFreq, FrequencyOfACommand)
{
    dialog.FillFrequencies();
    dialog.ComboBox_ListFreq->setCurrentIndex(2);
    // The same choice, item 2, stands through both checks: mode 0 ignores it and gives the first
    // frequency, mode 2 uses it.
    AppSettings.FrequencyMode = 0;
    EXPECT_EQ(SelectedFrequencyOfCommand(), 0);
    AppSettings.FrequencyMode = 2;
    EXPECT_EQ(SelectedFrequencyOfCommand(), 2);
    // Index 2 was valid for three frequencies and would now read past the single one left, so the
    // command has to fall back to index 0.
    SetFrequencies({1e6});  // a failed Apply left fewer frequencies
    EXPECT_EQ(SelectedFrequencyOfCommand(), 0);
}

// ---------------------------------------------------------------------------
// Far-field point dialog
// ---------------------------------------------------------------------------

struct AngleCase {
    // The theta range stands before the phi range here, while SetFarFieldGrid takes phi first.
    // `firstThetas` holds the first item texts to compare and may be shorter than the list; the
    // two counts cover the rest.
    const char* label;
    double thetaStart, thetaStep, thetaStop;
    double phiStart, phiStep, phiStop;
    QStringList firstThetas;
    int thetaCount;
    int phiCount;
};

class FarFieldPointDialog : public ResultsTest, public ::testing::WithParamInterface<AngleCase> {
public:
    TForm_FarFieldPoint dialog;
};

TEST_P(FarFieldPointDialog, OffersTheGridAngles)
{
    const AngleCase& c = GetParam();
    SetFarFieldGrid(c.phiStart, c.phiStep, c.phiStop, c.thetaStart, c.thetaStep, c.thetaStop);
    // A leftover item shows that filling replaces the list: were it kept, the count would be one
    // too high and "old" would stand at index 0.
    dialog.ComboBox_Theta->addItem("old");
    dialog.FillAngleLists();
    // Asserted rather than expected, because the item texts compared below mean nothing once the
    // count is wrong.
    ASSERT_EQ(dialog.ComboBox_Theta->count(), c.thetaCount);
    EXPECT_EQ(dialog.ComboBox_Phi->count(), c.phiCount);
    for (int i = 0; i < c.firstThetas.size(); ++i)
        EXPECT_EQ(dialog.ComboBox_Theta->itemText(i), c.firstThetas[i]);
    EXPECT_EQ(dialog.ComboBox_Theta->currentIndex(), 0);
    EXPECT_EQ(dialog.ComboBox_Phi->currentIndex(), 0);
}

// An angle is offered while it does not pass the stop. From 0 to 180 in steps of 5 there are 180 /
// 5 + 1 = 37 angles. With stop 100 and step 30 the list ends at 90, as 120 would lie beyond, which
// leaves 4. A start equal to the stop gives one angle whatever the step is.
const AngleCase kAngleCases[] = {
    {"five_degrees", 0, 5, 180, 0, 5, 360, {"0", "5", "10"}, 37, 73},
    {"stop_not_hit", 0, 30, 100, 0, 90, 90, {"0", "30", "60", "90"}, 4, 2},
    {"one_angle", 90, 5, 90, 0, 10, 0, {"90"}, 1, 1},
};
INSTANTIATE_TEST_SUITE_P(Grids, FarFieldPointDialog, ::testing::ValuesIn(kAngleCases),
                         LabelName<AngleCase>);

// Uses the parameterized fixture as a plain one, so it must not call GetParam, which has no value
// in a TEST_F.
TEST_F(FarFieldPointDialog, LastItemsOfTheFiveDegreeGrid)
{
    SetFarFieldGrid(0, 5, 360, 0, 5, 180);
    dialog.FillAngleLists();
    // Item i stands for i times 5 degrees, so 36 is theta 180 and 72 is phi 360: both stop angles
    // belong to the lists, and phi 360 is kept beside phi 0.
    EXPECT_EQ(dialog.ComboBox_Theta->itemText(36), "180");
    EXPECT_EQ(dialog.ComboBox_Phi->itemText(72), "360");
    EXPECT_EQ(dialog.windowTitle(), "Select Far-Field Point");
}

// ---------------------------------------------------------------------------
// Polarisation
// ---------------------------------------------------------------------------

struct PolarisationCase {
    const char* label;
    complexd eTheta;
    complexd ePhi;
    QStringList cells;  // |E-right|, |E-left|, AR, AR dB
};

class PolarisationFigures : public ResultsTest,
                            public ::testing::WithParamInterface<PolarisationCase> {};

TEST_P(PolarisationFigures, SignedAxialRatio)
{
    const PolarisationCase& c = GetParam();
    const Polarisation p = PolarisationOf(c.eTheta, c.ePhi);
    // Adding 0.0 turns a negative zero into a positive one and changes no other value. Without it
    // a component that cancels to -0.0 might be formatted with a sign and miss the expected "0".
    EXPECT_EQ(
        (QStringList{FormatNumber(std::abs(p.right) + 0.0), FormatNumber(std::abs(p.left) + 0.0),
                     FormatNumber(p.axialRatio + 0.0), FormatNumber(p.axialRatioDb + 0.0)}),
        c.cells);
}

// The ratio is (|right| - |left|) / (|right| + |left|), so its sign tells the sense: 1 for pure
// right, -1 for pure left. Its dB figure uses the magnitude, hence 0 for both. Equal parts give
// ratio 0, whose logarithm has no finite value, so -100 stands there; a field of zero must give
// the same and not a NaN from 0 / 0.
const PolarisationCase kPolarisationCases[] = {
    {"right_hand", {1, 0}, {0, -1}, {"1.41421", "0", "1", "0"}},
    {"left_hand", {1, 0}, {0, 1}, {"0", "1.41421", "-1", "0"}},
    {"linear", {1, 0}, {0, 0}, {"0.707107", "0.707107", "0", "-100"}},
    {"no_field", {0, 0}, {0, 0}, {"0", "0", "0", "-100"}},
};
INSTANTIATE_TEST_SUITE_P(Fields, PolarisationFigures, ::testing::ValuesIn(kPolarisationCases),
                         LabelName<PolarisationCase>);

// ---------------------------------------------------------------------------
// Far-field lists
// ---------------------------------------------------------------------------

// A 3 x 2 grid (phi 0, 45, 90; theta 0, 90) at two frequencies.
class FarFieldLists : public ResultsTest {
public:
    void SetUp() override
    {
        // The base set-up goes first, as the lines below add a wire to its model and overwrite its
        // frequencies and settings.
        ResultsTest::SetUp();
        AddWire(3, 0.0, 1, 1.0);
        SetFrequencies({100e6, 300e6});
        AppSettings.FarFieldDistance = 100.0;
        AppSettings.LengthUnitFactor = 1.0;
        CopySettingText(AppSettings.LengthUnitText, "m");
        SetFarFieldGrid(0, 45, 90, 0, 90, 90);
        // Both components are filled with phi outermost, so point (p, t) lies at index p * 2 + t,
        // the order in which the pattern list numbers its rows.
        for (int f = 0; f < 2; ++f) {
            std::vector<complexd> phi;
            std::vector<complexd> theta;
            for (int p = 0; p < 3; ++p)
                for (int t = 0; t < 2; ++t) {
                    // E-theta is real and the same at all points: 1 at the first frequency and 2
                    // at the second, so a value read from the wrong record is noticed.
                    theta.emplace_back(1.0 + f, 0.0);
                    // E-phi is imaginary and grows with p + t. At p = 1, t = 1 it is -2j/3 at the
                    // first frequency and -4j/3 at the second. The quarter-turn phase against
                    // E-theta gives the field a sense of rotation, so the circular columns and the
                    // axial ratio are not trivial.
                    phi.emplace_back(0.0, -(1.0 + f) * (p + t) / 3.0);
                }
            ePhi.push_back(phi);
            eTheta.push_back(theta);
        }
        WriteFarField(ResultFileName::Ephi, 3, 2, ePhi);
        WriteFarField(ResultFileName::Etheta, 3, 2, eTheta);
        // The sixth number of a record is its input power: 4 at 100 MHz and 0 at 300 MHz. The zero
        // is deliberate, as the scaling tests need one frequency that cannot be scaled.
        WritePowers(
            {PowerRecord{100e6, 1, 1, 0, 0, 4.0, 0}, PowerRecord{300e6, 1, 1, 0, 0, 0.0, 0}});
    }

    std::vector<std::vector<complexd>> ePhi;
    std::vector<std::vector<complexd>> eTheta;
};

TEST_F(FarFieldLists, SpectrumCaptionTitlesAndValues)
{
    const CaptionedTable list = FarFieldSpectrumList(1, 1);
    EXPECT_EQ(list.caption, "Far-Field at Theta = 90 deg, Phi = 45 deg  (Distance = 100 m)");
    const ResultTable& t = list.table;
    ASSERT_EQ(t.ColumnCount(), 21);
    // RowCount includes the title and unit rows, so two frequencies make four rows. Value counts
    // its rows from the first frequency on, below those two, and takes the column first.
    ASSERT_EQ(t.RowCount(), 4);
    // The leading blanks are part of the expected text, since the titles go into the exported file
    // with their padding.
    EXPECT_EQ(t.Title(0), "    No.");
    EXPECT_EQ(t.Title(7), "        Real (E-phi)");
    EXPECT_EQ(t.Title(20), "            Axial Ratio");
    EXPECT_EQ(t.Unit(1), "                MHz");
    EXPECT_EQ(t.Unit(19), "                 ---");
    // Phi index 1, theta index 1: Etheta 1, Ephi -2j/3 at the first frequency.
    EXPECT_EQ(t.Value(1, 1), "300");
    EXPECT_EQ(t.Value(3, 0), "1");
    EXPECT_EQ(t.Value(8, 0), "-0.666667");
    // |E-right| = (1 + 2/3) / sqrt(2), |E-left| = (1 - 2/3) / sqrt(2).
    EXPECT_EQ(t.Value(19, 0), "0.666667");
}

TEST_F(FarFieldLists, SpectrumScalesEachFrequencyByItsOwnInputPower)
{
    // Powers scale by InputPower / Pin, so fields scale by its square root. The first frequency
    // gets sqrt(16 / 4) = 2, which turns its real E-theta of 1 into 2.
    AppSettings.SetInputPowerOn = 1;
    AppSettings.InputPower = 16.0;
    const CaptionedTable list = FarFieldSpectrumList(0, 0);
    const ResultTable& t = list.table;
    EXPECT_EQ(t.Value(3, 0), "2");  // sqrt(16 / 4)
    // The factor is real and positive, so scaling changes magnitudes and leaves the phase at 0.
    EXPECT_EQ(t.Value(6, 0), "0");
    // Pin 0 has no factor: the row keeps its number and frequency, its values
    // are left out, never listed unscaled beside the scaled ones.
    EXPECT_EQ(t.Value(0, 1), "2");
    EXPECT_EQ(t.Value(1, 1), "300");
    // The columns from 2 on hold field values and must all be empty; the two before them still
    // tell which frequency the row belongs to.
    for (int c = 2; c < t.ColumnCount(); ++c)
        EXPECT_EQ(t.Value(c, 1), "") << c;
    EXPECT_EQ(list.note, "The list shows the other frequencies and leaves these out. The input "
                         "power at 300 MHz is not positive: there is no input power to scale to.");
    // The pattern of that frequency alone is refused with the reason.
    EXPECT_THROW(FarFieldPatternList(1), PlotDataError);
    EXPECT_EQ(FarFieldPatternList(0).note, "");
    // With scaling off a zero input power no longer matters: the note disappears, and the second
    // frequency shows its stored E-theta of 2, not a scaled value.
    AppSettings.SetInputPowerOn = 0;
    EXPECT_EQ(FarFieldSpectrumList(0, 0).note, "");
    EXPECT_EQ(FarFieldSpectrumList(0, 0).table.Value(3, 1), "2");
}

TEST_F(FarFieldLists, PatternRowsRunPhiOutermost)
{
    const CaptionedTable list = FarFieldPatternList(1);
    EXPECT_EQ(list.caption, "Far-Field at 300 MHz");
    const ResultTable& t = list.table;
    // One column more than the spectrum list has, because theta and phi take the place of the
    // frequency. ValueRowCount leaves out the two heading rows, so 3 x 2 points give 6.
    ASSERT_EQ(t.ColumnCount(), 22);
    ASSERT_EQ(t.ValueRowCount(), 6);
    EXPECT_EQ(t.Unit(0), "     ---");
    EXPECT_EQ(t.Title(1), "               Theta");
    EXPECT_EQ(t.Title(2), "                Phi");
    // Row 3 is phi index 1 and theta index 1, as 1 * 2 + 1 = 3. Its number counts from 1, so it
    // reads 4, followed by theta 90 and phi 45.
    EXPECT_EQ((QStringList{t.Value(0, 3), t.Value(1, 3), t.Value(2, 3)}),
              (QStringList{"4", "90", "45"}));
    EXPECT_EQ(t.Value(4, 3), "2");
}

TEST_F(FarFieldLists, FiveDegreePatternHas2701Rows)
{
    // The frequencies are cut to one because the files written below hold one record each, and
    // records have to match the run's frequencies.
    SetFrequencies({100e6});
    SetFarFieldGrid(0, 5, 360, 0, 5, 180);
    const std::vector<complexd> grid(73 * 37, complexd(1.0, 0.0));
    WriteFarField(ResultFileName::Ephi, 73, 37, {grid});
    WriteFarField(ResultFileName::Etheta, 73, 37, {grid});
    WritePowers({PowerRecord{100e6, 1, 1, 0, 0, 1, 0}});
    const ResultTable t = FarFieldPatternList(0).table;
    ASSERT_EQ(t.ValueRowCount(), 2701);
    // With phi outermost, the first 37 rows run through theta at phi 0, and row 37 starts over at
    // phi 5.
    for (int row = 0; row < 37; ++row) {
        EXPECT_EQ(t.Value(2, row), "0");
        EXPECT_EQ(t.Value(1, row), QString::number(5 * row));
    }
    EXPECT_EQ(t.Value(2, 37), "5");
}

TEST_F(FarFieldLists, RefusedRecordAndMissingFilesAreErrors)
{
    WritePowers({PowerRecord{100e6, 1, 1, 0, 0, 4.0, 0}});  // one record for two frequencies
    EXPECT_THROW(FarFieldSpectrumList(0, 0), ResultReadError);
    // Two frequencies allow the indices 0 and 1, and neither angle has an index 5. Such a request
    // is reported as PlotDataError, apart from the ResultReadError of a record that does not fit
    // the run.
    EXPECT_THROW(FarFieldPatternList(2), PlotDataError);
    EXPECT_THROW(FarFieldSpectrumList(5, 0), PlotDataError);
}

// ---------------------------------------------------------------------------
// Near-field lists
// ---------------------------------------------------------------------------

// A grid of nx x ny x nz points whose component 1 at (i, j, k) is
// (i + 1) + j k j.
class NearFieldLists : public ResultsTest {
public:
    void SetUp() override
    {
        ResultsTest::SetUp();
        AddWire(3, 0.0, 1, 25.0);
        AppSettings.LengthUnitFactor = 1.0;
        CopySettingText(AppSettings.LengthUnitText, "m");
        // The origin is added to the grid's own coordinates: Z starts at 1.0 but is listed as 1.25
        // in the Cartesian and cylindrical captions.
        AppSettings.NearFieldOrigin = {0.0, 0.0, 0.25};
        AppSettings.NearXStart = 0.5;
        AppSettings.NearXStep = 0.5;
        AppSettings.NearYStart = 0.0;
        // Angles are kept in radians, so this step is 30 degrees where Y stands for an angle.
        // Tests that need Y as a length set the step again.
        AppSettings.NearYStep = 30 * kDeg;
        AppSettings.NearZStart = 1.0;
        AppSettings.NearZStep = 0.5;
        // Comes last because SetGrid writes the field file for the frequencies and counts in force
        // at that moment.
        SetGrid(2, 3, 4);
    }

    // Changes the counts in the settings and rewrites the E-field file to match. A list is refused
    // when the two disagree, so tests that want another grid call this instead of setting the
    // counts alone.
    void SetGrid(std::uint16_t nx, std::uint16_t ny, std::uint16_t nz)
    {
        AppSettings.NearXCount = nx;
        AppSettings.NearYCount = ny;
        AppSettings.NearZCount = nz;
        std::vector<complexd> c1;
        std::vector<complexd> zero(std::size_t{nx} * ny * nz);
        // X is the outermost index and Z the innermost: point (i, j, k) lies at (i * ny + j) * nz
        // + k. The row numbers expected in the tests below rest on this order.
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j)
                for (int k = 0; k < nz; ++k)
                    c1.emplace_back(i + 1.0, j * k);
        WriteResultFile(ResultFileName::Efield, [&](platform::BinaryWriter& out) {
            for (double f : AppSettings.Frequencies)
                WriteFieldGridRecord(out, nx, ny, nz, f, c1, zero, zero);
        });
    }
};

TEST_F(NearFieldLists, SpectrumCaptionsByCoordinates)
{
    // Point (0, 1, 0) is R = 0.5, Phi = 0 + 30 degrees and Z = 1.0 + 0.25. The three numbers come
    // from different settings, so a mix-up of axes would show.
    AppSettings.NearFieldCoords = 1;
    EXPECT_EQ(NearFieldSpectrumList(false, 0, 1, 0).caption,
              "Near E-Field at (R, Phi, Z) = (0.5 m, 30 deg, 1.25 m)");
    AppSettings.NearFieldCoords = 0;
    AppSettings.NearYStep = 0.5;
    EXPECT_EQ(NearFieldSpectrumList(false, 0, 0, 0).caption,
              "Near E-Field at (X, Y, Z) = (0.5, 0, 1.25) [m]");
    // In spherical coordinates the third axis is an angle, so its start and step are set anew.
    // Point (1, 1, 1) is then R = 0.5 + 0.5, Theta 30 and Phi 45 degrees, and the origin's 0.25
    // does not enter the caption.
    AppSettings.NearFieldCoords = 2;
    AppSettings.NearYStep = 30 * kDeg;
    AppSettings.NearZStep = 45 * kDeg;
    AppSettings.NearZStart = 0.0;
    EXPECT_EQ(NearFieldSpectrumList(false, 1, 1, 1).caption,
              "Near E-Field at (R, Theta, Phi) = (1 m, 30 deg, 45 deg)");
}

TEST_F(NearFieldLists, SpectrumColumnsAndKinds)
{
    AppSettings.NearFieldCoords = 2;
    const ResultTable t = NearFieldSpectrumList(false, 1, 2, 3).table;
    // Number, frequency and total, then real, imaginary, absolute value and phase for each of
    // three components: 3 + 3 * 4 = 15.
    ASSERT_EQ(t.ColumnCount(), 15);
    ASSERT_EQ(t.ValueRowCount(), 3);
    EXPECT_EQ(t.Title(1), "           Frequency");
    EXPECT_EQ(t.Title(2), "              E-total");
    EXPECT_EQ(t.Title(7), "            Real (E-theta)");
    EXPECT_EQ(t.Title(9), "             Abs (E-theta)");
    EXPECT_EQ(t.Title(14), "           Phase (E-phi)");
    EXPECT_EQ(t.Unit(3), "                V/m");
    // (2, 6j): total sqrt(40), phase atan2(6, 2).
    EXPECT_EQ(t.Value(2, 0), "6.32456");
    EXPECT_EQ(t.Value(6, 0), "71.5651");
    // Column 10 is the phase of the second component, which is zero here: it reads "0", not an
    // undefined angle.
    EXPECT_EQ(t.Value(10, 0), "0");
    EXPECT_EQ(NearFieldSpectrumKind(false), 20);
    EXPECT_EQ(NearFieldSpectrumKind(true), 21);
}

TEST_F(NearFieldLists, SpectrumScalingUsesEachFrequencysInputPower)
{
    // Currents of 0.25 A on a 25 V source: Pin = 25 x 0.25 W for the first
    // frequency, none for the others.
    WriteCurrents({{0.0, 0.25, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}});
    AppSettings.SetInputPowerOn = 1;
    double pin = 0.0;
    double loss = 0.0;
    const std::vector<complexd> currents{0.0, 0.25, 0.0};
    // Forms the first frequency's input power from the same currents as the file holds. The set
    // power is then derived from it, so the test does not depend on the figure itself.
    PowerBudget(*ModelWireList, 3, currents.data(), 100e6, pin, loss, AppSettings);
    ASSERT_GT(pin, 0.0);
    // Four times the input power doubles the field, so the real part of 1 at point (0, 0, 0) has
    // to read 2.
    AppSettings.InputPower = 4.0 * pin;
    const CaptionedTable list = NearFieldSpectrumList(false, 0, 0, 0);
    const ResultTable& t = list.table;
    EXPECT_EQ(t.Value(3, 0), "2");
    EXPECT_EQ(t.Value(6, 0), "0");
    // No power at the others: their values are left out and named, never
    // listed unscaled.
    for (int row : {1, 2}) {
        EXPECT_EQ(t.Value(0, row), QString::number(row + 1));
        // The frequency cell must stay filled, because the expected note below is built from the
        // texts in these cells.
        EXPECT_NE(t.Value(1, row), "");
        for (int c = 2; c < t.ColumnCount(); ++c)
            EXPECT_EQ(t.Value(c, row), "") << row << ", " << c;
    }
    EXPECT_EQ(list.note,
              QStringLiteral("The list shows the other frequencies and leaves these out. The "
                             "input power at %1, %2 MHz is not positive: there is no input "
                             "power to scale to.")
                  .arg(t.Value(1, 1), t.Value(1, 2)));
    // A list of one of those frequencies alone is refused.
    EXPECT_THROW(NearFieldPatternList(false, 1), PlotDataError);
    EXPECT_EQ(NearFieldPatternList(false, 0).note, "");
}

TEST_F(NearFieldLists, IncidentWaveNeverOpensTheCurrents)
{
    AppSettings.SetInputPowerOn = 1;
    // A set power this far from the unscaled case would change the value if any scaling took
    // place. The unchanged "1" shows that an incident wave bypasses it.
    AppSettings.InputPower = 100.0;
    AppSettings.IncidentWave = 1;  // no "current.tmp" exists
    EXPECT_EQ(NearFieldSpectrumList(false, 0, 0, 0).table.Value(3, 0), "1");
}

TEST_F(NearFieldLists, PatternRowOfEachPoint)
{
    const CaptionedTable list = NearFieldPatternList(false, 2);
    EXPECT_EQ(list.caption, "Near E-Field at 300 MHz");
    const ResultTable& t = list.table;
    // The three coordinates stand where the spectrum list has its frequency, so there are two
    // columns more than its 15.
    ASSERT_EQ(t.ColumnCount(), 17);
    ASSERT_EQ(t.ValueRowCount(), 24);
    // Point (1, 2, 3): row 2 + (1 x 3 + 2) x 4 + 3.
    const int valueRow = (1 * 3 + 2) * 4 + 3;
    EXPECT_EQ(t.Value(0, valueRow), QString::number(valueRow + 1));
    EXPECT_EQ(t.Value(5, valueRow), "2");
    EXPECT_EQ(t.Value(6, valueRow), "6");
    EXPECT_EQ(t.Value(1, valueRow), "1");
    EXPECT_EQ(t.Title(0), "    No.");
    EXPECT_EQ(t.Unit(1), "                   m");
    EXPECT_EQ(t.Title(4), "              E-total");
}

TEST_F(NearFieldLists, SphericalListKeepsItsNarrowTitleAndTheExportWidensIt)
{
    AppSettings.NearFieldCoords = 2;
    EXPECT_EQ(NearFieldPatternList(false, 0).table.Title(13), "        Real (E-phi)");
    QStringList titles;
    // The first row handed to the callback holds the titles. Later rows find the list filled and
    // are ignored, so the comparison sees the titles alone.
    StreamNearFieldPattern(false, 0, [&](const QStringList& cells) {
        if (titles.isEmpty())
            titles = cells;
    });
    EXPECT_EQ(titles[13], "         Real (E-phi)");
}

// ---------------------------------------------------------------------------
// Data list window
// ---------------------------------------------------------------------------

class DataListWindow : public NearFieldLists {
public:
    void SetUp() override
    {
        NearFieldLists::SetUp();
        // Mode 0 makes commands use frequency 0, as SelectedFrequencyOfCommand shows, so the
        // listing tests have no frequency to choose.
        AppSettings.FrequencyMode = 0;
        // Answers the window's request for a point from the member `point`. It is read when the
        // plot asks, so a test may set the point after SetUp.
        window.NearFieldPoint = [this] { return point; };
    }

    // Runs an export as a user would and returns the file's bytes. The file name has to be queued
    // before the click, since the save dialog takes its answer from that queue. Repeated calls
    // write over the same list.csv.
    std::string Export(int option)
    {
        window.RadioGroup_Export->SetItemIndex(option);
        dialogs.QueueFile(WorkPath("list.csv"));
        window.Button_Export->click();
        return FileBytes(WorkFile("list.csv"));
    }

    // The windows are members and so are constructed before SetUp fills the settings and writes
    // the files; the lists are made by the tests themselves.
    TForm_DataList window;
    TForm_FarFieldPoint farFieldPoint;
    TForm_SelectFreq selectFreq;
    std::array<int, 3> point{0, 0, 0};
};

TEST_F(DataListWindow, StartsAsDesigned)
{
    EXPECT_EQ(window.windowTitle(), "Data List");
    EXPECT_EQ(window.DataListKind, 0);
    EXPECT_EQ(window.SaveDialog1.title, "Export File");
    EXPECT_EQ(window.SaveDialog1.fileName, "Untitled.csv");
    EXPECT_EQ(window.RadioGroup_Export->Items(), (QStringList{" Full", " 2D Cut"}));
}

// A grid with one point along at least one axis, and the shape of its matrix: `lines` rows of
// `perLine` values each.
struct CutCase {
    const char* label;
    std::uint16_t nx, ny, nz;
    int lines;
    int perLine;
};

class DataListCut : public DataListWindow, public ::testing::WithParamInterface<CutCase> {};

TEST_P(DataListCut, WritesColumnFourAsAMatrix)
{
    const CutCase& c = GetParam();
    SetGrid(c.nx, c.ny, c.nz);
    ASSERT_TRUE(window.ListNearEPattern());
    const QStringList lines = Lines(Export(1));
    ASSERT_EQ(lines.size(), c.lines + 2);  // "SEP=;" ... and the empty rest after the last CR LF
    EXPECT_EQ(lines[0], "SEP=;");
    for (int i = 0; i < c.lines; ++i) {
        QStringList expected;
        for (int k = 0; k < c.perLine; ++k)
            expected << window.StringGrid->Cells(4, 2 + i * c.perLine + k);
        EXPECT_EQ(lines[1 + i], expected.join(';')) << i;
    }
    EXPECT_EQ(lines.last(), "");
}

// Of the two axes left, the outer one gives the lines and the inner one the values in a line. For
// 3 x 1 x 2 these are X with 3 and Z with 2, for 2 x 3 x 1 they are X with 2 and Y with 3. A
// single point becomes a matrix of one value.
const CutCase kCutCases[] = {
    {"x_plane", 1, 3, 4, 3, 4},
    {"y_plane", 3, 1, 2, 3, 2},
    {"z_plane", 2, 3, 1, 2, 3},
    {"one_point", 1, 1, 1, 1, 1},
};
INSTANTIATE_TEST_SUITE_P(Planes, DataListCut, ::testing::ValuesIn(kCutCases), LabelName<CutCase>);

TEST_F(DataListWindow, CutOfAGridWithoutAPlaneExportsTheWholeGrid)
{
    ASSERT_TRUE(window.ListNearEPattern());
    EXPECT_EQ(Export(1), Export(0));
    // The separator line, two heading lines, 2 * 3 * 4 = 24 points and the empty item after the
    // last CR LF.
    EXPECT_EQ(Lines(Export(0)).size(), 1 + 2 + 24 + 1);
}

TEST_F(DataListWindow, FarFieldPatternSetsTheHiddenOptionBackToFull)
{
    ASSERT_TRUE(window.ListNearEPattern());
    // Chooses the cut while the option can still be seen. The far-field pattern hides the group,
    // and a choice left standing there would go on shaping exports with no way for the user to see
    // or change it.
    window.RadioGroup_Export->SetItemIndex(1);
    EXPECT_FALSE(window.RadioGroup_Export->isHidden());
    SetFarFieldGrid(0, 90, 90, 0, 90, 90);
    const std::vector<complexd> grid(4, complexd(1.0, 0.0));
    WriteFarField(ResultFileName::Ephi, 2, 2, {grid, grid, grid});
    WriteFarField(ResultFileName::Etheta, 2, 2, {grid, grid, grid});
    WritePowers({PowerRecord{}, PowerRecord{}, PowerRecord{}});
    ASSERT_TRUE(window.ListFarFieldPattern());
    EXPECT_EQ(window.RadioGroup_Export->ItemIndex(), 0);
    EXPECT_TRUE(window.RadioGroup_Export->isHidden());
    EXPECT_TRUE(window.Button_Plot->isHidden());
}

TEST_F(DataListWindow, FullExportAndWriteListCsvAreTheGridAsShown)
{
    ASSERT_TRUE(window.ListNearEPattern());
    // The edit shows that the export takes the cells as displayed and does not format the results
    // again. The percent sign and the backslash would be altered if the text passed through a
    // format string or an escape step.
    window.StringGrid->SetCells(5, 2, "50% \\ edited");
    const std::string full = Export(0);
    EXPECT_TRUE(full.find("50% \\ edited;") != std::string::npos);
    ASSERT_TRUE(window.WriteListCsv(WorkPath("bulk.csv")));
    EXPECT_EQ(FileBytes(WorkFile("bulk.csv")), full);
}

TEST_F(DataListWindow, ExportFailuresShowTheirBoxesAndKeepTheOldFile)
{
    ASSERT_TRUE(window.ListNearEPattern());
    // The folder does not exist, so the file cannot be created. The button and WriteListCsv report
    // this with different texts, and both are checked.
    dialogs.QueueFile(WorkPath("missing/list.csv"));
    window.Button_Export->click();
    EXPECT_EQ(dialogs.Texts(), QStringList{kCantSaveDataListCsv});
    EXPECT_FALSE(window.WriteListCsv(WorkPath("missing/list.csv")));
    EXPECT_EQ(dialogs.Texts().last(), kCantSaveCsv);
    // Cancelling the save dialog is not a failure: the count stays at the two boxes shown before.
    dialogs.QueueFileCancel();
    window.Button_Export->click();
    EXPECT_EQ(dialogs.shown.size(), 2u);
}

// Export refused memory at each request in turn, twice in a row, for the
// full list and the cut: the box says "Not enough memory." and that the file
// was not saved, the reserve is taken again, the old file stays whole with
// no temporary file beside it, and the next export writes it.
TEST_F(DataListWindow, ExportRefusedMemorySaysSoAndKeepsTheOldFile)
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "operator new is the sanitizer's";
#endif
    ASSERT_TRUE(window.ListNearEPattern());
    const testsupport::HeldReserve reserve;
    ASSERT_TRUE(reserve.Taken());
    for (const int option : {0, 1}) {
        SCOPED_TRACE(option);
        window.RadioGroup_Export->SetItemIndex(option);
        // The boxes shown but the dialog's question about replacing the file.
        const auto BoxesButReplaceQuestions = [&] {
            // The old file exists at every attempt, so the dialog also asks about replacing it.
            // Those questions are filtered out to leave the boxes that report a result.
            QStringList boxes;
            for (const QString& text : dialogs.Texts())
                if (!text.endsWith(QStringLiteral("Do you want to replace it?")))
                    boxes << text;
            return boxes;
        };
        // Restores the state an attempt starts from: the old file is back, earlier boxes are
        // cleared and a file name is queued, since each click uses one up. Without it, the check
        // for "old" could be met or missed because of the attempt before.
        const auto prepare = [&] {
            std::ofstream(WorkFile("list.csv"), std::ios::binary | std::ios::trunc) << "old";
            dialogs.shown.clear();
            dialogs.QueueFile(WorkPath("list.csv"));
        };
        const int refused = testsupport::RefuseEachRequestTwice(
            prepare, [&] { window.Button_Export->click(); },
            [&] {
                EXPECT_EQ(BoxesButReplaceQuestions(),
                          QStringList{"Not enough memory. The file was not saved."})
                    << dialogs.Texts().join('|').toStdString();
                EXPECT_TRUE(reserve.Held());
                EXPECT_EQ(FileBytes(WorkFile("list.csv")), "old");
                EXPECT_FALSE(QFile::exists(WorkPath("list.csv") + ".tmp~"));
            });
        // Guards against an empty pass: if no memory request had been refused, the checks above
        // would not have run.
        EXPECT_GT(refused, 1);
        // Leaves after the first option with a failure, as the second would repeat much the same
        // messages.
        if (HasFailure())
            return;
        // The same export with memory available again shows that the refusals left nothing behind
        // that blocks a later save.
        prepare();
        window.Button_Export->click();
        EXPECT_TRUE(BoxesButReplaceQuestions().isEmpty())
            << dialogs.Texts().join('|').toStdString();
        EXPECT_NE(FileBytes(WorkFile("list.csv")), "old");
    }
    EXPECT_EQ(reserve.RefusalsWithoutReserve(), 0);
}

TEST_F(DataListWindow, ARefusedRecordLeavesTheWindowAsItWas)
{
    ASSERT_TRUE(window.ListNearEPattern());
    const QString caption = window.windowTitle();
    // The file still holds four points along Z, so the listing is refused. Title and row count
    // must then be those of the list made before, 24 points and 2 heading rows, and one box gives
    // the reason.
    AppSettings.NearZCount = 5;  // records no longer match the settings
    EXPECT_FALSE(window.ListNearEPattern());
    EXPECT_EQ(window.windowTitle(), caption);
    EXPECT_EQ(window.StringGrid->RowCount(), 26);
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

TEST_F(DataListWindow, NearFieldPatternOf50000PointsIsListed)
{
    // 50 * 40 * 25 = 50000 points. With two heading rows the last point stands in row 50001 and
    // carries the number 50000.
    SetGrid(50, 40, 25);
    ASSERT_TRUE(window.ListNearEPattern());
    EXPECT_EQ(window.StringGrid->RowCount(), 50002);
    EXPECT_EQ(window.StringGrid->Cells(0, 50001), "50000");
}

TEST_F(DataListWindow, LargeExportEqualsTheFullExportOfACartesianList)
{
    ASSERT_TRUE(window.ListNearEPattern());
    const std::string full = Export(0);
    // This export asks for its own file and writes the pattern without going through the grid on
    // screen, so equal bytes mean that two separate ways of writing agree.
    dialogs.QueueFile(WorkPath("large.csv"));
    window.ExportNearEPatternCsv();
    EXPECT_EQ(FileBytes(WorkFile("large.csv")), full);
}

TEST_F(DataListWindow, LargeCylindricalExportHoldsTheSameLinesInKJIOrder)
{
    AppSettings.NearFieldCoords = 1;
    ASSERT_TRUE(window.ListNearEPattern());
    const QStringList full = Lines(Export(0));
    dialogs.QueueFile(WorkPath("large.csv"));
    window.ExportNearEPatternCsv();
    const QStringList large = Lines(FileBytes(WorkFile("large.csv")));
    ASSERT_EQ(large.size(), full.size());
    // The separator line and the two heading lines do not depend on the point order and are
    // compared directly.
    EXPECT_EQ(large.mid(0, 3), full.mid(0, 3));
    int line = 3;
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 2; ++i)
                EXPECT_EQ(large[line++], full[3 + (i * 3 + j) * 4 + k]);
}

TEST_F(DataListWindow, LargeExportOf50001Points)
{
    // No list is made first: the export has to work from the settings and the result file alone.
    SetGrid(1, 1, 50001);
    dialogs.QueueFile(WorkPath("large.csv"));
    window.ExportNearEPatternCsv();
    const QStringList lines = Lines(FileBytes(WorkFile("large.csv")));
    // Three leading lines and 50001 points make 50004, plus the empty item at the end.
    ASSERT_EQ(lines.size(), 50004 + 1);
    EXPECT_EQ(lines[0], "SEP=;");
    // Each of the 17 cells is followed by a semicolon, the last one included, so the count equals
    // the number of columns.
    EXPECT_EQ(lines[50003].count(';'), 17);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(DataListWindow, PlotOfANearHSpectrumWithoutItsFileStartsNothing)
{
    AppSettings.NearFieldCoords = 2;
    // Kind 21 is the magnetic spectrum in spherical coordinates, and the fixture writes an
    // electric field file alone. The planted hand-over file must survive, and no viewer may start
    // that would show its old content.
    window.DataListKind = 21;
    PlantOldHandOver();
    window.Button_Plot->click();
    EXPECT_EQ(dialogs.Texts(), QStringList{kCantOpenHFieldFiles});
    EXPECT_TRUE(Started().isEmpty());
    EXPECT_EQ(HandOver(), "old");
}

TEST_F(DataListWindow, PlotOfANearESpectrumHandsItsKindToTheGraphViewer)
{
    point = {1, 2, 3};
    window.DataListKind = 16;
    window.Button_Plot->click();
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Texts().join('|').toStdString();
    EXPECT_EQ(Started(), QStringList{"vl_graph"});
    Bytes plot(HandOver());
    // The kind is a 32-bit integer at byte 8 of the hand-over file. It has to be the number of the
    // list on display.
    plot.Seek(8);
    EXPECT_EQ(plot.I32(), 16);
}

TEST_F(DataListWindow, PlotOfTheFarFieldSpectrumWithoutFilesShowsItsBox)
{
    farFieldPoint.FillAngleLists();
    // Kind 6 is the far-field spectrum, whose result files this fixture does not write. One box is
    // expected, and no viewer is started.
    window.DataListKind = 6;
    window.Button_Plot->click();
    EXPECT_EQ(dialogs.Texts(), QStringList{kCantOpenFarFieldFiles});
    EXPECT_TRUE(Started().isEmpty());
}

// ---------------------------------------------------------------------------
// One-frequency plot steps
// ---------------------------------------------------------------------------

class PlotSteps : public FarFieldLists {};

// A cut's gains need a positive input power: a record without one (0 where
// no source's resistance carries a digit) is refused with the reason, Set
// Input Power or not; a positive one is brought to the set power. Under an
// incident wave the record's input power is not read.
TEST_F(PlotSteps, ACutNeedsAPositiveInputPower)
{
    AppSettings.SetInputPowerOn = 1;
    AppSettings.InputPower = 50.0;
    // Negative zero is listed beside zero because it compares equal to it but carries a sign: a
    // test of the sign bit and a test for greater than zero would part here. The faulty record is
    // the second, so frequency 0 stays usable below.
    for (const double pin : {0.0, -0.0, -1.0}) {
        SCOPED_TRACE(pin);
        WritePowers(
            {PowerRecord{100e6, 1, 1, 0, 0, 4.0, 0}, PowerRecord{300e6, 1, 1, 0, 0, pin, 0}});
        dialogs.shown.clear();
        EXPECT_FALSE(ReadFarFieldOfFrequency(1));
        EXPECT_EQ(dialogs.Texts(), QStringList{QStringLiteral(
                                       "The input power at 300 MHz is not positive: there is no "
                                       "gain to form.")});
    }
    dialogs.shown.clear();
    const std::optional<FarFieldOfFrequency> scaled = ReadFarFieldOfFrequency(0);
    ASSERT_TRUE(scaled);
    // The set power replaces the record's 4 W. Densities grow by 50 / 4 = 12.5, so the record's
    // peak of 1 becomes 12.5, and the field of 1 grows by the square root of that.
    EXPECT_EQ(scaled->inputPowerOrAmplitude, 50.0);
    EXPECT_DOUBLE_EQ(scaled->power.PeakDensity, 12.5);
    EXPECT_DOUBLE_EQ(scaled->eTheta[0].real(), std::sqrt(12.5));

    // The record of frequency 1 still holds the input power -1 from the loop's last pass, so a
    // read that succeeds shows it was not checked. The amplitude 3 takes the place of the power,
    // and E-theta stays at its stored 2 although Set Input Power is on.
    AppSettings.IncidentWave = 1;
    AppSettings.IncidentEMajor = 3.0;
    AppSettings.IncidentAxialRatio = 0.0;
    const std::optional<FarFieldOfFrequency> incident = ReadFarFieldOfFrequency(1);
    ASSERT_TRUE(incident);
    EXPECT_EQ(incident->inputPowerOrAmplitude, 3.0);
    EXPECT_EQ(incident->eTheta[0], complexd(2.0, 0.0));
    EXPECT_TRUE(dialogs.shown.empty());
}

// `forGraph` chooses the rectangular plot over the polar one, and `incident` goes into the
// IncidentWave setting; `kind` is the number expected in the file's header.
struct CutKindCase {
    const char* label;
    bool forGraph;
    std::uint8_t incident;
    std::int32_t kind;
};

class PatternCutKinds : public PlotSteps, public ::testing::WithParamInterface<CutKindCase> {};

TEST_P(PatternCutKinds, HeaderCarriesTheKind)
{
    const CutKindCase& c = GetParam();
    AppSettings.IncidentWave = c.incident;
    const std::optional<FarFieldOfFrequency> field = ReadFarFieldOfFrequency(0);
    ASSERT_TRUE(field);
    EXPECT_EQ(WritePatternCutStep(*field, c.forGraph, 1, 0), PlotStepResult::Written);
    Bytes plot(HandOver());
    plot.Seek(8);
    EXPECT_EQ(plot.I32(), c.kind);
    // The step writes the hand-over file and stops there; starting a viewer is left to its caller.
    EXPECT_TRUE(Started().isEmpty());
}

// An incident wave adds 1 to the kind of the plain cut: 0 becomes 1 for the polar plot and 8
// becomes 9 for the rectangular one.
const CutKindCase kCutKindCases[] = {
    {"polar", false, 0, 0},
    {"polar_incident", false, 1, 1},
    {"rectangular", true, 0, 8},
    {"rectangular_incident", true, 1, 9},
};
INSTANTIATE_TEST_SUITE_P(Kinds, PatternCutKinds, ::testing::ValuesIn(kCutKindCases),
                         LabelName<CutKindCase>);

TEST_F(PlotSteps, UnreadableResultsShowCantOpenFilesAndKeepTheOldHandOver)
{
    PlantOldHandOver();
    // One of the two far-field files is enough to make the read fail. No current file has been
    // written either, so the wire current step fails too, and neither may touch the planted
    // hand-over file.
    QFile::remove(WorkPath(ResultFileName::Etheta));
    EXPECT_FALSE(ReadFarFieldOfFrequency(0));
    EXPECT_EQ(dialogs.Texts(), QStringList{kCantOpenFiles});
    EXPECT_EQ(WriteWireCurrentPlotStep(0), PlotStepResult::NotWritten);
    EXPECT_EQ(HandOver(), "old");
    // Index 9 lies beyond the two frequencies and must come back empty rather than read past the
    // records.
    EXPECT_FALSE(ReadFarFieldOfFrequency(9));
}

// Every visible control of `window` lies inside it once shown at its size.
void ExpectControlsInside(QWidget& window, const char* picture)
{
    // The window has to be shown and its events processed first, since the layout may set the
    // controls' final places only then.
    window.show();
    QApplication::processEvents();
    const QRect inside = window.rect();
    // Direct children only, because geometry() is relative to the parent: a nested control's
    // rectangle could not be compared with the window's.
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isHidden())
            continue;
        EXPECT_TRUE(inside.contains(child->geometry())) << child->objectName().toStdString();
    }
    window.grab().save(QDir::temp().filePath(QString::fromUtf8(picture)));
    window.hide();
}

TEST_F(DataListWindow, WindowsShowTheirControls)
{
    ASSERT_TRUE(window.ListNearEPattern());
    ExpectControlsInside(window, "velmor_data_list.png");
    farFieldPoint.FillAngleLists();
    ExpectControlsInside(farFieldPoint, "velmor_far_field_point.png");
    selectFreq.FillFrequencies();
    ExpectControlsInside(selectFreq, "velmor_select_freq.png");
}

// ---------------------------------------------------------------------------
// Texts of the pattern lists
// ---------------------------------------------------------------------------

// The full exports of two small pattern lists with 5 digits, as written
// before the lists kept numbers and formatted cells on demand: widths, signs,
// the exponent form and the decimal symbol of the moment the list was made.
const char* const kCylindricalNearList[] = {
    "SEP=;",
    "    No.;                   X;                   Y;                   Z;              E-total; "
    "           Real (Er);            Imag (Er);             Abs (Er);           Phase (Er);       "
    "  Real (E-phi);         Imag (E-phi);          Abs (E-phi);        Phase (E-phi);            "
    "Real (Ez);            Imag (Ez);             Abs (Ez);           Phase (Ez);",
    "     ---;                   m;                   m;                   m;                V/m;  "
    "              V/m;                V/m;                V/m;                deg;                "
    "V/m;                V/m;                V/m;                deg;                V/m;          "
    "      V/m;                V/m;                deg;",
    "1;0.46985;0.17101;1.25;1;1;0;1;0;0;0;0;0;0;0;0;0;",
    "2;0.32139;0.38302;1.25;1;1;0;1;0;0;0;0;0;0;0;0;0;",
    "3;0.93969;0.34202;1.25;2;2;0;2;0;0;0;0;0;0;0;0;0;",
    "4;0.64279;0.76604;1.25;2;2;0;2;0;0;0;0;0;0;0;0;0;",
};
// Four points, theta 10 and 45 at phi 0 and 90. The right-hand part is (E-theta + j E-phi) /
// sqrt(2): in the first row j + j(1.5 - 0.25j) = 0.25 + 2.5j gives 0.17678 and 1.7678. In the
// last, 1E+12 outweighs the rest, so both parts have equal size at five digits and the axial ratio
// reads 0 and -100 dB.
const char* const kCommaFarFieldList[] = {
    "SEP=;",
    "    No.;               Theta;                Phi;              E-total;        Real "
    "(E-theta);        Imag (E-theta);         Abs (E-theta);       Phase (E-theta);         Real "
    "(E-phi);         Imag (E-phi);           Abs (E-phi);         Phase (E-phi);         Real "
    "(E-right);         Imag (E-right);          Abs (E-right);        Phase (E-right);          "
    "Real (E-left);          Imag (E-left);           Abs (E-left);         Phase (E-left);        "
    "    Axial Ratio;            Axial Ratio;",
    "     ---;                deg;                deg;                V/m;                V/m;     "
    "           V/m;                V/m;                deg;                V/m;                "
    "V/m;                V/m;                deg;                V/m;                V/m;          "
    "      V/m;                deg;                V/m;                V/m;                V/m;    "
    "            deg;                 ---;                 dB;",
    "1;10;0;1,82;0;1;1;90;1,5;-0,25;1,5207;-9,4623;0,17678;1,7678;1,7766;84,289;-0,17678;-0,35355;"
    "0,39528;-116,57;0,636;-3,9309;",
    "2;45;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;-100;",
    "3;10;90;6,4031;4;4;5,6569;45;-2E-07;3;3;90;0,70711;2,8284;2,9155;75,964;4,9497;2,8284;5,7009;"
    "29,745;-0,32327;-9,8087;",
    "4;45;90;1E+12;7;-1E-09;7;-8,1851E-09;1E+12;1;1E+12;5,7296E-11;4,2426;7,0711E+11;7,0711E+11;90;"
    "5,6569;-7,0711E+11;7,0711E+11;-90;0;-100;",
};

// `lines` points to one of the arrays above and `lineCount` is its length, which takes in the
// separator line and both heading lines.
struct ListTextsCase {
    const char* label;
    bool farField;
    const char* decimalSymbol;
    const char* const* lines;
    std::size_t lineCount;
};

class ListTexts : public DataListWindow, public ::testing::WithParamInterface<ListTextsCase> {
public:
    void SetUp() override
    {
        DataListWindow::SetUp();
        // Set before any list is made, because the expected texts are rounded to five digits.
        AppSettings.SignificantDigits = 5;
        AppSettings.NearFieldCoords = 1;
        // Phi starts at 20 degrees and steps by 30, so the cylindrical list holds phi 20 and 50.
        // It prints them as X and Y: R = 0.5 at 20 degrees gives 0.46985 and 0.17101.
        AppSettings.NearYStart = 20 * kDeg;
        SetGrid(2, 2, 1);
        SetFarFieldGrid(0, 90, 90, 10, 35, 45);
        // Values picked for their texts: negative zeros that must print as "0", a small number
        // that needs the exponent form, and 1e12 beside 1 to show the rounding. Entry p * 2 + t
        // belongs to phi index p and theta index t.
        const std::vector<complexd> ePhi{{1.5, -0.25}, {0.0, -0.0}, {-2e-7, 3.0}, {1e12, 1.0}};
        const std::vector<complexd> eTheta{{0.0, 1.0}, {-0.0, 0.0}, {4.0, 4.0}, {7.0, -1e-9}};
        WriteFarField(ResultFileName::Ephi, 2, 2, {ePhi, ePhi, ePhi});
        WriteFarField(ResultFileName::Etheta, 2, 2, {eTheta, eTheta, eTheta});
        WritePowers({PowerRecord{}, PowerRecord{}, PowerRecord{}});
    }
};

TEST_P(ListTexts, ExportAndCellsKeepTheirTexts)
{
    const ListTextsCase& c = GetParam();
    {
        // The symbol applies until the end of this block, which covers the listing and nothing
        // after it. Moving the export inside would no longer show that the list keeps the symbol
        // it was made with.
        ScopedDecimalSymbol symbol(QString::fromLatin1(c.decimalSymbol));
        ASSERT_TRUE(c.farField ? window.ListFarFieldPattern() : window.ListNearEPattern());
    }
    // Read after the symbol changed back: the texts are those of the listing.
    const QStringList lines = Lines(Export(0));
    ASSERT_EQ(static_cast<std::size_t>(lines.size()), c.lineCount + 1);
    for (std::size_t i = 0; i < c.lineCount; ++i)
        EXPECT_EQ(lines[static_cast<int>(i)], QString::fromLatin1(c.lines[i])) << i;
    EXPECT_EQ(lines.last(), "");
    // The grid has all exported lines but the separator line, so it has one row fewer than
    // `lineCount`.
    ASSERT_EQ(window.StringGrid->RowCount(), static_cast<int>(c.lineCount) - 1);
    for (int row = 0; row < window.StringGrid->RowCount(); ++row) {
        const QStringList cells = lines[row + 1].split(';');
        ASSERT_EQ(cells.size(), window.StringGrid->ColCount() + 1);
        for (int col = 0; col < window.StringGrid->ColCount(); ++col)
            EXPECT_EQ(window.StringGrid->Cells(col, row), cells[col]) << col << "," << row;
    }
}

const ListTextsCase kListTextsCases[] = {
    {"cylindrical_near_field", false, ".", kCylindricalNearList, std::size(kCylindricalNearList)},
    {"far_field_decimal_comma", true, ",", kCommaFarFieldList, std::size(kCommaFarFieldList)},
};
INSTANTIATE_TEST_SUITE_P(Lists, ListTexts, ::testing::ValuesIn(kListTextsCases),
                         LabelName<ListTextsCase>);

}  // namespace
