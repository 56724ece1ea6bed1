// The tabular input: filling, checking and rebuilding straight wires with
// their sources and loads.
#include "dialogs/shapes/TForm_TabularInput.h"
#include "model/ArcCurve.h"
#include "model/Linear.h"

#include "grid_test_support.h"
#include "surface_test_support.h"

#include <numbers>

namespace {

// Compared with the complete list of shown messages, so a test using one of these also fails when
// a further box appears.
const QString kWireErrors = QStringLiteral("Wires with errors have been omitted.");
const QString kAttachErrors = QStringLiteral("Sources and loads with errors have been omitted.");

// Each test gets its own dialog over the fixture's model. The tests type into the grids after
// show() and let close() read, check and build. Grid rows 0 and 1 hold the two heading lines, so
// grid row 2 is table row 1, and column 0 is the row's number cell.
class TabularInput : public surfacetest::ModelFixture {
protected:
    void SetUp() override
    {
        // The base runs first, so the dialog is constructed with the fixture's state already in
        // place.
        ModelFixture::SetUp();
        form = std::make_unique<TForm_TabularInput>();
    }
    // Puts a round wire of radius 0.001 straight into the model, past the dialog. The list owns
    // it; the returned pointer serves only as long as the list keeps this object, so after a close
    // that rebuilds the wires a test must fetch the wire from the list again.
    Linear* AddLinear(const Wire::Point3& s, const Wire::Point3& e, int n = 5)
    {
        auto w = std::make_unique<Linear>();
        w->SetSectionAndMaterial(static_cast<std::uint16_t>(n), SectionKind::Circular, 0.001, 0, 0,
                                 1, 1, 0);
        w->SetByTwoPoints(s[0], s[1], s[2], e[0], e[1], e[2], true);
        // Taken before the move, which leaves w empty.
        Linear* raw = w.get();
        ModelWireList->Append(std::move(w));
        return raw;
    }
    // A wire row typed into an empty grid row.
    void TypeWire(int row, const QStringList& cells)
    {
        // cells[0] goes to column 1, because column 0 is the number cell. The order is segments,
        // start x y z, end x y z, radius, resistivity, permittivity and coating thickness; a
        // shorter list leaves the remaining columns as they were.
        for (int c = 0; c < cells.size(); ++c)
            W().SetCells(c + 1, row, cells[c]);
    }
    // These three look the grid up through form on each call, so they follow when a test replaces
    // the dialog. A reference kept from one of them does not outlive its form.
    TEditableGrid& W() { return *form->StringGridW; }
    TEditableGrid& S() { return *form->StringGridS; }
    TEditableGrid& L() { return *form->StringGridL; }
    std::unique_ptr<TForm_TabularInput> form;
};

TEST_F(TabularInput, EmptyModelOpensWithTenRowsAndClosesWithoutBuilding)
{
    form->show();
    for (TEditableGrid* g : {&W(), &S(), &L()}) {
        // Two heading rows and eight blank ones, hence the number 8 in the last row, 9.
        EXPECT_EQ(g->RowCount(), 10);
        EXPECT_EQ(g->Cells(0, 9), "8");
    }
    EXPECT_EQ(W().Cells(8, 0), "     Radius");
    EXPECT_EQ(W().Cells(8, 1), "        mm");
    EXPECT_EQ(W().Cells(5, 1), "        m");
    // Blank rows are neither errors nor edits: there is no box, no wire and no undo snapshot.
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(ModelWireList->WireCount(), 0u);
    EXPECT_FALSE(form->Changed());
    EXPECT_EQ(undoCalls, 0);
}

// One row of cells and whether it must become a wire. A row that is not built must be reported
// with kWireErrors.
struct WireRowCase {
    const char* name;
    QStringList cells;  // Segs .. Coat. Thick.
    bool built;
};

class TabularWireRows : public TabularInput, public ::testing::WithParamInterface<WireRowCase> {};

// The count and the message are checked together, so a row that vanishes silently fails just as a
// bad row that gets built does.
TEST_P(TabularWireRows, AreBuiltOrReported)
{
    form->show();
    TypeWire(2, GetParam().cells);
    form->close();
    EXPECT_EQ(ModelWireList->WireCount(), GetParam().built ? 1u : 0u);
    EXPECT_EQ(Messages(), GetParam().built ? QStringList{} : QStringList{kWireErrors});
}

// Apart from the blank-cell row, each case varies the plain one in a single respect. The eight
// cells up to the radius are enough for a wire. 70000 is a valid integer but exceeds 65535, the
// largest 16-bit count, and start_equals_end has readable cells but a wire of length zero.
INSTANTIATE_TEST_SUITE_P(
    Rows, TabularWireRows,
    ::testing::Values(
        WireRowCase{"plain", {"3", "0", "0", "0", "1", "0", "0", "1"}, true},
        WireRowCase{"defaults_for_blank_materials",
                    {"3", "0", "0", "0", "1", "0", "0", "1", "", "", ""},
                    true},
        WireRowCase{"radius_0", {"3", "0", "0", "0", "1", "0", "0", "0"}, false},
        WireRowCase{"negative_resistivity", {"3", "0", "0", "0", "1", "0", "0", "1", "-1"}, false},
        WireRowCase{
            "permittivity_below_1", {"3", "0", "0", "0", "1", "0", "0", "1", "0", "0.5"}, false},
        WireRowCase{"start_equals_end", {"3", "1", "0", "0", "1", "0", "0", "1"}, false},
        WireRowCase{"coordinate_not_a_number", {"3", "a", "0", "0", "1", "0", "0", "1"}, false},
        WireRowCase{"segs_past_16_bits", {"70000", "0", "0", "0", "1", "0", "0", "1"}, false},
        WireRowCase{"segs_negative", {"-1", "0", "0", "0", "1", "0", "0", "1"}, false}),
    [](const ::testing::TestParamInfo<WireRowCase>& info) { return std::string(info.param.name); });

TEST_F(TabularInput, SegsZeroGivesTenSegmentsPerWavelength)
{
    form->show();
    TypeWire(2, {"0", "0", "0", "0", "2", "0", "0", "1"});
    form->close();
    ASSERT_EQ(ModelWireList->WireCount(), 1u);
    // The wavelength is 2 * pi / k, so ten segments per wavelength on a 2 m wire make 2 * 10 * k /
    // (2 * pi) = 2 * 5 * k / pi, rounded up. With k = 2 * pi, a wavelength of 1 m, that is 20.
    EXPECT_EQ(ModelWireList->Head()->N,
              static_cast<int>(std::ceil(2 * 5 * AppSettings.MaxWaveNumber / std::numbers::pi)));
    // The radius column is in mm: the typed 1 is stored as 0.001 m.
    EXPECT_DOUBLE_EQ(ModelWireList->Head()->A, 0.001);
}

TEST_F(TabularInput, NewSourceRowsTakeTheDefaultsAndBindByRowPosition)
{
    form->show();
    TypeWire(2, {"4", "0", "0", "0", "1", "0", "0", "1"});
    TypeWire(3, {"6", "0", "1", "0", "1", "1", "0", "1"});
    W().SetCells(0, 3, "77");  // the number cell does not matter
    // The source goes to wire 2, the second wire row, although that row's number cell now reads
    // 77. The cells are kind, wire, position, amplitude and phase; a lower-case letter is accepted
    // as the kind.
    S().SetCells(1, 2, "i");
    S().SetCells(2, 2, "2");
    S().SetCells(3, 2, "3");
    S().SetCells(4, 2, "2.5");
    S().SetCells(5, 2, "90");
    // In the loads table the fourth and fifth cells are R and the shared L, C or Z value. With
    // kind "c" the 1e-12 is a capacitance in series with R.
    L().SetCells(1, 2, "c");
    L().SetCells(2, 2, "1");
    L().SetCells(3, 2, "1");
    L().SetCells(4, 2, "5");
    L().SetCells(5, 2, "1e-12");
    form->close();
    ASSERT_EQ(ModelWireList->WireCount(), 2u);
    Wire* second = ModelWireList->Head()->Next;
    ASSERT_NE(second->Sources, nullptr);
    const WireSource& s = *second->Sources;
    EXPECT_EQ(s.Kind, SourceKind::Current);
    // The sources table was given no impedance, so a new current source takes the default: series
    // RL with R = 1e6.
    EXPECT_EQ(s.ImpedanceKind, LoadKind::SeriesRL);
    EXPECT_EQ(s.R, 1e6);
    // Positions in the table count from 1, segments in the model from 0: position 3 is segment 2,
    // and the load's position 1 is found as segment 0.
    EXPECT_EQ(s.Segment, 2);
    EXPECT_EQ(s.Amplitude, 2.5);
    // The table takes degrees, the model keeps radians: 90 becomes pi / 2.
    EXPECT_DOUBLE_EQ(s.Phase, std::numbers::pi / 2);
    const WireLoad* l = ModelWireList->Head()->FindLoad(0);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Kind, LoadKind::SeriesRC);
    EXPECT_EQ(l->LCX, 1e-12);
}

