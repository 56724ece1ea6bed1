// The 3D plots handed to vl_lobes: the bytes of "Zavuz.tmp", the input-power
// scaling, the far-field option check, and the failures that must start no
// viewer.
#include "results_test_support.h"

#include "engine/Losses.h"
#include "engine/PowerBudget.h"
#include "files/FileTag.h"
#include "model/Helpers.h"
#include "results/Plots3D.h"

#include <cmath>

using namespace resultstest;

namespace {

// The 12-byte plot header at the start of the file.
void ExpectHeader(Bytes& b, std::int32_t kind)
{
    // A plot file opens with an eight-byte tag, the six letters, 0x55 and a zero, and then the
    // kind as an i32 at byte 8. The part that differs from plot to plot therefore starts at byte
    // 12.
    EXPECT_EQ(b.All().substr(0, 6), "VELMOR");
    EXPECT_EQ(static_cast<unsigned char>(b.All()[6]), 0x55);
    EXPECT_EQ(static_cast<unsigned char>(b.All()[7]), 0);
    b.Seek(8);
    EXPECT_EQ(b.I32(), kind);
}

// ---------------------------------------------------------------------------
// Current distribution
// ---------------------------------------------------------------------------

class CurrentDistribution : public ResultsTest {
protected:
    void SetUp() override
    {
        ResultsTest::SetUp();
        AddWire(3, 0.0, 1);
        // A second wire going on from the end of the first: one junction unknown.
        auto w = std::make_unique<Linear>();
        w->SetSectionAndMaterial(2, SectionKind::Circular, 1e-3, 0.0, 0.0, 1.0, 1.0, 0.0);
        // Starts at the point (0, 0, 1) where the first wire ends; the shared end is what makes
        // the two wires connect.
        w->SetByTwoPoints(0, 0, 1, 0, 0, 2, true);
        ModelWireList->Append(std::move(w));
        // The 3 + 2 wire unknowns and the one junction make 6 currents in a record. The record
        // loop and the sizes in the tests rest on these two counts.
        ASSERT_EQ(ModelWireList->Total(), 5);
        ASSERT_EQ(ModelConnectList->Count(), 1);
        for (int k = 0; k < 3; ++k) {
            std::vector<complexd> record;
            // Each value tells its own place: frequency index 2 and current 4 give 0.03 + 4 = 4.03
            // and -2, so a swapped record or current shows up.
            for (int i = 0; i < 6; ++i)
                record.emplace_back(0.01 * (k + 1) + i, -0.5 * i);
            records.push_back(record);
        }
        WriteCurrents(records);
    }

