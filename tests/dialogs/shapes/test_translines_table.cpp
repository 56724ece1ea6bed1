// The transmission-lines table: filling, closing, presets, ports.
#include "dialogs/shapes/TForm_TransLines.h"
#include "model/CableTypes.h"
#include "model/Linear.h"
#include "model/TransLine.h"

#include "grid_test_support.h"
#include "surface_test_support.h"

#include <QListWidget>

namespace {

using Point3 = TransLine::Point3;

// Tests put lines and port markers into the model, open the table, edit cells and close it, which
// reads the rows back. Grid rows 0 and 1 are headings; columns 1 and 2 are the two ports, then
// come type, Z0, velocity factor and length.
class LinesTable : public surfacetest::ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        // A straight wire of 9 segments along x; segment 4 is centred at 0.5.
        auto w = std::make_unique<Linear>();
        w->SetSectionAndMaterial(9, SectionKind::Circular, 0.001, 0, 0, 1, 1, 0);
        w->SetByTwoPoints(0, 0, 0, 1, 0, 0, true);
        // Kept for the tests to place loads on; the list owns the wire.
        wire = w.get();
        ModelWireList->Append(std::move(w));
        form = std::make_unique<TForm_TransLines>();
    }
    // p1 and p2 are 1 for an end on a port and 0 for a free one. The default length of 1 / 3 is
    // unrelated to the distance of the ends and has no finite decimal, so a recomputed or rounded
    // length is noticed.
    void AddLine(const Point3& e1, const Point3& e2, int p1, int p2, double z0 = 50.0,
                 double vf = 0.66, double length = 1.0 / 3.0)
    {
        auto l = std::make_unique<TransLine>();
        l->Set(e1, e2, static_cast<std::uint8_t>(p1), static_cast<std::uint8_t>(p2), 1, z0, vf,
               length, 0.1, 1e6, 1.0, 1e8, complexd(0.001, -0.002), complexd(0, 0));
        ModelTransLineList->Append(std::move(l));
    }
    // Puts a port marker on a segment, counted from 0.
    void Marker(int segment)
    {
        auto m = std::make_unique<WireLoad>();
        m->Kind = LoadKind::PortMarker;
        wire->SetLoad(std::move(m), static_cast<std::uint16_t>(segment));
    }
    void Open(bool segmentMode)
    {
        // The mode is set before show(), so the table is filled in the mode the test asked for.
        form->SetSegmentMode(segmentMode);
        form->show();
    }
    void Close() { form->close(); }
    TEditableGrid& G() { return *form->StringGridT; }
    // Collects the lines in list order. The pointers belong to the list, so call this again after
    // a close that may have rebuilt the lines.
    std::vector<TransLine*> Lines()
    {
        std::vector<TransLine*> out;
        for (TransLine* l = ModelTransLineList->Head(); l; l = l->Next)
            out.push_back(l);
        return out;
    }

    Wire* wire = nullptr;
    std::unique_ptr<TForm_TransLines> form;
};

