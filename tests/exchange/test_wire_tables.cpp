// The DXF LINE reader and the two straight-wire tables (MM and EZ), read
// from small hand-written files.
#include "exchange_test_support.h"

#include "exchange/WireTables.h"
#include "support/TestNames.h"

#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

// The wire a table line should turn into: metres after the unit factors are applied, and a radius
// even where the file gives a diameter.
struct ExpectedWire {
    std::array<double, 3> start;
    std::array<double, 3> end;
    double radius;
    int segments;
};

// One table-reader case, shared by the DXF, MM and EZ suites. The cases fill it by position, so a
// member added or moved in the middle shifts the values of the cases below.
struct TableCase {
    const char* name;
    std::string text;
    std::vector<ExpectedWire> wires;
    QStringList messages;  // box texts, in order
    // File lengths are divided by this, not multiplied: with 1000, a coordinate of 1 in the file
    // becomes 0.001 m. The DXF test leaves it unused, as that reader takes no factors.
    double lengthFactor = 1.0;
    // Divides radii, diameters and coating thicknesses, separately from the lengths. An AWG gauge
    // is not scaled by it.
    double radiusFactor = 1.0;
};

// Names each test after its case instead of its index. GoogleTest wants letters, digits and
// underscores there, so the name goes through the shared helper.
std::string CaseName(const ::testing::TestParamInfo<TableCase>& info)
{
    return testsupport::TestNamePart(info.param.name);
}

// Base of the reader suites. The case parameter is added in derived classes, so that the single
// TEST_F tests can use this fixture without one.
class TableReaders : public ExchangeTest {
protected:
    // Compares the boxes shown, the wires now in the model and the reader's added flag with the
    // case. It expects a model that was empty before the import, because it looks at all wires and
    // not just new ones.
    void Check(const TableCase& c, std::uint8_t added)
    {
        // Compared before the count is asserted, so a failing case still shows which boxes
        // appeared.
        EXPECT_EQ(dialogs.Texts(), c.messages);
        const std::vector<Wire*> got = Wires();
        // Must stop here on a mismatch, since the loop below indexes the expected wires by the
        // position of the ones read.
        ASSERT_EQ(got.size(), c.wires.size());
        // A flag and not a count: a file that yields two or three wires still gives 1.
        EXPECT_EQ(added, c.wires.empty() ? 0 : 1);
        for (std::size_t i = 0; i < got.size(); ++i) {
            const ExpectedWire& e = c.wires[i];
            for (int k = 0; k < 3; ++k) {
                // Unit division can leave rounding errors, so the comparison has an absolute
                // tolerance. It is small enough to tell apart the smallest radius used here, 1e-6.
                EXPECT_NEAR(got[i]->Start[k], e.start[k], 1e-12) << i;
                EXPECT_NEAR(got[i]->End[k], e.end[k], 1e-12) << i;
            }
            EXPECT_NEAR(got[i]->EquivalentRadius, e.radius, 1e-12) << i;
            EXPECT_EQ(got[i]->N, e.segments) << i;
            EXPECT_EQ(got[i]->Kind, WireKind::Linear);
        }
    }
};

// ---- DXF ----

const char* const kDxfBox =
    "Error in DXF file.\nIf numbers with a decimal point were refused, check the option 'The comma "
    "is set as the decimal symbol' in Tools > Preferences > Options: it must be on when this "
    "system uses a comma as the decimal symbol.";

std::string DxfLine(const char* coordinates, const char* layer = "0", const char* eol = "\n")
{
    // Starting from a std::string makes the rest string concatenation; two char pointers cannot be
    // added.
    std::string out = std::string("0") + eol + "LINE" + eol + "8" + eol + layer + eol;
    std::string c = coordinates;
    // "10|x|20|y|..." -> one item per line
    std::string item;
    for (const char ch : c) {
        if (ch == '|') {
            out += item + eol;
            item.clear();
        } else {
            item += ch;
        }
    }
    // The last item has no bar after it, so the loop leaves it in the buffer and it is written
    // here.
    out += item + eol;
    return out;
}