    // The currents as written to the result file, kept for comparison; index 5 is the junction's,
    // which the plot leaves out.
    std::vector<std::vector<complexd>> records;
};

TEST_F(CurrentDistribution, WritesTheSectionWithTheWireCurrentsOfEveryFrequency)
{
    AppSettings.EnvironmentKind = 1;
    AppSettings.GroundZ = -0.25;
    ASSERT_TRUE(PlotCurrentDistribution3D()) << dialogs.Texts().join("|").toStdString();

    Bytes b(HandOver());
    ExpectHeader(b, 2);
    b.Seek(12);
    EXPECT_EQ(b.U16(), 3);  // FrequencyCount
    EXPECT_EQ(b.U16(), 5);  // wire unknowns only
    EXPECT_EQ(b.I32(), 1);
    EXPECT_EQ(b.F64(), -0.25);
    const std::string wires = WireBytes();
    EXPECT_EQ(b.All().substr(93, wires.size()), wires);
    const std::size_t first = 93 + wires.size();
    // A record is the frequency and five complex currents, 8 + 5 x 16 = 88 bytes. The exact size
    // also rules out a sixth current and trailing bytes.
    ASSERT_EQ(b.Size(), first + 3 * (8 + 5 * 16));
    for (int k = 0; k < 3; ++k) {
        b.Seek(first + k * 88);
        EXPECT_EQ(b.F64(), AppSettings.Frequencies[k]);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(b.C(), records[k][i]) << "frequency " << k << " current " << i;
    }
    EXPECT_EQ(Started(), QStringList{QStringLiteral("vl_lobes")});
}

TEST_F(CurrentDistribution, SetInputPowerScalesEachFrequencyByItsOwnInputPower)
{
    AppSettings.SetInputPowerOn = 1;
    AppSettings.InputPower = 10.0;
    ASSERT_TRUE(PlotCurrentDistribution3D());

    Bytes b(HandOver());
    const std::size_t first = 93 + WireBytes().size();
    for (int k = 0; k < 3; ++k) {
        double pin = 0.0;
        double loss = 0.0;
        // The power is formed from all 6 currents, the junction's included, although only 5 of
        // them are plotted.
        PowerBudget(*ModelWireList, 6, records[k].data(), AppSettings.Frequencies[k], pin, loss,
                    AppSettings);
        ASSERT_NE(pin, 0.0);
        // Power goes with the square of the current, so the currents take the square root of the
        // power ratio. Each frequency has its own input power and so its own factor.
        const double s = std::sqrt(10.0 / pin);
        // The extra 8 bytes step over the frequency to the first current.
        b.Seek(first + k * 88 + 8);
        for (int i = 0; i < 5; ++i) {
            const complexd c = b.C();
            EXPECT_DOUBLE_EQ(c.real(), records[k][i].real() * s);
            EXPECT_DOUBLE_EQ(c.imag(), records[k][i].imag() * s);
        }
    }
}

// Under Set Input Power a frequency whose source draws no current has no
// power to scale from: it is left out and named before the viewer starts;
// with no frequency left the error box gives the reason and no viewer starts.
TEST_F(CurrentDistribution, SetInputPowerLeavesOutFrequenciesWithoutAFactor)
{
    AppSettings.SetInputPowerOn = 1;
    AppSettings.InputPower = 10.0;
    const QString unit = QString::fromLatin1(AppSettings.FrequencyUnitText);
    // Writes a frequency the way the box does, in the unit of the settings, so the expected text
    // follows the settings instead of fixed figures.
    const auto text = [&](int k) {
        return FloatToText(AppSettings.Frequencies[k] * AppSettings.FrequencyUnitFactor);
    };
    // Six zero currents still match the model in number, so the record is accepted and only its
    // input power rules it out.
    const std::vector<complexd> none(6);
    WriteCurrents({records[0], none, records[2]});
    ASSERT_TRUE(PlotCurrentDistribution3D());
    EXPECT_EQ(dialogs.Texts(),
              QStringList{QStringLiteral("The plot shows the other frequencies and leaves these "
                                         "out. The input power at %1 %2 is not positive: there "
                                         "is no input power to scale to.")
                              .arg(text(1), unit)});
    EXPECT_EQ(Started(), QStringList{QStringLiteral("vl_lobes")});
    Bytes b(HandOver());
    b.Seek(12);
    // The count has to be that of the records that follow, here 2 of 3 frequencies; a reader going
    // by 3 would run past the end.
    EXPECT_EQ(b.U16(), 2);  // the records written
    const std::size_t first = 93 + WireBytes().size();
    ASSERT_EQ(b.Size(), first + 2 * 88);
    b.Seek(first);
    EXPECT_EQ(b.F64(), AppSettings.Frequencies[0]);
    // The records close up: the third frequency directly follows the first, with no gap for the
    // one left out.
    b.Seek(first + 88);
    EXPECT_EQ(b.F64(), AppSettings.Frequencies[2]);

    // Both recordings are emptied so that the checks below see only the second plot.
    dialogs.shown.clear();
    launches.started.clear();
    WriteCurrents({none, none, none});
    PlantOldHandOver();
    EXPECT_FALSE(PlotCurrentDistribution3D());
    EXPECT_EQ(dialogs.Texts(),
              QStringList{QStringLiteral("The input power at %1, %2, %3 %4 is not positive: "
                                         "there is no input power to scale to.")
                              .arg(text(0), text(1), text(2), unit)});
    EXPECT_EQ(HandOver(), "old");
    EXPECT_TRUE(launches.started.empty());
}

TEST_F(CurrentDistribution, ARecordOfAnotherModelShowsTheBoxAndStartsNoViewer)
{
    // The files still hold 6 currents for each frequency while the model now has more unknowns, so
    // already the first record fails to match.
    AddWire(4, 2.0);  // the model changed after the run
    PlantOldHandOver();
    EXPECT_FALSE(PlotCurrentDistribution3D());
    EXPECT_EQ(dialogs.Texts(),
              QStringList{QStringLiteral("The currents result of frequency 1 is missing or does "
                                         "not match the model and settings.")});
    EXPECT_EQ(HandOver(), "old");
    EXPECT_TRUE(launches.started.empty());
}

// ---------------------------------------------------------------------------
// Far field
// ---------------------------------------------------------------------------

class FarField3D : public ResultsTest {
public:
    void SetUp() override
    {
        ResultsTest::SetUp();
        AddWire(3, 0.0, 1);
        SetFarFieldGrid(0, 90, 180, 0, 45, 90);  // 3 x 3
        AppSettings.FarFieldOption = 0;
        AppSettings.SlabThickness = 1.6e-3;
        AppSettings.FarFieldDistance = 100.0;
        for (int k = 0; k < 3; ++k) {
            std::vector<complexd> phi;
            std::vector<complexd> theta;
            for (int i = 0; i < 9; ++i) {
                // The values differ by frequency, point and component: frequency index 2 and point
                // 3 give (2.3, 1) for phi and (-3, 1) for theta.
                phi.emplace_back(k + 0.1 * i, 1.0);
                theta.emplace_back(-i, 0.5 * k);
            }
            ePhi.push_back(phi);
            eTheta.push_back(theta);
            // The order is frequency, peak density, average density, phi and theta of the maximum,
            // input power and structure loss, the same order in which the plot's records are read
            // below.
            powers.push_back(PowerRecord{AppSettings.Frequencies[k], 2.0 + k, 1.0 + k, 0.5, 0.25,
                                         10.0, 0.5 * k});
        }
        WriteFarField(ResultFileName::Ephi, 3, 3, ePhi);
        WriteFarField(ResultFileName::Etheta, 3, 3, eTheta);
        WritePowers(powers);
    }

