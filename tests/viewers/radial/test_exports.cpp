// Pattern exports: CSV, ANT and MSI files and the resampling helpers.
#include "radial_test_support.h"

#include "viewers/radial/PatternExport.h"

#include <QStringList>

using namespace radialtest;

namespace {

// Splits an exported file into its lines, after checking that it ends in CR LF and that no
// character other than CR stands before an LF. The last CR LF is cut off first, or the split would
// add an empty entry and every line count below would be one too high.
QStringList Lines(const std::string& bytes)
{
    QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    EXPECT_TRUE(text.endsWith("\r\n"));
    EXPECT_FALSE(text.contains(QRegularExpression("[^\r]\n")));
    text.chop(2);
    return text.split("\r\n");
}

// Sample k of a 361-sample slice lies k/4 dB below the peak, except the
// maximum at 90: the levels tell which sample a line came from.
double LevelOfSample(int k) { return k == 90 ? 0.0 : -10.0 - k / 4.0; }

// Turns a sample's level back into a field magnitude, 10^(level/20), so that its power relative to
// sample 90 (magnitude 1) is that level: sample 40 has -20 dB and magnitude 0.1. The step must be
// the slice's own, since the sample number is recovered from the angle.
FieldAt Tagged(double stepRadians)
{
    return [stepRadians](double a) {
        // Rounded, not truncated: a quotient such as 89.9999 must still give sample 90.
        const int k = static_cast<int>(std::lround(a / stepRadians));
        return std::make_pair(complexd{},
                              complexd(std::sqrt(std::pow(10.0, 0.1 * LevelOfSample(k))), 0.0));
    };
}

}  // namespace

TEST(ExportTables, LocateInTableBisects)
{
    std::vector<float> a;
    for (int j = 0; j <= 360; ++j)
        a.push_back(static_cast<float>(j));
    // Positions count from 1: 359 is the 360th entry. A value between two entries gives the lower
    // position, and the table's last value gives the last interval, 360, not 361.
    EXPECT_EQ(LocateInTable(a, 359.0f), 360);
    EXPECT_EQ(LocateInTable(a, 0.0f), 1);
    EXPECT_EQ(LocateInTable(a, 360.0f), 360);
    EXPECT_EQ(LocateInTable(a, 10.5f), 11);
    // Values outside the table give 0 below it and the table's size above it.
    EXPECT_EQ(LocateInTable(a, -1.0f), 0);
    EXPECT_EQ(LocateInTable(a, 400.0f), 361);
    const std::vector<float> down = {3.0f, 2.0f, 1.0f};
    EXPECT_EQ(LocateInTable(down, 2.5f), 1);
    // The arguments are x1, y1, x2, y2, x: halfway from 1 to 3 over a quarter of the interval
    // gives 1 + 2 * 0.5 / 2 = 1.5.
    EXPECT_EQ(InterpolateLinear(0.0f, 1.0f, 2.0f, 3.0f, 0.5f), 1.5f);
    // With both x equal there is no slope to divide by, and the second y is returned.
    EXPECT_EQ(InterpolateLinear(1.0f, 1.0f, 1.0f, 3.0f, 7.0f), 3.0f);
}

TEST(ExportTables, ResamplingFollowsTheSlicesOwnAngles)
{
    // 36 samples from 5 degrees in 10-degree steps: one step short of a full
    // turn, bridged over the wrap. The level is the direction in degrees.
    ExportSlice s;
    for (int k = 0; k < 36; ++k) {
        s.anglesRadians.push_back((5.0 + 10.0 * k) * kDeg);
        s.levels.push_back(5.0 + 10.0 * k);
    }
    const std::optional<std::vector<float>> r = ResampleFullTurn(s, 0, 0.0);
    ASSERT_TRUE(r);
    EXPECT_NEAR((*r)[5], 5.0, 1e-4);
    EXPECT_NEAR((*r)[100], 100.0, 1e-4);
    // Direction 0 lies midway between the level 355 at 355 degrees and the level 5 at 365, so it
    // gets (355 + 5) / 2 = 180.
    EXPECT_NEAR((*r)[0], 180.0, 1e-3) << "between 355 and 365 (5) degrees";

    ExportSlice half = s;
    // 19 samples span only 5 to 185 degrees, a gap too wide to bridge.
    half.anglesRadians.resize(19);
    half.levels.resize(19);
    EXPECT_FALSE(ResampleFullTurn(half, 0, 0.0));
    ExportSlice one;
    one.anglesRadians = {0.0};
    one.levels = {0.0};
    EXPECT_FALSE(ResampleFullTurn(one, 0, 0.0));
}