// Wraps entities in an ENTITIES section and the end-of-file marker. The entities must already end
// with a line end, because the next group code is appended directly after them, and they should
// use the same line end as the wrapper.
std::string DxfFile(const std::string& entities, const char* eol = "\n")
{
    return std::string("0") + eol + "SECTION" + eol + "2" + eol + "ENTITIES" + eol + entities +
           "0" + eol + "ENDSEC" + eol + "0" + eol + "EOF" + eol;
}

class DxfImport : public TableReaders, public ::testing::WithParamInterface<TableCase> {};

// The expected radius is the length divided by 200, as no radius is given in these files: the
// 3-4-5 line gets 0.025 and 51 segments. Equal ends get their own box, while other bad entities
// share one box however many there are, and good entities around them are still read.
TEST_P(DxfImport, ReadsLineEntities)
{
    const TableCase& c = GetParam();
    std::istringstream in(c.text);
    // A value the reader would not produce, so the check also shows that it sets the flag when
    // nothing was read.
    std::uint8_t added = 7;
    ImportDxfFile(in, wires, added);
    Check(c, added);
}

// 1 m at 300 MHz: ten segments per wavelength of 0.9993 m give 11.
INSTANTIATE_TEST_SUITE_P(
    Cases, DxfImport,
    ::testing::Values(
        TableCase{"ExportLayout",
                  DxfFile(DxfLine("10|0|20|0|30|0|11|0|21|0|31|1")),
                  {{{0, 0, 0}, {0, 0, 1}, 0.005, 11}},
                  {}},
        TableCase{"CrLfAndLayerLines",
                  DxfFile(DxfLine("10|1|20|2|30|3|11|1|21|2|31|5", "LINES", "\r\n"), "\r\n"),
                  {{{1, 2, 3}, {1, 2, 5}, 0.01, 21}},
                  {}},
        TableCase{"ExtraGroupsAndBlanks",
                  DxfFile(DxfLine("5|2A|62|  7|10| 0.5 |20|0|30|0|39|1.0|11|0 .5|21|2|31|0")),
                  {{{0.5, 0, 0}, {0.5, 2, 0}, 0.01, 21}},
                  {}},
        TableCase{"MissingZReadsZero",
                  DxfFile(DxfLine("10|0|20|0|11|3|21|4")),
                  {{{0, 0, 0}, {3, 4, 0}, 0.025, 51}},
                  {}},
        TableCase{"OtherEntitiesPassedOver",
                  DxfFile("0\nCIRCLE\n8\n0\n10\n1\n20\n1\n40\n2\n" +
                          DxfLine("10|0|20|0|30|0|11|1|21|0|31|0")),
                  {{{0, 0, 0}, {1, 0, 0}, 0.005, 11}},
                  {}},
        TableCase{"EqualEndsBoxAtOnce",
                  DxfFile(DxfLine("10|1|20|1|30|1|11|1|21|1|31|1") +
                          DxfLine("10|0|20|0|30|0|11|0|21|0|31|1")),
                  {{{0, 0, 0}, {0, 0, 1}, 0.005, 11}},
                  {"Start Point equal to End Point."}},
        TableCase{"BadEntitiesOneBox",
                  DxfFile(DxfLine("10|0,5|20|0|30|0|11|1|21|0|31|0") +
                          DxfLine("10|0|20|0|30|0|11|0|21|0|31|2") +
                          DxfLine("10|0|20|0|30|0|31|1")),
                  {{{0, 0, 0}, {0, 0, 2}, 0.01, 21}},
                  {kDxfBox}},
        TableCase{"EmptyFile", "", {}, {}},
        TableCase{"EndsTooFarApartForAFiniteWire",
                  DxfFile(DxfLine("10|1e308|20|0|30|0|11|-1e308|21|0|31|0") +
                          DxfLine("10|0|20|0|30|0|11|0|21|0|31|1")),
                  {{{0, 0, 0}, {0, 0, 1}, 0.005, 11}},
                  {kDxfBox}},
        TableCase{"CutShortEntityKept",
                  "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n0\n21\n1",
                  {{{0, 0, 0}, {0, 1, 0}, 0.005, 11}},
                  {}}),
    CaseName);