    // Seeks to record k (its first f64, the frequency).
    void SeekRecord(Bytes& b, int k) { b.Seek(191 + WireBytes().size() + k * (56 + 9 * 32)); }

    std::vector<std::vector<complexd>> ePhi;
    std::vector<std::vector<complexd>> eTheta;
    // Public like the fixture's other members, because the damage functions of the failure cases
    // change the powers from outside the class and write them again.
    std::vector<PowerRecord> powers;
};

TEST_F(FarField3D, WritesTheSectionHeadWiresAndRecords)
{
    ASSERT_TRUE(PlotFarField3D());
    Bytes b(HandOver());
    ExpectHeader(b, 0);
    b.Seek(12);
    // The three counts are all 3 here, so this test cannot tell their order; the slice test does,
    // with 1 phi and 3 theta values.
    EXPECT_EQ(b.U16(), 3);
    EXPECT_EQ(b.U16(), 3);
    EXPECT_EQ(b.U16(), 3);
    b.Seek(58);
    EXPECT_EQ(b.F64(), 100.0);
    b.Seek(167);
    EXPECT_EQ(b.F64(), 1.6e-3);  // SlabThickness inside the environment block
    const std::string wires = WireBytes();
    EXPECT_EQ(b.All().substr(191, wires.size()), wires);
    // A record is seven f64 and two complex fields at 9 points, 56 + 9 x 32 = 344 bytes.
    ASSERT_EQ(b.Size(), 191 + wires.size() + 3 * (56 + 9 * 32));

    SeekRecord(b, 2);
    EXPECT_EQ(b.F64(), AppSettings.Frequencies[2]);
    EXPECT_EQ(b.F64(), 4.0);   // peak density
    EXPECT_EQ(b.F64(), 3.0);   // average density
    EXPECT_EQ(b.F64(), 0.5);   // phi of the maximum
    EXPECT_EQ(b.F64(), 0.25);  // theta of the maximum
    EXPECT_EQ(b.F64(), 10.0);  // input power
    EXPECT_EQ(b.F64(), 1.0);   // structure loss
    // The whole phi grid comes first and then the whole theta grid; the two components are not
    // interleaved point by point.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(b.C(), ePhi[2][i]);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(b.C(), eTheta[2][i]);
    EXPECT_EQ(Started(), QStringList{QStringLiteral("vl_lobes")});
}

TEST_F(FarField3D, SetInputPowerBringsEveryFrequencyToTheInputPower)
{
    AppSettings.SetInputPowerOn = 1;
    AppSettings.InputPower = 1000.0;  // over Pin 10 W: fields x 10, powers x 100
    ASSERT_TRUE(PlotFarField3D());
    Bytes b(HandOver());
    SeekRecord(b, 1);
    b.F64();
    // The input power goes from 10 to 1000, so the powers take a factor of 100: peak 3 to 300,
    // average 2 to 200 and loss 0.5 to 50. The two angles between them stay as they are.
    EXPECT_DOUBLE_EQ(b.F64(), 300.0);
    EXPECT_DOUBLE_EQ(b.F64(), 200.0);
    EXPECT_EQ(b.F64(), 0.5);
    EXPECT_EQ(b.F64(), 0.25);
    EXPECT_EQ(b.F64(), 1000.0);
    EXPECT_DOUBLE_EQ(b.F64(), 50.0);
    for (int i = 0; i < 9; ++i) {
        const complexd c = b.C();
        // Fields take the square root of the power factor, sqrt(100) = 10.
        EXPECT_DOUBLE_EQ(c.real(), ePhi[1][i].real() * 10.0);
        EXPECT_DOUBLE_EQ(c.imag(), ePhi[1][i].imag() * 10.0);
    }
}

// A frequency whose record holds no positive input power has no gain: its
// record is left out, whatever Set Input Power says, so the viewer shows the
// others; the box names it before the viewer starts. A small positive
// input power is kept, scaled as any other.
struct InputPowerCase {
    const char* label;
    std::vector<double> inputPowers;  // of the three records
    std::vector<int> written;         // the frequencies in the hand-over
    const char* box;                  // empty: none
};

class FarField3DInputPower : public FarField3D,
                             public ::testing::WithParamInterface<InputPowerCase> {};

TEST_P(FarField3DInputPower, LeavesOutTheFrequenciesWithoutAPositiveInputPower)
{
    const InputPowerCase& c = GetParam();
    for (std::size_t k = 0; k < 3; ++k)
        powers[k].InputPower = c.inputPowers[k];
    WritePowers(powers);
    AppSettings.SetInputPowerOn = 1;
    AppSettings.InputPower = 1000.0;
    PlantOldHandOver();
    const bool started = PlotFarField3D();
    EXPECT_EQ(dialogs.Texts(),
              *c.box == '\0' ? QStringList() : QStringList{QString::fromUtf8(c.box)});
    // With no frequency left the plot reports failure and must stop before it touches the
    // hand-over file.
    if (c.written.empty()) {
        EXPECT_FALSE(started);
        EXPECT_EQ(HandOver(), "old");
        EXPECT_TRUE(launches.started.empty());
        return;
    }
    ASSERT_TRUE(started);
    EXPECT_EQ(Started(), QStringList{QStringLiteral("vl_lobes")});
    Bytes b(HandOver());
    b.Seek(12);
    EXPECT_EQ(b.U16(), c.written.size());
    ASSERT_EQ(b.Size(), 191 + WireBytes().size() + c.written.size() * (56 + 9 * 32));
    for (std::size_t i = 0; i < c.written.size(); ++i) {
        // The place in the file and the frequency index part ways once a record is left out: in
        // "zero_left_out" place 0 holds frequency 1.
        const auto k = static_cast<std::size_t>(c.written[i]);
        SeekRecord(b, static_cast<int>(i));
        EXPECT_EQ(b.F64(), AppSettings.Frequencies[k]);
        // The case of 1e-30 gives a factor of 1e33, which a double holds with ease, so any
        // positive power can be scaled however small it is.
        const double factor = 1000.0 / c.inputPowers[k];
        EXPECT_DOUBLE_EQ(b.F64(), powers[k].PeakDensity * factor);
        EXPECT_DOUBLE_EQ(b.F64(), powers[k].AverageDensity * factor);
        b.F64();
        b.F64();
        EXPECT_EQ(b.F64(), 1000.0);
        EXPECT_DOUBLE_EQ(b.F64(), powers[k].StructureLoss * factor);
        const complexd e = b.C();
        EXPECT_DOUBLE_EQ(e.real(), ePhi[k][0].real() * std::sqrt(factor));
    }
}

// The last case shows that negative zero and a tiny negative power count as not positive, just as
// zero does. The labels serve directly as test names, so they may hold only letters, digits and
// underscores and must differ.
INSTANTIATE_TEST_SUITE_P(
    Cases, FarField3DInputPower,
    ::testing::Values(
        InputPowerCase{"all_positive", {10.0, 10.0, 10.0}, {0, 1, 2}, ""},
        InputPowerCase{"small_positive_kept", {10.0, 1e-30, 10.0}, {0, 1, 2}, ""},
        InputPowerCase{"zero_left_out",
                       {0.0, 10.0, 10.0},
                       {1, 2},
                       "The 3D plot shows the other frequencies and leaves these out. The input "
                       "power at 100 MHz is not positive: there is no gain to form."},
        InputPowerCase{"negative_and_zero_left_out",
                       {10.0, -1.0, 0.0},
                       {0},
                       "The 3D plot shows the other frequencies and leaves these out. The input "
                       "power at 200, 300 MHz is not positive: there is no gain to form."},
        InputPowerCase{"none_left",
                       {0.0, -0.0, -1e-300},
                       {},
                       "The input power at 100, 200, 300 MHz is not positive: there is no gain "
                       "to form."}),
    [](const auto& info) { return std::string(info.param.label); });

// The box naming the frequencies left out comes before the viewer starts:
// shown after it, it opened behind the viewer's window and kept the main
// program blocked where the user could not see it.
TEST_F(FarField3D, TheLeftOutBoxComesBeforeTheViewerStarts)
{
    powers[1].InputPower = 0.0;
    WritePowers(powers);
    AppSettings.SetInputPowerOn = 1;
    AppSettings.InputPower = 1000.0;
    // Notes how many viewers were started when each box is shown.
    struct Noting : platform::ScriptedDialogResponder {
        // Has to be set before the plot runs, since Message reads the starts through it at every
        // box.
        const platform::RecordingLaunchResponder* launches = nullptr;
        std::vector<std::size_t> startedAtBox;
        platform::MessageResult Message(platform::MessageKind kind, const QString& caption,
                                        const QString& text,
                                        platform::MessageButtons buttons) override
        {
            // The count is taken before the box is answered, so it holds the starts made up to the
            // moment the box appears.
            startedAtBox.push_back(launches->started.size());
            return ScriptedDialogResponder::Message(kind, caption, text, buttons);
        }
    } noting;
    noting.launches = &launches;
    // Within this scope the boxes go to this responder, which is why the texts are asked of it and
    // not of the fixture's dialogs.
    platform::ScopedDialogResponder guard(noting);
    ASSERT_TRUE(PlotFarField3D());
    ASSERT_EQ(noting.Texts().size(), 1);
    EXPECT_TRUE(noting.Texts()[0].startsWith("The 3D plot shows the other frequencies"));
    // The expected vector has one entry of value 0: one box, shown while no viewer had been
    // started.
    EXPECT_EQ(noting.startedAtBox, std::vector<std::size_t>{0}) << "no viewer before the box";
    EXPECT_EQ(Started(), QStringList{QStringLiteral("vl_lobes")});
}

TEST_F(FarField3D, IncidentWaveWritesKind1WithTheIncidentAmplitudeUnscaled)
{
    AppSettings.IncidentWave = 1;
    AppSettings.IncidentEMajor = 2.0;
    AppSettings.IncidentAxialRatio = 0.5;
    AppSettings.SetInputPowerOn = 1;
    AppSettings.InputPower = 1000.0;
    ASSERT_TRUE(PlotFarField3D());
    Bytes b(HandOver());
    ExpectHeader(b, 1);
    SeekRecord(b, 0);
    b.F64();
    // These two equal the densities stored in record 0, so the Set Input Power switched on above
    // has not scaled them.
    EXPECT_EQ(b.F64(), 2.0);
    EXPECT_EQ(b.F64(), 1.0);
    b.F64();
    b.F64();
    // The input power's place holds the incident amplitude instead: the major axis 2 and the minor
    // axis 2 x 0.5 = 1 give sqrt(4 + 1).
    EXPECT_DOUBLE_EQ(b.F64(), std::sqrt(5.0));
    EXPECT_EQ(b.F64(), 0.0);
    // The stored field is (0, 1); scaling from 10 W to 1000 would have made it (0, 10).
    EXPECT_EQ(b.C(), ePhi[0][0]);
}

TEST_F(FarField3D, VerticalOrHorizontalOptionRefusesWithTheInformationBox)
{
    // The grid and the files from SetUp are fit to plot, so the option alone causes the refusal.
    for (const int option : {1, 2}) {
        AppSettings.FarFieldOption = option;
        dialogs.shown.clear();
        EXPECT_FALSE(PlotFarField3D());
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].kind, platform::MessageKind::Information);
        EXPECT_EQ(dialogs.shown[0].text,
                  QStringLiteral("Choose the 'Full 3D' or 'Custom' options in the Setup > "
                                 "Far-Field panel to plot a 3D radiation pattern.\nIf you choose "
                                 "'Custom' be sure to set a solid angle and not a single slice "
                                 "of the field."));
    }
    // Checked after both options: neither attempt may have created the file.
    EXPECT_FALSE(QFile::exists(WorkPath("Zavuz.tmp")));
    EXPECT_TRUE(launches.started.empty());
}

