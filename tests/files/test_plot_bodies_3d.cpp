// Sections of the 3D pattern viewer and the Smith chart body.
#include "test_plot_bodies_support.h"

#include "files/FileTag.h"
#include "files/ResultTable.h"
#include "files/WireFile.h"
#include "model/Helpers.h"

#include <functional>

using namespace plottest;

namespace {

// The writers read the global AppSettings rather than taking settings as arguments, so the
// constructor fills it before any body is written. A test that needs another grid changes the
// settings before the write concerned.
class Sections : public PlotBodiesTest {
protected:
    Sections()
    {
        AppSettings.ViewExtent = 2.5f;
        AppSettings.PenWidth = 3;
        AppSettings.SourceSize = 12.5f;
        AppSettings.RealGroundModel = 2;
        AppSettings.RadialCount = 16.0;
        AppSettings.RadialLength = 5.0;
        AppSettings.FiniteSlab = 1;
        AppSettings.SlabThickness = 1.6e-3;
        AppSettings.SlabLx = 0.3;
        AppSettings.SlabLy = 0.2;
        AppSettings.EnvironmentKind = 3;
        AppSettings.GroundZ = -1.6e-3;
        AppSettings.MediumEpsR = 2.0;
        AppSettings.MediumMuR = 1.5;
        SetFarFieldGrid(0, 90, 360, 0, 45, 180);  // 5 x 5
        AppSettings.FarFieldOrigin = {0.1, 0.2, 0.3};
        AppSettings.FarFieldDistance = 1000.0;
        AppSettings.NearFieldCoords = 0;
        AppSettings.NearFieldOrigin = {1.0, 2.0, 3.0};
        // Each axis is start, step, count: 3 x 4 x 5 gives 60 points per field component.
        SetNearAxes(0.0, 0.5, 3, -1.0, 0.25, 4, 0.5, 0.1, 5);

        model.AddLine(3, 0, 0, 0, 1, 0, 0);
        model.AddLine(2, 1, 0, 0, 1, 1, 0);  // joined to the first
        model.lines.PortUnknowns = 1;
    }

    // Checks the environment block at the reader's position.
    static void ExpectEnvironmentBlock(Body& body)
    {
        // The reads follow the block's layout, so their order and widths are the check: six 4-byte
        // values, two doubles, one byte and three doubles make 24 + 16 + 1 + 24 = 65 bytes.
        EXPECT_EQ(body.I32(), 2);
        EXPECT_EQ(body.I32(), 3);
        EXPECT_EQ(body.F32(), 2.5f);
        EXPECT_EQ(body.I32(), 3);
        EXPECT_EQ(body.F32(), 12.5f);
        EXPECT_EQ(body.I32(), 2);
        EXPECT_EQ(body.F64(), 16.0);
        EXPECT_EQ(body.F64(), 5.0);
        EXPECT_EQ(body.U8(), 1);
        EXPECT_EQ(body.F64(), 1.6e-3);
        EXPECT_EQ(body.F64(), 0.3);
        EXPECT_EQ(body.F64(), 0.2);
    }

    // The wires that follow a head: the model's wire file without lines.
    void ExpectWires(Body& body)
    {
        // Compares at the current position and then steps over the wires, since their length
        // depends on the model; the next read starts at whatever follows. The reader must stand
        // exactly at the first wire byte.
        const std::string wires = WireBytes();
        const auto at = static_cast<std::size_t>(body.Reader().Stream().tellg());
        EXPECT_EQ(body.Bytes().substr(at, wires.size()), wires);
        body.Skip(wires.size());
    }

    // The bytes of a wire file without lines of the model.
    std::string WireBytes()
    {
        // Made by the wire file writer itself, so the tests prove that a section embeds the same
        // bytes, not what the wire format is.
        Sink sink;
        WriteWireFile(sink.out, model.wires, model.lines, false);
        return sink.Bytes();
    }