// At this wave number a 1 m line would need about 1.59 million segments, far above 65535. The
// entity is dropped and reported with the same box as an unreadable one.
TEST_F(TableReaders, DxfCountsPastSixteenBitsAreBadEntities)
{
    AppSettings.MaxWaveNumber = 1e6;  // 5 x 1 x 1e6 / pi segments for 1 m
    std::istringstream in(DxfFile(DxfLine("10|0|20|0|30|0|11|0|21|0|31|1")));
    std::uint8_t added = 0;
    ImportDxfFile(in, wires, added);
    EXPECT_EQ(wires.Head(), nullptr);
    EXPECT_EQ(dialogs.Texts(), QStringList{kDxfBox});
}

TEST_F(TableReaders, DxfAutomaticCountIsAtLeastOne)
{
    // A wave number of zero makes the computed count 0 for any length, which would leave a wire
    // without segments; the reader has to raise it to 1.
    AppSettings.MaxWaveNumber = 0.0;
    std::istringstream in(DxfFile(DxfLine("10|0|20|0|30|0|11|0|21|0|31|1")));
    std::uint8_t added = 0;
    ImportDxfFile(in, wires, added);
    // Stops the test before the null head would be dereferenced below.
    ASSERT_NE(wires.Head(), nullptr);
    EXPECT_EQ(wires.Head()->N, 1);
}

// With the comma as the system symbol and the preference on, numbers written with a point are
// still read as decimals.
TEST_F(TableReaders, DxfDecimalCommaPreferenceReadsPoints)
{
    ScopedDecimalSymbol comma(QStringLiteral(","));
    AppSettings.CommaDecimal = 1;
    std::istringstream in(DxfFile(DxfLine("10|0|20|0|30|0.25|11|0|21|0|31|1.25")));
    std::uint8_t added = 0;
    ImportDxfFile(in, wires, added);
    ASSERT_NE(wires.Head(), nullptr);
    // Both values are exact in binary, so no tolerance for conversion is needed.
    EXPECT_DOUBLE_EQ(wires.Head()->Start[2], 0.25);
    EXPECT_DOUBLE_EQ(wires.Head()->End[2], 1.25);
}

// ---- MM table ----

class MmImport : public TableReaders, public ::testing::WithParamInterface<TableCase> {};