TEST_F(FarField3D, CustomSliceOfOnePhiValueIsPlotted)
{
    AppSettings.FarFieldOption = 3;
    SetFarFieldGrid(90, 90, 90, 0, 45, 90);  // 1 x 3
    std::vector<std::vector<complexd>> slice(3, std::vector<complexd>(3, complexd(1, 2)));
    WriteFarField(ResultFileName::Ephi, 1, 3, slice);
    WriteFarField(ResultFileName::Etheta, 1, 3, slice);
    // Under option 3 a single slice is still plotted, although the box for options 1 and 2 advises
    // against one.
    ASSERT_TRUE(PlotFarField3D());
    Bytes b(HandOver());
    // Byte 14 is just past the frequency count, so the next two reads are the phi count and then
    // the theta count.
    b.Seek(14);
    EXPECT_EQ(b.U16(), 1);
    EXPECT_EQ(b.U16(), 3);
    EXPECT_EQ(b.Size(), 191 + WireBytes().size() + 3 * (56 + 3 * 32));
}

struct BrokenFarField {
    const char* label;
    // Runs after SetUp has written a complete, matching set of files, so each case has just the
    // one defect it makes.
    std::function<void(FarField3D&)> damage;
    const char* box;
};

class FarField3DFailure : public FarField3D,
                          public ::testing::WithParamInterface<BrokenFarField> {};

