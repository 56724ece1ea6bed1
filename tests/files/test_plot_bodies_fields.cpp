// XY chart field bodies: far field in one direction, near field along a line
// and at a point.
#include "test_plot_bodies_support.h"

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

using namespace plottest;

namespace {

// Writes plot bodies into memory and reads them back number by number, so layout, scaling and
// coordinates are checked together. The fixture puts known media, origin and axes into the global
// settings, which the base class restores after each test. Result records go in through a
// ResultFile's writer and come back through its Reader(), which starts again at the first record
// on each call. Field values encode their own grid position, frequency and component, so a value
// taken from the wrong place shows up as a wrong number. Bad indices, grids and current files must
// end in PlotDataError.
class FieldPlots : public PlotBodiesTest {
protected:
    FieldPlots()
    {
        AppSettings.MediumEpsR = 2.0;
        AppSettings.MediumMuR = 1.5;
        AppSettings.FarFieldDistance = 50.0;
        AppSettings.InputPower = 2.0;
        AppSettings.NearFieldOrigin = {1.0, 2.0, 3.0};
        // X 0..2 by 0.5 (5), Y -1..-0.25 by 0.25 (4), Z 0.5..0.7 by 0.1 (3).
        SetNearAxes(0.0, 0.5, 5, -1.0, 0.25, 4, 0.5, 0.1, 3);
    }

