// The Plot menu groups: which entries each kind shows, the component
// captions of the near-field kinds, and the commands that need data.
#include "graph_test_support.h"

#include "widgets/ImageLists.h"

#include <QMenu>

#include <set>

using namespace graphtest;

namespace {

// Each test loads a sample plot of some kind and reads back which menu entries are visible, what
// they are called or which view code they store. Loading selects the menu group, so the tests
// seldom set it directly. Visible turns the window's state into a set of names from this list, and
// the expected groups are written as sets too, so an extra entry fails as surely as a missing one.
// Several loads share one window, which also tests that a new group removes the traces of the
// last.
const char* const kAllEntries[] = {
    "Amplitude1",
    "Phase1",
    "RealPart1",
    "ImagPart1",
    "PoyntingVector1",
    "Directivity1",
    "DirectivitydBi1",
    "Gain1",
    "GaindBi1",
    "RCS1",
    "RCSWL1",
    "RCSdB1",
    "RadiationPattern1",
    "RadiationPatterndB1",
    "Etotal1",
    "Etheta1",
    "Ephi1",
    "Eright1",
    "Eleft1",
    "AxialRatio1",
    "AxialRatiodB1",
    "Erms1",
    "Ex1",
    "Ey1",
    "Ez1",
    "Hrms1",
    "Hx1",
    "Hy1",
    "Hz1",
    "Etotal2",
    "Etheta2",
    "Ephi2",
    "Eright2",
    "Eleft2",
    "AxialRatio2",
    "AxialRatiodB2",
    "Erms2",
    "Ex2",
    "Ey2",
    "Ez2",
    "Hrms2",
    "Hx2",
    "Hy2",
    "Hz2",
};

// Only names in kAllEntries are looked up, so a new menu entry goes unnoticed by the group tests
// until it is added there. The order of the list does not matter, because the result is a set.
std::set<std::string> Visible(const TForm_Plot& w)
{
    std::set<std::string> shown;
    for (const char* name : kAllEntries)
        if (w.PlotItem(name)->isVisible())
            shown.insert(name);
    return shown;
}

// Shared by the two pattern kinds: kind 8 adds directivity and gain to these, kind 9 the three RCS
// entries.
const std::set<std::string> kPatternCommon = {"PoyntingVector1",
                                              "RadiationPattern1",
                                              "RadiationPatterndB1",
                                              "Etotal1",
                                              "Etheta1",
                                              "Ephi1",
                                              "Eright1",
                                              "Eleft1",
                                              "AxialRatio1",
                                              "AxialRatiodB1"};

// The first set is taken by value and extended as a copy, so passing kPatternCommon leaves the
// constant unchanged for the next row.
std::set<std::string> Union(std::set<std::string> a, const std::set<std::string>& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

class PlotMenus : public ViewerTest {
protected:
    // The window is created without a plot, and each test then loads the kinds it needs.
    PlotMenus() { Start(); }
};

// The rows run in one window, so kind 9 must hide the directivity and gain entries that kind 8 has
// just shown, and kind 14 must hide the whole pattern group.
TEST_F(PlotMenus, EachKindShowsItsGroupOnly)
{
    struct Case {
        std::int32_t kind;
        std::set<std::string> shown;
    };
    const std::set<std::string> complex = {"Amplitude1", "Phase1", "RealPart1", "ImagPart1"};
    const Case cases[] = {
        {0, complex},
        {4, complex},
        {8, Union(kPatternCommon, {"Directivity1", "DirectivitydBi1", "Gain1", "GaindBi1"})},
        {9, Union(kPatternCommon, {"RCS1", "RCSWL1", "RCSdB1"})},
        {14, {"Erms1", "Ex1", "Ey1", "Ez1"}},
        {11, {"Hrms1", "Hx1", "Hy1", "Hz1"}},
        {6, {"Etotal2", "Etheta2", "Ephi2", "Eright2", "Eleft2", "AxialRatio2", "AxialRatiodB2"}},
        {18, {"Erms2", "Ex2", "Ey2", "Ez2"}},
        {21, {"Hrms2", "Hx2", "Hy2", "Hz2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Load(SamplePlot(c.kind));
        EXPECT_EQ(Visible(*window), c.shown);
        EXPECT_TRUE(window->Plot1->menuAction()->isVisible());
        EXPECT_TRUE(window->Plot1->menuAction()->isEnabled());
    }
}

// The entries stand for the first, second and third component, and only their text follows the
// coordinates: Ey1 reads E-phi for cylindrical kind 12 and E-theta for spherical kind 14.
// Cartesian kind 10 comes after kind 12, so the plain names must also be restored, not just
// replaced once.
TEST_F(PlotMenus, NearFieldComponentsAreNamedByCoordinateSystem)
{
    struct Case {
        std::int32_t kind;
        const char* entries[3];
        const char* captions[3];
    };
    const Case cases[] = {
        {12, {"Ex1", "Ey1", "Ez1"}, {"Er", "E-phi", "Ez"}},
        {10, {"Ex1", "Ey1", "Ez1"}, {"Ex", "Ey", "Ez"}},
        {14, {"Ex1", "Ey1", "Ez1"}, {"Er", "E-theta", "E-phi"}},
        {11, {"Hx1", "Hy1", "Hz1"}, {"Hx", "Hy", "Hz"}},
        {13, {"Hx1", "Hy1", "Hz1"}, {"Hr", "H-phi", "Hz"}},
        {15, {"Hx1", "Hy1", "Hz1"}, {"Hr", "H-theta", "H-phi"}},
        {18, {"Ex2", "Ey2", "Ez2"}, {"Er", "E-phi", "Ez"}},
        {20, {"Ex2", "Ey2", "Ez2"}, {"Er", "E-theta", "E-phi"}},
        {16, {"Ex2", "Ey2", "Ez2"}, {"Ex", "Ey", "Ez"}},
        {19, {"Hx2", "Hy2", "Hz2"}, {"Hr", "H-phi", "Hz"}},
        {21, {"Hx2", "Hy2", "Hz2"}, {"Hr", "H-theta", "H-phi"}},
        {17, {"Hx2", "Hy2", "Hz2"}, {"Hx", "Hy", "Hz"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Load(SamplePlot(c.kind));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(window->PlotItem(c.entries[i])->text(), c.captions[i]);
    }
}

// The pattern is loaded first so that the Plot menu is visible and enabled, and the real curve has
// something to switch off.
TEST_F(PlotMenus, RealCurveHidesThePlotMenuAndKeepsTheFileCommands)
{
    Load(SamplePlot(8));
    Load(SamplePlot(5));
    EXPECT_FALSE(window->Plot1->menuAction()->isVisible());
    EXPECT_FALSE(window->Plot1->menuAction()->isEnabled());
    EXPECT_TRUE(window->SaveAs1->isEnabled());
    EXPECT_TRUE(window->Export1->isEnabled());
    EXPECT_TRUE(window->Print1->isEnabled());
    EXPECT_TRUE(window->Edit1->menuAction()->isEnabled());

    // Going back to a complex curve must bring the menu back with its four entries only, and with
    // none left from the pattern loaded at the start.
    Load(SamplePlot(1));
    EXPECT_EQ(Visible(*window),
              (std::set<std::string>{"Amplitude1", "Phase1", "RealPart1", "ImagPart1"}));
    EXPECT_TRUE(window->Plot1->menuAction()->isVisible());
}

TEST_F(PlotMenus, GroupsWithoutDataOrBeyondTheTable)
{
    Load(SamplePlot(9));
    // A snapshot of the group for kind 9, compared after each direct call below.
    const std::set<std::string> before = Visible(*window);
    // A group number outside the table changes nothing: it neither hides entries nor disables the
    // data commands.
    window->SetPlotMenus(10);
    EXPECT_EQ(Visible(*window), before);
    EXPECT_TRUE(window->SaveAs1->isEnabled());

    // Without data the Plot menu stays visible but disabled, unlike for a real curve, where it is
    // hidden as well.
    window->SetPlotMenus(PlotMenuGroup::NoData);
    EXPECT_TRUE(window->Plot1->menuAction()->isVisible());
    EXPECT_FALSE(window->Plot1->menuAction()->isEnabled());
    EXPECT_FALSE(window->SaveAs1->isEnabled());
    EXPECT_FALSE(window->Export1->isEnabled());
    EXPECT_FALSE(window->Print1->isEnabled());
    EXPECT_FALSE(window->Edit1->menuAction()->isEnabled());
    // Open, Exit and the Edit entries are never switched.
    EXPECT_TRUE(window->Open1->isEnabled());
    EXPECT_TRUE(window->Quit1->isEnabled());
    EXPECT_TRUE(window->CopyPlot1->isEnabled());
    // Switching the commands off does not touch the visibility of the single entries, so the last
    // group is still in place.
    EXPECT_EQ(Visible(*window), before);
}

// A view code has a meaning only together with the plot kind: 11 is the imaginary part of E-theta
// in a pattern and the real part of the third component on a near-field line.
TEST_F(PlotMenus, ViewEntriesStoreTheirViewCode)
{
    struct Case {
        std::int32_t kind;
        const char* item;
        std::int32_t view;
    };
    const Case cases[] = {
        {1, "Phase1", 1},
        {8, "GaindBi1", 4},
        {9, "RCSdB1", 18},
        {8, "Etheta1_ImagPart", 11},
        {9, "Eleft1_Amplitude", 23},
        {8, "AxialRatiodB1", 28},
        {6, "Eright2_Phase", 10},
        {6, "AxialRatio2", 17},
        {12, "Ez1_RealPart", 11},
        {19, "Hy2_Amplitude", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // Loading sets the kind's first view, 5 for patterns and 0 for the others here. No row
        // expects that value, so a trigger without effect would fail.
        Load(SamplePlot(c.kind));
        window->PlotItem(c.item)->trigger();
        EXPECT_EQ(PlotView, c.view);
    }
}

TEST_F(PlotMenus, FileAndEditCommandsShowTheirPictures)
{
    namespace V = ViewerPicture;
    const struct {
        QAction* item;
        int picture;
    } cases[] = {{window->Open1, V::Open},
                 {window->SaveAs1, V::Save},
                 {window->Export1, V::Export},
                 {window->Print1, V::Print},
                 {window->Quit1, V::Exit},
                 {window->CopyPlot1, V::Copy},
                 {window->Preferences1, V::Preferences}};
    // Fatal, because the loop reads pictures through this pointer.
    ASSERT_NE(window->ImageList1, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item->objectName().toStdString());
        ASSERT_FALSE(c.item->icon().isNull());
        // The pictures are compared pixel by pixel as images, since pixmaps have no equality
        // operator of their own. The icon is asked for 16 x 16 at a ratio of 2, which allows up to
        // 32 x 32 real pixels.
        EXPECT_EQ(c.item->icon().pixmap(QSize(16, 16), 2.0).toImage(),
                  window->ImageList1->Picture(c.picture).toImage());
    }
}

}  // namespace