TEST_P(FarField3DFailure, ShowsTheBoxKeepsTheOldFileAndStartsNoViewer)
{
    GetParam().damage(*this);
    PlantOldHandOver();
    EXPECT_FALSE(PlotFarField3D());
    EXPECT_EQ(dialogs.Texts(), QStringList{QString::fromUtf8(GetParam().box)});
    EXPECT_EQ(HandOver(), "old");
    EXPECT_TRUE(launches.started.empty());
}

const BrokenFarField kBrokenFarFields[] = {
    {"missing_etheta", [](FarField3D& t) { QFile::remove(t.WorkPath(ResultFileName::Etheta)); },
     "Can't open files"},
    {"short_power_file",
     [](FarField3D& t) {
         // Dropping the last record leaves two for three frequencies; the box counts from 1 and so
         // names frequency 3.
         t.powers.pop_back();
         t.WritePowers(t.powers);
     },
     "The far-field power result of frequency 3 is missing or does not match the model and "
     "settings."},
    {"grid_changed_after_the_run",
     [](FarField3D&) { ResultsTest::SetFarFieldGrid(0, 45, 180, 0, 45, 90); },
     "The E-phi far-field result of frequency 1 is missing or does not match the model and "
     "settings."},
};
INSTANTIATE_TEST_SUITE_P(Failures, FarField3DFailure, ::testing::ValuesIn(kBrokenFarFields),
                         [](const auto& info) {
                             return testsupport::TestNamePart(info.param.label);
                         });

