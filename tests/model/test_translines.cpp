// Transmission lines: the 144-byte record, the list, transforms, drawing, and
// the cable presets.
#include "model/CableTypes.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/test_wire_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <sstream>
#include <stdexcept>

using namespace wiretest;

namespace {

// Both port flags default to 1, which makes a line active; a 0 in either flag makes it inactive.
// The other arguments stay fixed, so tests that need to tell lines apart do so by their end
// points.
std::unique_ptr<TransLine> MakeLine(const TransLine::Point3& a, const TransLine::Point3& b,
                                    std::uint8_t onPort1 = 1, std::uint8_t onPort2 = 1)
{
    auto l = std::make_unique<TransLine>();
    l->Set(a, b, onPort1, onPort2, 69, 50.0, 0.85, 12.5, 0.000866306, 4.09465e-06, 6.13517e-12, 0.0,
           {0.01, -0.02}, {0.003, 0.004});
    return l;
}

// The text is the record exactly as WriteRecord lays it out, so comparing two such strings
// compares the stored fields bit for bit. Next is not among them.
std::string LineBytes(const TransLine& l)
{
    std::ostringstream out;
    platform::BinaryWriter w(out);
    l.WriteRecord(w);
    return out.str();
}

// Copies the bytes instead of casting the pointer, because fields such as the double at offset 52
// are not aligned. T must be trivially copyable, and the caller must keep offset plus sizeof(T)
// within the string, as nothing here checks it.
template <typename T>
T At(const std::string& bytes, std::size_t offset)
{
    T v;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

}  // namespace

// ---------------------------------------------------------------------------
// Record
// ---------------------------------------------------------------------------

TEST(TransLineRecord, WritesTheFieldsAtTheirOffsetsAndReadsThemBack)
{
    // The flags differ, 1 and 0, and so do the six coordinates, so two swapped fields cannot pass
    // unnoticed.
    auto line = MakeLine({1.5, -2.0, 3.25}, {-4.0, 5.5, 0.125}, 1, 0);
    line->Color = 0x00123456;
    const std::string bytes = LineBytes(*line);
    // This has to be an ASSERT: the At calls below would read past the end of a shorter string.
    ASSERT_EQ(bytes.size(), TransLine::kRecordSize);

    // Each end is three doubles, so End1 fills bytes 0 to 23 and End2 bytes 24 to 47.
    EXPECT_EQ(At<double>(bytes, 0), 1.5);
    EXPECT_EQ(At<double>(bytes, 16), 3.25);
    EXPECT_EQ(At<double>(bytes, 24), -4.0);
    EXPECT_EQ(At<double>(bytes, 40), 0.125);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[48]), 1);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[49]), 0);
    // The cable type takes two bytes, low byte first: 69 is stored as 69, 0.
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[50]), 69);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[51]), 0);
    // No padding follows the small fields: 48 + 1 + 1 + 2 = 52. Letting the compiler align this
    // double would move it to 56 and break the format.
    EXPECT_EQ(At<double>(bytes, 52), 50.0);
    EXPECT_EQ(At<double>(bytes, 60), 0.85);
    EXPECT_EQ(At<double>(bytes, 68), 12.5);
    EXPECT_EQ(At<double>(bytes, 76), 0.000866306);
    // The fourth loss coefficient lies at 76 + 3 * 8 = 100, and Y1 follows at 108 with its real
    // part first.
    EXPECT_EQ(At<double>(bytes, 100), 0.0);
    EXPECT_EQ(At<double>(bytes, 108), 0.01);
    EXPECT_EQ(At<double>(bytes, 116), -0.02);
    EXPECT_EQ(At<double>(bytes, 132), 0.004);
    // The colour is the last field, and its four bytes end the record at 140 + 4 = 144.
    EXPECT_EQ(At<std::int32_t>(bytes, 140), 0x00123456);

    std::istringstream in(bytes);
    platform::BinaryReader r(in);
    TransLine back;
    back.ReadRecord(r, 85);
    // The reader must consume the whole record, or whatever follows it in a stream would be read
    // from the wrong place.
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(back.End1, line->End1);
    EXPECT_EQ(back.End2, line->End2);
    EXPECT_EQ(back.End1OnPort, 1);
    EXPECT_EQ(back.End2OnPort, 0);
    EXPECT_EQ(back.CableType, 69);
    EXPECT_EQ(back.Z0, 50.0);
    EXPECT_EQ(back.VelocityFactor, 0.85);
    EXPECT_EQ(back.Length, 12.5);
    EXPECT_EQ(back.Loss, line->Loss);
    EXPECT_EQ(back.Y1, line->Y1);
    EXPECT_EQ(back.Y2, line->Y2);
    EXPECT_EQ(back.Color, 0x00123456u);
    // The link is not part of the record, so a line that was just read belongs to no list until it
    // is appended.
    EXPECT_EQ(back.Next, nullptr);
    EXPECT_EQ(LineBytes(back), bytes);
}

