// The option dialogs of Scale, Copy, Move, Rotate and Stack, and the check
// results window.
#include "DialogTestSupport.h"
#include "dialogs/shapes/TForm_Check.h"
#include "dialogs/shapes/TForm_Copy.h"
#include "dialogs/shapes/TForm_Move.h"
#include "dialogs/shapes/TForm_Rotate.h"
#include "dialogs/shapes/TForm_Scale.h"
#include "dialogs/shapes/TForm_Stack.h"
#include "model/WireChecks.h"
#include "settings/AppSettings.h"
#include "support/TestNames.h"
#include "widgets/ImageLists.h"

#include <QGroupBox>
#include <QLabel>
#include <QTreeWidget>

#include <cstring>
#include <functional>
#include <memory>

namespace {

using namespace dialogtest;

// ---- OK checks of the option dialogs, one table ----

struct OkCase {
    // Also the source of the generated test's name, so it has to stay distinct from the other rows
    // after TestNamePart() has converted it.
    const char* name;
    // A factory and not a finished dialog: the table is a global built before main(), when there
    // is no QApplication yet, and a QWidget cannot be created without one.
    std::function<std::unique_ptr<QDialog>()> make;
    // Runs on the new dialog before OK. Controls it does not touch keep their initial values,
    // which some rows rely on.
    std::function<void(QDialog&)> fill;
    // Each entry need only be contained in the box's text, and the order is the order of
    // appearance. An empty list means no box at all.
    QStringList errors;  // boxes shown by OK
    bool accepted;
    // Further checks on the dialog after OK (may be empty).
    std::function<void(QDialog&)> after;
};

// Gives each row a factory for its dialog type, with the result widened to QDialog so that one
// table can hold all the forms.
template <typename Form>
std::function<std::unique_ptr<QDialog>()> Make()
{
    return [] { return std::make_unique<Form>(); };
}

// Lets a row's lambda take the concrete form while the table stores one signature. The cast is
// unchecked, so With and Make in a row must name the same form.
template <typename Form>
std::function<void(QDialog&)> With(std::function<void(Form&)> fill)
{
    return [fill](QDialog& d) { fill(static_cast<Form&>(d)); };
}

// In the scale rows, mode 0 is the single factor, 1 the line length and 2 the advanced factors per
// axis. Choose and Type run in the order written, which matters because choosing an anchor can
// itself change the factor's text.
const OkCase kOkCases[] = {
    {"scale single factor 0",
     Make<TForm_Scale>(),
     With<TForm_Scale>([](TForm_Scale& f) { Type(f.Edit_ScaleFactor, "0"); }),
     {"Scale Factor must not be zero."},
     false,
     {}},
    {"scale single factor 2",
     Make<TForm_Scale>(),
     With<TForm_Scale>([](TForm_Scale& f) { Type(f.Edit_ScaleFactor, "2"); }),
     {},
     true,
     {}},
    {"scale line length 0",
     Make<TForm_Scale>(),
     With<TForm_Scale>([](TForm_Scale& f) {
         Choose(f.RadioGroup_Scale, 1);
         Type(f.Edit_ScaleFactor, "0");
     }),
     {"Scale Factor must not be zero."},
     false,
     {}},
    {"scale line length minus 1 about P1 keeps P1 sign",
     Make<TForm_Scale>(),
     With<TForm_Scale>([](TForm_Scale& f) {
         Choose(f.RadioGroup_Scale, 1);
         // With the first anchor the factor must be positive, so OK turns -1 into 1 and accepts it
         // without a box.
         Type(f.Edit_ScaleFactor, "-1");
     }),
     {},
     true,
     With<TForm_Scale>([](TForm_Scale& f) { EXPECT_EQ(f.Edit_ScaleFactor->text(), "1"); })},
    {"scale line length typed after end point",
     Make<TForm_Scale>(),
     With<TForm_Scale>([](TForm_Scale& f) {
         Choose(f.RadioGroup_Scale, 1);
         // The anchor is chosen before the factor is typed, so the click cannot have negated the
         // 3. It is OK that has to turn it into -3.
         Choose(f.RadioGroup_Anchor, 1);
         Type(f.Edit_ScaleFactor, "3");
     }),
     {},
     true,
     With<TForm_Scale>([](TForm_Scale& f) { EXPECT_EQ(f.Edit_ScaleFactor->text(), "-3"); })},
    {"scale line length end point negative kept",
     Make<TForm_Scale>(),
     With<TForm_Scale>([](TForm_Scale& f) {
         Choose(f.RadioGroup_Scale, 1);
         Choose(f.RadioGroup_Anchor, 1);
         // Already negative, as the end point needs. The text stays as typed, down to the trailing
         // zero, which shows that OK does not rewrite a factor whose sign is right.
         Type(f.Edit_ScaleFactor, "-2.50");
     }),
     {},
     true,
     With<TForm_Scale>([](TForm_Scale& f) { EXPECT_EQ(f.Edit_ScaleFactor->text(), "-2.50"); })},
    {"scale advanced 1 0 1",
     Make<TForm_Scale>(),
     With<TForm_Scale>([](TForm_Scale& f) {
         Choose(f.RadioGroup_Scale, 2);
         // One zero among the three axis factors is enough to refuse. The message is the plural
         // one, not that of the single factor.
         Type(f.Edit_Yscale, "0");
     }),
     {"Scale factors must not be zero."},
     false,
     {}},
    {"scale advanced ignores the single factor",
     Make<TForm_Scale>(),
     With<TForm_Scale>([](TForm_Scale& f) {
         Choose(f.RadioGroup_Scale, 2);
         // A 0 here would be refused in the other two modes; in mode 2 the field is hidden and not
         // checked. The -2 for Z shows that negative axis factors are allowed.
         Type(f.Edit_ScaleFactor, "0");
         Type(f.Edit_Zscale, "-2");
     }),
     {},
     true,
     {}},
    {"scale factor not a number",
     Make<TForm_Scale>(),
     With<TForm_Scale>([](TForm_Scale& f) { Type(f.Edit_ScaleFactor, "abc"); }),
     {"Invalid Scale Factor."},
     false,
     {}},
    {"copy zero offset",
     Make<TForm_Copy>(),
     With<TForm_Copy>([](TForm_Copy&) {}),
     {"Copied wires must be moved to a different position than original wires."},
     false,
     {}},
    {"copy z 0.001",
     Make<TForm_Copy>(),
     With<TForm_Copy>([](TForm_Copy& f) { Type(f.Edit_MoveZ, "0.001"); }),
     {},
     true,
     {}},
    {"copy not a number",
     Make<TForm_Copy>(),
     With<TForm_Copy>([](TForm_Copy& f) { Type(f.Edit_MoveY, "1x"); }),
     {"Invalid Move copied Y by."},
     false,
     {}},
    {"move zero offset unchecked",
     Make<TForm_Move>(),
     With<TForm_Move>([](TForm_Move&) {}),
     {},
     true,
     {}},
    {"move not a number",
     Make<TForm_Move>(),
     With<TForm_Move>([](TForm_Move& f) { Type(f.Edit_MoveX, "abc"); }),
     {"Invalid Move X by."},
     false,
     {}},
    {"rotate any angle",
     Make<TForm_Rotate>(),
     With<TForm_Rotate>([](TForm_Rotate& f) { Type(f.Edit_rotangle, "-725"); }),
     {},
     true,
     {}},
    {"rotate not a number",
     Make<TForm_Rotate>(),
     With<TForm_Rotate>([](TForm_Rotate& f) { Type(f.Edit_rotangle, "abc"); }),
     {"Invalid Angle."},
     false,
     {}},
    {"stack spacing 0",
     Make<TForm_Stack>(),
     With<TForm_Stack>([](TForm_Stack& f) {
         // Both fields are bad, but only the spacing is reported: it is checked first, and the
         // first error ends the check.
         Type(f.Edit_StackDistance, "0");
         Type(f.Edit_StackNumber, "1");
     }),
     {"Invalid Spacing between wires in the stack."},
     false,
     {}},
    {"stack number 1",
     Make<TForm_Stack>(),
     With<TForm_Stack>([](TForm_Stack& f) { Type(f.Edit_StackNumber, "1"); }),
     {"Invalid Number of Wires in the stack."},
     false,
     {}},
    {"stack number 1.5",
     Make<TForm_Stack>(),
     With<TForm_Stack>([](TForm_Stack& f) { Type(f.Edit_StackNumber, "1.5"); }),
     {},
     true,
     {}},
    {"stack spacing not a number",
     Make<TForm_Stack>(),
     With<TForm_Stack>([](TForm_Stack& f) { Type(f.Edit_StackDistance, "x"); }),
     {"Invalid Spacing between wires in the stack."},
     false,
     {}},
};

class TransformOk : public DialogTest, public ::testing::WithParamInterface<OkCase> {};

// Builds the row's dialog, fills it, presses OK and compares the outcome, the boxes and, where the
// row asks for it, the state afterwards.
TEST_P(TransformOk, ChecksAndCloses)
{
    const OkCase& c = GetParam();
    std::unique_ptr<QDialog> dialog = c.make();
    c.fill(*dialog);
    const bool accepted = ClickOK(*dialog);
    EXPECT_EQ(accepted, c.accepted);
    // A refused OK must leave the dialog open for correction, an accepted one must close it.
    EXPECT_EQ(dialog->isVisible(), !c.accepted);
    const QStringList errors = ErrorTexts();
    // An assertion that stops the test, because the loop below uses the index of errors for
    // c.errors too.
    ASSERT_EQ(errors.size(), c.errors.size()) << errors.join(" | ").toStdString();
    for (int i = 0; i < errors.size(); ++i)
        EXPECT_TRUE(errors[i].contains(c.errors[i])) << errors[i].toStdString();
    // Counts every recorded box, so one that ErrorTexts() does not return would still fail the
    // row.
    EXPECT_EQ(dialogs.shown.size(), static_cast<std::size_t>(c.errors.size()));
    // Rows without further checks hold an empty std::function, and calling that would throw.
    if (c.after)
        c.after(*dialog);
}

// The case names contain spaces, which GoogleTest does not allow in test names, so they are
// converted first.
INSTANTIATE_TEST_SUITE_P(Table, TransformOk, ::testing::ValuesIn(kOkCases), [](const auto& info) {
    return testsupport::TestNamePart(info.param.name);
});

// ---- Scale modes, anchor and cross-section ----

class ScaleDialog : public DialogTest {};

// One dialog is switched through the modes, so each step must also hide what the step before had
// shown.
TEST_F(ScaleDialog, ModesShowOnlyTheirControls)
{
    TForm_Scale f;
    // Each flag stands for a group: factor for the field and its label, crossSection for both tick
    // boxes, advanced for the axis group and its note.
    struct Shown {
        int mode;
        bool factor, crossSection, anchor, advanced;
    };
    // Mode 0 comes again at the end to show that its controls return after mode 2 has hidden them.
    for (const Shown& s :
         {Shown{0, true, true, false, false}, Shown{1, true, false, true, false},
          Shown{2, false, false, false, true}, Shown{0, true, true, false, false}}) {
        SCOPED_TRACE(s.mode);
        Choose(f.RadioGroup_Scale, s.mode);
        // The dialog is never shown, so isVisible() would be false for all its controls.
        // isHidden() tells what was hidden explicitly.
        EXPECT_EQ(!f.Edit_ScaleFactor->isHidden(), s.factor);
        EXPECT_EQ(!f.Label_ScaleFactor->isHidden(), s.factor);
        EXPECT_EQ(!f.CheckBox_CrossSection->isHidden(), s.crossSection);
        EXPECT_EQ(!f.CheckBox_CoatingThickness->isHidden(), s.crossSection);
        EXPECT_EQ(!f.RadioGroup_Anchor->isHidden(), s.anchor);
        EXPECT_EQ(!f.Label_Applies->isHidden(), s.advanced);
        EXPECT_EQ(!f.GroupBox_Scale->isHidden(), s.advanced);
    }
}

// Here the click on the anchor does the negation at once, without OK: 2 becomes -2 for the end
// point and 2 again for the start.
TEST_F(ScaleDialog, AnchorNegatesTheFactorBothWays)
{
    TForm_Scale f;
    Choose(f.RadioGroup_Scale, 1);
    Type(f.Edit_ScaleFactor, "2");
    Choose(f.RadioGroup_Anchor, 1);
    EXPECT_EQ(f.Edit_ScaleFactor->text(), "-2");
    Choose(f.RadioGroup_Anchor, 0);
    EXPECT_EQ(f.Edit_ScaleFactor->text(), "2");
}

TEST_F(ScaleDialog, CrossSectionTickGovernsTheCoatingTick)
{
    TForm_Scale f;
    EXPECT_FALSE(f.CheckBox_CoatingThickness->isEnabled());
    f.CheckBox_CrossSection->click();
    EXPECT_TRUE(f.CheckBox_CoatingThickness->isEnabled());
    f.CheckBox_CoatingThickness->click();
    ASSERT_TRUE(f.CheckBox_CoatingThickness->isChecked());
    // Clearing the outer tick must also clear the inner one, not just disable it; otherwise a
    // greyed tick would still read as checked.
    f.CheckBox_CrossSection->click();
    EXPECT_FALSE(f.CheckBox_CoatingThickness->isEnabled());
    EXPECT_FALSE(f.CheckBox_CoatingThickness->isChecked());
}

// ---- Axis presets of Rotate and Stack ----

template <typename Form>
class AxisPresets : public DialogTest {};

using AxisForms = ::testing::Types<TForm_Rotate, TForm_Stack>;
// Runs the same test body once for each of the two forms, which share the names of their angle
// fields but not that of their axis group.
TYPED_TEST_SUITE(AxisPresets, AxisForms);

// Overloads hide that difference in names, so the typed test can call AxisGroup(f) for either
// form.
TRadioGroup* AxisGroup(TForm_Rotate& f) { return f.RadioGroup_RotAxis; }
TRadioGroup* AxisGroup(TForm_Stack& f) { return f.RadioGroup_StackAxis; }

// Angles by axis: X is theta 90, phi 0 (the initial state), Y is 90 and 90, Z is 0 and 0. The
// fields can be edited only under Custom, which starts from the preset chosen before it.
TYPED_TEST(AxisPresets, CustomKeepsThePresetAndZOverwritesIt)
{
    TypeParam f;
    EXPECT_EQ(f.Edit_theta->text(), "90");
    EXPECT_EQ(f.Edit_phi->text(), "0");
    EXPECT_FALSE(f.Edit_theta->isEnabled());
    Choose(AxisGroup(f), 1);  // Y
    EXPECT_EQ(f.Edit_phi->text(), "90");
    Choose(AxisGroup(f), 3);  // Custom
    EXPECT_EQ(f.Edit_theta->text(), "90");
    EXPECT_EQ(f.Edit_phi->text(), "90");
    EXPECT_TRUE(f.Edit_theta->isEnabled());
    EXPECT_TRUE(f.Edit_phi->isEnabled());
    // A typed value differing from all presets, so the 0 expected after Z proves that the preset
    // replaces the user's input.
    Type(f.Edit_theta, "30");
    Choose(AxisGroup(f), 2);  // Z
    EXPECT_EQ(f.Edit_theta->text(), "0");
    EXPECT_EQ(f.Edit_phi->text(), "0");
    EXPECT_FALSE(f.Edit_theta->isEnabled());
    EXPECT_FALSE(f.Edit_phi->isEnabled());
}

// ---- Unit captions ----

TEST(TransformUnits, CaptionsCarryTheLengthUnit)
{
    // Taken before the first write, as AppSettings is global and outlives this test.
    testsupport::SettingsGuard settings;
    // Set before the dialogs are constructed, since they are expected to have the unit in their
    // captions without a further call.
    std::strcpy(AppSettings.LengthUnitText, "mm");
    TForm_Copy copy;
    TForm_Move move;
    TForm_Rotate rotate;
    TForm_Stack stack;
    EXPECT_EQ(copy.Label_MoveZunit->text(), "mm");
    EXPECT_EQ(move.Label_MoveXunit->text(), "mm");
    EXPECT_EQ(rotate.GroupBox_RotCenter->title(), " Rotation Center [mm] ");
    EXPECT_EQ(stack.GroupBox_StackDistance->title(), " Spacing [mm] ");
    std::strcpy(AppSettings.LengthUnitText, "cm");
    // Dialogs that already exist are brought up to date by this call after the setting has
    // changed.
    stack.UpdateUnitCaptions();
    move.UpdateUnitCaptions();
    EXPECT_EQ(stack.GroupBox_StackDistance->title(), " Spacing [cm] ");
    EXPECT_EQ(move.Label_MoveYunit->text(), "cm");
}

// ---- Check results ----

TEST(CheckResults, StartsWithTheFixedTree)
{
    TForm_Check f;
    // There are 17 numbered nodes. Nodes 0, 4, 8 and 12 are criteria, each followed by its error,
    // warning and OK lines, and node 16 is the number of wires checked. Four criteria and that
    // count make the five top-level items.
    EXPECT_EQ(f.TreeView_Check->topLevelItemCount(), 5);
    EXPECT_EQ(f.Node(0)->text(0), "Segment Length / Shortest Wavelength");
    EXPECT_EQ(f.Node(8)->text(0), "Thin-Wire Ratio (Segment Diameter / Length)");
    // "NA" stands in place of a number until a check has written its counts.
    EXPECT_EQ(f.Node(14)->text(0), "NA Wires in Warning");
    EXPECT_EQ(f.Node(14)->parent(), f.Node(12));
    EXPECT_EQ(f.Node(16)->text(0), "NA Wires Checked");
    EXPECT_EQ(f.NodePicture(4), MainPicture::CheckHeading);
    EXPECT_EQ(f.NodePicture(16), MainPicture::CheckCount);
    // Lines below a criterion carry no picture, which reads as -1.
    EXPECT_EQ(f.NodePicture(5), -1);
}

TEST(CheckResults, CriterionCountsAndPictures)
{
    struct Case {
        int errors, warnings, checked, picture;
    };
    // The worst result picks the picture: an error wins over the warnings beside it, and a
    // criterion passes only with neither. The OK line is what is left of the 10 wires: 7, 8 and
    // 10.
    for (const Case& c :
         {Case{1, 2, 10, MainPicture::CheckError}, Case{0, 2, 10, MainPicture::CheckWarning},
          Case{0, 0, 10, MainPicture::CheckPassed}}) {
        // A new window for each case, so the other criteria can be expected in their initial
        // state.
        TForm_Check f;
        f.WriteCriterion(TForm_Check::kCrossSectionNode, c.errors, c.warnings, c.checked);
        EXPECT_EQ(f.Node(5)->text(0), QStringLiteral("%1 Wires in Error").arg(c.errors));
        EXPECT_EQ(f.Node(6)->text(0), QStringLiteral("%1 Wires in Warning").arg(c.warnings));
        EXPECT_EQ(f.Node(7)->text(0),
                  QStringLiteral("%1 Wires OK").arg(c.checked - c.errors - c.warnings));
        EXPECT_EQ(f.Node(16)->text(0), "10 Wires Checked");
        EXPECT_EQ(f.NodePicture(4), c.picture);
        // The other criteria keep their texts and pictures.
        EXPECT_EQ(f.Node(1)->text(0), "NA Wires in Error");
        EXPECT_EQ(f.Node(15)->text(0), "NA Wires OK");
        EXPECT_EQ(f.NodePicture(0), MainPicture::CheckHeading);
        EXPECT_EQ(f.NodePicture(12), MainPicture::CheckHeading);
    }
}

TEST(CheckResults, WritesTheCountsOfBothChecks)
{
    TForm_Check f;
    IndividualCheckCounts individual;
    // The counts differ, so values written to the wrong line show up. Of 10 wires the OK lines
    // become 10 - 1 - 2 = 7 for the segment length, 10 - 3 = 7 for the cross-section and 10 - 4 =
    // 6 for the thin-wire ratio.
    individual.segmentLengthErrors = 1;
    individual.segmentLengthWarnings = 2;
    individual.thicknessWarnings = 3;
    individual.shortSegmentErrors = 4;
    individual.wiresChecked = 10;
    f.WriteIndividualChecks(individual);
    EXPECT_EQ(f.Node(1)->text(0), "1 Wires in Error");
    EXPECT_EQ(f.Node(2)->text(0), "2 Wires in Warning");
    EXPECT_EQ(f.Node(3)->text(0), "7 Wires OK");
    EXPECT_EQ(f.Node(7)->text(0), "7 Wires OK");
    EXPECT_EQ(f.Node(9)->text(0), "4 Wires in Error");
    EXPECT_EQ(f.Node(11)->text(0), "6 Wires OK");
    EXPECT_EQ(f.NodePicture(0), MainPicture::CheckError);
    EXPECT_EQ(f.NodePicture(4), MainPicture::CheckWarning);
    EXPECT_EQ(f.NodePicture(8), MainPicture::CheckError);
    // The spacing criterion is not part of this check and stays at "NA".
    EXPECT_EQ(f.Node(13)->text(0), "NA Wires in Error");

    // Each check shows only its own counts: those of the other check may
    // be of other wires (another project), and node 16 counts this run's.
    SpacingCheckCounts spacing;
    spacing.wiresChecked = 3;
    spacing.warnings = 1;
    f.WriteSpacingCheck(spacing);
    // Lists a finding so that the individual check run again below has something to remove.
    f.ListSpacingFindings({}, {"Wire 2 ends on wire 1."});
    EXPECT_EQ(f.Node(15)->text(0), "2 Wires OK");
    EXPECT_EQ(f.Node(16)->text(0), "3 Wires Checked");
    EXPECT_EQ(f.NodePicture(12), MainPicture::CheckWarning);
    // Steps over the first nodes of the three individual criteria, each of which must have lost
    // the numbers written above and gone back to its heading picture.
    for (const int criterion : {0, 4, 8}) {
        EXPECT_EQ(f.Node(criterion + 1)->text(0), "NA Wires in Error") << criterion;
        EXPECT_EQ(f.Node(criterion + 2)->text(0), "NA Wires in Warning") << criterion;
        EXPECT_EQ(f.Node(criterion + 3)->text(0), "NA Wires OK") << criterion;
        EXPECT_EQ(f.NodePicture(criterion), MainPicture::CheckHeading) << criterion;
    }

    // All counts start at zero again, so the single wire checked must come out as OK.
    individual = IndividualCheckCounts{};
    individual.wiresChecked = 1;
    f.WriteIndividualChecks(individual);
    EXPECT_EQ(f.Node(3)->text(0), "1 Wires OK");
    EXPECT_EQ(f.Node(16)->text(0), "1 Wires Checked");
    EXPECT_EQ(f.Node(14)->text(0), "NA Wires in Warning");
    EXPECT_EQ(f.Node(15)->text(0), "NA Wires OK");
    EXPECT_EQ(f.NodePicture(12), MainPicture::CheckHeading);
    // The findings go together with the counts they belonged to.
    EXPECT_EQ(f.Listed(TForm_Check::kSpacingNode + 2), QStringList());
}

// The spacing check's findings are listed under its error and warning
// counts; a later run replaces them, and the 17 nodes keep their places.
TEST(CheckResults, FindingsAreListedUnderTheSpacingCounts)
{
    TForm_Check f;
    struct Run {
        QStringList errors, warnings;
    };
    // The lists shrink from run to run and end empty, so entries left over from an earlier run
    // would be noticed.
    const Run runs[] = {
        {{"Wires 1 and 3 coincide."}, {"Wire 2 ends on wire 1.", "Wires 4 and 5 cross."}},
        {{}, {"Wire 6 ends on wire 4."}},
        {{}, {}},
    };
    for (const Run& r : runs) {
        f.ListSpacingFindings(r.errors, r.warnings);
        // Offsets from a criterion's node: 1 is its error line, 2 its warning line, 3 its OK line.
        EXPECT_EQ(f.Listed(TForm_Check::kSpacingNode + 1), r.errors);
        EXPECT_EQ(f.Listed(TForm_Check::kSpacingNode + 2), r.warnings);
        EXPECT_EQ(f.Listed(TForm_Check::kSpacingNode + 3), QStringList());
        EXPECT_EQ(f.Listed(TForm_Check::kCrossSectionNode + 2), QStringList());
        EXPECT_EQ(f.TreeView_Check->topLevelItemCount(), 5);
        // Listing findings writes no counts. Those come from WriteSpacingCheck(), which is not
        // called here, so the lines stay at "NA".
        EXPECT_EQ(f.Node(15)->text(0), "NA Wires OK");
        EXPECT_EQ(f.Node(16)->text(0), "NA Wires Checked");
    }
}

TEST(CheckResults, OkCloses)
{
    // The window closes by OK even when no check has written any results.
    TForm_Check f;
    EXPECT_TRUE(ClickOK(f));
}

}  // namespace
