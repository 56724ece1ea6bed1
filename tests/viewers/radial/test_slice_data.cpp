// Slice records: sizes, round trips, the landed writers of the main program,
// and short files that must not load.
#include "radial_test_support.h"

#include "files/PlotBodies.h"
#include "files/PlotRecords.h"
#include "settings/AppSettings.h"
#include "support/SettingsGuard.h"

#include <vector>

using namespace radialtest;

namespace {

// Both components change with the angle and differ from each other, so samples that are shifted or
// swapped between the components do not compare equal. At 0.25 the pair is (0.25, 1) and (-2,
// 0.0625).
FieldAt Ramp()
{
    return [](double a) { return std::make_pair(complexd(a, 1.0), complexd(-2.0, a * a)); };
}

// Compares exactly, with no tolerance, since a file must give back the very same doubles. The row
// counts are asserted before the loops because a's count indexes both records; a failed assertion
// leaves only this function, not the calling test.
void ExpectSameRecord(const SliceData& a, const SliceData& b)
{
    EXPECT_EQ(a.PlotFrequency, b.PlotFrequency);
    EXPECT_EQ(a.PlotEpsR, b.PlotEpsR);
    EXPECT_EQ(a.PlotMuR, b.PlotMuR);
    EXPECT_EQ(a.PlotDistance, b.PlotDistance);
    EXPECT_EQ(a.CutFlag1, b.CutFlag1);
    EXPECT_EQ(a.CutFlag2, b.CutFlag2);
    EXPECT_EQ(a.SliceFixed1, b.SliceFixed1);
    EXPECT_EQ(a.SliceFixed2, b.SliceFixed2);
    EXPECT_EQ(a.SliceStart1, b.SliceStart1);
    EXPECT_EQ(a.SliceStep1, b.SliceStep1);
    EXPECT_EQ(a.SliceStart2, b.SliceStart2);
    EXPECT_EQ(a.SliceStep2, b.SliceStep2);
    ASSERT_EQ(a.EphiValues1.Rows(), b.EphiValues1.Rows());
    ASSERT_EQ(a.EphiValues2.Rows(), b.EphiValues2.Rows());
    for (std::uint16_t i = 0; i < a.EphiValues1.Rows(); ++i) {
        EXPECT_EQ(a.EphiValues1.Get(i, 0), b.EphiValues1.Get(i, 0));
        EXPECT_EQ(a.EthetaValues1.Get(i, 0), b.EthetaValues1.Get(i, 0));
    }
    for (std::uint16_t i = 0; i < a.EphiValues2.Rows(); ++i) {
        EXPECT_EQ(a.EphiValues2.Get(i, 0), b.EphiValues2.Get(i, 0));
        EXPECT_EQ(a.EthetaValues2.Get(i, 0), b.EthetaValues2.Get(i, 0));
    }
    EXPECT_EQ(a.PeakDensity, b.PeakDensity);
    EXPECT_EQ(a.AverageDensity, b.AverageDensity);
    EXPECT_EQ(a.InputPower, b.InputPower);
    EXPECT_EQ(a.StructureLoss, b.StructureLoss);
    EXPECT_EQ(a.PlotFrequencyUnit, b.PlotFrequencyUnit);
    EXPECT_EQ(a.PlotLengthUnit, b.PlotLengthUnit);
    EXPECT_EQ(a.PlotFarFieldOption, b.PlotFarFieldOption);
    EXPECT_EQ(a.PlotGroundKind, b.PlotGroundKind);
    EXPECT_EQ(a.PlotFiniteSlab, b.PlotFiniteSlab);
}

// The header has to be read first, as the slice readers carry on from where it ends in the stream.
// Kinds 0 and 1 share the one-slice layout; kind 2 holds two slices.
SliceData ReadBack(const std::string& file, std::int32_t kind)
{
    std::istringstream in(file);
    platform::BinaryReader reader(in);
    const std::optional<PlotFileHeader> header = ReadPlotHeader(reader);
    EXPECT_TRUE(header);
    EXPECT_EQ(header->PlotKind, kind);
    return kind < 2 ? ReadSliceData(reader) : ReadTwoSliceData(reader);
}

}  // namespace

TEST(SliceData, OneSliceFileHasItsSizeEndsWithFiveFieldsAndReadsBackEqual)
{
    for (const std::uint16_t n : {0, 1, 37}) {
        SliceData d = OneSlice(n, 0.25, 0.1, Ramp());
        d.SliceStart1 += 90 * kDeg;  // a rotation the user added
        d.PlotFarFieldOption = 3;
        d.PlotGroundKind = 2;
        d.PlotFiniteSlab = 1;
        const std::string file = PlotFile(1, d);
        // A sample takes 32 bytes, two complex values of two doubles each, and everything else
        // 123, so 37 samples give 1307 bytes.
        EXPECT_EQ(file.size(), 123u + 32u * n) << n;
        std::istringstream tail(file.substr(file.size() - 20));
        platform::BinaryReader fields(tail);
        // The last 20 bytes are five 32-bit integers. The final 3, 2 and 1 are the option, ground
        // kind and slab flag set above; the two before them are as OneSlice left them.
        for (const std::int32_t v : {2, 3, 3, 2, 1})
            EXPECT_EQ(fields.I32(), v) << n;
        const SliceData back = ReadBack(file, 1);
        ExpectSameRecord(back, d);
        EXPECT_EQ(back.CutFlag2, 1) << "a phi slice pairs with a phi flag for slice 2";
        EXPECT_EQ(back.EphiValues2.Rows(), 0);
    }
}