// For these versions ReadRecord must return without touching the stream or the line. 84 is the
// last version without the record, and 85 is used elsewhere here as one that has it.
TEST(TransLineRecord, FilesBeforeVersion85ReadNoRecord)
{
    const std::string bytes = LineBytes(*MakeLine({1, 2, 3}, {4, 5, 6}));
    for (std::uint16_t version : {std::uint16_t{27}, std::uint16_t{84}}) {
        std::istringstream in(bytes);
        platform::BinaryReader r(in);
        TransLine l;
        l.ReadRecord(r, version);
        // A complete record is on offer, so a position of 0 shows that the version stopped the
        // read and not a lack of data.
        EXPECT_EQ(in.tellg(), 0) << version;
        EXPECT_EQ(l.End1, (TransLine::Point3{0, 0, 0}));
        EXPECT_EQ(l.Z0, 0.0);
    }
}

TEST(TransLineRecord, AShortRecordThrowsAndLeavesTheLineAsItWas)
{
    // With 143 of 144 bytes the cut falls inside the colour, the last field. Everything before it
    // could be read, so code that assigned fields as it went would already have overwritten the
    // line when the error came.
    const std::string bytes = LineBytes(*MakeLine({1, 2, 3}, {4, 5, 6})).substr(0, 143);
    std::istringstream in(bytes);
    platform::BinaryReader r(in);
    // The ends and the port flags differ from those in the record, so a partial assignment would
    // show in the byte comparison.
    auto l = MakeLine({7, 8, 9}, {10, 11, 12}, 0, 1);
    const std::string before = LineBytes(*l);
    EXPECT_THROW(l->ReadRecord(r, 85), platform::BinaryReadError);
    EXPECT_EQ(LineBytes(*l), before);
}

TEST(TransLine, SetStoresTheValuesAndTheOrangeColour)
{
    TransLine l;
    // The impedance is negative on purpose: Set must keep the sign and not store the magnitude.
    l.Set({1, 2, 3}, {4, 5, 6}, 1, 1, 2, -75.0, 0.66, 3.0, 0.0, 1e-6, 5e-12, 0.0, {1, 2}, {3, 4});
    // Red is in the low byte: 0x00A5FF is red FF, green A5, blue 00.
    EXPECT_EQ(l.Color, 0x00A5FFu);
    EXPECT_EQ(l.CableType, 2);
    EXPECT_EQ(l.Z0, -75.0);
    EXPECT_EQ(l.Loss, (std::array<double, 4>{0.0, 1e-6, 5e-12, 0.0}));
    EXPECT_EQ(l.Y2, complexd(3, 4));
    EXPECT_TRUE(l.IsActive());
}

// ---------------------------------------------------------------------------
// List
// ---------------------------------------------------------------------------