// A line holds start x, y, z, end x, y, z, radius and segment count. The cases pass both unit
// factors; with 1000 for each, an end at 1 and a radius of 0.001 become 0.001 m and 1e-6 m.
TEST_P(MmImport, ReadsDelimitedLines)
{
    const TableCase& c = GetParam();
    std::istringstream in(c.text);
    std::uint8_t added = 7;
    ImportTextWires(in, wires, c.lengthFactor, c.radiusFactor, added);
    Check(c, added);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MmImport,
    ::testing::Values(
        TableCase{"CommaAndTab",
                  "0,\t0,\t0,\t0,\t0,\t1,\t0.001,\t21\r\n",
                  {{{0, 0, 0}, {0, 0, 1}, 0.001, 21}},
                  {}},
        TableCase{"BlanksOnly",
                  "0 0 0 1.5 2.5 3.5 0.001 21\r\n",
                  {{{0, 0, 0}, {1.5, 2.5, 3.5}, 0.001, 21}},
                  {}},
        TableCase{"CommasOnlyAndSplitCount",
                  "10,20,30,-1,-2,-3,0.002,2 1\r\n",
                  {{{10, 20, 30}, {-1, -2, -3}, 0.002, 21}},
                  {}},
        TableCase{"MillimetreUnits",
                  "0, 0, 0, 0, 0, 1, 0.001, 21\r\n",
                  {{{0, 0, 0}, {0, 0, 0.001}, 1e-6, 21}},
                  {},
                  1000.0,
                  1000.0},
        TableCase{"CountCutTowardZero",
                  "0 0 0 0 0 1 0.001 10.9\r\n",
                  {{{0, 0, 0}, {0, 0, 1}, 0.001, 10}},
                  {}},
        TableCase{
            "AutomaticCount", "0 0 0 0 0 1 0.001 -1\r\n", {{{0, 0, 0}, {0, 0, 1}, 0.001, 11}}, {}},
        TableCase{
            "CountBelowOne", "0 0 0 0 0 1 0.001 0.5\r\n", {}, {"Error in text file at line no. 1"}},
        TableCase{"CountPastSixteenBits",
                  "0 0 0 0 0 1 0.001 70000\r\n",
                  {},
                  {"Error in text file at line no. 1"}},
        TableCase{"EqualEndsBeforeRadius",
                  "1 1 1 1 1 1 0 5\r\n",
                  {},
                  {"Start Point equal to End Point at line no. 1"}},
        TableCase{"ZeroRadius", "0 0 0 0 0 1 0 5\r\n", {}, {"Invalid wire radius at line no. 1"}},
        TableCase{"LineFeedsOnly", "0 0 0 0 0 1 0.001 5\n0 0 0 0 0 2 0.001 5\n", {}, {}},
        TableCase{
            "TabsOnly", "0\t0\t0\t0\t0\t1\t0.001\t5\r\n", {}, {"Error in text file at line no. 1"}},
        TableCase{"TabBeforeLineEnd",
                  "0 0 0 0 0 1 0.001 5\t\r\n",
                  {},
                  {"Error in text file at line no. 1"}},
        TableCase{"BadLinesReportedGoodLinesRead",
                  "Title\r\n\r\n0 0 0 0 0 1 0.001 5\r\n0 0 0 0 0 1 0.001\r\n0 0 0 0 1 0 "
                  "0.001 7\r\nno line end",
                  {{{0, 0, 0}, {0, 0, 1}, 0.001, 5}, {{0, 0, 0}, {0, 1, 0}, 0.001, 7}},
                  {"Error in text file at line no. 1", "Error in text file at line no. 2",
                   "Error in text file at line no. 4"}},
        // Ends so far apart that the wire's direction overflows: no wire file
        // could hold it, so the line is bad and the next one is read.
        TableCase{"EndsTooFarApartForAFiniteWire",
                  "1e308 0 0 -1e308 0 0 0.001 1\r\n0 0 0 0 0 1 0.001 5\r\n",
                  {{{0, 0, 0}, {0, 0, 1}, 0.001, 5}},
                  {"Wire coordinates or length not finite at line no. 1"}},
        TableCase{"EndsOverflowInTheLengthUnit",
                  "0 0 0 0 0 1e-3 0.001 5\r\n0 0 0 0 1e308 1e308 0.001 3\r\n",
                  {{{0, 0, 0}, {0, 0, 1}, 0.001, 5}},
                  {"Wire coordinates or length not finite at line no. 2"},
                  1e-3,
                  1.0}),
    CaseName);

// A count of 0 asks for the automatic one, which must pass the same 16-bit limit as a written
// count. Here it comes to about 1.59 million, so the line is refused as an ordinary text error.
TEST_F(TableReaders, MmAutomaticCountPastSixteenBitsIsBad)
{
    AppSettings.MaxWaveNumber = 1e6;
    std::istringstream in("0 0 0 0 0 1 0.001 0\r\n");
    std::uint8_t added = 0;
    ImportTextWires(in, wires, 1.0, 1.0, added);
    EXPECT_EQ(wires.Head(), nullptr);
    EXPECT_EQ(dialogs.Texts(), QStringList{"Error in text file at line no. 1"});
}

// Here the comma is the system symbol and the test does not turn on the decimal preference, so
// 0.001 is no number and the whole line is refused.
TEST_F(TableReaders, MmNumbersFollowTheSystemSymbol)
{
    ScopedDecimalSymbol comma(QStringLiteral(","));
    std::istringstream in("0 0 0 0 0 1 0.001 5\r\n");
    std::uint8_t added = 0;
    ImportTextWires(in, wires, 1.0, 1.0, added);
    EXPECT_EQ(wires.Head(), nullptr);
    EXPECT_EQ(dialogs.Texts(), QStringList{"Error in text file at line no. 1"});
}