TEST(SliceData, TwoSliceFileHasItsSizeAndReadsBackEqual)
{
    struct Case {
        std::uint16_t n1;
        std::uint16_t n2;
    };
    // Unequal counts show up a reader that mixes the slices, and a count of zero is tried on
    // either side. The second slice adds 27 fixed bytes to the one-slice size, so 5 and 7 samples
    // give 150 + 32 * 12 = 534.
    for (const Case c : {Case{5, 7}, Case{3, 0}, Case{0, 4}}) {
        SliceData d = OneSlice(c.n1, -0.5, 0.2, Ramp(), 0);
        AddSlice2(d, c.n2, 0.3, 0.05, Ramp(), 1);
        const std::string file = PlotFile(2, d);
        EXPECT_EQ(file.size(), 150u + 32u * (c.n1 + c.n2));
        ExpectSameRecord(ReadBack(file, 2), d);
    }
}

TEST(SliceData, FilesOfTheMainProgramsWritersLoad)
{
    // The writers take the medium, the distance and the angle grid from the global AppSettings, so
    // the guard is set up before the first change to them.
    testsupport::SettingsGuard settings;
    AppSettings.MediumEpsR = 2.0;
    AppSettings.MediumMuR = 1.0;
    AppSettings.FarFieldDistance = 50.0;
    AppSettings.FarFieldOption = 3;
    AppSettings.EnvironmentKind = 0;
    AppSettings.FiniteSlab = 0;
    AppSettings.PhiStart = 0.0;
    AppSettings.PhiStep = 10 * kDeg;
    AppSettings.PhiStop = 360 * kDeg;
    AppSettings.ThetaStart = 0.0;
    AppSettings.ThetaStep = 10 * kDeg;
    AppSettings.ThetaStop = 180 * kDeg;
    const std::uint16_t nphi = FarFieldPhiCount();
    const std::uint16_t ntheta = FarFieldThetaCount();
    std::vector<complexd> ephi, etheta;
    for (std::uint16_t p = 0; p < nphi; ++p)
        for (std::uint16_t t = 0; t < ntheta; ++t) {
            // Each value spells out its own place in the grid, phi outer and theta inner: ephi is
            // (p, t) and etheta is (t, -p). The minus works on an int, so p = 4 gives -4 and does
            // not wrap round as a 16-bit value would.
            ephi.emplace_back(p, t);
            etheta.emplace_back(t, -p);
        }

    std::ostringstream one;
    platform::BinaryWriter out1(one);
    WritePlotHeader(out1, 0);
    // A phi cut at theta index 9: its sample 4 is grid point p = 4, t = 9, hence the (4, 9) and
    // (9, -4) below.
    WritePatternCutPlot(out1, 3e8, ephi, etheta, 1, 9, 50.0, 6.0, 7.0, 8.0);
    const SliceData a = ReadBack(one.str(), 0);
    EXPECT_EQ(a.PlotFrequency, 3e8);
    EXPECT_EQ(a.PlotEpsR, 2.0);
    EXPECT_EQ(a.PlotDistance, 50.0);
    EXPECT_EQ(a.CutFlag1, 1);
    ASSERT_EQ(a.EphiValues1.Rows(), nphi);
    EXPECT_EQ(a.EphiValues1.Get(4, 0), complexd(4, 9));
    EXPECT_EQ(a.EthetaValues1.Get(4, 0), complexd(9, -4));
    EXPECT_EQ(a.PeakDensity, 50.0);
    EXPECT_EQ(a.StructureLoss, 8.0);
    EXPECT_EQ(a.PlotFarFieldOption, 3);

    std::ostringstream two;
    platform::BinaryWriter out2(two);
    WritePlotHeader(out2, 2);
    // The second slice is a theta cut at phi index 2, so its sample 3 is p = 2, t = 3. Its length
    // is the theta count, not the phi count of the first slice.
    WriteTwoCutsPlot(out2, 3e8, ephi, etheta, 1, 0, 9, 2, 50.0, 6.0, 7.0, 8.0);
    const SliceData b = ReadBack(two.str(), 2);
    EXPECT_EQ(b.CutFlag1, 1);
    EXPECT_EQ(b.CutFlag2, 0);
    EXPECT_EQ(b.EphiValues1.Rows(), nphi);
    ASSERT_EQ(b.EphiValues2.Rows(), ntheta);
    EXPECT_EQ(b.EphiValues2.Get(3, 0), complexd(2, 3));
    EXPECT_EQ(b.InputPower, 7.0);
}

TEST(SliceData, ShortFilesAreRefused)
{
    SliceData one = OneSlice(4, 0.0, 0.1, Ramp());
    const std::string oneFile = PlotFile(0, one);
    SliceData two = OneSlice(3, 0.0, 0.1, Ramp());
    AddSlice2(two, 2, 0.0, 0.1, Ramp(), 1);
    const std::string twoFile = PlotFile(2, two);
    struct Case {
        const std::string* file;
        std::int32_t kind;
        std::size_t keep;
    };
    // Cut inside the fixed fields, inside the samples and inside the last
    // field.
    for (const Case c :
         {Case{&oneFile, 0, 30}, Case{&oneFile, 0, 100}, Case{&oneFile, 0, oneFile.size() - 1},
          Case{&twoFile, 2, 60}, Case{&twoFile, 2, 200}, Case{&twoFile, 2, twoFile.size() - 3}}) {
        std::istringstream in(c.file->substr(0, c.keep));
        platform::BinaryReader reader(in);
        // Even the shortest cut, 30 bytes, keeps the whole header. Asserting that it reads makes
        // sure the exception below comes from the slice reader.
        ASSERT_TRUE(ReadPlotHeader(reader));
        if (c.kind == 0)
            EXPECT_ANY_THROW(ReadSliceData(reader)) << c.keep;
        else
            EXPECT_ANY_THROW(ReadTwoSliceData(reader)) << c.keep;
    }
}