TEST(TransLineList, CountsAllLinesAndTheActiveOnes)
{
    TransLineList list;
    list.Append(MakeLine({0, 0, 0}, {1, 0, 0}, 1, 1));
    list.Append(MakeLine({0, 0, 0}, {2, 0, 0}, 1, 0));
    list.Append(MakeLine({0, 0, 0}, {3, 0, 0}, 0, 1));
    list.Append(MakeLine({0, 0, 0}, {4, 0, 0}, 1, 1));
    // Appending null adds nothing, so the count stays at 4.
    list.Append(nullptr);
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.ActiveCount, 2);
    std::vector<double> order;
    for (TransLine* l = list.Head(); l != nullptr; l = l->Next)
        order.push_back(l->End2[0]);
    EXPECT_EQ(order, (std::vector<double>{1, 2, 3, 4}));
}

// DeleteCurrentLine takes its target from the global CurrentTransLine, which can point anywhere,
// so it has to find that line in its own chain before it unlinks and frees it.
TEST(TransLineList, DeleteCurrentLineUnlinksOnlyALineOfTheList)
{
    TransLineList list;
    // These two values are set only to show at the end that Clear leaves them alone.
    list.PortUnknowns = 3;
    list.Lossy = 1;
    list.Append(MakeLine({0, 0, 0}, {1, 0, 0}));
    TransLine* first = list.Head();

    // This line lives on the stack and was never appended; freeing it as if the list owned it
    // would corrupt memory.
    TransLine stranger;
    CurrentTransLine = &stranger;
    list.DeleteCurrentLine();
    EXPECT_EQ(list.Count(), 1);
    CurrentTransLine = nullptr;
    list.DeleteCurrentLine();
    EXPECT_EQ(list.Count(), 1);

    CurrentTransLine = first;
    list.DeleteCurrentLine();
    EXPECT_EQ(list.Head(), nullptr);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.ActiveCount, 0);
    // The test resets the global itself, so the steps below do not depend on what the deletion
    // left in it.
    CurrentTransLine = nullptr;

    // The tail follows deletions: appending after deleting the last line.
    list.Append(MakeLine({0, 0, 0}, {1, 0, 0}));
    // The second line is inactive, so deleting it must lower Count but not ActiveCount.
    list.Append(MakeLine({0, 0, 0}, {2, 0, 0}, 0, 1));
    CurrentTransLine = list.Head()->Next;
    list.DeleteCurrentLine();
    CurrentTransLine = nullptr;
    // The new line must be linked behind the remaining first one. A tail still pointing at the
    // deleted line would write into freed memory.
    list.Append(MakeLine({0, 0, 0}, {3, 0, 0}));
    ASSERT_EQ(list.Count(), 2);
    // Traced through: one active line, an inactive one added and deleted, then another active one
    // gives 2. Lowering the count for the inactive line would give 1.
    EXPECT_EQ(list.ActiveCount, 2);
    EXPECT_EQ(list.Head()->Next->End2[0], 3.0);

    list.Clear();
    EXPECT_EQ(list.Head(), nullptr);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.ActiveCount, 0);
    EXPECT_EQ(list.PortUnknowns, 3);
    EXPECT_EQ(list.Lossy, 1);
}

TEST(TransLineList, ClearDropsASelectionOfItsOwnLinesOnly)
{
    TransLineList list;
    list.Append(MakeLine({0, 0, 0}, {1, 0, 0}));
    TransLine other;
    // A selected line outside the list survives Clear, so the selection stays valid and must be
    // kept.
    CurrentTransLine = &other;
    list.Clear();
    EXPECT_EQ(CurrentTransLine, &other);

    list.Append(MakeLine({0, 0, 0}, {1, 0, 0}));
    // Now the selected line is destroyed by Clear, and a selection left in place would dangle. The
    // reset to null also means that the global no longer points at the local line when the test
    // ends.
    CurrentTransLine = list.Head();
    list.Clear();
    EXPECT_EQ(CurrentTransLine, nullptr);
}