// ---------------------------------------------------------------------------
// Near-field plane
// ---------------------------------------------------------------------------

class NearField3D : public ResultsTest {
protected:
    void SetUp() override
    {
        ResultsTest::SetUp();
        AddWire(3, 0.0, 1);
        AppSettings.NearFieldCoords = 0;
        AppSettings.NearFieldOrigin = {7.0, 8.0, 9.0};
        // The axes get 3, 4 and 5 points, all different, so that a mixed-up axis changes a count
        // or a size.
        SetAxis(AppSettings.NearXStart, AppSettings.NearXStep, AppSettings.NearXStop,
                AppSettings.NearXCount, 0.0, 0.5, 3);
        SetAxis(AppSettings.NearYStart, AppSettings.NearYStep, AppSettings.NearYStop,
                AppSettings.NearYCount, -1.0, 0.25, 4);
        SetAxis(AppSettings.NearZStart, AppSettings.NearZStep, AppSettings.NearZStop,
                AppSettings.NearZCount, 0.5, 0.1, 5);
        // Only the electric field is written. The failure test relies on the magnetic file and the
        // currents being absent.
        WriteGrids(ResultFileName::Efield);
    }

    static void SetAxis(double& start, double& step, double& stop, std::uint16_t& count, double s,
                        double d, std::uint16_t n)
    {
        start = s;
        step = d;
        // The stop is derived, so start, step and count agree: for Z it is 0.5 + 4 x 0.1, about
        // 0.9. The test compares with this stored result, as rounding may keep it from equalling a
        // literal.
        stop = s + (n - 1) * d;
        count = n;
    }

