// XY chart curve bodies and the result list table they read.
#include "test_plot_bodies_support.h"

#include "files/ResultTable.h"
#include "model/Helpers.h"

#include <cmath>
#include <memory>

using namespace plottest;

namespace {

// Two straight wires along x: wire A (3 segments, 0..0.4 m) and wire B
// (4 segments, 1..2 m), a voltage source of 1 V with no internal impedance on
// segment 1 of B (unknown 4), and a port-unknown so that a currents record has
// two rows more than the wire bases.
class CurvePlots : public PlotBodiesTest {
protected:
    // Wire A takes unknowns 0 to 2 and wire B 3 to 6, so segment s of B is unknown 3 + s; with the
    // two port unknowns, model.Unknowns() is 9. The tests below build their offsets and expected
    // values on this numbering, so a change in the wires' order or segment counts shifts them.
    CurvePlots()
    {
        a = &model.AddLine(3, 0, 0, 0, 0.4, 0, 0);
        b = &model.AddLine(4, 1, 0, 0, 2, 0, 0);
        auto source = std::make_unique<WireSource>();
        source->Kind = SourceKind::Voltage;
        source->Amplitude = 1.0;
        // The wire takes ownership of the source. Segments count from 0, so segment 1 of B is
        // unknown 3 + 1 = 4, the row WriteCurrents treats specially.
        b->SetSource(std::move(source), 1);
        model.lines.PortUnknowns = 2;
    }

    // One currents record per frequency: unknown u of frequency i holds
    // (10 i + u, -u), except the source segment (unknown 4), which holds
    // sourceCurrent[i].
    void WriteCurrents(const std::vector<complexd>& sourceCurrent, std::uint16_t rows = 0)
    {
        // 0 stands for the model's own count of unknowns.
        if (rows == 0)
            rows = model.Unknowns();
        // AppSettings.Frequencies must hold at least as many entries as sourceCurrent, since the
        // loop indexes it without a check.
        for (std::size_t i = 0; i < sourceCurrent.size(); ++i) {
            std::vector<complexd> v(rows);
            // The value names its frequency and unknown: unknown 5 of frequency 2 becomes (25,
            // -5), so a read from the wrong record or row shows up in the number.
            for (std::size_t u = 0; u < rows; ++u)
                v[u] = {10.0 * i + u, -static_cast<double>(u)};
            // Must come after the fill, which it overwrites, and needs a record of at least 5
            // rows.
            v[4] = sourceCurrent[i];
            WriteCurrentRecord(currentFile.Writer(), AppSettings.Frequencies[i], v, {});
        }
    }