// On a wire of 4 segments the valid positions are 1 to 4, so 0 and 5 are the nearest misses on
// either side. The wire itself is still built.
TEST_F(TabularInput, PositionOutsideTheWireDropsTheRowWithItsOwnMessage)
{
    form->show();
    TypeWire(2, {"4", "0", "0", "0", "1", "0", "0", "1"});
    for (const char* position : {"0", "5"}) {
        // Puts position 0 in grid row 2 and position 5 in row 3, so one close meets both bad rows.
        const int r = position[0] == '0' ? 2 : 3;
        S().SetCells(1, r, "V");
        S().SetCells(2, r, "1");
        S().SetCells(3, r, position);
        S().SetCells(4, r, "1");
        S().SetCells(5, r, "0");
    }
    form->close();
    ASSERT_EQ(ModelWireList->WireCount(), 1u);
    EXPECT_EQ(ModelWireList->Head()->Sources, nullptr);
    // Two dropped rows give one box, and the message about wires does not appear since the wire
    // was good.
    EXPECT_EQ(Messages(), QStringList{kAttachErrors});
}

TEST_F(TabularInput, HighResistivityWarnsAfterTheInformationBox)
{
    form->show();
    TypeWire(2, {"4", "0", "0", "0", "1", "0", "0", "1", "2e-5"});
    // Both ends are at the origin, so this row is dropped and causes the information box; the row
    // above it causes the warning.
    TypeWire(3, {"4", "0", "0", "0", "0", "0", "0", "1"});
    form->close();
    // Must hold before shown[0] and shown[1] are indexed.
    ASSERT_EQ(responder.shown.size(), 2u);
    EXPECT_EQ(responder.shown[0].text, kWireErrors);
    EXPECT_EQ(responder.shown[0].kind, platform::MessageKind::Information);
    EXPECT_EQ(responder.shown[1].kind, platform::MessageKind::Warning);
    EXPECT_TRUE(responder.shown[1].text.startsWith("You have set a very high resistivity.\n"));
    // The resistivity is only warned about: the wire that has it is the one that gets built.
    EXPECT_EQ(ModelWireList->WireCount(), 1u);
}