// ---------------------------------------------------------------------------
// Transforms
// ---------------------------------------------------------------------------

TEST(TransLine, TransformsMoveBothEnds)
{
    auto l = MakeLine({1, 2, 3}, {-1, 0.5, 2});
    l->Move(1, -1, 0.5);
    EXPECT_EQ(l->End1, (TransLine::Point3{2, 1, 3.5}));
    EXPECT_EQ(l->End2, (TransLine::Point3{0, -0.5, 2.5}));

    l->Scale(1, 5.0, 2, 3, 4);  // the line-length mode leaves lines alone
    EXPECT_EQ(l->End1, (TransLine::Point3{2, 1, 3.5}));
    // Mode 0 applies the single factor 2 to the three axes and ignores the sevens: (2, 1, 3.5)
    // becomes (4, 2, 7).
    l->Scale(0, 2.0, 7, 7, 7);
    EXPECT_EQ(l->End1, (TransLine::Point3{4, 2, 7}));
    EXPECT_EQ(l->End2, (TransLine::Point3{0, -1, 5}));
    // Mode 2 ignores the 9 and takes one factor per axis, measured from the origin: (4 * 0.5, 2 *
    // 2, 7 * -1). A negative factor mirrors the line.
    l->Scale(2, 9.0, 0.5, 2, -1);
    EXPECT_EQ(l->End1, (TransLine::Point3{2, 4, -7}));
    EXPECT_EQ(l->End2, (TransLine::Point3{0, -2, -5}));

    // A quarter turn about the vertical axis through (1, 0, 0).
    auto r = MakeLine({2, 0, 1}, {1, 1, 0});
    // End1 is (1, 0, 1) from the centre, turns to (0, 1, 1) and lands on (1, 1, 1), so a positive
    // angle carries x towards y. The checks allow 1e-15 because the cosine of a rounded pi / 2 is
    // not exactly 0.
    r->Rotate(std::numbers::pi / 2, 0.0, 0.0, 1, 0, 0);
    EXPECT_NEAR(r->End1[0], 1.0, 1e-15);
    EXPECT_NEAR(r->End1[1], 1.0, 1e-15);
    EXPECT_NEAR(r->End1[2], 1.0, 1e-15);
    EXPECT_NEAR(r->End2[0], 0.0, 1e-15);
    EXPECT_NEAR(r->End2[1], 0.0, 1e-15);
    EXPECT_NEAR(r->End2[2], 0.0, 1e-15);
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

TEST(TransLineDrawing, DrawsActiveLinesDashedWithAnArrowHeadInTheirColour)
{
    SettingsGuard guard;
    // The plan view puts the origin at pixel (200, 200) with 200 pixels to the metre and y
    // pointing down, so x = -0.5 lands at pixel 100 and x = 0.5 at 300.
    SetPlanView();
    platform::RecordingCanvas canvas;
    AppSettings.ViewCanvas = &canvas;
    // Black and width 3 differ from what the line is drawn with, so a pen that is not restored
    // shows in the last checks.
    canvas.SetPenColor(platform::clBlack);
    canvas.SetPenWidth(3);

    TransLineList list;
    list.Append(MakeLine({-0.5, 0.0, 0.0}, {0.5, 0.0, 0.0}, 1, 1));
    list.Append(MakeLine({0.0, 0.5, 0.0}, {0.0, -0.5, 0.0}, 1, 0));  // inactive: not drawn
    list.Head()->Color = 0x00112233;
    list.DrawAll();

    // One active line gives two operations, the dashed line and then its arrow head.
    ASSERT_EQ(canvas.ops.size(), 2u);
    const auto& line = canvas.ops[0];
    EXPECT_EQ(line.kind, platform::RecordingCanvas::OpKind::Line);
    EXPECT_EQ(line.points, (std::vector<platform::CanvasPoint>{{100, 200}, {300, 200}}));
    EXPECT_EQ(line.penStyle, platform::PenStyle::Dash);
    EXPECT_EQ(line.penWidth, 1);
    EXPECT_EQ(line.penColor, 0x00112233u);

    // Arrow head: length 0.05 m (10 px) back from the tip, 15 degrees each side.
    const auto& head = canvas.ops[1];
    EXPECT_EQ(head.kind, platform::RecordingCanvas::OpKind::Polygon);
    EXPECT_EQ(head.penStyle, platform::PenStyle::Solid);
    ASSERT_EQ(head.points.size(), 3u);
    // The tip is the middle point of the polygon and sits on End2, so the arrow points from End1
    // to End2.
    EXPECT_EQ(head.points[1], (platform::CanvasPoint{300, 200}));
    // With tan 15 degrees = 0.268, b is about 0.0519 m or 10.4 pixels and w about 2.8 pixels,
    // which puts the back corners near (289.6, 197.2) and (289.6, 202.8). The tolerance of one
    // pixel covers rounding to the pixel grid.
    const double b = 0.05 / std::sqrt(1.0 - std::pow(std::tan(std::numbers::pi / 12), 2));
    const double w = std::tan(std::numbers::pi / 12) * b;
    EXPECT_NEAR(head.points[0].x, 300 - 200 * b, 1.0);
    EXPECT_NEAR(head.points[2].x, 300 - 200 * b, 1.0);
    EXPECT_NEAR(head.points[0].y, 200 - 200 * w, 1.0);
    EXPECT_NEAR(head.points[2].y, 200 + 200 * w, 1.0);

    EXPECT_EQ(canvas.PenColor(), platform::clBlack);
    EXPECT_EQ(canvas.PenWidth(), 3);
    EXPECT_EQ(canvas.GetPenStyle(), platform::PenStyle::Solid);
}

// The box is given by its centre and its half width and half height. Both ends lie exactly 50
// pixels from the centre in x and in y, so the first check shows that the border counts as inside,
// and the other two shrink one direction at a time.
TEST(TransLineDrawing, InsideBoxNeedsBothProjectedEnds)
{
    SettingsGuard guard;
    SetPlanView();
    auto l = MakeLine({0.5, 0.5, 0.0}, {0.0, 0.0, 0.0});  // pixels (300, 100) and (200, 200)
    EXPECT_TRUE(l->InsideBox(250, 150, 50.0f, 50.0f));
    EXPECT_FALSE(l->InsideBox(250, 150, 49.0f, 50.0f));
    EXPECT_FALSE(l->InsideBox(250, 150, 50.0f, 49.5f));
}

TEST(TransLineDrawing, ViewLineRestoresThePenColour)
{
    SettingsGuard guard;
    SetPlanView();
    platform::RecordingCanvas canvas;
    AppSettings.ViewCanvas = &canvas;
    canvas.SetPenColor(platform::clBlue);
    DrawViewLine({0.5f, 0.5f, 0.0f}, {0.0f, 0.0f, 0.0f}, platform::clRed);
    // Unlike a transmission line, a view line has no arrow head, so a single operation is
    // recorded.
    ASSERT_EQ(canvas.ops.size(), 1u);
    EXPECT_EQ(canvas.ops[0].points, (std::vector<platform::CanvasPoint>{{300, 100}, {200, 200}}));
    EXPECT_EQ(canvas.ops[0].penColor, platform::clRed);
    EXPECT_EQ(canvas.PenColor(), platform::clBlue);
}

// ---------------------------------------------------------------------------
// Cable presets
// ---------------------------------------------------------------------------

TEST(CableTypes, RowsCarryThePresetValues)
{
    // The values stand in the order of GetCableParameters' outputs: impedance, velocity factor,
    // then the four loss values.
    struct Row {
        std::uint16_t index;
        const char* name;
        double values[6];
    };
    // The trailing spaces in some names belong to the stored text, and the string comparison below
    // would fail without them.
    const Row rows[] = {
        {0, "Custom lossless line", {50, 1, 0, 1e6, 0, 1e8}},
        {1, "Custom line low loss model", {50, 0.65, 0.1, 1e6, 1, 1e8}},
        {2, "Custom line RLGC model", {50, 0.66, 0, 1e-6, 5e-12, 0}},
        {6, "1/2\" 75 Ohm Hardline", {75.2, 0.81, 0.2, 1e6, 2.754, 1e8}},
        {7, "7/8\" 50 Ohm Hardline", {50.2, 0.81, 0.09, 1e6, 1.961, 1e8}},
        {10, "7D-FB", {50, 0.85, 0, 3.794e-6, 3.291e-11, 0}},
        {15, "551 Wireman LL ice/snow ", {390, 0.864, 0.00841093, 1.49941e-6, 2.85381e-9, 0}},
        {22, "AL5-50 Andrew ", {50, 0.88, 0, 1.198e-6, 3.61e-12, 0}},
        {23, "AL7-50 Andrew ", {50, 0.88, 0, 6.255e-7, 4.56e-12, 0}},
        {60, "LMR-100A TMS", {50, 0.66, 0.0257898, 2.32738e-5, 5.79396e-11, 0}},
        {121, "RG-58A Belden 8219", {53.5, 0.73, 0.00343563, 1.30832e-5, 1.72736e-10, 0}},
        {163, "UTP Cat 3", {100, 0.61, 0.00812165, 2.24196e-5, 2.73809e-9, 0}},
        {168, "WestFlex 103", {50, 0.85, 0, 3.549e-6, 2.072e-11, 0}},
    };
    for (const Row& row : rows) {
        double v[6];
        GetCableParameters(row.index, v[0], v[1], v[2], v[3], v[4], v[5]);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(v[i], row.values[i]) << "row " << row.index << " value " << i;
        EXPECT_STREQ(CableTypeTable[row.index].name, row.name);
    }
    // The index is padded with zeros to three digits.
    EXPECT_EQ(CableTypeListText(60), "060 - LMR-100A TMS");
    EXPECT_EQ(CableTypeListText(5), "005 - 1/2\" 50 Ohm Hardline");
    EXPECT_EQ(CableTypeListText(168), "168 - WestFlex 103");
    double d;
    // 168 is the last row, so 169 is the first index that both functions must reject.
    EXPECT_THROW(GetCableParameters(169, d, d, d, d, d, d), std::out_of_range);
    EXPECT_THROW(CableTypeListText(169), std::out_of_range);
}

// The meaning of the loss columns depends on the model, so a row filed under the wrong model would
// be misread. The totals below change when rows are added or moved between models and must then be
// updated.
TEST(CableTypes, LossModelsSplitTheTableAsStored)
{
    int kRows = 0, k0Zero = 0, k2Zero = 0;
    for (int i = 0; i < CableTypeCount; ++i) {
        const CableType& c = CableTypeTable[i];
        if (CableUsesRlgcModel(static_cast<std::uint16_t>(i))) {
            ++kRows;
            EXPECT_EQ(c.loss4, 0.0) << i;
            EXPECT_GT(c.loss2, 0.0) << i;
            // The comparison adds 1 when it holds. A zero is allowed in loss1 and loss3 of an RLGC
            // row, while loss2 must be positive.
            k0Zero += c.loss1 == 0.0;
            k2Zero += c.loss3 == 0.0;
        } else {
            EXPECT_EQ(c.loss2, 1e6) << i;
            EXPECT_EQ(c.loss4, 1e8) << i;
        }
    }
    EXPECT_EQ(kRows, 161);
    EXPECT_EQ(k0Zero, 63);
    EXPECT_EQ(k2Zero, 14);
    // The model changes between rows 8 and 9, but the index alone does not decide it: row 2 is an
    // RLGC row as well.
    EXPECT_FALSE(CableUsesRlgcModel(8));
    EXPECT_TRUE(CableUsesRlgcModel(9));
}