    // Grids whose values name their point and frequency: component c at
    // [i1][i2][i3] of frequency f = (100 i1 + 10 i2 + i3, 10 f + c).
    static std::vector<complexd> NearGrid(int c, int f)
    {
        std::vector<complexd> g;
        const auto& s = AppSettings;
        // The third index runs fastest, the order the plot writers expect of a flat grid. Point
        // [2][1][2] is element 2*12 + 1*3 + 2 = 29 and has the real part 212. The codes stay
        // unique because the second and third counts are below 10.
        for (int i1 = 0; i1 < s.NearXCount; ++i1)
            for (int i2 = 0; i2 < s.NearYCount; ++i2)
                for (int i3 = 0; i3 < s.NearZCount; ++i3)
                    g.emplace_back(100 * i1 + 10 * i2 + i3, 10 * f + c);
        return g;
    }
};

TEST_F(FieldPlots, FarFieldSweepTakesOneDirectionOfEveryFrequency)
{
    SetFarFieldGrid(0, 90, 90, 0, 45, 90);  // 2 x 3
    ResultFile ePhi, eTheta, poynting;
    // With the set input power of 2 W the factor is the square root of the power ratio: sqrt(2 /
    // 0.5) = 2 and sqrt(2 / 0.125) = 4. A power of 0 would divide by zero.
    const double inputPower[3] = {0.5, 0.0, 0.125};
    for (int i = 0; i < 3; ++i) {
        std::vector<complexd> a, b;
        // Theta runs fastest within each phi. The imaginary part names the frequency, and the sign
        // of the real part tells E-phi from E-theta.
        for (int p = 0; p < 2; ++p)
            for (int t = 0; t < 3; ++t) {
                a.emplace_back(10 * p + t, i);
                b.emplace_back(-(10 * p + t), i);
            }
        WriteComplexRecord(ePhi.Writer(), 2, 3, 1e6, a);
        WriteComplexRecord(eTheta.Writer(), 2, 3, 1e6, b);
        WritePowerRecord(poynting.Writer(), {1e6, 0, 0, 0, 0, inputPower[i], 0});
    }
    // The factor of each frequency; 0: left out (an input power of 0 has no
    // factor, and is never drawn unscaled beside the scaled ones).
    struct Case {
        std::uint8_t setPower;
        std::uint8_t incident;
        double k[3];
    };
    // The third case shows that an incident wave switches the scaling off even when an input power
    // is set; the frequency with power 0 is then kept.
    for (const Case& c : {Case{0, 0, {1, 1, 1}}, Case{1, 0, {2, 0, 4}}, Case{1, 1, {1, 1, 1}}}) {
        AppSettings.SetInputPowerOn = c.setPower;
        AppSettings.IncidentWave = c.incident;
        Sink sink;
        const LeftOutFrequencies leftOut = WriteFarFieldSweepPlot(
            1, 2, ePhi.Reader(), eTheta.Reader(), poynting.Reader(), sink.out);
        LeftOutFrequencies expectedLeftOut;
        for (std::size_t i = 0; i < 3; ++i)
            if (c.k[i] == 0.0)
                expectedLeftOut.push_back(i);
        EXPECT_EQ(leftOut, expectedLeftOut);
        const std::size_t points = 3 - expectedLeftOut.size();
        Body body(sink.Bytes());
        // Five header doubles and a 16-bit count, then 40 bytes a point (the frequency and two
        // complex values of 16), then two 32-bit unit indices.
        EXPECT_EQ(body.Size(), 5 * 8 + 2 + points * 40 + 8u);
        for (double v : {2.0, 1.5, 50.0, 90 * kDeg, 90 * kDeg})
            EXPECT_DOUBLE_EQ(body.F64(), v);
        // A wrong count must stop the test here, since the reads below would run out of step with
        // the body.
        ASSERT_EQ(body.U16(), points);
        for (int i = 0; i < 3; ++i) {
            if (c.k[i] == 0.0)
                continue;
            // The frequency comes from the settings: the records are all stamped 1e6, while the
            // settings hold 1, 2 and 3 MHz.
            EXPECT_EQ(body.F64(), AppSettings.Frequencies[i]);
            // Phi index 1 and theta index 2 give 10 * 1 + 2 = 12.
            EXPECT_EQ(body.C(), c.k[i] * complexd(12, i));
            EXPECT_EQ(body.C(), c.k[i] * complexd(-12, i));
        }
        ExpectUnitsAndEnd(body);
    }

    Sink sink;
    EXPECT_THROW(
        WriteFarFieldSweepPlot(2, 0, ePhi.Reader(), eTheta.Reader(), poynting.Reader(), sink.out),
        PlotDataError);
    EXPECT_THROW(
        WriteFarFieldSweepPlot(0, -1, ePhi.Reader(), eTheta.Reader(), poynting.Reader(), sink.out),
        PlotDataError);
    // Both refusals share this sink, so a single byte written before either throw would be seen.
    EXPECT_TRUE(sink.Bytes().empty());
    // Records of another grid (the settings now say 2 x 4).
    SetFarFieldGrid(0, 90, 90, 0, 30, 90);
    // Direction 0, 0 lies in both grids, so the mismatch of the records is what must be refused,
    // not the index.
    EXPECT_THROW(
        WriteFarFieldSweepPlot(0, 0, ePhi.Reader(), eTheta.Reader(), poynting.Reader(), sink.out),
        PlotDataError);
}

TEST_F(FieldPlots, NearFieldLineCoordinatesCarryTheOriginWhereTheSystemDoes)
{
    struct Case {
        std::int32_t coords;
        std::int32_t option;
        // The indices of the two axes that stay fixed, in axis order. Option 0 runs along the
        // third axis, 1 along the first and 2 along the second.
        std::uint16_t index1, index2;
        double fixed1, fixed2, start, step, stop;
        std::uint16_t n;
    };
    // In the first row Y index 1 lies at -1 + 0.25 + 2 = 1.25 and the Z line starts at 0.5 + 3 =
    // 3.5, while its stop remains 0.7.
    const Case cases[] = {
        // Cartesian: X index 2 lies at 2 m; the line along X starts at 1 m
        // and keeps the stop as set.
        {0, 0, 2, 1, 2.0, 1.25, 3.5, 0.1, 0.7, 3},
        {0, 1, 1, 2, 1.25, 3.7, 1.0, 0.5, 2.0, 5},
        {0, 2, 4, 0, 3.0, 3.5, 1.0, 0.25, -0.25, 4},
        // Cylindrical: only Z carries Z0.
        {1, 0, 2, 1, 1.0, -0.75, 3.5, 0.1, 0.7, 3},
        {1, 1, 1, 2, -0.75, 3.7, 0.0, 0.5, 2.0, 5},
        // Spherical: no origin at all; option 0 runs along Phi.
        {2, 0, 2, 1, 1.0, -0.75, 0.5, 0.1, 0.7, 3},
        {2, 2, 4, 0, 2.0, 0.5, -1.0, 0.25, -0.25, 4},
    };
    for (const Case& c : cases) {
        AppSettings.NearFieldCoords = c.coords;
        const auto g1 = NearGrid(1, 0), g2 = NearGrid(2, 0), g3 = NearGrid(3, 0);
        Sink sink;
        WriteNearFieldLinePlot(sink.out, g1, g2, g3, c.option, c.index1, c.index2, 6e6);
        Body body(sink.Bytes());
        // A point takes 48 bytes, three complex components without a coordinate; the start and
        // step in the header place it.
        EXPECT_EQ(body.Size(), 3 * 8 + 4 + 5 * 8 + 2 + c.n * 48u + 8u);
        EXPECT_EQ(body.F64(), 6e6);
        EXPECT_EQ(body.F64(), 2.0);
        EXPECT_EQ(body.F64(), 1.5);
        EXPECT_EQ(body.I32(), c.option);
        const std::string what = std::to_string(c.coords) + "/" + std::to_string(c.option);
        EXPECT_DOUBLE_EQ(body.F64(), c.fixed1) << what;
        EXPECT_DOUBLE_EQ(body.F64(), c.fixed2) << what;
        EXPECT_DOUBLE_EQ(body.F64(), c.start) << what;
        EXPECT_DOUBLE_EQ(body.F64(), c.step) << what;
        EXPECT_DOUBLE_EQ(body.F64(), c.stop) << what;
        ASSERT_EQ(body.U16(), c.n);
        for (int j = 0; j < c.n; ++j) {
            // Rebuilds the grid code with j in the place of the running axis. Option 1 with
            // indices 1 and 2 gives 12, 112, 212 and so on.
            const int code = c.option == 0   ? 100 * c.index1 + 10 * c.index2 + j
                             : c.option == 1 ? 100 * j + 10 * c.index1 + c.index2
                                             : 100 * c.index1 + 10 * j + c.index2;
            for (int comp = 1; comp <= 3; ++comp)
                EXPECT_EQ(body.C(), complexd(code, comp)) << what << " point " << j;
        }
        ExpectUnitsAndEnd(body);
    }

    const auto g = NearGrid(1, 0);
    Sink sink;
    // Index 5 is one past the five X points; the next call does the same with Z index 3 of three.
    EXPECT_THROW(WriteNearFieldLinePlot(sink.out, g, g, g, 0, 5, 0, 1e6), PlotDataError);
    EXPECT_THROW(WriteNearFieldLinePlot(sink.out, g, g, g, 1, 0, 3, 1e6), PlotDataError);
    EXPECT_THROW(WriteNearFieldLinePlot(sink.out, g, g, g, 3, 0, 0, 1e6), PlotDataError);
    // The second component has 10 values where the grid needs 60.
    EXPECT_THROW(WriteNearFieldLinePlot(sink.out, g, std::span(g).first(10), g, 0, 0, 0, 1e6),
                 PlotDataError);
    EXPECT_TRUE(sink.Bytes().empty());
}

// The near field at a point: a voltage source of 1 V on segment 0 of a
// one-wire model, whose currents give input powers 0.5, 0 and 0.125 W.
class NearFieldSweep : public FieldPlots {
protected:
    // The base constructor has already set the axes, which NearGrid reads for its size. The
    // records therefore keep the 5 x 4 x 3 grid even if a test changes the axes later.
    NearFieldSweep()
    {
        Wire& w = model.AddLine(2, 0, 0, 0, 1, 0, 0);
        auto source = std::make_unique<WireSource>();
        source->Amplitude = 1.0;
        w.SetSource(std::move(source), 0);
        for (int f = 0; f < 3; ++f)
            WriteFieldGridRecord(field.Writer(), 5, 4, 3, 1e6, NearGrid(1, f), NearGrid(2, f),
                                 NearGrid(3, f));
    }

