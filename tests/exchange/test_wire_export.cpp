// The NEC deck, DXF and script writers, on small models and settings.
#include "exchange_test_support.h"

#include "exchange/WireExport.h"
#include "exchange/WireTables.h"
#include "model/ArcCurve.h"
#include "model/Helix.h"
#include "support/TestNames.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <sstream>

namespace {

// One degree in radians. The angle settings are in radians and the cards in degrees, so 5 * kDeg
// must come out as 5.
constexpr double kDeg = std::numbers::pi / 180.0;

// Fixture that writes the model held by ExchangeTest to a string and splits it into lines. Its
// helpers are public because the arrange functions of CardCase are lambdas outside the class that
// get the fixture by reference.
class WireExport : public ExchangeTest {
public:
    // Writes the NEC deck, keeps the whole of it in `text` and returns its lines. What the writer
    // left out goes to `omitted` if the caller asks for it.
    std::vector<std::string> Deck(ExportOmissions* omitted = nullptr)
    {
        std::ostringstream out;
        const ExportOmissions o = ExportNecFile(out, wires, lines);
        if (omitted)
            *omitted = o;
        text = out.str();
        return Lines(text);
    }
    // The counterpart of Deck() for the script writer. Both overwrite `text`, so a check on it
    // must come before the next call of either.
    std::vector<std::string> Script(ExportOmissions* omitted = nullptr)
    {
        std::ostringstream out;
        const ExportOmissions o = ExportSceFile(out, wires, lines);
        if (omitted)
            *omitted = o;
        text = out.str();
        return Lines(text);
    }
    // Compares whole lines, so that "EK" is not found in a deck that holds "EK -1".
    static bool Has(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Returns the lines that begin with `word`, in their order. rfind with position 0 looks at the
    // start of the line alone. A bare word such as "GE" fits both the deck and the script form.
    static std::vector<std::string> Starting(const std::vector<std::string>& lines,
                                             const std::string& word)
    {
        std::vector<std::string> out;
        for (const std::string& l : lines)
            if (l.rfind(word, 0) == 0)
                out.push_back(l);
        return out;
    }

    // Appends a helix of 20 segments and returns a reference to it for adding sources, loads or
    // resistivity.
    Helix& AddHelix()
    {
        auto h = std::make_unique<Helix>();
        h->SetSectionAndMaterial(20, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
        h->SetByStartRadiusPitchTurns(5, 5, 0, 0.1, 0.05, 3, 0, 0, 0, true);
        // Taken before the move, which empties h; the object itself stays where it is, now owned
        // by the list.
        Helix& ref = *h;
        wires.Append(std::move(h));
        return ref;
    }

    // A line between two port markers given by their points.
    void AddLine(const std::array<double, 3>& a, const std::array<double, 3>& b, bool ports = true)
    {
        auto t = std::make_unique<TransLine>();
        // The TL card has no field for a velocity factor, so the line's 1.32 m at factor 0.66 must
        // be written as 1.32 / 0.66 = 2 m. The two pairs at the end are the admittances at the
        // ends, which close the card as 0.001 0.002 0 -0.5.
        t->Set(a, b, ports, ports, 0, 50.0, 0.66, 1.32, 0, 0, 0, 0, {0.001, 0.002}, {0, -0.5});
        lines.Append(std::move(t));
    }
    using ExchangeTest::AddLine;

    // The output of the last Deck() or Script() call, also printed when a check fails.
    std::string text;
};

TEST_F(WireExport, EmptyModelDeck)
{
    AppSettings.FrequencyMode = 0;
    // In Hz; the FR card carries MHz, hence 299.8 below.
    AppSettings.Frequencies = {299.8e6};
    AppSettings.FrequencyCount = 1;
    AppSettings.ThetaStart = 0;
    AppSettings.ThetaStep = 5 * kDeg;
    AppSettings.ThetaStop = 180 * kDeg;
    AppSettings.PhiStart = 0;
    AppSettings.PhiStep = 5 * kDeg;
    AppSettings.PhiStop = 360 * kDeg;
    AppSettings.FarFieldDistance = 1;
    AppSettings.ExactKernel = 0;
    AppSettings.EnvironmentKind = 0;
    ExportOmissions omitted;
    Deck(&omitted);
    // The complete deck. The RP counts include both ends: 180 / 5 + 1 = 37 theta angles and 360 /
    // 5 + 1 = 73 phi angles. Without a wire there is no GE card, and environment 0 gives no GN
    // card.
    EXPECT_EQ(text, "CM VELMOR Studio\nCM \nCE\nFR 0 1 0 0 299.8 0.0\nEK -1\n"
                    "RP 0 37 73 1001 0 0 5 5 1\nEN\n");
    EXPECT_FALSE(omitted.Any());
}

TEST_F(WireExport, EmptyModelScript)
{
    AppSettings.FrequencyMode = 0;
    AppSettings.Frequencies = {14.2e6};
    AppSettings.FrequencyCount = 1;
    AppSettings.EnvironmentKind = 1;
    AppSettings.ExactKernel = 1;
    Script();
    // The ground card is there without a wire, while GE is not. Unlike the deck, the script has no
    // RP or EN card here and ends with the call that saves the antenna.
    EXPECT_EQ(text, "// VELMOR Studio\n// \n//\nantenna = [\nGN(1, 0, 0, 0, 0, 0)\n"
                    "FR(0, 1, 14.2, 0.0)\nEK()\n];\n\n"
                    "mputl(antenna,'C:/DirectoryName/filename.nec');\n");
}

// One setting or model change and the card line it must give, in the deck
// and in the script.
struct CardCase {
    const char* name;
    // Runs after the test has set a single frequency of 14.2 MHz, so it may replace that as well
    // as add wires.
    std::function<void(WireExport&)> arrange;
    const char* deckLine;
    // The script form drops fields that the deck needs as fillers: "LD 0 1 3 3 ..." names the
    // segment twice, "LD(0, 1, 3, ..." once.
    const char* scriptLine;
};

class CardLines : public WireExport, public ::testing::WithParamInterface<CardCase> {};

// Looks for the expected line anywhere in each output, so the cases say nothing about the order of
// cards.
TEST_P(CardLines, DeckAndScriptCarryTheCard)
{
    const CardCase& c = GetParam();
    AppSettings.FrequencyMode = 0;
    AppSettings.Frequencies = {14.2e6};
    AppSettings.FrequencyCount = 1;
    // Has to follow the frequency lines above, or they would undo the sweep cases.
    c.arrange(*this);
    const std::vector<std::string> deck = Deck();
    EXPECT_TRUE(Has(deck, c.deckLine)) << text;
    const std::vector<std::string> script = Script();
    EXPECT_TRUE(Has(script, c.scriptLine)) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CardLines,
    ::testing::Values(
        CardCase{"LinearSweep",
                 [](WireExport&) {
                     // 10 to 20 MHz in steps of 1 MHz is 10 steps and so 11 frequencies.
                     AppSettings.FrequencyMode = 2;
                     AppSettings.SweepLog = 0;
                     AppSettings.FreqStart = 10e6;
                     AppSettings.FreqStep = 1e6;
                     AppSettings.FreqStop = 20e6;
                 },
                 "FR 0 11 0 0 10 1", "FR(0, 11, 10, 1)"},
        CardCase{"LogSweepExactPower",
                 [](WireExport&) {
                     // 1, 10, 100 and 1000 MHz are 4 frequencies. The quotient log(1000) / log(10)
                     // can come out just below 3 in floating point, and plain truncation would
                     // then lose the last one.
                     AppSettings.FrequencyMode = 2;
                     AppSettings.SweepLog = 1;
                     AppSettings.FreqStart = 1e6;
                     AppSettings.FreqStep = 10;
                     AppSettings.FreqStop = 1000e6;
                 },
                 "FR 1 4 0 0 1 10", "FR(1, 4, 1, 10)"},
        CardCase{"LogSweepFactorOne",
                 [](WireExport&) {
                     // A factor of 1 never reaches the stop frequency and its logarithm is 0,
                     // which cannot be divided by; the count must be 1.
                     AppSettings.FrequencyMode = 2;
                     AppSettings.SweepLog = 1;
                     AppSettings.FreqStart = 1e6;
                     AppSettings.FreqStep = 1;
                     AppSettings.FreqStop = 8e6;
                 },
                 "FR 1 1 0 0 1 1", "FR(1, 1, 1, 1)"},
        CardCase{"FrequencyListFirstEntry",
                 [](WireExport&) {
                     // The deck gets the first of the three entries alone, as a single frequency.
                     AppSettings.FrequencyMode = 1;
                     AppSettings.Frequencies = {7e6, 14e6, 21e6};
                     AppSettings.FrequencyCount = 3;
                 },
                 "FR 0 1 0 0 7 0.0", "FR(0, 1, 7, 0.0)"},
        CardCase{"VoltageSource",
                 [](WireExport& t) {
                     // Segment indices count from 0 in the model and from 1 on the card, so 4
                     // becomes 5. The model's value is rms and the card's is peak: 1 V becomes
                     // 1.4142136.
                     WireExport::AddSource(t.AddLine(0, 0, 0, 0, 0, 1), 4, SourceKind::Voltage, 1.0,
                                           0.0);
                 },
                 "EX 0 1 5 0 1.4142136 0", "EX(0, 1, 5, 1.4142136, 0)"},
        CardCase{"CurrentSourceWithPhase",
                 [](WireExport& t) {
                     // A first wire without a source, so that the source must be written under tag
                     // 2. The phase of pi turns the peak 2 x 1.41421 into -2.82843.
                     t.AddLine(0, 0, 0, 1, 0, 0);
                     WireExport::AddSource(t.AddLine(0, 0, 1, 0, 0, 2), 0, SourceKind::Current, 2.0,
                                           std::numbers::pi);
                 },
                 // 2 A rms to six digits reads back as itself; the
                 // imaginary part below those digits is 0.
                 "EX 6 2 1 0 -2.82843 0", "EX(6, 2, 1, -2.82843, 0)"},
        CardCase{"StraightWire",
                 [](WireExport& t) { t.AddLine(0, 0, 0, 0, 0, 1.2345678912, 21, 0.0015); },
                 "GW 1 21 0 0 0 0 0 1.2345679 0.0015",
                 "GW(1, 21, 0, 0, 0, 0, 0, 1.2345679, 0.0015)"},
        CardCase{"SommerfeldGround",
                 [](WireExport& t) {
                     t.AddLine(0, 0, 1, 0, 0, 2);
                     AppSettings.EnvironmentKind = 2;
                     // Ground model 0 gives GN 2 with a radial count of 0; the radial screen below
                     // uses the same card type with its count filled in.
                     AppSettings.RealGroundModel = 0;
                     AppSettings.ZeroOhmGNDs = 0;
                     AppSettings.GroundEpsR = 13;
                     AppSettings.GroundConductivity = 0.005;
                 },
                 "GN 2 0 0 0 13 0.005 0 0", "GN(2, 0, 13, 0.005, 0, 0)"},
        CardCase{"ReflectionGround",
                 [](WireExport&) {
                     AppSettings.EnvironmentKind = 2;
                     // Ground model 1 is the reflection coefficient ground, which the card calls
                     // type 0.
                     AppSettings.RealGroundModel = 1;
                     AppSettings.GroundEpsR = 5;
                     AppSettings.GroundConductivity = 0.001;
                 },
                 "GN 0 0 0 0 5 0.001 0 0", "GN(0, 0, 5, 0.001, 0, 0)"},
        CardCase{"RadialScreen",
                 [](WireExport&) {
                     AppSettings.EnvironmentKind = 2;
                     AppSettings.RealGroundModel = 2;
                     AppSettings.GroundEpsR = 13;
                     AppSettings.GroundConductivity = 0.005;
                     // The count goes into the second field; length and wire radius follow the
                     // ground constants, in the places that hold 0 0 for a ground without a
                     // screen.
                     AppSettings.RadialCount = 120;
                     AppSettings.RadialLength = 2.5;
                     AppSettings.RadialRadius = 0.001;
                 },
                 "GN 2 120 0 0 13 0.005 2.5 0.001", "GN(2, 120, 13, 0.005, 2.5, 0.001)"},
        CardCase{"ZeroOhmJoins",
                 [](WireExport& t) {
                     // The wire is needed for a GE card to be written at all. With ZeroOhmGNDs
                     // set, the real ground gives GE 1 instead of the GE -1 expected when it is 0.
                     t.AddLine(0, 0, 0, 0, 0, 1);
                     AppSettings.EnvironmentKind = 2;
                     AppSettings.ZeroOhmGNDs = 1;
                 },
                 "GE 1", "GE(1)"},
        CardCase{"SeriesRL",
                 [](WireExport& t) {
                     // Index 2 becomes segment 3, written as both the first and the last segment
                     // of the loaded range. The inductance takes the second value and the unused
                     // capacitance is 0.
                     WireExport::AddLoad(t.AddLine(0, 0, 0, 0, 0, 1), 2, LoadKind::SeriesRL, 10,
                                         1e-6);
                 },
                 "LD 0 1 3 3 10 1e-06 0", "LD(0, 1, 3, 10, 1e-06, 0)"},
        CardCase{"SeriesRC",
                 [](WireExport& t) {
                     // The capacitance belongs in the third value, so the missing inductance has
                     // to be written as 0 before it.
                     WireExport::AddLoad(t.AddLine(0, 0, 0, 0, 0, 1), 0, LoadKind::SeriesRC, 5,
                                         2e-12);
                 },
                 "LD 0 1 1 1 5 0 2e-12", "LD(0, 1, 1, 5, 0, 2e-12)"},
        CardCase{"Reactance",
                 [](WireExport& t) {
                     // Index 10 is the last of the wire's 11 segments. Type 4 takes resistance and
                     // reactance as they are, so -300 keeps its sign.
                     WireExport::AddLoad(t.AddLine(0, 0, 0, 0, 0, 1), 10,
                                         LoadKind::ResistanceReactance, 1, -300);
                 },
                 "LD 4 1 11 11 1 -300 0", "LD(4, 1, 11, 1, -300, 0)"},
        CardCase{"Conductivity",
                 [](WireExport& t) { t.AddLine(0, 0, 0, 0, 0, 1).Resistivity = 1.0 / 5.8e7; },
                 "LD 5 1 0 0 58000000 0 0", "LD(5, 1, 0, 58000000, 0, 0)"},
        CardCase{"Coating",
                 [](WireExport& t) {
                     Linear& w = t.AddLine(0, 0, 0, 0, 0, 1);
                     // The card wants the outer radius of the coating, not its thickness: 0.001 +
                     // 0.0005 = 0.0015.
                     w.SetSectionAndMaterial(11, SectionKind::Circular, 1e-3, 0, 0, 3.5, 1, 5e-4);
                 },
                 "IS 0 1 0 0 3.5 0 0.0015", "IS(1, 3.5, 0.0015)"},
        CardCase{"ExactKernel", [](WireExport&) { AppSettings.ExactKernel = 1; }, "EK", "EK()"},
        CardCase{"ApproximateKernel", [](WireExport&) { AppSettings.ExactKernel = 0; }, "EK -1",
                 "EK(-1)"},
        CardCase{"LineBetweenPorts",
                 [](WireExport& t) {
                     // Segment centres lie at whole steps of length / (N + 1). Index 1 of 3
                     // segments is at 2/4 = 0.5 and index 3 of 5 at 4/6, the two heights given for
                     // the line's ends. The ends are matched to ports by position, so other
                     // segment counts need other points.
                     Linear& a = t.AddLine(0, 0, 0, 0, 0, 1, 3);
                     Linear& b = t.AddLine(1, 0, 0, 1, 0, 1, 5);
                     WireExport::AddLoad(a, 1, LoadKind::PortMarker, 0, 0);
                     WireExport::AddLoad(b, 3, LoadKind::PortMarker, 0, 0);
                     t.AddLine({0, 0, 0.5}, {1, 0, 4.0 / 6.0});
                 },
                 "TL 1 2 2 4 50 2 0.001 0.002 0 -0.5",
                 "TL(1, 2, 2, 4, 50, 2, 0.001, 0.002, 0, -0.5)"}),
    [](const ::testing::TestParamInfo<CardCase>& info) {
        return testsupport::TestNamePart(info.param.name);
    });

// 180 / 3 + 1 = 61 theta angles and 90 / 90 + 1 = 2 phi angles. Both quotients are formed from
// radians, where rounding may leave them just under a whole number.
TEST_F(WireExport, FarFieldCountsKeepTheLastAngle)
{
    AppSettings.ThetaStart = 0;
    AppSettings.ThetaStep = 3 * kDeg;
    AppSettings.ThetaStop = 180 * kDeg;
    AppSettings.PhiStart = 0;
    AppSettings.PhiStep = 90 * kDeg;
    AppSettings.PhiStop = 90 * kDeg;
    AppSettings.FarFieldDistance = 2.5;
    const std::vector<std::string> rp = Starting(Deck(), "RP ");
    ASSERT_EQ(rp.size(), 1u);
    EXPECT_EQ(rp[0], "RP 0 61 2 1001 0 0 3 90 2.5");
}

TEST_F(WireExport, GroundCardsFollowTheEnvironment)
{
    struct Case {
        std::int32_t kind;
        bool withWire;
        // The expected GE and GN lines; an empty list means that the card must be absent.
        std::vector<std::string> ge;
        std::vector<std::string> gn;
    };
    // The same real ground for all cases, without zero-ohm joins, so environment 2 with a wire
    // must give GE -1.
    AppSettings.RealGroundModel = 0;
    AppSettings.ZeroOhmGNDs = 0;
    AppSettings.GroundEpsR = 13;
    AppSettings.GroundConductivity = 0.005;
    const std::vector<Case> cases{
        {0, true, {"GE 0"}, {}},
        {2, true, {"GE -1"}, {"GN 2 0 0 0 13 0.005 0 0"}},
        {0, false, {}, {}},
        {1, true, {"GE 1"}, {"GN 1 0 0 0 0 0 0 0"}},
        {1, false, {}, {"GN 1 0 0 0 0 0 0 0"}},
        {3, true, {}, {}},
    };
    for (const Case& c : cases) {
        // Removes the wire of the previous case, since the presence of a wire decides whether GE
        // is written.
        wires.Clear();
        if (c.withWire)
            AddLine(0, 0, 1, 0, 0, 2);
        AppSettings.EnvironmentKind = c.kind;
        const std::vector<std::string> deck = Deck();
        EXPECT_EQ(Starting(deck, "GE"), c.ge) << c.kind << c.withWire;
        EXPECT_EQ(Starting(deck, "GN"), c.gn) << c.kind << c.withWire;
    }
}

// A curved wire is a chain of one-segment cards under its own tag; the tags
// of the straight wires stay their positions and what sits on the curved
// wire is written under its tag, in the deck and in the script alike.
TEST_F(WireExport, CurvedWireIsAChainUnderItsTag)
{
    // Comes first in the list and so has tag 1; the straight wire added below gets tag 2, however
    // many cards the helix takes.
    Helix& helix = AddHelix();
    AddSource(helix, 3, SourceKind::Voltage, 1, 0);
    AddLoad(helix, 2, LoadKind::SeriesRL, 5, 1e-6);
    // Resistivity is written as its inverse: 1e-7 becomes a conductivity of 10000000.
    helix.Resistivity = 1e-7;
    AddLine(0, 0, 0, 0, 0, 1);
    for (const bool script : {false, true}) {
        SCOPED_TRACE(script ? "script" : "deck");
        ExportOmissions omitted;
        const std::vector<std::string> out = script ? Script(&omitted) : Deck(&omitted);
        const std::vector<std::string> gw = Starting(out, script ? "GW(" : "GW ");
        // 20 cards for the helix and one for the straight wire. The test stops here on a mismatch
        // because gw[20] is read below.
        ASSERT_EQ(gw.size(), 21u) << text;
        for (std::size_t i = 0; i < 20; ++i)
            EXPECT_EQ(gw[i].substr(0, script ? 9 : 7), script ? "GW(1, 1, " : "GW 1 1 ") << gw[i];
        EXPECT_EQ(gw[20].substr(0, script ? 10 : 8), script ? "GW(2, 11, " : "GW 2 11 ");
        // NEC counts segments through all cards of a tag, so index 3 on the helix is segment 4 of
        // tag 1 although each card there has one segment.
        EXPECT_EQ(Starting(out, "EX"), std::vector<std::string>{script ? "EX(0, 1, 4, 1.4142136, 0)"
                                                                       : "EX 0 1 4 0 1.4142136 0"});
        EXPECT_EQ(Starting(out, "LD"),
                  (std::vector<std::string>{
                      script ? "LD(0, 1, 3, 5, 1e-06, 0)" : "LD 0 1 3 3 5 1e-06 0",
                      script ? "LD(5, 1, 0, 10000000, 0, 0)" : "LD 5 1 0 0 10000000 0 0"}));
        EXPECT_FALSE(omitted.Any());
    }
}

TEST_F(WireExport, LinesWithoutBothPortsOrMarkersAreLeftOut)
{
    Linear& a = AddLine(0, 0, 0, 0, 0, 1, 3);
    WireExport::AddLoad(a, 1, LoadKind::PortMarker, 0, 0);
    Helix& h = AddHelix();
    AddLoad(h, 0, LoadKind::PortMarker, 0, 0);
    double x, y, z, dx, dy, dz;
    // The line's end must lie on the helix port, so its point is taken from the curve at the
    // centre of segment 0. The tangent is not used.
    h.PointTangentAt(h.SegmentCenter(0), x, y, z, dx, dy, dz);
    AddLine({0, 0, 0.5}, {3, 3, 3});         // end 2 on no port
    AddLine({0, 0, 0.5}, {x, y, z});         // end 2 on a curved wire: written
    AddLine({0, 0, 0.5}, {3, 3, 3}, false);  // not between ports: not a loss
    ExportOmissions omitted;
    const std::vector<std::string> deck = Deck(&omitted);
    // The one line with a port at both ends. Height 0.5 is the centre of segment 2 on wire 1, at
    // 2/4 of its length, and the helix port is segment 1 of wire 2.
    EXPECT_EQ(Starting(deck, "TL"), std::vector<std::string>{"TL 1 2 2 1 50 2 0.001 0.002 0 -0.5"});
    // Counts the line whose second end meets no port; the one not meant to join ports is absent
    // from the deck but not counted.
    EXPECT_EQ(omitted.lines, 1);
    EXPECT_EQ(ExportOmissionsText(omitted),
              QStringLiteral("1 transmission line(s) left out: an end lies on no port of a "
                             "wire."));
}

TEST_F(WireExport, FrequencyListCutIsReported)
{
    AppSettings.FrequencyMode = 1;
    // With two entries the second is lost, and the writer has to say so through the omissions.
    AppSettings.Frequencies = {7e6, 14e6};
    AppSettings.FrequencyCount = 2;
    ExportOmissions omitted;
    Deck(&omitted);
    EXPECT_TRUE(omitted.frequencyListCut);
    EXPECT_EQ(ExportOmissionsText(omitted), "The frequency list was cut to its first entry.");
}

// A comma between two digits: a number written with a decimal comma.
bool HasDecimalComma(const std::string& text)
{
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // Starts at 1 and stops before the last character so that both neighbours exist; a text
    // shorter than three characters gives false. The commas between script arguments do not match,
    // because a space follows them.
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == ',' && digit(text[i - 1]) && digit(text[i + 1]))
            return true;
    }
    return false;
}

TEST_F(WireExport, DecimalCommaSystemStillWritesPoints)
{
    // Makes the comma the decimal symbol, together with the program's own setting in the next
    // line; neither may reach the files.
    ScopedDecimalSymbol comma(QStringLiteral(","));
    AppSettings.CommaDecimal = 1;
    AddLine(0, 0, 0.25, 0, 0, 1.5, 11, 0.0015);
    AppSettings.FrequencyMode = 0;
    AppSettings.Frequencies = {14.2e6};
    for (const bool script : {false, true}) {
        // Called for the new content of `text`; the returned lines are not needed.
        script ? Script() : Deck();
        EXPECT_FALSE(HasDecimalComma(text)) << text;
        EXPECT_NE(text.find("14.2"), std::string::npos) << text;
        EXPECT_NE(text.find("0.0015"), std::string::npos) << text;
    }
    std::ostringstream dxf;
    ExportDxfFile(dxf, wires);
    // The line ends around the number make sure that it is a whole DXF value and not part of a
    // longer one.
    EXPECT_NE(dxf.str().find("\n0.25\n"), std::string::npos);
}

// ---- DXF ----

TEST_F(WireExport, DxfOfStraightWiresInModelOrder)
{
    AddLine(0, 0, 0, 0, 0, 1.2345678);
    AddLine(-1, 2e-7, 3, 4, 5, 6);
    std::ostringstream out;
    ExportDxfFile(out, wires);
    // Codes 10, 20, 30 hold the start point and 11, 21, 31 the end point. Numbers have six
    // significant digits: 1.2345678 becomes 1.23457 and 2e-7 becomes 2e-07.
    EXPECT_EQ(out.str(), "0\nSECTION\n2\nENTITIES\n"
                         "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n0\n21\n0\n31\n1.23457\n"
                         "0\nLINE\n8\n0\n10\n-1\n20\n2e-07\n30\n3\n11\n4\n21\n5\n31\n6\n"
                         "0\nENDSEC\n0\nEOF\n");
}

// A helix, an arc and a plate (a grid of straight wires) exported as DXF and
// read back: a line per curved segment from segment end to segment end (the
// first from the wire's start, the last to its end), a line per straight
// wire, within the six digits of the file.
TEST_F(WireExport, DxfOfCurvedWiresReadsBackAsTheirSegments)
{
    Helix& helix = AddHelix();
    auto arc = std::make_unique<ArcCurve>();
    arc->SetSectionAndMaterial(7, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    // A half circle of radius 0.3 in the xz plane, through its top at z = 0.3.
    arc->SetByThreePoints(-0.3, 0, 0, 0, 0, 0.3, 0.3, 0, 0, true);
    ArcCurve& arcRef = *arc;
    wires.Append(std::move(arc));
    // Three wires along x and three along y, crossing as a grid: 6 lines in the file.
    for (int i = 0; i < 3; ++i) {
        AddLine(2, i * 0.1, 0, 2.2, i * 0.1, 0, 3);
        AddLine(2 + i * 0.1, 0, 0, 2 + i * 0.1, 0.2, 0, 3);
    }
    std::ostringstream out;
    ExportDxfFile(out, wires);
    WireList back;
    std::istringstream in(out.str());
    std::uint8_t added = 0;
    ImportDxfFile(in, back, added);

    std::vector<std::pair<Wire::Point3, Wire::Point3>> expected;
    // The curved wires were appended first, so their segments must also come first in the expected
    // list; the comparison goes by position.
    for (const Wire* w : {static_cast<const Wire*>(&helix), static_cast<const Wire*>(&arcRef)}) {
        for (std::uint16_t s = 0; s < w->N; ++s) {
            Wire::Point3 a{}, b{};
            double d[3];
            // Segment s reaches half a step to each side of its centre at (s + 1) steps, so from s
            // + 0.5 to s + 1.5.
            w->PointTangentAt(w->T0 + (s + 0.5) * w->Step, a[0], a[1], a[2], d[0], d[1], d[2]);
            w->PointTangentAt(w->T0 + (s + 1.5) * w->Step, b[0], b[1], b[2], d[0], d[1], d[2]);
            // The first and last segments take in the remaining half step at the wire's ends, so
            // the chain covers the full curve.
            expected.push_back({s == 0 ? w->Start : a, s + 1 == w->N ? w->End : b});
        }
    }
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next)
        if (w->Kind == WireKind::Linear)
            expected.push_back({w->Start, w->End});
    // 20 helix segments, 7 arc segments and 6 grid wires make 33. A different count must stop the
    // test, because expected is indexed by k below.
    ASSERT_EQ(back.WireCount(), expected.size());
    std::size_t k = 0;
    for (const Wire* w = back.Head(); w != nullptr; w = w->Next, ++k) {
        for (int i = 0; i < 3; ++i) {
            // The largest coordinates are near 5, where six digits leave an error of up to 5e-6,
            // within the tolerance of 1e-5.
            EXPECT_NEAR(w->Start[i], expected[k].first[i], 1e-5) << "line " << k;
            EXPECT_NEAR(w->End[i], expected[k].second[i], 1e-5) << "line " << k;
        }
    }
}

// A 1 m wire exported and read back at 300 MHz in free space gets the
// reader's own count and radius, not the model's.
TEST_F(WireExport, DxfReadsBack)
{
    // 3 segments and a radius of 0.01, both unlike what the reader is expected to choose. A LINE
    // in the file holds end points but neither of these.
    AddLine(0, 0, 0, 0, 0, 1, 3, 0.01);
    std::ostringstream out;
    ExportDxfFile(out, wires);
    WireList back;
    std::istringstream in(out.str());
    std::uint8_t added = 0;
    ImportDxfFile(in, back, added);
    // Stops the test if nothing was read, since the head is dereferenced below.
    ASSERT_NE(back.Head(), nullptr);
    EXPECT_EQ(back.Head()->N, 11);
    EXPECT_DOUBLE_EQ(back.Head()->EquivalentRadius, 0.005);
    EXPECT_DOUBLE_EQ(back.Head()->End[2], 1.0);
    EXPECT_EQ(back.Head()->Next, nullptr);
}

TEST(ExportCounts, QuotientsNearWholeNumbers)
{
    // 180 / 3 + 1 = 61, with both angles in radians.
    EXPECT_EQ(LinearCount(0, 3 * kDeg, 180 * kDeg), 61);
    EXPECT_EQ(LinearCount(10e6, 1e6, 20e6), 11);
    // The step does not fit: 10 / 3 gives 3 whole steps, so 10, 13, 16 and 19 MHz.
    EXPECT_EQ(LinearCount(10e6, 3e6, 20e6), 4);
    // A step of zero, or one leading away from the stop value, yields the start value alone.
    EXPECT_EQ(LinearCount(10e6, 0, 20e6), 1);
    EXPECT_EQ(LinearCount(10e6, -1e6, 20e6), 1);
    EXPECT_EQ(MultiplicativeCount(1e6, 10, 1000e6), 4);
    EXPECT_EQ(MultiplicativeCount(1e6, 2, 16e6), 5);
    // 1, 2, 4 and 8 MHz; the next, 16, lies past the stop of 15, whereas the line above just
    // reaches it.
    EXPECT_EQ(MultiplicativeCount(1e6, 2, 15e6), 4);
    // A factor below 1 moves away from the stop frequency, so the start alone counts.
    EXPECT_EQ(MultiplicativeCount(1e6, 0.5, 16e6), 1);
}

}  // namespace