    Model model;
};

TEST_F(Sections, EnvironmentBlockIs65Bytes)
{
    Sink sink;
    WriteEnvironmentBlock(sink.out);
    Body body(sink.Bytes());
    EXPECT_EQ(body.Size(), kEnvironmentBlockSize);
    ExpectEnvironmentBlock(body);
    EXPECT_TRUE(body.AtEnd());
}

TEST_F(Sections, WireBlockOffsetOfEveryHead)
{
    struct Case {
        std::int32_t kind;
        std::size_t wireOffset;
        std::function<void(platform::BinaryWriter&)> head;
    };
    // Each offset is the 12-byte plot header plus the head up to the wires: 12 + 179 = 191, 12 +
    // 81 = 93 and 12 + 183 = 195. A field added to a head moves its wires and must change the
    // number here.
    const Case cases[] = {
        {LobesPlotKind::FarField, 191,
         [&](platform::BinaryWriter& w) {
             WriteFarField3DSectionHead(w, model.wires, model.lines);
         }},
        {LobesPlotKind::CurrentDistribution, 93,
         [&](platform::BinaryWriter& w) {
             WriteCurrentDistributionSectionHead(w, model.wires, model.lines);
         }},
        {LobesPlotKind::NearFieldH + 2, 195,
         [&](platform::BinaryWriter& w) {
             WriteNearFieldPlaneSectionHead(w, 2, 4, model.wires, model.lines);
         }},
    };
    const std::string wires = WireBytes();
    for (const Case& c : cases) {
        Sink sink;
        WritePlotHeader(sink.out, c.kind);
        c.head(sink.out);
        const std::string file = sink.Bytes();
        ASSERT_EQ(file.size(), c.wireOffset + wires.size()) << c.kind;
        EXPECT_EQ(file.substr(c.wireOffset), wires) << c.kind;
        // The environment block ends where the wires begin, so its first integer, 2, lies 65 bytes
        // before them: at 191 - 65 = 126 for the far field. The length 4 keeps the zero bytes in
        // the expected string.
        EXPECT_EQ(file.substr(c.wireOffset - kEnvironmentBlockSize, 4), std::string("\2\0\0\0", 4));
    }
}

TEST_F(Sections, FarFieldSectionHeadAndRecords)
{
    Sink sink;
    WriteFarField3DSectionHead(sink.out, model.wires, model.lines);
    // One value per direction of the 5 x 5 grid. The real parts have opposite signs in the two
    // arrays, so exchanged components or a shifted index would show from the second value on.
    std::vector<complexd> ePhi(25), eTheta(25);
    for (int i = 0; i < 25; ++i) {
        ePhi[i] = {1.0 * i, 0.5};
        eTheta[i] = {-1.0 * i, 0.25};
    }
    for (int i = 0; i < 3; ++i)
        WriteFarField3DRecord(sink.out, AppSettings.Frequencies[i], 5, 5, ePhi, eTheta, 1.0 + i,
                              2.0, 0.5, 0.25, 10.0, 0.125);

    Body body(sink.Bytes());
    EXPECT_EQ(body.U16(), 3);
    EXPECT_EQ(body.U16(), 5);
    EXPECT_EQ(body.U16(), 5);
    // Medium constants, origin and distance come first, then start, step and stop of both angles.
    // The grid is set in degrees but stored in radians, so 90 is expected as 90 * kDeg.
    for (double v :
         {2.0, 1.5, 0.1, 0.2, 0.3, 1000.0, 0.0, 90 * kDeg, 360 * kDeg, 0.0, 45 * kDeg, 180 * kDeg})
        EXPECT_EQ(body.F64(), v);
    EXPECT_EQ(body.I32(), 3);
    EXPECT_EQ(body.F64(), -1.6e-3);
    ExpectEnvironmentBlock(body);
    ExpectWires(body);
    // The head before the wires takes three 2-byte counts, twelve doubles, an integer with a
    // double, and the environment block: 6 + 96 + 12 + 65 = 179. Each record then adds seven
    // doubles and 25 pairs of complex values, 56 + 800 = 856 bytes.
    const std::size_t recordsAt = 179 + WireBytes().size();
    EXPECT_EQ(body.Size(), recordsAt + 3 * (56 + 25 * 32));
    for (int i = 0; i < 3; ++i) {
        for (double v : {AppSettings.Frequencies[i], 1.0 + i, 2.0, 0.5, 0.25, 10.0, 0.125})
            EXPECT_EQ(body.F64(), v);
        for (int j = 0; j < 25; ++j)
            EXPECT_EQ(body.C(), ePhi[j]);
        for (int j = 0; j < 25; ++j)
            EXPECT_EQ(body.C(), eTheta[j]);
    }
    EXPECT_TRUE(body.AtEnd());

    // One direction: two complex values after the seven figures.
    SetFarFieldGrid(30, 5, 30, 60, 5, 60);
    // A record is checked against the settings in force when it is written, so the grid has to be
    // reduced to one direction before this call.
    Sink single;
    WriteFarField3DRecord(single.out, 1e6, 1, 1, std::span(ePhi).first(1),
                          std::span(eTheta).first(1), 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(single.Bytes().size(), 56u + 32u);
    // Counts or grids other than the settings' grid are refused.
    EXPECT_THROW(WriteFarField3DRecord(single.out, 1e6, 1, 2, std::span(ePhi).first(2),
                                       std::span(eTheta).first(2), 0, 0, 0, 0, 0, 0),
                 PlotDataError);
    // Here the counts match the grid, but the first array holds two values for one direction.
    EXPECT_THROW(WriteFarField3DRecord(single.out, 1e6, 1, 1, std::span(ePhi).first(2),
                                       std::span(eTheta).first(1), 0, 0, 0, 0, 0, 0),
                 PlotDataError);
    // Still 88 bytes: both refusals came before anything was written, so a failed record leaves no
    // partial data in the stream.
    EXPECT_EQ(single.Bytes().size(), 56u + 32u);
}

TEST_F(Sections, CurrentRecordsHoldOnlyTheWireCurrents)
{
    ASSERT_EQ(model.connections.Count(), 1);
    Sink sink;
    WriteCurrentDistributionSectionHead(sink.out, model.wires, model.lines);
    std::vector<complexd> currents(model.Unknowns());  // 5 wire, 1 junction, 1 port
    ASSERT_EQ(currents.size(), 7u);
    for (std::size_t u = 0; u < currents.size(); ++u)
        currents[u] = {static_cast<double>(u), 1.0};
    // All seven unknowns are passed, but the record keeps the first five, one per wire unknown.
    // The real part of each value is its index, which shows which ones were kept.
    WriteCurrentDistributionRecord(sink.out, 5e6, model.wires, currents);

    Body body(sink.Bytes());
    EXPECT_EQ(body.U16(), 3);
    EXPECT_EQ(body.U16(), 5);
    EXPECT_EQ(body.I32(), 3);
    EXPECT_EQ(body.F64(), -1.6e-3);
    ExpectEnvironmentBlock(body);
    ExpectWires(body);
    // The 81 bytes are two counts, an integer with a double, and the environment block: 4 + 12 +
    // 65. The record is one frequency and five complex values, 8 + 80 bytes.
    EXPECT_EQ(body.Size(), 81 + WireBytes().size() + 8 + 5 * 16);
    EXPECT_EQ(body.F64(), 5e6);
    for (std::size_t u = 0; u < 5; ++u)
        EXPECT_EQ(body.C(), currents[u]);
    EXPECT_TRUE(body.AtEnd());

    // Extra values after the wire currents are accepted, as above, but four values for five wire
    // unknowns are refused.
    EXPECT_THROW(
        WriteCurrentDistributionRecord(sink.out, 5e6, model.wires, std::span(currents).first(4)),
        PlotDataError);
}

// Near-field grids whose values name their point: component c at
// [i1][i2][i3] = (100 i1 + 10 i2 + i3, c).
struct NearGridsFixture {
    // Each component is a flat array with the third index running fastest, so [2][1][3] is element
    // 2 * 20 + 1 * 5 + 3 = 48 and holds real part 213. The imaginary part counts components from
    // 1. The sizes come from AppSettings at construction, so the axes must be set first.
    std::vector<complexd> g[3];
    NearGridsFixture()
    {
        const auto& s = AppSettings;
        for (int c = 0; c < 3; ++c)
            for (int i1 = 0; i1 < s.NearXCount; ++i1)
                for (int i2 = 0; i2 < s.NearYCount; ++i2)
                    for (int i3 = 0; i3 < s.NearZCount; ++i3)
                        g[c].emplace_back(100 * i1 + 10 * i2 + i3, c + 1);
    }
};

TEST_F(Sections, NearFieldPlaneByOption)
{
    // Grid 3 x 4 x 5.
    struct Case {
        // The option picks the axis held at index fixed; A and B are the other two axes in their
        // original order. With option 1 and fixed 3, code(2, 4) is 200 + 30 + 4 = 234.
        std::int32_t option;
        std::uint16_t fixed;
        double fixedCoordinate;
        double startA, stepA, stopA;
        std::uint16_t countA;
        double startB, stepB, stopB;
        std::uint16_t countB;
        int code(int a, int b) const
        {
            return option == 0   ? 100 * fixed + 10 * a + b
                   : option == 1 ? 100 * a + 10 * fixed + b
                                 : 100 * a + 10 * b + fixed;
        }
    };
    // Coordinates are start + index * step: index 2 on the first axis gives 0 + 2 * 0.5 = 1.0. A
    // stop is the last point, not one step past it, as in -1 + 3 * 0.25 = -0.25.
    const Case cases[] = {
        {0, 2, 1.0, -1.0, 0.25, -0.25, 4, 0.5, 0.1, 0.5 + 4 * 0.1, 5},
        {1, 3, -0.25, 0.0, 0.5, 1.0, 3, 0.5, 0.1, 0.5 + 4 * 0.1, 5},
        {2, 4, 0.5 + 4 * 0.1, 0.0, 0.5, 1.0, 3, -1.0, 0.25, -0.25, 4},
    };
    const NearGridsFixture grids;
    for (const Case& c : cases) {
        Sink sink;
        WriteNearFieldPlaneSectionHead(sink.out, c.option, c.fixed, model.wires, model.lines);
        WriteNearFieldPlaneRecord(sink.out, grids.g[0], grids.g[1], grids.g[2], c.option, c.fixed,
                                  4e6);
        Body body(sink.Bytes());
        EXPECT_EQ(body.U16(), 3);
        EXPECT_EQ(body.I32(), c.option);
        EXPECT_DOUBLE_EQ(body.F64(), c.fixedCoordinate);  // no origin added
        EXPECT_DOUBLE_EQ(body.F64(), c.startA);
        EXPECT_DOUBLE_EQ(body.F64(), c.stepA);
        EXPECT_DOUBLE_EQ(body.F64(), c.stopA);
        EXPECT_EQ(body.U16(), c.countA);
        EXPECT_DOUBLE_EQ(body.F64(), c.startB);
        EXPECT_DOUBLE_EQ(body.F64(), c.stepB);
        EXPECT_DOUBLE_EQ(body.F64(), c.stopB);
        EXPECT_EQ(body.U16(), c.countB);
        // The medium constants, then the near-field origin, which is stored apart from the plane's
        // coordinates.
        for (double v : {2.0, 1.5, 1.0, 2.0, 3.0})
            EXPECT_EQ(body.F64(), v);
        EXPECT_EQ(body.I32(), 3);
        EXPECT_EQ(body.F64(), -1.6e-3);
        ExpectEnvironmentBlock(body);
        ExpectWires(body);
        EXPECT_EQ(body.F64(), 4e6);
        // A is the outer loop and B the inner one, and the three components of a point stand
        // together. For option 0 that makes 4 * 5 * 3 = 60 complex values after the frequency.
        for (int a = 0; a < c.countA; ++a)
            for (int b = 0; b < c.countB; ++b)
                for (int comp = 1; comp <= 3; ++comp)
                    EXPECT_EQ(body.C(), complexd(c.code(a, b), comp)) << c.option;
        EXPECT_TRUE(body.AtEnd());
    }
}

TEST_F(Sections, NearFieldPlaneRefusesIndicesAndGridsOutsideTheSettings)
{
    const NearGridsFixture grids;
    Sink sink;
    // Indices count from 0, so 3 is the first one outside an axis of three points; below, option 3
    // names no axis and index 5 is just past the five points of the third.
    EXPECT_THROW(WriteNearFieldPlaneSectionHead(sink.out, 0, 3, model.wires, model.lines),
                 PlotDataError);
    EXPECT_THROW(WriteNearFieldPlaneSectionHead(sink.out, 3, 0, model.wires, model.lines),
                 PlotDataError);
    EXPECT_THROW(WriteNearFieldPlaneRecord(sink.out, grids.g[0], grids.g[1], grids.g[2], 2, 5, 1e6),
                 PlotDataError);
    // One component is a value short of the 60 grid points, although the plane at index 0 would
    // not need the last one: the whole grid's size is checked, not just the part used.
    EXPECT_THROW(WriteNearFieldPlaneRecord(sink.out, grids.g[0], std::span(grids.g[1]).first(59),
                                           grids.g[2], 0, 0, 1e6),
                 PlotDataError);
    // One sink serves all four calls, so this shows that each refusal came before its first byte.
    EXPECT_TRUE(sink.Bytes().empty());
}

TEST_F(Sections, CylindricalPlaneFixesAnAngle)
{
    AppSettings.NearFieldCoords = 1;
    SetNearAxes(0.5, 0.5, 2, 0.0, kPi / 4, 8, -1.0, 1.0, 3);
    Sink sink;
    WriteNearFieldPlaneSectionHead(sink.out, 1, 2, model.wires, model.lines);
    Body body(sink.Bytes());
    // Steps over the 2-byte count and the 4-byte option to reach the fixed coordinate: index 2 on
    // the angle axis, 0 + 2 * pi / 4 = pi / 2, in radians.
    body.Skip(2 + 4);
    EXPECT_DOUBLE_EQ(body.F64(), kPi / 2);
}

TEST_F(Sections, SmithBodyCarriesTheListImpedances)
{
    // The cells below are text with a decimal point, so the symbol is set explicitly for the
    // conversion.
    ScopedDecimalSymbol point(".");
    ResultTable list(4, 3);
    const char* cells[3][2] = {{"50", "0"}, {"25.5", "-12"}, {"1E3", "7.25"}};
    for (int r = 0; r < 3; ++r) {
        // SetValue takes column, then row; columns 2 and 3 supply the real and imaginary parts of
        // the impedance.
        list.SetValue(2, r, cells[r][0]);
        list.SetValue(3, r, cells[r][1]);
    }
    AppSettings.RefImpedance = 75.0;
    Sink sink;
    WriteSmithPlot(sink.out, list);
    Body body(sink.Bytes());
    // An integer, the reference impedance and a 2-byte count come first, then 24 bytes per row for
    // a frequency and a complex value, and 8 closing bytes: 94 in all.
    EXPECT_EQ(body.Size(), 4 + 8 + 2 + 3 * 24 + 8u);
    EXPECT_EQ(body.I32(), 0);
    EXPECT_EQ(body.F64(), 75.0);
    // Asserted rather than expected, because the loop below reads exactly three rows.
    ASSERT_EQ(body.U16(), 3);
    const complexd z[3] = {{50, 0}, {25.5, -12}, {1000, 7.25}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(body.F64(), AppSettings.Frequencies[i]);
        EXPECT_EQ(body.C(), z[i]);
    }
    ExpectUnitsAndEnd(body);

    list.SetValue(3, 1, "");
    Sink failed;
    EXPECT_THROW(WriteSmithPlot(failed.out, list), ConversionError);
}

}  // namespace