// ---- EZ table ----

// One 106-byte record: fields placed at their columns, blanks elsewhere,
// CR LF at the end.
std::string EzRecord(const std::array<const char*, 10>& fields)
{
    // Zero-based columns of start x, y, z, end x, y, z, diameter, segment count, coating
    // permittivity and coating thickness.
    static constexpr std::array<std::size_t, 10> kOffsets{13, 21, 29, 46, 54, 62, 70, 82, 89, 96};
    // Widths matching the offsets. The last field, 96 + 8, ends exactly at column 104, where the
    // CR LF begins.
    static constexpr std::array<std::size_t, 10> kWidths{7, 7, 7, 7, 7, 7, 9, 4, 6, 8};
    // 104 columns plus the two line-end bytes make the 106-byte record.
    std::string r(104, ' ');
    r.replace(0, 5, "W  1 ");
    for (std::size_t i = 0; i < fields.size(); ++i) {
        std::string f = fields[i];
        // Pads or cuts the value to its column width, so the replacement below keeps the record
        // length and later fields stay in place. A value that is too long loses its tail without
        // notice.
        f.resize(kWidths[i], ' ');
        r.replace(kOffsets[i], kWidths[i], f);
    }
    return r + "\r\n";
}

// Diameter of AWG 14 wire in metres: the exponential gives about 1.628 in millimetres. The cases
// halve it, because the model stores a radius.
const double kAwg14 = 0.001 * std::exp(2.11039049398326 - 0.11594329684741 * 14);

class EzImport : public TableReaders, public ::testing::WithParamInterface<TableCase> {};

// Column 7 holds a diameter or a gauge. A diameter of 2 with a radius factor of 1000 gives a
// radius of 0.001 m, while a gauge written as #14 gives the same radius whatever the factor.
TEST_P(EzImport, ReadsFixedColumns)
{
    const TableCase& c = GetParam();
    std::istringstream in(c.text);
    std::uint8_t added = 7;
    ImportDataWires(in, wires, c.lengthFactor, c.radiusFactor, added);
    Check(c, added);
}