class Exports : public RadialTest {
protected:
    void Export(const QString& name, int filterIndex)
    {
        // The answer is queued before the trigger because the export asks for its file name while
        // the action runs.
        dialogs.QueueFile(Path(name), filterIndex);
        window->Export1->trigger();
    }
};

TEST_F(Exports, CsvListsSlice1InTheQuantitysUnits)
{
    PlotView = 8;
    UserMaximum[8] = 4.0;  // a typed scale
    Show(0, OneSlice(3, 0.0, 45 * kDeg, ThetaField([](double a) { return 1.0 + a; })));
    Export("pattern.csv", 2);
    const QStringList lines = Lines(ReadBytes(Path("pattern.csv")));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], "SEP=;");
    EXPECT_EQ(lines[1], "Angle [deg];Magnitude [V/m]");
    EXPECT_EQ(lines[2], "0;1");
    EXPECT_EQ(lines[3].split(';')[0], "45");
    EXPECT_NEAR(lines[3].split(';')[1].toDouble(), 1.0 + kPi / 4, 1e-12);

    // A decibel slice whose last sample holds the peak density, read from
    // the outer ring's value.
    window->QuantityItem(6)->trigger();
    Export("pattern.txt", 3);
    const QStringList db = Lines(ReadBytes(Path("pattern.txt")));
    ASSERT_EQ(db.size(), 5);
    // The builder raised the peak density to the last sample's, of magnitude 1 + pi/2, so the
    // first sample, of magnitude 1, lies about 8.2 dB under it.
    EXPECT_NEAR(db[2].split(';')[1].toDouble(), -20.0 * std::log10(1.0 + kPi / 2), 1e-9);
    EXPECT_NEAR(db[4].split(';')[1].toDouble(), 0.0, 1e-9);
}

TEST_F(Exports, AntStartsAtTheMaximumAndAddsSlice2Unturned)
{
    Show(0, OneSlice(361, 0.0, kDeg, Tagged(kDeg)));
    // Set after the plot is shown, so that the 6 expected below can only come from the export.
    PlotView = 8;
    Export("pattern.ant", 1);
    EXPECT_EQ(PlotView, 6) << "the export shows Radiation Pattern [dB]";
    const QStringList lines = Lines(ReadBytes(Path("pattern.ant")));
    ASSERT_EQ(lines.size(), 360);
    const auto level = [&](int line) { return lines[line - 1].toDouble(); };
    EXPECT_NEAR(level(1), LevelOfSample(90), 1e-4);
    EXPECT_NEAR(level(2), LevelOfSample(91), 1e-4);
    EXPECT_NEAR(level(271), LevelOfSample(360), 1e-4);
    EXPECT_NEAR(level(272), LevelOfSample(1), 1e-4);

    SliceData two = OneSlice(361, 0.0, kDeg, Tagged(kDeg));
    AddSlice2(two, 361, 0.0, kDeg, Tagged(kDeg), 0);
    Show(2, std::move(two));
    Export("pair.ant", 1);
    const QStringList pair = Lines(ReadBytes(Path("pair.ant")));
    ASSERT_EQ(pair.size(), 720);
    // The index counts from 0 here: the second slice's 360 lines start at its own sample 0, and
    // its maximum stays at offset 90.
    EXPECT_NEAR(pair[360].toDouble(), LevelOfSample(0), 1e-4);
    EXPECT_NEAR(pair[360 + 90].toDouble(), LevelOfSample(90), 1e-4);
}