TEST_F(LinesTable, WithoutLinesItOpensWithFiveEmptyRowsAndClosesSilently)
{
    Open(false);
    EXPECT_EQ(G().RowCount(), 7);
    // Grid rows 2 to 6 are numbered 1 to 5, and their Z0 cells are blank.
    for (int r = 2; r <= 6; ++r) {
        EXPECT_EQ(G().Cells(0, r), QString::number(r - 1));
        EXPECT_EQ(G().Cells(4, r), "");
    }
    EXPECT_EQ(G().Cells(1, 0), "      Port 1");
    EXPECT_EQ(G().Cells(6, 1), "        m");
    EXPECT_EQ(G().Cells(7, 0), "        K0");
    EXPECT_EQ(G().ShownCols(), 15);
    EXPECT_TRUE(G().isColumnHidden(15));
    Close();
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_FALSE(form->Changed());
    EXPECT_EQ(undoCalls, 0);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(LinesTable, UnchangedOpenAndCloseKeepsEveryLineExactly)
{
    Marker(4);
    AddLine({0.5, 0, 0}, {0.1 + 0.2, 1.0 / 7.0, 0}, 1, 0);
    AddLine({0.5, 0, 0}, {2, 3, 4}, 1, 1, -75.0, 0.8);
    AddLine({1, 1, 1}, {2, 2, 2}, 0, 0);
    Open(false);
    // Two heading rows and three lines: no blank rows are added once there are lines.
    EXPECT_EQ(G().RowCount(), 5);
    EXPECT_EQ(G().Cells(1, 2), "Connected");
    EXPECT_EQ(G().Cells(2, 2), "FREE");
    EXPECT_EQ(G().Cells(4, 3), "-75");
    Close();
    EXPECT_FALSE(form->Changed());
    EXPECT_EQ(undoCalls, 0);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    // Exact comparison: values that need all their digits must survive the way through the table.
    EXPECT_EQ(lines[0]->End2, (Point3{0.1 + 0.2, 1.0 / 7.0, 0}));
    EXPECT_EQ(lines[0]->Length, 1.0 / 3.0);
    EXPECT_EQ(lines[1]->Z0, -75.0);
    EXPECT_EQ(lines[2]->End1, (Point3{1, 1, 1}));
    EXPECT_EQ(lines[0]->Color, TransLine::kDefaultColor);
    EXPECT_NE(wire->FindLoad(4), nullptr);
}

// One cell to change in an otherwise good row, and whether the row is then dropped.
struct RowCase {
    const char* name;
    int column;
    const char* text;
    bool dropped;
};

class LinesTableRows : public LinesTable, public ::testing::WithParamInterface<RowCase> {};

// Editing the cell counts as a change whether the line is rebuilt or dropped, so both kinds of
// case expect one undo snapshot.
TEST_P(LinesTableRows, AreBuiltOrDroppedWithTheMessage)
{
    AddLine({0, 1, 0}, {0, 2, 0}, 0, 0);
    Open(false);
    G().SetCells(GetParam().column, 2, GetParam().text);
    Close();
    const QStringList expected =
        GetParam().dropped
            ? QStringList{QStringLiteral("Transmission Lines with errors have been omitted.")}
            : QStringList{};
    EXPECT_EQ(Messages(), expected);
    EXPECT_EQ(ModelTransLineList->Count(), GetParam().dropped ? 0 : 1);
    EXPECT_TRUE(form->Changed());
    EXPECT_EQ(undoCalls, 1);
}

// The velocity factor must be above 0 and at most 1, with 1 itself allowed. Z0 may be negative but
// not 0.
INSTANTIATE_TEST_SUITE_P(
    Cells, LinesTableRows,
    ::testing::Values(RowCase{"vf_1", 5, "1", false}, RowCase{"vf_0", 5, "0", true},
                      RowCase{"vf_above_1", 5, "1.000001", true},
                      RowCase{"z0_not_a_number", 4, "abc", true}, RowCase{"z0_0", 4, "0", true},
                      RowCase{"z0_negative", 4, "-50", false},
                      RowCase{"type_not_a_number", 3, "x", true}),
    [](const ::testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

TEST_F(LinesTable, LengthZeroBecomesTheDistanceOfTheEnds)
{
    AddLine({0, 1, 0}, {0, 4, 4}, 0, 0);
    Open(false);
    G().SetCells(6, 2, "0");
    Close();
    ASSERT_EQ(ModelTransLineList->Count(), 1);
    // The ends differ by 3 in y and 4 in z, so the distance is 5.
    EXPECT_DOUBLE_EQ(Lines()[0]->Length, 5.0);
}

// Text in the port cell and in column 17 does not make a row a line. With its number cells blank
// it is treated as empty, not as an error.
TEST_F(LinesTable, ARowWithItsNumberCellsBlankIsSkippedSilently)
{
    Open(false);
    G().SetCells(1, 3, "FREE");
    G().SetCells(17, 3, "4");
    Close();
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(ModelTransLineList->Count(), 0);
    EXPECT_FALSE(form->Changed());
}

TEST_F(LinesTable, EditingAnInactiveLineIsAChangeWithTheUndoFirst)
{
    AddLine({1, 1, 1}, {2, 2, 2}, 0, 0);
    // Replaces the fixture's own callback, so it has to count the call itself. It looks at the
    // model at the moment of the snapshot, which must come before the lines are replaced or undo
    // would save the new state.
    ShapeDialogsHost.WriteUndoSnapshot = [this] {
        ++undoCalls;
        EXPECT_EQ(Lines()[0]->Z0, 50.0);  // still the old line
    };
    Open(false);
    G().SetCells(4, 2, "60");
    Close();
    EXPECT_TRUE(form->Changed());
    EXPECT_EQ(undoCalls, 1);
    EXPECT_EQ(Lines()[0]->Z0, 60.0);
}

TEST_F(LinesTable, XInPortOneReplacesTheLoadByAPortMarker)
{
    auto load = std::make_unique<WireLoad>();
    load->Kind = LoadKind::SeriesRL;
    load->R = 10;
    wire->SetLoad(std::move(load), 4);
    AddLine({3, 3, 3}, {4, 4, 4}, 0, 0);
    // Segment mode works on the current wire and segment, so both are set before the table opens.
    CurrentWire = wire;
    CurrentSegment = 4;
    Open(true);
    // "X" in a port column attaches that end of the line to the current segment.
    G().SetCells(1, 2, "X");
    Close();
    const WireLoad* m = wire->FindLoad(4);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Kind, LoadKind::PortMarker);
    EXPECT_EQ(m->R, 0.0);
    EXPECT_EQ(m->LCX, 0.0);
    ASSERT_EQ(ModelTransLineList->Count(), 1);
    EXPECT_EQ(Lines()[0]->End1OnPort, 1);
    // The end moves from (3, 3, 3) to the centre of segment 4: (4 + 0.5) / 9 = 0.5.
    EXPECT_NEAR(Lines()[0]->End1[0], 0.5, 1e-12);
    EXPECT_EQ(AppSettings.NgfReady, 0);
    // A segment holds a load or a port: the box says the load went.
    EXPECT_EQ(Messages(),
              QStringList{"The load of this segment has been removed: the segment is now a "
                          "transmission line's port, and a segment holds either a load or a "
                          "port."});
    // Opened again from that segment, the end reads "Here"; the port stays,
    // and nothing more is said.
    Open(true);
    EXPECT_EQ(G().Cells(1, 2), "Here");
    Close();
    EXPECT_EQ(Messages().size(), 1);
    EXPECT_EQ(wire->FindLoad(4)->Kind, LoadKind::PortMarker);
}

TEST_F(LinesTable, BothEndsOnOneSegmentDropTheRowAndLeaveNoMarker)
{
    AddLine({3, 3, 3}, {4, 4, 4}, 0, 0);
    CurrentWire = wire;
    CurrentSegment = 2;
    Open(true);
    // Upper and lower case both count, so both ends claim segment 2. A line cannot have its two
    // ends on the same segment.
    G().SetCells(1, 2, "X");
    G().SetCells(2, 2, "x");
    Close();
    EXPECT_EQ(Messages(),
              QStringList{QStringLiteral("Transmission Lines with errors have been omitted.")});
    EXPECT_EQ(ModelTransLineList->Count(), 0);
    // The marker must not be left behind by a row that was dropped.
    EXPECT_EQ(wire->FindLoad(2), nullptr);
}

TEST_F(LinesTable, MarkersNoLineUsesGoOnClose)
{
    Marker(4);
    Marker(7);
    AddLine({0.5, 0, 0}, {9, 9, 9}, 1, 0);
    Open(false);
    Close();
    // No cell was edited; removing the unused marker on segment 7 is a change by itself.
    EXPECT_TRUE(form->Changed());
    EXPECT_NE(wire->FindLoad(4), nullptr);
    EXPECT_EQ(wire->FindLoad(7), nullptr);
}

TEST_F(LinesTable, UpdatePortsFreesEndsWhoseMarkerIsGone)
{
    Marker(4);
    AddLine({0.5, 0, 0}, {0.8, 0, 0}, 1, 1);
    Open(false);
    EXPECT_EQ(G().Cells(1, 2), "Connected");
    EXPECT_EQ(G().Cells(2, 2), "Connected");
    Marker(7);  // at 0.8
    // Set to a nonzero value so the action can be seen to reset it: a port marker carries no
    // resistance.
    wire->FindLoad(7)->R = 3;
    wire->DeleteLoad(4);
    // The model has changed under the open table, and the action compares the port cells with the
    // markers again.
    G().Action("UpdatePorts")->trigger();
    EXPECT_EQ(G().Cells(1, 2), "FREE");
    EXPECT_EQ(G().Cells(2, 2), "Connected");
    EXPECT_EQ(wire->FindLoad(7)->R, 0.0);
}

TEST_F(LinesTable, PresetListAndItsDoubleClickInRowMode)
{
    ASSERT_EQ(form->ListBox_Type->count(), 169);
    EXPECT_EQ(form->ListBox_Type->item(0)->text(), "000 - Custom lossless line");
    AddLine({0, 1, 0}, {0, 2, 0}, 0, 0);
    Open(false);
    form->ListBox_Type->setCurrentRow(1);
    const QStringList before = gridtest::Row(G(), 2, 3, 14);
    form->ListBox_TypeDblClick();  // cell mode: nothing
    EXPECT_EQ(gridtest::Row(G(), 2, 3, 14), before);
    // A click in the number cell switches the grid to row mode, in which a preset has a whole row
    // to go to.
    gridtest::Click(G(), 2, 0);
    ASSERT_TRUE(G().RowMode());
    // Chosen again, as a click on a number cell also moves the list to the type of that row's
    // line.
    form->ListBox_Type->setCurrentRow(1);
    form->ListBox_TypeDblClick();
    // Columns 3 to 14 are overwritten by the preset, the length in column 6 included, which
    // becomes 0.
    EXPECT_EQ(gridtest::Row(G(), 2, 3, 14),
              (QStringList{"1", "50", "0.65", "0", "0.1", "1", "1", "100", "0", "0", "0", "0"}));
    EXPECT_EQ(G().Cells(7, 0), "      Att. 1");
    EXPECT_EQ(G().Cells(8, 1), "       MHz");
    EXPECT_EQ(G().Cells(9, 1), "  dB/100 m");
}

TEST_F(LinesTable, NumberCellClickRepaintsForAnAttachedLineAndPicksItsType)
{
    Marker(4);
    AddLine({0.5, 0, 0}, {0.5, 1, 0}, 1, 1);
    AddLine({1, 1, 1}, {2, 2, 2}, 0, 0);
    Open(false);
    // This line has both ends free, so there is nothing on a wire to repaint. It is clicked first
    // because repaints accumulates.
    gridtest::Click(G(), 3, 0);
    EXPECT_EQ(repaints, 0);
    gridtest::Click(G(), 2, 0);
    EXPECT_EQ(repaints, 1);
    // The line is of type 1, and the list's rows are numbered like the types from 0.
    EXPECT_EQ(form->ListBox_Type->currentRow(), 1);
    EXPECT_EQ(G().Cells(10, 0), "     Freq. 2");
}

}  // namespace