// A record cut short at the end of the file, here 50 bytes, is ignored without a box, but a
// full-length header record is reported as a bad line and reading goes on. A count of 0 gives the
// automatic 11 for 1 m, and 12.5 is cut to 12. Equal ends are reported before a zero diameter.
INSTANTIATE_TEST_SUITE_P(
    Cases, EzImport,
    ::testing::Values(
        TableCase{"GaugeInMetres",
                  EzRecord({"0", "0", "0", "0", "0", "1", "      #14", "5", "1", "0"}),
                  {{{0, 0, 0}, {0, 0, 1}, kAwg14 / 2, 5}},
                  {}},
        TableCase{"GaugeIgnoresTheUnit",
                  EzRecord({"0", "0", "0", "0", "0", "1000", "      #14", "5", "1", "0"}),
                  {{{0, 0, 0}, {0, 0, 1}, kAwg14 / 2, 5}},
                  {},
                  1000.0,
                  1000.0},
        TableCase{"DiameterInMillimetres",
                  EzRecord({"0", "0", "0", "0", "0", "1", "2", "12.5", "1", "0"}),
                  {{{0, 0, 0}, {0, 0, 1}, 0.001, 12}},
                  {},
                  1.0,
                  1000.0},
        TableCase{"PartialRecordIgnored",
                  EzRecord({"0", "0", "0", "1", "0", "0", "0.002", "3", "1", "0"}) +
                      EzRecord({"0", "0", "0", "0", "1", "0", "0.002", "0", "1", "0"}) +
                      EzRecord({"0", "0", "0", "0", "0", "1", "0.002", "4", "1", "0"}) +
                      std::string(50, '9'),
                  {{{0, 0, 0}, {1, 0, 0}, 0.001, 3},
                   {{0, 0, 0}, {0, 1, 0}, 0.001, 11},
                   {{0, 0, 0}, {0, 0, 1}, 0.001, 4}},
                  {}},
        TableCase{"NegativeCoating",
                  EzRecord({"0", "0", "0", "0", "0", "1", "0.002", "3", "3", "-0.001"}),
                  {},
                  {"Invalid coating thickness at line no. 1"}},
        TableCase{"ZeroDiameter",
                  EzRecord({"0", "0", "0", "0", "0", "1", "0", "3", "1", "0"}),
                  {},
                  {"Invalid wire diameter at line no. 1"}},
        TableCase{"EqualEndsFirst",
                  EzRecord({"1", "1", "1", "1", "1", "1", "0", "3", "1", "0"}),
                  {},
                  {"Start Point equal to End Point at line no. 1"}},
        TableCase{"HeaderRecordThenWire",
                  std::string(104, 'H') + "\r\n" +
                      EzRecord({"0", "0", "0", "0", "0", "1", "0.002", "3", "1", "0"}),
                  {{{0, 0, 0}, {0, 0, 1}, 0.001, 3}},
                  {"Error in text file at line no. 1"}},
        TableCase{"CountPastSixteenBits",
                  EzRecord({"0", "0", "0", "0", "0", "1", "0.002", "1E10", "1", "0"}),
                  {},
                  {"Error in text file at line no. 1"}},
        TableCase{"EndsTooFarApartForAFiniteWire",
                  EzRecord({"1e308", "0", "0", "-1e308", "0", "0", "0.002", "1", "1", "0"}) +
                      EzRecord({"0", "0", "0", "0", "0", "1", "0.002", "3", "1", "0"}),
                  {{{0, 0, 0}, {0, 0, 1}, 0.001, 3}},
                  {"Wire coordinates or length not finite at line no. 1"}},
        TableCase{"EmptyFile", "", {}, {}}),
    CaseName);

// The files of a wire that no wire file could hold: the line is refused with
// its message and the model already there stays exactly as it was.
struct NotFiniteFile {
    // Name of the file in the tables folder of the test data, also used to name the test.
    const char* name;
    // A plain function pointer is enough, since the lambdas below capture nothing.
    void (*read)(std::istream&, WireList&, std::uint8_t&);
};

class NotFiniteTableFiles : public TableReaders,
                            public ::testing::WithParamInterface<NotFiniteFile> {};

TEST_P(NotFiniteTableFiles, LineIsRefusedAndTheModelStays)
{
    // The two wires meet at (0, 0, 1), which gives the model one connection, and their 5 and 7
    // segments give the total of 12 checked below.
    AddLine(0, 0, 0, 0, 0, 1, 5);
    AddLine(0, 0, 1, 0, 0, 2, 7);
    // Set by hand to a value exact in float, so a refused line that still touched the view extent
    // would show up.
    AppSettings.ViewExtent = 2.0f;
    // Opened as binary so the CR LF line ends reach the readers unchanged; both formats depend on
    // them.
    std::ifstream in(std::string(VELMOR_TEST_DATA_DIR) + "/tables/" + GetParam().name,
                     std::ios::binary);
    // A stream that failed to open would look like an empty file and fail later for a misleading
    // reason.
    ASSERT_TRUE(in.is_open());
    std::uint8_t added = 7;
    GetParam().read(in, wires, added);
    EXPECT_EQ(dialogs.Texts(),
              QStringList{QStringLiteral("Wire coordinates or length not finite at line no. 1")});
    // Zero although the model holds wires: the flag speaks of this import, not of the model.
    EXPECT_EQ(added, 0);
    EXPECT_EQ(wires.WireCount(), 2u);
    EXPECT_EQ(wires.Total(), 12);
    EXPECT_EQ(connections.Count(), 1);
    EXPECT_EQ(AppSettings.ViewExtent, 2.0f);
}