TEST_F(TabularInput, UnchangedCloseKeepsSectionPermeabilitySourceImpedanceMarkerAndCoordinates)
{
    auto arc = std::make_unique<ArcCurve>();
    arc->SetSectionAndMaterial(4, SectionKind::Circular, 0.001, 0, 0, 1, 1, 0);
    arc->SetByThreePoints(5, 0, 0, 6, 1, 0, 7, 0, 0, true);
    // Coordinates such as 0.1 + 0.2 and 1 / 3 need all their digits. The exact comparisons below
    // would fail if an untouched cell were replaced by a shortened decimal text.
    Linear* w = AddLinear({0.1 + 0.2, 1.0 / 3.0, 0}, {2.0 / 3.0, 1, 0.7}, 9);
    // Appended after the straight wire, so the list starts as straight wire, arc. This order is
    // what tells a rebuild from no rebuild further down.
    ModelWireList->Append(std::move(arc));
    // Replaces the round section given by AddLinear with values that differ from a new row's, so a
    // rebuild that fell back on defaults would show.
    w->SetSectionAndMaterial(9, SectionKind::Square, 0.002, 0, 1.7e-8, 2.5, 2.0, 0.0001);
    w->Color = 0x123456;
    auto src = std::make_unique<WireSource>();
    src->Kind = SourceKind::Voltage;
    src->Amplitude = 1.0 / 3.0;
    src->Phase = 0.1;
    src->R = 50;
    w->SetSource(std::move(src), 3);
    auto marker = std::make_unique<WireLoad>();
    marker->Kind = LoadKind::PortMarker;
    w->SetLoad(std::move(marker), 5);
    auto tank = std::make_unique<WireLoad>();  // no column holds its C
    tank->Kind = LoadKind::ParallelRLC;
    tank->R = 300;
    tank->LCX = 2e-6;
    tank->C = 3e-11;
    w->SetLoad(std::move(tank), 7);
    const Wire::Point3 start = w->Start;
    form->show();
    EXPECT_EQ(L().Cells(2, 2), "1");
    // The port marker fills the first load row; its segment 5 reads as position 6.
    EXPECT_EQ(L().Cells(3, 2), "6");
    form->close();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join("|").toStdString();
    EXPECT_FALSE(form->Changed());
    EXPECT_EQ(undoCalls, 0);
    // Nothing was rebuilt: the straight wire stays where it was.
    ASSERT_EQ(ModelWireList->Head(), w);
    EXPECT_EQ(w->Start, start);

    // Edited and closed again: the rebuilt wire keeps what has no column.
    form->show();
    // Only the segment count is edited, from 9 to 10. Segments 3, 5 and 7 still exist on the new
    // wire, so the source, the marker and the load can all stay.
    W().SetCells(1, 2, "10");
    form->close();
    EXPECT_TRUE(form->Changed());
    EXPECT_EQ(undoCalls, 1);
    ASSERT_EQ(ModelWireList->WireCount(), 2u);
    // The rebuilt straight wire goes to the end of the list, while the arc is left alone and
    // becomes the head.
    Wire* rebuilt = ModelWireList->Head()->Next;  // after the arc
    EXPECT_EQ(rebuilt->N, 10);
    EXPECT_EQ(rebuilt->Start, start);
    EXPECT_EQ(rebuilt->End, (Wire::Point3{2.0 / 3.0, 1, 0.7}));
    EXPECT_EQ(rebuilt->Section, SectionKind::Square);
    EXPECT_EQ(rebuilt->A, 0.002);
    EXPECT_EQ(rebuilt->CoatingPermeability, 2.0);
    EXPECT_EQ(rebuilt->Resistivity, 1.7e-8);
    EXPECT_EQ(rebuilt->Color, 0x123456u);
    // The source's R has no column, so it must come from the old source and not from the default
    // for new rows.
    ASSERT_NE(rebuilt->Sources, nullptr);
    EXPECT_EQ(rebuilt->Sources->R, 50.0);
    EXPECT_EQ(rebuilt->Sources->Amplitude, 1.0 / 3.0);
    EXPECT_EQ(rebuilt->Sources->Phase, 0.1);
    const WireLoad* m = rebuilt->FindLoad(5);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Kind, LoadKind::PortMarker);
    const WireLoad* t = rebuilt->FindLoad(7);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Kind, LoadKind::ParallelRLC);
    EXPECT_EQ(t->R, 300.0);
    EXPECT_EQ(t->LCX, 2e-6);
    EXPECT_EQ(t->C, 3e-11);
}

