// The far-field cut dialogs and the near-field selection dialogs: the
// lists of grid values, the stored indices, the indices kept within the
// lists.
#include "DialogTestSupport.h"
#include "dialogs/shapes/TForm_FieldCut.h"
#include "dialogs/shapes/TForm_FieldCut2.h"
#include "dialogs/shapes/TForm_NearField3D.h"
#include "dialogs/shapes/TForm_NearFieldCut.h"
#include "dialogs/shapes/TForm_NearFieldPoint.h"
#include "settings/AppSettings.h"
#include "support/TestNames.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLayout>

#include <cstring>
#include <numbers>

namespace {

using namespace dialogtest;

// Drives the field selection dialogs against grids written into the global AppSettings and checks
// the lists, labels, selected indices and OK button that result. A test sets the grid first and
// then has the dialog fill its lists: the far-field dialogs through their radio group handlers,
// the near-field cut and 3D dialogs by being shown, and the point dialog through FillPointLists.
// Angles are stored in radians and listed in degrees; lengths are stored in metres and listed in
// the chosen unit. The fixture's guard restores the settings, so the tests can overwrite them
// freely.
constexpr double kDeg = std::numbers::pi / 180;

// Takes degrees and stores radians, so a stop of 90 is kept as pi / 2.
void SetFarGrid(double thetaStart, double thetaStep, double thetaStop, double phiStart,
                double phiStep, double phiStop)
{
    AppSettings.ThetaStart = thetaStart * kDeg;
    AppSettings.ThetaStep = thetaStep * kDeg;
    AppSettings.ThetaStop = thetaStop * kDeg;
    AppSettings.PhiStart = phiStart * kDeg;
    AppSettings.PhiStep = phiStep * kDeg;
    AppSettings.PhiStop = phiStop * kDeg;
}

// ---- Far field ----

class FarFieldCut : public DialogTest {};

TEST_F(FarFieldCut, ListsTheGridAnglesOfTheFixedAngle)
{
    struct Case {
        const char* name;
        double start, step, stop;
        int count;
        const char* first;
        const char* last;
    };
    // The count is the number of whole steps that fit, plus one. From 0 to 355 by 10 there are 35
    // whole steps, hence 36 angles, and the last is 350, not the stop value. Equal start and stop
    // still give one angle.
    for (const Case& c : {Case{"0 to 90 by 5", 0, 5, 90, 19, "0", "90"},
                          Case{"0 to 355 by 10", 0, 10, 355, 36, "0", "350"},
                          Case{"start equals stop", 45, 5, 45, 1, "45", "45"},
                          Case{"0 to 180 by 3", 0, 3, 180, 61, "0", "180"},
                          Case{"-90 to 90 by 0.5", -90, 0.5, 90, 361, "-90", "90"}}) {
        SCOPED_TRACE(c.name);
        // The phi grid has 4 angles, a count no case expects, so a list filled from the wrong
        // angle would be noticed.
        SetFarGrid(c.start, c.step, c.stop, 0, 90, 270);
        TForm_FieldCut f;
        // Calling the handler directly fills the list for the option already set, here fixed
        // theta, without showing the dialog.
        f.RadioGroup_CutOptionsClick(f.RadioGroup_CutOptions);
        EXPECT_EQ(f.Label_Fixed->text(), "Theta [deg]");
        // A wrong count ends the test here, since the check of the last item below uses that count
        // as its index.
        ASSERT_EQ(f.ComboBox_Angles->count(), c.count);
        EXPECT_EQ(f.ComboBox_Angles->itemText(0), c.first);
        EXPECT_EQ(f.ComboBox_Angles->itemText(c.count - 1), c.last);
    }
}

TEST_F(FarFieldCut, SwitchingToFixedPhiSelectsTheStoredPhiIndex)
{
    SetFarGrid(0, 5, 90, 0, 10, 355);
    AppSettings.CutThetaIndex = 3;
    AppSettings.CutPhiIndex = 7;
    TForm_FieldCut f;
    f.RadioGroup_CutOptionsClick(f.RadioGroup_CutOptions);
    EXPECT_EQ(f.ComboBox_Angles->currentIndex(), 3);
    // Index 3 with a step of 5 degrees is 15.
    EXPECT_EQ(f.ComboBox_Angles->currentText(), "15");
    // Moves the theta selection away from its stored index, so the check after the switch shows
    // that phi starts from its own stored index 7, at 70 degrees, and not from 10.
    f.ComboBox_Angles->setCurrentIndex(10);
    Choose(f.RadioGroup_CutOptions, 1);
    EXPECT_EQ(f.Label_Fixed->text(), "Phi [deg]");
    EXPECT_EQ(f.ComboBox_Angles->count(), 36);
    EXPECT_EQ(f.ComboBox_Angles->currentIndex(), 7);
    EXPECT_EQ(f.ComboBox_Angles->currentText(), "70");
    EXPECT_TRUE(ClickOK(f));
    EXPECT_EQ(AppSettings.CutPhiIndex, 7);  // the dialog stores nothing itself
}

TEST_F(FarFieldCut, StoredIndexBeyondTheListSelectsTheFirstAngle)
{
    SetFarGrid(0, 5, 90, 0, 10, 350);
    // 19 theta angles, 36 phi angles.
    struct Case {
        int stored;
        int selected;     // in the theta list
        int selectedPhi;  // in the phi list
    };
    // The valid indices end at 18 for theta and 35 for phi. So 19 is just past the theta list but
    // still valid for phi, and 36 is past both. An index out of range, negative ones included,
    // falls back to 0 and is not clamped to the last entry.
    for (const Case& c :
         {Case{40, 0, 0}, Case{19, 0, 19}, Case{18, 18, 18}, Case{36, 0, 0}, Case{-1, 0, 0}}) {
        AppSettings.CutThetaIndex = c.stored;
        AppSettings.Slice1ThetaIndex = c.stored;
        AppSettings.Slice2PhiIndex = c.stored;
        // The dialogs are built anew for each case, after the indices are stored, so no selection
        // carries over from the case before.
        TForm_FieldCut one;
        one.RadioGroup_CutOptionsClick(one.RadioGroup_CutOptions);
        EXPECT_EQ(one.ComboBox_Angles->currentIndex(), c.selected) << c.stored;
        TForm_FieldCut2 two;
        two.RadioGroup_Slice1Click(two.RadioGroup_Slice1);
        two.RadioGroup_Slice2Click(two.RadioGroup_Slice2);
        EXPECT_EQ(two.ComboBox_Angles1->currentIndex(), c.selected) << c.stored;
        EXPECT_EQ(two.ComboBox_Angles2->currentIndex(), c.selectedPhi) << c.stored;
    }
}

TEST_F(FarFieldCut, NoSelectionAtOkBecomesTheFirstAngle)
{
    SetFarGrid(0, 5, 90, 0, 10, 350);
    TForm_FieldCut f;
    f.RadioGroup_CutOptionsClick(f.RadioGroup_CutOptions);
    // Index -1 leaves a combo box with no current item.
    f.ComboBox_Angles->setCurrentIndex(-1);
    EXPECT_TRUE(ClickOK(f));
    // OK still closes the dialog but first selects entry 0, so a caller reading the index
    // afterwards gets a valid one.
    EXPECT_EQ(f.ComboBox_Angles->currentIndex(), 0);
}

TEST_F(FarFieldCut, EmptyGridDisablesOk)
{
    SetFarGrid(0, 0, 90, 0, 10, 350);  // a zero step gives no finite count
    TForm_FieldCut f;
    f.RadioGroup_CutOptionsClick(f.RadioGroup_CutOptions);
    EXPECT_EQ(f.ComboBox_Angles->count(), 0);
    EXPECT_FALSE(f.Button_OK->isEnabled());
    Choose(f.RadioGroup_CutOptions, 1);
    // The button follows the list now shown: the phi grid still has its 36 angles, so switching to
    // it enables OK again.
    EXPECT_TRUE(f.Button_OK->isEnabled());
}

TEST_F(FarFieldCut, IsWideEnoughForItsTitle)
{
    SetFarGrid(0, 10, 90, 0, 10, 350);
    TForm_FieldCut f;
    f.RadioGroup_CutOptionsClick(f.RadioGroup_CutOptions);
    // Without a show, the layout has to be activated by hand before the minimum size reflects the
    // contents.
    f.layout()->activate();
    QFont bold = f.font();
    bold.setBold(true);
    // The caption in the title bar's bold type beside an icon and three
    // title buttons (at least 24 pixels each).
    const int title = QFontMetrics(bold).horizontalAdvance(QStringLiteral("Radiation Pattern Cut"));
    EXPECT_EQ(f.windowTitle(), "Radiation Pattern Cut");
    // Both sizes must leave 96 pixels beside the title: the size hint governs how wide the dialog
    // opens, the minimum how far it can be narrowed.
    EXPECT_GE(f.minimumSize().width(), title + 4 * 24);
    EXPECT_GE(f.sizeHint().width(), title + 4 * 24);
}

TEST_F(FarFieldCut, TwoSliceDialogFirstOpensThetaThenPhi)
{
    SetFarGrid(0, 5, 90, 0, 10, 350);
    AppSettings.Slice1ThetaIndex = 2;
    AppSettings.Slice2PhiIndex = 4;
    TForm_FieldCut2 f;
    // These options come from the constructor, before any handler has run: slice 1 fixes theta and
    // slice 2 fixes phi.
    EXPECT_EQ(f.RadioGroup_Slice1->ItemIndex(), 0);
    EXPECT_EQ(f.RadioGroup_Slice2->ItemIndex(), 1);
    f.RadioGroup_Slice1Click(f.RadioGroup_Slice1);
    f.RadioGroup_Slice2Click(f.RadioGroup_Slice2);
    EXPECT_EQ(f.Label_Fixed1->text(), "Theta [deg]");
    EXPECT_EQ(f.Label_Fixed2->text(), "Phi [deg]");
    EXPECT_EQ(f.ComboBox_Angles1->count(), 19);
    EXPECT_EQ(f.ComboBox_Angles2->count(), 36);
    // Index 2 by 5 degrees gives 10 for the first slice, and index 4 by 10 degrees gives 40 for
    // the second.
    EXPECT_EQ(f.ComboBox_Angles1->currentText(), "10");
    EXPECT_EQ(f.ComboBox_Angles2->currentText(), "40");
    // Both slices now fix theta, a combination the dialog accepts with OK.
    Choose(f.RadioGroup_Slice2, 0);
    EXPECT_EQ(f.Label_Fixed2->text(), "Theta [deg]");
    EXPECT_EQ(f.ComboBox_Angles2->count(), 19);
    EXPECT_TRUE(ClickOK(f));
}

// ---- Near field ----

class NearFieldDialogs : public DialogTest {
protected:
    // The base class is constructed first, so its settings guard is already in place when the grid
    // and units are overwritten here.
    NearFieldDialogs()
    {
        SetNearFieldGrid();
        Units(1.0, "m");
    }
    // Factor and text belong together: the factor scales the listed lengths and the text goes into
    // the labels, so changing one alone would make them disagree.
    static void Units(double factor, const char* text)
    {
        AppSettings.LengthUnitFactor = factor;
        std::strcpy(AppSettings.LengthUnitText, text);
    }
};

TEST_F(NearFieldDialogs, CartesianValuesIncludeTheOriginExceptIn3D)
{
    struct Case {
        double factor;
        const char* unit;
        QStringList absolute;
        QStringList relative;
        const char* label;
    };
    // X runs over 0, 0.5 and 1 and the origin lies at x = 1, so the cut and point dialogs list 1,
    // 1.5 and 2, while the 3D dialog lists the bare offsets. The unit factor applies after the
    // origin is added: (1 + 0.5) * 1000 = 1500.
    for (const Case& c :
         {Case{1.0, "m", {"1", "1.5", "2"}, {"0", "0.5", "1"}, "X [m]"},
          Case{1000.0, "mm", {"1000", "1500", "2000"}, {"0", "500", "1000"}, "X [mm]"}}) {
        SCOPED_TRACE(c.unit);
        Units(c.factor, c.unit);
        TForm_NearFieldCut cut;
        cut.show();
        EXPECT_EQ(cut.Label_Coord1->text(), c.label);
        EXPECT_EQ(Items(cut.ComboBox_Coord1), c.absolute);
        TForm_NearFieldPoint point;
        point.FillPointLists();
        EXPECT_EQ(point.Label_x->text(), c.label);
        EXPECT_EQ(Items(point.ComboBox_x), c.absolute);
        TForm_NearField3D plane;
        plane.show();
        EXPECT_EQ(plane.Label_Coord->text(), c.label);
        EXPECT_EQ(Items(plane.ComboBox_Coord), c.relative);
    }
}

TEST_F(NearFieldDialogs, CutLabelsAndListsByItem)
{
    struct Case {
        int coords;
        int item;
        const char* label1;
        const char* label2;
        int count1;
        int count2;
    };
    // The three axes hold 3, 2 and 1 values whatever the coordinate system, so the counts show
    // which two axes an item picked: 3 and 1 means the first and the third.
    for (const Case& c :
         {Case{0, 0, "X [m]", "Y [m]", 3, 2}, Case{0, 1, "Y [m]", "Z [m]", 2, 1},
          Case{0, 2, "X [m]", "Z [m]", 3, 1}, Case{1, 0, "R [m]", "Phi [deg]", 3, 2},
          Case{1, 1, "Phi [deg]", "Z [m]", 2, 1}, Case{1, 2, "R [m]", "Z [m]", 3, 1},
          Case{2, 0, "R [m]", "Theta [deg]", 3, 2}, Case{2, 1, "Theta [deg]", "Phi [deg]", 2, 1},
          Case{2, 2, "R [m]", "Phi [deg]", 3, 1}}) {
        SCOPED_TRACE(testing::Message() << c.coords << " " << c.item);
        AppSettings.NearFieldCoords = c.coords;
        TForm_NearFieldCut f;
        f.show();
        // The dialog has one radio group per coordinate system, and the group returned must be the
        // one that matches NearFieldCoords.
        TRadioGroup* group = f.VisibleGroup();
        EXPECT_FALSE(group->isHidden());
        int shown = 0;
        for (TRadioGroup* g :
             {f.RadioGroup_CutCartesian, f.RadioGroup_CutCylindrical, f.RadioGroup_CutSpherical})
            shown += g->isHidden() ? 0 : 1;
        EXPECT_EQ(shown, 1);
        // Item 0 is checked as the dialog opens, without a click; the other items go through the
        // click handler.
        if (c.item != 0)
            Choose(group, c.item);
        EXPECT_EQ(f.Label_Coord1->text(), c.label1);
        EXPECT_EQ(f.Label_Coord2->text(), c.label2);
        EXPECT_EQ(f.ComboBox_Coord1->count(), c.count1);
        EXPECT_EQ(f.ComboBox_Coord2->count(), c.count2);
        EXPECT_EQ(f.ComboBox_Coord1->currentIndex(), 0);
        EXPECT_EQ(f.ComboBox_Coord2->currentIndex(), 0);
    }
}

TEST_F(NearFieldDialogs, AnglesInDegreesAndRadiiWithoutTheOrigin)
{
    AppSettings.NearFieldCoords = 2;
    // With spherical coordinates the Y settings hold theta and the Z settings phi, both in
    // radians: 0 and pi / 4 are listed as 0 and 45.
    AppSettings.NearYStart = 0.0;
    AppSettings.NearYStep = std::numbers::pi / 4;
    AppSettings.NearZStart = std::numbers::pi / 2;
    Units(1000.0, "mm");
    TForm_NearFieldPoint f;
    f.FillPointLists();
    EXPECT_EQ(f.Label_x->text(), "R [mm]");
    EXPECT_EQ(f.Label_y->text(), "Theta [deg]");
    EXPECT_EQ(f.Label_z->text(), "Phi [deg]");
    // The origin at x = 1 is not added to a radius; otherwise the list would start at 1000.
    EXPECT_EQ(Items(f.ComboBox_x), (QStringList{"0", "500", "1000"}));
    EXPECT_EQ(Items(f.ComboBox_y), (QStringList{"0", "45"}));
    EXPECT_EQ(Items(f.ComboBox_z), (QStringList{"90"}));
}

TEST_F(NearFieldDialogs, CylindricalZIncludesZ0)
{
    AppSettings.NearFieldCoords = 1;
    // All three origin components differ from zero, so an offset added to the wrong list would
    // show. Only z takes part: 2 + 0.25 = 2.25.
    AppSettings.NearFieldOrigin = {5.0, 6.0, 2.0};
    TForm_NearFieldPoint point;
    point.FillPointLists();
    EXPECT_EQ(Items(point.ComboBox_x), (QStringList{"0", "0.5", "1"}));  // R
    EXPECT_EQ(Items(point.ComboBox_z), (QStringList{"2.25"}));
    TForm_NearField3D plane;
    plane.show();
    EXPECT_EQ(plane.RadioGroup_Options->Items(), (QStringList{"Fixed R", "Fixed Phi", "Fixed Z"}));
    Choose(plane.RadioGroup_Options, 2);
    // The 3D dialog leaves the origin out for Z as well, so the same plane reads 0.25 here.
    EXPECT_EQ(Items(plane.ComboBox_Coord), (QStringList{"0.25"}));
}

TEST_F(NearFieldDialogs, ReopeningStartsAtTheFirstValues)
{
    TForm_NearFieldCut cut;
    cut.show();
    Choose(cut.RadioGroup_CutCartesian, 2);
    cut.ComboBox_Coord1->setCurrentIndex(2);
    cut.hide();
    // The coordinate system changes while the dialog is hidden, so the next show has to pick the
    // matching group.
    AppSettings.NearFieldCoords = 2;
    cut.show();
    EXPECT_FALSE(cut.RadioGroup_CutSpherical->isHidden());
    EXPECT_TRUE(cut.RadioGroup_CutCartesian->isHidden());
    cut.hide();
    AppSettings.NearFieldCoords = 0;
    cut.show();
    EXPECT_EQ(cut.RadioGroup_CutCartesian->ItemIndex(), 2);  // the cut option stays
    // The value selection does not last as the cut option does: entry 2 was chosen before hiding,
    // and the list is back at its first entry.
    EXPECT_EQ(cut.ComboBox_Coord1->currentIndex(), 0);

    TForm_NearField3D plane;
    plane.show();
    Choose(plane.RadioGroup_Options, 1);
    EXPECT_EQ(plane.Label_Coord->text(), "Y [m]");
    plane.hide();
    AppSettings.NearFieldCoords = 2;
    plane.show();
    // Here one group serves all coordinate systems, so after the change its captions are replaced
    // and the choice returns to item 0.
    EXPECT_EQ(plane.RadioGroup_Options->ItemIndex(), 0);
    EXPECT_EQ(plane.RadioGroup_Options->Items(),
              (QStringList{"Fixed R", "Fixed Theta", "Fixed Phi"}));
    EXPECT_EQ(plane.Label_Coord->text(), "R [m]");
}

TEST_F(NearFieldDialogs, EmptyAxisDisablesOk)
{
    AppSettings.NearZCount = 0;
    TForm_NearFieldCut cut;
    cut.show();
    EXPECT_TRUE(cut.Button_OK->isEnabled());  // fixed X and Y
    // This cut fixes Y and Z, and one empty list of the two is enough to disable OK.
    Choose(cut.RadioGroup_CutCartesian, 1);
    EXPECT_FALSE(cut.Button_OK->isEnabled());
    TForm_NearFieldPoint point;
    point.FillPointLists();
    // A point needs a value on each of the three axes, so an empty Z list blocks it from the
    // start.
    EXPECT_FALSE(point.Button_OK->isEnabled());
    TForm_NearField3D plane;
    plane.show();
    // The 3D dialog opens on fixed X and depends on that one list only, until Fixed Z is chosen.
    EXPECT_TRUE(plane.Button_OK->isEnabled());
    Choose(plane.RadioGroup_Options, 2);
    EXPECT_FALSE(plane.Button_OK->isEnabled());
    AppSettings.NearZCount = 1;
    // Refilling the lists also updates the button, so the same dialog can be accepted once Z has a
    // value again.
    point.FillPointLists();
    EXPECT_TRUE(ClickOK(point));
}

}  // namespace