    // Opening the file truncates it, so a second call replaces the earlier currents. It is closed
    // on return, before a plot reads it.
    void WriteCurrentFile(const std::filesystem::path& folder, std::uint16_t rows)
    {
        std::ofstream file(folder / "current.tmp", std::ios::binary);
        platform::BinaryWriter w(file);
        const double source[3] = {0.5, 0.0, 0.125};
        for (int f = 0; f < 3; ++f) {
            // The other rows hold 0.25, which is none of the source currents, so a power taken
            // from the wrong row would give a wrong factor.
            std::vector<complexd> v(rows, complexd(0.25, 0.0));
            v[0] = source[f];
            WriteCurrentRecord(w, 1e6, v, {});
        }
    }

    // Each call starts with an empty sink and rewound field records, so calls in one test don't
    // affect each other. The default point 2, 1, 2 lies inside the grid.
    std::string Write(const std::filesystem::path& folder, std::int32_t i1 = 2, std::int32_t i2 = 1,
                      std::int32_t i3 = 2, LeftOutFrequencies* leftOut = nullptr)
    {
        Sink sink;
        const LeftOutFrequencies left =
            WriteNearFieldSweepPlot(i1, i2, i3, model.wires, model.connections, model.contacts,
                                    model.lines, folder, field.Reader(), sink.out);
        if (leftOut != nullptr)
            *leftOut = left;
        return sink.Bytes();
    }