    Model model;
    // Neither pointer owns its wire; the model does, and both stay valid as long as the fixture's
    // model does.
    Wire* a = nullptr;
    Wire* b = nullptr;
    ResultFile currentFile;
};

// Runs the writer once per wire, so that B shows its currents being taken from its own offset in
// the vector and not from the start.
TEST_F(CurvePlots, WireCurrentGivesArcLengthToEachSegmentCentreAndTheWiresCurrents)
{
    std::vector<complexd> currents(model.Unknowns());
    for (std::size_t u = 0; u < currents.size(); ++u)
        currents[u] = {static_cast<double>(u), 0.5};

    struct Case {
        Wire* wire;
        // Index of the wire's first unknown: B starts at 3 because A takes 0 to 2.
        std::size_t offset;
        double length;
    };
    for (const Case c : {Case{a, 0, 0.4}, Case{b, 3, 1.0}}) {
        // The writer takes its wire from this global selection, not from an argument, so it has to
        // be set before the call.
        CurrentWire = c.wire;
        Sink sink;
        WriteWireCurrentPlot(sink.out, model.wires, currents, 7.5e6);
        Body body(sink.Bytes());
        // Frequency, 16-bit count, then 24 bytes a segment (a position and a complex current) and
        // 8 closing bytes: 90 bytes for A, 114 for B.
        EXPECT_EQ(body.Size(), 8u + 2u + c.wire->N * 24u + 8u);
        EXPECT_DOUBLE_EQ(body.F64(), 7.5e6);
        ASSERT_EQ(body.U16(), c.wire->N);
        // A gives 0.1, 0.2 and 0.3 m; B gives 0.2, 0.4, 0.6 and 0.8 m. B lies at x = 1 to 2, so
        // its values also show that the length counts from the wire's own start.
        for (std::size_t i = 0; i < c.wire->N; ++i) {
            // Centre of segment i of an open wire of N segments: (i + 1) / (N + 1).
            EXPECT_NEAR(body.F64(), c.length * (i + 1) / (c.wire->N + 1), 1e-12) << i;
            EXPECT_EQ(body.C(), currents[c.offset + i]) << i;
        }
        ExpectUnitsAndEnd(body);
    }
}

TEST_F(CurvePlots, WireCurrentRefusesAMissingSelectionOrAShortVector)
{
    std::vector<complexd> currents(model.Unknowns());
    Sink sink;
    CurrentWire = nullptr;
    EXPECT_THROW(WriteWireCurrentPlot(sink.out, model.wires, currents, 1e6), PlotDataError);
    // A wire that exists but is not in model.wires: a selection that is not null must still be
    // found in the list.
    Linear stranger;
    CurrentWire = &stranger;
    EXPECT_THROW(WriteWireCurrentPlot(sink.out, model.wires, currents, 1e6), PlotDataError);
    CurrentWire = b;
    // Six values end at unknown 5, one short of B's last segment (unknown 6).
    EXPECT_THROW(WriteWireCurrentPlot(sink.out, model.wires, std::span(currents).first(6), 1e6),
                 PlotDataError);
    // The sink is shared by the three refusals, so this shows that each one comes before the first
    // byte is written.
    EXPECT_TRUE(sink.Bytes().empty());
}

TEST_F(CurvePlots, SegmentCurrentSweepReadsEveryFrequencyAndScalesToTheInputPower)
{
    // Source currents 0.5, 0 and 0.125 A give input powers 0.5, 0 and
    // 0.125 W; with 2 W set the factors are 2, none (no power: left out, 0
    // below) and 4.
    WriteCurrents({0.5, 0.0, 0.125});
    CurrentWire = b;
    // The selected segment is not the source segment: the factor comes from unknown 4, while the
    // plotted current is unknown 5.
    CurrentSegment = 2;  // unknown 5

    struct Case {
        std::uint8_t setPower;
        std::uint8_t incident;
        // Expected factor per frequency. 0 is the test's mark for a frequency that must be missing
        // from the body and named in the result.
        std::vector<double> k;
    };
    // Current goes with the square root of power, so 2 W over 0.5 W gives 2 and 2 W over 0.125 W
    // gives 4. The last case shows that an incident wave switches the scaling off even with the
    // input power set.
    for (const Case& c : {Case{0, 0, {1, 1, 1}}, Case{1, 0, {2, 0, 4}}, Case{1, 1, {1, 1, 1}}}) {
        AppSettings.SetInputPowerOn = c.setPower;
        AppSettings.IncidentWave = c.incident;
        AppSettings.InputPower = 2.0;
        Sink sink;
        const LeftOutFrequencies leftOut =
            WriteSegmentCurrentSweepPlot(currentFile.Reader(), sink.out, model.wires,
                                         model.connections, model.contacts, model.lines);
        // The return value holds indices into the frequency list, not frequencies; here it is {1}
        // in the scaled case and empty in the other two.
        LeftOutFrequencies expectedLeftOut;
        for (std::size_t i = 0; i < 3; ++i)
            if (c.k[i] == 0.0)
                expectedLeftOut.push_back(i);
        EXPECT_EQ(leftOut, expectedLeftOut);
        Body body(sink.Bytes());
        // The count covers the points written, so it drops to 2 when one frequency is left out.
        ASSERT_EQ(body.U16(), 3 - expectedLeftOut.size());
        for (std::size_t i = 0; i < 3; ++i) {
            if (c.k[i] == 0.0)
                continue;
            EXPECT_DOUBLE_EQ(body.F64(), AppSettings.Frequencies[i]);
            const complexd z = body.C();
            // For frequency 2 with factor 4 this is 4 * 25 = 100, and the imaginary part is -20.
            EXPECT_NEAR(z.real(), c.k[i] * (10.0 * i + 5), 1e-12) << i;
            EXPECT_NEAR(z.imag(), c.k[i] * -5.0, 1e-12) << i;
        }
        ExpectUnitsAndEnd(body);
    }
}

TEST_F(CurvePlots, SweepsRefuseRecordsThatDoNotMatchTheModel)
{
    CurrentWire = b;
    CurrentSegment = 2;
    // The right number of records, but each with 10 rows where the model has 9 unknowns.
    ResultFile wrongRows;
    for (int i = 0; i < 3; ++i) {
        std::vector<complexd> v(model.Unknowns() + 1);
        WriteCurrentRecord(wrongRows.Writer(), 1e6, v, {});
    }
    // Records of the right size, but one of them for three frequencies.
    ResultFile tooFew;
    WriteCurrentRecord(tooFew.Writer(), 1e6, std::vector<complexd>(model.Unknowns()), {});

    ResultTable list;
    for (ResultFile* file : {&wrongRows, &tooFew}) {
        Sink sink;
        EXPECT_THROW(WriteSegmentCurrentSweepPlot(file->Reader(), sink.out, model.wires,
                                                  model.connections, model.contacts, model.lines),
                     PlotDataError);
        // The load sweep also refuses a segment that has no load. With one on the selected
        // segment, the refusal has to come from the records.
        b->SetLoad(std::make_unique<WireLoad>(), 2);
        EXPECT_THROW(WriteCircuitSweepPlot(CircuitListKind::Load, 0, file->Reader(), sink.out,
                                           model.wires, model.connections, model.contacts,
                                           model.lines, list),
                     PlotDataError);
    }
}

TEST_F(CurvePlots, LoadImpedanceByKind)
{
    // One frequency, to match the single record written next; the sweeps refuse a file with fewer
    // records than frequencies.
    SetFrequencies({1e8});
    WriteCurrents({0.5});
    CurrentWire = b;
    CurrentSegment = 3;
    // At this angular frequency 1e-7 H is about 62.8 ohm and 1e-12 F about -1592 ohm.
    const double w = 2 * kPi * 1e8;
    struct Case {
        std::int32_t kind;
        double r;
        // Goes into LCX, whose meaning follows the kind: an inductance, a capacitance or directly
        // a reactance in ohm.
        double value;
        complexd z;
    };
    const Case cases[] = {
        {LoadKind::SeriesRL, 10.0, 1e-7, {10.0, w * 1e-7}},
        {LoadKind::SeriesRC, 10.0, 1e-12, {10.0, -1.0 / (w * 1e-12)}},
        {LoadKind::ResistanceReactance, 10.0, -25.0, {10.0, -25.0}},
    };
    ResultTable list;
    for (const Case& c : cases) {
        auto load = std::make_unique<WireLoad>();
        load->Kind = c.kind;
        load->R = c.r;
        load->LCX = c.value;
        // Replaces the load of the previous pass on the same segment.
        b->SetLoad(std::move(load), 3);
        Sink sink;
        WriteCircuitSweepPlot(CircuitListKind::Load, CircuitQuantity::Impedance,
                              currentFile.Reader(), sink.out, model.wires, model.connections,
                              model.contacts, model.lines, list);
        Body body(sink.Bytes());
        EXPECT_EQ(body.I32(), 0);
        ASSERT_EQ(body.U16(), 1);
        EXPECT_DOUBLE_EQ(body.F64(), 1e8);
        const complexd z = body.C();
        EXPECT_DOUBLE_EQ(z.real(), c.z.real()) << c.kind;
        // The tolerance is relative, because the reactances run from 25 to about 1592 ohm.
        EXPECT_NEAR(z.imag(), c.z.imag(), 1e-12 * std::abs(c.z.imag())) << c.kind;
        ExpectUnitsAndEnd(body);
    }
}

TEST_F(CurvePlots, CurrentSourcePlotsTheCurrentThroughItsInternalImpedance)
{
    SetFrequencies({1e6});
    WriteCurrents({0.5});
    // A current source of 2 A at 90 degrees with R + jX = 5 + j10 on
    // segment 3 of wire B (unknown 6, current (6, -6)).
    auto source = std::make_unique<WireSource>();
    // The amplitude and phase give the source current, and the impedance lies beside it: what
    // flows through the impedance is the source current less the segment's current.
    source->Kind = SourceKind::Current;
    source->ImpedanceKind = LoadKind::ResistanceReactance;
    source->R = 5.0;
    source->LCX = 10.0;
    source->Amplitude = 2.0;
    source->Phase = kPi / 2;
    b->SetSource(std::move(source), 3);
    CurrentWire = b;
    CurrentSegment = 3;

    const complexd zs(5.0, 10.0);
    // About (0, 2) less (6, -6) gives (-6, 8).
    const complexd i = complexd(2.0 * std::cos(kPi / 2), 2.0) - complexd(6.0, -6.0);
    // Indexed by the quantity code: impedance, current, voltage, power. With i = (-6, 8) the
    // voltage is (-110, -20), and the power is |i|^2 = 100 times zs, so (500, 1000).
    const complexd expected[] = {zs, i, zs * i, std::norm(i) * zs};
    ResultTable list;
    for (std::int32_t code = 0; code <= 3; ++code) {
        Sink sink;
        WriteCircuitSweepPlot(CircuitListKind::Source, code, currentFile.Reader(), sink.out,
                              model.wires, model.connections, model.contacts, model.lines, list);
        Body body(sink.Bytes());
        EXPECT_EQ(body.I32(), code);
        ASSERT_EQ(body.U16(), 1);
        // The frequency has to be read to reach the value behind it; it is not checked here.
        body.F64();
        const complexd v = body.C();
        EXPECT_NEAR(v.real(), expected[code].real(), 1e-12) << code;
        EXPECT_NEAR(v.imag(), expected[code].imag(), 1e-12) << code;
        ExpectUnitsAndEnd(body);
    }
}

TEST_F(CurvePlots, SourceCurrentIsScaledToTheInputPower)
{
    WriteCurrents({0.5, 0.0, 0.125});
    AppSettings.SetInputPowerOn = 1;
    AppSettings.InputPower = 2.0;
    CurrentWire = b;
    CurrentSegment = 1;  // the voltage source itself, unknown 4
    ResultTable list;
    Sink sink;
    // The second frequency's source draws no current: an input power of 0
    // has no factor, so that frequency is left out rather than drawn unscaled.
    EXPECT_EQ(WriteCircuitSweepPlot(CircuitListKind::Source, CircuitQuantity::Current,
                                    currentFile.Reader(), sink.out, model.wires, model.connections,
                                    model.contacts, model.lines, list),
              LeftOutFrequencies{1});
    Body body(sink.Bytes());
    body.I32();
    ASSERT_EQ(body.U16(), 2);
    // Input powers of 0.5 and 0.125 W against 2 W give the factors 2 and 4, hence currents of 1.0
    // and 0.5 A. These are exact in binary, so the loop can compare without a tolerance.
    const std::pair<double, complexd> expected[] = {{AppSettings.Frequencies[0], 2.0 * 0.5},
                                                    {AppSettings.Frequencies[2], 4.0 * 0.125}};
    for (const auto& [f, e] : expected) {
        EXPECT_EQ(body.F64(), f);
        EXPECT_EQ(body.C(), e);
    }
}

TEST_F(CurvePlots, SelectedSegmentWithoutTheElementIsRefused)
{
    WriteCurrents({0.5, 0.0, 0.125});
    // Segment 0 of A carries neither a source nor a load, while the currents file is complete, so
    // the missing element is what gets refused.
    CurrentWire = a;
    CurrentSegment = 0;
    ResultTable list;
    Sink sink;
    for (std::int32_t kind : {CircuitListKind::Source, CircuitListKind::Load})
        EXPECT_THROW(WriteCircuitSweepPlot(kind, 0, currentFile.Reader(), sink.out, model.wires,
                                           model.connections, model.contacts, model.lines, list),
                     PlotDataError);
    // Segments count from 0, so 3 is the first index past the end.
    CurrentSegment = 3;  // wire A has 3 segments
    EXPECT_THROW(WriteSegmentCurrentSweepPlot(currentFile.Reader(), sink.out, model.wires,
                                              model.connections, model.contacts, model.lines),
                 PlotDataError);
    EXPECT_TRUE(sink.Bytes().empty());
}

// The input-impedance list: Zin in columns 2 and 3 of each value row.
ResultTable InputList(const std::vector<std::pair<const char*, const char*>>& zin)
{
    // Eight columns and one value row per impedance, given as a pair of texts (real, imaginary).
    ResultTable list(8, static_cast<int>(zin.size()));
    for (int r = 0; r < static_cast<int>(zin.size()); ++r) {
        list.SetValue(2, r, zin[r].first);
        list.SetValue(3, r, zin[r].second);
        // Text that is no number, so a quantity that needs the current fails to convert while
        // those formed from Zin alone still work.
        list.SetValue(6, r, "n/a");  // the input list shows no current here
    }
    return list;
}

TEST_F(CurvePlots, MatchedInputHasNoReflection)
{
    SetFrequencies({1e6, 2e6});
    const ResultTable list = InputList({{"50", "0"}, {"150", "0"}});
    struct Case {
        std::int32_t code;
        double matched;     // Z = 50 ohm = RefImpedance
        // Gamma = (150 - 50) / (150 + 50) = 0.5, so the VSWR is 1.5 / 0.5 = 3, and the power
        // passed on is 1 - 0.25 = 0.75.
        double mismatched;  // Z = 150 ohm: Gamma 0.5
    };
    const Case cases[] = {
        {CircuitQuantity::Vswr, 1.0, 3.0},
        {CircuitQuantity::S11, -HUGE_VAL, 20 * std::log10(0.5)},
        {CircuitQuantity::ReturnLoss, HUGE_VAL, -20 * std::log10(0.5)},
        {CircuitQuantity::TransmissionLoss, 0.0, -10 * std::log10(0.75)},
    };
    // An empty file: the input quantities come from the list, so the currents are not needed.
    ResultFile unused;
    for (const Case& c : cases) {
        Sink sink;
        WriteCircuitSweepPlot(CircuitListKind::Input, c.code, unused.Reader(), sink.out,
                              model.wires, model.connections, model.contacts, model.lines, list);
        Body body(sink.Bytes());
        EXPECT_EQ(body.I32(), c.code);
        ASSERT_EQ(body.U16(), 2);
        EXPECT_DOUBLE_EQ(body.F64(), 1e6);
        // Two of the matched values are infinite. EXPECT_DOUBLE_EQ accepts equal infinities,
        // whereas a tolerance check on their difference would have no number to compare.
        EXPECT_DOUBLE_EQ(body.F64(), c.matched) << c.code;
        EXPECT_DOUBLE_EQ(body.F64(), 2e6);
        EXPECT_NEAR(body.F64(), c.mismatched, 1e-12) << c.code;
        ExpectUnitsAndEnd(body);
    }

    // Reflection stands apart from the loop because its points are complex, not single real
    // values.
    Sink sink;
    WriteCircuitSweepPlot(CircuitListKind::Input, CircuitQuantity::Reflection, unused.Reader(),
                          sink.out, model.wires, model.connections, model.contacts, model.lines,
                          list);
    Body body(sink.Bytes());
    body.I32();
    body.U16();
    body.F64();
    EXPECT_EQ(body.C(), complexd(0.0, 0.0));
    body.F64();
    EXPECT_NEAR(body.C().real(), 0.5, 1e-15);
}

// Under Set Input Power the segment input list leaves a frequency's row empty
// where its currents have no factor: the plot leaves that frequency out and
// says so; without the scaling an empty row is no number.
TEST_F(CurvePlots, InputListRowsLeftOutForWantOfAFactorAreLeftOutOfThePlot)
{
    SetFrequencies({1e6, 2e6, 3e6});
    ResultTable list = InputList({{"50", "0"}, {"", ""}, {"150", "0"}});
    // InputList has put "n/a" in this column; it is cleared so that the row is empty in each
    // column the helper fills.
    list.SetValue(6, 1, "");
    ResultFile unused;
    AppSettings.SetInputPowerOn = 1;
    Sink sink;
    EXPECT_EQ(WriteCircuitSweepPlot(CircuitListKind::Input, CircuitQuantity::Vswr, unused.Reader(),
                                    sink.out, model.wires, model.connections, model.contacts,
                                    model.lines, list),
              LeftOutFrequencies{1});
    Body body(sink.Bytes());
    EXPECT_EQ(body.I32(), CircuitQuantity::Vswr);
    ASSERT_EQ(body.U16(), 2);
    EXPECT_DOUBLE_EQ(body.F64(), 1e6);
    EXPECT_DOUBLE_EQ(body.F64(), 1.0);
    EXPECT_DOUBLE_EQ(body.F64(), 3e6);
    EXPECT_NEAR(body.F64(), 3.0, 1e-12);
    ExpectUnitsAndEnd(body);

    // The same table again: the switch alone decides whether the empty row is a left-out frequency
    // or a conversion error.
    AppSettings.SetInputPowerOn = 0;
    Sink plain;
    EXPECT_THROW(WriteCircuitSweepPlot(CircuitListKind::Input, CircuitQuantity::Vswr,
                                       unused.Reader(), plain.out, model.wires, model.connections,
                                       model.contacts, model.lines, list),
                 ConversionError);
}

TEST_F(CurvePlots, InputListCellsAreNumbersInTheUsersDecimalSymbol)
{
    SetFrequencies({1e6});
    ResultFile unused;
    ResultTable list(8, 1);
    list.SetValue(2, 0, "12,5");
    list.SetValue(3, 0, "-3,25");
    list.SetValue(6, 0, "0,5");
    list.SetValue(7, 0, "0");
    {
        // The decimal symbol holds for this block, so the cells with commas are read as numbers
        // here and not below.
        ScopedDecimalSymbol comma(",");
        Sink sink;
        WriteCircuitSweepPlot(CircuitListKind::Input, CircuitQuantity::Voltage, unused.Reader(),
                              sink.out, model.wires, model.connections, model.contacts, model.lines,
                              list);
        Body body(sink.Bytes());
        body.I32();
        body.U16();
        body.F64();
        // Voltage is Z times I: (12.5 - j3.25) * 0.5.
        EXPECT_EQ(body.C(), complexd(6.25, -1.625));
    }
    // With the point as decimal symbol the same cells are no numbers, and a
    // code that needs the current reads the input list's text cells.
    ScopedDecimalSymbol point(".");
    Sink sink;
    EXPECT_THROW(WriteCircuitSweepPlot(CircuitListKind::Input, CircuitQuantity::Impedance,
                                       unused.Reader(), sink.out, model.wires, model.connections,
                                       model.contacts, model.lines, list),
                 ConversionError);
    // Both impedance cells convert here, so the error has to come from the "n/a" in the current
    // column.
    const ResultTable input = InputList({{"50", "1"}});
    EXPECT_THROW(WriteCircuitSweepPlot(CircuitListKind::Input, CircuitQuantity::Current,
                                       unused.Reader(), sink.out, model.wires, model.connections,
                                       model.contacts, model.lines, input),
                 ConversionError);
}

TEST_F(CurvePlots, PowerBudgetTakesTheListColumnWithItsUnitConversion)
{
    SetFrequencies({1e6, 2e6});
    // Code c reads column c + 2, so 22 columns serve the codes 0 to 19.
    ResultTable list(22, 2);
    // Each cell names its column, and the second row adds 100, so a wrong column or row shows in
    // the value. The three texts set below must come after this loop, which would overwrite them.
    for (int column = 2; column < 22; ++column) {
        list.SetValue(column, 0, QString::number(column));
        list.SetValue(column, 1, QString::number(column + 100));
    }
    list.SetValue(5, 0, "85");   // efficiency, percent
    list.SetValue(16, 0, "90");  // theta of the maximum, degrees
    list.SetValue(17, 0, "45");  // phi of the maximum, degrees
    struct Case {
        std::int32_t code;
        double first;
        double second;
    };
    // Codes 3, 14 and 15 convert: percent to a fraction (105 in the second row becomes 1.05) and
    // degrees to radians. Codes 0 and 19 are the first and last columns and pass unchanged.
    const Case cases[] = {{0, 2.0, 102.0},
                          {3, 0.85, 1.05},
                          {14, kPi / 2, 116.0 * kPi / 180},
                          {15, kPi / 4, 117.0 * kPi / 180},
                          {19, 21.0, 121.0}};
    for (const Case& c : cases) {
        Sink sink;
        WritePowerBudgetSweepPlot(c.code, sink.out, list);
        Body body(sink.Bytes());
        EXPECT_EQ(body.I32(), c.code);
        ASSERT_EQ(body.U16(), 2);
        EXPECT_DOUBLE_EQ(body.F64(), 1e6);
        EXPECT_DOUBLE_EQ(body.F64(), c.first) << c.code;
        EXPECT_DOUBLE_EQ(body.F64(), 2e6);
        EXPECT_DOUBLE_EQ(body.F64(), c.second) << c.code;
        ExpectUnitsAndEnd(body);
    }
    Sink sink;
    // Code 20 would be column 22, one past the end.
    EXPECT_THROW(WritePowerBudgetSweepPlot(20, sink.out, list), PlotDataError);
    // A list with fewer rows than frequencies.
    ResultTable shortList(22, 1);
    // The first row converts; the second frequency then meets an empty text, hence a
    // ConversionError and not a PlotDataError.
    shortList.SetValue(2, 0, "1");
    EXPECT_THROW(WritePowerBudgetSweepPlot(0, sink.out, shortList), ConversionError);
}

// A value the power budget leaves out ("---": formed from rounding noise) is
// no point of the curve: the frequency is left out and named; with none
// left, the plot is refused with words.
TEST_F(CurvePlots, PowerBudgetLeavesOutTheValuesTheListLeavesOut)
{
    SetFrequencies({1e3, 2e3, 3e3});
    ResultTable list(22, 3);
    // Column 7 belongs to code 5, and its title goes into the refusal text checked at the end.
    list.SetTitle(7, "Directivity");
    for (int column = 2; column < 22; ++column)
        for (int row = 0; row < 3; ++row)
            list.SetValue(column, row, QString::number(column + 100 * row));
    list.SetValue(7, 1, "---");
    Sink sink;
    // The middle frequency would have been 107; the curve goes from 7 straight to 207.
    EXPECT_EQ(WritePowerBudgetSweepPlot(5, sink.out, list), (LeftOutFrequencies{1}));
    Body body(sink.Bytes());
    EXPECT_EQ(body.I32(), 5);
    ASSERT_EQ(body.U16(), 2);
    EXPECT_DOUBLE_EQ(body.F64(), 1e3);
    EXPECT_DOUBLE_EQ(body.F64(), 7.0);
    EXPECT_DOUBLE_EQ(body.F64(), 3e3);
    EXPECT_DOUBLE_EQ(body.F64(), 207.0);
    ExpectUnitsAndEnd(body);
    for (int row = 0; row < 3; ++row)
        list.SetValue(7, row, "---");
    Sink none;
    // Caught by hand rather than with EXPECT_THROW, because the wording of the message is checked
    // too.
    try {
        WritePowerBudgetSweepPlot(5, none.out, list);
        ADD_FAILURE() << "no refusal";
    } catch (const PlotDataError& e) {
        EXPECT_STREQ(e.what(), "The power budget shows no Directivity at any frequency; the notes "
                               "of the run say why.");
    }
}

TEST_F(CurvePlots, ScatteringQuantitiesFromThePowerRecords)
{
    SetFrequencies({3e8});
    AppSettings.FarFieldDistance = 2.0;
    AppSettings.IncidentEMajor = 3.0;
    // The minor axis is the major one times this ratio, so E0^2 = 3^2 + 1^2.
    AppSettings.IncidentAxialRatio = 1.0 / 3.0;  // E0^2 = 10
    ResultFile poynting;
    // Each value after the frequency is told apart by its size, so the expected list below shows
    // which field a code reads; codes 4 to 8 give a field as it stands.
    WritePowerRecord(poynting.Writer(), {3e8, 1e-3, 2e-4, 0.25, 0.75, 0.0, 5e-5});

    const double eta = std::sqrt(kMu0 / kEpsilon0);
    // Area of the sphere at the far-field distance of 2 m, 4 pi r^2, about 50.3 m^2.
    const double sphere = 4 * kPi * 4.0;
    // Cross section: power density times the sphere's area over the incident density E0^2 / eta,
    // about 1.89 m^2.
    const double sigma = eta * sphere / 10.0 * 1e-3;
    // 9e16 is the frequency squared, and f^2 mu0 epsilon0 is 1 / lambda^2. The wavelength is close
    // to 1 m here, so the result differs from sigma by little more than 0.1 percent.
    const double sw = sigma * 9e16 * kMu0 * kEpsilon0;  // sigma / lambda^2
    const double expected[] = {sigma, sw,  10 * std::log10(sw), sphere * 2e-4, 5e-5, 2e-4, 1e-3,
                               0.75,  0.25};
    for (std::int32_t code = 0; code <= 8; ++code) {
        Sink sink;
        WriteScatteringSweepPlot(code, poynting.Reader(), sink.out);
        Body body(sink.Bytes());
        EXPECT_EQ(body.I32(), code);
        ASSERT_EQ(body.U16(), 1);
        EXPECT_DOUBLE_EQ(body.F64(), 3e8);
        // Relative tolerance, as the expected values span from 5e-5 to about 2.8.
        EXPECT_NEAR(body.F64(), expected[code], 1e-9 * std::abs(expected[code])) << code;
        ExpectUnitsAndEnd(body);
    }

    // Without an incident amplitude the cross sections are 0, never log(0).
    AppSettings.IncidentEMajor = 0.0;
    // Codes 0 to 2 are the ones divided by the incident amplitude squared. Code 2, in dB, gives 0
    // as well instead of minus infinity.
    for (std::int32_t code = 0; code <= 2; ++code) {
        Sink sink;
        WriteScatteringSweepPlot(code, poynting.Reader(), sink.out);
        Body body(sink.Bytes());
        // Passes the code, the count and the frequency to reach the value.
        body.Skip(4 + 2 + 8);
        EXPECT_EQ(body.F64(), 0.0) << code;
    }
    // A Poynting file with fewer records than frequencies.
    SetFrequencies({3e8, 4e8});
    Sink sink;
    EXPECT_THROW(WriteScatteringSweepPlot(0, poynting.Reader(), sink.out), PlotDataError);
}

TEST(ResultTable, GridRowsAreTitlesUnitsThenOneRowPerFrequency)
{
    // Three columns and two value rows. Titles are grid row 0 and units grid row 1, so value row r
    // is grid row r + 2 and the grid has 4 rows.
    ResultTable table(3, 2);
    EXPECT_EQ(table.RowCount(), 4);
    table.SetTitle(1, "Zin");
    table.SetUnit(1, "ohm");
    table.SetValue(1, 1, "2.5");
    EXPECT_EQ(table.Cell(1, 0), "Zin");
    EXPECT_EQ(table.Cell(1, 1), "ohm");
    EXPECT_EQ(table.Cell(1, 3), "2.5");
    {
        ScopedDecimalSymbol point(".");
        EXPECT_DOUBLE_EQ(table.ValueNumber(1, 1), 2.5);
        // Number counts grid rows, so this is the title "Zin"; ValueNumber counts value rows.
        EXPECT_THROW(table.Number(1, 0), ConversionError);
        EXPECT_THROW(table.ValueNumber(1, 5), ConversionError);  // outside: empty text
    }
    EXPECT_TRUE(table.Cell(7, 0).isEmpty());
    // Reading outside the grid gives an empty text, but writing there throws, so an edit cannot be
    // lost unnoticed.
    EXPECT_THROW(table.SetCell(3, 0, "x"), std::out_of_range);

    // Growing keeps the cells that still fit.
    table.SetSize(4, 3);
    EXPECT_EQ(table.Cell(1, 3), "2.5");
    EXPECT_EQ(table.Title(1), "Zin");
    table.SetValue(3, 2, "7");
    // One value row is left, which is grid row 2; grid row 3 with the "2.5" is cut off while the
    // headings stay.
    table.SetSize(2, 1);
    EXPECT_EQ(table.Unit(1), "ohm");
    EXPECT_EQ(table.Cell(1, 3), "");
    table.Clear();
    // A cleared table has no heading rows either, unlike a sized one.
    EXPECT_EQ(table.RowCount(), 0);
    EXPECT_EQ(table.ColumnCount(), 0);
}

// Value cells "c<column>r<row>", counting the reads.
class CountingRows : public ResultRows {
public:
    // valueRow counts from 0 without the two heading rows.
    QString Cell(int column, int valueRow) const override
    {
        ++reads;
        return QString::asprintf("c%dr%d", column, valueRow);
    }
    // mutable because Cell is const in the interface and still has to count.
    mutable int reads = 0;
};

TEST(ResultTable, ComputedRowsAreReadOnDemandAndEditsStayOverThem)
{
    // Shared with the table, so the test can go on watching the count after handing the rows over.
    auto rows = std::make_shared<CountingRows>();
    ResultTable table;
    table.SetComputedRows(3, 1000000, rows);
    // The million value rows plus the titles and units, which the table holds itself: setting or
    // reading a heading adds nothing to the count.
    EXPECT_EQ(table.RowCount(), 1000002);
    EXPECT_EQ(rows->reads, 0);
    table.SetTitle(2, "Phase");
    EXPECT_EQ(table.Title(2), "Phase");
    EXPECT_EQ(table.Unit(2), "");
    EXPECT_EQ(table.Value(2, 999999), "c2r999999");
    // Grid row 2 is value row 0.
    EXPECT_EQ(table.Cell(1, 2), "c1r0");
    EXPECT_EQ(rows->reads, 2);
    EXPECT_EQ(table.Cell(3, 2), "");  // outside: no read
    // The last grid row is 1000001, so this is one past the end.
    EXPECT_EQ(table.Cell(0, 1000002), "");
    EXPECT_EQ(rows->reads, 2);
    EXPECT_THROW(table.SetValue(0, 1000000, "x"), std::out_of_range);

    // The edited text takes the place of the computed one for this cell alone; its neighbour in
    // row 4 still comes from the source.
    table.SetValue(1, 5, "3,5");
    EXPECT_EQ(table.Value(1, 5), "3,5");
    EXPECT_EQ(table.Value(1, 4), "c1r4");
    {
        ScopedDecimalSymbol comma(",");
        EXPECT_DOUBLE_EQ(table.ValueNumber(1, 5), 3.5);
    }
    // A copy reads the same cells, and its own edits stay its own.
    ResultTable copy = table;
    copy.SetValue(1, 4, "copy");
    EXPECT_EQ(copy.Value(1, 5), "3,5");
    EXPECT_EQ(table.Value(1, 4), "c1r4");

    // Resizing turns the cells that still fit into texts.
    table.SetSize(2, 6);
    // Taken after the resize, which itself reads the source to keep its texts. The equal count
    // further down shows that later reads use those texts.
    const int reads = rows->reads;
    EXPECT_EQ(table.Title(1), "");
    EXPECT_EQ(table.Value(0, 5), "c0r5");
    EXPECT_EQ(table.Value(1, 5), "3,5");
    EXPECT_EQ(table.Cell(2, 0), "");
    EXPECT_EQ(rows->reads, reads);
    // The new row is empty and not "c1r6": after a resize the table no longer asks the source.
    table.SetSize(2, 7);
    EXPECT_EQ(table.Value(1, 6), "");
}

}  // namespace