    // Component c (1 to 3) at grid point (i, j, l) of frequency k.
    static complexd Value(int c, int i, int j, int l, int k)
    {
        // The digits spell out the place: component 2 at point (1, 3, 4) is 2134, and the
        // imaginary part tells the frequency, 2.5 for index 2.
        return {c * 1000.0 + i * 100.0 + j * 10.0 + l, k + 0.5};
    }

    void WriteGrids(const char* name)
    {
        WriteResultFile(name, [](platform::BinaryWriter& out) {
            for (int k = 0; k < 3; ++k) {
                // The result file holds three separate grids, one for each component, with the
                // last axis running fastest.
                std::vector<complexd> g[3];
                for (int c = 0; c < 3; ++c)
                    for (int i = 0; i < 3; ++i)
                        for (int j = 0; j < 4; ++j)
                            for (int l = 0; l < 5; ++l)
                                g[c].push_back(Value(c + 1, i, j, l, k));
                WriteFieldGridRecord(out, 3, 4, 5, AppSettings.Frequencies[k], g[0], g[1], g[2]);
            }
        });
    }
};

TEST_F(NearField3D, FixedYPlaneOfACartesianGrid)
{
    // Holds axis 1, which is Y, at index 2, that is at -1 + 2 x 0.25 = -0.5; X and Z stay free.
    ASSERT_TRUE(PlotNearField3D(false, 1, 2));
    Bytes b(HandOver());
    ExpectHeader(b, 3);
    b.Seek(12);
    EXPECT_EQ(b.U16(), 3);
    EXPECT_EQ(b.I32(), 1);
    EXPECT_EQ(b.F64(), 2 * 0.25 + -1.0);  // held value, no origin
    EXPECT_EQ(b.F64(), 0.0);              // free axis A = X
    EXPECT_EQ(b.F64(), 0.5);
    EXPECT_EQ(b.F64(), 1.0);
    EXPECT_EQ(b.U16(), 3);
    EXPECT_EQ(b.F64(), 0.5);  // free axis B = Z
    EXPECT_EQ(b.F64(), 0.1);
    EXPECT_EQ(b.F64(), AppSettings.NearZStop);
    EXPECT_EQ(b.U16(), 5);
    b.Seek(94);
    EXPECT_EQ(b.F64(), 7.0);
    const std::string wires = WireBytes();
    EXPECT_EQ(b.All().substr(195, wires.size()), wires);
    // The frequency and 3 x 5 points of three complex components: 8 + 15 x 48 = 728 bytes.
    const std::size_t recordSize = 8 + 3 * 5 * 48;
    ASSERT_EQ(b.Size(), 195 + wires.size() + 3 * recordSize);

    b.Seek(195 + wires.size() + recordSize);  // frequency 1
    EXPECT_EQ(b.F64(), AppSettings.Frequencies[1]);
    // In the plot the three components of a point lie side by side, unlike in the result file, and
    // the second free axis, Z, runs faster than X.
    for (int a = 0; a < 3; ++a)
        for (int l = 0; l < 5; ++l)
            for (int c = 1; c <= 3; ++c)
                EXPECT_EQ(b.C(), Value(c, a, 2, l, 1)) << a << " " << l << " " << c;
    EXPECT_EQ(Started(), QStringList{QStringLiteral("vl_lobes")});
}