TEST_F(Exports, MsiWritesBothPatternsFromTheirDirectionZero)
{
    SliceData two = OneSlice(361, 0.0, kDeg, Tagged(kDeg));
    AddSlice2(two, 361, 0.0, kDeg, Tagged(kDeg), 0);
    Show(2, std::move(two));
    Export("pair.msi", 4);
    const QStringList lines = Lines(ReadBytes(Path("pair.msi")));
    // Six heading lines, then two blocks of one title and 360 entries each: 6 + 2 * 361 = 728.
    ASSERT_EQ(lines.size(), 728);
    EXPECT_EQ(lines[0], "NAME " + PlotName);
    EXPECT_EQ(lines[1], "MAKE VELMOR");
    EXPECT_EQ(lines[2], "FREQUENCY 150");
    EXPECT_EQ(lines[3].left(5), "GAIN ");
    EXPECT_EQ(lines[4], "TILT ");
    EXPECT_EQ(lines[6], "HORIZONTAL 360");
    EXPECT_EQ(lines[7].split(' ')[0], "0");
    EXPECT_EQ(lines[367], "VERTICAL 360");
    const auto entry = [&](int line) { return lines[line - 1].split(' '); };
    EXPECT_EQ(entry(369)[0], "0");
    // Entries are written as positive attenuations. In this block the entry at angle a holds
    // sample 90 - a, so 0 gives the maximum, 90 gives sample 0, and 91 wraps round to sample 359.
    EXPECT_NEAR(entry(369)[1].toDouble(), std::fabs(LevelOfSample(90)), 1e-9);
    EXPECT_EQ(entry(459)[0], "90");
    EXPECT_NEAR(entry(459)[1].toDouble(), std::fabs(LevelOfSample(0)), 1e-9);
    EXPECT_EQ(entry(460)[0], "91");
    EXPECT_NEAR(entry(460)[1].toDouble(), 99.75, 1e-9) << "sample 359, 4 significant digits";
}

TEST_F(Exports, RefusedExportsLeaveTheFileAsItWas)
{
    Show(0, OneSlice(361, 0.0, kDeg, Tagged(kDeg)));
    WriteBytes(Path("old.msi"), "kept");
    Export("old.msi", 4);
    EXPECT_EQ(ReadBytes(Path("old.msi")), "kept");
    // The question about replacing comes first, the refusal for the single slice after it, and the
    // old content survives both.
    EXPECT_EQ(dialogs.Texts(),
              QStringList({QDir::toNativeSeparators(Path("old.msi")) +
                               " already exists.\nDo you want to replace it?",
                           "To export an MSI file, please plot two slices\u2014one horizontal and "
                           "one vertical."}));

    // Half a turn cannot be spread over 360 degrees.
    Show(0, OneSlice(181, 0.0, kDeg, Tagged(kDeg)));
    // Cleared so that the count below covers this export's message alone.
    dialogs.shown.clear();
    Export("half.ant", 1);
    EXPECT_FALSE(QFile::exists(Path("half.ant")));
    EXPECT_EQ(dialogs.shown.size(), 1u);

    // "All Files" with a name of no known form writes nothing and shows nothing.
    dialogs.shown.clear();
    Export("any.dat", 5);
    EXPECT_FALSE(QFile::exists(Path("any.dat")));
    EXPECT_TRUE(dialogs.shown.empty());

    // A file that cannot be written gives the form's box.
    Export("missing/dir/x.csv", 2);
    // The directory does not exist, yet the box is the one for a file held open: the text is the
    // same for this failure too.
    EXPECT_EQ(dialogs.Texts(),
              QStringList{"The CSV/TXT file cannot be saved because it is currently open. Please "
                          "close the file and try saving again."});
}