    Model model;
    ResultFile field;
};

TEST_F(NearFieldSweep, PointValuesOfEveryFrequencyScaledByTheCurrentsInputPower)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path folder = dir.path().toStdString();
    WriteCurrentFile(folder, model.Unknowns());

    for (const bool scale : {false, true}) {
        AppSettings.SetInputPowerOn = scale ? 1 : 0;
        LeftOutFrequencies leftOut;
        Body body(Write(folder, 2, 1, 2, &leftOut));
        // With scaling the input power of 0 has no factor: left out.
        EXPECT_EQ(leftOut, scale ? LeftOutFrequencies{1} : LeftOutFrequencies{});
        const std::size_t points = scale ? 2 : 3;
        // A point takes 56 bytes: the frequency and three complex components.
        EXPECT_EQ(body.Size(), 5 * 8 + 2 + points * 56 + 8u);
        EXPECT_EQ(body.F64(), 2.0);
        EXPECT_EQ(body.F64(), 1.5);
        EXPECT_DOUBLE_EQ(body.F64(), 2.0);   // X index 2 plus X0
        EXPECT_DOUBLE_EQ(body.F64(), 1.25);  // Y index 1 plus Y0
        EXPECT_DOUBLE_EQ(body.F64(), 3.7);   // Z index 2 plus Z0
        ASSERT_EQ(body.U16(), points);
        // The middle factor is used only without scaling; with it the loop skips that frequency.
        // The factors are powers of two, so the products can be compared exactly.
        const double k[3] = {scale ? 2.0 : 1.0, 1.0, scale ? 4.0 : 1.0};
        for (int f = 0; f < 3; ++f) {
            if (scale && f == 1)
                continue;
            EXPECT_EQ(body.F64(), AppSettings.Frequencies[f]);
            for (int c = 1; c <= 3; ++c)
                EXPECT_EQ(body.C(), k[f] * complexd(212, 10 * f + c)) << f;
        }
        ExpectUnitsAndEnd(body);
    }
}

TEST_F(NearFieldSweep, MissingOrMismatchedResultsAreRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path folder = dir.path().toStdString();
    // Scaling needs the input power, which is worked out from the currents in the folder.
    AppSettings.SetInputPowerOn = 1;
    EXPECT_THROW(Write(folder), PlotDataError);  // no "current.tmp"
    WriteCurrentFile(folder, model.Unknowns() + 1);
    EXPECT_THROW(Write(folder), PlotDataError);  // another model's currents
    WriteCurrentFile(folder, model.Unknowns());
    // Shows that the two refusals above came from the current file, and leaves a good one in place
    // so that the calls below can fail only for their own reason.
    EXPECT_NO_THROW(Write(folder));
    EXPECT_THROW(Write(folder, 5, 0, 0), PlotDataError);
    EXPECT_THROW(Write(folder, 0, 0, -1), PlotDataError);
    // A grid other than the settings' grid.
    SetNearAxes(0.0, 0.5, 5, -1.0, 0.25, 4, 0.5, 0.1, 2);
    // Point 0, 0, 0 exists in both grids; the Z count of 2 against the recorded 3 is what must be
    // refused.
    EXPECT_THROW(Write(folder, 0, 0, 0), PlotDataError);
}

}  // namespace