// The source was on the wire before the dialog opened. An unreadable cell there must not cost the
// user the source, so the close is refused instead of dropping the row.
TEST_F(TabularInput, UnreadableAmplitudeOfABoundSourceKeepsTheDialogOpen)
{
    Linear* w = AddLinear({0, 0, 0}, {1, 0, 0}, 5);
    auto src = std::make_unique<WireSource>();
    src->Amplitude = 1;
    w->SetSource(std::move(src), 1);
    form->show();
    // A valid edit made along with the bad cell. That N is still 5 after the refused close shows
    // that nothing is applied until the whole input has passed.
    W().SetCells(1, 2, "7");
    S().SetCells(4, 2, "x");
    form->close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Messages().size(), 1);
    EXPECT_EQ(undoCalls, 0);
    // The same object, not merely an equal one: the wire was not rebuilt.
    ASSERT_EQ(ModelWireList->Head(), w);
    EXPECT_EQ(w->N, 5);
    // Corrected, the close goes through.
    S().SetCells(4, 2, "2");
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(ModelWireList->Head()->N, 7);
    EXPECT_EQ(ModelWireList->Head()->Sources->Amplitude, 2.0);
}

// Each number cell of a bound source or load row that cannot be read stops
// the close, names its column and row, and brings its table forward with the
// cell chosen; nothing is changed.
TEST_F(TabularInput, UnreadableCellsOfBoundRowsAreNamedWithTheirTable)
{
    // The flag load picks the loads table, otherwise the sources table is used; col is the grid
    // column to spoil, and message names that column's heading.
    struct Case {
        bool load;
        int col;
        const char* text;
        const char* message;
    };
    // "inf" and "nan" are texts that number parsers such as Qt's accept, yet they must be refused
    // here like plain letters.
    const Case cases[] = {
        {false, 3, "x", "Invalid Position in row 1 of the Sources table."},
        {false, 4, "inf", "Invalid Amplitude in row 1 of the Sources table."},
        {false, 5, "nan", "Invalid Phase in row 1 of the Sources table."},
        {true, 4, "1..2", "Invalid R in row 1 of the Loads table."},
        {true, 5, "abc", "Invalid L | C | Z in row 1 of the Loads table."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The refused close leaves the previous dialog open and its wire in the model, so each
        // case starts over with new containers, an empty message record and a new dialog.
        // undoCalls is not reset, and so has to stay 0 through all cases.
        ReleaseModelContainers();
        CreateModelContainers();
        LinkModelContainers();
        responder.shown.clear();
        form = std::make_unique<TForm_TabularInput>();
        Linear* w = AddLinear({0, 0, 0}, {1, 0, 0}, 5);
        if (c.load) {
            auto load = std::make_unique<WireLoad>();
            load->R = 10;
            w->SetLoad(std::move(load), 1);
        } else {
            auto src = std::make_unique<WireSource>();
            src->Amplitude = 1;
            w->SetSource(std::move(src), 1);
        }
        form->show();
        TEditableGrid& g = c.load ? L() : S();
        g.SetCells(c.col, 2, QString::fromLatin1(c.text));
        form->close();
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(Messages(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(form->PageControl1->currentWidget(), c.load ? form->TabSheetL : form->TabSheetS);
        // Grid row 2 is the "row 1" of the message, because of the two heading rows.
        EXPECT_EQ(g.currentRow(), 2);
        EXPECT_EQ(g.currentColumn(), c.col);
        EXPECT_EQ(undoCalls, 0);
        ASSERT_EQ(ModelWireList->Head(), w);
    }
}

TEST_F(TabularInput, NumberCellClickRepaintsOnlyForAReadableRow)
{
    AddLinear({0, 0, 0}, {1, 0, 0});
    form->show();
    // The blank row is clicked first: repaints accumulates, so the 1 expected below belongs to the
    // click on the wire's row alone.
    gridtest::Click(W(), 3, 0);
    EXPECT_EQ(repaints, 0);
    gridtest::Click(W(), 2, 0);
    EXPECT_EQ(repaints, 1);
    EXPECT_TRUE(W().RowMode());
}

}  // namespace