// Both readers are wrapped with factors of 1, which gives them one common signature and leaves the
// file values unscaled.
INSTANTIATE_TEST_SUITE_P(
    Files, NotFiniteTableFiles,
    ::testing::Values(NotFiniteFile{"mm_not_finite.txt",
                                    [](std::istream& in, WireList& w, std::uint8_t& added) {
                                        ImportTextWires(in, w, 1.0, 1.0, added);
                                    }},
                      NotFiniteFile{"ez_not_finite.txt",
                                    [](std::istream& in, WireList& w, std::uint8_t& added) {
                                        ImportDataWires(in, w, 1.0, 1.0, added);
                                    }}),
    [](const auto& info) { return testsupport::TestNamePart(info.param.name); });

// The thickness is divided by the radius factor, not the length factor: 0.5 / 1000 gives 0.0005 m.
// The permittivity has no unit and stays 3.5.
TEST_F(TableReaders, EzCoatingIsStoredScaled)
{
    std::istringstream in(EzRecord({"0", "0", "0", "0", "0", "1", "2", "5", "3.5", "0.5"}));
    std::uint8_t added = 0;
    ImportDataWires(in, wires, 1.0, 1000.0, added);
    ASSERT_NE(wires.Head(), nullptr);
    EXPECT_DOUBLE_EQ(wires.Head()->CoatingPermittivity, 3.5);
    EXPECT_DOUBLE_EQ(wires.Head()->CoatingThickness, 0.0005);
}

// Wires read from a table join the ends of the wires before them, those of
// the model and those read earlier from the same file, in file order.
TEST_F(TableReaders, TableWiresJoinEarlierEnds)
{
    struct JoinCase {
        const char* name;
        std::string text;
        // Holds the DXF reader itself as well as the lambdas that fix the unit factors for the
        // other two.
        std::function<void(std::istream&, WireList&, std::uint8_t&)> import;
    };
    const auto mm = [](std::istream& in, WireList& w, std::uint8_t& added) {
        ImportTextWires(in, w, 1.0, 1.0, added);
    };
    const auto ez = [](std::istream& in, WireList& w, std::uint8_t& added) {
        ImportDataWires(in, w, 1.0, 1.0, added);
    };
    // The same geometry in three formats: a wire from (0, 0, 1) to (0, 1, 1), then one from there
    // to (0, 2, 1). The first starts where the model's own wire ends, the second where the first
    // ends.
    const JoinCase cases[] = {
        {"DXF",
         DxfFile(DxfLine("10|0|20|0|30|1|11|0|21|1|31|1") +
                 DxfLine("10|0|20|1|30|1|11|0|21|2|31|1")),
         ImportDxfFile},
        {"MM", "0 0 1 0 1 1 0.001 5\r\n0 1 1 0 2 1 0.001 5\r\n", mm},
        {"EZ",
         EzRecord({"0", "0", "1", "0", "1", "1", "0.002", "5", "1", "0"}) +
             EzRecord({"0", "1", "1", "0", "2", "1", "0.002", "5", "1", "0"}),
         ez},
    };
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each reader starts from an emptied model, so the counts of three wires and two
        // connections hold for every pass.
        wires.Clear();
        connections.Clear();
        AddLine(0, 0, 0, 0, 0, 1);
        std::istringstream in(c.text);
        std::uint8_t added = 0;
        c.import(in, wires, added);
        EXPECT_TRUE(dialogs.Texts().isEmpty());
        const std::vector<Wire*> w = Wires();
        ASSERT_EQ(w.size(), 3u);
        // Asserted, because the lines below follow the list to its second entry.
        ASSERT_EQ(connections.Count(), 2);
        const Connection* first = connections.Head();
        // In each connection side A is the later wire and side B the earlier one it joins, and the
        // connections are listed in file order.
        EXPECT_EQ(first->WireA, w[1]);
        EXPECT_EQ(first->WireB, w[0]);
        EXPECT_EQ(first->Next->WireA, w[2]);
        EXPECT_EQ(first->Next->WireB, w[1]);
        // End 0 is a wire's start and 1 its end: the second file wire's start meets the first
        // one's end at (0, 1, 1).
        EXPECT_EQ(first->Next->EndA, 0);
        EXPECT_EQ(first->Next->EndB, 1);
    }
}

}  // namespace