TEST_F(NearField3D, MagneticCylindricalPlaneIsKind7FromTheMagneticFieldScaled)
{
    AppSettings.NearFieldCoords = 1;
    // The fixture writes only the electric field, so this plot needs its own file.
    WriteGrids(ResultFileName::Hfield);
    std::vector<std::vector<complexd>> currents;
    for (int k = 0; k < 3; ++k)
        currents.push_back({complexd(0.0, 0.0), complexd(0.1 * (k + 1), 0.0), complexd(0.0, 0.0)});
    WriteCurrents(currents);
    AppSettings.SetInputPowerOn = 1;
    AppSettings.InputPower = 4.0;
    ASSERT_TRUE(PlotNearField3D(true, 2, 4));

    Bytes b(HandOver());
    ExpectHeader(b, 7);
    const std::size_t first = 195 + WireBytes().size();
    for (int k = 0; k < 3; ++k) {
        double pin = 0.0;
        double loss = 0.0;
        PowerBudget(*ModelWireList, 3, currents[k].data(), AppSettings.Frequencies[k], pin, loss,
                    AppSettings);
        // The scale factor divides by this power and takes a root, so it has to be positive and
        // not merely nonzero.
        ASSERT_GT(pin, 0.0);
        const double s = std::sqrt(4.0 / pin);
        // Holding the third axis leaves 3 x 4 = 12 points of 48 bytes in a record; the last 8 step
        // over the frequency.
        b.Seek(first + k * (8 + 12 * 48) + 8);
        const complexd c = b.C();  // point (0, 0) of the plane held at axis-3 index 4
        EXPECT_DOUBLE_EQ(c.real(), Value(1, 0, 0, 4, k).real() * s);
        EXPECT_DOUBLE_EQ(c.imag(), Value(1, 0, 0, 4, k).imag() * s);
    }
}

TEST_F(NearField3D, FailuresShowTheBoxAndStartNoViewer)
{
    // Planted once for all three attempts, so the "old" at the end proves that none of them wrote.
    PlantOldHandOver();
    // An index beyond the held axis.
    EXPECT_FALSE(PlotNearField3D(false, 0, 3));
    // Scaling needs the currents, which are missing.
    AppSettings.SetInputPowerOn = 1;
    // The power asked for is a valid one, so the missing currents file is the only cause of this
    // failure.
    AppSettings.InputPower = 1.0;
    EXPECT_FALSE(PlotNearField3D(false, 0, 0));
    // No magnetic field was computed.
    AppSettings.SetInputPowerOn = 0;
    // Scaling is off again, so the missing currents cannot be what stops this one.
    EXPECT_FALSE(PlotNearField3D(true, 0, 0));
    EXPECT_EQ(
        dialogs.Texts(),
        (QStringList{QStringLiteral("The fixed coordinate is not part of the near-field grid."),
                     QStringLiteral("Can't open files"), QStringLiteral("Can't open files")}));
    EXPECT_EQ(HandOver(), "old");
    EXPECT_TRUE(launches.started.empty());
}

}  // namespace
